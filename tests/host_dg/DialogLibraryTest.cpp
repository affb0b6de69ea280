// Panels built from resources and driven as a user would, through their observers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "ApiDialogs.h"
#include "DGUnit.h"
#include "DGState.h"
#include "DialogTestSupport.h"
#include "HostFixture.h"
#include "Prompts.h"
#include "shell/ApiForward.h"

namespace {

using dgtest::TestPalette;

// Every test starts with a fresh palette that is built from the registered resource, shown and
// listening to itself. The palette is held by a plain pointer because it may delete itself: once a
// close has gone through, the pointer dangles and only the static flags of TestPalette may be
// read.
class DialogLibraryTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::ResetPrompts();
        // The resources must be registered before the palette is made, since its constructor
        // builds the panel from kPaletteRes.
        dgtest::RegisterResources();
        // Tests may share a process: what an earlier test's palette did must not count here.
        TestPalette::destroyed = false;
        TestPalette::aliveAfterDispose = false;
        palette = new TestPalette();
        palette->BeginEventProcessing();
        palette->Show();
    }

    void TearDown() override
    {
        // A test that closed the palette has already had it deleted through its Dispose, and a
        // second delete would free it twice. The flag is static, so it can be read when the object
        // is gone.
        if (!TestPalette::destroyed)
            delete palette;
        HostFixture::TearDown();
        // Runs after the palette has been deleted, so what is still listed here is a tab page or
        // another panel that the test itself left behind.
        EXPECT_TRUE(hostdg::OpenPanels().empty()) << "a test left a panel open";
    }

    // Compares whole entries and searches the log from the palette's creation on, so an entry from
    // an earlier step of the same test also counts. A test that needs to know about one step alone
    // clears the log first.
    bool Has(const std::string& entry) const
    {
        for (const auto& e : palette->log)
            if (e == entry)
                return true;
        return false;
    }

    TestPalette* palette = nullptr;
};

