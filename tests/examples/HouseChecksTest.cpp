// The carpenter's checks over the example house as the main job saved it
// (examples/house/golden/house-framed.json, with the material list and the report the job
// wrote beside it): no two planks of a layer cut into each other, every opening has its
// header and trimmers and no plank in it, the studs stand every 0.6 from the winning end of
// the layout, the boards cover each boarding layer without overlapping, every nail row lies
// on its board over a plank, and the material list has one row per plank with the report's
// totals.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FramedProject.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "ProjectFile.h"
#include "elements/ElemDoc.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {
namespace {

const std::string kHouseGolden = std::string(WOX_SOURCE_DIR) + "/examples/house/golden/";

class HouseChecksTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        for (const char* name : {"WoxbuilderBlocks.xml", "WoxbuilderElements.xml"})
            WriteRealFile(dataDir_ + "/" + name, ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/" + name));
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        GetElemDoc().Reset();
        ASSERT_TRUE(hostapp::OpenProjectFile(kHouseGolden + "house-framed.json", error)) << error;
        WoxSettings().UpdateLibraryKinds();
        house_ = framing::ReadFramedProject();
        options_.spacing["core"] = 0.6;
    }

    framing::Project house_;
    framing::CheckOptions options_;
};

// The report's house line: "house: 5 elements, planks 83 (...), length 229.470 m; boards 58,
// area 163.740 m2; nail rows 342".
struct HouseLine {
    int elements = -1, planks = -1, boards = -1, rows = -1;
    double length = -1;
};
HouseLine ReportHouseLine(const std::string& report)
{
    HouseLine h;
    const size_t at = report.find("\nhouse: ");
    if (at == std::string::npos)
        return h;
    auto after = [&](const char* key) {
        const size_t k = report.find(key, at);
        return k == std::string::npos ? std::string() : report.substr(k + std::strlen(key), 32);
    };
    h.elements = std::atoi(after("house: ").c_str());
    h.planks = std::atoi(after(" planks ").c_str());
    h.length = std::atof(after(" length ").c_str());
    h.boards = std::atoi(after(" boards ").c_str());
    h.rows = std::atoi(after(" nail rows ").c_str());
    return h;
}
framing::ListingTotals ReportTotals(const std::string& report)
{
    const HouseLine h = ReportHouseLine(report);
    return {h.planks, h.length};
}

// Five wall elements of three layers (the inner and outer boarding and the core), and the
// report's totals of planks, their length, boards and nail rows are those of the project.
TEST_F(HouseChecksTest, TheHouseAsSavedIsTheReportsHouse)
{
    const HouseLine report = ReportHouseLine(ReadRealFile(kHouseGolden + "report.txt"));
    ASSERT_EQ(report.elements, 5);
    EXPECT_EQ(framing::FaultLines(house_.unread), "");
    ASSERT_EQ(house_.elements.size(), 5u);
    int planks = 0, boards = 0, rows = 0;
    double length = 0;
    for (const framing::Element& e : house_.elements) {
        ASSERT_EQ(e.layers.size(), 3u) << e.id;
        for (const framing::Layer& l : e.layers) {
            planks += int(l.planks.size());
            for (const framing::Plank& p : l.planks)
                length += p.box.size[0];
            boards += int(l.boards.size());
            for (const framing::Board& b : l.boards)
                rows += int(b.nails.size());
        }
    }
    EXPECT_GT(planks, 60);
    EXPECT_EQ(planks, report.planks);
    EXPECT_NEAR(length, report.length, 0.0005);
    EXPECT_EQ(boards, report.boards);
    EXPECT_EQ(rows, report.rows);
}

TEST_F(HouseChecksTest, PlanksDoNotCutIntoEachOther)
{
    EXPECT_EQ(framing::FaultLines(framing::CheckPlankOverlaps(house_, options_)), "");
}

TEST_F(HouseChecksTest, BoardsLieOnTheFramingNotInIt)
{
    EXPECT_EQ(framing::FaultLines(framing::CheckBoardsOnPlanks(house_, options_)), "");
}

TEST_F(HouseChecksTest, OpeningsHaveHeadersAndTrimmers)
{
    size_t openings = 0;
    for (const framing::Element& e : house_.elements)
        for (const framing::Layer& l : e.layers)
            if (l.type == "core")
                openings += framing::Openings(l).size();
    EXPECT_EQ(openings, 3u) << "two windows and a door";
    EXPECT_EQ(framing::FaultLines(framing::CheckOpenings(house_, options_)), "");
}

TEST_F(HouseChecksTest, StudsStandOnTheLayout)
{
    EXPECT_EQ(framing::FaultLines(framing::CheckStudSpacing(house_, options_)), "");
}

TEST_F(HouseChecksTest, BoardsCoverTheirLayers)
{
    EXPECT_EQ(framing::FaultLines(framing::CheckBoardCover(house_, options_)), "");
}

TEST_F(HouseChecksTest, NailRowsLieOnBoardsOverPlanks)
{
    EXPECT_EQ(framing::FaultLines(framing::CheckNailRows(house_, options_)), "");
}

TEST_F(HouseChecksTest, ListingHasOneRowPerPlankAndTheReportsTotals)
{
    const framing::ListingTotals report = ReportTotals(ReadRealFile(kHouseGolden + "report.txt"));
    ASSERT_GT(report.pieces, 60);
    EXPECT_EQ(framing::FaultLines(framing::CheckListing(house_, ReadRealFile(kHouseGolden + "house_list.csv"), &report)), "");
}

