// Sections, trimmed faces and outlines of a body, against hand-computed shapes and, for
// random bodies and planes at several scales, against convex hulls made by Boost.Geometry
// from the box's own corners and edges.

#include <gtest/gtest.h>

// Boost.Geometry's envelope and rescaling code trips this warning inside its own templates.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define BOOST_ALLOW_DEPRECATED_HEADERS  // Boost.Geometry still includes a header Boost marks deprecated
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "GeometryTestUtils.h"
#include "pieces/body/PlankBody.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint>;

namespace {

using woxtest::kPi;

CWoxBottomLine3D Line(double len, double w, double h) { return woxtest::MakeBottomLine(len, w, h); }
CWoxPlankBody Body(const CWoxBottomLine3D& bl) { return woxtest::MakeBody(bl); }
double SectionArea(const PolyShape& p) { return woxtest::PolyArea(p); }

// A plane polygon with unit axes u, v at the point, normal u x v.
PlanePolygon Frame(const Vector3D& at, const Vector3D& u, const Vector3D& v)
{
    PlanePolygon p;
    p.InitRect(MakePlane(at, u.Cross(v)), u, v, at, 1, 1);
    return p;
}

// Unit vectors u, v across a normal.
void Across(const Vector3D& n, Vector3D& u, Vector3D& v)
{
    const Vector3D helper = std::fabs(n.z) < 0.9 ? Vector3D(0, 0, 1) : Vector3D(1, 0, 0);
    n.Cross(helper, u, true);
    n.Cross(u, v, true);
}

// The polygon engine works on a micrometre grid: a vertex may move by up to 0.71 um, so
// an area may differ by up to that much times the perimeter.
constexpr double kGrid = 1e-6;

struct Hull {
    double area = 0.0;
    double perimeter = 0.0;
};

// The convex hull of the points, taken into the frame's local coordinates.
Hull HullOf(const std::vector<Vector3D>& points, const PlanePolygon& frame)
{
    bg::model::multi_point<BPoint> mp;
    for (const Vector3D& p : points) {
        double u = 0, v = 0;
        frame.ToLocal(p, u, v);
        bg::append(mp, BPoint(u, v));
    }
    BPoly hull;
    bg::convex_hull(mp, hull);
    return {std::fabs(bg::area(hull)), double(bg::perimeter(hull))};
}

// The eight corners of the body's box, corner k at P0 then at P1.
void BoxCorners(const CWoxBottomLine3D& bl, Vector3D c[8])
{
    for (int k = 0; k < 4; ++k) {
        bl.CornerPoint(bl.p0, k, c[k]);
        bl.CornerPoint(bl.p1, k, c[4 + k]);
    }
}

constexpr int kEdges[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {1, 2},
                               {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};

// Where the plane crosses the box's edges.
std::vector<Vector3D> EdgeCrossings(const Vector3D c[8], const PlaneEq& plane)
{
    std::vector<Vector3D> out;
    for (const auto& e : kEdges) {
        const double da = PlaneDist(plane, c[e[0]]), db = PlaneDist(plane, c[e[1]]);
        if ((da <= 0 && db >= 0) || (da >= 0 && db <= 0)) {
            if (da == db)
                continue;
            out.push_back(c[e[0]] + (c[e[1]] - c[e[0]]) * (da / (da - db)));
        }
    }
    return out;
}

TEST(PlankBodySection, SectionByPlaneTable)
{
    const CWoxPlankBody body = Body(Line(3, 0.1, 0.2));
    const double s = std::sqrt(0.5), a = 0.05;
    const Vector3D n111 = Vector3D(1, 1, 1) * (1 / std::sqrt(3.0));
    Vector3D u111, v111;
    Across(n111, u111, v111);
    struct Row {
        const char* name;
        PlanePolygon plane;
        bool ok;
        double area;
    } rows[] = {
        {"square across the middle", Frame({1.5, 0, 0}, {0, 1, 0}, {0, 0, 1}), true, 0.1 * 0.2},
        {"45 degrees across the width", Frame({1.5, 0, 0}, {-s, s, 0}, {0, 0, 1}), true, 0.1 * 0.2 * std::sqrt(2.0)},
        // The plane a from the top left end corner along each edge: an equilateral triangle.
        {"cutting off a corner", Frame(Vector3D(3 - a, 0.05, 0.2), u111, v111), true, std::sqrt(3.0) / 2 * a * a},
        {"along the length through the middle", Frame({0, 0, 0.1}, {1, 0, 0}, {0, 1, 0}), true, 3 * 0.1},
        {"the plane of the left side", Frame({7, 0.05, 3}, {0, 0, 1}, {1, 0, 0}), true, 3 * 0.2},
        {"beyond the end", Frame({3.5, 0, 0}, {0, 1, 0}, {0, 0, 1}), false, 0},
        {"above the top", Frame({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}), false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShape section;
        ASSERT_EQ(CWoxPlankBody::SectionByPlane(body, r.plane, section), r.ok);
        if (r.ok) {
            EXPECT_NEAR(SectionArea(section), r.area, kGrid);
        }
    }
    // In the plane's own coordinates: across the middle, u runs along Y and v up Z.
    PolyShape section;
    ASSERT_TRUE(CWoxPlankBody::SectionByPlane(body, rows[0].plane, section));
    const Box2DData& box = section.Box();
    EXPECT_NEAR(box.xMin, -0.05, 1e-12);
    EXPECT_NEAR(box.xMax, 0.05, 1e-12);
    EXPECT_NEAR(box.yMin, 0.0, 1e-12);
    EXPECT_NEAR(box.yMax, 0.2, 1e-12);
}

// Random bodies cut by random planes through an inner point, at three scales: the section
// is the convex hull of where the plane crosses the box's edges.
TEST(PlankBodySection, SectionMatchesTheHullOfEdgeCrossings)
{
    std::mt19937 rng(424242);
    std::uniform_real_distribution<double> unit(0, 1), sym(-1, 1);
    int checked = 0;
    for (double scale : {0.02, 1.0, 40.0}) {
        for (int i = 0; i < 60; ++i) {
            const CWoxBottomLine3D bl = woxtest::RandomBottomLine(rng, scale);
            const CWoxPlankBody body = Body(bl);
            // A point well inside, and a plane through it.
            const Vector3D inner = bl.p0 + bl.xDir * (bl.length * (0.1 + 0.8 * unit(rng))) +
                                   bl.yDir * (bl.width * 0.8 * (unit(rng) - 0.5)) +
                                   bl.zDir * (bl.height * (0.1 + 0.8 * unit(rng)));
            Vector3D n(sym(rng), sym(rng), sym(rng)), u, v;
            if (n.Length() < 0.1)
                continue;
            n.Normalize();
            Across(n, u, v);
            const PlanePolygon plane = Frame(inner, u, v);
            Vector3D corners[8];
            BoxCorners(bl, corners);
            const Hull expected = HullOf(EdgeCrossings(corners, plane.plane), plane);
            SCOPED_TRACE(::testing::Message() << "scale " << scale << " case " << i);
            PolyShape section;
            ASSERT_TRUE(CWoxPlankBody::SectionByPlane(body, plane, section));
            EXPECT_NEAR(SectionArea(section), expected.area, kGrid * expected.perimeter);
            ++checked;
        }
    }
    EXPECT_GT(checked, 150);
}

PlanePolygon UShape()
{
    PolyShape u;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {3.0, 0.0}, {3.0, 1.0}, {2.0, 1.0}, {2.0, 0.5}, {1.0, 0.5}, {1.0, 1.0},
                        {0.0, 1.0}})
        u.AddVertex(x, y);
    EXPECT_TRUE(u.Finish());
    PlanePolygon p;
    p.InitWithPoly(MakePlane({0, 0, 0}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, u);
    return p;
}

TEST(PlankBodySection, TrimPolygonByPlanesTable)
{
    const CWoxPlankBody body = Body(Line(3, 0.1, 0.2));
    const PlanePolygon& top = body.faces[0];  // x 0..3 along, y 0..0.1 from the right side
    const double s = std::sqrt(0.5);
    const PlaneEq endAt25 = MakePlane({2.5, 0, 0}, {1, 0, 0}), beginAt1 = MakePlane({1, 0, 0}, {-1, 0, 0});
    struct Row {
        const char* name;
        const PlanePolygon& face;
        std::vector<PlaneEq> planes;
        bool ok;
        double area;
        double xMin, xMax;
    } rows[] = {
        {"no planes", top, {}, true, 0.3, 0, 3},
        {"an end plane", top, {endAt25}, true, 0.25, 0, 2.5},
        {"a begin plane", top, {beginAt1}, true, 0.2, 1, 3},
        {"both ends", top, {beginAt1, endAt25}, true, 0.15, 1, 2.5},
        {"45 degrees through the end centre", top, {MakePlane({3, 0, 0}, {s, s, 0})}, true, 0.3 - 0.05 * 0.05 / 2, 0,
         3},
        {"beyond the end: nothing to cut", top, {MakePlane({4, 0, 0}, {1, 0, 0})}, true, 0.3, 0, 3},
        {"parallel to the face", top, {MakePlane({0, 0, 0.1}, {0, 0, 1})}, true, 0.3, 0, 3},
        // The strip would take everything: the difference refuses, the plane is skipped.
        {"through the begin edge, taking all", top, {MakePlane({0, 0, 0}, {1, 0, 0})}, true, 0.3, 0, 3},
        {"a cut that would split the polygon leaves it", UShape(), {MakePlane({0, 0.6, 0}, {0, -1, 0})}, true,
         2.5, 0, 3},
        {"a cut that keeps it whole", UShape(), {MakePlane({0, 0.75, 0}, {0, 1, 0})}, true, 2.0, 0,
         3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShape trimmed;
        ASSERT_EQ(TrimPolygonByPlanes(r.planes, r.face, trimmed), r.ok);
        EXPECT_NEAR(SectionArea(trimmed), r.area, 4 * kGrid);
        EXPECT_NEAR(trimmed.Box().xMin, r.xMin, kGrid);
        EXPECT_NEAR(trimmed.Box().xMax, r.xMax, kGrid);
    }
}

TEST(PlankBodySection, OutlineOnTheTopFace)
{
    const CWoxPlankBody body = Body(woxtest::MakeBottomLine(3, 0.1, 0.2, 0.6, 0.2, 0.1, {2, 3, 4}));
    const PlanePolygon& top = body.faces[0];
    PolyShape outline;
    ASSERT_TRUE(body.GetOutlineInPlane(top, outline, true, nullptr, nullptr));
    EXPECT_NEAR(SectionArea(outline), 0.3, 4 * kGrid);
    EXPECT_NEAR(outline.Box().xMin, 0, 4 * kGrid);
    EXPECT_NEAR(outline.Box().xMax, 3, 4 * kGrid);
    EXPECT_NEAR(outline.Box().yMin, 0, 4 * kGrid);
    EXPECT_NEAR(outline.Box().yMax, 0.1, 4 * kGrid);
}

TEST(PlankBodySection, OutlineWithACallersEndPlane)
{
    const CWoxPlankBody body = Body(Line(3, 0.1, 0.2));
    const double s = std::sqrt(0.5);
    // Seen from above, a vertical end cut at 45 degrees through the end centre takes a
    // triangle off the left corner.
    std::vector<PlaneEq> planes{MakePlane({3, 0, 0.1}, {s, s, 0})};
    std::vector<int> sides;
    PolyShape outline;
    ASSERT_TRUE(body.GetOutlineInPlane(body.faces[0], outline, true, &planes, &sides));
    EXPECT_NEAR(SectionArea(outline), 0.3 - 0.05 * 0.05 / 2, 4 * kGrid);
    EXPECT_EQ(planes.size(), 1u) << "a body without a piece adds no ending planes";
    EXPECT_TRUE(sides.empty());

    // An end cut through the end point leaning forward: the end section reaches 0.2 beyond
    // the end at the top, and seen from above the outline reaches as far.
    planes = {MakePlane({3, 0, 0}, {s, 0, -s})};
    ASSERT_TRUE(body.GetOutlineInPlane(body.faces[0], outline, false, &planes, nullptr));
    EXPECT_NEAR(SectionArea(outline), 3.2 * 0.1, 4 * kGrid);
    EXPECT_NEAR(outline.Box().xMax, 3.2, 4 * kGrid);

    // Seen from the side, a cut tilted at 45 degrees through the end centre: the new end
    // section stands at 45 degrees, seen edge-on; the outline is the trimmed side.
    planes = {MakePlane({3, 0, 0.1}, {s, 0, s})};
    const PlanePolygon side = Frame({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(body.GetOutlineInPlane(side, outline, false, &planes, nullptr));
    EXPECT_NEAR(SectionArea(outline), 0.6 - 0.1 * 0.1 / 2, 4 * kGrid);
    EXPECT_NEAR(outline.Box().xMax, 3, 4 * kGrid) << "the bottom edge keeps its full length";
}

// Random bodies at three scales against the convex hull of their corners: without end
// planes in any view; with an angled end plane at each end (keeping the long point within
// the body, as ending cuts do) in the views along the piece, where the end faces are seen
// edge-on. (An end face wholly beyond its end plane is not trimmed, so a view that sees it
// would show it.)
TEST(PlankBodySection, OutlineMatchesTheHullOfTheTrimmedBody)
{
    std::mt19937 rng(777);
    std::uniform_real_distribution<double> unit(0, 1), ang(-kPi, kPi), sym(-1, 1), cutSize(0.15, 0.9);
    // Cuts within a fraction of a millimetre of an edge count as along it (the chord and
    // direction tolerances): the angles keep clear of square.
    auto cut = [&](std::mt19937& r) { return (unit(r) < 0.5 ? -1 : 1) * cutSize(r); };
    int checked = 0;
    for (double scale : {0.05, 1.0, 20.0}) {
        for (int i = 0; i < 60; ++i) {
            // Long enough for both end cuts.
            const CWoxBottomLine3D bl = woxtest::RandomBottomLine(rng, scale, 2.5);
            const CWoxPlankBody body = Body(bl);
            const bool withEnds = i % 2 == 1;
            std::vector<PlaneEq> planes;
            Vector3D tn;
            if (withEnds) {
                for (int side : {-1, 1}) {
                    PlaneEq p;
                    bl.GetAngledEndPlane(p, cut(rng), cut(rng), side, side < 0 ? bl.p0 : bl.p1);
                    planes.push_back(p);
                }
                tn = TurnedAbout(bl.yDir, bl.xDir, ang(rng));
            } else {
                tn = {sym(rng), sym(rng), sym(rng)};
                if (tn.Length() < 0.1)
                    continue;
                tn.Normalize();
            }
            Vector3D u, v;
            Across(tn, u, v);
            const PlanePolygon target = Frame(Vector3D(sym(rng), sym(rng), sym(rng)) * scale, u, v);

            Vector3D corners[8];
            BoxCorners(bl, corners);
            std::vector<Vector3D> solid(corners, corners + 8);
            for (const PlaneEq& p : planes) {
                std::vector<Vector3D> cutSolid = EdgeCrossings(corners, p);
                for (const Vector3D& c : solid)
                    if (PlaneDist(p, c) <= 0)
                        cutSolid.push_back(c);
                solid = cutSolid;
            }
            const Hull expected = HullOf(solid, target);
            SCOPED_TRACE(::testing::Message() << "scale " << scale << " case " << i);
            PolyShape outline;
            ASSERT_TRUE(body.GetOutlineInPlane(target, outline, false, withEnds ? &planes : nullptr, nullptr));
            // Twice the grid: the union of several rounded faces meets at crossings of
            // rounded edges.
            EXPECT_NEAR(SectionArea(outline), expected.area, 2 * kGrid * expected.perimeter);
            ++checked;
        }
    }
    EXPECT_GT(checked, 150);
}

// The outline is the union of the faces seen, vertex for vertex as the polygon engine's
// union leaves it, also where the two opposite faces of a plank seen square on carry into
// one polygon: random bodies at three scales seen square on each face, and turned off
// square by a little (where the faces no longer coincide) and by a visible angle; each seen
// across axes of no particular direction, and along the face's own edges (where the faces
// carry into rectangles along the axes, as a layer's planks do in its plane), either way
// round.
TEST(PlankBodySection, OutlineIsTheUnionOfTheFacesSeen)
{
    std::mt19937 rng(2024);
    int squareOn = 0;
    for (double scale : {0.05, 1.0, 20.0}) {
        for (int i = 0; i < 40; ++i) {
            const CWoxBottomLine3D bl = woxtest::RandomBottomLine(rng, scale);
            const CWoxPlankBody body = Body(bl);
            for (int f = 0; f < 6; ++f) {
                for (int axes = 0; axes < 3; ++axes)
                for (double turn : {0.0, 1e-9, 0.3}) {
                    SCOPED_TRACE(::testing::Message() << "scale " << scale << " case " << i << " face " << f
                                                      << " axes " << axes << " turn " << turn);
                    const PlanePolygon& face = body.faces[f];
                    Vector3D u, v;
                    Across(PlaneNormal(face.plane), u, v);
                    if (axes != 0) {
                        u = face.XDir();
                        v = face.YDir();
                        u.Normalize();
                        v.Normalize();
                        if (axes == 2)
                            std::swap(u, v);
                    }
                    const Vector3D n = PlaneNormal(face.plane);
                    const Vector3D tilted = u * std::cos(turn) + n * std::sin(turn);
                    const PlanePolygon target = Frame(face.Origin(), tilted, v);
                    // The union as the engine makes it, face by face.
                    PolyShapeList expected;
                    const Vector3D tn = PlaneNormal(target.plane);
                    for (const PlanePolygon& seen : body.faces) {
                        if (std::fabs(PlaneNormal(seen.plane).Dot(tn)) < 0.0017452406437283511)
                            continue;
                        PolyShape projected;
                        if (MapPolygonToPlane(target, seen, projected, false, false, &seen, false) &&
                            projected.HasSize())
                            expected.AddMerged(projected);
                    }
                    expected.items.remove_if([](const PolyShape& p) {
                        const Box2DData& b = p.Box();
                        return b.xMax - b.xMin < 5e-4 || b.yMax - b.yMin < 5e-4;
                    });
                    ASSERT_EQ(expected.Size(), 1u);
                    PolyShape outline;
                    ASSERT_TRUE(body.GetOutlineInPlane(target, outline, false, nullptr, nullptr));
                    ASSERT_EQ(outline.vertices.size(), expected.items.front().vertices.size());
                    for (size_t k = 0; k < outline.vertices.size(); ++k) {
                        EXPECT_EQ(outline.vertices[k].flags, expected.items.front().vertices[k].flags);
                        EXPECT_EQ(outline.vertices[k].x, expected.items.front().vertices[k].x) << "vertex " << k;
                        EXPECT_EQ(outline.vertices[k].y, expected.items.front().vertices[k].y) << "vertex " << k;
                    }
                    squareOn += turn == 0.0 ? 1 : 0;
                }
            }
        }
    }
    EXPECT_EQ(squareOn, 3 * 40 * 6 * 3);
}

// A face lying in the plane is the section, vertex for vertex as MapPolygonToPlane carries
// it into the plane: random bodies at three scales cut by the plane of each face, its axes
// along the face's edges either way round, and across them.
TEST(PlankBodySection, FaceInThePlaneIsTheSectionAsCarried)
{
    std::mt19937 rng(99);
    int checked = 0;
    for (double scale : {0.05, 1.0, 20.0}) {
        for (int i = 0; i < 40; ++i) {
            const CWoxPlankBody body = Body(woxtest::RandomBottomLine(rng, scale));
            for (int f = 0; f < 6; ++f) {
                for (int axes = 0; axes < 3; ++axes) {
                    SCOPED_TRACE(::testing::Message() << "scale " << scale << " case " << i << " face " << f
                                                      << " axes " << axes);
                    const PlanePolygon& face = body.faces[f];
                    Vector3D u = face.XDir(), v = face.YDir();
                    u.Normalize();
                    v.Normalize();
                    if (axes == 1)
                        std::swap(u, v);
                    else if (axes == 2)
                        Across(PlaneNormal(face.plane), u, v);
                    const PlanePolygon plane = Frame(face.Origin(), u, v);
                    PolyShape expected, section;
                    const bool carried = MapPolygonToPlane(plane, face, expected, false, false, nullptr, false);
                    ASSERT_EQ(CWoxPlankBody::SectionByPlane(body, plane, section), carried);
                    ASSERT_EQ(section.vertices.size(), expected.vertices.size());
                    for (size_t k = 0; k < section.vertices.size(); ++k) {
                        EXPECT_EQ(section.vertices[k].flags, expected.vertices[k].flags);
                        EXPECT_EQ(section.vertices[k].x, expected.vertices[k].x) << "vertex " << k;
                        EXPECT_EQ(section.vertices[k].y, expected.vertices[k].y) << "vertex " << k;
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(checked, 3 * 40 * 6 * 3);
}

}  // namespace