TEST_F(DialogLibraryTest, PaletteFromResourceIsOpenAndPrinted)
{
    palette->popup.SetMin(1);
    palette->list.SetTabFieldCount(2);
    palette->list.AppendItem();
    palette->list.SetTabItemText(1, 1, u"Length");
    palette->list.SetTabItemText(1, 2, u"4.2");
    palette->list.SelectItem(1);
    palette->keep.Disable();
    DG::TabPage page(palette->tabs, 1, 0, dgtest::kPageRes);
    DG::RichEdit log(*palette, 13);
    for (const char16_t* line : {u"first\r\n", u"second\r\n"}) {
        // The empty selection at the end of the text makes ReplaceSelection append. That is why
        // "second" is printed below "first".
        log.SetSelection(log.GetLength(), log.GetLength());
        log.ReplaceSelection(line);
    }

    ASSERT_EQ(hostdg::FindOpenPanel(dgtest::kPaletteRes), palette);
    EXPECT_TRUE(Has("opened"));
    std::string text = hostdg::PanelText(*palette);
    // Each fragment is searched for on its own, so their order here does not matter, but the
    // indentation in them does: it shows the tab page's items nested below tab control 7. The
    // asterisk marks the selected row. The resource gives the name in item 12 with the single byte
    // \xe4, and the print has it in UTF-8 as \xc3\xa4.
    for (const char* line : {"palette 9100 \"Wox planks\" 300 x 87\n", "  1 button \"Join\"\n",
                             "  2 checkbox \"Keep\" unchecked disabled\n", "    *row 1 | \"Length\" | \"4.2\"\n",
                             "  7 tabcontrol tab 1\n", "    tab page 9101 \"Join ends\" 300 x 120\n",
                             "      1 button \"Run\"\n", "  12 boldstatic \"Pi\xc3\xa4lyst\xc3\xa4\" bold\n",
                             "  9 radio \"Left\" group 1\n", "  13 richedit\n    | first\n    | second\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The palette and the tab page on it are counted as separate panels.
    EXPECT_EQ(hostdg::OpenPanels().size(), 2u);
}

TEST_F(DialogLibraryTest, UserActionsReachTheObservers)
{
    struct Case {
        const char* name;
        std::function<std::string()> act;
        const char* logged;
    };
    // The actions are lambdas so that each runs inside the loop, right before its own log entry is
    // looked for. Calls written straight into the table would all have run before the first check.
    const Case cases[] = {
        {"button", [&] { return hostdg::PressItem(*palette, 1); }, "join clicked"},
        {"check toggles", [&] { return hostdg::PressItem(*palette, 2); }, "keep on"},
        {"length edit", [&] { return hostdg::SetItemValue(*palette, 3, 2.5); }, "edit 3"},
        {"angle typed in degrees", [&] { return hostdg::SetItemText(*palette, 4, "90"); }, "edit 4"},
        {"user control", [&] { return hostdg::SetItemValue(*palette, 8, 3); }, "user control"},
    };
    for (const auto& c : cases) {
        // The host's actions answer an empty string when they were carried out and otherwise the
        // reason why not.
        EXPECT_EQ(c.act(), "") << c.name;
        EXPECT_TRUE(Has(c.logged)) << c.name;
    }
    // The user types degrees but the item holds radians, so "90" is kept as pi / 2.
    EXPECT_DOUBLE_EQ(palette->angle.GetValue(), M_PI / 2);
    EXPECT_EQ(palette->chooser.GetValue(), 3);
    // Limits hold as the host keeps them.
    EXPECT_EQ(hostdg::SetItemValue(*palette, 3, 99), "");
    // Item 3 has the limits 0 to 10 in the resource. The 99 is accepted without an error and cut
    // down to 10.
    EXPECT_DOUBLE_EQ(palette->length.GetValue(), 10);
    EXPECT_EQ(hostdg::SetItemText(*palette, 4, "120"), "");
    // The angle's limits, -90 to 90, are degrees as well: 120 is cut to 90 and then kept as pi /
    // 2. Were the limits taken as radians, 120 degrees (about 2.09) would pass unchanged.
    EXPECT_DOUBLE_EQ(palette->angle.GetValue(), M_PI / 2) << "limits in degrees";
}

TEST_F(DialogLibraryTest, WhatTheUserCannotDoIsRefused)
{
    palette->keep.Disable();
    palette->join.Hide();
    struct Case {
        const char* name;
        std::string error;
        const char* part;
    };
    // Here the actions run while the table is built, which is fine because they change nothing:
    // keep is already disabled and join already hidden above, and the table holds just the
    // answers.
    const Case cases[] = {
        {"disabled", hostdg::PressItem(*palette, 2), "checkbox is disabled"},
        {"hidden", hostdg::PressItem(*palette, 1), "button is hidden"},
        {"no such item", hostdg::PressItem(*palette, 77), "has no item 77"},
        {"not a number", hostdg::SetItemText(*palette, 3, "abc"), "is not a number"},
        {"popup without that entry", hostdg::SetItemValue(*palette, 5, 3), "popup has 0 items"},
        {"static text has no value", hostdg::SetItemValue(*palette, 12, 1), "has no value"},
    };
    for (const auto& c : cases)
        EXPECT_NE(c.error.find(c.part), std::string::npos) << c.name << ": " << c.error;
    // A refused press must also stay silent, so the error text alone is not enough: the observer
    // must not have heard of a click.
    EXPECT_FALSE(Has("join clicked"));
}

TEST_F(DialogLibraryTest, RadioGroupsAndSplitButtons)
{
    DG::RadioButton left(*palette, 9), right(*palette, 10);
    left.Select();
    // Items 9 and 10 share group 1 in the resource, so pressing the right one must clear the left
    // one without the program's help.
    EXPECT_EQ(hostdg::PressItem(*palette, 10), "");
    EXPECT_FALSE(left.IsSelected());
    EXPECT_TRUE(right.IsSelected());

    struct SplitObserver : DG::SplitButtonObserver {
        short chosen = 0;
        void SplitButtonPopupChanged(const DG::SplitButtonChangeEvent& ev) override { chosen = ev.GetSelectedItem(); }
    } observer;
    DG::SplitButton split(*palette, 11);
    split.Attach(observer);
    // The text of the resource arrives undivided, with its bar. The program sets the button's own
    // text and appends the popup's entry itself, as the next two calls do.
    EXPECT_EQ(split.GetText().ToUTF8(), "Delete|Delete all");
    split.SetText(u"Delete");
    split.AppendItem(u"Delete all");
    // The last argument picks an entry of the button's popup, counted from 1. One entry was
    // appended, so 1 reaches the observer and 2 is refused below.
    EXPECT_EQ(hostdg::PressItem(*palette, 11, 1), "");
    EXPECT_EQ(observer.chosen, 1);
    EXPECT_NE(hostdg::PressItem(*palette, 11, 2), "");
}

TEST_F(DialogLibraryTest, PopupTakesTheHostBlock)
{
    // The block is a header followed by two items of fixed size, all zero at first. The zeros
    // matter: the texts are copied in without a terminator, and the zeros left behind them end
    // each one.
    std::vector<unsigned char> block(UC::UC257::HeaderSize + 2 * UC::UC257::ItemSize, 0);
    int32_t header[3] = {100, 1, 2};
    std::memcpy(block.data(), header, sizeof header);
    const char16_t* texts[] = {u"Pine", u"Spruce"};
    // Lengths are in characters of two bytes, so "Pine" takes 8 bytes at the start of its item and
    // "Spruce" 12.
    for (int i = 0; i < 2; ++i)
        std::memcpy(block.data() + UC::UC257::HeaderSize + i * UC::UC257::ItemSize, texts[i],
                    std::char_traits<char16_t>::length(texts[i]) * 2);
    palette->popup.SetData(block.data(), 0, int32_t(block.size()));
    palette->popup.SetMin(1);
    palette->popup.SetMax(2);
    EXPECT_EQ(hostdg::SetItemValue(*palette, 5, 2), "");
    EXPECT_EQ(palette->popup.GetValue(), 2);
    EXPECT_NE(hostdg::PanelText(*palette).find("5 popup 2 \"Spruce\" of 2"), std::string::npos);

    // A block shorter than its count says is refused, not read past its end.
    palette->popup.SetData(block.data(), 0, UC::UC257::HeaderSize + UC::UC257::ItemSize);
    // The header still says 2 items while the size passed covers one. The popup ends up empty: it
    // neither keeps the two items from before nor takes the one that would fit.
    EXPECT_EQ(palette->popup.GetItemCount(), 0);
    auto failures = hostdg::TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("too few for 2 items"), std::string::npos);
}

// A hot key must be registered and the panel's hot keys enabled before a press arrives. What the
// observer leaves in the processed argument comes back to the caller.
TEST_F(DialogLibraryTest, HotKeysReachThePanelObserver)
{
    // The id is stored in the palette because its PanelHotkeyPressed marks just this key as
    // processed. The help key below is logged but left unprocessed.
    palette->alt3 = palette->RegisterHotKey('3', DG::Key::Option);
    short help = palette->RegisterHotKey(DG::Key::F1, DG::Key::Option, DG::Key::Shift);
    bool processed = true;
    EXPECT_NE(hostdg::PressHotKey(*palette, "Alt+3", processed), "") << "hot keys not enabled yet";
    palette->EnableHotKeys();

    EXPECT_EQ(hostdg::PressHotKey(*palette, "Alt+3", processed), "");
    EXPECT_TRUE(processed);
    EXPECT_EQ(hostdg::PressHotKey(*palette, "Alt+Shift+F1", processed), "");
    // The flag was true from the press before, so false here shows that the observer's answer for
    // this key was passed on.
    EXPECT_FALSE(processed);
    EXPECT_TRUE(Has("hot key " + std::to_string(help)));
    EXPECT_NE(hostdg::PressHotKey(*palette, "Ctrl+3", processed).find("has no hot key Ctrl+3"), std::string::npos);

    palette->UnregisterHotKey(palette->alt3);
    EXPECT_NE(hostdg::PressHotKey(*palette, "Alt+3", processed), "");
    // With Alt+3 unregistered, the help key is the one left in the printed list.
    EXPECT_NE(hostdg::PanelText(*palette).find("hot keys: Alt+Shift+F1\n"), std::string::npos);
}

TEST_F(DialogLibraryTest, ExceptionEscapingAnObserverIsReportedAndTheLibraryGoesOn)
{
    struct Second : DG::ButtonItemObserver {
        int calls = 0;
        void ButtonClicked(const DG::ButtonClickEvent&) override { ++calls; }
    } second;
    palette->join.Attach(second);
    struct Case {
        const char* name;
        // A pointer to member lets the table name which of the palette's flags makes its
        // ButtonClicked throw.
        bool TestPalette::*thrower;
        const char* report;
    } cases[] = {
        {"a standard exception", &TestPalette::throwOnClick,
         "std::runtime_error escaped ButtonClicked (palette 9100 \"Wox planks\", item 1): "
         "CWoxJoinTool::OnCommand: no planks"},
        {"an int", &TestPalette::throwIntOnClick,
         "an exception of type int escaped ButtonClicked (palette 9100 \"Wox planks\", item 1)"},
    };
    // Counts the clicks expected so far over the whole table: the first row takes it to 1 and 2,
    // the second to 3 and 4.
    int calls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        palette->*c.thrower = true;
        // The press itself counts as done even though an observer threw; the exception shows up in
        // the list of failures instead.
        EXPECT_EQ(hostdg::PressItem(*palette, 1), "");
        auto failures = hostdg::TakeFailures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], c.report);
        EXPECT_EQ(second.calls, ++calls) << "the other observers still hear of it";

        // The flag must be cleared before the next row: ButtonClicked tests throwOnClick first, so
        // if that stayed set, the int would never be thrown.
        palette->*c.thrower = false;
        EXPECT_EQ(hostdg::PressItem(*palette, 1), "");
        EXPECT_FALSE(hostdg::HasFailures());
        EXPECT_EQ(second.calls, ++calls);
    }
}

