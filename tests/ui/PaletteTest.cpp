// The palette base, the palette manager, the main palette with its launcher page and the
// plank palette.

#include <algorithm>
#include <tuple>

#include "GSDisposable.h"
#include "HostUi.h"
#include "PointInput.h"
#include "UiTestSupport.h"
#include "ui/base/MainTools.h"
#include "ui/base/PendingPage.h"
#include "ui/base/ToolPaletteBase.h"
#include "ui/base/ToolPalette.h"
#include "ui/base/ToolPaletteMain.h"
#include "ui/elements/ElemPalette.h"
#include "ui/machining/McToolPalette.h"
#include "ui/plank/AddEditPage.h"

namespace {

using uitest::UiFixture;
using hostapp::HostUi;

// These numbers are for looking up open panels. The launcher is a page inside the main palette, so
// it has a resource of its own and its buttons are pressed on that panel, while titles and icons
// are read from the palette's panel.
constexpr short kMainRes = 31235;
constexpr short kLauncherRes = 31236;
constexpr short kPlankRes = 31200;
constexpr short kMachiningRes = 31240;
constexpr int kVkCtrl = 0x11;

// The titles as they stand with no prefix. The automation and drawing plane states only put text
// in front of them, so the expected title is always prefix plus one of these.
const char* const kMainTitle = "Woxbuilder, Alt+Shift+F1 Help";
const char* const kPlankTitle = "Wox planks, Alt+Shift+F1 Help";

// The helpers look the palettes up anew on each call and keep no pointers, because the tests close
// and reopen palettes and an instance remembered from before a close must not be used afterwards.
class Palettes : public UiFixture {
protected:
    // Null both when no palette of kind 0 is open and when the open one has another class, so a
    // null result serves as the check for "closed".
    static CWoxToolPaletteMain* Main() { return dynamic_cast<CWoxToolPaletteMain*>(GetOpenPalette(0)); }
    static CWoxToolPalette* Plank() { return dynamic_cast<CWoxToolPalette*>(GetOpenPalette(1)); }
    // Returns a reference and so cannot report a missing panel by null. It throws with the
    // resource number instead, which makes the test fail there and name the panel.
    static DG::Panel& Panel(short resId)
    {
        DG::Panel* p = hostdg::FindOpenPanel(resId);
        if (p == nullptr)
            throw std::runtime_error("no open panel " + std::to_string(resId));
        return *p;
    }
    static std::string Title(short resId) { return Panel(resId).GetTitle().ToUTF8(); }
    // The resource of the page the palette shows.
    static short PageRes(CWoxToolPaletteBase* palette)
    {
        // A closed palette, or one without a page, gives 0, so a comparison with an expected
        // resource fails cleanly instead of following a null pointer.
        return palette != nullptr && palette->CurrentPage() != nullptr ? palette->CurrentPage()->GetResourceId() : 0;
    }
    // Dialog items count from 1 and the vector from 0: the state of item 3 is at index 2. Any
    // value other than 0 counts as set.
    static std::vector<bool> IconStates(short resId, int count)
    {
        std::vector<bool> r;
        for (short i = 1; i <= count; ++i) {
            hostdg::ItemInfo info;
            hostdg::GetItemInfo(Panel(resId), i, info);
            r.push_back(info.value != 0);
        }
        return r;
    }
    // The simulated key stays down until it is released, so each press needs its matching
    // Ctrl(false), or the calls after it still see Ctrl held.
    static void Ctrl(bool down) { HostUi::Get().SetKeyDown(kVkCtrl, down); }
    static bool LogHas(const std::string& text)
    {
        for (const auto& line : HostUi::Get().ReportLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Closed palettes waiting to be deleted.
    static size_t Disposed() { return GS::GetDefaultGarbageCollector().Pending(); }
};

// --- titles

struct TitleCase {
    const char* name;
    bool automationOff;
    // Null stands for no drawing plane; otherwise it points to the four numbers of one of the
    // planes below.
    const double* plane;
    std::string prefix;
};

// The first three numbers are the plane's normal; here it points straight up.
const double kHorizontal[4] = {0, 0, 1, -1};
// The normal leans up by only 0.0005. A third component that is merely not zero must therefore not
// count as horizontal: this plane adds no prefix.
const double kVertical[4] = {1, 0, 0.0005, 0};

TEST_F(Palettes, TitlesShowTheAutomationAndTheDrawingPlane)
{
    const TitleCase cases[] = {
        {"automation on, no plane", false, nullptr, ""},
        {"automation off", true, nullptr, "Update automation off - "},
        {"horizontal drawing plane", false, kHorizontal, "Drawing plane on - "},
        {"vertical drawing plane adds nothing", false, kVertical, ""},
        {"both: automation wins", true, kHorizontal, "Update automation off - "},
    };
    ASSERT_TRUE(PaletteToggle(0, true));
    ASSERT_TRUE(PaletteToggle(1, true));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing the preference changes no title by itself, so it must come before SetWorkPlane,
        // which refreshes them. The second row shows that the refresh may not be skipped for an
        // unchanged plane: the plane is null before and after, yet the "Update automation off - "
        // prefix has to appear.
        WoxSettings().Prefs().autoUpdateOff = c.automationOff;
        WoxSettings().SetWorkPlane(c.plane);  // updates every open palette's title
        EXPECT_EQ(Title(kMainRes), c.prefix + kMainTitle);
        EXPECT_EQ(Title(kPlankRes), c.prefix + kPlankTitle);
    }
}

// --- the update-automation switch of the launcher page

TEST_F(Palettes, AutomationSwitch)
{
    ASSERT_TRUE(PaletteToggle(0, true));
    ASSERT_TRUE(PaletteToggle(1, true));
    DG::Panel& launcher = Panel(kLauncherRes);

    // The answer is queued before the press because the question is put and answered while
    // PressItem is still running. The same holds for every queued answer in these tests.
    hostapp::QueueMessageBoxAnswer(IDCANCEL, "Are you sure to turn it off?", "cancel");
    EXPECT_EQ(hostdg::PressItem(launcher, CWoxMainTools::kAutomationOff), "");
    hostdg::ItemInfo box;
    // The press itself would set the check box, so after Cancel the page has to clear it again,
    // and neither the preference nor the titles may have changed.
    hostdg::GetItemInfo(launcher, CWoxMainTools::kAutomationOff, box);
    EXPECT_EQ(box.value, 0) << "Cancel keeps the box clear";
    EXPECT_EQ(WoxSettings().Prefs().autoUpdateOff, 0);
    EXPECT_EQ(Title(kMainRes), kMainTitle);
    EXPECT_EQ(Title(kPlankRes), kPlankTitle);

    hostapp::QueueMessageBoxAnswer(IDOK, "Are you sure to turn it off?", "ok");
    EXPECT_EQ(hostdg::PressItem(launcher, CWoxMainTools::kAutomationOff), "");
    EXPECT_EQ(WoxSettings().Prefs().autoUpdateOff, 1);
    EXPECT_EQ(Title(kPlankRes), std::string("Update automation off - ") + kPlankTitle);

    // The number of boxes shown so far is kept and compared, since the two questions above are
    // already in the list. An unchanged count proves that this press asked nothing.
    size_t boxes = hostapp::ShownMessageBoxes().size();
    EXPECT_EQ(hostdg::PressItem(launcher, CWoxMainTools::kAutomationOff), "");
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes) << "turning automation on asks nothing";
    EXPECT_EQ(WoxSettings().Prefs().autoUpdateOff, 0);
    EXPECT_EQ(Title(kMainRes), kMainTitle);
    EXPECT_EQ(Title(kPlankRes), kPlankTitle);
    hostdg::GetItemInfo(launcher, CWoxMainTools::kAutomationOff, box);
    EXPECT_EQ(box.value, 0);
}

// --- page switches of the plank palette

struct SwitchCase {
    const char* name;
    // The page number asked for, which may lie outside 1 to 10.
    int32_t index;
    int32_t variant;  // preference int32 at 300
    short pageRes;
    // The page number expected in the preferences after the switch. It differs from the index when
    // that was out of range: 0 and 11 both store 1.
    int32_t stored;
};

TEST_F(Palettes, PlankPageSwitch)
{
    const SwitchCase cases[] = {
        {"page 4", 4, 0, 31201, 4},          {"index 0 gives page 1", 0, 0, 31209, 1},
        {"index 11 gives page 1", 11, 0, 31209, 1}, {"page 9, dimension tool", 9, 1, 31223, 9},
        {"page 9, drawings tool", 9, 0, 31222, 9},  {"page 9, any other variant", 9, 7, 31222, 9},
        {"page 10", 10, 0, 31218, 10},
    };
    // The listings page reads the listing and CNC scripts of the data folder, as shipped.
    for (const char* script : {"WoxbuilderListing.lua", "WoxbuilderCnc.lua"})
        woxtest::WriteRealFile(dataDir_ + "/" + script,
                               woxtest::ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/" + script));
    ASSERT_TRUE(PaletteToggle(1, true));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the switch, because page 9 chooses between its two tools while it is being
        // created. Only 1 gives the dimension tool; 0 and 7 both give the drawings tool.
        WoxSettings().Prefs().plankPage9Variant = c.variant;
        Plank()->SwitchPage(c.index);
        EXPECT_EQ(PageRes(Plank()), c.pageRes);
        EXPECT_EQ(WoxSettings().Prefs().plankPage, c.stored);
        // Exactly one of the ten icons may be set, the one of the stored page: for index 11 that
        // is page 1, so icons[0], and for page 9 it is icons[8].
        std::vector<bool> icons(10, false);
        icons[size_t(c.stored - 1)] = true;
        EXPECT_EQ(IconStates(kPlankRes, 10), icons);
        // Still one tab item after every switch, so the page that was replaced must take its tab
        // with it.
        EXPECT_EQ(Plank()->Tabs().GetTabItemCount(), 1);
        // The palette is resized to each page: 87 for its own part plus the height of the page now
        // shown.
        EXPECT_EQ(Panel(kPlankRes).GetClientHeight(), 87 + Plank()->CurrentPage()->GetHeight());
    }
}

TEST_F(Palettes, IconsSwitchPages)
{
    ASSERT_TRUE(PaletteToggle(1, true));
    EXPECT_EQ(hostdg::PressItem(Panel(kPlankRes), 3), "");
    EXPECT_EQ(PageRes(Plank()), 31210);
    EXPECT_EQ(WoxSettings().Prefs().plankPage, 3);
    // Fetched after the press, since the switch replaces the page object.
    DG::Panel& page = *Plank()->CurrentPage();
    EXPECT_EQ(hostdg::PanelText(page).find(CWoxPendingPage::NoticeText()), std::string::npos)
        << "the cut page is built";
    hostdg::ItemInfo first;
    hostdg::GetItemInfo(page, 1, first);
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.text, "Cut (Alt+3)");
}

