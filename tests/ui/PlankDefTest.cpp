// The plank definition record ("TBAE") and the geometry of new planks: the record's bytes
// where stored files have them, damaged and foreign blocks read safely, the preset list;
// planks built from two points against hand-computed ends and height directions (floor
// plan, section window, drawing plane, several scales), the anchor level and the angles
// relative to the level plane.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApiSectionView.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "PointInput.h"
#include "Prompts.h"
#include "ApiWindows.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "geometry/SectionViewPlane.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadException.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "ui/plank/PlankDef.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::kPi;
// Tilt and rotation are handed to the record and to PlankAngles in radians, so the tables write
// their angles in degrees times this factor.
constexpr double kDeg = kPi / 180;

// The checks are non-fatal, so one wrong vector reports all three components together with the
// label. The tolerance is absolute, which is why callers working at another scale multiply it
// themselves.
void ExpectNear(const Vector3D& got, const Vector3D& want, double tol, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// The plank's bottom line, its two ends checked.
CWoxBottomLine3D ExpectEnds(CWoxPlankHandlerPlank& plank, const Vector3D& begin, const Vector3D& end)
{
    CWoxBottomLine3D bl;
    plank.GetBottomLine3D(bl, 0);
    ExpectNear(bl.p0, begin, 1e-9, "begin");
    ExpectNear(bl.p1, end, 1e-9, "end");
    return bl;
}

// --- the record

class PlankRecord : public woxtest::HostFixture {};

TEST_F(PlankRecord, DefaultsAndTheStoredBytes)
{
    AddEditSettings r;
    r.SetDefaults();
    EXPECT_EQ(r.width, 0.1);
    EXPECT_EQ(r.height, 0.05);
    EXPECT_EQ(r.levelRef, 1);
    EXPECT_EQ(r.length, 1.0);
    // This default comes from the configuration record instead of a constant, so the expectation
    // reads the same source.
    EXPECT_EQ(r.maxLen, WoxEnvOwn().ConfigRecord().defPlankValue);
    EXPECT_EQ(r.anchor, 8);
    EXPECT_EQ(r.levelPoint, 3);
    EXPECT_EQ(r.PresetCount(), 0);

    // Written whole as "TBAE", version 0, and read back as written.
    SetTextField(r.plankType, sizeof r.plankType, "C24");
    r.level = 0.25;
    r.planeChoice = 6;
    r.Write();
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref("TBAE", &header, 1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(header->size, 2744);
    EXPECT_EQ(header->version, 0);
    EXPECT_STREQ(data, "C24");
    double level = 0;
    // Reading the raw byte offsets catches a moved field, which the round trip below would miss
    // because writer and reader would move together. The value is copied out because the char data
    // need not be aligned for a double.
    std::memcpy(&level, data + 56, sizeof level);
    EXPECT_EQ(level, 0.25);
    EXPECT_EQ(uint8_t(data[256]), 6);
    EXPECT_EQ(uint8_t(data[260]), 8);
    AddEditSettings back;
    back.Read();
    // Every byte is compared, unused tails of the text fields included, so Read has to restore the
    // whole record and not only the fields in use.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

// Acceptance depends on the size and version that are passed in, not on the contents. A block at
// most as long as the record with version 0 or lower is taken; one byte more or a later version
// leaves the record at its defaults.
TEST_F(PlankRecord, ForeignAndDamagedBlocks)
{
    // The eight spare bytes keep the oversized reads inside the buffer: 2745 in the table and 2752
    // through the store, which is exactly 2744 + 8. With no zero byte anywhere, any terminator
    // found later was put there by the reader.
    std::vector<char> block(2744 + 8, 'x');
    struct Row {
        const char* name;
        int32_t size;
        int32_t version;
        bool taken;
    } rows[] = {
        {"the record's size", 2744, 0, true},
        {"shorter: the rest stays default", 40, 0, true},
        {"an older version", 2744, -1, true},
        {"longer: ignored whole", 2745, 0, false},
        {"a later version: ignored", 2744, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AddEditSettings r;
        r.ReadFrom(block.data(), row.size, row.version);
        // The first character tells where the data came from: x can only be the block's, while a
        // refused block leaves the default empty text.
        EXPECT_EQ(r.plankType[0] == 'x', row.taken);
        // Forty bytes end before the level at offset 56, so the block reaches the leading text but
        // none of the checked numbers.
        if (row.size == 40) {
            EXPECT_EQ(r.length, 1.0) << "a field beyond the block keeps its default";
        }
        // Every text ends inside its field, whatever the block held.
        EXPECT_LT(std::strlen(r.plankType), sizeof r.plankType);
        EXPECT_LT(std::strlen(r.layerName), sizeof r.layerName);
        EXPECT_LT(std::strlen(r.typeText), sizeof r.typeText);
        EXPECT_LT(std::strlen(r.forcedTypeId), sizeof r.forcedTypeId);
        // The whole array is walked instead of the first PresetCount entries, because the x block
        // fills the slots regardless of what counts as a used preset.
        for (const AddEditPreset& p : r.presets) {
            EXPECT_LT(std::strlen(p.name), sizeof p.name);
            EXPECT_LT(std::strlen(p.plankType), sizeof p.plankType);
            EXPECT_LT(std::strlen(p.typeText), sizeof p.typeText);
        }
    }
    // Through the configuration store: a longer block leaves the defaults.
    WoxSettings().WritePref("TBAE", 2752, 0, block.data(), 1);
    AddEditSettings r;
    // SetDefaults is not called first, so the defaults expected below must be in place even though
    // the stored block is refused.
    r.Read();
    EXPECT_EQ(r.plankType[0], '\0');
    EXPECT_EQ(r.width, 0.1);
}

TEST_F(PlankRecord, TextsCutToTheirFields)
{
    char field[8];
    SetTextField(field, sizeof field, "ABCDEFGHIJ");
    EXPECT_STREQ(field, "ABCDEFG");
    // The field still holds ABCDEFG from the call above, so the comparison proves that the old C
    // to G are wiped and not just hidden behind a terminator. This matters because records are
    // stored and compared as raw bytes.
    SetTextField(field, sizeof field, "AB");
    EXPECT_EQ(std::memcmp(field, "AB\0\0\0\0\0\0", 8), 0) << "zero after the text";
    struct Row {
        const char* name;
        const char* text;
        const char* kept;
    } rows[] = {
        {"ASCII", "Layer 12345", "Layer 1"},
        {"a two-byte character across the cut", "Kerros \xc3\xa4", "Kerros "},
        {"a two-byte character that fits", "Kerr\xc3\xa4s", "Kerr\xc3\xa4s"},
        {"a three-byte character across the cut", "Abcde\xe2\x82\xac", "Abcde"},
        {"a four-byte character across the cut", "Abcd\xf0\x9f\x8c\xb2xyz", "Abcd"},
    };
    // A cut may not leave part of a UTF-8 character. Abcde plus a three-byte character needs eight
    // bytes where seven fit, so the whole character goes and five bytes remain. In the four-byte
    // row the xyz behind the dropped character is not pulled forward to fill the gap.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUtf8Field(field, sizeof field, row.text);
        EXPECT_STREQ(field, row.kept);
    }
}

TEST_F(PlankRecord, Presets)
{
    AddEditSettings r;
    r.SetDefaults();
    auto preset = [](const char* name) {
        AddEditPreset p{};
        SetTextField(p.name, sizeof p.name, name);
        return p;
    };
    // The record is captured by reference, so each call lists the presets as they stand at that
    // moment, newest first, with a space after each name.
    auto names = [&] {
        std::string s;
        for (int32_t i = 0; i < r.PresetCount(); ++i)
            s += std::string(r.presets[i].name) + " ";
        return s;
    };
    r.PushPreset(preset(""));
    EXPECT_EQ(r.PresetCount(), 0) << "an empty name saves nothing";
    r.PushPreset(preset("A"));
    r.PushPreset(preset("B"));
    r.PushPreset(preset("a"));
    EXPECT_EQ(names(), "a B A ") << "names compared case-sensitively";
    r.PushPreset(preset("A"));
    EXPECT_EQ(names(), "A a B ") << "an existing name moves to the front";
    // Three presets are already there, so P16 brings the count to 20. P17, P18 and P19 then push
    // out B, a and A in turn, which leaves P0 in the last slot.
    for (int i = 0; i < 20; ++i)
        r.PushPreset(preset(("P" + std::to_string(i)).c_str()));
    EXPECT_EQ(r.PresetCount(), 20);
    EXPECT_STREQ(r.presets[0].name, "P19");
    EXPECT_STREQ(r.presets[19].name, "P0") << "the oldest fell off";
}

// --- new planks

// The page as the plank tools see it: the record it saves and a horizontal level plane.
class PlankDefTestPage : public IWoxAddEditPage {
public:
    AddEditSettings record{};
    double referenceLevel = 0;
    double shownLevel = -1;
    int32_t updates = 0;
    bool failSaving = false;

    void SaveSettings() override
    {
        // The throw comes before the write, so a failed save leaves the stored record as it was.
        if (failSaving)
            throw std::runtime_error("saving the page failed");
        record.Write();
    }
    PlaneEq GetLevelPlane() override
    {
        // The plane is a x + b y + c z + d = 0, so a reference level of 3 is stored as d = -3. The
        // horizontal plane is the fallback: the call below replaces it when a drawing plane is in
        // use, and its result is not needed here.
        PlaneEq plane{0, 0, 1, -referenceLevel};
        GetUsableDrawingPlane(plane);
        return plane;
    }
    void SetLevelValue(double level) override { shownLevel = level; }
    DG::Item* StatusItem() override { return nullptr; }
    void UpdateItems(bool) override { ++updates; }
};

// Common ground for the tests that build planks: the data library is loaded and the page's record
// starts from the defaults. Tests change page_.record and then call Build, which takes the plank's
// settings from it.
class NewPlank : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        // The order matters: the host must stand before the library loads, the kinds are updated
        // from the loaded library, and the record comes last because its defaults read the
        // configuration. A failed load ends SetUp here, and the test body is then not run.
        HostFixture::SetUp();
        ASSERT_GT(woxtest::LoadDataLibrary(), 0);
        WoxSettings().UpdateLibraryKinds();
        page_.record.SetDefaults();
    }
    void TearDown() override
    {
        // The work plane lives in the shared settings and not in the fixture, so it is cleared
        // here, while the host still stands. Otherwise the next test would build on a sloping
        // plane.
        WoxSettings().SetWorkPlane(nullptr);
        HostFixture::TearDown();
    }

    // Builds a plank of the page's record; false when it was refused.
    bool Build(CWoxOpEnv& env, CWoxPlankHandlerPlank& plank, const Vector3D& p1, const Vector3D& p2,
               const SectionViewPlane& section = SectionViewPlane())
    {
        // The context lives only for this call, while the environment and the plank belong to the
        // caller. Prepare is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The default section argument stands for clicks made outside a section
        // window.
        PlankCreateContext context(&page_, &env);
        EXPECT_TRUE(context.Prepare(false));
        return context.BuildPlank(plank, p1, p2, section);
    }

    // Each test gets a fresh page, but within one test the record keeps its values from build to
    // build, so a later case must reset what an earlier one changed.
    PlankDefTestPage page_;
};

TEST_F(NewPlank, FromTwoPointsInTheFloorPlan)
{
    // Level point 1, 2 or 3 puts the begin, middle or end at the level. At 30 degrees a run of 2
    // rises 2 * t30 = 1.1547, so with the end at level 1 the begin is at -0.1547; with the middle
    // there the ends are at 0.4226 and 1.5774. The ends in the table belong to the bottom line, so
    // an anchor at the top or at a side shifts them by the height or by half the section.
    const double w = 0.1, h = 0.05, t30 = std::tan(30 * kDeg);
    struct Row {
        const char* name;
        double tilt, rotation, level, reference, length;
        int anchor, levelPoint;
        Vector3D p1, p2;
        Vector3D begin, end, up;
    } rows[] = {
        {"flat, at the level; the clicks' heights do not count", 0, 0, 0.5, 0, 1, 8, 3,
         {0, 0, 7}, {3, 4, 9}, {0, 0, 0.5}, {3, 4, 0.5}, {0, 0, 1}},
        {"above a reference level of 3", 0, 0, 0.5, 3, 1, 8, 3,
         {0, 0, 0}, {2, 0, 0}, {0, 0, 3.5}, {2, 0, 3.5}, {0, 0, 1}},
        {"anchor 2: the top middle on the line", 0, 0, 0, 0, 1, 2, 3,
         {0, 0, 0}, {2, 0, 0}, {0, 0, -h}, {2, 0, -h}, {0, 0, 1}},
        {"anchor 4: the left middle on the line", 0, 0, 0, 0, 1, 4, 3,
         {0, 0, 0}, {2, 0, 0}, {0, -w / 2, -h / 2}, {2, -w / 2, -h / 2}, {0, 0, 1}},
        {"tilted, the end at the level", 30 * kDeg, 0, 1, 0, 1, 8, 3,
         {0, 0, 0}, {2, 0, 0}, {0, 0, 1 - 2 * t30}, {2, 0, 1}, {-std::sin(30 * kDeg), 0, std::cos(30 * kDeg)}},
        {"tilted, the middle at the level", 30 * kDeg, 0, 1, 0, 1, 8, 2,
         {0, 0, 0}, {2, 0, 0}, {0, 0, 1 - t30}, {2, 0, 1 + t30}, {-std::sin(30 * kDeg), 0, std::cos(30 * kDeg)}},
        {"turned a quarter about its length", 0, 90 * kDeg, 0, 0, 1, 8, 1,
         {0, 0, 0}, {0, 2, 0}, {0, 0, 0}, {0, 2, 0}, {-1, 0, 0}},
        {"a column of the length", 90 * kDeg, 0, 0.2, 0, 2.5, 8, 1,
         {1, 1, 0}, {1, 1, 2.5}, {1, 1, 0.2}, {1, 1, 2.7}, {-1, 0, 0}},
    };
    // Clicks, level and sizes grow together, so the expected ends grow by the same factor, while
    // the height direction is a unit vector and stays. A fixed length hidden in the calculation
    // would show at 0.01 or 100.
    for (double scale : {1.0, 0.01, 100.0}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(scale));
            AddEditSettings& rec = page_.record;
            rec.tilt = r.tilt;
            rec.rotation = r.rotation;
            rec.level = r.level * scale;
            // Only the column row depends on this: its clicks share one place in plan, so the
            // length of 2.5 from the record carries it from 0.2 up to 2.7. The other rows take
            // their length from the clicks and the tilt.
            rec.length = r.length * scale;
            rec.width = w * scale;
            rec.height = h * scale;
            rec.anchor = uint8_t(r.anchor);
            rec.levelPoint = uint8_t(r.levelPoint);
            page_.referenceLevel = r.reference * scale;
            CWoxOpEnv env;
            CWoxPlankHandlerPlank plank;
            ASSERT_TRUE(Build(env, plank, r.p1 * scale, r.p2 * scale));
            CWoxBottomLine3D line;
            plank.GetBottomLine3D(line, 0);
            ExpectNear(line.p0, r.begin * scale, 1e-9 * scale, "begin");
            ExpectNear(line.p1, r.end * scale, 1e-9 * scale, "end");
            ExpectNear(line.zDir, r.up, 1e-9, "height direction");
            EXPECT_NEAR(plank.GetWidth(), w * scale, 1e-12);
            EXPECT_NEAR(plank.GetHeight(), h * scale, 1e-12);
            double zzyzx = 0;
            EXPECT_TRUE(plank.GetParams().GetNum("zzyzx", zzyzx));
            // The stored parameter must agree with the length of the bottom line, also for tilted
            // planks, where it is longer than the distance in plan.
            EXPECT_NEAR(zzyzx, line.length, 1e-9 * scale);
        }
    }
}

