// Element index and GUID in both directions, and GUIDs written on the other byte order.

#include <gtest/gtest.h>

#include "HostApp.h"
#include "HostFixture.h"
#include "shell/ApiForward.h"
#include "shell/host/ElemGuidIndex.h"

namespace {

using hostapp::Application;

// Needs nothing beyond the simulated host that HostFixture sets up.
class ElemGuidIndexTest : public woxtest::HostFixture {};

// Two elements are added so that a lookup which answers the same index for everything would be
// noticed.
TEST_F(ElemGuidIndexTest, IndexAndGuidRoundTrip)
{
    Application& app = Application::Get();
    const API_Guid first = app.AddElement(API_WallID);
    const API_Guid second = app.AddElement(API_SlabID);
    const int32_t index = GuidToElemIndex(second);
    EXPECT_EQ(index, app.FindElement(second)->index);
    EXPECT_NE(index, GuidToElemIndex(first));
    // Starts as null, so a match with the second GUID can only come from the call below.
    API_Guid back = APINULLGuid;
    ElemIndexToGuid(index, &back);
    EXPECT_EQ(back, second);
}

TEST_F(ElemGuidIndexTest, UnknownAnswersNullAndZero)
{
    Application& app = Application::Get();
    const API_Guid gone = app.AddElement(API_WallID);
    // Has to be read before the deletion; afterwards the GUID leads to index 0.
    const int32_t goneIndex = GuidToElemIndex(gone);
    app.DeleteElement(gone);
    struct Case {
        const char* name;
        int32_t index;
        API_Guid guid;
    };
    const Case cases[] = {
        {"deleted element", goneIndex, gone},
        {"never made", 4711, {1, 2, 3, 4, 5, {6, 7, 8, 9, 10, 11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with a real GUID first, to show that a failed lookup overwrites the output with
        // null rather than leaving it alone.
        API_Guid g = c.guid;
        ElemIndexToGuid(c.index, &g);
        EXPECT_EQ(g, APINULLGuid);
        EXPECT_EQ(GuidToElemIndex(c.guid), 0);
    }
}

TEST_F(ElemGuidIndexTest, NoHostTableAnswersNullAndZero)
{
    const API_Guid wall = Application::Get().AddElement(API_WallID);
    const int32_t index = GuidToElemIndex(wall);
    // The lookup works while the table is there, so the zero at the end comes from its absence.
    ASSERT_NE(index, 0);
    wox::SetHostFuncTable(nullptr);
    API_Guid g = wall;
    ElemIndexToGuid(index, &g);
    EXPECT_EQ(g, APINULLGuid);
    EXPECT_EQ(GuidToElemIndex(wall), 0);
}

TEST_F(ElemGuidIndexTest, ConvertGuidByPlatform)
{
    const API_Guid written = {0x01020304, 0x0506, 0x0708, 0x09, 0x0A, {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}};
    API_Guid g = written;
    // The Windows sign leaves the GUID as it is, so the same variable can go on into the next
    // conversion.
    ConvertGuidByPlatform(GS_WIN_PLATFORM_SIGN, &g);
    EXPECT_EQ(g, written);
    ConvertGuidByPlatform(GS_MAC_PLATFORM_SIGN, &g);
    // The 32-bit field and the two 16-bit fields have their bytes reversed, 0x01020304 becoming
    // 0x04030201. The eight single bytes have no byte order and stay.
    const API_Guid swapped = {0x04030201, 0x0605, 0x0807, 0x09, 0x0A, {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}};
    EXPECT_EQ(g, swapped);
}

}  // namespace
