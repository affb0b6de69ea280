/*
 * Registers a table of hot keys plus one help key on a panel and turns a press into OnCommand or
 * ShowHelp. RegisterHotKeys stores the panel's ids in table order, and PanelHotkeyPressed finds
 * the command by the same index. Help also depends on one flag shared by all observers, which an
 * accepted help press clears and the modal dialog's idle event sets again.
 */
#include "ui/base/HotKeyObserver.h"

#include <cstdio>
#include <string>

namespace {

bool g_helpAllowed = false;

// Alt+Shift+F1.
constexpr short kHelpKey = DG::Key::F1;

}  // namespace

bool HelpAllowed() { return g_helpAllowed; }
void SetHelpAllowed(bool allowed) { g_helpAllowed = allowed; }

CWoxHotKeyObserver::CWoxHotKeyObserver(DG::Panel& attached, DG::Panel* itemPanel)
    : attached_(attached), itemPanel_(itemPanel)
{
    attached_.Attach(*this);
}

CWoxHotKeyObserver::~CWoxHotKeyObserver()
{
    // Both calls use the attached panel, so it must outlive this observer.
    UnregisterHotKeys();
    attached_.Detach(*this);
}

void CWoxHotKeyObserver::RegisterHotKeys(const CWoxHotKeyDef* table)
{
    if (registered_)
        return;
    registered_ = true;
    table_ = table;
    for (short& id : keyIds_)
        id = 0;
    int32_t n = 0;
    for (; table != nullptr && n < kMaxTableHotKeys && table[n].key != 0; ++n) {
        const CWoxHotKeyDef& e = table[n];
        keyIds_[n] = attached_.RegisterHotKey(e.key, DG::Key::Modifier(e.modifier1), DG::Key::Modifier(e.modifier2),
                                              DG::Key::Modifier(e.modifier3));
    }
    tableKeys_ = n;
    // Help takes the slot right after the table: three table keys fill slots 0 to 2 and help gets
    // 3. A full table therefore needs room for kMaxTableHotKeys + 1 ids.
    keyIds_[n] = attached_.RegisterHotKey(kHelpKey, DG::Key::Option, DG::Key::Shift);
}

void CWoxHotKeyObserver::UnregisterHotKeys()
{
    if (!registered_)
        return;
    registered_ = false;
    for (short& id : keyIds_) {
        if (id != 0)
            attached_.UnregisterHotKey(id);
        id = 0;
    }
}

// Takes effect only after UnregisterHotKeys, which keeps table_; while the keys are still
// registered the call returns at once.
void CWoxHotKeyObserver::ReRegisterHotKeys() { RegisterHotKeys(table_); }

void CWoxHotKeyObserver::PanelHotkeyPressed(const DG::PanelHotKeyEvent& ev, bool& processed)
{
    processed = false;
    short key = ev.GetKeyId();
    // Id 0 marks an empty slot, so it must not be compared with keyIds_.
    if (!registered_ || key == 0)
        return;
    for (int32_t i = 0; table_ != nullptr && i < tableKeys_; ++i) {
        if (key != keyIds_[i])
            continue;
        processed = true;
        int32_t command = table_[i].commandId;
        // A key whose item is disabled or hidden does what the item would: nothing. A key
        // standing for no item of the page (a command without a button) always runs.
        DG::Panel& items = itemPanel_ != nullptr ? *itemPanel_ : attached_;
        DG::Item* item = items.GetItem(short(command));
        if (item == nullptr || (item->IsEnabled() && item->IsVisible()))
            ReportCallbackErrors([&] { OnCommand(command); });
        return;
    }
    if (key == keyIds_[tableKeys_]) {
        processed = true;
        if (HelpAllowed()) {
            // Cleared before help opens, so a repeated press is consumed without opening it again
            // until the flag is set.
            SetHelpAllowed(false);
            ReportCallbackErrors([&] { ShowHelp(); });
        }
    }
}

CWoxModalDlgHelp::CWoxModalDlgHelp(DG::Dialog& dialog, const char* anchor)
    : CWoxHotKeyObserver(dialog, nullptr), anchor_(anchor)
{
}

void CWoxModalDlgHelp::OnDlgOpened(DG::Dialog& dialog)
{
    if (anchor_ == nullptr)
        return;
    // CP1252 uses one byte per character, so the cut splits none; 127 title bytes and at most 63
    // of hint fit in composed.
    std::string title = dialog.GetTitle().ToCP1252().substr(0, 127);
    char hint[64];
    WoxSettings().GetHelpKeyText(hint, sizeof hint);
    char composed[256];
    std::snprintf(composed, sizeof composed, "%s%s", title.c_str(), hint);
    dialog.SetTitle(GS::UniString::FromCP1252(composed));
    RegisterHotKeys(nullptr);
    dialog.EnableHotKeys();
    dialog.EnableIdleEvent(false);
}

void CWoxModalDlgHelp::PanelIdle(const DG::PanelIdleEvent&) { SetHelpAllowed(true); }

void CWoxModalDlgHelp::OnCommand(int32_t) {}

void CWoxModalDlgHelp::ShowHelp()
{
    if (anchor_ != nullptr)
        WoxSettings().OpenHelp(anchor_);
}