TEST_F(Palettes, DimensionPageRequestIsServedAtTheNextIdle)
{
    // Both preferences are written before the palette opens, because it reads them to choose its
    // first page.
    WoxSettings().Prefs().plankPage = 9;
    WoxSettings().Prefs().plankPage9Variant = 1;
    ASSERT_TRUE(PaletteToggle(1, true));
    ASSERT_EQ(PageRes(Plank()), 31223);
    // The call only records the wish. Switching at once would replace the page that is asking
    // while its own code is still running, so the old page must remain until the idle event.
    Plank()->RequestDimPage(0);
    EXPECT_EQ(PageRes(Plank()), 31223) << "never inside the requesting page's callback";
    hostdg::SendIdle();
    EXPECT_EQ(PageRes(Plank()), 31222);
    EXPECT_EQ(WoxSettings().Prefs().plankPage9Variant, 0);
    EXPECT_EQ(WoxSettings().Prefs().plankPage, 9);
    hostdg::SendIdle();
    EXPECT_EQ(PageRes(Plank()), 31222) << "a request is served once";
}

// A palette whose page 3 cannot read its settings.
class FailingPage : public CWoxPendingPage {
public:
    FailingPage(DG::Palette& palette, const DG::TabControl& tabs) : CWoxPendingPage(palette, tabs, 10) {}
    // The text is looked for in the log below, after a prefix that names the exception's type.
    void LoadSettings() override { throw std::runtime_error("FailingPage::LoadSettings: TBCJ damaged"); }
};

