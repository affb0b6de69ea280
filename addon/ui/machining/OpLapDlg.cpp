/*
 * Runs the lap page: the items are read into a settings record, which is stored and then drives
 * either new laps or the re-application of edited ones. Loading the settings and showing an
 * operation both go through ShowRecord, which fills the items and reads them back, so the stored
 * record matches what the page displays. Item events set the matching field of the edit marks and
 * store the record again. Commands end by refreshing the status lines, whether they succeed or
 * fail.
 */
#include "ui/machining/OpLapDlg.h"

#include <cstring>
#include <memory>

#include "machining/LapJoint.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankList.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McRawDlg.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpGroLapRecords.h"

namespace {

constexpr int32_t kLapDlgResultText = 72;
constexpr int32_t kLapDlgSides = 4;
constexpr int32_t kLapDlgSelectTargetsText = 3;
constexpr uint32_t kLapDlgTargetFlag = 1;
// Targets: planks, logs and boards, a projection standing for its master (entry flag 1);
// operators the same with entry flag 2.
constexpr uint32_t kLapDlgTargetMask = 0x76005;
constexpr uint32_t kLapDlgOperatorMask = 0x76006;

const CWoxHotKeyDef kOpLapDlgHotKeys[] = {
    {CWoxOpLapDlg::kGetOperators, '1', DG::Key::Option, 0, 0},
    {CWoxOpLapDlg::kDoNew, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

}  // namespace

CWoxOpLapDlg::CWoxOpLapDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxOpDlgBase(palette, tabs, kPageNumber, kOpLapDlgHotKeys, kDoNew, std::make_unique<CWoxOpLap::CEditData>()),
      a_(*this, kA),
      b_(*this, kB),
      c_(*this, kC),
      d_(*this, kD),
      e_(*this, kE),
      cutSide_(*this, kCutSide),
      maintain_(*this, kMaintain),
      doNew_(*this, kDoNew),
      status_(*this, kStatus),
      noAdjusting_(*this, kNoAdjusting),
      adjustEnds_(*this, kAdjustEnds),
      adjustToSide_(*this, kAdjustToSide),
      getOperators_(*this, kGetOperators),
      select_(*this, kSelect),
      operatorsText_(*this, kOperators),
      targets_(*this, kTargets)
{
    for (DG::LengthEdit* e : {&a_, &b_, &c_, &d_, &e_})
        e->Attach(*this);
    cutSide_.Attach(*this);
    maintain_.Attach(*this);
    for (DG::Button* b : {&doNew_, &getOperators_, &select_})
        b->Attach(*this);
    for (DG::RadioButton* r : {&noAdjusting_, &adjustEnds_, &adjustToSide_})
        r->Attach(*this);
    FillSidePopup(cutSide_);
}

// Mirrors the constructor: an item attached there must be detached here, as this object is the
// observer that is going away.
CWoxOpLapDlg::~CWoxOpLapDlg()
{
    for (DG::LengthEdit* e : {&a_, &b_, &c_, &d_, &e_})
        e->Detach(*this);
    cutSide_.Detach(*this);
    maintain_.Detach(*this);
    for (DG::Button* b : {&doNew_, &getOperators_, &select_})
        b->Detach(*this);
    for (DG::RadioButton* r : {&noAdjusting_, &adjustEnds_, &adjustToSide_})
        r->Detach(*this);
}

void CWoxOpLapDlg::ShowHelp() { WoxSettings().OpenHelp("qppalxplanklap"); }

void CWoxOpLapDlg::LoadSettings()
{
    // 1.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // 2.
    WoxLapSettings record;
    // Cleared first, so that fields the read leaves alone are zero instead of whatever was on the
    // stack.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    ReadLapDlgRecord(record);
    // 3.
    record.follow = 1;
    // 4.
    ShowRecord(record);
}

void CWoxOpLapDlg::OnSelectionChanged(const API_Element*, const API_Neig*)
{
    ReportCallbackErrors([&] {
        // Called for its side effect of storing the items; the returned record is not needed.
        ReadRecord();
        UpdateLapStatus();
    });
}

// --- the record and the items

WoxLapSettings CWoxOpLapDlg::ReadRecord()
{
    WoxLapSettings record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.cutside = cutSide_.GetValue();
    record.follow = maintain_.IsChecked() ? 1 : 0;
    record.a = a_.GetValue();
    record.b = b_.GetValue();
    record.c = c_.GetValue();
    record.d = d_.GetValue();
    record.e = e_.GetValue();
    // Three radios become one number: 1 for the ends, 2 for the side, and 0 for no adjusting as
    // well as for no radio selected. ShowRecord maps the numbers back.
    record.adjust = adjustEnds_.IsSelected() ? 1 : adjustToSide_.IsSelected() ? 2 : 0;
    WriteLapDlgRecord(record);
    return record;
}

// The items are read back at the end instead of storing the argument itself: a cut side of 9 is
// shown as item 1, so 1 is what gets stored.
void CWoxOpLapDlg::ShowRecord(const WoxLapSettings& record)
{
    // 1.
    UC257SelectOrFirst(cutSide_, record.cutside, kLapDlgSides);
    // 2.
    maintain_.SetState(record.follow != 0);
    // 3.
    a_.SetValue(record.a);
    b_.SetValue(record.b);
    c_.SetValue(record.c);
    d_.SetValue(record.d);
    e_.SetValue(record.e);
    // 4.
    (record.adjust == 1 ? adjustEnds_ : record.adjust == 2 ? adjustToSide_ : noAdjusting_).Select();
    // 5.
    ReadRecord();
    UpdateLapStatus();
}

void CWoxOpLapDlg::UpdateLapStatus()
{
    UpdateStatus(&targets_, false, &operators_, &operatorsText_, &select_, nullptr, nullptr);
}

// False, with the page unchanged, for an operation of another class or one without data. Showing a
// lap also stores its values as the dialog's settings, since ShowRecord ends by storing.
bool CWoxOpLapDlg::ShowOperation(const CWoxOpBase& op)
{
    const auto* lap = dynamic_cast<const CWoxOpLap*>(&op);
    if (lap == nullptr)
        return false;
    WoxOpLapRecord record;
    if (lap->GetData(record) == nullptr)
        return false;
    ShowRecord(record.lap);
    return true;
}

// --- the items

void CWoxOpLapDlg::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxOpLapDlg::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        if (ev.GetSource() != &cutSide_)
            return;
        Edit().marks.cutside = 1;
        ReadRecord();
    });
}

