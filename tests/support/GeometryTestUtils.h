#pragma once
// Small checks and random inputs shared by the geometry and piece tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ApiElemGeometry.h"
#include "geometry/BottomLine3D.h"
#include "geometry/PolyShape.h"
#include "pieces/body/PlankBody.h"

namespace woxtest {

constexpr double kPi = 3.14159265358979323846;

inline void ExpectNear(const Vector3D& a, const Vector3D& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline void ExpectBoxNear(const API_Box3D& a, const API_Box3D& b, double tol)
{
    EXPECT_NEAR(a.xMin, b.xMin, tol);
    EXPECT_NEAR(a.yMin, b.yMin, tol);
    EXPECT_NEAR(a.zMin, b.zMin, tol);
    EXPECT_NEAR(a.xMax, b.xMax, tol);
    EXPECT_NEAR(a.yMax, b.yMax, tol);
    EXPECT_NEAR(a.zMax, b.zMax, tol);
}

// The area of a finished polygon, without its sign.
inline double PolyArea(const PolyShape& p)
{
    double a = 0, s = 0;
    EXPECT_TRUE(p.GetArea(a, s));
    return a < 0 ? -a : a;
}

// A bottom line from the point (at the middle of the bottom face's begin) along the plan
// direction angle, with a tilt and a rotation of its section.
inline CWoxBottomLine3D MakeBottomLine(double len, double w, double h, double angle = 0, double tilt = 0,
                                       double rotation = 0, Vector3D at = {})
{
    CWoxBottomLine3D bl;
    CWoxBottomLine3D::Build(bl, at.x, at.y, at.z, len, 0, 0, angle, tilt, rotation, w, h);
    return bl;
}

// One closed contour through the points, finished.
inline PolyShape MakePolygon(const std::vector<Point2D>& points)
{
    PolyShape p;
    for (const Point2D& q : points)
        p.AddVertex(q.x, q.y);
    p.CloseContour();
    p.Finish();
    return p;
}

// The body of a bottom line; the build must succeed.
inline CWoxPlankBody MakeBody(const CWoxBottomLine3D& bl, const PlankBodyOffsets& offsets = {})
{
    CWoxPlankBody body;
    EXPECT_TRUE(body.BuildFaces(bl, offsets));
    return body;
}

// A bottom line of any direction, tilt and rotation near the origin, all its sizes in
// units of scale: length from minLength to minLength + 5, width and height 0.05 to 0.45.
inline CWoxBottomLine3D RandomBottomLine(std::mt19937& rng, double scale, double minLength = 1.0)
{
    std::uniform_real_distribution<double> unit(0, 1), sym(-1, 1), ang(-kPi, kPi), tilt(-1.3, 1.3);
    const double x = sym(rng), y = sym(rng), z = sym(rng);
    const double len = minLength + 5 * unit(rng), w = 0.05 + 0.4 * unit(rng), h = 0.05 + 0.4 * unit(rng);
    const double a = ang(rng), t = tilt(rng), r = ang(rng);
    CWoxBottomLine3D bl;
    CWoxBottomLine3D::Build(bl, 10 * scale * x, 10 * scale * y, 10 * scale * z, scale * len, 0, 0, a, t, r,
                            scale * w, scale * h);
    return bl;
}

// Cuts the rectangle x0..x1, z0..z1 (world, the board standing in the plane y = 0) out of the
// board's faces 1 and 3, its two wide faces; the other four stay plain.
inline void CutFaceOpening(CWoxPlankBody& board, double x0, double z0, double x1, double z1)
{
    for (int f : {1, 3}) {
        PlanePolygon& face = board.faces[f];
        double u[2] = {0, 0}, v[2] = {0, 0};
        face.ToLocal({x0, face.Origin().y, z0}, u[0], v[0]);
        face.ToLocal({x1, face.Origin().y, z1}, u[1], v[1]);
        PolyShape opening;
        opening.SetRect(std::min(u[0], u[1]), std::min(v[0], v[1]), std::max(u[0], u[1]), std::max(v[0], v[1]));
        PolyShapePtrList rest;
        uint16_t status = 0;
        ASSERT_TRUE(PolyDifference(face, opening, rest, status, nullptr, true));
        ASSERT_EQ(rest.Size(), 1u);
        static_cast<PolyShape&>(face).Copy(*rest.Front());
    }
}

// A rectangle whose contour starts at corner start (0 lower left, counterclockwise).
inline PolyShape RectStartingAt(double x0, double y0, double x1, double y1, int start = 0)
{
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    PolyShape p;
    for (int k = 0; k < 4; ++k)
        p.AddVertex(xs[(start + k) % 4], ys[(start + k) % 4]);
    p.CloseContour();
    p.Finish();
    return p;
}

// The first difference between two lists of result polygons, field for field (each polygon's
// fields, its descriptor and every vertex bit for bit); "" when they are the same. describe,
// when given, adds both polygons' text to a vertex difference.
inline std::string PolygonsFieldDiff(const std::vector<const PolyShape*>& f, const std::vector<const PolyShape*>& g,
                                     std::string (*describe)(const PolyShape&) = nullptr)
{
    if (f.size() != g.size())
        return "result count";
    for (size_t k = 0; k < f.size(); ++k) {
        const PolyShape& p = *f[k];
        const PolyShape& q = *g[k];
        if (p.status != q.status || p.hostError != q.hostError || p.closedCount != q.closedCount ||
            std::memcmp(p.reserved, q.reserved, sizeof p.reserved) != 0)
            return "polygon fields of result " + std::to_string(k);
        const PGPOLYEXT& d = p.desc;
        const PGPOLYEXT& e = q.desc;
        if (d.nVertices != e.nVertices || d.unId != e.unId || std::memcmp(&d.box, &e.box, sizeof d.box) != 0 ||
            std::memcmp(&d.eps, &e.eps, sizeof d.eps) != 0 || std::memcmp(&d.epsFine, &e.epsFine, sizeof d.eps) != 0 ||
            std::memcmp(&d.epsArea, &e.epsArea, sizeof d.eps) != 0 || d.option != e.option ||
            (d.userData == &p) != (e.userData == &q) || d.getVertex != e.getVertex || d.putVertex != e.putVertex)
            return "descriptor of result " + std::to_string(k);
        if (p.vertices.size() != q.vertices.size())
            return "vertex count of result " + std::to_string(k);
        for (size_t i = 0; i < p.vertices.size(); ++i) {
            const PolyVertex& u = p.vertices[i];
            const PolyVertex& w = q.vertices[i];
            const double fu[8] = {u.edgeValue, u.x, u.y, u.cx, u.cy, u.r, u.begAng, u.endAng};
            const double fw[8] = {w.edgeValue, w.x, w.y, w.cx, w.cy, w.r, w.begAng, w.endAng};
            if (u.flags != w.flags || u.reserved != w.reserved || std::memcmp(fu, fw, sizeof fu) != 0)
                return "vertex " + std::to_string(i) + " of result " + std::to_string(k) +
                       (describe != nullptr ? ": " + describe(p) + " against " + describe(q) : std::string());
        }
    }
    return "";
}

}  // namespace woxtest