// The clicks keep their heights only while the 3D model's database is current, whatever
// window shows; elsewhere the floor plan's rule (heights from the tilt, then the level) holds.
TEST_F(NewPlank, ClickHeightsFollowTheCurrentDatabase)
{
    page_.record.level = 0.5;
    struct Row {
        const char* name;
        int32_t window, database;
        Vector3D p1, p2;
        Vector3D begin, end, width;
    } rows[] = {
        {"3D window, 3D model", APIWind_3DModelID, APIWind_3DModelID, {0, 0, 1}, {3, 0, 2}, {0, 0, 1}, {3, 0, 2}, {0, 1, 0}},
        {"3D window, floor plan read", APIWind_3DModelID, APIWind_FloorPlanID, {0, 0, 1}, {3, 0, 2},
         {0, 0, 0.5}, {3, 0, 0.5}, {0, 1, 0}},
        {"floor plan window, 3D model read", APIWind_FloorPlanID, APIWind_3DModelID, {0, 0, 1}, {3, 0, 2},
         {0, 0, 1}, {3, 0, 2}, {0, 1, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Window and database are set separately so that they can disagree. With the floor plan
        // read in a 3D window, the click heights 1 and 2 are dropped and both ends land on the
        // level 0.5; with the model read in a floor plan window, they stay.
        hostapp::HostUi::Get().SetCurrentWindowType(r.window);
        hostapp::HostUi::Get().SetCurrentDatabaseType(r.database);
        CWoxOpEnv env;
        CWoxPlankHandlerPlank plank;
        ASSERT_TRUE(Build(env, plank, r.p1, r.p2));
        const CWoxBottomLine3D bl = ExpectEnds(plank, r.begin, r.end);
        ExpectNear(bl.yDir, r.width, 1e-9, "width direction");
    }
    hostapp::HostUi::Get().SetCurrentWindowType(APIWind_FloorPlanID);
}

// A column's "zzyzx" is its length, written only when it changes by 1e-5 or more.
TEST_F(NewPlank, ColumnLengthWrittenOnlyWhenChanged)
{
    struct Row {
        const char* name;
        double tilt, length, want;
    } rows[] = {
        {"a column, 5e-6 longer: kept", 90 * kDeg, 2.0 + 5e-6, 2.0},
        {"a column, 2e-5 longer: written", 90 * kDeg, 2.0 + 2e-5, 2.0 + 2e-5},
        {"a column upside down, shorter", -90 * kDeg, 1.5, 1.5},
        {"not a column: the length is the geometry's", 0, 3.0, 2.0},
    };
    // Each row starts from a standing plank of length 2.0, so a result of exactly 2.0 means the
    // length was not touched. The two clicks differ only in height, which is enough because a
    // column takes its length from the record.
    page_.record.tilt = 90 * kDeg;
    page_.record.length = 2.0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxOpEnv env;
        CWoxPlankHandlerPlank plank;
        ASSERT_TRUE(Build(env, plank, {0, 0, 0}, {0, 0, 2}));
        SetHeightAndColumnLength(plank, 0.2, r.tilt, r.length);
        double zzyzx = 0;
        ASSERT_TRUE(plank.GetParams().GetNum("zzyzx", zzyzx));
        // The comparison is exact, since a tolerance could hide the 5e-6 that must not be written.
        // In the last row 3.0 is passed with tilt 0 and ignored.
        EXPECT_EQ(zzyzx, r.want);
        // The height is written in every row, also when the length is left alone.
        EXPECT_NEAR(plank.GetHeight(), 0.2, 1e-12);
    }
}

// The rubber band of a record whose layer does not exist yet still draws the material's
// section; the clicks stay in the host, no plank comes of a cancel.
TEST_F(NewPlank, RubberBandWithoutTheLayer)
{
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                           "<woxbuilder><materials><material id='M' shape='plane' thickness='0.07' height='0.15'/>"
                           "</materials><settings/></woxbuilder>");
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    page_.record.plankType[0] = 'M';
    std::snprintf(page_.record.layerName, sizeof page_.record.layerName, "%s", "Not made yet");
    CWoxOpEnv env;
    PlankCreateContext context(&page_, &env);
    // Prepare refuses because the layer is missing, yet the same context must still serve the
    // input below.
    ASSERT_FALSE(context.Prepare(false));
    hostapp::QueuedClick first;
    first.point = {0, 0, 0};
    hostapp::QueueClick(first);
    // The second input carries a cursor move to (2, 0, 0) before it cancels, so the rubber band is
    // drawn once although no plank results.
    hostapp::QueuedClick second;
    second.cancel = true;
    second.moves = {{2, 0, 0}};
    hostapp::QueueClick(second);
    EXPECT_EQ(context.InputPlank(), nullptr);
    const auto& lines = hostapp::RubberLines();
    // Twelve lines are the edges of one box. The check is fatal because the loop below would pass
    // on an empty list. The plank runs along the x axis, so every corner lies 0.07 / 2 = 0.035 to
    // either side of y = 0.
    ASSERT_EQ(lines.size(), 12u);
    for (const API_RubberLineType& l : lines)
        for (const API_Coord3D& c : {l.c1, l.c2})
            EXPECT_NEAR(std::fabs(c.y), 0.035, 1e-9) << "half the material's width";
}

