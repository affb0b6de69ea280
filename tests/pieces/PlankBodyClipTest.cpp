// Two bodies: clipping one to the other, where one cuts into the other, and the faces one
// passes through.

#include <gtest/gtest.h>

#include <cmath>

#include "GeometryTestUtils.h"
#include "pieces/body/PlankBody.h"

namespace {

using woxtest::kPi;

// A body along the direction angle from the point.
CWoxPlankBody Body(Vector3D at, double len, double w, double h, double angle = 0, double tilt = 0)
{
    return woxtest::MakeBody(woxtest::MakeBottomLine(len, w, h, angle, tilt, 0, at));
}

void ExpectBox(const CWoxPlankBody& body, const API_Box3D& e, double tol = 1e-9)
{
    API_Box3D b;
    body.GetBoundingBox(b);
    woxtest::ExpectBoxNear(b, e, tol);
}

// Each row is shown at several scales: the whole scene grows by the factor.
TEST(PlankBodyClip, ClipToBodyTable)
{
    // A: x 0..3, y -0.2..0.2, z 0..0.4.
    struct Row {
        const char* name;
        Vector3D at;
        double len, w, h, angle;
        int expected;
        API_Box3D clipped;  // A's box afterwards
    } rows[] = {
        {"B inside A: A becomes B's box", {1, 0, 0.1}, 1, 0.2, 0.2, 0, 3, {1, -0.1, 0.1, 2, 0.1, 0.3}},
        {"B crossing A", {1.5, -1, 0.1}, 2, 0.1, 0.2, kPi / 2, 2, {1.45, -0.2, 0.1, 1.55, 0.2, 0.3}},
        {"B through A's end", {2.5, 0, -1}, 2, 2, 3, 0, 2, {2.5, -0.2, 0, 3, 0.2, 0.4}},
        {"A inside B: A keeps its size", {-1, 0, -1}, 5, 2, 2, 0, 1, {0, -0.2, 0, 3, 0.2, 0.4}},
        {"B only touches A's left side", {0, 0.3, 0}, 3, 0.2, 0.4, 0, 0, {}},
        {"B only touches A's end", {3, 0, 0}, 1, 0.4, 0.4, 0, 0, {}},
        {"B far away", {10, 10, 10}, 1, 1, 1, 0, 0, {}},
    };
    for (double scale : {0.1, 1.0, 25.0}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(scale));
            CWoxPlankBody a = Body({}, 3 * scale, 0.4 * scale, 0.4 * scale);
            const CWoxPlankBody b = Body(r.at * scale, r.len * scale, r.w * scale, r.h * scale, r.angle);
            EXPECT_EQ(a.ClipToBody(b), r.expected);
            if (r.expected == 0)
                continue;
            const API_Box3D& c = r.clipped;
            ExpectBox(a, {c.xMin * scale, c.yMin * scale, c.zMin * scale, c.xMax * scale, c.yMax * scale,
                          c.zMax * scale},
                      1e-9 * scale);
        }
    }
}

TEST(PlankBodyClip, ClipToATurnedBodyKeepsTheFootprint)
{
    // B crosses A at 30 degrees in plan; A keeps the part of its length B's footprint spans.
    CWoxPlankBody a = Body({}, 3, 0.4, 0.4);
    const CWoxPlankBody b = Body({1.5 - 2 * std::cos(kPi / 6), -2 * std::sin(kPi / 6), 0.1}, 4, 0.1, 0.2, kPi / 6);
    ASSERT_EQ(a.ClipToBody(b), 2);
    const double t = std::tan(kPi / 6), halfW = 0.05 / std::sin(kPi / 6);
    // The footprint on A's top face runs from where B's right side enters to where its left
    // side leaves: x = 1.5 -/+ (0.2 / tan 30 + 0.05 / sin 30).
    // The polygon engine rounds the footprint's corners to micrometres.
    ExpectBox(a, {1.5 - 0.2 / t - halfW, -0.2, 0.1, 1.5 + 0.2 / t + halfW, 0.2, 0.3}, 1e-6);
}

