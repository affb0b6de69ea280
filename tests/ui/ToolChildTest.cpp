// The page base: hot keys and the help key, the help part of modal dialogs, the status
// line, and callbacks that throw.

#include <memory>

#include "HostEdits.h"
#include "HostApp.h"
#include "UiTestSupport.h"
#include "shell/host/ElemList.h"

namespace {

using uitest::HotKeysOf;
using uitest::ItemText;
using uitest::TestPage;
using uitest::TestPalette;
using uitest::UiFixture;
using uitest::kTestDialog;
using hostapp::Application;
using hostapp::HostEdits;

constexpr int16_t kAlt = DG::Key::Option;

// The page table of the tests: an enabled item, a disabled one, a hidden one and a
// command without an item.
const CWoxHotKeyDef kTable[] = {
    {1, '3', kAlt, 0, 0}, {7, '4', kAlt, 0, 0}, {8, '5', kAlt, 0, 0}, {999, '8', kAlt, 0, 0}, {0, 0, 0, 0, 0}};

// Base for the key, dialog and status tests. It makes only the palette: each test builds its own
// page on it, since the hot key table passed to the page differs from test to test.
class HotKeys : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        palette = std::make_unique<TestPalette>();
    }
    void TearDown() override
    {
        // The page goes first because its deletion takes its hot keys off the palette, so the
        // palette must still exist then.
        page.reset();
        palette.reset();
        UiFixture::TearDown();
    }
    // Returns whether the key was consumed, which is not the same as whether a command ran: a key
    // of a disabled item gives true and no command. A key that is not registered gives an error
    // text and fails the test here, so such a key has to be pressed through hostdg::PressHotKey
    // directly.
    bool Press(const std::string& keys)
    {
        bool processed = false;
        std::string error = hostdg::PressHotKey(*palette, keys, processed);
        EXPECT_EQ(error, "") << keys;
        return processed;
    }
    std::vector<std::string> Keys() const { return HotKeysOf(*palette); }

    std::unique_ptr<TestPalette> palette;
    std::unique_ptr<TestPage> page;
};

struct KeyCase {
    const char* name;
    const char* keys;
    // Empty when the key is consumed but must not reach OnCommand.
    std::vector<int32_t> commands;  // OnCommand calls the key leads to
};

