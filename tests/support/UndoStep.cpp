#include "UndoStep.h"

#include <gtest/gtest.h>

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
    if (err != NoError)
        ADD_FAILURE() << "ACAPI_CallUndoableCommand answered " << std::hex << err;
}

}  // namespace woxtest