TEST_F(DialogLibraryTest, TypedTextKeepsTheEditsMaximumLength)
{
    DG::TextEdit edit(*palette, 14);
    struct Case {
        const char* name;
        int32_t maxLength;  // -1: as the resource gives it
        const char* typed;
        std::u16string kept;
    } cases[] = {
        {"the resource's limit", -1, "0123456789", u"01234"},
        {"short enough", -1, "012", u"012"},
        {"a limit set by the add-on", 3, "0123456789", u"012"},
        {"no limit", 0, "0123456789", u"0123456789"},
        {"no half character", 3, "ab\xF0\x9F\x98\x80", u"ab"},
    };
    // For a text edit the resource's upper limit, 5 for item 14, is the maximum length of its
    // text.
    EXPECT_EQ(edit.GetMaxLength(), 5);
    // The rows build on each other: a limit set in one row stays until another row sets a new one,
    // and 0 lifts it. The last row types "ab" and a character that takes two UTF-16 units, four
    // units in all. A limit of 3 would cut that character in half, so it is dropped whole and "ab"
    // remains.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.maxLength >= 0)
            edit.SetMaxLength(c.maxLength);
        EXPECT_EQ(hostdg::SetItemText(*palette, 14, c.typed), "");
        EXPECT_EQ(edit.GetText().Str(), c.kept);
    }
}

