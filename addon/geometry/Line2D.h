#pragma once
// A straight segment with its derived quantities kept ready. Signed distances from a
// directed line are negative on its left (P1 -> P2) and positive on its right; every
// geometry routine relies on that convention.

#include "shell/TextUtils.h"

struct Point2D {
    double x = 0.0;
    double y = 0.0;
};

struct Line2D {
    Point2D P1, P2;
    double dx = 0.0, dy = 0.0;
    bool vertical = false;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    double slope = 0.0;
    double intercept = 0.0;
    double length = 0.0;
    double invLength = 1.0;

    // Substitute slope of a vertical line.
    static constexpr double kVerticalSlope = 99999.99999999999;

    // False for a degenerate line (length at most 1e-5); the fields are filled anyway.
    bool Set(const Point2D& p1, const Point2D& p2);
    bool SetXY(double x1, double y1, double x2, double y2) { return Set({x1, y1}, {x2, y2}); }

    double UnitX() const { return dx * invLength; }
    double UnitY() const { return dy * invLength; }

    void PointAt(double distance, Point2D& out) const;
    // Meeting point of the two infinite lines; false when they count as parallel.
    bool Intersect(const Line2D& other, double& x, double& y) const;
    // Signed distance of p (negative on the left); foot gets the distance of the foot from P1
    // along the line, negative behind P1.
    double Project(const Point2D& p, bool clamp, double* foot) const;
    // The distance Project gives, without its sign (which takes two arc tangents).
    double Distance(const Point2D& p, bool clamp) const;
    bool InBox(double x, double y, double tolerance) const;
    bool ExtendEnds(double a, double b);
    bool CollinearOverlap(const Line2D& other, double distance, double* overlap, bool overlapNotRequired);
    // Meeting points with a circle; with insideOnly only the points strictly within the
    // segment are counted (and moved to the front).
    int IntersectCircle(double cx, double cy, double radius, Point2D out[2], bool insideOnly) const;
    // The foot f of p on the line, and c the point of the line (of the segment with clamp)
    // that p's distance is measured to.
    void FootOf(const Point2D& p, bool clamp, Point2D& f, Point2D& c) const;
};

// SignTol (the sign with a 1e-5 dead band) comes from the text utilities.
