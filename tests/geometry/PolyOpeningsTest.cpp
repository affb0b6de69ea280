// The polygon steps of opening offsets on a wall 4 long and 2.5 high, worked out by hand:
// growing to a box, closing notches along box sides, the openings with notches, and polygons
// carried into another plane across the source's normal.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostFixture.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

namespace woxtest {

namespace {

// The wall with a door notch 1 wide and 2 high from x = 1, and optionally a window hole
// 1 x 1 at (2.5, 1).
PolyShape Wall(bool door, bool window)
{
    PolyShape p;
    if (door)
        for (Point2D q : {Point2D{0, 0}, {1, 0}, {1, 2}, {2, 2}, {2, 0}, {4, 0}, {4, 2.5}, {0, 2.5}})
            p.AddVertex(q.x, q.y);
    else
        for (Point2D q : {Point2D{0, 0}, {4, 0}, {4, 2.5}, {0, 2.5}})
            p.AddVertex(q.x, q.y);
    p.CloseContour();
    if (window) {
        for (Point2D q : {Point2D{2.5, 1}, {2.5, 2}, {3.5, 2}, {3.5, 1}})
            p.AddVertex(q.x, q.y);
        p.CloseContour();
    }
    EXPECT_TRUE(p.Finish());
    return p;
}

Box2DData Box(double x1, double y1, double x2, double y2)
{
    Box2DData b;
    b.xMin = x1, b.yMin = y1, b.xMax = x2, b.yMax = y2;
    return b;
}

void ExpectBox(const Box2DData& b, const Box2DData& want, double tol = 1e-9)
{
    EXPECT_NEAR(b.xMin, want.xMin, tol);
    EXPECT_NEAR(b.yMin, want.yMin, tol);
    EXPECT_NEAR(b.xMax, want.xMax, tol);
    EXPECT_NEAR(b.yMax, want.yMax, tol);
}

}  // namespace

class PolyOpeningsTest : public HostFixture {};

TEST_F(PolyOpeningsTest, ExtendToBox)
{
    struct Row {
        const char* name;
        bool door, window;
        Box2DData target, expected;
        double area;
    } rows[] = {
        {"grown on all four sides", false, true, Box(-0.1, -0.2, 4.05, 2.6), Box(-0.1, -0.2, 4.05, 2.6),
         4.15 * 2.8 - 1},
        {"within 1e-4 nothing moves", false, false, Box(-0.00009, -0.00009, 4.00009, 2.50009), Box(0, 0, 4, 2.5), 10},
        {"a smaller box cuts nothing", false, false, Box(1, 1, 2, 2), Box(0, 0, 4, 2.5), 10},
        {"the door's edges lengthen downwards", true, false, Box(0, -0.1, 4, 2.5), Box(0, -0.1, 4, 2.5),
         4 * 2.6 - 1 * 2.1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShape s = Wall(r.door, r.window);
        EXPECT_TRUE(s.ExtendToBox(r.target));
        ExpectBox(s.Box(), r.expected);
        EXPECT_NEAR(PolyArea(s), r.area, 1e-9);
    }
}

TEST_F(PolyOpeningsTest, CloseGapsOnLine)
{
    struct Row {
        const char* name;
        bool door;
        Point2D a, b;
        bool closed;
        int holes;
        double area;
        double yMin;
    } rows[] = {
        {"the door's notch becomes a hole", true, {0, 0}, {4, 0}, true, 1, 8 + 4 * 0.001, -0.001},
        {"one piece: nothing", false, {0, 0}, {4, 0}, false, 0, 10, 0},
        {"the top of the door wall: one piece", true, {4, 2.5}, {0, 2.5}, false, 0, 8, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShape s = Wall(r.door, false);
        Line2D line;
        line.Set(r.a, r.b);
        EXPECT_EQ(s.CloseGapsOnLine(line), r.closed);
        EXPECT_EQ(s.GetHoleCount(), r.holes);
        EXPECT_NEAR(PolyArea(s), r.area, 1e-9);
        EXPECT_NEAR(s.Box().yMin, r.yMin, 1e-9);
    }
}

// The openings of a polygon, notches along every side included, each with its area and box.
TEST_F(PolyOpeningsTest, GetHolesClosingNotches)
{
    auto notchedAt = [](int side) {
        // A notch 1 deep, 1 wide in the middle of one side of a 4 x 4 square.
        std::vector<Point2D> pts;
        switch (side) {
            case 0: pts = {{0, 0}, {1.5, 0}, {1.5, 1}, {2.5, 1}, {2.5, 0}, {4, 0}, {4, 4}, {0, 4}}; break;
            case 1: pts = {{0, 0}, {4, 0}, {4, 1.5}, {3, 1.5}, {3, 2.5}, {4, 2.5}, {4, 4}, {0, 4}}; break;
            case 2: pts = {{0, 0}, {4, 0}, {4, 4}, {2.5, 4}, {2.5, 3}, {1.5, 3}, {1.5, 4}, {0, 4}}; break;
            default: pts = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2.5}, {1, 2.5}, {1, 1.5}, {0, 1.5}}; break;
        }
        return MakePolygon(pts);
    };
    const Box2DData notchBoxes[4] = {Box(1.5, 0, 2.5, 1), Box(3, 1.5, 4, 2.5), Box(1.5, 3, 2.5, 4), Box(0, 1.5, 1, 2.5)};
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        PolyShape s = notchedAt(side);
        PolyShapePtrList openings;
        EXPECT_TRUE(s.GetHolesClosingNotches(openings));
        ASSERT_EQ(openings.Size(), 1u);
        EXPECT_NEAR(PolyArea(*openings.Front()), 1.0, 1e-9);
        ExpectBox(openings.Front()->Box(), notchBoxes[side]);
    }
    // A door notch and a window: two openings, the door's first along the sides' order.
    PolyShape s = Wall(true, true);
    PolyShapePtrList openings;
    EXPECT_TRUE(s.GetHolesClosingNotches(openings));
    ASSERT_EQ(openings.Size(), 2u);
    double total = 0;
    for (const PolyShape* p : openings.items)
        total += PolyArea(*p);
    EXPECT_NEAR(total, 2 + 1, 1e-9);
    // Without openings: none.
    PolyShape plain = Wall(false, false);
    PolyShapePtrList none;
    plain.GetHolesClosingNotches(none);
    EXPECT_TRUE(none.Empty());
}