// A text edit keeps a selection in characters: the program sets it, typing leaves the caret
// after the text, the program's own text puts it before; the user's drag gives the edit the
// focus, selects and lets the panels that asked for idle events look at it; a click takes
// the focus elsewhere.
TEST_F(DialogLibraryTest, TextEditKeepsASelectionAndTheUsersDrag)
{
    DG::TextEdit edit(*palette, 14);
    DG::LengthEdit length(*palette, 3);
    // The rows run in order on the text "abcd" that the first one types. A selection set by the
    // program is corrected, not refused: -2 to 9 becomes 0 to 4, and 3 to 1 becomes the caret at
    // 3.
    struct Case {
        const char* name;
        std::function<std::string()> act;
        int begin, end;
    } cases[] = {
        {"typing leaves the caret after the text", [&] { return hostdg::SetItemText(*palette, 14, "abcd"); }, 4, 4},
        {"the program selects", [&] { edit.SetSelection(1, 3); return std::string(); }, 1, 3},
        {"kept within the text", [&] { edit.SetSelection(-2, 9); return std::string(); }, 0, 4},
        {"the end not before the begin", [&] { edit.SetSelection(3, 1); return std::string(); }, 3, 3},
        {"the user's drag", [&] { return hostdg::SelectText(*palette, 14, 1, 2); }, 1, 2},
        {"a drag to nothing is the caret", [&] { return hostdg::SelectText(*palette, 14, 4, 4); }, 4, 4},
        {"the program's text puts the caret before it", [&] { edit.SetText(u"xy"); return std::string(); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.act(), "");
        EXPECT_EQ(edit.GetSelection().begin, c.begin);
        EXPECT_EQ(edit.GetSelection().end, c.end);
    }

    // The drag: the focus, no text changed, and then an idle event.
    length.SetFocus();
    // Cleared after the focus has been set elsewhere, so that the log holds just what the drag
    // causes.
    palette->log.clear();
    EXPECT_EQ(hostdg::SelectText(*palette, 14, 0, 2), "");
    EXPECT_TRUE(edit.IsFocused());
    EXPECT_EQ(edit.GetText().Str(), u"xy");
    // The whole log is compared, so the drag must give one idle event and nothing else.
    EXPECT_EQ(palette->log, std::vector<std::string>{"idle"});
    // A click takes the focus away; the edit keeps its selection.
    EXPECT_EQ(hostdg::PressItem(*palette, 2), "");
    EXPECT_EQ(palette->GetFocusedItemId(), 2);
    EXPECT_FALSE(edit.IsFocused());
    EXPECT_EQ(edit.GetSelection().end, 2);

    // What the user cannot drag over: the selection stays.
    edit.SetSelection(1, 2);
    // Unlike the program, the user gets an error for a range that does not fit. The text is "xy"
    // at this point, so 1 to 3 is one character too far. Even an empty range is refused on item 3,
    // which is a length edit.
    struct Refused {
        const char* name;
        short item;
        int begin, end;
        const char* why;
    } refused[] = {
        {"a begin after the end", 14, 2, 1, "no selection from 2 to 1"},
        {"past the text", 14, 1, 3, "the text has 2 characters"},
        {"before the text", 14, -1, 1, "no selection from -1 to 1"},
        {"no text edit", 3, 0, 0, "has no text to select"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_NE(hostdg::SelectText(*palette, r.item, r.begin, r.end).find(r.why), std::string::npos);
        // Takes away what a refused drag may have reported, so that it does not count against a
        // later step.
        hostdg::TakeFailures();
        EXPECT_EQ(edit.GetSelection().begin, 1);
        EXPECT_EQ(edit.GetSelection().end, 2);
    }
    edit.Disable();
    EXPECT_NE(hostdg::SelectText(*palette, 14, 0, 1).find("disabled"), std::string::npos);
    hostdg::TakeFailures();
}

TEST_F(DialogLibraryTest, TabControlsMadeAtRunTime)
{
    // The item count before the tab controls exist. They live in the block below so that they are
    // destroyed before the count is compared again.
    const short before = palette->GetItemCount();
    {
        // Built from a rectangle instead of an item id, a tab control adds a new item to the
        // panel. Its id is not known beforehand, and the checks below ask for it.
        DG::SimpleTab upper(*palette, DG::Rect(0, 0, 100, 100));
        DG::SimpleTab lower(*palette, DG::Rect(0, 100, 100, 200));
        EXPECT_NE(upper.GetId(), lower.GetId());
        EXPECT_GT(upper.GetId(), 14) << "after the resource's items";
        EXPECT_EQ(upper.GetRect(), DG::Rect(0, 0, 100, 100));
        EXPECT_EQ(upper.GetTabItemCount(), 0);
        EXPECT_EQ(upper.GetSelectedItem(), 0);

        // A page is switched as the element palette does it: the old tab item and page go,
        // a new tab item gets the new page.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            upper.AppendItem();
            // Held by a pointer so that the page can be destroyed at a chosen moment, after its
            // tab item.
            auto page = std::make_unique<DG::TabPage>(upper, 1, 0, dgtest::kPageRes);
            upper.SelectItem(1);
            EXPECT_EQ(upper.GetTabItemCount(), 1);
            EXPECT_EQ(upper.GetSelectedItem(), 1);
            const std::string text = hostdg::PanelText(*palette);
            const std::string line = "  " + std::to_string(upper.GetId()) + " tabcontrol tab 1\n";
            EXPECT_NE(text.find(line + "    tab page 9101 \"Join ends\""), std::string::npos) << text;
            EXPECT_EQ(hostdg::PressItem(*page, 1), "") << "the page's items are the user's";
            // The tab item goes first, so for a moment the page exists without one. Both the
            // control and the page's destructor must cope with that.
            upper.DeleteItem(1);
            page.reset();
            EXPECT_EQ(upper.GetTabItemCount(), 0);
            EXPECT_EQ(upper.GetSelectedItem(), 0);
        }

        // Tab items inserted and deleted around a page keep the page on its item.
        lower.AppendItem();
        lower.AppendItem();
        DG::TabPage second(lower, 2, 0, dgtest::kPageRes);
        lower.SelectItem(2);
        lower.InsertItem(1);
        // The new item at 1 pushes the page's item from 2 to 3, and the selection moves along with
        // it. Deleting item 1 brings both back to 2.
        EXPECT_EQ(second.State()->tabItem, 3);
        EXPECT_EQ(lower.GetSelectedItem(), 3);
        lower.DeleteItem(1);
        EXPECT_EQ(second.State()->tabItem, 2);
        EXPECT_EQ(lower.GetSelectedItem(), 2);
        lower.DeleteItem(2);
        EXPECT_EQ(second.State()->tabItem, 0) << "its tab item went";
        EXPECT_EQ(lower.GetTabItemCount(), 1);
        // The selected item was deleted, and the selection falls back to the one that is left.
        EXPECT_EQ(lower.GetSelectedItem(), 1);
    }
    EXPECT_EQ(palette->GetItemCount(), before) << "run-time tab controls leave with their objects";
    EXPECT_FALSE(hostdg::HasFailures());
}

TEST_F(DialogLibraryTest, ObserverMayDestroyAnotherHandleOfTheItem)
{
    struct Counter : DG::ButtonItemObserver {
        int calls = 0;
        void ButtonClicked(const DG::ButtonClickEvent&) override { ++calls; }
    } counter;
    // A second handle to the item that palette->join already stands for. It is on the heap because
    // an observer deletes it in the middle of the click.
    auto* other = new DG::Button(*palette, 1);
    other->Attach(counter);
    struct Killer : DG::ButtonItemObserver {
        // Points to the test's own variable, so that the observer can set it to null after the
        // delete and the test can see that it ran.
        DG::Button** victim = nullptr;
        void ButtonClicked(const DG::ButtonClickEvent&) override
        {
            delete *victim;
            *victim = nullptr;
        }
    } killer;
    killer.victim = &other;
    palette->join.Attach(killer);

    EXPECT_EQ(hostdg::PressItem(*palette, 1), "");
    EXPECT_EQ(other, nullptr);
    // The observers of join, the older handle, are called first. By the time the second handle's
    // turn comes it is gone, and its observer must not be called through it.
    EXPECT_EQ(counter.calls, 0);
    EXPECT_FALSE(hostdg::HasFailures());
}

// The palette refuses the host's request in both halves. In the second it also ends its own event
// processing, which closes it, and its PanelClosed then calls Dispose. The delete must wait until
// the host's event is over, because the palette's own methods are still running.
TEST_F(DialogLibraryTest, ClosingDisposesOfThePaletteAfterItsCallback)
{
    palette->closeItself = false;
    bool closed = true;
    EXPECT_EQ(hostdg::RequestClose(*palette, closed), "");
    EXPECT_FALSE(closed) << "the palette refused the close";
    EXPECT_TRUE(palette->IsOpen());

    palette->closeItself = true;
    TestPalette::destroyed = false;
    EXPECT_EQ(hostdg::RequestClose(*palette, closed), "");
    EXPECT_TRUE(closed);
    // From here on the palette is gone, so the checks use its static flags and look the panel up
    // by resource id, not through the pointer.
    EXPECT_TRUE(TestPalette::aliveAfterDispose) << "deleted inside its own PanelClosed";
    EXPECT_TRUE(TestPalette::destroyed) << "deleted once the host event ended";
    EXPECT_EQ(hostdg::FindOpenPanel(dgtest::kPaletteRes), nullptr);
}

TEST_F(DialogLibraryTest, IdleReachesPanelsThatAskedForIt)
{
    // The palette asked for idle events in its constructor, so nothing needs to be switched on
    // here.
    hostdg::SendIdle();
    EXPECT_TRUE(Has("idle"));
}

TEST_F(DialogLibraryTest, RollDownHeaderReportsClicksAndLeavesWithItsObject)
{
    // The header does not fold itself when clicked; it reports the click, and the observer has to
    // call Collapse or Expand. The observer is declared outside the block so that it outlives the
    // header it is attached to.
    struct Toggler : DG::UserControlObserver {
        UC::RollDown* header = nullptr;
        void UserControlChanged(const DG::UserControlChangeEvent& ev) override
        {
            if (ev.GetSource() == header)
                header->IsExpanded() ? header->Collapse() : header->Expand();
        }
    } toggler;
    short count = palette->GetItemCount();
    {
        UC::RollDown header(*palette, DG::Rect(0, 0, 200, 14));
        header.SetText(u"Tools");
        header.Attach(toggler);
        toggler.header = &header;
        EXPECT_TRUE(header.IsExpanded());
        // The header starts expanded, so one press goes through UserControlChanged to Collapse.
        EXPECT_EQ(hostdg::PressItem(*palette, header.GetId()), "");
        EXPECT_FALSE(header.IsExpanded());
        EXPECT_NE(hostdg::PanelText(*palette).find("rolldown \"Tools\" collapsed"), std::string::npos);
    }
    EXPECT_EQ(palette->GetItemCount(), count);
}

TEST_F(DialogLibraryTest, HostTurnsAUserControlIntoALayerChooser)
{
    // Names the panel and the item to turn: item 8 is a user control and becomes a chooser of
    // layers. Item 1, tried below, is a button and is turned down with APIERR_BADID.
    API_UCCallbackType cb{18, palette->GetId(), 8};
    EXPECT_EQ(ACAPI_Interface(APIIo_SetUserControlCallbackID, &cb, nullptr, nullptr), NoError);
    EXPECT_NE(hostdg::PanelText(*palette).find("8 attribute popup layer 1"), std::string::npos);
    API_UCCallbackType bad{18, palette->GetId(), 1};
    EXPECT_EQ(ACAPI_Interface(APIIo_SetUserControlCallbackID, &bad, nullptr, nullptr), APIERR_BADID);
}

TEST_F(DialogLibraryTest, WaitCursorIsSeenAsSet)
{
    short saved = DGGetCursor();
    DGSetCursor(DG_CURSOR_WAIT);
    EXPECT_TRUE(hostdg::WaitCursorShown());
    DGSetCursor(saved);
    EXPECT_FALSE(hostdg::WaitCursorShown());
    // The count stays at 1 after the old cursor is back, so a test can still tell that the wait
    // cursor was shown during a call that has already returned.
    EXPECT_EQ(hostdg::WaitCursorCount(), 1);
}

TEST_F(DialogLibraryTest, MissingResourceIsReported)
{
    // No resource has this id. The constructor returns normally, and the failure list is what
    // tells of the missing resource.
    DG::ModalDialog dlg(0, 4242, 0);
    auto failures = hostdg::TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "no dialog resource 4242 to build a panel from");
}