class FailingPalette : public CWoxToolPalette {
protected:
    // Only page 3 is exchanged; every other index goes to the base class. The page is returned as
    // a bare pointer and the test never deletes it.
    CWoxToolChild* CreatePage(int32_t index) override
    {
        return index == 3 ? new FailingPage(*this, Tabs()) : CWoxToolPalette::CreatePage(index);
    }
};

TEST_F(Palettes, FailingLoadSettingsIsLoggedAndTheSwitchGoesOn)
{
    // Built by hand, because PaletteToggle would create the ordinary class. The test therefore has
    // to start the events itself and to ask for the close at the end, after which the pointer is
    // not used.
    auto* palette = new FailingPalette;
    palette->BeginEvents();
    palette->SwitchPage(3);
    // The failed page still becomes the current one and its number is stored, so the exception
    // must be caught around the loading of the settings and not around the whole switch.
    EXPECT_EQ(PageRes(palette), 31210);
    EXPECT_EQ(WoxSettings().Prefs().plankPage, 3);
    EXPECT_TRUE(LogHas("Woxbuilder exception std::runtime_error: FailingPage::LoadSettings: TBCJ damaged"));
    // The failure goes to the log alone; no message box interrupts the user.
    EXPECT_TRUE(BoxTexts().empty());
    palette->SendCloseRequest();
}

