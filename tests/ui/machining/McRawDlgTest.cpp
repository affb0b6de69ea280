// The Manual edit section of the machining palette: the type popup, the raw dialogs' new
// machinings with their defaults, "Add" and "Edit" as single undo steps that change exactly
// the touched values of the selected machinings, the modes and their buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ApiAttributes.h"
#include "DGHost.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "McPaletteFixture.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "ui/machining/McRawDlg.h"
#include "ui/machining/McRawTopDlg.h"
#include "ui/machining/McToolPalette.h"

namespace mctest {
namespace {

using hostapp::HostEdits;

constexpr double kTol = 1e-9;
constexpr int32_t kBold = 16;

struct McSpec {
    int32_t code;
    std::vector<std::pair<int, double>> pars;
    const char* text = "";
};

// A machining record as stored: code and par1..par15.
std::vector<double> Record(const McSpec& s)
{
    std::vector<double> r(16, 0.0);
    r[0] = s.code;
    for (const auto& [k, v] : s.pars)
        r[size_t(k)] = v;
    return r;
}

std::vector<double> With(std::vector<double> r, std::vector<std::pair<int, double>> changes)
{
    for (const auto& [k, v] : changes)
        r[size_t(k)] = v;
    return r;
}

std::vector<std::vector<double>> McRawFind(const std::vector<std::vector<double>>& records, double code)
{
    std::vector<std::vector<double>> r;
    for (const auto& m : records)
        if (m[0] == code)
            r.push_back(m);
    return r;
}

void ExpectRecords(const std::vector<std::vector<double>>& got, const std::vector<std::vector<double>>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        for (size_t k = 0; k < 16; ++k)
            EXPECT_NEAR(got[i][k], want[i][k], kTol) << "machining " << i << " par" << k;
}

class McRaw : public McFixture {
protected:
    void SetUp() override
    {
        McFixture::SetUp();
        WoxEnvOwn().ConfigRecord().tenonVariant = 0;
    }

    // Two planks 4 m long, 0.045 wide, 0.195 high; the first has the lower GUID, so the
    // list shows its machinings first.
    void MakePlanks()
    {
        const woxtest::Params plank = {{"iEndX", {4}}, {"iWidth", {0.045}}, {"iHeight", {0.195}}};
        p_ = woxtest::PlacePlankObject(part_, {0, 0, 0, 0}, plank).guid;
        q_ = woxtest::PlacePlankObject(part_, {0, 2, 0, 0}, plank).guid;
        HostEdits::Get().AttachObserver(p_);
        HostEdits::Get().AttachObserver(q_);
        if (q_ < p_)
            std::swap(p_, q_);
    }
    static void Put(const API_Guid& g, const std::vector<McSpec>& specs)
    {
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
            ASSERT_NE(piece, nullptr);
            for (const McSpec& s : specs) {
                McOwned mc(McCreate(s.code));
                for (const auto& [k, v] : s.pars)
                    mc->par[k] = v;
                mc->text = GS::UniString::FromCP1252(s.text);
                piece->GetMcList().Add(std::move(mc), 2);
            }
            EXPECT_TRUE(env.Close());
        });
        EXPECT_EQ(Machinings(g).size(), specs.size()) << "the fixture's machinings are stored";
    }

    static CWoxMcToolPalette& Open()
    {
        EXPECT_TRUE(ToggleMcToolPalette(1));
        CWoxMcToolPalette* p = GetOpenMcToolPalette();
        if (p == nullptr)
            throw std::runtime_error("no machining palette");
        return *p;
    }
    static CWoxMcToolPalette& Palette() { return *GetOpenMcToolPalette(); }
    static CWoxMcRawTopDlg& Top() { return *dynamic_cast<CWoxMcRawTopDlg*>(Palette().RawTopPage()); }
    static CWoxMcRawDlg* RawOrNull() { return dynamic_cast<CWoxMcRawDlg*>(Palette().RawDialog()); }
    static CWoxMcRawDlg& Raw()
    {
        CWoxMcRawDlg* raw = RawOrNull();
        if (raw == nullptr)
            throw std::runtime_error("no raw dialog");
        return *raw;
    }
    // The user picks the code's entry of the "Add new single:" popup.
    static void Choose(int32_t code)
    {
        const int32_t* at = std::find(std::begin(kRawPopupCodes), std::end(kRawPopupCodes), code);
        ASSERT_NE(at, std::end(kRawPopupCodes)) << code;
        EXPECT_EQ(hostdg::SetItemValue(Top(), CWoxMcRawTopDlg::kTypePopup, double(at - kRawPopupCodes) + 2), "");
    }
    static void Set(short item, double value) { EXPECT_EQ(hostdg::SetItemValue(Raw(), item, value), ""); }
    static void Type(short item, const std::string& text) { EXPECT_EQ(hostdg::SetItemText(Raw(), item, text), ""); }
    static void Press(short item) { EXPECT_EQ(hostdg::PressItem(Raw(), item), ""); }
    static bool Enabled(short item) { return Raw().GetItem(item)->IsEnabled(); }
    static std::string Caption(short item) { return Raw().GetItem(item)->GetText().ToCP1252(); }
    static double Value(short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(Raw(), item, info));
        return info.value;
    }
    // The user selects every machining of the list whose entry starts with the text.
    static void PickAll(const std::string& prefix)
    {
        DG::TreeView& tree = Palette().ListPage()->Tree();
        std::vector<int32_t> items;
        std::string all;
        std::function<void(int32_t)> walk = [&](int32_t parent) {
            for (int32_t id : tree.GetChildItems(parent)) {
                const std::string text = tree.GetItemText(id).ToCP1252();
                all += "\n" + text;
                // Machinings only: operations are bold.
                if (text.rfind(prefix, 0) == 0 && tree.GetItemFontStyle(id) != kBold)
                    items.push_back(id);
                walk(id);
            }
        };
        walk(DG::TreeView::RootItem);
        ASSERT_FALSE(items.empty()) << prefix << " among:" << all;
        EXPECT_EQ(hostdg::SelectTreeItems(*Palette().ListPage(), CWoxMcListDlg::kTree, items), "");
    }

    API_Guid p_{}, q_{};
};

