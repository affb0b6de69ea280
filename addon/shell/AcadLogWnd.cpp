/*
 * Keeps one global log palette, created and opened by Get() on demand, and appends text to its
 * rich edit. The constructor registers the dialog resource from code before the palette base is
 * built on it. A user's close request ends event processing, and PanelClosed then runs the
 * callback, forgets the global pointer and disposes of the window.
 */
#include "shell/AcadLogWnd.h"

#include "GSResources.h"

namespace vx {

namespace {

CAcadLogWnd* g_logWnd = nullptr;

void RegisterLogResource()
{
    if (GS::FindDialog(CAcadLogWnd::kResId) != nullptr)
        return;
    GS::DialogResource res;
    res.id = CAcadLogWnd::kResId;
    res.kind = "palette";
    res.title = "Log";
    res.width = 400;
    res.height = 400;
    GS::DialogItemResource edit;
    edit.id = CAcadLogWnd::kEditItem;
    edit.kind = "richedit";
    edit.width = 400;
    edit.height = 400;
    res.items.push_back(edit);
    GS::RegisterDialog(res);
}

// Called from the constructor's initializer list, the one place that comes before the palette base
// asks for its resource.
int32_t RegisteredResId()
{
    RegisterLogResource();
    return CAcadLogWnd::kResId;
}

}  // namespace

const API_Guid CAcadLogWnd::kGuid = {0x5D0C7A21, 0x3B4E, 0x4F6A, 0x9C, 0x11, {0x7E, 0x52, 0xA3, 0x08, 0x4B, 0x6D}};

CAcadLogWnd::CAcadLogWnd() : DG::Palette(0, RegisteredResId(), 0, kGuid), edit_(*this, kEditItem)
{
    Attach(static_cast<DG::PanelObserver&>(*this));
    SetGarbageCollector(&GS::GetDefaultGarbageCollector());
}

CAcadLogWnd::~CAcadLogWnd()
{
    Detach(static_cast<DG::PanelObserver&>(*this));
    if (g_logWnd == this)
        g_logWnd = nullptr;
}

CAcadLogWnd& CAcadLogWnd::Get()
{
    if (g_logWnd == nullptr) {
        g_logWnd = new CAcadLogWnd;
        g_logWnd->BeginEventProcessing();
    }
    return *g_logWnd;
}

CAcadLogWnd* CAcadLogWnd::Current() { return g_logWnd; }

void CAcadLogWnd::Append(const GS::UniString& text)
{
    int end = int(edit_.GetText().GetLength());
    // An empty selection at the end makes the replacement a pure insertion, so nothing the user
    // had selected is lost.
    edit_.SetSelection(end, end);
    edit_.ReplaceSelection(text);
    Show();
}

GS::UniString CAcadLogWnd::Text() const { return edit_.GetText(); }

void CAcadLogWnd::Close()
{
    if (IsOpen())
        EndEventProcessing();
}

void CAcadLogWnd::FitEdit()
{
    edit_.SetRect(DG::Rect(0, 0, GetClientWidth(), GetClientHeight()));
    edit_.Show();
}

void CAcadLogWnd::PanelOpened(const DG::PanelOpenEvent&) { FitEdit(); }

void CAcadLogWnd::PanelResized(const DG::PanelResizeEvent&) { FitEdit(); }

void CAcadLogWnd::PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted)
{
    // The window closes itself, so that it is disposed of like every closing of it.
    EndEventProcessing();
    edit_.SetText(GS::UniString());
    *accepted = false;
}

void CAcadLogWnd::PanelClosed(const DG::PanelCloseEvent&)
{
    if (closeCallback_) {
        // Moved out before the call, so a callback that sets a new one does not overwrite the
        // function being run.
        std::function<void()> callback = std::move(closeCallback_);
        closeCallback_ = nullptr;
        callback();
    }
    // Cleared before disposal, so the next Get() builds a new window; during the callback
    // Current() still gives this one.
    if (g_logWnd == this)
        g_logWnd = nullptr;
    Dispose();
}

}  // namespace vx