TEST_F(HotKeys, TableKeysRunTheirCommandsWhenTheItemIsUsable)
{
    page = std::make_unique<TestPage>(*palette, kTable);
    const KeyCase cases[] = {
        {"enabled item", "Alt+3", {1}},
        {"disabled item: consumed without effect", "Alt+4", {}},
        {"hidden item: consumed without effect", "Alt+5", {}},
        {"no item of that id: runs on every press", "Alt+8", {999}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One page serves all rows, so the commands recorded for the row before have to go first.
        page->commands.clear();
        EXPECT_TRUE(Press(c.keys));
        EXPECT_EQ(page->commands, c.commands);
    }
    page->commands.clear();
    // No idle event comes between the two presses, and both still run; the help key, by contrast,
    // works once per idle event.
    Press("Alt+8");
    Press("Alt+8");
    EXPECT_EQ(page->commands, (std::vector<int32_t>{999, 999}));
}

TEST_F(HotKeys, RegistrationOrderLimitAndHelpKey)
{
    page = std::make_unique<TestPage>(*palette, kTable);
    const std::vector<std::string> keys = {"Alt+3", "Alt+4", "Alt+5", "Alt+8", "Alt+Shift+F1"};
    EXPECT_EQ(Keys(), keys) << "the table's keys in order, then the help key";

    page->RegisterHotKeys(kTable);
    EXPECT_EQ(Keys(), keys) << "a second registration keeps the first";

    page->UnregisterHotKeys();
    EXPECT_TRUE(Keys().empty());
    // Takes no table, so the page must still know its keys after UnregisterHotKeys; the order has
    // to come back the same too, help key last.
    page->ReRegisterHotKeys();
    EXPECT_EQ(Keys(), keys);
    Press("Alt+3");
    EXPECT_EQ(page->commands, std::vector<int32_t>{1}) << "the keys work again";

    page.reset();
    EXPECT_TRUE(Keys().empty()) << "a deleted page leaves no keys on its palette";
}

TEST_F(HotKeys, AtMostFifteenTableKeys)
{
    std::vector<CWoxHotKeyDef> table;
    // Seventeen entries, ids 900 to 916 on keys A to Q, two more than are taken. The last one kept
    // is index 14, which is 'A' + 14 = 'O' with id 914; the help key follows as the sixteenth key
    // in all.
    for (int i = 0; i < 17; ++i)
        table.push_back({900 + i, int16_t('A' + i), kAlt, 0, 0});
    // The table is passed as a bare pointer without a length, so the zero entry has to mark its
    // end.
    table.push_back({0, 0, 0, 0, 0});
    page = std::make_unique<TestPage>(*palette, table.data());
    std::vector<std::string> keys = Keys();
    // Fatal on a wrong count, because the lines below index up to 15.
    ASSERT_EQ(keys.size(), 16u);
    EXPECT_EQ(keys[14], "Alt+O");
    EXPECT_EQ(keys[15], "Alt+Shift+F1");
    bool processed = false;
    EXPECT_NE(hostdg::PressHotKey(*palette, "Alt+P", processed), "") << "the sixteenth entry is not registered";
    Press("Alt+O");
    EXPECT_EQ(page->commands, std::vector<int32_t>{914});
}

TEST_F(HotKeys, NoTableStillAnswersHelpOncePerIdle)
{
    // Without a table the help key is still registered, and it is the only one.
    page = std::make_unique<TestPage>(*palette, nullptr);
    ASSERT_EQ(Keys().size(), 1u);
    EXPECT_TRUE(Press("Alt+Shift+F1")) << "consumed before any idle event";
    EXPECT_EQ(page->helps, 0);
    // The permission lasts for one opening: the first press below uses it up, and the second is
    // left without effect until it is given again.
    SetHelpAllowed(true);  // as an idle event of one of the add-on's panels does
    Press("Alt+Shift+F1");
    Press("Alt+Shift+F1");
    EXPECT_EQ(page->helps, 1) << "twice before the next idle event opens help once";
    SetHelpAllowed(true);
    Press("Alt+Shift+F1");
    EXPECT_EQ(page->helps, 2);
}

TEST_F(HotKeys, ButtonsReachOnCommand)
{
    page = std::make_unique<TestPage>(*palette, kTable);
    EXPECT_EQ(hostdg::PressItem(*page, 1), "");
    EXPECT_EQ(page->commands, std::vector<int32_t>{1});
}

// A command's standard exception is shown to the user and goes no further.
TEST_F(HotKeys, AThrowingCommandShowsTheExceptionBox)
{
    // Command 2 throws, and the table puts Alt+1 on it, so the same exception is raised once by
    // the button and once by the hot key.
    const CWoxHotKeyDef table[] = {{2, '1', kAlt, 0, 0}, {0, 0, 0, 0, 0}};
    page = std::make_unique<TestPage>(*palette, table);
    // Two answers, one for each box, queued before the presses that bring the boxes up.
    hostapp::QueueMessageBoxAnswer(IDOK, "", "button");
    hostapp::QueueMessageBoxAnswer(IDOK, "", "hot key");
    EXPECT_EQ(hostdg::PressItem(*page, 2), "");
    EXPECT_TRUE(Press("Alt+1"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>(
                              2, "Woxbuilder exception std::runtime_error: TestPage::OnCommand: no operators")));
    // Shows that the page caught the exception itself; one that got through to the dialog library
    // would be recorded there as a failure.
    EXPECT_FALSE(hostdg::HasFailures());
}

// An exception outside the standard hierarchy is not the add-on's to show: the dialog
// library catches it, reports it, and the page goes on working.
TEST_F(HotKeys, AnIntThrownFromACallbackStaysInTheDialogLibrary)
{
    page = std::make_unique<TestPage>(*palette, kTable);
    EXPECT_EQ(hostdg::PressItem(*page, 6), "");
    EXPECT_EQ(hostdg::TakeFailures().size(), 1u) << "reported as a failure of the scenario";
    EXPECT_EQ(hostdg::PressItem(*page, 1), "");
    // The 6 is in the list although its command threw: the page records a command before it
    // throws.
    EXPECT_EQ(page->commands, (std::vector<int32_t>{6, 1}));
}

// --- the help part of modal dialogs

class TestDialog : public DG::ModalDialog, public CWoxModalDlgHelp {
public:
    // The dialog base is constructed before the help part, which is handed a reference to it. A
    // null anchor gives a dialog without help: no hint in the title and no hot key.
    explicit TestDialog(const char* anchor)
        : DG::ModalDialog(0, LanguageResId(kTestDialog), 0), CWoxModalDlgHelp(*this, anchor)
    {
    }
    void PanelOpened(const DG::PanelOpenEvent&) override { OnDlgOpened(*this); }
};

struct DialogCase {
    const char* name;
    const char* anchor;
    std::string title;
    size_t keys;
    bool helpOpened;
};

TEST_F(HotKeys, ModalDialogTitleAndHelp)
{
    woxtest::WriteRealFile(HelpFileReal(), "%PDF");
    const DialogCase cases[] = {
        {"anchor", "qpdlgtest", "Test settings, Alt+Shift+F1 Help", 1, true},
        {"no anchor", nullptr, "Test settings", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Openings are counted per row: without the reset, the help opened in the first row would
        // still be there when the second expects none.
        hostapp::ResetShellServices();
        hostapp::SetFileProgram(".pdf", "c:\\tools\\pdfview.exe", true);
        TestDialog dialog(c.anchor);
        std::string title;
        // Neither expected count is 99, so the check below also fails if the queued answer never
        // ran.
        size_t keys = 99;
        // Queued before Invoke, which runs it while the dialog is open. Title and keys are copied
        // out for the checks after the dialog has closed.
        hostdg::QueueDialogAnswer(
            [&](DG::ModalDialog& d) {
                title = d.GetTitle().ToUTF8();
                keys = HotKeysOf(d).size();
                // Only a dialog with an anchor has the key; pressing it in the other would give an
                // error. This press precedes the idle event, so it is consumed but opens nothing.
                if (keys == 1) {
                    bool processed = false;
                    EXPECT_EQ(hostdg::PressHotKey(d, "Alt+Shift+F1", processed), "");
                    EXPECT_TRUE(processed);
                }
                // Allows help once: of the two presses that follow, just one may open the file.
                hostdg::SendIdle();
                if (keys == 1) {
                    bool processed = false;
                    hostdg::PressHotKey(d, "Alt+Shift+F1", processed);
                    hostdg::PressHotKey(d, "Alt+Shift+F1", processed);
                }
                return false;
            },
            c.name);
        dialog.Invoke();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(keys, c.keys);
        const auto& opened = hostapp::ShellOpenings();
        ASSERT_EQ(opened.size(), c.helpOpened ? 1u : 0u) << "help once: only after the dialog's idle event";
        if (c.helpOpened) {
            EXPECT_EQ(opened[0].file, "c:\\tools\\pdfview.exe");
            // The space at the end of the searched text makes the anchor match as a whole, not as
            // the start of a longer name.
            EXPECT_NE(opened[0].parameters.find("/A nameddest=qpdlgtest "), std::string::npos)
                << opened[0].parameters;
        }
    }
}

TEST_F(HotKeys, LongDialogTitleIsCutBeforeTheHint)
{
    TestDialog dialog("qpdlgtest");
    dialog.SetTitle(GS::UniString::FromCP1252(std::string(200, 'x')));
    // Called directly, without Invoke, so no dialog answer is needed. Of the 200 characters 127
    // stay, and the 19 of the hint are added whole, 146 in all.
    dialog.OnDlgOpened(dialog);
    EXPECT_EQ(dialog.GetTitle().ToCP1252(), std::string(127, 'x') + ", Alt+Shift+F1 Help");
}

// --- the status line

struct StatusCase {
    const char* name;
    int selected;                  // elements selected in the host
    const char* noSelectionHint;   // the page's own texts ("" none)
    const char* selectionHint;
    int operators;                 // -1: no operator list
    bool searchAll;
    bool marquee;                  // the page keeps a marquee
    const char* status;
    const char* operatorText;
    // Compared only in rows that have an operator list.
    bool selectEnabled;
    const char* show;
    // Compared only in rows that pass a marquee.
    bool showEnabled;
};

class Status : public HotKeys {
protected:
    // Places a one by one square slab with its left edge at x. The geometry is set before the
    // element is placed.
    API_Guid Slab(double x)
    {
        API_Guid guid = Application::Get().AddElement(API_SlabID);
        Application::Get().FindElement(guid)->geometry = {{{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}}, 0.2, 0, 0, 0};
        HostEdits::Get().Place(guid);
        return guid;
    }
};

TEST_F(Status, StatusLineTexts)
{
    const StatusCase cases[] = {
        {"nothing selected", 0, "", "", -1, false, false, "Please select target elements", "", false, "", false},
        {"nothing selected, page hint", 0, "Pick a wall", "", -1, false, false, "Pick a wall", "", false, "", false},
        {"three selected", 3, "", "", -1, false, false, "ArchiCAD selection(3 elements)", "", false, "", false},
        {"three selected, page hint", 3, "", "3 walls", -1, false, false, "3 walls", "", false, "", false},
        {"operators picked", 0, "", "", 2, false, false, "Please select target elements", "2 elements", true, "",
         false},
        {"no operators, search all", 0, "", "", 0, true, false, "Please select target elements",
         "Not selected - searching all Wox planks intersecting targets", false, "", false},
        {"no operators", 0, "", "", 0, false, false, "Please select target elements", "Select operators.", false, "",
         false},
        {"stored marquee", 0, "", "", -1, false, true, "Please select target elements", "", false, "Show", true},
        {"no stored marquee", 0, "", "", -1, false, false, "Please select target elements", "", false, "Empty",
         false},
    };
    page = std::make_unique<TestPage>(*palette, kTable);
    // The same three slabs serve as selection and as operators, so no row can ask for more than
    // three of either.
    std::vector<API_Guid> slabs = {Slab(0), Slab(2), Slab(4)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostEdits::Get().ClearSelection();
        if (c.selected > 0)
            HostEdits::Get().Select(std::vector<API_Guid>(slabs.begin(), slabs.begin() + c.selected), true);
        page->noSelectionHint = c.noSelectionHint;
        page->selectionHint = c.selectionHint;
        // Clears what the row before wrote; otherwise an old text could stand where this row
        // expects the update to write nothing.
        SetItemTextA(page->operatorText, "");
        SetItemTextA(page->show, "");
        vx::CElemListHolderNoDup operators;
        // Runs for neither -1 nor 0. The two differ in the call below: -1 passes no list at all, 0
        // passes an empty one.
        for (int i = 0; i < c.operators; ++i)
            operators.AddByGuid(API_SlabID, slabs[size_t(i)], nullptr);
        MarqueeArea marquee;
        if (c.marquee) {
            hostapp::Marquee m;
            m.kind = API_MarqueeHorBox;
            m.box = {0, 0, 5, 5};
            HostEdits::Get().SetMarquee(m);
            ASSERT_TRUE(marquee.ReadCurrent(false));
            // The marquee is taken from the host again once it has been read, so "Show" can come
            // only from the stored copy.
            HostEdits::Get().SetMarquee({});
        }
        // The row's name decides whether a marquee is passed, so renaming a row can change what it
        // tests. Both marquee rows pass one, and the second stays empty and gives "Empty".
        bool withShow = std::string(c.name).find("marquee") != std::string::npos;
        page->UpdateStatus(&page->status, c.searchAll, c.operators >= 0 ? &operators : nullptr, &page->operatorText,
                           &page->select, withShow ? &marquee : nullptr, &page->show);
        EXPECT_EQ(ItemText(page->status), c.status);
        EXPECT_EQ(ItemText(page->operatorText), c.operatorText);
        if (c.operators >= 0) {
            EXPECT_EQ(page->select.IsEnabled(), c.selectEnabled);
        }
        EXPECT_EQ(ItemText(page->show), c.show);
        if (withShow) {
            EXPECT_EQ(page->show.IsEnabled(), c.showEnabled);
        }
    }
}

TEST_F(Status, AThrowingStepEndsTheUpdateSilently)
{
    page = std::make_unique<TestPage>(*palette, kTable);
    SetItemTextA(page->status, "before");
    HostEdits::Get().Select({Slab(0)}, true);
    // The hint throws before the status text is written, so "before" stays. Unlike an exception
    // from a command, this one ends in UpdateStatus without a box.
    page->throwInHint = true;
    page->UpdateStatus(&page->status, false, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ItemText(page->status), "before");
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
