// The groove and lap joint dialogs of the machining palette's Tools section (icons 6 and 7):
// their settings records "WOGR" and "WOLJ" as written and as read back from whatever the
// configuration holds, the enabling of the groove's oversizes, the change marks, the new
// commands on a post standing in a sill and on two crossing planks, and the edit mode on
// the grooves of tests/scenarios/fixtures/mc_palette.json (two posts sunk into the halves
// of a plank) and on laps the dialog made.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "DGHost.h"
#include "GSResources.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "McPaletteFixture.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "PointInput.h"
#include "Prompts.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "shell/DataBlockStore.h"
#include "ui/machining/McListDlg.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpGroDlg.h"
#include "ui/machining/OpGroLapRecords.h"
#include "ui/machining/OpLapDlg.h"

namespace mctest {
namespace {

using hostapp::HostEdits;
using G = CWoxOpGroDlg;
using L = CWoxOpLapDlg;

// A stored real that is no number. The dialogs show 0 for it, which can be compared, whereas a NaN
// would not even equal itself.
const double kGroNaN = std::numeric_limits<double>::quiet_NaN();

// A stored record: the record's bytes, cut or padded (with 0xEE) to the size.
template <class R> std::vector<char> GroLapBytes(const R& record, size_t size)
{
    // The filler is not zero, so bytes wrongly taken from behind the record would not pass for
    // empty fields.
    std::vector<char> b(size, char(0xEE));
    std::memcpy(b.data(), &record, std::min(size, sizeof record));
    return b;
}

// Records are compared as hex text: this covers every byte, reserved ones included, and a failure
// prints both records in full.
std::string GroLapHex(const char* data, size_t size)
{
    std::string hex;
    char b[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, "%02x", uint8_t(data[i]));
        hex += b;
    }
    return hex;
}

// Fixture for both dialogs. Tests drive the palette by items, hot keys and list selections, and
// read the outcome from four places: the stored settings, the operations' own records, the
// machinings of the planks and the host's undo depth. Inputs and prompts are reset before each
// test and settled after it.
class OpGroLapFixture : public McFixture {
protected:
    void SetUp() override
    {
        McFixture::SetUp();
        hostapp::ResetInputs();
        hostapp::ResetPrompts();
    }
    void TearDown() override
    {
        // Clicks and answers that were queued but not used up are reported as failures. A test
        // that queues an answer for a message box therefore also fails when the box does not
        // appear.
        for (const std::string& left : hostapp::FinishInputs())
            ADD_FAILURE() << left;
        for (const std::string& left : hostapp::FinishPrompts())
            ADD_FAILURE() << left;
        McFixture::TearDown();
    }

    // The palette open on the icon's dialog.
    static CWoxMcToolPalette& Open(uint32_t icon)
    {
        // The page is set before the palette opens, because the palette takes its first page from
        // this setting. The tests call this once and change pages later with SwitchOperationDialog
        // or through the list.
        WoxSettings().Prefs().mcPage = icon;
        EXPECT_TRUE(ToggleMcToolPalette(1));
        CWoxMcToolPalette* p = GetOpenMcToolPalette();
        if (p == nullptr)
            throw std::runtime_error("no machining palette");
        return *p;
    }
    // Gives null when the page shown belongs to another operation. The palette itself must be
    // open, as it is used without a check.
    static G* Gro() { return dynamic_cast<G*>(GetOpenMcToolPalette()->OperationDialog()); }
    static L* Lap() { return dynamic_cast<L*>(GetOpenMcToolPalette()->OperationDialog()); }
    static CWoxMcOpTopDlg& Tools() { return *dynamic_cast<CWoxMcOpTopDlg*>(GetOpenMcToolPalette()->ToolsPage()); }

    static std::string Stored(const char tag[4])
    {
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().ReadPref(tag, &header, 1);
        if (data == nullptr || header == nullptr)
            return "none";
        return GroLapHex(data, size_t(header->size));
    }
    // Puts a raw block in place of whatever a dialog stored earlier. Empty bytes leave the tag
    // without a record, and the version can be set to one the dialogs do not read.
    static void Store(const char tag[4], const std::vector<char>& bytes, int32_t version = 0)
    {
        WoxSettings().PrefStore().SetBlock(tag, 0, 0, nullptr);
        if (!bytes.empty()) {
            ASSERT_TRUE(WoxSettings().WritePref(tag, int32_t(bytes.size()), version, bytes.data(), 1));
        }
    }
    static std::string Text(DG::Panel& panel, short item) { return panel.GetItem(item)->GetText().ToCP1252(); }
    static double Value(DG::Panel& panel, short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(panel, item, info));
        return info.value;
    }
    static bool Enabled(DG::Panel& panel, short item) { return panel.GetItem(item)->IsEnabled(); }
    // The ids of the page's disabled items, in order.
    static std::string Disabled(DG::Panel& panel)
    {
        // Goes through the items of the dialog's resource, so items that have no constant in the
        // class are covered too. A resource that is not found gives an empty text, the same as a
        // page with nothing disabled.
        std::string r;
        if (const GS::DialogResource* res = GS::FindDialog(panel.GetResourceId()))
            for (const GS::DialogItemResource& i : res->items)
                if (!Enabled(panel, short(i.id)))
                    r += (r.empty() ? "" : " ") + std::to_string(i.id);
        return r;
    }
    static std::vector<std::string> BoxTexts()
    {
        // The texts of the boxes in the order shown; an empty result means that the command ran
        // without a message.
        std::vector<std::string> r;
        for (const hostapp::ShownMessageBox& b : hostapp::ShownMessageBoxes())
            r.push_back(b.text);
        return r;
    }
    static int32_t UndoDepth() { return int32_t(HostEdits::Get().UndoDepth()); }
    static void Press(DG::Panel& panel, short item) { EXPECT_EQ(hostdg::PressItem(panel, item), ""); }
    static void Set(DG::Panel& panel, short item, double value)
    {
        EXPECT_EQ(hostdg::SetItemValue(panel, item, value), "") << "item " << item;
    }
    // The key goes to the palette, which must report it as processed, so a key that reached no
    // command fails here and not in some later check.
    static void HotKey(const char* keys)
    {
        bool processed = false;
        EXPECT_EQ(hostdg::PressHotKey(*GetOpenMcToolPalette(), keys, processed), "");
        EXPECT_TRUE(processed) << keys;
    }