TEST_F(Palettes, RunningInputIsCancelledInsteadOfSwitching)
{
    ASSERT_TRUE(PaletteToggle(1, true));
    Plank()->SwitchPage(4);
    CWoxToolChild* page = Plank()->CurrentPage();
    int32_t cancels = hostapp::InputCancels();
    // Stands in for a pick in progress. The switch then asks the host for one cancel and returns;
    // the user has to ask for the page again once the pick has ended.
    SetInputInProgress(true);
    Plank()->SwitchPage(6);
    EXPECT_EQ(hostapp::InputCancels(), cancels + 1);
    // The pointer is compared, not the resource, so that a page rebuilt as the same kind would be
    // noticed too.
    EXPECT_EQ(Plank()->CurrentPage(), page);
    EXPECT_EQ(WoxSettings().Prefs().plankPage, 4);
    SetInputInProgress(false);
    Plank()->SwitchPage(6);
    EXPECT_EQ(PageRes(Plank()), 31203);
}

// --- the main palette

TEST_F(Palettes, MainPalettePages)
{
    // Only 1 and 2 are pages of this palette. The values 0, 3 and -5 fall back to the launcher.
    const std::pair<int32_t, short> cases[] = {{2, 31237}, {1, 31236}, {0, 31236}, {3, 31236}, {-5, 31236}};
    for (const auto& [stored, res] : cases) {
        SCOPED_TRACE(stored);
        WoxSettings().Prefs().mainPage = stored;
        ASSERT_TRUE(PaletteToggle(0, true));
        EXPECT_EQ(PageRes(Main()), res);
        // The fallback is written back as well: a stored 3 reads 1 once the palette is open.
        EXPECT_EQ(WoxSettings().Prefs().mainPage, res == 31237 ? 2 : 1);
        // Five icons but two pages: the last three start actions and are never shown as set.
        std::vector<bool> icons = {res == 31236, res == 31237, false, false, false};
        EXPECT_EQ(IconStates(kMainRes, 5), icons);
        EXPECT_EQ(Panel(kMainRes).GetClientHeight(), 47 + Main()->CurrentPage()->GetHeight());
        // Closes the palette, so that the next row opens a new one that reads its own stored page.
        // The result is false because the palette is now closed.
        EXPECT_FALSE(PaletteToggle(0, true));
    }
}

TEST_F(Palettes, ActionIconsNeverStaySet)
{
    ASSERT_TRUE(PaletteToggle(0, true));
    // One answer for each icon, in the order pressed: 3 opens a dialog, 4 and 5 each show a
    // message box. No help file is written in this test, which is why icon 5 brings up the box
    // with its path.
    hostdg::QueueDialogAnswer([](DG::ModalDialog&) { return false; }, "settings", "31212");
    hostapp::QueueMessageBoxAnswer(IDOK, "Please switch to 3D window before Glowcaster export.", "renderer");
    hostapp::QueueMessageBoxAnswer(IDOK, HelpFileWin(), "no help file");
    for (short icon : {3, 4, 5}) {
        SCOPED_TRACE(icon);
        EXPECT_EQ(hostdg::PressItem(Panel(kMainRes), icon), "");
        EXPECT_EQ(IconStates(kMainRes, 5), (std::vector<bool>{true, false, false, false, false}));
        EXPECT_EQ(PageRes(Main()), 31236);
    }
    // The one opening comes from icon 5, so icons 3 and 4 must start no outside program.
    ASSERT_EQ(hostapp::ShellOpenings().size(), 1u);
    EXPECT_EQ(hostapp::ShellOpenings()[0].file, HelpFileWin()) << "icon 5: the help file at its start";
    EXPECT_EQ(hostapp::ShellOpenings()[0].parameters, "");
}

