// The spacing of the nails along one row.

#include "boards/NailSpacing.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using NailSpan = std::pair<double, double>;

Point2D NailRowPoint(const Line2D& r, double x)
{
    Point2D p;
    r.PointAt(x, p);
    return p;
}

// Where R's line enters and leaves the circle around c.
bool NailCircleSpan(const Line2D& r, const Point2D& c, double radius, NailSpan& out)
{
    double foot = 0.0;
    const double d = r.Project(c, false, &foot);
    if (std::fabs(d) >= radius)
        return false;
    // Half the chord: radius 50 and a centre 30 off the line give 40, so a foot at 100 spans 60 to
    // 140. The span may reach past the row's ends.
    const double h = std::sqrt(radius * radius - d * d);
    out = {foot - h, foot + h};
    return true;
}

// The distance of c from R's segment between positions from and to.
double NailDistToPiece(const Line2D& r, const Point2D& c, double from, double to)
{
    double foot = 0.0;
    r.Project(c, false, &foot);
    // A foot outside the window is held at the nearer end. std::clamp requires that from is not
    // above to, so callers must not pass a reversed window.
    const Point2D q = NailRowPoint(r, std::clamp(foot, from, to));
    return std::hypot(q.x - c.x, q.y - c.y);
}

// [from, to] less the circles around the existing nails near it.
std::vector<NailSpan> NailFreeSpans(const Line2D& r, const std::vector<Point2D>& existing, double from, double to,
                                    double mindist)
{
    std::vector<NailSpan> free = {{from, to}};
    for (const Point2D& c : existing) {
        if (NailDistToPiece(r, c, from, to) >= mindist + 0.00001)
            continue;
        NailSpan cut;
        // This circle is 0.00001 wider than the test above, so a position on the edge of a free
        // span passes that test afterwards.
        if (!NailCircleSpan(r, c, mindist + 0.00002, cut))
            continue;
        std::vector<NailSpan> rest;
        for (const NailSpan& s : free) {
            if (cut.second <= s.first || cut.first >= s.second) {
                rest.push_back(s);
                continue;
            }
            if (cut.first > s.first)
                rest.push_back({s.first, cut.first});
            if (cut.second < s.second)
                rest.push_back({cut.second, s.second});
        }
        free = rest;
        if (free.empty())
            break;
    }
    return free;
}

}  // namespace

bool TrimNailRow(Line2D& row, double a, double b, double spacing, double mindistNails)
{
    const double e = a + b;
    if (!(e > 0.0001) || !(row.length > 0.002))
        return false;
    const double len = row.length;
    const double ux = row.UnitX(), uy = row.UnitY();
    double from = 0.0, to = len;
    if (len >= e + mindistNails) {
        if (spacing > 0.0) {
            // r is what the length between the ends lacks to the next multiple of the spacing, and
            // a and b give it up in proportion. For length 1000, a and b 50 and spacing 120, the
            // 900 between lacks 60, both ends become 20, and the 960 left holds 8 gaps.
            const double r = spacing - std::fmod(len - e, spacing);
            if (r < e) {
                a -= a * r / e;
                b -= b * r / e;
            }
        }
        from = a;
        to = len - b;
    } else {
        // Too short for the end distances: a stub 0.001 long is left at the middle, which
        // SpaceNailRow tests at a single position because it is below 0.0011.
        from = len / 2.0;
        to = len - (len / 2.0 - 0.001);
    }
    const Point2D p1 = row.P1;
    row.Set({p1.x + ux * from, p1.y + uy * from}, {p1.x + ux * to, p1.y + uy * to});
    return true;
}

