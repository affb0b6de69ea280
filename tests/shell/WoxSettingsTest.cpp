// Services of the global state object: data folder lookup, the drawing plane, resource
// texts and log lines.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <ostream>
#include <string>

#include "DG.h"
#include "DGHost.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "shell/AcadLogWnd.h"
#include "shell/HostLookups.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

class WoxSettingsTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::memset(&WoxSettings().Prefs(), 0, sizeof(CWoxPrefsRecord));
    }
};

TEST_F(WoxSettingsTest, FindDataFileFallsBackToTheOtherFolder)
{
    std::filesystem::create_directories(outDir_ + "/prefdata");
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", "<settings/>");
    CWoxPrefsRecord& prefs = WoxSettings().Prefs();
    std::snprintf(prefs.dataFolder, sizeof prefs.dataFolder, "c:\\woxout\\prefdata");
    prefs.useDataFolder = 1;

    std::string path;
    EXPECT_TRUE(WoxSettings().FindDataFile("WoxbuilderBlocks.xml", path));
    EXPECT_EQ(path, "c:\\woxbuilder\\data\\WoxbuilderBlocks.xml");
    EXPECT_FALSE(WoxSettings().FindDataFile("Nowhere.xml", path));
    EXPECT_EQ(path, "c:\\woxout\\prefdata\\Nowhere.xml") << "named in the preferred folder";

    woxtest::WriteRealFile(outDir_ + "/prefdata/WoxbuilderBlocks.xml", "<settings/>");
    EXPECT_TRUE(WoxSettings().FindDataFile("WoxbuilderBlocks.xml", path));
    EXPECT_EQ(path, "c:\\woxout\\prefdata\\WoxbuilderBlocks.xml");
    prefs.useDataFolder = 0;
    EXPECT_TRUE(WoxSettings().FindDataFile("WoxbuilderBlocks.xml", path));
    EXPECT_EQ(path, "c:\\woxbuilder\\data\\WoxbuilderBlocks.xml");
}

TEST_F(WoxSettingsTest, EmptyPreferenceFolderNeverFindsAFile)
{
    woxtest::WriteRealFile(dataDir_ + "/a.xml", "x");
    std::string path;
    EXPECT_FALSE(WoxSettings().GetPrefDataPath("a.xml", path));
    EXPECT_TRUE(WoxSettings().GetDefaultDataPath("a.xml", path));
}

struct PlaneCase {
    const char* name;
    double in[4];
    bool accepted;
    double stored[4];
};

void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

const PlaneCase kPlaneCases[] = {
    {"NormalNeverPointsDown", {0, 0, -1, 2}, true, {0, 0, 1, -2}},
    {"LengthWithinTolerance", {0, 0, 1.0005, 1}, true, {0, 0, 1.0005, 1}},
    {"LengthOutsideTolerance", {0, 0, 1.002, 1}, false, {}},
    {"SlightlyDownIsKept", {1, 0, -0.00005, 0}, true, {1, 0, -0.00005, 0}},
};

class WorkPlane : public WoxSettingsTest, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(WorkPlane, StoresOrRefuses)
{
    const PlaneCase& c = GetParam();
    if (!c.accepted) {
        EXPECT_THROW(
            {
                try {
                    WoxSettings().SetWorkPlane(c.in);
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "Bad plane - cannot set");
                    throw;
                }
            },
            std::runtime_error);
        EXPECT_FALSE(WoxSettings().WorkPlaneOn());
        return;
    }
    WoxSettings().SetWorkPlane(c.in);
    ASSERT_TRUE(WoxSettings().WorkPlaneOn());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(WoxSettings().WorkPlane()[i], c.stored[i]) << i;
    WoxSettings().SetWorkPlane(nullptr);
    EXPECT_FALSE(WoxSettings().WorkPlaneOn());
}

INSTANTIATE_TEST_SUITE_P(Table, WorkPlane, ::testing::ValuesIn(kPlaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WoxSettingsTest, ResourceStringsFallBackAndReportMissingOnes)
{
    char buf[256];
    EXPECT_STREQ(WoxSettings().GetResString(buf, sizeof buf, 27), "Woxbuilder notices");
    EXPECT_STREQ(WoxSettings().GetResString(buf, sizeof buf, 2), "string #31200/2 not found") << "a gap in the list";
    EXPECT_STREQ(WoxSettings().GetResString(buf, sizeof buf, 9999), "string #31200/9999 not found");
    EXPECT_EQ(GetIndString(buf, sizeof buf, 32590, 9), nullptr);
    EXPECT_STREQ(buf, "");
    EXPECT_STREQ(WoxSettings().GetHelpKeyText(buf, sizeof buf), ", Alt+Shift+F1 Help");
    EXPECT_EQ(WoxSettings().FormatResStdString(23, "{X}"),
              "Cannot find plank object ({X}) from loaded libraries. Please add Woxbuilder library to loaded libraries.");
}

TEST_F(WoxSettingsTest, LogLineWithoutElementGetsALineBreak)
{
    WoxSettings().LogElemMessage(nullptr, "plain text");
    WoxSettings().LogElemPrintf(nullptr, "%d pcs\n", 3);
    const auto& lines = hostapp::HostUi::Get().ReportLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "plain text\n");
    EXPECT_EQ(lines[1], "3 pcs\n");
    EXPECT_EQ(WoxSettings().LogLineCount(), 2);
    // The log window is titled with the language's notices title.
    const DG::Panel* wnd = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->GetTitle().ToUTF8(), "Woxbuilder notices");
}

TEST_F(WoxSettingsTest, GetOpEnvXHasNoEnvironment)
{
    try {
        WoxSettings().GetOpEnvX();
        FAIL() << "no environment can be open";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CWoxSettings::GetOpEnvX: No environment");
    }
}

}  // namespace
