// Edge walks, memo conversion and the list operations of polygons.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "GSRoot.h"
#include "geometry/PolyArcs.h"
#include "geometry/PolyShape.h"
#include "shell/host/HostMemo.h"

namespace {
constexpr double kPolyEdgesTwoPi = 2.0 * 3.14159265358979323846;

void FillEdge(PolyEdgeContext& ctx, const PolyVertex& from, const PolyVertex& to, bool arcsAsChords)
{
    std::memset(&ctx.elem, 0, sizeof(ctx.elem));
    if ((from.flags & PV_ARC) && !arcsAsChords) {
        API_ArcType& a = ctx.elem.arc;
        a.head.typeID = API_ArcID;
        a.origC = {from.cx, from.cy};
        a.r = from.r;
        a.ratio = 1.0;
        const bool cw = (from.flags & PV_CLOCKWISE) != 0;
        a.begAng = cw ? from.endAng : from.begAng;
        a.endAng = cw ? from.begAng : from.endAng;
    } else {
        API_LineType& l = ctx.elem.line;
        l.head.typeID = API_LineID;
        l.begC = {from.x, from.y};
        l.endC = {to.x, to.y};
    }
    ctx.vertex = &from;
}
}  // namespace

int PolyShape::ForEachEdge(void* user, PolyEdgeCallback callback, bool arcsAsChords) const
{
    PolyEdgeContext ctx;
    ctx.user = user;
    size_t first = 0;
    const PolyVertex* prev = nullptr;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const PolyVertex& v = vertices[i];
        if (v.flags & PV_ENDMARK)
            break;
        if (v.flags & PV_HOLESTART) {
            ++ctx.contour;
            first = i;
        } else if (i != 0 && prev != nullptr) {
            FillEdge(ctx, *prev, v, arcsAsChords);
            if (int r = callback(&ctx); r != 0)
                return r;
            ++ctx.edgeIndex;
        }
        if (v.flags & PV_CONTOUREND) {
            FillEdge(ctx, v, vertices[first], arcsAsChords);
            if (int r = callback(&ctx); r != 0)
                return r;
            ++ctx.edgeIndex;
        }
        prev = &v;
    }
    return 0;
}

namespace {
struct NearestEdge {
    Point2D p;
    double best = 1e100;
    Line2D line;
};

int NearestEdgeCallback(PolyEdgeContext* ctx)
{
    auto* n = static_cast<NearestEdge*>(ctx->user);
    if (ctx->elem.header.typeID == API_ArcID) {
        // The arc itself, counterclockwise from its begin angle; its chord is the line kept.
        const API_ArcType& arc = ctx->elem.arc;
        PolyEdge e;
        e.arc = true;
        e.centre = {arc.origC.x, arc.origC.y};
        e.r = arc.r;
        e.begAng = arc.begAng;
        e.sweep = ArcSweep(arc.begAng, arc.endAng, false);
        e.a = {e.centre.x + e.r * std::cos(arc.begAng), e.centre.y + e.r * std::sin(arc.begAng)};
        e.b = {e.centre.x + e.r * std::cos(arc.endAng), e.centre.y + e.r * std::sin(arc.endAng)};
        const double d = e.DistanceTo(n->p);
        if (d < n->best) {
            n->best = d;
            n->line.Set(e.a, e.b);
        }
        return 0;
    }
    Line2D l;
    l.Set({ctx->elem.line.begC.x, ctx->elem.line.begC.y}, {ctx->elem.line.endC.x, ctx->elem.line.endC.y});
    const double d = l.Distance(n->p, true);
    if (d < n->best) {
        n->best = d;
        n->line = l;
    }
    return 0;
}
}  // namespace

