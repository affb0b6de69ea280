// The piece coordinate system against hand-computed values, and the invariants that hold
// for any bottom line (orthonormal right-handed axes, round trips of turns and end angles).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "GeometryTestUtils.h"
#include "geometry/BottomLine3D.h"

namespace {

using woxtest::ExpectNear;
using woxtest::kPi;
// Sine and cosine of 30 degrees, exact up to rounding, so the expected axes below can be written
// by hand without calling the code under test.
const double kS30 = 0.5, kC30 = std::sqrt(3.0) / 2.0;

// Writes the fields straight in instead of going through Build, which keeps expected values
// independent of what is tested. Nothing is checked or derived here: the caller must give a length
// that matches the distance from p0 to p1 and axes that form a right-handed set.
CWoxBottomLine3D Make(Vector3D p0, Vector3D p1, Vector3D x, Vector3D y, Vector3D z, double length, double w,
                      double h)
{
    CWoxBottomLine3D bl;
    bl.p0 = p0;
    bl.p1 = p1;
    bl.xDir = x;
    bl.yDir = y;
    bl.zDir = z;
    bl.length = length;
    bl.width = w;
    bl.height = h;
    return bl;
}

// The axes are compared as well as the ends, because two lines with the same p0 and p1 can still
// differ by a turn of the section about the length.
void ExpectSameLine(const CWoxBottomLine3D& a, const CWoxBottomLine3D& b, double tol = 1e-12)
{
    ExpectNear(a.p0, b.p0, tol);
    ExpectNear(a.p1, b.p1, tol);
    ExpectNear(a.xDir, b.xDir, tol);
    ExpectNear(a.yDir, b.yDir, tol);
    ExpectNear(a.zDir, b.zDir, tol);
    EXPECT_NEAR(a.length, b.length, tol);
    EXPECT_NEAR(a.width, b.width, tol);
    EXPECT_NEAR(a.height, b.height, tol);
}

// zDir needs no length check of its own: the cross product of two perpendicular unit vectors is
// itself a unit vector, so matching it settles both length and direction. A left-handed set would
// give the opposite of zDir and fail.
void ExpectOrthonormal(const CWoxBottomLine3D& bl)
{
    EXPECT_NEAR(bl.xDir.Length(), 1.0, 1e-12);
    EXPECT_NEAR(bl.yDir.Length(), 1.0, 1e-12);
    EXPECT_NEAR(bl.xDir.Dot(bl.yDir), 0.0, 1e-12);
    ExpectNear(bl.xDir.Cross(bl.yDir), bl.zDir);
}

// A plank 3 long, 0.1 wide and 0.2 high along +x from the origin.
CWoxBottomLine3D Plank(double angle = 0.0, double tilt = 0.0, double rotation = 0.0)
{
    // Both extensions are 0. The line runs along the middle of the bottom face, so without turns
    // the section spans y from -0.05 to 0.05 and z from 0 to 0.2.
    CWoxBottomLine3D bl;
    CWoxBottomLine3D::Build(bl, 0.0, 0.0, 0.0, 3.0, 0.0, 0.0, angle, tilt, rotation, 0.1, 0.2);
    return bl;
}

// After the first row, each row turns or lengthens in one way only, so a failure points at one
// input. Extensions 0.1 and 0.2 on length 3 start the line at -0.1 and give 3.3. A tilt of 30
// degrees on length 2 ends at height 2 * 0.5 = 1 and leans Z backwards. A positive rotation lowers
// Y and swings Z towards the left.
TEST(BottomLine3D, BuildTable)
{
    struct Row {
        const char* name;
        double x, y, z, len, begExt, endExt, angle, tilt, rotation;
        CWoxBottomLine3D expected;
    } rows[] = {
        {"flat along x: Z up, Y the left normal", 1, 2, 3, 3, 0, 0, 0, 0, 0,
         Make({1, 2, 3}, {4, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 3, 0.1, 0.2)},
        {"extensions lengthen both ends", 0, 0, 0, 3, 0.1, 0.2, 0, 0, 0,
         Make({-0.1, 0, 0}, {3.2, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 3.3, 0.1, 0.2)},
        {"direction angle turns in plan", 0, 0, 0, 2, 0, 0, kPi / 2, 0, 0,
         Make({0, 0, 0}, {0, 2, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 2, 0.1, 0.2)},
        {"positive tilt raises the end", 0, 0, 0, 2, 0, 0, 0, kPi / 6, 0,
         Make({0, 0, 0}, {2 * kC30, 0, 1}, {kC30, 0, kS30}, {0, 1, 0}, {-kS30, 0, kC30}, 2, 0.1, 0.2)},
        {"rotation turns the section about X", 0, 0, 0, 2, 0, 0, 0, 0, kPi / 6,
         Make({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, kC30, -kS30}, {0, kS30, kC30}, 2, 0.1, 0.2)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxBottomLine3D bl;
        CWoxBottomLine3D::Build(bl, r.x, r.y, r.z, r.len, r.begExt, r.endExt, r.angle, r.tilt, r.rotation, 0.1,
                                0.2);
        ExpectSameLine(bl, r.expected);
    }
}

// Corners run from top right through bottom right and bottom left to top left, seen along the
// piece. They lie in the section through the point passed in, here 1 from the start, not at an end
// of the piece.
TEST(BottomLine3D, CornersAnchorsAndBox)
{
    const CWoxBottomLine3D bl = Plank();
    const Vector3D b(1, 0, 0);
    const Vector3D corners[4] = {{1, -0.05, 0.2}, {1, -0.05, 0}, {1, 0.05, 0}, {1, 0.05, 0.2}};
    for (int k = 0; k < 4; ++k) {
        Vector3D c;
        bl.CornerPoint(b, k, c);
        ExpectNear(c, corners[k]);
    }
    // Looking along +x, +y is on the left: anchor 1 is top left.
    const Vector3D anchors[11] = {{1, 0, 0},     {1, 0.05, 0.2}, {1, 0, 0.2},   {1, -0.05, 0.2},
                                  {1, 0.05, 0.1}, {1, 0, 0.1},    {1, -0.05, 0.1}, {1, 0.05, 0},
                                  {1, 0, 0},     {1, -0.05, 0},  {1, 0, 0}};
    // Anchors 1 to 9 go left to right in rows from the top, so 5 is the centre of the section.
    // Both 0 and 10 fall back to the given point itself, which is also where 8, the bottom middle,
    // lies.
    for (int a = 0; a <= 10; ++a) {
        SCOPED_TRACE(a);
        Vector3D p;
        bl.GetAnchorPoint(b, a, p);
        ExpectNear(p, anchors[a]);
    }
    API_Box3D box;
    // Turned by 90 degrees, the length of 3 falls on y and the width on x. The box must therefore
    // hold the whole solid, since the bare line has no extent in x or z.
    Plank(kPi / 2).GetBox3D(box);
    EXPECT_NEAR(box.xMin, -0.05, 1e-12);
    EXPECT_NEAR(box.xMax, 0.05, 1e-12);
    EXPECT_NEAR(box.yMin, 0.0, 1e-12);
    EXPECT_NEAR(box.yMax, 3.0, 1e-12);
    EXPECT_NEAR(box.zMin, 0.0, 1e-12);
    EXPECT_NEAR(box.zMax, 0.2, 1e-12);
}

TEST(BottomLine3D, ReverseSwapsEndsAndKeepsZ)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 20; ++i) {
        const CWoxBottomLine3D start = woxtest::RandomBottomLine(rng, 1.0);
        CWoxBottomLine3D bl = start;
        bl.Reverse();
        ExpectNear(bl.p0, start.p1);
        ExpectNear(bl.p1, start.p0);
        ExpectNear(bl.xDir, -start.xDir);
        ExpectNear(bl.zDir, start.zDir);
        // With xDir negated and zDir kept, yDir has to flip too, or the axes would become
        // left-handed.
        ExpectOrthonormal(bl);
        bl.Reverse();
        ExpectSameLine(bl, start);
    }
}

// A turned copy fills the same space as its source, but its line moves to the bottom middle of the
// face that is now underneath. For kind 2 that is the right side at y = -0.05, halfway up at z =
// 0.1, and width and height change places. For kind 5 the old height 0.2 becomes the length and
// the old length 3 the height.
TEST(BottomLine3D, CopyTurnedTable)
{
    const CWoxBottomLine3D s = Plank();
    struct Row {
        const char* name;
        int kind;
        CWoxBottomLine3D expected;
    } rows[] = {
        {"upside down", 1, Make({0, 0, 0.2}, {3, 0, 0.2}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, 3, 0.1, 0.2)},
        {"quarter turn onto the right side", 2,
         Make({0, -0.05, 0.1}, {3, -0.05, 0.1}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 3, 0.2, 0.1)},
        {"quarter turn onto the left side", 4,
         Make({0, 0.05, 0.1}, {3, 0.05, 0.1}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 3, 0.2, 0.1)},
        {"stood on end", 5, Make({0, 0, 0}, {0, 0, 0.2}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, 0.2, 0.1, 3)},
        {"any other kind copies", 3, s},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxBottomLine3D t;
        CWoxBottomLine3D::CopyTurned(t, r.kind, s);
        ExpectSameLine(t, r.expected);
        ExpectOrthonormal(t);
    }
}

TEST(BottomLine3D, QuarterTurnsAndUpsideDownReturnToTheStart)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 20; ++i) {
        const CWoxBottomLine3D start = woxtest::RandomBottomLine(rng, 1.0);
        CWoxBottomLine3D t = start;
        // Source and target are the same object, so CopyTurned must not overwrite a field it still
        // has to read. Kinds 2 and 4 turn in opposite directions and cancel out.
        CWoxBottomLine3D::CopyTurned(t, 2, t);
        CWoxBottomLine3D::CopyTurned(t, 4, t);
        ExpectSameLine(t, start, 1e-12);
        CWoxBottomLine3D::CopyTurned(t, 1, start);
        CWoxBottomLine3D::CopyTurned(t, 1, t);
        ExpectSameLine(t, start, 1e-12);
    }
}

TEST(BottomLine3D, WidthPlaneHoldsTheSide)
{
    // All three angles are non-zero, so a plane built from world axes instead of the piece's own
    // would fail.
    const CWoxBottomLine3D bl = Plank(0.7, 0.2, 0.3);
    PlaneEq side;
    bl.GetWidthPlane(side, -bl.width / 2.0);
    Vector3D c;
    bl.CornerPoint(bl.p1, 0, c);  // top right at the end
    EXPECT_NEAR(PlaneDist(side, c), 0.0, 1e-12);
    // The distance is signed: the normal points from the right side towards the line, which puts
    // p0 at plus half the width.
    EXPECT_NEAR(PlaneDist(side, bl.p0), bl.width / 2.0, 1e-12);
}

// Here an angle of 90 degrees means a square cut. The first argument picks the begin when true,
// the result is 1 for the end and -1 for the begin, and the normal points out of the piece at
// both.
TEST(BottomLine3D, SquareEndPlanes)
{
    const CWoxBottomLine3D bl = Plank(0.4, 0.3);
    PlaneEq plane;
    EXPECT_EQ(bl.GetEndPlane(false, plane, kPi / 2, kPi / 2, 0, 0, 0), 1);
    ExpectNear(PlaneNormal(plane), bl.xDir);
    EXPECT_NEAR(PlaneDist(plane, bl.p1), 0.0, 1e-12);
    EXPECT_EQ(bl.GetEndPlane(true, plane, kPi / 2, kPi / 2, 0, 0, 0), -1);
    ExpectNear(PlaneNormal(plane), -bl.xDir);
    EXPECT_NEAR(PlaneDist(plane, bl.p0), 0.0, 1e-12);
    // A positive length offset moves the plane into the piece.
    bl.GetEndPlane(true, plane, kPi / 2, kPi / 2, 0.25, 0, 0);
    // The plane now stands 0.25 inside the begin with its normal still facing outwards, so p0 lies
    // on its positive side.
    EXPECT_NEAR(PlaneDist(plane, bl.p0), 0.25, 1e-12);
}

// These angles are deviations from a square cut, so square gives 0 where GetEndPlane takes 90
// degrees. Flipping the normal changes nothing, since both describe the same cut.
TEST(BottomLine3D, PlaneAnglesTable)
{
    const CWoxBottomLine3D bl = Plank();
    struct Row {
        const char* name;
        Vector3D normal;
        bool ok;
        double acrossWidth, acrossHeight;
    } rows[] = {
        {"square", {1, 0, 0}, true, 0, 0},
        {"square, other side", {-1, 0, 0}, true, 0, 0},
        {"turned across the width", {kC30, kS30, 0}, true, kPi / 6, 0},
        {"tilted across the height", {kC30, 0, kS30}, true, 0, kPi / 6},
        {"along the side: parallel to the length", {0, 1, 0}, false, 0, 0},
        {"horizontal: parallel to the length", {0, 0, 1}, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starting from 9 shows that both outputs are set to 0 even when the call returns false.
        double aw = 9, ah = 9;
        EXPECT_EQ(bl.GetPlaneAngles(r.normal, aw, ah), r.ok);
        EXPECT_NEAR(aw, r.acrossWidth, 1e-12);
        EXPECT_NEAR(ah, r.acrossHeight, 1e-12);
    }
}

// The end angles read back from a plane are the angles the plane was made with.
TEST(BottomLine3D, EndAnglesReadBackTheEndPlane)
{
    std::mt19937 rng(3);
    // Keeping 0.5 radians away from 0 and 180 degrees avoids planes almost parallel to the piece,
    // where the angles can't be read back reliably.
    std::uniform_real_distribution<double> angle(0.5, kPi - 0.5);
    for (int i = 0; i < 40; ++i) {
        const CWoxBottomLine3D bl = woxtest::RandomBottomLine(rng, 1.0);
        const bool atBegin = i % 2 == 0;
        const double aw = angle(rng), ah = angle(rng);
        PlaneEq plane;
        // The three offsets only shift the plane. Its normal stays the same, so they must not
        // affect the angles read back.
        bl.GetEndPlane(atBegin, plane, aw, ah, 0.01, 0.02, 0.03);
        double rw = 0, rh = 0;
        ASSERT_TRUE(bl.GetEndAngles(PlaneNormal(plane), rw, rh, atBegin));
        EXPECT_NEAR(rw, aw, 1e-9);
        EXPECT_NEAR(rh, ah, 1e-9);
    }
}

TEST(BottomLine3D, CutPlaneAxesLieInThePlane)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> angle(0.5, kPi - 0.5);
    for (int i = 0; i < 40; ++i) {
        const CWoxBottomLine3D bl = woxtest::RandomBottomLine(rng, 1.0);
        PlaneEq plane;
        bl.GetEndPlane(false, plane, angle(rng), angle(rng), 0, 0, 0);
        Vector3D w, h, w2, h2;
        ASSERT_TRUE(bl.GetCutPlaneAxes(plane, w, h, true));
        EXPECT_NEAR(w.Dot(PlaneNormal(plane)), 0.0, 1e-9);
        EXPECT_NEAR(h.Dot(PlaneNormal(plane)), 0.0, 1e-9);
        EXPECT_NEAR(w.Length(), 1.0, 1e-12);
        EXPECT_NEAR(h.Length(), 1.0, 1e-12);
        EXPECT_GT(w.Dot(bl.yDir), 0.0);
        EXPECT_GT(h.Dot(bl.zDir), 0.0);
        // The last argument flips only the width axis; the height axis keeps pointing up the
        // section.
        bl.GetCutPlaneAxes(plane, w2, h2, false);
        ExpectNear(w2, -w);
        ExpectNear(h2, h);
    }
    Vector3D w, h;
    // A plane parallel to the length never cuts across the piece, so there are no axes to return.
    EXPECT_FALSE(Plank().GetCutPlaneAxes(MakePlane({0, 0, 0}, {0, 1, 0}), w, h, true));
}

// The angled end plane is moved along the piece until it touches the end section at the
// corner it first lay farthest from; the rest of the section then lies beyond it.
TEST(BottomLine3D, AngledEndPlaneTouchesTheFarthestCorner)
{
    const CWoxBottomLine3D bl = Plank(0.3, 0.1);
    struct Row {
        const char* name;
        double angleA, angleB;
        int side;
    } rows[] = {
        {"square end", 0, 0, 1},
        {"turned across the width at the end", kPi / 6, 0, 1},
        {"tilted at the end", 0, -kPi / 5, 1},
        {"turned and tilted at the begin", -kPi / 7, kPi / 9, -1},
    };
    // Turning a width of 0.1 by 30 degrees puts one side 0.05 * 0.5 = 0.025 behind the plane
    // through the end point. The plane then has to move back about 0.029 along the piece to reach
    // that side.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Vector3D& at = r.side > 0 ? bl.p1 : bl.p0;
        PlaneEq plane;
        bl.GetAngledEndPlane(plane, r.angleA, r.angleB, r.side, at);
        const Vector3D n = PlaneNormal(plane);
        EXPECT_GT(n.Dot(bl.xDir) * r.side, 0.0) << "the normal points out of the piece";
        // The same normal through the end point: the corner farthest behind it.
        const PlaneEq first = MakePlane(at, n);
        // The corner is searched for here independently of GetAngledEndPlane. The smallest signed
        // distance is the one farthest behind; for a square end the corners tie up to rounding,
        // and whichever is picked will do.
        int farthest = 0;
        double farthestDist = 1e100, minDist = 1e100;
        for (int k = 0; k < 4; ++k) {
            Vector3D c;
            bl.CornerPoint(at, k, c);
            if (PlaneDist(first, c) < farthestDist) {
                farthestDist = PlaneDist(first, c);
                farthest = k;
            }
            minDist = std::min(minDist, PlaneDist(plane, c));
        }
        Vector3D touching;
        bl.CornerPoint(at, farthest, touching);
        EXPECT_NEAR(PlaneDist(plane, touching), 0.0, 1e-12);
        // A smallest distance of 0 means no corner is left behind the final plane.
        EXPECT_NEAR(minDist, 0.0, 1e-12);
    }
}

