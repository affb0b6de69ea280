// The machining palette on the project of McPaletteFixture.h: its list of the selected
// pieces' operations and machinings, the summaries it hands to the other sections, and the
// list's commands (each a single undo step, acting on exactly what the user selected).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "DGHost.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "McPaletteFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "ui/machining/McClipboard.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpDlgBase.h"

namespace mctest {
namespace {

using hostapp::HostEdits;
using hostapp::HostUi;

constexpr int kVkCtrl = 0x11;
// The Windows virtual-key code of Alt, which the long-list test holds down while the list is
// built.
constexpr int kVkAlt = 0x12;

// A page in place of an operation or raw dialog: it keeps every summary it is given.
class SummaryPage : public CWoxMcChildDlg {
public:
    // Plain values are copied out of the summary, so a record does not depend on how long the
    // pointers in it stay valid.
    struct Seen {
        int32_t state, count, code, opType;
    };
    SummaryPage(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
        : CWoxMcChildDlg(palette, tabs, uitest::kTestPage)
    {
    }
    void OnCommand(int32_t) override {}
    void LoadSettings() override {}
    // It stands for the raw dialog of every type, so the palette keeps it.
    bool AcceptsMcType(int32_t) override { return true; }
    void LoadFromSelection(const McSelectionInfo& info) override
    {
        // A 0 stands for a missing pointer: two picked grooves are recorded as code 301 with
        // opType 0, two picked cuts as code 0 with opType 1.
        seen.push_back({info.state, info.count, info.machining != nullptr ? info.machining->GetCode() : 0,
                        info.operation != nullptr ? info.operation->type : 0});
    }
    void OnSelectionChanged(const API_Element*, const API_Neig*) override { ++selectionChanges; }
    // Item 1 of the test page stands for the whole dialog: the tests read from it whether the
    // palette enabled or disabled the page.
    bool Enabled() const { return GetItem(1)->IsEnabled(); }
    std::vector<Seen> seen;
    int selectionChanges = 0;
};

// A snapshot of one tree entry. In style, 16 is bold (an operation) and 32 italic (a machining
// made by one); parent is 0 at the top level. The ids belong to the list as it was when read, so
// look items up again after a rebuild.
struct TreeItem {
    int32_t id;
    std::string text;
    int32_t style;
    int32_t parent;
    bool selected;
};

class McPalette : public McFixture {
protected:
    void SetUp() override
    {
        McFixture::SetUp();
        // The clipboard text is shared state that outlives a test. Left over from an earlier one
        // it would enable Paste where the tests expect it disabled.
        McClipboardText().clear();
    }

