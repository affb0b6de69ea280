// Host utilities: values in the user's units, layers made usable, file and folder dialogs,
// the current database, modifier keys, the shell, rubber rectangles, the wait cursor and
// the release of host records.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "ApiWinServices.h"
#include "ApiWindows.h"
#include "DGHost.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "PointInput.h"
#include "Preferences.h"
#include "Prompts.h"
#include "Scenario.h"
#include "ShellServices.h"
#include "shell/AcadLogWnd.h"
#include "shell/AddOnExports.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemSelect.h"
#include "shell/host/HostUtils.h"
#include "shell/host/Units.h"
#include "shell/host/WaitCursor.h"
#include "GeometryTestUtils.h"

namespace {

// The add-on's host helpers run against the hostapp services, which are scripted beforehand and
// inspected afterwards. A test queues the answers a user would give, calls the helper, then reads
// the recorded message boxes, dialogs, shell openings or rubber lines. These queues and records
// are shared, so the fixture resets prompts and shell services before each test, and
// FinishPrompts() coming back empty closes many of the tests that queue answers. Host failures are
// produced by clearing a slot of the function table, after which the helper must fall back or
// report an error code.
constexpr int32_t kLayerTexts = 31202;  // English layer texts
using woxtest::kPi;

class HostUtilsTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::ResetPrompts();
        hostapp::ResetShellServices();
        SetMessageBoxTitle("Woxbuilder");
    }

    // Returns the index the host wrote into the record while creating the layer.
    static int16_t MakeLayer(const char* name, int16_t flags)
    {
        API_Attribute a;
        std::memset(&a, 0, sizeof a);
        a.header.typeID = API_LayerID;
        std::snprintf(a.header.name, sizeof a.header.name, "%s", name);
        a.header.flags = flags;
        EXPECT_EQ(ACAPI_Attribute_Create(&a, nullptr), NoError) << name;
        return a.header.index;
    }

    // Reads the layer from the host again, so a check sees the stored flags and not a copy held by
    // the test.
    static API_Attribute Layer(int16_t index)
    {
        API_Attribute a;
        std::memset(&a, 0, sizeof a);
        a.header.typeID = API_LayerID;
        a.header.index = index;
        EXPECT_EQ(ACAPI_Attribute_Get(&a), NoError);
        return a;
    }

    // The host stops offering the operation; the add-on gets the changed table.
    static void ClearHostSlot(const char* op)
    {
        ASSERT_TRUE(hostapp::Application::Get().ClearSlot(op));
        SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
    }

    static int32_t LayerCount()
    {
        int32_t n = 0;
        ACAPI_Attribute_GetNum(API_LayerID, &n);
        return n;
    }
};

// --- values in the user's units

struct UnitCase {
    const char* name;
    double value;
    int32_t unitKind;
    int32_t prefKind;
    int32_t length, angle, area;  // host codes of the preference kind
    int16_t lengthDecimals, fraction, angleDecimals;
    const char* text;
    // The unit is the function's return value and is kept out of the text; it is empty where the
    // text carries its own foot and inch marks.
    const char* label;
};