// The fixture leaves nothing behind when its tests share one process, as a test runner may
// run them: the same tests run again here in one process of their own.
TEST(DialogLibraryFixture, TestsShareAProcessWithoutLeftovers)
{
    // The link leads to the running test program, so the child process runs the same build.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string out;
    // The filter leaves out this test, whose suite is DialogLibraryFixture; otherwise each child
    // would start another. Error output is merged into the text shown when the child fails.
    const int status = woxtest::RunProgram("'" + self + "' --gtest_filter='DialogLibraryTest.*' 2>&1", out);
    EXPECT_EQ(status, 0) << out;
}

TEST(UniStringTest, ConversionsKeepTheNordicLetters)
{
    const std::string cp = "\xc5\xc4\xd6\xe5\xe4\xf6 \x80";  // ÅÄÖåäö €
    const std::string utf8 = "\xc3\x85\xc3\x84\xc3\x96\xc3\xa5\xc3\xa4\xc3\xb6 \xe2\x82\xac";
    GS::UniString u = GS::UniString::FromCP1252(cp);
    EXPECT_EQ(u.Str(), u"\u00c5\u00c4\u00d6\u00e5\u00e4\u00f6 \u20ac");
    EXPECT_EQ(u.ToUTF8(), utf8);
    EXPECT_EQ(GS::UniString::FromUTF8(utf8).ToCP1252(), cp);
    // A character that CP1252 does not have becomes a question mark.
    EXPECT_EQ(GS::UniString(u"\u4e2d").ToCP1252(), "?");
    // A byte that is not valid UTF-8 becomes U+FFFD and the text after it is kept. The literal is
    // split because "\xffb" would be read as one longer hex escape.
    EXPECT_EQ(GS::UniString::FromUTF8("a\xff" "b").Str(), u"a\ufffdb");
    // This character is a surrogate pair in UTF-16 and must come out as one sequence of four
    // bytes, not as two halves.
    EXPECT_EQ(GS::UniString(u"\U0001F600").ToUTF8(), "\xf0\x9f\x98\x80");
}

}  // namespace

