#pragma once
// Panels of the dialog library: modeless palettes, modal dialogs and tab pages, each built
// from a dialog resource of the registry, with their observers and hot keys. There is no
// window system: the scenario (hostdg, DGHost.h) plays the user.

#include <memory>
#include <vector>

#include "ApiTypes.h"
#include "DGTypes.h"
#include "GSEvent.h"
#include "UniString.h"

namespace hostdg {
struct PanelState;
}

namespace DG {

class Item;
class Panel;
class TabControl;

class PanelEvent {
public:
    explicit PanelEvent(Panel* source) : source_(source) {}
    Panel* GetSource() const { return source_; }

private:
    Panel* source_;
};

using PanelOpenEvent = PanelEvent;
using PanelCloseEvent = PanelEvent;
using PanelIdleEvent = PanelEvent;

class PanelCloseRequestEvent : public PanelEvent {
public:
    PanelCloseRequestEvent(Panel* source, bool accepted) : PanelEvent(source), accepted_(accepted) {}
    // True for OK (or a palette's close box), false for Cancel.
    bool IsAccepted() const { return accepted_; }
    bool IsCancelled() const { return !accepted_; }

private:
    bool accepted_;
};

class PanelResizeEvent : public PanelEvent {
public:
    PanelResizeEvent(Panel* source, int dx, int dy) : PanelEvent(source), dx_(dx), dy_(dy) {}
    int GetHorizontalChange() const { return dx_; }
    int GetVerticalChange() const { return dy_; }

private:
    int dx_, dy_;
};

class PanelHotKeyEvent : public PanelEvent {
public:
    PanelHotKeyEvent(Panel* source, short keyId) : PanelEvent(source), keyId_(keyId) {}
    short GetKeyId() const { return keyId_; }

private:
    short keyId_;
};

class PanelObserver : public GS::EventObserver {
public:
    virtual void PanelOpened(const PanelOpenEvent&) {}
    virtual void PanelClosed(const PanelCloseEvent&) {}
    // Leave *accepted true to let the panel close.
    virtual void PanelCloseRequested(const PanelCloseRequestEvent&, bool* /*accepted*/) {}
    virtual void PanelIdle(const PanelIdleEvent&) {}
    virtual void PanelResized(const PanelResizeEvent&) {}
    virtual void PanelHotkeyPressed(const PanelHotKeyEvent&, bool& /*processed*/) {}
};

class Panel : public GS::EventSource {
public:
    ~Panel() override;

    // The panel's id in this process (not its resource id).
    short GetId() const;
    // Resource ids reach 32800 and beyond, so they are never held in a short.
    int32_t GetResourceId() const;

    void Attach(PanelObserver& observer);
    void Detach(PanelObserver& observer);

    void SetTitle(const GS::UniString& title);
    GS::UniString GetTitle() const;

    int GetClientWidth() const;
    int GetClientHeight() const;
    void SetClientSize(int width, int height);
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    int GetWidth() const { return GetClientWidth(); }
    int GetHeight() const { return GetClientHeight(); }

    // The host's id of the registered key, 0 when it cannot be registered.
    short RegisterHotKey(short keyCode, Key::Modifier mod1 = Key::NoModifier, Key::Modifier mod2 = Key::NoModifier,
                         Key::Modifier mod3 = Key::NoModifier);
    void UnregisterHotKey(short keyId);
    void EnableHotKeys();
    void DisableHotKeys();

    // Idle events are never sent while the host application is inactive here, so the flag
    // only mirrors the call.
    void EnableIdleEvent(bool sendForInactiveApp = false);
    void DisableIdleEvent();

    void RedrawItems();
    short GetItemCount() const;
    // The item with that id (owned by the panel), or null.
    Item* GetItem(short itemId) const;
    void ClearFocus();
    short GetFocusedItemId() const;

    const std::shared_ptr<hostdg::PanelState>& State() const { return state_; }

protected:
    enum class Kind { Palette, Modal, TabPage };
    Panel(Kind kind, int32_t resId, const std::shared_ptr<hostdg::PanelState>& parent, short tabControlItem);

private:
    std::shared_ptr<hostdg::PanelState> state_;
};

class Dialog : public Panel {
protected:
    using Panel::Panel;
};

class Palette : public Dialog {
public:
    Palette(GSResModule resModule, int32_t resId, GSResModule iconModule, const API_Guid& guid);
    ~Palette() override;

    // Beginning event processing opens the palette (PanelOpened); ending it closes it
    // (PanelClosed). Showing and hiding only change its visibility.
    void BeginEventProcessing();
    void EndEventProcessing();
    void Show();
    void Hide();
    bool IsVisible() const;
    bool IsOpen() const;
    // What the palette's close box does: PanelCloseRequested, and when every observer
    // accepted, the palette closes.
    void SendCloseRequest();
    API_Guid GetGuid() const;
};

class ModalDialog : public Dialog {
public:
    enum ModalResponse { Accept = 1, Cancel = 2 };

    ModalDialog(GSResModule resModule, int32_t resId, GSResModule iconModule);
    ~ModalDialog() override;

    // Opens the dialog and runs it until it closes; true when it closed accepted. The
    // scenario answers it (hostdg::QueueDialogAnswer); a dialog nobody expected is
    // cancelled and reported as a failure of the scenario.
    bool Invoke();
    // Asks to close the running dialog: PanelCloseRequested, and when every observer
    // accepted, the dialog ends with this response.
    void PostCloseRequest(ModalResponse response);
};

class TabPage : public Panel {
public:
    TabPage(const TabControl& tabControl, short tabItem, GSResModule resModule, int32_t resId,
            GSResModule iconModule = 0);
    ~TabPage() override;
};

}  // namespace DG
