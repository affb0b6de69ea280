#include "elements/ElemContinuous.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "elements/Elem.h"
#include "elements/ElemLua.h"
#include "elements/ElemParent.h"
#include "shell/WoxSettings.h"
#include "shell/script/LuaHandler.h"

namespace {

constexpr double kBridge = 4e-4;
constexpr double kJoinStrip = 0.001;
constexpr double kNarrow = 0.0015;

bool Rectangle(PolyShape& out, const Point2D& a, const Point2D& b, const Point2D& c, const Point2D& d)
{
    out.Clear();
    out.AddVertex(a.x, a.y);
    out.AddVertex(b.x, b.y);
    out.AddVertex(c.x, c.y);
    out.AddVertex(d.x, d.y);
    return out.Finish();
}

// Joins the list's pieces on one line (from a to b) over the range their edges cover there.
void JoinAlong(PolyShapeList& list, const Point2D& a, const Point2D& b, bool inward)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0.0)
        return;
    const double ux = dx / len, uy = dy / len;
    auto foot = [&](double x, double y) { return (x - a.x) * ux + (y - a.y) * uy; };
    auto off = [&](double x, double y) { return std::fabs(-(x - a.x) * uy + (y - a.y) * ux); };
    // 2.
    double c = 1e300, d = -1e300;
    for (const PolyShape& p : list.items) {
        std::vector<Segment2D> segs;
        p.GetEdgeSegments(segs, true, true);
        for (const Segment2D& s : segs)
            if (off(s.x1, s.y1) <= 5e-4 && off(s.x2, s.y2) <= 5e-4) {
                c = std::min({c, foot(s.x1, s.y1), foot(s.x2, s.y2)});
                d = std::max({d, foot(s.x1, s.y1), foot(s.x2, s.y2)});
            }
    }
    // 3.
    if (!(d > c))
        return;
    const double sign = inward ? 1.0 : -1.0;
    const double nx = -uy * kJoinStrip * sign, ny = ux * kJoinStrip * sign;
    const Point2D p0{a.x + ux * c, a.y + uy * c}, p1{a.x + ux * d, a.y + uy * d};
    PolyShape strip;
    const bool ok = inward ? Rectangle(strip, p0, p1, {p1.x + nx, p1.y + ny}, {p0.x + nx, p0.y + ny})
                           : Rectangle(strip, p0, {p0.x + nx, p0.y + ny}, {p1.x + nx, p1.y + ny}, p1);
    if (ok)
        list.AddMerged(strip);
}

}  // namespace

bool BridgeAtHeight(PolyShape& polygon, double v, double h)
{
    // 1.
    const Box2DData box = polygon.Box();
    std::vector<Segment2D> pieces;
    polygon.ClipSegment({box.xMin, v}, {box.xMax, v}, pieces, true, true, true, 1e-4);
    // 2.
    if (pieces.size() < 2)
        return false;
    // 3.
    const double x0 = std::min(pieces.front().x1, pieces.front().x2);
    const double x1 = std::max(pieces.back().x1, pieces.back().x2);
    PolyShape strip;
    if (!Rectangle(strip, {x0, v}, {x1, v}, {x1, v + h}, {x0, v + h}))
        return false;
    PolyShape work(polygon);
    if (!work.ApplyBoolOp(strip, &PolyUnion))
        return false;
    polygon.Copy(work);
    return true;
}

void JoinAlongBottomTop(PolyShapeList& list, bool inward)
{
    if (list.Size() <= 1)
        return;
    // 1.
    Box2DData box;
    list.GetBounds(box);
    // 2., 3.
    JoinAlong(list, {box.xMin, box.yMin}, {box.xMax, box.yMin}, inward);
    // 4.
    JoinAlong(list, {box.xMax, box.yMax}, {box.xMin, box.yMax}, inward);
}

// --- layers and elements

