/*
 * Keeps at most one open palette behind a file-wide pointer and swaps the tool page shown in its
 * tab control. An icon click, the first opening and a page rebuild all end in SwitchPage, which
 * builds the page for a number, sets the matching icon and stores the number in the preferences,
 * where the next opening finds it. The free functions at the end work through the pointer, which
 * PanelClosed clears.
 */
#include "ui/elements/ElemPalette.h"

#include "elements/ElemDoc.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "ui/base/PendingPage.h"
#include "ui/base/ToolChild.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemBoardTool.h"
#include "ui/elements/ElemCornerTool.h"
#include "ui/elements/ElemSettingTool.h"

namespace {

// Null means closed. The clearing code compares it with its own object first, so another instance
// going away leaves it alone.
CWoxToolPaletteElem* g_elemPalette = nullptr;

// The page resources of pages 2 to 5 (corners, options, projections, boards).
constexpr int32_t kElemPendingPageRes[] = {25, 24, 17, 26};

}  // namespace

CWoxToolPaletteElem::CWoxToolPaletteElem()
    : CWoxToolPaletteBase(LanguageResId(kResNumber), WoxEnvOwn().ConfigRecord().elemPaletteGuid),
      icons_{{*this, 1}, {*this, 2}, {*this, 3}, {*this, 4}, {*this, 5}}
{
    for (DG::IconPushCheck& icon : icons_)
        icon.Attach(*this);
    tabs_ = std::make_unique<DG::TabControl>(*this, DG::Rect(0, 0, 100, 100));
    tabs_->Show();
}

CWoxToolPaletteElem::~CWoxToolPaletteElem()
{
    if (g_elemPalette == this)
        g_elemPalette = nullptr;
}

void CWoxToolPaletteElem::Open()
{
    // A repeated Open finds the events begun and keeps the current page.
    if (!EventsBegun()) {
        BeginEvents();
        SwitchPage(WoxSettings().Prefs().elemPage);
    }
    Show();
}

void CWoxToolPaletteElem::SwitchPage(int32_t n)
{
    // 1. to 3. A refused switch leaves the icons showing the page that stays, not the one
    // clicked.
    if (!BeginPageSwitch(*tabs_)) {
        // The preference is written only at the end of a completed switch, so here it still names
        // the page that stays.
        const int32_t shown = WoxSettings().Prefs().elemPage;
        for (int32_t k = 0; k < kPageCount; ++k)
            icons_[k].SetState(k + 1 == shown);
        return;
    }
    // 4.
    if (n < 2 || n > kPageCount)
        n = 1;
    // Only page 4 reaches the last branch, where index 4 - 2 picks resource 17.
    if (n == 1)
        SetPage(new CWoxElemAddEditTool(*this, *tabs_));
    else if (n == 2)
        SetPage(new CWoxElemCornerTool(*this, *tabs_));
    else if (n == 3)
        SetPage(new CWoxElemSettingTool(*this, *tabs_));
    else if (n == 5)
        SetPage(new CWoxElemBoardTool(*this, *tabs_));
    else
        SetPage(new CWoxPendingPage(*this, *tabs_, kElemPendingPageRes[n - 2]));
    // 5.
    for (int32_t k = 0; k < kPageCount; ++k)
        icons_[k].SetState(k + 1 == n);
    // 6. and 7.
    ShowNewPage(*tabs_);
    FitToPage();
    // Stores the corrected number: a request for page 9 has become 1 by now.
    WoxSettings().Prefs().elemPage = n;
}

void CWoxToolPaletteElem::RecreatePage(const void*) { SwitchPage(WoxSettings().Prefs().elemPage); }

void CWoxToolPaletteElem::DeletePage() { RemovePageFrom(*tabs_); }

void CWoxToolPaletteElem::FitToPage() { FitTabsToPage(*tabs_, kIconRowHeight); }

void CWoxToolPaletteElem::Detach()
{
    CWoxToolPaletteBase::Detach();
    DeletePage();
    for (DG::IconPushCheck& icon : icons_)
        icon.Detach(*this);
}

void CWoxToolPaletteElem::PanelOpened(const DG::PanelOpenEvent& ev)
{
    CWoxToolPaletteBase::PanelOpened(ev);
    SetClientHeight(kIconRowHeight);
    ReportCallbackErrors([&] {
        CWoxElemDoc& doc = GetElemDoc();
        doc.Reset();
        doc.LoadElemTypes(false);
    });
}

void CWoxToolPaletteElem::PanelClosed(const DG::PanelCloseEvent& ev)
{
    // Cleared before the base class handles the closing, so a hook called from there already finds
    // no palette.
    if (g_elemPalette == this)
        g_elemPalette = nullptr;
    CWoxToolPaletteBase::PanelClosed(ev);
}

void CWoxToolPaletteElem::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        // A source that is none of the icons leaves k at 0 and so opens page 1.
        int32_t k = 0;
        for (int32_t i = 0; i < kPageCount; ++i)
            if (ev.GetSource() == &icons_[i])
                k = i;
        SwitchPage(k + 1);
    });
}

bool ToggleElemPalette(int32_t action)
{
    if (action != 1)
        return g_elemPalette == nullptr;
    if (g_elemPalette != nullptr) {
        // Only asks for the closing; the pointer is cleared in PanelClosed.
        g_elemPalette->SendCloseRequest();
        return false;
    }
    // Set before Open, so code running during the opening can already reach the palette.
    g_elemPalette = new CWoxToolPaletteElem;
    g_elemPalette->Open();
    return true;
}

CWoxToolPaletteBase* GetElemPalette() { return g_elemPalette; }

void CloseElemPalette()
{
    if (g_elemPalette != nullptr)
        g_elemPalette->SendCloseRequest();
}

void UpdateElemPaletteTitle()
{
    if (g_elemPalette != nullptr)
        g_elemPalette->UpdateTitle();
}

void RefreshElemPalette(const void* context)
{
    if (g_elemPalette != nullptr)
        g_elemPalette->Refresh(context);
}
