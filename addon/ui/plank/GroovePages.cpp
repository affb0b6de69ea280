/*
 * Carries out the operator and marquee buttons on the list and marquee its caller owns, and runs
 * the groove joint with a count for the status line. RunGrooveJoint counts the targets' new joints
 * on both sides of MakeGrooveJoint and splits run.count by the difference; ShowGrooveJointCounts
 * then writes the two numbers.
 */
#include "ui/plank/GroovePages.h"

#include <algorithm>

#include "machining/GrooveJoint.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "ui/base/ToolCommand.h"

namespace {

// CWoxGroTool passes its item ids here unchanged, so these numbers must equal those in its Item
// enum.
enum : int32_t { kGetOperators = 2, kSelect = 3, kGetMarquee = 5, kShow = 6 };
constexpr uint32_t kFlagTarget = 1;
constexpr int32_t kGrooveCode = 301;
constexpr int32_t kBalkJointCode = 401;
constexpr int32_t kStateNew = 1;
constexpr int32_t kMaleFemaleText = 38;

// Grooves and balk joints the run has added to the targets so far.
int32_t NewTargetJoints(const CWoxPlankList& planks)
{
    int32_t count = 0;
    for (const CWoxPlankList::Entry& e : planks.Entries()) {
        // Operators and pieces marked for deletion do not count.
        if ((e.flags & kFlagTarget) == 0 || e.piece->DeleteState() != 0)
            continue;
        const CWoxMcList& list = e.piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i) {
            const CWoxMcBase& mc = list.At(i);
            // Only joints in the new state count, which leaves out grooves the target already had.
            if (mc.state == kStateNew && (mc.GetCode() == kGrooveCode || mc.GetCode() == kBalkJointCode))
                ++count;
        }
    }
    return count;
}

}  // namespace

bool GroovePageOperatorCommand(int32_t id, vx::CElemListHolder& operators, MarqueeArea& marquee)
{
    switch (id) {
    case kGetOperators:
        CollectSelectedPlanks(operators, kToolPickMask);
        return true;
    case kSelect:
        SelectElemsOfList(operators);
        return true;
    case kGetMarquee:
        marquee.ReadCurrent(true);
        return true;
    case kShow:
        marquee.Restore();
        return true;
    default:
        return false;
    }
}

CWoxGrooveJointCounts RunGrooveJoint(CWoxPlankList& planks, CWoxGroRun& run, const PlankBodyOffsets& grooveOffsets,
                                     const PlankBodyOffsets& searchOffsets)
{
    // The run counts everything it made; what it added to the targets are their joints, the
    // rest was done to the operators.
    const int32_t before = NewTargetJoints(planks);
    run.count = 0;
    MakeGrooveJoint(planks, run, grooveOffsets, searchOffsets);
    CWoxGrooveJointCounts counts;
    // With 3 new joints before, 8 after and run.count 7, male is 5 and female 2. The bounds keep
    // both from going negative, for instance when a target counted before is deleted during the
    // run.
    counts.male = std::min(run.count, std::max(0, NewTargetJoints(planks) - before));
    counts.female = run.count - counts.male;
    return counts;
}

void ShowGrooveJointCounts(DG::Item& status, const CWoxGrooveJointCounts& counts)
{
    SetItemTextA(status, WoxSettings().FormatResStdString(kMaleFemaleText, int(counts.male), int(counts.female)).c_str());
}