    // The list's tree items whose text starts with the label, in tree order.
    static std::vector<int32_t> Find(const std::string& label)
    {
        // Collects the matches depth first, so an operation comes before the machinings listed
        // under it. Both can begin with the same label, and callers have to allow for that.
        DG::TreeView& tree = GetOpenMcToolPalette()->ListPage()->Tree();
        std::vector<int32_t> r;
        // Held in a std::function so that the lambda can call itself for the children.
        std::function<void(int32_t)> walk = [&](int32_t parent) {
            for (int32_t id : tree.GetChildItems(parent)) {
                // Searching backwards from position 0 can match at the very start only, which
                // makes this a prefix test.
                if (tree.GetItemText(id).ToCP1252().rfind(label, 0) == 0)
                    r.push_back(id);
                walk(id);
            }
        };
        walk(DG::TreeView::RootItem);
        return r;
    }
    // Selects the given items in the list page; an empty vector takes the selection away.
    static void Pick(const std::vector<int32_t>& items)
    {
        EXPECT_EQ(hostdg::SelectTreeItems(*GetOpenMcToolPalette()->ListPage(), CWoxMcListDlg::kTree, items), "");
    }

    // The machinings of the code (par1..par15 with the code first).
    static std::vector<std::vector<double>> OfCode(const API_Guid& g, double code)
    {
        std::vector<std::vector<double>> r;
        // The codes are small whole numbers, which a double holds exactly, so comparing without a
        // tolerance is fine.
        for (const auto& m : Machinings(g))
            if (m[0] == code)
                r.push_back(m);
        return r;
    }
    // The data record of the piece's first operation of the type.
    template <class Op, class R> static bool OpRecord(const API_Guid& g, R& out)
    {
        // The environment is opened for this one lookup and ends with the function; the record is
        // copied to the caller's variable before that.
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        if (piece == nullptr)
            return false;
        CWoxOpContainer& ops = piece->GetOpContainer();
        for (size_t i = 0; i < ops.Count(); ++i)
            if (const auto* op = dynamic_cast<const Op*>(ops.At(i)))
                if (op->GetData(out) != nullptr)
                    return true;
        return false;
    }
    // The same search for the groove operation, whose GetData takes a second argument and so does
    // not fit the template above. Null is passed, as the tests need the record alone.
    static bool GroRecordOf(const API_Guid& g, WoxGroToolValues& out)
    {
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        if (piece == nullptr)
            return false;
        CWoxOpContainer& ops = piece->GetOpContainer();
        for (size_t i = 0; i < ops.Count(); ++i)
            if (const auto* op = dynamic_cast<const CWoxOpGro*>(ops.At(i)))
                if (op->GetData(out, nullptr) != nullptr)
                    return true;
        return false;
    }

