/*
 * Checks the 2D line and the sorted interval set on small cases worked out by hand. The line tests
 * set a line from two points, then measure, intersect or merge it, with most weight on vertical,
 * steep and zero-length lines, where slopes stop being useful. The interval tests build sets
 * through Add or Set, combine them and compare the resulting list in order. Several tests reuse
 * one object from step to step, so a later expectation depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/IntervalSet.h"
#include "geometry/Line2D.h"

namespace {

// Two equal points make SetXY return false, yet the fields still get usable values: an inverse
// length of 1 instead of a division by zero, and the substitute slope of a vertical line.
TEST(Line2D, DegenerateLineIsReportedButFilled)
{
    Line2D l;
    EXPECT_FALSE(l.SetXY(1, 1, 1, 1));
    EXPECT_EQ(l.invLength, 1.0);
    EXPECT_EQ(l.slope, Line2D::kVerticalSlope);
    EXPECT_TRUE(l.vertical);
}

TEST(Line2D, DownwardVerticalLineHasNegativeSubstituteSlope)
{
    Line2D l;
    EXPECT_TRUE(l.SetXY(0, 0, 0, -1));
    EXPECT_TRUE(l.vertical);
    EXPECT_EQ(l.slope, -Line2D::kVerticalSlope);
    EXPECT_EQ(l.intercept, 0.0);
}

// The foot is the distance along the line from its first point, not a fraction: on the line from
// (0, 0) to (0, 2) it is 1 at half height. Clamping alters the distance but not the foot. For (3,
// 3) beyond (1, 1) the distance is sqrt(8), measured to the end point, while the foot stays
// sqrt(18).
TEST(Line2D, ProjectSignAndFoot)
{
    struct Row {
        const char* name;
        Point2D line1, line2, p;
        bool clamp;
        double dist, foot;
    } rows[] = {
        {"left of a rightward line is negative", {0, 0}, {1, 0}, {0, 1}, false, -1, 0},
        {"right of it is positive", {0, 0}, {1, 0}, {0, -1}, false, 1, 0},
        {"behind the start, clamped", {0, 0}, {1, 0}, {-2, 0}, true, -2, -2},
        {"left of an upward line", {0, 0}, {0, 2}, {-1, 1}, false, -1, 1},
        {"right of a slanted line", {0, 0}, {1, 1}, {1, 0}, false, std::sqrt(0.5), std::sqrt(0.5)},
        {"beyond the end, clamped to P2", {0, 0}, {1, 1}, {3, 3}, true, -std::sqrt(8.0), std::sqrt(18.0)},
        // A steep segment: the foot lies within the segment although its x differs from the
        // start's by less than the tolerance.
        {"steep segment, foot inside, clamped", {0, 0}, {5e-5, 10}, {0.5, 1}, true, 0.5 - 5e-6, 1 + 2.5e-6},
        {"steep segment, beyond the end, clamped to P2", {0, 0}, {5e-5, 10}, {0.5, 12}, true, std::hypot(0.49995, 2.0),
         12 + 2.5e-6},
        {"steep segment, behind the start, clamped to P1", {0, 0}, {5e-5, 10}, {-0.5, -3}, true, -std::hypot(0.5, 3.0),
         -3 - 2.5e-6},
    };
    for (const Row& r : rows) {
        Line2D l;
        l.Set(r.line1, r.line2);
        // A start value that no row expects, so a foot left unwritten shows up.
        double foot = 99;
        EXPECT_NEAR(l.Project(r.p, r.clamp, &foot), r.dist, 1e-8) << r.name;
        EXPECT_NEAR(foot, r.foot, 1e-8) << r.name;
    }
}

TEST(Line2D, DistanceIsProjectWithoutItsSign)
{
    // Exactly the magnitude Project gives, clamped or not, on every kind of line, and 0
    // within the same-point tolerance.
    const Point2D lines[][2] = {
        {{0, 0}, {1, 0}}, {{0, 0}, {0, 2}}, {{0, 2}, {0, 0}}, {{0, 0}, {1, 1}}, {{0, 0}, {5e-5, 10}},
        {{1, 1}, {-3, 0.2}}, {{0.1, 0.3}, {0.1 + 2e-6, 5}}, {{0, 0}, {3, 2e-6}}, {{2, 2}, {2, 2}},
    };
    const Point2D points[] = {{0, 1},      {0, -1},   {-2, 0},         {3, 3},  {0.5, 12}, {-0.5, -3},
                              {0.5, 1e-7}, {1, 1e-6}, {0.1, 0.3 + 1e-3}, {2, 2}, {0.3, 0.7}, {-7, 4}};
    for (const auto& ends : lines)
        for (const Point2D& p : points)
            for (const bool clamp : {false, true}) {
                Line2D l;
                l.Set(ends[0], ends[1]);
                // Compared for exact equality, without a tolerance, so the two methods must agree
                // to the last bit. Project also has to accept a null foot pointer.
                EXPECT_EQ(l.Distance(p, clamp), std::fabs(l.Project(p, clamp, nullptr)))
                    << ends[0].x << "," << ends[0].y << " " << ends[1].x << "," << ends[1].y << " p " << p.x << ","
                    << p.y << " clamp " << clamp;
            }
}

TEST(Line2D, IntersectTreatsNearSlopesAsParallel)
{
    Line2D a, b;
    a.SetXY(0, 0, 2, 1);
    // Slope 0.50005 against 0.5. Exactly computed, the lines would meet at x = -20000; the
    // difference of 0.00005 counts as parallel instead.
    b.SetXY(0, 1, 2, 1 + 2 * 0.50005);
    double x, y;
    EXPECT_FALSE(a.Intersect(b, x, y));
    b.SetXY(1, -5, 1, 5);
    ASSERT_TRUE(a.Intersect(b, x, y));
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 0.5, 1e-12);
    Line2D v;
    v.SetXY(3, 0, 3, 1);
    // Two vertical lines, at x = 1 and x = 3, have no crossing either.
    EXPECT_FALSE(b.Intersect(v, x, y));
}

TEST(Line2D, IntersectCircle)
{
    Point2D pts[2];
    Line2D l;
    l.SetXY(-2, 1, 2, 1);
    // The line y = 1 touches the unit circle, and a touch yields one point, not two equal ones.
    ASSERT_EQ(l.IntersectCircle(0, 0, 1, pts, false), 1);
    EXPECT_NEAR(pts[0].x, 0, 1e-9);
    EXPECT_NEAR(pts[0].y, 1, 1e-9);
    l.SetXY(-2, 0, 2, 0);
    ASSERT_EQ(l.IntersectCircle(0, 0, 1, pts, false), 2);
    // Points come in the line's direction, so the one at x = -1 is first; the upward line below
    // likewise starts with y = -1.
    EXPECT_NEAR(pts[0].x, -1, 1e-9);
    EXPECT_NEAR(pts[1].x, 1, 1e-9);
    l.SetXY(0, 0, 2, 0);  // only (1, 0) lies strictly within the segment
    ASSERT_EQ(l.IntersectCircle(0, 0, 1, pts, true), 1);
    EXPECT_NEAR(pts[0].x, 1, 1e-9);
    l.SetXY(0, -2, 0, 2);
    ASSERT_EQ(l.IntersectCircle(0, 0, 1, pts, false), 2);
    EXPECT_NEAR(pts[0].y, -1, 1e-9);
    l.SetXY(-2, 5, 2, 5);
    EXPECT_EQ(l.IntersectCircle(0, 0, 1, pts, false), 0);
}

TEST(Line2D, CollinearOverlapMeasuresOrExtends)
{
    Line2D a, b;
    a.SetXY(0, 0, 4, 0);
    b.SetXY(6, 0.00001, 3, 0);  // opposite direction, overlap [3, 4]
    double overlap = -1;
    EXPECT_TRUE(a.CollinearOverlap(b, 1e-4, &overlap, false));
    EXPECT_NEAR(overlap, 1, 1e-9);
    // With a null pointer the call changes the line instead of measuring: a grows from [0, 4] to
    // [0, 6] to take in b. The checks that follow use this longer line.
    EXPECT_TRUE(a.CollinearOverlap(b, 1e-4, nullptr, false));
    EXPECT_NEAR(a.P2.x, 6, 1e-9);
    Line2D far;
    far.SetXY(10, 0, 12, 0);
    EXPECT_FALSE(a.CollinearOverlap(far, 1e-4, &overlap, false));
    // The last argument lets collinear lines pass although a gap lies between them, here from 6 to
    // 10.
    EXPECT_TRUE(a.CollinearOverlap(far, 1e-4, &overlap, true));
    Line2D off;
    off.SetXY(0, 1, 4, 1);
    EXPECT_FALSE(a.CollinearOverlap(off, 1e-4, &overlap, false));
}

std::vector<Interval> I(std::initializer_list<Interval> l) { return l; }

void ExpectIntervals(const IntervalSet& s, const std::vector<Interval>& want, const char* name)
{
    // Must stop here on a size mismatch, or the loop would index past the shorter list. It leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(s.items.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(s.items[i].a, want[i].a, 1e-12) << name;
        EXPECT_NEAR(s.items[i].b, want[i].b, 1e-12) << name;
    }
}

TEST(IntervalSet, AddMergesCloseAndDropsShort)
{
    IntervalSet s(1e-5);
    s.Add(0, 1);
    // The gap of 0.000005 is below the 0.00001 given to the constructor, so both become one
    // interval.
    s.Add(1.000005, 2);
    ExpectIntervals(s, I({{0, 2}}), "gap below m closes");
    s.Add(3, 3.000001);
    ExpectIntervals(s, I({{0, 2}}), "short interval ignored");
    s.Add(5, 4);
    s.Add(-3, -2);
    ExpectIntervals(s, I({{-3, -2}, {0, 2}, {4, 5}}), "sorted insertion, reversed ends");
    // Overlaps all three stored intervals; the outer ends -3 and 5 survive from the first and the
    // last.
    s.Add(-2.5, 4.5);
    ExpectIntervals(s, I({{-3, 5}}), "one interval swallows the rest");
}

TEST(IntervalSet, SubtractAndIntersect)
{
    IntervalSet a, b, out;
    a.Set(0, 10);
    b.Add(2, 3);
    b.Add(5, 6);
    // The return value is the number of intervals in the result. The same out is used again below,
    // so each call has to replace its old contents.
    EXPECT_EQ(a.SubtractInto(b, out), 3);
    ExpectIntervals(out, I({{0, 2}, {3, 5}, {6, 10}}), "subtract two holes");
    EXPECT_EQ(a.IntersectInto(b, out), 2);
    ExpectIntervals(out, I({{2, 3}, {5, 6}}), "intersect");
    IntervalSet c;
    c.Add(-1, 2.5);
    c.Add(5.5, 20);
    // Cuts [0, 10] down to [2.5, 5.5], which the in-place intersection below then starts from.
    EXPECT_EQ(a.Subtract(c), 1);
    ExpectIntervals(a, I({{2.5, 5.5}}), "subtract overlapping ends in place");
    EXPECT_EQ(a.IntersectWith(b), 2);
    ExpectIntervals(a, I({{2.5, 3}, {5, 5.5}}), "intersect in place");
    EXPECT_NEAR(a.TotalLength(), 1.0, 1e-12);
}

TEST(IntervalSet, FindInterval)
{
    IntervalSet s;
    s.Add(0, 1);
    s.Add(2, 3);
    EXPECT_EQ(s.FindInterval(2.5, false), 1);
    EXPECT_EQ(s.FindInterval(1.5, false), -1);
    EXPECT_EQ(s.FindInterval(1.0, false), -1);
    // The flag decides whether an end point belongs to its interval; the result is an index, or -1
    // for none.
    EXPECT_EQ(s.FindInterval(1.0, true), 0);
}

TEST(IntervalSet, SlideToGap)
{
    IntervalSet s;
    s.Add(0, 1.5);
    s.Add(2, 3);
    // Moving right, [1, 2] first clears [0, 1.5], but the gap up to 2 is only 0.5 wide for a
    // length of 1, so it goes on to start at 3. Moving left it must end at 0, hence the start of
    // -1 below.
    EXPECT_NEAR(s.SlideToGap(1, 2, 1), 3, 1e-12);
    EXPECT_NEAR(s.SlideToGap(1, 2, -1), -1, 1e-12);
    // Already fits between 1.5 and 2, so the start comes back unchanged.
    EXPECT_NEAR(s.SlideToGap(1.6, 1.9, 1), 1.6, 1e-12);
    IntervalSet empty;
    EXPECT_EQ(empty.SlideToGap(7, 8, 1), 7);
}

}  // namespace
