// What the joint pages of the plank palette (adjust planks, join to side, balk joints,
// grooves) hold only for as long as they live: the operators taken, the stored marquee and
// the adjust page's picked plane are gone when the user comes back from another page.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HostEdits.h"
#include "HostUi.h"
#include "PlankObjects.h"
#include "TestScenario.h"
#include "UiTestSupport.h"
#include "ui/plank/GroTool.h"
#include "ui/plank/JoinBalkTool.h"
#include "ui/plank/JoinSideTool.h"
#include "ui/plank/JoinToSideTool.h"

namespace {

using hostapp::HostEdits;

// The items every one of these pages has at the same place.
constexpr short kGetOperators = 2, kOperators = 4, kGetMarquee = 5, kShow = 6;
constexpr const char* kSearchAll = "Not selected - searching all Wox planks intersecting targets";

class JointPagesState : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        ASSERT_GT(woxtest::LoadDataLibrary(), 0);
        WoxSettings().UpdateLibraryKinds();
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    }
    void TearDown() override
    {
        scenario_.reset();
        UiFixture::TearDown();
    }
    static std::string Text(DG::Panel& page, short id)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(page, id, info));
        return info.text;
    }

    std::unique_ptr<woxtest::TestScenario> scenario_;
};

TEST_F(JointPagesState, APageSwitchLosesOperatorsMarqueeAndPlane)
{
    const API_Guid plank =
        scenario_->Guid("wox.place_object('Woxbuilder Plank', {pos = {0, 0}, params = {iEndX = 3}})");
    const struct {
        const char* name;
        int32_t index;
    } pages[] = {{"adjust planks", 5}, {"join to side", 6}, {"balk joints", 7}, {"grooves", 8}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        auto& page = OpenPlankPage<CWoxToolChild>(p.index, 4);
        auto* adjust = dynamic_cast<CWoxJoinSideTool*>(&page);
        if (adjust != nullptr) {
            // A plane clicked on the plank's top in the 3D window.
            hostapp::HostUi::Get().SetCurrentWindowType(APIWind_3DModelID);
            scenario_->Run("wox.answer_point({1, 0, 0.2}, {element = g})");
            page.OnCommand(CWoxJoinSideTool::kPickPlane);
            hostapp::HostUi::Get().SetCurrentWindowType(APIWind_FloorPlanID);
            ASSERT_TRUE(adjust->HasOperatorPlane());
        }
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select({plank}, true);
        page.OnCommand(kGetOperators);
        ASSERT_EQ(Text(page, kOperators), "1 elements");
        hostapp::Marquee m;
        m.kind = API_MarqueeHorBox;
        m.box = {-1, -1, 4, 1};
        HostEdits::Get().SetMarquee(m);
        page.OnCommand(kGetMarquee);
        HostEdits::Get().SetMarquee({});
        ASSERT_EQ(Text(page, kShow), "Show");

        auto& again = OpenPlankPage<CWoxToolChild>(p.index, 4);
        EXPECT_EQ(Text(again, kOperators), kSearchAll);
        EXPECT_EQ(Text(again, kShow), "Empty");
        if (adjust != nullptr) {
            EXPECT_FALSE(dynamic_cast<CWoxJoinSideTool&>(again).HasOperatorPlane());
        }
    }
}

}  // namespace
