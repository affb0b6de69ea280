// The outlines of an element's layers and of a board laid out in one plane and placed as
// fills at a scripted click: the boarded stud wall 2.4 x 2.7 (core and boarding layer, boards
// of 1.2 x 2.7), collected in the first board's plane, every coordinate non-negative.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardingFixture.h"
#include "PointInput.h"
#include "UndoStep.h"
#include "elements/ElemParentOps.h"

namespace woxtest {

class ElemFlatOutlinesTest : public BoardingWallFixture {};

TEST_F(ElemFlatOutlinesTest, LayersAndABoardInOnePlane)
{
    UseElements(BoardingWallElements("studs='core'", "<board width='1.2' height='2.7' id='G27'/>"));
    const API_Guid g = Wall(Rect(0, 0, 2.4, 2.7));
    Board(g);
    hostapp::QueuedClick click;
    click.point = {10, 5, 0};
    hostapp::QueueClick(click);
    CWoxFlatFillCollection fills;
    std::vector<API_Guid> selection;
    bool placed = false;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        CWoxElem* boarding = LayerOfType(parent, "board");
        ASSERT_NE(boarding, nullptr);
        ASSERT_EQ(boarding->Boarding()->BoardList().Boards().size(), 2u);
        CWoxBoardPanel* board = boarding->Boarding()->BoardList().Boards().front();
        std::vector<CWoxElemParent*> parents{&parent};
        std::vector<CWoxBoardPanel*> boards{board};
        placed = CollectFlatOutlines(fills, parents, boards, selection);
        ASSERT_EQ(fills.records.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const CWoxFlatFillRecord& r = fills.records[i];
            EXPECT_EQ(r.kind, i < 2 ? 0 : 1);
            EXPECT_GE(r.polygon.Box().xMin, -1e-9);
            EXPECT_GE(r.polygon.Box().yMin, -1e-9);
            EXPECT_NEAR(r.polygon.Box().xMax - r.polygon.Box().xMin, i < 2 ? 2.4 : 1.2, 1e-6);
            EXPECT_NEAR(r.polygon.Box().yMax - r.polygon.Box().yMin, 2.7, 1e-6);
        }
        // The board lies on the boarding layer, within its outline.
        const Box2DData layerBox = fills.records[1].polygon.Box(), boardBox = fills.records[2].polygon.Box();
        EXPECT_GE(boardBox.xMin, layerBox.xMin - 1e-6);
        EXPECT_LE(boardBox.xMax, layerBox.xMax + 1e-6);
        EXPECT_NEAR(boardBox.yMin, layerBox.yMin, 1e-6);
        EXPECT_TRUE(fills.records[0].sourceGuid == parent.Layers()[0]->Guid());
        EXPECT_TRUE(fills.records[2].sourceGuid == board->Guid());
        env.End();
    });
    EXPECT_TRUE(placed);
    EXPECT_EQ(selection.size(), 3u);
    // Nothing to collect.
    CWoxFlatFillCollection none;
    std::vector<API_Guid> noSelection;
    EXPECT_FALSE(CollectFlatOutlines(none, {}, {}, noSelection));
}

}  // namespace woxtest
