/*
 * Set derives slope, intercept, box and length from two end points, and the other methods work
 * from those stored values, so an end point must be changed through Set or the rest goes stale.
 * FootOf finds the nearest point on the line; Distance and Project turn it into a distance, and
 * Project adds the side and the position along the line. The overlap and circle routines use that
 * position to tell what lies within the segment.
 */
#include "geometry/Line2D.h"

#include <algorithm>
#include <cmath>

#include "geometry/GeomEps.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

bool Line2D::Set(const Point2D& p1, const Point2D& p2)
{
    P1 = p1;
    P2 = p2;
    dx = p2.x - p1.x;
    dy = p2.y - p1.y;
    xmin = std::min(p1.x, p2.x);
    xmax = std::max(p1.x, p2.x);
    ymin = std::min(p1.y, p2.y);
    ymax = std::max(p1.y, p2.y);
    vertical = std::fabs(dx) < kSamePoint;
    if (vertical) {
        slope = dy < 0.0 ? -kVerticalSlope : kVerticalSlope;
        intercept = 0.0;
    } else {
        slope = dy / dx;
        intercept = p1.y - slope * p1.x;
    }
    length = std::sqrt(dx * dx + dy * dy);
    if (length > kSamePoint) {
        invLength = 1.0 / length;
        return true;
    }
    // A factor of 1 avoids dividing by zero, but UnitX and UnitY then give the tiny raw
    // difference, not a unit vector.
    invLength = 1.0;
    return false;
}

void Line2D::PointAt(double distance, Point2D& out) const
{
    out.x = P1.x + distance * UnitX();
    out.y = P1.y + distance * UnitY();
}

bool Line2D::Intersect(const Line2D& other, double& x, double& y) const
{
    if (std::fabs(slope - other.slope) < kParallelSlope)
        return false;
    if (vertical) {
        // Verticals running in opposite directions have slopes of opposite sign and so pass the
        // parallel test above; they are caught here.
        if (other.vertical)
            return false;
        x = P1.x;
        y = other.slope * x + other.intercept;
        return true;
    }
    x = other.vertical ? other.P1.x : (other.intercept - intercept) / (slope - other.slope);
    y = slope * x + intercept;
    return true;
}

void Line2D::FootOf(const Point2D& p, bool clamp, Point2D& f, Point2D& c) const
{
    // A nearly horizontal line gets its own case because the general formula divides by the slope.
    const bool flat = !vertical && std::fabs(slope) < kFlatSlope;
    if (vertical) {
        f = {P1.x, p.y};
    } else if (flat) {
        f = {p.x, P1.y};
    } else {
        // Where the perpendicular through p, of slope -1/slope, crosses the line. For y = x and p
        // = (2, 0) this gives x = (0 + 2 - 0) / 2 = 1, so the foot is (1, 1).
        f.x = (p.y + p.x / slope - intercept) / (slope + 1.0 / slope);
        f.y = slope * f.x + intercept;
    }
    // f stays on the infinite line even with clamp, so Project can still report a position beyond
    // the ends; only c is held to the segment.
    c = f;
    if (clamp) {
        if (vertical) {
            c.y = std::clamp(p.y, ymin, ymax);
        } else if (flat) {
            c.x = std::clamp(p.x, xmin, xmax);
        } else {
            // The foot's parameter along the segment decides: a single coordinate of a steep
            // segment changes too little to tell the foot's side of an end.
            const double t = (f.x - P1.x) * dx + (f.y - P1.y) * dy;
            if (t < 0.0)
                c = P1;
            else if (t > dx * dx + dy * dy)
                c = P2;
        }
    }
}

double Line2D::Distance(const Point2D& p, bool clamp) const
{
    Point2D f, c;
    FootOf(p, clamp, f, c);
    const double ex = p.x - c.x, ey = p.y - c.y;
    const double d = std::sqrt(ex * ex + ey * ey);
    return d < kSamePoint ? 0.0 : d;
}

double Line2D::Project(const Point2D& p, bool clamp, double* foot) const
{
    Point2D f, c;
    FootOf(p, clamp, f, c);
    if (foot != nullptr) {
        const double fx = f.x - P1.x, fy = f.y - P1.y;
        double t = std::sqrt(fx * fx + fy * fy);
        if (t > 0.0) {
            // The root has lost the sign. The unit vector to the foot either matches the line's
            // direction, giving a sum of length 2, or opposes it, giving nearly 0, which means the
            // foot is behind P1.
            const double sx = UnitX() + fx / t, sy = UnitY() + fy / t;
            if (std::sqrt(sx * sx + sy * sy) < 0.1)
                t = -t;
        }
        *foot = t;
    }
    const double ex = p.x - c.x, ey = p.y - c.y;
    const double d = std::sqrt(ex * ex + ey * ey);
    if (d < kSamePoint)
        return 0.0;
    // Angle from the line direction to the vector foot -> point, counterclockwise.
    const double vx = p.x - f.x, vy = p.y - f.y;
    double a = 0.0;
    if (vx != 0.0 || vy != 0.0) {
        a = std::atan2(vy, vx) - std::atan2(dy, dx);
        while (a < 0.0)
            a += 2.0 * kPi;
        while (a >= 2.0 * kPi)
            a -= 2.0 * kPi;
    }
    // A point on the left stands at about 90 degrees and one on the right at about 270, so a limit
    // of 135 separates them. For (0, 0) to (1, 0), the point (0.5, 2) gives -2.
    return a < 0.75 * kPi ? -d : d;
}

