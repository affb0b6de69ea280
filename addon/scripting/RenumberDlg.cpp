/*
 * Runs the renumber dialog and turns its controls into a parsed ID template and a stored settings
 * record. RunRenumberDlg reads the record, builds the info line and opens the dialog; the
 * constructor copies the record into members, PanelOpened moves them to the controls and
 * PanelCloseRequested moves them back. An OK goes through only if the start ID parses, and only
 * then is the record written. PanelIdle tracks the selected part of the ID while its field has the
 * focus, because the close handler needs it after the focus is gone.
 */
#include "scripting/RenumberDlg.h"

#include <cstring>

#include "scripting/Renumber.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "ui/base/ToolChild.h"

namespace {

constexpr int32_t kRenumSelectionText = 53;
constexpr const char* kRenumDefaultStartId = "001";

// One of the two count texts of a resource entry ("... active storey (%d pcs)\tAll ...").
std::string RenumTargetsText(int32_t resIdx, int32_t sourceMode, int count)
{
    // For an entry "A %d\tB %d" and a count of 12, the all-storeys mode gives "B 12" and the other
    // mode "A 12"; an entry without a tab serves both.
    const std::string both = WoxSettings().GetResStdString(resIdx);
    const size_t tab = both.find('\t');
    std::string format = both;
    if (tab != std::string::npos)
        format = sourceMode == kRenumFromAllStoreys ? both.substr(tab + 1) : both.substr(0, tab);
    char text[512];
    FormatText(text, int(sizeof text), format.c_str(), count);
    return text;
}

}  // namespace

CWoxRenumDlg::CWoxRenumDlg(CWoxRenumElems& runner, int32_t kind, const std::string& info,
                           const CWoxRenumSettings& record)
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgrenumber"),
      kind_(kind),
      info_(info),
      runner_(runner),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      infoText_(*this, kInfo),
      startIdEdit_(*this, kStartId),
      uniqueCheck_(*this, kUnique),
      orderY_(*this, kOrderY),
      orderX_(*this, kOrderX),
      orderCentre_(*this, kOrderCentre),
      orderOrigin_(*this, kOrderOrigin),
      reverseCheck_(*this, kReverse)
{
    // strnlen keeps the read inside the field even if no NUL ends it.
    startId_.assign(record.startId, strnlen(record.startId, sizeof record.startId));
    if (startId_.empty())
        startId_ = kRenumDefaultStartId;
    // The kind outranks the stored choice; only planks take it from the record.
    unique_ = kind == kRenumKindElems ? 1 : kind == kRenumKindTrusses ? 0 : record.unique;
    order_ = record.order;
    reverse_ = record.reverse;
    ok_.Attach(*this);
    cancel_.Attach(*this);
}

CWoxRenumDlg::~CWoxRenumDlg()
{
    ok_.Detach(*this);
    cancel_.Detach(*this);
}

bool CWoxRenumDlg::Run() { return Invoke(); }

void CWoxRenumDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    startIdEdit_.SetText(GS::UniString::FromCP1252(startId_));
    uniqueCheck_.SetState(unique_ != 0);
    if (kind_ == kRenumKindElems || kind_ == kRenumKindTrusses) {
        uniqueCheck_.SetState(kind_ == kRenumKindElems);
        uniqueCheck_.Disable();
    }
    // A value with no button of its own, such as 2, shows as y first and comes back as 0 on OK.
    switch (order_) {
    case 1:
        orderX_.Select();
        break;
    case 3:
        orderCentre_.Select();
        break;
    case 4:
        orderOrigin_.Select();
        break;
    default:
        orderY_.Select();
        break;
    }
    reverseCheck_.SetState(reverse_ != 0);
    infoText_.SetText(GS::UniString::FromCP1252(info_));
    OnDlgOpened(*this);
    // The shared opening turns idle events off; this dialog watches the ID field's
    // selection on them, or a part the user selected to count would never be seen.
    EnableIdleEvent();
}

void CWoxRenumDlg::PanelIdle(const DG::PanelIdleEvent& ev)
{
    CWoxModalDlgHelp::PanelIdle(ev);
    // Once the focus has moved on, to the OK button for example, the last range is kept instead of
    // being overwritten.
    if (!startIdEdit_.IsFocused())
        return;
    const DG::CharRange selection = startIdEdit_.GetSelection();
    selBegin_ = selection.begin;
    selEnd_ = selection.end;
}

void CWoxRenumDlg::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted)
{
    // A cancel passes straight through: the members keep their values and nothing is parsed.
    if (!ev.IsAccepted())
        return;
    ReportCallbackErrors([&] {
        ClearFocus();
        unique_ = uniqueCheck_.IsChecked() ? 1 : 0;
        startId_ = startIdEdit_.GetText().ToCP1252();
        order_ = orderX_.IsSelected() ? 1 : orderCentre_.IsSelected() ? 3 : orderOrigin_.IsSelected() ? 4 : 0;
        reverse_ = reverseCheck_.IsChecked() ? 1 : 0;
        std::string error;
        // Parsing fills the runner, using the range PanelIdle saved. On failure the close is
        // refused, so the dialog stays open with the ID field focused for another try.
        if (ParseIdTemplate(runner_, startId_.c_str(), error, selBegin_, selEnd_))
            return;
        *accepted = false;
        ErrorBox("%s", error.c_str());
        startIdEdit_.SetFocus();
    });
}

void CWoxRenumDlg::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &ok_)
        PostCloseRequest(Accept);
    else if (ev.GetSource() == &cancel_)
        PostCloseRequest(Cancel);
}

bool RunRenumberDlg(CWoxRenumElems& runner, const char tag[4], int32_t kind, const vx::CElemListHolder& targets,
                    int32_t resIdx, int32_t sourceMode, CWoxRenumSettings& record)
{
    // 1. and 2.
    ReadRenumSettings(tag, record);
    // 3.
    const int count = int(targets.GetCount());
    const std::string info = sourceMode == kRenumFromSelection
                                 ? WoxSettings().FormatResStdString(kRenumSelectionText, count)
                                 : RenumTargetsText(resIdx, sourceMode, count);
    // 4.
    CWoxRenumDlg dialog(runner, kind, info, record);
    if (!dialog.Run())
        return false;
    // 5.
    std::memset(record.startId, 0, sizeof record.startId);
    // Copying at most 31 characters into the zeroed 32-byte field leaves a NUL at the end and
    // nothing of a longer earlier ID.
    std::strncpy(record.startId, dialog.StartId().c_str(), sizeof record.startId - 1);
    record.unique = dialog.Unique();
    record.order = dialog.Order();
    record.reverse = dialog.Reverse();
    WriteRenumSettings(tag, record);
    // Order and reverse reach the run through the record; the unique choice goes by the runner.
    runner.unique = dialog.Unique() != 0;
    return true;
}
