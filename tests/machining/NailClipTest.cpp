// Nail groups and nail lines clipped to the areas of their face when the piece's machining
// list is saved: nails keep inside the face as the piece's endings trim it, at the machine's
// minimum distance from its edges, and a group or line that loses nails splits.
//
// Oracle: a plank 2 long, 0.1 wide and 0.2 high along x, its end mitred by a plane at 45
// degrees in plan through the end of its centre line. The top face keeps x <= 2 and
// x + y <= 2.05: from the end's middle (2, 0.05) the mitre runs to (1.95, 0.1). A point
// (x, y) of the top face lies (2.05 - x - y) / sqrt(2) from the mitre, 2 - x from the end,
// y from the right edge and 0.1 - y from the left one; the default minimum distance is
// 0.024, used as 0.0239.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "McPlankFixture.h"
#include "UndoStep.h"
#include "machining/McEndings.h"
#include "machining/McList.h"
#include "machining/McNails.h"
#include "pieces/PlankHandler.h"
#include "pieces/UpdateBase.h"

namespace woxtest {
namespace {

constexpr double kB = 0.024 - 1e-4;
const double kRoot2 = std::sqrt(2.0);

class NailClip : public McPlankFixture {
protected:
    // The machinings saved on a new plank with the mitred end, as stored rows (zero row off).
    std::vector<std::vector<double>> SaveWith(const std::vector<std::vector<double>>& rows, uint32_t flags = 0,
                                              uint32_t kind = 0)
    {
        const API_Guid g = Plank(2.0);
        McPlank piece(g);
        piece.Flags() |= flags;
        piece.KindFlags() |= kind;
        CWoxMcList& list = piece.GetMcList();
        list.Add(McOwned(new CWoxMcAngledEnding(201, Rad(45), Rad(90), 0, 0, 0)), 2);
        for (const auto& row : rows)
            list.Add(MakeMc(int32_t(row[0]), std::vector<double>(row.begin() + 1, row.end())), 2);
        InUndoStep([&] { piece.SaveElem(true, false); });
        std::vector<std::vector<double>> stored = StoredRows(g);
        std::vector<std::vector<double>> nails;
        for (const auto& row : stored)
            if (row[0] == 306 || row[0] == 307)
                nails.push_back(row);
        return nails;
    }
    static double Rad(double degrees) { return degrees * 3.14159265358979323846 / 180.0; }
};

// The mitre really lies where the oracle says: a single nail just inside the clearance of
// its edge stays, one just outside goes.
TEST_F(NailClip, MitreAsTheOracleSays)
{
    const double y = 0.07, xEdge = 2.05 - y - kB * kRoot2;
    EXPECT_EQ(SaveWith({{307, xEdge - 1e-4, y, xEdge - 1e-4, y, 0, 0, 1}}).size(), 1u);
    EXPECT_EQ(SaveWith({{307, xEdge + 1e-4, y, xEdge + 1e-4, y, 0, 0, 1}}).size(), 0u);
}

// A nail line along the middle, running past the mitre, ends where it keeps the clearance
// from the mitre; one across the top from edge to edge keeps it from both sides.
TEST_F(NailClip, NailLinesArePulledIn)
{
    struct Row {
        const char* name;
        std::vector<double> line;  // x1, y1, x2, y2
        std::vector<std::vector<double>> expected;
    } rows[] = {
        {"along the middle past the mitre", {0.5, 0.05, 2.5, 0.05}, {{0.5, 0.05, 2.0 - kB * kRoot2, 0.05}}},
        {"across the top, edge to edge", {1.0, 0.0, 1.0, 0.1}, {{1.0, kB, 1.0, 0.1 - kB}}},
        {"wholly inside keeping the distance", {0.3, 0.05, 0.6, 0.05}, {{0.3, 0.05, 0.6, 0.05}}},
        {"beyond the end", {2.2, 0.05, 2.4, 0.05}, {}},
        {"along the edge, too close everywhere", {0.3, 0.01, 0.6, 0.01}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto stored =
            SaveWith({{307, r.line[0], r.line[1], r.line[2], r.line[3], 0.1, 0, 1}});
        ASSERT_EQ(stored.size(), r.expected.size());
        for (size_t k = 0; k < stored.size(); ++k)
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(stored[k][size_t(i) + 1], r.expected[k][size_t(i)], 1e-7) << "par" << i + 1;
    }
}

// A single nail 0.02 from an edge goes at the plank distance and stays on a board; a line
// reaching outside its face goes at once when the piece asks nail lines to end inside.
TEST_F(NailClip, SingleNailsAndTheStrictFlag)
{
    EXPECT_EQ(SaveWith({{307, 1.0, 0.02, 1.0, 0.02, 0, 0, 1}}).size(), 0u);
    EXPECT_EQ(SaveWith({{307, 1.0, 0.02, 1.0, 0.02, 0, 0, 1}}, 0, kElemKindBoard).size(), 1u);
    EXPECT_EQ(SaveWith({{307, 1.0, 0.02, 1.0, 0.02, 0, 0, 1}}, kPieceFlagNailLinesInArea).size(), 0u);
    EXPECT_EQ(SaveWith({{307, 0.5, 0.05, 2.5, 0.05, 0, 0, 1}}, kPieceFlagNailLinesInArea).size(), 0u);
    EXPECT_EQ(SaveWith({{307, 0.5, 0.05, 1.5, 0.05, 0, 0, 1}}, kPieceFlagNailLinesInArea).size(), 1u);
    // A piece the update engine collected is marked in the same flag word; the mark must not
    // make its nail lines strict.
    EXPECT_EQ(SaveWith({{307, 0.5, 0.05, 2.5, 0.05, 0, 0, 1}}, kUpdFlagLinked).size(), 1u);
}

// A group whose nails all hold stays as it was; one reaching past the mitre keeps only the
// nails that hold, as one group per run of holding nails in a column.
TEST_F(NailClip, NailGroupsSplitIntoColumnRuns)
{
    // Unchanged.
    const std::vector<double> inside = {306, 0.5, 0.03, 3, 3, 0, 90, 0.1, 0.02, 0, 1};
    const auto kept = SaveWith({inside});
    ASSERT_EQ(kept.size(), 1u);
    for (size_t i = 0; i < inside.size(); ++i)
        EXPECT_EQ(kept[0][i], inside[i]) << "par" << i;

    // Columns at x = 1.90, 1.95, 2.00 and rows at y = 0.03, 0.05, 0.07. By the oracle, the
    // first column holds everywhere, the second at y = 0.03 and 0.05 (0.0495 and 0.0354
    // from the mitre, 0.05 from the end; at 0.07 0.0212, too close), the third nowhere (on
    // the end itself).
    const auto split = SaveWith({{306, 1.90, 0.03, 3, 3, 0, 90, 0.05, 0.02, 0, 1}});
    const std::vector<std::vector<double>> expected = {
        {1.90, 0.03, 1, 3},
        {1.95, 0.03, 1, 2},
    };
    ASSERT_EQ(split.size(), expected.size());
    for (size_t k = 0; k < split.size(); ++k) {
        SCOPED_TRACE(k);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(split[k][size_t(i) + 1], expected[k][size_t(i)], 1e-9) << "par" << i + 1;
        for (int i = 5; i <= 10; ++i)
            EXPECT_EQ(split[k][size_t(i)], (std::vector<double>{0, 90, 0.05, 0.02, 0, 1})[size_t(i - 5)]);
    }

    // Both sides: the nails must hold on the bottom too, which the square mitre trims the
    // same way, so the result is the same.
    const auto both = SaveWith({{306, 1.90, 0.03, 3, 3, 0, 90, 0.05, 0.02, 1, 1}});
    EXPECT_EQ(both.size(), expected.size());

    // A group wholly beyond the end goes.
    EXPECT_EQ(SaveWith({{306, 2.2, 0.03, 2, 2, 0, 90, 0.04, 0.02, 0, 1}}).size(), 0u);
}

// Grooves are cut out of the face areas: on the right face (x along the plank, y up its
// 0.2 height) a groove from x = 0.9 to 1.1 and y = 0.09 to 0.11 leaves a hole, one across
// the whole height from x = 0.96 to 1 a gap. A column of nails through the hole keeps the
// runs below and above it; a nail line through the hole or over the gap goes on beyond it
// once it keeps the clearance.
TEST_F(NailClip, GroovesLeaveHolesAndGaps)
{
    const std::vector<double> hole = {301, 0.9, 0.09, 1.1, 0.09, 0.01, 0.02, 0, 2};
    const std::vector<double> gap = {301, 1.0, 0.0, 1.0, 0.2, 0.01, 0.04, 0, 2};
    auto sorted = [](std::vector<std::vector<double>> rows) {
        // By y, then x.
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a[2] != b[2] ? a[2] < b[2] : a[1] < b[1]; });
        return rows;
    };

