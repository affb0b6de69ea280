// A board's paneling, read from its XML and written back, and the parameters a save derives
// from the outline: sizes, the paneling area, diagonal lines and saw lines.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "GeometryTestUtils.h"
#include "DG.h"
#include "DGHost.h"
#include "HostFixture.h"
#include "UndoStep.h"
#include "boards/BoardPanel.h"
#include "elements/ElemDoc.h"
#include "shell/AcadLogWnd.h"
#include "shell/XmlAccess.h"
#include "shell/host/ParamHandler.h"

namespace {

using woxtest::BoardFixture;
using woxtest::BoardNum;
using woxtest::kPi;

std::string BoardSaveLog()
{
    const DG::Panel* p = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
    hostdg::ItemInfo info;
    if (p == nullptr || !hostdg::GetItemInfo(*p, vx::CAcadLogWnd::kEditItem, info))
        return "";
    return info.text;
}

XmlNode Parse(const std::string& text)
{
    XmlParseError error;
    XmlNode node = XmlParseText(text, "paneling", &error);
    EXPECT_FALSE(node.IsEmpty()) << error.Message();
    return node;
}

std::vector<double> Column(CWoxBoardPanel& board, const char* name, int32_t col = 0)
{
    vx::CParamNumArray table;
    std::vector<double> out;
    if (board.GetParams().GetArray(name, table))
        for (int32_t r = 0; r < table.RowCount(); ++r)
            out.push_back(table.GetCell(r, col));
    return out;
}

// One panel 0.1 wide and 0.022 deep, its profile a rectangle closed by its first point.
const char* const kPaneling =
    "<paneling thickness=\"0.0220\" height=\"0.1000\" rot=\"90.0\" id=\"P-1\" name=\"\">\n"
    "<panel thickness=\"0.0220\" height=\"0.1000\" x1=\"0.0000\" x2=\"0.1000\" y1=\"0.0000\" y2=\"0.0220\">\n"
    "<profile>\n"
    "<point xym=\"0.000000 0.000000 15\"></point>\n"
    "<point xym=\"0.100000 0.000000 15\"></point>\n"
    "<point xym=\"0.100000 0.022000 15\"></point>\n"
    "<point xym=\"0.000000 0.022000 15\"></point>\n"
    "<point xym=\"0.000000 0.000000 -1\"></point>\n"
    "</profile>\n"
    "</panel>\n"
    "</paneling>\n";

class BoardPanelingTest : public BoardFixture {};

// Read and written again, a paneling comes back in the writer's form.
TEST_F(BoardPanelingTest, ReadThenWriteGivesThePanelingBack)
{
    auto board = Open(PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {}).guid);
    board->ReadPaneling(Parse(kPaneling));
    EXPECT_DOUBLE_EQ(BoardNum(*board, "iPanelProfDX"), 0.1);
    EXPECT_NEAR(BoardNum(*board, "iPanelRot"), kPi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(BoardNum(*board, "iThickness"), 0.022);
    EXPECT_TRUE(board->HasPaneling());
    const std::vector<double> expected = {0.1, 0.022, -101, 0, 0.022, -102, 0, 0.1, -103, 0, 0, 15, 0.1, 0, 15,
                                          0.1, 0.022, 15,   0, 0.022, 15,  0, 0, -1,  0,   0,    -100};
    EXPECT_EQ(Column(*board, "iPanelProf"), expected);
    XmlNode out;
    ASSERT_TRUE(board->WritePaneling(out));
    EXPECT_EQ(out.ToXml(), Parse(kPaneling).ToXml());
}

// Panel ids come along only when the elements file holds the paneling under the board's id.
TEST_F(BoardPanelingTest, PanelIdsFromTheElementsFile)
{
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                  "<woxbuilder><elem><panelings><paneling id='P-1' thickness='0.022' height='0.1'>"
                  "<panel id='first&amp;one' thickness='0.022' height='0.1' x1='0' x2='0.1' y1='0' y2='0.022'/>"
                  "</paneling></panelings></elem></woxbuilder>");
    GetElemDoc().Reset();
    auto board = Open(PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {}).guid);
    board->ReadPaneling(Parse(kPaneling));
    XmlNode out;
    ASSERT_TRUE(board->WritePaneling(out));
    EXPECT_EQ(XmlFindAttr(XmlFindPath(out, "panel"), "id"), "first&one");
    EXPECT_EQ(XmlFindAttr(out, "name"), "");
    board->GetParams().SetStr("iMatId", "P-2");
    ASSERT_TRUE(board->WritePaneling(out));
    EXPECT_EQ(XmlFindAttr(XmlFindPath(out, "panel"), "id"), "");
    EXPECT_EQ(XmlFindAttr(out, "id"), "P-2");
}

