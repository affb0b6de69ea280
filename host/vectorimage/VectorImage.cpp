#include "VectorImage.h"

#include <algorithm>
#include <cmath>

namespace vi {

namespace {

API_Prim_Head Head(API_PrimTypeID type, const PrimAttrs& a)
{
    API_Prim_Head h{};
    h.typeID = type;
    h.pen = a.pen;
    h.layer = a.layer;
    h.drwIndex = a.drwIndex;
    h.ltypeInd = a.ltypeInd;
    return h;
}

}  // namespace

void AddLine(PrimitiveList& out, const PrimAttrs& a, const API_Coord& c1, const API_Coord& c2)
{
    Primitive p;
    p.prim.line.head = Head(API_PrimLineID, a);
    p.prim.line.c1 = c1;
    p.prim.line.c2 = c2;
    out.push_back(p);
}

void AddArc(PrimitiveList& out, const PrimAttrs& a, const API_Coord& centre, double r, double mainAxisDir,
            double ratio, double begAng, double endAng, bool whole, bool reflected)
{
    Primitive p;
    API_PrimArc& arc = p.prim.arc;
    arc.head = Head(API_PrimArcID, a);
    arc.origC = centre;
    arc.r = r;
    arc.mainAxisDir = mainAxisDir;
    arc.ratio = ratio;
    arc.begAng = begAng;
    arc.endAng = endAng;
    arc.whole = whole;
    arc.reflected = reflected;
    out.push_back(p);
}

void AddText(PrimitiveList& out, const PrimAttrs& a, const API_TextType& text)
{
    Primitive p;
    API_PrimText& t = p.prim.text;
    t.head = Head(API_PrimTextID, a);
    t.textPen = text.pen;
    t.font = text.font;
    t.faceBits = text.faceBits;
    t.anchor = text.anchor;
    t.loc = text.loc;
    t.angle = text.angle;
    t.size = text.size;
    p.text.assign(text.content, strnlen(text.content, sizeof text.content));
    out.push_back(p);
}

void AddPolyLine(PrimitiveList& out, const PrimAttrs& a, const MemoPolygon& poly)
{
    if (poly.coords.size() < 3)
        return;
    const size_t last = poly.ends.size() > 1 ? size_t(poly.ends[1]) : poly.coords.size() - 1;
    Primitive p;
    p.prim.pline.head = Head(API_PrimPLineID, a);
    for (size_t i = 1; i <= last && i < poly.coords.size(); ++i)
        p.coords.push_back(poly.coords[i]);
    p.prim.pline.nCoords = int32_t(p.coords.size());
    out.push_back(p);
}

void AddFill(PrimitiveList& out, const PrimAttrs& a, const MemoPolygon& poly, int16_t fillInd, int16_t fillPen,
             int16_t bkgPen)
{
    if (poly.coords.size() < 4 || poly.ends.size() < 2)
        return;
    Primitive ctrl;
    API_PrimHatchBorder& hb = ctrl.prim.hatchBorder;
    hb.head = Head(API_PrimCtrl_HatchBorderBegID, a);
    hb.hasFill = true;
    hb.fillInd = fillInd;
    hb.fillPen = fillPen;
    hb.bkgPen = bkgPen;
    out.push_back(ctrl);

    Primitive p;
    API_PrimPoly& pp = p.prim.poly;
    pp.head = Head(API_PrimPolyID, a);
    pp.nCoords = int32_t(poly.coords.size()) - 1;
    pp.nSubPolys = int32_t(poly.ends.size()) - 1;
    pp.nArcs = int32_t(poly.arcs.size());
    pp.fill = true;
    p.coords = poly.coords;
    p.ends = poly.ends;
    p.arcs = poly.arcs;
    out.push_back(p);

    Primitive end;
    end.prim.header = Head(API_PrimCtrl_HatchBorderEndID, a);
    out.push_back(end);
}

void AddPlanOutline(PrimitiveList& out, const PrimAttrs& a, const std::vector<API_Coord>& outline,
                    int16_t fillInd, int16_t fillPen, int16_t bkgPen)
{
    if (outline.size() < 3)
        return;
    MemoPolygon poly;
    poly.coords.push_back({0, 0});
    poly.coords.insert(poly.coords.end(), outline.begin(), outline.end());
    poly.coords.push_back(outline.front());
    poly.ends = {0, int32_t(poly.coords.size()) - 1};
    AddFill(out, a, poly, fillInd, fillPen, bkgPen);
    for (size_t i = 0; i < outline.size(); ++i)
        AddLine(out, a, outline[i], outline[(i + 1) % outline.size()]);
}

std::vector<API_Coord> ConvexOutline(std::vector<API_Coord> pts)
{
    std::sort(pts.begin(), pts.end(), [](const API_Coord& p, const API_Coord& q) {
        return p.x < q.x || (p.x == q.x && p.y < q.y);
    });
    pts.erase(std::unique(pts.begin(), pts.end(),
                          [](const API_Coord& p, const API_Coord& q) {
                              return std::fabs(p.x - q.x) < 1e-9 && std::fabs(p.y - q.y) < 1e-9;
                          }),
              pts.end());
    if (pts.size() < 3)
        return {};
    auto cross = [](const API_Coord& o, const API_Coord& a, const API_Coord& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Andrew's monotone chain; collinear points are left out.
    std::vector<API_Coord> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 1e-12)
            --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 1e-12)
            --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k - 1);
    return hull.size() >= 3 ? hull : std::vector<API_Coord>{};
}

void Enumerate(const PrimitiveList& prims, ShapePrimsProc handler)
{
    for (const Primitive& p : prims) {
        const void* par1 = nullptr;
        const void* par2 = nullptr;
        const void* par3 = nullptr;
        switch (p.prim.header.typeID) {
        case API_PrimTextID:
            par1 = p.text.c_str();
            break;
        case API_PrimPLineID:
            par1 = p.coords.data();
            break;
        case API_PrimPolyID:
            par1 = p.coords.data();
            par2 = p.ends.data();
            par3 = p.arcs.empty() ? nullptr : p.arcs.data();
            break;
        default:
            break;
        }
        handler(&p.prim, par1, par2, par3);
    }
}

}  // namespace vi
