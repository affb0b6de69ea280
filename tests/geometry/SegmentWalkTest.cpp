/*
 * Exercises how a polygon's outline divides a straight segment, together with cuts of polygons and
 * operations on lists of them. Walk turns the callbacks of WalkSegment into a short string, so a
 * table row can state the order of start, crossings and end with the inside state at each. The
 * same rows then go through SegmentInsideLength, which ties the walk to a measured length.
 * Clipping, chords and clearance are checked on straight outlines and on outlines with arcs. The
 * cut and list tests mostly compare areas and piece counts worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RoundShapes.h"
#include "geometry/PolyShape.h"

namespace {

PolyShape WalkRect(double x1, double y1, double x2, double y2)
{
    PolyShape p;
    EXPECT_TRUE(p.SetRect(x1, y1, x2, y2));
    return p;
}

// GetArea has two outputs; the second one is not needed here and is dropped.
double WalkArea(const PolyShape& p)
{
    double a = 0, s = 0;
    EXPECT_TRUE(p.GetArea(a, s));
    return a;
}

// The walk as text: S/X/E for start, crossing, end, then 1 inside or 0 outside.
std::string Walk(const PolyShape& p, Point2D a, Point2D b, bool boundaryCounts)
{
    std::string out;
    // The callback has no captures, so the string travels through the user pointer. The digit at a
    // crossing is the state after it: X1 enters the polygon and X0 leaves it. The kind indexes the
    // literal, which makes 0 a start, 1 a crossing and 2 an end.
    p.WalkSegment(a, b, &out, [](void* u, const Point2D&, bool inside, int kind) {
        auto* s = static_cast<std::string*>(u);
        if (!s->empty())
            *s += ' ';
        *s += "SXE"[kind];
        *s += inside ? '1' : '0';
        // Zero lets the walk go on; HoleAndCallbackStop shows a nonzero value ending it.
        return 0;
    }, boundaryCounts);
    return out;
}

TEST(SegmentWalk, Table)
{
    const PolyShape sq = WalkRect(0, 0, 2, 2);
    struct Row {
        const char* name;
        Point2D a, b;
        bool boundaryCounts;
        const char* want;
        // Length of the part inside. From (-1, 1) to (3, 1) the square covers x = 0 to 2, which
        // gives 2. The line that only touches the corner (0, 2) gives 0 whatever boundaryCounts
        // says, while along the bottom edge that flag decides between 2 and 0.
        double insideLength;
    } rows[] = {
        {"through from outside to outside", {-1, 1}, {3, 1}, false, "S0 X1 X0 E0", 2},
        {"wholly inside", {0.5, 0.5}, {1.5, 1.5}, false, "S1 E1", std::sqrt(2.0)},
        {"wholly outside", {5, 5}, {6, 6}, false, "S0 E0", 0},
        {"touching a convex corner", {-1, 1}, {1, 3}, false, "S0 E0", 0},
        {"touching a corner, boundary counting", {-1, 1}, {1, 3}, true, "S0 E0", 0},
        {"along an edge, boundary counting", {-1, 0}, {3, 0}, true, "S0 X1 X0 E0", 2},
        {"along an edge, boundary not counting", {-1, 0}, {3, 0}, false, "S0 E0", 0},
        {"starting on the boundary, running in", {0, 1}, {1, 1}, false, "S1 E1", 1},
        {"ending on the boundary from inside", {1, 1}, {2, 1}, false, "S1 E1", 1},
        {"through a vertex diagonally", {-1, -1}, {3, 3}, false, "S0 X1 X0 E0", std::sqrt(8.0)},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Walk(sq, r.a, r.b, r.boundaryCounts), r.want) << r.name;
        bool touched = false;
        // Preset to -1 so that a row expecting 0 passes only if the call really writes the length.
        double len = -1;
        sq.SegmentInsideLength(0, r.a, r.b, r.boundaryCounts, &touched, &len);
        EXPECT_NEAR(len, r.insideLength, 1e-9) << r.name;
    }
    bool touched = false;
    double len = 0;
    // The result is true for a segment that crosses the outline and false for one wholly inside or
    // wholly outside. The touched flag tells those last two apart, so a caller needs both values.
    EXPECT_TRUE(sq.SegmentInsideLength(0, {-1, 1}, {3, 1}, false, &touched, &len));
    EXPECT_TRUE(touched);
    EXPECT_FALSE(sq.SegmentInsideLength(0, {0.5, 1}, {1.5, 1}, false, &touched, &len));
    EXPECT_TRUE(touched);
    EXPECT_FALSE(sq.SegmentInsideLength(0, {5, 1}, {6, 1}, false, &touched, &len));
    EXPECT_FALSE(touched);
    // The first argument lengthens the segment before it is measured: with 1.0 the end moves from
    // x = 0.5 to 1.5, and the part from the edge at 0 is 1.5 long instead of 0.5.
    EXPECT_TRUE(sq.SegmentInsideLength(1.0, {-0.5, 1}, {0.5, 1}, false, &touched, &len));  // extended
    EXPECT_NEAR(len, 1.5, 1e-9);
}

TEST(SegmentWalk, HoleAndCallbackStop)
{
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddVertex(4, 0);
    p.AddVertex(4, 4);
    p.AddVertex(0, 4);
    p.CloseContour();
    // The hole runs clockwise, against the counterclockwise outer contour. CloseContour has to
    // come before its first vertex, or the eight points would form one contour; Finish follows the
    // last one.
    p.AddVertex(1, 1);
    p.AddVertex(1, 3);
    p.AddVertex(3, 3);
    p.AddVertex(3, 1);
    ASSERT_TRUE(p.Finish());
    EXPECT_EQ(Walk(p, {-1, 2}, {5, 2}, false), "S0 X1 X0 X1 X0 E0");
    int calls = 0;
    // The second call, at the first crossing, returns 42. WalkSegment hands that value back at
    // once, so the remaining crossings and the end are not reported and the counter stays at 2.
    EXPECT_EQ(p.WalkSegment({-1, 2}, {5, 2}, &calls, [](void* u, const Point2D&, bool, int) {
        return ++*static_cast<int*>(u) == 2 ? 42 : 0;
    }, false), 42);
    EXPECT_EQ(calls, 2);

    // The chord from a start in the hole: the nearest piece ahead.
    Point2D a{2, 2}, b{3.8, 2};
    // The start jumps over the rest of the hole to its edge at x = 3, and the end given at 3.8
    // moves out to the outer edge at 4.
    ASSERT_TRUE(p.GetChordAlongLine(a, b, true, true));
    EXPECT_NEAR(a.x, 3, 1e-9);
    EXPECT_NEAR(b.x, 4, 1e-9);
}

TEST(SegmentWalk, ChordAndClip)
{
    const PolyShape sq = WalkRect(0, 0, 2, 2);
    Point2D a{0.5, 1}, b{1, 1};
    // The two points only give the line; both are overwritten with the ends of the chord, here
    // moved outwards from 0.5 and 1 to 0 and 2.
    ASSERT_TRUE(sq.GetChordAlongLine(a, b, true, false));
    EXPECT_NEAR(a.x, 0, 1e-9);
    EXPECT_NEAR(b.x, 2, 1e-9);
    std::vector<Segment2D> segs;
    EXPECT_EQ(sq.ClipSegment({-1, 1}, {3, 1}, segs, false, false, true, 0), 1);
    EXPECT_NEAR(segs[0].x1, 0, 1e-9);
    EXPECT_NEAR(segs[0].x2, 2, 1e-9);
    // With the fourth argument true the segment stands for its whole line, so the piece from 0.5
    // to 1 grows to the full width.
    EXPECT_EQ(sq.ClipSegment({0.5, 1}, {1, 1}, segs, true, false, true, 0), 1);
    EXPECT_NEAR(segs[0].x1, 0, 1e-9);
    EXPECT_NEAR(segs[0].x2, 2, 1e-9);
    // The minimum is compared with the clipped piece, which runs from 0 to 0.5, and not with the
    // segment's own length of 1.5.
    EXPECT_EQ(sq.ClipSegment({-1, 1}, {0.5, 1}, segs, false, false, true, 1.0), 0);  // shorter than the minimum
    EXPECT_EQ(sq.ClipSegment({1, 1}, {1, 1}, segs, true, false, true, 0), 0);  // no line
}

// Round outlines: a disc of radius 1 stored as two half arcs, a 4 x 2 rectangle with
// corners rounded by 0.5, and a 4 x 4 square with a round hole of radius 1 in its middle.
PolyShape Disc() { return woxtest::Disc(0, 0, 1); }
PolyShape RoundedRect() { return woxtest::RoundedRect(0, 0, 4, 2, 0.5); }
// The arguments are the centre, half the side and the radius: the square reaches from 0 to 4 and
// the hole from 1 to 3.
PolyShape RoundHole() { return woxtest::SquareWithRoundHole(2, 2, 2, 1); }

TEST(SegmentWalk, ArcsAreWalkedAsArcs)
{
    const PolyShape disc = Disc(), rounded = RoundedRect(), holed = RoundHole();
    const double r3 = std::sqrt(3.0);
    struct Row {
        const char* name;
        // A reference, so the shapes must outlive the table; they are locals declared before it.
        const PolyShape& poly;
        Point2D a, b;
        bool boundaryCounts;
        const char* want;
        // Worked from the circle equation. At x = 0.5 the disc's half chord is sqrt(1 - 0.25), so
        // the chord is sqrt(3). At y = 0.1 the line is 0.4 below the corner centres at 0.5, so
        // each arc is met 0.3 to the side of its centre, at x = 0.2 and 3.8, which gives 3.6.
        double insideLength;
    } rows[] = {
        {"disc, across both arcs", disc, {0, -2}, {0, 2}, false, "S0 X1 X0 E0", 2},
        {"disc, through the arcs' ends", disc, {-2, 0}, {2, 0}, false, "S0 X1 X0 E0", 2},
        {"disc, off its centre", disc, {0.5, -2}, {0.5, 2}, false, "S0 X1 X0 E0", r3},
        {"disc, from inside out", disc, {0, 0}, {0, 2}, false, "S1 X0 E0", 1},
        {"disc, touching its top", disc, {-2, 1}, {2, 1}, false, "S0 E0", 0},
        {"disc, touching its top, boundary counting", disc, {-2, 1}, {2, 1}, true, "S0 E0", 0},
        {"disc, wholly inside", disc, {-0.5, 0.1}, {0.5, 0.1}, false, "S1 E1", 1},
        {"rounded corners, low across", rounded, {-1, 0.1}, {5, 0.1}, false, "S0 X1 X0 E0", 3.6},
        {"rounded corners, up near the side", rounded, {0.2, -1}, {0.2, 3}, false, "S0 X1 X0 E0", 1.8},
        {"rounded corners, along a straight side", rounded, {-1, 0}, {5, 0}, true, "S0 X1 X0 E0", 3},
        {"round hole, across it", holed, {-1, 2}, {5, 2}, false, "S0 X1 X0 X1 X0 E0", 2},
        {"round hole, starting in it", holed, {2, 2}, {2, 5}, false, "S0 X1 X0 E0", 1},
        {"round hole, passing beside it", holed, {-1, 3.5}, {5, 3.5}, false, "S0 X1 X0 E0", 4},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Walk(r.poly, r.a, r.b, r.boundaryCounts), r.want) << r.name;
        double len = -1;
        r.poly.SegmentInsideLength(0, r.a, r.b, r.boundaryCounts, nullptr, &len);
        EXPECT_NEAR(len, r.insideLength, 1e-9) << r.name;
    }
}

TEST(SegmentWalk, ClipsAndChordsWithArcs)
{
    const PolyShape disc = Disc(), rounded = RoundedRect(), holed = RoundHole();
    const double r3 = std::sqrt(3.0);
    std::vector<Segment2D> segs;
    ASSERT_EQ(disc.ClipSegment({0.5, -2}, {0.5, 2}, segs, false, false, true, 0), 1);
    EXPECT_NEAR(segs[0].y1, -r3 / 2, 1e-9);
    EXPECT_NEAR(segs[0].y2, r3 / 2, 1e-9);
    // Extended to the outermost arcs the line meets.
    ASSERT_EQ(disc.ClipSegment({0.5, -0.1}, {0.5, 0.1}, segs, true, false, true, 0), 1);
    EXPECT_NEAR(segs[0].y2 - segs[0].y1, r3, 1e-9);
    // Each call replaces the contents of segs: the first entry is now the rounded rectangle's
    // piece and no longer the disc's.
    ASSERT_EQ(rounded.ClipSegment({-1, 1.9}, {5, 1.9}, segs, false, false, true, 0), 1);
    EXPECT_NEAR(segs[0].x1, 0.2, 1e-9);
    EXPECT_NEAR(segs[0].x2, 3.8, 1e-9);
    // The line passes 0.5 above the hole's centre, so the hole takes sqrt(3) / 2 to either side of
    // x = 2 and two pieces remain, in order along the segment.
    ASSERT_EQ(holed.ClipSegment({-1, 2.5}, {5, 2.5}, segs, false, false, true, 0), 2);
    EXPECT_NEAR(segs[0].x2, 2 - r3 / 2, 1e-9);
    EXPECT_NEAR(segs[1].x1, 2 + r3 / 2, 1e-9);

    struct Chord {
        const char* name;
        const PolyShape& poly;
        Point2D a, b;
        bool nearest;
        // At y = 0.25 the line is 0.25 below the corner centres, so each arc is met sqrt(0.25 -
        // 0.0625) = sqrt(0.1875) beyond its centre, at about x = 0.067 and 3.933.
        Point2D wantA, wantB;
    } chords[] = {
        {"disc along x = 0", disc, {0, -0.5}, {0, 0.5}, false, {0, -1}, {0, 1}},
        {"disc along a diagonal", disc, {0, 0}, {0.1, 0.1}, false, {-std::sqrt(0.5), -std::sqrt(0.5)},
         {std::sqrt(0.5), std::sqrt(0.5)}},
        // Along y = 0.25 the corner arcs reach beyond the vertices' extent.
        {"rounded rectangle low along its length", rounded, {1, 0.25}, {2, 0.25}, false,
         {0.5 - std::sqrt(0.1875), 0.25}, {3.5 + std::sqrt(0.1875), 0.25}},
        {"round hole, the piece ahead of a start in it", holed, {2, 2}, {3.5, 2}, true, {3, 2}, {4, 2}},
    };
    for (const Chord& c : chords) {
        // Copied because the call overwrites its end points and the row is const.
        Point2D a = c.a, b = c.b;
        ASSERT_TRUE(c.poly.GetChordAlongLine(a, b, true, c.nearest)) << c.name;
        EXPECT_NEAR(a.x, c.wantA.x, 1e-9) << c.name;
        EXPECT_NEAR(a.y, c.wantA.y, 1e-9) << c.name;
        EXPECT_NEAR(b.x, c.wantB.x, 1e-9) << c.name;
        EXPECT_NEAR(b.y, c.wantB.y, 1e-9) << c.name;
    }
}

TEST(SegmentWalk, ClearanceFromRoundOutlines)
{
    // The arcs count with the booleans' chords, within a tenth of a millimetre.
    const PolyShape disc = Disc(), holed = RoundHole();
    Line2D l;
    l.SetXY(-0.9, 0, 0.9, 0);
    // The disc ends at x = -1 and 1 on this line, so a clearance of 0.2 pulls the ends from 0.9
    // back to 0.8.
    ASSERT_TRUE(disc.KeepLineClearance(l, 0.2, false, 1));
    EXPECT_NEAR(l.P1.x, -0.8, 2e-4);
    EXPECT_NEAR(l.P2.x, 0.8, 2e-4);
    // A line across the square stops short of the hole's edge.
    l.SetXY(0.2, 2, 0.95, 2);
    // Only the end near the hole moves: the hole's edge is at x = 1, so 0.95 becomes 0.9, while
    // the start is already 0.2 away from the left side.
    ASSERT_TRUE(holed.KeepLineClearance(l, 0.1, false, 1));
    EXPECT_NEAR(l.P1.x, 0.2, 1e-9);
    EXPECT_NEAR(l.P2.x, 0.9, 2e-4);
}

TEST(SegmentWalk, Clearance)
{
    const PolyShape sq = WalkRect(0, 0, 10, 2);
    Line2D l;
    l.SetXY(5, 1, 9, 1);
    EXPECT_TRUE(sq.ClearanceStep(l, 0.5, false));  // already 1 away from every edge
    EXPECT_NEAR(l.P1.x, 5, 1e-12);
    l.SetXY(0.2, 1, 9.9, 1);
    // Both ends are too close to the short sides: 0.2 moves to 0.5 and 9.9 to 9.5. At y = 1 the
    // long sides are 1 away and ask for nothing.
    ASSERT_TRUE(sq.KeepLineClearance(l, 0.5, false, 1));
    EXPECT_NEAR(l.P1.x, 0.5, 1e-6);
    EXPECT_NEAR(l.P2.x, 9.5, 1e-6);
    Line2D untouched = l;
    // With a last argument of 0 the call returns true, although a clearance of 5 cannot be had in
    // a rectangle 2 high.
    EXPECT_TRUE(sq.KeepLineClearance(untouched, 5, false, 0));
}

TEST(SegmentWalk, SweepFree)
{
    const PolyShape sq = WalkRect(0, 0, 10, 10);
    std::vector<Segment2D> segs = {{1, 1, 3, 1}, {1, 5, 3, 5}};
    // The index picks the segment that is swept and the next two numbers give the direction.
    // Upwards from y = 1 it runs into the one at y = 5; downwards there is no other segment, and
    // the outline's edge at y = 0 does not count against it.
    EXPECT_FALSE(sq.IsSweepFree(segs, 0, 0, 1, 0.5, nullptr));  // sweeping up meets the second
    EXPECT_TRUE(sq.IsSweepFree(segs, 0, 0, -1, 0.5, nullptr));
    EXPECT_FALSE(sq.IsSweepFree(segs, 0, 1, 0, 0.5, nullptr));   // along itself
    // The list has two segments, so index 5 must throw instead of reading past the end.
    EXPECT_THROW(sq.IsSweepFree(segs, 5, 0, 1, 0.5, nullptr), std::out_of_range);
}

TEST(PolyCuts, CutOrExtendToLine)
{
    // A convex polygon reaching beyond the line agrees with CutByLine.
    Line2D l;
    l.SetXY(2, -5, 2, 5);  // left of it is x < 2
    // Two equal rectangles, since both operations change the polygon in place. Each loses its half
    // beyond x = 2 and keeps 2 x 2 = 4.
    PolyShape a = WalkRect(0, 0, 4, 2), b = WalkRect(0, 0, 4, 2);
    ASSERT_TRUE(a.CutOrExtendToLine(l, nullptr));
    ASSERT_TRUE(b.CutByLine(l.P1, l.P2, 0));
    EXPECT_NEAR(WalkArea(a), 4, 1e-9);
    EXPECT_NEAR(WalkArea(b), 4, 1e-9);
    // A rectangle left of the line, its top and bottom edges running towards it, reaches it.
    PolyShape c = WalkRect(0, 0, 1, 2);
    ASSERT_TRUE(c.CutOrExtendToLine(l, nullptr));
    // The right side moves from x = 1 to the line at 2, which doubles the area from 2 to 4.
    EXPECT_NEAR(c.Box().xMax, 2, 1e-9);
    EXPECT_NEAR(WalkArea(c), 4, 1e-9);
}

TEST(PolyCuts, RemoveNarrowParts)
{
    // A square with a 0.1 wide tongue to the right.
    PolyShape p;
    // The first element has to name std::pair: the element type is deduced from it, and the bare
    // braces after it are converted to that type.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {2.0, 0.95}, {4.0, 0.95}, {4.0, 1.05}, {2.0, 1.05},
                        {2.0, 2.0}, {0.0, 2.0}})
        p.AddVertex(x, y);
    ASSERT_TRUE(p.Finish());
    PolyShapePtrList out;
    // The tongue is 0.1 wide, below the limit of 0.2, so it goes as a whole and the 2 x 2 square
    // remains.
    ASSERT_TRUE(p.RemoveNarrowParts(out, 0.2));
    double a = 0, s = 0;
    ASSERT_TRUE(out.GetAreas(a, s));
    EXPECT_NEAR(a, 4, 1e-6);
    EXPECT_LT(out.Front()->Box().xMax, 2 + 1e-6);
    // With nothing to remove the result is false, and the list, which still held the square from
    // the call before, is emptied.
    EXPECT_FALSE(WalkRect(0, 0, 2, 2).RemoveNarrowParts(out, 0.2));
    EXPECT_TRUE(out.Empty());
}

TEST(PolyCuts, ExtendAtBoxSides)
{
    PolyShape p = WalkRect(0, 0, 2, 1);
    PolyShapePtrList strips;
    // One strip for each side of the box. The area is 2 for the rectangle, 2 * 20 for the strips
    // above and below and 2 * 10 for those beside it, 62 in all.
    EXPECT_EQ(p.ExtendAtBoxSides(&strips), 4);
    EXPECT_NEAR(WalkArea(p), 22 * 21 - 4 * 100, 1e-6);  // the box grown by 10 on each side, corners left out
}

TEST(PolyLists, MergeAndSubtract)
{
    PolyShapeList l;
    l.items.push_back(WalkRect(0, 0, 1, 1));
    l.items.push_back(WalkRect(2, 0, 3, 1));
    // The new rectangle overlaps both entries, so all three have to become one shape from x = 0 to
    // 3; merging with just the first match would leave two.
    l.AddMerged(WalkRect(0.5, 0, 2.5, 1));
    ASSERT_EQ(l.Size(), 1u);
    double a = 0, s = 0;
    l.GetAreas(a, s);
    EXPECT_NEAR(a, 3, 1e-9);
    PolyShapeList holes;
    holes.items.push_back(WalkRect(1, -1, 1.5, 2));
    // The hole takes x = 1 to 1.5 over the full height and splits the shape into 0 to 1 and 1.5 to
    // 3.
    l.SubtractList(holes);
    EXPECT_EQ(l.Size(), 2u);
    PolyShapeList other;
    other.items.push_back(WalkRect(0, 0, 0.5, 1));
    other.items.push_back(WalkRect(2.5, 0, 9, 9));
    // Each piece keeps what lies in either shape of the other list: 0 to 0.5 and 2.5 to 3,
    // together 1. The call returns 0 although pieces remain.
    EXPECT_EQ(l.IntersectWithList(other), 0);
    l.GetAreas(a, s);
    EXPECT_NEAR(a, 1, 1e-9);

    PolyShapeList m;
    m.items.push_back(WalkRect(0, 0, 10, 10));
    m.items.push_back(WalkRect(1, 1, 2, 2));
    m.items.push_back(WalkRect(9, 9, 12, 12));
    // The shape across the corner at (10, 10) is joined to the large square in either mode; the
    // flag decides whether a shape lying wholly inside another is absorbed too.
    m.MergeOverlapping(false);
    EXPECT_EQ(m.Size(), 2u);  // the inner one stays separate
    m.MergeOverlapping(true);
    EXPECT_EQ(m.Size(), 1u);
}

}  // namespace
