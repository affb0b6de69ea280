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