// The checks of the reader and what the writer refuses.
TEST_F(BoardPanelingTest, ReaderAndWriterEdgeCases)
{
    auto panel = [](const char* y1, const char* y2, const char* points) {
        return std::string("<paneling thickness=\"0.02\" height=\"0.1\" id=\"x\">") +
               "<panel thickness=\"0.02\" height=\"0.1\" x1=\"0\" x2=\"0.1\" y1=\"" + y1 + "\" y2=\"" + y2 + "\">" +
               "<profile>" + points + "</profile></panel></paneling>";
    };
    const std::string three = "<point xym=\"0 0 15\"/><point xym=\"0.1 0 15\"/><point xym=\"0.1 0.02 15\"/>";
    struct Row {
        const char* name;
        std::string xml;
        const char* error;  // of the reader, or null
    } rows[] = {
        {"y1 equal to y2", panel("0.01", "0.01", three.c_str()), nullptr},
        {"y1 above y2", panel("0.02", "0.01", three.c_str()), "Attribute y1 must be smaller than y2"},
        {"depth 0.0009", panel("0", "0.0009", three.c_str()), "Thickness must be > 1 mm, is 0.000900"},
        {"depth 0.001", panel("0", "0.001", three.c_str()), nullptr},
        {"no panels", "<paneling thickness=\"0.02\" height=\"0.1\"/>", "Thickness must be > 1 mm"},
        {"a panel without its height", "<paneling thickness=\"0.02\" height=\"0.1\"><panel thickness=\"0.02\"/></paneling>",
         "XML-Attribute height missing."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto board = Open(PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {}).guid);
        try {
            board->ReadPaneling(Parse(r.xml));
            EXPECT_EQ(r.error, nullptr);
        } catch (const XMLException& e) {
            ASSERT_NE(r.error, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(r.error), std::string::npos) << e.what();
            // What was read before stays read.
            EXPECT_DOUBLE_EQ(BoardNum(*board, "iPanelProfDX"), 0.1);
        }
    }

    // A paneling without its own thickness fails after its panels were read: they stay in
    // the table, header, points and end.
    auto noThickness = Open(PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {}).guid);
    std::string withoutThickness = panel("0", "0.02", three.c_str());
    const std::string attr = "thickness=\"0.02\" ";
    withoutThickness.replace(withoutThickness.find(attr), attr.size(), "");
    try {
        noThickness->ReadPaneling(Parse(withoutThickness));
        ADD_FAILURE() << "read without the paneling's thickness";
    } catch (const XMLException& e) {
        EXPECT_NE(std::string(e.what()).find("XML-Attribute thickness missing."), std::string::npos) << e.what();
    }
    const std::vector<double> kept = Column(*noThickness, "iPanelProf");
    ASSERT_GE(kept.size(), size_t(3 * 7));
    EXPECT_EQ((std::vector<double>{kept[2], kept[5], kept[8], kept[11], kept[20]}),
              (std::vector<double>{-101, -102, -103, 15, -100}));

    // A point of two numbers is skipped.
    auto skipped = Open(PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {}).guid);
    skipped->ReadPaneling(Parse(panel("0", "0.02", (three + "<point xym=\"0.5 0.5\"/>").c_str())));
    EXPECT_EQ(Column(*skipped, "iPanelProf").size(), size_t(3 * (3 + 3 + 1)));

    // A last panel without a profile: written as header and end only, refused by the writer.
    auto bare = Open(PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {}).guid);
    bare->ReadPaneling(Parse("<paneling thickness=\"0.02\" height=\"0.1\"><panel thickness=\"0.02\" height=\"0.1\" "
                             "x1=\"0\" x2=\"0.1\" y1=\"0\" y2=\"0.02\"/></paneling>"));
    EXPECT_EQ(Column(*bare, "iPanelProf").size(), size_t(3 * 4));
    XmlNode out;
    EXPECT_FALSE(bare->WritePaneling(out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_NE(BoardSaveLog().find("Error: Profile has less than three points\n"), std::string::npos);

    // Below 0.0005 a board carries no paneling.
    auto thin = Open(PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {{"iPanelProfDX", {0.0004}}}).guid);
    EXPECT_FALSE(thin->HasPaneling());
    EXPECT_FALSE(thin->WritePaneling(out));

    // An unknown header code is logged and skipped; the panel is still written.
    auto odd = Open(PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1),
                               {{"iPanelProfDX", {0.1}},
                                {"iPanelProf", {1, 2, -105, 0.1, 0.02, -101, 0, 0, 15, 0.1, 0, 15, 0.1, 0.02, 15, 0, 0,
                                                -100}}})
                       .guid);
    ASSERT_TRUE(odd->WritePaneling(out));
    EXPECT_NE(BoardSaveLog().find("Unknown profile code -105 skipped\n"), std::string::npos);
    EXPECT_EQ(std::string(XmlFindPath(out, "panel").Name()), "panel");
    EXPECT_EQ(XmlFindAttr(XmlFindPath(out, "panel"), "height"), "0.1000");
}

