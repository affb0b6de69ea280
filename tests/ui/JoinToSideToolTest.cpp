// The "Join to side" page's joint settings record "TBSI": read safely whatever the
// configuration holds, and written with the page's own fields only, every other byte kept
// from the stored record (or, with none, the joint parameters' defaults); the items the
// record shows; the shoe catalogue; what a run changes of the parameters; and a record that
// asks for maintained joints gives them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "HostApp.h"
#include "HostEdits.h"
#include "PlankObjects.h"
#include "TestScenario.h"
#include "UiTestSupport.h"
#include "machining/JoinTo.h"
#include "shell/BlocksXml.h"
#include "shell/AddOnExports.h"
#include "shell/DataBlockStore.h"
#include "ui/base/ToolPalette.h"
#include "ui/machining/JointRecord.h"
#include "ui/plank/JoinToSideTool.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::kPi;
using ToSidePage = CWoxJoinToSideTool;

const char* const kCatalogue =
    "<woxbuilder><materials/><settings><balkhiddenjoints>"
    "<shoe id='S100' name='Shoe 100'/>"
    "<shoe id='nameless'/>"
    "<shoe id='ABCDEFGHIJKLMNOPQRSTUVW' name='Twenty-three'/>"
    "<shoe id='ABCDEFGHIJKLMNOPQRSTUVWXYZ0123' name='Thirty'/>"
    "</balkhiddenjoints></settings></woxbuilder>";

class JoinToSideToolTest : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        UseSettings(kCatalogue);
        WoxSettings().WritePref(kJoinToSideRecordTag, 0, 0, nullptr, 0);
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    }
    void TearDown() override
    {
        scenario_.reset();
        UiFixture::TearDown();
    }
    void UseSettings(const char* xml)
    {
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", xml);
        WoxSettings().BlocksXml().Load(false, nullptr);
    }
    // The plank palette on this page, made anew (reading the stored record).
    ToSidePage& OpenPage()
    {
        if (GetOpenPalette(1) == nullptr) {
            EXPECT_TRUE(PaletteToggle(1, true));
        }
        auto* palette = dynamic_cast<CWoxToolPalette*>(GetOpenPalette(1));
        palette->SwitchPage(4);
        palette->SwitchPage(6);
        return *dynamic_cast<ToSidePage*>(palette->CurrentPage());
    }
    static hostdg::ItemInfo Item(ToSidePage& page, short id)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(page, id, info));
        return info;
    }
    static void Store(const std::string& bytes, int32_t version = 0)
    {
        WoxSettings().WritePref(kJoinToSideRecordTag, int32_t(bytes.size()), version, bytes.data(), 1);
    }
    static std::string Stored()
    {
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().ReadPref(kJoinToSideRecordTag, &header, 1);
        return data != nullptr ? std::string(data, size_t(header->size)) : std::string();
    }

    std::unique_ptr<woxtest::TestScenario> scenario_;
};

std::string SettingsBytes(const CWoxJointSettings& s) { return std::string(reinterpret_cast<const char*>(&s), sizeof s); }

CWoxJointSettings FromBytes(const std::string& bytes)
{
    CWoxJointSettings s;
    std::memcpy(static_cast<void*>(&s), bytes.data(), std::min(bytes.size(), sizeof s));
    return s;
}

// A stored record with every byte set (so that a byte the page must keep shows), its fields
// readable: the given type, an angle, a terminated shoe id.
CWoxJointSettings Patterned(int32_t kind)
{
    CWoxJointSettings s;
    auto* b = reinterpret_cast<unsigned char*>(&s);
    for (size_t i = 0; i < sizeof s; ++i)
        b[i] = static_cast<unsigned char>(0x31 + i % 61);
    s.kind = kind;
    s.len = 0.07;
    s.bordertop = 0.02;
    s.borderbot = 0.03;
    s.borderside = 0.011;
    s.bottomwidth = 0.066;
    s.roundingr = 0.015;
    s.endgap = 0.002;
    s.sidegap = 0.0015;
    s.topgap = 0.0025;
    s.angle = kPi / 4;
    s.usematerial = 0;
    SetJointShoeId(s, "S100");
    return s;
}

// The byte ranges the page writes: the type, the reference point, the lengths and gaps to
// the broadening angle, its two flags, the shoe id, and the one edit's field of the type.
bool PageWrites(size_t at, int32_t kind)
{
    const bool width = kind == 2 || kind == 4;
    return at < 4 || (at >= 24 && at < 72) || (at >= 80 && at < 122) || (at >= 128 && at < 152) ||
           (!width && at >= 72 && at < 80) || (width && at >= 184 && at < 192);
}

