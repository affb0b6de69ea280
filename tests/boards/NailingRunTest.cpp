// The nailing run on a boarded wall made with the add-on's own code: a wall 1.2 long and 2.7
// high whose core layer holds plates and studs every 0.6 and whose boarding layer one board
// 1.2 x 2.7. The board is nailed onto the studs and plates, the framing keeps its
// machinings, a second run gives the same rows, the removal keeps what the user made, and a
// selection of only fills and lines collects no piece.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApiDrawing.h"
#include "BoardingFixture.h"
#include "HostApp.h"
#include "HostPaths.h"
#include "HostEdits.h"
#include "LibraryParts.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "boards/BoardPanel.h"
#include "boards/NailPlacement.h"
#include "boards/NailingJob.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "machining/McNails.h"
#include "pieces/PlankHandler.h"
#include "shell/DataBlockStore.h"
#include "shell/XmlAccess.h"
#include "pieces/body/PlankBody.h"

namespace {

using woxtest::BoardingWallFixture;
using woxtest::InUndoStep;
using woxtest::LayerOfType;

struct NailingWallPieces {
    std::vector<API_Guid> boards;
    std::vector<API_Guid> framing;
};

// One line per machining: type, the four coordinates, spacing, flags and side.
std::string NailingListText(const CWoxMcList& list)
{
    std::string out;
    for (size_t i = 0; i < list.Size(); ++i) {
        const CWoxMcBase& mc = list.At(i);
        char line[256];
        std::snprintf(line, sizeof line, "%g %.5f %.5f %.5f %.5f %.6f %g %g\n", mc.par[0], mc.par[1], mc.par[2],
                      mc.par[3], mc.par[4], mc.par[5], mc.par[6], mc.par[7]);
        out += line;
    }
    return out;
}

// The lines of a list in text order: the rows of a board follow its framing planks, whose
// order is the layer's references', which the test does not fix.
std::string NailingRowsInTextOrder(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        const size_t to = text.find('\n', from);
        const size_t end = to == std::string::npos ? text.size() : to + 1;
        lines.push_back(text.substr(from, end - from));
        from = end;
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines)
        out += l;
    return out;
}

// The boarding wall with its boarding layer in front of the core (the core's studs reach
// 0.145 along the normal, the boards lie from there on), so that the boards' face 1 lies on
// the studs; along x from (0, y0).
API_Guid NailingWallInStep(double length, double y0 = 0.0)
{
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
        const double y = y0 + (std::string(l->Settings().layerType) == "board" ? 0.145 : 0.0);
        l->Outline().SetFromLine(record, {0, y}, {length, y}, 1.5707963267948966);
        l->Outline().SetSinglePoly(woxtest::Rect(0, 0, length, 2.7));
    }
    parent.GetMasterElemX().Params().SetElemIdText("W1");
    parent.SaveAll();
    const API_Guid guid = parent.GetMasterElemX().Guid();
    env.Close();
    return guid;
}

class NailingRunTest : public BoardingWallFixture {
protected:
    void SetUp() override
    {
        BoardingWallFixture::SetUp();
        // The configuration store outlives the host: a nailing record another test stored
        // would stand in for the defaults these runs start from.
        WoxSettings().WritePref(NailingSettings::kTag, NailingSettings::kSize, 0, nullptr, 0);
        UseElements(woxtest::BoardingWallElements("studs='core'", "<board width='1.2' height='2.7' id='G27'/>"));
        InUndoStep([&] { wall_ = NailingWallInStep(1.2); });
        InUndoStep([&] { EXPECT_TRUE(woxtest::MakeCorePlanksInStep(wall_)); });
        Board(wall_);
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(wall_, true, nullptr, 0));
        pieces_.boards = LayerOfType(parent, "board")->Boarding()->Boards();
        for (const CWoxElemRef& r : LayerOfType(parent, "core")->Refs().Refs().Refs())
            if (r.kind == kRefLayerPlank)
                pieces_.framing.push_back(r.guid);
        ASSERT_EQ(pieces_.boards.size(), 1u);
        ASSERT_GE(pieces_.framing.size(), 4u);
    }

    // One undoable run: the job made from the stored settings, changed by the caller, given
    // the boards and the framing planks, the earlier nails removed and the run made.
    void RunNailing(void (*change)(NailingSettings&), void (*before)(IWoxPlankHandler& board) = nullptr)
    {
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxNailingJob job;
            job.Settings().board_nailing = 1;
            if (change != nullptr)
                change(job.Settings());
            for (const API_Guid& g : pieces_.boards) {
                IWoxPlankHandler* board = WoxSettings().FindPlankHandler(g, true);
                ASSERT_NE(board, nullptr);
                if (before != nullptr)
                    before(*board);
                job.AddPiece(board);
            }
            for (const API_Guid& g : pieces_.framing)
                job.AddPiece(WoxSettings().FindPlankHandler(g, true));
            job.RemoveAutoNails();
            job.Run();
            EXPECT_TRUE(env.Close());
        });
    }

    std::string ListOf(const API_Guid& g)
    {
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        EXPECT_NE(piece, nullptr);
        return piece != nullptr ? NailingListText(piece->GetMcList()) : "";
    }

    std::string FramingLists()
    {
        std::string out;
        for (const API_Guid& g : pieces_.framing)
            out += ListOf(g) + "|";
        return out;
    }

    API_Guid wall_ = APINULLGuid;
    NailingWallPieces pieces_;
};

