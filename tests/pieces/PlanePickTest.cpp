// Picking a plane with clicks the simulated host plays from its queue: one click on the face
// of a wall, a slab or a roof, or three points; what the pick draws while the cursor moves;
// and the small page helpers that read the selection and fill split buttons.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../host_dg/DialogTestSupport.h"
#include "ApiNotify.h"
#include "DGItems.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "PointInput.h"
#include "Prompts.h"
#include "TestScenario.h"
#include "pieces/PieceUiHelpers.h"
#include "pieces/PlanePick.h"
#include "shell/host/AcadElemNotify.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::kPi;
// About 0.7071, the size of each component of a unit normal that leans at 45 degrees between two
// axes.
const double kHalf = std::sqrt(0.5);

// Clicks and elements are described in short scripts that the scenario runs. The scripts queue the
// answers first, and the pick under test then consumes them. The 3D window is the current one
// unless a test changes it.
class PlanePickTest : public woxtest::HostFixture {
protected:
    // The prompts are reset before the scenario is created, so no answer queued earlier can reach
    // this test.
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::ResetPrompts();
        hostapp::HostUi::Get().SetCurrentWindowType(APIWind_3DModelID);
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    }
    // Undoes the set-up in reverse: the scenario goes first, while the host it works on still
    // exists, and the base fixture goes last.
    void TearDown() override
    {
        scenario_.reset();
        hostapp::ResetPrompts();
        HostFixture::TearDown();
    }

    // Takes the failures collected by the simulated dialogs and joins them into one text.
    // Comparing that text with "" makes gtest print the messages themselves when something went
    // wrong.
    static std::string Failures()
    {
        std::string all;
        for (const auto& f : hostdg::TakeFailures())
            all += f + "\n";
        return all;
    }

    // Held by pointer so that it can be created after the base set-up and destroyed before the
    // base tear-down.
    std::unique_ptr<woxtest::TestScenario> scenario_;
};

// Expects a plane with a unit normal that points the right way, as a, b and c are compared with
// their signs. The last line checks d through the point: for the point (0, 0, 1) and the normal
// (0, 0, 1), d has to be -1.
void ExpectPlane(const PlaneEq& plane, const Vector3D& point, const Vector3D& normal)
{
    EXPECT_NEAR(plane.a, normal.x, 1e-9);
    EXPECT_NEAR(plane.b, normal.y, 1e-9);
    EXPECT_NEAR(plane.c, normal.z, 1e-9);
    EXPECT_NEAR(plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d, 0.0, 1e-9);
}

