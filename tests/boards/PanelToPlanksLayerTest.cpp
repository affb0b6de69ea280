// Panel to planks on a board of a boarded wall: with the flag clear the planks are saved and
// attached to the element layer the board links, each marked as attached, and the board
// itself stays as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardingFixture.h"
#include "HostApp.h"
#include "boards/BoardPanel.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "shell/XmlAccess.h"

namespace {

using woxtest::BoardingWallFixture;

const char* const kLayerPaneling =
    "<paneling thickness=\"0.0220\" height=\"0.1000\" rot=\"90.0\" id=\"P-1\">"
    "<panel thickness=\"0.0220\" height=\"0.1000\" x1=\"0.0000\" x2=\"0.1000\" y1=\"0.0000\" y2=\"0.0220\">"
    "<profile><point xym=\"0 0 15\"/><point xym=\"0.1 0 15\"/><point xym=\"0.1 0.022 15\"/>"
    "<point xym=\"0 0.022 15\"/><point xym=\"0 0 -1\"/></profile></panel></paneling>";

// The boarding wall's type with the boarding as its first layer: the core has no ref, so the
// board's layer is the element's master and the planks attached to it need no link through
// another layer.
std::string PanelLayerElements()
{
    return woxtest::BoardingFirst(
        woxtest::BoardingWallElements("studs='core'", "<board width='1.2' height='2.7' id='G27'/>"));
}

class PanelToPlanksLayerTest : public BoardingWallFixture {};

TEST_F(PanelToPlanksLayerTest, PlanksAttachedToTheBoardsLayer)
{
    UseElements(PanelLayerElements());
    const API_Guid wall = Wall(woxtest::Rect(0, 0, 4.8, 2.7));
    Board(wall);
    API_Guid boardGuid = APINULLGuid, layerGuid = APINULLGuid;
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(wall, true, nullptr, 0));
        CWoxElem* layer = woxtest::LayerOfType(parent, "board");
        ASSERT_FALSE(layer->Boarding()->BoardList().Boards().empty());
        boardGuid = layer->Boarding()->BoardList().Boards().front()->Guid();
        layerGuid = layer->Guid();
    }
    std::vector<API_Guid> made;
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* board = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(boardGuid, kElemKindBoard));
        ASSERT_NE(board, nullptr);
        XmlParseError error;
        board->ReadPaneling(XmlParseText(kLayerPaneling, "paneling", &error));
        board->SaveElem(true, false);
        const double width = board->Face().Box().xMax - board->Face().Box().xMin;
        const double boardRefs = double(board->GetElemRefs().Refs().size());
        std::vector<IWoxPlankHandler*> out;
        ASSERT_TRUE(CWoxBoardPanel::PanelToPlanks(*board, false, out));
        EXPECT_EQ(out.size(), size_t(width / 0.1 + 0.5)) << "one plank per 0.1 of the board's width";
        EXPECT_EQ(double(board->GetElemRefs().Refs().size()), boardRefs) << "the board is not changed";
        for (IWoxPlankHandler* p : out) {
            EXPECT_NE(p->Guid(), APINULLGuid);
            EXPECT_NE(p->Flags() & 0x10u, 0u);
            const CWoxElemRef* link = p->GetElemRefs().FindByKind(kRefElemLayer);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->guid, layerGuid);
            made.push_back(p->Guid());
        }
        env.Close();
    });
    ASSERT_FALSE(made.empty());
    // The layer holds the planks after the command.
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(wall, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    CWoxElem* layer = woxtest::LayerOfType(parent, "board");
    size_t found = 0;
    for (const CWoxElemRef& r : layer->Refs().Refs().Refs())
        for (const API_Guid& g : made)
            found += r.guid == g ? 1 : 0;
    EXPECT_EQ(found, made.size());
}

// A board that also links a layer it came to through another layer (flag 0x02, here the
// core's) gets its planks attached to its own layer only.
TEST_F(PanelToPlanksLayerTest, ALinkThroughAnotherLayerIsNotFollowed)
{
    UseElements(PanelLayerElements());
    const API_Guid wall = Wall(woxtest::Rect(0, 0, 4.8, 2.7));
    Board(wall);
    API_Guid boardGuid = APINULLGuid, layerGuid = APINULLGuid, coreGuid = APINULLGuid;
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(wall, true, nullptr, 0));
        CWoxElem* layer = woxtest::LayerOfType(parent, "board");
        CWoxElem* core = woxtest::LayerOfType(parent, "core");
        ASSERT_TRUE(layer != nullptr && core != nullptr && core != layer);
        ASSERT_FALSE(layer->Boarding()->BoardList().Boards().empty());
        boardGuid = layer->Boarding()->BoardList().Boards().front()->Guid();
        layerGuid = layer->Guid();
        coreGuid = core->Guid();
    }
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* board = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(boardGuid, kElemKindBoard));
        ASSERT_NE(board, nullptr);
        XmlParseError error;
        board->ReadPaneling(XmlParseText(kLayerPaneling, "paneling", &error));
        board->GetElemRefs().Add(kRefElemLayer, coreGuid, 0, 2);
        board->SaveElem(true, false);
        std::vector<IWoxPlankHandler*> out;
        ASSERT_TRUE(CWoxBoardPanel::PanelToPlanks(*board, false, out));
        ASSERT_FALSE(out.empty());
        for (IWoxPlankHandler* p : out) {
            std::vector<API_Guid> layers;
            for (const CWoxElemRef& r : p->GetElemRefs().Refs())
                if (r.kind == kRefElemLayer)
                    layers.push_back(r.guid);
            EXPECT_EQ(layers, std::vector<API_Guid>{layerGuid});
        }
        env.Close();
    });
}

}  // namespace
