// The saw dialog of the machining palette's Tools section: its record "WOCS", the enabling
// of its items by the cut kind, the planes picked and cleared, the change marks, the new
// side cuts and the edit mode on the project tests/scenarios/fixtures/op_saw_rafter.json
// (made by OpSawFixture.ScenarioFixture with the dialog itself):
// R, a rafter 3 long along +x from (0.5, 1), 0.1 wide, 0.2 high, its bottom at z 2.9, sawn
//   with "Automatic update" by the plane of the roof's underside that the user clicked;
// C1 and C2, a plank 4 long along +x at y 3 cut square at x = 2 with "Maintain machinings"
//   (C1 holds the main cut operation);
// the roof over (0, 0) to (4, 4), its eave at level 2, rising 45 degrees towards +y, 0.2
//   thick: its underside is the plane z = y + 2.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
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
#include "ProjectFile.h"
#include "Prompts.h"
#include "TestScenario.h"
#include "UndoStep.h"
#include "machining/CutJoin.h"
#include "machining/CutJoinRecord.h"
#include "machining/OpBase.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankList.h"
#include "shell/DataBlockStore.h"
#include "ui/machining/McListDlg.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpCutSideDlg.h"

namespace mctest {
namespace {

using hostapp::HostEdits;
using D = CWoxOpCutSideDlg;

// The string literals join at compile time, so WOX_SOURCE_DIR has to be a string macro.
// ScenarioFixture can write this project, and other tests open it as their starting state.
const std::string kRafterFixture = WOX_SOURCE_DIR "/tests/scenarios/fixtures/op_saw_rafter.json";
// Indexes into the guids that OpenRafterFixture returns. They follow the order in which
// MakeRafterFixture creates the elements: the rafter, the plank, the piece its cut adds, then the
// roof. Creating them in another order would make the tests look at the wrong element.
enum : size_t { kR, kC1, kC2, kRoof, kRafterCount };
// About 0.7071, the size of the y and z parts of the unit normal of a plane that rises 45 degrees
// towards +y.
const double kK = std::sqrt(0.5);
const double kRoofDepth = 0.2 * std::sqrt(2.0);
// The roof's underside as the click gives it: its outward normal points down.
const PlaneEq kUnderside{0, kK, -kK, 2 * kK};
// A lengthwise plane along R's left side, 0.02 in.
const PlaneEq kUpright{0, 1, 0, -0.97};
const char* const kPlaceRoof = "wox.place_roof{polygon={{0,0},{4,0},{4,4},{0,4}}, level=2, thickness=0.2}";

// Shared base of the saw tests. Each test starts with no working plane and with the input and
// prompt queues reset, drives the dialog through the palette as a user would, and reads the result
// from the pieces, the undo depth and the stored record.
class OpSawFixture : public McFixture {
protected:
    void SetUp() override
    {
        McFixture::SetUp();
        hostapp::ResetInputs();
        hostapp::ResetPrompts();
        // The dialog takes the working plane as its plane 1 when it opens, so one left over from
        // another test would break the tests that expect to start without a plane.
        WoxSettings().SetWorkPlane(nullptr);
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    }
    void TearDown() override
    {
        // Each string that FinishInputs reports fails the test, so a pick that a test queued and
        // the dialog did not ask for does not go unnoticed.
        for (const std::string& left : hostapp::FinishInputs())
            ADD_FAILURE() << left;
        // Torn down in the reverse order of SetUp: the scenario goes before the base fixture it
        // was built on.
        scenario_.reset();
        McFixture::TearDown();
    }

    // Opens the palette on the saw page. The page preference has to be set before the toggle. The
    // palette must be closed at this point, since the same toggle closes an open one.
    CWoxMcToolPalette& Open()
    {
        WoxSettings().Prefs().mcPage = 5;
        EXPECT_TRUE(ToggleMcToolPalette(1));
        CWoxMcToolPalette* p = GetOpenMcToolPalette();
        // The null test on the palette comes first because Saw() dereferences it. This throws
        // instead of using an EXPECT, since the caller gets a reference and goes on to dereference
        // Saw() unchecked.
        if (p == nullptr || Saw() == nullptr)
            throw std::runtime_error("no saw dialog");
        return *p;
    }
    // Gives null when the palette shows another operation's dialog. It needs an open palette.
    static CWoxOpCutSideDlg* Saw() { return dynamic_cast<CWoxOpCutSideDlg*>(GetOpenMcToolPalette()->OperationDialog()); }
    static CWoxMcOpTopDlg& Tools() { return *dynamic_cast<CWoxMcOpTopDlg*>(GetOpenMcToolPalette()->ToolsPage()); }