    CWoxMcToolPalette& Open()
    {
        EXPECT_TRUE(ToggleMcToolPalette(1));
        CWoxMcToolPalette* p = GetOpenMcToolPalette();
        // The function returns a reference, so it can neither use ASSERT nor go on without a
        // palette; the exception ends the test instead.
        if (p == nullptr)
            throw std::runtime_error("no machining palette");
        return *p;
    }
    // Needs an open palette, so call Open first; the other helpers that go through Page depend on
    // this too.
    static CWoxMcListDlg& Page() { return *GetOpenMcToolPalette()->ListPage(); }
    static std::vector<TreeItem> Items()
    {
        DG::TreeView& tree = Page().Tree();
        std::vector<TreeItem> r;
        // Visits depth first and records an item before its children, so the result has the order
        // in which the rows appear. The lambda calls itself and therefore needs a named
        // std::function.
        std::function<void(int32_t)> walk = [&](int32_t parent) {
            for (int32_t id : tree.GetChildItems(parent)) {
                const std::vector<int32_t> sel = tree.GetSelectedItems();
                r.push_back({id, tree.GetItemText(id).ToCP1252(), tree.GetItemFontStyle(id), parent,
                             std::find(sel.begin(), sel.end(), id) != sel.end()});
                walk(id);
            }
        };
        walk(DG::TreeView::RootItem);
        return r;
    }
    // The tree items with the label (and, when given, the style), in tree order.
    static std::vector<int32_t> Find(const std::string& label, int32_t style = -1)
    {
        std::vector<int32_t> r;
        for (const TreeItem& t : Items())
            if (t.text == label && (style < 0 || t.style == style))
                r.push_back(t.id);
        return r;
    }
    // For labels expected exactly once. Pass the style where an operation and its groove share a
    // label, as "Groove top 1.000" does with 16 and 32. Several matches fail the test but still
    // give the first, and no match gives 0.
    static int32_t One(const std::string& label, int32_t style = -1)
    {
        const std::vector<int32_t> found = Find(label, style);
        EXPECT_EQ(found.size(), 1u) << label;
        return found.empty() ? 0 : found[0];
    }
    // The user selects these tree items.
    static void Pick(const std::vector<int32_t>& items)
    {
        // The picked items replace the tree's earlier selection, and an empty list clears it.
        EXPECT_EQ(hostdg::SelectTreeItems(Page(), CWoxMcListDlg::kTree, items), "");
    }
    static void Press(short button) { EXPECT_EQ(hostdg::PressItem(Page(), button), ""); }
    static bool Enabled(short button) { return Page().GetItem(button)->IsEnabled(); }
    static std::string Status() { return Page().GetItem(CWoxMcListDlg::kStatus)->GetText().ToCP1252(); }
    static bool LogHas(const std::string& text)
    {
        // Searches for a part of a line, so a test can leave out the variable end of a message.
        for (const auto& line : HostUi::Get().ReportLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Reduces each machining to its code, par0, in stored order; the parameters are doubles, hence
    // the conversion.
    static std::vector<int32_t> Codes(const API_Guid& g)
    {
        std::vector<int32_t> r;
        for (const auto& m : Machinings(g))
            r.push_back(int32_t(m[0]));
        return r;
    }
};

// --- the list

TEST_F(McPalette, ListShowsOperationsBoldAndTheirMachiningsItalicUnderThem)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly({g[kA], g[kC]});
    struct Row {
        const char* text;
        int32_t style;
        bool child;
    };
    // A: its main cut at its end, its groove operation with the groove it made (the post at
    // x = 1); C: the hand-made groove at 0.5, the drilling at 2 and the code 999 without a
    // name of its own (listed at the end). Equal positions sort by name.
    const Row rows[] = {
        {"Groove top 0.500", 0, false},  {"Groove top 1.000", 16, false}, {"Groove top 1.000", 32, true},
        {"Drilling top 1.800", 0, false}, {"Joint end", 16, false},       {"Unknown (999) end", 0, false},
    };
    const std::vector<TreeItem> items = Items();
    // The loop below indexes rows by the item number, so a different count has to stop the test
    // here.
    ASSERT_EQ(items.size(), std::size(rows));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(rows[i].text);
        EXPECT_EQ(items[i].text, rows[i].text);
        EXPECT_EQ(items[i].style, rows[i].style);
        EXPECT_EQ(items[i].parent != 0, rows[i].child);
        EXPECT_FALSE(items[i].selected);
    }
    // Item 1 is A's groove operation, the one entry here that has a child.
    EXPECT_TRUE(Page().Tree().IsItemExpanded(items[1].id)) << "a parent is expanded";
    EXPECT_EQ(Status(), "Planks 2 pcs, items selected 0 pcs");
    for (short b : {CWoxMcListDlg::kDuplicate, CWoxMcListDlg::kRemove, CWoxMcListDlg::kSelectSimilar,
                    CWoxMcListDlg::kCopy, CWoxMcListDlg::kPaste})
        EXPECT_FALSE(Enabled(b)) << b;
}

// The states the cases show: 0 for nothing picked, 1 for machinings of one type, 2 for operations
// of one type, 3 for a mixture. The raw dialog is enabled in state 1 alone. For a mixture, code
// and opType describe one of the entries: a drilling with a cut gives 302 and 0.
struct SummaryCase {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> picked;  // label, style
    int32_t state, count, code, opType;
    bool rawEnabled, opEnabled;
    uint32_t opPage;  // the operation page stored afterwards
};

TEST_F(McPalette, TreeSelectionGivesTheSectionsTheirSummary)
{
    const auto g = OpenFixture();
    CWoxMcToolPalette& p = Open();
    p.OperationTabs().AppendItem();
    // The pages are handed to the palette and not deleted by the test. They are set before
    // SelectOnly so that they receive the host's selection change.
    auto* op = new SummaryPage(p, p.OperationTabs());
    p.SetOperationDialog(op);
    p.RawTabs().AppendItem();
    auto* raw = new SummaryPage(p, p.RawTabs());
    p.SetRawDialog(raw);
    SelectOnly(g);
    EXPECT_GE(op->selectionChanges, 1) << "the host's selection change is handed to the operation dialog";
    EXPECT_EQ(raw->selectionChanges, 0) << "but not to the raw dialog";
    // A known starting value for the stored page. The cases run in order on one palette, so it
    // carries over from one to the next: 8 stays until operations alone are picked, then the
    // groove operations make it 6 and the cuts 1.
    WoxSettings().Prefs().mcPage = 8;

    const SummaryCase cases[] = {
        {"nothing", {}, 0, 0, 0, 0, false, true, 8},
        {"two grooves", {{"Groove top 0.500", 0}, {"Groove top 1.000", 32}}, 1, 2, 301, 0, true, true, 8},
        {"a groove and a drilling", {{"Groove top 0.500", 0}, {"Drilling top 1.800", 0}}, 3, 2, 301, 0, false, true,
         8},
        {"a machining and an operation", {{"Drilling top 1.800", 0}, {"Joint end", 16}}, 3, 2, 302, 0, false, true,
         8},
        {"two groove operations", {{"Groove top 1.000", 16}, {"Groove top 0.995", 16}}, 2, 2, 0, 7, false, true, 6},
        {"both cuts", {{"Joint begin", 16}, {"Joint end", 16}}, 2, 2, 0, 1, false, true, 1},
        {"a cut and a groove operation", {{"Joint begin", 16}, {"Groove top 0.995", 16}}, 3, 2, 0, 1, false, true,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records start empty for each case, so the size checks below prove that one Pick
        // sends exactly one summary to a page.
        op->seen.clear();
        raw->seen.clear();
        std::vector<int32_t> items;
        for (const auto& [label, style] : c.picked)
            items.push_back(One(label, style));
        Pick(items);
        ASSERT_EQ(raw->seen.size(), 1u);
        std::vector<SummaryPage::Seen> seen = {raw->seen[0]};
        // The palette may have replaced op during Pick. Its record is read only while the palette
        // still holds it; after a replacement op must not be used.
        if (p.OperationDialog() == op) {
            ASSERT_EQ(op->seen.size(), 1u);
            seen.push_back(op->seen[0]);
        } else {
            // The operations' icon was not the stored one: its dialog was made in place of
            // the page, and the summary went to it.
            const int32_t resource[] = {0, 44, 0, 0, 47, 48, 49, 45, 46};
            // The table is indexed by the stored page: page 6 of the groove operations leads to
            // resource 49, page 1 of the cuts to 44.
            ASSERT_NE(p.OperationDialog(), nullptr);
            EXPECT_EQ(p.OperationDialog()->GetResourceId(), LanguageResId(resource[c.opPage]));
            // The mode of a real operation dialog is the summary's state, so it shows what the
            // dialog was given although it keeps no record.
            if (auto* dialog = dynamic_cast<CWoxOpDlgBase*>(p.OperationDialog())) {
                EXPECT_EQ(dialog->Mode(), c.state);
            }
            // A new recording page takes the dialog's place, so that the next case can again be
            // read through op.
            op = new SummaryPage(p, p.OperationTabs());
            p.SetOperationDialog(op);
        }
        for (const SummaryPage::Seen& s : seen) {
            EXPECT_EQ(s.state, c.state);
            EXPECT_EQ(s.count, c.count);
            EXPECT_EQ(s.code, c.code);
            EXPECT_EQ(s.opType, c.opType);
        }
        EXPECT_EQ(raw->Enabled(), c.rawEnabled);
        EXPECT_EQ(WoxSettings().Prefs().mcPage, c.opPage);
        EXPECT_EQ(Status(), "Planks 8 pcs, items selected " + std::to_string(c.picked.size()) + " pcs");
        // Remove needs just one picked entry, of whatever kind or mixture.
        EXPECT_EQ(Enabled(CWoxMcListDlg::kRemove), !c.picked.empty());
    }
}

TEST_F(McPalette, ButtonsFollowTheSelection)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly(g);
    // Duplicate needs exactly one machining and Copy at least one. Operations picked beside them
    // do not count, so a drilling with two cuts still allows both commands, while two cuts alone
    // allow neither.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int32_t>> picked;
        bool duplicate, copy;
    };
    const Case cases[] = {
        {"one machining", {{"Drilling top 1.800", 0}}, true, true},
        {"one machining and operations", {{"Drilling top 1.800", 0}, {"Joint end", 16}, {"Joint begin", 16}}, true,
         true},
        {"two machinings", {{"Drilling top 1.800", 0}, {"Groove top 0.500", 0}}, false, true},
        {"operations only", {{"Joint end", 16}, {"Joint begin", 16}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> items;
        for (const auto& [label, style] : c.picked)
            items.push_back(One(label, style));
        Pick(items);
        EXPECT_EQ(Enabled(CWoxMcListDlg::kDuplicate), c.duplicate);
        EXPECT_EQ(Enabled(CWoxMcListDlg::kCopy), c.copy);
        EXPECT_TRUE(Enabled(CWoxMcListDlg::kSelectSimilar));
        EXPECT_FALSE(Enabled(CWoxMcListDlg::kPaste)) << "the clipboard is empty";
    }
    // Duplicate hands the machining to the manual edit section: its dialog, ready to add.
    Pick({One("Drilling top 1.800")});
    Press(CWoxMcListDlg::kDuplicate);
    CWoxMcChildDlg* raw = GetOpenMcToolPalette()->RawDialog();
    ASSERT_NE(raw, nullptr);
    // Accepting 302 shows that the dialog fits the duplicated drilling, and holding a new
    // machining that it is ready to add one and not editing the existing one.
    EXPECT_TRUE(raw->AcceptsMcType(302));
    EXPECT_TRUE(raw->HoldsNewMachining());
}

// --- Remove

TEST_F(McPalette, RemoveTwoMachiningsOfOnePieceIsOneUndoStep)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly({g[kC]});
    const size_t steps = HostEdits::Get().UndoDepth();
    // These are the machinings at 0 and 2 of C's list. Once the groove at 0 is gone the code 999
    // sits at 1, so removal has to cope with places that shift; the drilling between them must
    // remain.
    Pick({One("Groove top 0.500"), One("Unknown (999) end")});
    Press(CWoxMcListDlg::kRemove);
    EXPECT_EQ(Codes(g[kC]), (std::vector<int32_t>{302}));
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    // A single undo has to bring back both machinings, in their old order and with the text.
    EXPECT_TRUE(HostEdits::Get().Undo());
    EXPECT_EQ(Codes(g[kC]), (std::vector<int32_t>{301, 302, 999}));
    EXPECT_EQ(MachiningTexts(g[kC])[0], "Groove <A&B>");
}

// Removing the first half's cut takes its partner on the other half along; the other half's
// entry then names the place where that half's groove operation now sits. Both grooves stay.
TEST_F(McPalette, RemovingBothHalvesOfACutLeavesTheirLaterOperations)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly({g[kA], g[kB]});
    // Taken before the removal, so that the undo can be checked against the full parameters and
    // not just the codes.
    const auto grooveA = Machinings(g[kA]), grooveB = Machinings(g[kB]);
    Pick({One("Joint end"), One("Joint begin")});
    Press(CWoxMcListDlg::kRemove);
    EXPECT_EQ(Operations(g[kA]), (std::vector<int32_t>{7}));
    EXPECT_EQ(Operations(g[kB]), (std::vector<int32_t>{7}));
    EXPECT_EQ(Codes(g[kA]), (std::vector<int32_t>{301}));
    EXPECT_EQ(Codes(g[kB]), (std::vector<int32_t>{301}));
    EXPECT_TRUE(Find("Joint end").empty() && Find("Joint begin").empty());
    // Two each: the bold operation and its italic groove. B starts at x = 2.005 and its post
    // stands at x = 3, so its groove is listed at 3 - 2.005 = 0.995; A starts at 0 and shows
    // 1.000.
    EXPECT_EQ(Find("Groove top 1.000").size(), 2u);
    EXPECT_EQ(Find("Groove top 0.995").size(), 2u);
    EXPECT_TRUE(HostEdits::Get().Undo());
    EXPECT_EQ(Operations(g[kA]), (std::vector<int32_t>{1, 7}));
    EXPECT_EQ(Operations(g[kB]), (std::vector<int32_t>{1, 7}));
    EXPECT_EQ(Machinings(g[kA]), grooveA);
    EXPECT_EQ(Machinings(g[kB]), grooveB);
    EXPECT_EQ(One("Joint end", 16) != 0 && One("Joint begin", 16) != 0, true) << "the undo lists them again";
}

TEST_F(McPalette, EveryEntryRemovedLeavesNothingElse)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly(g);
    std::vector<int32_t> all;
    for (const TreeItem& t : Items())
        all.push_back(t.id);
    // The selection holds parents with their children and both halves of the linked operations, so
    // an entry may already have gone with an earlier one when its turn comes.
    Pick(all);
    Press(CWoxMcListDlg::kRemove);
    // Checks the pieces themselves and not just the tree, which could be empty while a piece still
    // holds something.
    for (size_t k = 0; k < kCount; ++k) {
        EXPECT_TRUE(Codes(g[k]).empty()) << k;
        EXPECT_TRUE(Operations(g[k]).empty()) << k;
    }
    EXPECT_TRUE(Items().empty());
}

// After Remove the list is rebuilt at once: the removed entries are gone, nothing is
// selected, and a second Remove takes exactly what the user selects then.
TEST_F(McPalette, ListIsRebuiltAfterRemove)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly({g[kC]});
    Pick({One("Groove top 0.500")});
    Press(CWoxMcListDlg::kRemove);
    EXPECT_TRUE(Find("Groove top 0.500").empty());
    EXPECT_TRUE(Page().Tree().GetSelectedItems().empty());
    EXPECT_FALSE(Enabled(CWoxMcListDlg::kRemove));
    // The selected piece still counts although one of its entries is gone; the number of selected
    // items is back at 0.
    EXPECT_EQ(Status(), "Planks 1 pcs, items selected 0 pcs");
    // The drilling now holds the groove's old place in the list.
    Pick({One("Drilling top 1.800")});
    Press(CWoxMcListDlg::kRemove);
    EXPECT_EQ(Codes(g[kC]), (std::vector<int32_t>{999}));
}

