// A body's six faces, its offsets and the questions on one body.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeometryTestUtils.h"
#include "pieces/body/PlankBody.h"

namespace {

using woxtest::ExpectNear;
using woxtest::kPi;
// Sine and cosine of 30 degrees, for the axes written out by hand in the face table.
const double kS30 = 0.5, kC30 = std::sqrt(3.0) / 2.0;

// With all angles zero the line runs along +X from the given point, with +Y to the left and +Z up.
// The point is the middle of the bottom edge at the begin end, so the body spans -w/2 to w/2
// across and 0 to h upward.
CWoxBottomLine3D BodyLine(double len, double w, double h, double angle = 0, double tilt = 0, double rotation = 0,
                      Vector3D at = {})
{
    return woxtest::MakeBottomLine(len, w, h, angle, tilt, rotation, at);
}

CWoxPlankBody PlankBodyOf(const CWoxBottomLine3D& bl, const PlankBodyOffsets& offsets = {})
{
    return woxtest::MakeBody(bl, offsets);
}

double BodyArea(const PolyShape& p) { return woxtest::PolyArea(p); }

// The six faces of a 0.1 x 0.2 plank 3 long, against the face table written out with
// hand-computed axes.
TEST(PlankBody, FaceTable)
{
    // The expected unit axes of the body: x along the length, y to the left, z up through the
    // height. A positive tilt raises the far end, so x becomes (cos 30, 0, sin 30); a positive
    // rotation lowers the left side, so y becomes (0, cos 30, -sin 30).
    struct Row {
        const char* name;
        double tilt, rotation;
        Vector3D x, y, z;
    } rows[] = {
        {"straight", 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"tilted 30 degrees", kPi / 6, 0, {kC30, 0, kS30}, {0, 1, 0}, {-kS30, 0, kC30}},
        {"section rotated 30 degrees", 0, kPi / 6, {1, 0, 0}, {0, kC30, -kS30}, {0, kS30, kC30}},
    };
    // Three different sizes, so that a face with its width and height exchanged, or sized from the
    // wrong side, cannot match.
    const double L = 3, w = 0.1, h = 0.2;
    const Vector3D p0(1, 2, 3);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CWoxPlankBody body = PlankBodyOf(BodyLine(L, w, h, 0, r.tilt, r.rotation, p0));
        const Vector3D &x = r.x, &y = r.y, &z = r.z;
        // Indexed as body.faces: top, right, bottom, left, begin end, end end. The long faces
        // start at a begin corner with their x axis along the length; both end faces start at the
        // bottom left corner and run to the right. The axes follow the body, not the normal: on
        // faces 2, 3 and 5 the cross product of the x and y axes points opposite to the plane's
        // normal, so a normal must not be derived from the axes.
        const struct {
            Vector3D normal, origin, xAxis, yAxis;
            double w, h;
        } expected[6] = {
            {z, p0 + z * h - y * (w / 2), x, y, L, w},  {-y, p0 - y * (w / 2), x, z, L, h},
            {-z, p0 - y * (w / 2), x, y, L, w},         {y, p0 + y * (w / 2), x, z, L, h},
            {-x, p0 + y * (w / 2), -y, z, w, h},        {x, p0 + x * L + y * (w / 2), -y, z, w, h},
        };
        // The begin point lies in the bottom face, midway across the width, so the centre needs
        // half the height added but nothing along y.
        const Vector3D centre = p0 + x * (L / 2) + z * (h / 2);
        // Distance from the centre to each face, by face index. It is expected with a minus sign
        // because PlaneDist is negative on the inner side of an outward normal.
        const double halfExtent[6] = {h / 2, w / 2, h / 2, w / 2, L / 2, L / 2};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const PlanePolygon& f = body.faces[i];
            ExpectNear(PlaneNormal(f.plane), expected[i].normal);
            ExpectNear(f.Origin(), expected[i].origin);
            ExpectNear(f.XDir(), expected[i].xAxis);
            ExpectNear(f.YDir(), expected[i].yAxis);
            EXPECT_NEAR(PlaneDist(f.plane, f.Origin()), 0.0, 1e-12);
            EXPECT_NEAR(f.width, expected[i].w, 1e-12);
            EXPECT_NEAR(f.height, expected[i].h, 1e-12);
            EXPECT_NEAR(BodyArea(f), expected[i].w * expected[i].h, 1e-12);
            // The normal points away from the body's centre.
            EXPECT_NEAR(PlaneDist(f.plane, centre), -halfExtent[i], 1e-12);
        }
    }
}

