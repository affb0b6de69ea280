// The layout search's intersections and differences worked out by hand (BoardIntersect,
// BoardDifference) must be, field for field, what the polygon engine gives: the same answer,
// status and result polygons. Compared on a table of cases and on random cuts of walls with
// openings by columns and board cells, as the search makes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "boards/BoardLayout.h"
#include "geometry/PolyShape.h"
#include "GeometryTestUtils.h"

namespace {

// The outcome of one operation in a form that lets the two ways be compared. The pointers are
// borrowed from the PolyShapePtrList that the operation filled, so that list must live at least as
// long as the outcome.
struct RectBoolOutcome {
    bool ok = false;
    uint16_t status = 0;
    std::vector<const PolyShape*> polys;
};

// Writes the vertices in stored order, with their flags, for PolygonsFieldDiff. The buffer holds
// the longest vertex: two numbers of up to 16 characters, a flag value of up to 11 and 4 for
// brackets and spaces make 47, below 64.
std::string RectBoolText(const PolyShape& p)
{
    std::string out;
    char b[64];
    for (const PolyVertex& v : p.vertices) {
        std::snprintf(b, sizeof b, "(%.9g %.9g %d)", v.x, v.y, int(v.flags));
        out += b;
    }
    return out;
}

// An empty string means agreement. Answer and status are checked before the polygons, so a polygon
// difference is reported only when those two already match.
std::string RectBoolSame(const RectBoolOutcome& f, const RectBoolOutcome& g)
{
    if (f.ok != g.ok || f.status != g.status)
        return "answer or status";
    return woxtest::PolygonsFieldDiff(f.polys, g.polys, RectBoolText);
}

// A with B both ways, intersection and difference; "" when they agree.
std::string RectBoolCompare(const PolyShape& a, const PolyShape& b)
{
    // Pass 0 intersects and pass 1 takes b from a, so the order of the arguments matters. The
    // lists are declared inside the loop so that each pass starts empty and the pointers in f and
    // g stay valid until they are compared.
    for (int op = 0; op < 2; ++op) {
        PolyShapePtrList byHand, byEngine;
        RectBoolOutcome f, g;
        f.ok = op == 0 ? BoardIntersect(a, b, byHand, f.status) : BoardDifference(a, b, byHand, f.status);
        g.ok = op == 0 ? PolyIntersect(a, b, byEngine, g.status, nullptr, true)
                       : PolyDifference(a, b, byEngine, g.status, nullptr, true);
        for (const PolyShape* p : byHand.items)
            f.polys.push_back(p);
        for (const PolyShape* p : byEngine.items)
            g.polys.push_back(p);
        // The first disagreement ends the comparison; after a wrong intersection the difference is
        // not tried.
        if (std::string why = RectBoolSame(f, g); !why.empty())
            return why + (op == 0 ? " (intersection)" : " (difference)");
    }
    return "";
}

// Levels of a wall: level i at origin + i * cell across, origin + j * 0.37 cell up.
struct RectBoolFrame {
    // Levels need not be whole: 2.5 or 7.9999 are used as well. With x0 12.345678, y0 -3.21 and
    // cell 0.3137, level 3 lies at x 13.286778 and y -2.861793. The factor 0.37 gives the two axes
    // different spacings, so swapped coordinates would show.
    double x0, y0, cell;
    double X(double i) const { return x0 + i * cell; }
    double Y(double j) const { return y0 + j * cell * 0.37; }
    PolyShape Rect(double i0, double j0, double i1, double j1, int start = 0) const
    {
        return woxtest::RectStartingAt(X(i0), Y(j0), X(i1), Y(j1), start);
    }
};

constexpr int kRectBoolLevels = 8;

// The wall [0, 8]^2 less the openings, one after the other (each must leave one polygon).
PolyShape RectBoolWall(const RectBoolFrame& g, const std::vector<std::vector<double>>& openings)
{
    // An opening within the wall leaves a hole, while one that passes its edge leaves a notch: {2,
    // 3, 4, 9} cuts through the top at level 8.
    PolyShape wall = g.Rect(0, 0, kRectBoolLevels, kRectBoolLevels);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a polygon.
    for (const auto& o : openings)
        EXPECT_TRUE(wall.ApplyBoolOp(g.Rect(o[0], o[1], o[2], o[3]), &PolyDifference));
    return wall;
}

TEST(BoardRectBoolTest, TableOfCuts)
{
    struct RectBoolCase {
        const char* name;
        std::vector<std::vector<double>> openings;  // of A, the wall
        std::vector<double> b;
    };
    // Positions are in levels, so the slivers grow with the frame: 0.0001 of a level is 0.000075
    // at cell 0.75 but 0.00125 at cell 12.5.
    const RectBoolCase cases[] = {
        {"column across the middle", {}, {3, 0, 5, 8}},
        {"column at the left end", {}, {0, 0, 2, 8}},
        {"column beyond the left end", {}, {-1, -1, 2, 9}},
        {"column at the right end", {}, {6, 0, 8, 8}},
        {"strip off the bottom", {}, {-1, -1, 9, 2}},
        {"strip off the top", {}, {0, 6, 8, 8}},
        {"corner", {}, {5, 5, 9, 9}},
        {"the same rectangle", {}, {0, 0, 8, 8}},
        {"covering", {}, {-1, -1, 9, 9}},
        {"inside", {}, {2, 2, 5, 5}},
        {"apart", {}, {9, 0, 10, 8}},
        {"touching", {}, {8, 0, 10, 8}},
        {"a sliver past the edge", {}, {-1, -1, 8.0001, 9}},
        {"a sliver short of the edge", {}, {-1, -1, 7.9999, 9}},
        {"a micrometre short of the edge", {}, {-1, -1, 7.99999, 9}},
        {"column clear of a window", {{5, 3, 7, 6}}, {1, 0, 3, 8}},
        {"column through a window", {{2, 3, 4, 6}}, {1, 0, 3, 8}},
        {"column around a window", {{2, 3, 4, 6}}, {1, 0, 5, 8}},
        {"column touching a window", {{3, 3, 4, 6}}, {1, 0, 3, 8}},
        {"column between two windows", {{1, 3, 2, 6}, {5, 3, 7, 6}}, {2.5, 0, 4.5, 8}},
        {"column of a notched wall", {{2, 3, 4, 9}}, {5, 0, 7, 8}},
        {"column through a notch", {{2, 3, 4, 9}}, {3, 0, 5, 8}},
        {"cell holding a notched wall", {{2, 3, 4, 9}}, {0, 0, 8, 8}},
        {"cell beyond a notched wall", {{2, 3, 4, 9}}, {-1, -1, 9, 9}},
        {"cell under a notch", {{2, 3, 4, 9}}, {1, 0, 5, 3}},
        {"cell beside a notch", {{2, 3, 4, 9}}, {4, 3, 7, 8}},
        {"cell reaching into a notch", {{2, 3, 4, 9}}, {3, 3, 7, 8}},
        {"cell in a wall with a door", {{3, -1, 5, 6}}, {5, 0, 8, 8}},
    };
    // The frames vary offset and size. In the third the whole wall is only 0.001 wide (8 *
    // 0.000125); the second and the last have offsets that are not round.
    const RectBoolFrame frames[] = {{0.0, 0.0, 0.75}, {12.345678, -3.21, 0.3137}, {-0.0004, 0.0007, 0.000125},
                                    {-40.0, 13.0, 12.5}, {0.1234567, 0.7654321, 0.6000001}};
    for (const RectBoolFrame& g : frames)
        for (const RectBoolCase& c : cases) {
            const PolyShape a = RectBoolWall(g, c.openings);
            // The result is compared vertex by vertex, so each cut is repeated with all four start
            // values of b.
            for (int start = 0; start < 4; ++start) {
                const PolyShape b = g.Rect(c.b[0], c.b[1], c.b[2], c.b[3], start);
                EXPECT_EQ(RectBoolCompare(a, b), "") << c.name << ", start " << start << ", cell " << g.cell;
            }
        }
}

// What the search does: a free area cut by columns between supports, each column's area cut
// into board cells, the area taken off the free area.
TEST(BoardRectBoolTest, RandomColumnsAndCells)
{
    // The fixed seed makes a failing trial repeatable with the same standard library. Adding,
    // removing or reordering a draw changes all the trials that follow.
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> level(-1, kRectBoolLevels + 1), corner(0, 3), openings(0, 2), half(0, 1);
    std::uniform_real_distribution<double> origin(-50.0, 50.0), jitter(0.0, 1.0);
    const double cells[] = {0.01, 0.3, 0.75, 2.0, 9.0};
    int compared = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        // Half of the time the cell is stretched by up to 1 percent, so that sizes are not always
        // round.
        const double cell = cells[size_t(trial) % std::size(cells)] * (1.0 + (half(rng) != 0 ? 0.0 : 0.01 * jitter(rng)));
        const RectBoolFrame g{half(rng) != 0 ? 0.0 : origin(rng) * cell, half(rng) != 0 ? 0.0 : origin(rng) * cell,
                              cell};
        PolyShapeList free;
        free.items.push_back(g.Rect(0, 0, kRectBoolLevels, kRectBoolLevels));
        // Levels run from -1 to 9, so an opening may notch the wall, split it into several pieces
        // or remove it altogether; hence a list rather than a single polygon.
        for (int k = openings(rng); k > 0; --k) {
            int i0 = level(rng), i1 = level(rng), j0 = level(rng), j1 = level(rng);
            if (i0 > i1)
                std::swap(i0, i1);
            if (j0 > j1)
                std::swap(j0, j1);
            if (i0 != i1 && j0 != j1)
                free.ApplyBoolOp(g.Rect(i0, j0, i1, j1), true, &PolyDifference);
        }
        for (int step = 0; step < 4 && !free.items.empty(); ++step) {
            int i0 = level(rng), i1 = level(rng);
            if (i0 > i1)
                std::swap(i0, i1);
            if (i0 == i1)
                continue;
            const PolyShape column = g.Rect(i0, 0, i1, kRectBoolLevels, corner(rng));
            std::vector<PolyShape> area;
            for (const PolyShape& p : free.items) {
                ASSERT_EQ(RectBoolCompare(p, column), "") << "trial " << trial << ", step " << step;
                ++compared;
                PolyShapePtrList parts;
                uint16_t st = 0;
                // The work goes on with the engine's pieces, not those worked out by hand. They
                // are copied because parts ends with this pass.
                if (PolyIntersect(p, column, parts, st, nullptr, true))
                    for (const PolyShape* q : parts.items)
                        area.push_back(*q);
            }
            for (const PolyShape& p : area) {
                const Box2DData& pb = p.Box();
                const double height = (pb.yMax - pb.yMin) * (half(rng) != 0 ? 1.0 : 0.5);
                // Cells span the piece's bounding box, in one row or two. The 1e-3 margin keeps
                // rounding from adding a row: for y 0 to 2.22 in halves, u takes 0 and 1.11 and
                // stops at 2.22.
                for (double u = pb.yMin; pb.yMax > u + 1e-3; u += height) {
                    PolyShape cellShape;
                    cellShape.SetRect(pb.xMin, u, pb.xMax, u + height);
                    ASSERT_EQ(RectBoolCompare(p, cellShape), "") << "trial " << trial << ", step " << step;
                    ++compared;
                }
                // Later steps cut only what is left, so the free area becomes more irregular. The
                // loop runs over the copies in area, which this change to free does not touch.
                free.ApplyBoolOp(p, true, &PolyDifference);
            }
        }
    }
    // Guards against a test that passes because its loops hardly ran: degenerate columns are
    // skipped and the free area may run out early.
    EXPECT_GT(compared, 3000);
}