// A change the palette did not make (another page's command, the user's undo) is noticed
// before a command acts on the list: the list is made anew and nothing is removed.
TEST_F(McPalette, ListOlderThanTheModelIsMadeAnewBeforeACommand)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly({g[kC]});
    Pick({One("Groove top 0.500")});
    // Takes machining 0, the picked groove, away without the palette's command. The drilling moves
    // to place 0, where the picked entry still points, so a Remove that trusted the old entry
    // would take the drilling instead.
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g[kC], false);
        piece->GetMcList().RemoveAt(0, true);
        EXPECT_TRUE(env.Close());
    });
    Press(CWoxMcListDlg::kRemove);
    EXPECT_EQ(Codes(g[kC]), (std::vector<int32_t>{302, 999})) << "the drilling that moved up stays";
    EXPECT_TRUE(Find("Groove top 0.500").empty());
    EXPECT_TRUE(Page().Tree().GetSelectedItems().empty());

    // The user's undo brings the groove back; its events rebuild the list.
    EXPECT_TRUE(HostEdits::Get().Undo());
    EXPECT_EQ(Find("Groove top 0.500").size(), 1u);
}

TEST_F(McPalette, SelectSimilarNeverDeselects)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly(g);
    const int32_t drill = One("Drilling top 1.800"), cut = One("Joint end");
    // Style 16 picks B's groove operation and not the groove of the same label under it. One
    // drilling and one operation together show that similar entries are found for each picked
    // kind.
    Pick({drill, One("Groove top 0.995", 16)});
    Press(CWoxMcListDlg::kSelectSimilar);
    std::vector<std::string> selected;
    for (const TreeItem& t : Items())
        if (t.selected)
            selected.push_back(t.text + (t.style == 16 ? " (bold)" : ""));
    // Every groove operation (the halves' and the posts'), the drilling; no cut, no groove
    // machining.
    EXPECT_EQ(selected, (std::vector<std::string>{"Groove top 0.995 (bold)", "Groove top 1.000 (bold)",
                                                  "Drilling top 1.800", "Groove (1 links)  (bold)",
                                                  "Groove (1 links)  (bold)"}));
    // Item 0 is the hand-made groove at 0.500. It has a label like the picked operation's but is a
    // machining, so it must stay unselected.
    EXPECT_FALSE(Items()[0].selected);
    (void)cut;
    // Five of the eleven entries: four groove operations and the drilling.
    EXPECT_EQ(Status(), "Planks 8 pcs, items selected 5 pcs");
}

