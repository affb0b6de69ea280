/*
 * Drives a palette page that cuts planks, logs and boards at a place the user picks, or joins
 * collinear planks. Button clicks and hot keys carry the same command ids, which OnCommand turns
 * into a cut or a join. Both gather their pieces first, then do the work through one shared
 * undo-step helper, and show the number of pieces or a message that there was nothing to do. The
 * page's choices are loaded from a stored cut-and-join record and written back when a command
 * runs.
 */
#include "ui/plank/CutTool.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ApiWindows.h"
#include "machining/CutJoin.h"
#include "machining/CutJoinRecord.h"
#include "machining/JoinCollinear.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankList.h"
#include "shell/AcadException.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/elements/ElemBoardCutPlace.h"

namespace {

// Entries of the main string list.
constexpr int32_t kCutToolJointTypes = 29;
constexpr int32_t kCutToolNothingToCut = 32;
constexpr int32_t kCutToolNoSelectionHint = 33;
constexpr int32_t kCutToolSelectionHint = 34;
constexpr int32_t kCutToolNothingToJoin = 35;
constexpr int32_t kCutToolCutCount = 41;
constexpr int32_t kCutToolJoinCount = 42;
// The page offers the first two joint types: a perpendicular cut and one perpendicular to
// the drawing plane (the scarf is the machining dialog's).
constexpr int32_t kCutToolJointTypeCount = 2;
// These two values are what the record's cutType holds. On loading, 1 selects the click button and
// anything else falls to the line button.
constexpr int32_t kCutToolClickMode = 1;
constexpr int32_t kCutToolLineMode = 2;
// The pieces to cut: planks, logs and boards, a projection staying itself.
constexpr uint32_t kCutToolCutMask = kPlankListByKindMask | (7u << 16) | kPlankListProjection | 0x7u;

const CWoxHotKeyDef kCutToolHotKeys[] = {
    {CWoxCutTool::kCut, '3', DG::Key::Option, 0, 0},
    {CWoxCutTool::kJoin, '4', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// The text goes in as an argument to "%s", so a percent sign in a resource string is shown and not
// read as a format.
void CutToolMessage(int32_t entry) { MessageBoxF(MB_OK, "%s", WoxSettings().GetResStdString(entry).c_str()); }

// Runs the work in one undo step; its count of pieces, 0 when it did nothing: the command
// then ends without effect (the host takes it back and keeps no step). A failure is taken
// back whole and raised again after the step.
int32_t RunCutToolStep(CWoxOpEnv& env, const std::function<int32_t()>& work,
                       const std::function<void()>& afterWork)
{
    int32_t count = 0;
    // Tells the cancel thrown below for an empty result from a real host error, since both arrive
    // as the same exception type.
    bool nothingDone = false;
    try {
        RunUndoStepTakenBackOnFailure([&] {
            env.Begin(true);
            count = work();
            if (count <= 0) {
                env.End();
                nothingDone = true;
                // Throwing is how the lambda leaves the step without effect. With a count of 0
                // neither afterWork nor the close is reached, and the caller sees 0 instead of an
                // exception.
                throw vx::CAcadException(APIERR_CANCEL, APINULLGuid, "the command did nothing");
            }
            afterWork();
            CloseCommandEnv(env);
        });
    } catch (const vx::CAcadException&) {
        // Exceptions of other types are not caught here at all and go straight on to OnCommand.
        if (!nothingDone)
            throw;
        return 0;
    }
    return count;
}

}  // namespace

CWoxCutTool::CWoxCutTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kCutToolHotKeys),
      cut_(*this, kCut),
      join_(*this, kJoin),
      jointType_(*this, kJointType),
      click_(*this, kClick),
      drawLine_(*this, kDrawLine),
      gap_(*this, kGap),
      targets_(*this, kTargets),
      status_(*this, kStatus)
{
    // Only the two buttons are attached here. The joint type, mode and gap are read from their
    // items when a command needs them.
    cut_.Attach(*this);
    join_.Attach(*this);
    WXMISC_FillPopupFromRes(kCutToolJointTypes, jointType_, kCutToolJointTypeCount);
}

CWoxCutTool::~CWoxCutTool()
{
    cut_.Detach(*this);
    join_.Detach(*this);
}

void CWoxCutTool::RefreshStatus()
{
    // Holds an environment made just for this call, and releases it on return.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    UpdateStatus(&targets_, false, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void CWoxCutTool::LoadSettings()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // Only a whole record is this page's: a shorter one leaves the defaults.
    WoxCutJoinSettings record = DefaultCutJoinSettings();
    ReadCutJoinSettings(record, kCutJoinRecordSize);
    UpdateStatus(&targets_, false, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A joint type the page does not offer (the machining dialog's scarf) shows the first.
    jointType_.SetValue(record.kind >= 1 && record.kind <= kCutToolJointTypeCount ? record.kind : 1);
    (record.cutType == kCutToolClickMode ? click_ : drawLine_).Select();
    gap_.SetValue(record.gap);
}

WoxCutJoinSettings CWoxCutTool::RecordFromItems() const
{
    WoxCutJoinSettings record;
    // Fields that have no item on the page must not hold stray memory, because Cut passes this
    // whole record on as its settings.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.kind = jointType_.GetValue();
    record.cutType = click_.IsSelected() ? kCutToolClickMode : kCutToolLineMode;
    record.gap = gap_.GetValue();
    return record;
}

void CWoxCutTool::StoreRecord() const
{
    const WoxCutJoinSettings record = RecordFromItems();
    // Passes on just the three values the page has, so the zeros RecordFromItems leaves in the
    // other fields are not handed to the store.
    WriteCutJoinPageFields(record.kind, record.cutType, record.gap);
}

void CWoxCutTool::SetResult(const std::string& text) { SetItemTextA(status_, text.c_str()); }

void CWoxCutTool::Cut()
{
    // 1.
    WoxCutRequest place;
    place.settings = RecordFromItems();
    // Stored before the place is picked, so the choices are kept even when the pick is given up.
    StoreRecord();
    // 2.
    WaitCursor wait;
    // Declared before the list, so the list is destroyed first. The environment is begun only
    // inside the undo step.
    CWoxOpEnv env;
    CWoxPlankList planks;
    if (!PickCuttingPlace(planks, place, kCutToolCutMask, nullptr, nullptr))
        return;
    // 3.
    const int32_t count = RunCutToolStep(
        env, [&] { return CutAndJoinPlanks(planks, place, !IsModifierKeyDown(0)); },
        [&] { planks.CountChanged(true); });
    // 4.
    if (count <= 0) {
        CutToolMessage(kCutToolNothingToCut);
        return;
    }
    SetResult(WoxSettings().FormatResStdString(kCutToolCutCount, int(count)));
}

void CWoxCutTool::Join()
{
    // 1.
    WaitCursor wait;
    CWoxOpEnv env;
    CWoxPlankList planks;
    // Leaving here comes before StoreRecord and before any undo step, so nothing has been written.
    if (!ToolGatherTargets(planks, kToolTargetMask, nullptr, nullptr, 0, nullptr, nullptr))
        return;
    // 2.
    StoreRecord();
    // 3.
    const int32_t count =
        RunCutToolStep(env, [&] { return JoinCollinearPlanks(planks); }, [&] { planks.CountChanged(true); });
    // 4.
    if (count <= 0) {
        CutToolMessage(kCutToolNothingToJoin);
        return;
    }
    SetResult(WoxSettings().FormatResStdString(kCutToolJoinCount, int(count)));
}

void CWoxCutTool::OnCommand(int32_t id)
{
    try {
        switch (id) {
        case kCut:
            Cut();
            break;
        case kJoin:
            Join();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // Stands after the try block so that the targets line is renewed after a success, an early
    // return or a reported failure alike.
    RefreshStatus();
}

void CWoxCutTool::ShowHelp() { WoxSettings().OpenHelp("qppalplankcut"); }

bool CWoxCutTool::GetNoSelectionHint(char* buffer, size_t length)
{
    WoxSettings().GetResString(buffer, length, kCutToolNoSelectionHint);
    return true;
}

bool CWoxCutTool::GetSelectionHint(char* buffer, size_t length)
{
    WoxSettings().GetResString(buffer, length, kCutToolSelectionHint);
    return true;
}

void CWoxCutTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

// Both arguments can be ignored, as the status is worked out afresh and not from the element
// passed in.
void CWoxCutTool::OnSelectionChanged(const API_Element*, const API_Neig*) { RefreshStatus(); }