// Any rectangle on the wall's levels (and half levels) against the pieces of walls with
// openings.
TEST(BoardRectBoolTest, RandomRectanglesOnPieces)
{
    std::mt19937 rng(1812);
    // Drawn as whole numbers from -2 to 18 and halved below, giving levels from -1 to 9 in steps
    // of 0.5.
    std::uniform_int_distribution<int> level(-2, 2 * kRectBoolLevels + 2), corner(0, 3), openings(0, 3), half(0, 1);
    std::uniform_real_distribution<double> origin(-50.0, 50.0);
    const double cells[] = {0.02, 0.3, 0.6, 1.5};
    int compared = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        const double cell = cells[size_t(trial) % std::size(cells)];
        const RectBoolFrame g{half(rng) != 0 ? 0.0 : origin(rng) * cell, half(rng) != 0 ? 0.0 : origin(rng) * cell,
                              cell};
        PolyShapeList free;
        free.items.push_back(g.Rect(0, 0, kRectBoolLevels, kRectBoolLevels));
        for (int k = openings(rng); k > 0; --k) {
            double i0 = level(rng) / 2.0, i1 = level(rng) / 2.0, j0 = level(rng) / 2.0, j1 = level(rng) / 2.0;
            if (i0 > i1)
                std::swap(i0, i1);
            if (j0 > j1)
                std::swap(j0, j1);
            if (i0 != i1 && j0 != j1)
                free.ApplyBoolOp(g.Rect(i0, j0, i1, j1), true, &PolyDifference);
        }
        // Unlike the columns test, the pieces are not cut further, so the six rectangles are
        // independent of each other.
        for (const PolyShape& p : free.items)
            for (int k = 0; k < 6; ++k) {
                double i0 = level(rng) / 2.0, i1 = level(rng) / 2.0, j0 = level(rng) / 2.0, j1 = level(rng) / 2.0;
                if (i0 > i1)
                    std::swap(i0, i1);
                if (j0 > j1)
                    std::swap(j0, j1);
                // A rectangle without width or height is skipped, not drawn again, so a piece may
                // get fewer than six.
                if (i0 == i1 || j0 == j1)
                    continue;
                ASSERT_EQ(RectBoolCompare(p, g.Rect(i0, j0, i1, j1, corner(rng))), "") << "trial " << trial;
                ++compared;
            }
    }
    // One piece per trial would allow 9000 tries; the bound leaves room for skipped rectangles and
    // walls that were removed entirely.
    EXPECT_GT(compared, 5000);
}

}  // namespace