// Looks for an even row that misses the existing nails. A conflict shifts the start u; once the
// shift exceeds one gap or the row, the spacing v shrinks and the start returns to 0. When v has
// fallen to 0.29 S, single points are sought instead, in windows of length S.
NailRowSpacing SpaceNailRow(const Line2D& R, const std::vector<Point2D>& existing, double S, double mindistNails,
                            bool singleAtBegin)
{
    NailRowSpacing out;
    const double len = R.length;
    const double md = mindistNails;
    double v = S, u = 0.0;
    bool refit = true;
    double t = S;
    while (true) {
        // 1.
        if (len <= 0.0001) {
            out.asRow = true;
            out.begin = 0.0;
            out.spacing = t;
            return out;
        }
        // 2.
        t = v;
        double w = u;
        if (refit && v > 0.0005) {
            // The rest of the row is filled with n + 1 even gaps: 1000 at 300 gives n 3 and four
            // gaps of about 250. The 0.001 keeps an exact fit from gaining a gap, so 900 at 300
            // stays at three.
            const double n = std::floor((len - u - 0.001) / v);
            if (n + 2 > 1.99)
                t = (len - u - 0.0001) / (n + 1);
        }
        // 3.
        bool grew = false;
        for (double x = u;;) {
            const Point2D p = NailRowPoint(R, x);
            bool conflict = false;
            double lo = 1e300, hi = -1e300;
            for (const Point2D& c : existing) {
                if (std::hypot(c.x - p.x, c.y - p.y) >= md + 0.00001)
                    continue;
                NailSpan span;
                if (!NailCircleSpan(R, c, md + 0.00002, span))
                    continue;
                conflict = true;
                lo = std::min(lo, span.first);
                hi = std::max(hi, span.second);
            }
            if (conflict && hi > x) {
                // Shifts the whole row so that the nail at x lands on the far edge of the blocked
                // span: x 300 and a span up to 340 move the start by 40. The row is then tested
                // again from its start, since nails that were clear have moved too.
                w += hi - x;
                grew = true;
            } else if (conflict && md > x - hi) {
                w += md - (x - hi);
                grew = true;
            }
            if (grew)
                break;
            if (x + t >= len + 0.00001 || len <= 0.0011 || t <= 0.0001) {
                out.asRow = true;
                out.begin = w;
                out.spacing = t;
                return out;
            }
            x += t;
        }
        // 4.
        if (!(w > t || w > len)) {
            u = w;
            continue;
        }
        // 5.
        v *= 0.99;
        // From here the gaps are v itself, no longer fitted to the row, so the last nail may stop
        // short of the end.
        refit = false;
        if (v <= 0.29 * S)
            break;
        u = 0.0;
    }
    // The point fallback.
    for (double C = 0.0;;) {
        // D keeps the window's end while C moves to the nail found, so the windows stay at
        // multiples of S.
        const double D = C + S;
        const std::vector<NailSpan> free = NailFreeSpans(R, existing, C, D, md);
        if (free.empty()) {
            ++out.emptyWindows;
        } else if (C < len && free.front().first <= len + 0.00001) {
            // A first free position beyond the row's end would put the nail off the row.
            C = free.front().first;
            out.points.push_back(C);
            // The room of 3 * md keeps the tail window from being reversed.
            if (D < len && C + 3 * md < len && !singleAtBegin) {
                const std::vector<NailSpan> tail = NailFreeSpans(R, existing, C + 2 * md, len, md);
                if (!tail.empty())
                    out.points.push_back(tail.back().second);
            }
        }
        if (!(D < len + 0.00001 && len > 0.0011 && S > 0.0001))
            break;
        C = D;
    }
    return out;
}

namespace {

// The piece with the part below y = limit (above it with keepBelow) cut off; false when
// nothing is left.
bool NailCutPieceAtY(Line2D& piece, double limit, bool keepBelow)
{
    Point2D a = piece.P1, b = piece.P2;
    auto out = [&](const Point2D& p) { return keepBelow ? p.y > limit : p.y < limit; };
    if (out(a) && out(b))
        return false;
    if (!out(a) && !out(b))
        return true;
    Point2D& moved = out(a) ? a : b;
    const Point2D& kept = out(a) ? b : a;
    // One end is strictly outside and the other is not, so the y values differ and the divisor is
    // not zero. Kept (0,10), moved (100,-10) and limit 0 give t 0.5 and the point (50,0).
    const double t = (limit - kept.y) / (moved.y - kept.y);
    moved = {kept.x + (moved.x - kept.x) * t, limit};
    return piece.Set(a, b);
}

}  // namespace

// Positions count from row.P1, as NailPiece expects. bottom and top are measured from each
// polygon's own lowest and highest y, and values up to 0.00001 switch them off.
IntervalSet AllowedIntervals(const std::vector<PolyShape>& polygons, const Line2D& row, double clearance,
                             double bottom, double top)
{
    IntervalSet allowed(0.00001);
    for (const PolyShape& polygon : polygons) {
        std::vector<Segment2D> pieces;
        polygon.ClipSegment(row.P1, row.P2, pieces, false, true, true, 0.0001);
        for (const Segment2D& s : pieces) {
            Line2D piece;
            if (!piece.SetXY(s.x1, s.y1, s.x2, s.y2) || piece.length < 0.0001)
                continue;
            if (bottom > 0.00001 && !NailCutPieceAtY(piece, polygon.Box().yMin + bottom, false))
                continue;
            if (top > 0.00001 && !NailCutPieceAtY(piece, polygon.Box().yMax - top, true))
                continue;
            if (!polygon.KeepLineClearance(piece, clearance, true, 1))
                continue;
            double t1 = 0.0, t2 = 0.0;
            row.Project(piece.P1, false, &t1);
            row.Project(piece.P2, false, &t2);
            allowed.Add(std::min(t1, t2), std::max(t1, t2));
        }
    }
    return allowed;
}