// Values go in as metres, square metres, cubic metres or radians, and each row sets the host's
// codes for one kind of preference.
TEST_F(HostUtilsTest, ValuesInTheUsersUnits)
{
    const int32_t W = kUnitPrefsWorking, D = kUnitPrefsDimension, C = kUnitPrefsCalc;
    // For example 0.3302 m is 13 inches, written 1'-1", and 0.0381 m is 1.5 inches, written 1 1/2.
    // Dimension codes are one higher than working codes: length 3 there means millimetres, as 2
    // does here, so 0.5 m becomes 500.
    const UnitCase cases[] = {
        {"area, working units", 1.0, kUnitArea, W, 0, 0, 3, 3, 0, 2, "1.000", "m2"},
        {"area, calculation units in square feet", 1.0, kUnitArea, C, 0, 0, 3, 3, 0, 2, "10.764", "sqf"},
        {"area, square-metre code 8", 2.0, kUnitArea, C, 0, 0, 8, 3, 0, 2, "2.000", "m2"},
        {"volume in cubic feet", 1.0, kUnitVolume, C, 0, 0, 10, 3, 0, 2, "35.315", "ft3"},
        {"volume", 0.5, kUnitVolume, W, 0, 0, 0, 3, 0, 2, "0.500", "m3"},
        {"metres", 1.25, kUnitLength, W, 0, 0, 0, 3, 0, 2, "1.250", "m"},
        {"centimetres", 0.125, kUnitLength, W, 1, 0, 0, 2, 0, 2, "12.50", "cm"},
        {"millimetres", -1.25, kUnitLength, W, 2, 0, 0, 1, 0, 2, "-1250.0", "mm"},
        {"feet and fractional inches", 0.3302, kUnitLength, W, 3, 0, 0, 1, 0, 2, "1'-1\"", ""},
        {"feet and decimal inches", 0.3048, kUnitLength, W, 4, 0, 0, 2, 0, 2, "1'-0.00\"", ""},
        {"decimal feet", 0.762, kUnitLength, W, 5, 0, 0, 2, 0, 2, "2.50'", ""},
        {"decimal feet with the fraction flag", 0.3302, kUnitLength, W, 5, 0, 0, 1, 1, 2, "1'-1\"", ""},
        {"fractional inches", 0.0381, kUnitLength, W, 6, 0, 0, 1, 0, 2, "1 1/2", "\""},
        {"decimal inches", 0.0254, kUnitLength, W, 7, 0, 0, 2, 0, 2, "1.00", "\""},
        {"an unknown length code reads metres", 2.0, kUnitLength, W, 9, 0, 0, 1, 0, 2, "2.0", "m"},
        {"dimension units count from 1", 0.5, kUnitLength, D, 3, 1, 0, 0, 0, 2, "500", "mm"},
        {"degrees", kPi / 2, kUnitAngle, W, 0, 0, 0, 3, 0, 2, "90.00", "deg"},
        {"degrees, minutes, seconds", kPi / 4, kUnitAngle, W, 0, 1, 0, 3, 0, 2, "45\xB0" "00'00\"", "deg min sec"},
        {"grads", kPi / 2, kUnitAngle, W, 0, 2, 0, 3, 0, 1, "100.0", "grad"},
        {"radians", kPi / 2, kUnitAngle, W, 0, 3, 0, 3, 0, 3, "1.571", "rad"},
        {"dimension angles count from 1", kPi, kUnitAngle, D, 1, 3, 0, 3, 0, 0, "200", "grad"},
    };
    for (const auto& c : cases) {
        // Without the reset, codes set by an earlier row would still be in force for the other
        // preference kinds.
        hostapp::ResetUnitPrefs();
        int32_t hostKind = c.prefKind == C ? APIPrefs_CalcUnitsID
                           : c.prefKind == D ? APIPrefs_DimensionID
                                             : APIPrefs_WorkingUnitsID;
        // A reference into the host's own preferences, so the assignments below take effect at
        // once.
        API_UnitPrefs& u = *hostapp::UnitPrefs(hostKind);
        u.lengthUnit = c.length;
        u.angleUnit = c.angle;
        u.areaUnit = c.area;
        u.lengthDecimals = c.lengthDecimals;
        u.fractionFlag = c.fraction;
        u.angleDecimals = c.angleDecimals;
        // Preset, so a call that returns the right label but writes no text is noticed.
        char text[64] = "untouched";
        EXPECT_STREQ(FormatValueInUnits(c.value, c.unitKind, text, sizeof text, c.prefKind, nullptr), c.label)
            << c.name;
        EXPECT_STREQ(text, c.text) << c.name;
    }
}

TEST_F(HostUtilsTest, UnitCodesLabelsWithoutABufferAndCutTexts)
{
    API_UnitPrefs& dim = *hostapp::UnitPrefs(APIPrefs_DimensionID);
    dim.lengthUnit = 2;  // centimetres, counted from 1
    dim.angleUnit = 3;   // grads
    int32_t codes[2] = {-1, -1};
    // With no buffer only the label and the codes are delivered. The codes come back counted from
    // 0, so 2 and 3 in the preferences become 1 and 2.
    EXPECT_STREQ(FormatValueInUnits(1.0, kUnitLength, nullptr, 0, kUnitPrefsDimension, codes), "cm");
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(codes[1], 2);
    // The calculation units' area code counts only with the calculation units.
    hostapp::UnitPrefs(APIPrefs_WorkingUnitsID)->areaUnit = APIArea_SquareFoot;
    EXPECT_STREQ(FormatValueInUnits(1.0, kUnitArea, nullptr, 0, kUnitPrefsWorking, nullptr), "m2");
    char small[4] = "";
    FormatValueInUnits(1234.5, kUnitLength, small, sizeof small, kUnitPrefsWorking, nullptr);
    // Four bytes hold three characters and the terminator; the number is cut, and nothing is
    // written past the end.
    EXPECT_STREQ(small, "123");
}