// --- new machinings

struct NewCase {
    int32_t code;
    std::vector<std::pair<int, double>> pars;  // the template's parameters but the code
    const char* title;
};

// Every popup entry shows its dialog with its defaults, those of a selected 4 m plank
// (0.045 wide, 0.195 high) put in; the popup shows "Select..." again.
TEST_F(McRaw, EveryPopupEntryPreparesItsMachining)
{
    MakePlanks();
    Open();
    SelectOnly({p_});
    const NewCase cases[] = {
        {101, {{1, 60}, {2, 90}}, "Angled"},
        {112, {{1, 90}, {2, 90}, {3, 0.05}, {5, 0.05}, {6, 3}, {7, 1}, {9, 0.05}, {10, 0.1}, {11, 0.1}, {12, 0.0225}},
         "Tenon new"},
        {111,
         {{1, 0.05}, {2, 0.1}, {3, 0.005}, {4, 0.1}, {5, 0.008}, {6, 0.05}, {7, 0.08}, {8, 0.01}, {9, 0.04}, {10, 3},
          {11, 1}},
         "Hidden balk"},
        {113, {{1, 1}, {3, 0.5}, {4, 0.05}, {5, 0.012}, {6, 2}}, "Joint"},
        {114, {{1, 3}, {2, 0.1}, {4, 90}, {5, 60}, {6, 90}, {7, 30}}, "VCut"},
        {201, {{1, 60}, {2, 90}}, "Angled"},
        {212, {{1, 90}, {2, 90}, {3, 0.05}, {5, 0.05}, {6, 3}, {7, 1}, {9, 0.05}, {10, 0.1}, {11, 0.1}, {12, 0.0225}},
         "Tenon new"},
        {211,
         {{1, 0.05}, {2, 0.1}, {3, 0.005}, {4, 0.1}, {5, 0.008}, {6, 0.05}, {7, 0.08}, {8, 0.01}, {9, 0.04}, {10, 3},
          {11, 1}},
         "Hidden balk"},
        {213, {{1, 1}, {3, 0.5}, {4, 0.05}, {5, 0.012}, {6, 2}}, "Joint"},
        {214, {{1, 3}, {2, 0.1}, {4, 90}, {5, 60}, {6, 90}, {7, 30}}, "VCut"},
        {301, {{1, 2}, {3, 2}, {4, 0.195}, {5, 0.05}, {6, 0.1}, {8, 2}}, "Gro"},
        {302, {{1, 2}, {2, 0.0975}, {3, 0.01}, {5, 2}}, "Drill"},
        {303, {{1, 2}, {3, 2}, {4, 0.195}, {5, 2}, {6, 2}, {8, 2}}, "Marking"},
        {304, {{1, 0.1}, {2, 0.05}, {3, 0.5}, {4, 0.195}, {5, 0.01}, {6, 2}, {7, 1}}, "Reinforcement"},
        {305, {{6, 30}, {7, 30}}, "Sawing"},
        {306, {{1, 0.1}, {2, 0.01}, {3, 1}, {4, 3}, {6, 90}, {7, 0.05}, {8, 0.05}, {9, 1}, {10, 2}}, "NailGroup"},
        {307, {{1, 0.1}, {2, 0.01}, {3, 0.5}, {4, 0.01}, {5, 0.05}, {6, 1}, {7, 2}}, "NailLine"},
        {400, {{1, 2}, {2, 0.05}, {3, 0.0225}, {4, 0.1}, {5, 0.1}, {8, 0.0225}, {9, 2}, {10, 1}, {12, 1}},
         "Tenon to side"},
        {401, {{1, 2}, {2, 0.1}, {3, 0.01}, {4, 0.01}, {5, 0.01}}, "Balk narrowing"},
    };
    for (const NewCase& c : cases) {
        SCOPED_TRACE(c.code);
        Choose(c.code);
        EXPECT_EQ(Top().Popup().GetValue(), 1) << "the popup works like a menu";
        ASSERT_NE(RawOrNull(), nullptr);
        EXPECT_TRUE(Raw().AcceptsMcType(c.code));
        EXPECT_TRUE(Raw().IsNew());
        EXPECT_EQ(Raw().GetTitle().ToCP1252(), c.title);
        EXPECT_EQ(Caption(1), "Add");
        EXPECT_TRUE(Enabled(2)) << "Cancel in Add mode";
        ASSERT_NE(Raw().Template(), nullptr);
        std::vector<double> want = Record({c.code, c.pars});
        ExpectRecords({std::vector<double>(Raw().Template()->par, Raw().Template()->par + 16)}, {want});
    }
}

