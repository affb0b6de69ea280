// The carpenter's checks over a saved framed project (tests/support/FramedProject.h). A
// framed wall is made with the add-on's own code as the element palette makes it: a wall
// element 6 m long and 2.7 high with a window (1.1 to 1.9, 0.9 to 2.1) and a door
// (4.2 to 5.1, 0 to 2.1) in its outline, its core layer framed with plates, studs every 0.6,
// trimmers beside and headers and sills over and under the openings, its boarding layer in
// front of the core boarded with boards 1.2 x 2.7 and nailed. The project is saved, opened
// again and read back as a carpenter reads it; it passes every check. Each check is then
// shown to catch its fault on the saved project changed by hand.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FramedProject.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "HostEdits.h"
#include "Prompts.h"
#include "scripting/Listings.h"
#include "boards/BoardPanel.h"
#include "boards/BoardingJob.h"
#include "boards/NailingJob.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {
namespace {

using framing::CheckOptions;
using framing::Project;

const char* const kFramedMaterials =
    "<woxbuilder><materials>"
    "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='BOT' name='sill' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='TOP' name='header' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "</materials></woxbuilder>";

const char* const kFramedElements =
    "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='yx'/></plank><newelemplank/></settings>"
    "<elemtypes>\n"
    "<elemtype id='FW'><layers>"
    "<layer type='core' thickness='0.145'>"
    "<planks axis='x' group='P' extend='0'><material id='STUD'/></planks>"
    "<planks axis='y' group='S' spacing='0.6' opening_parallel='1' opening_normal='1'><material id='STUD'/>"
    "<opening_bot><material id='BOT'/></opening_bot><opening_top><material id='TOP'/></opening_top></planks>"
    "<operations><jointo target='S_spacing|S_y' operator='P_x'><cut/></jointo>"
    "<jointo target='S_spacing' operator='S_x'><cut/></jointo></operations>"
    "</layer>"
    "<boarding type='board' thickness='0.012' studs='core'><board width='1.2' height='2.7' id='G27'/></boarding>"
    "</layers></elemtype>\n"
    "</elemtypes></elem></woxbuilder>\n";

// A wall outline of the length, 2.7 high, with a door (u1 to u2, 0 to 2.1) as a notch of its
// bottom edge and windows (u1, v1, u2, v2) as holes; a door from 0 to 0 is none.
struct WallShape {
    double length;
    std::array<double, 2> door;
    std::vector<std::array<double, 4>> windows;
};

PolyShape WallOutline(const WallShape& w)
{
    PolyShape p;
    p.AddVertex(0, 0);
    if (w.door[1] > w.door[0]) {
        p.AddVertex(w.door[0], 0);
        p.AddVertex(w.door[0], 2.1);
        p.AddVertex(w.door[1], 2.1);
        p.AddVertex(w.door[1], 0);
    }
    p.AddVertex(w.length, 0);
    p.AddVertex(w.length, 2.7);
    p.AddVertex(0, 2.7);
    p.CloseContour();
    for (const auto& h : w.windows) {
        p.AddVertex(h[0], h[1]);
        p.AddVertex(h[0], h[3]);
        p.AddVertex(h[2], h[3]);
        p.AddVertex(h[2], h[1]);
        p.CloseContour();
    }
    p.Finish();
    return p;
}

const WallShape kFramedWall{6.0, {4.2, 5.1}, {{1.1, 0.9, 1.9, 2.1}}};

class CarpenterChecksTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kFramedMaterials);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", kFramedElements);
        GetElemDoc().Reset();
        // The nailing starts from the defaults, whatever another test stored.
        WoxSettings().WritePref(NailingSettings::kTag, NailingSettings::kSize, 0, nullptr, 0);
        options_.spacing["core"] = 0.6;
        empty_ = hostapp::ProjectToJson();
    }

    // The framed wall made, boarded and nailed, the project saved and opened again.
    void FrameWall(const WallShape& shape = kFramedWall, double angle = 0.0, double x0 = 0.0, double y0 = 0.0)
    {
        const double dx = std::cos(angle), dy = std::sin(angle);
        API_Guid wall = APINULLGuid;
        InUndoStep([&] {
            CWoxElemSettings record;
            record.bottomSet = true;
            record.topSet = true;
            record.bottomLevel = 0.0;
            record.topLevel = 2.7;
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType("FW", record);
            for (auto& l : parent.Layers()) {
                // The boarding stands on the core's face, 0.145 to the left of the line.
                const double off = std::string(l->Settings().layerType) == "board" ? 0.145 : 0.0;
                const double ox = x0 - dy * off, oy = y0 + dx * off;
                l->Outline().SetFromLine(record, {ox, oy}, {ox + dx * shape.length, oy + dy * shape.length},
                                         1.5707963267948966);
                l->Outline().SetSinglePoly(WallOutline(shape));
            }
            parent.GetMasterElemX().Params().SetElemIdText("W1");
            parent.SaveAll();
            wall = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        std::vector<API_Guid> boards, framing;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(wall, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            for (const auto& l : parent.Layers())
                if (std::string(l->Settings().layerType) == "core")
                    l->Planks()->RecreatePlanks(nullptr);
            for (const auto& l : parent.Layers()) {
                l->Planks()->WritePlanks();
                l->Save();
            }
            EXPECT_TRUE(env.Close());
        });
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(wall, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            for (const auto& l : parent.Layers()) {
                XmlNode entry;
                if (l->GetBoardingKind(&entry) == 0)
                    continue;
                l->RunBoarding(entry);
                ElemBoardList& list = l->Boarding()->BoardList();
                if (!list.Boards().empty())
                    list.AttachToElement(*l, l->Refs().Refs());
                WoxCutPlaneSettings cut;
                for (CWoxBoardPanel* b : list.Boards())
                    b->SetCutPlane(cut, false);
                l->Save();
            }
            EXPECT_TRUE(env.Close());
        });
        {
            CWoxOpEnv env;
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(wall, true, nullptr, 0));
            for (const auto& l : parent.Layers()) {
                if (l->Boarding() != nullptr)
                    for (const API_Guid& g : l->Boarding()->Boards())
                        boards.push_back(g);
                for (const CWoxElemRef& r : l->Refs().Refs().Refs())
                    if (r.kind == kRefLayerPlank)
                        framing.push_back(r.guid);
            }
        }
        ASSERT_FALSE(boards.empty());
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxNailingJob job;
            job.Settings().board_nailing = 1;
            for (const API_Guid& g : boards)
                job.AddPiece(WoxSettings().FindPlankHandler(g, true));
            for (const API_Guid& g : framing)
                job.AddPiece(WoxSettings().FindPlankHandler(g, true));
            job.RemoveAutoNails();
            job.Run();
            EXPECT_TRUE(env.Close());
        });
        path_ = outDir_ + "/framed.json";
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(path_, error)) << error;
        ASSERT_TRUE(hostapp::OpenProjectFile(path_, error)) << error;
        WoxSettings().UpdateLibraryKinds();
    }

    CheckOptions options_;
    std::string path_;
    std::string empty_;  // the project as the fixture starts it
};