// A paneling that fails to read ends the command: nothing of it reaches the host.
TEST_F(BoardPanelingTest, AFailedReadLeavesTheHostUnchanged)
{
    const API_Guid g = PlaceBoard({}, woxtest::Rectangle(0, 0, 1, 1), {}).guid;
    const uint64_t stamp = woxtest::ModStamp(g);
    auto board = Open(g);
    EXPECT_THROW(woxtest::InUndoStep([&] {
                     board->ReadPaneling(Parse("<paneling thickness=\"0.02\" height=\"0.1\"><panel thickness=\"0.02\" "
                                               "height=\"0.1\" x1=\"0\" x2=\"0.1\" y1=\"0.03\" y2=\"0.02\"/></paneling>"));
                     board->SaveElem(true, false);
                 }),
                 XMLException);
    EXPECT_EQ(woxtest::ModStamp(g), stamp);
    EXPECT_DOUBLE_EQ(BoardNum(*Open(g), "iPanelProfDX"), 0);
}

class BoardDerivedTest : public BoardFixture {
protected:
    std::unique_ptr<CWoxBoardPanel> Saved(const std::vector<double>& outline, const woxtest::BoardParams& params,
                                          double angle = 0)
    {
        const API_Guid g = PlaceBoard({1, 2, 0, angle}, outline, params).guid;
        auto board = Open(g);
        woxtest::InUndoStep([&] { board->SaveElem(true, false); });
        return Open(g);
    }
};

// A and B: the x extent, and for B the depth the board takes in plan (its y extent for a
// projection board).
TEST_F(BoardDerivedTest, SizesAndArea)
{
    struct Row {
        const char* name;
        double tilt, projCode, a, b;
    } rows[] = {
        {"upright", kPi / 2, 0, 2, 0.012},
        {"flat", 0, 0, 2, 1},
        {"tilted by 60 degrees", kPi / 3, 0, 2, 0.5 + std::sin(kPi / 3) * 0.012},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto board = Saved(woxtest::LShapeWithHole(), {{"iTiltAngle", {r.tilt}}, {"iThickness", {0.012}}});
        EXPECT_NEAR(BoardNum(*board, "A"), r.a, 1e-9);
        EXPECT_NEAR(BoardNum(*board, "B"), r.b, 1e-9);
        EXPECT_NEAR(BoardNum(*board, "iArea"), 1.5 - 0.04, 1e-9);
    }
}