TEST_F(NailingRunTest, BoardNailedOntoItsFraming)
{
    const std::string framing = FramingLists();
    RunNailing(nullptr);
    const std::string rows = NailingRowsInTextOrder(ListOf(pieces_.boards[0]));
    // The core: studs 0.045 wide at x 0..0.045, 0.5775..0.6225 and 1.155..1.2 over the whole
    // height, plates 0.045 high at the bottom and the top. Edge rows lie half the 0.045 strip
    // (0.0225) inside the board's edges; where two meet at a corner inside both plank
    // footprints a row starts mindist_board (0.01) in: the end studs' rows run from 0.0325
    // to 2.6675 (2.635 long: 27 gaps at 0.1 refitted, 2.6349/27), the plates' from 0.0325 to
    // 1.1675 (1.135 long: 12 gaps, 1.1349/12). The middle stud's centre line, 0.025
    // (maxdist_board) from the board's outline: 0.025 to 2.675 (2.65 long: 14 gaps at 0.2,
    // 2.6499/14). Managed (7), heads on side 4 (the studs lie behind face 1).
    // (In text order: the rows follow the framing planks.)
    EXPECT_EQ(rows, "307 0.02250 0.03250 0.02250 2.66750 0.097589 7 4\n"
                    "307 0.03250 0.02250 1.16750 0.02250 0.094575 7 4\n"
                    "307 0.03250 2.67750 1.16750 2.67750 0.094575 7 4\n"
                    "307 0.60000 0.02500 0.60000 2.67500 0.189279 7 4\n"
                    "307 1.17750 0.03250 1.17750 2.66750 0.097589 7 4\n");
    EXPECT_EQ(FramingLists(), framing) << "framing planks keep their machinings";

    // With "remove existing" clear the same rows come out again and merge with those there.
    RunNailing([](NailingSettings& s) { s.remove_existing = 0; });
    EXPECT_EQ(NailingRowsInTextOrder(ListOf(pieces_.boards[0])), rows);
    // With it set they are removed and made again.
    RunNailing(nullptr);
    EXPECT_EQ(NailingRowsInTextOrder(ListOf(pieces_.boards[0])), rows);
}

