/*
 * Checks the geometry helpers for angles, planes, lines and rotation against values worked out by
 * hand. Each result depends only on the arguments, apart from the rotation, which changes its
 * vector in place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Geom3D.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::kPi;

TEST(Geom3D, RelativeAngleTurnsCounterclockwise)
{
    // Angles run counterclockwise from a to b and are never negative: a right quarter gives 3π/2,
    // not -π/2.
    struct Row {
        const char* name;
        Coord a, b;
        double angle;
    } rows[] = {
        {"same direction", {1, 0}, {2, 0}, 0.0},
        {"left quarter", {1, 0}, {0, 1}, kPi / 2},
        {"right quarter", {1, 0}, {0, -1}, 3 * kPi / 2},
        {"reversal", {0, 1}, {0, -1}, kPi},
        {"across the negative x axis", {-1, 0.1}, {-1, -0.1}, 2 * std::atan(0.1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(GetVectorsRelAngle(&r.a, &r.b), r.angle, 1e-12);
    }
}

TEST(Geom3D, PlaneAndSectorHelpers)
{
    PlaneEq plane;
    // The normal has length 2 and is scaled to 1, so c is 1 and d is -3.
    const Coord3D p{1, 2, 3}, n{0, 0, 2};
    SetUpGenPlane(&plane, &p, &n);
    EXPECT_EQ(plane.c, 1.0);
    EXPECT_EQ(plane.d, -3.0);
    const Coord3D in{7, 7, 3 + 5e-6}, off{7, 7, 3.001};
    EXPECT_TRUE(IsPlaneCoord3D(&in, &plane));
    EXPECT_FALSE(IsPlaneCoord3D(&off, &plane));
    const Coord3D proj = ProjCoord3DToPlane(&off, &plane);
    EXPECT_NEAR(proj.z, 3.0, 1e-12);

    const Sector3D s{{0, 0, 0}, {0, 0, 1}};
    const Triangle3D t{{0, 0, 3}, {1, 0, 3}, {0, 1, 3}};
    bool ok = false;
    const Coord3D hit = XSectorPlane(&s, &t, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(hit.z, 3.0, 1e-12);
    // This line runs parallel to the plane, so ok must go from true back to false.
    const Sector3D flat{{0, 0, 0}, {1, 0, 0}};
    XSectorPlane(&flat, &t, &ok);
    EXPECT_FALSE(ok);

    // The foot at z = 9 lies past the sector's end at z = 1, so the sector counts as an endless
    // line.
    const Coord3D c{5, 3, 9};
    const Coord3D f = CoordProjSector3D(&c, &s);
    EXPECT_EQ(f.x, 0.0);
    EXPECT_EQ(f.z, 9.0);

    double x = 1, y = 0, z = 0;
    TMRotateVect(0, 0, 5, kPi / 2, &x, &y, &z);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    TMRotateVect(0, 0, 0, 1.0, &x, &y, &z);  // no axis: unchanged
    EXPECT_NEAR(y, 1, 1e-12);
}

}  // namespace
