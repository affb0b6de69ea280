// The carpenter's checks over the example house as the main job saved it
// (examples/house/golden/house-framed.json, with the material list and the report the job
// wrote beside it): no two planks of a layer cut into each other, every opening has its
// header and trimmers and no plank in it, the studs stand every 0.6 from the winning end of
// the layout, the boards cover each boarding layer without overlapping, every nail row lies
// on its board over a plank, and the material list has one row per plank with the report's
// totals.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FramedProject.h"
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

std::string Lines(const std::vector<std::string>& faults)
{
    std::string out;
    for (const std::string& f : faults)
        out += f + "\n";
    return out;
}

// The report's house line: "house: 5 elements, planks 83 (...), length 229.470 m; ...".
framing::ListingTotals ReportTotals(const std::string& report)
{
    framing::ListingTotals t;
    const size_t at = report.find("\nhouse: ");
    if (at == std::string::npos)
        return {-1, -1};
    const size_t planks = report.find(" planks ", at);
    const size_t length = report.find(" length ", at);
    t.pieces = std::atoi(report.c_str() + planks + 8);
    t.length = std::atof(report.c_str() + length + 8);
    return t;
}

TEST_F(HouseChecksTest, TheHouseAsSaved)
{
    // Five wall elements of three layers: the inner and outer boarding and the core.
    ASSERT_EQ(house_.elements.size(), 5u);
    size_t planks = 0, boards = 0, rows = 0;
    for (const framing::Element& e : house_.elements) {
        ASSERT_EQ(e.layers.size(), 3u) << e.id;
        for (const framing::Layer& l : e.layers) {
            planks += l.planks.size();
            boards += l.boards.size();
            for (const framing::Board& b : l.boards)
                rows += b.nails.size();
        }
    }
    EXPECT_EQ(planks, 83u);
    EXPECT_EQ(boards, 58u);
    EXPECT_EQ(rows, 342u);
}

TEST_F(HouseChecksTest, PlanksDoNotCutIntoEachOther)
{
    EXPECT_EQ(Lines(framing::CheckPlankOverlaps(house_, options_)), "");
}

TEST_F(HouseChecksTest, OpeningsHaveHeadersAndTrimmers)
{
    size_t openings = 0;
    for (const framing::Element& e : house_.elements)
        for (const framing::Layer& l : e.layers)
            if (l.type == "core")
                openings += framing::Openings(l).size();
    EXPECT_EQ(openings, 3u) << "two windows and a door";
    EXPECT_EQ(Lines(framing::CheckOpenings(house_, options_)), "");
}

TEST_F(HouseChecksTest, StudsStandOnTheLayout)
{
    EXPECT_EQ(Lines(framing::CheckStudSpacing(house_, options_)), "");
}

TEST_F(HouseChecksTest, BoardsCoverTheirLayers)
{
    EXPECT_EQ(Lines(framing::CheckBoardCover(house_, options_)), "");
}

TEST_F(HouseChecksTest, NailRowsLieOnBoardsOverPlanks)
{
    EXPECT_EQ(Lines(framing::CheckNailRows(house_, options_)), "");
}

TEST_F(HouseChecksTest, ListingHasOneRowPerPlankAndTheReportsTotals)
{
    const framing::ListingTotals report = ReportTotals(ReadRealFile(kHouseGolden + "report.txt"));
    ASSERT_EQ(report.pieces, 83);
    EXPECT_EQ(Lines(framing::CheckListing(house_, ReadRealFile(kHouseGolden + "house_list.csv"), &report)), "");
}

}  // namespace
}  // namespace woxtest
