// Differences of axis-parallel rectangles (walls minus openings) are worked out directly by
// the engine; the results must be, field for field, what the general clipping gives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Geometry.h"
#include "geometry/PolyShape.h"
#include "GeometryTestUtils.h"

namespace {

// Turns the engine's direct way off for one scope.
class RectDiffGeneralOnly {
public:
    // The switch is global to the engine, and the destructor sets it to true instead of restoring
    // an earlier value. Two of these guards must therefore not be nested: the end of the inner one
    // would turn the direct way on again for the rest of the outer scope.
    RectDiffGeneralOnly() { PGPolySetRectDirect(false); }
    ~RectDiffGeneralOnly() { PGPolySetRectDirect(true); }
};

// The polygon pointers are borrowed from the list handed to RectDiffRun, so that list must outlive
// the outcome and stay unchanged until the comparison is done.
struct RectDiffOutcome {
    bool ok = false;
    uint16_t status = 0;
    int inside = -1;
    std::vector<const PolyShape*> polys;
};

RectDiffOutcome RectDiffRun(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, bool withInside)
{
    RectDiffOutcome r;
    int inside = -1;
    // Without the relation asked for, the engine gets a null pointer and inside stays -1 on both
    // sides, so the later comparison of that field holds trivially.
    r.ok = PolyDifference(a, b, list, r.status, withInside ? &inside : nullptr, true);
    r.inside = inside;
    for (const PolyShape* p : list.items)
        r.polys.push_back(p);
    return r;
}

// Compares the plain answers first, since differing ones already settle the matter, and then the
// polygons in list order. An empty string means agreement.
std::string RectDiffSame(const RectDiffOutcome& f, const RectDiffOutcome& g)
{
    if (f.ok != g.ok || f.status != g.status || f.inside != g.inside)
        return "answer, status or relation";
    return woxtest::PolygonsFieldDiff(f.polys, g.polys);
}

// A minus B both ways; "" when they agree.
std::string RectDiffCompare(const PolyShape& a, const PolyShape& b)
{
    for (bool withInside : {true, false}) {
        // The lists are declared outside the guard's block because f and g point into them until
        // RectDiffSame has run. Fresh ones for each round keep earlier results out.
        PolyShapePtrList direct, general;
        const RectDiffOutcome f = RectDiffRun(a, b, direct, withInside);
        RectDiffOutcome g;
        {
            // The guard's block ends right after the general run, so the direct way is on again
            // when the next round of the loop, or the next call, begins.
            RectDiffGeneralOnly off;
            g = RectDiffRun(a, b, general, withInside);
        }
        if (std::string why = RectDiffSame(f, g); !why.empty())
            return why + (withInside ? " (relation asked)" : "");
    }
    return "";
}

// Rectangles on a grid of levels: level i lies at origin + i * cell, so that openings share
// edges and heights with the wall and with each other; -1 and kRectDiffLevels reach beyond the wall.
constexpr int kRectDiffLevels = 8;

// Vertical steps are 0.37 of the horizontal ones: with cell 1.25 the wall from level 0 to 8 is 10
// wide and 3.7 high. Equal levels go through the same expression and give identical doubles, which
// makes shared edges exact.
struct RectDiffFrame {
    double x0, y0, cell;
    double X(int i) const { return x0 + i * cell; }
    double Y(int j) const { return y0 + j * cell * 0.37; }
};

struct RectDiffOpening {
    int i0, j0, i1, j1;
};

PolyShape RectDiffOpeningShape(const RectDiffFrame& g, const RectDiffOpening& o, int start)
{
    return woxtest::RectStartingAt(g.X(o.i0), g.Y(o.j0), g.X(o.i1), g.Y(o.j1), start);
}

TEST(PolyRectDifferenceTest, TableOfWallsAndOpenings)
{
    // Openings subtracted one after the other from the wall [0, kRectDiffLevels]^2 of the grid.
    struct RectDiffCase {
        const char* name;
        std::vector<RectDiffOpening> openings;
    };
    // Levels 0 and 8 lie on the wall's edges, -1 and 9 outside it. In the first frame the door {3,
    // -1, 5, 5} spans x 3.75 to 6.25 and y -0.4625 to 2.3125, so it passes through the bottom edge
    // at y 0.
    const RectDiffCase cases[] = {
        {"window inside", {{1, 3, 3, 6}}},
        {"two windows, one door", {{1, 3, 2, 6}, {3, 0, 4, 6}, {5, 3, 7, 6}}},
        {"door flush with the bottom", {{3, 0, 5, 5}}},
        {"door through the bottom", {{3, -1, 5, 5}}},
        {"notch from the top", {{3, 5, 5, kRectDiffLevels}}},
        {"notch through the top", {{3, 5, 5, kRectDiffLevels + 1}}},
        {"notch from the left", {{0, 2, 3, 5}}},
        {"notch through the left", {{-1, 2, 3, 5}}},
        {"notch from the right", {{5, 2, kRectDiffLevels, 5}}},
        {"notch through the right", {{5, 2, kRectDiffLevels + 1, 5}}},
        {"opening touching the bottom edge from inside", {{2, 0, 4, 3}, {5, 1, 6, 3}}},
        {"opening touching a hole", {{1, 1, 3, 3}, {3, 1, 5, 3}}},
        {"opening overlapping a hole", {{1, 1, 3, 3}, {2, 2, 5, 4}}},
        {"opening around a hole", {{2, 2, 3, 3}, {1, 1, 5, 5}}},
        {"corner cut", {{5, 5, kRectDiffLevels + 1, kRectDiffLevels + 1}}},
        {"wall cut in two", {{3, -1, 5, kRectDiffLevels + 1}}},
        {"wall covered", {{-1, -1, kRectDiffLevels + 1, kRectDiffLevels + 1}}},
        {"wall covered exactly", {{0, 0, kRectDiffLevels, kRectDiffLevels}}},
        {"same heights everywhere", {{1, 2, 2, 5}, {3, 0, 4, 5}, {5, 2, 6, 5}, {6, 2, 7, 5}}},
        {"door then windows at its height", {{3, 0, 4, 5}, {1, 2, 2, 5}, {5, 2, 7, 5}}},
        {"windows in a notched wall", {{0, 2, 2, 4}, {4, 1, 6, 5}, {3, 6, 5, 7}}},
    };
    // The third wall is a mere 0.001 wide (8 * 0.000125), the last one 100.
    const RectDiffFrame frames[] = {{0.0, 0.0, 1.25}, {12.345678, -3.21, 0.3137}, {-0.0004, 0.0007, 0.000125},
                                {-40.0, 13.0, 12.5}};
    for (const RectDiffFrame& g : frames)
        for (const RectDiffCase& c : cases) {
            PolyShape wall;
            wall.SetRect(g.X(0), g.Y(0), g.X(kRectDiffLevels), g.Y(kRectDiffLevels));
            // Each opening meets the wall as the earlier ones left it, with their holes and
            // notches, so the order within a case matters.
            for (size_t k = 0; k < c.openings.size(); ++k) {
                // All four values of start are compared against the same wall; the wall itself is
                // then cut once, with start 0.
                for (int start = 0; start < 4; ++start) {
                    const std::string why = RectDiffCompare(wall, RectDiffOpeningShape(g, c.openings[k], start));
                    EXPECT_EQ(why, "") << c.name << ", opening " << k << ", cell " << g.cell;
                }
                if (!wall.ApplyBoolOp(RectDiffOpeningShape(g, c.openings[k], 0), &PolyDifference))
                    break;
            }
        }
}

TEST(PolyRectDifferenceTest, RandomOpeningSequences)
{
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> level(-1, kRectDiffLevels + 1), count(1, 5), corner(0, 3);
    std::uniform_real_distribution<double> origin(-50.0, 50.0), jitter(0.0, 1.0);
    // Walls from a millimetre to a hundred metres across.
    const double cells[] = {0.001 / kRectDiffLevels, 0.01 / kRectDiffLevels, 0.37 / kRectDiffLevels, 2.7 / kRectDiffLevels, 10.0 / kRectDiffLevels,
                            100.0 / kRectDiffLevels};
    int compared = 0;
    for (int trial = 0; trial < 6000; ++trial) {
        const double cell = cells[size_t(trial) % std::size(cells)] * (1.0 + 0.01 * jitter(rng));
        // The offset is counted in cells, so it stays within 50 cells, about six wall widths, at
        // every size. Braces evaluate their items left to right, which fixes the order of the
        // random draws here and for the opening below.
        const RectDiffFrame g{origin(rng) * cell, origin(rng) * cell, cell};
        PolyShape wall;
        wall.SetRect(g.X(0), g.Y(0), g.X(kRectDiffLevels), g.Y(kRectDiffLevels));
        const int n = count(rng);
        for (int k = 0; k < n; ++k) {
            RectDiffOpening o{level(rng), level(rng), level(rng), level(rng)};
            if (o.i0 > o.i1)
                std::swap(o.i0, o.i1);
            if (o.j0 > o.j1)
                std::swap(o.j0, o.j1);
            // Equal levels would give a rectangle without width or height. Skipping it still uses
            // up one of the n openings.
            if (o.i0 == o.i1 || o.j0 == o.j1)
                continue;
            const PolyShape b = RectDiffOpeningShape(g, o, corner(rng));
            const std::string why = RectDiffCompare(wall, b);
            ++compared;
            ASSERT_EQ(why, "") << "trial " << trial << ", opening " << k << " (" << o.i0 << ", " << o.j0 << ") - ("
                               << o.i1 << ", " << o.j1 << "), cell " << cell;
            PolyShapePtrList out;
            uint16_t st = 0;
            // The sequence goes on with exactly one remaining polygon; a wall that is gone or cut
            // in two ends the trial.
            if (!PolyDifference(wall, b, out, st, nullptr, true) || out.Size() != 1)
                break;
            // Copied out, as the list and its polygons end with this round.
            wall = *out.Front();
        }
    }
    // Guards against a test that passes by comparing little: 6000 trials of three openings on
    // average draw about 18000, less the skipped ones and the trials that end early.
    EXPECT_GT(compared, 10000);
}

}  // namespace
