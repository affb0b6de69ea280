// Lifting roofs by a thickness at right angles to their planes and putting them back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "Prompts.h"
#include "shell/ApiForward.h"
#include "shell/host/LiftRoof.h"

namespace {

using hostapp::Application;

// Keeps every report instead of showing the first.
class Recording : public vx::CAcadLiftRoofHandler {
public:
    // Passing the code back unchanged keeps the handler's own flow going as if the report had been
    // shown, while the text is only stored.
    int32_t ReportError(int32_t errCode, const char* text) override
    {
        // The std::string made here copies the text, so the caller's buffer need not outlive the
        // call.
        reports.push_back(text);
        return errCode;
    }
    std::vector<std::string> reports;
};

// Roofs go straight into the simulated host and are read back from it, so the tests judge what
// LiftRoofs left in the host's records and not what the handler believes it did.
class LiftRoof : public woxtest::HostFixture {
protected:
    API_Guid PlaneRoof(double angle, double level = 3.0)
    {
        API_Guid g = Application::Get().AddElement(API_RoofID);
        // The reference points into the host's own element, so the lines below edit the stored
        // roof. The level goes into both the record and the geometry, so that the two agree when
        // the roof is placed.
        hostapp::ElementRec& e = *Application::Get().FindElement(g);
        e.rec.roof.roofClass = API_PlaneRoofID;
        e.rec.roof.planeRoof.angle = angle;
        e.rec.roof.planeRoof.levelHeight = level;
        e.geometry.level = level;
        hostapp::HostEdits::Get().Place(g);
        return g;
    }
    // The first plane always gets the main angle, so only otherAngle decides whether the slopes
    // differ.
    API_Guid PolyRoof(int32_t levelNum, double mainAngle, double otherAngle)
    {
        API_Guid g = Application::Get().AddElement(API_RoofID);
        hostapp::ElementRec& e = *Application::Get().FindElement(g);
        e.rec.roof.roofClass = API_PolyRoofID;
        e.rec.roof.polyRoof.levelNum = levelNum;
        e.rec.roof.polyRoof.mainAngle = mainAngle;
        e.rec.roof.polyRoof.planeCount = 2;
        e.rec.roof.polyRoof.planeAngles[0] = mainAngle;
        e.rec.roof.polyRoof.planeAngles[1] = otherAngle;
        e.rec.roof.polyRoof.levelHeight = 3.0;
        e.geometry.level = 3.0;
        // This id turns up in the expected report texts as "Roof id=R-1".
        e.idText = "R-1";
        hostapp::HostEdits::Get().Place(g);
        return g;
    }
    // Looks the roof up anew and returns a copy, so each call shows the host's state at that
    // moment.
    static API_RoofType Roof(const API_Guid& g) { return Application::Get().FindElement(g)->rec.roof; }
};

// At 45 degrees a thickness of 0.2 raises the level by 0.2 / cos(45°), about 0.2828, from 3.0 to
// about 3.2828.
TEST_F(LiftRoof, PlaneRoofRisesAtRightAnglesOnceAndComesBack)
{
    const double pi = std::acos(-1.0);
    API_Guid roof = PlaneRoof(pi / 4), steep = PlaneRoof(pi / 2);
    Recording h;
    API_Guid failing;
    ASSERT_EQ(woxtest::InUndoStep([&] { return h.LiftRoofs(0.2, &failing); }), NoError);
    EXPECT_EQ(failing, APINULLGuid);
    EXPECT_NEAR(Roof(roof).planeRoof.levelHeight, 3.0 + 0.2 / std::cos(pi / 4), 1e-9);
    EXPECT_DOUBLE_EQ(Roof(steep).planeRoof.levelHeight, 3.0);  // vertical: left alone
    EXPECT_EQ(h.LiftedCount(), 1u);
    // Lifting again by the same thickness through the same handler must not add up: the level
    // stays near 3.2828 and does not go on to about 3.5657.
    ASSERT_EQ(woxtest::InUndoStep([&] { return h.LiftRoofs(0.2, &failing); }), NoError);
    EXPECT_NEAR(Roof(roof).planeRoof.levelHeight, 3.0 + 0.2 / std::cos(pi / 4), 1e-9);
    woxtest::InUndoStep([&] { h.RestoreLevels(); });
    EXPECT_DOUBLE_EQ(Roof(roof).planeRoof.levelHeight, 3.0);
    EXPECT_DOUBLE_EQ(h.LiftHeight(), 0.0);
    EXPECT_TRUE(h.reports.empty());
}

TEST_F(LiftRoof, MultiPlaneRoofs)
{
    // One roof for each outcome: no levels, so it is reported and stays; angles 0.2 apart, so it
    // is lifted by the main angle and reported; angles 0.005 apart, so it is lifted without a
    // report.
    API_Guid noLevels = PolyRoof(0, 0.5, 0.5), differing = PolyRoof(1, 0.5, 0.7), even = PolyRoof(1, 0.5, 0.505);
    Recording h;
    API_Guid failing;
    ASSERT_EQ(woxtest::InUndoStep([&] { return h.LiftRoofs(0.1, &failing); }), NoError);
    EXPECT_DOUBLE_EQ(Roof(noLevels).polyRoof.levelHeight, 3.0);
    EXPECT_NEAR(Roof(differing).polyRoof.levelHeight, 3.0 + 0.1 / std::cos(0.5), 1e-9);
    EXPECT_NEAR(Roof(even).polyRoof.levelHeight, 3.0 + 0.1 / std::cos(0.5), 1e-9);
    // The reports come in the order in which the roofs were made, and the third roof adds none.
    EXPECT_EQ(h.reports, (std::vector<std::string>{
                             "Roof id=R-1, floor=0: Cannot change level - please change it manually and redo the "
                             "operation",
                             "Roof id=R-1, floor=0: Slope angle(s) differ from main angle - lifting with main angle "
                             "anyway"}));
    woxtest::InUndoStep([&] { h.RestoreLevels(); });
    EXPECT_DOUBLE_EQ(Roof(differing).polyRoof.levelHeight, 3.0);
}

TEST_F(LiftRoof, WithElementsOnlyLinkedRoofsRise)
{
    API_Guid wall = Application::Get().AddElement(API_WallID);
    API_Guid linked = PlaneRoof(0.3), extended = PlaneRoof(0.3), other = PlaneRoof(0.3);
    // The wall is tied to one roof by an element link and to the next by the other kind of link;
    // both must count, while the third roof has neither and stays at 3.0.
    ASSERT_EQ(ACAPI_Element_Link(&wall, &linked, 0, 0), NoError);
    ASSERT_EQ(ACAPI_ElementLink_Create(&wall, &extended, 0), NoError);
    Recording h;
    API_Guid failing;
    std::vector<API_Guid> elements{wall};
    ASSERT_EQ(woxtest::InUndoStep([&] { return h.LiftRoofs(0.1, &failing, &elements); }), NoError);
    EXPECT_GT(Roof(linked).planeRoof.levelHeight, 3.0);
    EXPECT_GT(Roof(extended).planeRoof.levelHeight, 3.0);
    EXPECT_DOUBLE_EQ(Roof(other).planeRoof.levelHeight, 3.0);
}

TEST_F(LiftRoof, TheBaseShowsOnlyTheFirstReport)
{
    // Each of these roofs has no level to change and so gives a report of its own, yet one message
    // box is all that may appear.
    PolyRoof(0, 0.5, 0.5);
    PolyRoof(0, 0.5, 0.5);
    hostapp::QueueMessageBoxAnswer(IDOK, "Cannot change level", "roof level");
    vx::CAcadLiftRoofHandler h;
    API_Guid failing;
    // A roof that cannot be lifted is reported but is no failure of the call, hence NoError.
    ASSERT_EQ(woxtest::InUndoStep([&] { return h.LiftRoofs(0.1, &failing); }), NoError);
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), 1u);
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

}  // namespace