// A projection of the board (a board object with projection code 10 whose projection
// reference names the wall's board) nails its master: the master gets the rows the board
// itself gets, the projection nothing.
TEST_F(NailingRunTest, ProjectionBoardNailedOnItsMaster)
{
    RunNailing(nullptr);
    const std::string rows = NailingRowsInTextOrder(ListOf(pieces_.boards[0]));
    ASSERT_FALSE(rows.empty());
    RunNailing([](NailingSettings& s) { s.board_nailing = 0; });
    ASSERT_EQ(ListOf(pieces_.boards[0]), "");

    const API_Guid master = pieces_.boards[0];
    API_Guid projection = APINULLGuid;
    InUndoStep([&] {
        const int32_t part = hostapp::Library::Get().IndexOfName("Woxbuilder Board");
        ASSERT_GT(part, 0);
        const std::vector<double> outline = {0, 0, 0, 0, 0, 0, 0, 1.2, 0,  0, 0, 0, 0, 0,
                                             1.2, 2.7, 0, 0, 0, 0, 0, 0, 2.7, -1, 0, 0, 0, 0};
        projection = woxtest::PlacePlankObject(part, {5, 5, 0, 0}, {{"iProjCode", {10}}, {"iPolygon", outline}}).guid;
        CWoxOpEnv env;
        env.Begin(false);
        auto* board = dynamic_cast<CWoxBoardPanel*>(WoxSettings().FindPlankHandler(projection, true));
        ASSERT_NE(board, nullptr);
        board->GetElemRefs().Add(2000, master);
        ASSERT_EQ(board->GetMasterBoard(), WoxSettings().FindPlankHandler(master, true));
        EXPECT_TRUE(env.Close());
    });
    pieces_.boards = {projection};
    RunNailing(nullptr);
    EXPECT_EQ(NailingRowsInTextOrder(ListOf(master)), rows);
    EXPECT_EQ(ListOf(projection), "");
}

// Neither pass: the managed nail lines go and the user's own line stays. (A board's sides 1
// and 3 are its narrow edges, where a nail line does not survive the save's clipping; the
// rule that keeps managed lines there is NailMachiningsTest's.)
TEST_F(NailingRunTest, NeitherPassOnlyRemoves)
{
    RunNailing(nullptr);
    ASSERT_FALSE(ListOf(pieces_.boards[0]).empty());
    RunNailing([](NailingSettings& s) { s.board_nailing = 0; },
               [](IWoxPlankHandler& board) {
                   auto mc = std::make_unique<CWoxMcNailLine>();
                   const double p[] = {307, 0.5, 0.5, 0.5, 1.5, 0.1, 0, 4};
                   std::copy(std::begin(p), std::end(p), mc->par);
                   board.GetMcList().Add(std::move(mc), 0);
               });
    EXPECT_EQ(ListOf(pieces_.boards[0]), "307 0.50000 0.50000 0.50000 1.50000 0.100000 0 4\n");
}

// A target plank outside any element layer: its layer cannot be opened, and the plank pass
// ends with the opening's error; the board pass alone passes it over.
TEST_F(NailingRunTest, APieceWithoutElementLayer)
{
    bool threw = false;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxNailingJob job;
        job.Settings().board_nailing = 0;
        job.Settings().plank_nailing = 1;
        const API_Guid loose = woxtest::PlacePlankObject(woxtest::LoadDataLibrary(), {}, {}).guid;
        NailingPiece* plank = job.AddPiece(WoxSettings().FindPlankHandler(loose, true));
        ASSERT_NE(plank, nullptr);
        plank->target = 1;
        try {
            job.Run();
        } catch (const std::exception&) {
            threw = true;
        }
    });
    EXPECT_TRUE(threw);
}

// Only a fill and a line selected: no piece, so CollectSelection answers false; the fill is
// an excluded area and the line a nailing line.
TEST_F(NailingRunTest, SelectionOfFillsAndLines)
{
    hostapp::Application& app = hostapp::Application::Get();
    const API_Guid fill = app.AddElement(API_HatchID);
    hostapp::ElementRec& f = *app.FindElement(fill);
    f.polyCoords = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    f.polyEnds = {0, 5};
    const API_Guid line = app.AddElement(API_LineID);
    API_LineType rec = ElemRecordAs<API_LineType>(app.FindElement(line)->rec);
    rec.begC = {0, 0};
    rec.endC = {1, 1};
    SetElemRecord(app.FindElement(line)->rec, rec);
    hostapp::HostEdits::Get().Select({fill, line}, true);
    CWoxOpEnv env;
    CWoxNailingJob job;
    EXPECT_FALSE(job.CollectSelection());
    EXPECT_EQ(job.FreeAreas().size(), 1u);
    ASSERT_EQ(job.Lines().size(), 1u);
    EXPECT_NEAR(job.Lines()[0].length, std::sqrt(2.0), 1e-9);
}