    // The rafter runs from x 0.5 to 3.5, from y 0.95 to 1.05 and from z 2.9 to 3.1. The underside
    // z = y + 2 crosses it between z 2.95 and 3.05, inside its height, so a cut by that plane does
    // meet the piece.
    API_Guid PlaceRafter()
    {
        const API_Guid r = woxtest::PlacePlankObject(part_, {0.5, 1, 2.9, 0},
                                                     {{"iEndX", {3}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                               .guid;
        HostEdits::Get().AttachObserver(r);
        return r;
    }
    API_Guid PlaceRoof() { return scenario_->Guid(kPlaceRoof); }

    // The user clicks the roof's underside under R's middle (or cancels the pick).
    static void ClickUnderside(const API_Guid& roof, bool cancel = false)
    {
        // This only queues the click. It has to be called before the press of the pick button that
        // uses it up.
        hostapp::QueuedClick c;
        c.cancel = cancel;
        // On the underside itself: z = y + 2 gives 3 at y = 1, and x = 2 is halfway between the
        // rafter's ends at 0.5 and 3.5.
        c.point = {2, 1, 3};
        c.element = roof;
        c.prompt = "Click the plane";
        c.label = "the roof's underside";
        hostapp::QueueClick(c);
    }

    // Builds the project with the add-on's own cut code and the dialog. The order in which
    // elements are created must match the enum at the top.
    void MakeRafterFixture()
    {
        HostEdits::Get().ClearSelection();
        const API_Guid r = PlaceRafter();
        const API_Guid c1 = woxtest::PlacePlankObject(part_, {0, 3, 0, 0},
                                                      {{"iEndX", {4}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                                .guid;
        HostEdits::Get().AttachObserver(c1);
        // An ASSERT inside this lambda returns from the lambda only, so after a failure there the
        // rest of the function still runs, with the test already marked as failed.
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            CWoxPlankList list;
            API_Element rec = woxtest::PieceFixture::Fetch(c1);
            ASSERT_NE(list.AddByGuid(rec, 0x76001), nullptr);
            WoxCutRequest cut;
            cut.settings = DefaultCutJoinSettings();
            cut.settings.kind = 1;
            cut.settings.cutType = 1;
            // With follow on, the cut leaves an operation on both pieces, which ScenarioFixture
            // later finds as kTypeCut on C1 and C2.
            cut.settings.follow = 1;
            cut.viewDirection = Vector3D(0, 0, -1);
            cut.drawingPlane = {0, 0, 1, 0};
            // The view is straight down, so only x and y of the point matter here. It lies beside
            // the plank, whose sides are at y 2.95 and 3.05, and its x of 2 is where the plank
            // from 0 to 4 is halved.
            cut.pickPoint1 = Vector3D(2, 3.3, 0);
            ASSERT_EQ(CutAndJoinPlanks(list, cut, true), 1);
            // The cut adds the new half to the list as its second entry, which becomes C2. Had the
            // list not grown, at() would throw instead of reading past the end.
            HostEdits::Get().AttachObserver(list.Entries().at(1).piece->Guid());
            EXPECT_TRUE(env.Close());
        });
        const API_Guid roof = PlaceRoof();
        // The rafter sawn through the dialog: the underside picked, the rafter selected.
        Open();
        // The rafter is the target, so it must be the selection when Add new is pressed. The plane
        // comes from the queued click, not from the selection.
        SelectOnly({r});
        ClickUnderside(roof);
        EXPECT_EQ(hostdg::PressItem(*Saw(), D::kPick1), "");
        EXPECT_EQ(hostdg::PressItem(*Saw(), D::kAddNew), "");
        EXPECT_EQ(Text(*Saw(), D::kStatus), "Worked on 1 element(s).");
        // The toggle returns false when it has closed the palette.
        EXPECT_FALSE(ToggleMcToolPalette(1));
        HostEdits::Get().ClearSelection();
    }

    // Replaces the current project with the stored one and returns its guids in file order, to be
    // indexed with kR, kC1, kC2 and kRoof. A failed open is reported but does not stop the caller.
    std::vector<API_Guid> OpenRafterFixture()
    {
        std::string error;
        EXPECT_TRUE(hostapp::OpenProjectFile(kRafterFixture, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        return hostapp::Application::Get().ElementGuids();
    }

    // The saws (code 305) of the piece.
    static std::vector<std::vector<double>> Saws(const API_Guid& g)
    {
        std::vector<std::vector<double>> r;
        // The first number of each machining row is its code. The whole row is kept, so tests can
        // compare two saws number by number.
        for (const auto& m : Machinings(g))
            if (m[0] == 305)
                r.push_back(m);
        return r;
    }
    // Collects the tree items whose text starts with the label, depth first and parents before
    // their children. A match does not end the descent, so matching items below it are found too.
    static std::vector<int32_t> Find(const std::string& label)
    {
        DG::TreeView& tree = GetOpenMcToolPalette()->ListPage()->Tree();
        std::vector<int32_t> r;
        // A std::function and not auto, because the lambda calls itself by name.
        std::function<void(int32_t)> walk = [&](int32_t parent) {
            for (int32_t id : tree.GetChildItems(parent)) {
                // Searching backwards from position 0 can match only at position 0, so this is a
                // prefix test: text after the label, such as a count, does not matter, but text
                // before it does.
                if (tree.GetItemText(id).ToCP1252().rfind(label, 0) == 0)
                    r.push_back(id);
                walk(id);
            }
        };
        walk(DG::TreeView::RootItem);
        return r;
    }
    // Selects through the list page as a user would, which is what brings up the operation's
    // dialog in its edit mode.
    static void Pick(const std::vector<int32_t>& items)
    {
        EXPECT_EQ(hostdg::SelectTreeItems(*GetOpenMcToolPalette()->ListPage(), CWoxMcListDlg::kTree, items), "");
    }
    static int32_t UndoDepth() { return int32_t(HostEdits::Get().UndoDepth()); }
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
        std::string r;
        // Walks the dialog resource and not the live panel, so the ids come out in resource order,
        // separated by single spaces, ready to compare with strings such as "6 8 10". Without a
        // resource the result is empty, the same as when every item is enabled.
        if (const GS::DialogResource* res = GS::FindDialog(panel.GetResourceId()))
            for (const GS::DialogItemResource& i : res->items)
                if (!Enabled(panel, short(i.id)))
                    r += (r.empty() ? "" : " ") + std::to_string(i.id);
        return r;
    }
    // The stored WOCS, or a record of kind -1 when none is stored.
    static WoxSideCutRecord Stored()
    {
        WoxSideCutRecord r;
        // Clears the padding as well as the fields. The cast to void pointer keeps compilers quiet
        // about memset on a class type.
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        r.kind = -1;
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().ReadPref(kSideCutRecordTag, &header, 1);
        if (data != nullptr && header != nullptr) {
            // The copy below takes sizeof r bytes, so the block's size and the struct's size have
            // to agree.
            EXPECT_EQ(header->size, 160);
            std::memcpy(static_cast<void*>(&r), data, sizeof r);
        }
        return r;
    }
    static void Store(const WoxSideCutRecord& r)
    {
        ASSERT_TRUE(WoxSettings().WritePref(kSideCutRecordTag, int32_t(sizeof r), 0, &r, 1));
    }
    // A record with every byte zero, padding included, which lets the marks test compare whole
    // records with memcmp.
    static WoxSideCutRecord Zero()
    {
        WoxSideCutRecord r;
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        return r;
    }
    // Compares the coefficients with their signs. The same plane with its normal turned round, for
    // example (0, -k, k, -2k) against (0, k, -k, 2k), does not pass.
    static void ExpectPlane(const PlaneEq& p, const PlaneEq& want)
    {
        EXPECT_NEAR(p.a, want.a, 1e-9);
        EXPECT_NEAR(p.b, want.b, 1e-9);
        EXPECT_NEAR(p.c, want.c, 1e-9);
        EXPECT_NEAR(p.d, want.d, 1e-9);
    }

    std::unique_ptr<woxtest::TestScenario> scenario_;
};

// The project the tests here open, made by the add-on's own code and the dialog: run with
// UPDATE_GOLDEN=1 to make it anew, otherwise it checks the stored file.
TEST_F(OpSawFixture, ScenarioFixture)
{
    // Being set at all is enough, whatever the value. The new file is then read back and checked
    // below like a stored one.
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        MakeRafterFixture();
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(kRafterFixture, error)) << error;
    }
    const std::vector<API_Guid> g = OpenRafterFixture();
    // An ASSERT, because the lines below index the list and would read past the end of a shorter
    // one.
    ASSERT_EQ(g.size(), size_t(kRafterCount));
    EXPECT_EQ(Operations(g[kR]), (std::vector<int32_t>{CWoxOpBase::kTypeSideCut}));
    EXPECT_EQ(Saws(g[kR]).size(), 1u);
    EXPECT_EQ(Operations(g[kC1]), (std::vector<int32_t>{CWoxOpBase::kTypeCut}));
    EXPECT_EQ(Operations(g[kC2]), (std::vector<int32_t>{CWoxOpBase::kTypeCut}));
}

// --- the record and the items

TEST_F(OpSawFixture, OpeningShowsTheStoredRecordWithAutomaticUpdateOnAndNotItsPlanes)
{
    // The numeric fields differ from one another and from the defaults, so a value shown in the
    // wrong item is noticed. Follow is off here, yet each case expects it to be shown on.
    WoxSideCutRecord stored = Zero();
    stored.kind = 3;
    stored.plane1[0] = 1;
    stored.plane1[3] = -2;
    stored.plane2[2] = 1;
    stored.gap = 0.01;
    stored.oversize[0] = 0.02;
    stored.oversize[1] = 0.03;
    stored.oversize[2] = 0.04;
    stored.oversize[3] = 0.05;
    stored.oversizeEnds = 0.06;
    stored.follow = 0;
    stored.searchExpanding = 1;
    stored.targetSurface = 3;
    stored.sides = 1;
    // Values outside their ranges fall back one by one: kind 7 shows the first radio, surface 9
    // and sides 5 show entry 1, and the gap shows 0. The other fields still show what was stored.
    WoxSideCutRecord odd = stored;
    odd.kind = 7;
    odd.targetSurface = 9;
    odd.sides = 5;
    odd.gap = std::nan("");
    struct Case {
        const char* name;
        std::vector<char> bytes;  // empty: none stored
        // kind radio (1, 2, 9), gap, ends, top, bottom, left, R, right, search, surface, sides, follow
        double shown[12];
    };
    // Copies the first n bytes. A short n imitates a stored block that ends early: with 8 bytes
    // the kind is still read and the other items show their defaults.
    auto bytes = [](const WoxSideCutRecord& r, size_t n) {
        return std::vector<char>(reinterpret_cast<const char*>(&r), reinterpret_cast<const char*>(&r) + n);
    };
    const Case cases[] = {
        {"none", {}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
        {"a whole record", bytes(stored, 160), {9, 0.01, 0.06, 0.02, 0.03, 0.04, 1, 0.05, 1, 3, 2, 1}},
        {"its first 8 bytes", bytes(stored, 8), {9, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
        {"no such kind, surface or sides, a gap that is no number", bytes(odd, 160),
         {1, 0, 0.06, 0.02, 0.03, 0.04, 1, 0.05, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty block removes the stored record. This is needed in each round because the
        // dialog stores its record when shown, and the "none" case relies on finding nothing.
        WoxSettings().PrefStore().SetBlock(kSideCutRecordTag, 0, 0, nullptr);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(WoxSettings().WritePref(kSideCutRecordTag, int32_t(c.bytes.size()), 0, c.bytes.data(), 1));
        }
        Open();
        D& d = *Saw();
        // Turns the three radios into the item id of the one that is on, or 0 if none is. Stored
        // kind 3 therefore appears as 9, the id of the by-cutters radio.
        const short radio = Value(d, D::kAbove) == 1 ? 1 : Value(d, D::kBelow) == 1 ? 2 : Value(d, D::kByCutters) == 1 ? 9 : 0;
        EXPECT_EQ(radio, c.shown[0]);
        // Same order as the shown values after the first, which is the radio. That is why the loop
        // reads shown[i + 1]. The sides entry counts from 1, so a stored 1 shows as 2.
        const short items[] = {D::kGap,   D::kEnds,       D::kTop,    D::kBottom,  D::kLeft, D::kRight,
                               D::kRightValue, D::kSearch, D::kSurface, D::kSides, D::kFollow};
        for (size_t i = 0; i < std::size(items); ++i) {
            EXPECT_EQ(Value(d, items[i]), c.shown[i + 1]) << "item " << items[i];
        }
        // The second and fourth cases store planes (1, 0, 0, -2) and (0, 0, 1, 0), and the dialog
        // still opens without any.
        ExpectPlane(d.Plane(1), {0, 0, 0, 0});
        ExpectPlane(d.Plane(2), {0, 0, 0, 0});
        // Showing the record stores it as the items give it.
        EXPECT_EQ(Stored().follow, 1);
        EXPECT_EQ(Stored().plane1[0], 0.0);
        // Has to close here: the next round's Open uses the same toggle and would otherwise close
        // the palette instead of opening it.
        EXPECT_FALSE(ToggleMcToolPalette(1));
        hostdg::DeleteCollected();
    }
}

TEST_F(OpSawFixture, WorkingPlaneIsPlaneOneWhenThePageOpens)
{
    // The roof's underside again, but with the normal pointing up, opposite to kUnderside. The
    // dialog must keep the direction as given and not turn it. It is set before Open because the
    // dialog reads it while opening.
    const double plane[4] = {0, -kK, kK, -2 * kK};
    WoxSettings().SetWorkPlane(plane);
    Open();
    D& d = *Saw();
    ExpectPlane(d.Plane(1), {0, -kK, kK, -2 * kK});
    ExpectPlane(d.Plane(2), {0, 0, 0, 0});
    EXPECT_TRUE(Enabled(d, D::kReset1));
    EXPECT_FALSE(Enabled(d, D::kReset2));
    EXPECT_NEAR(Stored().plane1[1], -kK, 1e-12) << "the record stored with the dialog's planes";
}

TEST_F(OpSawFixture, ItemsFollowTheCutKind)
{
    struct Case {
        const char* name;
        short kind;  // the radio
        // Which planes are picked, and whether the R box is on, before the kind is chosen.
        bool plane1, plane2, right;
        // The expected ids come from three rules: 6 and 8, the reset buttons, are off without
        // their plane; the cuts by planes turn off 10 to 20, 28 and 30; the cut by cutters turns
        // off 3 to 8, and 19 as well while R is off.
        const char* disabled;
    };
    // 29 Select follows the list of planks to cut, which is empty here.
    const Case cases[] = {
        {"above, no plane", D::kAbove, false, false, false, "6 8 10 11 12 13 14 15 16 17 18 19 20 28 29 30"},
        {"below, plane 1", D::kBelow, true, false, false, "8 10 11 12 13 14 15 16 17 18 19 20 28 29 30"},
        {"above, both planes", D::kAbove, true, true, true, "10 11 12 13 14 15 16 17 18 19 20 28 29 30"},
        {"below, plane 2, R on", D::kBelow, false, true, true, "6 10 11 12 13 14 15 16 17 18 19 20 28 29 30"},
        {"by cutters, R off", D::kByCutters, true, true, false, "3 4 5 6 7 8 19 29"},
        {"by cutters, R on", D::kByCutters, false, false, true, "3 4 5 6 7 8 29"},
    };
    Open();
    const API_Guid roof = PlaceRoof();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D& d = *Saw();
        // One dialog serves all the cases, so each has to bring it to a known state first. The R
        // box can be set only in the cut by cutters, hence this kind comes before the change of R.
        EXPECT_EQ(hostdg::PressItem(d, D::kByCutters), "");
        if (Value(d, D::kRight) != (c.right ? 1 : 0)) {
            EXPECT_EQ(hostdg::SetItemValue(d, D::kRight, c.right ? 1 : 0), "");
        }
        // The pick and reset buttons work only in the cuts by planes, so the planes are cleared
        // and picked under this kind and the case's own kind is chosen last.
        EXPECT_EQ(hostdg::PressItem(d, D::kAbove), "");
        for (short reset : {D::kReset1, D::kReset2}) {
            // A reset button is enabled only while its plane is set, and a disabled one cannot be
            // pressed.
            if (Enabled(d, reset)) {
                EXPECT_EQ(hostdg::PressItem(d, reset), "");
            }
        }
        if (c.plane1) {
            ClickUnderside(roof);
            EXPECT_EQ(hostdg::PressItem(d, D::kPick1), "");
        }
        if (c.plane2) {
            ClickUnderside(roof);
            EXPECT_EQ(hostdg::PressItem(d, D::kPick2), "");
        }
        EXPECT_EQ(hostdg::PressItem(d, c.kind), "");
        EXPECT_EQ(Disabled(d), c.disabled);
        // The radio ids 1 and 2 are stored as they are, while id 9, by cutters, is stored as 3.
        EXPECT_EQ(Stored().kind, c.kind == D::kByCutters ? 3 : c.kind);
    }
}

TEST_F(OpSawFixture, LeftOversizeWithROffAlsoSetsTheRight)
{
    Open();
    D& d = *Saw();
    EXPECT_EQ(hostdg::PressItem(d, D::kByCutters), "");
    // Choosing the kind has set a mark. Clearing it leaves only the marks of the change under
    // test.
    d.Edit().Clear();
    EXPECT_EQ(hostdg::SetItemValue(d, D::kLeft, 0.03), "");
    EXPECT_EQ(Value(d, D::kRightValue), 0.03);
    // Entry 2 of the oversizes is the left side and entry 3 the right. With R off, one change to
    // the left has to mark both, or an edit would apply it to one side only.
    EXPECT_EQ(d.Edit().marks.oversize[2], 1.0);
    EXPECT_EQ(d.Edit().marks.oversize[3], 1.0);
    EXPECT_EQ(Stored().oversize[3], 0.03);
    // From here the right side has its own value, so 0.05 must survive the change of the left to
    // 0.01, and entry 3 must stay unmarked.
    EXPECT_EQ(hostdg::SetItemValue(d, D::kRight, 1), "");
    EXPECT_EQ(hostdg::SetItemValue(d, D::kRightValue, 0.05), "");
    d.Edit().Clear();
    EXPECT_EQ(hostdg::SetItemValue(d, D::kLeft, 0.01), "");
    EXPECT_EQ(Value(d, D::kRightValue), 0.05) << "R on: the right is its own";
    EXPECT_EQ(d.Edit().marks.oversize[3], 0.0);
    EXPECT_EQ(Stored().oversize[2], 0.01);
    EXPECT_EQ(Stored().oversize[3], 0.05);
}

TEST_F(OpSawFixture, EveryChangeMarksItsFieldAndStoresTheRecord)
{
    using R = WoxSideCutRecord;
    // One change to one item, with the marks and the stored field it should produce.
    struct Case {
        short item;
        double value;
        // Byte offsets into the record. The left oversize has two, since R is off and the right
        // side goes with it.
        std::vector<size_t> marked;  // offsets of the fields marked
        // The R box gives 0, which skips the check of a stored value, as the box has no field of
        // its own in the record.
        size_t stored;               // the offset of the field stored (a double unless a byte field)
    };
    const Case cases[] = {
        {D::kBelow, 1, {offsetof(R, kind)}, offsetof(R, kind)},
        {D::kGap, 0.02, {offsetof(R, gap)}, offsetof(R, gap)},
        {D::kEnds, 0.02, {offsetof(R, oversizeEnds)}, offsetof(R, oversizeEnds)},
        {D::kTop, 0.02, {offsetof(R, oversize)}, offsetof(R, oversize)},
        {D::kBottom, 0.02, {offsetof(R, oversize) + 8}, offsetof(R, oversize) + 8},
        {D::kLeft, 0.02, {offsetof(R, oversize) + 16, offsetof(R, oversize) + 24}, offsetof(R, oversize) + 16},
        {D::kRight, 1, {offsetof(R, oversize) + 24}, 0},
        {D::kRightValue, 0.02, {offsetof(R, oversize) + 24}, offsetof(R, oversize) + 24},
        {D::kSearch, 1, {offsetof(R, searchExpanding)}, offsetof(R, searchExpanding)},
        {D::kFollow, 0, {offsetof(R, follow)}, offsetof(R, follow)},
        {D::kSurface, 3, {offsetof(R, targetSurface)}, offsetof(R, targetSurface)},
        {D::kSides, 2, {offsetof(R, sides)}, offsetof(R, sides)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Each case starts from the defaults, so that every value set below is a real change, for
        // example follow from 1 to 0.
        WoxSettings().PrefStore().SetBlock(kSideCutRecordTag, 0, 0, nullptr);
        Open();
        D& d = *Saw();
        // The gap is the cuts by planes', the oversizes the cut by cutters'.
        EXPECT_EQ(hostdg::PressItem(d, c.item == D::kGap ? D::kAbove : D::kByCutters), "");
        // The right value can be entered only while R is on.
        if (c.item == D::kRightValue) {
            EXPECT_EQ(hostdg::SetItemValue(d, D::kRight, 1), "");
        }
        // The preparation above has marked fields and stored the record. Both are wiped, so what
        // is found afterwards comes from the one change being tested.
        d.Edit().Clear();
        WoxSettings().PrefStore().SetBlock(kSideCutRecordTag, 0, 0, nullptr);
        if (c.item == D::kBelow) {
            EXPECT_EQ(hostdg::PressItem(d, c.item), "");
        } else {
            EXPECT_EQ(hostdg::SetItemValue(d, c.item, c.value), "");
        }
        // The expected marks are written into a zeroed record by offset: the kind as the integer
        // 1, fields from follow onwards as the byte 1, and those before it as the double 1.0. The
        // left oversize, with offsets 16 and 24 into the array, sets oversize[2] and oversize[3].
        R want = Zero();
        auto* w = reinterpret_cast<unsigned char*>(&want);
        for (size_t offset : c.marked) {
            if (offset == offsetof(R, kind))
                want.kind = 1;
            else if (offset >= offsetof(R, follow))
                w[offset] = 1;
            else
                *reinterpret_cast<double*>(w + offset) = 1.0;
        }
        // Comparing all the bytes also catches a mark on a field that should not have one.
        EXPECT_EQ(std::memcmp(&d.Edit().marks, &want, sizeof want), 0);
        const R stored = Stored();
        ASSERT_NE(stored.kind, -1) << "the change stored the record";
        const auto* s = reinterpret_cast<const unsigned char*>(&stored);
        if (c.item == D::kBelow) {
            // The mark for the kind is 1 whatever the new kind is, while the record holds the kind
            // itself, here 2.
            EXPECT_EQ(stored.kind, 2);
        } else if (c.item == D::kSides) {
            // The list entry counts from 1 and the record from 0, so entry 2 is stored as 1.
            EXPECT_EQ(stored.sides, 1);
        } else if (c.stored >= offsetof(R, follow)) {
            EXPECT_EQ(s[c.stored], uint8_t(c.value));
        } else if (c.stored != 0) {
            EXPECT_EQ(*reinterpret_cast<const double*>(s + c.stored), c.value);
        }
        EXPECT_FALSE(ToggleMcToolPalette(1));
        hostdg::DeleteCollected();
    }
}

// --- the planes

TEST_F(OpSawFixture, PlanesArePickedAndClearedAndMarked)
{
    Open();
    const API_Guid roof = PlaceRoof();
    D& d = *Saw();
    // A cancelled pick: nothing marked, the plane kept.
    ClickUnderside(roof, true);
    EXPECT_EQ(hostdg::PressItem(d, D::kPick1), "");
    EXPECT_EQ(d.Edit().marks.plane1[0], 0.0);
    ExpectPlane(d.Plane(1), {0, 0, 0, 0});
    EXPECT_FALSE(Enabled(d, D::kReset1));
    // A clicked one: the underside, its angle echoed into the status line.
    ClickUnderside(roof);
    EXPECT_EQ(hostdg::PressItem(d, D::kPick1), "");
    ExpectPlane(d.Plane(1), kUnderside);
    EXPECT_EQ(d.Edit().marks.plane1[0], 1.0);
    EXPECT_EQ(d.Edit().marks.plane2[0], 0.0);
    // Only the wording is looked for, so the number and its format may change without breaking the
    // test.
    EXPECT_NE(Text(d, D::kStatus).find("Plane angle"), std::string::npos) << Text(d, D::kStatus);
    EXPECT_TRUE(Enabled(d, D::kReset1));
    EXPECT_NEAR(Stored().plane1[2], -kK, 1e-12);
    // Pick2 then Reset1.
    ClickUnderside(roof);
    EXPECT_EQ(hostdg::PressItem(d, D::kPick2), "");
    ExpectPlane(d.Plane(2), kUnderside);
    EXPECT_EQ(d.Edit().marks.plane2[0], 1.0);
    // Picking has already marked plane 1, so without this the check after the reset would pass
    // even if the reset marked nothing.
    d.Edit().Clear();
    EXPECT_EQ(hostdg::PressItem(d, D::kReset1), "");
    EXPECT_EQ(Text(d, D::kStatus), "") << "every command empties the status line";
    ExpectPlane(d.Plane(1), {0, 0, 0, 0});
    // Clearing a plane is a change like picking one and has to be marked, or an edit could not
    // take a plane away from an operation.
    EXPECT_EQ(d.Edit().marks.plane1[0], 1.0);
    EXPECT_FALSE(Enabled(d, D::kReset1));
    EXPECT_TRUE(Enabled(d, D::kReset2));
    EXPECT_EQ(Stored().plane1[2], 0.0);
    // The cancelled pick and the two completed ones. A reset asks for no input.
    EXPECT_EQ(hostapp::ShownInputs().size(), 3u);
}

// --- new side cuts

TEST_F(OpSawFixture, SideCutsByPlanes)
{
    struct Case {
        const char* name;
        short kind;
        bool plane1, plane2;
        int32_t saws;  // on R; -1: "Please first pick at least one cutting plane"
    };
    // In the two-plane case both clicks hit the same underside, so the two planes coincide and the
    // piece still gets a single saw.
    const Case cases[] = {
        {"above the picked plane", D::kAbove, true, false, 1},
        {"below the picked plane", D::kBelow, true, false, 1},
        {"above, the plane picked as plane 2", D::kAbove, false, true, 1},
        {"above two planes", D::kAbove, true, true, 1},
        {"no plane", D::kAbove, false, false, -1},
        {"below, no plane", D::kBelow, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own project, so saws, operations and undo steps of the previous case
        // do not count.
        scenario_->Run("wox.new_project()");
        // BoxTexts must hold only the boxes of this case, because the checks below count them.
        hostapp::ResetPrompts();
        const API_Guid r = PlaceRafter();
        const API_Guid roof = PlaceRoof();
        Open();
        D& d = *Saw();
        EXPECT_EQ(hostdg::PressItem(d, c.kind), "");
        if (c.plane1) {
            ClickUnderside(roof);
            EXPECT_EQ(hostdg::PressItem(d, D::kPick1), "");
        }
        if (c.plane2) {
            ClickUnderside(roof);
            EXPECT_EQ(hostdg::PressItem(d, D::kPick2), "");
        }
        SelectOnly({r});
        const int32_t steps = UndoDepth();
        const auto before = Machinings(r);
        // The answer is queued only where a box is expected. The successful cases check that none
        // was shown.
        if (c.saws < 0)
            hostapp::QueueMessageBoxAnswer(IDOK, "Please first pick at least one cutting plane", "no plane");
        EXPECT_EQ(hostdg::PressItem(d, D::kAddNew), "");
        if (c.saws < 0) {
            ASSERT_EQ(BoxTexts().size(), 1u);
            // The failure reaches the user as an exception text. Only its beginning is compared,
            // so whatever follows the message may vary.
            EXPECT_EQ(BoxTexts()[0].rfind(
                          "Woxbuilder exception vx::CAcadException: Please first pick at least one cutting plane", 0),
                      0u)
                << BoxTexts()[0];
            EXPECT_EQ(UndoDepth(), steps) << "no undo step";
            EXPECT_EQ(Machinings(r), before) << "nothing written";
            EXPECT_TRUE(Operations(r).empty());
            EXPECT_EQ(Text(d, D::kStatus), "");
        } else {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(UndoDepth(), steps + 1);
            EXPECT_EQ(Saws(r).size(), size_t(c.saws));
            EXPECT_EQ(Operations(r), (std::vector<int32_t>{CWoxOpBase::kTypeSideCut})) << "automatic update on";
            EXPECT_EQ(Text(d, D::kStatus), "Worked on 1 element(s).");
            // One undo has to take back the saw and the stored operation together, as they were
            // made in one step.
            ASSERT_TRUE(HostEdits::Get().Undo());
            EXPECT_EQ(Machinings(r), before);
        }
        EXPECT_FALSE(ToggleMcToolPalette(1));
        hostdg::DeleteCollected();
    }
}

// A plane that runs past the selected plank (C2, far under the roof): the user is told, the
// status line still shows the count.
TEST_F(OpSawFixture, PlaneThatMissesTheTargetsAffectsNothing)
{
    const auto g = OpenRafterFixture();
    Open();
    D& d = *Saw();
    ClickUnderside(g[kRoof]);
    EXPECT_EQ(hostdg::PressItem(d, D::kPick1), "");
    // C2 lies between z 0 and 0.2 at y 3, where the underside is at about z 5, so the plane passes
    // well above it.
    SelectOnly({g[kC2]});
    const auto before = Machinings(g[kC2]);
    hostapp::QueueMessageBoxAnswer(IDOK, "Operation did not affect any element.", "nothing changed");
    EXPECT_EQ(hostdg::PressItem(d, D::kAddNew), "");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Operation did not affect any element."}));
    EXPECT_EQ(Text(d, D::kStatus), "Worked on 0 element(s).");
    EXPECT_EQ(Machinings(g[kC2]), before);
    // Although automatic update is on, no side cut operation is stored for a piece that was not
    // cut. The one left is the plank's earlier cut.
    EXPECT_EQ(Operations(g[kC2]), (std::vector<int32_t>{CWoxOpBase::kTypeCut}));
}

TEST_F(OpSawFixture, SideCutWithAutomaticUpdateOffStoresNoOperation)
{
    const API_Guid r = PlaceRafter();
    const API_Guid roof = PlaceRoof();
    Open();
    D& d = *Saw();
    ClickUnderside(roof);
    EXPECT_EQ(hostdg::PressItem(d, D::kPick1), "");
    // This must come after Open, because opening the dialog turns automatic update on whatever was
    // stored.
    EXPECT_EQ(hostdg::SetItemValue(d, D::kFollow, 0), "");
    SelectOnly({r});
    EXPECT_EQ(hostdg::PressItem(d, D::kAddNew), "");
    // The piece is sawn all the same. Only the operation that would let the cut be updated later
    // is left out.
    EXPECT_EQ(Saws(r).size(), 1u);
    EXPECT_TRUE(Operations(r).empty());
}

TEST_F(OpSawFixture, SideCutByTheSelectionAsCutters)
{
    // T lies along +x; K, a cutter, lies on its top from x 0.5 to 1.5, sunk 0.05 into it.
    const API_Guid t = woxtest::PlacePlankObject(part_, {0, 0, 0, 0},
                                                 {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                           .guid;
    const API_Guid k = woxtest::PlacePlankObject(part_, {0.5, 0, 0.15, 0},
                                                 {{"iEndX", {1}}, {"iWidth", {0.3}}, {"iHeight", {0.2}}})
                           .guid;
    HostEdits::Get().AttachObserver(t);
    HostEdits::Get().AttachObserver(k);
    Open();
    D& d = *Saw();
    EXPECT_EQ(hostdg::PressItem(d, D::kByCutters), "");
    // The list of planks to cut is still empty, so there is nothing to select.
    EXPECT_FALSE(Enabled(d, D::kSelect));
    SelectOnly({t});
    bool processed = false;
    // The cut by cutters takes two selections in turn. This key moves the first one, the plank to
    // cut, into the dialog's list, which keeps it when the selection changes. The cutter selected
    // next is then read by Alt+3.
    EXPECT_EQ(hostdg::PressHotKey(*GetOpenMcToolPalette(), "Alt+1", processed), "");
    EXPECT_TRUE(processed);
    ASSERT_EQ(d.PlanksToCut().GetCount(), 1u);
    EXPECT_TRUE(Enabled(d, D::kSelect));
    EXPECT_NE(Text(d, D::kListStatus), "");
    // Replaces the selection, so T is now known to the dialog only through its list.
    SelectOnly({k});
    const int32_t steps = UndoDepth();
    EXPECT_EQ(hostdg::PressHotKey(*GetOpenMcToolPalette(), "Alt+3", processed), "");
    EXPECT_TRUE(processed);
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(UndoDepth(), steps + 1);
    EXPECT_EQ(Saws(t).size(), 1u);
    EXPECT_TRUE(Saws(k).empty()) << "the cutter is not cut";
    EXPECT_EQ(Operations(t), (std::vector<int32_t>{CWoxOpBase::kTypeSideCut}));
    EXPECT_EQ(Operations(k), (std::vector<int32_t>{CWoxOpBase::kTypeSideCut})) << "the linked operation";
    EXPECT_EQ(Text(d, D::kStatus), "Worked on 1 element(s).");
    // Select puts the planks to cut into the host's selection.
    EXPECT_EQ(hostdg::PressItem(d, D::kSelect), "");
    // K was selected until now. The exact match shows that Select replaces the selection and does
    // not add to it.
    const std::vector<API_Guid> selected = HostEdits::Get().Selection();
    EXPECT_EQ(selected, (std::vector<API_Guid>{t}));
}

// The list of planks to cut belongs to the cut by cutters: filled there, it leaves Select
// off in the cuts by planes, and on again when the kind comes back.
TEST_F(OpSawFixture, FilledListLeavesSelectOffInTheCutsByPlanes)
{
    const API_Guid t = woxtest::PlacePlankObject(part_, {0, 0, 0, 0},
                                                 {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                           .guid;
    Open();
    D& d = *Saw();
    EXPECT_EQ(hostdg::PressItem(d, D::kByCutters), "");
    SelectOnly({t});
    EXPECT_EQ(hostdg::PressItem(d, D::kGetPlanks), "");
    ASSERT_EQ(d.PlanksToCut().GetCount(), 1u);
    EXPECT_TRUE(Enabled(d, D::kSelect));
    for (short kind : {D::kAbove, D::kBelow}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(hostdg::PressItem(d, kind), "");
        EXPECT_FALSE(Enabled(d, D::kSelect));
        EXPECT_FALSE(Enabled(d, D::kGetPlanks));
        // Called directly in place of the host's notice. The handler works out the enabling again
        // and must take the cut kind into account, not just whether the list is filled.
        d.OnSelectionChanged(nullptr, nullptr);
        EXPECT_FALSE(Enabled(d, D::kSelect)) << "after a host selection change";
    }
    EXPECT_EQ(hostdg::PressItem(d, D::kByCutters), "");
    EXPECT_TRUE(Enabled(d, D::kSelect));
}

TEST_F(OpSawFixture, NothingSelectedAsksForTargets)
{
    Open();
    PlaceRoof();
    D& d = *Saw();
    // No plane has been picked either, yet the box below asks for targets, so the selection is
    // checked before the planes.
    HostEdits::Get().ClearSelection();
    const int32_t steps = UndoDepth();
    // The queued text is only the beginning of the message. The full wording is compared below.
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets", "no targets");
    EXPECT_EQ(hostdg::PressItem(d, D::kAddNew), "");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please select targets with ArchiCAD selection tool"}));
    EXPECT_EQ(UndoDepth(), steps);
}

// --- the edit mode

TEST_F(OpSawFixture, EditModeShowsTheSideCutAndAppliesTheChangedGap)
{
    const auto g = OpenRafterFixture();
    // Opens on another page on purpose: picking the side cut in the list has to switch the palette
    // to the saw page by itself, which the check of icon 5 confirms.
    WoxSettings().Prefs().mcPage = 1;
    EXPECT_TRUE(ToggleMcToolPalette(1));
    SelectOnly({g[kR]});
    const std::vector<int32_t> found = Find("Cut side");
    // An ASSERT, as the pick needs exactly one item. On failure the page's text shows what the
    // list held instead.
    ASSERT_EQ(found.size(), 1u) << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
    Pick(found);
    EXPECT_TRUE(Tools().Icon(5).IsChecked());
    ASSERT_NE(Saw(), nullptr);
    D& d = *Saw();
    EXPECT_EQ(d.Mode(), CWoxOpDlgBase::kModeEdit);
    EXPECT_EQ(Text(d, D::kAddNew), "Edit (Alt+3)");
    // In the edit mode the plane comes from the operation on the piece, unlike a plain opening,
    // which starts without planes.
    ExpectPlane(d.Plane(1), kUnderside);
    ExpectPlane(d.Plane(2), {0, 0, 0, 0});
    EXPECT_EQ(Value(d, D::kAbove), 1);
    EXPECT_EQ(Value(d, D::kFollow), 1);
    // The gap changed and applied: one undo step, the saw follows, C untouched.
    const auto saw = Saws(g[kR]);
    ASSERT_EQ(saw.size(), 1u);
    const auto c1 = Machinings(g[kC1]);
    const int32_t steps = UndoDepth();
    EXPECT_EQ(hostdg::SetItemValue(d, D::kGap, 0.02), "");
    // Only marked fields count as changed, so the edit carries the new gap and leaves the
    // operation's other settings alone.
    EXPECT_EQ(d.Edit().marks.gap, 1.0);
    bool processed = false;
    EXPECT_EQ(hostdg::PressHotKey(*GetOpenMcToolPalette(), "Alt+3", processed), "");
    EXPECT_TRUE(processed);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(UndoDepth(), steps + 1);
    const auto after = Saws(g[kR]);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after, saw) << "the saw follows the gap";
    EXPECT_EQ(Machinings(g[kC1]), c1);
    // The dialog is fetched again from here on, and not used through d, because applying the edit
    // makes the list anew and with it the state of the palette.
    EXPECT_EQ(Text(*Saw(), D::kStatus), "") << "an edit writes no result text";
    EXPECT_EQ(Saw()->Mode(), CWoxOpDlgBase::kModeNew) << "the list made anew";
    EXPECT_EQ(Text(*Saw(), D::kAddNew), "Add new (Alt+3)");
    ASSERT_TRUE(HostEdits::Get().Undo());
    EXPECT_EQ(Saws(g[kR]), saw);
}

TEST_F(OpSawFixture, EditModePlaneButtonsMarkThePlanes)
{
    const auto g = OpenRafterFixture();
    Open();
    const API_Guid roof = g[kRoof];
    SelectOnly({g[kR]});
    Pick(Find("Cut side"));
    D& d = *Saw();
    ASSERT_EQ(d.Mode(), CWoxOpDlgBase::kModeEdit);
    // Loading an operation into the dialog sets the values without marking them as changed by the
    // user.
    EXPECT_EQ(d.Edit().marks.plane1[0], 0.0);
    // Moves the operation from plane 1 to plane 2: the reset takes the first away and the pick
    // below supplies the same underside as the second.
    EXPECT_EQ(hostdg::PressItem(d, D::kReset1), "");
    EXPECT_EQ(d.Edit().marks.plane1[0], 1.0);
    ExpectPlane(d.Plane(1), {0, 0, 0, 0});
    ClickUnderside(roof);
    EXPECT_EQ(hostdg::PressItem(d, D::kPick2), "");
    EXPECT_EQ(d.Edit().marks.plane2[0], 1.0);
    ExpectPlane(d.Plane(2), kUnderside);
    EXPECT_EQ(Text(d, D::kAddNew), "Edit (Alt+3)") << "still the edit mode";
    // Applied: the saw made again by plane 2 alone is the same saw.
    const auto saw = Saws(g[kR]);
    EXPECT_EQ(hostdg::PressItem(d, D::kAddNew), "");
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Saws(g[kR]).size(), 1u);
    // The underside was plane 1 before and is plane 2 now. All the numbers of the machining must
    // agree, so which of the two holds a single plane makes no difference to the saw.
    EXPECT_EQ(Saws(g[kR]), saw);
}

TEST_F(OpSawFixture, SideCutAndCutTogetherDisableEveryItem)
{
    const auto g = OpenRafterFixture();
    Open();
    // Two pieces with operations of different kinds, so that the list offers a side cut and a
    // joint end at the same time.
    SelectOnly({g[kR], g[kC1]});
    std::vector<int32_t> items = Find("Cut side");
    const std::vector<int32_t> cut = Find("Joint end");
    ASSERT_EQ(items.size(), 1u);
    // Checked before cut[0] is read below.
    ASSERT_EQ(cut.size(), 1u) << hostdg::PanelText(*GetOpenMcToolPalette()->ListPage());
    items.push_back(cut[0]);
    Pick(items);
    D& d = *Saw();
    // The mode when the picked operations are of different kinds. No single dialog can show them
    // both, so every item is turned off.
    EXPECT_EQ(d.Mode(), 3);
    EXPECT_EQ(Disabled(d), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30");
    // The items by the cut kind once the host's selection changes, until the list's next one.
    d.OnSelectionChanged(nullptr, nullptr);
    // The same ids as for a cut above with no plane picked: the handler enables by the cut kind
    // alone and pays no attention to the mixed pick.
    EXPECT_EQ(Disabled(d), "6 8 10 11 12 13 14 15 16 17 18 19 20 28 29 30");
}

}  // namespace
}  // namespace mctest
