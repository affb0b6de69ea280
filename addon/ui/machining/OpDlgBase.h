#pragma once
// The base of the operation dialogs of the machining palette's Tools section. A dialog makes
// new joint operations on the pieces the user picks, or, after the user selected stored
// operations of its own type in the machining list, shows the first one's values, notes which
// values the user changes and re-applies the selected operations with only those replaced.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "DGItems.h"
#include "ui/machining/McChildDlg.h"

class CWoxOpBase;
class CWoxOpEditBase;
class CWoxOpEnv;

class CWoxOpDlgBase : public CWoxMcChildDlg {
public:
    enum : int32_t { kModeNew = 0, kModeEdit = 2 };

    // The page of the page number on the palette's operation tab control; the apply button's
    // text as the resource gives it is its first caption. The dialog owns the edit data.
    CWoxOpDlgBase(CWoxMcToolPalette& palette, const DG::TabControl& tabs, int32_t pageNumber,
                  const CWoxHotKeyDef* table, short applyButton, std::unique_ptr<CWoxOpEditBase> edit);
    ~CWoxOpDlgBase() override;

    // The state of the last summary given to LoadFromSelection: 0 new, 2 edit (an operation
    // of the dialog's own type), anything else every item disabled.
    int32_t Mode() const { return mode_; }
    bool InEditMode() const { return mode_ == kModeEdit; }
    const std::string& FirstApplyCaption() const { return firstCaption_; }

    // Nothing selected: every item enabled (but for what the dialog's enabling rules keep
    // off), the first caption back. Operations of the dialog's type: every item so enabled,
    // the first one's record shown (when it can be read), the apply button "Edit (Alt+3)",
    // the items an edit cannot change disabled, the edit data cleared.
    // Anything else: every item disabled.
    void LoadFromSelection(const McSelectionInfo& info) final;

    CWoxOpEditBase& EditData() { return *edit_; }

protected:
    // The operation type the dialog edits (CWoxOpBase::kType...).
    virtual int32_t OperationType() const = 0;
    // Shows the operation's data record in the items as LoadSettings shows the settings
    // record; false (the items untouched) when the record cannot be read.
    virtual bool ShowOperation(const CWoxOpBase& op) = 0;
    // After LoadFromSelection enabled every item (nothing selected, or an operation shown):
    // the dialog's own enabling rules disable again what they keep off.
    virtual void UpdateItemEnabling() {}
    // In the edit mode: disables the items whose values an edit cannot change.
    virtual void DisableItemsForEdit() {}
    // Values and marks of the edit data back to zero.
    virtual void ClearEditData() = 0;

    // The edit branch of a launcher: the palette re-applies the operations selected in the
    // list with the edit data, then lists them anew.
    void ApplyEdit(CWoxOpEnv& env);

    // Writes the formatted result text of the string-list entry into the status item.
    static void ShowResult(DG::Item& status, int32_t textIndex, int32_t count);

private:
    short applyButton_;
    std::string firstCaption_;
    int32_t mode_ = kModeNew;
    std::unique_ptr<CWoxOpEditBase> edit_;
};

// The command body of an operation dialog as one host undoable command named after the
// add-on. The body answers its result (0 done, 2 nothing done: the host then takes the step
// back). An exception inside is kept (one outside the standard hierarchy as
// std::runtime_error "Unknown exception inside Undo"), the host takes back what the body wrote,
// and the exception is thrown again after the command; an error the host answers without one
// is noted in the log window. The host's answer.
int32_t RunOperationCommand(const std::function<int32_t()>& body);
