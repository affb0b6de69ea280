// Clicks on list rows as the user makes them: a click selects the row alone, and in a
// multi-selection list a click with Ctrl held adds the row or takes it out.

#include <gtest/gtest.h>

#include <vector>

#include "DG.h"
#include "DGHost.h"
#include "GSResources.h"
#include "HostFixture.h"

namespace {

// SetUp registers the dialog under this id and ListPalette opens it by the same id, so a palette
// can only be made once SetUp has run.
constexpr short kListRes = 9151;

// Observes its own multi-selection list and counts the events. The single-selection list is never
// attached, so clicks there leave the count alone.
class ListPalette : public DG::Palette, public DG::ListBoxObserver {
public:
    ListPalette() : DG::Palette(0, kListRes, 0, APINULLGuid), multi(*this, 1), single(*this, 2)
    {
        multi.Attach(*this);
        // Both lists get four rows. The steps below number them from 1, so row 4 is the last.
        for (int i = 0; i < 4; ++i) {
            multi.AppendItem();
            single.AppendItem();
        }
        BeginEventProcessing();
    }
    ~ListPalette() override
    {
        // The list is a member and still alive in the destructor body, so the observer can be
        // taken off here.
        multi.Detach(*this);
        EndEventProcessing();
    }
    void ListBoxSelectionChanged(const DG::ListBoxSelectionEvent&) override { ++changes; }

    DG::MultiSelListBox multi;
    DG::SingleSelListBox single;
    int changes = 0;
};

class ListClickTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        GS::DialogResource d;
        d.id = kListRes;
        d.kind = "palette";
        d.title = "Lists";
        d.width = 200;
        d.height = 200;
        GS::DialogItemResource multi;
        multi.id = 1;
        multi.kind = "multilistbox";
        multi.x = multi.y = 5;
        multi.width = multi.height = 80;
        // Copying keeps y, width and height. Only id, kind and x differ, and x = 100 clears the
        // first list, which ends at 85.
        GS::DialogItemResource single = multi;
        single.id = 2;
        single.kind = "listbox";
        single.x = 100;
        d.items = {multi, single};
        GS::RegisterDialog(d);
    }
    // Reads the selection from the host's record of the item, not through the list classes. The
    // check is EXPECT because ASSERT cannot be used in a function that returns a value.
    static std::vector<int32_t> Selected(DG::Panel& p, short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(p, item, info));
        return info.selectedRows;
    }
};

TEST_F(ListClickTest, ClicksAndCtrlClicks)
{
    ListPalette p;
    struct Step {
        const char* name;
        short row;
        bool ctrl;
        std::vector<int32_t> selected;
    };
    // The steps build on each other, so their order matters: {3} with Ctrl on 1 gives {1, 3}, Ctrl
    // on 4 gives {1, 3, 4}, and Ctrl on 3 leaves {1, 4}. The vectors are compared in order, so the
    // rows are expected ascending.
    const Step steps[] = {
        {"a click", 2, false, {2}},
        {"another click selects that row alone", 3, false, {3}},
        {"Ctrl adds", 1, true, {1, 3}},
        {"Ctrl adds again", 4, true, {1, 3, 4}},
        {"Ctrl takes out", 3, true, {1, 4}},
        {"a plain click on a selected row keeps it alone", 4, false, {4}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(hostdg::ClickListRow(p, 1, s.row, 1, false, s.ctrl), "");
        EXPECT_EQ(Selected(p, 1), s.selected);
    }
    // Six clicks give six events, so the rows appended after Attach sent none.
    EXPECT_EQ(p.changes, 6);
    // A single-selection list ignores Ctrl.
    EXPECT_EQ(hostdg::ClickListRow(p, 2, 1, 1, false, true), "");
    EXPECT_EQ(hostdg::ClickListRow(p, 2, 3, 1, false, true), "");
    EXPECT_EQ(Selected(p, 2), (std::vector<int32_t>{3}));
}

}  // namespace