double PolyShape::DistanceToPoint(const Point2D& p, bool boundaryOnly, Line2D* nearest) const
{
    if (!boundaryOnly && HasSize()) {
        PGPositionExt r = PGPos_Outside;
        if (!ClearPointPosition(p, false, r)) {
            const Coord c{p.x, p.y};
            r = PGCoordInPolyExt(&desc, &c, false);
        }
        if (r == PGPos_Inside || r == PGPos_OnBoundary)
            return 0.0;
    }
    NearestEdge n;
    n.p = p;
    if (HasArcs(*this)) {
        ForEachEdge(&n, &NearestEdgeCallback, false);
    } else {
        // Straight edges only: the edges ForEachEdge hands out, in its order, measured as
        // NearestEdgeCallback measures them, without an element record for each.
        auto measure = [&n](const PolyVertex& from, const PolyVertex& to) {
            Line2D l;
            l.Set({from.x, from.y}, {to.x, to.y});
            const double d = l.Distance(n.p, true);
            if (d < n.best) {
                n.best = d;
                n.line = l;
            }
        };
        size_t first = 0;
        const PolyVertex* prev = nullptr;
        for (size_t i = 0; i < vertices.size(); ++i) {
            const PolyVertex& v = vertices[i];
            if (v.flags & PV_ENDMARK)
                break;
            if (v.flags & PV_HOLESTART)
                first = i;
            else if (i != 0 && prev != nullptr)
                measure(*prev, v);
            if (v.flags & PV_CONTOUREND)
                measure(v, vertices[first]);
            prev = &v;
        }
    }
    if (nearest != nullptr && n.best < 1e100)
        *nearest = n.line;
    return n.best;
}

int PolyShape::GetEdgeSegments(std::vector<Segment2D>& segs, bool allContours, bool clear,
                               std::vector<int>* contourNumbers) const
{
    if (clear) {
        segs.clear();
        segs.reserve(vertices.size());
        if (contourNumbers != nullptr) {
            contourNumbers->clear();
            contourNumbers->reserve(vertices.size());
        }
    }
    ForEachStraightEdge(*this, allContours, [&](const Segment2D& seg, int contour) {
        segs.push_back(seg);
        if (contourNumbers != nullptr)
            contourNumbers->push_back(contour);
    });
    return int(segs.size());
}

bool PolyShape::ToMemo(API_ElementMemo* memo, API_Polygon* counts, bool zeroFirst) const
{
    if (zeroFirst) {
        std::memset(memo, 0, sizeof(*memo));
    } else {
        // Only the polygon is rewritten: the memo's parameters and ID text stay.
        BMKillHandle(&memo->coords);
        BMKillHandle(&memo->pends);
        BMKillHandle(&memo->parcs);
        BMKillHandle(&memo->vertexIDs);
    }
    int32_t nV = 0, nC = 0, nA = 0;
    for (const PolyVertex& v : vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        ++nV;
        if (v.flags & PV_CONTOUREND)
            ++nC;
        if (v.flags & PV_ARC)
            ++nA;
    }
    API_Polygon local{};
    API_Polygon& c = counts != nullptr ? *counts : local;
    c.nCoords = nV + nC;
    c.nSubPolys = nC;
    c.nArcs = nA;
    memo->coords = BMAllocateHandle(GSSize(sizeof(API_Coord)) * (c.nCoords + 1), ALLOCATE_CLEAR, 0);
    memo->pends = BMAllocateHandle(GSSize(sizeof(int32_t)) * (nC + 1), ALLOCATE_CLEAR, 0);
    memo->parcs = BMAllocateHandle(GSSize(sizeof(API_PolyArc)) * nA, ALLOCATE_CLEAR, 0);
    memo->vertexIDs = BMAllocateHandle(GSSize(sizeof(uint32_t)) * (c.nCoords + 1), ALLOCATE_CLEAR, 0);
    auto* coords = reinterpret_cast<API_Coord*>(*memo->coords);
    auto* pends = reinterpret_cast<int32_t*>(*memo->pends);
    auto* arcs = nA > 0 ? reinterpret_cast<API_PolyArc*>(*memo->parcs) : nullptr;
    auto* ids = reinterpret_cast<uint32_t*>(*memo->vertexIDs);
    ids[0] = uint32_t(nV);
    int32_t k = 1, contour = 1, arc = 0;
    uint32_t id = 0, firstId = 1;
    const PolyVertex* first = nullptr;
    for (const PolyVertex& v : vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        ++id;
        if (first == nullptr) {
            first = &v;
            firstId = id;
        }
        coords[k] = {v.x, v.y};
        ids[k] = id;
        if (v.flags & PV_ARC) {
            const double b = FloatModPositive(v.begAng, kPolyEdgesTwoPi), e = FloatModPositive(v.endAng, kPolyEdgesTwoPi);
            double angle;
            if (v.flags & PV_CLOCKWISE)
                angle = b > e ? -(b - e) : -(b + kPolyEdgesTwoPi - e);
            else
                angle = e > b ? e - b : kPolyEdgesTwoPi - b + e;
            arcs[arc++] = {k, k + 1, angle};
        }
        ++k;
        if (v.flags & PV_CONTOUREND) {
            coords[k] = {first->x, first->y};
            ids[k] = firstId;
            pends[contour++] = k;
            ++k;
            first = nullptr;
        }
    }
    return true;
}

