#pragma once
// The geometry's tolerances, in model units (metres) unless said otherwise, one name per
// notion. GeomEps is the one that varies: polygon operations read it when they run, and the
// few operations that need a coarser one raise it for their duration through GeomEpsGuard,
// which puts the previous value back on every exit. The others are fixed.

extern double GeomEps;

// The process-wide coincidence tolerance of the polygon code: vertices closer than this are
// one, boxes closer than this meet. Ten micrometres: far above the rounding of coordinates
// of a building, far below anything that is built.
constexpr double kDefaultGeomEps = 1e-5;
// Cutting an element's 3D model with a plane: the model's own vertices are only this exact.
constexpr double kModelCutGeomEps = 1e-4;
// The chord of a plane polygon along another plane: two planes meet at a line that is only
// this exact when they are nearly parallel.
constexpr double kPlaneChordGeomEps = 5e-4;

class GeomEpsGuard {
public:
    explicit GeomEpsGuard(double value) : saved_(GeomEps) { GeomEps = value; }
    ~GeomEpsGuard() { GeomEps = saved_; }
    GeomEpsGuard(const GeomEpsGuard&) = delete;
    GeomEpsGuard& operator=(const GeomEpsGuard&) = delete;

private:
    double saved_;
};

// ---- Fixed tolerances ------------------------------------------------------------------------

// Same point: two points closer than this are one, a vector shorter than this has no
// direction and a segment shorter than this is no line. The default coincidence tolerance,
// fixed where a result must not depend on a raised GeomEps.
constexpr double kSamePoint = 1e-5;
// On a line or a plane: a signed distance within this is zero (the dead band of SignTol).
constexpr double kOnPlane = 1e-5;
// Too short to decide: an edge shorter than this has no reliable direction, a point nearer
// than this to a line lies on it, and a piece of a line shorter than this is not kept. A
// tenth of a millimetre, what a cut or a drawing can still tell apart.
constexpr double kShortEdge = 1e-4;
// A contour whose last vertex repeats its first within this (|dx| + |dy|) needs no closing
// edge: two same-point tolerances in the summed form.
constexpr double kClosingEdge = 2e-5;

// The same angle (radians): an arc of less than this is a straight edge, and one within it
// of a half circle is a half circle.
constexpr double kSameAngle = 1e-5;
// Parallel lines in the plane: slopes (dy/dx) that differ by less than this.
constexpr double kParallelSlope = 1e-4;
// Horizontal: a slope (dy/dx) this small is taken as zero.
constexpr double kFlatSlope = 1e-5;
// The same direction: unit vectors whose components differ by less than this each.
constexpr double kSameUnitDirection = 1e-5;
// The same direction of two edges: the summed component differences of their unit
// directions below this, about 0.03 degrees.
constexpr double kSameEdgeDirection = 5e-4;
// Opposite unit vectors: their sum's absolute components add up to less than this.
constexpr double kOppositeUnitSum = 1e-4;

// Parallel planes: the components of the cross product of their unit normals add up to less
// than this, about a milliradian.
constexpr double kParallelPlanes = 1e-3;
// A line parallel to a plane: the plane's unit normal times the line's direction vector
// below this.
constexpr double kLineAlongPlane = 1e-5;
// Parallel lines in space: the squared sine of the angle between their unit directions below
// this (about 0.2 degrees).
constexpr double kParallelLinesSine2 = 1e-5;
// No direction: a direction whose components (or whose projection into a plane) stay below
// this is taken as none, a millimetre on a unit vector.
constexpr double kNoDirection = 1e-3;

// Arcs in straight-edge algorithms: the polygon engine puts chords in place of arcs that
// depart from them by at most this much, and code that needs straight edges flattens arcs
// the same way, so both see one outline.
constexpr double kArcChordSagitta = 1e-4;
// ... and never in steps of more than a quarter circle, so short arcs keep their shape.
constexpr double kArcChordMaxStep = 3.14159265358979323846 / 4.0;