TEST(PlankBodyClip, IntersectWithBodyTable)
{
    const CWoxPlankBody a = Body({}, 3, 0.1, 0.2);
    struct Row {
        const char* name;
        CWoxPlankBody b;
        bool expected;
        int overlapCount;
    } rows[] = {
        {"crossing planks", Body({1.5, -1, -0.1}, 2, 0.1, 0.4, kPi / 2), true, 2},
        {"crossing at 30 degrees", Body({0.5, -1, -0.1}, 3, 0.1, 0.4, kPi / 6), true, 2},
        {"planks side by side", Body({0, 0.2, 0}, 3, 0.1, 0.2), false, 0},
        {"a crossing beyond A's end", Body({4, -1, -0.1}, 2, 0.1, 0.4, kPi / 2), false, 2},
        {"butting end to end", Body({3, 0, 0}, 2, 0.1, 0.2), true, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BodyHits hits;
        EXPECT_EQ(a.IntersectWithBody(r.b, hits), r.expected);
        EXPECT_EQ(hits.overlapCount, r.overlapCount);
        EXPECT_EQ(a.IntersectsBody(r.b), r.expected);
    }
    // The crossing's hits, face by face: B's sides x = 1.55 (face 1) and x = 1.45 (face 3).
    BodyHits hits;
    ASSERT_TRUE(a.IntersectWithBody(rows[0].b, hits));
    EXPECT_TRUE(hits.faces[1].lineMeetsPlane);
    EXPECT_NEAR(hits.faces[1].position, 1.55, 1e-12);
    EXPECT_NEAR(hits.faces[3].position, 1.45, 1e-12);
    EXPECT_FALSE(hits.faces[4].lineMeetsPlane) << "B's ends run along A";
    EXPECT_EQ(hits.bandCount, 2);
    double area = 0, second = 0;
    ASSERT_TRUE(hits.faces[1].overlap.GetArea(area, second));
    EXPECT_NEAR(area, 0.1 * 0.2, 1e-12) << "A's section on B's side";
    // Reused hits start again from nothing.
    ASSERT_FALSE(a.IntersectWithBody(rows[2].b, hits));
    EXPECT_FALSE(hits.faces[1].lineMeetsPlane);
    EXPECT_TRUE(hits.faces[1].overlap.vertices.empty());
}

TEST(PlankBodyClip, FindCrossedFacePairTable)
{
    const CWoxPlankBody a = Body({}, 3, 0.1, 0.2);
    const CWoxPlankBody crossing = Body({1.5, -1, -0.1}, 2, 0.1, 0.4, kPi / 2);
    const CWoxPlankBody reversed = Body({1.5, 1, -0.1}, 2, 0.1, 0.4, -kPi / 2);
    const CWoxPlankBody butting = Body({2, 0, 0}, 3, 0.1, 0.2);
    const CWoxPlankBody under = Body({1.5, -1, -0.5}, 2, 0.1, 0.4, kPi / 2);
    struct Row {
        const char* name;
        const CWoxPlankBody& b;
        int skipMask;
        bool ok;
        int first, second;
    } rows[] = {
        // B's face 3 (x = 1.45) comes before its face 1 (x = 1.55) along A.
        {"crossing: the sides, nearer first", crossing, 0, true, 3, 1},
        {"crossing the other way round", reversed, 0, true, 1, 3},
        {"one side skipped", crossing, 1 << 3, true, 3, 1},
        {"both sides skipped", crossing, (1 << 1) | (1 << 3), false, 0, 0},
        {"butting collinear planks: the ends", butting, 0, true, 4, 5},
        {"B below A: nothing crossed", under, 0, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BodyHits hits;
        a.IntersectWithBody(r.b, hits);
        int first = -1, second = -1;
        ASSERT_EQ(FindCrossedFacePair(hits, a, r.b, first, second, nullptr, r.skipMask), r.ok);
        if (!r.ok)
            continue;
        EXPECT_EQ(first, r.first);
        EXPECT_EQ(second, r.second);
    }
}

TEST(PlankBodyClip, EndFacePlanesAlongTheBottomLine)
{
    const CWoxPlankBody a = Body({}, 3, 0.1, 0.2);
    const CWoxPlankBody b = Body({2, 0, 0}, 3, 0.1, 0.2);
    BodyHits hits;
    a.IntersectWithBody(b, hits);
    EndFacePlanes ends;
    ends.slots[1].position = 99;
    int first = -1, second = -1;
    ASSERT_TRUE(FindCrossedFacePair(hits, a, b, first, second, &ends, 0));
    const struct {
        double a, d, position;
    } expected[2] = {{-1, 2, 2}, {1, -5, 5}};
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const EndFacePlanes::Slot& slot = ends.slots[s];
        EXPECT_EQ(slot.lineMeets, 1);
        EXPECT_NEAR(slot.plane.a, expected[s].a, 1e-12);
        EXPECT_NEAR(slot.plane.d, expected[s].d, 1e-12);
        EXPECT_NEAR(slot.position, expected[s].position, 1e-12);
        EXPECT_NEAR(slot.point.x, expected[s].position, 1e-12);
    }
    // B's ends running along A's centre plane cross it nowhere: the slots stay empty.
    const CWoxPlankBody crossing = Body({1.5, -1, -0.1}, 2, 0.1, 0.4, kPi / 2);
    a.IntersectWithBody(crossing, hits);
    ASSERT_TRUE(FindCrossedFacePair(hits, a, crossing, first, second, &ends, 0));
    EXPECT_EQ(ends.slots[1].lineMeets, 0);
    EXPECT_EQ(ends.slots[1].position, 0.0);
}

// A board 1.2 x 2.4, 0.015 thick (x 0..1.2, y -0.0075..0.0075, z 0..2.4) grown by 0.02 on both
// wide faces, clipped to planks behind it (y toward -) whose near side touches the board
// (y -0.0075): the common part is the plank's footprint on the board times the 0.02 of the
// margin, y -0.0275..-0.0075, whether or not the plank reaches the board's rim. Each plank
// passes beyond the grown face (y -0.0275) and stays within the other five faces of the
// common part: result 2.
TEST(PlankBodyClip, ClipAGrownBoardToThePlanksBehindIt)
{
    const double c = std::sqrt(0.5);
    struct Row {
        const char* name;
        Vector3D at;
        double len, angle, tilt;
        API_Box3D clipped;
    } rows[] = {
        // A nogging 0.6 long, 0.1 high, 0.045 deep: x 0.3..0.9, z 1.0..1.1.
        {"a nogging behind the middle", {0.3, -0.03, 1.0}, 0.6, 0, 0, {0.3, -0.0275, 1.0, 0.9, -0.0075, 1.1}},
        // A brace 0.8 long at 45 degrees in the board's plane, its height toward (-x, +z):
        // corners (0.3, 0.6), (0.3 + 0.8c, 0.6 + 0.8c), (0.3 - 0.1c, 0.6 + 0.1c),
        // (0.3 + 0.7c, 0.6 + 0.9c) in x and z.
        {"a brace at 45 degrees behind the middle",
         {0.3, -0.03, 0.6},
         0.8,
         0,
         kPi / 4,
         {0.3 - 0.1 * c, -0.0275, 0.6, 0.3 + 0.8 * c, -0.0075, 0.6 + 0.9 * c}},
        // A stud standing from z -0.5 to 2.9, its height toward -x: x 0.5..0.6, across the
        // board's bottom and top.
        {"a stud across the board's bottom and top",
         {0.6, -0.03, -0.5},
         3.4,
         0,
         kPi / 2,
         {0.5, -0.0275, 0, 0.6, -0.0075, 2.4}},
    };
    PlankBodyOffsets margin;
    margin.left = margin.right = 0.02;
    const CWoxPlankBody board = woxtest::MakeBody(woxtest::MakeBottomLine(1.2, 0.015, 2.4), margin);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxPlankBody a = board;
        const CWoxPlankBody b = Body(r.at, r.len, 0.045, 0.1, r.angle, r.tilt);
        EXPECT_EQ(a.ClipToBody(b), 2);
        ExpectBox(a, r.clipped, 1e-6);
    }
}

