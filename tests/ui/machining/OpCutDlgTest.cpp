// The Tools section of the machining palette: the tools page and its switch between the
// operation dialogs, the cut and join dialog's settings record "TBCJ" and change marks, and
// the edit mode on the project tests/scenarios/fixtures/op_cut_scarf.json (made by
// OpCutFixture.ScenarioFixture): S1 and S2, the halves of a plank 4 long (0.1 wide, 0.2 high)
// along +x from the origin, split at x = 2 by a simple scarf with two drills that maintains
// the machinings (S1 holds the main cut operation); P, a plain plank 2 long at (0, 2).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DGHost.h"
#include "GSResources.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "Prompts.h"
#include "McPaletteFixture.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "machining/CutJoin.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/DataBlockStore.h"
#include "ui/machining/McListDlg.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpCutDlg.h"
#include "ui/machining/OpDlgBase.h"

namespace mctest {
namespace {

using hostapp::HostEdits;

// The path points into the source tree, so a run that makes the fixture anew overwrites the stored
// project itself.
const std::string kScarfFixture = WOX_SOURCE_DIR "/tests/scenarios/fixtures/op_cut_scarf.json";
// Indices into the element list that OpenScarfFixture returns. They follow the order in which
// MakeScarfFixture creates the pieces: S1 first, S2 by the cut, P last.
enum : size_t { kS1, kS2, kP, kScarfCount };

constexpr double kScarfA = 0.4;

// The static helpers look up the open palette on each call and dereference it, so a test must call
// Open first. Looking the dialog up anew also matters because switching operations replaces it; a
// reference kept from before a switch must not be used afterwards.
class OpCutFixture : public McFixture {
protected:
    CWoxMcToolPalette& Open()
    {
        // The toggle answers true when it has opened the palette and false when it has closed it,
        // so Open expects to find the palette closed.
        EXPECT_TRUE(ToggleMcToolPalette(1));
        CWoxMcToolPalette* p = GetOpenMcToolPalette();
        // The function returns a reference, so a missing palette has to end the test by an
        // exception; the EXPECT above would let it run on.
        if (p == nullptr)
            throw std::runtime_error("no machining palette");
        return *p;
    }
    // Null when the palette shows the dialog of another operation, which the tests use to tell
    // that the cut dialog is gone.
    static CWoxOpCutDlg* CutDlg() { return dynamic_cast<CWoxOpCutDlg*>(GetOpenMcToolPalette()->OperationDialog()); }
    static CWoxMcOpTopDlg& Tools() { return *dynamic_cast<CWoxMcOpTopDlg*>(GetOpenMcToolPalette()->ToolsPage()); }

