/*
 * Links symbol hooks into a chain through the evaluator's symHook: a handler saves the hook it
 * replaces and restores it, so nested handlers must end in reverse order.
 */
#include "elements/EvalSymHookHandler.h"

namespace vx {

CEvalSymHookHandler::CEvalSymHookHandler(CEval& eval, IEvalSymHook* own)
    : eval_(eval), own_(own), previous_(eval.symHook)
{
    eval_.symHook = this;
}

CEvalSymHookHandler::~CEvalSymHookHandler() { eval_.symHook = previous_; }

int CEvalSymHookHandler::LookupSym(const char* name, double& value)
{
    int answer = own_ != nullptr ? own_->LookupSym(name, value) : kNotFound;
    if (answer == kNotFound && previous_ != nullptr)
        answer = previous_->LookupSym(name, value);
    return answer;
}

}  // namespace vx
