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

// A reinforcement along a plank 3 long and 0.1 wide whose begin is cut at 60 degrees across
// its width, the plane through the begin point: the cut reaches back to x = -0.029 on the
// right side and into the plank up to x = 0.029 on the left. The support plank runs the
// whole length, 0.04 thick and 0.1 high, tied to the plank, on its story and layer, with no
// usage; the owner's cut is made real on it where it cuts it. On the right the plane lies
// wholly beyond the support's begin, so there is nothing to cut and no ending is kept (the
// end fit drops an ending that carries no outline); on the left it cuts the support's begin
// from x = 0.029 at its inner side to 0.052 at its outer side.
TEST_F(SupportPlank, PlacedAndCommitted)
{
    const double pi = 3.14159265358979;
    struct Row {
        const char* name;
        int32_t face;
        double sideY;   // the support's centre across the owner
        double beginX;  // the support's begin after the end fit
        bool ending;    // a 101 row on the support
    } rows[] = {
        {"right side, the cut passes beyond", 1, -0.07, 0.0, false},
        // The fit brings the nominal begin to where the plane meets the inner side.
        {"left side, the cut enters", 3, 0.07, 0.05 * std::tan(30 * pi / 180), true},
    };
    for (const Row& r : rows) {
        const API_Guid owner =
            PlacePlankObject(part_, {}, {{"iEndX", {3.0}}, {"A", {3.0}}, {"iWidth", {0.1}}, {"iUsageId", {}}}).guid;
        API_Guid support = APINULLGuid;
        InUndoStep([&] {
            CWoxOpEnv env;
            IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(owner, true);
            ASSERT_NE(piece, nullptr);
            piece->GetMcList().Add(McOwned(new CWoxMcAngledEnding(101, 60 * pi / 180, pi / 2, 0, 0, 0)), 1);
            CWoxMcReinforce reinforce;
            reinforce.par[3] = 0;    // the whole length
            reinforce.par[2] = 0.1;  // at mid height
            reinforce.par[4] = 0.1;
            reinforce.par[5] = 0.04;
            reinforce.par[6] = 2;
            auto* plank = new CWoxPlankHandlerPlank();
            ASSERT_TRUE(env.Container().Add(plank));
            const CWoxPlankBody body(piece);
            reinforce.PlaceSupportPlank(body, r.face, *plank);
            EXPECT_NE(plank->Flags() & kPieceFlagSupportPlank, 0u) << r.name;
            EXPECT_EQ(plank->supportOwnerLink, piece) << r.name;
            EXPECT_EQ(plank->supportOwner.time_low, owner.time_low) << r.name;
            EXPECT_TRUE(env.Close()) << r.name;
            support = plank->Guid();
        });
        ASSERT_NE(support.time_low, 0u) << r.name;
        const API_Element o = hostapp::Application::Get().FindElement(owner)->rec;
        const API_Element s = hostapp::Application::Get().FindElement(support)->rec;
        EXPECT_EQ(s.header.floorInd, o.header.floorInd) << r.name;
        EXPECT_EQ(s.header.layer, o.header.layer) << r.name;

        // Read back from the committed object.
        CWoxOpEnv env;
        auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(WoxSettings().FindPlankHandler(support, true));
        ASSERT_NE(plank, nullptr) << r.name;
        EXPECT_NEAR(plank->GetWidth(), 0.04, 1e-9) << r.name;
        EXPECT_NEAR(plank->GetHeight(), 0.1, 1e-9) << r.name;
        char usage[64] = "x";
        plank->GetTextProp(3, usage, sizeof usage);
        EXPECT_STREQ(usage, "") << r.name;
        CWoxBottomLine3D line;
        plank->GetBottomLine3D(line, 0);
        EXPECT_NEAR(line.length, 3.0 - r.beginX, 1e-9) << r.name;
        EXPECT_NEAR(line.p0.x, r.beginX, 1e-9) << r.name;
        EXPECT_NEAR(line.p0.y, r.sideY, 1e-9) << r.name;
        EXPECT_NEAR(line.p0.z, 0.05, 1e-9) << r.name;

        CWoxMcList& list = plank->GetMcList();
        const CWoxMcBase* ending = nullptr;
        for (size_t i = 0; i < list.Size(); ++i)
            if (list.At(i).GetCode() == 101)
                ending = &list.At(i);
        ASSERT_EQ(ending != nullptr, r.ending) << r.name;
        if (ending == nullptr) {
            EXPECT_EQ(list.Size(), 0u) << r.name;
        } else {
            // The support's begin face, as the ending shapes it, is the owner's cut plane.
            PlaneEq own{}, cut{};
            const CWoxPlankBody supportBody(plank);
            EXPECT_EQ(ending->GetEndPlane(supportBody, own, false), -1) << r.name;
            cut = MakePlane({0, 0, 0}, {-std::sin(60 * pi / 180), std::cos(60 * pi / 180), 0});
            EXPECT_NEAR(own.a, cut.a, 1e-9) << r.name;
            EXPECT_NEAR(own.b, cut.b, 1e-9) << r.name;
            EXPECT_NEAR(own.c, cut.c, 1e-9) << r.name;
            EXPECT_NEAR(own.d, cut.d, 1e-9) << r.name;
            EXPECT_NEAR(ending->par[1], 60.0, 1e-9) << r.name;
            EXPECT_NEAR(ending->par[2], 90.0, 1e-9) << r.name;
            EXPECT_EQ(list.Size(), 1u) << r.name;
        }
        env.End();
    }
}

}  // namespace
}  // namespace woxtest