TEST_F(CarpenterChecksTest, FramedWallPassesEveryCheck)
{
    FrameWall();
    const Project p = framing::ReadFramedProject();
    ASSERT_EQ(p.elements.size(), 1u);
    ASSERT_EQ(p.elements[0].layers.size(), 2u);
    const framing::Layer& core = p.elements[0].layers[0];
    const framing::Layer& board = p.elements[0].layers[1];
    ASSERT_EQ(core.type, "core");
    ASSERT_EQ(board.type, "board");
    // Plates (3), end studs and trimmers (6), headers and sill (3 with the door's plate),
    // spacing studs at 0.6, 2.4, 3.0, 3.6 and 5.4 and cripples at 1.2 and 1.8 (two each) and 4.8.
    EXPECT_EQ(core.planks.size(), 22u);
    EXPECT_EQ(board.boards.size(), 6u);
    size_t rows = 0;
    for (const framing::Board& b : board.boards)
        rows += b.nails.size();
    EXPECT_GT(rows, 30u);
    const std::vector<std::array<double, 4>> openings = framing::Openings(core);
    ASSERT_EQ(openings.size(), 2u);
    EXPECT_NEAR(openings[0][0], 1.1, 1e-9);
    EXPECT_NEAR(openings[1][2], 5.1, 1e-9) << "the door, a notch at the bottom edge";
    EXPECT_EQ(framing::FaultLines(framing::CheckAll(p, options_)), "");
}

