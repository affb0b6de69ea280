// The renumber commands of the plank, element and truss palettes: the targets from the
// selection or the model, the renumber dialog, and the run in one undoable command.

#include "scripting/RenumberCommands.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

#include "ApiSelection.h"
#include "ApiWindows.h"
#include "GSGuid.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "scripting/Renumber.h"
#include "scripting/RenumberDlg.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"

namespace {

constexpr int32_t kRenumNothingDoneText = 68;
constexpr int32_t kRenumGaveIdsText = 40;
constexpr int32_t kRenumPlankCountsText = 58;
// The plank command's collection: no read-only wrappers, projections as their masters.
constexpr uint32_t kRenumPlankListFlags = kPlankListToMaster | kPlankListEditableOnly;

// The text is parsed on the first call only, so AcceptElem can ask for the family again and again
// without parsing it anew.
const API_Guid& RenumRefusedFamily()
{
    static const API_Guid family = [] {
        API_Guid g = APINULLGuid;
        GS::StringToGuid("{65EE3FDB-9C3C-4696-B045-B52104D04BA7}", g);
        return g;
    }();
    return family;
}

// Visible layers of every storey while the 3D window is current, else of the active one.
int32_t RenumModelSource(int32_t& filterBits)
{
    // The returned mode and the filter bits are set together because the mode later picks the
    // dialog's count text, which must name the same storeys the collection covered.
    if (GetCurrentWindowType() == APIWind_3DModelID) {
        filterBits = APIFilt_OnVisLayer;
        return kRenumFromAllStoreys;
    }
    filterBits = APIFilt_OnVisLayer | APIFilt_OnActFloor;
    return kRenumFromStorey;
}

// RenumberElems takes order and direction as one word: order 3 with reverse set gives 3 |
// kRenumReverse, order 0 without it gives 0. The unique choice is not in here; it travels in the
// runner.
uint32_t RenumRunFlags(const CWoxRenumSettings& record)
{
    return uint32_t(record.order) | (record.reverse != 0 ? uint32_t(kRenumReverse) : 0u);
}

void RenumClearStatus(DG::Item* statusText)
{
    if (statusText != nullptr)
        SetItemTextA(*statusText, "");
}

}  // namespace

bool CWoxRenumElemList::AcceptElem(const API_Element& elem, GSErrCode*)
{
    // Other element types are taken before the library part is looked up, as only objects are
    // matched against the family.
    if (elem.header.typeID != API_ObjectID)
        return true;
    return !GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(elem), RenumRefusedFamily());
}

// Works in stages: the selection first, then the planks of the model, then a message and no
// dialog. The runner given to the dialog must be the one passed to RenumberElems, as confirming
// leaves the parsed template and the unique choice in it.
void RenumberPlanks(DG::Item* statusText)
{
    // 1.
    CWoxOpEnv env;
    CWoxRenumElems runner;
    CWoxRenumElemList targets;
    RenumClearStatus(statusText);
    // 2.
    targets.CollectSelection(API_ZombieElemID, false, false, false, true);
    int32_t sourceMode = kRenumFromSelection;
    // 3.
    if (targets.GetCount() == 0) {
        // Bound to this block, so it is destroyed before the message box or the dialog appears.
        WaitCursor wait;
        int32_t filterBits = 0;
        sourceMode = RenumModelSource(filterBits);
        CWoxPlankList planks;
        planks.AddAllOfType(filterBits, kRenumPlankListFlags);
        for (const CWoxPlankList::Entry& entry : planks.Entries())
            targets.AddElem(entry.piece->Elem(), nullptr);
    }
    // 4.
    if (targets.GetCount() == 0) {
        WoxSettings().ResMessageBox(kRenumNothingDoneText);
        return;
    }
    // 5.
    CWoxRenumSettings record;
    // Cancelling returns before the undo step and the environment are begun.
    if (!RunRenumberDlg(runner, kRenumPlanksTag, kRenumKindPlanks, targets, kRenumPlankCountsText, sourceMode,
                        record))
        return;
    // 6.
    const uint32_t flags = RenumRunFlags(record);
    // 7. The plank command reports no result.
    RunUndoStepTakenBackOnFailure([&] {
        // env is declared outside the lambda and so outlives the undo step; if RenumberElems
        // throws, CloseCommandEnv is not reached.
        env.Begin(true);
        RenumberElems(runner, &targets, nullptr, flags);
        CloseCommandEnv(env);
    });
}

// A non-null guids list is final: even an empty one brings in neither the selection nor the model,
// and the call ends by showing the zero counts. With null the selection is tried first, then the
// objects of partGuid in the model.
void RenumberObjects(const API_Guid& partGuid, DG::Item* statusText, const char tag[4], int32_t resIdx, int32_t kind,
                     const std::vector<API_Guid>* guids)
{
    // 1.
    CWoxOpEnv env;
    CWoxRenumElems runner;
    vx::CElemListHolderNoDup targets;
    RenumClearStatus(statusText);
    // 2.
    int32_t sourceMode = kRenumFromSelection;
    if (guids != nullptr) {
        targets.AddFromGuidVector(*guids);
    } else {
        targets.CollectSelection(API_ZombieElemID, false, false, false, true);
        if (targets.GetCount() == 0) {
            WaitCursor wait;
            int32_t filterBits = 0;
            sourceMode = RenumModelSource(filterBits);
            vx::CAcadObjListHolder objects(partGuid);
            objects.CollectByTypeInPlan(API_ObjectID, filterBits, true);
            for (size_t i = 0; i < objects.GetCount(); ++i)
                if (const vx::CElemListHolder::CElem* e = objects.GetElemPtr(i))
                    targets.AddByGuid(API_ObjectID, e->guid, nullptr);
        }
    }
    // 3.
    if (targets.GetCount() > 0) {
        CWoxRenumSettings record;
        // Cancelling leaves the status text as cleared at the start and shows no counts.
        if (!RunRenumberDlg(runner, tag, kind, targets, resIdx, sourceMode, record))
            return;
        const uint32_t flags = RenumRunFlags(record);
        RunUndoStepTakenBackOnFailure([&] {
            env.Begin(true);
            RenumberElems(runner, &targets, nullptr, flags);
            CloseCommandEnv(env);
        });
    }
    // 4. Also with no target: two zeros.
    if (statusText != nullptr)
        SetItemTextA(*statusText,
                     WoxSettings().FormatResStdString(kRenumGaveIdsText, runner.count, runner.different).c_str());
}
