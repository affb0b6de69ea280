#include "AcadElemNotify.h"

#include <algorithm>

#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"

namespace vx {

namespace {

CAcadElemNotify* g_notify = nullptr;

GSErrCode ProjectEventCallback(int32_t code, int32_t param)
{
    if (g_notify != nullptr)
        g_notify->DispatchProjectEvent(code, param);
    return NoError;
}

}  // namespace

CAcadElemNotify::CAcadElemNotify(int32_t options) : options_(options) { g_notify = this; }

CAcadElemNotify::~CAcadElemNotify()
{
    if (g_notify == this)
        g_notify = nullptr;
}

CAcadElemNotify* CAcadElemNotify::GetGlobal() { return g_notify; }

GSErrCode CAcadElemNotify::Install()
{
    if (installed_)
        return NoError;
    // Element and selection callbacks join here once the host offers them.
    GSErrCode err = ACAPI_Notify_CatchProjectEvent(APINotify_All, &ProjectEventCallback);
    if (err != NoError)
        return err;
    installed_ = true;
    return NoError;
}

void CAcadElemNotify::AddListener(IAcadElemNotifyEvents* listener, int32_t flags)
{
    for (const auto& l : listeners_)
        if (l.listener == listener)
            return;
    listeners_.push_back({listener, flags});
}

void CAcadElemNotify::RemoveListener(IAcadElemNotifyEvents* listener)
{
    if (g_notify == nullptr)
        return;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const Listener& l) { return l.listener == listener; }),
                     listeners_.end());
}

bool CAcadElemNotify::IsListening(const IAcadElemNotifyEvents* listener) const
{
    for (const auto& l : listeners_)
        if (l.listener == listener)
            return true;
    return false;
}

void CAcadElemNotify::DispatchProjectEvent(int32_t code, int32_t param)
{
    try {
        // A listener may add or remove listeners while it runs: walk a copy and skip the
        // ones removed meanwhile.
        std::vector<Listener> listeners = listeners_;
        for (const auto& l : listeners)
            if (IsListening(l.listener))
                l.listener->OnProjectEvent(code, param);
    } catch (const std::exception& e) {
        OnListenerException(e);
    }
}

}  // namespace vx

void CLogsNotify::OnListenerException(const std::exception& e)
{
    WoxSettings().LogException(e, "vx::CAcadElemNotify");
}

namespace {
CLogsNotify g_logsNotify;
}