// Walls of other lengths, openings and directions pass too: windows and a door near the
// wall's ends, two windows close together, a length no multiple of the spacing, walls at an
// angle away from the origin.
TEST_F(CarpenterChecksTest, OtherWallsPassEveryCheck)
{
    struct Wall {
        const char* name;
        WallShape shape;
        double angle, x0, y0;
    };
    const std::vector<Wall> walls = {
        {"8 m, a window 0.4 from its end", {8.0, {2.0, 2.9}, {{4.0, 0.9, 5.2, 2.1}, {7.0, 0.9, 7.6, 2.1}}}, 0, 0, 0},
        {"6.3 m, window and door", {6.3, {4.2, 5.1}, {{1.1, 0.9, 1.9, 2.1}}}, 0, 0, 0},
        {"6 m at 30 degrees from (2, 3)", kFramedWall, 0.5235987755982988, 2, 3},
        {"6 m at 90 degrees, no openings", {6.0, {0, 0}, {}}, 1.5707963267948966, 0, 0},
        {"a window 0.1 from the end", {6.0, {0, 0}, {{4.8, 0.9, 5.9, 2.1}}}, 0, 0, 0},
        {"two windows 0.3 apart", {6.0, {0, 0}, {{1.0, 0.9, 2.0, 2.1}, {2.3, 0.9, 3.0, 2.1}}}, 0, 0, 0},
        {"a door 0.1 from the start", {6.0, {0.1, 1.0}, {}}, 0, 0, 0},
    };
    for (const Wall& w : walls) {
        SCOPED_TRACE(w.name);
        std::string error;
        ASSERT_TRUE(hostapp::ProjectFromJson(empty_, error)) << error;
        FrameWall(w.shape, w.angle, w.x0, w.y0);
        const Project p = framing::ReadFramedProject();
        ASSERT_EQ(p.elements.size(), 1u);
        EXPECT_GT(p.elements[0].layers[0].planks.size(), 8u);
        EXPECT_GT(p.elements[0].layers[1].boards.size(), 4u);
        EXPECT_EQ(framing::FaultLines(framing::CheckAll(p, options_)), "");
    }
}

// The layouts from the two end studs: from the left stud's outer face (0) rows at 0.6, 1.2,
// ... 5.4: 0.6, 2.4, 3.0, 3.6, 5.4 whole, 1.2 and 1.8 in two pieces round the window, 4.8
// one piece over the door (4.2, a trimmer's place, is left out): 10. From the right stud's
// (6) the same rows: 10 again, and the left one wins the tie. From the left stud's inner
// face (0.045): 0.645, 2.445, 3.045, 3.645, 5.445 whole, 1.245 and 1.845 in two pieces,
// 4.245 and 4.845 over the door (0.045 is the end stud's place): 11.
TEST_F(CarpenterChecksTest, StudLayoutPieces)
{
    FrameWall();
    const Project p = framing::ReadFramedProject();
    const framing::Layer& core = p.elements[0].layers[0];
    const std::vector<std::array<double, 3>> fixed = {{0, 0.045, 0.045}, {1.055, 1.1, 1.1},   {1.9, 1.945, 1.945},
                                                      {4.155, 4.2, 4.2}, {5.1, 5.145, 5.145}, {5.955, 6, 6}};
    EXPECT_EQ(framing::StudLayoutPieces(core, 0.0, 0.6, 0.045, fixed, 0.001, 0.1), 10);
    EXPECT_EQ(framing::StudLayoutPieces(core, 6.0, 0.6, 0.045, fixed, 0.001, 0.1), 10);
    EXPECT_EQ(framing::StudLayoutPieces(core, 0.045, 0.6, 0.045, fixed, 0.001, 0.1), 11);
}