TEST_F(McRaw, PopupTextsAreTheTypeNames)
{
    Open();
    UC::UC257& popup = Top().Popup();
    ASSERT_EQ(popup.GetItemCount(), 20);
    EXPECT_EQ(popup.GetItemText(1).ToCP1252(), "Select...");
    EXPECT_EQ(popup.GetItemText(2).ToCP1252(), "Angled \nbegin") << "the first line break became a blank";
    EXPECT_EQ(popup.GetItemText(7).ToCP1252(), "Angled \nend");
    EXPECT_EQ(popup.GetItemText(12).ToCP1252(), "Groove");
    EXPECT_EQ(popup.GetItemText(20).ToCP1252(), "Balk narrowing");
}

// "Add" puts the machining on the plank as one undo step; the dialog stays in "Add" mode,
// enabled, over the list's rebuild.
TEST_F(McRaw, AddIsOneUndoStep)
{
    MakePlanks();
    Open();
    SelectOnly({p_});
    Choose(302);
    Set(10, 0.016);
    const size_t steps = HostEdits::Get().UndoDepth();
    Press(1);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    ExpectRecords(Machinings(p_), {Record({302, {{1, 2}, {2, 0.0975}, {3, 0.016}, {5, 2}}})});
    EXPECT_TRUE(Machinings(q_).empty());
    EXPECT_TRUE(Raw().IsNew());
    EXPECT_TRUE(Enabled(1));
    EXPECT_EQ(Caption(1), "Add");
    ASSERT_TRUE(HostEdits::Get().Undo());
    EXPECT_TRUE(Machinings(p_).empty());
}

// --- edits

struct EditCase {
    const char* name;
    McSpec onP, onQ;
    const char* pick;
    std::function<void()> touch;
    std::vector<std::pair<int, double>> wantP, wantQ;  // changes to the fixtures
    const char* textP = nullptr;
    const char* textQ = nullptr;
};