// When the host cannot be asked, formatting goes on with fixed units and does not fail.
TEST_F(HostUtilsTest, UnreadableUnitsGiveMetresAndDegrees)
{
    // Set to millimetres before the slot is cleared: a text in metres then proves that the
    // defaults were used and not this preference.
    hostapp::UnitPrefs(APIPrefs_WorkingUnitsID)->lengthUnit = APIUnit_Millimeter;
    ClearHostSlot("ACAPI_Environment");
    int32_t codes[2] = {-1, -1};
    char text[64] = "";
    EXPECT_STREQ(FormatValueInUnits(1.25, kUnitLength, text, sizeof text, kUnitPrefsWorking, codes), "m");
    EXPECT_STREQ(text, "1.250");
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
    EXPECT_STREQ(FormatValueInUnits(kPi / 2, kUnitAngle, text, sizeof text, kUnitPrefsWorking, nullptr), "deg");
    // The fallback gives angles one decimal, while lengths get three.
    EXPECT_STREQ(text, "90.0");
}

TEST_F(HostUtilsTest, LengthTextsFollowTheDimensionUnits)
{
    API_UnitPrefs& dim = *hostapp::UnitPrefs(APIPrefs_DimensionID);
    // The dimension preferences count units from 1, hence the added 1. With no decimals 0.045 m
    // reads 45.
    dim.lengthUnit = APIUnit_Millimeter + 1;
    dim.lengthDecimals = 0;
    EXPECT_EQ(WoxSettings().FormatLengthText(0.045), "45");
}

TEST_F(HostUtilsTest, ScenarioSetsTheUnits)
{
    hostapp::Scenario scenario(hostapp::ScenarioContext{outDir_, dataDir_, configDir_, nullptr});
    // One script sets two kinds of preference; the two checks below show that each kind received
    // its own units.
    ASSERT_TRUE(scenario.RunString("wox.set_units('dimension', {length='mm', length_decimals=1, angle='grad'})\n"
                                   "wox.set_units('calc', {area='ft2'})"))
        << scenario.Error();
    char text[64] = "";
    EXPECT_STREQ(FormatValueInUnits(0.5, kUnitLength, text, sizeof text, kUnitPrefsDimension, nullptr), "mm");
    EXPECT_STREQ(text, "500.0");
    EXPECT_STREQ(FormatValueInUnits(1.0, kUnitArea, text, sizeof text, kUnitPrefsCalc, nullptr), "sqf");
    // An unknown unit stops the script with an error that names it; an unknown preference kind, as
    // in the last line, fails as well.
    EXPECT_FALSE(scenario.RunString("wox.set_units('working', {length='furlong'})"));
    EXPECT_NE(scenario.Error().find("unknown length unit 'furlong'"), std::string::npos) << scenario.Error();
    EXPECT_FALSE(scenario.RunString("wox.set_units('paper', {})"));
}

// --- layers made usable

TEST_F(HostUtilsTest, QuietLayerChecksAnswerThroughTheErrorCode)
{
    // One layer for each state, so the rows below can tell which obstacle is reported.
    const int16_t visible = MakeLayer("Visible", 0);
    const int16_t hidden = MakeLayer("Hidden", APILay_Hidden);
    const int16_t locked = MakeLayer("Locked", APILay_Locked);
    const int16_t both = MakeLayer("Both", APILay_Hidden | APILay_Locked);
    const int16_t notMine = MakeLayer("Theirs", APILay_NotMine);
    // The rows run in order on the same layers, so a row that changes flags must follow those that
    // need the old ones: Locked is first refused, then unlocked by the last row.
    struct Case {
        const char* name;
        int32_t permissions;
        bool result;
        GSErrCode err;
        int16_t index;
        // A refusal changes nothing. Both may be shown but not unlocked in its first row, so it
        // stays hidden too and is not left half changed.
        int16_t flagsAfter;
    } cases[] = {
        {"Visible", 0, true, NoError, visible, 0},
        {"Hidden", 0, false, APIERR_HIDDENLAY, hidden, APILay_Hidden},
        {"Locked", kLayerMayShow, false, APIERR_LOCKEDLAY, locked, APILay_Locked},
        {"Both", kLayerMayShow, false, APIERR_LOCKEDLAY, both, APILay_Hidden | APILay_Locked},
        {"both", kLayerMayShow | kLayerMayUnlock, true, NoError, both, 0},
        {"Theirs", 7, false, APIERR_NOTMINE, notMine, APILay_NotMine},
        {"Locked", kLayerMayUnlock, true, NoError, locked, 0},
    };
    for (const auto& c : cases) {
        // Both outputs start at -1, a value no row expects. The index is delivered on a refusal as
        // well.
        int16_t index = -1;
        GSErrCode err = -1;
        EXPECT_EQ(EnsureLayer(index, c.name, kLayerTexts, false, &err, c.permissions), c.result) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(Layer(c.index).header.flags, c.flagsAfter) << c.name;
    }
    // With asking switched off, even the refusals must not open a box.
    EXPECT_TRUE(hostapp::ShownMessageBoxes().empty());
}