TEST(BottomLine3D, MitrePlaneTable)
{
    struct Row {
        const char* name;
        double angleOther;  // direction of the second piece, both starting at the origin
        bool ok;
    } rows[] = {
        {"meeting at 90 degrees", kPi / 2, true},
        {"meeting at 60 degrees", kPi / 3, true},
        {"meeting at 135 degrees", 3 * kPi / 4, true},
        {"parallel pieces", 0.0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CWoxBottomLine3D a = Plank(0.0), b = Plank(r.angleOther);
        PlaneEq plane;
        Vector3D meeting;
        ASSERT_EQ(a.GetMitrePlane(b, plane, meeting), r.ok);
        if (!r.ok)
            continue;
        // The meeting point lies at half the height of 0.2, above the common start, not on the
        // bottom lines themselves.
        ExpectNear(meeting, {0, 0, 0.1});
        EXPECT_NEAR(PlaneDist(plane, meeting), 0.0, 1e-12);
        const Vector3D n = PlaneNormal(plane);
        EXPECT_NEAR(n.z, 0.0, 1e-12) << "the plane stands upright";
        // Each direction is the mirror image of the other in the plane.
        EXPECT_NEAR(n.Dot(a.xDir), -n.Dot(b.xDir), 1e-12);
        // The mitre plane holds the bisector of the two directions: for pieces at 90 degrees that
        // is the 45 degree direction. The absolute value is taken because the plane's normal may
        // face either way.
        const double half = r.angleOther / 2.0;
        EXPECT_NEAR(std::fabs(n.Dot({std::cos(half), std::sin(half), 0})), 0.0, 1e-12);
    }
    // Pieces in one vertical plane (a rafter on a beam): their mid-height planes meet.
    const CWoxBottomLine3D beam = Plank(0.0), rafter = Plank(0.0, kPi / 3);
    PlaneEq plane;
    Vector3D meeting;
    ASSERT_TRUE(beam.GetMitrePlane(rafter, plane, meeting));
    // Only the height is checked, as the crossing isn't above the common start: the tilted
    // rafter's middle line reaches z = 0.1 at about x = -0.058.
    EXPECT_NEAR(meeting.z, 0.1, 1e-12) << "on the beam's middle line";
    EXPECT_NEAR(PlaneDist(plane, meeting), 0.0, 1e-12);
    const Vector3D n = PlaneNormal(plane);
    EXPECT_NEAR(n.y, 0.0, 1e-12);
    EXPECT_NEAR(n.Dot(beam.xDir), -n.Dot(rafter.xDir), 1e-12);
}

// The plane is x + y = 1, so the side at y = 0.05 is hit at 0.95 and the one at y = -0.05 at 1.05.
// Distances count from the given point in the given direction, hence 3 - 1 = 2 for the centre when
// measured back from the end.
TEST(BottomLine3D, PlaneHitRangeOfA45DegreePlane)
{
    const CWoxBottomLine3D bl = Plank();
    const double s = std::sqrt(0.5);
    const PlaneEq plane = MakePlane({1, 0, 0}, {s, s, 0});
    double min = 0, centre = 0, max = 0;
    ASSERT_TRUE(bl.PlaneHitRange(plane, bl.p0, 1.0, min, centre, max));
    EXPECT_NEAR(centre, 1.0, 1e-12);
    EXPECT_NEAR(min, 0.95, 1e-12);
    EXPECT_NEAR(max, 1.05, 1e-12);
    // From the end backwards.
    ASSERT_TRUE(bl.PlaneHitRange(plane, bl.p1, -1.0, min, centre, max));
    EXPECT_NEAR(centre, 2.0, 1e-12);
    EXPECT_NEAR(min, 1.95, 1e-12);
    EXPECT_NEAR(max, 2.05, 1e-12);
    // The plane runs parallel to the piece, so no distance along it reaches the plane.
    EXPECT_FALSE(bl.PlaneHitRange(MakePlane({0, 1, 0}, {0, 1, 0}), bl.p0, 1.0, min, centre, max));
}

// Length is compared first, then width, then height, and the first difference above the tolerance
// decides. Lengths 3.0005 and 3.0 count as equal at 0.001, so width 0.1 against 0.15 gives -1.
TEST(BottomLine3D, CompareSizeTable)
{
    // The direction and tilt are the same arbitrary values for every line, as only the sizes
    // should count.
    auto line = [](double len, double w, double h) {
        CWoxBottomLine3D bl;
        CWoxBottomLine3D::Build(bl, 0, 0, 0, len, 0, 0, 0.3, 0.1, 0, w, h);
        return bl;
    };
    struct Row {
        const char* name;
        CWoxBottomLine3D a, b;
        int expected;
    } rows[] = {
        {"longer", line(3.0, 0.1, 0.2), line(2.0, 0.3, 0.3), 1},
        {"shorter", line(2.0, 0.3, 0.3), line(3.0, 0.1, 0.2), -1},
        {"lengths within tol: width decides", line(3.0005, 0.1, 0.2), line(3.0, 0.15, 0.2), -1},
        {"length and width within tol: height decides", line(3.0, 0.1, 0.25), line(3.0, 0.1005, 0.2), 1},
        {"all within tol", line(3.0, 0.1, 0.2), line(3.0009, 0.1009, 0.2009), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.a.CompareSize(r.b, 0.001), r.expected);
        // Swapping the two pieces must negate the result, and 0 must stay 0.
        EXPECT_EQ(r.b.CompareSize(r.a, 0.001), -r.expected);
    }
}

}  // namespace
