/*
 * Shows ten icons above a tab control that holds one page at a time. Icon clicks, rebuilds and
 * postponed page 9 requests all end in SwitchPage, which lets the base drop the old page, creates
 * the new one, then brings icons, tab item, height and the stored page number in line with it. The
 * idle handler is the place where a postponed request is carried out. On closing, the base calls
 * Detach, which removes the page before the icons let go of their observer.
 */
#include "ui/base/ToolPalette.h"

#include "drawings/pages/DrawingPages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "ui/PaletteManager.h"
#include "ui/base/ToolChild.h"
#include "ui/plank/PlankPages.h"

CWoxToolPalette::CWoxToolPalette()
    : CWoxToolPaletteBase(LanguageResId(kResNumber), WoxEnvOwn().ConfigRecord().plankPaletteGuid),
      icons_{{*this, 1}, {*this, 2}, {*this, 3}, {*this, 4}, {*this, 5},
             {*this, 6}, {*this, 7}, {*this, 8}, {*this, 9}, {*this, 10}},
      tabs_(*this, kTabs)
{
    for (DG::IconPushCheck& icon : icons_)
        icon.Attach(*this);
    tabs_.Show();
}

CWoxToolPalette::~CWoxToolPalette() = default;

CWoxToolChild* CWoxToolPalette::CreatePage(int32_t index)
{
    switch (index) {
    case 2:
        return new CWoxConvertTool(*this, tabs_);
    case 3:
        return new CWoxCutTool(*this, tabs_);
    case 4:
        return new CWoxJoinEndTool(*this, tabs_);
    case 5:
        return new CWoxJoinSideTool(*this, tabs_);
    case 6:
        return new CWoxJoinToSideTool(*this, tabs_);
    case 7:
        return new CWoxJoinBalkTool(*this, tabs_);
    case 8:
        return new CWoxGroTool(*this, tabs_);
    case kDimPages:
        if (WoxSettings().Prefs().plankPage9Variant == 1)
            return new CWoxDimTool(*this, tabs_);
        return new CWoxProjTool(*this, tabs_);
    case 10:
        return new CWoxListingTool(*this, tabs_);
    default:
        return new CWoxAddEditTool(*this, tabs_);
    }
}

void CWoxToolPalette::SwitchPage(int32_t index)
{
    // On false a running pick has just been cancelled; the current page and the stored page number
    // stay as they were.
    if (!BeginPageSwitch(tabs_))
        return;
    if (index < 1 || index > kPageCount)
        index = 1;
    SetPage(CreatePage(index));
    // Ids count from 1 and the array from 0: page 3 sets icons_[2] and clears the other nine.
    for (int32_t i = 0; i < kPageCount; ++i)
        icons_[i].SetState(i + 1 == index);
    ShowNewPage(tabs_);
    FitToPage();
    WoxSettings().Prefs().plankPage = index;
}

void CWoxToolPalette::OnIconCheck(const DG::CheckItemChangeEvent& ev)
{
    short id = ev.GetSource() != nullptr ? ev.GetSource()->GetId() : 0;
    if (id >= 1 && id <= kPageCount)
        SwitchPage(id);
}

void CWoxToolPalette::RecreatePage(const void*) { SwitchPage(WoxSettings().Prefs().plankPage); }

// Stored plus one so that variant 0 differs from no request: variant 0 is kept as 1, variant 1 as
// 2.
void CWoxToolPalette::RequestDimPage(int32_t variant) { pendingDimRequest_ = variant + 1; }

void CWoxToolPalette::Detach()
{
    CWoxToolPaletteBase::Detach();
    RemovePage();
    for (DG::IconPushCheck& icon : icons_)
        icon.Detach(*this);
}

void CWoxToolPalette::RemovePage() { RemovePageFrom(tabs_); }

void CWoxToolPalette::FitToPage() { FitTabsToPage(tabs_, kIconRowsHeight); }

void CWoxToolPalette::PanelIdle(const DG::PanelIdleEvent& ev)
{
    auto pageIdle = [&] {
        if (CWoxToolChild* page = CurrentPage())
            LogCallbackErrors([&] { page->OnIdle(ev); });
    };
    pageIdle();
    if (pendingDimRequest_ != 0) {
        WoxSettings().Prefs().plankPage9Variant = pendingDimRequest_ - 1;
        // Cleared before the switch, so that a page that fails to build is not tried again at
        // every idle event.
        pendingDimRequest_ = 0;
        LogCallbackErrors([&] { SwitchPage(kDimPages); });
    }
    SetHelpAllowed(true);
    // CurrentPage is read again here, so after a switch this second call reaches the new page.
    pageIdle();
}

void CWoxToolPalette::PanelOpened(const DG::PanelOpenEvent& ev)
{
    CWoxToolPaletteBase::PanelOpened(ev);
    SetClientHeight(kIconRowsHeight);
}

void CWoxToolPalette::PanelClosed(const DG::PanelCloseEvent& ev)
{
    ForgetPalette(1, this);
    CWoxToolPaletteBase::PanelClosed(ev);
}

void CWoxToolPalette::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    ReportCallbackErrors([&] { OnIconCheck(ev); });
}
