#pragma once
// The host's VectorImage library: the drawing primitives of 2D pictures. Each element kind
// turns into primitives here; the application hands them to an add-on's enumeration
// handler one by one.

#include <string>
#include <vector>

#include "ApiDrawing.h"

namespace vi {

// One primitive with the data that goes with it (text, coordinates, contour ends, arcs).
struct Primitive {
    API_PrimElement prim{};
    std::string text;
    std::vector<API_Coord> coords;
    std::vector<int32_t> ends;
    std::vector<API_PolyArc> arcs;
};

using PrimitiveList = std::vector<Primitive>;

// The attributes every primitive of one element shares.
struct PrimAttrs {
    int16_t pen = 1;
    int16_t layer = 1;
    int32_t drwIndex = 0;
    int16_t ltypeInd = 1;
};

// A memo polygon: coordinates 1-based with each contour closed, contour ends 1-based, arcs.
struct MemoPolygon {
    std::vector<API_Coord> coords;
    std::vector<int32_t> ends;
    std::vector<API_PolyArc> arcs;
};

void AddLine(PrimitiveList& out, const PrimAttrs& a, const API_Coord& c1, const API_Coord& c2);
void AddArc(PrimitiveList& out, const PrimAttrs& a, const API_Coord& centre, double r, double mainAxisDir,
            double ratio, double begAng, double endAng, bool whole, bool reflected);
void AddText(PrimitiveList& out, const PrimAttrs& a, const API_TextType& text);
// A polyline through the points of the polygon's first part (arcs drawn as their chords).
void AddPolyLine(PrimitiveList& out, const PrimAttrs& a, const MemoPolygon& poly);
// A fill: the fill control, the filled polygon and the end of the fill.
void AddFill(PrimitiveList& out, const PrimAttrs& a, const MemoPolygon& poly, int16_t fillInd, int16_t fillPen,
             int16_t bkgPen);
// A plan outline (one closed contour, counterclockwise): a fill, then its edges as lines.
void AddPlanOutline(PrimitiveList& out, const PrimAttrs& a, const std::vector<API_Coord>& outline,
                    int16_t fillInd, int16_t fillPen, int16_t bkgPen);

// The smallest convex outline around the points, counterclockwise; fewer than three
// distinct points give an empty outline.
std::vector<API_Coord> ConvexOutline(std::vector<API_Coord> points);

// Hands each primitive to the handler; the handler's answers do not stop the enumeration.
void Enumerate(const PrimitiveList& prims, ShapePrimsProc handler);

}  // namespace vi