TEST_F(McRaw, EditChangesOnlyTheTouchedValues)
{
    const EditCase cases[] = {
        {"two grooves, depth only",
         {301, {{1, 0.5}, {2, 0.01}, {3, 1.5}, {4, 0.03}, {5, 0.02}, {6, 0.03}, {8, 1}, {11, 1}}},
         {301, {{1, 1}, {3, 2}, {5, 0.03}, {6, 0.04}, {8, 2}}},
         "Groove",
         [] { Set(12, 0.025); },
         {{5, 0.025}},
         {{5, 0.025}}},
        {"the marking's Line box",
         {303, {{1, 1}, {3, 2}, {5, 2}, {6, 2}, {8, 1}, {10, 1}}, "A"},
         {303, {{1, 1}, {3, 3}, {5, 1}, {6, 3}, {8, 1}, {10, 8}}, "B"},
         "Marking",
         [] { Press(22); },
         {{10, 5}},
         {{10, 12}},
         "A",
         "B"},
        {"nail lines, one managed, Both sides only",
         {307, {{1, 0.1}, {2, 0.1}, {3, 0.5}, {4, 0.1}, {5, 0.05}, {6, 2}, {7, 2}}},
         {307, {{1, 0.2}, {2, 0.08}, {3, 0.6}, {4, 0.08}, {5, 0.1}, {6, 0}, {7, 2}}},
         "Nail line",
         [] { Press(15); },
         {{6, 3}},
         {{6, 1}}},
        {"nail groups, one managed, Both sides only",
         {306, {{1, 0.1}, {2, 0.05}, {3, 2}, {4, 3}, {6, 90}, {7, 0.05}, {8, 0.05}, {9, 2}, {10, 2}}},
         {306, {{1, 0.2}, {2, 0.06}, {3, 1}, {4, 2}, {6, 90}, {7, 0.05}, {8, 0.05}, {9, 0}, {10, 2}}},
         "Nail group",
         [] { Press(21); },
         {{9, 3}},
         {{9, 1}}},
        {"the joint type of two joint endings",
         {113, {{1, 1}, {3, 0.5}, {4, 0.05}, {5, 0.012}, {6, 2}, {7, 8 + 2}}},
         {113, {{1, 2}, {3, 0.4}, {4, 0.04}, {5, 0.012}, {6, 2}, {7, 16 + 1}}},
         "Joint",
         [] { Set(11, 1); },
         {{7, 8}},
         {{7, 8}}},
        {"the length of an older-form tenon to side",
         {400,
          {{1, 1}, {2, 0.05}, {3, 0.04}, {4, 0.08}, {5, 0.1}, {6, 0.01}, {7, 0.02}, {8, 0.0225}, {9, 2}, {10, 1},
           {12, 0}}},
         {400, {{1, 2}, {2, 0.05}, {3, 0.05}, {4, 0.1}, {5, 0.1}, {6, 30}, {8, 0.0225}, {9, 2}, {10, 1}, {12, 1}}},
         "Joint to side",
         [] { Set(12, 0.06); },
         {{3, 0.06}, {4, 0.1}, {6, 0}, {7, 0}, {12, 1}},
         {{3, 0.06}}},
        {"Material: unchecked",
         {304, {{1, 1}, {2, 0.05}, {3, 0.5}, {4, 0.2}, {5, 0.01}, {6, 2}, {7, 1}, {9, 3}}},
         {304, {{1, 2}, {2, 0.05}, {3, 0.5}, {4, 0.2}, {5, 0.01}, {6, 2}, {7, 1}, {9, 5}, {11, 1}}},
         "Reinforcement",
         [] {
             EXPECT_TRUE(Enabled(20));
             Press(19);
             EXPECT_FALSE(Enabled(20)) << "the chooser follows the box";
         },
         {{9, 0}},
         {{9, 0}}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        CloseAllPalettes();
        MakePlanks();
        Put(p_, {c.onP});
        Put(q_, {c.onQ});
        Open();
        SelectOnly({p_, q_});
        PickAll(c.pick);
        ASSERT_NE(RawOrNull(), nullptr);
        EXPECT_FALSE(Raw().IsNew());
        EXPECT_EQ(Caption(1), "Edit");
        c.touch();
        const size_t steps = HostEdits::Get().UndoDepth();
        Press(1);
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
        ExpectRecords(Machinings(p_), {With(Record(c.onP), c.wantP)});
        ExpectRecords(Machinings(q_), {With(Record(c.onQ), c.wantQ)});
        if (c.textP != nullptr) {
            EXPECT_EQ(MachiningTexts(p_), std::vector<std::string>{c.textP});
        }
        if (c.textQ != nullptr) {
            EXPECT_EQ(MachiningTexts(q_), std::vector<std::string>{c.textQ});
        }
    }
}

// "Edit" without a touched value changes no parameter, but the operation that made the
// machining stops following: it was edited by hand.
TEST_F(McRaw, EditWithNothingTouchedFreezesTheMakingOperation)
{
    const auto g = OpenFixture();
    Open();
    SelectOnly({g[kA]});
    auto follows = [&] {
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g[kA], false);
        return piece->GetOpContainer().At(1)->TestFollow();
    };
    ASSERT_TRUE(follows());
    const auto before = Machinings(g[kA]);
    PickAll("Groove top 1.000");
    ASSERT_NE(RawOrNull(), nullptr);
    Press(1);
    ExpectRecords(Machinings(g[kA]), before);
    EXPECT_FALSE(follows());
}

// The popup starts a machining of another type while the list keeps its selection: Cancel
// puts that dialog into "Edit", and its "Edit" must not write a drilling's values into the
// selected grooves.
TEST_F(McRaw, EditPassesOverMachiningsOfAnotherType)
{
    MakePlanks();
    const McSpec gp{301, {{1, 0.5}, {3, 1.5}, {5, 0.02}, {6, 0.03}, {8, 1}}};
    const McSpec gq{301, {{1, 1}, {3, 2}, {5, 0.03}, {6, 0.04}, {8, 2}}};
    Put(p_, {gp});
    Put(q_, {gq});
    Open();
    SelectOnly({p_, q_});
    PickAll("Groove");
    Choose(302);
    Press(2);
    EXPECT_FALSE(Raw().IsNew());
    Set(10, 0.02);
    const size_t steps = HostEdits::Get().UndoDepth();
    Press(1);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps) << "nothing to edit, no undo step";
    ExpectRecords(Machinings(p_), {Record(gp)});
    ExpectRecords(Machinings(q_), {Record(gq)});
}

