// The join-to-side dialog of the machining palette's Tools section (icon 4): its settings
// record "WOJS" as written and as read back from whatever the configuration holds, the items
// each joint type shows and enables, the shoe catalogue, the material defaults of a type,
// the change marks, a post joined into a sill, and the edit mode on the tenon operation
// the dialog made.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApiWinServices.h"
#include "DGHost.h"
#include "GSResources.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "McPaletteFixture.h"
#include "PlankObjects.h"
#include "Prompts.h"
#include "TestScenario.h"
#include "machining/JoinTo.h"
#include "machining/LapJoint.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "ui/base/ToolCommand.h"
#include "shell/BlocksXml.h"
#include "shell/DataBlockStore.h"
#include "ui/machining/JointRecord.h"
#include "ui/machining/McListDlg.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpJoinToSideDlg.h"

namespace mctest {
namespace {

using hostapp::HostEdits;
using J = CWoxOpJoinToSideDlg;

// One material, DT, carries a dovetail node and no other joint node, so choosing a dovetail finds
// defaults and choosing a tenon finds none. The node's numbers all differ, so a value landing in
// the wrong item shows up. It has a bottomwidth but no height, shift or double tenon attributes.
// Of the four shoes one has no name, and the last id is 30 characters long, more than the record's
// field holds.
const char* const kJsCatalogue =
    "<woxbuilder><materials>"
    "<material id='DT' name='dove' type='plank' shape='rect' thickness='0.1' height='0.2'><settings>"
    "<dovetail len='0.062' bordertop='0.021' borderbot='0.022' borderside='0.013' bottomwidth='0.072'"
    " roundingr='0.011' endgap='0.004' sidegap='0.002' topgap='0.001' angle='10'/>"
    "</settings></material>"
    "</materials><settings><balkhiddenjoints>"
    "<shoe id='S100' name='Shoe 100'/>"
    "<shoe id='nameless'/>"
    "<shoe id='s200' name='Shoe 200'/>"
    "<shoe id='ABCDEFGHIJKLMNOPQRSTUVWXYZ0123' name='Thirty'/>"
    "</balkhiddenjoints></settings></woxbuilder>";

std::string JsHex(const void* data, size_t size)
{
    std::string hex;
    char b[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, "%02x", static_cast<const uint8_t*>(data)[i]);
        hex += b;
    }
    return hex;
}

// The memset clears padding as well as fields, which lets whole records be compared byte for byte
// through JsHex.
CWoxJointSettings JsZero()
{
    CWoxJointSettings s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    return s;
}

// The tests share state through the preference store: Store() plants a record, Open() makes a
// dialog that reads it, and Stored() or StoredRecord() look at what the dialog wrote back. Plant a
// record before opening, since a dialog already open has done its reading.
class OpJoinToSideFixture : public McFixture {
protected:
    // The base fixture goes first. The empty Store() drops any record left behind, so the first
    // Open() of a test that plants nothing shows the opening values.
    void SetUp() override
    {
        McFixture::SetUp();
        hostapp::ResetPrompts();
        UseBlocks(kJsCatalogue);
        Store({});
    }
    void TearDown() override
    {
        // ShiftHeldClearsTheParametersFlag leaves the key down in the host's shared state, so it
        // is released here for whatever test runs next, even after an early exit.
        hostapp::HostUi::Get().SetKeyDown(VK_SHIFT, false);
        // Each entry FinishPrompts() hands back becomes a failure of the test that caused it.
        for (const std::string& left : hostapp::FinishPrompts())
            ADD_FAILURE() << left;
        // The scenario was built on the fixture's directories, so it goes before the base fixture
        // takes its own state down.
        scenario_.reset();
        McFixture::TearDown();
    }
    // Writes the file and loads it at once, replacing the catalogue SetUp() put in place. Call it
    // before Open() when the dialog is to see the new shoes.
    void UseBlocks(const char* xml)
    {
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", xml);
        WoxSettings().BlocksXml().Load(false, nullptr);
    }

    // The palette open on the dialog (made anew, reading the stored record).
    static J& Open()
    {
        // With no palette yet, the page preference is set first so that the palette comes up on
        // icon 4 directly.
        if (GetOpenMcToolPalette() == nullptr) {
            WoxSettings().Prefs().mcPage = 4;
            EXPECT_TRUE(ToggleMcToolPalette(1));
        } else {
            // Going to icon 1 and back to 4 is what gets a fresh dialog when the palette is
            // already open. A reference from an earlier Open() must not be used after this.
            SwitchOperationDialog(*GetOpenMcToolPalette(), 1);
            SwitchOperationDialog(*GetOpenMcToolPalette(), 4);
        }
        J* d = Dlg();
        // An ASSERT cannot be used in a function that returns a value, so a missing dialog throws,
        // which ends the test instead of returning a null reference.
        if (d == nullptr)
            throw std::runtime_error("no join to side dialog");
        return *d;
    }
    // Null when the palette shows some other operation's dialog. The palette itself must be open,
    // as its pointer is not checked here.
    static J* Dlg() { return dynamic_cast<J*>(GetOpenMcToolPalette()->OperationDialog()); }