void CWoxOpLapDlg::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        WoxLapSettings& marks = Edit().marks;
        const DG::Item* source = ev.GetSource();
        // Finds the mark that belongs to the edited length. Another source gives null and ends the
        // handler before anything is marked or stored.
        double* mark = source == &a_   ? &marks.a
                       : source == &b_ ? &marks.b
                       : source == &c_ ? &marks.c
                       : source == &d_ ? &marks.d
                       : source == &e_ ? &marks.e
                                       : nullptr;
        if (mark == nullptr)
            return;
        *mark = 1.0;
        ReadRecord();
    });
}

void CWoxOpLapDlg::RadioItemChanged(const DG::RadioItemChangeEvent&)
{
    ReportCallbackErrors([&] {
        // The source is not looked at, because the three radios together make up one field of the
        // record and so share one mark.
        Edit().marks.adjust = 1;
        ReadRecord();
    });
}

void CWoxOpLapDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        if (ev.GetSource() != &maintain_)
            return;
        ReadRecord();
        UpdateLapStatus();
        Edit().marks.follow = 1;
        ReadRecord();
    });
}

// --- the commands

void CWoxOpLapDlg::OnCommand(int32_t id)
{
    try {
        switch (id) {
        case kDoNew:
            LaunchOpLap();
            break;
        case kGetOperators:
            // This list is what LaunchOpLap later hands over as operators; while it is empty, the
            // targets are lapped with each other.
            CollectSelectedPlanks(operators_, kToolPickMask);
            break;
        case kSelect:
            SelectElemsOfList(operators_);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // Reached after a failure too, since the catch above has already ended it, so the status lines
    // are refreshed in either case.
    ReportCallbackErrors([&] { UpdateLapStatus(); });
}

void CWoxOpLapDlg::LaunchOpLap()
{
    // 1.
    CWoxOpEnv env;
    CWoxPlankList planks;
    WaitCursor wait;
    // 2.
    const WoxLapSettings record = ReadRecord();
    // 3.
    SetItemTextA(status_, "");
    // 4.
    if (InEditMode()) {
        // The edit mode makes no new laps: the current items become the edit values and ApplyEdit
        // takes over, before any target is gathered.
        Edit().values = record;
        ApplyEdit(env);
        return;
    }
    // 5. With no operator picked, the targets are lapped with each other.
    if (!ToolGatherTargets(planks, kLapDlgTargetMask, &targets_, operators_.GetCount() > 0 ? &operators_ : nullptr,
                           kLapDlgOperatorMask, &operatorsText_, nullptr))
        return;
    // Picked operators alone are no command: the laps need a target.
    bool anyTarget = false;
    // A target's entry carries bit 1 and an operator's bit 2. Two operators without a target give
    // flags 2 and 2, no entry passes the test, and the user is told to select targets.
    for (const CWoxPlankList::Entry& e : planks.Entries())
        anyTarget = anyTarget || (e.flags & kLapDlgTargetFlag) != 0;
    if (!anyTarget) {
        WoxSettings().ResMessageBox(kLapDlgSelectTargetsText);
        return;
    }
    // 6.
    try {
        RunOperationCommand([&] {
            env.Begin(true);
            const int32_t count = MakeLapJoints(planks, record);
            CloseCommandEnv(env);
            ShowResult(status_, kLapDlgResultText, count);
            return 0;
        });
    } catch (...) {
        // The palette is refreshed on the failing path as well; the exception then goes on to
        // OnCommand, which reports it.
        McPalette().RefreshAfterChange();
        throw;
    }
    McPalette().RefreshAfterChange();
}

CWoxMcChildDlg* CreateOpLapDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
{
    // Handed out as a bare pointer: nothing here keeps or deletes the page.
    return new CWoxOpLapDlg(palette, tabs);
}