// --- Copy and Paste

TEST_F(McPalette, CopyAndPasteOntoThreePieces)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly({g[kC]});
    Pick({One("Groove top 0.500"), One("Drilling top 1.800"), One("Unknown (999) end")});
    Press(CWoxMcListDlg::kCopy);
    // A reference to the live clipboard text, not a copy, so the last check of this test sees what
    // the pastes left there.
    const std::string& clip = McClipboardText();
    // Numbers are written with up to 17 significant digits, enough to restore a double exactly:
    // 0.05 appears as 0.050000000000000003 and 0.5 stays short.
    EXPECT_EQ(clip.rfind("<qp_opmcclip>\n<mc par0=\"301\" par1=\"0.5\" par2=\"0.050000000000000003\"", 0), 0u) << clip;
    // The text's markup characters must be escaped, and the drilling has to follow the groove as
    // it does in the piece.
    EXPECT_NE(clip.find("par15=\"0\">Groove &lt;A&amp;B&gt;</mc>\n<mc par0=\"302\""), std::string::npos) << clip;
    // The closing tag has 14 characters and the line break after it is the 15th.
    EXPECT_EQ(clip.substr(clip.size() - 15), "</qp_opmcclip>\n");
    EXPECT_TRUE(Enabled(CWoxMcListDlg::kPaste));

    SelectOnly({g[kD], g[kE], g[kF]});
    // Read after the selection, so that the difference counts the paste alone.
    const size_t steps = HostEdits::Get().UndoDepth();
    Press(CWoxMcListDlg::kPaste);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1) << "one undo step";
    for (size_t k : {size_t(kD), size_t(kE), size_t(kF)}) {
        EXPECT_EQ(Codes(g[k]), (std::vector<int32_t>{301, 302, 999})) << k;
        // Compares all sixteen parameters of each machining, in order, with those of the source
        // piece.
        EXPECT_EQ(Machinings(g[k]), Machinings(g[kC])) << k;
        EXPECT_EQ(MachiningTexts(g[k])[0], "Groove <A&B>");
    }
    EXPECT_EQ(Find("Groove top 0.500").size(), 3u) << "the list is rebuilt with the pasted machinings";

    // Again onto D, which holds an equal hand-made groove now: it is not doubled.
    SelectOnly({g[kD]});
    Press(CWoxMcListDlg::kPaste);
    int32_t grooves = 0;
    // Counts the grooves alone; what a second paste does with the drilling and the code 999 is
    // left open here.
    for (int32_t code : Codes(g[kD]))
        grooves += code == 301 ? 1 : 0;
    EXPECT_EQ(grooves, 1);
    EXPECT_EQ(clip.find("<qp_opmcclip>"), 0u) << "paste leaves the clipboard as it was";
}

