/*
 * Builds walls with a window or door, a slab and a sloped roof as host records, cuts them with
 * planes and compares the resulting polygons with figures worked out by hand. A test fills the
 * records in the shared application, then hands the element's header to CutElemModelByPlane,
 * mostly through CheckCuts. Because the element model is cached, a record changed after a cut
 * needs EraseElemModel3D before the next one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HostApp.h"
#include "HostFixture.h"
#include "geometry/ElemModelCut.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;

// Bodies from host records. Make: a wall 4 long, 0.3 thick and 2.5 high along the x axis
// (its reference face on the line, so it lies on y -0.3..0, right of its line) with one
// opening 1.2 wide centred 2 along it.
class RecordBodies : public woxtest::HostFixture {
protected:
    // The opening is tied to its wall by the owner guid, and its sizes go into the record member
    // that matches the type it was added with. Location 2 and width 1.2 put it at x 1.4 to 2.6;
    // sill 0.9 and height 1.2 put it at z 0.9 to 2.1.
    API_Elem_Head Make(API_ElemTypeID openingType, double sill, double height)
    {
        Application& app = Application::Get();
        ElementRec* w = app.FindElement(app.AddElement(API_WallID));
        w->rec.wall.begC = {0, 0};
        w->rec.wall.endC = {4, 0};
        w->rec.wall.thickness = 0.3;
        w->rec.wall.height = 2.5;
        const API_Elem_Head head = w->rec.header;
        ElementRec* o = app.FindElement(app.AddElement(openingType));
        if (openingType == API_WindowID) {
            o->rec.window.owner = head.guid;
            o->rec.window.objLoc = 2;
            o->rec.window.lower = sill;
            o->rec.window.openingBase.width = 1.2;
            o->rec.window.openingBase.height = height;
        } else {
            o->rec.door.owner = head.guid;
            o->rec.door.objLoc = 2;
            o->rec.door.lower = sill;
            o->rec.door.openingBase.width = 1.2;
            o->rec.door.openingBase.height = height;
        }
        return head;
    }
};

struct CutRow {
    const char* name;
    Vector3D origin, normal, x;
    size_t polygons;
    int holes;  // of the first polygon
    // Total over the polygons, with holes taken off.
    double area;
};

void CheckCuts(const API_Elem_Head& wall, const std::vector<CutRow>& rows)
{
    for (const CutRow& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShapeList out;
        ASSERT_EQ(CutElemModelByPlane(wall, r.origin, r.normal, r.x, out, ElemCutSection), NoError);
        // Has to precede front(), which needs a non-empty list. A fatal failure here leaves
        // CheckCuts and skips the later rows, but the calling test carries on.
        ASSERT_EQ(out.Size(), r.polygons);
        EXPECT_EQ(out.items.front().GetHoleCount(), r.holes);
        double area = 0, second = 0;
        out.GetAreas(area, second);
        EXPECT_NEAR(area, r.area, 1e-6);
    }
}

TEST_F(RecordBodies, WindowCutByHorizontalAndVerticalPlanes)
{
    const API_Elem_Head wall = Make(API_WindowID, 0.9, 1.2);
    // The full face is 4 * 2.5 = 10 and the window takes 1.2 * 1.2 = 1.44. A horizontal cut
    // through it leaves 4 - 1.2 = 2.8 of length; a cut across leaves 0.9 below and 2.5 - 2.1 = 0.4
    // above.
    CheckCuts(wall, {
        {"lengthwise through the wall: the window is a hole", {0, -0.15, 0}, {0, 1, 0}, {1, 0, 0}, 1, 1, 10 - 1.44},
        {"horizontal through the window: two pieces", {0, 0, 1.5}, {0, 0, 1}, {1, 0, 0}, 2, 0, 2.8 * 0.3},
        {"horizontal below the sill: the whole plan", {0, 0, 0.5}, {0, 0, 1}, {1, 0, 0}, 1, 0, 1.2},
        {"across the wall through the window", {2, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 0, (0.9 + 0.4) * 0.3},
        {"across the wall beside the window", {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, 2.5 * 0.3},
    });
    // Seen from the front, the faces merge into the wall's outline with the window's hole.
    PolyShapeList out;
    // The plane at y -1 stands clear of the wall's -0.3..0, so a section there would meet nothing;
    // the polygon comes from projecting faces.
    ASSERT_EQ(CutElemModelByPlane(wall, {0, -1, 0}, {0, -1, 0}, {1, 0, 0}, out, ElemCutProjectFaces), NoError);
    ASSERT_EQ(out.Size(), 1u);
    EXPECT_EQ(out.items.front().GetHoleCount(), 1);
}

TEST_F(RecordBodies, DoorNotchesTheWall)
{
    const API_Elem_Head wall = Make(API_DoorID, 0.0, 2.1);
    // With its sill at 0 the door reaches the wall's bottom edge, so it changes the outline and
    // counts as no hole.
    CheckCuts(wall, {
        {"lengthwise: the outline is notched", {0, -0.15, 0}, {0, 1, 0}, {1, 0, 0}, 1, 0, 10 - 1.2 * 2.1},
        {"horizontal through the door", {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, 2, 0, 2.8 * 0.3},
        {"horizontal above the door", {0, 0, 2.3}, {0, 0, 1}, {1, 0, 0}, 1, 0, 1.2},
    });
}

TEST_F(RecordBodies, AddedWindowMakesNewBodies)
{
    Application& app = Application::Get();
    const API_Elem_Head wall = Make(API_WindowID, 0.9, 1.2);
    PolyShapeList out;
    ASSERT_EQ(CutElemModelByPlane(wall, {0, 0, 1.5}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    EXPECT_EQ(out.Size(), 2u);
    // A second window: the cached model is stale until erased, then read anew.
    ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
    o->rec.window.owner = wall.guid;
    o->rec.window.objLoc = 3.4;
    o->rec.window.lower = 0.9;
    o->rec.window.openingBase.width = 0.4;
    o->rec.window.openingBase.height = 1.2;
    EraseElemModel3D(wall.guid);
    // The new window spans x 3.2 to 3.6, leaving pieces 0..1.4, 2.6..3.2 and 3.6..4. The list
    // still holds the two earlier polygons, so the count of 3 also requires the call to replace
    // its contents, not append.
    ASSERT_EQ(CutElemModelByPlane(wall, {0, 0, 1.5}, {0, 0, 1}, {1, 0, 0}, out, ElemCutSection), NoError);
    EXPECT_EQ(out.Size(), 3u);
}

TEST_F(RecordBodies, SlabAndPlaneRoofFromTheirRecords)
{
    Application& app = Application::Get();
    ElementRec* slab = app.FindElement(app.AddElement(API_SlabID));
    slab->geometry.points = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    slab->rec.slab.level = 0.2;
    slab->rec.slab.thickness = 0.2;
    CheckCuts(slab->rec.header, {{"through the slab", {0, 0, 0.1}, {0, 0, 1}, {1, 0, 0}, 1, 0, 12.0}});

    // A roof over the same outline rising at 30 degrees from its pivot line y = 0 at level 2.
    ElementRec* roof = app.FindElement(app.AddElement(API_RoofID));
    roof->geometry.points = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    API_PlaneRoofData& r = roof->rec.roof.planeRoof;
    r.baseLine[0] = {0, 0};
    r.baseLine[1] = {4, 0};
    r.angle = 3.14159265358979323846 / 6;
    r.levelHeight = 2;
    r.thickness = 0.2;
    r.posSign = true;
    // A thickness of 0.2 measured square to the slope is 0.2 / cos 30 = 0.231 measured vertically.
    // A level plane crosses that layer over a run of 0.231 / tan 30 = 0.4, giving 4 * 0.4 = 1.6.
    const double t = std::tan(r.angle), vertical = 0.2 / std::cos(r.angle);
    CheckCuts(roof->rec.header, {
        {"across the slope", {2, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, 3 * vertical},
        {"horizontally through the slope", {0, 0, 2.5}, {0, 0, 1}, {1, 0, 0}, 1, 0, 4 * vertical / t},
    });
}

}  // namespace
