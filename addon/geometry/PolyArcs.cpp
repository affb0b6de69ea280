/*
 * Answers distance, direction and reach questions for edges that may be straight or circular. The
 * arc tests rest on AngleFromStart, which measures a point's direction in the arc's own turning
 * sense, so comparing it with the sweep tells whether the arc passes there. Straight edges and
 * signed distances are left to Line2D.
 */
#include "geometry/PolyArcs.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

double PositiveAngle(double a)
{
    a = std::fmod(a, kTwoPi);
    // fmod keeps the sign of its argument, so a negative remainder is lifted by a full turn: -90
    // degrees becomes 270.
    return a < 0.0 ? a + kTwoPi : a;
}

}  // namespace

double PolyEdge::AngleFromStart(const Point2D& p) const
{
    const double q = std::atan2(p.y - centre.y, p.x - centre.x);
    return PositiveAngle(clockwise ? begAng - q : q - begAng);
}

double PolyEdge::DistanceTo(const Point2D& p) const
{
    if (!arc) {
        Line2D l;
        l.Set(a, b);
        return l.Distance(p, true);
    }
    const double toCentre = std::hypot(p.x - centre.x, p.y - centre.y);
    // Within the sweep the nearest point lies on the ray from the centre; outside it, one of the
    // ends is nearest. The centre itself has no direction and also goes by the ends.
    if (toCentre > 0.0 && AngleFromStart(p) <= sweep)
        return std::fabs(toCentre - r);
    return std::min(std::hypot(p.x - a.x, p.y - a.y), std::hypot(p.x - b.x, p.y - b.y));
}

Point2D PolyEdge::Tangent(bool atEnd) const
{
    if (!arc) {
        double ux = 0.0, uy = 0.0;
        Normalize2D(b.x - a.x, b.y - a.y, ux, uy);
        return {ux, uy};
    }
    // Counterclockwise travel turns the radius a quarter to the left.
    const double q = begAng + (clockwise ? -sweep : sweep) * (atEnd ? 1.0 : 0.0);
    const double s = clockwise ? -1.0 : 1.0;
    // A clockwise arc starting at angle 0 sets off along (0, -1).
    return {-std::sin(q) * s, std::cos(q) * s};
}

std::vector<std::vector<PolyEdge>> ContourEdges(const PolyShape& poly)
{
    std::vector<std::vector<PolyEdge>> out;
    // The edges are copied because the callback's pointer does not outlive the call.
    ForEachContourEdges(poly, [&](const PolyEdge* edges, size_t n) { out.emplace_back(edges, edges + n); });
    return out;
}

bool HasArcs(const PolyShape& poly)
{
    for (const PolyVertex& v : poly.vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        if (v.flags & PV_ARC)
            return true;
    }
    return false;
}

int LineMeetsCircle(const Line2D& line, const Point2D& centre, double r, double tolerance, Point2D out[2])
{
    const double ux = line.UnitX(), uy = line.UnitY();
    const double along = (centre.x - line.P1.x) * ux + (centre.y - line.P1.y) * uy;
    const double across = (centre.y - line.P1.y) * ux - (centre.x - line.P1.x) * uy;
    const Point2D foot{line.P1.x + along * ux, line.P1.y + along * uy};
    const double gap = r - std::fabs(across);
    if (gap < -tolerance)
        return 0;
    if (gap <= tolerance) {
        out[0] = foot;
        return 1;
    }
    const double h = std::sqrt(r * r - across * across);
    out[0] = {foot.x - h * ux, foot.y - h * uy};
    out[1] = {foot.x + h * ux, foot.y + h * uy};
    return 2;
}

// Adds only the arc's outermost points, not its ends, so the caller must have the ends in box
// already. For a counterclockwise half circle from (1, 0) to (-1, 0) and a line along x, the top
// at 90 degrees counts and the bottom at 270 is passed over.
void WidenExtentByArc(const PolyEdge& edge, const Line2D& line, Box2DData& box)
{
    if (!edge.arc)
        return;
    const double ux = line.UnitX(), uy = line.UnitY();
    // Farthest along and across the line: the circle's points in those directions.
    const Point2D dirs[4] = {{ux, uy}, {-ux, -uy}, {-uy, ux}, {uy, -ux}};
    for (const Point2D& d : dirs) {
        const Point2D p{edge.centre.x + edge.r * d.x, edge.centre.y + edge.r * d.y};
        if (edge.AngleFromStart(p) > edge.sweep)
            continue;
        double t = 0.0;
        const double a = line.Project(p, false, &t);
        box.xMin = std::min(box.xMin, a);
        box.xMax = std::max(box.xMax, a);
        box.yMin = std::min(box.yMin, t);
        box.yMax = std::max(box.yMax, t);
    }
}