// Framing far from the board gives it no rows and takes none from it: with the core planks
// of a second wall 30 m away and a loose plank 5 km long (too long for the run's index of
// the planks by place, which then hands it to every board) among the framing, the board gets
// the rows its own framing gives it; such a plank behind the board gives it one more.
TEST_F(NailingRunTest, FarFramingLeavesTheRows)
{
    RunNailing(nullptr);
    const std::string rows = NailingRowsInTextOrder(ListOf(pieces_.boards[0]));
    ASSERT_FALSE(rows.empty());
    API_Guid far = APINULLGuid;
    InUndoStep([&] { far = NailingWallInStep(1.2, 30.0); });
    InUndoStep([&] { EXPECT_TRUE(woxtest::MakeCorePlanksInStep(far)); });
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(far, true, nullptr, 0));
        for (const CWoxElemRef& r : LayerOfType(parent, "core")->Refs().Refs().Refs())
            if (r.kind == kRefLayerPlank)
                pieces_.framing.push_back(r.guid);
    }
    InUndoStep([&] {
        pieces_.framing.push_back(
            woxtest::PlacePlankObject(woxtest::LoadDataLibrary(), {-2500, 60, 0, 0}, {{"iEndX", {5000}}}).guid);
    });
    RunNailing(nullptr);
    EXPECT_EQ(NailingRowsInTextOrder(ListOf(pieces_.boards[0])), rows);

    // The same long plank behind the board, as deep as the studs, 1.3 to 1.5 up: the board
    // gets a row along its centre besides the others.
    InUndoStep([&] {
        pieces_.framing.push_back(woxtest::PlacePlankObject(woxtest::LoadDataLibrary(), {-2500, 0.0725, 1.3, 0},
                                                            {{"iEndX", {5000}}, {"iWidth", {0.145}}})
                                      .guid);
    });
    RunNailing(nullptr);
    // Its centre line 1.4 up, from 0.025 (maxdist_board) inside the board's ends: 1.15
    // long, 6 gaps at 0.2 refitted (1.1499/6).
    EXPECT_EQ(NailingRowsInTextOrder(ListOf(pieces_.boards[0])),
              NailingRowsInTextOrder(rows + "307 0.02500 1.40000 1.17500 1.40000 0.191650 7 4\n"));
}

}  // namespace

namespace {

// The element's pieces are loaded once each (the core's planks, the board); of them only the
// pieces of other layers that meet the board grown by nail_depth and carry a nail line are
// its neighbours: none at first, the middle stud once it has one. The board's own layer is
// passed over even with nails.
TEST_F(NailingRunTest, NeighboursWithNails)
{
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(wall_, true, nullptr, 0));
        CWoxNailingJob job;
        job.AddPiece(WoxSettings().FindPlankHandler(pieces_.boards[0], true));
        ASSERT_EQ(job.Boards().size(), 1u);
        job.LoadElementPieces(parent);
        EXPECT_EQ(job.ElementPieces().size(), pieces_.framing.size() + 1);
        NailingContext ctx;
        job.FindNeighbourPieces(ctx, job.Boards()[0]);
        EXPECT_TRUE(ctx.neighbours.empty());

        auto addNailLine = [](IWoxPlankHandler* piece) {
            auto mc = std::make_unique<CWoxMcNailLine>();
            const double p[] = {307, 0.5, 0.02, 1.5, 0.02, 0.1, 0, 2};
            std::copy(std::begin(p), std::end(p), mc->par);
            piece->GetMcList().Add(std::move(mc), 0);
        };
        IWoxPlankHandler* middle = nullptr;
        for (const API_Guid& g : pieces_.framing) {
            IWoxPlankHandler* stud = WoxSettings().FindPlankHandler(g, true);
            if (std::fabs(CWoxPlankBody(stud).bottomLine.p0.x - 0.6) < 1e-6)
                middle = stud;
        }
        ASSERT_NE(middle, nullptr);
        addNailLine(middle);
        addNailLine(job.Boards()[0].nailed);
        job.FindNeighbourPieces(ctx, job.Boards()[0]);
        ASSERT_EQ(ctx.neighbours.size(), 1u);
        EXPECT_EQ(ctx.neighbours[0].body->handler, middle);
        middle->GetMcList().Clear();
        job.Boards()[0].nailed->GetMcList().Clear();
    });
}

}  // namespace