TEST_F(HouseChecksTest, CncFileNamesEveryPlankByItsId)
{
    const std::string cnc = ReadRealFile(kHouseGolden + "house.cnc");
    EXPECT_EQ(framing::FaultLines(framing::CheckCnc(house_, cnc)), "");
    // A piece written without its ID, and one left out.
    std::string broken = cnc;
    broken.replace(broken.find("PIECE W01-001\n"), 14, "PIECE \n");
    EXPECT_EQ(framing::FaultLines(framing::CheckCnc(house_, broken)),
              "cnc: a piece without ID\n"
              "cnc: 2 planks with ID \"W01-001\", 1 pieces in the file\n");
}

// The checks are not blind on the house: each of its faults, made by hand in the opened
// project, fails the right checks.
TEST_F(HouseChecksTest, EachCheckCatchesItsFaultInTheHouse)
{
    const framing::Element& w01 = house_.elements[0];
    ASSERT_EQ(w01.id, "W01");
    const framing::Layer& core = w01.layers[1];
    const framing::Layer& outer = w01.layers[2];
    ASSERT_EQ(core.type, "core");
    ASSERT_FALSE(outer.boards.empty());
    const std::vector<std::array<double, 4>> openings = framing::Openings(core);
    ASSERT_FALSE(openings.empty());
    // The core's upright plank of full height whose middle is nearest to u.
    auto studNear = [&](double u) {
        const framing::Plank* best = nullptr;
        double bestDist = 1e9;
        for (const framing::Plank& pl : core.planks) {
            double u0 = 1e9, u1 = -1e9, v0 = 1e9, v1 = -1e9;
            for (const auto& q : framing::Footprint(core, pl)) {
                u0 = std::min(u0, q[0]);
                u1 = std::max(u1, q[0]);
                v0 = std::min(v0, q[1]);
                v1 = std::max(v1, q[1]);
            }
            if (v1 - v0 > 2.0 && u1 - u0 < 0.1 && std::fabs((u0 + u1) / 2 - u) < bestDist) {
                bestDist = std::fabs((u0 + u1) / 2 - u);
                best = &pl;
            }
        }
        EXPECT_NE(best, nullptr);
        return best != nullptr ? best->guid : APINULLGuid;
    };
    // Moves the element along the wall by du.
    auto move = [&](const API_Guid& g, double du) {
        API_ObjectType& o = hostapp::Application::Get().FindElement(g)->rec.object;
        o.pos.x += core.xAxis[0] * du;
        o.pos.y += core.xAxis[1] * du;
    };
    auto param = [](const API_Guid& g, const char* name) -> std::vector<double>& {
        hostapp::ElementRec* e = hostapp::Application::Get().FindElement(g);
        for (hostapp::LibParam& p : e->params)
            if (p.name == name)
                return p.numbers;
        throw std::runtime_error(std::string("no parameter ") + name);
    };
    // Moves the board by d along its normal.
    auto push = [&](const framing::Board& b, double d) {
        API_ObjectType& o = hostapp::Application::Get().FindElement(b.guid)->rec.object;
        o.pos.x += b.normal[0] * d;
        o.pos.y += b.normal[1] * d;
    };
    const framing::Layer& inner = w01.layers[0];
    ASSERT_FALSE(inner.boards.empty());
    const API_Guid stud = studNear(3.2);
    const API_Guid board = outer.boards[0].guid;
    const double windowMiddle = (openings[0][0] + openings[0][2]) / 2;
    struct Case {
        const char* fault;
        std::function<void()> change;
        std::vector<std::string> checks;
    };
    const std::vector<Case> cases = {
        {"a stud moved by 0.1", [&] { move(stud, 0.1); }, {"spacing", "nails"}},
        // The window's middle (2.0) is on the layout: the stud's place at 3.2 is left empty,
        // and the window's row gets a third piece.
        {"a stud moved into the window", [&] { move(stud, windowMiddle - 3.2); },
         {"overlap", "opening", "spacing", "nails"}},
        {"a board grown 0.1 along its length",
         [&] {
             std::vector<double>& poly = param(board, "iPolygon");
             const size_t rows = 4, cols = poly.size() / rows;
             double xMax = 0;
             for (size_t r = 0; r < rows; ++r)
                 xMax = std::max(xMax, poly[r * cols]);
             for (size_t r = 0; r < rows; ++r)
                 if (poly[r * cols] == xMax)
                     poly[r * cols] += 0.1;
         },
         {"cover"}},
        // Both boardings' normals point the same way: an inner board's solid runs from its face
        // towards the studs, an outer board's from its face on the studs away from them.
        {"an inner board pushed 0.02 into the studs", [&] { push(inner.boards[0], 0.02); }, {"overlap"}},
        {"an outer board pushed 0.02 into the studs", [&] { push(outer.boards[0], -0.02); }, {"overlap"}},
        {"a nail row moved off its board",
         [&] {
             std::vector<double>& mc = param(board, "iMc");
             ASSERT_EQ(mc[0], 307.0);
             mc[2] += 3.0;
             mc[4] += 3.0;
         },
         {"nails"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::string error;
        ASSERT_TRUE(hostapp::OpenProjectFile(kHouseGolden + "house-framed.json", error)) << error;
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
    // The listing with a row left out.
    std::string csv = ReadRealFile(kHouseGolden + "house_list.csv");
    const size_t second = csv.find('\n') + 1;
    csv.erase(second, csv.find('\n', second) + 1 - second);
    const framing::ListingTotals report = ReportTotals(ReadRealFile(kHouseGolden + "report.txt"));
    const std::vector<std::string> faults = framing::CheckListing(house_, csv, &report);
    const std::string expected = "listing: " + std::to_string(report.pieces - 1) + " rows, the report " +
                                 std::to_string(report.pieces) + " pieces";
    EXPECT_NE(std::find(faults.begin(), faults.end(), expected), faults.end()) << framing::FaultLines(faults);
}

}  // namespace
}  // namespace woxtest