TEST_F(HostUtilsTest, EmptyNamesAndUnknownIndexesNeedNothing)
{
    int16_t index = 7;
    // An empty name counts as nothing to check: the call succeeds and sets the index to 1,
    // whatever it was before.
    EXPECT_TRUE(EnsureLayer(index, "", kLayerTexts, true, nullptr, 0));
    EXPECT_EQ(index, 1);
    index = 999;
    // A null name means that the index chooses the layer. One the host does not know is accepted
    // and left as it is.
    EXPECT_TRUE(EnsureLayer(index, nullptr, kLayerTexts, true, nullptr, 0));
    EXPECT_EQ(index, 999);
    // By index: the layer's own name goes into the texts.
    index = MakeLayer("Beams", APILay_Hidden);
    hostapp::QueueMessageBoxAnswer(IDOK, "Layer Beams is hidden.", "show Beams");
    EXPECT_TRUE(EnsureLayer(index, nullptr, kLayerTexts, true, nullptr, kLayerMayShow));
    EXPECT_EQ(Layer(index).header.flags, 0);
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

TEST_F(HostUtilsTest, AskingShowsTheLayersStateAndTheUsersAnswerDecides)
{
    const int16_t both = MakeLayer("Rafters", APILay_Hidden | APILay_Locked);
    // Both obstacles go into one question, so the user answers once for the two changes.
    const std::string question =
        "Layer Rafters is hidden.\nLayer Rafters is locked.\n\n"
        "Change layer settings so that the layer will be visible and unlocked?";
    int16_t index = 0;
    hostapp::QueueMessageBoxAnswer(IDCANCEL, "", "refuse");
    EXPECT_FALSE(EnsureLayer(index, "Rafters", kLayerTexts, true, nullptr, 3));
    // A refused question leaves the layer exactly as it was, which also lets the second call ask
    // the same again.
    EXPECT_EQ(Layer(both).header.flags, APILay_Hidden | APILay_Locked);
    hostapp::QueueMessageBoxAnswer(IDOK, "", "agree");
    EXPECT_TRUE(EnsureLayer(index, "Rafters", kLayerTexts, true, nullptr, 3));
    EXPECT_EQ(Layer(both).header.flags, 0);
    // A reference to the growing record, so the later check for three boxes needs no new call.
    const auto& shown = hostapp::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, question);
    // The low four bits of a message box type hold the button set; the mask drops the icon bits.
    EXPECT_EQ(shown[0].type & 0xF, MB_OKCANCEL);

    MakeLayer("Team", APILay_NotMine);
    hostapp::QueueMessageBoxAnswer(IDOK, "", "not mine");
    // Consent cannot help with a layer that belongs to someone else: the box only informs, and the
    // result is false although OK was pressed.
    EXPECT_FALSE(EnsureLayer(index, "Team", kLayerTexts, true, nullptr, 7));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, "You may not edit the selected layer - please select another.");
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