namespace {

// The scenario's elements document: the boarding wall's type with a batten layer beyond the
// boards, its battens 0.07 wide standing over the studs.
// A paneling of period 0.2 with two panels: A 0.12 across and 0.022 deep, B 0.08 across
// and 0.018 deep (from 0.002 to 0.02).
const char* const kNailingScenarioPaneling =
    "<paneling thickness=\"0.0220\" height=\"0.2000\" rot=\"90.0\" id=\"P-1\">"
    "<panel id=\"A\" thickness=\"0.0220\" height=\"0.1200\" x1=\"0.0000\" x2=\"0.1200\" y1=\"0.0000\" "
    "y2=\"0.0220\"><profile><point xym=\"0 0 15\"/><point xym=\"0.12 0 15\"/><point xym=\"0.12 0.022 15\"/>"
    "<point xym=\"0 0.022 15\"/><point xym=\"0 0 -1\"/></profile></panel>"
    "<panel id=\"B\" thickness=\"0.0180\" height=\"0.0800\" x1=\"0.1200\" x2=\"0.2000\" y1=\"0.0020\" "
    "y2=\"0.0200\"><profile><point xym=\"0.12 0.002 15\"/><point xym=\"0.2 0.002 15\"/>"
    "<point xym=\"0.2 0.02 15\"/><point xym=\"0.12 0.02 15\"/><point xym=\"0.12 0.002 -1\"/></profile></panel>"
    "</paneling>";

std::string NailingScenarioElements()
{
    std::string xml = woxtest::BoardingWallElements(
        "studs='core'", "<board width='1.2' height='2.7' id='G27'/>",
        "<layer type='batten' thickness='0.045' studs='core'>"
        "<planks axis='y' group='B' skipaxis='1' spacing='0'><material id='BAT'/></planks></layer>");
    xml.insert(xml.rfind("</elem>"), std::string("<panelings>") + kNailingScenarioPaneling + "</panelings>");
    return xml;
}

const char* const kNailingScenarioMaterials =
    "<woxbuilder><materials>"
    "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='BAT' name='batten' type='plank' shape='rect' thickness='0.07' height='0.045'/>"
    "</materials></woxbuilder>";

class NailingScenarioFixture : public BoardingWallFixture {
protected:
    void SetUp() override
    {
        BoardingWallFixture::SetUp();
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kNailingScenarioMaterials);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        UseElements(NailingScenarioElements());
    }