TEST(PlankBody, OppositeFacePairsInSearchOrder)
{
    // The order of the pairs is fixed here as well as the pairing: the two width faces first, then
    // top and bottom, then the ends.
    const int expected[3][2] = {{1, 3}, {0, 2}, {4, 5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kOppositeFacePairs[i][0], expected[i][0]);
        EXPECT_EQ(kOppositeFacePairs[i][1], expected[i][1]);
    }
    // All three angles are set, so each normal depends on the turned axes and not just on one
    // coordinate.
    const CWoxPlankBody body = PlankBodyOf(BodyLine(3, 0.1, 0.2, 0.4, 0.3, 0.2));
    for (const auto& pair : kOppositeFacePairs)
        ExpectNear(PlaneNormal(body.faces[pair[0]].plane), -PlaneNormal(body.faces[pair[1]].plane));
}

TEST(PlankBody, OffsetsTable)
{
    // Builds one row's offsets from a default set, so that a row names only the fields it changes.
    auto offsets = [](auto set) {
        PlankBodyOffsets o;
        set(o);
        return o;
    };
    struct Row {
        const char* name;
        PlankBodyOffsets offsets;
        double width, height, length;
        Vector3D p0;  // the bottom line's begin point after the offsets
    } rows[] = {
        {"none", {}, 0.1, 0.2, 3, {0, 0, 0}},
        {"left widens and moves the centre left", offsets([](auto& o) { o.left = 0.02; }), 0.12, 0.2, 3,
         {0, 0.01, 0}},
        {"right widens and moves the centre right", offsets([](auto& o) { o.right = 0.02; }), 0.12, 0.2, 3,
         {0, -0.01, 0}},
        {"reference point on the right mirrors the move", offsets([](auto& o) {
             // The 0.02 still widens the body to 0.12, but the reference point at y = -1 is right
             // of the line, so the half of it that moves the centre changes sign: -0.01 instead of
             // 0.01.
             o.left = 0.02;
             o.useRefPoint = 1;
             o.refY = -1;
         }),
         0.12, 0.2, 3, {0, -0.01, 0}},
        {"reference point on the left keeps the move", offsets([](auto& o) {
             o.left = 0.02;
             o.useRefPoint = 1;
             o.refY = 1;
         }),
         0.12, 0.2, 3, {0, 0.01, 0}},
        {"reference point on the centre plane keeps the move", offsets([](auto& o) {
             o.left = 0.02;
             o.useRefPoint = 1;
             o.refX = 5;
         }),
         0.12, 0.2, 3, {0, 0.01, 0}},
        {"top and bottom", offsets([](auto& o) {
             // The height becomes 0.2 + 0.05 + 0.03 = 0.28. Only the bottom offset moves the
             // bottom line, down by its full 0.03; the top offset leaves it in place.
             o.top = 0.05;
             o.bottom = 0.03;
         }),
         0.1, 0.28, 3, {0, 0, -0.03}},
        {"lift and side shift", offsets([](auto& o) {
             // Both are pure moves, along z and y, and leave the size alone.
             o.lift = 0.4;
             o.sideShift = -0.3;
         }),
         0.1, 0.2, 3, {0, -0.3, 0.4}},
        {"extensions", offsets([](auto& o) {
             // Positive values lengthen the body at either end and negative ones shorten it: 3 +
             // 0.1 - 0.5 = 2.6. Only the begin extension moves the begin point, back to x = -0.1.
             o.begExt = 0.1;
             o.endExt = -0.5;
         }),
         0.1, 0.2, 2.6, {-0.1, 0, 0}},
        {"overrides replace the size", offsets([](auto& o) {
             // The override is the final width, so the left offset adds nothing to it, yet half of
             // that offset still moves the centre: 0.1 / 2 = 0.05. The top offset likewise adds no
             // height.
             o.widthOverride = 0.3;
             o.heightOverride = 0.05;
             o.left = 0.1;
             o.top = 0.1;
         }),
         0.3, 0.05, 3, {0, 0.05, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CWoxPlankBody body = PlankBodyOf(BodyLine(3, 0.1, 0.2), r.offsets);
        // The body keeps the line after the offsets, not the one passed in, so the results are
        // read from there.
        const CWoxBottomLine3D& bl = body.bottomLine;
        EXPECT_NEAR(bl.width, r.width, 1e-12);
        EXPECT_NEAR(bl.height, r.height, 1e-12);
        EXPECT_NEAR(bl.length, r.length, 1e-12);
        ExpectNear(bl.p0, r.p0);
        ExpectNear(bl.p1, r.p0 + Vector3D(r.length, 0, 0));
        // The faces must agree with the changed line: the height of the top face is the body's
        // width, the height of the right face is the body's height, and the end face starts at the
        // far end.
        EXPECT_NEAR(body.faces[0].height, r.width, 1e-12);
        EXPECT_NEAR(body.faces[1].height, r.height, 1e-12);
        EXPECT_NEAR(body.faces[5].Origin().x, r.p0.x + r.length, 1e-12);
    }
}

TEST(PlankBody, FacePlanesAreBuildFacesPlanes)
{
    // Bit for bit the planes of the faces BuildFaces sets, for offsets of every kind on
    // tilted and rotated lines; false wherever BuildFaces is.
    struct Row {
        const char* name;
        PlankBodyOffsets offsets;
    };
    std::vector<Row> rows(8);
    rows[0].name = "none";
    rows[1].name = "grown on both width faces";
    rows[1].offsets.left = rows[1].offsets.right = 0.001;
    rows[2].name = "shifted sideways toward a reference point";
    rows[2].offsets.left = 0.02;
    rows[2].offsets.sideShift = 0.013;
    rows[2].offsets.useRefPoint = 1;
    // The line starts at (1, -2) and heads 0.4 radians to the left of +X, so a reference point at
    // (1, -4) lies on its right side, where the move from the left offset is mirrored.
    rows[2].offsets.refX = 1.0;
    rows[2].offsets.refY = -4.0;
    rows[3].name = "lowered, lifted and grown in height";
    rows[3].offsets.bottom = 0.03;
    rows[3].offsets.top = 0.01;
    rows[3].offsets.lift = -0.004;
    rows[4].name = "ends moved";
    rows[4].offsets.begExt = 0.25;
    rows[4].offsets.endExt = -0.5;
    rows[5].name = "sizes replaced";
    rows[5].offsets.widthOverride = 0.033;
    rows[5].offsets.heightOverride = 0.41;
    // This row and the next leave a width or height of 5e-5, which BuildFaces refuses; they cover
    // the case where both functions return false.
    rows[6].name = "too thin";
    rows[6].offsets.widthOverride = 0.00005;
    rows[7].name = "too flat";
    rows[7].offsets.bottom = -0.19995;
    for (const Row& r : rows)
        for (const double tilt : {0.0, 0.3})
            for (const double rotation : {0.0, -0.7}) {
                SCOPED_TRACE(std::string(r.name) + " tilt " + std::to_string(tilt) + " rotation " +
                             std::to_string(rotation));
                const CWoxBottomLine3D line = BodyLine(2.5, 0.1, 0.2, 0.4, tilt, rotation, {1, -2, 0.5});
                CWoxPlankBody body;
                PlaneEq planes[6];
                const bool built = body.BuildFaces(line, r.offsets);
                ASSERT_EQ(CWoxPlankBody::FacePlanes(line, r.offsets, planes), built);
                // After a refusal the faces of this fresh body were not set, so there is nothing
                // to compare the planes with.
                if (!built)
                    continue;
                for (int i = 0; i < 6; ++i) {
                    // Compared without a tolerance: FacePlanes must do its arithmetic in a way
                    // that gives the very same doubles as BuildFaces, so a change to one of them
                    // has to be carried over to the other.
                    EXPECT_EQ(planes[i].a, body.faces[i].plane.a) << i;
                    EXPECT_EQ(planes[i].b, body.faces[i].plane.b) << i;
                    EXPECT_EQ(planes[i].c, body.faces[i].plane.c) << i;
                    EXPECT_EQ(planes[i].d, body.faces[i].plane.d) << i;
                }
            }
}

TEST(PlankBody, TooThinABodyKeepsItsFaces)
{
    CWoxPlankBody body = PlankBodyOf(BodyLine(3, 0.1, 0.2));
    const CWoxPlankBody before = body;
    PlankBodyOffsets thin;
    thin.widthOverride = 0.00005;
    // The refused line differs in length and direction from the first one, so faces rebuilt from
    // it would show in the checks below. After a false return the body holds the new bottom line
    // together with the old faces; a caller must not take the two as belonging together.
    EXPECT_FALSE(body.BuildFaces(BodyLine(2, 0.1, 0.2, 1.0), thin));
    EXPECT_EQ(body.bottomLine.width, 0.00005) << "the bottom line is already replaced";
    EXPECT_NEAR(body.bottomLine.length, 2, 1e-12);
    for (int i = 0; i < 6; ++i) {
        ExpectNear(body.faces[i].Origin(), before.faces[i].Origin());
        EXPECT_TRUE(body.faces[i].IsSameArea(before.faces[i]));
    }
    PlankBodyOffsets flat;
    flat.bottom = -0.19995;  // leaves a height of 5e-5
    EXPECT_FALSE(body.BuildFaces(BodyLine(2, 0.1, 0.2), flat));

    // A body never built has no faces: questions answer as for empty polygons.
    const CWoxPlankBody empty;
    PolyShape out;
    PlanePolygon target;
    // A unit square at z = 0, a valid target, so that the false results come from the empty body.
    target.InitRect(MakePlane({0, 0, 0}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1, 1);
    EXPECT_FALSE(empty.GetOutlineInPlane(target, out, false, nullptr, nullptr));
    EXPECT_FALSE(CWoxPlankBody::SectionByPlane(empty, target, out));
}

TEST(PlankBody, CopiesAreIndependentValues)
{
    const CWoxPlankBody a = PlankBodyOf(BodyLine(3, 0.1, 0.2));
    CWoxPlankBody b(a);
    EXPECT_EQ(b.handler, nullptr);
    // The copy is rebuilt with another length, section and direction; if it shared face storage
    // with the first body, the top face there would now be 1 long instead of 3.
    ASSERT_TRUE(b.BuildFaces(BodyLine(1, 0.3, 0.3, kPi / 2), {}));
    EXPECT_NEAR(a.faces[0].width, 3.0, 1e-12);
    EXPECT_NEAR(BodyArea(a.faces[0]), 0.3, 1e-12);
    CWoxPlankBody c;
    // Assignment onto a body that was never built, which has to bring over both the faces and the
    // bottom line.
    c = a;
    EXPECT_TRUE(c.faces[5].IsSameArea(a.faces[5]));
    ExpectNear(c.bottomLine.p1, a.bottomLine.p1);
}

// Bodies from random bottom lines and offsets: every corner lies on the inner side of all
// six face planes, and the bounding box holds the corners.
TEST(PlankBody, CornersInsideEveryFacePlane)
{
    std::mt19937 rng(20240611);
    // Offsets may also be slightly negative, so bodies shrink as well as grow; the ends move
    // either way too.
    std::uniform_real_distribution<double> pos(-30, 30), off(-0.004, 0.05), ext(-0.1, 0.3);
    int built = 0;
    for (int i = 0; i < 300; ++i) {
        const CWoxBottomLine3D bl = woxtest::RandomBottomLine(rng, 0.2 + i % 3);
        PlankBodyOffsets o;
        o.top = off(rng);
        o.bottom = off(rng);
        o.left = off(rng);
        o.right = off(rng);
        o.lift = off(rng);
        o.sideShift = off(rng);
        o.useRefPoint = uint8_t(i % 2);
        o.refX = pos(rng);
        o.refY = pos(rng);
        o.begExt = ext(rng);
        o.endExt = ext(rng);
        CWoxPlankBody body;
        // Offsets may leave a body too thin to build. Such cases are skipped, and the count at the
        // end makes sure that skipping does not empty the test.
        if (!body.BuildFaces(bl, o))
            continue;
        ++built;
        API_Box3D box;
        body.GetBoundingBox(box);
        // The corners of the top and bottom rectangles are together the eight corners of the body.
        for (int f : {0, 2}) {
            const PlanePolygon& face = body.faces[f];
            for (double u : {0.0, face.width})
                for (double v : {0.0, face.height}) {
                    Vector3D c;
                    face.ToWorld(u, v, c);
                    // Each corner lies on three of the planes itself, where the distance is zero
                    // up to rounding, hence the small allowance.
                    for (const PlanePolygon& g : body.faces)
                        EXPECT_LE(PlaneDist(g.plane, c), 1e-9);
                    // No allowance here, unlike for the planes: the box must hold the corners
                    // exactly as ToWorld gives them.
                    EXPECT_TRUE(c.x >= box.xMin && c.x <= box.xMax && c.y >= box.yMin && c.y <= box.yMax &&
                                c.z >= box.zMin && c.z <= box.zMax);
                }
        }
        // Every face's own rectangle lies in its plane and on the inner side of the others.
        for (const PlanePolygon& face : body.faces) {
            // The corner opposite the face's origin, which depends on both axes and both sizes.
            Vector3D far;
            face.ToWorld(face.width, face.height, far);
            EXPECT_NEAR(PlaneDist(face.plane, far), 0.0, 1e-9);
        }
    }
    EXPECT_GT(built, 250);
}

// Each face's polygon is the one its own rectangle gives, bit for bit, whichever face of the
// body it was worked out for.
TEST(PlankBody, FacePolygonsAreThoseOfTheirRectangles)
{
    std::mt19937 rng(20250117);
    std::uniform_real_distribution<double> off(-0.004, 0.05);
    for (int i = 0; i < 50; ++i) {
        const CWoxBottomLine3D bl = woxtest::RandomBottomLine(rng, 0.2 + i % 3);
        PlankBodyOffsets o;
        o.top = off(rng);
        o.left = off(rng);
        o.endExt = off(rng);
        CWoxPlankBody body;
        if (!body.BuildFaces(bl, o))
            continue;
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE(f);
            const PlanePolygon& face = body.faces[f];
            PlanePolygon alone;
            // Built again from nothing but the face's own plane, axes, origin and size, as a
            // reference that owes nothing to the other faces.
            alone.InitRect(face.plane, face.XDir(), face.YDir(), face.Origin(), face.width, face.height);
            EXPECT_EQ(face.status, alone.status);
            EXPECT_EQ(face.closedCount, alone.closedCount);
            ASSERT_EQ(face.vertices.size(), alone.vertices.size());
            for (size_t k = 0; k < face.vertices.size(); ++k) {
                const PolyVertex &u = face.vertices[k], &v = alone.vertices[k];
                EXPECT_EQ(u.flags, v.flags);
                // The values are gathered into plain arrays so that memcmp sees only the doubles
                // and no padding. Unlike ==, it also tells 0.0 from -0.0.
                const double du[] = {u.edgeValue, u.x, u.y, u.cx, u.cy, u.r, u.begAng, u.endAng};
                const double dv[] = {v.edgeValue, v.x, v.y, v.cx, v.cy, v.r, v.begAng, v.endAng};
                EXPECT_EQ(std::memcmp(du, dv, sizeof du), 0) << "vertex " << k;
            }
            const PGPOLYEXT &a = face.desc, &b = alone.desc;
            EXPECT_EQ(a.nVertices, b.nVertices);
            const double da[] = {a.box.xMin, a.box.yMin, a.box.xMax, a.box.yMax, a.eps, a.epsFine, a.epsArea};
            const double db[] = {b.box.xMin, b.box.yMin, b.box.xMax, b.box.yMax, b.eps, b.epsFine, b.epsArea};
            EXPECT_EQ(std::memcmp(da, db, sizeof da), 0);
            EXPECT_EQ(a.option, b.option);
            // The one field not compared with the reference: it must point to the face that holds
            // it, at its place in the body. A descriptor carried over from another face needs this
            // pointer set anew.
            EXPECT_EQ(a.userData, &face);
        }
    }
}

TEST(PlankBody, BoxRangeAndDirections)
{
    // A quarter turn sends the length along +Y and the left side towards -X, so the box is 1 ±
    // 0.05 in x, 1 to 4 in y and 1 to 1.2 in z.
    const CWoxPlankBody body = PlankBodyOf(BodyLine(3, 0.1, 0.2, kPi / 2, 0, 0, {1, 1, 1}));
    API_Box3D box;
    body.GetBoundingBox(box);
    EXPECT_NEAR(box.xMin, 0.95, 1e-12);
    EXPECT_NEAR(box.xMax, 1.05, 1e-12);
    EXPECT_NEAR(box.yMin, 1.0, 1e-12);
    EXPECT_NEAR(box.yMax, 4.0, 1e-12);
    EXPECT_NEAR(box.zMin, 1.0, 1e-12);
    EXPECT_NEAR(box.zMax, 1.2, 1e-12);

    double min = 0, max = 0;
    // The range is of signed distances from the plane: the body runs from y = 1 to y = 4, which is
    // -1 to 2 as seen from y = 2.
    body.GetPlaneRange(MakePlane({0, 2, 0}, {0, 1, 0}), min, max);
    EXPECT_NEAR(min, -1.0, 1e-12);
    EXPECT_NEAR(max, 2.0, 1e-12);

    Vector3D v(1, 2, 3);
    // Converted in place, as a direction: the begin point at (1, 1, 1) plays no part. Along the
    // length (0, 1, 0) the vector measures 2, along the left direction (-1, 0, 0) it measures -1,
    // and z stays 3.
    body.VectorToLocal(v);
    ExpectNear(v, {2, -1, 3});
    Vector3D d;
    // The angle is added to the body's own direction: +Y turned a further quarter to the left is
    // -X.
    body.GetRotatedLengthDir(kPi / 2, d);
    ExpectNear(d, {-1, 0, 0});
}

TEST(PlankBody, EndFaces)
{
    const CWoxPlankBody body = PlankBodyOf(BodyLine(3, 0.1, 0.2));
    // Without ending machinings the end faces are the plain faces 4 and 5.
    for (bool atBegin : {true, false}) {
        PlanePolygon face;
        body.GetEndFace(atBegin, face);
        const PlanePolygon& plain = body.faces[atBegin ? 4 : 5];
        ExpectNear(face.Origin(), plain.Origin());
        ExpectNear(PlaneNormal(face.plane), PlaneNormal(plain.plane));
        EXPECT_TRUE(face.IsSameArea(plain));
    }
    // An end cut at 45 degrees across the width: the face is sqrt(2) times as wide.
    const double s = std::sqrt(0.5);
    PlanePolygon face;
    // The plane is x + y = 2.9, so it meets the left side (y = 0.05) at x = 2.85 and the right
    // side (y = -0.05) at x = 2.95. As on the plain end faces, the origin is at the bottom left
    // and the x axis runs to the right.
    ASSERT_TRUE(body.EndFaceAtPlane(false, MakePlane({2.9, 0, 0}, {s, s, 0}), face));
    EXPECT_NEAR(face.width, 0.1 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(face.height, 0.2, 1e-12);
    ExpectNear(face.Origin(), {2.85, 0.05, 0});  // the bottom left corner
    ExpectNear(face.XDir(), {s, -s, 0});
    ExpectNear(face.YDir(), {0, 0, 1});
    // A plane whose normal is square to the length never crosses the piece from side to side, so
    // it gives no end face.
    EXPECT_FALSE(body.EndFaceAtPlane(true, MakePlane({0, 0, 0}, {0, 1, 0}), face)) << "a plane along the piece";
}

TEST(PlankBody, Get2DTranMapsAFaceToTheWorldAndBack)
{
    const CWoxPlankBody body = PlankBodyOf(BodyLine(3, 0.1, 0.2, 0.7, 0.3, 0.2, {4, 5, 6}));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Entry 1 takes face coordinates to the world and entry 0 is its inverse.
        TranMat3D tran[2];
        body.Get2DTran(i, tran);
        const PlanePolygon& f = body.faces[i];
        // The points also lie beyond the face's edges and off its plane: the mapping covers all of
        // space.
        for (const Vector3D& local : {Vector3D(0, 0, 0), Vector3D(0.3, 0.05, 0), Vector3D(1, 2, 0.5)}) {
            Vector3D world;
            f.ToWorld(local.x, local.y, world);
            // The third coordinate is measured along the outward normal. On faces 2, 3 and 5 that
            // is opposite to the cross product of the axes, so the mapping there includes a
            // mirroring and is not a pure rotation.
            world = world + PlaneNormal(f.plane) * local.z;
            ExpectNear(tran[1].Apply(local), world, 1e-12);
            ExpectNear(tran[0].Apply(world), local, 1e-12);
        }
    }
    TranMat3D tran[2];
    // The nearest index on either side of the valid range 0 to 5.
    for (int bad : {6, -1}) {
        // Caught by hand because the exception's text is checked as well as its type.
        try {
            body.Get2DTran(bad, tran);
            ADD_FAILURE() << "no exception for face " << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()), "Get2DTran");
        }
    }
}

TEST(PlankBody, SidePolygonsWithoutMachiningsAreTheLongFaces)
{
    const CWoxPlankBody body = PlankBodyOf(BodyLine(3, 0.1, 0.2, 0.5));
    // Starts with seven entries, so that the call has to bring the list to exactly four, one for
    // each long face; the end faces are not included.
    std::vector<PlankSidePolygons> sides(7);
    body.GetSidePolygons(sides, false);
    ASSERT_EQ(sides.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(sides[i].face.Origin(), body.faces[i].Origin());
        ASSERT_EQ(sides[i].polygons.Size(), 1u);
        EXPECT_TRUE(sides[i].polygons.items.front().IsSameArea(body.faces[i]));
    }
}

TEST(PlankBody, ClipDataClearEmptiesBoth)
{
    McClipData data;
    data.sides.resize(4);
    data.lists.resize(2);
    data.lists[1].items.emplace_back();
    data.Clear();
    EXPECT_TRUE(data.sides.empty());
    EXPECT_TRUE(data.lists.empty());
    // Clear must give the memory back too: a plain vector clear would leave the capacity as it
    // was.
    EXPECT_EQ(data.sides.capacity(), 0u);
    EXPECT_EQ(data.lists.capacity(), 0u);
}

}  // namespace