// Every byte the page does not write keeps what the stored record held; the page's fields
// come from the items (a type's one edit into its own field), the reference point from the
// host's user origin.
TEST_F(JoinToSideToolTest, RecordKeepsEveryByteThePageDoesNotWrite)
{
    scenario_->Run("wox.set_user_origin{1.5, -2, 0.25}");
    for (const int32_t kind : {1, 2, 3, 4}) {
        SCOPED_TRACE(kind);
        const CWoxJointSettings stored = Patterned(kind);
        Store(SettingsBytes(stored));
        ToSidePage& page = OpenPage();
        page.SaveSettings(nullptr);
        const std::string written = Stored();
        ASSERT_EQ(written.size(), 264u);
        const std::string before = SettingsBytes(stored);
        for (size_t at = 0; at < written.size(); ++at)
            if (!PageWrites(at, kind)) {
                EXPECT_EQ(written[at], before[at]) << "byte " << at;
            }
        const CWoxJointSettings w = FromBytes(written);
        EXPECT_EQ(w.kind, kind);
        EXPECT_EQ(w.keeppoint[0], 1.5);
        EXPECT_EQ(w.keeppoint[1], -2.0);
        EXPECT_EQ(w.keeppoint[2], 0.25);
        EXPECT_NEAR(w.len, 0.07, 1e-12);
        EXPECT_NEAR(w.bordertop, 0.02, 1e-12);
        EXPECT_NEAR(w.borderbot, 0.03, 1e-12);
        EXPECT_NEAR(kind == 2 || kind == 4 ? w.bottomwidth : w.borderside, kind == 2 || kind == 4 ? 0.066 : 0.011,
                    1e-12);
        EXPECT_NEAR(w.roundingr, 0.015, 1e-12);
        EXPECT_NEAR(w.angle, kPi / 4, 1e-12);
        EXPECT_EQ(w.recordFlag, 1);
        EXPECT_EQ(w.usematerial, 0);
        EXPECT_STREQ(w.shoeId, "S100");
    }
}

// With nothing stored the bytes the page does not write are the joint parameters' defaults:
// all zero but the extend max length, 50.
TEST_F(JoinToSideToolTest, RecordDefaultsWithNothingStored)
{
    ToSidePage& page = OpenPage();
    ASSERT_EQ(hostdg::SetItemValue(page, ToSidePage::kType, 2), "");
    const CWoxJointSettings w = FromBytes(Stored());
    EXPECT_EQ(w.kind, 2);
    EXPECT_EQ(w.extendmaxlen, 50.0);
    CWoxJointSettings defaults;
    const std::string d = SettingsBytes(defaults), written = SettingsBytes(w);
    for (size_t at = 0; at < written.size(); ++at)
        if (!PageWrites(at, 2)) {
            EXPECT_EQ(written[at], d[at]) << "byte " << at;
        }
    EXPECT_STREQ(w.shoeId, "S100") << "the first shoe of the catalogue";
}