    // The wall 1.2 long and 2.7 high along x from the origin, generated whole in one command
    // (its studs, its board and its battens), and the plank with two reinforcements.
    void MakeModel()
    {
        API_Guid g = APINULLGuid;
        InUndoStep([&] {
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
                l->Outline().SetFromLine(l->Settings(), {0, 0}, {1.2, 0}, 1.5707963267948966);
                l->Outline().SetSinglePoly(woxtest::Rect(0, 0, 1.2, 2.7));
            }
            parent.GetMasterElemX().Params().SetElemIdText("W1");
            parent.SaveAll();
            g = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        InUndoStep([&] { EXPECT_TRUE(woxtest::GenerateElementInStep(g)); });
        // The reinforced plank: 2 m along x at (0, 3), 0.1 x 0.2 (the part's defaults); a
        // reinforcement on side 2 at 0.5, and one at 1.5 on both sides.
        InUndoStep([&] {
            const int32_t part = hostapp::Library::Get().IndexOfName("Woxbuilder Plank");
            ASSERT_GT(part, 0);
            const API_Guid plank = woxtest::PlacePlankObject(part, {0, 3, 0, 0}, {{"iEndX", {2.0}}}).guid;
            CWoxOpEnv env;
            env.Begin(false);
            IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(plank, true);
            ASSERT_NE(piece, nullptr);
            const double values[2][8] = {{304, 0.5, 0.1, 0.4, 0.1, 0.03, 2, 0}, {304, 1.5, 0.1, 0.4, 0.1, 0.02, 2, 1}};
            for (const auto& v : values) {
                auto mc = std::make_unique<CWoxMcReinforce>();
                std::copy(std::begin(v), std::end(v), mc->par);
                piece->GetMcList().Add(std::move(mc), 2);
            }
            EXPECT_TRUE(env.Close());
        });
        // The paneled board: 0.4 wide and 0.5 long at (3, 3), two periods of the paneling.
        InUndoStep([&] {
            const int32_t part = hostapp::Library::Get().IndexOfName("Woxbuilder Board");
            ASSERT_GT(part, 0);
            const std::vector<double> outline = {0,   0, 0, 0, 0, 0, 0, 0.4, 0,   0, 0, 0, 0, 0,
                                                 0.4, 0.5, 0, 0, 0, 0, 0, 0, 0.5, -1, 0, 0, 0, 0};
            const API_Guid board = woxtest::PlacePlankObject(part, {3, 3, 0, 0}, {{"iPolygon", outline}}).guid;
            CWoxOpEnv env;
            env.Begin(false);
            auto* panel = dynamic_cast<CWoxBoardPanel*>(WoxSettings().FindPlankHandler(board, true));
            ASSERT_NE(panel, nullptr);
            XmlParseError error;
            panel->ReadPaneling(XmlParseText(kNailingScenarioPaneling, "paneling", &error));
            EXPECT_TRUE(env.Close());
        });
    }
};


// The project, elements document and configuration file of the scenario
// own_data/nailing_cnc.lua (tests/scenarios/fixtures/README.md), made by the add-on's own
// code: run with UPDATE_GOLDEN=1 to make them anew, otherwise the stored files are checked.
// The configuration file holds the nailing record with both passes set, all else at the
// defaults.
TEST_F(NailingScenarioFixture, ScenarioFixture)
{
    const std::string dir = std::string(WOX_SOURCE_DIR) + "/tests/scenarios/fixtures/";
    const std::string project = dir + "nailing_wall.json";
    NailingSettings settings;
    settings.board_nailing = 1;
    settings.plank_nailing = 1;
    DataBlockStore store;
    store.SetBlock(NailingSettings::kTag, NailingSettings::kSize, 0, &settings);
    const std::string cfgName = "nailing_fixture.cfg";
    ASSERT_TRUE(store.WriteFile((std::string(hostapp::kUserFolderWin) + cfgName).c_str()));
    const std::string cfg = woxtest::ReadRealFile(hostapp::CurrentHostPaths().configDir + "/" + cfgName);
    ASSERT_FALSE(cfg.empty());
    // The passes are bytes 337 and 338 of the record.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&settings);
    EXPECT_EQ(bytes[337], 1);
    EXPECT_EQ(bytes[338], 1);
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        MakeModel();
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(project, error)) << error;
        woxtest::WriteRealFile(dir + "nailing_elements.xml", NailingScenarioElements());
        woxtest::WriteRealFile(dir + "nailing_main.cfg", cfg);
    }
    EXPECT_EQ(woxtest::ReadRealFile(dir + "nailing_elements.xml"), NailingScenarioElements());
    EXPECT_EQ(woxtest::ReadRealFile(dir + "nailing_main.cfg"), cfg);
    std::string error;
    ASSERT_TRUE(hostapp::OpenProjectFile(project, error)) << error;
    WoxSettings().UpdateLibraryKinds();
    // The wall: its board, studs and battens linked to their layers; the reinforced plank.
    size_t boards = 0, planks = 0, reinforced = 0;
    CWoxOpEnv env;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids()) {
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        if (piece == nullptr)
            continue;
        if (dynamic_cast<CWoxBoardPanel*>(piece) != nullptr)
            ++boards;
        else
            ++planks;
        const CWoxMcList& list = piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i)
            reinforced += list.At(i).GetCode() == 304 ? 1 : 0;
    }
    EXPECT_GE(planks, 6u) << "plates, three studs, battens and the reinforced plank";
    EXPECT_EQ(reinforced, 2u);
    EXPECT_EQ(boards, 2u) << "the wall's board and the paneled board";
    size_t paneled = 0;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids())
        if (auto* board = dynamic_cast<CWoxBoardPanel*>(WoxSettings().FindPlankHandler(g, false))) {
            XmlNode node;
            paneled += board->WritePaneling(node) ? 1 : 0;
        }
    EXPECT_EQ(paneled, 1u);
}

}  // namespace

