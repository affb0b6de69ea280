// The plane, axes and polygons of a layer from one host source, and outlines from several
// sources. Expected values are worked out by hand from the elements' numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeometryTestUtils.h"
#include "ElemRecords.h"
#include "LibraryParts.h"
#include "UndoStep.h"
#include "HostApp.h"
#include "PieceTestSupport.h"
#include "elements/ElemFromLines.h"
#include "elements/ElemGeo.h"
#include "elements/ElemOutline.h"
#include "elements/ElemSettings.h"
#include "pieces/OpEnv.h"
#include "shell/AcadException.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;
using woxtest::ExpectNear;
using woxtest::PieceFixture;

// Each test builds its sources with these helpers and passes them on by guid; the elements go into
// the one Application model and stay there beside those placed later in the same test.
class ElemGeoTest : public PieceFixture {
protected:
    // The story levels 0 and 3 are part of the expected numbers: a wall on story 1 with a bottom
    // offset of 0.5 has to start at z 3.5, and WallsOnALine expects the height range 0 to 3. The
    // base class is set up first, so the stories and settings written here are the ones that stand
    // when a test begins.
    void SetUp() override
    {
        PieceFixture::SetUp();
        Application::Get().Stories() = {{0, 0.0, "Ground"}, {1, 3.0, "Upper"}};
        settings_ = CWoxElemSettings();
    }

    // A wall 0.2 thick and 2.5 high centred on its reference line (offset 0.1): its right
    // face lies 0.1 to the right of the line, its left face 0.1 to the left.
    static API_Guid Wall(API_Coord beg, API_Coord end, int16_t story = 0, double bottomOffset = 0.0)
    {
        // For a wall drawn from (0, 0) to (4, 0) the right face is the line y = -0.1 and the left
        // face y = 0.1. Turning the wall round swaps the two, which the tests on drawing direction
        // rely on.
        Application& app = Application::Get();
        ElementRec* w = app.FindElement(app.AddElement(API_WallID));
        w->rec.header.floorInd = story;
        w->rec.wall.begC = beg;
        w->rec.wall.endC = end;
        w->rec.wall.thickness = 0.2;
        w->rec.wall.offset = 0.1;
        w->rec.wall.height = 2.5;
        w->rec.wall.bottomOffset = bottomOffset;
        return w->rec.header.guid;
    }
    static API_Guid Slab(double level, double thickness, std::vector<std::vector<std::array<double, 2>>> holes = {})
    {
        // The level is that of the slab's top: with level 3.0 and thickness 0.3 the underside is
        // expected at 2.7. The outline is 4 x 3 = 12 before holes are taken off.
        Application& app = Application::Get();
        ElementRec& e = *app.FindElement(app.AddElement(API_SlabID));
        e.geometry.points = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
        e.slabHoles = std::move(holes);
        e.geometry.thickness = thickness;
        e.geometry.level = level;
        hostapp::RecordFromGeometry(e);
        return e.rec.header.guid;
    }
    static API_Guid Roof(bool left, API_RoofClassID roofClass = API_PlaneRoofID)
    {
        // The pivot runs from (0, 0) to (4, 0) at height 2. With posSign set the roof rises to the
        // left of that line, towards +y, and otherwise towards -y. The class and the plane data
        // are written after the record has been filled from the geometry, so the values here are
        // the ones that stand.
        Application& app = Application::Get();
        ElementRec& e = *app.FindElement(app.AddElement(API_RoofID));
        e.geometry.points = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
        e.geometry.thickness = 0.2;
        e.geometry.level = 2;
        hostapp::RecordFromGeometry(e);
        e.rec.roof.roofClass = roofClass;
        API_PlaneRoofData& p = e.rec.roof.planeRoof;
        p.baseLine[0] = {0, 0};
        p.baseLine[1] = {4, 0};
        p.angle = M_PI / 6;
        p.levelHeight = 2;
        p.thickness = 0.2;
        p.posSign = left;
        return e.rec.header.guid;
    }

    CWoxElemSettings settings_;
};

