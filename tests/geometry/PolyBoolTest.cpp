/*
 * Runs PolyShape and its lists through booleans, line cuts, offsets, host memos, element
 * footprints and distances, checking each result against areas and boxes worked out by hand.
 * Boolean and offset results go into a caller's PolyShapePtrList and, for booleans, a status word.
 * Many tests reuse one list and one status over several calls, so they rely on each call replacing
 * what the previous one left. Comparing areas keeps the checks independent of the vertex order the
 * engine returns. Where arcs matter, their flags and radii are checked as well, because an area
 * alone cannot tell an arc from a fine polyline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "GSRoot.h"
#include "UniString.h"
#include "RoundShapes.h"
#include "geometry/PolyShape.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::Disc;
using woxtest::RoundedRect;
using woxtest::SquareWithRoundHole;

using woxtest::kPi;

// EXPECT and not ASSERT, because an ASSERT macro does a bare return and cannot be used in a
// function that returns a value.
PolyShape Rect(double x1, double y1, double x2, double y2)
{
    PolyShape p;
    EXPECT_TRUE(p.SetRect(x1, y1, x2, y2));
    return p;
}

// Holes count against the result: a 10 x 10 square with a 2 x 2 hole measures 96. The second
// output of GetArea is not used by these tests.
double Area(const PolyShape& p)
{
    double a = 0, s = 0;
    EXPECT_TRUE(p.GetArea(a, s));
    return a;
}

// The total over the list's polygons. Callers here skip it when they expect an empty list.
double ListArea(const PolyShapePtrList& l)
{
    double a = 0, s = 0;
    EXPECT_TRUE(l.GetAreas(a, s));
    return a;
}

// The inside code is 1 when B lies in A, 2 when A lies in B, and 0 when neither is reported. Union
// then gives the outer polygon and intersection the inner one.
TEST(PolyBool, RelationsDecideCopiesAndInsideFlags)
{
    const PolyShape big = Rect(0, 0, 10, 10), small = Rect(2, 2, 4, 4), far = Rect(20, 0, 21, 1);
    PolyShapePtrList l;
    uint16_t st = 0;
    // Starts at a value that no row expects, so a call that never writes the code fails on the
    // first row.
    int inside = -1;
    struct Row {
        const char* name;
        PolyBoolFn op;
        // References to the locals above: the rows are valid only while those polygons live.
        const PolyShape &a, &b;
        bool ok;
        size_t count;
        double area;
        int inside;
    } rows[] = {
        {"union, B inside A: A", &PolyUnion, big, small, true, 1, 100, 1},
        {"union, A inside B: B", &PolyUnion, small, big, true, 1, 100, 2},
        {"intersection, B inside A: B", &PolyIntersect, big, small, true, 1, 4, 1},
        {"intersection, A inside B: A", &PolyIntersect, small, big, true, 1, 4, 2},
        {"difference, B inside A: A with a hole", &PolyDifference, big, small, true, 1, 96, 1},
        {"union of disjoint polygons fails", &PolyUnion, big, far, false, 0, 0, 0},
        {"intersection of disjoint polygons fails", &PolyIntersect, big, far, false, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // Without the inside flag the answer holds the copy.
        EXPECT_EQ(r.op(r.a, r.b, l, st, nullptr, true), r.ok) << r.name;
        EXPECT_EQ(l.Size(), r.count) << r.name;
        if (r.count == 1) {
            EXPECT_NEAR(ListArea(l), r.area, 1e-9) << r.name;
        }
        EXPECT_EQ(st, 0) << r.name;
        // Same call, now asking for the inside code. Its return value and list are ignored, since
        // with the code requested the list need not hold the copy.
        r.op(r.a, r.b, l, st, &inside, true);
        EXPECT_EQ(inside, r.inside) << r.name;
    }
    // The reverse difference leaves nothing: small lies wholly in big. This is reported as a
    // failure with its own status, and the inside code is 0 although A is inside B.
    EXPECT_FALSE(PolyDifference(small, big, l, st, &inside, true));
    EXPECT_EQ(st, PolyStatus::DifferenceEmpty);
    EXPECT_EQ(inside, 0);
    ASSERT_TRUE(PolyDifference(big, small, l, st, nullptr, true));
    EXPECT_EQ(l.Front()->GetHoleCount(), 1);
}

TEST(PolyBool, BoxPreCheck)
{
    const PolyShape a = Rect(0, 0, 1, 1);
    PolyShapePtrList l;
    // A non-zero start shows that a call which fails on its boxes alone still clears the status.
    uint16_t st = 7;
    // The gap is twice the tolerance, so the boxes count as apart.
    EXPECT_FALSE(PolyIntersect(a, Rect(1 + 2 * GeomEps, 0, 2, 1), l, st, nullptr, true));
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(l.Empty());
    // Boxes half the tolerance apart pass to the engine, which finds no overlap.
    EXPECT_FALSE(PolyIntersect(a, Rect(1 + GeomEps / 2, 0, 2, 1), l, st, nullptr, true));
    EXPECT_EQ(st, 0);
    // An overlap three tolerances wide and 1 high is still a result, not rounded away.
    EXPECT_TRUE(PolyIntersect(a, Rect(1 - 3 * GeomEps, 0, 2, 1), l, st, nullptr, true));
    // A difference with disjoint boxes fails without a status, leaving A to the caller.
    EXPECT_FALSE(PolyDifference(a, Rect(5, 5, 6, 6), l, st, nullptr, true));
    EXPECT_EQ(st, 0);
    // Overlapping boxes but disjoint polygons: A comes back whole.
    PolyShape tri;
    // The corner (0.9, 0.9) puts this triangle's box over the unit box, but the other triangle
    // ends at x + y = 1 and this corner has a sum of 1.8, so the shapes never meet.
    tri.AddVertex(0.9, 0.9);
    tri.AddVertex(3, 0.9);
    tri.AddVertex(3, 3);
    ASSERT_TRUE(tri.Finish());
    PolyShape l1;
    l1.AddVertex(0, 0);
    l1.AddVertex(1, 0);
    l1.AddVertex(0, 1);
    ASSERT_TRUE(l1.Finish());
    ASSERT_TRUE(PolyDifference(l1, tri, l, st, nullptr, true));
    EXPECT_NEAR(ListArea(l), 0.5, 1e-9);
}

// Each successful operation replaces the polygon, so the steps build on each other: the union with
// an inner square keeps 100, and the intersection that follows gives 4.
TEST(PolyBool, InPlaceOperations)
{
    PolyShape p = Rect(0, 0, 10, 10);
    const PolyShape inner = Rect(2, 2, 4, 4);
    ASSERT_TRUE(p.ApplyBoolOp(inner, &PolyUnion));
    EXPECT_NEAR(Area(p), 100, 1e-9);
    ASSERT_TRUE(p.ApplyBoolOp(inner, &PolyIntersect));
    EXPECT_NEAR(Area(p), 4, 1e-9);
    PolyShape u = Rect(0, 0, 2, 1);
    // The rectangles overlap over x 1..2, so the union is 3 x 1. The points at x = 1 and x = 2 lie
    // on straight sides and must be gone, or the vertex count below would exceed five.
    ASSERT_TRUE(u.ApplyBoolOp(Rect(1, 0, 3, 1), &PolyUnion));
    EXPECT_NEAR(Area(u), 3, 1e-9);
    EXPECT_EQ(u.vertices.size(), 5u);  // four corners and the end marker
    // A difference that splits in two leaves the polygon as it was.
    PolyShape w = Rect(0, 0, 3, 1);
    // The cutter runs from y = -1 to 2, past both long sides, so it would leave the separate
    // squares x 0..1 and 2..3.
    EXPECT_FALSE(w.ApplyBoolOp(Rect(1, -1, 2, 2), &PolyDifference));
    EXPECT_NEAR(Area(w), 3, 1e-9);
}

TEST(PolyBool, Tests)
{
    const PolyShape a = Rect(0, 0, 10, 10);
    EXPECT_TRUE(a.Contains(Rect(0, 0, 5, 5)));
    EXPECT_TRUE(a.Contains(Rect(1, 1, 10, 5)));  // touching the edge from inside
    EXPECT_FALSE(a.Contains(Rect(5, 5, 11, 6)));
    EXPECT_TRUE(a.Overlaps(Rect(9, 9, 11, 11)));
    EXPECT_TRUE(a.Overlaps(Rect(1, 1, 2, 2)));
    EXPECT_FALSE(a.Overlaps(Rect(10, 0, 11, 1)));  // touching along an edge
    EXPECT_TRUE(a.IntersectsRect(-1, -1, 1, 1));
    EXPECT_FALSE(a.IntersectsRect(11, 11, 12, 12));
    PolyShapeList list;
    // The first entry is far from the polygon, so the search has to go past it. The second is
    // recognised by its xMin of 5.
    list.items.push_back(Rect(20, 0, 21, 1));
    list.items.push_back(Rect(5, 5, 15, 15));
    uint16_t st = 0;
    const PolyShape* hit = PolyShapeList::FindIntersecting(list, a, st);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Box().xMin, 5);
}

TEST(PolyBool, CutByLine)
{
    struct Row {
        const char* name;
        Point2D p1, p2;
        // 0 keeps what lies left of the direction from p1 to p2, and -1 keeps the right. For the
        // upward line at x = 1 that is 1 x 2 = 2 on the left and 3 x 2 = 6 on the right.
        int side;
        bool ok;
        double area;
    } rows[] = {
        {"keep left of an upward line at x=1", {1, -5}, {1, 5}, 0, true, 2},
        {"keep right of it", {1, -5}, {1, 5}, -1, true, 6},
        {"wholly left, keep left: unchanged", {10, -5}, {10, 5}, 0, true, 8},
        {"wholly left, keep right: cleared", {10, -5}, {10, 5}, -1, false, 0},
    };
    for (const Row& r : rows) {
        // A new rectangle for every row, because the cut changes the polygon in place and empties
        // it when nothing is left.
        PolyShape p = Rect(0, 0, 4, 2);
        EXPECT_EQ(p.CutByLine(r.p1, r.p2, r.side), r.ok) << r.name;
        if (r.ok)
            EXPECT_NEAR(Area(p), r.area, 1e-9) << r.name;
        else
            EXPECT_TRUE(p.vertices.empty()) << r.name;
    }
    // A disc of two half arcs whose vertices all lie below the line: its arc reaches across.
    PolyShape disc = Disc(0, 0, 1);
    // The line runs towards +x, so its left side is above. The half angle of the cap is acos(0.5)
    // = pi/3, giving a sector of pi/3 less a triangle of 0.25 * sqrt(3).
    ASSERT_TRUE(disc.CutByLine({-5, 0.5}, {5, 0.5}, 0));
    EXPECT_NEAR(Area(disc), kPi / 3 - 0.25 * std::sqrt(3.0), 1e-5);  // the cap above y = 0.5
    // A U cut across both legs falls in two pieces: unchanged.
    PolyShape u;
    // The area is 3 x 3 less the 1 x 2 gap between the legs, 7. Keeping the part above y = 2 would
    // leave two unit squares; the call still returns true.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {3.0, 0.0}, {3.0, 3.0}, {2.0, 3.0}, {2.0, 1.0}, {1.0, 1.0}, {1.0, 3.0},
                        {0.0, 3.0}})
        u.AddVertex(x, y);
    ASSERT_TRUE(u.Finish());
    EXPECT_TRUE(u.CutByLine({-5, 2}, {5, 2}, 0));
    EXPECT_NEAR(Area(u), 7, 1e-9);
}

TEST(PolyBool, ArcsComeBackAsArcs)
{
    // A disc minus a rectangle across its middle keeps its arcs.
    PolyShape disc;
    // A full turn from (1, 0) about the origin with radius 1, anticlockwise.
    disc.AddArc(1, 0, 0, 0, 1, 0, 2 * kPi, false);
    ASSERT_TRUE(disc.Finish());
    EXPECT_NEAR(Area(disc), kPi, 1e-9);
    PolyShapePtrList l;
    uint16_t st = 0;
    // The rectangle is wider than the disc, so it severs it into an upper and a lower cap.
    ASSERT_TRUE(PolyDifference(disc, Rect(-2, -0.1, 2, 0.1), l, st, nullptr, true));
    ASSERT_EQ(l.Size(), 2u);
    for (PolyShape* p : l.items) {
        int arcs = 0;
        for (const PolyVertex& v : p->vertices)
            if (v.flags & PV_ARC) {
                ++arcs;
                EXPECT_NEAR(v.r, 1, 1e-12);
                // Strictly less than a half circle: the engine hands arcs back in shorter pieces,
                // so a cap may hold more than one.
                EXPECT_LT(ArcSweep(v.begAng, v.endAng, v.flags & PV_CLOCKWISE), kPi);
            }
        EXPECT_GE(arcs, 1);
    }
    // The band |y| < h covers 2 * (h * sqrt(1 - h^2) + asin(h)) of the unit disc. With h = 0.1
    // that is about 0.3993, leaving about 2.7423.
    const double want = kPi - (2 * (0.1 * std::sqrt(0.99) + std::asin(0.1)));
    EXPECT_NEAR(ListArea(l), want, 2e-4);
}

TEST(PolyBool, ArcsToSegments)
{
    PolyShape half;
    // The vertex carries the arc that starts at it: start point, centre, radius, begin and end
    // angle, clockwise flag. The arc ends at the next vertex, (-1, 0).
    half.AddArcVertex(1, 0, 0, 0, 1, 0, kPi, false);
    half.AddVertex(-1, 0);
    half.CloseContour();
    PolyShape t;
    // A step of 2 pi / 36 is 10 degrees, so the half circle of 180 degrees takes 18 steps.
    ASSERT_TRUE(half.ArcsToSegments(t, 2 * kPi / 36, 0));
    EXPECT_EQ(t.vertices.size(), 19u + 1u);  // start, 18 steps, closing vertex, end marker merged
    // With 0.1 as the third argument the count may fall but must not pass the 20 of the call
    // before, so an upper bound is checked.
    ASSERT_TRUE(half.ArcsToSegments(t, 2 * kPi / 36, 0.1));
    EXPECT_LE(t.vertices.size(), 20u);
}

TEST(PolyBool, MemoRoundTripWithArcsAndHoles)
{
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddArcVertex(4, 0, 4, 2, 2, 1.5 * kPi, 0.5 * kPi, false);  // half circle bulging right
    p.AddVertex(4, 4);
    p.AddVertex(0, 4);
    p.CloseContour();
    // After CloseContour further vertices start a hole, here wound clockwise against the
    // anticlockwise outline. Finish closes this last contour, which has no CloseContour of its
    // own.
    p.AddVertex(1, 1);
    p.AddVertex(1, 3);
    p.AddVertex(3, 3);
    p.AddVertex(3, 1);
    ASSERT_TRUE(p.Finish());
    // The memo has no initial value, so ToMemo is called with true, as for a memo that holds
    // nothing yet. MemoRewrittenKeepsTheRestOfTheMemo passes false to write over an existing
    // polygon.
    API_ElementMemo memo;
    API_Polygon counts;
    ASSERT_TRUE(p.ToMemo(&memo, &counts, true));
    const double area = Area(p);
    PolyShape q;
    API_Element elem;
    // A zeroed record carries no geometry, so whatever q receives comes from the memo.
    std::memset(&elem, 0, sizeof(elem));
    ASSERT_TRUE(q.SetFromElement(elem, false, true, &memo));
    EXPECT_NEAR(Area(q), area, 1e-6);
    EXPECT_EQ(q.GetHoleCount(), 1);
    FreeElemMemo(&memo);
}

TEST(PolyBool, MemoLayout)
{
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddVertex(4, 0);
    p.AddVertex(4, 4);
    p.AddVertex(0, 4);
    p.CloseContour();
    p.AddVertex(1, 1);
    p.AddVertex(1, 3);
    p.AddVertex(3, 3);
    p.AddVertex(3, 1);
    ASSERT_TRUE(p.Finish());
    API_ElementMemo memo;
    API_Polygon c;
    p.ToMemo(&memo, &c, true);
    // Each contour has four corners plus its first point repeated, 5 + 5 = 10. Slot 0 of the array
    // is unused and not counted.
    EXPECT_EQ(c.nCoords, 10);
    EXPECT_EQ(c.nSubPolys, 2);
    // Each entry is the index of a contour's last coordinate, with a leading 0, so contour k runs
    // from pends[k - 1] + 1 to pends[k]: 1..5, then 6..10.
    const auto* pends = reinterpret_cast<const int32_t*>(*memo.pends);
    EXPECT_EQ(pends[0], 0);
    EXPECT_EQ(pends[1], 5);
    EXPECT_EQ(pends[2], 10);
    const auto* ids = reinterpret_cast<const uint32_t*>(*memo.vertexIDs);
    // Slot 0 holds the highest ID, 8. The repeated closing points at 5 and 10 carry the IDs of the
    // first points of their contours, 1 and 5.
    const uint32_t want[] = {8, 1, 2, 3, 4, 1, 5, 6, 7, 8, 5};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(ids[i], want[i]) << i;
    FreeElemMemo(&memo);
    EXPECT_EQ(memo.coords, nullptr);
}

TEST(PolyBool, MemoRewrittenKeepsTheRestOfTheMemo)
{
    // Writing a polygon into a memo that already holds one replaces the four polygon
    // handles only: the element's parameters and ID text stay.
    API_ElementMemo memo{};
    ASSERT_TRUE(Rect(0, 0, 1, 1).ToMemo(&memo, nullptr, true));
    API_AddParType* paramsSentinel = nullptr;
    // The address of a local serves as a recognisable handle: any write to it shows in the
    // comparison below. It is not host memory and must never be disposed.
    memo.params = &paramsSentinel;
    memo.elemInfoString = new GS::UniString(u"W-1");
    API_Polygon c{};
    ASSERT_TRUE(Rect(0, 0, 2, 3).ToMemo(&memo, &c, false));
    EXPECT_EQ(memo.params, &paramsSentinel);
    ASSERT_NE(memo.elemInfoString, nullptr);
    EXPECT_EQ(memo.elemInfoString->ToCP1252(), "W-1");
    EXPECT_EQ(c.nCoords, 5);
    // Slot 0 is unused, so slot 3 is the third corner, (2, 3).
    EXPECT_EQ(reinterpret_cast<const API_Coord*>(*memo.coords)[3].y, 3.0);
    // The string and the fake handle belong to the test. Both are taken back before FreeElemMemo,
    // which must not meet a deleted string or a stack address.
    delete memo.elemInfoString;
    memo.elemInfoString = nullptr;
    memo.params = nullptr;
    FreeElemMemo(&memo);
}

// Over a chord of length 1 an angle of 1e-6 would mean a radius of about 1e6, so the edge is read
// as straight and no vertex may keep the arc flag.
TEST(PolyBool, MemoArcOfNoAngleIsAStraightEdge)
{
    API_ElementMemo memo{};
    // Five slots for a triangle: the unused slot 0, three corners and the first corner again.
    // Clearing also leaves pends[0] at the 0 it needs.
    memo.coords = BMAllocateHandle(sizeof(API_Coord) * 5, ALLOCATE_CLEAR, 0);
    memo.pends = BMAllocateHandle(sizeof(int32_t) * 2, ALLOCATE_CLEAR, 0);
    memo.parcs = BMAllocateHandle(sizeof(API_PolyArc), ALLOCATE_CLEAR, 0);
    auto* c = reinterpret_cast<API_Coord*>(*memo.coords);
    c[1] = {5, 5};
    c[2] = {6, 5};
    c[3] = {6, 6};
    c[4] = {5, 5};
    reinterpret_cast<int32_t*>(*memo.pends)[1] = 4;
    *reinterpret_cast<API_PolyArc*>(*memo.parcs) = {1, 2, 1e-6};
    PolyShape p;
    API_Element elem;
    std::memset(&elem, 0, sizeof(elem));
    ASSERT_TRUE(p.SetFromElement(elem, false, false, &memo));
    EXPECT_NEAR(Area(p), 0.5, 1e-9);
    for (const PolyVertex& v : p.vertices)
        EXPECT_FALSE(v.flags & PV_ARC);
    FreeElemMemo(&memo);
}

TEST(PolyBool, ColumnAndBeamFootprints)
{
    PolyShape c;
    // At rotation 0 the second size, 0.4, runs along x and the first, 0.2, along y.
    ASSERT_TRUE(c.SetColumnFootprint({1, 1}, 0, 0.2, 0.4, false));
    EXPECT_NEAR(Area(c), 0.08, 1e-12);
    EXPECT_NEAR(c.Box().xMax - c.Box().xMin, 0.4, 1e-12);
    // For a round column the size is the diameter: radius 0.15, area pi * 0.0225.
    ASSERT_TRUE(c.SetColumnFootprint({1, 1}, 0, 0.3, 0.3, true));
    ASSERT_EQ(c.vertices.size(), 3u);  // two half-circle arcs and the end marker
    EXPECT_NEAR(Area(c), kPi * 0.0225, 1e-9);
    PolyShape b;
    // The offset moves the centre line to y = 0.05, and half the width on either side gives -0.05
    // to 0.15.
    ASSERT_TRUE(b.SetBeamFootprint({0, 0}, {2, 0}, 0.2, 0.05));
    EXPECT_NEAR(b.Box().yMax, 0.15, 1e-12);
    EXPECT_NEAR(b.Box().yMin, -0.05, 1e-12);
}

TEST(PolyBool, ElementFootprintsFromRecords)
{
    struct Case {
        const char* name;
        API_ElemTypeID type;
        bool ok;
        double area, xMin, yMin, xMax, yMax;
    };
    // Column at (1,1): core 0.2 x 0.4, veneer 0.05 -> 0.3 across, 0.5 along its rotation.
    // Beam (0,0)-(2,0), width 0.2, offset 0.05.
    const Case cases[] = {
        {"column", API_ColumnID, true, 0.15, 0.75, 0.85, 1.25, 1.15},
        {"beam", API_BeamID, true, 0.4, 0, -0.05, 2, 0.15},
        {"wall", API_WallID, false, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        API_Element e;
        // Zeroing matters beyond the fields set below: rotation 0 and a rectangular column both
        // come from it.
        std::memset(&e, 0, sizeof(e));
        // The type ID decides which part of the record is read, so it has to agree with the part
        // filled in below. A wall is refused.
        e.header.typeID = k.type;
        if (k.type == API_ColumnID) {
            e.column.origoPos = {1, 1};
            e.column.coreWidth = 0.2;
            e.column.coreDepth = 0.4;
            e.column.veneerThickness = 0.05;
        } else if (k.type == API_BeamID) {
            e.beam.begC = {0, 0};
            e.beam.endC = {2, 0};
            e.beam.width = 0.2;
            e.beam.offset = 0.05;
        }
        PolyShape p;
        ASSERT_EQ(p.SetElementFootprint(e), k.ok) << k.name;
        if (!k.ok)
            continue;
        EXPECT_NEAR(Area(p), k.area, 1e-12) << k.name;
        EXPECT_NEAR(p.Box().xMin, k.xMin, 1e-12) << k.name;
        EXPECT_NEAR(p.Box().yMin, k.yMin, 1e-12) << k.name;
        EXPECT_NEAR(p.Box().xMax, k.xMax, 1e-12) << k.name;
        EXPECT_NEAR(p.Box().yMax, k.yMax, 1e-12) << k.name;
    }
}

TEST(PolyBool, RotatedAndRoundColumnFootprints)
{
    API_Element e;
    std::memset(&e, 0, sizeof(e));
    e.header.typeID = API_ColumnID;
    e.column.coreWidth = 0.2;
    e.column.coreDepth = 0.4;
    e.column.axisRotationAngle = kPi / 2;
    PolyShape p;
    ASSERT_TRUE(p.SetElementFootprint(e));
    EXPECT_NEAR(p.Box().yMax - p.Box().yMin, 0.4, 1e-12);  // depth runs along the rotation
    EXPECT_NEAR(p.Box().xMax - p.Box().xMin, 0.2, 1e-12);
    // Width and rotation stay set but no longer shape the area: a diameter of 0.4 gives pi *
    // 0.2^2.
    e.column.circleBased = true;
    ASSERT_TRUE(p.SetElementFootprint(e));
    ASSERT_EQ(p.vertices.size(), 3u);  // two half-circle arcs and the end marker
    EXPECT_NEAR(Area(p), kPi * 0.04, 1e-9);  // the depth is the diameter
}

TEST(PolyBool, OffsetsThroughTheEngine)
{
    PolyShape p = Rect(0, 0, 2, 2);
    PolyShapePtrList l;
    uint16_t st = 0;
    // Contour 1 is the outline. Moving all four sides out by 0.5 turns 2 x 2 into 3 x 3.
    ASSERT_TRUE(p.ResizeContour(1, 0.5, l, &st));
    ASSERT_EQ(l.Size(), 1u);
    EXPECT_NEAR(ListArea(l), 9, 1e-9);
    // The result goes to the list and p keeps its shape: an area of 6 is 3 x 2, where a p already
    // grown to 3 x 3 would give 12.
    ASSERT_TRUE(p.OffsetEdge(1, 1, l));  // the right edge (second edge) moves out by 1
    EXPECT_NEAR(ListArea(l), 6, 1e-9);
    EXPECT_NEAR(l.Front()->Box().xMax, 3, 1e-9);
}

// The result's area and the radii of its arcs, each radius once, in ascending order. (The
// engine hands back an arc in pieces of less than a half circle, so arcs are not counted.)
void ExpectAreaAndArcs(const PolyShapePtrList& l, double area, const std::vector<double>& radii)
{
    EXPECT_NEAR(ListArea(l), area, 1e-6);
    std::vector<double> got;
    for (const PolyShape* p : l.items)
        for (const PolyVertex& v : p->vertices)
            if (v.flags & PV_ARC)
                got.push_back(v.r);
    // std::unique drops equal neighbours only, so the radii must be sorted first. Equality is
    // within 1e-9, as pieces of one arc may differ by rounding.
    std::sort(got.begin(), got.end());
    got.erase(std::unique(got.begin(), got.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }),
              got.end());
    // Stops here on a mismatch, so the loop below never indexes past the end of radii.
    ASSERT_EQ(got.size(), radii.size());
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], radii[k], 1e-9);
}

TEST(PolyBool, ResizedContoursKeepTheirArcs)
{
    // The offset of an arc is an arc about the same centre; one whose radius reaches zero
    // is dropped and its neighbours meet.
    const PolyShape disc = Disc(0, 0, 1), rounded = RoundedRect(0, 0, 4, 2, 0.2), holed = SquareWithRoundHole(2, 2, 2, 1);
    struct Row {
        const char* name;
        const PolyShape& poly;
        // Counted from 1: the outline, then the holes. A positive distance adds material, so it
        // grows the outline but shrinks a hole, here from radius 1 to 0.5.
        int contour;
        double distance;
        size_t count;
        // A rounded rectangle is its full rectangle less (4 - pi) * r^2 for the four corners.
        // Grown by 0.1, 4 x 2 with r = 0.2 becomes 4.2 x 2.2 with r = 0.3.
        double area;
        std::vector<double> radii;
    } rows[] = {
        {"disc grown", disc, 1, 0.5, 1, kPi * 2.25, {1.5}},
        {"disc shrunk", disc, 1, -0.25, 1, kPi * 0.5625, {0.75}},
        {"disc shrunk to nothing", disc, 1, -1.2, 0, 0, {}},
        {"rounded rectangle grown", rounded, 1, 0.1, 1, 4.2 * 2.2 - (4 - kPi) * 0.09, {0.3}},
        {"rounded rectangle shrunk", rounded, 1, -0.1, 1, 3.8 * 1.8 - (4 - kPi) * 0.01, {0.1}},
        {"rounded rectangle shrunk past its corners", rounded, 1, -0.3, 1, 3.4 * 1.4, {}},
        {"round hole shrunk by growing the polygon", holed, 2, 0.5, 1, 16 - kPi * 0.25, {0.5}},
        {"outer contour grown, round hole kept", holed, 1, 0.5, 1, 25 - kPi, {1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShapePtrList l;
        uint16_t st = 0;
        // Shrinking a disc to nothing is also a success: true, status 0 and an empty list.
        ASSERT_TRUE(r.poly.ResizeContour(r.contour, r.distance, l, &st));
        EXPECT_EQ(st, 0);
        ASSERT_EQ(l.Size(), r.count);
        if (r.count == 0)
            continue;
        ExpectAreaAndArcs(l, r.area, r.radii);
    }
}

TEST(PolyBool, OffsetEdgeKeepsArcs)
{
    // A 2 x 2 square with a half-disc bump of radius 0.5 on its right side, one arc vertex.
    PolyShape bump;
    bump.AddVertex(0, 0);
    bump.AddVertex(2, 0);
    bump.AddArcVertex(2, 0.5, 2, 1, 0.5, -0.5 * kPi, 0.5 * kPi, false);
    bump.AddVertex(2, 1.5);
    bump.AddVertex(2, 2);
    bump.AddVertex(0, 2);
    ASSERT_TRUE(bump.Finish());
    const PolyShape rounded = RoundedRect(0, 0, 4, 2, 0.2);
    struct Row {
        const char* name;
        const PolyShape& poly;
        // Counted from 0 by the vertex an edge begins at, so on the bump 1 is the stretch below
        // the arc, 2 the arc and 5 the left side.
        int edge;
        double distance;
        // When edge 1 moves right by 0.3 it meets the circle at (2.3, 0.6), as 0.3, 0.4 and 0.5
        // form a right triangle. The area is the square, the 0.3 x 0.6 strip and the half disc,
        // less their overlap: the half cap below y = 0.6, or 0.125 * acos(0.8) - 0.06.
        double area;
        std::vector<double> radii;
    } rows[] = {
        // The bump's radius grows; the straight neighbours slide along x = 2 to meet it.
        {"the arc moves out", bump, 2, 0.1, 4 + kPi * 0.36 / 2, {0.6}},
        {"the arc moves in", bump, 2, -0.2, 4 + kPi * 0.09 / 2, {0.3}},
        // The bottom edge moves down: the corner circles cannot reach it, so steps join them.
        {"a straight edge between arcs moves out", rounded, 0, 0.1, 8 - (4 - kPi) * 0.04 + 3.6 * 0.1,
         {0.2}},
        // The edge below the bump moves right; the bump keeps its circle and is met there.
        {"a straight neighbour of the arc moves out", bump, 1, 0.3,
         4 + 0.18 + kPi / 8 - (-0.06 + 0.125 * (kPi / 2 - std::asin(0.8))), {0.5}},
        {"a straight edge away from the arc", bump, 5, 0.5, 5 + kPi / 8, {0.5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Works on a copy, so later rows start from the same polygon.
        PolyShape p = r.poly;
        PolyShapePtrList l;
        ASSERT_TRUE(p.OffsetEdge(r.edge, r.distance, l));
        ASSERT_EQ(l.Size(), 1u);
        ExpectAreaAndArcs(l, r.area, r.radii);
    }
}

TEST(PolyEdges, ForEachEdgeAndSegments)
{
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddArcVertex(2, 0, 2, 1, 1, 1.5 * kPi, 0.5 * kPi, false);
    p.AddVertex(2, 2);
    p.AddVertex(0, 2);
    p.CloseContour();
    p.AddVertex(0.5, 0.5);
    p.AddVertex(0.5, 1.5);
    p.AddVertex(1.5, 1.5);
    p.AddVertex(1.5, 0.5);
    ASSERT_TRUE(p.Finish());
    struct Seen {
        int lines = 0, arcs = 0, holeEdges = 0;
    } seen;
    // The lambda captures nothing, so the counters travel through the user pointer. Returning 0
    // lets the walk go on to the next edge.
    p.ForEachEdge(&seen, [](PolyEdgeContext* c) {
        auto* s = static_cast<Seen*>(c->user);
        if (c->elem.header.typeID == API_ArcID) {
            ++s->arcs;
            EXPECT_EQ(c->elem.arc.ratio, 1.0);
        } else {
            ++s->lines;
        }
        // Contours count from 0 here, so 1 is the first hole, unlike the count from 1 in
        // ResizeContour.
        if (c->contour == 1)
            ++s->holeEdges;
        return 0;
    }, false);
    // Three straight edges on the outline and four on the hole; the fourth outline edge is the
    // arc.
    EXPECT_EQ(seen.lines, 7);
    EXPECT_EQ(seen.arcs, 1);
    EXPECT_EQ(seen.holeEdges, 4);
    std::vector<Segment2D> segs;
    std::vector<int> contours;
    EXPECT_EQ(p.GetEdgeSegments(segs, true, true, &contours), 8);
    EXPECT_EQ(contours.back(), 1);
    EXPECT_EQ(p.GetEdgeSegments(segs, false, true), 4);
    // A point in the material is at distance 0 unless the last argument asks for the boundary, as
    // below, where the left side and the hole are both 0.25 away.
    EXPECT_EQ(p.DistanceToPoint({0.25, 1}, false), 0.0);
    EXPECT_NEAR(p.DistanceToPoint({1, 1}, false), 0.5, 1e-12);  // in the hole
    EXPECT_NEAR(p.DistanceToPoint({-1, 1}, false), 1, 1e-12);
    EXPECT_NEAR(p.DistanceToPoint({0.25, 1}, true), 0.25, 1e-12);
}

TEST(PolyEdges, DistanceToPoint)
{
    // A strip leaning by 2e-5 over 10: its long edges are steep but not vertical.
    PolyShape strip;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.00002, 10.0}, {0.00002, 10.0}})
        strip.AddVertex(x, y);
    ASSERT_TRUE(strip.Finish());
    const PolyShape disc = Disc(0, 0, 1), rounded = RoundedRect(0, 0, 4, 2, 0.5), holed = SquareWithRoundHole(2, 2, 2, 1);
    struct Row {
        const char* name;
        const PolyShape& poly;
        Point2D p;
        // When true, a point inside is measured to the nearest edge instead of giving 0.
        bool boundaryOnly;
        double want;
    } rows[] = {
        {"beside a steep edge", strip, {-1, 9}, false, 1 + 1.8e-5},
        {"beside a steep edge, near its start", strip, {2, 1}, false, 1 - 2e-6},
        {"inside, to the nearest steep edge", strip, {0.25, 5}, true, 0.25 - 1e-5},
        // Arcs are measured as arcs.
        {"above the disc", disc, {0, 2}, false, 1},
        {"diagonally off the disc", disc, {3, 4}, false, 4},
        {"inside the disc, to its arc", disc, {0, 0.5}, true, 0.5},
        {"off a rounded corner", rounded, {-1, -1}, false, std::sqrt(2.0) * 1.5 - 0.5},
        {"beside a straight side", rounded, {2, -0.25}, false, 0.25},
        {"in the round hole", holed, {2, 2.5}, false, 0.5},
        {"between the hole and the outline", holed, {0.5, 2}, true, 0.5},
    };
    // The tolerance of 1e-7 is finer than the smallest lean tested, 2e-6 at y = 1, so measuring a
    // steep edge as if it were vertical fails.
    for (const Row& r : rows)
        EXPECT_NEAR(r.poly.DistanceToPoint(r.p, r.boundaryOnly), r.want, 1e-7) << r.name;
}

TEST(PolyLists, SortAndBounds)
{
    PolyShapePtrList l;
    // The list takes over the new polygons; the test deletes none of them.
    l.Append(new PolyShape(Rect(2, 0, 3, 1)));
    l.Append(new PolyShape(Rect(0, 5, 1, 6)));
    l.Append(new PolyShape(Rect(0, 1, 1, 2)));
    l.Append(new PolyShape(Rect(0.000001, 1, 1, 2)));
    // Orders by the box's xMin, then by yMin: the three boxes at x = 0 come first with yMin 1, 1
    // and 5, and the box at x = 2 comes last despite its yMin of 0.
    l.SortByBox();
    std::vector<double> ymins;
    for (PolyShape* p : l.items)
        ymins.push_back(p->Box().yMin);
    EXPECT_EQ(ymins, (std::vector<double>{1, 1, 5, 0}));
    EXPECT_EQ(l.items.front()->Box().xMin, 0.0);  // equal within GeomEps: input order kept
    PolyShapeList v;
    Box2DData b;
    // An empty list gives a box of zeros rather than leaving b unset.
    v.GetBounds(b);
    EXPECT_EQ(b.xMin, 0);
    EXPECT_EQ(b.xMax, 0);
    v.items.push_back(Rect(0, 0, 1, 1));
    v.items.push_back(Rect(3, -1, 4, 0));
    v.GetBounds(b);
    EXPECT_EQ(b.yMin, -1);
    EXPECT_EQ(b.xMax, 4);
    EXPECT_TRUE(v.ContainsPoint(3.5, -0.5, false));
    double a = 0, s = 0;
    EXPECT_TRUE(v.GetAreas(a, s));
    EXPECT_NEAR(a, 2, 1e-12);
}

}  // namespace