namespace {

TEST(DGUnitTest, ValuesInTheUsersUnits)
{
    struct Case {
        // A row with a lengthUnit of 0 is an angle; the other rows are lengths.
        short lengthUnit, angleUnit, kind, precision;
        double value;
        const char* text;
    };
    const double deg = M_PI / 180.0;
    // Lengths are given in metres and angles in radians. With fractions the precision is a power
    // of two: 1 m is 39.37 inches, or 3 feet and 3.37 inches, and precision 3 rounds to eighths,
    // giving 3 3/8. Just under a foot must carry over to 1'-0.00" and not print 12 inches, and a
    // tiny negative length must not print as -0.0.
    const Case cases[] = {
        {DG_UNIT_METER, 0, DG_UNIT_KIND_LENGTH, 3, 2.5, "2.500"},
        {DG_UNIT_MILLIMETER, 0, DG_UNIT_KIND_LENGTH, 0, 0.045, "45"},
        {DG_UNIT_CENTIMETER, 0, DG_UNIT_KIND_LENGTH, 1, -0.00001, "0.0"},
        {DG_UNIT_FOOT_FRACTION_INCH, 0, DG_UNIT_KIND_LENGTH, 3, 1.0, "3'-3 3/8\""},
        {DG_UNIT_FOOT_DECIMAL_INCH, 0, DG_UNIT_KIND_LENGTH, 2, 0.3048 - 1e-7, "1'-0.00\""},
        {DG_UNIT_FRACTION_INCH, 0, DG_UNIT_KIND_LENGTH, 1, 0.0254 * 2.5, "2 1/2"},
        {DG_UNIT_DECIMAL_FOOT, 0, DG_UNIT_KIND_LENGTH, 2, 0.3048 * 1.5, "1.50'"},
        {0, DG_UNIT_DECIMAL_DEGREE, DG_UNIT_KIND_ANGLE, 2, 45 * deg, "45.00"},
        {0, DG_UNIT_DEGREE_MIN_SEC, DG_UNIT_KIND_ANGLE, 0, 45.5 * deg, "45\xc2\xb0" "30'00\""},
        {0, DG_UNIT_GRAD, DG_UNIT_KIND_ANGLE, 1, 90 * deg, "100.0"},
        {0, DG_UNIT_RADIAN, DG_UNIT_KIND_ANGLE, 4, 1.0, "1.0000"},
    };
    for (const auto& c : cases) {
        // Read anew for each row, so that a unit or precision set by one row does not reach the
        // next, and the fields a row leaves alone keep the host's values.
        DGUnitData u;
        DGGetUnit(&u);
        if (c.lengthUnit != 0) {
            u.lengthUnit = c.lengthUnit;
            u.lengthPrecision = c.precision;
        } else {
            u.angleUnit = c.angleUnit;
            u.anglePrecision = c.precision;
        }
        EXPECT_EQ(DGDoubleToStringUnit(&u, c.value, c.kind).ToUTF8(), c.text) << c.text;
    }
}

}  // namespace

