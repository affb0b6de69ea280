// Dialog and palette helpers: roll-down sections, UC257 item lists, item anchors, the int
// guard, the host-error box, grid snapping and the text buffer's growth.

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <new>

#include <stdexcept>
#include <string>

#include "ApiWindows.h"
#include "DG.h"
#include "DGHost.h"
#include "GSResources.h"
#include "HostFixture.h"
#include "Prompts.h"
#include "shell/MemBuffers.h"
#include "shell/Messages.h"
#include "shell/host/AcadLevelUI.h"
#include "Preferences.h"
#include "shell/host/AcadRollDown.h"
#include "shell/host/DialogHelpers.h"
#include "shell/host/DlgItemAnchors.h"
#include "shell/host/SnapToStep.h"
#include "shell/host/UC257ItemList.h"

namespace {

constexpr short kRes = 9300;

// Takes the four edges, while the resource stores position and size: edges 10, 60, 100, 100 become
// a width of 90 and a height of 40.
GS::DialogItemResource Item(int id, const char* kind, int l, int t, int r, int b)
{
    GS::DialogItemResource i;
    i.id = id;
    i.kind = kind;
    i.x = l;
    i.y = t;
    i.width = r - l;
    i.height = b - t;
    return i;
}

class DialogHelpersTest : public woxtest::HostFixture {
protected:
    // The base set-up runs first, then prompts and dialog state left by an earlier test are
    // cleared before the palette is registered. The item edges given here are the starting point
    // for the numbers in the layout tests.
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::ResetPrompts();
        hostdg::ResetHostState();
        GS::DialogResource d;
        d.id = kRes;
        d.kind = "palette";
        d.title = "Sections";
        d.width = 300;
        d.height = 400;
        d.items = {Item(1, "button", 10, 0, 100, 40), Item(2, "static", 10, 60, 100, 100),
                   Item(3, "lengthedit", 10, 200, 100, 260), Item(4, "popup", 10, 300, 100, 320)};
        GS::RegisterDialog(d);
    }
};

// Bases are built before members, so the palette exists when a, b and c attach to items 1 to 3,
// and the items exist before the sections that take them in. The order of the AddSection calls is
// the order from top to bottom.
class SectionPalette : public DG::Palette, public vx::CAcadRollDownHandler {
public:
    SectionPalette()
        : DG::Palette(0, kRes, 0, APINULLGuid), vx::CAcadRollDownHandler(false), a(*this, 1), b(*this, 2), c(*this, 3),
          first(*this), second(*this)
    {
        first.AddItem(a);
        first.AddItem(b);
        first.Init("First");
        second.AddItem(c);
        second.Init("Second");
        AddSection(&first);
        AddSection(&second);
    }
    void GetClientRect(DG::Rect& r) override { r = DG::Rect(0, 0, GetClientWidth(), GetClientHeight()); }
    // Only the height is passed on, so a layout can make the palette taller or shorter but never
    // changes its width.
    void SetClientRect(const DG::Rect& r) override { SetClientHeight(r.GetHeight()); }
    DG::Panel* GetPanel() override { return this; }
    // The two callbacks write different words, so the log tells a toggle made by code from one
    // made by a click, which reports both.
    void OnToggled(vx::CAcadRollDownChild*) override { log += "toggled "; }
    void OnUserToggled(vx::CAcadRollDownChild*) override { log += "user "; }

    DG::Button a;
    DG::StaticText b;
    DG::LengthEdit c;
    vx::CAcadRollDownChild first, second;
    std::string log;
};