TEST_F(HostUtilsTest, MissingLayersAreCreatedWithConsent)
{
    const int32_t before = LayerCount();
    int16_t index = 0;
    GSErrCode err = -1;
    // Creation is ruled out here, so the call fails at once and the layer count stays the same.
    EXPECT_FALSE(EnsureLayer(index, "Planks", kLayerTexts, true, &err, kLayerMustNotCreate));
    EXPECT_EQ(LayerCount(), before);
    EXPECT_TRUE(hostapp::ShownMessageBoxes().empty()) << "no question whose answer could not count";

    hostapp::QueueMessageBoxAnswer(IDOK, "", "create");
    EXPECT_TRUE(EnsureLayer(index, "Planks", kLayerTexts, true, &err, 0));
    ASSERT_EQ(hostapp::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(hostapp::ShownMessageBoxes()[0].text,
              "Layer Planks does not exist - it must be created.\n\n"
              "Change layer settings so that the layer will be visible and unlocked?");
    EXPECT_EQ(LayerCount(), before + 1);
    // The index comes from EnsureLayer, so reading it back proves that it names the new layer.
    API_Attribute made = Layer(index);
    EXPECT_STREQ(made.header.name, "Planks");
    EXPECT_EQ(made.layer.intersectionGroup, 1);

    // Quietly, and with a name longer than the host keeps.
    std::string longName(300, 'L');
    EXPECT_TRUE(EnsureLayer(index, longName.c_str(), kLayerTexts, false, &err, 0));
    // Of the 300 characters 255 are kept. The cut name still has to lead to a created layer and a
    // valid index.
    EXPECT_EQ(std::string(Layer(index).header.name), std::string(255, 'L'));
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

TEST_F(HostUtilsTest, HostRefusalsGoToTheErrorCodeOrTheErrorBox)
{
    // Only creation is taken away; looking up the name still works, so the failure comes from the
    // step under test.
    ClearHostSlot("ACAPI_Attribute_Create");
    int16_t index = 0;
    GSErrCode err = 0;
    EXPECT_FALSE(EnsureLayer(index, "Roof", kLayerTexts, false, &err, 0));
    EXPECT_EQ(err, APIERR_NOTSUPPORTED);
    EXPECT_TRUE(hostapp::ShownMessageBoxes().empty());
    hostapp::QueueMessageBoxAnswer(IDOK, "APIERR_NOTSUPPORTED", "host error");
    // Without a place for the error code the failure would be lost, so the same refusal is now
    // shown in a box.
    EXPECT_FALSE(EnsureLayer(index, "Roof", kLayerTexts, false, nullptr, 0));
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), 1u);
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

// --- file and folder dialogs

TEST_F(HostUtilsTest, SaveDialogTakesTheExtensionOfTheFirstPattern)
{
    // A filter is a chain of label and pattern pairs. Without a given extension, the first one in
    // the first pattern is used: *.csv;*.txt gives csv, while a bare * gives none.
    struct Case {
        const char* filter;
        const char* defExt;
        const char* expectExt;
    } cases[] = {
        {"Text files|*.txt|All files|*.*||", nullptr, "txt"},
        {"Lists|*.csv;*.txt||", nullptr, "csv"},
        {"Text files|*.txt||", "xml", "xml"},
        {"Everything|*||", nullptr, ""},
    };
    for (const auto& c : cases) {
        // Reset for each row, so that exactly one dialog is on record and entry 0 belongs to this
        // row.
        hostapp::ResetPrompts();
        hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, "c:\\woxout\\list.txt", c.filter);
        // An empty path names no folder, so the dialog has to start in the add-on's own.
        char path[260] = "";
        EXPECT_TRUE(BrowseFile(true, path, sizeof path, "Save list", c.filter, c.defExt)) << c.filter;
        EXPECT_STREQ(path, "c:\\woxout\\list.txt");
        ASSERT_EQ(hostapp::ShownFileDialogs().size(), 1u);
        const auto& d = hostapp::ShownFileDialogs()[0];
        EXPECT_EQ(d.defExt, c.expectExt) << c.filter;
        EXPECT_EQ(d.title, "Save list");
        EXPECT_EQ(d.flags, OFN_OVERWRITEPROMPT) << "a save dialog may name a new file";
        EXPECT_EQ(d.initialDir, "c:\\program files\\host\\add-ons\\woxbuilder") << "the add-on's folder";
    }
    // The record of the last row is still there after the loop; its single pair must arrive as two
    // separate strings, without an empty one from the closing bars.
    const auto& d = hostapp::ShownFileDialogs()[0];
    ASSERT_EQ(d.filter.size(), 2u);
    EXPECT_EQ(d.filter[0], "Everything");
    EXPECT_EQ(d.filter[1], "*");
}

TEST_F(HostUtilsTest, OpenDialogStartsInTheGivenPathsFolder)
{
    // An open dialog asks for an existing file, so the one to be chosen is really written to disk.
    woxtest::WriteRealFile(dataDir_ + "/parts.csv", "x");
    // The buffer works both ways: it gives the dialog its starting folder and file, and takes the
    // chosen path.
    char path[260] = "c:\\woxbuilder\\data\\old.csv";
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Open, true, "c:\\woxbuilder\\data\\parts.csv", "open");
    EXPECT_TRUE(BrowseFile(false, path, sizeof path, "Open", "Lists|*.csv||", nullptr));
    EXPECT_STREQ(path, "c:\\woxbuilder\\data\\parts.csv");
    const auto& d = hostapp::ShownFileDialogs().back();
    EXPECT_EQ(d.initialDir, "c:\\woxbuilder\\data");
    EXPECT_EQ(d.initialFile, "c:\\woxbuilder\\data\\old.csv");
    EXPECT_EQ(d.flags, OFN_FILEMUSTEXIST);
    EXPECT_EQ(d.defExt, "");

    hostapp::QueueFileAnswer(hostapp::FilePrompt::Open, false, "", "cancel");
    // A cancel has to be told apart from a dialog error, because only the error leads to a second
    // attempt.
    EXPECT_FALSE(BrowseFile(false, path, sizeof path, "Open", "Lists|*.csv||", nullptr));
    EXPECT_EQ(hostapp::ShownFileDialogs().size(), 2u) << "a cancel is not tried again";
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

