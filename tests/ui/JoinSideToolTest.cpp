// The adjust page's stored record: read safely over its defaults whatever the configuration
// holds, shown as the page shows it, and written byte for byte with its text cut to its field.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "HostApp.h"
#include "HostEdits.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "TestScenario.h"
#include "UiTestSupport.h"
#include "shell/AddOnExports.h"
#include "shell/DataBlockStore.h"
#include "ui/base/ToolPalette.h"
#include "ui/plank/JoinSideTool.h"

namespace {

using Page = CWoxJoinSideTool;

class JoinSideToolTest : public uitest::UiFixture {
protected:
    // The plank palette on the adjust page, made anew (reading the stored record).
    static Page& OpenPage() { return OpenPlankPage<Page>(5, 4); }
    // Another page in its place: the adjust page writes its record as it goes.
    static void LeavePage() { dynamic_cast<CWoxToolPalette*>(GetOpenPalette(1))->SwitchPage(4); }
    static hostdg::ItemInfo Item(Page& page, short id)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(page, id, info));
        return info;
    }
    static void Store(const std::string& bytes, int32_t version = 0)
    {
        WoxSettings().WritePref(AdjustSettings::kTag, int32_t(bytes.size()), version, bytes.data(), 1);
    }
    static std::string Stored()
    {
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().ReadPref(AdjustSettings::kTag, &header, 1);
        return data != nullptr ? std::string(data, size_t(header->size)) : std::string();
    }
};

// The fields of a record, laid out at the offsets the configuration file holds them.
struct Fields {
    double gap = 0.0;
    int32_t cut = 0, endShape = 0;
    uint8_t adjust = 1, mark = 0, along = 0;
    int32_t lines = 0, surface = 0;
    std::string text;
    int32_t posX = 1, posY = 1;
    double fontSize = 0.0;
};

std::string Bytes(const Fields& f)
{
    std::string r(112, '\0');
    auto put = [&r](size_t at, const void* value, size_t size) { std::memcpy(&r[at], value, size); };
    put(0, &f.gap, 8);
    put(8, &f.cut, 4);
    put(12, &f.endShape, 4);
    r[16] = char(f.adjust);
    r[17] = char(f.mark);
    r[18] = char(f.along);
    put(24, &f.lines, 4);
    put(28, &f.surface, 4);
    r.replace(32, f.text.size(), f.text);
    put(96, &f.posX, 4);
    put(100, &f.posY, 4);
    put(104, &f.fontSize, 8);
    return r;
}

