/*
 * Ties the listener registration to the object's lifetime: added on construction, removed on
 * destruction, and skipped when there is no environment or notifier.
 */
#include "ui/base/SelectionFollower.h"

#include "shell/WoxEnv.h"

namespace {

vx::CAcadElemNotify* Notifier()
{
    CWoxEnv* env = GetWoxEnv();
    return env != nullptr ? env->GetNotifier() : nullptr;
}

}  // namespace

CWoxSelectionFollower::CWoxSelectionFollower()
{
    if (vx::CAcadElemNotify* notifier = Notifier())
        notifier->AddListener(this, 0);
}

CWoxSelectionFollower::~CWoxSelectionFollower()
{
    if (vx::CAcadElemNotify* notifier = Notifier())
        notifier->RemoveListener(this);
}