// Polygons carried from the plan into other planes along the vertical.
TEST_F(PolyOpeningsTest, ProjectPolygonToPlane)
{
    const double r2 = std::sqrt(2.0);
    PlanePolygon plan;
    plan.InitWithPoly(MakePlane({0, 0, 0}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {0, 0, 0},
                      MakePolygon({{1, -1}, {2, -1}, {2, 1}, {1, 1}}));
    struct Row {
        const char* name;
        Vector3D origin, normal, x, y;
        Box2DData expected;
        double area;
    } rows[] = {
        {"a level plane above", {0.5, 0, 3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, Box(0.5, -1, 1.5, 1), 2},
        {"a plane rising at 45 degrees", {0, 0, 0}, {0, -1 / r2, 1 / r2}, {1, 0, 0}, {0, 1 / r2, 1 / r2},
         Box(1, -r2, 2, r2), 2 * r2},
        // A wall along x at y = 0, 4 long and 2.5 high: the band over x 1..2 at every
        // height, bounded by the wall's box grown by 1.
        {"a wall standing under the marquee", {0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, Box(1, -1, 2, 3.5), 4.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PlanePolygon target;
        target.InitRect(MakePlane(r.origin, r.normal), r.x, r.y, r.origin, 4, 2.5);
        PolyShape out;
        ASSERT_TRUE(ProjectPolygonToPlane(target, plan, out));
        ExpectBox(out.Box(), r.expected);
        EXPECT_NEAR(PolyArea(out), r.area, 1e-9);
    }
    // A marquee that misses the wall's trace gives nothing; one crossing it twice two bands.
    PlanePolygon wall;
    wall.InitRect(MakePlane({0, 0, 0}, {0, -1, 0}), {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 4, 2.5);
    PlanePolygon away;
    away.InitWithPoly(plan.plane, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, MakePolygon({{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
    PolyShape out;
    EXPECT_FALSE(ProjectPolygonToPlane(wall, away, out));
    PlanePolygon twice;
    twice.InitWithPoly(plan.plane, {1, 0, 0}, {0, 1, 0}, {0, 0, 0},
                       MakePolygon({{0.5, -1}, {3.5, -1}, {3.5, 1}, {3, 1}, {3, -0.5}, {1, -0.5}, {1, 1}, {0.5, 1}}));
    PolyShapePtrList more;
    ASSERT_TRUE(ProjectPolygonToPlane(wall, twice, out, &more));
    ExpectBox(out.Box(), Box(0.5, -1, 1, 3.5));
    ASSERT_EQ(more.Size(), 1u);
    ExpectBox(more.Front()->Box(), Box(3, -1, 3.5, 3.5));
}

}  // namespace woxtest