// The L's diagonal from (xmin, 1.0) to (xmax, 0.5), clipped to the outline; a paneled board
// keeps one row.
TEST_F(BoardDerivedTest, DiagonalLines)
{
    auto board = Saved(woxtest::OutlineRows({{{0, 0}, {1, 0}, {1, 0.5}, {2, 0.5}, {2, 1}, {0, 1}}}), {});
    const std::vector<double> dia = Column(*board, "iDiaLineTbl");
    ASSERT_EQ(dia.size(), 4u);
    EXPECT_NEAR(dia[0], 0, 1e-9);
    EXPECT_NEAR(dia[1], 1.0, 1e-9);
    EXPECT_NEAR(dia[2], 2, 1e-9);
    EXPECT_NEAR(dia[3], 0.5, 1e-9);
    // The segment leaves the outline under the notch: the second L's diagonal comes in pieces.
    auto notched = Saved(woxtest::OutlineRows({{{0, 0}, {2, 0}, {2, 1}, {1.5, 1}, {1.5, 0.2}, {1, 0.2}, {1, 1}, {0, 1}}}), {});
    const std::vector<double> two = Column(*notched, "iDiaLineTbl");
    ASSERT_EQ(two.size(), 8u);
    EXPECT_NEAR(two[2], 1, 1e-9);
    EXPECT_NEAR(two[4], 1.5, 1e-9);
    auto paneled = Saved(woxtest::Rectangle(0, 0, 2, 1),
                         {{"iPanelProfDX", {0.1}}, {"iDiaLineTbl", {1, 2, 3, 4, 5, 6, 7, 8}}});
    EXPECT_EQ(Column(*paneled, "iDiaLineTbl").size(), 1u);
}

// D = 0.1 over -0.03 .. 0.42 across the panels: the start snaps to -0.1 and the width to 0.6.
TEST_F(BoardDerivedTest, PanelingAreaSnapsToWholePanels)
{
    // Panels along x (rot 0): across is the signed distance from the line y = 0.03 at x 0.
    auto board = Saved(woxtest::Rectangle(0, 0, 2, 0.45),
                       {{"iPanelProfDX", {0.1}}, {"iPanelRot", {0}}, {"iPanelX", {0}}, {"iPanelY", {0.42}}});
    EXPECT_NEAR(BoardNum(*board, "iPanelDXnorm"), 0.6, 1e-9);
    EXPECT_NEAR(BoardNum(*board, "iPanelDYnorm"), 2, 1e-9);
    EXPECT_NEAR(BoardNum(*board, "iPanelXnorm"), 0, 1e-9);
    EXPECT_NEAR(BoardNum(*board, "iPanelYnorm"), 0.42 + 0.1, 1e-9);
}