// The shipped material list over the framed wall has one row per plank with its length, and
// its sums add up (and the shipped CNC writer's file names every plank by its ID); a row left out, a row too many, a length changed and a sum changed are
// each caught, and so are totals that differ from a report's.
TEST_F(CarpenterChecksTest, ListingHasOneRowPerPlank)
{
    FrameWall();
    for (const char* name : {"WoxbuilderListing.lua", "WoxbuilderCnc.lua"})
        WriteRealFile(dataDir_ + "/" + name, ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/" + name));
    std::string csv, cnc;
    {
        CWoxOpEnv env;
        hostapp::HostEdits::Get().ClearSelection();
        CWoxListings l(true);
        ASSERT_TRUE(l.Init(CWoxListings::kListingMode, nullptr));
        ASSERT_TRUE(l.CollectSelectedPlanks(false));
        hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, "c:\\woxout\\list.csv", "listing");
        l.RunScriptInt(l.Definitions()[1]);
        csv = ReadRealFile(outDir_ + "/list.csv");
        CWoxListings writer(true);
        ASSERT_TRUE(writer.Init(CWoxListings::kCncMode, nullptr));
        ASSERT_TRUE(writer.CollectSelectedPlanks(false));
        hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, "c:\\woxout\\wall.cnc", "cnc");
        writer.RunScriptInt(writer.Definitions()[0]);
        cnc = ReadRealFile(outDir_ + "/wall.cnc");
    }
    const Project p = framing::ReadFramedProject();
    ASSERT_EQ(framing::FaultLines(framing::CheckListing(p, csv)), "") << csv;
    EXPECT_EQ(framing::FaultLines(framing::CheckCnc(p, cnc)), "") << cnc;
    // 22 planks: 43.86 m of studs, 0.8 each of sill and header.
    const framing::ListingTotals report{22, 45.46};
    EXPECT_EQ(framing::FaultLines(framing::CheckListing(p, csv, &report)), "");

    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = csv;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        const char* fault;
        std::string csv;
        framing::ListingTotals report;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"the sill's row left out", replaced("W1-005,BOT,45,145,800\n", ""), report,
         "listing: 1 pieces with ID \"W1-005\", 0 rows\n"
         "listing: the sum of \"BOT\" says 1 pieces 800 mm, its rows 0 pieces 0 mm\n"
         "listing: 21 rows, the report 22 pieces\n"
         "listing: 44660 mm in all, the report 45.460 m\n"},
        {"a row of a piece there is not", replaced("SUM,", "X1,TOP,45,145,800\nSUM,"), {23, 46.26},
         "listing: 1 rows with ID \"X1\", which no piece has\n"
         "listing: the sum of \"TOP\" says 1 pieces 800 mm, its rows 2 pieces 1600 mm\n"},
        {"the header 10 mm short", replaced("W1-006,TOP,45,145,800\n", "W1-006,TOP,45,145,790\n"), {22, 45.45},
         "listing: a plank \"W1-006\" 800 mm long has no row of its length\n"
         "listing: the sum of \"TOP\" says 1 pieces 800 mm, its rows 1 pieces 790 mm\n"},
        {"a sum that is not its rows'", replaced("SUM,STUD,20,43860", "SUM,STUD,20,43000"), report,
         "listing: the sum of \"STUD\" says 20 pieces 43000 mm, its rows 20 pieces 43860 mm\n"},
        {"a report of other totals", csv, {21, 45.46}, "listing: 22 rows, the report 21 pieces\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(framing::FaultLines(framing::CheckListing(p, c.csv, &c.report)), c.expected);
    }
}

