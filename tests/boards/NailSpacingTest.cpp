// The spacing of one nail row, worked out by hand: the refit to the row's length, the trims,
// the start shifted past an existing nail, and the single nails when no spacing fits.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "boards/NailSpacing.h"

namespace {

Line2D NailSpacingRow(double x1, double y1, double x2, double y2)
{
    Line2D l;
    l.SetXY(x1, y1, x2, y2);
    return l;
}

// Trims of a 1.0 row at spacing 0.2 with mindist_nails 0.025: the rest a whole number of
// spacings; a row too short for its trims becomes the 0.001 piece from its middle.
TEST(NailSpacing, Trims)
{
    struct Case {
        double len, a, b;
        bool trimmed;
        double from, to;
    } cases[] = {
        // r = 0.2 - (0.9 mod 0.2) = 0.1, not below e = 0.1: the trims stay.
        {1.0, 0.05, 0.05, true, 0.05, 0.95},
        // e = 0.1, length 0.95: r = 0.2 - (0.85 mod 0.2) = 0.15, not below 0.1: stay.
        {0.95, 0.05, 0.05, true, 0.05, 0.90},
        // e = 0.1, length 1.05: r = 0.2 - (0.95 mod 0.2) = 0.05 < 0.1: halved, 0.025 each.
        {1.05, 0.05, 0.05, true, 0.025, 1.025},
        // Shorter than e + mindist_nails (0.125): the piece at the middle.
        {0.12, 0.05, 0.05, true, 0.06, 0.061},
        // No trims, and a row of 0.002: left alone.
        {1.0, 0, 0, false, 0, 1.0},
        {0.002, 0.05, 0.05, false, 0, 0.002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        Line2D row = NailSpacingRow(0, 0, c.len, 0);
        EXPECT_EQ(TrimNailRow(row, c.a, c.b, 0.2, 0.025), c.trimmed);
        EXPECT_NEAR(row.P1.x, c.from, 1e-12);
        EXPECT_NEAR(row.P2.x, c.to, 1e-12);
    }
}

// A free row is one row refitted to its length: (len - u - 0.0001)/(n + 1).
TEST(NailSpacing, RefittedToTheLength)
{
    struct Case {
        double len, spacing;
    } cases[] = {
        {1.0, 0.19998},             // n = floor(0.999/0.2) = 4
        {0.9, (0.9 - 0.0001) / 5},  // the trimmed row 0.05..0.95: 0.17998
        {0.1, (0.1 - 0.0001) / 1},  // n = 0: one gap
        {0.00005, 0.2},             // no length: as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        const NailRowSpacing s = SpaceNailRow(NailSpacingRow(0, 0, c.len, 0), {}, 0.2, 0.025, false);
        EXPECT_TRUE(s.asRow);
        EXPECT_DOUBLE_EQ(s.begin, 0);
        EXPECT_NEAR(s.spacing, c.spacing, 1e-12);
    }
}

// An existing nail 0.01 beside the first position: the start moves to where the row leaves
// its circle (radius mindist_nails + 0.00002), and the rest is refitted.
TEST(NailSpacing, StartShiftedPastAnExistingNail)
{
    const double h = std::sqrt(0.02502 * 0.02502 - 0.01 * 0.01);
    const NailRowSpacing s = SpaceNailRow(NailSpacingRow(0, 0, 1, 0), {{0, 0.01}}, 0.2, 0.025, false);
    ASSERT_TRUE(s.asRow);
    EXPECT_NEAR(s.begin, h, 1e-12);
    EXPECT_NEAR(s.spacing, (1 - h - 0.0001) / 5, 1e-12);
    // A nail far enough beside the row changes nothing.
    const NailRowSpacing apart = SpaceNailRow(NailSpacingRow(0, 0, 1, 0), {{0, 0.0251}}, 0.2, 0.025, false);
    EXPECT_TRUE(apart.asRow);
    EXPECT_DOUBLE_EQ(apart.begin, 0);
}

// A nail on the row at 0.21 conflicts with the refitted second position 0.19998: the start
// shifts by less than a spacing and the rest is refitted from there. Nails every 0.03 on the
// row leave no spacing at all: below 29 % of it the windows of 0.2 hold no nail either.
TEST(NailSpacing, ShrinkingAndThePointFallback)
{
    const NailRowSpacing shifted = SpaceNailRow(NailSpacingRow(0, 0, 1, 0), {{0.21, 0}}, 0.2, 0.025, false);
    ASSERT_TRUE(shifted.asRow);
    EXPECT_GT(shifted.begin, 0);
    EXPECT_LT(shifted.begin, 0.2);
    // Every nail position of the row keeps its distance from the existing nail.
    for (double x = shifted.begin; x < 1 + 1e-5; x += shifted.spacing)
        EXPECT_GE(std::fabs(x - 0.21), 0.025) << x;

    std::vector<Point2D> dense;
    for (double x = 0; x < 1.05; x += 0.03)
        dense.push_back({x, 0});
    const NailRowSpacing none = SpaceNailRow(NailSpacingRow(0, 0, 1, 0), dense, 0.2, 0.025, false);
    EXPECT_TRUE(none.fellBack());
    EXPECT_TRUE(none.points.empty());
    // Windows from 0, 0.2, ..., 0.8 are empty; the one from 1.0 starts at the row's end.
    EXPECT_EQ(none.emptyWindows, 5);

    // Nails on the row from 0 to 0.5 only: single nails in the free rest.
    std::vector<Point2D> half;
    for (double x = 0; x < 0.5; x += 0.03)
        half.push_back({x, 0});
    const NailRowSpacing some = SpaceNailRow(NailSpacingRow(0, 0, 1, 0), half, 0.2, 0.025, false);
    if (some.fellBack()) {
        ASSERT_FALSE(some.points.empty());
        for (double p : some.points)
            for (const Point2D& c : half)
                EXPECT_GE(std::fabs(p - c.x), 0.025) << p;
    } else {
        EXPECT_GE(some.begin, 0.48 + 0.025);
    }
}

}  // namespace

namespace {

// The point fallback never puts a nail beyond the row's end: existing nails cover the row
// but leave room just past its end.
TEST(NailSpacing, NoSingleNailBeyondTheRow)
{
    std::vector<Point2D> dense;
    for (double x = 0; x < 0.3; x += 0.03)
        dense.push_back({x, 0});
    const NailRowSpacing s = SpaceNailRow(NailSpacingRow(0, 0, 0.25, 0), dense, 0.2, 0.025, false);
    ASSERT_TRUE(s.fellBack());
    for (double p : s.points)
        EXPECT_LE(p, 0.25 + 1e-5);
}

}  // namespace

namespace {

PolyShape NailSpacingBox(double x1, double y1, double x2, double y2)
{
    PolyShape p;
    p.SetRect(x1, y1, x2, y2);
    return p;
}

// A row along y through a face 0..0.1 x 0..1 with a second polygon 0..0.1 x 1.5..2: the
// allowed positions keep the clearance from each polygon's outline and the bottom and top
// distances from each polygon's least and greatest y.
TEST(NailSpacing, AllowedIntervals)
{
    const std::vector<PolyShape> face = {NailSpacingBox(0, 0, 0.1, 1), NailSpacingBox(0, 1.5, 0.1, 2)};
    struct Case {
        const char* name;
        Line2D row;
        double clearance, bottom, top;
        std::vector<Interval> expected;
    } cases[] = {
        {"clearance only", NailSpacingRow(0.05, -0.5, 0.05, 2.5), 0.01, 0, 0, {{0.51, 1.49}, {2.01, 2.49}}},
        {"bottom and top", NailSpacingRow(0.05, -0.5, 0.05, 2.5), 0.01, 0.1, 0.2, {{0.6, 1.3}, {2.1, 2.3}}},
        {"too near the side", NailSpacingRow(0.005, 0, 0.005, 2), 0.01, 0, 0, {}},
        {"across the face", NailSpacingRow(-1, 0.5, 1, 0.5), 0.01, 0.1, 0.1, {{1.01, 1.09}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IntervalSet got = AllowedIntervals(face, c.row, c.clearance, c.bottom, c.top);
        ASSERT_EQ(got.items.size(), c.expected.size());
        for (size_t i = 0; i < got.items.size(); ++i) {
            EXPECT_NEAR(got.items[i].a, c.expected[i].a, 1e-9);
            EXPECT_NEAR(got.items[i].b, c.expected[i].b, 1e-9);
        }
    }
}

}  // namespace