TEST_F(HostUtilsTest, DialogErrorTriesOnceMoreWithoutThePath)
{
    // The first answer has 43 characters and cannot fit into 24 bytes, which counts as a dialog
    // error; the second has 15 and fits.
    char path[24] = "c:\\a\\b.txt";
    const char* tooLong = "c:\\woxout\\a_name_longer_than_the_buffer.txt";
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, tooLong, "too long");
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, "c:\\woxout\\b.txt", "fits");
    EXPECT_TRUE(BrowseFile(true, path, sizeof path, "Save", "Text|*.txt||", nullptr));
    EXPECT_STREQ(path, "c:\\woxout\\b.txt");
    ASSERT_EQ(hostapp::ShownFileDialogs().size(), 2u);
    // The retry drops the starting path, in case that path caused the error.
    EXPECT_EQ(hostapp::ShownFileDialogs()[1].initialFile, "");

    hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, tooLong, "too long");
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, tooLong, "too long again");
    EXPECT_FALSE(BrowseFile(true, path, sizeof path, "Save", "Text|*.txt||", nullptr));
    // Two from the first call and two from this one: after the second error BrowseFile gives up.
    EXPECT_EQ(hostapp::ShownFileDialogs().size(), 4u) << "two attempts at most";
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

TEST_F(HostUtilsTest, FolderBrowser)
{
    char path[260] = "";
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Folder, true, "c:\\woxout\\lists", "folder");
    EXPECT_TRUE(BrowseFolder(path, sizeof path, "Export to"));
    EXPECT_STREQ(path, "c:\\woxout\\lists");
    EXPECT_EQ(hostapp::ShownFileDialogs().back().flags, BIF_NEWDIALOGSTYLE | BIF_EDITBOX);
    // Eight bytes cannot hold the 15 characters of the answer. The call must fail and leave the
    // old text whole, not store a cut path.
    char small[8] = "keep";
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Folder, true, "c:\\woxout\\lists", "does not fit");
    EXPECT_FALSE(BrowseFolder(small, sizeof small, "Export to"));
    EXPECT_STREQ(small, "keep");
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Folder, false, "", "cancel");
    EXPECT_FALSE(BrowseFolder(path, sizeof path, "Export to"));
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

// --- the current database and window

TEST_F(HostUtilsTest, SavedDatabaseComesBackOnEveryExit)
{
    auto& ui = hostapp::HostUi::Get();
    ui.SetCurrentWindowType(APIWind_SectionID);
    EXPECT_EQ(GetCurrentWindowType(), APIWind_SectionID);
    try {
        // The scope switches to the floor plan on construction and switches back in its
        // destructor, so the section returns even when an exception leaves the block.
        CFloorPlanScope plan;
        EXPECT_EQ(ui.CurrentDatabaseType(), APIWind_FloorPlanID);
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ui.CurrentDatabaseType(), APIWind_SectionID);

    API_DatabaseInfo saved;
    SaveDatabase(saved, false);
    EXPECT_EQ(saved.typeID, APIWind_SectionID);
    EXPECT_EQ(ChangeDatabase(APIWind_3DModelID, nullptr), NoError);
    EXPECT_EQ(ui.CurrentDatabaseType(), APIWind_3DModelID);
    EXPECT_EQ(ChangeDatabase(APIWind_3DModelID, nullptr), NoError) << "already current";
    // An unknown type is refused with an error code.
    EXPECT_EQ(ChangeDatabase(77, nullptr), APIERR_BADDATABASE);
    RestoreDatabaseAndClear(saved);
    EXPECT_EQ(ui.CurrentDatabaseType(), APIWind_SectionID);
    // Clearing the record marks it as used up, so the RestoreDatabase below changes nothing.
    EXPECT_EQ(saved.typeID, 0);
    EXPECT_EQ(RestoreDatabase(saved), NoError) << "nothing saved, nothing done";
    EXPECT_EQ(ui.CurrentDatabaseType(), APIWind_SectionID);
}