TEST_F(DialogHelpersTest, RollDownSectionsLayOutAndToggle)
{
    hostdg::EventScope scope;
    SectionPalette p;
    p.BeginEventProcessing();
    // Measured down to the bottom edge of b, the lowest item of the section.
    EXPECT_EQ(p.first.ContentHeight(), 100);
    p.Relayout(nullptr, false);
    EXPECT_EQ(p.first.Header()->GetRect().top, 0);
    // The header takes 19, so a moves from 0 to 19 and b from 60 to 79. The first section ends at
    // 19 + 100 = 119, and a gap of 5 puts the second header at 124. Item c follows at 143 and,
    // being 60 high, ends at 203, the client height.
    EXPECT_EQ(p.a.GetRect().top, 19);
    EXPECT_EQ(p.b.GetRect().top, 79);
    EXPECT_EQ(p.second.Header()->GetRect().top, 124);
    EXPECT_EQ(p.c.GetRect().top, 143);
    EXPECT_EQ(p.GetClientHeight(), 203);
    EXPECT_EQ(p.GetTotalHeight(), 203);

    p.first.Collapse();  // the header only: nothing moves yet
    EXPECT_EQ(p.log, "toggled ");
    EXPECT_EQ(p.second.Header()->GetRect().top, 124);
    p.Relayout(nullptr, false);
    // The collapsed section keeps just its header and gap, 19 + 5 = 24. The palette then ends at
    // 24 + 19 + 60 = 103.
    EXPECT_EQ(p.second.Header()->GetRect().top, 24);
    EXPECT_FALSE(p.a.IsVisible());
    EXPECT_EQ(p.GetClientHeight(), 103);

    // The user clicks the first header: it expands and the palette is laid out.
    p.log.clear();
    // An empty answer means that the press went through. No Relayout call follows here, because a
    // click lays the palette out by itself.
    EXPECT_EQ(hostdg::PressItem(p, p.first.Header()->GetId()), "");
    EXPECT_EQ(p.log, "toggled user ");
    EXPECT_TRUE(p.a.IsVisible());
    EXPECT_EQ(p.second.Header()->GetRect().top, 124);
    EXPECT_EQ(p.GetClientHeight(), 203);
    ASSERT_FALSE(p.OpenOrder().empty());
    // The section opened last stands at the end of the open order.
    EXPECT_EQ(p.OpenOrder().back(), &p.first);
    p.EndEventProcessing();
    EXPECT_TRUE(hostdg::TakeFailures().empty());
}

