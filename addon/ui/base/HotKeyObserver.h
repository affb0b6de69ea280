#pragma once
// Keyboard shortcuts of the add-on's panels: a page's table of hot keys turned into
// commands, the help key every panel answers, the help mix-in of modal dialogs, and the
// guards that keep the add-on's exceptions out of the dialog library's callbacks.

#include <cstdint>
#include <exception>

#include "DG.h"
#include "shell/WoxSettings.h"

// One entry of a page's hot-key table (a static table, 12 bytes an entry). The command id
// is the id of the page item the key stands for and the argument OnCommand receives; the
// key is its character ('1' to '9'); the modifiers are DG::Key::Modifier values (0 none,
// 2 Alt, 4 Shift). A table ends at the first entry whose key is 0.
struct CWoxHotKeyDef {
    int32_t commandId;
    int16_t key;
    int16_t modifier1;
    int16_t modifier2;
    int16_t modifier3;
};
static_assert(sizeof(CWoxHotKeyDef) == 12, "a hot-key table entry is 12 bytes");

// Entries after the fifteenth are neither registered nor dispatched.
constexpr int32_t kMaxTableHotKeys = 15;

// The help-allowed flag, shared by every panel: every idle event of a palette or modal
// dialog sets it and showing help through the help key clears it, so that one press (or a
// key the host repeats) opens the help viewer once.
bool HelpAllowed();
void SetHelpAllowed(bool allowed);

// Runs a callback of the dialog library. A standard exception it throws is shown to the
// user (CWoxSettings::ReportException) and goes no further; the library never sees it.
template <class F>
void ReportCallbackErrors(F&& callback)
{
    try {
        callback();
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
}

// The same for callbacks that run without the user doing anything (idle events): the
// exception is written to the log window instead of a box on every idle event.
template <class F>
void LogCallbackErrors(F&& callback)
{
    try {
        callback();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

class CWoxHotKeyObserver : public DG::PanelObserver {
public:
    // Observes the attached panel, on which the keys are registered (a page's palette, a
    // dialog). Command items are looked up in the item panel (a page's own tab page), or in
    // the attached panel when there is none. Nothing is registered yet.
    CWoxHotKeyObserver(DG::Panel& attached, DG::Panel* itemPanel);
    ~CWoxHotKeyObserver() override;
    CWoxHotKeyObserver(const CWoxHotKeyObserver&) = delete;
    CWoxHotKeyObserver& operator=(const CWoxHotKeyObserver&) = delete;

    // Registers the table's keys (at most 15) and then the help key; a null table registers
    // the help key alone. Nothing happens while registered.
    void RegisterHotKeys(const CWoxHotKeyDef* table);
    void UnregisterHotKeys();
    // Registers the kept table again after UnregisterHotKeys (a page hidden and shown again).
    void ReRegisterHotKeys();
    bool HotKeysRegistered() const { return registered_; }
    // The attached panel; for a page, its palette.
    DG::Panel& GetPanel() const { return attached_; }

    void PanelHotkeyPressed(const DG::PanelHotKeyEvent& ev, bool& processed) override;

    virtual void OnCommand(int32_t id) = 0;
    virtual void ShowHelp() = 0;

protected:
    void SetItemPanel(DG::Panel* panel) { itemPanel_ = panel; }

private:
    static constexpr int32_t kSlots = kMaxTableHotKeys + 1;

    DG::Panel& attached_;
    DG::Panel* itemPanel_;
    bool registered_ = false;
    const CWoxHotKeyDef* table_ = nullptr;
    // The host's ids of the table's keys, then the help key's id right after them.
    short keyIds_[kSlots] = {};
    int32_t tableKeys_ = 0;
};

// The help part of a modal dialog: its help anchor ("qpdlg" and the dialog's name), the
// help-key hint in its title and the help key. A dialog without an anchor keeps its title
// and has no help key.
class CWoxModalDlgHelp : public CWoxHotKeyObserver {
public:
    CWoxModalDlgHelp(DG::Dialog& dialog, const char* anchor);

    // Called by the dialog from its own PanelOpened.
    void OnDlgOpened(DG::Dialog& dialog);
    const char* Anchor() const { return anchor_; }

    void PanelIdle(const DG::PanelIdleEvent& ev) override;
    void OnCommand(int32_t id) override;
    void ShowHelp() override;

private:
    const char* anchor_;
};
