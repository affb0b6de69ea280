#pragma once
// The one process-wide geometry tolerance, in model units (metres). Polygon operations
// read it when they run; the few operations that need a coarser tolerance raise it for
// their duration through GeomEpsGuard, which puts the previous value back on every exit.

extern double GeomEps;

constexpr double kDefaultGeomEps = 1e-5;

class GeomEpsGuard {
public:
    explicit GeomEpsGuard(double value) : saved_(GeomEps) { GeomEps = value; }
    ~GeomEpsGuard() { GeomEps = saved_; }
    GeomEpsGuard(const GeomEpsGuard&) = delete;
    GeomEpsGuard& operator=(const GeomEpsGuard&) = delete;

private:
    double saved_;
};

// Arcs in straight-edge algorithms: the polygon engine puts chords in place of arcs that
// depart from them by at most this much, and code that needs straight edges flattens arcs
// the same way, so both see one outline.
constexpr double kArcChordSagitta = 1e-4;
// ... and never in steps of more than a quarter circle, so short arcs keep their shape.
constexpr double kArcChordMaxStep = 3.14159265358979323846 / 4.0;