TEST_F(HostUtilsTest, FailedQueriesGiveZeroes)
{
    ClearHostSlot("ACAPI_Database");
    EXPECT_EQ(GetCurrentWindowType(), 0);
    API_DatabaseInfo saved;
    // Preset to a nonzero type: a failed save must not leave it, or a later restore would switch
    // to a database that was never saved.
    saved.typeID = 5;
    SaveDatabase(saved, true);
    EXPECT_EQ(saved.typeID, 0);
}

// --- keys, shell, rubber lines, cursor, records

TEST_F(HostUtilsTest, ModifierKeys)
{
    auto& ui = hostapp::HostUi::Get();
    // Pairs the helper's own key numbers with the Windows virtual keys they have to query.
    const struct {
        int32_t key;
        int32_t virtKey;
    } keys[] = {{0, VK_SHIFT}, {1, VK_MENU}, {2, VK_CONTROL}};
    for (const auto& k : keys) {
        EXPECT_FALSE(IsModifierKeyDown(k.key)) << k.key;
        ui.SetKeyDown(k.virtKey, true);
        EXPECT_TRUE(IsModifierKeyDown(k.key)) << k.key;
        // Released again, so that no key is still down when the next one is tested.
        ui.SetKeyDown(k.virtKey, false);
    }
    // Shift is held while unknown numbers are asked for, so an answer that wrongly falls back to
    // key 0 would show.
    ui.SetKeyDown(VK_SHIFT, true);
    EXPECT_FALSE(IsModifierKeyDown(3));
    EXPECT_FALSE(IsModifierKeyDown(-1));
    ui.SetKeyDown(VK_SHIFT, false);
}

TEST_F(HostUtilsTest, ShellOpensFilesAndAddresses)
{
    woxtest::WriteRealFile(dataDir_ + "/help.pdf", "x");
    // The file exists, but its type has no program yet; the next line registers one, and the same
    // call then succeeds.
    EXPECT_FALSE(ShellOpen("c:\\woxbuilder\\data\\help.pdf")) << "no program is associated with the file type";
    hostapp::SetFileProgram(".pdf", "c:\\tools\\pdfview.exe", true);
    EXPECT_TRUE(ShellOpen("c:\\woxbuilder\\data\\help.pdf"));
    EXPECT_TRUE(ShellOpen("https://example.org/help"));
    EXPECT_FALSE(ShellOpen("c:\\woxbuilder\\data\\missing.pdf"));
    EXPECT_FALSE(ShellOpen(nullptr));
    const auto& opened = hostapp::ShellOpenings();
    // Five calls but four records: failed openings are listed too, while a null path never reaches
    // the shell. Entry 1 is the first that succeeded.
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[1].verb, "open");
    EXPECT_EQ(opened[1].directory, ".");
    EXPECT_EQ(opened[1].show, SW_SHOWNORMAL);
}

TEST_F(HostUtilsTest, RubberRectangleDrawsItsEdgesInOrder)
{
    // Rubber lines are drawn while the user moves the cursor in an input.
    hostapp::QueuedClick click;
    click.point = {1, 1, 0};
    click.label = "click";
    hostapp::QueueClick(click);
    API_GetPointType input;
    std::memset(&input, 0, sizeof input);
    // The host calls back through a plain function pointer, to which a lambda converts only if it
    // captures nothing; the rectangle is therefore written out inside it.
    API_RubberLineInfoProc feedback = [](const API_RubberLineInfo*) { DrawRubberRect(API_Box{0, 0, 2, 1}); };
    ASSERT_EQ(ACAPI_Interface(APIIo_GetPointID, &input, reinterpret_cast<void*>(feedback), nullptr), NoError);
    const auto& lines = hostapp::RubberLines();
    // Four lines mean one complete rectangle, drawn during the single queued click.
    ASSERT_EQ(lines.size(), 4u);
    // Each edge starts where the one before ended, and the last returns to the first corner:
    // (0,0), (2,0), (2,1), (0,1), (0,0).
    const double expected[4][4] = {{0, 0, 2, 0}, {2, 0, 2, 1}, {2, 1, 0, 1}, {0, 1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].c1.x, expected[i][0]) << i;
        EXPECT_EQ(lines[i].c1.y, expected[i][1]) << i;
        EXPECT_EQ(lines[i].c2.x, expected[i][2]) << i;
        EXPECT_EQ(lines[i].c2.y, expected[i][3]) << i;
        EXPECT_EQ(lines[i].c1.z, 0.0) << i;
        EXPECT_EQ(lines[i].c2.z, 0.0) << i;
    }
}