// Whatever the configuration holds, the page shows values it can show.
TEST_F(JoinSideToolTest, StoredRecordsAreReadSafely)
{
    Fields full;
    full.gap = 0.02;
    full.cut = 3;
    full.endShape = 4;
    full.adjust = 0;
    full.mark = 1;
    full.along = 1;
    full.lines = 1;
    full.surface = 2;
    full.text = "Nr <ID>";
    full.posX = 2;
    full.posY = 0;
    full.fontSize = 2.5;
    Fields shape0, shape1, outside;
    shape1.endShape = 1;
    outside.lines = 2;
    outside.surface = 5;
    outside.posX = -1;
    Fields notFinite = full;
    notFinite.gap = std::nan("");
    notFinite.fontSize = -HUGE_VAL;
    Fields unterminated;
    const std::string stored = Bytes(unterminated).replace(32, 64, std::string(64, 'x'));
    const struct {
        const char* name;
        bool stored;
        std::string bytes;
        int32_t version;
        // what the page shows: adjust, gap, cut, end shape, mark, along, lines, surface,
        // text, pos x, pos y, font size (popups from 1)
        bool adjust;
        double gap;
        int cut, endShape;
        bool mark, along;
        int lines, surface;
        std::string text;
        int posX, posY;
        double fontSize;
    } rows[] = {
        {"nothing stored: the defaults", false, "", 0, true, 0, 1, 3, false, false, 1, 1, "", 2, 2, 0},
        {"a whole record", true, Bytes(full), 0, false, 0.02, 4, 5, true, true, 2, 3, "Nr <ID>", 3, 1, 2.5},
        {"end shape 0 shows as 2", true, Bytes(shape0), 0, true, 0, 1, 3, false, false, 1, 1, "", 2, 2, 0},
        {"end shape 1 shows as 2", true, Bytes(shape1), 0, true, 0, 1, 3, false, false, 1, 1, "", 2, 2, 0},
        {"values outside their popups show the first entry", true, Bytes(outside), 0, true, 0, 1, 3, false, false, 1, 1,
         "", 1, 2, 0},
        {"a short record over the defaults", true, Bytes(full).substr(0, 17), 0, false, 0.02, 4, 5, false, false, 1, 1,
         "", 2, 2, 0},
        {"a text without its terminator ends in its field", true, stored, 0, true, 0, 1, 3, false, false, 1, 1,
         std::string(63, 'x'), 2, 2, 0},
        {"a gap and a font size that are not numbers: their defaults", true, Bytes(notFinite), 0, false, 0, 4, 5, true,
         true, 2, 3, "Nr <ID>", 3, 1, 0},
        {"another version: the defaults", true, Bytes(full), 1, true, 0, 1, 3, false, false, 1, 1, "", 2, 2, 0},
        // The reals, each about 2.26e6, are held by their edits' limits.
        {"every byte damaged", true, std::string(112, 'A'), 0, true, 9999, 1, 1, true, true, 1, 1, std::string(63, 'A'),
         1, 1, 100},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The page of the row before writes its own record as it goes.
        if (GetOpenPalette(1) != nullptr)
            LeavePage();
        if (r.stored)
            Store(r.bytes, r.version);
        Page& page = OpenPage();
        EXPECT_EQ(Item(page, Page::kAdjust).value != 0, r.adjust);
        EXPECT_EQ(Item(page, Page::kCut).value, r.cut);
        EXPECT_EQ(Item(page, Page::kEndShape).value, r.endShape);
        EXPECT_EQ(Item(page, Page::kMark).value != 0, r.mark);
        EXPECT_EQ(Item(page, Page::kTextAlongLine).value != 0, r.along);
        EXPECT_EQ(Item(page, Page::kLines).value, r.lines);
        EXPECT_EQ(Item(page, Page::kSurface).value, r.surface);
        EXPECT_EQ(Item(page, Page::kText).text, r.text);
        EXPECT_EQ(Item(page, Page::kPosX).value, r.posX);
        EXPECT_EQ(Item(page, Page::kPosY).value, r.posY);
        EXPECT_EQ(Item(page, Page::kGap).value, r.gap);
        EXPECT_EQ(Item(page, Page::kFontSize).value, r.fontSize);
        AdjustSettings read;
        if (read.Read()) {
            EXPECT_LT(std::strlen(read.text), sizeof read.text);
        }
    }
}

