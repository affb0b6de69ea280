#pragma once
// The host's VectorImage library: the drawing primitives of 2D pictures, and vector
// images. Each element kind turns into primitives here; the application hands them to an
// add-on's enumeration handler one by one. A vector image is a drawing of items (the
// drawing of a profile attribute, which a beam of that profile carries in its memo); it
// travels as drawing data (Export, Import).

#include <cstdint>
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

// ---- Vector images --------------------------------------------------------------------------

// The kinds of a vector image's items, as its iterator reports them.
enum ItemKind : int32_t {
    ItemLine = 1,      // two coordinates
    ItemPolyLine = 3,  // two coordinates or more, an open line through them
    ItemPolygon = 6,   // a filled polygon: one contour, its vertices in order, the first not repeated
};

// One item of a vector image: its kind, pen and coordinates in the drawing's units.
struct ImageItem {
    int32_t kind = ItemPolygon;
    int16_t pen = 1;
    std::vector<API_Coord> coords;
};

// An affine map of the drawing plane: (x, y) goes to (xx*x + xy*y + dx, yx*x + yy*y + dy).
struct Transform2D {
    double xx = 1.0, xy = 0.0, dx = 0.0;
    double yx = 0.0, yy = 1.0, dy = 0.0;

    // Scales by sx along x and sy along y about the origin.
    static Transform2D Scaling(double sx, double sy);
    API_Coord Apply(const API_Coord& p) const;
};

// A drawing: its items in drawing order (the order in which they were added).
class VectorImage {
public:
    using ConstIterator = std::vector<ImageItem>::const_iterator;

    // Adds an item after the others; false (and nothing added) when the coordinates do not
    // suit the kind or are not finite numbers.
    bool Add(const ImageItem& item);
    bool AddPolygon(const std::vector<API_Coord>& contour, int16_t pen = 1);
    bool AddLine(const API_Coord& a, const API_Coord& b, int16_t pen = 1);

    // The items in drawing order.
    ConstIterator begin() const { return items_.begin(); }
    ConstIterator end() const { return items_.end(); }
    size_t Count() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    size_t CountOf(int32_t kind) const;

    // Moves every coordinate of every item by the map.
    void Transform(const Transform2D& t);

    // The drawing data of the image (the bytes a profile attribute and a beam's memo carry).
    std::string Export() const;
    // A new host handle of the drawing data (free it with BMKillHandle); null when memory
    // runs out.
    GSHandle ExportHandle() const;
    // Replaces the image by the drawing of the data; false, with the image left empty, when
    // the data is not drawing data (damaged, cut short, an unknown item kind, too few
    // coordinates for its kind, or numbers that are not finite).
    bool Import(const char* data, size_t size);
    bool ImportHandle(GSHandle data);

    bool operator==(const VectorImage& o) const;

private:
    std::vector<ImageItem> items_;
};

}  // namespace vi