TEST_F(HostUtilsTest, WaitCursorRestoresWhatItFoundOnce)
{
    // A known cursor to begin with, which the outer scope has to remember.
    DGSetCursor(DG_CURSOR_ARROW);
    {
        WaitCursor wait;
        EXPECT_EQ(DGGetCursor(), DG_CURSOR_WAIT);
        {
            WaitCursor inner;  // the wait cursor is already shown: nothing to restore
        }
        // The inner scope has ended by now; had it set the arrow, the outer wait would have lost
        // its cursor too early.
        EXPECT_EQ(DGGetCursor(), DG_CURSOR_WAIT);
        wait.Restore();
        EXPECT_EQ(DGGetCursor(), DG_CURSOR_ARROW);
        // Set anew after the early Restore, so that a second restore by the destructor would show
        // as an arrow.
        DGSetCursor(DG_CURSOR_WAIT);
    }
    EXPECT_EQ(DGGetCursor(), DG_CURSOR_WAIT) << "an ended scope restores nothing more";
}

TEST_F(HostUtilsTest, ReleasedRecordsAreZeroed)
{
    GSHandle h = BMAllocateHandle(16, ALLOCATE_CLEAR, 0);
    DisposeHandle(h);
    EXPECT_EQ(h, nullptr);
    // The first call has set h to null, so this one checks that a second release does no harm.
    DisposeHandle(h);
    API_Attribute attr;
    // Filled with a nonzero pattern, so zeroes found later must come from the release.
    std::memset(&attr, 0x5A, sizeof attr);
    API_AttributeDef defs;
    defs.compositeSkins = BMAllocateHandle(32, ALLOCATE_CLEAR, 0);
    DisposeAttrWithDefs(attr, defs);
    EXPECT_EQ(defs.compositeSkins, nullptr);
    EXPECT_EQ(attr.header.index, 0);
    EXPECT_EQ(attr.header.name[0], 0);
    API_StoryInfo stories;
    std::memset(&stories, 0, sizeof stories);
    ASSERT_EQ(ACAPI_Environment(APIEnv_GetStorySettingsID, &stories, nullptr, nullptr), NoError);
    ASSERT_NE(stories.data, nullptr);
    // The host allocated the list for this query; the helper releases it and clears the pointer.
    DisposeStoryInfo(stories);
    EXPECT_EQ(stories.data, nullptr);
}

TEST_F(HostUtilsTest, ElementsAddedToASelectionByGuid)
{
    const API_Guid wall = hostapp::Application::Get().AddElement(API_WallID);
    const API_Guid gone = hostapp::Application::Get().AddElement(API_WallID);
    // Leaves a GUID that is well formed but no longer names an element.
    hostapp::Application::Get().DeleteElement(gone);
    vx::CAcadElemSelect sel(0, 0);
    EXPECT_TRUE(sel.AddElemByGuid(wall));
    // Adding the same element twice succeeds both times but keeps one entry, as the size check
    // below shows.
    EXPECT_TRUE(sel.AddElemByGuid(wall));
    EXPECT_FALSE(sel.AddElemByGuid(gone));
    EXPECT_FALSE(sel.AddElemByGuid(APINULLGuid));
    ASSERT_EQ(sel.Elems().size(), 1u);
    EXPECT_EQ(sel.Elems()[0].header.typeID, API_WallID);
}

TEST_F(HostUtilsTest, LogWindowCallsItsCloseCallbackOnce)
{
    hostdg::EventScope scope;
    // Printing is what opens the log window, so Current() is asked only after this line.
    LogPrintf("line\n");
    vx::CAcadLogWnd* wnd = vx::CAcadLogWnd::Current();
    ASSERT_NE(wnd, nullptr);
    int calls = 0;
    wnd->SetCloseCallback([&calls] { ++calls; });
    DG::Panel* p = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
    ASSERT_NE(p, nullptr);
    bool closed = false;
    // Closes the panel as a user would; an empty text means that the request met no error.
    EXPECT_EQ(hostdg::RequestClose(*p, closed), "");
    EXPECT_EQ(calls, 1);
    // The window has given up its place as the current one, so wnd is not used after the close.
    EXPECT_EQ(vx::CAcadLogWnd::Current(), nullptr);
    EXPECT_TRUE(hostdg::TakeFailures().empty());
}

}  // namespace
