// Elements edited as flat fills: the records' polygons placed as host fills at a scripted
// click, and the command that writes fills back.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ApiDrawing.h"
#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "PieceTestSupport.h"
#include "PointInput.h"
#include "UndoStep.h"
#include "elements/ElemFlatFills.h"
#include "shell/Messages.h"

namespace {

using hostapp::Application;
using woxtest::PieceFixture;

// Runs the flat-fill functions against the simulated host, from placing outlines at a click to
// choosing the fills to write back. Each test starts with a collection, mostly the two hand-made
// records of TwoRecords. PlaceFlatFills takes its point from the host's click queue, so a click
// has to be queued before the call, and the call itself runs in an undo step. It stores the click
// as the collection's offset and each new fill's GUID in its record; CollectFillTargets later
// falls back on those GUIDs.
class ElemFlatFillsTest : public PieceFixture {
protected:
    // Two layers' outlines: W1 a 2 x 1 rectangle at the origin, W2 a 1 x 1 square above it.
    static CWoxFlatFillCollection TwoRecords()
    {
        CWoxFlatFillCollection fills;
        fills.records.resize(2);
        fills.records[0].polygon = woxtest::MakePolygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
        fills.records[0].id = "W1";
        // No layer element is placed for the source GUIDs 11 and 12; they only keep the two
        // records apart.
        fills.records[0].sourceGuid.time_low = 11;
        fills.records[1].polygon = woxtest::MakePolygon({{0, 2}, {1, 2}, {1, 3}, {0, 3}});
        fills.records[1].id = "W2";
        fills.records[1].sourceGuid.time_low = 12;
        return fills;
    }
    // Finds the hatches by scanning the whole model, so a fill that was created but left out of
    // the returned selection still counts.
    static std::vector<API_Guid> Fills()
    {
        std::vector<API_Guid> out;
        for (const API_Guid& g : Application::Get().ElementGuids())
            if (Application::Get().FindElement(g)->rec.header.typeID == API_HatchID)
                out.push_back(g);
        return out;
    }
};

TEST_F(ElemFlatFillsTest, FillsPlacedAtTheClick)
{
    hostapp::QueuedClick click;
    click.point = {10, 5, 0};
    // The cursor passes (3, 3) before the click, which makes the outlines get drawn once as rubber
    // lines.
    click.moves = {{3, 3, 0}};
    hostapp::QueueClick(click);
    CWoxFlatFillCollection fills = TwoRecords();
    std::vector<API_Guid> selection;
    bool placed = false;
    woxtest::InUndoStep([&] { placed = PlaceFlatFills(fills, selection); });
    EXPECT_TRUE(placed);
    // One move times two outlines of four edges each gives 8 lines.
    EXPECT_EQ(hostapp::RubberLines().size(), 8u) << "both outlines follow the cursor";
    EXPECT_DOUBLE_EQ(fills.offsetX, 10);
    EXPECT_DOUBLE_EQ(fills.offsetY, 5);
    // Both sizes must hold before the loop below indexes the selection.
    ASSERT_EQ(selection.size(), 2u);
    ASSERT_EQ(Fills().size(), 2u);
    // Expected boxes are the record's polygon plus the click: W2 spans (0, 2)-(1, 3), so at (10,
    // 5) it lands on (10, 7)-(11, 8).
    struct Row {
        const char* id;
        double x1, y1, x2, y2;
    } rows[] = {{"W1", 10, 5, 12, 6}, {"W2", 10, 7, 11, 8}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].id);
        // The selection follows the order of the records, so index i means the same outline in
        // both.
        EXPECT_TRUE(fills.records[i].fillGuid == selection[i]);
        const API_Element fill = Fetch(selection[i]);
        EXPECT_EQ(fill.header.layer, 1);
        std::string id;
        EXPECT_EQ(GetElemIdByGuid(fill, id), rows[i].id);
        PolyShape p;
        ASSERT_TRUE(p.SetFromElement(fill, false, false, nullptr));
        EXPECT_NEAR(p.Box().xMin, rows[i].x1, 1e-9);
        EXPECT_NEAR(p.Box().yMin, rows[i].y1, 1e-9);
        EXPECT_NEAR(p.Box().xMax, rows[i].x2, 1e-9);
        EXPECT_NEAR(p.Box().yMax, rows[i].y2, 1e-9);
    }
}

TEST_F(ElemFlatFillsTest, CancelledClickPlacesNothing)
{
    hostapp::QueuedClick click;
    click.cancel = true;
    hostapp::QueueClick(click);
    CWoxFlatFillCollection fills = TwoRecords();
    std::vector<API_Guid> selection;
    // Starts as true, so the false expected below can only come from the call.
    bool placed = true;
    woxtest::InUndoStep([&] { placed = PlaceFlatFills(fills, selection); });
    EXPECT_FALSE(placed);
    // A cancelled click also empties the caller's records, so the collection can't be placed again
    // without refilling it.
    EXPECT_TRUE(fills.records.empty());
    EXPECT_TRUE(selection.empty());
    EXPECT_TRUE(Fills().empty());
}

TEST_F(ElemFlatFillsTest, TheCommandWorksOnFillsOnly)
{
    hostapp::QueuedClick click;
    click.point = {10, 5, 0};
    hostapp::QueueClick(click);
    CWoxFlatFillCollection fills = TwoRecords();
    std::vector<API_Guid> placed;
    woxtest::InUndoStep([&] { PlaceFlatFills(fills, placed); });
    ASSERT_EQ(placed.size(), 2u);
    const API_Guid wall = PlaceElement(API_WallID);
    // Fills in the selection win over the records' fills; other element types are dropped, and if
    // no fill remains the records' fills are the targets. The last row selects the second fill
    // first, which shows that the selection's order is kept and not that of the records.
    struct Row {
        const char* name;
        std::vector<API_Guid> selection;
        std::vector<API_Guid> targets;
    } rows[] = {
        {"nothing selected: the records' fills", {}, placed},
        {"a selected wall is no fill", {wall}, placed},
        {"the second fill and the wall", {wall, placed[1]}, {placed[1]}},
        {"both fills", {placed[1], placed[0]}, {placed[1], placed[0]}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from an empty selection, so nothing carries over from the row before.
        hostapp::HostEdits::Get().ClearSelection();
        hostapp::HostEdits::Get().Select(r.selection, true);
        const std::vector<API_Guid> got = CollectFillTargets(fills);
        ASSERT_EQ(got.size(), r.targets.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == r.targets[i]) << i;
    }
}

TEST_F(ElemFlatFillsTest, WritingFillsBack)
{
    char text[64] = "x";
    CWoxFlatFillCollection none;
    ApplyFillsCmd(none, text, sizeof text);
    EXPECT_STREQ(text, "Target not known - please create fill first");
    // Seven bytes hold six characters and the terminator, so the message is cut to "Target" and
    // stays a valid string.
    char small[7] = "x";
    ApplyFillsCmd(none, small, sizeof small);
    EXPECT_STREQ(small, "Target");

    // Records whose fills were never placed: nothing selected stands for them.
    CWoxFlatFillCollection fills = TwoRecords();
    // The collection has records, so the answer is a count and not the message for an empty one;
    // with no fill to read, the count is 0.
    ApplyFillsCmd(fills, text, sizeof text);
    EXPECT_STREQ(text, "Worked on 0 element(s).");
}

}  // namespace
