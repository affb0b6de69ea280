// Boards of element layers against the simulated host: a new board takes the presets of the
// elements file and of the layer's type (the type's win), lies in the layer's plane, and a
// layer's boards are saved, linked both ways and grouped, then found again from the layer.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ElemLayerFixture.h"
#include "HostApp.h"
#include "LibraryParts.h"
#include "UndoStep.h"
#include "boards/BoardPanel.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemOutline.h"
#include "elements/ElemParent.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

namespace {

constexpr double kPi = 3.14159265358979323846;

const char* const kBoardTypes =
    "<woxbuilder><elem><settings><newelemboard><objparam name='iSawLines'>1</objparam>"
    "<objparam name='iRed'>10</objparam></newelemboard></settings><elemtypes>\n"
    "<elemtype id='B1' density='0.5'><layers><layer type='core' thickness='0.022'/></layers>"
    "<settings><newelemboard><objparam name='iRed'>20</objparam></newelemboard></settings></elemtype>\n"
    "</elemtypes></elem></woxbuilder>\n";

class ElemBoardsTest : public ElemLayerFixture {
protected:
    void SetUp() override
    {
        ElemLayerFixture::SetUp();
        hostapp::LibraryPart part;
        std::string error;
        ASSERT_TRUE(hostapp::Library::ParsePart(
            ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/library/04-board.json"), part, error))
            << error;
        hostapp::Library::Get().Add(part);
        WoxSettings().UpdateLibraryKinds();
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", kBoardTypes);
        GetElemDoc().Reset();
        record_.normalOffset = 0.0;
    }

    static double BoardParam(CWoxBoardPanel& board, const char* name)
    {
        double v = -12345;
        board.GetParams().GetNum(name, v);
        return v;
    }

    CWoxElemSettings record_;
};

TEST_F(ElemBoardsTest, NewBoardsOfALayer)
{
    CWoxElemParent parent;
    parent.CreateFromType("B1", record_);
    ASSERT_EQ(parent.Layers().size(), 1u);
    CWoxElem& layer = *parent.Layers()[0];
    // A wall layer along the line from (1, 2) at 30 degrees, upright.
    PolyShape outline;
    outline.SetRect(0, 0, 4, 2.5);
    layer.Outline().SetSinglePoly(outline);
    layer.Outline().SetFromLine(record_, {1, 2}, {1 + 4 * std::cos(kPi / 6), 2 + 4 * std::sin(kPi / 6)}, kPi / 2);
    layer.ClearRotatedOutline();
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        parent.SaveAll();
        EXPECT_TRUE(env.Close());
    });
    ASSERT_NE(layer.Guid(), APINULLGuid);
    EXPECT_DOUBLE_EQ(BoardLayerDensity(layer), 0.5);