// Bodies inside A (x 0..3, y -0.2..0.2, z 0..0.4) touching none of its faces, square to some of
// them or to none: A becomes B's box (result 3).
TEST(PlankBodyClip, ClipToABodyInsideKeepsItsBox)
{
    const double c = std::sqrt(0.5);
    {
        SCOPED_TRACE("turned 45 degrees in plan, square to A's top and bottom");
        // From (1, 0, 0.1), 0.2 long, 0.1 wide, 0.2 high: corners in plan (1 + 0.05c, -0.05c),
        // (1 - 0.05c, 0.05c), (1 + 0.25c, 0.15c), (1 + 0.15c, 0.25c).
        CWoxPlankBody a = Body({}, 3, 0.4, 0.4);
        const CWoxPlankBody b = Body({1, 0, 0.1}, 0.2, 0.1, 0.2, kPi / 4);
        EXPECT_EQ(a.ClipToBody(b), 3);
        ExpectBox(a, {1 - 0.05 * c, -0.05 * c, 0.1, 1 + 0.25 * c, 0.25 * c, 0.3}, 1e-6);
    }
    {
        SCOPED_TRACE("turned, tilted and rolled, square to none of A's faces");
        CWoxPlankBody a = Body({}, 3, 0.4, 0.4);
        const CWoxPlankBody b =
            woxtest::MakeBody(woxtest::MakeBottomLine(0.4, 0.05, 0.05, kPi / 5, 0.3, 0.4, {1, -0.1, 0.12}));
        API_Box3D own;
        b.GetBoundingBox(own);
        ASSERT_GT(own.xMin, 0.01);
        ASSERT_LT(own.xMax, 2.99);
        ASSERT_GT(own.yMin, -0.19);
        ASSERT_LT(own.yMax, 0.19);
        ASSERT_GT(own.zMin, 0.01);
        ASSERT_LT(own.zMax, 0.39);
        EXPECT_EQ(a.ClipToBody(b), 3);
        ExpectBox(a, own, 1e-6);
    }
}