TEST_F(DialogHelpersTest, UC257PopupsFromCsvAndItemLists)
{
    hostdg::EventScope scope;
    DG::Palette p(0, kRes, 0, APINULLGuid);
    p.BeginEventProcessing();
    UC::UC257 popup(p, 4);
    // The empty field is skipped and leading blanks are trimmed, which leaves "a", "b" and "c". A
    // last argument of 0 sets no limit, while 2 in the later call keeps the first two.
    EXPECT_EQ(UC257FillFromCsv("a,, b, c", popup, 0), 3);
    EXPECT_EQ(popup.GetItemCount(), 3);
    EXPECT_EQ(popup.GetItemText(3).ToUTF8(), "c");
    EXPECT_EQ(popup.GetValue(), 1);
    EXPECT_EQ(UC257FillFromCsv("a,, b, c", popup, 2), 2);
    EXPECT_EQ(popup.GetItemText(2).ToUTF8(), "b");

    UC257ItemList list(UC257ItemList::kSmallIcons);
    list.Resize(2);
    list.SetItem(0, "\xC5s", 7, 0);
    // Index 3 makes the list four items long. Index 1 is never set and later shows up in the popup
    // with the placeholder text. The list counts from 0 and the popup from 1, so it appears there
    // as item 2.
    list.SetItem(3, "last", 0, 0);  // beyond the block: it grows
    EXPECT_EQ(list.Count(), 4);
    // Each item takes 3488 bytes on top of a fixed 352, so four items make 14304.
    EXPECT_EQ(list.BlockSize(), 4 * 3488 + 352);
    // 40000 is above 32767, so a signed 16-bit field would turn it into -25536.
    list.SetItem(2, "icon", 40000, 0x4);  // icon ids are 16-bit unsigned
    list.Apply(popup);
    EXPECT_EQ(popup.GetItemText(1).ToUTF8(), "\xC3\x85s");
    EXPECT_EQ(popup.GetItemText(2).ToUTF8(), "Unintialized item!!!");
    EXPECT_EQ(popup.GetItemText(4).ToUTF8(), "last");
    EXPECT_EQ(popup.GetMax(), 4);
    // The popup keeps what the list gave each item.
    struct Item {
        int32_t item;
        uint32_t flags;
        // The expected flags of items with an icon differ from the others by 0x20000, and the 0x4
        // given to SetItem is carried through. The unset item gets the same flags as one set
        // without an icon.
        int32_t icon;
    } items[] = {{1, 0x80030000u, 7}, {2, 0x80010000u, 0}, {3, 0x80030004u, 40000}, {4, 0x80010000u, 0}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.item);
        EXPECT_EQ(popup.GetItemFlags(i.item), i.flags);
        EXPECT_EQ(popup.GetItemSmallIcon(i.item).GetResourceId(), i.icon);
        EXPECT_EQ(popup.GetItemLargeIcon(i.item).GetResourceId(), 0) << "the list has small icons only";
        EXPECT_EQ(popup.GetItemValue(i.item), i.item);
    }
    EXPECT_NE(hostdg::PanelText(p).find("item 3 \"icon\" icon 40000\n"), std::string::npos);

    // Refilled with fewer items, the popup answers its last item, not one past it.
    popup.SetValue(4);
    UC257ItemList shorter(0);
    shorter.Resize(2);
    shorter.SetItem(0, "x", 0, 0);
    shorter.SetItem(1, "y", 0, 0);
    shorter.Apply(popup);
    EXPECT_EQ(popup.GetValue(), 2);

    UC257FillFromCsv("x,y,z", popup, 0);
    // Item 5 isn't among the three, so the first is chosen. In the next call, 3 is a valid item
    // and is selected.
    UC257SelectOrFirst(popup, 5, 3);
    EXPECT_EQ(popup.GetValue(), 1);
    UC257SelectOrFirst(popup, 3, -1);
    EXPECT_EQ(popup.GetValue(), 3);
    p.EndEventProcessing();
    EXPECT_TRUE(hostdg::TakeFailures().empty());
}

