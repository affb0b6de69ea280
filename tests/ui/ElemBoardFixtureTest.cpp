// The project and elements document of the scenario own_data/boards_page_explode.lua
// (tests/scenarios/fixtures/README.md), made by the add-on's own code: two walls generated
// whole, each with a paneled board laid by its boarding layer, and a projection board of the
// first wall's paneled board; the second wall's boarding layer object lies on a host layer of
// its own ("Structure"). Run with UPDATE_GOLDEN=1 to make them anew, otherwise the
// stored files are checked and read back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../boards/BoardingFixture.h"
#include "ApiAttributes.h"
#include "HostApp.h"
#include "shell/ApiForward.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "boards/BoardPanel.h"
#include "drawings/ProjContext.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/PlankHandler.h"
#include "shell/XmlAccess.h"

namespace elemboardfixture {

// One panel 0.1 across and 0.022 deep in a period of 0.1.
const char* const kBoardsExplodePaneling =
    "<paneling thickness=\"0.0220\" height=\"0.1000\" rot=\"90.0\" id=\"P-1\">"
    "<panel id=\"A\" thickness=\"0.0220\" height=\"0.1000\" x1=\"0.0000\" x2=\"0.1000\" y1=\"0.0000\" "
    "y2=\"0.0220\"><profile><point xym=\"0 0 15\"/><point xym=\"0.1 0 15\"/><point xym=\"0.1 0.022 15\"/>"
    "<point xym=\"0 0.022 15\"/><point xym=\"0 0 -1\"/></profile></panel></paneling>";

// The boarding wall's type whose boarding lays boards of the paneling P-1, with battens on a
// layer beyond them, and "boardexploded" locking what it is applied to.
std::string BoardsExplodeElements()
{
    std::string xml = woxtest::BoardingWallElements(
        "studs='core'", "<board width='1.2' height='2.7' id='PNL' panelingref='P-1'/>",

        "<layer type='batten' thickness='0.045' studs='core'>"
        "<planks axis='y' group='B' skipaxis='1' spacing='0'><material id='BAT'/></planks></layer>",
        "<boardexploded><objparam name='iElemLocked'>1</objparam></boardexploded>");
    xml.insert(xml.rfind("</elem>"), std::string("<panelings>") + kBoardsExplodePaneling + "</panelings>");
    return xml;
}

const char* const kBoardsExplodeMaterials =
    "<woxbuilder><materials>"
    "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='BAT' name='batten' type='plank' shape='rect' thickness='0.07' height='0.045'/>"
    "</materials></woxbuilder>";

class ElemBoardScenarioFixture : public woxtest::BoardingWallFixture {
protected:
    void SetUp() override
    {
        BoardingWallFixture::SetUp();
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kBoardsExplodeMaterials);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        UseElements(BoardsExplodeElements());
    }

    // A wall 1.2 long and 2.7 high along x from (0, y), generated whole in one command, as
    // the element page's "Create planks" generates it; its master layer.
    static API_Guid MakeWall(double y, const char* id)
    {
        API_Guid g = APINULLGuid;
        woxtest::InUndoStep([&] {
            CWoxElemSettings record;
            record.bottomSet = true;
            record.topSet = true;
            record.bottomLevel = 0.0;
            record.topLevel = 2.7;
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType("BW", record);
            for (auto& l : parent.Layers()) {
                l->Outline().SetFromLine(l->Settings(), {0, y}, {1.2, y}, 1.5707963267948966);
                l->Outline().SetSinglePoly(woxtest::Rect(0, 0, 1.2, 2.7));
            }
            parent.GetMasterElemX().Params().SetElemIdText(id);
            parent.SaveAll();
            g = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            CWoxProjContext context;
            EXPECT_TRUE(parent.BuildProjections(nullptr, context, true, nullptr, nullptr));
            EXPECT_TRUE(env.Close());
        });
        return g;
    }

    // The paneled board of the wall's boarding layer, and that layer.
    static void BoardOf(const API_Guid& wall, API_Guid& board, API_Guid& layer)
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(wall, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElem* boarding = woxtest::LayerOfType(parent, "board");
        ASSERT_NE(boarding, nullptr);
        std::vector<API_Guid> boards;
        for (const CWoxElemRef& r : boarding->Refs().Refs().Refs())
            if (r.kind == kRefLayerBoard)
                boards.push_back(r.guid);
        ASSERT_EQ(boards.size(), 1u);
        board = boards.front();
        layer = boarding->Guid();
    }

