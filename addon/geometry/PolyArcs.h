#pragma once
// Arc edges of polygons as the straight-edge algorithms meet them: where a line meets an
// arc, how far a point lies from one, and how far an arc reaches along a line. An arc edge
// is carried by its start vertex (centre, radius, angles, turning sense) and ends at the
// next vertex of its contour.

#include <vector>

#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"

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

// The edges of every contour in vertex order (the contour's closing edge last), as
// PolyShape::ForEachEdge presents them; arcs stay arcs.
std::vector<std::vector<PolyEdge>> ContourEdges(const PolyShape& poly);

bool HasArcs(const PolyShape& poly);

// The points where the infinite line meets the circle, the one nearer the line's P1 first:
// 0, 1 (the line touches the circle within the tolerance) or 2.
int LineMeetsCircle(const Line2D& line, const Point2D& centre, double r, double tolerance, Point2D out[2]);

// Widens box (x: signed distance from the line, y: foot parameter along it) by the points
// of the arc edge that lie farthest across and along the line.
void WidenExtentByArc(const PolyEdge& edge, const Line2D& line, Box2DData& box);
