// The host clock: standing still unless the scenario or a test moves it, and what the
// add-on reads through GetTickCount.

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "HostUi.h"
#include "Scenario.h"
#include "shell/XmlBase.h"

namespace {

class HostClock : public woxtest::HostFixture {};

TEST_F(HostClock, ScenarioMovesTheClockTheAddOnReads)
{
    hostapp::Scenario scenario(hostapp::ScenarioContext{outDir_, dataDir_, configDir_, nullptr});
    EXPECT_EQ(HostTickCount(), 0u);
    ASSERT_TRUE(scenario.RunString("wox.check(wox.clock() == 0, 'starts at 0') wox.advance_clock(1500) "
                                   "wox.check(wox.clock() == 1500, 'moved')"))
        << scenario.Error();
    EXPECT_EQ(HostTickCount(), 1500u);
    EXPECT_FALSE(scenario.RunString("wox.advance_clock(-1)"));
    EXPECT_NE(scenario.Error().find("wox.advance_clock"), std::string::npos) << scenario.Error();

    hostapp::HostUi::Get().SetClock(0xFFFFFFFFu);
    hostapp::HostUi::Get().AdvanceClock(2);
    EXPECT_EQ(HostTickCount(), 1u) << "wraps around like the system's tick count";
}

}  // namespace