void CWoxElem::SetOutlinePolygon(const PolyShape& polygon)
{
    if (raw_.polys.items.empty())
        raw_.polys.items.push_back(polygon);
    else
        raw_.polys.items.front().Copy(polygon);
    raw_.Normalize();
    ClearRotatedOutline();
}

bool CWoxElem::MoveSide(int32_t side, double d)
{
    // 1.
    if (std::fabs(d) < 1e-5)
        return true;
    // 2.
    if (raw_.polys.Size() != 1)
        return false;
    PolyShape work(raw_.polys.items.front());
    const Box2DData box = work.Box();
    // 3.
    Point2D a, b;
    switch (side) {
        case 2: a = {box.xMax, box.yMin - 1}, b = {box.xMax, box.yMax + 1}; break;
        case 3: a = {box.xMin - 1, box.yMin}, b = {box.xMax + 1, box.yMin}; break;
        case 4: a = {box.xMax + 1, box.yMax}, b = {box.xMin - 1, box.yMax}; break;
        default: a = {box.xMin, box.yMax + 1}, b = {box.xMin, box.yMin - 1}; break;
    }
    // 4. Along the right normal: a positive distance moves the side outward.
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const double nx = (b.y - a.y) / len * d, ny = -(b.x - a.x) / len * d;
    Line2D line;
    line.Set({a.x + nx, a.y + ny}, {b.x + nx, b.y + ny});
    // 5.
    if (!work.CutOrExtendToLine(line, nullptr))
        return false;
    raw_.polys.items.front().Copy(work);
    raw_.Normalize();
    ClearRotatedOutline();
    return true;
}

bool CWoxElemOutline::SetLevel(bool bottom, double z)
{
    // 1.
    if (polys.Size() != 1)
        return false;
    // 2.
    const double s = yAxis.z;
    if (s < 1.0 - std::cos(3.14159265358979323846 / 180.0))
        return false;
    // 3.
    const double v = (z - origin.z) / s;
    // 4.
    PolyShape work(polys.items.front());
    const Box2DData box = work.Box();
    Line2D line;
    if (bottom)
        line.Set({box.xMin - 1, v}, {box.xMax + 1, v});
    else
        line.Set({box.xMax + 1, v}, {box.xMin - 1, v});
    // 5.
    if (!work.CutOrExtendToLine(line, nullptr))
        return false;
    polys.items.front().Copy(work);
    Normalize();
    return true;
}

void CWoxElemOutline::RemoveSpanningPolys(PolyShapeList& holes) const
{
    for (const PolyShape& p : polys.items) {
        // 1.
        std::vector<Segment2D> outer;
        p.GetEdgeSegments(outer, false, true);
        // 2.
        PolyShapePtrList own;
        p.GetHoles(own);
        for (PolyShape* hole : own.items) {
            // 3.
            std::vector<Segment2D> edges, found;
            hole->GetEdgeSegments(edges, true, true);
            for (const Segment2D& o : outer) {
                const double dx = o.x2 - o.x1, dy = o.y2 - o.y1;
                const double len = std::hypot(dx, dy);
                if (len < 1e-9)
                    continue;
                const double ux = dx / len, uy = dy / len;
                auto along = [&](double x, double y) {
                    const double t = (x - o.x1) * ux + (y - o.y1) * uy;
                    const double left = -(x - o.x1) * uy + (y - o.y1) * ux;  // inside the material
                    return left <= kNarrow && t >= -0.001 && t <= len + 0.001;
                };
                bool runs = false;
                for (const Segment2D& e : edges)
                    runs = runs || (along(e.x1, e.y1) && along(e.x2, e.y2));
                if (!runs)
                    continue;
                bool known = false;
                for (const Segment2D& f : found) {
                    const double fl = std::hypot(f.x2 - f.x1, f.y2 - f.y1);
                    const double fx = (f.x2 - f.x1) / fl, fy = (f.y2 - f.y1) / fl;
                    const double cross = std::fabs(fx * uy - fy * ux);
                    const double dist = std::fabs(-(o.x1 - f.x1) * fy + (o.y1 - f.y1) * fx);
                    const double t1 = (o.x1 - f.x1) * fx + (o.y1 - f.y1) * fy;
                    const double t2 = (o.x2 - f.x1) * fx + (o.y2 - f.y1) * fy;
                    const bool overlap = std::max(t1, t2) >= -1e-4 && std::min(t1, t2) <= fl + 1e-4;
                    known = known || (cross < 1e-4 && dist < 1e-4 && overlap);
                }
                if (!known)
                    found.push_back(o);
            }
            // 4.
            bool spanning = false;
            if (found.size() == 2) {
                auto unit = [](const Segment2D& s, double& x, double& y) {
                    const double l = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
                    x = (s.x2 - s.x1) / l;
                    y = (s.y2 - s.y1) / l;
                };
                double ax, ay, bx, by;
                unit(found[0], ax, ay);
                unit(found[1], bx, by);
                const bool opposite = std::fabs(ax + bx) + std::fabs(ay + by) < 2e-5;
                const bool equal = std::fabs(ax - bx) + std::fabs(ay - by) < 2e-5;
                spanning = opposite && !equal;
            }
            if (!spanning)
                holes.items.push_back(*hole);
        }
    }
}

