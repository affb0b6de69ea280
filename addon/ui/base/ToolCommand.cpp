#include "ui/base/ToolCommand.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "DGItems.h"
#include "pieces/ChangeHandler.h"
#include "pieces/ElemBase.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/ElemSelect.h"
#include "shell/host/WaitCursor.h"

namespace {

constexpr int32_t kSelectTargetsText = 3;
constexpr int32_t kElementsText = 5;
constexpr int32_t kPickedSelectedText = 6;
constexpr int32_t kPickedAllText = 7;
constexpr int32_t kShowOptions = vx::kSelClearFirst | vx::kSelAskHiddenLayers | vx::kSelZoom;

int32_t SelectionTextList()
{
    CWoxEnv* env = GetWoxEnv();
    return env != nullptr ? env->GetLangRecord().selTextBlock : WoxEnvOwn().ConfigRecord().selTextBlock;
}

// Adds the listed elements with the mask; how many were taken. Roofs of the model other
// than plane roofs are left out when the whole model is searched.
int32_t AddOperators(CWoxPlankList& planks, const vx::CElemListHolder& list, uint32_t mask, bool wholeModel)
{
    int32_t count = 0;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        API_Element elem{};
        if (list.GetElem(i, elem) != NoError)
            continue;
        if (wholeModel && elem.header.typeID == API_RoofID && elem.roof.roofClass != API_PlaneRoofID)
            continue;
        if (planks.AddByGuid(elem, mask) != nullptr)
            ++count;
    }
    return count;
}

// The selection, each element handed to the plank list as soon as it is collected, with the
// record the collection has just read: nothing between the two writes to the host, so a
// second read would answer the same bytes, and only later, once the planks opened before it
// have pushed the record out of the cache.
class ToolCommandSelectedTargets : public vx::CElemListHolderNoDup {
public:
    ToolCommandSelectedTargets(CWoxPlankList& planks, uint32_t mask) : planks_(planks), mask_(mask) {}

    GSErrCode AddElem(const API_Element& elem, CElem** entry) override
    {
        CElem* added = nullptr;
        const GSErrCode err = CElemListHolderNoDup::AddElem(elem, &added);
        if (entry != nullptr)
            *entry = added;
        if (err != NoError || added == nullptr)
            return err;
        API_Element target;
        if (added->fromSection) {
            // It stands for the element the section shows: that element's record.
            if (GetElem(GetCount() - 1, target) != NoError)
                return NoError;
        } else {
            target = elem;
        }
        if (planks_.AddByGuid(target, mask_) != nullptr)
            ++added_;
        return NoError;
    }

    int32_t Added() const { return added_; }

private:
    CWoxPlankList& planks_;
    uint32_t mask_;
    int32_t added_ = 0;
};

// What the undoable command hands its body.
struct BodyCall {
    const std::function<void()>* body;
    std::exception_ptr kept;
    // A failed body answers an error (the exception's own code, else the general one), so
    // that the host takes back everything the command changed.
    bool failureAnswersError = false;
};

// The body of the undoable command: nothing may reach the host's undo machinery, so every
// exception is kept as the kind the page reports.
GSErrCode RunBody(void* data)
{
    BodyCall& call = *static_cast<BodyCall*>(data);
    try {
        (*call.body)();
        return NoError;
    } catch (...) {
        const GSErrCode failure = KeepBodyException(call.kept);
        return call.failureAnswersError ? failure : NoError;
    }
}

// Whether the command changed anything, as the list counts it (the targets a save would
// write), telling the user when it did not. Once one target would be written the answer is
// known. A target the commit's scan then asks the same question of, before anything else
// reads or changes it, is left to that scan, so that it is asked once and not twice: an
// element in the host, editable and not written yet in this command, under an environment
// that commits at its close, while the change tracker has nothing to follow up first.
void TellWhenNothingChanged(CWoxOpEnv& env, CWoxPlankList& planks)
{
    CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    const bool commitScansNext = env.Parent() == nullptr && (tracker.Pause() != 0 || tracker.Count() == 0);
    bool changed = false;
    for (const CWoxPlankList::Entry& e : planks.Entries()) {
        IWoxPlankHandler* piece = e.piece;
        if (changed && commitScansNext && piece->HighestSaveResult() == 0 && piece->Guid() != APINULLGuid &&
            (piece->Flags() & kElemFlagReadOnly) == 0)
            continue;
        const int32_t r = std::max(piece->SaveElem(false, false), piece->HighestSaveResult());
        if (r != 0 && !(r == 3 && piece->Guid() == APINULLGuid))
            changed = true;
    }
    // The list's own count, for its message.
    if (!changed)
        planks.CountChanged(true);
}

}  // namespace

