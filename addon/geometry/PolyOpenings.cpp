// The polygon steps of the layer offsets of openings: growing a polygon to a box, closing
// the notches along its box sides so that they become holes, and carrying a polygon into a
// plane across another's normal.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

namespace {

constexpr double kOpeningBoxSlack = 0.0001;
constexpr double kOpeningMinPiece = 0.0001;
constexpr double kOpeningMinGap = 0.00001;
constexpr double kOpeningStrip = 0.001;
// sin(1 degree): normals closer to perpendicular than this take the band form.
constexpr double kOpeningSinOneDegree = 0.01745240643728351;

bool CutOrExtendTo(PolyShape& poly, double x1, double y1, double x2, double y2)
{
    Line2D line;
    if (!line.SetXY(x1, y1, x2, y2))
        return false;
    return poly.CutOrExtendToLine(line, nullptr);
}

}  // namespace

bool PolyShape::ExtendToBox(const Box2DData& p)
{
    bool ok = true;
    auto box = [this]() { return Box(); };
    if (p.yMin < box().yMin - kOpeningBoxSlack)
        ok = CutOrExtendTo(*this, box().xMin - 1, p.yMin, box().xMax + 1, p.yMin) && ok;
    if (p.xMax > box().xMax + kOpeningBoxSlack)
        ok = CutOrExtendTo(*this, p.xMax, box().yMin - 1, p.xMax, box().yMax + 1) && ok;
    if (p.yMax > box().yMax + kOpeningBoxSlack)
        ok = CutOrExtendTo(*this, box().xMax + 1, p.yMax, box().xMin - 1, p.yMax) && ok;
    if (p.xMin < box().xMin - kOpeningBoxSlack)
        ok = CutOrExtendTo(*this, p.xMin, box().yMax + 1, p.xMin, box().yMin - 1) && ok;
    return ok;
}

bool PolyShape::CloseGapsOnLine(const Line2D& line)
{
    std::vector<Segment2D> pieces;
    if (ClipSegment(line.P1, line.P2, pieces, false, true, true, kOpeningMinPiece) < 2)
        return false;
    double lo = line.length, hi = 0.0;
    for (const Segment2D& s : pieces)
        for (const Point2D& end : {Point2D{s.x1, s.y1}, Point2D{s.x2, s.y2}}) {
            double foot = 0.0;
            line.Project(end, false, &foot);
            lo = std::min(lo, foot);
            hi = std::max(hi, foot);
        }
    if (hi - lo <= kOpeningMinGap)
        return false;
    Point2D a, b;
    line.PointAt(lo, a);
    line.PointAt(hi, b);
    Line2D gap;
    gap.Set(a, b);
    PolyShape strip;
    if (!strip.SetLineStrip(gap, kOpeningStrip))
        return false;
    return ApplyBoolOp(strip, &PolyUnion);
}

bool PolyShape::GetHolesClosingNotches(PolyShapePtrList& openings)
{
    for (int side = 0; side < 4; ++side) {
        const Box2DData b = Box();
        Line2D line;
        switch (side) {
            case 0: line.SetXY(b.xMin, b.yMin, b.xMax, b.yMin); break;
            case 1: line.SetXY(b.xMax, b.yMin, b.xMax, b.yMax); break;
            case 2: line.SetXY(b.xMax, b.yMax, b.xMin, b.yMax); break;
            default: line.SetXY(b.xMin, b.yMax, b.xMin, b.yMin); break;
        }
        CloseGapsOnLine(line);
    }
    return GetHoles(openings);
}

bool ProjectPolygonToPlane(const PlanePolygon& target, const PlanePolygon& source, PolyShape& out,
                           PolyShapePtrList* more)
{
    out.Clear();
    if (more != nullptr)
        more->Clear();
    const Vector3D n = PlaneNormal(source.plane);
    if (std::fabs(n.Dot(PlaneNormal(target.plane))) >= kOpeningSinOneDegree) {
        // The normal meets the target plane: each vertex goes along it.
        return MapPolygonToPlane(target, source, out, false, true, nullptr, true) && out.HasSize();
    }
    // The source normal runs (nearly) within the target plane: every point of the target
    // above a stretch of its trace projects into that stretch.
    Sector3D trace{};
    if (!Intersect(target.plane, source.plane, trace, nullptr))
        return false;
    // The bands come in order along the target's X axis.
    if ((Vector3D(trace.c2) - Vector3D(trace.c1)).Dot(target.XDir()) < 0.0)
        std::swap(trace.c1, trace.c2);
    double ua = 0.0, va = 0.0, ub = 0.0, vb = 0.0;
    source.InPlaneToLocal(trace.c1, ua, va);
    source.InPlaneToLocal(trace.c2, ub, vb);
    Line2D inSource;
    if (!inSource.SetXY(ua, va, ub, vb))
        return false;
    // The trace across the whole source polygon.
    const Box2DData sb = source.Box();
    const double reach = std::hypot(sb.xMax - sb.xMin, sb.yMax - sb.yMin) + std::hypot(ua - sb.xMin, va - sb.yMin) + 1;
    Point2D p0, p1;
    inSource.PointAt(-reach, p0);
    inSource.PointAt(reach, p1);
    std::vector<Segment2D> stretches;
    if (source.ClipSegment(p0, p1, stretches, false, true, true, kOpeningMinPiece) == 0)
        return false;
    // The target's box grown by 1 bounds the bands; the normal's direction in the target
    // gives their height.
    Box2DData tb = target.Box();
    tb.xMin -= 1, tb.yMin -= 1, tb.xMax += 1, tb.yMax += 1;
    PolyShape bounds;
    if (!bounds.SetRect(tb.xMin, tb.yMin, tb.xMax, tb.yMax))
        return false;
    Vector3D dir = n;
    target.DirToLocal(dir);
    const double dl = std::hypot(dir.x, dir.y);
    if (dl < 1e-9)
        return false;
    const double dx = dir.x / dl, dy = dir.y / dl;
    bool any = false;
    for (const Segment2D& s : stretches) {
        Vector3D wa, wb;
        source.ToWorld(s.x1, s.y1, wa);
        source.ToWorld(s.x2, s.y2, wb);
        double ta = 0, sa = 0, tb2 = 0, sb2 = 0;
        target.ToLocal(wa, ta, sa);
        target.ToLocal(wb, tb2, sb2);
        const double far = std::hypot(tb.xMax - tb.xMin, tb.yMax - tb.yMin) + std::hypot(ta - tb.xMin, sa - tb.yMin) +
                           std::hypot(tb2 - tb.xMin, sb2 - tb.yMin);
        PolyShape band;
        band.AddVertex(ta - dx * far, sa - dy * far);
        band.AddVertex(tb2 - dx * far, sb2 - dy * far);
        band.AddVertex(tb2 + dx * far, sb2 + dy * far);
        band.AddVertex(ta + dx * far, sa + dy * far);
        band.CloseContour();
        if (!band.Finish())
            continue;
        PolyShapePtrList clipped;
        uint16_t st = 0;
        if (!PolyIntersect(band, bounds, clipped, st, nullptr, true))
            continue;
        for (PolyShape* piece : clipped.items) {
            if (!piece->HasSize())
                continue;
            if (!any) {
                out.Copy(*piece);
                any = true;
            } else if (more != nullptr) {
                more->Append(new PolyShape(*piece));
            }
        }
    }
    return any;
}