    // A projection board of the board (its master linked by 2000), at (x, y).
    static API_Guid ProjectBoard(const API_Guid& modelGuid, double x, double y)
    {
        API_Guid made = APINULLGuid;
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            auto* model = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(modelGuid, kElemKindBoard));
            ASSERT_NE(model, nullptr);
            auto* projection = dynamic_cast<CWoxBoardPanel*>(model->Duplicate(nullptr, 0));
            ASSERT_TRUE(env.Container().Add(projection));
            WoxProjRecord view;
            view.type = 10;
            ASSERT_TRUE(projection->ProjInit(view, model, 0));
            projection->Elem().object.pos = {x, y};
            projection->SaveElem(true, false);
            projection->GetElemRefs().Add(kRefMaster, modelGuid, 1);
            model->GetElemRefs().Add(kRefProjection, projection->Guid(), 1);
            made = projection->Guid();
            EXPECT_TRUE(env.Close());
        });
        return made;
    }
};

TEST_F(ElemBoardScenarioFixture, ScenarioFixture)
{
    const std::string dir = std::string(WOX_SOURCE_DIR) + "/tests/scenarios/fixtures/";
    const std::string project = dir + "boards_explode.json";
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        const API_Guid w1 = MakeWall(0, "W1");
        const API_Guid w2 = MakeWall(5, "W2");
        API_Guid board = APINULLGuid, layer = APINULLGuid;
        // W2's boarding layer object moved onto the host layer "Structure" (a project file
        // keeps no attributes; every new project has that one), as a user moves it.
        BoardOf(w2, board, layer);
        int16_t structure = 0;
        for (int16_t i = 1; i < 64 && structure == 0; ++i) {
            API_Attribute a{};
            a.header.typeID = API_LayerID;
            a.header.index = i;
            if (ACAPI_Attribute_Get(&a) == NoError && std::strcmp(a.header.name, "Structure") == 0)
                structure = i;
        }
        ASSERT_NE(structure, 0);
        hostapp::Application::Get().FindElement(layer)->rec.header.layer = structure;
        BoardOf(w1, board, layer);
        ASSERT_NE(ProjectBoard(board, 10, 10), APINULLGuid);
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(project, error)) << error;
        woxtest::WriteRealFile(dir + "boards_explode_elements.xml", BoardsExplodeElements());
    }
    EXPECT_EQ(woxtest::ReadRealFile(dir + "boards_explode_elements.xml"), BoardsExplodeElements());
    std::string error;
    ASSERT_TRUE(hostapp::OpenProjectFile(project, error)) << error;
    WoxSettings().UpdateLibraryKinds();
    // Two paneled boards, each linked to its boarding layer by 1003 and held by it (4004); one
    // projection board of the first, linked to it by 2000.
    CWoxOpEnv env;
    size_t paneled = 0, projections = 0, battens = 0;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids()) {
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        auto* board = dynamic_cast<CWoxBoardPanel*>(piece);
        if (board == nullptr) {
            char material[64] = "";
            if (piece != nullptr && piece->GetParams().GetStr("iMatId", material, sizeof material) &&
                std::string(material) == "BAT")
                ++battens;
            continue;
        }
        const CWoxElemRef* master = board->GetElemRefs().FindByKind(kRefMaster);
        if (master != nullptr) {
            ++projections;
            auto* model = dynamic_cast<CWoxBoardPanel*>(WoxSettings().FindPlankHandler(master->guid, false));
            ASSERT_NE(model, nullptr);
            EXPECT_NE(model->GetElemRefs().FindByKind(kRefElemLayer), nullptr) << "the master is the wall's board";
            continue;
        }
        XmlNode node;
        EXPECT_TRUE(board->WritePaneling(node)) << "laid with the paneling";
        const CWoxElemRef* layer = board->GetElemRefs().FindByKind(kRefElemLayer);
        ASSERT_NE(layer, nullptr);
        CWoxElemRefList layerRefs;
        ASSERT_TRUE(layerRefs.Load(layer->guid, false));
        const CWoxElemRef* back = layerRefs.Refs().FindByTarget(g);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->kind, kRefLayerBoard);
        ++paneled;
    }
    EXPECT_EQ(battens, 6u) << "three over the studs of each wall";
    EXPECT_EQ(paneled, 2u);
    EXPECT_EQ(projections, 1u);
}

}  // namespace elemboardfixture