    // Places a plank 4 long, cuts it with the add-on's own cut and join code, then places P. The
    // order of these steps fixes the indices kS1, kS2 and kP.
    void MakeScarfFixture()
    {
        HostEdits::Get().ClearSelection();
        const API_Guid s1 = woxtest::PlacePlankObject(part_, {0, 0, 0, 0},
                                                      {{"iEndX", {4}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                                .guid;
        HostEdits::Get().AttachObserver(s1);
        // The cut runs inside one undo step, with the operation environment closed before the step
        // ends.
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            CWoxPlankList list;
            API_Element rec = woxtest::PieceFixture::Fetch(s1);
            ASSERT_NE(list.AddByGuid(rec, 0x76001), nullptr);
            WoxCutRequest r;
            // Starting from the defaults keeps the fields not named here, such as the gap, at
            // valid values.
            r.settings = DefaultCutJoinSettings();
            r.settings.kind = 3;
            r.settings.cutType = 1;
            r.settings.follow = 1;
            r.settings.a = kScarfA;
            r.settings.b = 0.05;
            r.settings.drillDia = 0.012;
            r.settings.drillCount = 2;
            r.settings.side = 1;
            r.viewDirection = Vector3D(0, 0, -1);
            r.drawingPlane = {0, 0, 1, 0};
            // Only x = 2 decides where the plank is split: half of its length 4. The point lies at
            // y = 0.3, beside the plank, which is 0.1 wide, in the drawing plane z = 0 seen
            // straight from above.
            r.pickPoint1 = Vector3D(2, 0.3, 0);
            ASSERT_EQ(CutAndJoinPlanks(list, r, true), 1);
            // The list held S1 alone before the cut, so entry 1 is the new half. It needs its own
            // observer, as S1 got one above.
            HostEdits::Get().AttachObserver(list.Entries().at(1).piece->Guid());
            EXPECT_TRUE(env.Close());
        });
        // Placed after the cut so that it comes third, and at y = 2 so that it lies clear of the
        // scarfed planks.
        const API_Guid p = woxtest::PlacePlankObject(part_, {0, 2, 0, 0},
                                                     {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                               .guid;
        HostEdits::Get().AttachObserver(p);
    }

    // Returns the elements in the project's order, to be indexed with kS1, kS2 and kP. The library
    // kinds are brought up to date after loading, before a test uses the pieces.
    std::vector<API_Guid> OpenScarfFixture()
    {
        std::string error;
        EXPECT_TRUE(hostapp::OpenProjectFile(kScarfFixture, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        return hostapp::Application::Get().ElementGuids();
    }

    // The tree items of the list with the label, in tree order.
    static std::vector<int32_t> Find(const std::string& label)
    {
        DG::TreeView& tree = GetOpenMcToolPalette()->ListPage()->Tree();
        std::vector<int32_t> r;
        // The lambda calls itself, so it needs a named std::function; auto would not allow the
        // capture. A parent is visited before its children, which gives the tree order.
        std::function<void(int32_t)> walk = [&](int32_t parent) {
            for (int32_t id : tree.GetChildItems(parent)) {
                // The whole label must match, including the number in one like "Drilling top
                // 1.933".
                if (tree.GetItemText(id).ToCP1252() == label)
                    r.push_back(id);
                // The children are searched even below an item that matched, so nested items with
                // the same label are found too.
                walk(id);
            }
        };
        walk(DG::TreeView::RootItem);
        return r;
    }
    // An empty list takes the selection away. The host helper answers with an empty text on
    // success, so a failure prints its reason.
    static void Pick(const std::vector<int32_t>& items)
    {
        EXPECT_EQ(hostdg::SelectTreeItems(*GetOpenMcToolPalette()->ListPage(), CWoxMcListDlg::kTree, items), "");
    }
    static int32_t UndoDepth() { return int32_t(HostEdits::Get().UndoDepth()); }

    // The stored TBCJ record as hex, or "none".
    static std::string StoredRecord()
    {
        const DataBlockHeader* header = nullptr;
        // The header tells how many bytes are stored, so a record shorter than the settings struct
        // comes out at its real length.
        const char* data = WoxSettings().ReadPref(kCutJoinRecordTag, &header, 1);
        if (data == nullptr || header == nullptr)
            return "none";
        std::string hex;
        char b[4];
        for (int32_t i = 0; i < header->size; ++i) {
            // Without the cast a signed char would be widened with its sign: the byte ae would
            // print as ffffffae, and the buffer has room for just two digits and the closing zero.
            std::snprintf(b, sizeof b, "%02x", uint8_t(data[i]));
            hex += b;
        }
        return hex;
    }
    static std::string Text(DG::Panel& panel, short item) { return panel.GetItem(item)->GetText().ToCP1252(); }
    // Gives pop-ups, check boxes and number fields alike as a double, so one table of numbers can
    // describe different kinds of items.
    static double Value(DG::Panel& panel, short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(panel, item, info));
        return info.value;
    }
    static bool Enabled(DG::Panel& panel, short item) { return panel.GetItem(item)->IsEnabled(); }
};

// The project the tests here and the scenario op_cut_edit.lua open, made by the add-on's own
// code: run with UPDATE_GOLDEN=1 to make it anew, otherwise it checks the stored file.
TEST_F(OpCutFixture, ScenarioFixture)
{
    // Only the presence of the variable counts, not its value. The new project is saved and then
    // read back below, so the checks run on the stored form in both cases.
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        MakeScarfFixture();
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(kScarfFixture, error)) << error;
    }
    const std::vector<API_Guid> g = OpenScarfFixture();
    ASSERT_EQ(g.size(), size_t(kScarfCount));
    // The cut leaves one operation on each half, while P stays without any. The machinings are
    // checked as well, since an operation alone would not show that the halves were really worked.
    EXPECT_EQ(Operations(g[kS1]), (std::vector<int32_t>{1}));
    EXPECT_EQ(Operations(g[kS2]), (std::vector<int32_t>{1}));
    EXPECT_TRUE(Operations(g[kP]).empty());
    EXPECT_FALSE(Machinings(g[kS1]).empty());
    EXPECT_FALSE(Machinings(g[kS2]).empty());
}


// --- the tools page

TEST_F(OpCutFixture, SwitchShowsTheDialogOfTheIconChecksItAloneAndStoresIt)
{
    CWoxMcToolPalette& p = Open();
    EXPECT_FALSE(Enabled(Tools(), 2));
    EXPECT_FALSE(Enabled(Tools(), 3));
    struct Case {
        int32_t asked, shown, resource;
    };
    // The icons 2 and 3 have no dialog, and 0, 9 and -1 lie outside the icons; all of them fall
    // back to the cut dialog 1. The resource number is the one before the language is applied.
    const Case cases[] = {{1, 1, 44}, {2, 1, 44}, {3, 1, 44}, {0, 1, 44}, {9, 1, 44}, {-1, 1, 44},
                          {4, 4, 47}, {5, 5, 48}, {6, 6, 49}, {7, 7, 45}, {8, 8, 46}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Starts from another stored page, so that the check below shows the switch writing the
        // index. It must store the dialog shown, not the one asked for: asking for 9 stores 1.
        WoxSettings().Prefs().mcPage = 6;
        EXPECT_EQ(SwitchOperationDialog(p, c.asked), c.shown);
        EXPECT_EQ(WoxSettings().Prefs().mcPage, uint32_t(c.shown));
        ASSERT_NE(p.OperationDialog(), nullptr);
        EXPECT_EQ(p.OperationDialog()->GetResourceId(), LanguageResId(c.resource));
        // One tab after each switch means that the former dialog's tab was taken away and not left
        // beside the new one.
        EXPECT_EQ(p.OperationTabs().GetTabItemCount(), 1);
        for (int32_t i = 1; i <= CWoxMcOpTopDlg::kIcons; ++i)
            EXPECT_EQ(Tools().Icon(i).IsChecked(), i == c.shown) << i;
    }
}

TEST_F(OpCutFixture, StoredIndexWithoutDialogOpensTheCutDialog)
{
    for (uint32_t stored : {2u, 0u, 9u}) {
        SCOPED_TRACE(stored);
        // The index has to be set before the palette opens, as opening is what reads it and puts
        // it right.
        WoxSettings().Prefs().mcPage = stored;
        Open();
        ASSERT_NE(CutDlg(), nullptr);
        EXPECT_TRUE(Tools().Icon(1).IsChecked());
        EXPECT_EQ(WoxSettings().Prefs().mcPage, 1u);
        // Closes the palette, so that the next round opens a new one with its own stored index.
        EXPECT_FALSE(ToggleMcToolPalette(1));
        hostdg::DeleteCollected();
    }
}

TEST_F(OpCutFixture, ChoosingTheShownIconAgainBuildsItsDialogAnew)
{
    CWoxMcToolPalette& p = Open();
    // Used only for the null check. The new dialog may be built at the same address, so comparing
    // pointers would prove nothing; the gap typed in below and lost again does.
    CWoxOpCutDlg* before = CutDlg();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(hostdg::SetItemValue(*before, CWoxOpCutDlg::kGap, 0.5), "");
    EXPECT_EQ(hostdg::PressItem(Tools(), 1), "");
    ASSERT_NE(CutDlg(), nullptr);
    EXPECT_EQ(CutDlg()->Mode(), CWoxOpDlgBase::kModeNew);
    EXPECT_EQ(Value(*CutDlg(), CWoxOpCutDlg::kGap), 0.0) << "the stored settings loaded again";
    EXPECT_TRUE(Tools().Icon(1).IsChecked());
    // Another operation's icon replaces the dialog, after which the cast in CutDlg gives null.
    EXPECT_EQ(hostdg::PressItem(Tools(), 6), "");
    EXPECT_EQ(CutDlg(), nullptr);
    EXPECT_EQ(p.OperationDialog()->GetResourceId(), LanguageResId(49));
    EXPECT_TRUE(Tools().Icon(6).IsChecked());
    EXPECT_FALSE(Tools().Icon(1).IsChecked());
}

// --- the settings record

// A record of the given bytes of TBCJ: the fields at their places, the rest zero.
std::vector<char> TbcjBytes(const WoxCutJoinSettings& s, size_t size)
{
    // A size below the struct's cuts the record off and a larger one pads it with zeros. With 8
    // bytes only the joint type and the cut type remain.
    std::vector<char> b(size, 0);
    std::memcpy(b.data(), &s, std::min(size, sizeof s));
    return b;
}

TEST_F(OpCutFixture, StoredRecordIsShownOverTheDefaults)
{
    WoxCutJoinSettings scarf = DefaultCutJoinSettings();
    scarf.kind = 3;
    scarf.cutType = 1;
    scarf.gap = 0.01;
    scarf.follow = 0;
    scarf.a = 0.4;
    scarf.b = 0.05;
    scarf.drillDia = 0.012;
    scarf.drillCount = 2;
    scarf.side = 4;
    scarf.midDrillDist = 0.1;
    WoxCutJoinSettings fromPage = DefaultCutJoinSettings();
    fromPage.kind = 2;
    fromPage.cutType = 1;
    fromPage.gap = 0.02;
    // Keeps the valid scarf fields beside three bad ones, to show that each bad field falls back
    // by itself: the joint type to 1, the side to 1 and the gap to 0, while A stays 0.4.
    WoxCutJoinSettings odd = scarf;
    odd.kind = 7;
    odd.side = 0;
    odd.gap = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<char> stored;  // empty: none
        // joint type, click, gap, maintain, side, A, B, drill count, drill dia, middle distance
        double shown[10];
        bool jointItems;
    };
    // The maintain item is expected on in every case, even where the stored record holds 0 for it.
    // The click item shows 1 for cut type 1 and 0 for the default cut type.
    const Case cases[] = {
        {"none: the defaults", {}, {1, 0, 0, 1, 1, 0, 0, 0, 0, 0}, false},
        {"a scarf, maintain off", TbcjBytes(scarf, 80), {3, 1, 0.01, 1, 4, 0.4, 0.05, 2, 0.012, 0.1}, true},
        {"the plank page's three fields", TbcjBytes(fromPage, 80), {2, 1, 0.02, 1, 1, 0, 0, 0, 0, 0}, false},
        {"its first 8 bytes: the rest are the defaults", TbcjBytes(scarf, 8), {3, 1, 0, 1, 1, 0, 0, 0, 0, 0}, true},
        {"no such joint type, side 0, a gap that is no number", TbcjBytes(odd, 80),
         {1, 1, 0, 1, 1, 0.4, 0.05, 2, 0.012, 0.1}, false},
    };
    CWoxMcToolPalette& p = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the record of the case before, so that the case without one really starts from
        // the defaults.
        WoxSettings().PrefStore().SetBlock(kCutJoinRecordTag, 0, 0, nullptr);
        if (!c.stored.empty()) {
            ASSERT_TRUE(WoxSettings().WritePref(kCutJoinRecordTag, int32_t(c.stored.size()), 0, c.stored.data(), 1));
        }
        // The record is read when the dialog is built, so the dialog is built anew after storing
        // it. The reference is taken only afterwards, because the old dialog is gone.
        SwitchOperationDialog(p, 1);
        CWoxOpCutDlg& d = *CutDlg();
        // In the same order as the numbers in Case::shown, as both are read with one index.
        const short items[] = {CWoxOpCutDlg::kJointType, CWoxOpCutDlg::kClick,    CWoxOpCutDlg::kGap,
                               CWoxOpCutDlg::kMaintain,  CWoxOpCutDlg::kSide,     CWoxOpCutDlg::kA,
                               CWoxOpCutDlg::kB,         CWoxOpCutDlg::kDrillCount, CWoxOpCutDlg::kDrillDia,
                               CWoxOpCutDlg::kMidDrillDist};
        for (size_t i = 0; i < std::size(items); ++i)
            EXPECT_EQ(Value(d, items[i]), c.shown[i]) << "item " << items[i];
        // These items belong to the joint and are enabled only where the joint type shown is 3,
        // whereas gap and join stay usable for every type.
        for (short id : {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25})
            EXPECT_EQ(Enabled(d, id), c.jointItems) << "item " << id;
        EXPECT_TRUE(Enabled(d, CWoxOpCutDlg::kGap));
        EXPECT_TRUE(Enabled(d, CWoxOpCutDlg::kJoin));
        // Compares with the bytes as they were stored: the 8 byte record must not grow to full
        // length, and the bad values must not be replaced by the corrected ones shown.
        std::string stored = c.stored.empty() ? "none" : "";
        for (char b : c.stored) {
            char x[4];
            std::snprintf(x, sizeof x, "%02x", uint8_t(b));
            stored += x;
        }
        EXPECT_EQ(StoredRecord(), stored) << "showing the record stores nothing";
    }
}

TEST_F(OpCutFixture, JointSettingsFollowTheJointTypeAtOnce)
{
    Open();
    CWoxOpCutDlg& d = *CutDlg();
    // The order covers switching the joint items on, off, leaving them off between two types, and
    // on again, without building the dialog anew.
    for (int32_t type : {3, 1, 2, 3}) {
        EXPECT_EQ(hostdg::SetItemValue(d, CWoxOpCutDlg::kJointType, type), "");
        EXPECT_EQ(Enabled(d, CWoxOpCutDlg::kA), type == 3) << type;
        EXPECT_EQ(Enabled(d, CWoxOpCutDlg::kJointGroup), type == 3) << type;
        EXPECT_TRUE(Enabled(d, CWoxOpCutDlg::kGap));
    }
}

TEST_F(OpCutFixture, RecordReadFromTheItemsIsStoredWhole)
{
    Open();
    CWoxOpCutDlg& d = *CutDlg();
    const std::pair<short, double> set[] = {{CWoxOpCutDlg::kJointType, 3}, {CWoxOpCutDlg::kGap, 0.01},
                                            {CWoxOpCutDlg::kSide, 2},      {CWoxOpCutDlg::kA, 0.4},
                                            {CWoxOpCutDlg::kB, 0.05},      {CWoxOpCutDlg::kDrillCount, 2},
                                            {CWoxOpCutDlg::kDrillDia, 0.012}, {CWoxOpCutDlg::kMidDrillDist, 0.1},
                                            {CWoxOpCutDlg::kClick, 1}};
    for (const auto& [item, value] : set)
        EXPECT_EQ(hostdg::SetItemValue(d, item, value), "");
    EXPECT_EQ(StoredRecord(), "none") << "no item change stores the record";
    // Reading the items is also what stores them. The record is 80 bytes: 4 + 4 + 8 + 1 + 7 + 8 +
    // 8 + 8 + 4 + 4 + 8 + 16, the 7 zeros bringing A to offset 24.
    d.ReadItems();
    // kind 3, cut type 1, gap 0.01, maintain 1, zeros, A 0.4, B 0.05, drill dia 0.012, 2
    // drills, side 2, middle distance 0.1, 16 zero bytes.
    EXPECT_EQ(StoredRecord(),
              "03000000" "01000000" "7b14ae47e17a843f" "01" "00000000000000" "9a9999999999d93f" "9a9999999999a93f"
              "fa7e6abc7493883f" "02000000" "02000000" "9a9999999999b93f" "00000000000000000000000000000000");
}

// Join stores the record only once it has its targets; the join itself takes none of it.
TEST_F(OpCutFixture, JoinStoresTheRecordOnceItHasTargets)
{
    const API_Guid p = woxtest::PlacePlankObject(part_, {0, 2, 0, 0},
                                                 {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                           .guid;
    Open();
    CWoxOpCutDlg& d = *CutDlg();
    EXPECT_EQ(hostdg::SetItemValue(d, CWoxOpCutDlg::kGap, 0.01), "");
    HostEdits::Get().ClearSelection();
    // Taken after the plank is placed, so that the comparison at the end covers the two presses of
    // Join alone.
    const int32_t steps = UndoDepth();
    size_t boxes = hostapp::ShownMessageBoxes().size();
    // The answer must be queued before the press, as the message box is shown and answered while
    // the press runs.
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets with ArchiCAD selection tool", "no targets");
    EXPECT_EQ(hostdg::PressItem(d, CWoxOpCutDlg::kJoin), "");
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes + 1);
    EXPECT_EQ(StoredRecord(), "none") << "no targets: nothing stored";
    // One plank alone joins with nothing.
    HostEdits::Get().Select({p}, true);
    boxes = hostapp::ShownMessageBoxes().size();
    hostapp::QueueMessageBoxAnswer(IDOK, "Cannot find any plank to join from targets.", "nothing to join");
    EXPECT_EQ(hostdg::PressItem(d, CWoxOpCutDlg::kJoin), "");
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes + 1);
    EXPECT_EQ(UndoDepth(), steps);
    EXPECT_EQ(Text(d, CWoxOpCutDlg::kStatus), "");
    // 32 hex digits are the first 16 bytes: joint type 1, cut type 2, which goes with the click
    // item left at 0, and the gap 0.01 as a little-endian double.
    EXPECT_EQ(StoredRecord().substr(0, 32), "0100000002000000" "7b14ae47e17a843f");
}

// --- change marks

TEST_F(OpCutFixture, EveryItemChangeMarksItsField)
{
    Open();
    struct Case {
        short item;
        double value;
        size_t offset;  // the marked field
    };
    using S = WoxCutJoinSettings;
    // The click item has no mark of its own; sizeof(S) lies past the last field, so for it all
    // marks must stay zero.
    const Case cases[] = {{CWoxOpCutDlg::kJointType, 3, offsetof(S, kind)},
                          {CWoxOpCutDlg::kGap, 0.2, offsetof(S, gap)},
                          {CWoxOpCutDlg::kMaintain, 0, offsetof(S, follow)},
                          {CWoxOpCutDlg::kA, 0.3, offsetof(S, a)},
                          {CWoxOpCutDlg::kB, 0.3, offsetof(S, b)},
                          {CWoxOpCutDlg::kDrillCount, 3, offsetof(S, drillCount)},
                          {CWoxOpCutDlg::kSide, 3, offsetof(S, side)},
                          {CWoxOpCutDlg::kDrillDia, 0.02, offsetof(S, drillDia)},
                          {CWoxOpCutDlg::kMidDrillDist, 0.2, offsetof(S, midDrillDist)},
                          {CWoxOpCutDlg::kClick, 1, sizeof(S)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CWoxOpCutDlg& d = *CutDlg();
        d.Edit().Clear();
        // The joint items can be set only with joint type 3. This change marks the joint type
        // itself, hence the second Clear. For the first case it also means that setting 3 over 3
        // must still mark the field.
        EXPECT_EQ(hostdg::SetItemValue(d, CWoxOpCutDlg::kJointType, 3), "");  // the joint items enabled
        d.Edit().Clear();
        EXPECT_EQ(hostdg::SetItemValue(d, c.item, c.value), "");
        const auto* marks = reinterpret_cast<const unsigned char*>(&d.Edit().marks);
        WoxCutJoinSettings want;
        // The padding bytes are zeroed too, because the structs are compared byte by byte below.
        std::memset(static_cast<void*>(&want), 0, sizeof want);
        auto* w = reinterpret_cast<unsigned char*>(&want);
        // The marks have the layout of the settings, a changed field holding 1 in its own type: an
        // int32_t for three fields, a single byte for maintain, a double for the rest.
        if (c.offset == offsetof(S, kind) || c.offset == offsetof(S, drillCount) || c.offset == offsetof(S, side))
            *reinterpret_cast<int32_t*>(w + c.offset) = 1;
        else if (c.offset == offsetof(S, follow))
            w[c.offset] = 1;
        else if (c.offset < sizeof(S))
            *reinterpret_cast<double*>(w + c.offset) = 1.0;
        // Comparing the whole struct also catches a mark set on a field that was not changed.
        EXPECT_EQ(std::memcmp(marks, w, sizeof want), 0);
    }
}

// --- the edit mode

// What an operation command's body wrote before it failed does not stay, and the failure
// reaches the caller.
TEST_F(OpCutFixture, AFailedOperationCommandIsTakenBackWhole)
{
    const struct {
        const char* name;
        int fail;  // 0 none, 1 vx::CAcadException, 2 std::runtime_error, 3 an int
        const char* what;
    } cases[] = {
        {"no failure", 0, ""},
        {"a host error", 1, "refused"},
        {"a runtime error", 2, "failed"},
        {"anything else", 3, "Unknown exception inside Undo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t steps = HostEdits::Get().UndoDepth();
        const size_t elements = hostapp::Application::Get().ElementGuids().size();
        std::string caught;
        // Stays -1 when the command throws, which tells a failure from the body's answer 0.
        int32_t answer = -1;
        try {
            answer = RunOperationCommand([&] {
                // The line is created before the failure, so there is something to take back: a
                // failed command must leave the element count and the undo depth as they were, a
                // good one adds one to each.
                API_Element line{};
                line.header.typeID = API_LineID;
                ACAPI_Element_GetDefaults(&line, nullptr);
                EXPECT_EQ(ACAPI_Element_Create(&line, nullptr), NoError);
                if (c.fail == 1)
                    throw vx::CAcadException(APIERR_GENERAL, line.header.guid, "refused");
                if (c.fail == 2)
                    throw std::runtime_error("failed");
                // An int is no std::exception, so the catch below sees it only if the command
                // turns it into one with a text of its own.
                if (c.fail == 3)
                    throw 3;
                return 0;
            });
        } catch (const std::exception& e) {
            caught = e.what();
        }
        EXPECT_EQ(caught, c.what);
        EXPECT_EQ(answer, c.fail == 0 ? 0 : -1);
        EXPECT_EQ(hostapp::Application::Get().ElementGuids().size(), elements + (c.fail == 0 ? 1 : 0));
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + (c.fail == 0 ? 1 : 0));
    }
}

TEST_F(OpCutFixture, EditApplyWithNothingSelectedDoesNothing)
{
    OpenScarfFixture();
    CWoxMcToolPalette& p = Open();
    const int32_t steps = UndoDepth();
    const size_t boxes = hostapp::ShownMessageBoxes().size();
    CWoxOpCut::CEditData edit;
    edit.values = DefaultCutJoinSettings();
    // A marked field gives the edit something to apply, so it is the missing selection that makes
    // the call do nothing.
    edit.marks.a = 1.0;
    CWoxOpEnv env;
    p.ApplyEditedOperation(edit, env);
    EXPECT_EQ(UndoDepth(), steps);
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes) << "no message";
}

TEST_F(OpCutFixture, EditModeComesAndGoesWithTheListSelection)
{
    const auto g = OpenScarfFixture();
    Open();
    SelectOnly({g[kS1], g[kS2]});
    struct Case {
        const char* name;
        std::vector<std::string> picked;
        int32_t mode;
        const char* caption;
        bool cutEnabled, joinEnabled;
    };
    // Mode 0 is nothing picked, 1 only operations of another kind, 2 one or more cuts, 3 a cut
    // mixed with something else. The order returns to nothing twice, to show that the dialog
    // recovers from modes 2 and 1.
    const Case cases[] = {
        {"one cut", {"Joint end"}, 2, "Edit (Alt+3)", true, false},
        {"nothing", {}, 0, "Cut (Alt+3)", true, true},
        {"a cut and a drilling", {"Joint end", "Drilling top 1.933"}, 3, "Cut (Alt+3)", false, false},
        {"both cuts", {"Joint begin", "Joint end"}, 2, "Edit (Alt+3)", true, false},
        {"a drilling", {"Drilling top 1.933"}, 1, "Edit (Alt+3)", false, false},
        {"nothing again", {}, 0, "Cut (Alt+3)", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> items;
        for (const std::string& label : c.picked) {
            const std::vector<int32_t> found = Find(label);
            // Each label must name exactly one item, or the case would pick something other than
            // it says.
            ASSERT_EQ(found.size(), 1u) << label;
            items.push_back(found[0]);
        }
        // Sets a mark before each pick, so that the check for mode 2 can tell that loading an
        // operation cleared it.
        CutDlg()->Edit().marks.gap = 1.0;
        Pick(items);
        CWoxOpCutDlg& d = *CutDlg();
        EXPECT_EQ(d.Mode(), c.mode);
        EXPECT_EQ(Text(d, CWoxOpCutDlg::kCut), c.caption);
        EXPECT_EQ(Enabled(d, CWoxOpCutDlg::kCut), c.cutEnabled);
        // Join, click and draw line serve only to make new cuts, so they are enabled in mode 0
        // alone, while the cut button also serves mode 2, where its caption is Edit.
        EXPECT_EQ(Enabled(d, CWoxOpCutDlg::kJoin), c.joinEnabled);
        EXPECT_EQ(Enabled(d, CWoxOpCutDlg::kClick), c.joinEnabled);
        EXPECT_EQ(Enabled(d, CWoxOpCutDlg::kDrawLine), c.joinEnabled);
        // The joint settings follow the joint type whenever the dialog is enabled.
        EXPECT_EQ(Enabled(d, CWoxOpCutDlg::kA), c.cutEnabled && Value(d, CWoxOpCutDlg::kJointType) >= 3);
        if (c.mode == 2) {
            EXPECT_EQ(d.Edit().marks.gap, 0.0) << "the marks cleared when an operation is loaded";
        }
    }
}

TEST_F(OpCutFixture, CutAndGrooveOperationsTogetherDisableTheDialog)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly(g);
    std::vector<int32_t> items;
    for (const char* label : {"Joint begin", "Groove top 0.995"}) {
        const std::vector<int32_t> found = Find(label);
        // Unlike the scarf project, this one may hold a label more than once; the first item found
        // is enough, as only the mix of kinds matters.
        ASSERT_FALSE(found.empty()) << label;
        items.push_back(found[0]);
    }
    Pick(items);
    CWoxOpCutDlg& d = *CutDlg();
    EXPECT_EQ(d.Mode(), 3);
    if (const GS::DialogResource* res = GS::FindDialog(d.GetResourceId())) {
        // Takes the items from the dialog's resource instead of a fixed list, so an item added to
        // the dialog later is checked as well.
        for (const GS::DialogItemResource& r : res->items) {
            EXPECT_FALSE(Enabled(d, short(r.id))) << r.id;
        }
    }
}

}  // namespace
}  // namespace mctest
