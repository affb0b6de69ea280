#pragma once
// The Manual edit section of the machining palette: the manual edit page, whose popup
// starts a new machining of a type, and the raw dialog of one machining type below it
// (ui/machining/McRawDlg.h), with the palette operations that show it and apply it.

#include <cstdint>

#include "DGItems.h"
#include "UC.h"
#include "machining/McBase.h"
#include "ui/machining/McChildDlg.h"

namespace DG {
class TabControl;
}
class CWoxMcToolPalette;
class CWoxOpEnv;
class CWoxToolChild;

// The machining codes the popup offers, in its order (its entries 2 to 20).
constexpr int32_t kRawPopupCodes[] = {101, 112, 111, 113, 114, 201, 212, 211, 213, 214,
                                      301, 302, 303, 304, 305, 306, 307, 400, 401};

// The manual edit page (page 43): "Add new single:" and a popup of "Select..." and the
// machining types, which works like a menu.
class CWoxMcRawTopDlg : public CWoxMcChildDlg, public DG::UserControlObserver {
public:
    static constexpr int32_t kPageNumber = 43;
    enum : short { kTypePopup = 2 };

    CWoxMcRawTopDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
    ~CWoxMcRawTopDlg() override;

    void OnCommand(int32_t) override {}
    void LoadSettings() override {}

    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;

    UC::UC257& Popup() { return popup_; }

private:
    UC::UC257 popup_;
};

CWoxToolChild* CreateMcRawTopPage(CWoxMcToolPalette& palette, const DG::TabControl& tabs);

// Makes the current raw dialog one that takes the code: the current one when it does (its
// values and mode untouched), else a new one of the code's class (none for a code without
// a dialog).
void ShowRawDialogForType(CWoxMcToolPalette& palette, int32_t code);

// Makes the new dialog (made on the palette's raw tab control) the palette's raw dialog and
// shows it: its items enabled, its settings loaded (a failure is logged, and the dialog is
// shown all the same), its tab selected, the palette laid out anew.
void ShowRawDialog(CWoxMcToolPalette& palette, CWoxMcChildDlg* dialog);

// Shows the raw dialog of the code, enabled, with a new machining of that code to add (the
// popup's choice, the list's Duplicate).
void StartNewMachining(CWoxMcToolPalette& palette, int32_t code);

// Writes the dialog's machining into the model as one undoable command: with isNew a copy
// on every selected piece (a projection standing for its master, each piece once); else
// the masked values into every machining selected in the list whose code the dialog takes
// (the others are passed over), the operation that made each edited one no longer
// following it. Exceptions of the command come out after its undo step has ended.
void ApplyRawMachining(CWoxMcToolPalette& palette, const CWoxMcBase& m, const double mask[kMcEditMaskSize],
                       bool isNew, CWoxOpEnv& env, CWoxMcChildDlg& dialog);
