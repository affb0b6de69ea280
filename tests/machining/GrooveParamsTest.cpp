// The groove's parameter block and the machining geometry the classes share: groove axes,
// reference side swaps and quarter turns, outlines, planes from angles and polygons clipped
// by a body.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "McTestUtils.h"
#include "geometry/Line2D.h"
#include "machining/McGeometry.h"
#include "machining/McGroove.h"

namespace {

using woxtest::ExpectNear;
using woxtest::kPi;
using woxtest::kC30;
using woxtest::kS30;

// The example groove: face 1, from (0, 0) to (1, 0), 0.02 deep and 0.05 wide.
CWoxMcGroove ExampleGroove(double cross = 0, double tilt = 0)
{
    // The two angles go in as radians, but the block holds them in degrees: the cross angle in
    // par[7] and the tilt in par[9]. Tests that write par directly must use degrees. The last
    // argument is the face, kept in par[8] between the two angles.
    CWoxMcGroove g(0, 0, 1, 0, 0.02, 0.05, cross, tilt, 1);
    return g;
}

// Only the line in par[1] to par[4] is compared, direction included, so a groove drawn the other
// way does not pass. Depth, width and angles are left to the caller.
void ExpectLine(const CWoxMcGroove& g, double x1, double y1, double x2, double y2, double tol = 1e-12)
{
    EXPECT_NEAR(g.par[1], x1, tol);
    EXPECT_NEAR(g.par[2], y1, tol);
    EXPECT_NEAR(g.par[3], x2, tol);
    EXPECT_NEAR(g.par[4], y2, tol);
}

// Turns an exception into its message so that a test can compare it with EXPECT_EQ. The
// exception's type is lost here, and a call that returns normally gives the fixed text at the end,
// which no expected message equals.
std::string Thrown(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(GrooveParams, NormalizeAngles)
{
    const struct {
        // One turn is added or taken off once the size reaches 270: 300 - 360 = -60 and 270 - 360
        // = -90, while 269 stays. The last rows pin an upper limit just past a full turn: 360.1
        // still becomes 0.1, but 360.2 is left as it is.
        double in, out;
    } rows[] = {{300, -60}, {-300, 60}, {269, 269}, {-269.9, -269.9}, {270, -90}, {360.1, 0.1}, {360.2, 360.2}, {0, 0}};
    for (const auto& r : rows) {
        CWoxMcGroove g;
        // Both angles get the same input, so the test also shows that cross angle and tilt follow
        // one rule.
        g.par[7] = r.in;
        g.par[9] = r.in;
        g.Params().NormalizeAngles();
        EXPECT_NEAR(g.par[7], r.out, 1e-9) << r.in;
        EXPECT_NEAR(g.par[9], r.out, 1e-9) << r.in;
    }
}

TEST(GrooveParams, AxesOfHandComputedGrooves)
{
    const struct {
        const char* name;
        double cross, tilt;
        Vector3D along, across, third;
        // In each row third equals across x along, so it points into the wood: -Z for the square
        // groove. A cross angle turns across and third about the line, and a tilt turns along and
        // third about across. The length is the drawn length times the cosine of the tilt, here 1
        // * cos 30 = 0.866.
        double length;
    } rows[] = {
        {"square", 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1},
        {"walls leaning 30 degrees", kPi / 6, 0, {1, 0, 0}, {0, kC30, kS30}, {0, kS30, -kC30}, 1},
        {"bottom sloping 30 degrees", 0, kPi / 6, {kC30, 0, -kS30}, {0, 1, 0}, {-kS30, 0, -kC30}, kC30},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const CWoxMcGroove g = ExampleGroove(r.cross, r.tilt);
        Vector3D along, across, third;
        EXPECT_NEAR(g.Params().CalcAxes(along, across, third), r.length, 1e-12);
        ExpectNear(along, r.along);
        ExpectNear(across, r.across);
        ExpectNear(third, r.third);
    }
    // A line shorter than 1e-4 is no groove, and the axes are left alone.
    CWoxMcGroove tiny(0, 0, 0.00005, 0, 0.02, 0.05, 0, 0, 1);
    // The sevens are a marker: a call that zeroed or computed the axis before giving up would
    // overwrite them. The returned length of 0 is the caller's sign that there are no axes to use.
    Vector3D along(7, 7, 7), across, third;
    EXPECT_EQ(tiny.Params().CalcAxes(along, across, third), 0.0);
    ExpectNear(along, {7, 7, 7});
}

TEST(GrooveParams, AxesOnThePlank)
{
    const struct {
        const char* name;
        double planAngle;
        int face;
        // The first three are expected in the record and are world directions; the last three come
        // back through the reference arguments and are relative to the piece. The second row tells
        // them apart: with the piece turned 90 degrees in plan, the world along is (0, 1, 0) while
        // the piece's own stays (1, 0, 0).
        Vector3D worldAlong, worldAcross, worldThird;
        Vector3D along, across, third;
    } rows[] = {
        {"top", 0, 1, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"top of a piece turned in plan", kPi / 2, 1, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"right side", 0, 2, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"begin face", 0, 5, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"no face: not turned", 0, 7, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const CWoxPlankBody body = woxtest::MakeBody(woxtest::MakeBottomLine(3, 0.1, 0.2, r.planAngle));
        CWoxMcGroove g = ExampleGroove();
        g.par[8] = r.face;
        Vector3D along, across, third;
        // Nine doubles, three per axis, in the order along, across, third.
        double record[9];
        EXPECT_NEAR(g.Params().CalcAxesOnPlank(body, along, across, third, record), 1.0, 1e-12);
        ExpectNear({record[0], record[1], record[2]}, r.worldAlong);
        ExpectNear({record[3], record[4], record[5]}, r.worldAcross);
        ExpectNear({record[6], record[7], record[8]}, r.worldThird);
        ExpectNear(along, r.along);
        ExpectNear(across, r.across);
        ExpectNear(third, r.third);
    }
}

TEST(GrooveParams, SwapRefSideAndRotateOfTheExample)
{
    CWoxMcGroove g = ExampleGroove();
    g.Params().SwapRefSide();
    ExpectLine(g, 1, 0.05, 0, 0.05);
    EXPECT_NEAR(g.par[5], 0.02, 1e-12);
    EXPECT_NEAR(g.par[6], 0.05, 1e-12);
    EXPECT_EQ(g.par[7], 0.0);
    EXPECT_EQ(g.par[9], 0.0);

    g = ExampleGroove();
    // Values other than zero, so that the checks after Rotate can show that these two entries are
    // carried over and not reset.
    g.par[10] = 3;
    g.par[11] = 1;
    ASSERT_TRUE(g.Params().Rotate());
    ExpectLine(g, 1, 0, 1, 0.05);
    EXPECT_NEAR(g.par[5], 0.02, 1e-12);
    EXPECT_NEAR(g.par[6], 1.0, 1e-12);
    EXPECT_NEAR(g.par[7], 0.0, 1e-9);
    EXPECT_NEAR(g.par[9], 0.0, 1e-9);
    EXPECT_EQ(g.par[8], 1);
    EXPECT_EQ(g.par[10], 3);
    EXPECT_EQ(g.par[11], 1);
}

// The other edge of a groove with leaning walls, found by hand: the wall through the far
// bottom corner (0.05 across, 0.02 down, leaning 30 degrees) meets the face 0.05/cos 30 +
// 0.02 tan 30 from the line; swapping twice gives the groove back.
TEST(GrooveParams, SwapRefSideOfLeaningWalls)
{
    const CWoxMcGroove original = ExampleGroove(kPi / 6);
    CWoxMcGroove g = original;
    g.Params().SwapRefSide();
    // The far bottom corner is 0.05 * across + 0.02 * third, which gives the first two terms as y
    // and the bracket as z. Following the wall back to z = 0 shifts y by z * tan 30. The depth
    // terms cancel, leaving 0.05 / cos 30, about 0.0577.
    const double y = 0.05 * kC30 + 0.02 * kS30 + (0.05 * kS30 - 0.02 * kC30) * kS30 / kC30;
    ExpectLine(g, 1, y, 0, y, 1e-12);
    // Reversing the line mirrors the sense of the cross angle, so the same lean reads -30 degrees
    // from the other side.
    EXPECT_NEAR(g.par[7], -30, 1e-9);
    g.Params().SwapRefSide();
    for (int i = 1; i <= 9; ++i)
        EXPECT_NEAR(g.par[i], original.par[i], 1e-12) << "par" << i;
}

TEST(GrooveParams, RotateFailsWhenTheWallsRunAlongTheFace)
{
    // At 90 degrees the walls are parallel to the face and never meet it, so there is no edge to
    // put a turned line on. Rotate must report this and leave all 16 entries exactly as they were,
    // hence the comparison without a tolerance.
    CWoxMcGroove g = ExampleGroove(kPi / 2);
    const CWoxMcGroove before = g;
    EXPECT_FALSE(g.Params().Rotate());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(g.par[i], before.par[i]);
}

TEST(GrooveParams, OutlineAndOffsetLine)
{
    CWoxMcGroove g = ExampleGroove();
    PolyShape outline;
    EXPECT_TRUE(g.Params().GetOutline(outline));
    EXPECT_NEAR(woxtest::PolyArea(outline), 0.05, 1e-12);
    const Box2DData& box = outline.Box();
    EXPECT_NEAR(box.xMin, 0, 1e-12);
    EXPECT_NEAR(box.xMax, 1, 1e-12);
    EXPECT_NEAR(box.yMin, 0, 1e-12);
    EXPECT_NEAR(box.yMax, 0.05, 1e-12) << "the groove lies on the line's left";

    // A line shorter than 1e-5 keeps its two points: P1, P2, P2, P1.
    CWoxMcGroove tiny(0.5, 0.25, 0.500004, 0.25, 0.02, 0.05, 0, 0, 1);
    // The return value says whether the outline has an area, not whether it was filled: the short
    // line still replaces the rectangle left in the same variable by the first call.
    EXPECT_FALSE(tiny.Params().GetOutline(outline));
    ASSERT_GE(outline.vertices.size(), 4u);
    const double expected[4][2] = {{0.5, 0.25}, {0.500004, 0.25}, {0.500004, 0.25}, {0.5, 0.25}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outline.vertices[i].x, expected[i][0]) << i;
        EXPECT_EQ(outline.vertices[i].y, expected[i][1]) << i;
    }

    const struct {
        // The distance 0.1 is measured square to the leaning wall, so along the face it grows to
        // 0.1 / cos 60 = 0.2, for either sign of the angle. At 90 degrees the cosine vanishes, and
        // the plain distance is used instead.
        double cross, offset;
    } rows[] = {{0, 0.1}, {kPi / 3, 0.2}, {-kPi / 3, 0.2}, {kPi / 2, 0.1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.cross);
        Line2D line;
        ExampleGroove(r.cross).Params().GetOffsetLine(0.1, line);
        EXPECT_NEAR(line.P1.x, 0, 1e-12);
        EXPECT_NEAR(line.P1.y, r.offset, 1e-12);
        EXPECT_NEAR(line.P2.x, 1, 1e-12);
        EXPECT_NEAR(line.P2.y, r.offset, 1e-12);
    }
}

TEST(GrooveParams, FaceIndex)
{
    for (int face = 1; face <= 6; ++face) {
        CWoxMcGroove g = ExampleGroove();
        g.par[8] = face;
        EXPECT_EQ(g.Params().GetSideZeroBasedX(), face - 1);
    }
    // NaN is in the list because comparisons with it are false: a range check that only asks
    // whether the face is below 1 or above 6 would let it through.
    for (double face : {7.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        CWoxMcGroove g = ExampleGroove();
        g.par[8] = face;
        EXPECT_EQ(Thrown([&] { g.Params().GetSideZeroBasedX(); }), "CWoxMcGroove::SParams::GetSideZeroBasedX");
        // Thrown accepts any std::exception, so the call is repeated to pin the type. Reaching the
        // line after the handler means that nothing was thrown.
        try {
            g.Params().GetSideZeroBasedX();
        } catch (const std::out_of_range&) {
            continue;
        }
        ADD_FAILURE() << "std::out_of_range expected";
    }
}

// The planes of the V-cut construction: u = -X, v = Z, axis -Y, by hand.
TEST(SharedGeometry, PlaneFromAngles)
{
    // With both angles at 90 degrees the normal is u itself. Opening a to 120 degrees gives u *
    // sin 120 + v * cos 120 = (-0.866, 0, -0.5); closing b to 60 degrees instead gives u * sin 60
    // + axis * cos 60 = (-0.866, -0.5, 0).
    const struct {
        double a, b;
        Vector3D normal;
    } rows[] = {
        {kPi / 2, kPi / 2, {-1, 0, 0}},
        {kPi * 2 / 3, kPi / 2, {-kC30, 0, -kS30}},
        {kPi / 2, kPi / 3, {-kC30, -kS30, 0}},
    };
    const Vector3D point(1, 2, 3);
    for (const auto& r : rows) {
        PlaneEq plane{};
        PlaneFromAngles(r.a, r.b, point, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}, plane);
        ExpectNear(PlaneNormal(plane), r.normal, 1e-12);
        EXPECT_NEAR(PlaneDist(plane, point), 0, 1e-12);
    }
}

// Polygons in the piece's vertical middle plane, clipped by the piece and extra planes,
// at several scales and on pieces that lean and turn: the part kept and the ends that cut.
TEST(SharedGeometry, ClipPolygonToBody)
{
    struct Case {
        const char* name;
        double x0, x1, z0, z1;  // the rectangle along the piece and up it, in units of the scale
        // The sign does not choose the side that is kept: the part below 3 survives for 1, -1 and
        // 0 alike. It only selects the flag reported when the plane cuts.
        int extraSign;          // an extra plane at 3 across the length with this sign, or none (9)
        bool kept;
        double keptX0, keptX1, keptZ0, keptZ1;
        // Bit 1 stands for a cut at the begin and bit 2 for one at the end, so 3 means both. Cuts
        // by the top and bottom set no bit, nor does an edge that merely touches the begin.
        int flags;
    } cases[] = {
        {"beyond both ends", -1, 5, 0.05, 0.15, 9, true, 0, 4, 0.05, 0.15, 3},
        {"beyond the begin", -1, 2, 0.05, 0.15, 9, true, 0, 2, 0.05, 0.15, 1},
        {"beyond the end", 1, 5, 0.05, 0.15, 9, true, 1, 4, 0.05, 0.15, 2},
        {"above and below, no end", 1, 2, -0.1, 0.3, 9, true, 1, 2, 0, 0.2, 0},
        {"touching the begin", 0, 2, 0.05, 0.15, 9, true, 0, 2, 0.05, 0.15, 0},
        {"an extra plane on the end side", 1, 3.5, 0.05, 0.15, 1, true, 1, 3, 0.05, 0.15, 2},
        {"an extra plane on the begin side", 1, 3.5, 0.05, 0.15, -1, true, 1, 3, 0.05, 0.15, 1},
        {"an extra plane without a side", 1, 3.5, 0.05, 0.15, 0, true, 1, 3, 0.05, 0.15, 0},
        {"beyond the end only", 5, 6, 0.05, 0.15, 9, false, 0, 0, 0, 0, 0},
        {"beyond the extra plane only", 3.2, 3.5, 0.05, 0.15, 1, false, 0, 0, 0, 0, 0},
    };
    const struct {
        double scale, angle, tilt, rotation;
    } pieces[] = {{1, 0, 0, 0}, {0.01, 0.4, 0.3, 0.2}, {100, -2.0, -0.5, 1.0}};
    for (const auto& pc : pieces) {
        const double s = pc.scale;
        const CWoxBottomLine3D bl =
            woxtest::MakeBottomLine(4 * s, 0.1 * s, 0.2 * s, pc.angle, pc.tilt, pc.rotation, Vector3D(3, -2, 1) * s);
        const CWoxPlankBody body = woxtest::MakeBody(bl);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(s));
            PlanePolygon poly;
            // The polygon's 2D axes are the piece's own length and height directions with p0 as
            // origin, so the same expected numbers hold however the piece is turned or moved.
            poly.SetAxes(MakePlane(bl.p0, bl.yDir), bl.xDir, bl.zDir, bl.p0);
            poly.SetRect(c.x0 * s, c.z0 * s, c.x1 * s, c.z1 * s);
            std::vector<PlaneEq> extra;
            std::vector<int32_t> signs;
            if (c.extraSign != 9) {
                extra.push_back(MakePlane(bl.p0 + bl.xDir * (3 * s), bl.xDir));
                signs.push_back(c.extraSign);
            }
            // Starts at a value no case expects, so a call that forgets to write the flags is
            // noticed even where 0 is right.
            int32_t flags = -1;
            EXPECT_EQ(ClipPolygonToBody(poly, body, extra, signs, flags), c.kept);
            if (!c.kept)
                continue;
            EXPECT_EQ(flags, c.flags);
            // Area and box together prove the shape: with the right box, a missing corner would
            // still make the area too small. The tolerance scales with s * s here and with s for
            // the lengths.
            EXPECT_NEAR(woxtest::PolyArea(poly), (c.keptX1 - c.keptX0) * (c.keptZ1 - c.keptZ0) * s * s, 1e-9 * s * s);
            const Box2DData& box = poly.Box();
            EXPECT_NEAR(box.xMin, c.keptX0 * s, 1e-9 * s);
            EXPECT_NEAR(box.xMax, c.keptX1 * s, 1e-9 * s);
            EXPECT_NEAR(box.yMin, c.keptZ0 * s, 1e-9 * s);
            EXPECT_NEAR(box.yMax, c.keptZ1 * s, 1e-9 * s);
        }
    }
}