    // Rows at y = 0.03, 0.065, 0.1, 0.135 and 0.17: the middle one lies in the hole, the
    // ones beside it 0.025 from its edges.
    const auto column = sorted(SaveWith({hole, {306, 1.0, 0.03, 1, 5, 0, 90, 0.05, 0.035, 0, 2}}));
    const std::vector<std::vector<double>> runs = {{1.0, 0.03, 1, 2}, {1.0, 0.135, 1, 2}};
    ASSERT_EQ(column.size(), runs.size());
    for (size_t k = 0; k < runs.size(); ++k)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(column[k][size_t(i) + 1], runs[k][size_t(i)], 1e-9) << "run " << k << " par" << i + 1;

    struct Row {
        const char* name;
        std::vector<double> groove;
        std::vector<std::vector<double>> expected;
    } rows[] = {
        {"through the hole", hole, {{0.5, 0.1, 0.9 - kB, 0.1}, {1.1 + kB, 0.1, 1.5, 0.1}}},
        {"over the gap", gap, {{0.5, 0.1, 0.96 - kB, 0.1}, {1.0 + kB, 0.1, 1.5, 0.1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto lines = sorted(SaveWith({r.groove, {307, 0.5, 0.1, 1.5, 0.1, 0, 0, 2}}));
        ASSERT_EQ(lines.size(), r.expected.size());
        for (size_t k = 0; k < lines.size(); ++k)
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(lines[k][size_t(i) + 1], r.expected[k][size_t(i)], 1e-7) << "line " << k << " par" << i + 1;
    }
}

}  // namespace
}  // namespace woxtest