struct LauncherCase {
    const char* name;
    short item;
    // Whether Ctrl is held while the button is pressed.
    bool ctrl;
    const char* message;  // "" none
    bool plankOpens;
    bool machiningOpens;
    bool elemOpens;
};

TEST_F(Palettes, LauncherOpensPalettesOrSaysWhyNot)
{
    const LauncherCase cases[] = {
        {"planks", CWoxMainTools::kPlanks, false, "", true, false, false},
        {"Ctrl: machining", CWoxMainTools::kPlanks, true, "", false, true, false},
        {"elements", CWoxMainTools::kElements, false, "", false, false, true},
        {"trusses", CWoxMainTools::kTrusses, false, "ToggleTrussPalette: the truss palette", false, false, false},
        {"covers", CWoxMainTools::kCovers, false, "ToggleCoverPalette: the covering-boards palette", false, false,
         false},
        {"foundation", CWoxMainTools::kFoundation, false, "ToggleFoundationPalette: the foundation palette", false,
         false, false},
    };
    // Page 5 is stored beforehand, so that the plank palette opening with resource 31202 proves it
    // took its page from the preferences and not the first one.
    WoxSettings().Prefs().plankPage = 5;
    ASSERT_TRUE(PaletteToggle(0, true));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows with a message are the palettes whose opening throws. The exception must reach the
        // user as a box and leave the launcher usable for the next row.
        if (*c.message != '\0')
            hostapp::QueueMessageBoxAnswer(IDOK, std::string("Woxbuilder exception std::runtime_error: ") + c.message,
                                           c.name);
        Ctrl(c.ctrl);
        EXPECT_EQ(hostdg::PressItem(Panel(kLauncherRes), c.item), "");
        Ctrl(false);
        // All three palettes are checked in every row, so a button that also opens a wrong one
        // fails. Each row closes what it opened, and the next starts with the main palette alone.
        EXPECT_EQ(Plank() != nullptr, c.plankOpens);
        if (c.plankOpens) {
            EXPECT_EQ(PageRes(Plank()), 31202) << "on its stored page";
            EXPECT_EQ(hostdg::PressItem(Panel(kLauncherRes), c.item), "");
            EXPECT_EQ(Plank(), nullptr) << "the same button closes it";
        }
        EXPECT_EQ(GetElemPalette() != nullptr, c.elemOpens);
        if (c.elemOpens) {
            EXPECT_EQ(Title(31215), "Wox elements, Alt+Shift+F1 Help");
            EXPECT_EQ(hostdg::PressItem(Panel(kLauncherRes), c.item), "");
            EXPECT_EQ(GetElemPalette(), nullptr) << "the same button closes it";
        }
        EXPECT_EQ(GetMcToolPalette() != nullptr, c.machiningOpens);
        if (c.machiningOpens) {
            EXPECT_NE(hostdg::FindOpenPanel(kMachiningRes), nullptr);
            EXPECT_EQ(Title(kMachiningRes), "Wox machinings, Alt+Shift+F1 Help");
            // Ctrl is needed for closing too: without it the same button means the plank palette
            // and would open that one.
            Ctrl(true);
            EXPECT_EQ(hostdg::PressItem(Panel(kLauncherRes), c.item), "");
            Ctrl(false);
            EXPECT_EQ(GetMcToolPalette(), nullptr) << "the same Ctrl-click closes it";
        }
    }
}

// --- the manager

TEST_F(Palettes, ToggleOpensClosesAndDisposes)
{
    // With false the call only asks, and true means that a toggle would open the palette. With
    // true it acts and returns whether the palette is now open. Hence true, true, false in these
    // three lines.
    EXPECT_TRUE(PaletteToggle(0, false));
    EXPECT_TRUE(PaletteToggle(0, true));
    EXPECT_FALSE(PaletteToggle(0, false));
    CWoxToolPaletteMain* first = Main();
    EXPECT_TRUE(first->IsOpen() && first->IsVisible());
    // Page 1 is stored first, so the 31237 expected at the end can only come from the
    // SwitchPage(2) that follows.
    WoxSettings().Prefs().mainPage = 1;
    first->SwitchPage(2);
    {
        // While this scope lives, the code runs as if inside a user's click. The closed palette
        // leaves the manager at once but is only queued for deletion, and the end of the scope
        // deletes it: one pending inside, none after. `first` is not to be used from the close on.
        hostdg::EventScope userClick;
        EXPECT_FALSE(PaletteToggle(0, true));
        EXPECT_EQ(Main(), nullptr);
        EXPECT_EQ(Disposed(), 1u) << "deleted later, never inside its own callback";
    }
    EXPECT_EQ(Disposed(), 0u);
    EXPECT_TRUE(PaletteToggle(0, true));
    EXPECT_EQ(PageRes(Main()), 31237) << "a new instance opens on the page used last";
    // Kinds outside the known range give false whether asked or acted on, so here false does not
    // mean that a palette is open.
    EXPECT_FALSE(PaletteToggle(7, true));
    EXPECT_FALSE(PaletteToggle(-1, false));
}

