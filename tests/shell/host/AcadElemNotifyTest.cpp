// The notification dispatcher: listeners in order, once each; a listener's exception is
// logged and never reaches the host.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "HostUi.h"
#include "shell/host/AcadElemNotify.h"

namespace {

// Appends each project event to a vector held by reference, so several listeners write into one
// log and their relative order can be checked. The other callbacks do nothing, which keeps
// unrelated events out of the log.
class Listener : public vx::IAcadElemNotifyEvents {
public:
    Listener(std::vector<std::string>& calls, std::string name, bool throws = false)
        : calls_(calls), name_(std::move(name)), throws_(throws)
    {
    }
    void OnElemNew(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemChanged(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemDeleted(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnBeginEvents(const vx::AcadEventInfo&) override {}
    void OnEndEvents(const vx::AcadEventInfo&) override {}
    void OnSelectionChanged(const API_Element*, const API_Neig*) override {}
    void OnUndoLostElem(vx::CAcadElemNotify&) override {}
    void OnProjectEvent(int32_t code, int32_t) override
    {
        // The entry is written before the throw, so a failing listener still shows that it was
        // called.
        calls_.push_back(name_ + ":" + std::to_string(code));
        if (throws_)
            throw std::runtime_error("listener failed");
    }

private:
    std::vector<std::string>& calls_;
    std::string name_;
    bool throws_;
};

class AcadElemNotify : public woxtest::HostFixture {};

TEST_F(AcadElemNotify, ListenersInOrderEachOnce)
{
    std::vector<std::string> calls;
    Listener a(calls, "a"), b(calls, "b");
    vx::CAcadElemNotify* n = vx::CAcadElemNotify::GetGlobal();
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->Install(), NoError);
    n->AddListener(&a, 0);
    n->AddListener(&b, 0);
    // Adding a second time with a different second argument must not bring a second call: the
    // expected log holds "a:4" once.
    n->AddListener(&a, 1);
    // Removing a null listener has to leave the two registered ones in place.
    n->RemoveListener(nullptr);
    EXPECT_TRUE(hostapp::HostUi::Get().DeliverProjectEvent(APINotify_Open, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:4", "b:4"}));
    n->RemoveListener(&a);
    hostapp::HostUi::Get().DeliverProjectEvent(APINotify_Close, 0);
    EXPECT_EQ(calls.back(), "b:32");
    // Two entries come from the open event and one from the close event, which reached b alone.
    EXPECT_EQ(calls.size(), 3u);
    // The dispatcher was given the address of a local object, so b is taken off before it goes out
    // of scope.
    n->RemoveListener(&b);
}

TEST_F(AcadElemNotify, ListenerExceptionIsLoggedAndStopsThatEvent)
{
    std::vector<std::string> calls;
    Listener bad(calls, "bad", true), later(calls, "later");
    vx::CAcadElemNotify* n = vx::CAcadElemNotify::GetGlobal();
    ASSERT_EQ(n->Install(), NoError);
    n->AddListener(&bad, 0);
    n->AddListener(&later, 0);
    // Starts at a value other than NoError, so the check below proves that the delivery wrote the
    // answer.
    GSErrCode answer = -1;
    EXPECT_TRUE(hostapp::HostUi::Get().DeliverProjectEvent(APINotify_Open, 0, &answer));
    EXPECT_EQ(answer, NoError);
    // The throw ends the round: later stands behind bad in the order and is not called for this
    // event.
    EXPECT_EQ(calls, (std::vector<std::string>{"bad:4"}));
    const auto& report = hostapp::HostUi::Get().ReportLines();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0], "Woxbuilder exception std::runtime_error: listener failed\nvx::CAcadElemNotify\n");
    n->RemoveListener(&bad);
    n->RemoveListener(&later);
}

}  // namespace