namespace {

// The same fixture under another suite name, so the filter 'DialogLibraryTest.*' of the child
// process above does not pick these tests.
class OnTabItemTest : public DialogLibraryTest {};


TEST_F(OnTabItemTest, AnItemStandsInAFieldOfTheSelectedRow)
{
    DG::ListBox& list = palette->list;
    list.SetTabFieldCount(2);
    list.AppendItem();
    list.AppendItem();
    list.SetTabItemText(1, 1, u"Width");
    list.SetTabItemText(2, 1, u"Angle");
    // Both items are hidden first, so that being visible later shows that SetOnTabItem made them
    // so.
    palette->length.Hide();
    palette->angle.Hide();

    list.SetOnTabItem(2, palette->length);
    EXPECT_EQ(list.GetOnTabItem(2), 3);
    EXPECT_TRUE(palette->length.IsVisible());
    EXPECT_NE(hostdg::SetItemValue(*palette, 3, 2.0).find("which has no selected row"), std::string::npos)
        << "without a selected row the item is nowhere to be reached";
    // Giving the list box a value selects that row. Item 3, standing in field 2, can be reached
    // from then on.
    ASSERT_EQ(hostdg::SetItemValue(*palette, 6, 1), "");
    ASSERT_EQ(hostdg::SetItemValue(*palette, 3, 2.0), "");
    EXPECT_DOUBLE_EQ(palette->length.GetValue(), 2.0);
    const std::string text = hostdg::PanelText(*palette);
    EXPECT_NE(text.find("*row 1 | \"Width\"\n      in field 2:\n        3 lengthedit 2\n"), std::string::npos) << text;

    // Another item in the field takes the first one out; the field emptied hides its item.
    list.SetOnTabItem(2, palette->angle);
    EXPECT_EQ(list.GetOnTabItem(2), 4);
    EXPECT_FALSE(palette->length.IsVisible());
    // The length edit was put out of the field and hidden, so the user can no longer reach it.
    EXPECT_NE(hostdg::SetItemValue(*palette, 3, 1.0), "");
    list.SetOnTabItem(1, palette->angle);
    EXPECT_EQ(list.GetOnTabItem(2), 0) << "an item stands in one field at a time";
    EXPECT_EQ(list.GetOnTabItem(1), 4);
    list.RemoveOnTabItem(1);
    EXPECT_EQ(list.GetOnTabItem(1), 0);
    EXPECT_FALSE(palette->angle.IsVisible());
    // The field is already empty: removing again must do no harm.
    list.RemoveOnTabItem(1);
    list.SetOnTabItem(0, palette->angle);
    EXPECT_EQ(list.GetOnTabItem(0), 0) << "fields count from 1";
}


// Lets rows be dragged only by the first field, as a list with a drag handle does.
class DragHandleObserver : public DG::ListBoxObserver {
public:
    // Attached for as long as the observer lives, so the list must outlive it.
    explicit DragHandleObserver(DG::ListBox& list) : list_(list) { list_.Attach(*this); }
    ~DragHandleObserver() override { list_.Detach(*this); }
    void ListBoxMouseMoved(const DG::ListBoxMouseMoveEvent& ev) override
    {
        moves.push_back({ev.GetListItem(), ev.GetXPos()});
        // The end of the field is not part of it. With the first field from 0 to 20, a pointer at
        // 10 allows the drag, while 20 and 50 lie outside and forbid it.
        if (ev.GetXPos() >= list_.GetTabFieldBeginPosition(1) && ev.GetXPos() < list_.GetTabFieldEndPosition(1))
            list_.EnableDrag();
        else
            list_.DisableDrag();
    }
    void ListBoxItemDragged(const DG::ListBoxDragEvent& ev) override
    {
        drags.push_back({ev.GetPreviousIndex(), ev.GetNewIndex()});
    }