    // The raw block as hex, sized by its own header and not by the struct, so a block of the wrong
    // length is visible. A whole record gives 528 characters (264 bytes); no block gives "none".
    static std::string Stored()
    {
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().ReadPref(kJoinToSideDlgRecordTag, &header, 1);
        if (data == nullptr || header == nullptr)
            return "none";
        return JsHex(data, size_t(header->size));
    }
    // Decoded through ReadJointRecord, so a block that function does not accept fails the test
    // here, whereas Stored() would still show its bytes.
    static CWoxJointSettings StoredRecord()
    {
        CWoxJointSettings s = JsZero();
        EXPECT_TRUE(ReadJointRecord(kJoinToSideDlgRecordTag, s));
        return s;
    }
    // The old block is removed first, so empty bytes leave no record at all and Stored() then
    // reads "none". Tests use that to prove that a later step wrote the record itself.
    static void Store(const std::vector<char>& bytes, int32_t version = 0)
    {
        WoxSettings().PrefStore().SetBlock(kJoinToSideDlgRecordTag, 0, 0, nullptr);
        if (!bytes.empty()) {
            ASSERT_TRUE(WoxSettings().WritePref(kJoinToSideDlgRecordTag, int32_t(bytes.size()), version, bytes.data(), 1));
        }
    }
    // The first size bytes of the record. A size beyond the struct is padded with 0xEE: 300 gives
    // the 264 bytes of the record and 36 of filler, which must not show up in any item.
    static std::vector<char> Bytes(const CWoxJointSettings& s, size_t size)
    {
        std::vector<char> b(size, char(0xEE));
        std::memcpy(b.data(), &s, std::min(size, sizeof s));
        return b;
    }
    static hostdg::ItemInfo Info(J& d, short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(d, item, info)) << item;
        return info;
    }
    static double Value(J& d, short item) { return Info(d, item).value; }
    static std::string Text(J& d, short item) { return d.GetItem(item)->GetText().ToCP1252(); }
    // The ids of the page's items in the state, in order.
    static std::string Ids(J& d, const std::function<bool(const hostdg::ItemInfo&)>& pick)
    {
        // The walk follows the dialog resource and not a list kept in the test, so an item added
        // to the page appears in these strings and the expected ones have to be extended.
        std::string r;
        if (const GS::DialogResource* res = GS::FindDialog(d.GetResourceId()))
            for (const GS::DialogItemResource& i : res->items)
                if (pick(Info(d, short(i.id))))
                    r += (r.empty() ? "" : " ") + std::to_string(i.id);
        return r;
    }
    static std::string Hidden(J& d)
    {
        return Ids(d, [](const hostdg::ItemInfo& i) { return !i.visible; });
    }
    static std::string Disabled(J& d)
    {
        return Ids(d, [](const hostdg::ItemInfo& i) { return !i.enabled; });
    }
    // The host helpers answer with an empty string on success and otherwise with a text, which the
    // failure message then shows beside the item number.
    static void Set(J& d, short item, double value) { EXPECT_EQ(hostdg::SetItemValue(d, item, value), "") << item; }
    static void Type(J& d, short item, const char* text) { EXPECT_EQ(hostdg::SetItemText(d, item, text), "") << item; }
    static void Press(J& d, short item) { EXPECT_EQ(hostdg::PressItem(d, item), "") << item; }
    // Checks both that the palette took the key and that something handled it. In these tests
    // Alt+1 takes the selected elements as operators, Alt+2 stores the marquee and Alt+3 launches
    // the command or applies the edit.
    static void HotKey(const char* keys)
    {
        bool processed = false;
        EXPECT_EQ(hostdg::PressHotKey(*GetOpenMcToolPalette(), keys, processed), "");
        EXPECT_TRUE(processed) << keys;
    }
    static int32_t UndoDepth() { return int32_t(HostEdits::Get().UndoDepth()); }

    // Depth-first through the whole tree, each parent before its children, so results come in the
    // order of the list. rfind with position 0 matches only at the start of the text, so a label
    // found further along does not count.
    static std::vector<int32_t> Find(const std::string& label)
    {
        DG::TreeView& tree = GetOpenMcToolPalette()->ListPage()->Tree();
        std::vector<int32_t> r;
        std::function<void(int32_t)> walk = [&](int32_t parent) {
            for (int32_t id : tree.GetChildItems(parent)) {
                if (tree.GetItemText(id).ToCP1252().rfind(label, 0) == 0)
                    r.push_back(id);
                walk(id);
            }
        };
        walk(DG::TreeView::RootItem);
        return r;
    }
    // Replaces the list's selection, which is what moves the dialog between its modes. An empty
    // vector selects nothing and brings back the mode for new joints.
    static void Pick(const std::vector<int32_t>& items)
    {
        EXPECT_EQ(hostdg::SelectTreeItems(*GetOpenMcToolPalette()->ListPage(), CWoxMcListDlg::kTree, items), "");
    }
    // The piece's tenon operations' records.
    static std::vector<CWoxJointSettings> Tenons(const API_Guid& g)
    {
        // Copies are returned, so a result taken before an edit can be compared with one taken
        // after it. A piece without a handler gives an empty vector, the same as a piece without
        // tenons.
        std::vector<CWoxJointSettings> r;
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        if (piece == nullptr)
            return r;
        CWoxOpContainer& ops = piece->GetOpContainer();
        // The container holds operations of several types; the cast passes over the others, such
        // as laps. A balk wedge is a CWoxOpTenon too and is told apart by its kind.
        for (size_t i = 0; i < ops.Count(); ++i)
            if (const auto* op = dynamic_cast<const CWoxOpTenon*>(ops.At(i))) {
                WoxOpTenonRecord record;
                if (op->GetData(record) != nullptr)
                    r.push_back(record.settings);
            }
        return r;
    }