TEST_F(Palettes, CloseBoxAndCloseAll)
{
    ASSERT_TRUE(PaletteToggle(0, true));
    ASSERT_TRUE(PaletteToggle(1, true));
    bool closed = false;
    EXPECT_EQ(hostdg::RequestClose(Panel(kPlankRes), closed), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(Plank(), nullptr);
    EXPECT_EQ(Disposed(), 0u) << "deleted when the user's click was done";
    ASSERT_TRUE(PaletteToggle(1, true));
    // This call is made outside any simulated click, so nothing empties the queue behind it: both
    // palettes stay pending until DeleteCollected.
    CloseAllPalettes();
    EXPECT_EQ(Main(), nullptr);
    EXPECT_EQ(Plank(), nullptr);
    EXPECT_EQ(Disposed(), 2u);
    hostdg::DeleteCollected();
    EXPECT_TRUE(hostdg::OpenPanels().empty());
}

TEST_F(Palettes, RefreshRebuildsThePages)
{
    ASSERT_TRUE(PaletteToggle(0, true));
    ASSERT_TRUE(PaletteToggle(1, true));
    // Changing the preference switches nothing by itself. The refresh builds the page anew from
    // the stored number, here page 7.
    WoxSettings().Prefs().plankPage = 7;
    RefreshAllPalettes();
    EXPECT_EQ(PageRes(Plank()), 31205);
    EXPECT_EQ(PageRes(Main()), 31236);
}

TEST_F(Palettes, CtrlTurnsThePlankKindIntoTheMachiningPalette)
{
    ASSERT_TRUE(PaletteToggle(1, true));
    Ctrl(true);
    // With Ctrl held, kind 1 is answered for the machining palette, while PaletteToggleKind
    // ignores the key. So the same question gives true here and false on the next line, where the
    // open plank palette is meant.
    EXPECT_TRUE(PaletteToggle(1, false)) << "asks for the machining palette, which is closed";
    EXPECT_FALSE(PaletteToggleKind(1, false));
    EXPECT_TRUE(PaletteToggle(1, true)) << "opens the machining palette";
    EXPECT_FALSE(PaletteToggle(1, false)) << "which is open now";
    Ctrl(false);
    EXPECT_NE(Plank(), nullptr) << "the plank palette is untouched";
    // Kind 6 is the machining palette addressed directly; false means that it is already open.
    EXPECT_TRUE(PaletteToggleKind(6, false) == false && GetMcToolPalette() != nullptr);
}

TEST_F(Palettes, HelpKeyOnThePalettes)
{
    // The file has to exist and its type needs a program. With Acrobat registered, the help opens
    // through that program with a named destination, not by the bare file name.
    woxtest::WriteRealFile(HelpFileReal(), "%PDF");
    hostapp::SetFileProgram(".pdf", "C:\\Program Files\\Acrobat\\AcroRd32.exe");
    ASSERT_TRUE(PaletteToggle(0, true));
    ASSERT_TRUE(PaletteToggle(1, true));
    bool processed = false;
    EXPECT_EQ(hostdg::PressHotKey(Panel(kMainRes), "Alt+Shift+F1", processed), "");
    EXPECT_TRUE(hostapp::ShellOpenings().empty()) << "no idle event yet";
    // One idle event allows one help opening. Of the two presses that follow, only the first has
    // an effect, so a key that repeats does not open the file twice.
    hostdg::SendIdle();
    EXPECT_EQ(hostdg::PressHotKey(Panel(kMainRes), "Alt+Shift+F1", processed), "");
    EXPECT_EQ(hostdg::PressHotKey(Panel(kMainRes), "Alt+Shift+F1", processed), "");
    ASSERT_EQ(hostapp::ShellOpenings().size(), 1u);
    EXPECT_EQ(hostapp::ShellOpenings()[0].file, "c:\\program files\\acrobat\\acrord32.exe");
    EXPECT_EQ(hostapp::ShellOpenings()[0].parameters, "/A nameddest=qptoc /n \"" + HelpFileWin() + "\"");
    // Needed before each further opening, as the last one used up the earlier idle event.
    hostdg::SendIdle();
    EXPECT_EQ(hostdg::PressHotKey(Panel(kPlankRes), "Alt+Shift+F1", processed), "");
    EXPECT_TRUE(processed);
    ASSERT_EQ(hostapp::ShellOpenings().size(), 2u) << "the add and edit page opens its help";
    EXPECT_EQ(hostapp::ShellOpenings()[1].parameters, "/A nameddest=qppalplankedit /n \"" + HelpFileWin() + "\"");
    // The destination belongs to the page shown, not to the palette: the same key now leads to
    // qppalplankcut instead of qppalplankedit.
    Plank()->SwitchPage(3);
    hostdg::SendIdle();
    EXPECT_EQ(hostdg::PressHotKey(Panel(kPlankRes), "Alt+Shift+F1", processed), "");
    EXPECT_TRUE(processed);
    ASSERT_EQ(hostapp::ShellOpenings().size(), 3u) << "the cut page opens its help";
    EXPECT_EQ(hostapp::ShellOpenings()[2].parameters, "/A nameddest=qppalplankcut /n \"" + HelpFileWin() + "\"");
}

// --- recording and reopening the open palettes

TEST_F(Palettes, RecordAndRestoreEachKindAsItself)
{
    CWoxPrefsRecord& prefs = WoxSettings().Prefs();
    prefs.trussPaletteOpen = 1;  // recorded when that palette existed
    ASSERT_TRUE(PaletteToggle(0, true));
    ASSERT_TRUE(PaletteToggle(1, true));
    // Opened by its kind, so the plank and the machining palette are both open and their flags can
    // be told apart.
    ASSERT_TRUE(PaletteToggleKind(6, true));
    Plank()->SwitchPage(6);

    // Through PaletteToggle a held Ctrl would turn kind 1 into the machining palette. Storing and
    // restoring must therefore go by the kind itself, or the plank flag would describe the wrong
    // palette.
    Ctrl(true);  // held when the host quits
    WoxSettings().StorePaletteFlags();
    EXPECT_EQ(prefs.mainPaletteOpen, 1);
    EXPECT_EQ(prefs.plankPaletteOpen, 1) << "the plank palette, not the machining palette";
    EXPECT_EQ(prefs.trussPaletteOpen, 1) << "a kind not built keeps its flag";
    EXPECT_EQ(prefs.mcPaletteOpen, 1);
    EXPECT_EQ(prefs.coverPaletteOpen, 0);
    const DataBlockHeader* header = nullptr;
    const char* stored = WoxSettings().ReadPref(kPrefsTag, &header, 1);
    ASSERT_NE(stored, nullptr);
    // The stored block must equal the record in memory byte for byte, so the call has to write the
    // preferences after it has updated all the flags.
    EXPECT_EQ(std::memcmp(stored, &prefs, sizeof prefs), 0);

    // Closing must leave the recorded flags alone, as RestorePalettes reads them next. The closed
    // instances are deleted first, so that what is found afterwards was newly opened.
    CloseAllPalettes();
    hostdg::DeleteCollected();
    WoxSettings().RestorePalettes();  // Ctrl still held
    Ctrl(false);
    ASSERT_NE(Main(), nullptr);
    ASSERT_NE(Plank(), nullptr);
    EXPECT_NE(GetMcToolPalette(), nullptr) << "the machining palette reopens as itself";
    EXPECT_EQ(PageRes(Plank()), 31203) << "on its last page";
    // The truss flag is still 1, so restoring tries that palette and fails. The failure is logged
    // without a box and does not keep the machining palette from opening.
    EXPECT_TRUE(LogHas("ToggleTrussPalette: the truss palette is not available yet"));
    EXPECT_FALSE(LogHas("ToggleMcToolPalette"));

    CWoxToolPaletteBase* main = Main();
    WoxSettings().RestorePalettes();
    // The same pointer, with nothing pending deletion, shows that the palette was left alone and
    // not closed and opened again.
    EXPECT_EQ(Main(), main) << "open palettes are not opened again";
    EXPECT_EQ(Disposed(), 0u);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Palettes, ClosedByHandIsRecordedClosed)
{
    // A flag left from an earlier session. The plank palette is never opened here, so storing must
    // clear it; unlike the truss flag above, it belongs to a kind that can be built.
    WoxSettings().Prefs().plankPaletteOpen = 1;
    ASSERT_TRUE(PaletteToggle(0, true));
    WoxSettings().StorePaletteFlags();
    EXPECT_EQ(WoxSettings().Prefs().mainPaletteOpen, 1);
    EXPECT_EQ(WoxSettings().Prefs().plankPaletteOpen, 0);
}

// An add started while another interactive pick of the add-on runs returns at once: no
// point is asked for and the pick keeps its flag.
TEST_F(Palettes, AddWaitsForAPickRunning)
{
    ASSERT_TRUE(PaletteToggle(1, true));
    Plank()->SwitchPage(1);
    ASSERT_EQ(PageRes(Plank()), 31209);
    SetInputInProgress(true);
    EXPECT_EQ(hostdg::PressItem(*Plank()->CurrentPage(), 1), "");
    // The add must not clear a flag that it did not set, or the pick still running would lose its
    // protection against a second input.
    EXPECT_TRUE(InputInProgress());
    SetInputInProgress(false);
    EXPECT_TRUE(hostapp::ShownInputs().empty());
}

// Without a material for the plank type the page's update stops before the drawing plane's
// items: Reset stays as it was and the level reference shows.
TEST_F(Palettes, NoMaterialLeavesThePlaneItems)
{
    // The settings load without error but hold no materials, so the page has no plank material to
    // work with.
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", "<woxbuilder><materials/><settings/></woxbuilder>");
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    ASSERT_TRUE(PaletteToggle(1, true));
    Plank()->SwitchPage(1);
    auto* page = dynamic_cast<CWoxAddEditTool*>(Plank()->CurrentPage());
    ASSERT_NE(page, nullptr);
    // Reads the enabled state of Reset, the visibility of the level reference and the text of the
    // label as one tuple, so a change in any of them shows in a single comparison.
    auto states = [&] {
        hostdg::ItemInfo reset, levelRef, label;
        hostdg::GetItemInfo(*page, 39, reset);
        hostdg::GetItemInfo(*page, 17, levelRef);
        hostdg::GetItemInfo(*page, 16, label);
        return std::make_tuple(reset.enabled, levelRef.visible, label.text);
    };
    // Taken before the plane is set, since both SetWorkPlane and the explicit update may touch the
    // page.
    const auto before = states();
    const double plane[4] = {0, 0, 1, -1};
    WoxSettings().SetWorkPlane(plane);
    page->UpdateItems(true);
    EXPECT_EQ(states(), before);
    WoxSettings().SetWorkPlane(nullptr);
}

// The presets and the machining tools menu take in a changed settings file first, as every
// popup of the page does: the plank type popup then lists the new material.
TEST_F(Palettes, PresetAndToolMenusReloadTheSettingsFirst)
{
    const std::string file = dataDir_ + "/WoxbuilderBlocks.xml";
    woxtest::WriteRealFile(file, "<woxbuilder><materials><material id='A' shape='plane' thickness='0.05' height='0.1'/>"
                                 "</materials><settings/></woxbuilder>");
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    ASSERT_TRUE(PaletteToggle(1, true));
    Plank()->SwitchPage(1);
    // Taken once for both menus, so the reload has to refill the items of this page and may not
    // replace the page itself.
    DG::Panel& page = *Plank()->CurrentPage();
    int generation = 0;
    for (short menu : {45, 41}) {
        SCOPED_TRACE(menu);
        // Each pass has its own name, NEW1 and then NEW2, and the file is written anew without the
        // earlier one. A list left over from the first menu can therefore not satisfy the check of
        // the second.
        const std::string id = "NEW" + std::to_string(++generation);
        woxtest::WriteRealFile(file, "<woxbuilder><materials><material id='A' shape='plane' thickness='0.05' height='0.1'/>"
                                     "<material id='" + id + "' shape='plane' thickness='0.04' height='0.1'/>"
                                     "</materials><settings/></woxbuilder>");
        // The clock moves on after the file is rewritten and before the menu is used, so nothing
        // is claimed here about a change made a moment ago.
        HostUi::Get().AdvanceClock(5000);
        EXPECT_EQ(hostdg::SetItemValue(page, menu, menu == 45 ? 2 : 1), "");
        EXPECT_NE(hostdg::PanelText(page).find(id), std::string::npos) << "the plank types reloaded";
    }
}

}  // namespace