    std::vector<std::pair<short, short>> moves, drags;

private:
    DG::ListBox& list_;
};


// A list that asked for mouse moves hears of the pointer before a drag and may refuse it:
// the drag then moves nothing and reports nothing. A list that did not ask drags as before.
TEST_F(OnTabItemTest, MouseMovesDecideWhetherARowIsDragged)
{
    DG::ListBox& list = palette->list;
    list.SetTabFieldCount(2);
    list.SetTabFieldProperties(1, 0, 20);
    list.SetTabFieldProperties(2, 20, 80);
    for (const char16_t* text : {u"a", u"b", u"c"}) {
        list.AppendItem();
        list.SetTabItemText(list.GetItemCount(), 2, text);
    }
    DragHandleObserver observer(list);
    // Joins the second fields from top to bottom, so the order of the rows reads as one word,
    // "abc" at the start.
    auto rows = [&list] {
        std::string s;
        for (short r = 1; r <= list.GetItemCount(); ++r)
            s += list.GetTabItemText(r, 2).ToCP1252();
        return s;
    };

    ASSERT_EQ(hostdg::DragListRow(*palette, 6, 1, 3), "");
    // Row 1, "a", goes to place 3 and the other two move up.
    EXPECT_EQ(rows(), "bca") << "without mouse-move events every drag moves its row";
    EXPECT_TRUE(observer.moves.empty());

    list.EnableMouseMoveEvent();
    ASSERT_EQ(hostdg::DragListRow(*palette, 6, 1, 2, 50), "");
    EXPECT_EQ(rows(), "bca") << "dragged by the second field: nothing moves";
    EXPECT_EQ(observer.moves, (std::vector<std::pair<short, short>>{{1, 50}}));
    // The one entry is from the first drag, made before mouse moves were enabled.
    EXPECT_EQ(observer.drags.size(), 1u) << "and no drag is reported";
    ASSERT_EQ(hostdg::DragListRow(*palette, 6, 3, 1), "");
    // The move at 10, halfway from 0 to 20, allows dragging again after the refusal before it, and
    // "a" returns from row 3 to row 1.
    EXPECT_EQ(rows(), "abc") << "by default the pointer is in the middle of the first field";
    EXPECT_EQ(observer.moves.back(), std::make_pair(short(3), short(10)));
    EXPECT_EQ(observer.drags.back(), std::make_pair(short(3), short(1)));
    EXPECT_NE(hostdg::DragListRow(*palette, 6, 1, 4), "") << "rows outside the list are refused";
}

}  // namespace