TEST_F(McPalette, PastedMachiningOfAnOperationBelongsToNone)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly({g[kA]});
    // Style 32 picks the groove made by the operation, not the operation itself, which cannot be
    // copied.
    Pick({One("Groove top 1.000", 32)});
    Press(CWoxMcListDlg::kCopy);
    ASSERT_FALSE(McClipboardText().empty());
    EXPECT_EQ(McClipboardText().find("par15=\"0\""), std::string::npos) << "par15 is the operation's id";
    SelectOnly({g[kD]});
    Press(CWoxMcListDlg::kPaste);
    const auto d = Machinings(g[kD]);
    ASSERT_EQ(d.size(), 1u);
    // The paste has to set par15 to 0. With the old id the groove would refer to an operation of A
    // that D does not hold, and it could not stand at the top level as checked below.
    EXPECT_EQ(d[0][15], 0);
    const std::vector<TreeItem> items = Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].parent, 0) << "at the top level";
    EXPECT_EQ(items[0].style, 0);
}

TEST_F(McPalette, PastedValuesComeBackBitForBit)
{
    const auto g = OpenFixture();
    Open();
    // par1 is 0.1 in 17 digits, and par2 is so small that a fixed number of decimals would turn it
    // into 0. par15 is 7 so that the reset to 0 can be seen.
    McClipboardText() = "<qp_opmcclip>\n"
                        "<mc par0=\"999\" par1=\"0.10000000000000001\" par2=\"1.0000000000000001e-17\" par3=\"0\" "
                        "par4=\"0\" par5=\"0\" par6=\"0\" par7=\"0\" par8=\"0\" par9=\"0\" par10=\"0\" par11=\"0\" "
                        "par12=\"0\" par13=\"0\" par14=\"0\" par15=\"7\">a &lt;b&gt; &amp; c</mc>\n"
                        "</qp_opmcclip>\n";
    SelectOnly({g[kD]});
    Page().RefreshMachiningList();
    Press(CWoxMcListDlg::kPaste);
    const auto d = Machinings(g[kD]);
    ASSERT_EQ(d.size(), 1u);
    const double tenth = 0.1, tiny = 1e-17;
    // The bytes are compared, so a difference in the last bit fails, which a comparison with a
    // tolerance would let pass.
    EXPECT_EQ(std::memcmp(&d[0][1], &tenth, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&d[0][2], &tiny, sizeof(double)), 0);
    EXPECT_EQ(d[0][15], 0);
    EXPECT_EQ(MachiningTexts(g[kD])[0], "a <b> & c");
}