bool CWoxElemParent::SetContinuous(bool set, bool apply)
{
    bool any = false;
    for (auto& layer : layers_) {
        // 1.
        layer->Settings().continuous = set ? 1 : 0;
        // 2.
        CWoxElemOutline& outline = layer->Outline();
        if (outline.polys.Size() == 0)
            continue;
        if (outline.polys.Size() > 1) {
            WoxSettings().LogElemMessage(&layer->Guid(), "Split source polygon unsupported");
            continue;
        }
        const PolyShape& polygon = outline.polys.items.front();
        if (set) {
            // 3.
            PolyShape copy(polygon);
            const Box2DData box = copy.Box();
            bool added = BridgeAtHeight(copy, box.yMin, kBridge);
            const double top = copy.Box().yMax;
            added = BridgeAtHeight(copy, top, -kBridge) || added;
            if (!added || copy.IsSameArea(polygon))
                continue;
            any = true;
            if (apply) {
                outline.SetSinglePoly(copy);
                layer->ClearRotatedOutline();
            }
        } else {
            // 4.
            PolyShapePtrList pieces;
            if (!polygon.RemoveNarrowParts(pieces, kNarrow) || pieces.Empty())
                continue;
            if (pieces.Size() > 1) {
                WoxSettings().LogElemPrintf(&layer->Guid(),
                                            "Cannot reset continuous - resulting polygon would split into %d pieces",
                                            int(pieces.Size()));
                continue;
            }
            any = true;
            if (apply) {
                outline.SetSinglePoly(*pieces.Front());
                layer->ClearRotatedOutline();
            }
        }
    }
    // 5.
    return any;
}

bool CWoxElemParent::SetLevel(bool bottom, double z)
{
    bool all = true;
    for (auto& layer : layers_) {
        layer->ClearRotatedOutline();
        all = layer->Outline().SetLevel(bottom, z) && all;
    }
    return all;
}

int DoMoveSide(CWoxElemLua& handler, lua_State* L, int argCount)
{
    if (argCount < 3)
        LuaRaiseError(L, "DoMoveSide: missing parameters");
    // Every code but 2 to 4 is the left side, a number beyond any code too.
    const double code = luaL_checknumber(L, 2);
    const int32_t side = code >= 1.0 && code < 5.0 ? int32_t(code) : 1;
    const double d = luaL_checknumber(L, 3);
    if (!ElemScriptLengthFits(d))
        LuaRaiseError(L, "DoMoveSide: bad distance");
    CWoxElem* layer = handler.CurElem();
    if (layer == nullptr)
        LuaRaiseError(L, "DoMoveSide: no current layer");
    layer->MoveSide(side, d);
    return 0;
}