// A reinforcement preset fills and disables its edits and marks them changed; "Custom"
// enables them again and empties the text.
TEST_F(McRaw, ReinforcementPresets)
{
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                           "<woxbuilder><materials/><settings><reinforcements>"
                           "<r name='No id' height='1'/>"
                           "<Plate NAME='Plate 8' Id='PL8' Height='0.3m' thickness='0.008' mat='3'/>"
                           "<p name='Wide' id='W' width='x' inside='1'/>"
                           "</reinforcements></settings></woxbuilder>");
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    MakePlanks();
    const McSpec rp{304, {{1, 1}, {2, 0.05}, {3, 0.5}, {4, 0.2}, {5, 0.01}, {6, 2}, {7, 1}}, "pl8"};
    const McSpec rq{304, {{1, 2}, {2, 0.06}, {3, 0.4}, {4, 0.25}, {5, 0.012}, {6, 2}, {7, 0}}, "unknown"};
    Put(p_, {rq});
    Put(q_, {rq});
    Open();
    SelectOnly({p_, q_});
    PickAll("Reinforcement");
    auto* raw = dynamic_cast<CWoxMcRawReinforceDlg*>(RawOrNull());
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(raw->Presets().size(), 2u) << "a preset without an id is skipped";
    EXPECT_EQ(Value(4), 1) << "a text matching no preset shows Custom";
    Set(4, 2);
    EXPECT_FALSE(Enabled(12));
    EXPECT_FALSE(Enabled(14));
    EXPECT_TRUE(Enabled(15));
    EXPECT_TRUE(Enabled(6));
    EXPECT_TRUE(Enabled(10));
    EXPECT_NEAR(Value(12), 0.3, kTol) << "a number read as far as it goes";
    Press(1);
    ExpectRecords(Machinings(p_), {With(Record(rq), {{4, 0.3}, {5, 0.008}, {9, 3}})});
    ExpectRecords(Machinings(q_), {With(Record(rq), {{4, 0.3}, {5, 0.008}, {9, 3}})});
    EXPECT_EQ(MachiningTexts(q_), std::vector<std::string>{"PL8"});
    // Loaded again it shows the preset; "Custom" enables the edits, keeps their values and
    // empties the text.
    PickAll("Reinforcement");
    EXPECT_EQ(Value(4), 2);
    Set(4, 1);
    EXPECT_TRUE(Enabled(12));
    EXPECT_NEAR(Value(12), 0.3, kTol);
    Press(1);
    EXPECT_EQ(MachiningTexts(p_), std::vector<std::string>{""});
    ExpectRecords(Machinings(p_), {With(Record(rq), {{4, 0.3}, {5, 0.008}, {9, 3}})});
    (void)rp;
}

// --- the ending dialogs

TEST_F(McRaw, BeginAndEndShareTheEndingDialogAndItsValues)
{
    MakePlanks();
    Open();
    SelectOnly({p_});
    Choose(101);
    Set(12, 0.02);
    Press(1);
    ASSERT_EQ(Machinings(p_).size(), 1u);
    const std::vector<double> stored = Machinings(p_)[0];
    PickAll("Angled");
    CWoxMcRawDlg* loaded = RawOrNull();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(Raw().IsNew());
    Choose(201);
    EXPECT_EQ(RawOrNull(), loaded) << "the dialog stays";
    EXPECT_TRUE(Raw().IsNew());
    std::vector<double> want = stored;
    want[0] = 201;
    ExpectRecords({std::vector<double>(Raw().Template()->par, Raw().Template()->par + 16)}, {want});
    EXPECT_NEAR(Value(12), 0.02, kTol);
    Choose(301);
    EXPECT_NE(dynamic_cast<CWoxMcRawGroDlg*>(RawOrNull()), nullptr) << "a new family replaces the dialog";
}

TEST_F(McRaw, TenonTypesFollowTheVariantFlagWhenBuilt)
{
    Open();
    Choose(112);
    EXPECT_EQ(dynamic_cast<UC::UC257&>(*Raw().ItemOf(4)).GetItemCount(), 4);
    Choose(301);
    WoxEnvOwn().ConfigRecord().tenonVariant = 1;
    Choose(112);
    EXPECT_EQ(dynamic_cast<UC::UC257&>(*Raw().ItemOf(4)).GetItemCount(), 6);
}

TEST_F(McRaw, OldTenonLabelFollowsItsType)
{
    MakePlanks();
    Put(p_, {{110, {{1, 0.05}, {4, 0.02}, {8, 1}}}});
    Open();
    SelectOnly({p_});
    PickAll("");
    ASSERT_NE(dynamic_cast<CWoxMcRawOldTenonEndDlg*>(RawOrNull()), nullptr);
    EXPECT_EQ(Raw().GetItem(15)->GetText().ToCP1252(), "Border sides:");
    Set(4, 2);
    EXPECT_EQ(Raw().GetItem(15)->GetText().ToCP1252(), "Dovetail width:");
    EXPECT_NEAR(Value(16), 0.02, kTol);
}

// The obsolete codes are not offered, but a machining of one loads from the list and the
// list's Duplicate prepares a copy of it; a code without a dialog leaves the section empty.
TEST_F(McRaw, ObsoleteCodesLoadAndDuplicate)
{
    MakePlanks();
    const McSpec old{200, {{1, 10}, {2, 30}, {3, 0.01}}};
    Put(p_, {old, {999, {}}});
    Open();
    SelectOnly({p_});
    PickAll("OBSOLETE Angled");
    ASSERT_NE(dynamic_cast<CWoxMcRawCutOldDlg*>(RawOrNull()), nullptr);
    EXPECT_FALSE(Raw().IsNew());
    EXPECT_EQ(hostdg::PressItem(*Palette().ListPage(), CWoxMcListDlg::kDuplicate), "");
    ASSERT_NE(dynamic_cast<CWoxMcRawCutOldDlg*>(RawOrNull()), nullptr);
    EXPECT_TRUE(Raw().IsNew());
    ExpectRecords({std::vector<double>(Raw().Template()->par, Raw().Template()->par + 16)}, {Record(old)});
    PickAll("Unknown (999)");
    EXPECT_EQ(RawOrNull(), nullptr);
}