namespace {

// A wall 1.2 long of the type (BW: core, then boarding; BI: boarding, then core) whose
// core's studs reach from coreY to coreY + 0.145 along the normal and whose boarding layer's
// plane lies at boardY; its master layer's GUID. Inside the caller's undo step.
API_Guid NailingWallAtInStep(const char* type, double coreY, double boardY, const char* id)
{
    CWoxElemSettings record;
    record.bottomSet = true;
    record.topSet = true;
    record.bottomLevel = 0.0;
    record.topLevel = 2.7;
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    parent.CreateFromType(type, record);
    for (auto& l : parent.Layers()) {
        const double y = std::string(l->Settings().layerType) == "board" ? boardY : coreY;
        l->Outline().SetFromLine(record, {0, y}, {1.2, y}, 1.5707963267948966);
        l->Outline().SetSinglePoly(woxtest::Rect(0, 0, 1.2, 2.7));
    }
    parent.GetMasterElemX().Params().SetElemIdText(id);
    parent.SaveAll();
    const API_Guid guid = parent.GetMasterElemX().Guid();
    env.Close();
    return guid;
}


// A boarding laid before its studs (type BI, the inner boarding of a wall: the board's face 1
// away from the studs, its framing beyond face 3), with the studs of another wall standing
// against face 1, as the end stud of a wall meeting this one in a T stands against its
// inner boarding: the board is nailed onto its own studs, and the same rows come out whether
// the other wall's planks are in the job or not.
TEST_F(NailingRunTest, BoardNailedOntoItsOwnElementsFraming)
{
    std::string xml = woxtest::BoardingWallElements("studs='core'", "<board width='1.2' height='2.7' id='G27'/>");
    xml.insert(xml.rfind("</elemtypes>"),
               "<elemtype id='BI'><layers>"
               "<boarding type='board' thickness='0.012' studs='core'><board width='1.2' height='2.7' id='G27'/>"
               "</boarding><layer type='core' thickness='0.145'>"
               "<planks axis='x' group='P' extend='0'><material id='STUD'/></planks>"
               "<planks axis='y' group='S' spacing='0.6'><material id='STUD'/></planks>"
               "</layer></layers></elemtype>\n");
    UseElements(xml);
    API_Guid inner = APINULLGuid, other = APINULLGuid;
    InUndoStep([&] { inner = NailingWallAtInStep("BI", 0.0, -0.012, "W2"); });
    InUndoStep([&] { other = NailingWallAtInStep("BW", -0.157, 0.5, "W3"); });
    for (const API_Guid& g : {inner, other})
        InUndoStep([&] { EXPECT_TRUE(woxtest::MakeCorePlanksInStep(g)); });
    Board(inner);
    std::vector<API_Guid> boards, own, foreign;
    {
        CWoxOpEnv env;
        CWoxElemParent a, b;
        ASSERT_TRUE(a.Open(inner, true, nullptr, 0));
        ASSERT_TRUE(b.Open(other, true, nullptr, 0));
        boards = LayerOfType(a, "board")->Boarding()->Boards();
        for (const CWoxElemRef& r : LayerOfType(a, "core")->Refs().Refs().Refs())
            if (r.kind == kRefLayerPlank)
                own.push_back(r.guid);
        for (const CWoxElemRef& r : LayerOfType(b, "core")->Refs().Refs().Refs())
            if (r.kind == kRefLayerPlank)
                foreign.push_back(r.guid);
    }
    ASSERT_EQ(boards.size(), 1u);
    ASSERT_GE(own.size(), 4u);
    ASSERT_GE(foreign.size(), 4u);
    auto nail = [&](bool withForeign) {
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxNailingJob job;
            job.Settings().board_nailing = 1;
            job.AddPiece(WoxSettings().FindPlankHandler(boards[0], true));
            for (const API_Guid& g : own)
                job.AddPiece(WoxSettings().FindPlankHandler(g, true));
            if (withForeign)
                for (const API_Guid& g : foreign)
                    job.AddPiece(WoxSettings().FindPlankHandler(g, true));
            job.RemoveAutoNails();
            job.Run();
            EXPECT_TRUE(env.Close());
        });
        return NailingRowsInTextOrder(ListOf(boards[0]));
    };
    const std::string alone = nail(false);
    // The two end studs, the middle stud and the two plates: five rows.
    EXPECT_EQ(std::count(alone.begin(), alone.end(), '\n'), 5) << alone;
    EXPECT_EQ(nail(true), alone);
    for (const API_Guid& g : foreign)
        EXPECT_EQ(ListOf(g), "") << "the other wall's planks get no nails";
}

}  // namespace
