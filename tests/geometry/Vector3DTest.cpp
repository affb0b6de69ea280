/*
 * Pins down the numeric rules of the 3D geometry: which vectors count as zero, when directions or
 * planes count as parallel, and on which side a cut keeps material. Vectors and sectors come
 * first, then planes, transformations and polygons lying in a plane. A PlanePolygon joins a 2D
 * outline to a plane with its own axes, so its tests convert between local and world coordinates,
 * cut outlines and map them from one plane to another. Many rows preset their outputs to wrong
 * values, so that a result the call failed to write shows up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Vector3D.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::kPi;

// The order of the points matters: signed distances are measured from the first and are positive
// towards the second.
Sector3D Sec(const Vector3D& a, const Vector3D& b) { return {Coord3D(a), Coord3D(b)}; }

void ExpectVecNear(const Vector3D& a, const Vector3D& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The unit square 0..w x 0..h in the plane z = 0 with the world axes.
PlanePolygon FloorRect(double w, double h)
{
    PlanePolygon p;
    // The arguments after the plane are the X axis, the Y axis, the corner where both local
    // coordinates are 0, and then the width and height.
    p.InitRect(MakePlane({0, 0, 0}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, w, h);
    return p;
}

TEST(Vector3D, TinyVectorsStayOrBecomeZero)
{
    Vector3D v(5e-6, 0, 0);
    v.Normalize();
    // The member leaves a vector this short unchanged, whereas Normalize3D below returns 0 and
    // sets its outputs to zero. Callers of the two have to test for failure in different ways.
    EXPECT_EQ(v.x, 5e-6);
    double x = 1, y = 1, z = 1;
    EXPECT_EQ(Normalize3D(5e-6, 0, 0, x, y, z), 0.0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
    Vector3D w(3, 0, 4);
    w.Normalize();
    ExpectVecNear(w, {0.6, 0, 0.8});
    Vector3D out;
    // The product is only 1e-6 long, so asking for a unit result gives the zero vector and not an
    // arbitrary direction.
    Vector3D(1e-6, 0, 0).Cross({0, 1, 0}, out, true);
    ExpectVecNear(out, {0, 0, 0});
}

TEST(Vector3D, SignedDistAlongTable)
{
    // Points along +x from (1, 1, 0), so a point at x = 4 is at 3 and one at x = -1 is at -2.
    const Sector3D s = Sec({1, 1, 0}, {2, 1, 0});
    struct Row {
        const char* name;
        Vector3D p;
        double expected;
    } rows[] = {
        {"ahead of the start", {4, 1, 0}, 3.0},
        {"behind the start", {-1, 1, 0}, -2.0},
        {"at the start", {1, 1, 0}, 0.0},
        {"within 1e-5 of the start", {1 + 5e-6, 1, 0}, 0.0},
        // Behind, but 2e-4 off exact opposition: the sum test fails, so the distance is positive.
        {"slightly off opposition", {0, 1 + 2e-4, 0}, std::sqrt(1 + 4e-8)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(r.p.SignedDistAlong(s), r.expected, 1e-12);
    }
    // A sector of length 1e-6 has no usable direction, and the distance is 0 however far away the
    // point is.
    EXPECT_EQ(Vector3D(3, 3, 3).SignedDistAlong(Sec({1, 1, 1}, {1, 1, 1 + 1e-6})), 0.0);
}

TEST(Vector3D, SmallVectorOperations)
{
    // The limit applies to each component and not to the length, which is about 0.00127 here. It
    // is exclusive: a component of exactly 0.001 is no longer near zero.
    EXPECT_TRUE(Vector3D(0.0009, -0.0009, 0).IsNearZero());
    EXPECT_FALSE(Vector3D(0, 0, 0.001).IsNearZero());
    // Three results: 1 for the same direction within the tolerance, -1 for the opposite one and 0
    // for anything else.
    EXPECT_EQ(CompareDir3D({0, 0, 1}, {0, 0, 1 - 1e-6}, 1e-5), 1);
    EXPECT_EQ(CompareDir3D({0, 0, 1}, {0, 0, -1}, 1e-5), -1);
    EXPECT_EQ(CompareDir3D({0, 0, 1}, {0, 1, 0}, 1e-5), 0);
    EXPECT_NEAR(Vector3D(1, 0, 0).SignedAngle({0, 1, 0}, {0, 0, 1}), kPi / 2, 1e-12);
    // The last argument is the axis that gives the angle its sign, so turning the axis over turns
    // a quarter turn into its negative.
    EXPECT_NEAR(Vector3D(1, 0, 0).SignedAngle({0, 1, 0}, {0, 0, -1}), -kPi / 2, 1e-12);
    Vector3D r;
    Vector3D(1, 0, 0).Rotate90About({0, 0, 1}, r);
    ExpectVecNear(r, {0, 1, 0});
    Vector3D m(1, 1, 0);
    // The arguments are the normal of the mirror, so the x component changes sign and y stays.
    m.MirrorDirection(1, 0, 0);
    ExpectVecNear(m, {-1, 1, 0});
    Vector3D p(0, 0, 5);
    // The point is 4 above the plane z = 1 and lands 4 below it, at -3.
    p.MirrorByPlane(MakePlane({0, 0, 1}, {0, 0, 1}));
    ExpectVecNear(p, {0, 0, -3});
    // The distance is to the endless line: the point at x = 5 is past the sector's end at 2, yet
    // the result is sqrt(9 + 16) = 5.
    EXPECT_NEAR(DistPointToSector3D(Sec({0, 0, 0}, {2, 0, 0}), {5, 3, 4}), 5.0, 1e-12);
    EXPECT_NEAR(DistPointToSector3D(Sec({0, 0, 0}, {5e-5, 0, 0}), {0, 3, 4}), 5.0, 1e-12);
    Vector3D q(3, 2, 7);
    double along = 0;
    // The sector runs towards -x from x = 1, so the point at x = 3 lies 2 behind its start. The
    // point itself is replaced by its projection.
    ProjectPointToSector3D(q, Sec({1, 0, 0}, {0, 0, 0}), &along);
    ExpectVecNear(q, {3, 0, 0});
    EXPECT_NEAR(along, -2.0, 1e-12);
}

TEST(PlaneEq, NearParallelPlanesAndLines)
{
    const PlaneEq floor = MakePlane({0, 0, 0}, {0, 0, 1});
    struct Row {
        const char* name;
        // The limit lies between 0.0009 and 0.002 rad. At 0.002 the planes are 2 apart above the
        // origin and meet about 2 / 0.002 = 1000 away, which is why nearly parallel planes are
        // refused.
        double tilt;
        bool meets;
    } rows[] = {
        {"tilted by 0.0003 rad counts as parallel", 0.0003, false},
        {"tilted by 0.0009 rad counts as parallel", 0.0009, false},
        {"tilted by 0.002 rad meets", 0.002, true},
        {"at right angles meets", kPi / 2, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const PlaneEq other = MakePlane({0, 0, 2}, {0, std::sin(r.tilt), std::cos(r.tilt)});
        Sector3D line{};
        Vector3D dir;
        ASSERT_EQ(Intersect(floor, other, line, &dir), r.meets);
        if (r.meets) {
            for (const Vector3D p : {Vector3D(line.c1), Vector3D(line.c2)}) {
                EXPECT_NEAR(PlaneDist(floor, p), 0.0, 1e-6);
                EXPECT_NEAR(PlaneDist(other, p), 0.0, 1e-6);
            }
            EXPECT_NEAR(dir.Length(), 1.0, 1e-12);
        }
    }
    // The sign tells whether the normals agree. Points at different places in one plane still give
    // 1 or -1, while a shift of 0.001 along the normal makes the planes different.
    EXPECT_EQ(CompareTo(floor, MakePlane({5, 5, 0}, {0, 0, -1}), 1e-5), -1);
    EXPECT_EQ(CompareTo(floor, MakePlane({5, 5, 0}, {0, 0, 1}), 1e-5), 1);
    EXPECT_EQ(CompareTo(floor, MakePlane({5, 5, 1e-3}, {0, 0, 1}), 1e-5), 0);
    Vector3D d(0, 0, 1);
    // The direction is the plane's own normal, so its projection has no length; the call fails and
    // leaves the vector alone.
    EXPECT_FALSE(ProjectDirection(floor, d));
    ExpectVecNear(d, {0, 0, 1});
    d = {3, 0, 4};
    // The projection (3, 0, 0) is also brought to unit length.
    EXPECT_TRUE(ProjectDirection(floor, d));
    ExpectVecNear(d, {1, 0, 0});
}

TEST(PlaneEq, SectorPlaneIntersections)
{
    const PlaneEq plane = MakePlane({0, 0, 1}, {0, 0, 1});
    struct Row {
        const char* name;
        // The two points define a line, so the plane need not lie between them. For the slanted
        // row z rises by 0.5 per step, so z = 1 is reached after two steps, at x = 2.
        Vector3D a, b;
        bool ok;
        Vector3D hit;
    } rows[] = {
        {"a crossing segment", {0, 0, 0}, {0, 0, 2}, true, {0, 0, 1}},
        {"a segment short of the plane counts as a line", {1, 2, 3}, {1, 2, 4}, true, {1, 2, 1}},
        {"a slanted line", {0, 0, 0}, {1, 0, 0.5}, true, {2, 0, 1}},
        {"parallel to the plane", {0, 0, 0}, {1, 1, 0}, false, {0, 0, 0}},
        {"nearly parallel (below 1e-5)", {0, 0, 0}, {1, 0, 5e-6}, false, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A refused row has to come back as the zero point, which the 9s make visible.
        Vector3D hit(9, 9, 9);
        bool ok = !r.ok;
        IntersectSectorPlane(hit, Sec(r.a, r.b), plane, ok);
        EXPECT_EQ(ok, r.ok);
        ExpectVecNear(hit, r.hit);
    }
    Vector3D hit;
    // From height 3 the ray drops 1 for each 1 it moves along x, so it reaches z = 1 at x = 2.
    EXPECT_TRUE(Vector3D(0, 0, 3).IntersectRayPlane({1, 0, -1}, plane, hit));
    ExpectVecNear(hit, {2, 0, 1});
}

TEST(PlaneEq, ClosestPointsOfTwoLines)
{
    Vector3D out;
    // Both sectors count as lines: the first ends at x = 1, and the meeting point is at x = 2.
    EXPECT_TRUE(IntersectSectors3D(Sec({0, 0, 0}, {1, 0, 0}), Sec({2, -1, 0}, {2, 1, 0}), out, 1e-6));
    ExpectVecNear(out, {2, 0, 0});
    // The lines pass 1 apart, more than the allowed 0.5. The result is false, but the closest
    // point on the first line is still given.
    EXPECT_FALSE(IntersectSectors3D(Sec({0, 0, 0}, {1, 0, 0}), Sec({2, -1, 1}, {2, 1, 1}), out, 0.5));
    ExpectVecNear(out, {2, 0, 0});
    EXPECT_FALSE(IntersectSectors3D(Sec({0, 0, 0}, {1, 0, 0}), Sec({0, 1, 0}, {1, 1, 0}), out, 1.0));
    // The first sector is too short to have a direction, so even a generous tolerance does not
    // help.
    EXPECT_FALSE(IntersectSectors3D(Sec({0, 0, 0}, {5e-6, 0, 0}), Sec({0, 1, 0}, {0, 2, 0}), out, 1.0));
    // Parallel is a matter of direction, not of length: two perpendicular 5 cm sectors meet,
    // and two long ones 0.001 rad apart are parallel.
    ASSERT_TRUE(IntersectSectors3D(Sec({0, 0, 0}, {0.05, 0, 0}), Sec({0.02, -0.01, 0}, {0.02, 0.04, 0}), out, 1e-6));
    ExpectVecNear(out, {0.02, 0, 0});
    EXPECT_TRUE(IntersectSectors3D(Sec({0, 0, 0}, {0.01, 0.01, 0}), Sec({0.01, 0, 0}, {0, 0.01, 0}), out, 1e-6));
    ExpectVecNear(out, {0.005, 0.005, 0});
    // The second line rises 0.1 over 100, which is 0.001 rad. They would meet 1000 away, but count
    // as parallel.
    EXPECT_FALSE(IntersectSectors3D(Sec({0, 0, 0}, {100, 0, 0}), Sec({0, 1, 0}, {100, 1.1, 0}), out, 10.0));
}

TEST(Box2D, RelationTable)
{
    const Box2DData b{0, 0, 10, 10};
    // The result is 2 when the second box lies within the first, equality included, 1 for a
    // partial overlap and 0 when they have no area in common.
    EXPECT_EQ(Box2DRelation(b, {1, 1, 9, 9}, 1e-5), 2);
    EXPECT_EQ(Box2DRelation(b, {0, 0, 10, 10}, 1e-5), 2);
    EXPECT_EQ(Box2DRelation(b, {5, 5, 15, 15}, 1e-5), 1);
    EXPECT_EQ(Box2DRelation(b, {10, 0, 15, 10}, 1e-5), 0);  // touching only
    Line2D l;
    l.SetXY(0, 0, 4, 0);
    // The tolerance works both ways: a point 0.0005 beside the line still counts as on it, but one
    // 0.0005 from an end is too close to that end to be inner.
    EXPECT_TRUE(HasInnerPoint(l, {2, 0.0005}, 0.001));
    EXPECT_FALSE(HasInnerPoint(l, {0.0005, 0}, 0.001));
}

TEST(TranMat3D, ScriptFormsSumTranslations)
{
    TranMat3D ta, tb, rot, out;
    // A new matrix is the identity. It is stored as three rows of four, so entries 3, 7 and 11
    // hold the translation.
    ta.tmx[3] = 1;
    tb.tmx[7] = 2;
    TranMat3D::MultiplyForScripts(ta, tb, out);
    const double expected[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out.tmx[i], expected[i]);
    // With shifts alone the two forms agree; they differ once the first factor rotates.
    TranMat3D::Multiply(ta, tb, out);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out.tmx[i], expected[i]);

    // A quarter turn about Z after a shift along X: the script form leaves the shift unrotated.
    rot.SetAxisRotation(0, 0, 1, kPi / 2, 0, 0, 0);
    TranMat3D::MultiplyForScripts(rot, ta, out);
    EXPECT_NEAR(out.tmx[3], 1.0, 1e-12);
    EXPECT_NEAR(out.tmx[7], 0.0, 1e-12);
    // The second factor is applied first: the shift by 1 along X is then turned with everything
    // else and ends up along Y.
    TranMat3D::Multiply(rot, ta, out);
    EXPECT_NEAR(out.tmx[3], 0.0, 1e-12);
    EXPECT_NEAR(out.tmx[7], 1.0, 1e-12);
    ExpectVecNear(out.Apply({1, 0, 0}), rot.Apply(ta.Apply({1, 0, 0})));
}

TEST(TranMat3D, FaceNotAlignedWithWorldBothWays)
{
    // A face turned about a slanted axis and lifted off the origin.
    TranMat3D turn;
    Vector3D axis(1, 2, 3);
    axis.Normalize();
    turn.SetAxisRotation(axis.x, axis.y, axis.z, 0.7, 0, 0, 0);
    const Vector3D o(2, -1, 3);
    // Directions get the rotation alone, which here would make no difference, as the turn is about
    // the origin; the offset o is added separately.
    const Vector3D fx = turn.ApplyToDirection({1, 0, 0}), fy = turn.ApplyToDirection({0, 1, 0}),
                   fz = turn.ApplyToDirection({0, 0, 1});
    const Vector3D wo(0, 0, 0), wx(1, 0, 0), wy(0, 1, 0), wz(0, 0, 1);

    TranMat3D toFace, toWorld, both;
    // The target axes come first and the source axes second. A point with certain coordinates in
    // the source frame is moved to the same coordinates in the target frame, so with the world as
    // target the result is the point's position on the face. Swapping the two groups gives the
    // inverse.
    TranMat3D::SetAxesToAxes(toFace, wo, wx, wy, wz, o, fx, fy, fz);
    TranMat3D::SetAxesToAxes(toWorld, o, fx, fy, fz, wo, wx, wy, wz);
    // A world point 0.5 along the face's X and 2 along its Y lies at (0.5, 2, 0) on the face.
    const Vector3D onFace = o + fx * 0.5 + fy * 2.0;
    ExpectVecNear(toFace.Apply(onFace), {0.5, 2, 0});
    ExpectVecNear(toWorld.Apply({0.5, 2, 0}), onFace);
    ExpectVecNear(toWorld.Apply(toFace.Apply({7, -3, 1})), {7, -3, 1});
    TranMat3D::Multiply(toWorld, toFace, both);
    const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(both.tmx[i], identity[i], 1e-12);

    // The script form differs once the face is turned: its translation is the plain difference.
    TranMat3D scriptForm;
    TranMat3D::SetAxesToAxesForScripts(scriptForm, wo, wx, wy, wz, o, fx, fy, fz);
    // The translation is the world origin minus o, so (-2, 1, -3), without being turned into the
    // face's axes. A point on a turned face therefore lands in the wrong place.
    EXPECT_EQ(scriptForm.tmx[3], -2.0);
    EXPECT_EQ(scriptForm.tmx[7], 1.0);
    EXPECT_EQ(scriptForm.tmx[11], -3.0);
    EXPECT_GT((scriptForm.Apply(onFace) - Vector3D(0.5, 2, 0)).Length(), 0.1);
}

TEST(PlanePolygon, LocalAndWorldCoordinates)
{
    // A wall face: vertical plane y = 1, X along world x, Y up.
    PlanePolygon face;
    // The normal (0, -1, 0) is the cross product of the X axis and the Y axis. The corner is at
    // (2, 1, 0), so local (1, 2) is world (3, 1, 2).
    face.InitRect(MakePlane({0, 1, 0}, {0, -1, 0}), {1, 0, 0}, {0, 0, 1}, {2, 1, 0}, 4, 3);
    Vector3D w;
    face.ToWorld(1, 2, w);
    ExpectVecNear(w, {3, 1, 2});
    double u = 0, v = 0;
    // The point is 4 off the plane; that part is dropped and the same local (1, 2) comes back.
    face.ToLocal({3, 5, 2}, u, v);
    EXPECT_NEAR(u, 1, 1e-12);
    EXPECT_NEAR(v, 2, 1e-12);
    Vector3D d(0, 0, 1);
    face.DirToLocal(d);
    ExpectVecNear(d, {0, 1, 0});
    face.DirToWorld(d);
    ExpectVecNear(d, {0, 0, 1});

    // The face stays where it is and only its axes turn. The new origin is the old corner (4, 0),
    // the new u is the old v, and the new v is 4 minus the old u: (1, 2) becomes (2, 3), and width
    // and height swap.
    face.TurnQuarter();
    EXPECT_EQ(face.width, 3);
    EXPECT_EQ(face.height, 4);
    face.ToLocal({3, 1, 2}, u, v);
    EXPECT_NEAR(u, 2, 1e-12);
    EXPECT_NEAR(v, 3, 1e-12);
    double area = 0, second = 0;
    ASSERT_TRUE(face.GetArea(area, second));
    EXPECT_NEAR(area, 12, 1e-9);
    EXPECT_TRUE(face.ContainsPoint(2, 3, false));

    // Moves the corner and the plane together. The corner was at x = 2 + 4 = 6 after the turn, and
    // y goes from 1 to 1.5.
    face.Offset({0, 1, 0}, 0.5);
    face.ToWorld(0, 0, w);
    ExpectVecNear(w, {6, 1.5, 0});
    EXPECT_NEAR(PlaneDist(face.plane, {0, 1.5, 0}), 0, 1e-12);
}

TEST(PlanePolygon, CutByPlaneTable)
{
    struct Row {
        const char* name;
        PlaneEq cut;
        // With cutPositive the side the normal points to is removed. A parallel plane has no
        // cutting line, so it changes nothing unless testWhenParallel asks on which side of it the
        // polygon lies; then the whole polygon is kept or removed.
        bool cutPositive, testWhenParallel;
        bool result, crossed;
        // The rectangle has area 6. The slanted plane meets the floor along x + y = 3 and takes
        // off the triangle (3, 0), (3, 2), (1, 2) of area 2, which leaves 4.
        double area;
    } rows[] = {
        {"a cut across keeps the negative side", MakePlane({1, 0, 0}, {1, 0, 0}), true, false, true, true, 2},
        {"the other side", MakePlane({1, 0, 0}, {1, 0, 0}), false, false, true, true, 4},
        {"a slanted plane cuts a triangle off", MakePlane({3, 0, 0}, {1, 1, 1}), true, false, true, true, 4},
        {"a plane beyond the polygon leaves it", MakePlane({5, 0, 0}, {1, 0, 0}), true, false, true, false, 6},
        {"a plane before it removes everything", MakePlane({-1, 0, 0}, {1, 0, 0}), true, false, false, false, 0},
        {"parallel, untested: unchanged", MakePlane({0, 0, 1}, {0, 0, 1}), false, false, true, false, 6},
        {"parallel, tested, on the removed side", MakePlane({0, 0, 1}, {0, 0, 1}), false, true, false, false, 0},
        {"parallel, tested, on the kept side", MakePlane({0, 0, 1}, {0, 0, 1}), true, true, true, false, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PlanePolygon pp = FloorRect(3, 2);
        // Copies the outline part alone; pp stays whole and supplies the plane and axes that the
        // outline's coordinates refer to.
        PolyShape poly = pp;
        // Preset to the opposite of what is expected, so that a call which does not write it fails
        // the row.
        bool crossed = !r.crossed;
        EXPECT_EQ(pp.CutPolyByPlane(poly, r.cut, r.cutPositive, r.testWhenParallel, &crossed), r.result);
        EXPECT_EQ(crossed, r.crossed);
        double area = 0, second = 0;
        if (r.area > 0) {
            ASSERT_TRUE(poly.GetArea(area, second));
            EXPECT_NEAR(area, r.area, 1e-6);
        } else {
            // When everything is removed the outline is emptied, not left as it was.
            EXPECT_TRUE(poly.vertices.empty());
        }
    }
    PlanePolygon pp = FloorRect(3, 2);
    PolyShape empty;
    EXPECT_FALSE(pp.CutPolyByPlane(empty, MakePlane({1, 0, 0}, {1, 0, 0}), true, false));
}

// A face with an opening (a 4 x 2 face, a 2 x 1 hole at x 1..3, y 0.5..1.5) or with a notch
// (a door from the bottom edge, x 1..3, y 0..1.5) cut by a plane x = c: what is kept is the
// face's material on the kept side, the opening left out.
TEST(PlanePolygon, CutByPlaneOfFacesWithOpenings)
{
    struct Row {
        const char* name;
        bool notch;  // else the hole
        double c;
        bool cutPositive;
        // With the hole the face has area 8 - 2 = 6, and a cut through its middle leaves 3. With
        // the notch, the part left of x = 2 is 4 - 1 * 1.5 = 2.5. Left of x = 3.5 the hole is
        // whole and leaves 7 - 2 = 5 in two contours.
        double area;
        int contours;
    } rows[] = {
        {"across the hole, the negative side", false, 2, true, 3, 1},
        {"across the hole, the positive side", false, 2, false, 3, 1},
        {"beside the hole, the hole kept", false, 3.5, true, 5, 2},
        {"beside the hole, the hole cut away", false, 0.5, true, 1, 1},
        {"across the notch", true, 2, true, 2.5, 1},
        {"beside the notch, the notch kept", true, 3.5, true, 4, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PlanePolygon pp = FloorRect(4, 2);
        PolyShape opening;
        if (r.notch)
            opening.SetRect(1, -1, 3, 1.5);
        else
            opening.SetRect(1, 0.5, 3, 1.5);
        PolyShapePtrList rest;
        uint16_t status = 0;
        ASSERT_TRUE(PolyDifference(pp, opening, rest, status, nullptr, true));
        ASSERT_EQ(rest.Size(), 1u);
        // Copying through the base class replaces the outline and leaves the plane and the axes of
        // pp in place.
        static_cast<PolyShape&>(pp).Copy(*rest.Front());
        PolyShape poly = pp;
        ASSERT_TRUE(pp.CutPolyByPlane(poly, MakePlane({r.c, 0, 0}, {1, 0, 0}), r.cutPositive, false));
        double area = 0, second = 0;
        ASSERT_TRUE(poly.GetArea(area, second));
        // The row compares the size of the area; its sign is left open.
        EXPECT_NEAR(std::fabs(area), r.area, 1e-6);
        // Each contour ends in one flagged vertex, so counting the flags counts the outer contour
        // and the holes.
        int contours = 0;
        for (const PolyVertex& v : poly.vertices)
            contours += (v.flags & PV_CONTOUREND) != 0 ? 1 : 0;
        EXPECT_EQ(contours, r.contours);
    }
}

TEST(PlanePolygon, ChordWithPlaneRestoresTolerance)
{
    const PlanePolygon pp = FloorRect(4, 2);
    struct Row {
        const char* name;
        PlaneEq plane;
        // 2 means a chord was found, 1 that the planes meet but the line misses the polygon, and 0
        // that they are parallel. In the last two cases the outputs become zero.
        int result;
        double uA, vA, uB, vB;
    } rows[] = {
        {"a vertical plane across", MakePlane({1, 0, 0}, {1, 0, 0}), 2, 1, 0, 1, 2},
        {"a diagonal plane", MakePlane({0, 0, 0}, {1, -2, 0}), 2, 0, 0, 4, 2},
        {"a plane missing the polygon", MakePlane({6, 0, 0}, {1, 0, 0}), 1, 0, 0, 0, 0},
        {"a parallel plane", MakePlane({0, 0, 1}, {0, 0, 1}), 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // GeomEps is a global tolerance. It is set to a value other than the default, so that a
        // call which changes it and does not put it back is noticed.
        GeomEps = 2e-5;
        double uA = 9, vA = 9, uB = 9, vB = 9;
        EXPECT_EQ(pp.ChordWithPlane(r.plane, uA, vA, uB, vB), r.result);
        EXPECT_EQ(GeomEps, 2e-5);
        // The chord runs either way along its line; compare its two ends as a set.
        const bool same = std::fabs(uA - r.uA) + std::fabs(vA - r.vA) < 1e-6;
        EXPECT_NEAR(same ? uA : uB, r.uA, 1e-6);
        EXPECT_NEAR(same ? vA : vB, r.vA, 1e-6);
        EXPECT_NEAR(same ? uB : uA, r.uB, 1e-6);
        EXPECT_NEAR(same ? vB : vA, r.vB, 1e-6);
    }
    // Resets the shared tolerance for the tests that run afterwards. The loop above uses EXPECT
    // checks only, so a failed row does not skip this line.
    GeomEps = kDefaultGeomEps;
}

TEST(PlanePolygon, HitRangeAlongX)
{
    // Lines along X from the vertices (0,0), (3,0), (3,2), (0,2) meet the plane x = 5 + y at
    // the distances 5 - u + v.
    const PlanePolygon pp = FloorRect(3, 2);
    const PlaneEq plane = MakePlane({5, 0, 0}, {1, -1, 0});
    double mn = 0, mx = 0;
    // The four distances are 5, 2, 4 and 7, so the range is 2 to 7.
    ASSERT_TRUE(pp.GetHitRangeAlongX(plane, mn, mx, true));
    EXPECT_NEAR(mn, 2, 1e-9);
    EXPECT_NEAR(mx, 7, 1e-9);

    double wmn = -10, wmx = 0;  // not reset: an existing range is widened, never narrowed
    ASSERT_TRUE(pp.GetHitRangeAlongX(plane, wmn, wmx, false));
    EXPECT_NEAR(wmn, -10, 1e-9);
    EXPECT_NEAR(wmx, 7, 1e-9);

    double pmn = 0, pmx = 0;
    // Lines along X run parallel to the plane y = 1, so there is no hit. The range keeps its
    // inverted start values, which a caller must not use as distances.
    EXPECT_FALSE(pp.GetHitRangeAlongX(MakePlane({0, 1, 0}, {0, 1, 0}), pmn, pmx, true));
    EXPECT_EQ(pmn, 1e100);
    EXPECT_EQ(pmx, -1e100);
}

TEST(PlanePolygon, TwoFacesShareTheirCommonChord)
{
    // The floor 0..4 x 0..2 and a wall face x = 1..3 standing on y = 1.
    const PlanePolygon floor = FloorRect(4, 2);
    PlanePolygon wall;
    // The wall reaches from z = -1 to 2 and so passes through the floor.
    wall.InitRect(MakePlane({0, 1, 0}, {0, -1, 0}), {1, 0, 0}, {0, 0, 1}, {1, 1, -1}, 2, 3);
    double uA, vA, uB, vB;
    ASSERT_EQ(floor.CommonChord(wall, uA, vA, uB, vB), 2);
    EXPECT_NEAR(std::min(uA, uB), 1, 1e-6);
    EXPECT_NEAR(std::max(uA, uB), 3, 1e-6);
    EXPECT_NEAR(vA, 1, 1e-6);
    EXPECT_NEAR(vB, 1, 1e-6);

    PlanePolygon far;
    far.InitRect(MakePlane({0, 1, 0}, {0, -1, 0}), {1, 0, 0}, {0, 0, 1}, {6, 1, -1}, 2, 3);
    // This wall covers x = 6 to 8. Its plane still meets the floor's along y = 1, but the two
    // polygons share no stretch of that line, which gives 1 and not 0.
    EXPECT_EQ(floor.CommonChord(far, uA, vA, uB, vB), 1);
}

TEST(PlanePolygon, TrimToAnotherOutline)
{
    // The floor 0..4 x 0..2 trimmed to the prism on a raised square 1..2 x 0.5..1.5.
    const PlanePolygon floor = FloorRect(4, 2);
    PlanePolygon roof;
    roof.InitRect(MakePlane({0, 0, 3}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {1, 0.5, 3}, 1, 1);
    PolyShape out;
    ASSERT_TRUE(floor.TrimToOutlineOf(roof, out));
    double area = 0, second = 0;
    ASSERT_TRUE(out.GetArea(area, second));
    EXPECT_NEAR(area, 1.0, 1e-6);
    EXPECT_TRUE(out.ContainsPoint(1.5, 1, false));

    PlanePolygon away;
    away.InitRect(MakePlane({0, 0, 3}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {10, 10, 3}, 1, 1);
    // Without overlap the result is false, and the outline from the call before is cleared.
    EXPECT_FALSE(floor.TrimToOutlineOf(away, out));
    EXPECT_TRUE(out.vertices.empty());
}

TEST(PlanePolygon, QuadOfFourPlanes)
{
    const PlanePolygon floor = FloorRect(4, 2);
    // The planes go round the quad, so that each one meets the next in a corner: x = 1, y = -1, x
    // = 3, y = 3. That gives 1..3 x -1..3, of which the floor holds the part with y from 0 to 2,
    // an area of 4.
    const PlaneEq planes[4] = {MakePlane({1, 0, 0}, {-1, 0, 0}), MakePlane({0, -1, 0}, {0, -1, 0}),
                               MakePlane({3, 0, 0}, {1, 0, 0}), MakePlane({0, 3, 0}, {0, 1, 0})};
    PolyShape quad, result;
    bool band = false;
    ASSERT_TRUE(floor.ClipByFourPlanes(planes, quad, result, &band));
    EXPECT_TRUE(band);
    double area = 0, second = 0;
    ASSERT_TRUE(result.GetArea(area, second));
    EXPECT_NEAR(area, 4.0, 1e-6);

    // The third plane is parallel to the floor and has no line on it, so no quad can be formed.
    const PlaneEq parallel[4] = {planes[0], planes[1], MakePlane({0, 0, 1}, {0, 0, 1}), planes[3]};
    EXPECT_FALSE(floor.ClipByFourPlanes(parallel, quad, result, &band));
}

TEST(PlanePolygon, MapBetweenPlanes)
{
    // A face 1 above the floor with its axes turned a quarter, covering 1..3 x 1..3 when mapped
    // straight down; the floor 0..4 x 0..2 clips it to half.
    const PlanePolygon floor = FloorRect(4, 2);
    PlanePolygon upper;
    // The corner is at (3, 1, 1), with X along world y and Y along world -x, so the 2 x 2 face
    // covers the stated square.
    upper.InitRect(MakePlane({0, 0, 1}, {0, 0, 1}), {0, 1, 0}, {-1, 0, 0}, {3, 1, 1}, 2, 2);
    PolyShape out;
    ASSERT_TRUE(MapPolygonToPlane(floor, upper, out, false, true, nullptr, true));
    EXPECT_TRUE(out.ContainsPoint(2, 2, true));
    double area = 0, second = 0;
    ASSERT_TRUE(out.GetArea(area, second));
    EXPECT_NEAR(area, 4.0, 1e-6);
    // The fourth argument asks for clipping: the mapped square reaches y = 3, the floor ends at 2,
    // and half of the area of 4 remains.
    ASSERT_TRUE(MapPolygonToPlane(floor, upper, out, true, true, nullptr, true));
    ASSERT_TRUE(out.GetArea(area, second));
    EXPECT_NEAR(area, 2.0, 1e-6);

    double u = 1, v = 1;
    PlanePolygon wall;  // a vertical face: its normal runs along the floor, so no hit
    wall.InitRect(MakePlane({0, 1, 0}, {0, 1, 0}), {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 1);
    EXPECT_FALSE(floor.MapFromPlane(wall, u, v, true));
    // A failed mapping leaves the coordinates at their input values.
    EXPECT_NEAR(u, 1, 1e-12);
    EXPECT_NEAR(v, 1, 1e-12);
}

}  // namespace