    API_Guid Plank(woxtest::Placement at, const woxtest::Params& params)
    {
        // Places the plank in the fixture's part and attaches an observer to it, which the tests
        // do for every plank they make themselves.
        const API_Guid g = woxtest::PlacePlankObject(part_, at, params).guid;
        HostEdits::Get().AttachObserver(g);
        return g;
    }
    // A sill 4 long along +x (0.1 wide, 0.2 high) and a post 0.1 x 0.1 standing on it at
    // x = 1, sunk 0.05 into it, up to z = 1.
    void PostInSill(API_Guid& sill, API_Guid& post)
    {
        // The sill's top lies at 0.2 and the post starts at 0.15, which gives the 0.05 of overlap.
        // An end of 0 in X and 0.85 in Z makes the post upright and ends it at 0.15 + 0.85 = 1.
        sill = Plank({0, 0, 0, 0}, {{"iEndX", {4}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
        post = Plank({1, 0, 0.15, 0}, {{"iEndX", {0}}, {"iEndZ", {0.85}}, {"iWidth", {0.1}}, {"iHeight", {0.1}}});
    }
    // Two planks 2 long, 0.1 wide, 0.2 high at level 0 crossing at (1, 0): X along +x, Y along +y.
    void CrossingPlanks(API_Guid& x, API_Guid& y)
    {
        // Y starts at (1, -1) and is turned by 90 degrees, so it runs to (1, 1) and meets X in the
        // middle of both. They share a block of 0.1 by 0.1 over the full height of 0.2.
        x = Plank({0, 0, 0, 0}, {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
        y = Plank({1, -1, 0, M_PI / 2}, {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
    }
};

// --- the tools page shows both dialogs

TEST_F(OpGroLapFixture, IconsSixAndSevenShowTheirDialogs)
{
    // Opened on another page, so that both switches have a page to change. The switch returns the
    // icon that is now shown.
    CWoxMcToolPalette& p = Open(1);
    EXPECT_EQ(SwitchOperationDialog(p, 6), 6);
    ASSERT_NE(Gro(), nullptr);
    EXPECT_EQ(Gro()->GetResourceId(), LanguageResId(49));
    EXPECT_EQ(Text(*Gro(), G::kDoNew), "Do New (Alt+3)");
    EXPECT_EQ(SwitchOperationDialog(p, 7), 7);
    ASSERT_NE(Lap(), nullptr);
    EXPECT_EQ(Lap()->GetResourceId(), LanguageResId(45));
    EXPECT_EQ(Text(*Lap(), L::kDoNew), "Do New (Alt+3)");
}

// --- the groove record

TEST_F(OpGroLapFixture, GrooveRecordAfterItemChangesIsStoredByteForByte)
{
    // The values are sums of few powers of two, so their bytes are exact and easy to read. The
    // whole record is 8 bytes of flags, ten reals and 64 zero bytes, 152 in all.
    Open(6);
    G& d = *Gro();
    // The order of the changes matters: the oversizes, R and the search can be set in this mode
    // alone, the width and the height only after the switch to forced dimensions further down. The
    // oversizes stay in the record after that switch.
    Press(d, G::kByOversize);
    Set(d, G::kSearchFemale, 1);
    Set(d, G::kRightGiven, 1);
    Set(d, G::kTop, 0.0625);
    Set(d, G::kBottom, 0.125);
    Set(d, G::kLeft, 0.25);
    Set(d, G::kRight, 0.5);
    Set(d, G::kEnds, 1.0);
    Press(d, G::kForced);
    Set(d, G::kWidth, 0.5);
    Set(d, G::kHeight, 0.25);
    Set(d, G::kMoveZ, -0.125);
    Set(d, G::kMoveY, 0.0625);
    Set(d, G::kDepth, 2.0);
    Set(d, G::kPerpendicular, 1);
    // The groove's popups are stored from 0, so entry 3 becomes 2 here and entry 4 of the type
    // becomes 3.
    Set(d, G::kTargetSurface, 3);
    Set(d, G::kGrooveType, 4);
    Set(d, G::kMaintain, 0);
    // forced dimensions, search, perpendicular, R, surface "Front" (2), "Saw groove" (3),
    // maintain off, 0; top 1/16, bottom 1/8, left 1/4, width 1/2, height 1/4, move in Z -1/8,
    // in Y 1/16, depth 2, ends 1, right 1/2; 64 zero bytes.
    EXPECT_EQ(Stored(kGrooveDlgRecordTag),
              "0001010102030000" "000000000000b03f" "000000000000c03f" "000000000000d03f" "000000000000e03f"
              "000000000000d03f" "000000000000c0bf" "000000000000b03f" "0000000000000040" "000000000000f03f"
              "000000000000e03f" + std::string(128, '0'));
}

// Each row stores a raw block, brings up the dialog and checks what it shows and what it writes
// back. Some fields are not taken over as stored: maintain is turned on and both popups go to
// their first entry.
TEST_F(OpGroLapFixture, GrooveRecordStoredIsShownSafely)
{
    WoxGroToolValues full{};
    full.usemargins = 1;
    full.marginsearch = 1;
    full.force90 = 1;
    // With R off the right oversize is not used as stored. It differs from the left one, 0.009
    // against 0.005, so that the row can tell which of the two is shown.
    full.separateright = 0;
    full.forcetargetside = 3;
    full.forceoperatorside = 2;
    full.follow = 0;
    full.overtop = 0.01;
    full.overbot = 0.02;
    full.overleft = 0.005;
    full.overright = 0.009;
    full.width = 0.05;
    full.height = 0.06;
    full.heightShift = 0.001;
    full.widthShift = 0.002;
    full.forcedepth = 0.03;
    full.overlen = 0.04;
    WoxGroToolValues given = full;
    given.separateright = 1;
    WoxGroToolValues odd = full;
    // One NaN and one infinity: both must be shown as 0 while the fields around them keep their
    // values.
    odd.overtop = kGroNaN;
    odd.forcedepth = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<char> stored;
        int32_t version;
        // by oversize, search, perpendicular, R, surface, type, maintain, top, bottom, left,
        // right, width, height, move Z, move Y, depth, ends
        double shown[17];
    };
    const short items[] = {G::kByOversize, G::kSearchFemale, G::kPerpendicular, G::kRightGiven, G::kTargetSurface,
                           G::kGrooveType, G::kMaintain,     G::kTop,           G::kBottom,     G::kLeft,
                           G::kRight,      G::kWidth,        G::kHeight,        G::kMoveZ,      G::kMoveY,
                           G::kDepth,      G::kEnds};
    // The 16 byte row holds the 8 flag bytes and one real, so the top oversize is read and the
    // rest is 0. The right shows 0 there as well, since R is off and it follows the left.
    const Case cases[] = {
        {"none: zeros, forced dimensions", {}, 0, {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"whole, R off: the right shows the left; maintain on, popups first", GroLapBytes(full, 152), 0,
         {1, 1, 1, 0, 1, 1, 1, 0.01, 0.02, 0.005, 0.005, 0.05, 0.06, 0.001, 0.002, 0.03, 0.04}},
        {"R on: the right as stored", GroLapBytes(given, 152), 0,
         {1, 1, 1, 1, 1, 1, 1, 0.01, 0.02, 0.005, 0.009, 0.05, 0.06, 0.001, 0.002, 0.03, 0.04}},
        {"its first 16 bytes", GroLapBytes(full, 16), 0, {1, 1, 1, 0, 1, 1, 1, 0.01, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"longer: the first 152 bytes", GroLapBytes(given, 200), 0,
         {1, 1, 1, 1, 1, 1, 1, 0.01, 0.02, 0.005, 0.009, 0.05, 0.06, 0.001, 0.002, 0.03, 0.04}},
        {"another version: ignored", GroLapBytes(full, 152), 1, {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"reals that are no numbers: zero", GroLapBytes(odd, 152), 0,
         {1, 1, 1, 0, 1, 1, 1, 0, 0.02, 0.005, 0.005, 0.05, 0.06, 0.001, 0.002, 0, 0.04}},
    };
    CWoxMcToolPalette& p = Open(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the switch, because the dialog reads the block when it is brought up. From
        // the second row on this replaces the record written by the row before.
        Store(kGrooveDlgRecordTag, c.stored, c.version);
        SwitchOperationDialog(p, 6);
        G& d = *Gro();
        for (size_t i = 0; i < std::size(items); ++i)
            EXPECT_EQ(Value(d, items[i]), c.shown[i]) << "item " << items[i];
        // The two radios exclude each other, so the second one is derived from the first column.
        EXPECT_EQ(Value(d, G::kForced), 1 - c.shown[0]);
        // Shown is stored: the items as a record.
        const WoxGroToolValues now = d.ReadRecord();
        EXPECT_EQ(Stored(kGrooveDlgRecordTag), GroLapHex(reinterpret_cast<const char*>(&now), sizeof now));
        // The full record was stored with maintain off and with sides 3 and 2. The record written
        // back must hold the values now shown, or the next opening would start from the old ones.
        EXPECT_EQ(now.follow, 1);
        EXPECT_EQ(now.forcetargetside, 0);
        EXPECT_EQ(now.forceoperatorside, 0);
    }
}

// --- the groove's items

TEST_F(OpGroLapFixture, GrooveOversizesFollowTheDimensioningAndR)
{
    // Checks the enabling for both ways of dimensioning, each with R on and off. By oversize, the
    // right one depends on R; with forced dimensions R makes no difference, so the last two rows
    // expect the same.
    Open(6);
    G& d = *Gro();
    struct Case {
        short radio;
        bool r;
        // enabled: ends, top, bottom, left, R, right, search, width, height
        bool enabled[9];
    };
    const short items[] = {G::kEnds,  G::kTop,          G::kBottom, G::kLeft,  G::kRightGiven,
                           G::kRight, G::kSearchFemale, G::kWidth,  G::kHeight};
    const Case cases[] = {
        {G::kByOversize, false, {true, true, true, true, true, false, true, false, false}},
        {G::kByOversize, true, {true, true, true, true, true, true, true, false, false}},
        {G::kForced, true, {true, false, false, false, false, false, false, true, true}},
        {G::kForced, false, {true, false, false, false, false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radio) + (c.r ? " R on" : " R off"));
        // R is disabled under forced dimensions, so each row first goes to the oversizes, sets R
        // there and only then presses its own radio.
        Press(d, G::kByOversize);
        Set(d, G::kRightGiven, c.r ? 1 : 0);
        Press(d, c.radio);
        for (size_t i = 0; i < std::size(items); ++i)
            EXPECT_EQ(Enabled(d, items[i]), c.enabled[i]) << "item " << items[i];
        for (short always : {G::kDepth, G::kMoveZ, G::kMoveY, G::kPerpendicular, G::kMaintain, G::kTargetSurface,
                             G::kGrooveType, G::kDoNew})
            EXPECT_TRUE(Enabled(d, always)) << "item " << always;
    }
}

// With R off a change of the left also changes the right in the items and in the stored record.
// The marks tell an edit which fields to pass on, and they must name only the field the user
// changed.
TEST_F(OpGroLapFixture, GrooveLeftOversizeWithROffCarriesTheRightButMarksOnlyTheLeft)
{
    Open(6);
    G& d = *Gro();
    Press(d, G::kByOversize);
    Set(d, G::kRightGiven, 0);
    // The two changes above have left marks of their own, which would blur the check.
    d.Edit().Clear();
    Set(d, G::kLeft, 0.007);
    EXPECT_EQ(Value(d, G::kRight), 0.007);
    EXPECT_EQ(d.Edit().marks.overleft, 1.0);
    EXPECT_EQ(d.Edit().marks.overright, 0.0);
    WoxGroToolValues stored{};
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kGrooveDlgRecordTag, &header, 1);
    ASSERT_NE(data, nullptr);
    // Copied out because the block is plain bytes with no promise of alignment. The dialog has
    // just stored a whole record, so there are enough bytes to copy.
    std::memcpy(&stored, data, sizeof stored);
    EXPECT_EQ(stored.overleft, 0.007);
    EXPECT_EQ(stored.overright, 0.007);
}

// Changes one item at a time and compares the complete set of marks, so a missing mark and a mark
// on a wrong field both fail. The marks have the layout of the record itself, which is why offsets
// of the record can be used.
TEST_F(OpGroLapFixture, GrooveItemChangesMarkTheirFields)
{
    Open(6);
    using R = WoxGroToolValues;
    struct Case {
        short item;
        double value;  // -1: press (radio)
        size_t offset;
        bool real;
    };
    // The value -1 tells the loop to press the item instead of setting it. This works because no
    // row needs a negative value.
    const Case cases[] = {
        {G::kForced, -1, offsetof(R, usemargins), false},
        {G::kSearchFemale, 1, offsetof(R, marginsearch), false},
        {G::kPerpendicular, 1, offsetof(R, force90), false},
        {G::kRightGiven, 1, offsetof(R, separateright), false},
        {G::kMaintain, 0, offsetof(R, follow), false},
        {G::kTargetSurface, 2, offsetof(R, forcetargetside), false},
        {G::kGrooveType, 3, offsetof(R, forceoperatorside), false},
        {G::kTop, 0.01, offsetof(R, overtop), true},
        {G::kBottom, 0.01, offsetof(R, overbot), true},
        {G::kLeft, 0.01, offsetof(R, overleft), true},
        {G::kWidth, 0.01, offsetof(R, width), true},
        {G::kHeight, 0.01, offsetof(R, height), true},
        {G::kMoveZ, 0.01, offsetof(R, heightShift), true},
        {G::kMoveY, 0.01, offsetof(R, widthShift), true},
        {G::kDepth, 0.01, offsetof(R, forcedepth), true},
        {G::kEnds, 0.01, offsetof(R, overlen), true},
        {G::kRight, 0.01, offsetof(R, overright), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        G& d = *Gro();
        // Every item enabled that can be: oversizes given, R on, then forced dimensions for the
        // forced width and height.
        Press(d, G::kByOversize);
        // The item under test must really change. R is therefore turned off before its own row
        // turns it on, and turned on for the others, as the right oversize needs it.
        Set(d, G::kRightGiven, c.item == G::kRightGiven ? 0 : 1);
        if (c.item == G::kWidth || c.item == G::kHeight)
            Press(d, G::kForced);
        // Cleared after the preparation and before the change under test, as the preparing steps
        // set marks as well.
        d.Edit().Clear();
        if (c.value < 0)
            Press(d, c.item);
        else
            Set(d, c.item, c.value);
        R want;
        // Cleared byte by byte, because the comparison below covers the reserved bytes too.
        std::memset(static_cast<void*>(&want), 0, sizeof want);
        auto* w = reinterpret_cast<unsigned char*>(&want);
        if (c.real) {
            const double one = 1.0;
            // A field is marked with a 1 of its own type: the real 1.0 over 8 bytes here, a single
            // byte for a flag.
            std::memcpy(w + c.offset, &one, sizeof one);
        } else {
            w[c.offset] = 1;
        }
        EXPECT_EQ(GroLapHex(reinterpret_cast<const char*>(&d.Edit().marks), sizeof want),
                  GroLapHex(reinterpret_cast<const char*>(&want), sizeof want));
    }
}

// --- the groove joint

TEST_F(OpGroLapFixture, GrooveJointOfAPostStandingInASill)
{
    // The post is the operator and the sill the target. The test follows the joint from the
    // commands through the machining and the operations to the undo.
    API_Guid sill, post;
    PostInSill(sill, post);
    Open(6);
    G& d = *Gro();
    // The groove reaches 0.02 into the sill; the post is cut there.
    Press(d, G::kByOversize);
    Set(d, G::kTop, -0.02);
    Set(d, G::kBottom, -0.02);
    // Alt+1 keeps the current selection as operators. The selection can then be replaced by the
    // sill, which Alt+3 takes as the target.
    SelectOnly({post});
    HotKey("Alt+1");
    EXPECT_EQ(d.Operators().GetCount(), 1u);
    EXPECT_TRUE(Enabled(d, G::kSelect));
    EXPECT_EQ(Text(d, G::kOperators), "1 elements");
    SelectOnly({sill});
    // Read just before the command, so that the whole joint must count as a single undo step.
    const int32_t steps = UndoDepth();
    const std::vector<std::vector<double>> none;
    HotKey("Alt+3");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(UndoDepth(), steps + 1);
    EXPECT_EQ(Text(*Gro(), G::kStatus), "Male joints 1, female joints 1");
    EXPECT_EQ(Text(*Gro(), G::kTargets), "ArchiCAD selection(1 elements)");
    // A groove on the sill's top, 0.1 long and wide from x 0.95, 0.02 deep.
    const auto grooves = OfCode(sill, 301);
    ASSERT_EQ(grooves.size(), 1u);
    // The second value is 1, where the post stands; a length of 0.1 about it runs from 0.95 to
    // 1.05. The depth is 0.02 and not the full 0.05 by which the post is sunk.
    const double want[] = {301, 1, 0, 1, 0.1, 0.02, 0.1};
    for (size_t k = 0; k < std::size(want); ++k)
        EXPECT_NEAR(grooves[0][k], want[k], 1e-9) << "par" << k;
    // The post gets no groove of its own, yet both planks carry a groove operation, since the
    // joint links them.
    EXPECT_EQ(OfCode(post, 301), none);
    EXPECT_EQ(Operations(sill), (std::vector<int32_t>{CWoxOpBase::kTypeGro}));
    EXPECT_EQ(Operations(post), (std::vector<int32_t>{CWoxOpBase::kTypeGro}));
    // The operation keeps the dialog's record.
    WoxGroToolValues kept{};
    ASSERT_TRUE(GroRecordOf(post, kept));
    // The record kept by the operation must match the stored settings byte for byte; the edit mode
    // later shows and changes this record.
    EXPECT_EQ(GroLapHex(reinterpret_cast<const char*>(&kept), sizeof kept), Stored(kGrooveDlgRecordTag));
    ASSERT_TRUE(HostEdits::Get().Undo());
    // One undo must take back the machining of the sill as well as the operation on the post.
    EXPECT_EQ(Machinings(sill), none);
    EXPECT_TRUE(Operations(post).empty());
}

TEST_F(OpGroLapFixture, GrooveWithNothingToWorkOnAsksForTargets)
{
    Open(6);
    const int32_t steps = UndoDepth();
    // The answer is queued before the hot key, because the box comes up while the command is
    // running. No undo step may be left behind and no status written.
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets", "no targets");
    HotKey("Alt+3");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please select targets with ArchiCAD selection tool"}));
    EXPECT_EQ(UndoDepth(), steps);
    EXPECT_EQ(Text(*Gro(), G::kStatus), "");
}

TEST_F(OpGroLapFixture, GrooveStoredMarqueeBoundsTheJoint)
{
    // A second post at x = 3; the marquee taken around the first alone.
    API_Guid sill, post;
    PostInSill(sill, post);
    const API_Guid other =
        Plank({3, 0, 0.15, 0}, {{"iEndX", {0}}, {"iEndZ", {0.85}}, {"iWidth", {0.1}}, {"iHeight", {0.1}}});
    Open(6);
    G& d = *Gro();
    Press(d, G::kByOversize);
    Set(d, G::kTop, -0.02);
    Set(d, G::kBottom, -0.02);
    EXPECT_FALSE(Enabled(d, G::kShow));
    hostapp::Marquee m;
    m.kind = API_MarqueeHorBox;
    // The box spans x from 0.5 to 1.5, so the post at 1 lies inside and the one at 3 outside.
    m.box = {0.5, -0.5, 1.5, 0.5};
    HostEdits::Get().SetMarquee(m);
    HotKey("Alt+2");
    // The host's marquee is removed after Alt+2 has taken it. What Show gives back can thus come
    // from the dialog's copy alone.
    HostEdits::Get().SetMarquee({});
    EXPECT_TRUE(Enabled(d, G::kShow));
    Press(d, G::kShow);
    EXPECT_EQ(HostEdits::Get().GetMarquee().kind, API_MarqueeHorBox) << "Show gives the host the stored marquee";
    // Cleared once more, so that the joint below is bounded by the stored marquee and not by one
    // in the host. Both posts are operators, and the marquee has to leave one of them out.
    HostEdits::Get().SetMarquee({});
    SelectOnly({post, other});
    HotKey("Alt+1");
    SelectOnly({sill});
    HotKey("Alt+3");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    const auto grooves = OfCode(sill, 301);
    ASSERT_EQ(grooves.size(), 1u) << "only the post inside the marquee";
    EXPECT_NEAR(grooves[0][1], 1.0, 1e-9);
    EXPECT_EQ(Operations(post), (std::vector<int32_t>{CWoxOpBase::kTypeGro}));
    EXPECT_TRUE(Operations(other).empty());
}

// --- the groove's edit mode on the fixture: A and B each hold the linked groove operation of
// the post standing on it (PA, PB the main ones).

TEST_F(OpGroLapFixture, GrooveEditShowsTheOperationAndReplacesOnlyTheDepth)
{
    // Edits two operations at once. The dialog shows the first one, and applying must change the
    // marked fields in each record and leave the rest of each as it was.
    const auto g = OpenFixture();
    Open(1);
    SelectOnly({g[kA], g[kB]});
    // Each operation (bold) with its groove (italic) under it.
    std::vector<int32_t> found = Find("Groove");
    ASSERT_EQ(found.size(), 4u) << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
    WoxGroToolValues before[2];
    // The records are read from the posts, because the main operations with the data are there; A
    // and B hold the linked ones.
    ASSERT_TRUE(GroRecordOf(g[kPA], before[0]));
    ASSERT_TRUE(GroRecordOf(g[kPB], before[1]));
    // The four matches come in tree order as operation, groove, operation, groove, so entries 0
    // and 2 are the two operations.
    found = {found[0], found[2]};
    const auto grooveA = OfCode(g[kA], 301);
    // Selecting an operation in the list turns the palette to its icon and puts the dialog into
    // the edit mode.
    Pick({found[0]});
    EXPECT_TRUE(Tools().Icon(6).IsChecked());
    ASSERT_NE(Gro(), nullptr);
    G& d = *Gro();
    EXPECT_EQ(d.Mode(), CWoxOpDlgBase::kModeEdit);
    EXPECT_EQ(Text(d, G::kDoNew), "Edit (Alt+3)");
    EXPECT_EQ(Value(d, G::kByOversize), 1);
    EXPECT_EQ(Value(d, G::kTop), -0.02);
    EXPECT_EQ(Value(d, G::kBottom), -0.02);
    EXPECT_EQ(Value(d, G::kMaintain), 1);
    // The forced sizes off, R off, no operators, no marquee.
    EXPECT_EQ(Disabled(d), "4 7 19 23 25");
    EXPECT_TRUE(Enabled(d, G::kEnds)) << "the ends in both modes";
    EXPECT_EQ(Stored(kGrooveDlgRecordTag), GroLapHex(reinterpret_cast<const char*>(&before[0]), sizeof before[0]))
        << "the shown operation's values are the dialog's settings";
    // Both grooves selected, a forced depth applied: one step, only the depth replaced.
    Pick(found);
    ASSERT_EQ(Gro()->Mode(), CWoxOpDlgBase::kModeEdit);
    Set(*Gro(), G::kDepth, 0.01);
    Set(*Gro(), G::kLeft, 0.003);
    Set(*Gro(), G::kLeft, 0.0);  // marked, and applied as the value it had
    const int32_t steps = UndoDepth();
    HotKey("Alt+3");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(UndoDepth(), steps + 1);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        WoxGroToolValues after{};
        ASSERT_TRUE(GroRecordOf(g[i == 0 ? kPA : kPB], after));
        // Each expected record starts from the operation's own earlier values, so values carried
        // over from the first operation to the second would be found.
        WoxGroToolValues want = before[i];
        want.forcedepth = 0.01;
        EXPECT_EQ(GroLapHex(reinterpret_cast<const char*>(&after), sizeof after),
                  GroLapHex(reinterpret_cast<const char*>(&want), sizeof want));
    }
    // Both edits were one step, so a single undo restores the record and the groove on A.
    ASSERT_TRUE(HostEdits::Get().Undo());
    WoxGroToolValues undone{};
    ASSERT_TRUE(GroRecordOf(g[kPA], undone));
    EXPECT_EQ(undone.forcedepth, before[0].forcedepth);
    EXPECT_EQ(OfCode(g[kA], 301), grooveA);
}

// --- the lap record

TEST_F(OpGroLapFixture, LapRecordAfterItemChangesIsStoredByteForByte)
{
    // The lap record has 4 bytes of cut side, two single bytes, two zero bytes, five reals and 8
    // zero bytes, 56 in all. The cut side is stored as the popup shows it, entry 3 as 3, unlike
    // the groove's popups, which are stored from 0.
    Open(7);
    L& d = *Lap();
    Set(d, L::kCutSide, 3);
    Set(d, L::kMaintain, 0);
    Press(d, L::kAdjustToSide);
    Set(d, L::kA, 0.5);
    Set(d, L::kB, 0.25);
    Set(d, L::kC, -0.125);
    Set(d, L::kD, 0.0625);
    Set(d, L::kE, 2.0);
    // cut side 3 (Bottom), maintain off, adjust to side (2), two zero bytes; A 1/2, B 1/4,
    // C -1/8, D 1/16, E 2; eight zero bytes.
    EXPECT_EQ(Stored(kLapDlgRecordTag), "03000000" "00" "02" "0000" "000000000000e03f" "000000000000d03f"
                                        "000000000000c0bf" "000000000000b03f" "0000000000000040" "0000000000000000");
}

TEST_F(OpGroLapFixture, LapRecordStoredIsShownSafely)
{
    // The same kind of check for the lap. Maintain is stored as off here, while the rows expect it
    // to be shown as on.
    WoxLapSettings full{};
    full.cutside = 3;
    full.follow = 0;
    full.adjust = 1;
    full.a = 0.01;
    full.b = 0.02;
    full.c = 0.03;
    full.d = 0.04;
    full.e = 0.05;
    // A copy of the full record with another side, adjusting or C, for the rows that hold values
    // out of range.
    auto with = [&](int32_t side, int8_t adjust, double c) {
        WoxLapSettings r = full;
        r.cutside = side;
        r.adjust = adjust;
        r.c = c;
        return r;
    };
    // Twenty bytes are 8 of head, 8 of A and the first 4 of B. The other half of B stays zero and
    // with it the exponent, so the result is a tiny number and not something near 0.02. It is a
    // valid real and is shown as it is.
    double halfB = 0.0;
    std::memcpy(&halfB, &full.b, 4);
    struct Case {
        const char* name;
        std::vector<char> stored;
        int32_t version;
        // cut side, maintain, no adjusting, adjust ends, adjust to side, A, B, C, D, E
        double shown[10];
    };
    // Cut sides outside the popup, 0 and 7, fall back to entry 1. An adjusting of 5 or -1 falls
    // back to none, while the fields next to it are still taken over.
    const Case cases[] = {
        {"none", {}, 0, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"whole: maintain on all the same", GroLapBytes(full, 56), 0, {3, 1, 0, 1, 0, 0.01, 0.02, 0.03, 0.04, 0.05}},
        {"its first 8 bytes", GroLapBytes(full, 8), 0, {3, 1, 0, 1, 0, 0, 0, 0, 0, 0}},
        {"its first 20 bytes: A and the low half of B's bytes", GroLapBytes(full, 20), 0,
         {3, 1, 0, 1, 0, 0.01, halfB, 0, 0, 0}},
        {"longer", GroLapBytes(full, 64), 0, {3, 1, 0, 1, 0, 0.01, 0.02, 0.03, 0.04, 0.05}},
        {"another version: ignored", GroLapBytes(full, 56), 2, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"cut side 0: Top", GroLapBytes(with(0, 1, 0.03), 56), 0, {1, 1, 0, 1, 0, 0.01, 0.02, 0.03, 0.04, 0.05}},
        {"cut side 7: Top", GroLapBytes(with(7, 2, 0.03), 56), 0, {1, 1, 0, 0, 1, 0.01, 0.02, 0.03, 0.04, 0.05}},
        {"adjusting 5: none", GroLapBytes(with(4, 5, 0.03), 56), 0, {4, 1, 1, 0, 0, 0.01, 0.02, 0.03, 0.04, 0.05}},
        {"adjusting -1: none, C no number: 0", GroLapBytes(with(2, -1, kGroNaN), 56), 0,
         {2, 1, 1, 0, 0, 0.01, 0.02, 0, 0.04, 0.05}},
    };
    const short items[] = {L::kCutSide, L::kMaintain, L::kNoAdjusting, L::kAdjustEnds, L::kAdjustToSide,
                           L::kA,       L::kB,        L::kC,           L::kD,          L::kE};
    CWoxMcToolPalette& p = Open(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(kLapDlgRecordTag, c.stored, c.version);
        SwitchOperationDialog(p, 7);
        L& d = *Lap();
        for (size_t i = 0; i < std::size(items); ++i)
            EXPECT_EQ(Value(d, items[i]), c.shown[i]) << "item " << items[i];
        // Opening stores what it shows, maintain on.
        const WoxLapSettings now = d.ReadRecord();
        // Maintain is on in what the items give and so in the record stored on opening, even where
        // the block had it off.
        EXPECT_EQ(now.follow, 1);
        EXPECT_EQ(Stored(kLapDlgRecordTag), GroLapHex(reinterpret_cast<const char*>(&now), sizeof now));
    }
}

TEST_F(OpGroLapFixture, LapItemChangesMarkTheirFields)
{
    // Marks for the lap, compared as a whole as for the groove. The three radios share one field,
    // so pressing any of them must mark the adjusting.
    Open(7);
    using R = WoxLapSettings;
    struct Case {
        short item;
        double value;  // -1: press (radio)
        size_t offset;
        int width;     // 4 int32, 1 byte, 8 real
    };
    const Case cases[] = {
        {L::kCutSide, 2, offsetof(R, cutside), 4},      {L::kMaintain, 0, offsetof(R, follow), 1},
        {L::kAdjustEnds, -1, offsetof(R, adjust), 1},   {L::kAdjustToSide, -1, offsetof(R, adjust), 1},
        {L::kNoAdjusting, -1, offsetof(R, adjust), 1},  {L::kA, 0.01, offsetof(R, a), 8},
        {L::kB, 0.01, offsetof(R, b), 8},               {L::kC, 0.01, offsetof(R, c), 8},
        {L::kD, 0.01, offsetof(R, d), 8},               {L::kE, 0.01, offsetof(R, e), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        L& d = *Lap();
        // No adjusting may already be chosen, and pressing it would then change nothing, so
        // another radio is pressed first.
        if (c.item == L::kNoAdjusting)
            Press(d, L::kAdjustEnds);
        d.Edit().Clear();
        if (c.value < 0)
            Press(d, c.item);
        else
            Set(d, c.item, c.value);
        R want;
        std::memset(static_cast<void*>(&want), 0, sizeof want);
        auto* w = reinterpret_cast<unsigned char*>(&want);
        if (c.width == 8) {
            const double one = 1.0;
            std::memcpy(w + c.offset, &one, sizeof one);
        } else if (c.width == 4) {
            // The cut side is a 32 bit integer, so its mark is a 1 of that width and not a single
            // byte.
            const int32_t one = 1;
            std::memcpy(w + c.offset, &one, sizeof one);
        } else {
            w[c.offset] = 1;
        }
        EXPECT_EQ(GroLapHex(reinterpret_cast<const char*>(&d.Edit().marks), sizeof want),
                  GroLapHex(reinterpret_cast<const char*>(&want), sizeof want));
    }
}

// --- the laps

TEST_F(OpGroLapFixture, LapOfTwoCrossingPlanksWithoutOperators)
{
    // Without operators the two targets are lapped with each other. Both get the operation and one
    // groove each, in a single undo step.
    API_Guid x, y;
    CrossingPlanks(x, y);
    Open(7);
    SelectOnly({x, y});
    const int32_t steps = UndoDepth();
    HotKey("Alt+3");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(UndoDepth(), steps + 1);
    EXPECT_EQ(Text(*Lap(), L::kStatus), "Worked on 2 element(s).");
    EXPECT_EQ(Text(*Lap(), L::kTargets), "ArchiCAD selection(2 elements)");
    EXPECT_EQ(Operations(x), (std::vector<int32_t>{CWoxOpBase::kTypeLap}));
    EXPECT_EQ(Operations(y), (std::vector<int32_t>{CWoxOpBase::kTypeLap}));
    // X (the first target, the male) grooved on its top half, Y on its bottom half, each
    // over the other's width.
    const auto gx = OfCode(x, 301);
    const auto gy = OfCode(y, 301);
    ASSERT_EQ(gx.size(), 1u) << ::testing::PrintToString(Machinings(x));
    ASSERT_EQ(gy.size(), 1u) << ::testing::PrintToString(Machinings(y));
}

// Planks are there but none is selected. The command must show its message and leave the planks
// and the undo depth as they were.
TEST_F(OpGroLapFixture, LapWithNothingSelectedAsksForTargets)
{
    API_Guid x, y;
    CrossingPlanks(x, y);
    Open(7);
    HostEdits::Get().ClearSelection();
    const int32_t steps = UndoDepth();
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets", "no targets");
    HotKey("Alt+3");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please select targets with ArchiCAD selection tool"}));
    EXPECT_EQ(UndoDepth(), steps);
    EXPECT_TRUE(Operations(x).empty());
}

// Operators alone are not enough: Y is kept as the operator, and the selection is then emptied, so
// there is no target left to work on.
TEST_F(OpGroLapFixture, LapWithOperatorsButNoTargetAsksForTargets)
{
    API_Guid x, y;
    CrossingPlanks(x, y);
    Open(7);
    SelectOnly({y});
    HotKey("Alt+1");
    HostEdits::Get().ClearSelection();
    const int32_t steps = UndoDepth();
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets", "no targets");
    HotKey("Alt+3");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please select targets with ArchiCAD selection tool"}));
    EXPECT_EQ(UndoDepth(), steps);
    EXPECT_EQ(Text(*Lap(), L::kStatus), "");
}

TEST_F(OpGroLapFixture, LapOperatorsPickedKeptAndEmptied)
{
    // Follows the operator list through its life: empty at first, filled by Alt+1, still there
    // after a command and emptied by Alt+1 with nothing selected. The Select button and the text
    // must follow each time.
    API_Guid x, y;
    CrossingPlanks(x, y);
    Open(7);
    L& d = *Lap();
    EXPECT_FALSE(Enabled(d, L::kSelect));
    EXPECT_EQ(Text(d, L::kOperators), "Select operators.");
    SelectOnly({y});
    HotKey("Alt+1");
    EXPECT_EQ(d.Operators().GetCount(), 1u);
    EXPECT_TRUE(Enabled(d, L::kSelect));
    EXPECT_EQ(Text(d, L::kOperators), "1 elements");
    // X the target, Y the operator; the list stays after the command.
    SelectOnly({x});
    HotKey("Alt+3");
    // One target and one operator count as two elements, because the lap works on both.
    EXPECT_EQ(Text(d, L::kStatus), "Worked on 2 element(s).");
    EXPECT_EQ(d.Operators().GetCount(), 1u);
    EXPECT_TRUE(Enabled(d, L::kSelect));
    // Picked with nothing selected: the list emptied.
    HostEdits::Get().ClearSelection();
    HotKey("Alt+1");
    EXPECT_EQ(d.Operators().GetCount(), 0u);
    EXPECT_FALSE(Enabled(d, L::kSelect));
    EXPECT_EQ(Text(d, L::kOperators), "Select operators.");
}

TEST_F(OpGroLapFixture, LapEditReplacesOnlyC)
{
    // Makes a lap, changes the dialog's settings, then edits C alone. The lap must keep the values
    // it was made with.
    API_Guid x, y;
    CrossingPlanks(x, y);
    Open(7);
    Set(*Lap(), L::kA, 0.01);
    Set(*Lap(), L::kB, 0.005);
    SelectOnly({x, y});
    HotKey("Alt+3");
    ASSERT_EQ(Text(*Lap(), L::kStatus), "Worked on 2 element(s).");
    const auto gx = OfCode(x, 301);
    WoxOpLapRecord before{};
    ASSERT_TRUE((OpRecord<CWoxOpLap>(x, before)));
    // The dialog's settings changed meanwhile: only C counts in the edit.
    Set(*Lap(), L::kA, 0.0);
    Set(*Lap(), L::kCutSide, 3);
    const std::vector<int32_t> found = Find("Lap");
    ASSERT_FALSE(found.empty()) << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
    Pick({found[0]});
    L& d = *Lap();
    EXPECT_EQ(d.Mode(), CWoxOpDlgBase::kModeEdit);
    EXPECT_EQ(Text(d, L::kDoNew), "Edit (Alt+3)");
    EXPECT_EQ(Disabled(d), "24") << "no item is disabled in the edit mode; Select follows the empty list";
    EXPECT_EQ(Value(d, L::kA), 0.01);
    EXPECT_EQ(Value(d, L::kB), 0.005);
    // The cut side is back at 1, although it was just set to 3: selecting the operation replaced
    // the items by its own values.
    EXPECT_EQ(Value(d, L::kCutSide), 1);
    // The selection has also replaced the stored settings by those of the operation, so the
    // changes made above are gone from them.
    EXPECT_EQ(Stored(kLapDlgRecordTag), GroLapHex(reinterpret_cast<const char*>(&before.lap), sizeof before.lap));
    Set(d, L::kC, 0.02);
    const int32_t steps = UndoDepth();
    HotKey("Alt+3");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(UndoDepth(), steps + 1);
    WoxOpLapRecord after{};
    ASSERT_TRUE((OpRecord<CWoxOpLap>(x, after)));
    // Built from the record read before the edit, so A, B and the cut side have to come through
    // unchanged.
    WoxLapSettings want = before.lap;
    want.c = 0.02;
    EXPECT_EQ(GroLapHex(reinterpret_cast<const char*>(&after.lap), sizeof after.lap),
              GroLapHex(reinterpret_cast<const char*>(&want), sizeof want));
    EXPECT_NE(OfCode(x, 301), gx) << "the lap made again";
    EXPECT_EQ(Text(*Lap(), L::kStatus), "") << "an edit writes no result";
}

TEST_F(OpGroLapFixture, LapEditOverTwoLapsOnTwoPiecesReplacesOnlyTheMarkedFieldOfEach)
{
    // Two pairs of crossing planks, 5 apart: the first lapped with D 0.01 and E 0.02, the
    // second with D 0.03.
    API_Guid x1, y1, x2, y2;
    CrossingPlanks(x1, y1);
    // CrossingPlanks has a fixed place, so the second pair is written out here, moved by 5 in y
    // and far from the first.
    x2 = Plank({0, 5, 0, 0}, {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
    y2 = Plank({1, 4, 0, M_PI / 2}, {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
    Open(7);
    Set(*Lap(), L::kD, 0.01);
    Set(*Lap(), L::kE, 0.02);
    SelectOnly({x1, y1});
    HotKey("Alt+3");
    ASSERT_EQ(Text(*Lap(), L::kStatus), "Worked on 2 element(s).");
    // E is not set again, so the second lap is made with 0.02 there as well; D is what tells the
    // two laps apart.
    Set(*Lap(), L::kD, 0.03);
    SelectOnly({x2, y2});
    HotKey("Alt+3");
    ASSERT_EQ(Text(*Lap(), L::kStatus), "Worked on 2 element(s).");
    WoxOpLapRecord before[2]{};
    ASSERT_TRUE((OpRecord<CWoxOpLap>(x1, before[0])));
    ASSERT_TRUE((OpRecord<CWoxOpLap>(x2, before[1])));
    // If both had the same D, the test could not show that the values of X1 stay out of the record
    // of X2.
    ASSERT_EQ(before[1].lap.d, 0.03);
    // The operations of X1 and X2 selected in the list, only "Adjust ends" chosen: the other
    // values shown (those of X1) are not passed on.
    SelectOnly({x1, x2});
    const std::vector<int32_t> found = Find("Lap");
    // With X1 and X2 alone selected there is one lap for each in the list. Their partners would
    // add entries of their own.
    ASSERT_EQ(found.size(), 2u) << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
    Pick(found);
    ASSERT_EQ(Lap()->Mode(), CWoxOpDlgBase::kModeEdit);
    // This marks the adjusting only. D shows 0.01 from X1 but is not marked, so X2 has to keep its
    // 0.03.
    Press(*Lap(), L::kAdjustEnds);
    const int32_t steps = UndoDepth();
    HotKey("Alt+3");
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(UndoDepth(), steps + 1);
    const API_Guid males[] = {x1, x2};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        WoxOpLapRecord after{};
        ASSERT_TRUE((OpRecord<CWoxOpLap>(males[i], after)));
        WoxLapSettings want = before[i].lap;
        want.adjust = 1;
        EXPECT_EQ(GroLapHex(reinterpret_cast<const char*>(&after.lap), sizeof after.lap),
                  GroLapHex(reinterpret_cast<const char*>(&want), sizeof want));
    }
}

// --- operations of two kinds

TEST_F(OpGroLapFixture, GrooveAndCutTogetherDisableTheDialog)
{
    // A selection that mixes two kinds of operation fits no single dialog, so the page shown is
    // blocked as a whole and released when the selection is gone.
    const auto g = OpenFixture();
    Open(6);
    SelectOnly({g[kA]});
    std::vector<int32_t> items;
    for (const char* label : {"Joint", "Groove"}) {
        const std::vector<int32_t> found = Find(label);
        ASSERT_FALSE(found.empty()) << label << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
        // The first match of each label is taken, which gives one item of either kind for the
        // common selection.
        items.push_back(found[0]);
    }
    Pick(items);
    G& d = *Gro();
    EXPECT_EQ(d.Mode(), 3);
    const std::string all = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 "
                            "33 34 35 36 37 38 39 40 41";
    EXPECT_EQ(Disabled(d), all);
    // Nothing selected in the list: every item back but for what the enabling rules keep off.
    Pick({});
    EXPECT_EQ(d.Mode(), CWoxOpDlgBase::kModeNew);
    // Eight items stay off by the usual rules: the six for the oversizes, R and the search, as the
    // dimensions are forced, and the two that need operators or a stored marquee.
    EXPECT_EQ(Disabled(d), "4 7 13 15 17 18 19 20");
}

// --- an operation whose data cannot be found

TEST_F(OpGroLapFixture, OperationWithoutDataLeavesTheItemsButTakesTheEditCaption)
{
    // Neither holds a record of its own nor names a target that would.
    const CWoxOpGro groove;
    // Both operations are made here and belong to no plank, so there is nothing their data could
    // come from.
    const CWoxOpLap lap;
    struct Case {
        uint32_t icon;
        const CWoxOpBase* op;
        short item, apply;
        const char* tag;
    };
    const Case cases[] = {
        {6, &groove, G::kDepth, G::kDoNew, kGrooveDlgRecordTag},
        {7, &lap, L::kC, L::kDoNew, kLapDlgRecordTag},
    };
    CWoxMcToolPalette& p = Open(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        SwitchOperationDialog(p, c.icon);
        CWoxOpDlgBase& d = *dynamic_cast<CWoxOpDlgBase*>(GetOpenMcToolPalette()->OperationDialog());
        // Set before the selection, so that a dialog that cleared its items or loaded zeros would
        // lose a value that can be seen.
        Set(d, c.item, 0.03);
        const std::string stored = Stored(c.tag);
        McSelectionInfo info;
        // The selection is put together by hand, because these operations appear in no list from
        // which they could be picked.
        info.state = CWoxOpDlgBase::kModeEdit;
        info.count = 1;
        info.operation = c.op;
        d.LoadFromSelection(info);
        EXPECT_EQ(d.Mode(), CWoxOpDlgBase::kModeEdit);
        EXPECT_EQ(Text(d, c.apply), "Edit (Alt+3)");
        EXPECT_EQ(Value(d, c.item), 0.03);
        // Nothing was loaded, so nothing may be stored either. The mode and the caption change all
        // the same, and the items stay enabled.
        EXPECT_EQ(Stored(c.tag), stored);
        EXPECT_TRUE(Enabled(d, c.item));
        EXPECT_TRUE(Enabled(d, c.apply));
    }
}

}  // namespace
}  // namespace mctest