// A popup that cannot show the stored value changes nothing unless touched.
TEST_F(McRaw, UntouchedPopupKeepsAValueItCannotShow)
{
    MakePlanks();
    const McSpec shoe{111, {{1, 0.05}, {2, 0.1}, {10, 3}, {11, 5}}, "ACC"};
    const McSpec tenon{212, {{1, 90}, {2, 90}, {7, 5}, {9, 0.05}}};
    Put(p_, {shoe, tenon});
    Open();
    SelectOnly({p_});
    PickAll("Hidden balk");
    EXPECT_EQ(Value(26), 1) << "side 5 shows as the first entry";
    Set(4, 0.06);
    Press(1);
    PickAll("Tenon/Mortise");
    EXPECT_EQ(Value(4), 1);
    Set(20, 0.08);
    Press(1);
    ExpectRecords(Machinings(p_), {With(Record(shoe), {{1, 0.06}}), With(Record(tenon), {{9, 0.08}})});
    EXPECT_EQ(MachiningTexts(p_)[0], "ACC");
}

// A stored side 0 shows "Top": an "Edit" that does not touch it leaves 0, an "Add" writes
// the side shown. A new sawing keeps side 0 until the user chooses one.
TEST_F(McRaw, SideZeroShowsTopAndStaysUntouched)
{
    MakePlanks();
    const McSpec vcut{214, {{1, 0}, {2, 0.1}, {4, 90}, {5, 60}, {6, 90}, {7, 30}}};
    Put(p_, {vcut});
    Open();
    SelectOnly({p_});
    PickAll("V-Cut");
    EXPECT_EQ(Value(16), 1) << "Top";
    Set(8, 80 * M_PI / 180);
    Press(1);
    ASSERT_EQ(Machinings(p_).size(), 1u);
    EXPECT_EQ(Machinings(p_)[0][1], 0) << "the untouched side";
    EXPECT_NEAR(Machinings(p_)[0][6], 80, 1e-9) << "the touched angle, in degrees as stored";
    PickAll("V-Cut");
    EXPECT_EQ(hostdg::PressItem(*Palette().ListPage(), CWoxMcListDlg::kDuplicate), "");
    Press(1);
    ASSERT_EQ(Machinings(p_).size(), 1u) << "the new ending takes the old one's place";
    EXPECT_EQ(Machinings(p_)[0][1], 1) << "an Add writes the side shown";

    Choose(305);
    Press(1);
    ASSERT_EQ(Machinings(q_).size(), 0u);
    const auto saws = McRawFind(Machinings(p_), 305);
    ASSERT_EQ(saws.size(), 1u);
    EXPECT_EQ(saws[0][1], 0) << "a new sawing has no side";
}

// --- modes

TEST_F(McRaw, CancelFollowsTheTouchedValues)
{
    MakePlanks();
    const McSpec d{302, {{1, 1}, {2, 0.05}, {3, 0.012}, {5, 1}}};
    Put(p_, {d});
    Open();
    SelectOnly({p_});
    PickAll("Drilling");
    EXPECT_FALSE(Enabled(2)) << "nothing touched";
    Set(10, 0.02);
    EXPECT_TRUE(Enabled(2));
    EXPECT_EQ(Raw().Mask()[3], 1.0);
    Press(2);
    EXPECT_NEAR(Value(10), 0.012, kTol);
    EXPECT_FALSE(Enabled(2));
    EXPECT_FALSE(Raw().IsNew());
    // In "Add" Cancel reloads the template and enters "Edit".
    Choose(302);
    EXPECT_TRUE(Enabled(2));
    Press(2);
    EXPECT_FALSE(Raw().IsNew());
    EXPECT_EQ(Caption(1), "Edit");
}

// A piece on a locked layer cannot be written: the user sees the failure, and the
// dialog's mask and mode stay.
TEST_F(McRaw, FailedApplyKeepsMaskAndMode)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    std::snprintf(layer.header.name, sizeof layer.header.name, "%s", "Locked");
    layer.header.flags = 2;
    ASSERT_EQ(hostapp::Attributes().Create(layer, nullptr), NoError);
    MakePlanks();
    woxtest::PieceFixture::Model(p_).rec.header.layer = short(layer.header.index);
    Open();
    SelectOnly({p_});
    Choose(302);
    Set(10, 0.02);
    hostapp::QueueMessageBoxAnswer(IDOK, "Woxbuilder exception", "the failed add");
    Press(1);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_NE(BoxTexts().back().find("not every change was written"), std::string::npos) << BoxTexts().back();
    EXPECT_TRUE(Raw().IsNew());
    EXPECT_EQ(Raw().Mask()[3], 1.0);
    EXPECT_TRUE(Machinings(p_).empty());
}