    std::vector<API_Guid> made;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        ElemBoardList list;
        for (double x : {0.0, 1.2}) {
            auto* board = new CWoxBoardPanel();
            board->CreateNew(layer);
            // The file's preset, then the type's, which wins.
            EXPECT_DOUBLE_EQ(BoardParam(*board, "iSawLines"), 1);
            EXPECT_DOUBLE_EQ(BoardParam(*board, "iRed"), 20);
            double layerThickness = 0;
            ASSERT_TRUE(layer.Params().GetNum("iThickness", layerThickness));
            EXPECT_DOUBLE_EQ(BoardParam(*board, "iThickness"), layerThickness);
            EXPECT_EQ(board->Elem().header.floorInd, layer.Elem().header.floorInd);
            PolyShape piece;
            piece.SetRect(x, 0, x + 1.2, 2.5);
            board->SetFromElemLayer(layer, piece);
            const CWoxElemOutline& rotated = layer.GetRotatedOutline();
            // Normalised: the board starts where its piece does, in the layer's plane.
            Vector3D expected = rotated.ToWorld(x, 0);
            EXPECT_NEAR((board->Face().Origin() - expected).Length(), 0, 1e-9);
            EXPECT_NEAR(PlaneNormal(board->Face().plane).Dot(rotated.normal), 1, 1e-9);
            EXPECT_NEAR(BoardParam(*board, "iTiltAngle"), kPi / 2, 1e-9);
            EXPECT_NEAR(board->Elem().object.angle, kPi / 6, 1e-9);
            board->BoardingByte() = uint8_t(x == 0.0 ? 1 : 2);
            ASSERT_TRUE(env.Container().Add(board));
            list.Boards().push_back(board);
        }
        list.AttachToElement(layer, layer.Refs().Refs());
        for (CWoxBoardPanel* board : list.Boards()) {
            EXPECT_NE(board->Guid(), APINULLGuid) << "saved once";
            EXPECT_EQ(board->HighestSaveResult(), 2);
            made.push_back(board->Guid());
            const CWoxElemRef* back = board->GetElemRefs().FindByKind(1003);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->guid, layer.Guid());
        }
        layer.Save();
        EXPECT_TRUE(env.Close());
    });
    ASSERT_EQ(made.size(), 2u);
    const API_Guid group = Fetch(made[0]).header.groupGuid;
    EXPECT_NE(group, APINULLGuid);
    EXPECT_EQ(Fetch(made[1]).header.groupGuid, group);

    // The layer finds them again, with their boarding bytes. (Opening the layer anew waits
    // for the boarding job, which holds a layer's boards.)
    InUndoStep([&] {
        CWoxOpEnv env;
        ElemBoardList found;
        found.CollectFromElement(layer);
        ASSERT_EQ(found.Boards().size(), 2u);
        EXPECT_EQ(found.Boards()[0]->BoardingByte() + found.Boards()[1]->BoardingByte(), 3);
        // A third board joins the existing group.
        auto* third = new CWoxBoardPanel();
        third->CreateNew(layer);
        PolyShape piece;
        piece.SetRect(2.4, 0, 3.6, 2.5);
        third->SetFromElemLayer(layer, piece);
        ASSERT_TRUE(env.Container().Add(third));
        found.Boards().push_back(third);
        found.AttachToElement(layer, layer.Refs().Refs());
        made.push_back(third->Guid());
        EXPECT_TRUE(env.Close());
    });
    const API_Guid after = Fetch(made[0]).header.groupGuid;
    EXPECT_NE(after, APINULLGuid);
    for (const API_Guid& g : made)
        EXPECT_EQ(Fetch(g).header.groupGuid, after);
}

// The presets of boards made for projections: kind 0 the file's new board; kinds 1 and 2 the
// file's node of the kind, then the first node's, then the second node's (the first's again
// without a second).
TEST_F(ElemBoardsTest, PresetsOfProjectionBoards)
{
    WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                  "<woxbuilder><elem><settings><newelemboard><objparam name='iRed'>10</objparam></newelemboard>"
                  "<newelemboardprojside><objparam name='iRed'>11</objparam><objparam name='iGreen'>11</objparam>"
                  "</newelemboardprojside><newelemboardprojtop><objparam name='iRed'>12</objparam>"
                  "</newelemboardprojtop></settings></elem></woxbuilder>");
    GetElemDoc().Reset();
    XmlParseError error;
    const XmlNode first = XmlParseText("<type><settings><newelemboardprojside><objparam name='iRed'>21</objparam>"
                                       "</newelemboardprojside></settings></type>",
                                       nullptr, &error);
    const XmlNode second = XmlParseText("<type><settings><newelemboardprojside><objparam name='iBlue'>32</objparam>"
                                        "</newelemboardprojside></settings></type>",
                                        nullptr, &error);
    struct Row {
        int32_t kind;
        bool withSecond;
        double red, green, blue;
    } rows[] = {{0, true, 10, 0, 0}, {1, true, 21, 11, 32}, {1, false, 21, 11, 0}, {2, true, 12, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.kind) + (r.withSecond ? " with a second node" : ""));
        CWoxBoardPanel board;
        board.Open(nullptr, nullptr);
        board.EditData().params.OpenLibPartX(hostapp::Library::Get().IndexOfName("Woxbuilder Board"));
        ApplyNewBoardPresets(board, first, r.withSecond ? second : XmlNode(), r.kind);
        EXPECT_DOUBLE_EQ(BoardParam(board, "iRed"), r.red);
        EXPECT_DOUBLE_EQ(BoardParam(board, "iGreen"), r.green);
        EXPECT_DOUBLE_EQ(BoardParam(board, "iBlue"), r.blue);
    }
}

}  // namespace

}  // namespace woxtest
