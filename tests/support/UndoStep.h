#pragma once
// Writes of tests go through the host as the add-on's commands do: inside one undoable
// command (ACAPI_CallUndoableCommand), outside of which the host refuses element edits.
// The step ends before the helper returns, so no step stays open across a test.
//
//   EXPECT_TRUE(woxtest::InUndoStep([&] { return handler.Close(); }));
//   woxtest::InUndoStep([&] { store.SaveToElem(head); });

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace woxtest {

// Runs body as one undo step through the add-on's ACAPI_CallUndoableCommand; a failure of
// the call itself fails the test. An exception escaping body is caught by the host, which
// closes the step; the helper takes the exception back from the host (with the failure
// the host reported for it) and raises it again, so the test sees what body threw.
void RunInUndoStep(const std::function<void()>& body);

// Runs edit in one undo step and answers what it answered.
template <typename F>
auto InUndoStep(F&& edit) -> std::invoke_result_t<F&>
{
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        RunInUndoStep([&] { edit(); });
    } else {
        std::optional<R> result;
        RunInUndoStep([&] { result.emplace(edit()); });
        return std::move(*result);
    }
}

}  // namespace woxtest