// --- an ending switched to its other end, the mask over applies

// A loaded tenon at the begin, switched to the end's entry: the dialog and every value stay,
// the code becomes 212 and the dialog adds. It stays in "Add" over the list's rebuild, and
// "Add" again writes the end again, in the place of the one it added (an ending of one
// code and operation is never doubled).
TEST_F(McRaw, LoadedBeginSwitchedToTheEndKeepsItsValuesAndAdds)
{
    MakePlanks();
    const McSpec tenon{112,
                       {{1, 90}, {2, 90}, {3, 0}, {4, 0.01}, {5, 0.06}, {6, 2}, {7, 3}, {8, 15}, {9, 0.07},
                        {10, 0.08}, {11, 0.09}, {12, 0.02}, {13, 5}}};
    Put(p_, {tenon});
    Open();
    SelectOnly({p_});
    PickAll("Tenon/Mortise");
    CWoxMcRawDlg* loaded = RawOrNull();
    ASSERT_NE(dynamic_cast<CWoxMcRawTenonMortEndDlg*>(loaded), nullptr);
    const short items[] = {4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
    std::vector<double> shown;
    for (short item : items)
        shown.push_back(Value(item));
    Choose(212);
    ASSERT_EQ(RawOrNull(), loaded) << "the dialog stays";
    EXPECT_TRUE(Raw().IsNew());
    EXPECT_EQ(Caption(1), "Add");
    EXPECT_TRUE(Enabled(2));
    for (size_t i = 0; i < std::size(items); ++i)
        EXPECT_EQ(Value(items[i]), shown[i]) << "item " << items[i];
    const std::vector<double> end = With(Record(tenon), {{0, 212}});
    ExpectRecords({std::vector<double>(Raw().Template()->par, Raw().Template()->par + 16)}, {end});

    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        const size_t steps = HostEdits::Get().UndoDepth();
        Press(1);
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
        // (The begin's tenon is refitted to the plank by the first apply: not compared.)
        EXPECT_EQ(McRawFind(Machinings(p_), 112).size(), 1u);
        ExpectRecords(McRawFind(Machinings(p_), 212), {end});
        EXPECT_TRUE(Raw().IsNew());
        EXPECT_TRUE(Enabled(1));
        EXPECT_EQ(Caption(1), "Add");
    }
}

// The changed mask is cleared by a load only: an apply keeps it, so "Add" again adds the
// touched values again; after an "Edit" the list is made anew and the dialog keeps its
// values and mask until the user selects again.
TEST_F(McRaw, OnlyALoadClearsTheMask)
{
    MakePlanks();
    Open();
    SelectOnly({p_});
    Choose(302);
    Set(10, 0.016);
    Press(1);
    EXPECT_EQ(Raw().Mask()[3], 1.0) << "kept by the apply";
    Set(4, 1.0);
    Press(1);
    EXPECT_EQ(Raw().Mask()[1], 1.0);
    EXPECT_EQ(Raw().Mask()[3], 1.0);
    const auto drill = [](double x) { return Record({302, {{1, x}, {2, 0.0975}, {3, 0.016}, {5, 2}}}); };
    auto rows = Machinings(p_);
    std::sort(rows.begin(), rows.end());
    ExpectRecords(rows, {drill(1.0), drill(2.0)});  // another copy at the new place

    PickAll("Drilling");
    EXPECT_FALSE(Raw().IsNew());
    for (int k = 0; k < kMcEditMaskSize; ++k)
        EXPECT_EQ(Raw().Mask()[k], 0.0) << "entry " << k << " cleared by the load";
    EXPECT_FALSE(Enabled(2));

    Set(10, 0.02);
    Press(1);
    rows = Machinings(p_);
    std::sort(rows.begin(), rows.end());
    ExpectRecords(rows, {With(drill(1.0), {{3, 0.02}}), With(drill(2.0), {{3, 0.02}})});
    EXPECT_EQ(Raw().Mask()[3], 1.0) << "kept over the list's rebuild";
    EXPECT_NEAR(Value(10), 0.02, kTol);
    PickAll("Drilling");
    EXPECT_EQ(Raw().Mask()[3], 0.0) << "cleared by the next load";
}