// What fails while the cursor moves is dropped: no line is drawn, the input goes on and the
// clicks still make the plank.
TEST_F(NewPlank, RubberBandFailuresDropped)
{
    CWoxOpEnv env;
    PlankCreateContext context(&page_, &env);
    ASSERT_TRUE(context.Prepare(false));
    // Set only after Prepare has succeeded, so the failure falls on the input that follows.
    page_.failSaving = true;
    hostapp::QueuedClick first;
    first.point = {0, 0, 0};
    hostapp::QueueClick(first);
    hostapp::QueuedClick second;
    second.point = {2, 0, 0};
    second.moves = {{1, 0, 0}};
    hostapp::QueueClick(second);
    CWoxPlankHandlerPlank* plank = context.InputPlank();
    ASSERT_NE(plank, nullptr);
    // The queued move to x = 1 would have drawn a band; the empty list shows that its failure was
    // dropped. The end checked below is at x = 2, from the second click and not from the move.
    EXPECT_TRUE(hostapp::RubberLines().empty());
    CWoxBottomLine3D bl;
    plank->GetBottomLine3D(bl, 0);
    ExpectNear(bl.p1, {2, 0, 0}, 1e-9, "end");
    // The plank from InputPlank sits in the environment's root container. It is taken out after
    // the last reading and before the environment goes out of scope.
    env.GetRootContainer().Remove(plank);
}

