// The support plank of a reinforcement, set up in an operation environment and committed.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HostApp.h"
#include "HostFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "machining/McEndings.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {
namespace {

class SupportPlank : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        part_ = LoadDataLibrary();
        ASSERT_GT(part_, 0);
        WoxSettings().UpdateLibraryKinds();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
    }
    int32_t part_ = 0;
};

// A reinforcement on the right side of a plank: the support plank runs its whole length,
// 0.04 thick and 0.1 high, tied to the plank, on its story and layer, with no usage.
TEST_F(SupportPlank, PlacedAndCommitted)
{
    const API_Guid owner = PlacePlankObject(part_, {}, {{"iEndX", {3.0}}, {"A", {3.0}}, {"iUsageId", {}}}).guid;
    API_Guid support = APINULLGuid;
    InUndoStep([&] {
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(owner, true);
        ASSERT_NE(piece, nullptr);
        piece->GetMcList().Add(McOwned(new CWoxMcAngledEnding(101, 60 * 3.14159265358979 / 180, 3.14159265358979 / 2,
                                                              0, 0, 0)),
                               1);
        CWoxMcReinforce reinforce;
        reinforce.par[3] = 0;     // the whole length
        reinforce.par[2] = 0.1;   // at mid height
        reinforce.par[4] = 0.1;
        reinforce.par[5] = 0.04;
        reinforce.par[6] = 2;
        auto* plank = new CWoxPlankHandlerPlank();
        ASSERT_TRUE(env.Container().Add(plank));
        const CWoxPlankBody body(piece);
        reinforce.PlaceSupportPlank(body, 1, *plank);
        EXPECT_NE(plank->Flags() & kPieceFlagSupportPlank, 0u);
        EXPECT_EQ(plank->supportOwnerLink, piece);
        EXPECT_EQ(plank->supportOwner.time_low, owner.time_low);
        EXPECT_TRUE(env.Close());
        support = plank->Guid();
    });
    ASSERT_NE(support.time_low, 0u);
    const API_Element o = hostapp::Application::Get().FindElement(owner)->rec;
    const API_Element s = hostapp::Application::Get().FindElement(support)->rec;
    EXPECT_EQ(s.header.floorInd, o.header.floorInd);
    EXPECT_EQ(s.header.layer, o.header.layer);
    IWoxPlankHandler* placed = nullptr;
    CWoxOpEnv env;
    placed = WoxSettings().FindPlankHandler(support, true);
    ASSERT_NE(placed, nullptr);
    auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(placed);
    ASSERT_NE(plank, nullptr);
    EXPECT_NEAR(plank->GetWidth(), 0.04, 1e-9);
    EXPECT_NEAR(plank->GetHeight(), 0.1, 1e-9);
    char usage[64] = "x";
    plank->GetTextProp(3, usage, sizeof usage);
    EXPECT_STREQ(usage, "");
    // Lying on the right side, 0.02 off it, from 0.05 to 0.15 up.
    CWoxBottomLine3D line;
    plank->GetBottomLine3D(line, 0);
    EXPECT_NEAR(line.length, 3.0, 1e-9);
}

}  // namespace
}  // namespace woxtest
