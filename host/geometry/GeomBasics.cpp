/*
 * Finds the end points and bounding box of elliptic arcs, and rotates points about a centre.
 * ArcPoint maps a parameter angle counted from the main axis to a point, so callers subtract
 * mainAxisDir from begAng and endAng first.
 */
#include <algorithm>
#include <cmath>

#include "Geometry.h"

namespace {

constexpr double kBasicsPi = 3.14159265358979323846;

double NormArcAngle(double a)
{
    // fmod keeps the sign of its argument, so -pi/2 stays negative here and becomes 3pi/2 below.
    a = std::fmod(a, 2.0 * kBasicsPi);
    if (a < 0.0)
        a += 2.0 * kBasicsPi;
    return a;
}

Coord ArcPoint(const GenArc& arc, double t)
{
    // Point of the ellipse at parameter angle t, main axis turned by mainAxisDir.
    const double ex = arc.r * std::cos(t), ey = arc.r * arc.ratio * std::sin(t);
    const double c = std::cos(arc.mainAxisDir), s = std::sin(arc.mainAxisDir);
    return {arc.origC.x + ex * c - ey * s, arc.origC.y + ex * s + ey * c};
}

void Widen(Box2DData* box, const Coord& p)
{
    box->xMin = std::min(box->xMin, p.x);
    box->yMin = std::min(box->yMin, p.y);
    box->xMax = std::max(box->xMax, p.x);
    box->yMax = std::max(box->yMax, p.y);
}

}  // namespace

void InitBox(Box2DData* box)
{
    // The sides start inverted, so the first point widened in sets all four.
    box->xMin = 1e35;
    box->yMin = 1e35;
    box->xMax = -1e35;
    box->yMax = -1e35;
}

void CalcGenArcBegEndCo(GenArc* arc)
{
    arc->begC = ArcPoint(*arc, arc->begAng - arc->mainAxisDir);
    arc->endC = ArcPoint(*arc, arc->endAng - arc->mainAxisDir);
}

void GetGenArcBoundBox(const GenArc* arc, Box2DData* box)
{
    InitBox(box);
    // A ratio of 0 is taken as 1, a circle.
    const double ratio = arc->ratio == 0.0 ? 1.0 : arc->ratio;
    GenArc a = *arc;
    a.ratio = ratio;
    const double c = std::cos(a.mainAxisDir), s = std::sin(a.mainAxisDir);
    // Parameter angles where x or y of the turned ellipse is extreme.
    const double tx = std::atan2(-a.r * ratio * s, a.r * c);
    const double ty = std::atan2(a.r * ratio * c, a.r * s);
    // The opposite extreme of x or y lies half a turn further on.
    const double cand[4] = {tx, tx + kBasicsPi, ty, ty + kBasicsPi};
    if (a.whole) {
        for (double t : cand)
            Widen(box, ArcPoint(a, t));
        return;
    }
    const double b = NormArcAngle(a.begAng - a.mainAxisDir);
    double sweep = NormArcAngle(a.endAng - a.begAng);
    // Equal begin and end angles mean a full turn, not an empty arc.
    if (sweep == 0.0)
        sweep = 2.0 * kBasicsPi;
    Widen(box, ArcPoint(a, b));
    Widen(box, ArcPoint(a, b + sweep));
    for (double t : cand) {
        // Measured from the arc's start: for a circular arc from 0 to pi/2 the candidates 0 and
        // pi/2 count, while pi and 3pi/2 exceed the sweep.
        const double d = NormArcAngle(t - b);
        if (d <= sweep)
            Widen(box, ArcPoint(a, t));
    }
}

void RotCoord(Coord* c, const Coord* origo, double sina, double cosa)
{
    // Both offsets are taken before c is written, as c->y needs the old x.
    const double x = c->x - origo->x, y = c->y - origo->y;
    c->x = origo->x + x * cosa - y * sina;
    c->y = origo->y + x * sina + y * cosa;
}
