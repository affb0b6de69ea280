// Services of the global state object: data folder lookup, the drawing plane, resource
// texts and log lines.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <ostream>
#include <string>

#include "DG.h"
#include "DGHost.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "shell/AcadException.h"
#include "shell/AcadLogWnd.h"
#include "shell/HostLookups.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

// Checks the services of the global settings object against a simulated host. Each test puts
// files, elements or preferences in place, calls WoxSettings() and compares the returned value,
// the path or the report line. SetUp runs the base fixture first and then prepares the config
// record and the preferences, so a test starts with no preferred data folder. The plane tests
// derive from the same fixture and run once for each row of a table, while the logging tests read
// their results back from the host's report lines.
class WoxSettingsTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        // Zeroing the record leaves useDataFolder at 0 and dataFolder empty, so a test that wants
        // the preferred folder must set both.
        std::memset(&WoxSettings().Prefs(), 0, sizeof(CWoxPrefsRecord));
    }
};

TEST_F(WoxSettingsTest, FindDataFileFallsBackToTheOtherFolder)
{
    // Files are written through real folders but looked up by host paths: outDir_ answers to
    // c:\woxout and dataDir_ to c:\woxbuilder\data. At first the file exists in the default folder
    // only.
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

    // With the same name in both folders the preferred one wins. Clearing useDataFolder then
    // brings back the default folder, although dataFolder still holds its text.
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
    // The file does exist in the default folder, so the refusal comes from the empty preferred
    // folder. Unlike FindDataFile, this call does not fall back.
    EXPECT_FALSE(WoxSettings().GetPrefDataPath("a.xml", path));
    EXPECT_TRUE(WoxSettings().GetDefaultDataPath("a.xml", path));
}

// One plane as normal x, y, z and constant. The stored values are compared only when the row is
// accepted, so refused rows leave them empty.
struct PlaneCase {
    const char* name;
    double in[4];
    bool accepted;
    double stored[4];
};

// GoogleTest finds this by the namespace of its argument and prints the row's name instead of its
// raw bytes.
void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A downward normal is stored with all four signs turned, which describes the same plane: 0,0,-1,2
// becomes 0,0,1,-2. The length may be off by 0.0005 but not by 0.002, and an accepted normal is
// not rescaled. A z of -0.00005 is too small to cause the turn. NaN compares false with
// everything, so a plain range test could let it through; these rows guard against that.
const PlaneCase kPlaneCases[] = {
    {"NormalNeverPointsDown", {0, 0, -1, 2}, true, {0, 0, 1, -2}},
    {"LengthWithinTolerance", {0, 0, 1.0005, 1}, true, {0, 0, 1.0005, 1}},
    {"LengthOutsideTolerance", {0, 0, 1.002, 1}, false, {}},
    {"SlightlyDownIsKept", {1, 0, -0.00005, 0}, true, {1, 0, -0.00005, 0}},
    {"NaNInTheNormal", {kNaN, 0, 1, 0}, false, {}},
    {"InfiniteNormal", {0, kInf, 0, 0}, false, {}},
    {"NaNConstant", {0, 0, 1, kNaN}, false, {}},
    {"InfiniteConstant", {0, 0, 1, -kInf}, false, {}},
};

