/*
 * Shows five icons of two sorts above one page: the first two switch between the launcher and the
 * selection page, the other three start an action and spring back. Events pass from
 * CheckItemChanged through OnIconCheck, either to SwitchPage or to the action. SwitchPage follows
 * the base's order of removing, creating, loading and fitting, and stores the page number that
 * RecreatePage later uses. Closing runs through the base, which calls Detach to remove the page
 * and release the icons.
 */
#include "ui/base/ToolPaletteMain.h"

#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "ui/PaletteManager.h"
#include "ui/base/MainSelect.h"
#include "ui/base/MainTools.h"
#include "ui/base/PrefsDlg.h"
#include "ui/base/RendererExport.h"

namespace {

// Clears an icon that starts an action when the action ends, also through an exception:
// such an icon never stays set.
class IconReset {
public:
    explicit IconReset(DG::CheckItem& icon) : icon_(icon) {}
    ~IconReset() { icon_.SetState(false); }
    IconReset(const IconReset&) = delete;
    IconReset& operator=(const IconReset&) = delete;

private:
    DG::CheckItem& icon_;
};

}  // namespace

CWoxToolPaletteMain::CWoxToolPaletteMain()
    : CWoxToolPaletteBase(LanguageResId(kResNumber), WoxEnvOwn().ConfigRecord().mainPaletteGuid),
      icons_{{*this, kLauncher}, {*this, kSelection}, {*this, kSettings}, {*this, kRenderer}, {*this, kHelp}},
      tabs_(*this, kTabs)
{
    for (DG::IconPushCheck& icon : icons_)
        icon.Attach(*this);
    // Item ids start at 1, hence the subtraction for the array index.
    icons_[kRenderer - 1].SetTooltip(GS::UniString::FromCP1252(
        "Glowcaster export\r\nPress Ctrl/Command to redefine path to the executable\r\n"
        "Press Shift to just save the dae-file without launching Glowcaster."));
    // A provisional size; FitTabsToPage sets the real rectangle once a page exists.
    tabs_.SetSize(100, 100);
    tabs_.Show();
}

CWoxToolPaletteMain::~CWoxToolPaletteMain() = default;

void CWoxToolPaletteMain::SwitchPage(int32_t index)
{
    if (!BeginPageSwitch(tabs_))
        return;
    // The index is corrected before it is used and stored, so a stored 7 opens page 1 and is saved
    // as 1.
    if (index != kSelection)
        index = kLauncher;
    if (index == kSelection)
        SetPage(new CWoxMainSelect(*this, tabs_));
    else
        SetPage(new CWoxMainTools(*this, tabs_));
    // The corrected index is 1 or 2, so this also clears the three action icons.
    for (int32_t i = 0; i < 5; ++i)
        icons_[i].SetState(i + 1 == index);
    ShowNewPage(tabs_);
    FitToPage();
    WoxSettings().Prefs().mainPage = index;
}

void CWoxToolPaletteMain::OnIconCheck(const DG::CheckItemChangeEvent& ev)
{
    // An event without a source gets id 0, which falls to the default case and does nothing.
    short id = ev.GetSource() != nullptr ? ev.GetSource()->GetId() : 0;
    switch (id) {
    case kLauncher:
    case kSelection:
        // The ids of the first two icons are also their page numbers, 1 and 2.
        SwitchPage(id);
        break;
    case kSettings: {
        IconReset reset(icons_[kSettings - 1]);
        CWoxPrefsDlg::Run();
        break;
    }
    case kRenderer: {
        IconReset reset(icons_[kRenderer - 1]);
        ExportToRenderer();
        break;
    }
    case kHelp: {
        IconReset reset(icons_[kHelp - 1]);
        WoxSettings().OpenHelp(nullptr);
        break;
    }
    default:
        break;
    }
}

void CWoxToolPaletteMain::RecreatePage(const void*) { SwitchPage(WoxSettings().Prefs().mainPage); }

void CWoxToolPaletteMain::Detach()
{
    CWoxToolPaletteBase::Detach();
    RemovePage();
    for (DG::IconPushCheck& icon : icons_)
        icon.Detach(*this);
}

void CWoxToolPaletteMain::RemovePage() { RemovePageFrom(tabs_); }

void CWoxToolPaletteMain::FitToPage() { FitTabsToPage(tabs_, kIconRowsHeight); }

void CWoxToolPaletteMain::PanelOpened(const DG::PanelOpenEvent& ev)
{
    CWoxToolPaletteBase::PanelOpened(ev);
    SetClientHeight(kIconRowsHeight);
}

void CWoxToolPaletteMain::PanelClosed(const DG::PanelCloseEvent& ev)
{
    // Done before the base call, which asks for disposal and detaches page and icons.
    ForgetPalette(0, this);
    CWoxToolPaletteBase::PanelClosed(ev);
}

void CWoxToolPaletteMain::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    ReportCallbackErrors([&] { OnIconCheck(ev); });
}