// logged is a part of the expected message, up to where its variable end begins.
struct BadClipCase {
    const char* name;
    const char* text;
    const char* logged;
};

TEST_F(McPalette, ClipboardThatCannotBeReadChangesNothing)
{
    const auto g = OpenFixture();
    Open();
    // The attributes shared by both entries below. par7 is left out here on purpose: good adds it,
    // noPar7 does not.
    const std::string mc = "par1=\"0.5\" par2=\"0\" par3=\"1\" par4=\"0\" par5=\"0.02\" par6=\"0.03\" par8=\"1\" "
                           "par9=\"0\" par10=\"0\" par11=\"0\" par12=\"0\" par13=\"0\" par14=\"0\" par15=\"0\"";
    const std::string good = "<mc par0=\"301\" par7=\"0\" " + mc + ">ok</mc>\n";
    const std::string noPar7 = "<mc par0=\"301\" " + mc + ">no par7</mc>\n";
    // The readable entry comes first, so the case shows that it is not pasted when a later one
    // fails. The string needs its own name because cases keeps a pointer into it.
    const std::string twoMcs = "<qp_opmcclip>\n" + good + noPar7 + "</qp_opmcclip>\n";
    const BadClipCase cases[] = {
        {"not XML", "<qp_opmcclip>\n<mc par0=", "Reading xml-file clipboard failed: Line 2 column"},
        {"the second mc lacks par7", twoMcs.c_str(), "XML-Attribute par7 missing."},
    };
    SelectOnly({g[kD]});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        McClipboardText() = c.text;
        const size_t steps = HostEdits::Get().UndoDepth();
        // Paste is disabled while the clipboard is empty. The text was set without the palette, so
        // the refresh lets the page take notice of it before the button is pressed.
        Page().RefreshMachiningList();
        Press(CWoxMcListDlg::kPaste);
        EXPECT_TRUE(LogHas(c.logged));
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps) << "no undo step";
        EXPECT_TRUE(Codes(g[kD]).empty());
        // A failed paste leaves the text in place.
        EXPECT_EQ(McClipboardText(), c.text);
    }
}

// --- more than 100 entries

TEST_F(McPalette, LongListIsCutAfterWholePiecesUnlessAltIsHeld)
{
    std::vector<API_Guid> planks;
    // Four planks with 40 drillings each give 160 entries, enough to pass 100 inside the third
    // plank and leave a fourth over.
    for (int i = 0; i < 4; ++i)
        planks.push_back(woxtest::PlacePlankObject(part_, {0, double(i), 0, 0}, {{"iEndX", {3}}}).guid);
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        for (const API_Guid& g : planks) {
            CWoxMcList& mcs = WoxSettings().FindPlankHandler(g, false)->GetMcList();
            for (int k = 0; k < 40; ++k) {
                McOwned drill(McCreate(302));
                drill->par[0] = 302;
                // The positions differ for every k, and the last one, 0.05 + 0.07 * 39 = 2.78,
                // still lies on the plank of length 3.
                drill->par[1] = 0.05 + 0.07 * k;
                drill->par[2] = 0.05;
                drill->par[3] = 0.01;
                drill->par[5] = 1;
                // The list takes over the drilling, so drill must not be used after this call.
                mcs.Add(std::move(drill), 2);
            }
        }
        EXPECT_TRUE(env.Close());
    });
    Open();
    SelectOnly(planks);
    // The limit is tested between pieces: after two planks there are 80 entries, so the third is
    // added whole and makes 120, and the fourth is left out. The status still counts all four
    // planks.
    EXPECT_EQ(Items().size(), 120u) << "three whole pieces: the third passes 100";
    EXPECT_EQ(Status(), "Planks 4 pcs, items selected 0 pcs (TRUNCATED TO 100 PCS)");
    // Alt has to be down while the selection is handled, because the list is built then; it can be
    // released before the checks.
    HostUi::Get().SetKeyDown(kVkAlt, true);
    SelectOnly(planks);
    HostUi::Get().SetKeyDown(kVkAlt, false);
    EXPECT_EQ(Items().size(), 160u);
    EXPECT_EQ(Status(), "Planks 4 pcs, items selected 0 pcs");
}

