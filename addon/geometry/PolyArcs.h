#pragma once
// Arc edges of polygons as the straight-edge algorithms meet them: where a line meets an
// arc, how far a point lies from one, and how far an arc reaches along a line. An arc edge
// is carried by its start vertex (centre, radius, angles, turning sense) and ends at the
// next vertex of its contour.

#include <cmath>
#include <vector>

#include "geometry/GeomEps.h"
#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "geometry/SmallList.h"

// One edge of a contour, straight or circular, from a to b.
struct PolyEdge {
    Point2D a, b;
    bool arc = false;
    bool clockwise = false;
    Point2D centre;
    double r = 0.0;
    double begAng = 0.0;  // direction of a from the centre
    double sweep = 0.0;   // angle from a to b in the arc's turning sense

    Segment2D Chord() const { return {a.x, a.y, b.x, b.y}; }
    // The angle from the start to the point's direction from the centre, in the arc's
    // turning sense, in [0, 2pi).
    double AngleFromStart(const Point2D& p) const;
    // Distance from p to the edge (straight edges clamped to the segment).
    double DistanceTo(const Point2D& p) const;
    // The unit direction of travel at the start (or, with atEnd, at the end).
    Point2D Tangent(bool atEnd) const;
};

// The edge from one vertex to the next; an arc when the first vertex carries one.
inline PolyEdge MakePolyEdge(const PolyVertex& from, const PolyVertex& to)
{
    PolyEdge e;
    e.a = {from.x, from.y};
    e.b = {to.x, to.y};
    if (from.flags & PV_ARC) {
        e.arc = true;
        e.clockwise = (from.flags & PV_CLOCKWISE) != 0;
        e.centre = {from.cx, from.cy};
        e.r = from.r;
        e.begAng = from.begAng;
        e.sweep = ArcSweep(from.begAng, from.endAng, e.clockwise);
    }
    return e;
}

// The edges of every contour in vertex order (the contour's closing edge last), as
// PolyShape::ForEachEdge presents them; arcs stay arcs.
std::vector<std::vector<PolyEdge>> ContourEdges(const PolyShape& poly);

// The same contour by contour, without a list of lists: fn(edges, count) for each contour
// ContourEdges would answer, in its order, empty ones included. The edges stay valid only
// during the call.
template <class Fn>
void ForEachContourEdges(const PolyShape& poly, Fn&& fn)
{
    SmallList<PolyEdge, 8> edges;
    const PolyVertexList& vs = poly.vertices;
    size_t first = 0;
    for (size_t i = 0; i < vs.size(); ++i) {
        const PolyVertex& v = vs[i];
        if (v.flags & PV_ENDMARK)
            break;
        if (v.flags & PV_HOLESTART) {
            fn(static_cast<const PolyEdge*>(edges.begin()), edges.size());
            edges.clear();
            first = i;
        } else if (i != 0) {
            edges.push_back(MakePolyEdge(vs[i - 1], v));
        }
        if (v.flags & PV_CONTOUREND)
            edges.push_back(MakePolyEdge(v, vs[first]));
    }
    fn(static_cast<const PolyEdge*>(edges.begin()), edges.size());
}

// The straight edges of the contours as GetEdgeSegments lists them, without a list:
// fn(segment, contour number) for each, every contour's closing edge last unless it is
// shorter than kClosingEdge; only the first contour unless allContours. Arcs count as
// their chords.
template <class Fn>
void ForEachStraightEdge(const PolyShape& poly, bool allContours, Fn&& fn)
{
    const PolyVertexList& vs = poly.vertices;
    int contour = 0;
    size_t first = 0;
    for (size_t i = 0; i < vs.size(); ++i) {
        const PolyVertex& v = vs[i];
        if (v.flags & PV_ENDMARK)
            break;
        if (v.flags & PV_HOLESTART) {
            if (!allContours)
                break;
            ++contour;
            first = i;
        } else if (i != 0) {
            const PolyVertex& a = vs[i - 1];
            fn(Segment2D{a.x, a.y, v.x, v.y}, contour);
        }
        if (v.flags & PV_CONTOUREND) {
            const PolyVertex& f = vs[first];
            if (std::fabs(f.x - v.x) + std::fabs(f.y - v.y) >= kClosingEdge)
                fn(Segment2D{v.x, v.y, f.x, f.y}, contour);
            if (!allContours)
                break;
        }
    }
}

bool HasArcs(const PolyShape& poly);

// The points where the infinite line meets the circle, the one nearer the line's P1 first:
// 0, 1 (the line touches the circle within the tolerance) or 2.
int LineMeetsCircle(const Line2D& line, const Point2D& centre, double r, double tolerance, Point2D out[2]);

// Widens box (x: signed distance from the line, y: foot parameter along it) by the points
// of the arc edge that lie farthest across and along the line.
void WidenExtentByArc(const PolyEdge& edge, const Line2D& line, Box2DData& box);
