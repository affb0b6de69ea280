#pragma once
// Stacks a symbol hook on an evaluator for the life of this object: names go to the own
// hook first, then to the hook that was installed before; the previous hook is put back
// when the handler goes away.

#include "shell/script/Eval.h"

namespace vx {

class CEvalSymHookHandler : public IEvalSymHook {
public:
    CEvalSymHookHandler(CEval& eval, IEvalSymHook* own);
    ~CEvalSymHookHandler() override;
    CEvalSymHookHandler(const CEvalSymHookHandler&) = delete;
    CEvalSymHookHandler& operator=(const CEvalSymHookHandler&) = delete;

    int LookupSym(const char* name, double& value) override;

    IEvalSymHook* Previous() const { return previous_; }

private:
    CEval& eval_;
    IEvalSymHook* own_;
    IEvalSymHook* previous_;
};

}  // namespace vx