TEST(SharedGeometry, TenonSectionBox)
{
    // The point (x, y) is the middle of the base edge, and the section rises h from it before
    // turning by the angle in degrees. At 90 degrees the height 0.1 points to -x, giving x from
    // 0.9 to 1, and the width 0.4 spans y from 1.8 to 2.2.
    const struct {
        double x, y, w, h, angle;
        Box2DData box;
    } rows[] = {
        {1, 2, 0.4, 0.1, 0, {0.8, 2, 1.2, 2.1}},
        {1, 2, 0.4, 0.1, 90, {0.9, 1.8, 1, 2.2}},
        {1, 2, 0.4, 0.1, 180, {0.8, 1.9, 1.2, 2}},
        {0, 0, 2, 2, 45, {-3 * std::sqrt(0.5), -std::sqrt(0.5), std::sqrt(0.5), 3 * std::sqrt(0.5)}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.angle);
        const Box2DData b = TenonSectionBox(r.x, r.y, r.w, r.h, r.angle);
        EXPECT_NEAR(b.xMin, r.box.xMin, 1e-12);
        EXPECT_NEAR(b.yMin, r.box.yMin, 1e-12);
        EXPECT_NEAR(b.xMax, r.box.xMax, 1e-12);
        EXPECT_NEAR(b.yMax, r.box.yMax, 1e-12);
    }
}