    API_Guid Plank(woxtest::Placement at, const woxtest::Params& params)
    {
        const API_Guid g = woxtest::PlacePlankObject(part_, at, params).guid;
        HostEdits::Get().AttachObserver(g);
        return g;
    }
    // A sill 4 long along +x (0.1 wide, 0.2 high) and a post 0.1 x 0.1 standing on it at
    // x = 1, sunk 0.05 into it, up to z = 1.
    void PostInSill(API_Guid& sill, API_Guid& post)
    {
        // The sill's top is at z = 0.2, so a post starting at 0.15 reaches 0.05 into it. With
        // iEndX 0 and iEndZ 0.85 the post stands upright and ends at 0.15 + 0.85 = 1.
        sill = Plank({0, 0, 0, 0}, {{"iEndX", {4}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
        post = Plank({1, 0, 0.15, 0}, {{"iEndX", {0}}, {"iEndZ", {0.85}}, {"iWidth", {0.1}}, {"iHeight", {0.1}}});
    }
    // The post joined into the sill with the dialog's values as they are.
    void JoinPostToSill(J& d, const API_Guid& sill, const API_Guid& post)
    {
        // The order matters: Alt+1 takes whatever is selected at that moment, so the sill has to
        // be stored as operator before the selection moves to the post, which Alt+3 then uses as
        // target. Afterwards the post is still selected and the sill still stored.
        SelectOnly({sill});
        HotKey("Alt+1");
        SelectOnly({post});
        HotKey("Alt+3");
        // gtest evaluates the streamed text only on failure, so front() is not reached when the
        // vector is empty. No message box may have come up during the join.
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
        (void)d;
    }

    // Created only by a test that places objects by script; null otherwise, and resetting it then
    // does nothing.
    std::unique_ptr<woxtest::TestScenario> scenario_;
};

// --- the anchor table

TEST(JoinToSideAnchors, IndexToCodeAndBack)
{
    // The popup's order is not the order of the codes: the first two entries are stored as 10 and
    // 11 and the other four as 1 to 4.
    const struct {
        int32_t index, code;
    } table[] = {{1, 10}, {2, 11}, {3, 1}, {4, 2}, {5, 3}, {6, 4}};
    for (const auto& r : table) {
        EXPECT_EQ(AnchorCodeOfIndex(r.index), r.code) << r.index;
        EXPECT_EQ(AnchorIndexOfCode(r.code), r.index) << r.code;
    }
    // The two fallbacks are not each other's inverse. Index 7 gives code 1, which is shown as
    // entry 3, while an unknown code such as 5 gives entry 1, which is stored as 10.
    for (int32_t outside : {0, 7, -1})
        EXPECT_EQ(AnchorCodeOfIndex(outside), 1) << outside;
    // A zeroed record has code 0, so this rule is what makes a dialog without a stored record open
    // on entry 5, the same entry as code 3.
    EXPECT_EQ(AnchorIndexOfCode(0), 5) << "0 is read as bottom";
    for (int32_t outside : {5, 9, 12, -3})
        EXPECT_EQ(AnchorIndexOfCode(outside), 1) << outside;
}

// --- the dialog on the tools page

TEST_F(OpJoinToSideFixture, IconFourShowsTheDialogWithItsOpeningValues)
{
    // SetUp() left no record, so these are the values shown for a zeroed one, apart from Maintain,
    // which is switched on at every opening whatever is stored.
    J& d = Open();
    EXPECT_EQ(d.GetResourceId(), LanguageResId(47));
    EXPECT_EQ(Text(d, J::kDoNew), "Do New (Alt+3)");
    EXPECT_EQ(Value(d, J::kType), 1);
    EXPECT_EQ(Value(d, J::kJoinTo), 1);
    EXPECT_EQ(Value(d, J::kAnchor), 5) << "Bottom";
    EXPECT_EQ(Value(d, J::kBorderTopRadio), 1);
    EXPECT_EQ(Value(d, J::kBorderSidesRadio), 1);
    EXPECT_EQ(Value(d, J::kDouble), 0);
    EXPECT_EQ(Value(d, J::kMaintain), 1);
    EXPECT_EQ(Info(d, J::kShoe).count, 3) << "the shoes with an id and a name";
    // The list keeps the full 30-character id; shortening happens only when the id is written into
    // the record.
    EXPECT_EQ(d.ShoeIds(), (std::vector<std::string>{"S100", "s200", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}));
    EXPECT_FALSE(Info(d, J::kUseMaterial).visible);
}

// --- the record

// After a set of item changes the record holds, byte for byte: tenon and mortise (1), removed
// part 0, extend 50, joint gap 0, the user origin (0, 0, 0); length 1/16, border top 1/8,
// bottom 1/4, sides 1/2, rounding 1/32, gaps 1/64, 1/128, 0; the broadening of 45 degrees
// typed as 0.7853981633974483 (3fe921fb54442d18); flag 1, 0, 0, 0, maintain 0, new id 1,
// 0, 0; the shoe "S100"; topmost drill 0; end shape 0; anchor side 1; expand 0; anchor
// front (2); height given 1, join to "End and join" (2), width given 1, 0; width 1/4,
// height 1/8, right 1/16, rotation 0; double tenon 1 with length 1, borders 1/2, 1/4, 1/8, 1/16.
TEST_F(OpJoinToSideFixture, RecordAfterItemChangesIsStoredByteForByte)
{
    J& d = Open();
    Set(d, J::kTenonLength, 0.0625);
    // Each radio pair enables one of its two values. The border top is typed while its own radio
    // is on, then the height radio is pressed again so that the height can be typed. The record
    // keeps both numbers, and only the flag says which one counts.
    Press(d, J::kHeightRadio);
    Press(d, J::kBorderTopRadio);
    Set(d, J::kBorderTop, 0.125);
    Press(d, J::kHeightRadio);
    Set(d, J::kBorderBot, 0.25);
    Set(d, J::kBorderSides, 0.5);
    // The border at the sides had to be typed before this press, since the width radio disables
    // it.
    Press(d, J::kWidthRadio);
    Set(d, J::kWidth, 0.25);
    Set(d, J::kHeight, 0.125);
    Set(d, J::kRounding, 0.03125);
    Set(d, J::kBotGap, 0.015625);
    Set(d, J::kSideGap, 0.0078125);
    // Typed in degrees and stored in radians: 45 becomes 0.7853981633974483.
    Type(d, J::kAngle, "45");
    Set(d, J::kMoveRight, 0.0625);
    // Entry 4 of the popup is code 2, hence "02000000" in the expected bytes.
    Set(d, J::kAnchor, 4);
    Press(d, J::kDouble);
    Set(d, J::kDoubleLength, 1.0);
    Set(d, J::kDoubleBot, 0.5);
    Set(d, J::kDoubleTop, 0.25);
    Set(d, J::kDoubleLeft, 0.125);
    Set(d, J::kDoubleRight, 0.0625);
    // The popup counts from 1 and the field from 0, so entry 3 is stored as 2.
    Set(d, J::kJoinTo, 3);
    // Maintain is on at opening, so a single press stores 0.
    Press(d, J::kMaintain);
    // Most of the numbers are powers of two, which keeps their bytes short to read: 0.0625 is
    // "000000000000b03f". Any change to the order or size of the record's fields breaks this
    // comparison, and with it the reading of records already stored.
    EXPECT_EQ(Stored(),
              "01000000" "00000000" "0000000000004940" "0000000000000000"
              "0000000000000000" "0000000000000000" "0000000000000000"
              "000000000000b03f" "000000000000c03f" "000000000000d03f" "000000000000e03f"
              "000000000000a03f" "000000000000903f" "000000000000803f" "0000000000000000"
              "182d4454fb21e93f"
              "0100000000010000" "53313030" "0000000000000000000000000000000000000000"
              "0000000000000000" "00000000" "01000000" "0000000000000000"
              "02000000" "01020100"
              "000000000000d03f" "000000000000c03f" "000000000000b03f" "0000000000000000"
              "0100000000000000" "000000000000f03f" "000000000000e03f" "000000000000d03f"
              "000000000000c03f" "000000000000b03f");
    EXPECT_EQ(StoredRecord().angle, 0.7853981633974483);
    // Shown again as typed, and as it was left when the dialog is made anew.
    J& again = Open();
    EXPECT_EQ(Info(again, J::kAngle).text, "45") << "shown in degrees";
    EXPECT_DOUBLE_EQ(Value(again, J::kAngle) * 180.0 / M_PI, 45.0);
    EXPECT_EQ(Value(again, J::kJoinTo), 3);
    EXPECT_EQ(Value(again, J::kAnchor), 4);
    EXPECT_EQ(Value(again, J::kWidthRadio), 1);
    EXPECT_EQ(Value(again, J::kHeightRadio), 1);
    // The record holds 0 here from the press above, so the 1 comes from the opening and not from
    // what was stored.
    EXPECT_EQ(Value(again, J::kMaintain), 1) << "on at every opening";
}

// Stored records of any length, version and value are shown safely.
TEST_F(OpJoinToSideFixture, RecordStoredIsShownSafely)
{
    // Every field set here differs from its opening value, so a row can tell a field that was read
    // from one that was not. Expected on screen are type 2, length 0.07, bottom 0.03, join to 2
    // (stored 1) and anchor entry 4 (code 2).
    CWoxJointSettings full = JsZero();
    full.kind = 2;
    full.len = 0.07;
    full.borderbot = 0.03;
    full.endfaces = 1;
    full.anchor = 2;
    full.follow = 0;
    // The size 56 ends exactly after the length: kind and removed part take 8 bytes, extend and
    // joint gap 16, the origin 24 and the length 8. The length is therefore shown as 0.07, while
    // the bottom border beyond it stays 0 and the anchor, read as code 0, shows entry 5.
    const struct {
        const char* name;
        std::function<void(CWoxJointSettings&)> change;
        size_t size;
        int32_t version;
        double type, length, bottom, joinTo, anchor;
    } rows[] = {
        {"whole", [](CWoxJointSettings&) {}, 264, 0, 2, 0.07, 0.03, 2, 4},
        {"longer", [](CWoxJointSettings&) {}, 300, 0, 2, 0.07, 0.03, 2, 4},
        {"shorter: only its own length", [](CWoxJointSettings&) {}, 56, 0, 2, 0.07, 0, 1, 5},
        {"another version: not read", [](CWoxJointSettings&) {}, 264, 1, 1, 0, 0, 1, 5},
        {"anchor code 0: bottom", [](CWoxJointSettings& s) { s.anchor = 0; }, 264, 0, 2, 0.07, 0.03, 2, 5},
        {"anchor code outside: upwards", [](CWoxJointSettings& s) { s.anchor = 7; }, 264, 0, 2, 0.07, 0.03, 2, 1},
        {"join to 5: side", [](CWoxJointSettings& s) { s.endfaces = 5; }, 264, 0, 2, 0.07, 0.03, 1, 4},
        {"join to -1: side", [](CWoxJointSettings& s) { s.endfaces = -1; }, 264, 0, 2, 0.07, 0.03, 1, 4},
        {"type 0: the first", [](CWoxJointSettings& s) { s.kind = 0; }, 264, 0, 1, 0.07, 0.03, 2, 4},
        {"type 1000: the first", [](CWoxJointSettings& s) { s.kind = 1000; }, 264, 0, 1, 0.07, 0.03, 2, 4},
        {"a length not finite: zero", [](CWoxJointSettings& s) { s.len = std::nan(""); }, 264, 0, 2, 0, 0.03, 2, 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxJointSettings s = full;
        r.change(s);
        // Stored before opening, because the dialog reads the record when it is made. From the
        // second row on, Open() reaches that by switching away and back.
        Store(Bytes(s, r.size), r.version);
        J& d = Open();
        EXPECT_EQ(Value(d, J::kType), r.type);
        EXPECT_EQ(Value(d, J::kTenonLength), r.length);
        EXPECT_EQ(Value(d, J::kBorderBot), r.bottom);
        EXPECT_EQ(Value(d, J::kJoinTo), r.joinTo);
        EXPECT_EQ(Value(d, J::kAnchor), r.anchor);
        EXPECT_EQ(Value(d, J::kMaintain), 1);
        // What is shown is what is stored now, the whole record.
        const CWoxJointSettings w = StoredRecord();
        // Opening alone writes the corrected record back, with no item touched. Anchor code 7, for
        // example, is shown as entry 1 and so stored as 10, and the 56-byte record has grown to
        // the full 264.
        EXPECT_EQ(w.kind, int32_t(r.type));
        EXPECT_EQ(w.endfaces, int8_t(r.joinTo - 1));
        EXPECT_EQ(w.anchor, AnchorCodeOfIndex(int32_t(r.anchor)));
        EXPECT_EQ(Stored().size(), 2u * 264u);
    }
}

// --- the items of the types

TEST_F(OpJoinToSideFixture, TypesShowAndEnableTheirItems)
{
    J& d = Open();
    // Switched on once before the loop, so the rows also show that the flag survives the types
    // that disable its box.
    Press(d, J::kDouble);
    const std::string tenonItems = "2 47 48 51 52 60 61";
    // In the disabled lists, 16 and 18 are the width and height whose radios are off, and 55 and
    // 57 are the Select and Show buttons, with nothing stored for them yet. 33 is the double tenon
    // box, disabled for every type but the first, and 35 to 43 are its five values, disabled
    // whenever the double tenon does not apply.
    const struct {
        const char* name;
        int type;
        const char* hidden;
        const char* disabled;
    } rows[] = {
        {"tenon and mortise, double on", 1, "2 47 48 51 52 60 61", "16 18 55 57"},
        {"dovetail: the double tenon off", 2, "2 47 48 51 52 60 61", "16 18 33 35 37 39 41 43 55 57"},
        {"hidden shoe",
         3,
         "2 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45",
         "16 18 33 35 37 39 41 43 55 57"},
        {"balk wedge: no gaps or broadening", 4, "2 21 22 23 24 25 26 27 28 47 48 51 52 60 61",
         "16 18 33 35 37 39 41 43 55 57"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Set(d, J::kType, r.type);
        EXPECT_EQ(Hidden(d), r.hidden);
        EXPECT_EQ(Disabled(d), r.disabled);
        EXPECT_EQ(StoredRecord().kind, r.type);
        EXPECT_EQ(StoredRecord().doubletenon, 1) << "the box keeps its state";
    }
    (void)tenonItems;
    // The radios decide which of each pair is typed.
    Set(d, J::kType, 1);
    Press(d, J::kWidthRadio);
    Press(d, J::kHeightRadio);
    // The other halves of the pairs are now disabled: 12 and 14 take the place of 16 and 18. The
    // double tenon's items are missing from the list because its box is still on and the type is 1
    // again.
    EXPECT_EQ(Disabled(d), "12 14 55 57");
    EXPECT_EQ(StoredRecord().fixedwidth, 1);
    EXPECT_EQ(StoredRecord().fixedheight, 1);
}

// A type chosen with a plank selected whose material has the type's node shows the node's
// values, but the width and height stay as the dialog showed them; a type without a node, or
// the hidden shoe, changes nothing.
TEST_F(OpJoinToSideFixture, TypeChangeLoadsTheMaterialsDefaults)
{
    // The object is placed by script because it needs a material id, and it has to exist before it
    // can be selected for the type change.
    scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    const API_Guid plank =
        scenario_->Guid("wox.place_object('Woxbuilder Plank', {pos = {0, 0}, params = {iMatId = 'DT'}})");
    J& d = Open();
    // The radios go on first so that the width and height can be typed. Being on also lets the
    // test see the node put them back to 0 later.
    Press(d, J::kWidthRadio);
    Press(d, J::kHeightRadio);
    Press(d, J::kDouble);
    Set(d, J::kWidth, 0.05);
    Set(d, J::kHeight, 0.06);
    Set(d, J::kDoubleLength, 0.3);
    Set(d, J::kDoubleRight, 0.02);
    Set(d, J::kMoveRight, 0.01);
    Set(d, J::kTenonLength, 0.09);
    Set(d, J::kAnchor, 2);
    Set(d, J::kJoinTo, 2);
    SelectOnly({plank});
    // Passing through type 3 with the plank already selected shows that the hidden shoe loads
    // nothing; the next change, to type 2, is the one that does.
    Set(d, J::kType, 3);
    EXPECT_EQ(Value(d, J::kTenonLength), 0.09) << "not for a hidden shoe";
    Set(d, J::kType, 2);
    EXPECT_EQ(Value(d, J::kTenonLength), 0.062);
    EXPECT_EQ(Value(d, J::kBorderTop), 0.021);
    EXPECT_EQ(Value(d, J::kBorderBot), 0.022);
    EXPECT_EQ(Value(d, J::kBorderSides), 0.013);
    EXPECT_EQ(Value(d, J::kRounding), 0.011);
    EXPECT_EQ(Value(d, J::kBotGap), 0.004);
    EXPECT_EQ(Value(d, J::kSideGap), 0.002);
    EXPECT_EQ(Value(d, J::kTopGap), 0.001);
    // The node gives 10 degrees and the item holds radians, so the way back may differ in the last
    // digits; hence a tolerance here and exact comparison elsewhere.
    EXPECT_NEAR(Value(d, J::kAngle) * 180.0 / M_PI, 10.0, 1e-12);
    // The node does have a bottomwidth, 0.072, so 0.05 proves that the value was held back and not
    // merely absent.
    EXPECT_EQ(Value(d, J::kWidth), 0.05) << "the dialog's";
    EXPECT_EQ(Value(d, J::kHeight), 0.06) << "the dialog's";
    EXPECT_EQ(Value(d, J::kDoubleLength), 0.3) << "the dialog's";
    EXPECT_EQ(Value(d, J::kDoubleRight), 0.02) << "the dialog's";
    EXPECT_EQ(Value(d, J::kJoinTo), 2) << "the dialog's";
    EXPECT_EQ(Value(d, J::kAnchor), 2) << "the dialog's";
    EXPECT_EQ(Value(d, J::kMaintain), 1) << "the dialog's";
    // Fields the node lacks fall into two groups: the ones above keep the dialog's value, while
    // this one and those below are reset to 0. The double tenon's box goes off although its length
    // and border keep their numbers.
    EXPECT_EQ(Value(d, J::kMoveRight), 0) << "the node's (none)";
    EXPECT_EQ(Value(d, J::kDouble), 0) << "the node's (none)";
    EXPECT_EQ(Value(d, J::kWidthRadio), 0) << "the node's (none)";
    EXPECT_EQ(Value(d, J::kHeightRadio), 0) << "the node's (none)";
    EXPECT_EQ(StoredRecord().len, 0.062);
    // No node for a tenon in this material nor in the global settings: nothing changes.
    Set(d, J::kType, 1);
    EXPECT_EQ(Value(d, J::kTenonLength), 0.062);
    // Nothing selected: nothing changes.
    SelectOnly({});
    Set(d, J::kTenonLength, 0.08);
    // The type does change here, from 1 to 2, and DT has a node for it, so the only reason for
    // 0.08 to stay is the empty selection.
    Set(d, J::kType, 2);
    EXPECT_EQ(Value(d, J::kTenonLength), 0.08);
    // A selection heard loads no defaults: only a change of the type does.
    SelectOnly({plank});
    // The type is still 2 and the plank with the dovetail node is selected, so loading defaults on
    // this call would turn 0.08 into 0.062.
    d.OnSelectionChanged(nullptr, nullptr);
    EXPECT_EQ(Value(d, J::kTenonLength), 0.08);
}

// --- the shoe catalogue

TEST_F(OpJoinToSideFixture, ShoeIsChosenByItsIdExactlyWhenBuiltIgnoringCaseWhenShown)
{
    CWoxJointSettings s = JsZero();
    s.kind = 3;
    SetJointShoeId(s, "s200");
    Store(Bytes(s, 264));
    // The nameless shoe is left out, so "s200" is the second entry although it is the third
    // element of the catalogue.
    EXPECT_EQ(Value(Open(), J::kShoe), 2);
    // "S200" is no id of the catalogue: the construction chooses the first shoe; the record
    // shown (a hidden shoe) finds "s200" ignoring the case.
    SetJointShoeId(s, "S200");
    // Only 1 to 4 are valid for the anchor side; 9 is there to see it fall back to 1.
    s.shoeparam = 9;
    s.shoevalue = 0.5;
    Store(Bytes(s, 264));
    J& d = Open();
    EXPECT_EQ(Value(d, J::kShoe), 2);
    EXPECT_EQ(Value(d, J::kAnchorSide), 1) << "outside 1 to 4";
    EXPECT_EQ(Value(d, J::kTopmostDrill), 0.5);
    // The opening stored the id in the catalogue's own spelling, so the "S200" planted above is
    // gone from the record.
    EXPECT_STREQ(StoredRecord().shoeId, "s200");
    // Another type does not touch the shoe items.
    Set(d, J::kShoe, 1);
    s.kind = 1;
    d.ShowRecord(s);
    EXPECT_EQ(Value(d, J::kShoe), 1);
    EXPECT_EQ(Value(d, J::kTopmostDrill), 0.5);
    // A longer id is written cut to 23 characters.
    Set(d, J::kType, 3);
    Set(d, J::kShoe, 3);
    // The field is 24 bytes, 23 characters and the terminating zero, so the 30-character id ends
    // at W.
    EXPECT_STREQ(StoredRecord().shoeId, "ABCDEFGHIJKLMNOPQRSTUVW");
}

TEST_F(OpJoinToSideFixture, WithoutTheCatalogueThePopupSaysSo)
{
    // This catalogue has no shoe section at all. It replaces the one from SetUp() before the
    // dialog opens.
    UseBlocks("<woxbuilder><materials/></woxbuilder>");
    CWoxJointSettings s = JsZero();
    s.kind = 3;
    SetJointShoeId(s, "S100");
    Store(Bytes(s, 264));
    J& d = Open();
    // The single entry is the message itself and stands for no shoe, which is why the stored
    // "S100" is replaced by an empty id as soon as the dialog has opened.
    EXPECT_EQ(Info(d, J::kShoe).count, 1);
    EXPECT_NE(hostdg::PanelText(d).find("WoxbuilderBlocks.xml missing"), std::string::npos);
    EXPECT_STREQ(StoredRecord().shoeId, "") << "a joint made now has no shoe";
}

// --- the change marks

// Each item marks its own field (the shoe by its id's first character), and every change
// stores the record.
TEST_F(OpJoinToSideFixture, ItemChangesMarkTheirFields)
{
    // The marks are a second record of the same layout, in which a nonzero field means that the
    // item was changed, whatever its new value. An edit uses them to decide which fields of the
    // selected operations to replace.
    J& d = Open();
    using S = CWoxJointSettings;
    // The rows run on one dialog and build on each other. The width and height are typed right
    // after the radio that enables them, and the type is set to 3 just before the rows for the
    // shoe items. Keep that order when adding a row.
    const struct {
        const char* name;
        std::function<void()> change;
        size_t offset, width;  // the field marked
    } rows[] = {
        {"tenon length", [&] { Set(d, J::kTenonLength, 0.01); }, offsetof(S, len), 8},
        {"border bottom", [&] { Set(d, J::kBorderBot, 0.01); }, offsetof(S, borderbot), 8},
        {"border top", [&] { Set(d, J::kBorderTop, 0.01); }, offsetof(S, bordertop), 8},
        {"border sides", [&] { Set(d, J::kBorderSides, 0.01); }, offsetof(S, borderside), 8},
        {"rounding", [&] { Set(d, J::kRounding, 0.01); }, offsetof(S, roundingr), 8},
        {"bottom gap", [&] { Set(d, J::kBotGap, 0.01); }, offsetof(S, endgap), 8},
        {"side gap", [&] { Set(d, J::kSideGap, 0.01); }, offsetof(S, sidegap), 8},
        {"top gap", [&] { Set(d, J::kTopGap, 0.01); }, offsetof(S, topgap), 8},
        {"broadening", [&] { Type(d, J::kAngle, "5"); }, offsetof(S, angle), 8},
        {"rotation", [&] { Type(d, J::kRotation, "5"); }, offsetof(S, rotation), 8},
        {"move right", [&] { Set(d, J::kMoveRight, 0.01); }, offsetof(S, shift), 8},
        {"tenon anchor", [&] { Set(d, J::kAnchor, 2); }, offsetof(S, anchor), 4},
        {"join to", [&] { Set(d, J::kJoinTo, 2); }, offsetof(S, endfaces), 1},
        {"maintain", [&] { Press(d, J::kMaintain); }, offsetof(S, follow), 1},
        {"double tenon", [&] { Press(d, J::kDouble); }, offsetof(S, doubletenon), 1},
        {"double length", [&] { Set(d, J::kDoubleLength, 0.01); }, offsetof(S, dbllen), 8},
        {"double bottom", [&] { Set(d, J::kDoubleBot, 0.01); }, offsetof(S, m1), 8},
        {"double top", [&] { Set(d, J::kDoubleTop, 0.01); }, offsetof(S, m2), 8},
        {"double left", [&] { Set(d, J::kDoubleLeft, 0.01); }, offsetof(S, m3), 8},
        {"double right", [&] { Set(d, J::kDoubleRight, 0.01); }, offsetof(S, m4), 8},
        {"tenon width radio", [&] { Press(d, J::kWidthRadio); }, offsetof(S, fixedwidth), 1},
        {"tenon width", [&] { Set(d, J::kWidth, 0.01); }, offsetof(S, bottomwidth), 8},
        {"border sides radio", [&] { Press(d, J::kBorderSidesRadio); }, offsetof(S, fixedwidth), 1},
        {"tenon height radio", [&] { Press(d, J::kHeightRadio); }, offsetof(S, fixedheight), 1},
        {"tenon height", [&] { Set(d, J::kHeight, 0.01); }, offsetof(S, height), 8},
        {"border top radio", [&] { Press(d, J::kBorderTopRadio); }, offsetof(S, fixedheight), 1},
        {"the type: nothing", [&] { Set(d, J::kType, 3); }, 0, 0},
        {"shoe: its id's first character", [&] { Set(d, J::kShoe, 2); }, offsetof(S, shoeId), 1},
        {"topmost drill", [&] { Set(d, J::kTopmostDrill, 0.01); }, offsetof(S, shoevalue), 8},
        {"anchor side", [&] { Set(d, J::kAnchorSide, 2); }, offsetof(S, shoeparam), 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Marks and stored record are both emptied before each change, so what is found afterwards
        // comes from this row alone.
        d.Edit().Clear();
        Store({});
        r.change();
        EXPECT_NE(Stored(), "none") << "every change stores the record";
        S want = JsZero();
        auto* w = reinterpret_cast<unsigned char*>(&want);
        // A marked double holds 1.0, the shoe id a '*', and integers and flags 1. Both radios of a
        // pair give 1, also the one that sets the field itself to 0, because the mark tells of the
        // change and not of the value.
        if (r.width == 8) {
            const double one = 1.0;
            std::memcpy(w + r.offset, &one, 8);
        } else if (r.name == std::string("shoe: its id's first character")) {
            w[r.offset] = '*';
        } else if (r.width > 0) {
            // Setting the lowest byte is enough for the 4-byte fields too: the rest is zero and
            // the machine is little-endian, so the field reads 1.
            w[r.offset] = 1;
        }
        // Comparing the whole record also proves that no other field was marked; for the type row,
        // that nothing was.
        EXPECT_EQ(JsHex(&d.Edit().marks, sizeof(S)), JsHex(&want, sizeof want));
    }
}

// --- the command

// A balk wedge with border top 0 is made with -0.04 and no gaps or broadening, while the
// dialog shows and stores what was typed; Alt+1 takes the sill as the operator.
TEST_F(OpJoinToSideFixture, BalkWedgeOfAPostInASill)
{
    API_Guid sill, post;
    PostInSill(sill, post);
    J& d = Open();
    // (The wedge hides the gaps and the broadening.)
    Set(d, J::kBotGap, 0.003);
    Set(d, J::kSideGap, 0.002);
    Type(d, J::kAngle, "10");
    Set(d, J::kType, 4);
    Set(d, J::kTenonLength, 0.04);
    Set(d, J::kBorderTop, 0.0);
    Press(d, J::kWidthRadio);
    Set(d, J::kWidth, 0.04);
    // Taken after the last change, so the comparison below shows that launching the command did
    // not write its adjusted values into the dialog's record.
    const std::string before = Stored();
    const int32_t steps = UndoDepth();
    JoinPostToSill(d, sill, post);
    EXPECT_EQ(Text(d, J::kOperatorText), "1 elements");
    EXPECT_EQ(UndoDepth(), steps + 1);
    // A wedge is no cut end of its own: the joint counts the sill's mortise.
    EXPECT_EQ(Text(d, J::kStatus), "Male joints 0, female joints 1");
    const std::vector<CWoxJointSettings> made = Tenons(post);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].kind, 4);
    // Zero typed for the border top is replaced only in the joint being made. The gaps and the
    // broadening, hidden for this type but still holding the values typed earlier, are cleared
    // there in the same way.
    EXPECT_EQ(made[0].bordertop, -0.04);
    EXPECT_EQ(made[0].endgap, 0.0);
    EXPECT_EQ(made[0].sidegap, 0.0);
    EXPECT_EQ(made[0].angle, 0.0);
    EXPECT_EQ(made[0].fixedwidth, 1);
    EXPECT_EQ(made[0].bottomwidth, 0.04);
    EXPECT_EQ(Value(d, J::kBorderTop), 0.0);
    EXPECT_EQ(Stored(), before) << "the dialog's record as typed";
    EXPECT_EQ(StoredRecord().endgap, 0.003);
    // One undo takes the whole command back, in line with the single step counted above.
    ASSERT_TRUE(HostEdits::Get().Undo());
    EXPECT_TRUE(Tenons(post).empty());
}

// A stored balk wedge edited with border top 0: the edit applies 0 as typed, the -0.04 of a
// new command is not put in.
TEST_F(OpJoinToSideFixture, BalkWedgeEditedKeepsTheBorderTopAsTyped)
{
    API_Guid sill, post;
    PostInSill(sill, post);
    J& d = Open();
    Set(d, J::kType, 4);
    Set(d, J::kTenonLength, 0.04);
    // Not zero, so the new command takes it as it is, and the later 0 is a real change.
    Set(d, J::kBorderTop, 0.02);
    Press(d, J::kWidthRadio);
    Set(d, J::kWidth, 0.04);
    JoinPostToSill(d, sill, post);
    ASSERT_EQ(Tenons(post).size(), 1u);
    EXPECT_EQ(Tenons(post)[0].bordertop, 0.02);
    SelectOnly({post});
    const std::vector<int32_t> found = Find("Balk");
    ASSERT_EQ(found.size(), 1u) << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
    Pick(found);
    // The dialog is asked for again after the pick instead of relying on d.
    J& e = *Dlg();
    ASSERT_EQ(e.Mode(), CWoxOpDlgBase::kModeEdit);
    // Zero is a valid new value here. The mark set by typing it, and not the number, is what tells
    // the edit to replace the field.
    Set(e, J::kBorderTop, 0.0);
    const int32_t steps = UndoDepth();
    HotKey("Alt+3");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(UndoDepth(), steps + 1);
    ASSERT_EQ(Tenons(post).size(), 1u);
    EXPECT_EQ(Tenons(post)[0].bordertop, 0.0);
}

TEST_F(OpJoinToSideFixture, ShiftHeldClearsTheParametersFlag)
{
    J& d = Open();
    EXPECT_TRUE(d.NewCommandParams()->checksize);
    hostapp::HostUi::Get().SetKeyDown(VK_SHIFT, true);
    // Emptied after opening, so the record compared below must have been written by
    // NewCommandParams() itself.
    Store({});
    // The caller owns the parameters. They are made while Shift is down, and that is when the flag
    // is decided.
    const std::unique_ptr<CWoxJoinToParams> params = d.NewCommandParams();
    EXPECT_FALSE(params->checksize);
    EXPECT_EQ(JsHex(&params->joint, sizeof params->joint), Stored()) << "the joint part is the dialog's record";
}

// The operator and marquee buttons: "Select" with operators only, "Show" with a stored marquee.
TEST_F(OpJoinToSideFixture, OperatorAndMarqueeButtonsFollowWhatIsStored)
{
    API_Guid sill, post;
    PostInSill(sill, post);
    J& d = Open();
    EXPECT_FALSE(Info(d, J::kSelect).enabled);
    EXPECT_FALSE(Info(d, J::kShow).enabled);
    EXPECT_EQ(Text(d, J::kShow), "Empty");
    EXPECT_EQ(Text(d, J::kOperatorText), "Not selected - searching all Wox planks intersecting targets");
    EXPECT_EQ(Text(d, J::kTargetText), "Please select target elements");
    SelectOnly({sill});
    HotKey("Alt+1");
    // The box covers x from 0.5 to 1.5 and y from -1 to 1, which takes in the post at x = 1.
    hostapp::Marquee m;
    m.kind = API_MarqueeHorBox;
    m.box = {0.5, -1, 1.5, 1};
    HostEdits::Get().SetMarquee(m);
    HotKey("Alt+2");
    // The host's marquee is replaced right after Alt+2, so Show staying enabled means the dialog
    // holds its own copy.
    HostEdits::Get().SetMarquee(hostapp::Marquee{});
    EXPECT_TRUE(Info(d, J::kSelect).enabled);
    EXPECT_EQ(Text(d, J::kOperatorText), "1 elements");
    EXPECT_TRUE(Info(d, J::kShow).enabled);
    EXPECT_EQ(Text(d, J::kShow), "Show");
    EXPECT_EQ(Text(d, J::kTargetText), "ArchiCAD selection(1 elements)");
    SelectOnly({});
    // Alt+1 with nothing selected empties the operators and leaves the marquee alone, so the two
    // are stored independently.
    HotKey("Alt+1");
    EXPECT_FALSE(Info(d, J::kSelect).enabled);
    EXPECT_TRUE(Info(d, J::kShow).enabled) << "the marquee stays";
}

TEST_F(OpJoinToSideFixture, NothingSelectedAsksForTargets)
{
    API_Guid sill, post;
    PostInSill(sill, post);
    J& d = Open();
    const int32_t steps = UndoDepth();
    // The answer is queued before the key is pressed, because the box comes up while HotKey() is
    // still running.
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets", "no targets");
    Store({});
    HotKey("Alt+3");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please select targets with ArchiCAD selection tool"}));
    EXPECT_NE(Stored(), "none") << "the launch stores the record before it looks for targets";
    EXPECT_EQ(UndoDepth(), steps);
    EXPECT_EQ(Text(d, J::kStatus), "");
}

// --- the edit mode

// The tenon made shows in the list; selected, it disables the type, shows its values and
// stores them; a changed length applied replaces only the length, in one step. Together with
// an operation of another type every item is disabled.
TEST_F(OpJoinToSideFixture, StoredTenonSelectedIsShownAndEdited)
{
    API_Guid sill, post;
    PostInSill(sill, post);
    J& d = Open();
    Set(d, J::kTenonLength, 0.04);
    Set(d, J::kBorderTop, 0.02);
    Set(d, J::kBorderBot, 0.02);
    Set(d, J::kBorderSides, 0.03);
    JoinPostToSill(d, sill, post);
    EXPECT_EQ(Text(d, J::kStatus), "Male joints 1, female joints 1");
    std::vector<CWoxJointSettings> made = Tenons(post);
    ASSERT_EQ(made.size(), 1u);
    // Other values in the dialog, then the operation selected.
    Set(d, J::kTenonLength, 0.07);
    Set(d, J::kMoveRight, 0.01);
    SelectOnly({post});
    std::vector<int32_t> found = Find("Tenon&");
    ASSERT_FALSE(found.empty()) << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
    Pick({found[0]});
    J& e = *Dlg();
    EXPECT_EQ(e.Mode(), CWoxOpDlgBase::kModeEdit);
    EXPECT_EQ(Text(e, J::kDoNew), "Edit (Alt+3)");
    EXPECT_FALSE(Info(e, J::kType).enabled);
    EXPECT_EQ(Value(e, J::kTenonLength), 0.04);
    EXPECT_EQ(Value(e, J::kMoveRight), 0.0);
    CWoxJointSettings shown = StoredRecord();
    EXPECT_EQ(shown.len, made[0].len);
    EXPECT_EQ(shown.borderside, made[0].borderside);
    // Only the length changed and applied.
    Set(e, J::kTenonLength, 0.045);
    // Changing a value and then putting it back leaves its mark set. The field is replaced with
    // 0.02, the number it had, so the result is the same as if it had been left alone.
    Set(e, J::kBorderBot, 0.01);
    Set(e, J::kBorderBot, 0.02);  // marked, applied as it was
    const int32_t steps = UndoDepth();
    HotKey("Alt+3");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(UndoDepth(), steps + 1);
    const std::vector<CWoxJointSettings> after = Tenons(post);
    ASSERT_EQ(after.size(), 1u);
    // The expected record is the original with one field changed. Comparing all bytes catches any
    // other field the edit might carry over from the dialog.
    CWoxJointSettings want = made[0];
    want.len = 0.045;
    EXPECT_EQ(JsHex(&after[0], sizeof after[0]), JsHex(&want, sizeof want));
}

// Two posts joined into the sill, the first one's tenon edited on its own (another border at
// the sides); both then selected and a new length applied: each keeps its own values but for
// the length, in one undo step.
TEST_F(OpJoinToSideFixture, EditOverTwoTenonsOnTwoPiecesReplacesOnlyTheMarkedFieldOfEach)
{
    API_Guid sill, post;
    PostInSill(sill, post);
    // The same post as the first, at x = 3 in the sill, which runs to x = 4.
    const API_Guid post2 =
        Plank({3, 0, 0.15, 0}, {{"iEndX", {0}}, {"iEndZ", {0.85}}, {"iWidth", {0.1}}, {"iHeight", {0.1}}});
    J& d = Open();
    Set(d, J::kTenonLength, 0.04);
    Set(d, J::kBorderTop, 0.02);
    Set(d, J::kBorderBot, 0.02);
    Set(d, J::kBorderSides, 0.03);
    SelectOnly({sill});
    HotKey("Alt+1");
    SelectOnly({post, post2});
    HotKey("Alt+3");
    EXPECT_EQ(Text(d, J::kStatus), "Male joints 2, female joints 2");
    ASSERT_EQ(Tenons(post).size(), 1u);
    ASSERT_EQ(Tenons(post2).size(), 1u);
    SelectOnly({post});
    std::vector<int32_t> found = Find("Tenon&");
    ASSERT_EQ(found.size(), 1u) << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
    Pick(found);
    // Editing the first tenon alone makes the two records differ. Without that, an edit copying
    // one whole record over both would go unnoticed.
    Set(*Dlg(), J::kBorderSides, 0.025);
    HotKey("Alt+3");
    // Copies taken before the common edit; each post is later compared with its own.
    const CWoxJointSettings before[2] = {Tenons(post)[0], Tenons(post2)[0]};
    EXPECT_EQ(before[0].borderside, 0.025);
    EXPECT_EQ(before[1].borderside, 0.03);
    SelectOnly({post, post2});
    found = Find("Tenon&");
    ASSERT_EQ(found.size(), 2u) << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
    Pick(found);
    ASSERT_EQ(Dlg()->Mode(), CWoxOpDlgBase::kModeEdit);
    Set(*Dlg(), J::kTenonLength, 0.035);
    const int32_t steps = UndoDepth();
    HotKey("Alt+3");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(UndoDepth(), steps + 1);
    const API_Guid posts[2] = {post, post2};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::vector<CWoxJointSettings> after = Tenons(posts[i]);
        ASSERT_EQ(after.size(), 1u);
        CWoxJointSettings want = before[i];
        want.len = 0.035;
        EXPECT_EQ(JsHex(&after[0], sizeof after[0]), JsHex(&want, sizeof want));
    }
    ASSERT_TRUE(HostEdits::Get().Undo());
    // The undo must bring back the length of the second post too, since both were changed in one
    // step. The temporary vector lives until the end of the statement, so the pointer into it
    // stays valid for JsHex().
    EXPECT_EQ(JsHex(&Tenons(post2)[0], sizeof before[1]), JsHex(&before[1], sizeof before[1]));
}

// A tenon and a lap selected together in the list: every item disabled; nothing selected:
// the items back, as the radios and the type enable them.
TEST_F(OpJoinToSideFixture, TenonAndLapSelectedTogetherDisableEveryItem)
{
    API_Guid sill, post;
    PostInSill(sill, post);
    // x runs from 10 to 12 along y = 0, and y, turned by 90 degrees, from -1 to 1 along x = 11, so
    // they cross at (11, 0), well away from the sill, which ends at x = 4.
    const API_Guid x = Plank({10, 0, 0, 0}, {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
    const API_Guid y = Plank({11, -1, 0, M_PI / 2}, {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
    // The laps are made directly and not through a dialog, so the surrounding undoable command and
    // the environment have to be supplied here. The environment is begun before the pieces are
    // looked up and closed after the joints are made.
    ASSERT_TRUE(RunUndoableCommand([&] {
        CWoxOpEnv env;
        env.Begin(true);
        CWoxPlankList list;
        for (const API_Guid& g : {x, y})
            list.AddOnce(WoxSettings().FindPlankHandler(g, false), 1);
        WoxLapSettings lap;
        // Cleared first, so each setting not named below is zero.
        std::memset(static_cast<void*>(&lap), 0, sizeof lap);
        lap.cutside = 1;
        lap.follow = 1;
        ASSERT_EQ(MakeLapJoints(list, lap), 2);
        CloseCommandEnv(env);
    }));
    J& d = Open();
    Set(d, J::kTenonLength, 0.04);
    Set(d, J::kBorderTop, 0.02);
    Set(d, J::kBorderBot, 0.02);
    Set(d, J::kBorderSides, 0.03);
    JoinPostToSill(d, sill, post);
    ASSERT_EQ(Tenons(post).size(), 1u);
    SelectOnly({post, x});
    const std::vector<int32_t> tenon = Find("Tenon&"), lap = Find("Lap");
    ASSERT_FALSE(tenon.empty() || lap.empty()) << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
    Pick({tenon[0], lap[0]});
    J& e = *Dlg();
    // The selection mixes two types, so the dialog goes into neither of the modes the other tests
    // use: there is no single kind of record to show or apply.
    EXPECT_NE(e.Mode(), CWoxOpDlgBase::kModeEdit);
    EXPECT_EQ(Ids(e, [](const hostdg::ItemInfo& i) { return i.enabled; }), "");
    // A selection heard afterwards leaves them so.
    e.OnSelectionChanged(nullptr, nullptr);
    EXPECT_EQ(Ids(e, [](const hostdg::ItemInfo& i) { return i.enabled; }), "");
    Pick({});
    EXPECT_EQ(e.Mode(), CWoxOpDlgBase::kModeNew);
    // Back to what radios and type allow: 16 and 18 wait for their radios, 35 to 43 for the double
    // tenon's box, which is off but itself enabled, and 57 for a marquee. 55 is enabled because
    // the join left the sill stored.
    EXPECT_EQ(Disabled(e), "16 18 35 37 39 41 43 57") << "the sill picked as operator";
}

}  // namespace
}  // namespace mctest