// A raw dialog that cannot read its settings is shown all the same; the failure goes to
// the log window, not to a message box.
class FailingRawPage : public CWoxMcChildDlg {
public:
    FailingRawPage(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
        : CWoxMcChildDlg(palette, tabs, uitest::kTestPage)
    {
    }
    void OnCommand(int32_t) override {}
    void LoadSettings() override { throw std::runtime_error("FailingRawPage::LoadSettings: presets damaged"); }
    bool AcceptsMcType(int32_t) override { return true; }
};

TEST_F(McRaw, FailingLoadSettingsIsLoggedAndTheDialogShown)
{
    Open();
    Choose(301);
    CWoxMcToolPalette& palette = Palette();
    palette.DeleteRawDialog();
    auto* page = new FailingRawPage(palette, palette.RawTabs());
    page->GetItem(1)->Disable();
    ShowRawDialog(palette, page);
    EXPECT_EQ(palette.RawDialog(), page);
    EXPECT_TRUE(page->GetItem(1)->IsEnabled());
    EXPECT_EQ(palette.RawTabs().GetSelectedItem(), 1);
    bool logged = false;
    for (const auto& line : hostapp::HostUi::Get().ReportLines())
        logged = logged ||
                 line.find("Woxbuilder exception std::runtime_error: FailingRawPage::LoadSettings: presets damaged") !=
                     std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(BoxTexts().empty());
}

// X-Pos, Y-Pos and Width stay enabled whatever a preset sets; height, thickness and the two
// boxes are disabled by a preset that sets them; the material chooser follows "Material:".
TEST_F(McRaw, PresetDisablesOnlyWhatItFixes)
{
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                           "<woxbuilder><materials/><settings><reinforcements>"
                           "<p name='Placed' id='PL' ymid='0.02' width='0.1'/>"
                           "<p name='Whole' id='WH' ymid='0.03' width='0.12' height='0.2' thickness='0.008' "
                           "inside='1' bothsides='0' mat='2'/>"
                           "<p name='Thin' id='TH' thickness='0.004' bothsides='1'/>"
                           "</reinforcements></settings></woxbuilder>");
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    struct Case {
        int32_t entry;
        std::vector<short> disabled;
        bool material;
    };
    const Case cases[] = {
        {2, {}, false},
        {3, {12, 14, 15, 18}, true},
        {4, {14, 18}, true},
        {1, {}, true},
    };
    Open();
    Choose(304);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Set(4, c.entry);
        for (short item : {6, 8, 10, 12, 14, 15, 18}) {
            const bool off = std::find(c.disabled.begin(), c.disabled.end(), item) != c.disabled.end();
            EXPECT_EQ(Enabled(item), !off) << "item " << item;
        }
        EXPECT_EQ(Value(19) != 0, c.material);
        EXPECT_EQ(Enabled(20), c.material) << "the chooser follows the box";
    }
    EXPECT_NEAR(Value(8), 0.03, kTol) << "the last preset's Y-Pos stays";
}

// Angles pass in degrees as stored, an angle inside the edit's limits exactly; one outside
// is shown at the nearer limit. An untouched "Edit" leaves the stored angle, an "Add" (the
// list's Duplicate) writes the angle as shown.
TEST_F(McRaw, AnglesOutsideTheLimitsAreShownAndAddedClamped)
{
    struct Case {
        McSpec stored;
        short item;
        int par;
        double shown;  // degrees
    };
    const Case cases[] = {
        {{101, {{1, 0.5}, {2, 90}}}, 4, 1, 1},
        {{201, {{1, 60}, {2, 185}}}, 6, 2, 179},
        {{101, {{1, 61.3}, {2, 90}}}, 4, 1, 61.3},
        {{114, {{1, 3}, {2, 0.1}, {4, 90}, {5, 60}, {6, -30.7}, {7, 30}}}, 8, 6, -30.7},
        {{212, {{1, 90}, {2, 90}, {3, 0.05}, {5, 0.05}, {6, 3}, {7, 1}, {9, 0.05}, {13, 95}}}, 28, 13, 89},
        {{212, {{1, 90}, {2, 90}, {3, 0.05}, {5, 0.05}, {6, 3}, {7, 1}, {9, 0.05}, {13, -91}}}, 28, 13, -89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.code) + " par" + std::to_string(c.par));
        CloseAllPalettes();
        MakePlanks();
        Put(p_, {c.stored});
        Open();
        SelectOnly({p_, q_});
        PickAll("");
        ASSERT_NE(RawOrNull(), nullptr);
        EXPECT_NEAR(Value(c.item), c.shown * M_PI / 180, 1e-12);
        const auto before = Machinings(p_);
        Press(1);
        ExpectRecords(Machinings(p_), before);
        EXPECT_EQ(Machinings(p_)[0][size_t(c.par)], Record(c.stored)[size_t(c.par)]) << "exactly as stored";
        PickAll("");
        EXPECT_EQ(hostdg::PressItem(*Palette().ListPage(), CWoxMcListDlg::kDuplicate), "");
        EXPECT_NEAR(Value(c.item), c.shown * M_PI / 180, 1e-12);
        Press(1);
        // The other plank gets the new machining (the plank refits its end to it; only the
        // angle is compared).
        const auto added = Machinings(q_);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0][0], c.stored.code);
        EXPECT_NEAR(added[0][size_t(c.par)], c.shown, 1e-9);
        if (c.shown == Record(c.stored)[size_t(c.par)]) {
            EXPECT_EQ(added[0][size_t(c.par)], c.shown) << "exactly as stored";
        }
    }
}

}  // namespace
}  // namespace mctest
