#pragma once
// What every modelling command of the tool pages shares: gathering its targets and
// operators from the selection, the marquee and the page's operator list, picking and
// showing operator lists, and the command wrapper, which runs the command as exactly one
// host undoable command and hands its failures to the page after the undo step has ended.

#include <cstdint>
#include <exception>
#include <functional>

#include "ApiErrors.h"

class CWoxOpEnv;
class CWoxPlankList;
class MarqueeArea;
namespace DG {
class Item;
}
namespace vx {
class CElemListHolder;
}

// Kind masks for CWoxPlankList::AddByGuid: the accepted piece kinds in the upper 16 bits
// (with 0x4000), the entry's flags in the lower ones.
enum : uint32_t {
    // Targets of join ends, adjust planks and join to side: planks, logs and boards.
    kToolTargetMask = 0x76005,
    // Operators of join to side: planks, logs and boards.
    kToolJoinOperatorMask = 0x76006,
    // Operators of adjust planks: every piece kind, read-only roofs and host elements too.
    kToolAnyOperatorMask = 0xFFFF6002,
    // Picking operators into a page's list: any element with a handler, a projection
    // standing for its master.
    kToolPickMask = 0x2002,
};

// Fills the plank list: its operation area from the stored marquee (when it holds one) or
// the host's marquee; the selected pieces with the target mask; and, with an operator list,
// its elements (or, when it is empty, every object, wall, column, beam, slab and plane roof
// of the model on a visible layer) with the operator mask. The counts go into the text items given. False,
// after telling the user to select targets, when the list stays empty.
bool ToolGatherTargets(CWoxPlankList& planks, uint32_t targetMask, DG::Item* targetText,
                       const vx::CElemListHolder* operators, uint32_t operatorMask, DG::Item* operatorText,
                       const MarqueeArea* storedMarquee);

// The selected elements that have a piece the mask accepts, in place of the list's.
void CollectSelectedPlanks(vx::CElemListHolder& list, uint32_t mask);

// Selects the list's elements in the host and shows them.
void SelectElemsOfList(const vx::CElemListHolder& list);

// Closes a command's operation environment, writing every changed piece; when not every
// change was written (the log says which), std::runtime_error, so that the command does not
// report success.
void CloseCommandEnv(CWoxOpEnv& env);

// Runs the body as one undoable command named after the add-on. An exception inside is kept
// and thrown again once the undo step has ended (one outside the standard hierarchy as
// std::runtime_error "Unknown exception inside Undo"); a host that refuses the command is
// noted in the log window. False when the host refused the command or ended it without effect.
bool RunUndoableCommand(const std::function<void()>& body);

// Runs the body as one undoable command named after the add-on, which the host takes back
// whole when the body fails: the body then answers an error (a vx::CAcadException's own
// code, else the general one). Its exception (one outside the standard hierarchy as
// std::runtime_error "Unknown exception inside Undo") is raised again after the call; a host
// that refuses the command without one is noted in the log window.
void RunUndoStepTakenBackOnFailure(const std::function<void()>& body);

// Inside a catch block of an undoable command's body: keeps the exception being handled as
// the kind the page reports (one outside the standard hierarchy as std::runtime_error
// "Unknown exception inside Undo") and answers the error that takes the command back (a
// vx::CAcadException's own code, else the general one).
GSErrCode KeepBodyException(std::exception_ptr& kept);

// The command wrapper. Run sets the wait cursor, opens the command's operation environment
// and plank list, gathers the targets (gather answering false ends the command quietly) and
// runs the body in one undoable command named after the add-on: the environment begun
// again, operation on the planks, the user told when nothing changed, the environment closed
// (writing every changed piece), then done (the page's result text). An exception inside is
// kept and thrown again once the undo step has ended; a host that refuses the undoable
// command is noted in the log window. True when the targets were gathered and the host ran the
// command to its end.
class CWoxToolCommand {
public:
    using Gather = std::function<bool(CWoxPlankList& planks)>;
    using Operation = std::function<void(CWoxPlankList& planks)>;
    using Done = std::function<void()>;

    static bool Run(const Gather& gather, const Operation& operation, const Done& done);
};