// A peg standing through a square slab, much smaller than it: the small faces must not be
// lost beside the large ones.
void PegThroughSlab(double slabSize, double p)
{
    const double half = p / 2, c = slabSize / 2;
    SCOPED_TRACE(::testing::Message() << "slab " << slabSize << ", peg " << p);
    const CWoxPlankBody slab = Body({0, 0, 0}, slabSize, slabSize, 0.2);
    // Stood up, the peg's height runs along -x.
    const CWoxPlankBody peg = Body({c + half, 0, -0.5}, 1, p, p, 0, kPi / 2);
    BodyHits hits;
    EXPECT_TRUE(peg.IntersectWithBody(slab, hits));
    EXPECT_EQ(hits.overlapCount, 2);
    int first = -1, second = -1;
    EXPECT_TRUE(FindCrossedFacePair(hits, peg, slab, first, second, nullptr, 0));
    EXPECT_EQ(first, 2);  // the slab's bottom comes first along the peg
    EXPECT_EQ(second, 0);
    PolyShape section;
    EXPECT_TRUE(CWoxPlankBody::SectionByPlane(peg, slab.faces[0], section));
    EXPECT_TRUE(section.Overlaps(slab.faces[0]));

    const API_Box3D crossing{c - half, -half, 0, c + half, half, 0.2};
    CWoxPlankBody a = slab;
    EXPECT_EQ(a.ClipToBody(peg), 2);
    ExpectBox(a, crossing, 1e-6);
    CWoxPlankBody b = peg;
    EXPECT_EQ(b.ClipToBody(slab), 2);
    ExpectBox(b, crossing, 1e-6);
}

TEST(PlankBodyClip, SmallPegThroughALargeSlab)
{
    PegThroughSlab(1, 0.003);
    PegThroughSlab(10, 0.03);
}

TEST(PlankBodyClip, ThreeMillimetrePegThroughATenMetreSlab) { PegThroughSlab(10, 0.003); }

}  // namespace

