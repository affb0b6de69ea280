#pragma once
// The log window: a modeless palette whose client area is one rich edit collecting the
// add-on's notices. Closing it by the user ends it; the next log line opens a new, empty one.

#include <functional>
#include <utility>

#include "DG.h"
#include "GSDisposable.h"

namespace vx {

class CAcadLogWnd : public DG::Palette, public DG::PanelObserver, public GS::DisposableObject {
public:
    // The palette's resource (one rich edit of 400 x 400 pixels, the same in every
    // language) and its GUID.
    static constexpr int32_t kResId = 32800;
    static constexpr short kEditItem = 1;
    static const API_Guid kGuid;

    CAcadLogWnd();
    ~CAcadLogWnd() override;

    // The global log window, created (and opened) when there is none.
    static CAcadLogWnd& Get();
    // The global log window, or null.
    static CAcadLogWnd* Current();

    void Append(const GS::UniString& text);
    GS::UniString Text() const;
    void Close();
    // Called once when the window has closed, before it is disposed of.
    void SetCloseCallback(std::function<void()> callback) { closeCallback_ = std::move(callback); }

    void PanelOpened(const DG::PanelOpenEvent&) override;
    void PanelResized(const DG::PanelResizeEvent&) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted) override;
    void PanelClosed(const DG::PanelCloseEvent&) override;

private:
    void FitEdit();

    DG::RichEdit edit_;
    std::function<void()> closeCallback_;
};

}  // namespace vx