// Saw lines along the paneling: the long edges along the panels get none, the short ones
// and every edge of a hole one; iSawLines 2 writes none.
TEST_F(BoardDerivedTest, SawLines)
{
    const std::vector<double> outline = woxtest::OutlineRows(
        {{{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {{0.5, 0.4}, {0.5, 0.6}, {0.7, 0.6}, {0.7, 0.4}}});
    // Switched on by the user: the save computes them.
    const API_Guid g = PlaceBoard({}, outline, {{"iSawLines", {0}}, {"iPanelRot", {0}}}).guid;
    {
        auto first = Open(g);
        first->GetParams().SetNum("iSawLines", 1);
        woxtest::InUndoStep([&] { first->SaveElem(true, false); });
    }
    auto board = Open(g);
    EXPECT_EQ(Column(*board, "iPolygon", 4), (std::vector<double>{0, 0.1, 0, 0.1, 0.1, 0.1, 0.1, 0.1}));
    // Corner markers: the edges continued beyond a convex corner leave the board.
    const std::vector<double> c6 = Column(*board, "iPolygon", 5);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(c6[i], 0.05) << i;
    for (size_t i = 4; i < 8; ++i)
        EXPECT_DOUBLE_EQ(c6[i], -0.05) << i;
    auto off = Saved(outline, {{"iSawLines", {0}}, {"iPanelRot", {0}}});
    off->GetParams().SetNum("iSawLines", 2);
    woxtest::InUndoStep([&] { off->SaveElem(true, false); });
    EXPECT_NE(off->Flags() & kBoardFlagPostSave, 0u);
    EXPECT_EQ(Column(*Open(off->Guid()), "iPolygon", 4), std::vector<double>(8, 0.0));
}

// A save again with nothing changed since a save that changed nothing takes that save's
// answer; a change of anything the save reads works it through again, to the answer of a
// board that never saved before.
TEST_F(BoardDerivedTest, SavedAgainWorksThroughOnlyWhatChanged)
{
    struct Row {
        const char* name;
        std::function<void(CWoxBoardPanel&)> edit;
        bool runs;
    } rows[] = {
        {"nothing", [](CWoxBoardPanel&) {}, false},
        {"a parameter read", [](CWoxBoardPanel& b) { BoardNum(b, "iThickness"); }, false},
        {"the same value written", [](CWoxBoardPanel& b) { b.GetParams().SetNumIfChanged("iThickness", 0.012); }, false},
        {"the thickness", [](CWoxBoardPanel& b) { b.GetParams().SetNum("iThickness", 0.03); }, true},
        {"the tilt", [](CWoxBoardPanel& b) { b.GetParams().SetNum("iTiltAngle", kPi / 3); }, true},
        {"the panel rotation", [](CWoxBoardPanel& b) { b.GetParams().SetNum("iPanelRot", kPi / 2); }, true},
        {"the panel origin", [](CWoxBoardPanel& b) { b.GetParams().SetNum("iPanelY", 0.2); }, true},
        {"the diagonal table", [](CWoxBoardPanel& b) {
             vx::CParamNumArray dia;
             ASSERT_TRUE(b.GetParams().GetArray("iDiaLineTbl", dia));
             dia.SetCellIfChanged(0, 0, 7.0);
         }, true},
        {"a record handed out and written through",
         [](CWoxBoardPanel& b) {
             API_AddParType* rec = b.GetParams().FindParam("iPanelX");
             ASSERT_NE(rec, nullptr);
             rec->value.real = 0.3;
         }, true},
        {"the size ratio", [](CWoxBoardPanel& b) { b.Elem().object.xRatio *= 2; }, true},
        {"the outline", [](CWoxBoardPanel& b) { b.SetPolygon(woxtest::MakePolygon({{0, 0}, {1.5, 0}, {1.5, 0.8}, {0, 0.8}})); }, true},
        {"the face built again from the same table", [](CWoxBoardPanel& b) { b.BuildFace(true); }, false},
    };
    const std::vector<double> outline = woxtest::OutlineRows({{{0, 0}, {1, 0}, {1, 0.5}, {2, 0.5}, {2, 1}, {0, 1}}});
    const woxtest::BoardParams params = {{"iTiltAngle", {0}},      {"iThickness", {0.012}}, {"iPanelProfDX", {0.1}},
                                         {"iPanelRot", {0}},       {"iPanelX", {0}},        {"iPanelY", {0.42}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = PlaceBoard({1, 2, 0, 0}, outline, params).guid;
        auto board = Open(g);
        auto fresh = Open(g);
        board->BeforeSave(true, false);
        board->BeforeSave(true, false);
        const uint32_t before = board->DerivedSaveCount();
        board->BeforeSave(true, false);
        EXPECT_EQ(board->DerivedSaveCount(), before) << "nothing changed since a save that changed nothing";
        r.edit(*board);
        fresh->BeforeSave(true, false);
        r.edit(*fresh);
        board->BeforeSave(true, false);
        EXPECT_EQ(board->DerivedSaveCount() != before, r.runs);
        fresh->BeforeSave(true, false);
        // The kept board answers as the board that worked every save through.
        for (const char* name : {"A", "B", "iArea", "iPanelXnorm", "iPanelYnorm", "iPanelDXnorm", "iPanelDYnorm"})
            EXPECT_EQ(BoardNum(*board, name), BoardNum(*fresh, name)) << name;
        EXPECT_EQ(Column(*board, "iDiaLineTbl"), Column(*fresh, "iDiaLineTbl"));
        EXPECT_EQ(board->Elem().object.xRatio, fresh->Elem().object.xRatio);
        EXPECT_EQ(board->Elem().object.yRatio, fresh->Elem().object.yRatio);
        EXPECT_NE(board->Flags() & kElemFlagBringForward, 0u);
    }
}

}  // namespace