// The items a stored record shows: the type (one outside 1..4 as the first), the one edit from
// the type's field, the angle in degrees.
TEST_F(JoinToSideToolTest, ItemsShowTheStoredRecord)
{
    const struct {
        int32_t kind;
        int popup;
        double edit18;
        const char* text17;
    } rows[] = {
        {1, 1, 0.011, "Border sides:"}, {2, 2, 0.066, "Dovetail width:"}, {4, 4, 0.066, "Dovetail width:"},
        {7, 1, 0.011, "Border sides:"}, {0, 1, 0.011, "Border sides:"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        Store(SettingsBytes(Patterned(r.kind)));
        ToSidePage& page = OpenPage();
        EXPECT_EQ(Item(page, ToSidePage::kType).value, r.popup);
        EXPECT_NEAR(Item(page, ToSidePage::kBorderSides).value, r.edit18, 1e-12);
        EXPECT_EQ(Item(page, ToSidePage::kBorderSidesText).text, r.text17);
        EXPECT_NEAR(Item(page, ToSidePage::kAngle).value, kPi / 4, 1e-12);
        EXPECT_NE(hostdg::PanelText(page).find("45 deg"), std::string::npos) << "shown in degrees";
        EXPECT_NEAR(Item(page, ToSidePage::kTenonLength).value, 0.07, 1e-12);
    }
}

// Whatever the configuration holds, the page reads it safely: a short block fills only its
// own length, a block of another version is not this page's, and a shoe id without its
// terminator ends in its field (and is written back so).
TEST_F(JoinToSideToolTest, DamagedRecordsAreReadSafely)
{
    CWoxJointSettings unterminated = Patterned(3);
    std::memset(unterminated.shoeId, 'Q', sizeof unterminated.shoeId);
    const std::string shortBlock = SettingsBytes(Patterned(2)).substr(0, 60);  // up to inside border top
    const struct {
        const char* name;
        std::string bytes;
        int32_t version;
        int type;
        double length;
        double extend;  // what the record written next holds
    } rows[] = {
        {"an unterminated shoe id", SettingsBytes(unterminated), 0, 3, 0.07, FromBytes(SettingsBytes(unterminated)).extendmaxlen},
        {"a short block", shortBlock, 0, 2, 0.07, FromBytes(shortBlock).extendmaxlen},
        {"a block of four bytes", std::string("\x02\0\0\0", 4), 0, 2, 0.0, 50.0},
        {"another version", SettingsBytes(Patterned(2)), 1, 1, 0.0, 50.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        WoxSettings().WritePref(kJoinToSideRecordTag, 0, 0, nullptr, 0);
        Store(r.bytes, r.version);
        UseSettings("<woxbuilder><materials/></woxbuilder>");  // no catalogue: the id is kept
        ToSidePage& page = OpenPage();
        EXPECT_EQ(Item(page, ToSidePage::kType).value, r.type);
        EXPECT_NEAR(Item(page, ToSidePage::kTenonLength).value, r.length, 1e-12);
        page.SaveSettings(nullptr);
        const CWoxJointSettings w = FromBytes(Stored());
        EXPECT_EQ(w.shoeId[sizeof w.shoeId - 1], '\0');
        EXPECT_EQ(w.extendmaxlen, r.extend);
        if (r.version == 0 && r.bytes.size() == 264) {
            EXPECT_EQ(std::string(w.shoeId), std::string(23, 'Q'));
        }
    }
}

// The catalogue: shoes with an id and a name, in file order; the stored id chosen exactly (in
// another case it is not); ids are cut to 23 characters when written; without a catalogue
// the popup says so and the stored id stays.
TEST_F(JoinToSideToolTest, ShoeCatalogue)
{
    const struct {
        const char* name;
        const char* storedId;
        int chosen;      // popup entry once the page is made
        int choose;      // entry then chosen by the user (0 none)
        const char* written;
    } rows[] = {
        {"the stored id", "Twenty", 1, 0, "S100"},
        {"an exact match", "ABCDEFGHIJKLMNOPQRSTUVW", 2, 0, "ABCDEFGHIJKLMNOPQRSTUVW"},
        {"another case", "s100", 1, 0, "S100"},
        {"a long id cut", "S100", 1, 3, "ABCDEFGHIJKLMNOPQRSTUVW"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxJointSettings s = Patterned(3);
        SetJointShoeId(s, r.storedId);
        Store(SettingsBytes(s));
        ToSidePage& page = OpenPage();
        EXPECT_EQ(Item(page, ToSidePage::kShoe).value, r.chosen);
        const std::string text = hostdg::PanelText(page);
        EXPECT_NE(text.find("\"Shoe 100\""), std::string::npos);
        EXPECT_EQ(text.find("nameless"), std::string::npos) << "a shoe without a name is no entry";
        if (r.choose != 0) {
            ASSERT_EQ(hostdg::SetItemValue(page, ToSidePage::kShoe, r.choose), "");
        }
        page.SaveSettings(nullptr);
        EXPECT_STREQ(FromBytes(Stored()).shoeId, r.written);
    }
    UseSettings("<woxbuilder><materials/></woxbuilder>");
    CWoxJointSettings s = Patterned(3);
    SetJointShoeId(s, "KEPT");
    Store(SettingsBytes(s));
    ToSidePage& page = OpenPage();
    EXPECT_EQ(Item(page, ToSidePage::kShoe).count, 1);
    EXPECT_NE(hostdg::PanelText(page).find("WoxbuilderBlocks.xml missing"), std::string::npos);
    page.SaveSettings(nullptr);
    EXPECT_STREQ(FromBytes(Stored()).shoeId, "KEPT");
}

// The record is written at every change of the type, of "Use material specific defaults"
// and of the selection; an edit, a change of the shoe popup or the page's going writes
// nothing by itself.
TEST_F(JoinToSideToolTest, RecordIsWrittenAtTypeCheckBoxAndSelectionChanges)
{
    ASSERT_GT(woxtest::LoadDataLibrary(), 0);
    WoxSettings().UpdateLibraryKinds();
    const API_Guid plank = scenario_->Guid("wox.place_object('Woxbuilder Plank', {pos = {0, 0}})");
    ToSidePage& page = OpenPage();
    auto* palette = dynamic_cast<CWoxToolPalette*>(GetOpenPalette(1));
    const struct {
        const char* name;
        std::function<void()> change;
        bool written;
        uint8_t useMaterial;  // byte 121 of what is written
    } rows[] = {
        {"an edit", [&] { ASSERT_EQ(hostdg::SetItemValue(page, ToSidePage::kTenonLength, 0.09), ""); }, false, 0},
        {"the type", [&] { ASSERT_EQ(hostdg::SetItemValue(page, ToSidePage::kType, 3), ""); }, true, 0},
        {"the shoe popup", [&] { ASSERT_EQ(hostdg::SetItemValue(page, ToSidePage::kShoe, 2), ""); }, false, 0},
        {"the type back", [&] { ASSERT_EQ(hostdg::SetItemValue(page, ToSidePage::kType, 1), ""); }, true, 0},
        {"material defaults on", [&] { ASSERT_EQ(hostdg::PressItem(page, ToSidePage::kUseMaterial), ""); }, true, 1},
        // As the add-on's notification dispatcher tells the page.
        {"the selection",
         [&] {
             hostapp::HostEdits::Get().Select({plank}, true);
             page.OnSelectionChanged(nullptr, nullptr);
         },
         true, 1},
        {"material defaults off", [&] { ASSERT_EQ(hostdg::PressItem(page, ToSidePage::kUseMaterial), ""); }, true, 0},
        {"the page's going", [&] { palette->SwitchPage(4); }, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        WoxSettings().WritePref(kJoinToSideRecordTag, 0, 0, nullptr, 0);
        r.change();
        const std::string written = Stored();
        ASSERT_EQ(written.size(), r.written ? 264u : 0u);
        if (r.written) {
            const CWoxJointSettings w = FromBytes(written);
            EXPECT_NEAR(w.len, 0.09, 1e-12) << "the edit goes with the next change";
            EXPECT_EQ(w.usematerial, r.useMaterial);
        }
    }
}

// A type change takes the settings file's node of the new type for the selected plank at
// once, even without "Use material specific defaults"; a hidden shoe takes its dimensions
// from the shoe and reads no node.
TEST_F(JoinToSideToolTest, TypeChangeLoadsTheTypesDefaults)
{
    UseSettings("<woxbuilder><materials/><settings>"
                "<mortisetenon len='0.061' borderside='0.011'/>"
                "<dovetail len='0.062' bottomwidth='0.072'/>"
                "<balkwedge len='0.064' bottomwidth='0.074'/>"
                "</settings></woxbuilder>");
    ASSERT_GT(woxtest::LoadDataLibrary(), 0);
    WoxSettings().UpdateLibraryKinds();
    const API_Guid plank = scenario_->Guid("wox.place_object('Woxbuilder Plank', {pos = {0, 0}})");
    ToSidePage& page = OpenPage();
    hostapp::HostEdits::Get().Select({plank}, true);
    page.OnSelectionChanged(nullptr, nullptr);
    const struct {
        const char* name;
        int type;
        double length, edit18;  // shown and written
    } rows[] = {
        {"balk wedge", 4, 0.064, 0.074},
        {"hidden shoe: the values stay", 3, 0.09, 0.074},
        {"dovetail", 2, 0.062, 0.072},
        {"tenon and mortise", 1, 0.061, 0.011},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // (A hidden shoe hides the edit.)
        if (Item(page, ToSidePage::kTenonLength).visible) {
            ASSERT_EQ(hostdg::SetItemValue(page, ToSidePage::kTenonLength, 0.09), "");
        }
        ASSERT_EQ(hostdg::SetItemValue(page, ToSidePage::kType, r.type), "");
        EXPECT_NEAR(Item(page, ToSidePage::kTenonLength).value, r.length, 1e-12);
        EXPECT_NEAR(Item(page, ToSidePage::kBorderSides).value, r.edit18, 1e-12);
        const CWoxJointSettings w = FromBytes(Stored());
        EXPECT_EQ(w.kind, r.type);
        EXPECT_NEAR(w.len, r.length, 1e-12);
        EXPECT_EQ(Item(page, ToSidePage::kUseMaterial).value, 0) << "the check box stays as it was";
    }
}

// The reference point is the host's user origin of the moment; a host that cannot tell it
// leaves the stored record as it was, rather than writing a point it did not give.
TEST_F(JoinToSideToolTest, WithoutTheUserOriginTheRecordStays)
{
    Store(SettingsBytes(Patterned(1)));
    ToSidePage& page = OpenPage();
    ASSERT_EQ(hostdg::SetItemValue(page, ToSidePage::kTenonLength, 0.09), "");
    const std::string before = Stored();
    ASSERT_TRUE(hostapp::Application::Get().ClearSlot("ACAPI_Database"));
    SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
    try {
        page.SaveSettings(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("CWoxJoinToSideTool::SaveSettings: the user origin"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Stored(), before);
}

// What a run does to the parameters after the page filled them.
TEST(JoinToSideRun, AdjustmentsOfTheRun)
{
    const struct {
        int32_t kind;
        double top;
        double wantTop;
        bool width;
        bool gapsCleared;
    } rows[] = {
        {1, 0.0, 0.0, false, false},        {2, 0.0, 0.0, true, false},        {3, 0.0, 0.0, false, false},
        {4, 0.0, -0.04, true, true},        {4, -0.0001, -0.0001, true, true}, {4, -0.00009, -0.04, true, true},
        {4, 0.00099, -0.04, true, true},    {4, 0.001, 0.001, true, true},     {4, 0.05, 0.05, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.kind << " " << r.top);
        CWoxJointSettings s;
        s.kind = r.kind;
        s.bordertop = r.top;
        s.endgap = 0.003;
        s.sidegap = 0.001;
        s.angle = 0.1;
        s.fixedwidth = 7;
        AdjustJoinToSideRun(s);
        EXPECT_EQ(s.bordertop, r.wantTop);
        EXPECT_EQ(s.fixedwidth, r.width ? 1 : 0);
        EXPECT_EQ(s.endgap == 0.0 && s.sidegap == 0.0 && s.angle == 0.0, r.gapsCleared);
    }
}

// A stored record that asks for numbered joints that follow their planks: the page keeps
// those bytes, and its run stores the tenon operation on both pieces.
TEST_F(JoinToSideToolTest, StoredRecordAskingForMaintainedJointsGivesThem)
{
    ASSERT_GT(woxtest::LoadDataLibrary(), 0);
    WoxSettings().UpdateLibraryKinds();
    CWoxJointSettings s;
    s.kind = 1;
    s.len = 0.05;
    s.bordertop = s.borderbot = 0.05;
    s.borderside = 0.01;
    s.roundingr = 0.02;
    s.follow = 1;
    s.numbered = 1;
    Store(SettingsBytes(s));
    const API_Guid joist = scenario_->Guid(
        "wox.place_object('Woxbuilder Plank', {pos = {0, 0}, params = {iEndX = 3, iWidth = 0.05, iHeight = 0.225}})");
    const API_Guid beam = scenario_->Guid(
        "wox.place_object('Woxbuilder Plank', {pos = {3.05, -1}, angle = math.pi / 2, params = {iEndX = 2}})");
    ToSidePage& page = OpenPage();
    hostapp::HostEdits::Get().Select({beam}, true);
    page.OnCommand(ToSidePage::kGetOperators);
    hostapp::HostEdits::Get().ClearSelection();
    hostapp::HostEdits::Get().Select({joist}, true);
    page.OnCommand(ToSidePage::kDo);
    EXPECT_EQ(Item(page, ToSidePage::kResult).text, "Male joints 1, female joints 1");
    for (const API_Guid& g : {joist, beam}) {
        API_Elem_Head head{};
        head.guid = g;
        DataBlockStore store;
        ASSERT_EQ(store.LoadFromElem(&head, true, nullptr), NoError);
        const DataBlockHeader* header = nullptr;
        EXPECT_NE(store.Find("WXOD", &header), nullptr) << "the piece stores its tenon operation";
    }
    const CWoxJointSettings w = FromBytes(Stored());
    EXPECT_EQ(w.follow, 1);
    EXPECT_EQ(w.numbered, 1);
}

}  // namespace