bool Line2D::InBox(double x, double y, double tolerance) const
{
    return xmin - tolerance <= x && x <= xmax + tolerance && ymin - tolerance <= y && y <= ymax + tolerance;
}

// Both offsets run along P1 to P2, so a negative a and a positive b lengthen the segment: (0, 0)
// to (10, 0) with -1 and 2 becomes (-1, 0) to (12, 0).
bool Line2D::ExtendEnds(double a, double b)
{
    const double ux = UnitX(), uy = UnitY();
    const Point2D p1{P1.x + a * ux, P1.y + a * uy};
    const Point2D p2{P2.x + b * ux, P2.y + b * uy};
    return Set(p1, p2);
}

// With overlap given, the line is left alone and only measured; with a null overlap, this line
// itself is extended to cover the other.
bool Line2D::CollinearOverlap(const Line2D& other, double distance, double* overlap, bool overlapNotRequired)
{
    if (overlap != nullptr)
        *overlap = 0.0;
    const double ux = UnitX(), uy = UnitY(), vx = other.UnitX(), vy = other.UnitY();
    Point2D o1 = other.P1, o2 = other.P2;
    if (std::fabs(ux - vx) < kSameUnitDirection && std::fabs(uy - vy) < kSameUnitDirection) {
    } else if (std::fabs(ux + vx) < kSameUnitDirection && std::fabs(uy + vy) < kSameUnitDirection) {
        // Turned round so that f below is where the other segment starts along this line and g
        // where it ends.
        std::swap(o1, o2);
    } else {
        return false;
    }
    double f = 0.0, g = 0.0;
    if (std::fabs(Project(o1, false, &f)) > distance)
        return false;
    Project(o2, false, &g);
    if (!overlapNotRequired && (f > length + kSamePoint || g < -kSamePoint))
        return false;
    // For a length of 10 and another segment from 6 to 14, the overlap is 10 - 6 = 4, and the
    // extended line runs from 0 to 14. When overlap is not required, a negative result is the size
    // of the gap.
    if (overlap != nullptr)
        *overlap = std::min(g, length) - std::max(f, 0.0);
    else
        ExtendEnds(std::min(f, 0.0), std::max(g, length) - length);
    return true;
}

int Line2D::IntersectCircle(double cx, double cy, double r, Point2D out[2], bool insideOnly) const
{
    int count = 0;
    Point2D pts[2];
    double disc;
    if (vertical || std::fabs(slope) > 1e10) {
        const double x = P1.x;
        if (!(x > cx - r - kSamePoint && x < cx + r + kSamePoint))
            return 0;
        // y^2 - 2 cy y + c = 0
        const double c = (x - cx) * (x - cx) + cy * cy - r * r;
        disc = 4.0 * cy * cy - 4.0 * c;
        if (disc <= -2e-5)
            return 0;
        if (disc < 1e-5) {
            pts[0] = {x, cy};
            count = 1;
        } else {
            const double s = std::sqrt(disc);
            pts[0] = {x, (2.0 * cy - s) / 2.0};
            pts[1] = {x, (2.0 * cy + s) / 2.0};
            count = 2;
        }
    } else {
        const double m = slope, k = intercept;
        const double a = 1.0 + m * m;
        const double b = 2.0 * m * k - 2.0 * cx - 2.0 * m * cy;
        const double c = cx * cx - 2.0 * k * cy + cy * cy + k * k - r * r;
        disc = b * b - 4.0 * a * c;
        if (disc <= -2e-5)
            return 0;
        if (disc < 1e-5) {
            const double x = -b / (2.0 * a);
            pts[0] = {x, m * x + k};
            count = 1;
        } else {
            const double s = std::sqrt(disc);
            const double x1 = (-b - s) / (2.0 * a), x2 = (-b + s) / (2.0 * a);
            pts[0] = {x1, m * x1 + k};
            pts[1] = {x2, m * x2 + k};
            count = 2;
        }
    }
    if (count == 2) {
        auto d2 = [&](const Point2D& p) { return (p.x - P1.x) * (p.x - P1.x) + (p.y - P1.y) * (p.y - P1.y); };
        if (d2(pts[1]) < d2(pts[0]))
            std::swap(pts[0], pts[1]);
    }
    if (!insideOnly) {
        for (int i = 0; i < count; ++i)
            out[i] = pts[i];
        return count;
    }
    int n = 0;
    bool inside[2] = {false, false};
    for (int i = 0; i < count; ++i) {
        double t = 0.0;
        Project(pts[i], false, &t);
        inside[i] = t >= kSamePoint && t <= length - kSamePoint;
        if (inside[i])
            out[n++] = pts[i];
    }
    // The points not inside follow the counted ones, so out may hold more points than the returned
    // number.
    int k = n;
    for (int i = 0; i < count; ++i)
        if (!inside[i])
            out[k++] = pts[i];
    return n;
}
