#pragma once
// Polygons with arcs that the geometry tests share: a disc of two half arcs, a rectangle
// with rounded corners and a square with a round hole.

#include <gtest/gtest.h>

#include "geometry/PolyShape.h"

namespace woxtest {

constexpr double kRoundPi = 3.14159265358979323846;

inline PolyShape Disc(double cx, double cy, double r)
{
    PolyShape p;
    p.AddArc(cx + r, cy, cx, cy, r, 0, 2 * kRoundPi, false);
    EXPECT_TRUE(p.Finish());
    return p;
}

// Counterclockwise, each corner a quarter arc of radius rr.
inline PolyShape RoundedRect(double x0, double y0, double x1, double y1, double rr)
{
    PolyShape p;
    p.AddVertex(x0 + rr, y0);
    p.AddArcVertex(x1 - rr, y0, x1 - rr, y0 + rr, rr, 1.5 * kRoundPi, 0, false);
    p.AddVertex(x1, y0 + rr);
    p.AddArcVertex(x1, y1 - rr, x1 - rr, y1 - rr, rr, 0, 0.5 * kRoundPi, false);
    p.AddVertex(x1 - rr, y1);
    p.AddArcVertex(x0 + rr, y1, x0 + rr, y1 - rr, rr, 0.5 * kRoundPi, kRoundPi, false);
    p.AddVertex(x0, y1 - rr);
    p.AddArcVertex(x0, y0 + rr, x0 + rr, y0 + rr, rr, kRoundPi, 1.5 * kRoundPi, false);
    EXPECT_TRUE(p.Finish());
    return p;
}

// The square of half side `half` about (cx, cy) with a hole of radius r in its middle.
inline PolyShape SquareWithRoundHole(double cx, double cy, double half, double r)
{
    PolyShape p;
    p.AddVertex(cx - half, cy - half);
    p.AddVertex(cx + half, cy - half);
    p.AddVertex(cx + half, cy + half);
    p.AddVertex(cx - half, cy + half);
    p.CloseContour();
    p.AddArc(cx + r, cy, cx, cy, r, 0, 2 * kRoundPi, true);
    EXPECT_TRUE(p.Finish());
    return p;
}

}  // namespace woxtest
