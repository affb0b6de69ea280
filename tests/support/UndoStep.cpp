#include "UndoStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DGHost.h"
#include "HostEdits.h"
#include "shell/ApiForward.h"

namespace woxtest {

namespace {

GSErrCode RunBody(void* data)
{
    (*static_cast<const std::function<void()>*>(data))();
    return NoError;
}

}  // namespace

void RunInUndoStep(const std::function<void()>& body)
{
    GSErrCode err = ACAPI_CallUndoableCommand("Test", &RunBody, const_cast<std::function<void()>*>(&body));
    // Only a failed call has a failure of its own: one kept from an earlier command (or from
    // a command inside body that the add-on ran itself) is not this body's.
    hostapp::HostEdits::CommandFailure failure;
    if (err != NoError)
        failure = hostapp::HostEdits::Get().TakeCommandFailure();
    if (failure.exception) {
        // The test gets the exception itself instead of the host's report of it.
        std::vector<std::string> reports = hostdg::TakeFailures();
        auto it = std::find(reports.begin(), reports.end(), failure.report);
        if (it != reports.end())
            reports.erase(it);
        for (const std::string& r : reports)
            hostdg::ReportFailure(r);
        std::rethrow_exception(failure.exception);
    }
    if (err != NoError)
        ADD_FAILURE() << "ACAPI_CallUndoableCommand answered " << std::hex << err;
}

}  // namespace woxtest
