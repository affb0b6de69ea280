/*
 * Runs the shared life of a tool palette: opening, title, page change, idle events and closing. A
 * derived palette's switch calls BeginPageSwitch, SetPage, ShowNewPage and then FitTabsToPage, in
 * that order, since the tab item must exist before the page is shown and the page before its
 * height is read. The palette owns its page and deletes it in RemovePageFrom or in the destructor.
 * A single input flag, common to the palettes, turns a page switch into a cancelled pick.
 */
#include "ui/base/ToolPaletteBase.h"

#include <cmath>
#include <cstdio>

#include "ApiInput.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "ui/base/ToolChild.h"

namespace {

bool g_inputInProgress = false;

}  // namespace

bool InputInProgress() { return g_inputInProgress; }
void SetInputInProgress(bool running) { g_inputInProgress = running; }

CWoxToolPaletteBase::CWoxToolPaletteBase(short resId, const API_Guid& guid) : DG::Palette(0, resId, 0, guid)
{
    DG::Palette::Attach(static_cast<DG::PanelObserver&>(*this));
    SetGarbageCollector(&GS::GetDefaultGarbageCollector());
    EnableIdleEvent(false);
}

CWoxToolPaletteBase::~CWoxToolPaletteBase() { delete page_; }

void CWoxToolPaletteBase::BeginEvents()
{
    if (eventsBegun_)
        return;
    // Set before event processing begins, so that a call arriving from within it returns at the
    // test above.
    eventsBegun_ = true;
    BeginEventProcessing();
    EnableHotKeys();
}

void CWoxToolPaletteBase::UpdateTitle()
{
    CWoxSettings& settings = WoxSettings();
    char hint[64];
    settings.GetHelpKeyText(hint, sizeof hint);
    // Title and hint together are cut to 127 characters here, before any prefix is added.
    char withHint[128];
    std::snprintf(withHint, sizeof withHint, "%s%s", storedTitle_.c_str(), hint);
    char title[256];
    // The switched-off automation takes precedence over the plane prefix. A third plane component
    // of 0.0005 is below the 0.001 limit and counts as vertical.
    if (settings.Prefs().autoUpdateOff != 0)
        std::snprintf(title, sizeof title, "%s - %s", settings.GetResStdString(86).c_str(), withHint);
    else if (settings.WorkPlaneOn() && std::fabs(settings.WorkPlane()[2]) >= 0.001)
        std::snprintf(title, sizeof title, "%s - %s", settings.GetResStdString(88).c_str(), withHint);
    else
        std::snprintf(title, sizeof title, "%s", withHint);
    SetTitle(GS::UniString::FromCP1252(title));
}

void CWoxToolPaletteBase::Refresh(const void* context)
{
    UpdateTitle();
    RecreatePage(context);
}

void CWoxToolPaletteBase::Detach() { DG::Palette::Detach(static_cast<DG::PanelObserver&>(*this)); }

void CWoxToolPaletteBase::PanelOpened(const DG::PanelOpenEvent&)
{
    ReportCallbackErrors([&] {
        // The bare title is kept because UpdateTitle builds from it each time; reading the panel's
        // title again would pile up prefixes and hints.
        storedTitle_ = GetTitle().ToCP1252().substr(0, 255);
        UpdateTitle();
    });
}

// The palette is closing: it asks to be disposed of (the host deletes it later, never
// inside this callback) and lets go of its page and items.
void CWoxToolPaletteBase::PanelClosed(const DG::PanelCloseEvent&)
{
    Dispose();
    ReportCallbackErrors([&] { Detach(); });
}

// The palette closes itself, so that every way of closing it (toggle, closing all, the
// close box) runs the same steps; the host is told not to close it again.
void CWoxToolPaletteBase::PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted)
{
    EndEventProcessing();
    if (accepted != nullptr)
        *accepted = false;
}

void CWoxToolPaletteBase::PanelIdle(const DG::PanelIdleEvent& ev)
{
    SetHelpAllowed(true);
    if (page_ != nullptr)
        LogCallbackErrors([&] { page_->OnIdle(ev); });
}

void CWoxToolPaletteBase::PanelResized(const DG::PanelResizeEvent&) {}

bool CWoxToolPaletteBase::BeginPageSwitch(DG::TabControl& tabs)
{
    if (InputInProgress()) {
        ACAPI_Interface(APIIo_CancelInputID, nullptr, nullptr, nullptr);
        return false;
    }
    RemovePageFrom(tabs);
    // RemovePageFrom took one item away, so the count returns to its former value; from an empty
    // control it goes from 0 to 1.
    tabs.SetTabItemCount(short(tabs.GetTabItemCount() + 1));
    return true;
}

void CWoxToolPaletteBase::ShowNewPage(DG::TabControl& tabs)
{
    if (page_ != nullptr) {
        try {
            page_->LoadSettings();
        } catch (const std::exception& e) {
            WoxSettings().LogException(e);
        }
    }
    tabs.SelectItem(1);
}

void CWoxToolPaletteBase::RemovePageFrom(DG::TabControl& tabs)
{
    ACAPI_Interface(APIIo_CancelInputID, nullptr, nullptr, nullptr);
    short count = tabs.GetTabItemCount();
    if (count >= 1)
        tabs.SetTabItemCount(short(count - 1));
    CWoxToolChild* page = page_;
    // The pointer is cleared before the deletion, so that code reached from the page's destructor
    // finds no current page instead of one half destroyed.
    page_ = nullptr;
    delete page;
}

void CWoxToolPaletteBase::FitTabsToPage(DG::TabControl& tabs, int top)
{
    // Without a page the height is 0 and the palette shrinks to its icon rows.
    int height = page_ != nullptr ? page_->GetHeight() : 0;
    tabs.SetRect(DG::Rect(0, top, GetClientWidth(), top + height));
    SetClientHeight(top + height);
}
