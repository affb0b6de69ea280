/*
 * Switches an operation dialog between making new operations and editing selected ones, and runs a
 * dialog's work as one undoable host command. LoadFromSelection stores the mode that a launcher
 * tests through InEditMode, and ApplyEdit hands the edit data to the palette. RunOperationCommand
 * brings exceptions across the host call: they are kept inside the callback and thrown again after
 * it.
 */
#include "ui/machining/OpDlgBase.h"

#include <exception>

#include "machining/OpBase.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/McToolPalette.h"

namespace {

constexpr int32_t kEditCaptionText = 123;

// Lives on the stack of RunOperationCommand, which is long enough because the host runs the body
// before its call returns.
struct OperationCall {
    const std::function<int32_t()>* body;
    std::exception_ptr kept;
};

// A body that raises answers an error, so that the host takes back what it wrote before it
// failed: a failed command changes nothing and leaves no undo step.
GSErrCode RunOperationBody(void* data)
{
    OperationCall& call = *static_cast<OperationCall*>(data);
    try {
        return GSErrCode((*call.body)());
    } catch (...) {
        return KeepBodyException(call.kept);
    }
}

}  // namespace

CWoxOpDlgBase::CWoxOpDlgBase(CWoxMcToolPalette& palette, const DG::TabControl& tabs, int32_t pageNumber,
                             const CWoxHotKeyDef* table, short applyButton, std::unique_ptr<CWoxOpEditBase> edit)
    : CWoxMcChildDlg(palette, tabs, pageNumber, table), applyButton_(applyButton), edit_(std::move(edit))
{
    // Read before an edit can replace the button's text, so that LoadFromSelection can put it
    // back.
    if (DG::Item* apply = GetItem(applyButton_))
        firstCaption_ = apply->GetText().ToCP1252();
}

CWoxOpDlgBase::~CWoxOpDlgBase() = default;

void CWoxOpDlgBase::LoadFromSelection(const McSelectionInfo& info)
{
    // 1.
    mode_ = info.state;
    DG::Item* apply = GetItem(applyButton_);
    // 2.
    if (info.state == 0) {
        // Enabling comes first; done after UpdateItemEnabling it would undo the dialog's own
        // rules.
        SetPageItemsEnabled(*this, true);
        UpdateItemEnabling();
        if (apply != nullptr)
            SetItemTextA(*apply, firstCaption_.c_str());
        return;
    }
    // 3.
    if (info.state == kModeEdit && info.operation != nullptr && info.operation->type == OperationType()) {
        SetPageItemsEnabled(*this, true);
        ShowOperation(*info.operation);
        UpdateItemEnabling();
        if (apply != nullptr)
            SetItemTextA(*apply, WoxSettings().GetResStdString(kEditCaptionText).c_str());
        // Runs after the enabling rules, so that these items end up disabled whatever the rules
        // did.
        DisableItemsForEdit();
        // From here on, marks stand for changes made to the operation now shown.
        ClearEditData();
        return;
    }
    // 4.
    SetPageItemsEnabled(*this, false);
}

void CWoxOpDlgBase::ApplyEdit(CWoxOpEnv& env) { McPalette().ApplyEditedOperation(*edit_, env); }

void CWoxOpDlgBase::ShowResult(DG::Item& status, int32_t textIndex, int32_t count)
{
    char text[256];
    WoxSettings().FormatResString(text, sizeof text, textIndex, int(count));
    SetItemTextA(status, text);
}

int32_t RunOperationCommand(const std::function<int32_t()>& body)
{
    OperationCall call{&body, nullptr};
    const GSErrCode err = ACAPI_CallUndoableCommand(WoxSettings().GetUndoName().c_str(), &RunOperationBody, &call);
    // The exception is the caller's to report; the host's answer to it is not logged apart.
    if (call.kept)
        std::rethrow_exception(call.kept);
    // Reached only when the body did not throw, so a failure is told once.
    if (err != NoError)
        LogUndoableCommandError(err);
    return err;
}