// The page writes its record as it goes, byte for byte: the choices counted from 0, the
// end shape as chosen for this session, and the text cut to its field with its terminator.
TEST_F(JoinSideToolTest, RecordIsWrittenByteForByteWithItsTextCut)
{
    Page& page = OpenPage();
    ASSERT_EQ(hostdg::SetItemValue(page, Page::kGap, 0.015), "");
    ASSERT_EQ(hostdg::SetItemValue(page, Page::kCut, 4), "");
    ASSERT_EQ(hostdg::SetItemValue(page, Page::kEndShape, 1), "");
    ASSERT_EQ(hostdg::PressItem(page, Page::kMark), "");
    ASSERT_EQ(hostdg::PressItem(page, Page::kTextAlongLine), "");
    ASSERT_EQ(hostdg::SetItemValue(page, Page::kLines, 2), "");
    ASSERT_EQ(hostdg::SetItemValue(page, Page::kSurface, 5), "");
    ASSERT_EQ(hostdg::SetItemText(page, Page::kText, std::string(70, 'y') + "<L>"), "");
    ASSERT_EQ(hostdg::SetItemValue(page, Page::kPosX, 3), "");
    ASSERT_EQ(hostdg::SetItemValue(page, Page::kPosY, 1), "");
    ASSERT_EQ(hostdg::SetItemValue(page, Page::kFontSize, 3.5), "");
    ASSERT_EQ(hostdg::PressItem(page, Page::kAdjust), "");
    LeavePage();
    Fields f;
    f.gap = 0.015;
    f.cut = 3;
    f.endShape = 0;
    f.adjust = 0;
    f.mark = 1;
    f.along = 1;
    f.lines = 1;
    f.surface = 4;
    f.text = std::string(63, 'y');
    f.posX = 2;
    f.posY = 0;
    f.fontSize = 3.5;
    EXPECT_EQ(Stored(), Bytes(f));
    // The end shape chosen for the session is kept, but the next page starts from 2.
    Page& again = OpenPage();
    EXPECT_EQ(Item(again, Page::kEndShape).value, 3);
    EXPECT_EQ(Item(again, Page::kText).text, std::string(63, 'y'));
}

// The adjusting items follow "Adjust to operators", the marking items "Mark operators".
TEST_F(JoinSideToolTest, GroupsFollowTheirCheckBoxes)
{
    Page& page = OpenPage();
    const short adjusting[] = {12, 13, 14, 15, 28, 29};
    const short marking[] = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 32, 33};
    const struct {
        bool adjust, mark;
    } rows[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "adjust " << r.adjust << ", mark " << r.mark);
        if ((Item(page, Page::kAdjust).value != 0) != r.adjust) {
            ASSERT_EQ(hostdg::PressItem(page, Page::kAdjust), "");
        }
        if ((Item(page, Page::kMark).value != 0) != r.mark) {
            ASSERT_EQ(hostdg::PressItem(page, Page::kMark), "");
        }
        for (short id : adjusting)
            EXPECT_EQ(Item(page, id).enabled, r.adjust) << "item " << id;
        for (short id : marking)
            EXPECT_EQ(Item(page, id).enabled, r.mark) << "item " << id;
    }
}

// The reference point of a run is the host's user origin; a host that cannot tell it stops
// the run with a message naming what was missing, and the targets stay as they were.
TEST_F(JoinSideToolTest, WithoutTheUserOriginNothingIsAdjusted)
{
    ASSERT_GT(woxtest::LoadDataLibrary(), 0);
    WoxSettings().UpdateLibraryKinds();
    woxtest::TestScenario scenario(outDir_, dataDir_, configDir_);
    const API_Guid op = scenario.Guid("wox.place_object('Woxbuilder Plank', {pos = {0, 0}, params = {iEndX = 6}})");
    const API_Guid target = scenario.Guid(
        "wox.place_object('Woxbuilder Plank', {pos = {1, -0.02}, angle = math.pi / 2, params = {iEndX = 3}})");
    Page& page = OpenPage();
    hostapp::HostEdits::Get().Select({op}, true);
    page.OnCommand(Page::kGetOperators);
    hostapp::HostEdits::Get().ClearSelection();
    hostapp::HostEdits::Get().Select({target}, true);
    const API_Element before = woxtest::PieceFixture::Fetch(target);
    ASSERT_TRUE(hostapp::Application::Get().ClearSlot("ACAPI_Database"));
    SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
    hostapp::QueueMessageBoxAnswer(IDOK, "CWoxJoinSideTool::AdjustPlanksCommand: the user origin", "no user origin");
    page.OnCommand(Page::kDo);
    const API_Element after = woxtest::PieceFixture::Fetch(target);
    EXPECT_EQ(after.header.modiStamp, before.header.modiStamp) << "the target is unchanged";
    EXPECT_EQ(Item(page, Page::kResult).text, "");
}

}  // namespace