// Every row holds a full frame, and in all of them the normal is y cross x: for a wall (0, 0, 1) x
// (1, 0, 0) = (0, 1, 0). From anchor 1 the normal points into the body, so it runs from a wall's
// right face to its left one and down from a slab's top. A new row has to keep both rules.
TEST_F(ElemGeoTest, PlaneAndAxesFromOneSource)
{
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    struct Row {
        const char* name;
        API_Guid source;
        int32_t anchor;
        double anchorOffset, normalOffset;
        Vector3D origin, x, y, normal;
    } rows[] = {
        {"wall, anchor 1: the right face", Wall({0, 0}, {4, 0}), 1, 0, 0, {0, -0.1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"wall, anchor 2: the left face", Wall({0, 0}, {4, 0}), 2, 0, 0, {0, 0.1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"wall, anchor 3: the reference line", Wall({0, 0}, {4, 0}), 3, 0, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 1},
         {0, 1, 0}},
        {"wall, an unknown anchor counts as 1", Wall({0, 0}, {4, 0}), 0, 0, 0, {0, -0.1, 0}, {1, 0, 0}, {0, 0, 1},
         {0, 1, 0}},
        {"wall, offsets move the plane against the normal", Wall({0, 0}, {4, 0}), 3, 0.05, 0.1, {0, -0.15, 0},
         {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"wall along y on the upper story, 0.5 up", Wall({1, 1}, {1, 5}, 1, 0.5), 1, 0, 0, {1.1, 1, 3.5}, {0, 1, 0},
         {0, 0, 1}, {-1, 0, 0}},
        {"slab at 3.0, anchor 1: its top", Slab(3.0, 0.3), 1, 0, 0, {0, 0, 3.0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"slab at 3.0, anchor 2: thickness down the normal", Slab(3.0, 0.3), 2, 0, 0, {0, 0, 2.7}, {1, 0, 0},
         {0, 1, 0}, {0, 0, -1}},
        {"plane roof rising left: its top", Roof(true), 1, 0, 0, {0, -0.2 * s30, 2 + 0.2 * c30}, {1, 0, 0},
         {0, c30, s30}, {0, s30, -c30}},
        {"plane roof, anchor 2: its underside on the pivot", Roof(true), 2, 0, 0, {0, 0, 2}, {1, 0, 0}, {0, c30, s30},
         {0, s30, -c30}},
        {"plane roof rising right: the pivot taken backwards", Roof(false), 2, 0, 0, {4, 0, 2}, {-1, 0, 0},
         {0, -c30, s30}, {0, -s30, -c30}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Work on a copy, so that one row's anchor and offsets do not carry over into the next.
        CWoxElemSettings s = settings_;
        s.wallAnchor = r.anchor;
        s.anchorOffset = r.anchorOffset;
        s.normalOffset = r.normalOffset;
        ElemGeoResult geo;
        CalcElemGeo(s, Fetch(r.source), nullptr, geo);
        ExpectNear(geo.origin, r.origin, 1e-9);
        ExpectNear(geo.xAxis, r.x, 1e-9);
        ExpectNear(geo.yAxis, r.y, 1e-9);
        ExpectNear(geo.normal, r.normal, 1e-9);
        // The plane is held apart from the origin and axes, so it is checked on its own: it has to
        // pass through the expected origin, and its normal must agree in sign as well as
        // direction.
        EXPECT_NEAR(PlaneDist(geo.plane, r.origin), 0.0, 1e-9);
        ExpectNear(PlaneNormal(geo.plane), r.normal, 1e-9);
        // Only the presence of a polygon matters here; the shapes are measured in
        // PolygonsAreTheBodySeenInThePlane.
        EXPECT_GE(geo.polys.Size(), 1u);
    }
}

// Checks the polygons in plane coordinates, where u is measured along the x axis and v along the y
// axis from the origin of the result.
TEST_F(ElemGeoTest, PolygonsAreTheBodySeenInThePlane)
{
    // The wall (0, 0)-(4, 0) seen from its right face: u 0..4 along it, v 0..2.5 up; its
    // window 0.8 x 1.2 centred at 1.0 on a 0.9 sill a hole of 0.96.
    const API_Guid wall = Wall({0, 0}, {4, 0});
    Application& app = Application::Get();
    ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
    // The owner guid is what ties the window to the wall. Its hole runs from 1.0 - 0.4 = 0.6 to
    // 1.4 along the wall and from 0.9 to 2.1 in height, clear of all edges, so it counts as a hole
    // and not as a notch.
    o->rec.window.owner = wall;
    o->rec.window.objLoc = 1.0;
    o->rec.window.lower = 0.9;
    o->rec.window.openingBase.width = 0.8;
    o->rec.window.openingBase.height = 1.2;
    settings_.wallAnchor = 1;
    ElemGeoResult geo;
    CalcElemGeo(settings_, Fetch(wall), nullptr, geo);
    ASSERT_EQ(geo.polys.Size(), 1u);
    const PolyShape& p = geo.polys.items.front();
    EXPECT_NEAR(p.Box().xMin, 0, 1e-6);
    EXPECT_NEAR(p.Box().xMax, 4, 1e-6);
    EXPECT_NEAR(p.Box().yMin, 0, 1e-6);
    EXPECT_NEAR(p.Box().yMax, 2.5, 1e-6);
    EXPECT_EQ(p.GetHoleCount(), 1);
    // The area is that of the 4 x 2.5 face less the hole, so PolyArea is taken to leave holes out.
    EXPECT_NEAR(woxtest::PolyArea(p), 10 - 0.96, 1e-6);

    // The slab's 4 x 3 outline from above.
    ElemGeoResult slab;
    CalcElemGeo(settings_, Fetch(Slab(3.0, 0.3)), nullptr, slab);
    ASSERT_EQ(slab.polys.Size(), 1u);
    EXPECT_NEAR(woxtest::PolyArea(slab.polys.items.front()), 12, 1e-6);

    // A slab with a hole 1 x 0.5: the floor's outline has it, seen from above.
    ElemGeoResult holed;
    // The hole is 1 wide and 0.5 deep, unequal on purpose of the check: swapped axes would show in
    // its box below.
    CalcElemGeo(settings_, Fetch(Slab(3.0, 0.3, {{{1, 1}, {2, 1}, {2, 1.5}, {1, 1.5}}})), nullptr, holed);
    ASSERT_EQ(holed.polys.Size(), 1u);
    EXPECT_EQ(holed.polys.items.front().GetHoleCount(), 1);
    EXPECT_NEAR(woxtest::PolyArea(holed.polys.items.front()), 12 - 0.5, 1e-6);
    PolyShapePtrList slabHoles;
    ASSERT_TRUE(holed.polys.items.front().GetHoles(slabHoles));
    ASSERT_EQ(slabHoles.Size(), 1u);
    // The slab's origin is (0, 0) and its axes are the plan's x and y, so the hole has the same
    // numbers in the plane as in plan, although the normal points down.
    EXPECT_NEAR(slabHoles.Front()->Box().xMin, 1, 1e-6);
    EXPECT_NEAR(slabHoles.Front()->Box().yMin, 1, 1e-6);
    EXPECT_NEAR(slabHoles.Front()->Box().xMax, 2, 1e-6);
    EXPECT_NEAR(slabHoles.Front()->Box().yMax, 1.5, 1e-6);

    // A second wall further along, cut in the first wall's plane: u 4..8.
    ElemGeoResult next;
    // The reference gives the plane, the origin and the y axis of the first wall. Without it the
    // second wall would be measured from its own start at x = 4 and come out as u 0..4, not 4..8.
    const ElemGeoReference reference{geo.plane, geo.origin, geo.yAxis};
    CalcElemGeo(settings_, Fetch(Wall({4, 0}, {8, 0})), nullptr, next, &reference);
    ASSERT_EQ(next.polys.Size(), 1u);
    EXPECT_NEAR(next.polys.items.front().Box().xMin, 4, 1e-6);
    EXPECT_NEAR(next.polys.items.front().Box().xMax, 8, 1e-6);
}

// A source that cannot be used has to end in an exception which names the element, with the
// caller's result left as it was.
TEST_F(ElemGeoTest, UnsupportedSources)
{
    const API_Guid column = PlaceElement(API_ColumnID);
    const API_Guid beam = PlaceElement(API_BeamID);
    const API_Guid polyRoof = Roof(true, API_PolyRoofID);
    struct Row {
        const char* name;
        API_Guid source;
        const char* text;
    } rows[] = {
        {"column", column, "Unsupported element type as source"},
        {"beam", beam, "Unsupported element type as source"},
        {"roof of several planes", polyRoof, "Unsupported roof type"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElemGeoResult geo;
        // A marker no calculation here would give; finding it unchanged after the exception shows
        // that the origin was not written before the source was refused.
        geo.origin = {7, 7, 7};
        try {
            CalcElemGeo(settings_, Fetch(r.source), nullptr, geo);
            ADD_FAILURE() << "no exception";
        } catch (const vx::CAcadException& e) {
            EXPECT_EQ(e.ErrCode(), APIERR_GENERAL);
            EXPECT_TRUE(e.ElemGuid() == r.source);
            // Finding the text at position 0 with rfind is a prefix test, so the message may go on
            // after the expected words.
            EXPECT_EQ(std::string(e.what()).rfind(r.text, 0), 0u) << e.what();
        }
        ExpectNear(geo.origin, {7, 7, 7});
    }
}

// The frame is filled in by hand, without a source. Origin, axes, normal and plane are separate
// fields, so the plane has to be made again whenever the origin or the normal changes.
TEST_F(ElemGeoTest, PlanPolygonDroppedOntoThePlane)
{
    CWoxElemOutline outline;
    // A wall's plane along x through y = -0.1: vertical, no vertical line meets it.
    outline.origin = {0, -0.1, 0};
    outline.xAxis = {1, 0, 0};
    outline.yAxis = {0, 0, 1};
    outline.normal = {0, 1, 0};
    outline.plane = MakePlane(outline.origin, outline.normal);
    PolyShape square = woxtest::MakePolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_FALSE(outline.ProjectPlanPoly(square));

    // A roof plane rising at 30 degrees to the left of the x axis from height 2: the plan
    // point (x, y) lands at u = x, v = y / cos 30.
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    outline.origin = {0, 0, 2};
    outline.yAxis = {0, c30, s30};
    outline.normal = {0, s30, -c30};
    outline.plane = MakePlane(outline.origin, outline.normal);
    // The x range 1..3 is kept, while y is stretched by the slope: 1 / 0.866 = 1.155 and 2 / 0.866
    // = 2.309.
    square = woxtest::MakePolygon({{1, 1}, {3, 1}, {3, 2}, {1, 2}});
    ASSERT_TRUE(outline.ProjectPlanPoly(square));
    EXPECT_NEAR(square.Box().xMin, 1, 1e-9);
    EXPECT_NEAR(square.Box().xMax, 3, 1e-9);
    EXPECT_NEAR(square.Box().yMin, 1 / c30, 1e-9);
    EXPECT_NEAR(square.Box().yMax, 2 / c30, 1e-9);
}

// Outlines from several sources.
class ElemFromSourcesTest : public ElemGeoTest {};

// The first source sets the surface and the others have to fit into it; the levels then move the
// bottom and top edges of the merged outline.
TEST_F(ElemFromSourcesTest, WallsInOnePlaneMergeAndLevelsCutOrExtend)
{
    const API_Guid a = Wall({0, 0}, {4, 0});
    const API_Guid b = Wall({4, 0}, {7, 0});
    const API_Guid across = Wall({7, 0}, {7, 3});
    // Two walls in one plane away from the origin, the second drawn towards the first.
    const API_Guid c = Wall({0, 5}, {4, 5});
    // Drawn towards -x, this wall has its right face at y = 5.1, while that of the first is at y =
    // 4.9, and its normal is the opposite one. One outline 7 wide therefore needs it to be taken
    // in the first wall's plane and not in its own.
    const API_Guid d = Wall({7, 5}, {4, 5});
    settings_.wallAnchor = 1;
    // The height is what remains between the edges: with both levels set it is 2.0 - (-0.5) = 2.5,
    // the same as the plain wall, but shifted down by 0.5. A level counts only when its switch is
    // 1.
    struct Row {
        const char* name;
        std::vector<API_Guid> sources;
        uint8_t bottomSet, topSet;
        double bottom, top;
        double width, height;  // of the single polygon
    } rows[] = {
        {"one wall", {a}, 0, 0, 0, 0, 4, 2.5},
        {"two walls in one plane: one outline", {a, b}, 0, 0, 0, 0, 7, 2.5},
        {"the second drawn the other way: one outline", {c, d}, 0, 0, 0, 0, 7, 2.5},
        {"bottom 0.5 below the base extends the bottom", {a}, 1, 0, -0.5, 0, 4, 3.0},
        {"bottom 0.5 above the base cuts it off", {a}, 1, 0, 0.5, 0, 4, 2.0},
        {"top 0.5 below the wall's top cuts", {a}, 0, 1, 0, 2.0, 4, 2.0},
        {"top 0.5 above extends", {a}, 0, 1, 0, 3.0, 4, 3.0},
        {"both levels", {a, b}, 1, 1, -0.5, 2.0, 7, 2.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemSettings s = settings_;
        s.bottomSet = r.bottomSet;
        s.topSet = r.topSet;
        s.bottomLevel = r.bottom;
        s.topLevel = r.top;
        CWoxElemOutline outline;
        outline.SetFromSources(s, r.sources, s);
        ASSERT_EQ(outline.polys.Size(), 1u);
        const PolyShape& p = outline.polys.items.front();
        EXPECT_NEAR(p.Box().xMax - p.Box().xMin, r.width, 1e-6);
        EXPECT_NEAR(p.Box().yMax - p.Box().yMin, r.height, 1e-6);
        EXPECT_NEAR(woxtest::PolyArea(p), r.width * r.height, 1e-6);
        // The outline is shifted to begin at 0 even when a level moved its bottom: with the bottom
        // at -0.5 the edges -0.5 and 2.5 become 0 and 3.0.
        EXPECT_NEAR(p.Box().xMin, 0, 1e-9) << "normalised";
        EXPECT_NEAR(p.Box().yMin, 0, 1e-9);
    }

    // Walls at 90 degrees do not make one surface.
    CWoxElemOutline outline;
    try {
        outline.SetFromSources(settings_, {a, across}, settings_);
        ADD_FAILURE() << "no exception";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), APIERR_GENERAL);
        // The element named is the one that does not fit, not the first source.
        EXPECT_TRUE(e.ElemGuid() == across);
        EXPECT_EQ(std::string(e.what()).rfind("Elements do not form parallel surface.", 0), 0u) << e.what();
    }
}

TEST_F(ElemFromSourcesTest, ContinuousLayerBridgedAtBottomAndTop)
{
    // A door 0.9 wide and 2.1 high from the wall's bottom, centred at 2: a notch in the
    // outline's bottom. A continuous layer bridges it with a strip 4e-4 high, so the outline
    // keeps its bottom line whole and the door becomes a hole.
    const API_Guid wall = Wall({0, 0}, {4, 0});
    Application& app = Application::Get();
    ElementRec* door = app.FindElement(app.AddElement(API_DoorID));
    door->rec.door.owner = wall;
    door->rec.door.objLoc = 2.0;
    // The door starts at the wall's bottom edge, so without a bridge it is open to the outside and
    // the outline has no hole.
    door->rec.door.lower = 0.0;
    door->rec.door.openingBase.width = 0.9;
    door->rec.door.openingBase.height = 2.1;
    settings_.wallAnchor = 1;
    // The areas are 8.11 and 8.11036. They differ by only 0.9 x 4e-4 = 3.6e-4, so the tolerance
    // below must stay well under that to tell the two rows apart.
    struct Row {
        const char* name;
        uint8_t continuous;
        int holes;
        double area;
    } rows[] = {
        {"not continuous: the notch", 0, 0, 10 - 0.9 * 2.1},
        {"continuous: bridged", 1, 1, 10 - 0.9 * (2.1 - 4e-4)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemSettings own = settings_;
        // Only the third argument has the switch; the settings passed first keep the fixture's
        // value, so the result shows which of the two decides on bridging.
        own.continuous = r.continuous;
        CWoxElemOutline outline;
        outline.SetFromSources(settings_, {wall}, own);
        ASSERT_EQ(outline.polys.Size(), 1u);
        EXPECT_EQ(outline.polys.items.front().GetHoleCount(), r.holes);
        EXPECT_NEAR(woxtest::PolyArea(outline.polys.items.front()), r.area, 1e-9);
    }
}

TEST_F(ElemFromSourcesTest, LevelsNeedARisingLayer)
{
    // A slab lies flat: its Y axis does not rise, the levels are not applied.
    CWoxElemSettings s = settings_;
    // Both levels lie below the slab's 3.0, so an outline that still measures 12 shows that
    // neither was used.
    s.bottomSet = s.topSet = 1;
    s.bottomLevel = 2;
    s.topLevel = 2.5;
    CWoxElemOutline outline;
    outline.SetFromSources(s, {Slab(3.0, 0.3)}, s);
    ASSERT_EQ(outline.polys.Size(), 1u);
    EXPECT_NEAR(woxtest::PolyArea(outline.polys.items.front()), 12, 1e-6);

    // A plane roof rising just under a degree ignores a top level 2 cm above its top plane's
    // origin; one rising just over a degree is cut there, about 1 m up its slope.
    struct Row {
        const char* name;
        double degrees;
        bool cut;
    } rows[] = {{"0.9 degrees", 0.9, false}, {"1.1 degrees", 1.1, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid roof = Roof(true);
        // Replaces the 30 degrees set by the helper; the pivot and thickness stay.
        Application::Get().FindElement(roof)->rec.roof.planeRoof.angle = r.degrees * M_PI / 180;
        CWoxElemOutline whole;
        whole.SetFromSources(settings_, {roof}, settings_);
        ASSERT_EQ(whole.polys.Size(), 1u);
        CWoxElemSettings top = settings_;
        top.topSet = 1;
        // The level is taken from the calculated outline, because the top plane lies about 0.2
        // above the pivot's height of 2 and moves slightly with the angle.
        top.topLevel = whole.origin.z + 0.02;
        CWoxElemOutline levelled;
        levelled.SetFromSources(top, {roof}, top);
        ASSERT_EQ(levelled.polys.Size(), 1u);
        const double area = woxtest::PolyArea(whole.polys.items.front());
        const double cutArea = woxtest::PolyArea(levelled.polys.items.front());
        if (r.cut)
            EXPECT_NEAR(cutArea, 4 * 0.02 / std::sin(r.degrees * M_PI / 180), 1e-5);
        else
            EXPECT_NEAR(cutArea, area, 1e-9);
    }
}

}  // namespace

namespace {

// Walls on a picked line: two collinear walls (0, 0)-(4, 0) and (4, 0)-(7, 0), 0.2 thick,
// centred on their lines, and a wall (0, 1)-(4, 1) beside them; all selected by nobody.
TEST_F(ElemFromSourcesTest, WallsOnALine)
{
    const API_Guid a = Wall({0, 0}, {4, 0});
    const API_Guid b = Wall({4, 0}, {7, 0});
    const API_Guid beside = Wall({0, 1}, {4, 1});
    // This wall has the same plan position as the first but stands on the upper story. It is there
    // only to be left out of every result.
    const API_Guid upper = Wall({0, 0}, {4, 0}, 1);
    // The band is the wall's own width, 0.1 to each side of its line. A start at 0.2 is outside,
    // while 0.1004 is 4e-4 beyond the face and still within the tolerance. Sharing just the point
    // x = 7 with a wall is not enough, nor is crossing it at a right angle. The walls come in the
    // same order whichever way the line is drawn.
    struct Row {
        const char* name;
        Point2D p1, p2;
        std::vector<API_Guid> found;
    } rows[] = {
        {"along both collinear walls", {0, 0}, {7, 0}, {a, b}},
        {"the other way round", {7, 0.05}, {0, 0.05}, {a, b}},
        {"overlapping the first only", {1, -0.1}, {3, -0.1}, {a}},
        {"start point outside the band", {0, 0.2}, {7, 0}, {}},
        {"start within 5e-4 of a face", {0, 0.1004}, {7, 0.1004}, {a, b}},
        {"touching a wall's end only", {7, 0}, {9, 0}, {}},
        {"across the walls", {1, -1}, {1, 2}, {}},
        {"the wall beside", {0, 1}, {2, 1}, {beside}},
    };
    (void)upper;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemFromLinesCollect walls(settings_);
        std::vector<API_Guid> found;
        std::vector<Segment2D> edges;
        CollectWallsOnLine(walls, r.p1, r.p2, &edges, &found);
        // A wrong count has to stop the test here, since the loop below indexes both lists by the
        // same number.
        ASSERT_EQ(found.size(), r.found.size());
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_TRUE(found[i] == r.found[i]) << i;
        // Each wall found adds the four sides of its footprint.
        EXPECT_EQ(edges.size(), 4 * found.size());
    }
    // The footprint between the segment's ends: the ring 2 long and 0.2 wide.
    CWoxElemFromLinesCollect walls(settings_);
    std::vector<Segment2D> edges;
    // The segment covers only half of the first wall, so its footprint is cut at x = 1 and x = 3.
    // The list of guids is optional and is left out here.
    CollectWallsOnLine(walls, {1, 0}, {3, 0}, &edges, nullptr);
    ASSERT_EQ(edges.size(), 4u);
    double length = 0;
    for (const Segment2D& e : edges)
        length += std::hypot(e.x2 - e.x1, e.y2 - e.y1);
    EXPECT_NEAR(length, 2 * 2 + 2 * 0.2, 1e-9);
    EXPECT_EQ(walls.Walls().size(), 3u) << "the ground story's walls between its level and the next";
    EXPECT_NEAR(walls.Low(), 0.0, 1e-12);
    EXPECT_NEAR(walls.High(), 3.0, 1e-12);
}

}  // namespace

namespace {

// Oversizes forced on a wall's window: the window part of the shipped library has the gs_
// oversize parameters, and the wall's hole grows by them.
TEST_F(ElemGeoTest, OversizesGrowTheWindowsHole)
{
    hostapp::LibraryPart part;
    std::string error;
    ASSERT_TRUE(hostapp::Library::ParsePart(
        woxtest::ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/library/11-window.json"), part, error))
        << error;
    hostapp::Library::Get().Add(part);
    // The count right after adding serves as the index of the new part, so no other part may be
    // added between the two calls.
    const int32_t libInd = hostapp::Library::Get().Count();

    const API_Guid wall = Wall({0, 0}, {4, 0});
    Application& app = Application::Get();
    ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
    o->rec.window.owner = wall;
    o->rec.window.objLoc = 1.0;
    o->rec.window.lower = 0.9;
    o->rec.window.openingBase.width = 0.8;
    o->rec.window.openingBase.height = 1.2;
    // The part index is set in the opening's record and on the element, and the parameters are
    // copied from the part so that the window has the gs_ values to write to.
    o->rec.window.openingBase.libInd = libInd;
    o->libInd = libInd;
    o->libPartGuid = part.mainGuid;
    o->params = part.params;
    const API_Guid window = o->rec.header.guid;

    // The plain hole is 0.6..1.4 by 0.9..2.1. In the second row it grows to 0.6 - 0.05 = 0.55, 0.9
    // - 0.02 = 0.88, 1.45 and 2.2. The rows depend on their order: the third passes -1 for the
    // bottom and so keeps the 0.02 written by the second, while its side value 0 is written and
    // takes the sides back to 0.6 and 1.4.
    struct Row {
        const char* name;
        uint8_t on;
        double top, bottom, side;
        double x1, y1, x2, y2;  // the hole
    } rows[] = {
        {"switch off: the window as it is", 0, 0.1, 0.02, 0.05, 0.6, 0.9, 1.4, 2.1},
        {"top 0.1, bottom 0.02, sides 0.05", 1, 0.1, 0.02, 0.05, 0.55, 0.88, 1.45, 2.2},
        {"a negative value leaves that side as it was", 1, 0.2, -1, 0, 0.6, 0.88, 1.4, 2.3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        settings_.wallAnchor = 1;
        settings_.forceOversizes = r.on;
        settings_.topOversize = r.top;
        settings_.bottomOversize = r.bottom;
        settings_.sideOversize = r.side;
        ElemGeoResult geo;
        // The calculation changes the window's parameters, so it runs inside an undo step, and the
        // environment is created and closed within that step.
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            CalcElemGeo(settings_, Fetch(wall), &env, geo);
            env.Close();
        });
        ASSERT_EQ(geo.polys.Size(), 1u);
        PolyShapePtrList holes;
        ASSERT_TRUE(geo.polys.items.front().GetHoles(holes));
        ASSERT_EQ(holes.Size(), 1u);
        const Box2DData& b = holes.Front()->Box();
        EXPECT_NEAR(b.xMin, r.x1, 1e-6);
        EXPECT_NEAR(b.yMin, r.y1, 1e-6);
        EXPECT_NEAR(b.xMax, r.x2, 1e-6);
        EXPECT_NEAR(b.yMax, r.y2, 1e-6);
    }
    // What the add-on wrote stays on the window.
    auto param = [&](const char* name) {
        // The window is looked up again by guid on each call, so the values read are those now in
        // the model. A missing parameter gives -99, which none of the checks below would accept.
        for (const hostapp::LibParam& p : app.FindElement(window)->params)
            if (p.name == name)
                return p.numbers.at(0);
        return -99.0;
    };
    EXPECT_DOUBLE_EQ(param("gs_upper_oversize"), 0.2);
    // Written by the second row and left alone by the third.
    EXPECT_DOUBLE_EQ(param("gs_lower_oversize"), 0.02);
    EXPECT_DOUBLE_EQ(param("gs_left_oversize"), 0);
    EXPECT_DOUBLE_EQ(param("gs_right_oversize"), 0);
}

}  // namespace