// --- the sections

TEST_F(McPalette, SectionStatesAreStoredAndCollapsedPagesHaveNoKeys)
{
    // In mcRollDown a 1 means collapsed and a 0 expanded, one value per section. It is set before
    // Open because the palette takes it over when it opens.
    WoxSettings().Prefs().mcRollDown[2] = 1;
    CWoxMcToolPalette& p = Open();
    EXPECT_TRUE(p.Section(0).IsExpanded());
    EXPECT_TRUE(p.Section(1).IsExpanded());
    EXPECT_FALSE(p.Section(2).IsExpanded()) << "as stored";
    EXPECT_FALSE(p.RawTopPage()->HotKeysRegistered());
    EXPECT_TRUE(p.ListPage()->HotKeysRegistered());
    // Pressing a section's header toggles it. The collapsed page must give up its keys, or they
    // would act on controls the user cannot see.
    EXPECT_EQ(hostdg::PressItem(p, p.Section(0).Header()->GetId()), "");
    EXPECT_FALSE(p.Section(0).IsExpanded());
    EXPECT_FALSE(p.ListPage()->HotKeysRegistered());
    // Points into the live preferences, so the check after the next press reads the new value.
    const uint8_t* stored = WoxSettings().Prefs().mcRollDown;
    EXPECT_EQ(stored[0], 1);
    EXPECT_EQ(stored[1], 0);
    EXPECT_EQ(stored[2], 1);
    EXPECT_EQ(hostdg::PressItem(p, p.Section(2).Header()->GetId()), "");
    EXPECT_EQ(stored[2], 0);
    EXPECT_TRUE(p.RawTopPage()->HotKeysRegistered());
    // The same call that opens the palette closes it when it is open, and it returns false then.
    EXPECT_FALSE(ToggleMcToolPalette(1)) << "asked to close";
    EXPECT_EQ(GetMcToolPalette(), nullptr);
    EXPECT_TRUE(ToggleMcToolPalette(0));
    hostdg::DeleteCollected();
    const auto g = OpenFixture();
    SelectOnly(g);  // nobody listens any more
    EXPECT_TRUE(ToggleMcToolPalette(1));
    EXPECT_FALSE(GetOpenMcToolPalette()->Section(0).IsExpanded()) << "reopened as the user left it";
    EXPECT_TRUE(GetOpenMcToolPalette()->Section(2).IsExpanded());
    // A and B show three entries each, the posts one each and C three, 11 in all; D, E and F add
    // none. The selection was made while the palette was closed, so the list must be filled on
    // opening.
    EXPECT_EQ(Items().size(), 11u) << "the selection's list at once";
}

}  // namespace
}  // namespace mctest