GSErrCode KeepBodyException(std::exception_ptr& kept)
{
    GSErrCode failure = APIERR_GENERAL;
    try {
        throw;
    } catch (const vx::CAcadException& e) {
        if (e.ErrCode() != NoError)
            failure = e.ErrCode();
        kept = std::make_exception_ptr(e);
    } catch (const std::exception& e) {
        try {
            RethrowException(e);
        } catch (...) {
            kept = std::current_exception();
        }
    } catch (...) {
        kept = std::make_exception_ptr(std::runtime_error("Unknown exception inside Undo"));
    }
    return failure;
}

bool ToolGatherTargets(CWoxPlankList& planks, uint32_t targetMask, DG::Item* targetText,
                       const vx::CElemListHolder* operators, uint32_t operatorMask, DG::Item* operatorText,
                       const MarqueeArea* storedMarquee)
{
    CWoxSettings& settings = WoxSettings();
    // 1. The operation area.
    MarqueeArea& area = planks.Marquee();
    area.Clear();
    if (storedMarquee != nullptr && storedMarquee->Polygon().HasSize())
        area.SetPolygon(storedMarquee->Polygon());
    else
        area.ReadCurrent(false);
    // 2. and 3. The selected targets.
    ToolCommandSelectedTargets selected(planks, targetMask);
    selected.CollectSelection(API_ZombieElemID, false, false, false, true);
    const int32_t targets = selected.Added();
    if (targetText != nullptr)
        SetItemTextA(*targetText, settings.FormatResStdString(kPickedSelectedText, int(targets)).c_str());
    // 4. The operators.
    if (operators != nullptr) {
        int32_t count = 0;
        int32_t text = kElementsText;
        if (operators->GetCount() > 0) {
            count = AddOperators(planks, *operators, operatorMask, false);
        } else {
            // Only elements on visible layers: what the user cannot see is no operator.
            vx::CElemListHolderNoDup model;
            WXMISC_AddTargetElemTypes(model, 2);
            count = AddOperators(planks, model, operatorMask, true);
            text = kPickedAllText;
        }
        if (operatorText != nullptr)
            SetItemTextA(*operatorText, settings.FormatResStdString(text, int(count)).c_str());
    }
    // 5.
    if (planks.Count() > 0)
        return true;
    settings.ResMessageBox(kSelectTargetsText);
    return false;
}

void CollectSelectedPlanks(vx::CElemListHolder& list, uint32_t mask)
{
    list.Clear();
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ZombieElemID, false, false, false, true);
    CWoxPlankList scratch;
    for (size_t i = 0; i < selected.GetCount(); ++i) {
        API_Element elem{};
        if (selected.GetElem(i, elem) != NoError)
            continue;
        // A projection replaced by its master comes back with the master's record.
        if (scratch.AddByGuid(elem, mask) != nullptr)
            list.AddElem(elem, nullptr);
    }
}

void SelectElemsOfList(const vx::CElemListHolder& list)
{
    vx::CAcadElemSelect select(SelectionTextList(), kShowOptions);
    for (size_t i = 0; i < list.GetCount(); ++i) {
        API_Element elem{};
        if (list.GetElem(i, elem) == NoError)
            select.AddElem(elem);
    }
    select.Run();
}

bool CWoxToolCommand::Run(const Gather& gather, const Operation& operation, const Done& done)
{
    // 1. to 3.
    WaitCursor wait;
    CWoxOpEnv env;
    CWoxPlankList planks;
    if (!gather(planks))
        return false;
    // 5. and 6.
    const std::function<void()> body = [&] {
        env.Begin(true);
        operation(planks);
        TellWhenNothingChanged(env, planks);
        CloseCommandEnv(env);
        done();
    };
    return RunUndoableCommand(body);
}

void CloseCommandEnv(CWoxOpEnv& env)
{
    if (!env.Close())
        throw std::runtime_error("CWoxOpEnv::Close: not every change was written, see the log");
}

void RunUndoStepTakenBackOnFailure(const std::function<void()>& body)
{
    BodyCall call{&body, nullptr, true};
    const GSErrCode err = ACAPI_CallUndoableCommand(WoxSettings().GetUndoName().c_str(), &RunBody, &call);
    if (call.kept)
        std::rethrow_exception(call.kept);
    if (err != NoError)
        LogUndoableCommandError(err);
}

bool RunUndoableCommand(const std::function<void()>& body)
{
    BodyCall call{&body, nullptr};
    const GSErrCode err = ACAPI_CallUndoableCommand(WoxSettings().GetUndoName().c_str(), &RunBody, &call);
    if (err != NoError)
        LogUndoableCommandError(err);
    if (call.kept)
        std::rethrow_exception(call.kept);
    return err == NoError;
}