// The shortest distance accepted lies between 0.99e-4 and 1.5e-4 and is measured after the floor
// plan has dropped the heights, so a difference of 3 in height alone counts as zero.
TEST_F(NewPlank, PointsTooClose)
{
    CWoxOpEnv env;
    struct Row {
        const char* name;
        Vector3D p2;
        bool built;
    } rows[] = {
        {"the same point", {1, 1, 0}, false},
        {"0.5e-4 apart", {1 + 0.5e-4, 1, 0}, false},
        {"0.99e-4 apart", {1, 1 + 0.99e-4, 0}, false},
        {"1.5e-4 apart", {1 + 1.5e-4, 1, 0}, true},
        {"apart only in height, which the floor plan drops", {1, 1, 3}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxPlankHandlerPlank plank;
        EXPECT_EQ(Build(env, plank, {1, 1, 0}, r.p2), r.built);
    }
    // With a drawing plane the points are taken as clicked.
    const double plane[4] = {0, 0, 1, 0};
    WoxSettings().SetWorkPlane(plane);
    CWoxPlankHandlerPlank plank;
    // The minimum distance holds on a drawing plane too: 0.5e-4 is refused.
    EXPECT_FALSE(Build(env, plank, {1, 1, 0}, {1, 1 + 0.5e-4, 0}));
}

TEST_F(NewPlank, SectionWindowClicks)
{
    // The section window looks at the line y = 1 from its left: window x runs along -x.
    API_Element section{};
    API_SectionViewType s{};
    s.head.typeID = API_CutPlaneID;
    s.head.hasMemo = 1;
    SetElemRecord(section, s);
    const API_Coord line[] = {{0, 1}, {4, 1}};
    SectionViewPlane view;
    Vector3D x, y;
    ASSERT_EQ(view.InitFromSection(section, line, 2, x, y), NoError);
    page_.record.level = 5;  // a section window's clicks have their heights: no level applied
    // A line within 1 mm of upright, however long, takes its width across the window; one
    // that leans more takes it square to its run in plan.
    const Vector3D across = -PlaneNormal(view.plane);
    // The sideways run decides, not the angle: 0.5 mm over 0.02 is a slope of 0.025 and still
    // counts as upright, while 2 mm over 0.1 is only 0.02 but does not. Both directions of leaning
    // are tested so that a sign cannot tip the choice.
    struct Row {
        const char* name;
        Vector3D w1, w2;        // window clicks
        Vector3D begin, end;    // model
        Vector3D width;         // the plank's width direction
    } rows[] = {
        {"along the window", {1, 0.4, 0}, {3, 1.4, 0}, {-1, 1, 0.4}, {-3, 1, 1.4}, {0, -1, 0}},
        {"straight up the window", {2, 0, 0}, {2, 2, 0}, {-2, 1, 0}, {-2, 1, 2}, across},
        {"leaning 0.5 mm one way over 0.02", {2, 0, 0}, {2.0005, 0.02, 0}, {-2, 1, 0}, {-2.0005, 1, 0.02}, across},
        {"leaning 0.5 mm the other way", {2, 0, 0}, {1.9995, 0.02, 0}, {-2, 1, 0}, {-1.9995, 1, 0.02}, across},
        {"leaning 2 mm: square to its run", {2, 0, 0}, {2.002, 0.1, 0}, {-2, 1, 0}, {-2.002, 1, 0.1}, {0, -1, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // ToModel changes the points in place, so copies of the row's clicks are passed. Window
        // (1, 0.4) becomes (-1, 1, 0.4): x is mirrored, y is taken from the section line and the
        // window's y becomes the height.
        Vector3D p1 = r.w1, p2 = r.w2;
        ASSERT_TRUE(view.ToModel(p1) && view.ToModel(p2));
        CWoxOpEnv env;
        CWoxPlankHandlerPlank plank;
        ASSERT_TRUE(Build(env, plank, p1, p2, view));
        const CWoxBottomLine3D bl = ExpectEnds(plank, r.begin, r.end);
        ExpectNear(bl.yDir, r.width, 1e-9, "width direction");
    }
}

TEST_F(NewPlank, OnADrawingPlane)
{
    const double s = std::sin(30 * kDeg), c = std::cos(30 * kDeg);
    // The unit normal of a plane that rises 30 degrees towards +x. It is also the expected height
    // direction of a plank lying on that plane with tilt 0.
    const Vector3D n(-s, 0, c);
    struct Row {
        const char* name;
        double d, level, tilt;
        Vector3D p1, p2;
        Vector3D begin, end, up;
    } rows[] = {
        {"lifted onto the plane raised by the level", 0, 0.1, 0,
         {0, 0, 5}, {2, 0, -1}, {0, 0, 0.1 / c}, {2, 0, (0.1 + 2 * s) / c}, n},
        {"across the slope", -1, 0, 0,
         {1, 0, 0}, {1, 3, 0}, {1, 0, (1 + s) / c}, {1, 3, (1 + s) / c}, n},
    };
    // The level is measured along the normal, not straight up: raising the plane by 0.1 lifts the
    // point at x = 0 by 0.1 / c = 0.1155. Click heights such as 5 and -1 do not count; each point
    // moves vertically until it meets the plane.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const double plane[4] = {n.x, n.y, n.z, r.d};
        WoxSettings().SetWorkPlane(plane);
        page_.record.level = r.level;
        page_.record.tilt = r.tilt;
        CWoxOpEnv env;
        CWoxPlankHandlerPlank plank;
        ASSERT_TRUE(Build(env, plank, r.p1, r.p2));
        const CWoxBottomLine3D bl = ExpectEnds(plank, r.begin, r.end);
        ExpectNear(bl.zDir, r.up, 1e-9, "height direction");
    }
    // Tilt 90 on a plane is no column: the plank stands along the plane's normal.
    const double plane[4] = {n.x, n.y, n.z, 0};
    WoxSettings().SetWorkPlane(plane);
    page_.record.level = 0;
    page_.record.tilt = 90 * kDeg;
    // This context only answers the column question, so it gets no environment.
    PlankCreateContext context(&page_, nullptr);
    EXPECT_FALSE(context.IsColumn());
    CWoxOpEnv env;
    CWoxPlankHandlerPlank plank;
    ASSERT_TRUE(Build(env, plank, {0, 0, 0}, {2, 0, 0}));
    CWoxBottomLine3D bl;
    plank.GetBottomLine3D(bl, 0);
    // The end: where the vertical through the second click meets the plane through the
    // first that stands square to the slope (-c x - s z = 0).
    ExpectNear(bl.p0, {0, 0, 0}, 1e-9, "begin on the plane");
    ExpectNear(bl.p1, {2, 0, -2 * c / s}, 1e-9, "end");
    // The absolute value is needed because the plank runs against the normal here: from the origin
    // to (2, 0, -3.464) the direction is (0.5, 0, -0.866), which is -n.
    EXPECT_NEAR(std::fabs(bl.xDir.Dot(n)), 1.0, 1e-9) << "length along the normal's line";
}

TEST_F(NewPlank, AnchorLevelValue)
{
    // A flat plank 0.1 x 0.05 from (0, 0, 0.5) to (2, 0, 0.5), and one rising to (2, 0, 1.5).
    page_.record.level = 0.5;
    // With the level at the begin both planks start at 0.5, and the tilt atan(0.5) set further
    // down raises the second by 1 over its run of 2. The flat plank is already built by then and
    // keeps its shape.
    page_.record.levelPoint = 1;
    CWoxOpEnv env;
    CWoxPlankHandlerPlank flat, rising;
    ASSERT_TRUE(Build(env, flat, {0, 0, 0}, {2, 0, 0}));
    page_.record.tilt = std::atan(0.5);
    ASSERT_TRUE(Build(env, rising, {0, 0, 0}, {2, 0, 0}));
    const PlaneEq ground{0, 0, 1, 0}, at1{0, 0, 1, -1};
    struct Row {
        const char* name;
        CWoxPlankHandlerPlank* plank;
        PlaneEq plane;
        int anchor, levelPoint;
        double target, want;
    } rows[] = {
        {"the base point's height negated", &flat, ground, 8, 1, 0, -0.5},
        {"the top: the height added", &flat, ground, 2, 1, 0, -0.55},
        {"a wanted level: the move to it", &flat, ground, 8, 1, 2, 1.5},
        {"another plane", &flat, at1, 8, 3, 0, 0.5},
        {"a rising plank at its begin", &rising, ground, 8, 1, 0, -0.5},
        {"at its middle", &rising, ground, 8, 2, 0, -1.0},
        {"at its end", &rising, ground, 8, 3, 0, -1.5},
    };
    // The value is the target minus the anchor point's distance from the plane. The flat plank's
    // top lies at 0.5 + 0.05, giving -0.55; a target of 2 gives 2 - 0.5 = 1.5; measured from z = 1
    // the base is at -0.5, giving 0.5. On the rising plank the level point chooses the height 0.5,
    // 1.0 or 1.5.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(AnchorLevelValue(*r.plank, r.plane, r.anchor, r.levelPoint, r.target), r.want, 1e-9);
    }
}

TEST_F(NewPlank, AnglesRelativeToTheLevelPlane)
{
    CWoxOpEnv env;
    struct Row {
        const char* name;
        double tilt, rotation;
        Vector3D p1, p2;
    } rows[] = {
        {"flat", 0, 0, {0, 0, 0}, {3, 0, 0}},
        {"rising, turned", 25 * kDeg, 10 * kDeg, {1, 1, 0}, {1, 4, 0}},
        {"falling, turned back", -40 * kDeg, -70 * kDeg, {0, 0, 0}, {-2, 2, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        page_.record.tilt = r.tilt;
        page_.record.rotation = r.rotation;
        CWoxPlankHandlerPlank plank;
        ASSERT_TRUE(Build(env, plank, r.p1, r.p2));
        double tilt = 0, rotation = 0;
        // The last argument chooses between reading (false) and writing (true). The angles read
        // back must equal those the plank was built with, signs included.
        ASSERT_TRUE(PlankAngles(plank, &tilt, &rotation, false));
        EXPECT_NEAR(tilt, r.tilt, 1e-9);
        EXPECT_NEAR(rotation, r.rotation, 1e-9);
        // Writing one keeps the other, the begin and the length.
        CWoxBottomLine3D before;
        plank.GetBottomLine3D(before, 0);
        double newTilt = 12 * kDeg;
        // A null pointer leaves that angle alone: in the second row the tilt goes from 25 to 12
        // degrees and the rotation must still read 10.
        ASSERT_TRUE(PlankAngles(plank, &newTilt, nullptr, true));
        ASSERT_TRUE(PlankAngles(plank, &tilt, &rotation, false));
        EXPECT_NEAR(tilt, newTilt, 1e-9);
        EXPECT_NEAR(rotation, r.rotation, 1e-9);
        CWoxBottomLine3D after;
        plank.GetBottomLine3D(after, 0);
        ExpectNear(after.p0, before.p0, 1e-9, "begin kept");
        EXPECT_NEAR(after.length, before.length, 1e-9);
    }
    // A plank standing square to the level plane: the x axis is the reference.
    page_.record.tilt = 90 * kDeg;
    // The loop leaves -70 degrees in the record, so the rotation is reset before the column is
    // built.
    page_.record.rotation = 0;
    page_.record.length = 2;
    CWoxPlankHandlerPlank column;
    ASSERT_TRUE(Build(env, column, {0, 0, 0}, {0, 0, 2}));
    double tilt = 0, rotation = 0;
    ASSERT_TRUE(PlankAngles(column, &tilt, &rotation, false));
    EXPECT_NEAR(tilt, 90 * kDeg, 1e-9);
    double turned = 30 * kDeg;
    // Rotation turns the plank about its own length, so the tilt stays at 90 degrees and the
    // length direction still points straight up.
    ASSERT_TRUE(PlankAngles(column, nullptr, &turned, true));
    ASSERT_TRUE(PlankAngles(column, &tilt, &rotation, false));
    EXPECT_NEAR(tilt, 90 * kDeg, 1e-9);
    EXPECT_NEAR(rotation, 30 * kDeg, 1e-9);
    CWoxBottomLine3D bl;
    column.GetBottomLine3D(bl, 0);
    ExpectNear(bl.xDir, {0, 0, 1}, 1e-9, "still standing");
    // Relative to a drawing plane of 30 degrees: a plank made on it reads tilt 0.
    const double plane[4] = {-0.5, 0, std::sqrt(0.75), 0};
    WoxSettings().SetWorkPlane(plane);
    page_.record.tilt = 0;
    CWoxPlankHandlerPlank onPlane;
    ASSERT_TRUE(Build(env, onPlane, {0, 0, 0}, {2, 0, 0}));
    ASSERT_TRUE(PlankAngles(onPlane, &tilt, &rotation, false));
    // In the world this plank rises 30 degrees, so a zero here shows that the angles are measured
    // from the drawing plane and not from the horizontal.
    EXPECT_NEAR(tilt, 0, 1e-9);
    EXPECT_NEAR(rotation, 0, 1e-9);
}

TEST_F(NewPlank, PickAndResetThePlane)
{
    // Nothing selected: the user is told and the plane stays as it was.
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets", "ok");
    // The result is true although no plane was set: the call was handled by the message, unlike
    // the one below, which returns false because nothing was done.
    EXPECT_TRUE(PickPlane(page_, 0));
    EXPECT_FALSE(WoxSettings().WorkPlaneOn());
    // Click in 3D outside the 3D window: nothing done.
    EXPECT_FALSE(PickPlane(page_, 7));
    EXPECT_FALSE(WoxSettings().WorkPlaneOn());
    const double plane[4] = {0, 0, 1, -2};
    // The plane is set directly, so that the reset has something to clear.
    WoxSettings().SetWorkPlane(plane);
    ResetPlane(page_);
    EXPECT_FALSE(WoxSettings().WorkPlaneOn());
    // The count covers the whole test, so the reset updated the page once and neither of the
    // earlier calls did.
    EXPECT_EQ(page_.updates, 1);
}

}  // namespace