// The quick answer to whether a face meets what a body's four long sides cut out of its
// plane, where it gives one, is the polygon booleans' answer, on a table of awkward pairs:
// touching, edge-on, within the booleans' tolerances, tilted, turned, far, inside.
TEST(PlankBodyClip, QuickFourPlaneOverlapAgreesWithTheBooleans)
{
    struct Row {
        const char* name;
        Vector3D at;
        double len, w, h, angle, tilt;
    } rows[] = {
        {"crossing square", {1.5, -1, -0.1}, 2, 0.1, 0.4, kPi / 2, 0},
        {"crossing at 30 degrees", {0.5, -1, -0.1}, 3, 0.1, 0.4, kPi / 6, 0},
        {"crossing tilted", {1.5, -1, -0.1}, 2, 0.1, 0.4, kPi / 2, 0.3},
        {"steeply tilted", {1.5, -1, -0.5}, 2, 0.1, 0.2, kPi / 2, 1.2},
        {"touching A's left side", {1.5, 0.05, -0.1}, 2, 0.1, 0.4, kPi / 2, 0},
        {"touching A's top", {1.5, -1, 0.2}, 2, 0.1, 0.2, kPi / 2, 0},
        {"within a micrometre of A's left side", {1.5, 0.050001, -0.1}, 2, 0.1, 0.4, kPi / 2, 0},
        {"into A's left side by a micrometre", {1.5, 0.049999, -0.1}, 2, 0.1, 0.4, kPi / 2, 0},
        {"into A's left side by the clearance", {1.5, 0.04, -0.1}, 2, 0.1, 0.4, kPi / 2, 0},
        {"clear of A's left side by the clearance", {1.5, 0.06, -0.1}, 2, 0.1, 0.4, kPi / 2, 0},
        {"side by side", {0, 0.1, 0}, 3, 0.1, 0.2, 0, 0},
        {"side by side, overlapping", {0, 0.05, 0}, 3, 0.1, 0.2, 0, 0},
        {"edge-on along A", {0, 0, 0.2}, 3, 0.1, 0.2, 0, 0},
        {"butting end to end", {3, 0, 0}, 2, 0.1, 0.2, 0, 0},
        {"into A's end", {2.9, 0, 0}, 2, 0.1, 0.2, 0, 0},
        {"mitre corner", {3, -0.05, 0}, 2, 0.1, 0.2, kPi / 2, 0},
        {"mitre corner, slight turn", {3, -0.05, 0}, 2, 0.1, 0.2, kPi / 2 + 1e-4, 0},
        {"beyond A's end", {4, -1, -0.1}, 2, 0.1, 0.4, kPi / 2, 0},
        {"inside A", {1, 0, 0.05}, 1, 0.05, 0.1, 0, 0},
        {"A inside", {-1, 0, -1}, 5, 2, 2, 0, 0},
        {"nearly parallel", {0, 0.02, 0}, 3, 0.1, 0.2, 1e-3, 0},
        {"far away", {10, 10, 10}, 1, 1, 1, 0.7, 0.2},
    };
    int decided[2] = {0, 0};
    for (double scale : {0.1, 1.0, 25.0}) {
        for (double turn : {0.0, 0.4, kPi / 2}) {
            const CWoxPlankBody a = Body({}, 3 * scale, 0.1 * scale, 0.2 * scale, turn);
            const PlaneEq sides[4] = {a.faces[0].plane, a.faces[1].plane, a.faces[2].plane, a.faces[3].plane};
            for (const Row& r : rows) {
                SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(scale) + ", turn " +
                             std::to_string(turn));
                // The row's pair, turned about A's begin as one.
                const Vector3D at(r.at.x * std::cos(turn) - r.at.y * std::sin(turn),
                                  r.at.x * std::sin(turn) + r.at.y * std::cos(turn), r.at.z);
                const CWoxPlankBody b = Body(at * scale, r.len * scale, r.w * scale, r.h * scale, r.angle + turn, r.tilt);
                for (int i = 0; i < 6; ++i) {
                    PolyShape cut, overlap;
                    b.faces[i].ClipByFourPlanes(sides, cut, overlap);
                    const bool general = !overlap.vertices.empty();
                    const int quick = b.faces[i].FourPlanesOverlapQuick(sides);
                    if (quick != -1) {
                        EXPECT_EQ(quick == 1, general) << "face " << i;
                        ++decided[quick];
                    }
                }
                // IntersectsBody, which takes the quick answer, against the general one alone.
                BodyHits hits;
                EXPECT_EQ(a.IntersectsBody(b), a.IntersectWithBody(b, hits));
            }
        }
    }
    EXPECT_GT(decided[0], 0) << "the quick answer tells no overlap somewhere";
    EXPECT_GT(decided[1], 0) << "the quick answer tells an overlap somewhere";
}