void FreeElemMemo(API_ElementMemo* memo)
{
    HostDisposeElemMemo(memo);
    if (memo != nullptr)
        std::memset(memo, 0, sizeof(*memo));
}

// ---- Lists ---------------------------------------------------------------------------------

void PolyShapePtrList::SortByBox()
{
    std::vector<PolyShape*> a(items.begin(), items.end());
    const double eps = GeomEps;
    std::stable_sort(a.begin(), a.end(), [eps](const PolyShape* p, const PolyShape* q) {
        const Box2DData& x = p->Box();
        const Box2DData& y = q->Box();
        if (std::fabs(x.xMin - y.xMin) >= eps)
            return x.xMin < y.xMin;
        if (std::fabs(x.xMax - y.xMax) > eps)
            return x.xMax < y.xMax;
        return x.yMin < y.yMin;
    });
    std::copy(a.begin(), a.end(), items.begin());
}

namespace {
template <typename Range, typename Get>
bool SumAreas(const Range& r, Get get, double& area, double& second)
{
    area = 0.0;
    second = 0.0;
    for (const auto& item : r) {
        const PolyShape& p = get(item);
        if (!p.IsBuilt())
            return false;
        double a = 0.0, s = 0.0;
        PGPolyAreaExt(&p.desc, &a, &s);
        area += std::fabs(a);
        second += s > 0.0 ? -s : s;
    }
    return true;
}
}  // namespace

bool PolyShapePtrList::GetAreas(double& area, double& second) const
{
    return SumAreas(items, [](PolyShape* p) -> const PolyShape& { return *p; }, area, second);
}

bool PolyShapeList::GetAreas(double& area, double& second) const
{
    return SumAreas(items, [](const PolyShape& p) -> const PolyShape& { return p; }, area, second);
}

void PolyShapeList::GetBounds(Box2DData& box) const
{
    if (items.empty()) {
        box = {0, 0, 0, 0};
        return;
    }
    box = {1e300, 1e300, -1e300, -1e300};
    for (const PolyShape& p : items) {
        box.xMin = std::min(box.xMin, p.Box().xMin);
        box.yMin = std::min(box.yMin, p.Box().yMin);
        box.xMax = std::max(box.xMax, p.Box().xMax);
        box.yMax = std::max(box.yMax, p.Box().yMax);
    }
}

bool PolyShapeList::ContainsPoint(double x, double y, bool boundaryCounts) const
{
    for (const PolyShape& p : items)
        if (p.HasSize() && p.ContainsPoint(x, y, boundaryCounts, false))
            return true;
    return false;
}