// One click on a face gives the plane through the clicked point with the face's outward
// normal; a click on nothing, or a cancel, gives no plane.
TEST_F(PlanePickTest, OneClickOnAFace)
{
    // Height of the roof measured straight up, about 0.283: a thickness of 0.2 on a slope of 45
    // degrees. The eaves lie at level 2, so at y = 1 the underside is at 3 and the top at 3 + t.
    const double t = 0.2 * std::sqrt(2.0);
    struct Row {
        const char* name;
        const char* place;  // nil: no element
        Vector3D click;
        Vector3D normal;
        bool picked;
    } rows[] = {
        // A wall lies right of its reference line: this one on y -0.3..0.
        {"the reference face of a wall", "wox.place_wall{from={0,0}, to={4,0}, thickness=0.3, height=3}", {2, 0, 1},
         {0, 1, 0}, true},
        {"the end of a wall", "wox.place_wall{from={0,0}, to={4,0}, thickness=0.3, height=3}", {4, -0.1, 2},
         {1, 0, 0}, true},
        {"the top of a slab", "wox.place_slab{polygon={{0,0},{4,0},{4,4},{0,4}}, thickness=0.2, level=1}",
         {1, 2, 1}, {0, 0, 1}, true},
        {"the top of a roof", "wox.place_roof{polygon={{0,0},{4,0},{4,4},{0,4}}, level=2, thickness=0.2}",
         {2, 1, 3 + t}, {0, -kHalf, kHalf}, true},
        {"no element at the click", "nil", {1, 1, 1}, {}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The placed element is kept in the script's global g, which the click below refers to.
        // With "nil" the click carries no element.
        scenario_->Run(std::string("g = ") + r.place);
        char click[160];
        // Seventeen significant digits bring a double through the script text unchanged, so the
        // clicked point can be compared at 1e-9.
        std::snprintf(click, sizeof click, "wox.answer_point({%.17g, %.17g, %.17g}, {element=g, prompt='Click the plane'})",
                      r.click.x, r.click.y, r.click.z);
        scenario_->Run(click);
        // Filled with nines, so a pick that reports success without writing the plane fails the
        // comparison.
        PlaneEq plane{9, 9, 9, 9};
        EXPECT_EQ(WXMISC_ClickPlane(plane, true, nullptr), r.picked);
        EXPECT_EQ(Failures(), "");
        if (r.picked) {
            ExpectPlane(plane, r.click, r.normal);
        }
        // Whether the pick succeeded or not, it must have taken back its entry as the running
        // pick, or the next one would be refused.
        EXPECT_EQ(ClickPlaneInProgress(), nullptr);
        // Each row starts with an empty project, so a face from the row before cannot be hit.
        scenario_->Run("wox.new_project()");
    }
    // Answering with false stands for a cancel. It has to use up the queued answer as well, which
    // the count of 0 confirms.
    scenario_->Run("wox.answer_point(false)");
    PlaneEq plane{};
    EXPECT_FALSE(WXMISC_ClickPlane(plane, true, nullptr));
    EXPECT_EQ(hostapp::QueuedClicks(), 0u);
}

// The normal comes from the cross product of the edges and is then turned to a fixed side: z
// decides first, then x, then y. For {0,0,0}, {0,1,1}, {1,0,0} the product is (0, 1, -1), which is
// turned up and normalised to (0, -0.707, 0.707). Clicking order therefore does not change the
// result. Points on one line give a plane only in the floor plan and only when the line is level;
// it is the vertical plane through that line.
TEST_F(PlanePickTest, ThreePoints)
{
    // The last row puts the third point 0.0005 above the first. The three points do span a plane
    // mathematically, so the refusal shows that points this close count as one place.
    struct Row {
        const char* name;
        int32_t window;
        std::vector<Vector3D> points;
        bool picked;
        Vector3D normal;
    } rows[] = {
        {"a level plane", APIWind_3DModelID, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, true, {0, 0, 1}},
        {"the normal is turned up", APIWind_3DModelID, {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}}, true, {0, 0, 1}},
        {"a sloping plane", APIWind_3DModelID, {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}}, true, {0, -kHalf, kHalf}},
        {"a vertical plane: x decides", APIWind_3DModelID, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, true, {1, 0, 0}},
        {"a vertical plane along x: y decides", APIWind_3DModelID, {{2, 0, 0}, {3, 0, 0}, {2, 0, 1}}, true, {0, 1, 0}},
        {"one horizontal line in the floor plan: the vertical plane", APIWind_FloorPlanID,
         {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}, true, {kHalf, -kHalf, 0}},
        {"one line in the 3D window", APIWind_3DModelID, {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}, false, {}},
        {"one sloping line in the floor plan", APIWind_FloorPlanID, {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, false, {}},
        {"two points at one place", APIWind_3DModelID, {{1, 1, 1}, {1, 1, 1}, {3, 0, 1}}, false, {}},
        {"the third at the first", APIWind_3DModelID, {{1, 1, 1}, {2, 0, 1}, {1, 1, 1.0005}}, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        hostapp::HostUi::Get().SetCurrentWindowType(r.window);
        // All three clicks are queued before the pick begins. Each one names the prompt it belongs
        // to, numbered from 1, so a pick that asks in another order shows up in Failures.
        for (size_t k = 0; k < 3; ++k) {
            char click[160];
            std::snprintf(click, sizeof click, "wox.answer_point({%.17g, %.17g, %.17g}, {prompt='Click plane point #%zu/3'})",
                          r.points[k].x, r.points[k].y, r.points[k].z, k + 1);
            scenario_->Run(click);
        }
        PlaneEq plane{};
        EXPECT_EQ(WXMISC_ClickPlane(plane, false, nullptr), r.picked);
        EXPECT_EQ(Failures(), "");
        // Refused rows must have used all three clicks too, since a leftover would be taken as the
        // first answer of the next row.
        EXPECT_EQ(hostapp::QueuedClicks(), 0u);
        if (r.picked) {
            // One point is enough here, as the normal has already fixed the direction of the
            // plane.
            ExpectPlane(plane, r.points[0], r.normal);
        }
    }
}

TEST_F(PlanePickTest, CancelledPickIsFollowedByAWorkingOne)
{
    // The cancel comes at the second point, when one point has already been taken.
    scenario_->Run("wox.answer_point({0, 0, 0})\nwox.answer_point(false)");
    PlaneEq plane{};
    EXPECT_FALSE(WXMISC_ClickPlane(plane, false, nullptr));
    EXPECT_EQ(ClickPlaneInProgress(), nullptr);
    // Three fresh points must give the level plane through the origin. If the point from the
    // cancelled pick had been kept, the count or the plane would come out wrong.
    scenario_->Run("wox.answer_point({0, 0, 0})\nwox.answer_point({1, 0, 0})\nwox.answer_point({0, 1, 0})");
    EXPECT_TRUE(WXMISC_ClickPlane(plane, false, nullptr));
    ExpectPlane(plane, {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(Failures(), "");
}

// The test plants its own state as the running pick, and both modes then have to give up before
// they show any input.
TEST_F(PlanePickTest, PickInsideARunningPickAnswersFalseWithoutPrompting)
{
    ClickPlaneState running;
    ClickPlaneInProgress() = &running;
    PlaneEq plane{};
    EXPECT_FALSE(WXMISC_ClickPlane(plane, true, nullptr));
    EXPECT_FALSE(WXMISC_ClickPlane(plane, false, nullptr));
    EXPECT_TRUE(hostapp::ShownInputs().empty());
    // The pointer refers to a local variable, so it is cleared before that variable goes out of
    // scope. Left set, it would dangle and make later picks answer false.
    ClickPlaneInProgress() = nullptr;
}

// The hovered surface the host reports; a null GUID clears it, and without a pick nothing is
// kept.
TEST_F(PlanePickTest, HoverKeepsTheSurfaceUnderTheCursor)
{
    // The host's hover report is called directly here, with a local state standing in for a
    // running pick.
    ClickPlaneState state;
    ClickPlaneInProgress() = &state;
    const API_Guid some = GS::NewGuid();
    const API_Coord3D p{1, 2, 3}, n{0, 0, 1};
    WXMISC_ClickPlaneHover(&some, &p, &n);
    EXPECT_TRUE(state.hovered.set);
    EXPECT_EQ(state.hovered.point.y, 2.0);
    EXPECT_EQ(state.hovered.normal.z, 1.0);
    WXMISC_ClickPlaneHover(&APINULLGuid, &p, &n);
    EXPECT_FALSE(state.hovered.set);
    ClickPlaneInProgress() = nullptr;
    // The state was left without a surface by the null GUID, so it would show if this report still
    // reached it after the pick had ended.
    WXMISC_ClickPlaneHover(&some, &p, &n);
    EXPECT_FALSE(state.hovered.set);
}

TEST_F(PlanePickTest, StatusTextInTheUsersAngleUnit)
{
    dgtest::RegisterResources();
    struct Panel : DG::Palette {
        Panel() : DG::Palette(0, dgtest::kPaletteRes, 0, APINULLGuid) {}
    } panel;
    DG::Item status(panel, 12);
    // The three points give a plane that rises at 45 degrees along y with the normal (0, -0.707,
    // 0.707). With one decimal in the working units the status text reads 45.0 and 0.0 -0.7 0.7.
    // The units have to be set before the pick writes the text.
    scenario_->Run("wox.set_units('working', {angle='deg', angle_decimals=1})\n"
                   "wox.answer_point({0, 0, 0})\nwox.answer_point({0, 1, 1})\nwox.answer_point({1, 0, 0})");
    PlaneEq plane{};
    ASSERT_TRUE(WXMISC_ClickPlane(plane, false, &status));
    EXPECT_EQ(status.GetText().ToUTF8(), "Plane angle 45.0 xyz: 0.0 -0.7 0.7");
}

// What the pick draws: in one-click mode the cross of two unit lines in the hovered surface;
// with points, the lines from the cursor to each picked point and between them.
TEST_F(PlanePickTest, FeedbackDrawsTheCrossAndTheLines)
{
    scenario_->Run("g = wox.place_roof{polygon={{0,0},{4,0},{4,4},{0,4}}, level=2, thickness=0.2}");
    // Top of the roof at y = 1: eaves level 2 plus a rise of 1, plus the thickness of 0.2 measured
    // straight up on the slope, about 3.283.
    const double top = 3 + 0.2 * std::sqrt(2.0);
    char click[128];
    std::snprintf(click, sizeof click, "wox.answer_point({2, 1, %.17g}, {element=g})", top);
    scenario_->Run(click);
    PlaneEq plane{};
    ASSERT_TRUE(WXMISC_ClickPlane(plane, true, nullptr));
    const auto& cross = hostapp::RubberLines();
    // One click draws just the two lines of the cross. They are examined completely before the
    // second pick below draws its own.
    ASSERT_EQ(cross.size(), 2u);
    const Vector3D centre{2, 1, top}, normal{0, -kHalf, kHalf};
    // Both lines must have the length 1 and their middle at the clicked point. A direction at
    // right angles to the normal means that the line lies in the surface and does not stick out of
    // it.
    for (const API_RubberLineType& l : cross) {
        const Vector3D a{l.c1.x, l.c1.y, l.c1.z}, b{l.c2.x, l.c2.y, l.c2.z};
        EXPECT_NEAR((b - a).Length(), 1.0, 1e-9);
        EXPECT_NEAR(((a + b) * 0.5 - centre).Length(), 0.0, 1e-9);
        EXPECT_NEAR((b - a).Dot(normal), 0.0, 1e-9);  // in the surface
    }
    const Vector3D d0{cross[0].c2.x - cross[0].c1.x, cross[0].c2.y - cross[0].c1.y, cross[0].c2.z - cross[0].c1.z};
    // Together with the first direction this shows that the two lines stand at right angles to
    // each other.
    const Vector3D d1{cross[1].c2.x - cross[1].c1.x, cross[1].c2.y - cross[1].c1.y, cross[1].c2.z - cross[1].c1.z};
    EXPECT_NEAR(d0.Dot(d1), 0.0, 1e-9);
    // The first line runs up the slope, the second level along the eaves.
    EXPECT_NEAR(d0.x, 0.0, 1e-9);
    EXPECT_NEAR(d1.z, 0.0, 1e-9);

    // Three points: at the third click, lines from the cursor to the two picked points, and
    // both ways between them.
    scenario_->Run("wox.answer_point({0, 0, 0})\nwox.answer_point({1, 0, 0})\n"
                   "wox.answer_point({0, 1, 0}, {moves={{5, 5, 5}}})");
    ASSERT_TRUE(WXMISC_ClickPlane(plane, false, nullptr));
    const auto& lines = hostapp::RubberLines();
    // Two lines come from the cursor, one to each picked point, and two run between the points,
    // one each way.
    ASSERT_EQ(lines.size(), 4u);
    // The cursor was moved to (5, 5, 5) before the click at (0, 1, 0). A y of 1 shows that the
    // drawing was refreshed at the click and not left at the last move.
    EXPECT_EQ(lines[0].c1.y, 1.0);  // from the cursor at the click
    EXPECT_EQ(lines[0].c2.x, 0.0);
    EXPECT_EQ(lines[1].c2.x, 1.0);
    EXPECT_EQ(lines[2].c1.x, 0.0);
    EXPECT_EQ(lines[2].c2.x, 1.0);
    EXPECT_EQ(lines[3].c1.x, 1.0);
    EXPECT_EQ(lines[3].c2.x, 0.0);
}

// --- the last selected element and split buttons

struct SelectionListener : vx::IAcadElemNotifyEvents {
    // A listener that keeps the GUIDs of each selection report and ignores the other events. The
    // element and the selected item go into separate lists, so a disagreement between them can be
    // seen.
    std::vector<API_Guid> elems;
    std::vector<API_Guid> items;
    void OnElemNew(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemChanged(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemDeleted(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnBeginEvents(const vx::AcadEventInfo&) override {}
    void OnEndEvents(const vx::AcadEventInfo&) override {}
    // Both pointers are used without a check, so the caller has to pass a real element and a real
    // item.
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override
    {
        elems.push_back(elem->header.guid);
        items.push_back(item->guid);
    }
    void OnUndoLostElem(vx::CAcadElemNotify&) override {}
    void OnProjectEvent(int32_t, int32_t) override {}
};

TEST_F(PlanePickTest, LastSelectedElement)
{
    const API_Guid a = scenario_->Guid("wox.place_wall{from={0,0}, to={4,0}}");
    const API_Guid b = scenario_->Guid("wox.place_slab{polygon={{0,0},{4,0},{4,4}}}");
    // Only the element selected last is reported, so even two selected elements give a single
    // entry. With nothing selected the listener is not called at all.
    struct Row {
        const char* name;
        const char* select;
        std::vector<API_Guid> told;
    } rows[] = {
        {"nothing selected", "wox.deselect()", {}},
        {"one", "wox.select(a)", {a}},
        {"the last of two", "wox.select{b, a}", {a}},
        {"the last of two the other way", "wox.select{a, b}", {b}},
    };
    // The GUIDs go back into the script as the globals a and b, which the selection commands of
    // the rows refer to. This has to run before the loop.
    scenario_->Run("a = '" + GS::GuidToString(a) + "'\nb = '" + GS::GuidToString(b) + "'");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        scenario_->Run(r.select);
        // A new listener for each row keeps the reports of earlier rows out of the lists.
        SelectionListener listener;
        WXMISC_GetLastSelectedElem(listener);
        EXPECT_EQ(listener.elems, r.told);
        EXPECT_EQ(listener.items, r.told);
    }
}

// The button's own text is the input. Its first part between bars becomes the title and the label,
// and the others become menu items, with blanks trimmed and a quoted bar kept. So "Pick|\"a|b\"|c"
// gives the title "Pick" and the items "a|b" and "c".
TEST_F(PlanePickTest, SplitButtonFromItsText)
{
    dgtest::RegisterResources();
    struct Panel : DG::Palette {
        Panel() : DG::Palette(0, dgtest::kPaletteRes, 0, APINULLGuid) {}
    } panel;
    struct Row {
        const char16_t* text;
        std::string title;
        std::vector<std::string> items;
        std::string shown;  // the button's text afterwards
    } rows[] = {
        {u"Delete|Delete all", "Delete", {"Delete all"}, "Delete"},
        {u"Update (6)|Regenerate| Regenerate allowing reposition", "Update (6)",
         {"Regenerate", "Regenerate allowing reposition"}, "Update (6)"},
        {u"Pick|\"a|b\"|c", "Pick", {"a|b", "c"}, "Pick"},
        {u"Create planks", "Create planks", {}, "Create planks"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.title);
        DG::SplitButton button(panel, 11);
        // The old item must vanish, even in the last row, where the text has no bar and the menu
        // ends up empty.
        button.AppendItem(u"left over");
        // The text has to be set before the helper runs, as the helper reads it from the button.
        button.SetText(r.text);
        std::string title;
        WXMISC_SetupSplitButton(button, &title);
        EXPECT_EQ(title, r.title);
        EXPECT_EQ(button.GetText().ToUTF8(), r.shown);
        ASSERT_EQ(button.GetItemCount(), short(r.items.size()));
        for (size_t i = 0; i < r.items.size(); ++i)
            EXPECT_EQ(button.GetItemText(short(i + 1)).ToUTF8(), r.items[i]);
        // By now the button's text is the title alone. The call shows that the title argument may
        // be null.
        WXMISC_SetupSplitButton(button, nullptr);  // no title wanted
    }
}

}  // namespace