namespace mctest {
namespace {

// --- pieces of the list

TEST_F(McPalette, TypeNamesFromTheStringList)
{
    const std::map<int32_t, std::string> names = LoadMcTypeNames();
    struct Case {
        int32_t code;
        bool lineBreakToBlank;
        size_t length;
        const char* name;
    };
    // Code 0 gives the pattern itself, and an unlisted code such as 999 is put into that pattern.
    // The length includes the terminating zero: with 5 there is room for four characters, hence
    // "Balk".
    const Case cases[] = {
        // The name ends at its line break, or the break's first byte (CR) becomes a blank.
        {101, false, 64, "Angled"},
        {101, true, 64, "Angled \nbegin"},
        {211, true, 64, "Hidden balk joint \nend"},
        {301, false, 64, "Groove"},
        {999, false, 64, "Unknown (999)"},
        {0, false, 64, "Unknown (%d)"},
        {401, false, 5, "Balk"},
    };
    for (const auto& c : cases) {
        char buffer[64];
        EXPECT_STREQ(GetMcTypeName(names, c.code, buffer, c.length, c.lineBreakToBlank), c.name) << c.code;
    }
    char buffer[16];
    // An empty map also lacks the pattern, so just the number is left.
    EXPECT_STREQ(GetMcTypeName({}, 999, buffer, sizeof buffer, false), "999") << "without the unknown entry";
}

TEST_F(McPalette, EntriesSortByPositionThenName)
{
    // Sets just the two fields the comparison is tested on, position and name.
    auto entry = [](double pos, const char* name) {
        McTreeEntry e;
        e.info.pos = pos;
        std::snprintf(e.info.name, sizeof e.info.name, "%s", name);
        return e;
    };
    struct Case {
        const char* name;
        McTreeEntry a, b;
        bool aFirst, bFirst;
    };
    // Each pair is compared both ways, and equal entries must give false twice, as a sort order
    // requires. In the second case "a" comes first although its position is larger. In the fourth,
    // 0xe9 is 233 as an unsigned byte and follows "z" at 122; as a signed one it would be negative
    // and come first.
    const Case cases[] = {
        {"smaller position first", entry(0.5, "b"), entry(0.6, "a"), true, false},
        {"0.00005 apart is the same place: by name", entry(0.50005, "a"), entry(0.5, "b"), true, false},
        {"a prefix first", entry(1, "Groove"), entry(1, "Groove top"), true, false},
        {"bytes unsigned", entry(1, "z"), entry(1, "\xe9"), true, false},
        {"equal", entry(1, "a"), entry(1, "a"), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareMcTreeEntries(&c.a, &c.b), c.aFirst) << c.name;
        EXPECT_EQ(CompareMcTreeEntries(&c.b, &c.a), c.bFirst) << c.name;
    }
}

TEST_F(McPalette, StaleIndexIsOutOfRange)
{
    // Valid indexes run from 0 to size - 1, so with 3 entries 2 passes and 3 throws.
    EXPECT_EQ(CheckedMcIndex(2, 3), 2u);
    // The exception is caught by hand because its text is checked as well as its type.
    try {
        CheckedMcIndex(3, 3);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

// A raw dialog holding a new machining keeps it, enabled, when Remove rebuilds the list;
// one that holds none is disabled and told that nothing is selected.
TEST_F(McPalette, RebuildAfterRemoveLeavesADialogAddingAlone)
{
    // adding stands in for a dialog in which the user has begun a new machining. The test switches
    // it off halfway to see the other behaviour on the same page.
    struct AddingPage : SummaryPage {
        using SummaryPage::SummaryPage;
        bool HoldsNewMachining() const override { return adding; }
        bool adding = true;
    };
    const auto g = OpenFixture();
    CWoxMcToolPalette& p = Open();
    p.RawTabs().AppendItem();
    auto* raw = new AddingPage(p, p.RawTabs());
    p.SetRawDialog(raw);
    SelectOnly({g[kC]});
    Pick({One("Drilling top 1.800")});
    ASSERT_TRUE(raw->Enabled());
    // Drops the summaries of the selection and the Pick, so that what is seen next comes from
    // Remove.
    raw->seen.clear();
    Press(CWoxMcListDlg::kRemove);
    EXPECT_TRUE(raw->seen.empty()) << "no summary that would drop its new machining";
    EXPECT_TRUE(raw->Enabled());
    raw->adding = false;
    Pick({One("Groove top 0.500")});
    Press(CWoxMcListDlg::kRemove);
    ASSERT_FALSE(raw->seen.empty());
    // The last summary counts, since the Pick before Remove has already sent one with the groove
    // in it.
    EXPECT_EQ(raw->seen.back().state, 0);
    EXPECT_FALSE(raw->Enabled());
}

TEST_F(McPalette, PasteThatChangesNoPieceSaysSo)
{
    OpenFixture();
    Open();
    // A readable clipboard without machinings. Together with the empty selection it gives the
    // paste nothing to change, yet Paste is enabled because the text is not empty.
    McClipboardText() = "<qp_opmcclip>\n</qp_opmcclip>\n";
    SelectOnly({});
    Page().RefreshMachiningList();
    // The answer must be queued before the press, because the message box appears while the
    // command runs.
    hostapp::QueueMessageBoxAnswer(IDOK, "Operation did not affect any element.", "nothing pasted");
    Press(CWoxMcListDlg::kPaste);
    EXPECT_EQ(BoxTexts().size(), 1u);
}

}  // namespace
}  // namespace mctest

namespace mctest {
namespace {

TEST_F(McPalette, OperationDialogKeysFollowTheToolsSection)
{
    // Section 1 starts collapsed, so the operation dialog is set while its section is closed and
    // must not register its keys yet.
    WoxSettings().Prefs().mcRollDown[1] = 1;
    CWoxMcToolPalette& p = Open();
    p.OperationTabs().AppendItem();
    auto* op = new SummaryPage(p, p.OperationTabs());
    p.SetOperationDialog(op);
    EXPECT_FALSE(op->HotKeysRegistered()) << "the Tools section is collapsed";
    // Expanding the section has to reach both pages in it, the tools page and the operation dialog
    // set on it.
    EXPECT_EQ(hostdg::PressItem(p, p.Section(1).Header()->GetId()), "");
    EXPECT_TRUE(op->HotKeysRegistered());
    EXPECT_TRUE(p.ToolsPage()->HotKeysRegistered());
}

}  // namespace
}  // namespace mctest