TEST(UC257ItemListTest, BlockTooLargeForThePopupIsABadAllocation)
{
    UC257ItemList list;
    list.Resize(2);
    list.SetItem(1, "kept", 0, 0);
    // 1231356 items wrap a 32-bit size round to 2784 bytes.
    for (int32_t count : {700000, 1231356, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(count);
        try {
            list.Resize(count);
            ADD_FAILURE() << "no exception";
        } catch (const std::bad_alloc& e) {
            EXPECT_STREQ(e.what(), "bad allocation");
        }
        EXPECT_EQ(list.Count(), 2) << "the list stays as it was";
        EXPECT_EQ(list.BlockSize(), 2 * 3488 + 352);
    }
    // The largest index would need a count one higher, which an int32_t can't hold, so growth has
    // to be refused before that sum overflows.
    EXPECT_THROW(list.SetItem(std::numeric_limits<int32_t>::max(), "far", 0, 0), std::bad_alloc);
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(DialogHelpersTest, AnchoredItemsFollowTheRightEdge)
{
    hostdg::EventScope scope;
    DG::Palette p(0, kRes, 0, APINULLGuid);
    p.BeginEventProcessing();
    // The row with id 0 ends the table. The first flag acts on the left and top edges, the second
    // on the right and bottom; 0x02 follows the width and 0x08 the height.
    static const DlgItemAnchor table[] = {{1, 0x02, 0x02}, {2, 0, 0x02}, {3, 0, 0x08}, {0, 0, 0}};
    DlgItemAnchors anchors;
    // Init runs while the palette is still 300 by 400, and Apply after the resize to 400 by 450.
    // Item 1 moves by 100, item 2 widens by 100, and item 3 grows by 50 at the bottom.
    anchors.Init(table, p, 0, 0);
    p.SetClientSize(400, 450);
    anchors.Apply(p, nullptr, true);
    DG::Button moved(p, 1);
    DG::StaticText stretched(p, 2);
    DG::LengthEdit tall(p, 3);
    EXPECT_EQ(moved.GetRect(), DG::Rect(110, 0, 200, 40));
    EXPECT_EQ(stretched.GetRect(), DG::Rect(10, 60, 200, 100));
    EXPECT_EQ(tall.GetRect(), DG::Rect(10, 200, 100, 310));
    p.EndEventProcessing();
}

TEST_F(DialogHelpersTest, IntGuardRestoresOnEveryExit)
{
    int32_t mode = 3;
    try {
        ScopedIntGuard g(&mode, 7);
        EXPECT_EQ(mode, 7);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(mode, 3);
    // A plain IntGuard only holds a target and a saved value; building it doesn't touch mode. The
    // first restore writes 9 and clears the target, so the second does nothing.
    IntGuard g{&mode, 9};
    RestoreGuardedInt(g);
    RestoreGuardedInt(g);
    EXPECT_EQ(mode, 9);
    EXPECT_EQ(g.target, nullptr);
}

TEST_F(DialogHelpersTest, HostErrorBoxDescribesTheError)
{
    SetMessageBoxTitle("Woxbuilder");
    // The answers have to be queued before the boxes open, one for each call below.
    hostapp::QueueMessageBoxAnswer(IDOK, "", "known");
    hostapp::QueueMessageBoxAnswer(IDOK, "", "unknown");
    // A known code is shown by its name, an unknown one in hexadecimal. Caller text, when given,
    // is formatted first and set off by a blank line.
    HostErrorBox(0x81060066);
    HostErrorBox(0x12345678, "Layer %s", "Roof");
    const auto& shown = hostapp::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "ArchiCad error [APIERR_BADINDEX]: The passed index is out of range.");
    EXPECT_EQ(shown[1].text, "Layer Roof\n\nArchiCad error [12345678]: Unknown error.");
    // Both queued answers must have been used up by now.
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

TEST(DialogHelpers, SnapToStep)
{
    // A positive direction goes up, a negative one down, also below zero: -7.2 goes to -7.5 or
    // -7.0. The tolerance comes first: 7.49 is within 0.02 of 7.5 and stays there despite going
    // down, and 7.005 returns to 7.0 despite going up. A step as small as 0.00005 leaves the value
    // alone.
    struct Case {
        double value, step, direction, tolerance, expected;
    } cases[] = {
        {7.2, 0.5, 0, 0.01, 7.0},     {7.26, 0.5, 1, 0.01, 7.5},  {7.49, 0.5, -1, 0.02, 7.5},
        {-7.2, 0.5, -1, 0.01, -7.5},  {-7.2, 0.5, 1, 0.01, -7.0}, {7.2, 0.00005, 1, 0.01, 7.2},
        {7.005, 0.5, 1, 0.01, 7.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SnapToStep(c.value, c.step, c.direction, c.tolerance), c.expected, 1e-12) << c.value;
}

TEST(DialogHelpers, SnapMoveToGrid)
{
    API_GridType grid{};
    grid.snapSpaceX = 1.0;
    grid.snapSpaceY = 0.5;
    grid.snapOn = true;
    double x = 0.3, y = 0.2, step = -1;
    // A move along x snaps x alone, from 0.3 up to the next line at 1.0, and reports the x spacing
    // as the step.
    EXPECT_EQ(SnapMoveToGrid(grid, x, y, 1.0, 0.0, &step, 0.01, false), 2);
    EXPECT_NEAR(x, 1.0, 1e-12);
    EXPECT_NEAR(y, 0.2, 1e-12);
    EXPECT_EQ(step, 1.0);

    x = 0.3, y = 0.2;
    // Going down in y takes 0.2 to the line at 0.0, and the reported step is now the y spacing.
    EXPECT_EQ(SnapMoveToGrid(grid, x, y, 0.0, -1.0, &step, 0.01, false), 2);
    EXPECT_NEAR(y, 0.0, 1e-12);
    EXPECT_EQ(step, 0.5);

    // A grid turned by 90 degrees: its x axis runs along the plan's y.
    grid.rotated = true;
    grid.angle = 90;
    x = 0.2, y = 0.3;
    // The spacing of 1.0 now applies along the plan's y, so 0.3 goes to 1.0. Without the turn, the
    // y spacing would have stopped it at 0.5.
    EXPECT_EQ(SnapMoveToGrid(grid, x, y, 0.0, 1.0, &step, 0.01, false), 2);
    EXPECT_NEAR(y, 1.0, 1e-9);
    EXPECT_NEAR(x, 0.2, 1e-9);

    grid.snapOn = false;
    // With snapping off, the return value is 0 and the step is reset, so a caller doesn't go on
    // with the one from the last move.
    EXPECT_EQ(SnapMoveToGrid(grid, x, y, 1.0, 0.0, &step, 0.01, false), 0);
    EXPECT_EQ(step, 0.0);
}

TEST(DialogHelpers, TextBufferGrowsByWholeSteps)
{
    TextBuffer t;
    t.Init();
    t.Append(std::string(16000, 'a').c_str());
    EXPECT_EQ(t.capacity, 16384u);
    // 17000 characters and the terminator no longer fit in 16384, so the capacity jumps to 49152,
    // three times the first block, and not just to the size needed.
    ASSERT_NE(t.AppendF("%s", std::string(1000, 'b').c_str()), nullptr);
    EXPECT_EQ(t.length, 17000u);
    EXPECT_EQ(t.capacity, 49152u);
    // Clearing resets length and text but keeps the memory for the next use.
    t.Clear();
    EXPECT_EQ(t.length, 0u);
    EXPECT_STREQ(t.text, "");
    EXPECT_EQ(t.capacity, 49152u);
}

// Supplies the two answers that the level control asks its subclass for: the choice texts and an
// own level fixed at 1.25.
class Levels : public vx::CAcadLevelUI {
public:
    using vx::CAcadLevelUI::CAcadLevelUI;
    char* GetChoiceText(char* b, size_t n, int32_t kind) override
    {
        std::snprintf(b, n, "%s", kind == 0 ? "Own" : "Story");
        return b;
    }
    double GetOwnLevel() override { return 1.25; }
};

TEST_F(DialogHelpersTest, LevelPopupReadsTheHostsReferenceLevels)
{
    // A reference to the simulated host's own settings, so the values written here are the ones
    // the level control reads.
    API_WorkingLevelPrefs& prefs = hostapp::WorkingLevelPrefs();
    std::snprintf(prefs.name1, sizeof prefs.name1, "%s", "Sea");
    prefs.level1 = -3.5;
    std::snprintf(prefs.name2, sizeof prefs.name2, "%s", "Floor");
    prefs.level2 = 0.75;

    hostdg::EventScope scope;
    DG::Palette p(0, kRes, 0, APINULLGuid);
    p.BeginEventProcessing();
    UC::UC257 popup(p, 4);
    DG::LengthEdit edit(p, 3);
    Levels levels(popup, edit);
    EXPECT_EQ(levels.GetRefLevel(vx::CAcadLevelUI::kOwnLevel), 1.25);
    EXPECT_EQ(levels.GetRefLevel(0), 1.25) << "an empty popup reads the first choice";
    EXPECT_EQ(levels.GetRefLevel(vx::CAcadLevelUI::kRefLevel1), -3.5);
    EXPECT_EQ(levels.GetRefLevel(vx::CAcadLevelUI::kRefLevel2), 0.75);

    // The second item is the first reference level; a relative value is shown from it.
    levels.Init(2, 2.0, true);
    EXPECT_EQ(popup.GetValue(), 2);
    EXPECT_DOUBLE_EQ(edit.GetValue(), 5.5);
    levels.Init(3, 2.0, false);
    EXPECT_DOUBLE_EQ(edit.GetValue(), 2.0);
    p.EndEventProcessing();
}

}  // namespace