class WorkPlane : public WoxSettingsTest, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(WorkPlane, StoresOrRefuses)
{
    const PlaneCase& c = GetParam();
    if (!c.accepted) {
        // A valid plane is set first, so that the checks after the refusal can tell an untouched
        // plane from a cleared or half-written one.
        const double before[4] = {0, 0, 1, -3};
        WoxSettings().SetWorkPlane(before);
        try {
            WoxSettings().SetWorkPlane(c.in);
            // This records the failure without leaving the test, so the stored plane is still
            // checked below.
            ADD_FAILURE() << "the plane was taken";
        } catch (const vx::CAcadException& e) {
            EXPECT_EQ(e.ErrCode(), APIERR_GENERAL);
            EXPECT_STREQ(e.what(), "Bad plane - cannot set\n\nAPIERR_GENERAL");
        }
        ASSERT_TRUE(WoxSettings().WorkPlaneOn()) << "a refused plane leaves the one set";
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(WoxSettings().WorkPlane()[i], before[i]) << i;
        return;
    }
    WoxSettings().SetWorkPlane(c.in);
    // Asserted rather than expected, because the loop reads the plane's values.
    ASSERT_TRUE(WoxSettings().WorkPlaneOn());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(WoxSettings().WorkPlane()[i], c.stored[i]) << i;
    // A null pointer switches the plane off instead of being refused.
    WoxSettings().SetWorkPlane(nullptr);
    EXPECT_FALSE(WoxSettings().WorkPlaneOn());
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, WorkPlane, ::testing::ValuesIn(kPlaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WoxSettingsTest, ResourceStringsFallBackAndReportMissingOnes)
{
    char buf[256];
    EXPECT_STREQ(WoxSettings().GetResString(buf, sizeof buf, 27), "Woxbuilder notices");
    EXPECT_STREQ(WoxSettings().GetResString(buf, sizeof buf, 2), "string #31200/2 not found") << "a gap in the list";
    EXPECT_STREQ(WoxSettings().GetResString(buf, sizeof buf, 9999), "string #31200/9999 not found");
    // The plain look-up answers null and empties the buffer, where GetResString writes a readable
    // substitute.
    EXPECT_EQ(GetIndString(buf, sizeof buf, 32590, 9), nullptr);
    EXPECT_STREQ(buf, "");
    EXPECT_STREQ(WoxSettings().GetHelpKeyText(buf, sizeof buf), ", Alt+Shift+F1 Help");
    EXPECT_EQ(WoxSettings().FormatResStdString(23, "{X}"),
              "Cannot find plank object ({X}) from loaded libraries. Please add Woxbuilder library to loaded libraries.");
}

TEST_F(WoxSettingsTest, LogLineWithoutElementGetsALineBreak)
{
    WoxSettings().LogElemMessage(nullptr, "plain text");
    // This text already ends with a line break and must not get a second one.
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

TEST_F(WoxSettingsTest, LogLineNamesTheElementItConcerns)
{
    auto& app = hostapp::Application::Get();
    hostapp::LibraryPart part;
    part.name = "Plank 45x95";
    part.mainGuid = GS::NewGuid();
    part.revisionGuid = GS::NewGuid();
    // Once the library is cleared, the added part is its only one, and the element's libInd of 1
    // refers to it.
    hostapp::Library::Get().Clear();
    hostapp::Library::Get().Add(part);

    const API_Guid wall = app.AddElement(API_WallID, 2);
    const API_Guid object = app.AddElement(API_ObjectID, 1);
    hostapp::ElementRec& o = *app.FindElement(object);
    o.libInd = 1;
    o.libPartGuid = part.mainGuid;
    // The y value has four decimals to show the rounding to three in the log: -2.0004 is written
    // as -2.000.
    o.geometry.points = {{1.25, -2.0004}};
    o.idText = "P-7";
    hostapp::SyncRecordFromGeometry(o);
    const API_Guid unknownPart = app.AddElement(API_ObjectID);
    const API_Guid gone = app.AddElement(API_SlabID);
    // The record stays in place and is only flagged, yet the message must then carry no element
    // details.
    app.FindElement(gone)->deleted = true;

    const std::string g = GS::GuidToString(object), u = GS::GuidToString(unknownPart);
    struct Case {
        const char* name;
        API_Guid guid;
        std::string line;
    } cases[] = {
        {"wall", wall, "moved (ELEM TYPE=1 FLOOR=2)\n"},
        {"object", object, "moved (OBJ TYPE=Plank 45x95 FLOOR=1 GUID=" + g + "ID=P-7 POSX=1.250 POSY=-2.000)\n"},
        {"object of no loaded part", unknownPart, "moved (OBJ TYPE= FLOOR=0 GUID=" + u + "ID= POSX=0.000 POSY=0.000)\n"},
        {"deleted element", gone, "moved\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WoxSettings().LogElemMessage(&c.guid, "moved");
        // Lines pile up over the loop, so only the last one belongs to this case.
        EXPECT_EQ(hostapp::HostUi::Get().ReportLines().back(), c.line);
    }
}

TEST_F(WoxSettingsTest, LogLineFromAResourceString)
{
    const API_Guid wall = hostapp::Application::Get().AddElement(API_WallID);
    // The element details go after the formatted resource text, and the line break comes last.
    WoxSettings().LogElemResPrintf(&wall, 23, "{X}");
    EXPECT_EQ(hostapp::HostUi::Get().ReportLines().back(),
              "Cannot find plank object ({X}) from loaded libraries. Please add Woxbuilder library to loaded "
              "libraries. (ELEM TYPE=1 FLOOR=0)\n");
    EXPECT_EQ(WoxSettings().LogLineCount(), 1);
}

TEST_F(WoxSettingsTest, AttachObserverAsksTheHostToReportChanges)
{
    API_Element elem{};
    elem.header.guid = hostapp::Application::Get().AddElement(API_ObjectID);
    elem.header.typeID = API_ObjectID;
    EXPECT_FALSE(hostapp::HostEdits::Get().IsObserved(elem.header.guid));
    EXPECT_EQ(WoxSettings().AttachObserver(elem.header), NoError);
    EXPECT_TRUE(hostapp::HostEdits::Get().IsObserved(elem.header.guid));
    // A fresh guid belongs to no element, so the host's error code has to come back unchanged.
    elem.header.guid = GS::NewGuid();
    EXPECT_EQ(WoxSettings().AttachObserver(elem.header), APIERR_BADID) << "the host's answer";
}

TEST_F(WoxSettingsTest, GetOpEnvXHasNoEnvironment)
{
    // The call is passed as a function so that the helper can run it and judge how it ends.
    woxtest::ExpectNoEnvironment([] { WoxSettings().GetOpEnvX(); });
    woxtest::ExpectNoEnvironment([] { WoxSettings().GetContainerX(); });
}

}  // namespace