// Each check catches its fault in the saved project changed by hand.
TEST_F(CarpenterChecksTest, EachCheckCatchesItsFault)
{
    FrameWall();
    const Project framed = framing::ReadFramedProject();
    const framing::Layer& core = framed.elements[0].layers[0];
    const framing::Layer& boarding = framed.elements[0].layers[1];
    // The core's plank whose footprint starts at (u, v), the board whose origin is at u.
    auto plankAt = [&](double u, double v) {
        for (const framing::Plank& pl : core.planks) {
            double u0 = 1e9, v0 = 1e9;
            for (const auto& q : framing::Footprint(core, pl)) {
                u0 = std::min(u0, q[0]);
                v0 = std::min(v0, q[1]);
            }
            if (std::fabs(u0 - u) < 1e-6 && std::fabs(v0 - v) < 1e-6)
                return pl.guid;
        }
        ADD_FAILURE() << "no plank at " << u << " " << v;
        return APINULLGuid;
    };
    auto boardAt = [&](double u) {
        for (const framing::Board& b : boarding.boards)
            if (std::fabs(b.origin[0] - u) < 1e-6)
                return b.guid;
        ADD_FAILURE() << "no board at " << u;
        return APINULLGuid;
    };
    auto param = [](const API_Guid& g, const char* name) -> std::vector<double>& {
        hostapp::ElementRec* e = hostapp::Application::Get().FindElement(g);
        for (hostapp::LibParam& p : e->params)
            if (p.name == name)
                return p.numbers;
        throw std::runtime_error(std::string("no parameter ") + name);
    };
    auto move = [](const API_Guid& g, double dx) { hostapp::Application::Get().FindElement(g)->rec.object.pos.x += dx; };

    struct Case {
        const char* fault;
        std::function<void()> change;
        std::vector<std::string> checks;  // the checks that fail, in order
    };
    auto remove = [](const API_Guid& g) { hostapp::Application::Get().FindElement(g)->deleted = true; };
    const API_Guid stud24 = plankAt(2.3775, 0.045);
    const API_Guid header = plankAt(1.1, 2.1);
    const API_Guid trimmer = plankAt(1.9, 0.045);
    const API_Guid cripple12 = plankAt(1.1775, 0.045);
    const API_Guid board24 = boardAt(2.4);
    const std::vector<Case> cases = {
        {"a stud moved by 0.1", [&] { move(stud24, 0.1); }, {"spacing", "nails"}},
        {"a stud taken away", [&] { remove(stud24); }, {"spacing", "nails"}},
        {"the window's header taken away", [&] { remove(header); }, {"opening", "nails"}},
        {"the window's right trimmer taken away", [&] { remove(trimmer); }, {"opening", "nails"}},
        {"a board grown 0.1 into its neighbour",
         [&] {
             std::vector<double>& poly = param(board24, "iPolygon");
             const size_t cols = poly.size() / 4;
             for (size_t r = 0; r < 4; ++r)
                 if (poly[r * cols] > 1.0)
                     poly[r * cols] += 0.1;
         },
         {"cover"}},
        {"a board moved 5 mm onto its neighbour", [&] { move(board24, -0.005); }, {"cover"}},
        {"a board moved 0.02 into the studs", [&] { hostapp::Application::Get().FindElement(board24)->rec.object.pos.y -= 0.02; },
         {"overlap"}},
        {"a nail row moved off its board",
         [&] {
             std::vector<double>& mc = param(board24, "iMc");
             ASSERT_EQ(mc[0], 307.0);
             mc[2] += 3.0;
             mc[4] += 3.0;
         },
         {"nails"}},
        {"a nail row moved between two studs",
         [&] {
             // The board from 2.4 to 3.6: a row along its stud at 3.0 (u 0.6 on the board)
             // moved to 3.3.
             std::vector<double>& mc = param(board24, "iMc");
             const size_t cols = 16, rows = mc.size() / cols;
             bool moved = false;
             for (size_t r = 0; r < rows && !moved; ++r)
                 if (mc[r * cols] == 307.0 && std::fabs(mc[r * cols + 1] - 0.6) < 1e-6 &&
                     std::fabs(mc[r * cols + 3] - 0.6) < 1e-6) {
                     mc[r * cols + 1] += 0.3;
                     mc[r * cols + 3] += 0.3;
                     moved = true;
                 }
             ASSERT_TRUE(moved);
         },
         {"nails"}},
        {"a cripple stretched through the window",
         [&] {
             // Its top end (the higher of its begin and end) raised to the top plate.
             std::vector<double>& beg = param(cripple12, "iBegZ");
             std::vector<double>& end = param(cripple12, "iEndZ");
             ASSERT_EQ(param(cripple12, "iTiltAngleConverted")[0], 1.0);
             (end[0] > beg[0] ? end[0] : beg[0]) += 1.8;
         },
         {"overlap", "opening"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::string error;
        ASSERT_TRUE(hostapp::OpenProjectFile(path_, error)) << error;
        c.change();
        const std::vector<std::string> faults = framing::CheckAll(framing::ReadFramedProject(), options_);
        std::vector<std::string> checks;
        for (const std::string& f : faults) {
            const std::string name = f.substr(0, f.find(':'));
            if (checks.empty() || checks.back() != name)
                checks.push_back(name);
        }
        EXPECT_EQ(checks, c.checks) << framing::FaultLines(faults);
    }
}

}  // namespace
}  // namespace woxtest
