// Forwarders call through the handed-over table; an empty slot answers "not supported".

#include <gtest/gtest.h>

#include "shell/AddOnExports.h"
#include "shell/ApiForward.h"
#include "HostApp.h"
#include "HostFixture.h"

namespace {

// Checks that a forwarder takes its target from the installed table at call time, so a cleared
// slot or a removed table turns a working call into APIERR_NOTSUPPORTED.
class ForwarderTest : public woxtest::HostFixture {};

TEST_F(ForwarderTest, EmptySlotAnswersNotSupported)
{
    API_Element e{};
    e.header.guid = hostapp::Application::Get().AddElement(API_WallID);
    EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
    EXPECT_EQ(e.header.typeID, API_WallID);

    ASSERT_TRUE(hostapp::Application::Get().ClearSlot("ACAPI_Element_Get"));
    // Hands the table over again after clearing, so the forwarder works from its changed state.
    SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
    EXPECT_EQ(ACAPI_Element_Get(&e), APIERR_NOTSUPPORTED);
}

TEST_F(ForwarderTest, NoTableAnswersNotSupported)
{
    wox::SetHostFuncTable(nullptr);
    API_Element e{};
    EXPECT_EQ(ACAPI_Element_Get(&e), APIERR_NOTSUPPORTED);
}

}  // namespace