TEST(GrooveMachining, MergeOfCollinearGrooves)
{
    const struct {
        const char* name;
        // Written straight into the block, so the order is line, depth, width, cross angle, face,
        // tilt, with both angles in degrees.
        std::vector<double> other;  // par1 .. par9
        bool merged;
        double x1, x2;
    } rows[] = {
        {"overlapping", {0.5, 0, 2, 0, 0.02, 0.05, 0, 1, 0}, true, 0, 2},
        {"touching, drawn the other way", {2, 0, 1, 0, 0.02, 0.05, 0, 1, 0}, true, 0, 2},
        {"inside", {0.2, 0, 0.4, 0, 0.02, 0.05, 0, 1, 0}, true, 0, 1},
        {"apart", {1.1, 0, 2, 0, 0.02, 0.05, 0, 1, 0}, false, 0, 1},
        {"beside", {0.5, 0.01, 2, 0.01, 0.02, 0.05, 0, 1, 0}, false, 0, 1},
        {"deeper", {0.5, 0, 2, 0, 0.03, 0.05, 0, 1, 0}, false, 0, 1},
        {"wider", {0.5, 0, 2, 0, 0.02, 0.06, 0, 1, 0}, false, 0, 1},
        {"cross angle within a degree", {0.5, 0, 2, 0, 0.02, 0.05, 0.9, 1, 0}, true, 0, 2},
        {"cross angle beyond a degree", {0.5, 0, 2, 0, 0.02, 0.05, 1.1, 1, 0}, false, 0, 1},
        {"tilted by more than a degree", {0.5, 0, 2, 0, 0.02, 0.05, 0, 1, 1.5}, false, 0, 1},
        {"on another face", {0.5, 0, 2, 0, 0.02, 0.05, 0, 3, 0}, false, 0, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxMcGroove g = ExampleGroove();
        CWoxMcGroove other;
        for (int i = 0; i < 9; ++i)
            other.par[i + 1] = r.other[i];
        EXPECT_EQ(g.Merge(other), r.merged);
        // Checked after a refusal too, when the line must still be 0 to 1. After a merge it spans
        // both grooves and keeps its own direction, even if the other was drawn backwards.
        ExpectLine(g, r.x1, 0, r.x2, 0, 1e-9);
    }
}

}  // namespace
