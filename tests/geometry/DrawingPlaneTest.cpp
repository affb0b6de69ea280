// The drawing plane's frame and points carried vertically onto it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "HostFixture.h"
#include "geometry/DrawingPlane.h"
#include "shell/AcadException.h"
#include "shell/WoxSettings.h"

namespace {

// These stand before kFrames because the table is built from them, and initialisation within one
// source file runs in order of definition.
const double kPlaneS30 = 0.5, kPlaneC30 = std::sqrt(3.0) / 2.0;

void ExpectNearPlane(const Vector3D& a, const Vector3D& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class DrawingPlaneTest : public woxtest::HostFixture {};

struct FrameCase {
    const char* name;
    double plane[4];
    Vector3D origin, xDir, yDir;
};

// Each plane is a, b, c, d of ax + by + cz + d = 0. In the second row the normal is (0, -0.5,
// 0.866) and d = -2 * 0.866, so the plane passes through z = 2 above the world origin, which is
// where the frame's origin is expected.
const FrameCase kFrames[] = {
    {"horizontal at 2", {0, 0, 1, -2}, {0, 0, 2}, {1, 0, 0}, {0, 1, 0}},
    {"rising towards +y", {0, -kPlaneS30, kPlaneC30, -2 * kPlaneC30}, {0, 0, 2}, {1, 0, 0}, {0, kPlaneC30, kPlaneS30}},
    {"rising towards -x: X still points to +x", {kPlaneS30, 0, kPlaneC30, -kPlaneC30}, {0, 0, 1}, {kPlaneC30, 0, -kPlaneS30}, {0, 1, 0}},
};

TEST_F(DrawingPlaneTest, FrameOfASlopedPlane)
{
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.name);
        WoxSettings().SetWorkPlane(c.plane);
        PlanePolygon frame;
        WoxSettings().GetWorkPlanePolygon(frame);
        ExpectNearPlane(frame.Origin(), c.origin);
        ExpectNearPlane(frame.XDir(), c.xDir);
        ExpectNearPlane(frame.YDir(), c.yDir);
        EXPECT_EQ(frame.width, 1.0);
        EXPECT_EQ(frame.height, 1.0);
        // Origin plus both directions is the corner opposite the origin of the 1 x 1 frame; it
        // must lie on the plane too.
        EXPECT_NEAR(PlaneDist(frame.plane, frame.Origin() + frame.XDir() + frame.YDir()), 0.0, 1e-12);
    }
}

TEST_F(DrawingPlaneTest, NoUsablePlaneIsABadDrawingPlane)
{
    const double vertical[4] = {1, 0, 0, -3};
    // The x part makes up the rest of a unit normal, so only the tilt counts: a z part of 0.0009
    // is still too close to vertical.
    const double nearlyVertical[4] = {std::sqrt(1 - 0.0009 * 0.0009), 0, 0.0009, 0};
    // The cast gives the braced list one element type; a bare nullptr beside the arrays would not
    // deduce.
    for (const double* plane : {static_cast<const double*>(nullptr), vertical, nearlyVertical}) {
        WoxSettings().SetWorkPlane(plane);
        PlanePolygon frame;
        // Caught by hand because both the code and the text are checked. The text is compared over
        // its first 17 characters only, so it may go on after them.
        try {
            WoxSettings().GetWorkPlanePolygon(frame);
            ADD_FAILURE() << "no exception";
        } catch (const vx::CAcadException& e) {
            EXPECT_EQ(uint32_t(e.ErrCode()), 0x81060001u);
            EXPECT_EQ(std::strncmp(e.what(), "Bad drawing plane", 17), 0) << e.what();
        }
        // A refused call must leave the polygon without a size.
        EXPECT_FALSE(frame.HasSize());
    }
    // A plane once set and then switched off is no plane either.
    WoxSettings().SetWorkPlane(kFrames[0].plane);
    WoxSettings().SetWorkPlane(nullptr);
    PlanePolygon frame;
    EXPECT_THROW(WoxSettings().GetWorkPlanePolygon(frame), vx::CAcadException);
}

TEST_F(DrawingPlaneTest, ProjectToDrawingPlaneTable)
{
    const double vertical[4] = {0, 1, 0, -1};
    struct Row {
        const char* name;
        const double* plane;
        Vector3D point, moved;
        double down;
    } rows[] = {
        {"no plane: the point stays", nullptr, {1, 2, 5}, {1, 2, 5}, 0},
        {"vertical plane: the point stays", vertical, {1, 2, 5}, {1, 2, 5}, 0},
        {"down onto a horizontal plane", kFrames[0].plane, {1, 2, 5}, {1, 2, 2}, 3},
        {"up onto a horizontal plane", kFrames[0].plane, {1, 2, -1}, {1, 2, 2}, -3},
        {"onto a sloped plane", kFrames[1].plane, {1, 2, 5}, {1, 2, 2 + 2 * kPlaneS30 / kPlaneC30}, 3 - 2 * kPlaneS30 / kPlaneC30},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WoxSettings().SetWorkPlane(r.plane);
        // A copy, since the call moves its argument in place.
        Vector3D p = r.point;
        // The result is the old z minus the new one: 5 - 2 = 3 going down, -1 - 2 = -3 going up.
        // On the slope at y = 2 the plane stands at 2 + 2 * 0.5 / 0.866 = 3.155, which leaves
        // 1.845.
        EXPECT_NEAR(ProjectToDrawingPlane(p), r.down, 1e-12);
        ExpectNearPlane(p, r.moved);
    }
}

}  // namespace
