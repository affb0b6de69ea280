// A layer's outline laid along a picked line, its height range, and the 2D cut planes of
// layers and elements reaching the layer's own pieces. Expected values are worked out by
// hand from the placements below.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ElemLayerFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadException.h"
#include "shell/WoxSettings.h"
#include "HostApp.h"
#include "LibraryParts.h"
#include "Preferences.h"

namespace woxtest {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Converts degrees to the radians that the tilt arguments take: 2 * kDeg is about 0.0349.
constexpr double kDeg = kPi / 180.0;

// Compares component by component, so a failure names the axis that is off; what tells which
// vector of the outline was being checked.
void ExpectNear(const Vector3D& a, const Vector3D& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// The box is in the outline's own plane, not in world coordinates: x runs along the picked segment
// from the origin and y runs up the slope.
Box2DData Bounds(const CWoxElemOutline& o)
{
    Box2DData box;
    o.polys.GetBounds(box);
    return box;
}

// Whether a level is set is kept apart from its value, so 0 can be a real level, and a level of
// 0.5 with its flag false still counts as missing.
CWoxElemSettings Levels(double bottom, double top, bool bottomSet = true, bool topSet = true)
{
    CWoxElemSettings s;
    s.bottomSet = bottomSet;
    s.topSet = topSet;
    s.bottomLevel = bottom;
    s.topLevel = top;
    return s;
}

}  // namespace

// These tests change the outline of an opened layer in memory and do not save it, so a placed
// layer stays as it was for the next one that opens it.
class ElemOutlineLineTest : public ElemLayerFixture {};

// An outline 4 m long and 2.5 m high, 0.3 m up, laid along new segments: carried over onto
// the new line, then cut or extended at both ends to the segment's length.
TEST_F(ElemOutlineLineTest, SetFromLineCarriesThePolygonsOver)
{
    // The anchor and offset go into the settings, while origin, x and normal are the expected
    // world frame. The Y axis is the same in each row because the tilt stays upright.
    struct Row {
        const char* name;
        Point2D p1, p2;
        double anchor, offset;
        Vector3D origin, x, normal;
        double length;
    };
    // The placed outline runs from x = 0 to 4, so each row's length follows from its segment: from
    // 1 to 3 leaves 2 m, from -1 to 4 gives 5 m. The normal is Y cross X: (0,0,1) x (1,0,0) =
    // (0,1,0), and reversing X turns it to (0,-1,0). In the offset row 0.1 + 0.05 = 0.15 is taken
    // off along the normal, giving y = -0.15.
    const Row rows[] = {
        {"5 m along the same line: extended at the end", {0, 0}, {5, 0}, 0, 0, {0, 0, 0.3}, {1, 0, 0}, {0, 1, 0}, 5},
        {"3 m: the part beyond 3 m cut off", {0, 0}, {3, 0}, 0, 0, {0, 0, 0.3}, {1, 0, 0}, {0, 1, 0}, 3},
        {"starting 1 m earlier: extended at the start", {-1, 0}, {4, 0}, 0, 0, {-1, 0, 0.3}, {1, 0, 0}, {0, 1, 0}, 5},
        {"starting 1 m later: cut at the start", {1, 0}, {4, 0}, 0, 0, {1, 0, 0.3}, {1, 0, 0}, {0, 1, 0}, 3},
        {"cut at both ends", {1, 0}, {3, 0}, 0, 0, {1, 0, 0.3}, {1, 0, 0}, {0, 1, 0}, 2},
        {"reversed: the normal turns", {4, 0}, {0, 0}, 0, 0, {4, 0, 0.3}, {-1, 0, 0}, {0, -1, 0}, 4},
        {"anchor and normal offsets move the plane against the normal", {0, 0}, {4, 0}, 0.1, 0.05, {0, -0.15, 0.3},
         {1, 0, 0}, {0, 1, 0}, 4},
        {"a parallel line 1 m off", {0, 1}, {4, 1}, 0, 0, {0, 1, 0.3}, {1, 0, 0}, {0, 1, 0}, 4},
    };
    LayerPlacement p;
    p.level = 0.3;
    const API_Guid g = PlaceLayer(p);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh layer is opened for each row, since SetFromLine alters the outline and the next
        // row must again start from the 4 m one.
        CWoxElem layer;
        layer.Open(g);
        CWoxElemOutline& o = layer.Outline();
        // Neither level is set here. That is accepted because the outline already has polygons,
        // and the height of 0.3 comes from the placed layer rather than from the settings.
        CWoxElemSettings s = Levels(0, 0, false, false);
        s.anchorOffset = r.anchor;
        s.normalOffset = r.offset;
        o.SetFromLine(s, r.p1, r.p2, kPi / 2);
        ExpectNear(o.origin, r.origin, "origin");
        ExpectNear(o.xAxis, r.x, "X");
        ExpectNear(o.yAxis, {0, 0, 1}, "Y");
        ExpectNear(o.normal, r.normal, "normal");
        // The plane is stored beside the origin and axes, so it has to move with them; a plane
        // left at the old line would show up in the parallel and offset rows.
        EXPECT_NEAR(PlaneDist(o.plane, o.origin), 0.0, 1e-12);
        ASSERT_EQ(o.polys.Size(), 1u);
        const Box2DData box = Bounds(o);
        // The polygon is measured from the new origin, so its lower left corner must be back at
        // 0,0 even when the start was cut off or extended.
        EXPECT_NEAR(box.xMin, 0.0, 1e-9);
        EXPECT_NEAR(box.yMin, 0.0, 1e-9);
        EXPECT_NEAR(box.xMax, r.length, 1e-9);
        EXPECT_NEAR(box.yMax, 2.5, 1e-9);
        double area = 0, second = 0;
        ASSERT_TRUE(o.polys.GetAreas(area, second));
        // The bounds alone would not show a notch or a slanted end; an area equal to length times
        // height does. For the 5 m row that is 12.5.
        EXPECT_NEAR(area, r.length * 2.5, 1e-9) << "still a rectangle";
        EXPECT_NEAR(o.placement.width, r.length, 1e-9);
    }
}

// An opening near the start is carried along with the wall; one cut away with the start
// goes with it.
TEST_F(ElemOutlineLineTest, SetFromLineKeepsHoles)
{
    LayerPlacement p;
    // The -1 in the third value ends a contour: the first four points are the 4 by 2.5 wall, the
    // next four a 1 by 1 opening from x = 1 to 2.
    p.polygon = {{0, 0, 0}, {4, 0, 0}, {4, 2.5, 0}, {0, 2.5, -1}, {1, 0.5, 0}, {2, 0.5, 0}, {2, 1.5, 0}, {1, 1.5, -1}};
    CWoxElem layer;
    layer.Open(PlaceLayer(p));
    CWoxElemOutline& o = layer.Outline();
    // The origin moves from x = 0 to -1, so everything in the wall gains 1 in its own x and the
    // opening now spans 2 to 3. The point (2.5, 1) therefore falls in the opening and (0.5, 1) in
    // the added metre.
    o.SetFromLine(Levels(0, 0), {-1, 0}, {4, 0}, kPi / 2);
    ASSERT_EQ(o.polys.Size(), 1u);
    EXPECT_EQ(o.FrontPolyX().GetHoleCount(), 1);
    EXPECT_TRUE(o.polys.ContainsPoint(2.5, 1.0, false) == false) << "the hole moved 1 m along";
    EXPECT_TRUE(o.polys.ContainsPoint(0.5, 1.0, false)) << "the extended start is solid";
    double area = 0, second = 0;
    ASSERT_TRUE(o.polys.GetAreas(area, second));
    // The full 5 by 2.5 wall less the 1 by 1 opening is 11.5, so the opening was neither lost nor
    // stretched.
    EXPECT_NEAR(area, 5 * 2.5 - 1, 1e-9);
}

// Without polygons the outline becomes a rectangle between the levels, as long as the
// segment and as high as the slope reaches; missing levels and a flat tilt are refused.
TEST_F(ElemOutlineLineTest, SetFromLineOnAnEmptyOutline)
{
    struct Row {
        const char* name;
        CWoxElemSettings settings;
        double tilt;
        const char* error;  // null: made
    };
    // The limit on the tilt lies between the 0.5 degrees that are refused and the 2 degrees that
    // pass. The rows without a level keep its number and clear only its flag, so the flag alone
    // must cause the refusal.
    const Row rows[] = {
        {"upright", Levels(0.5, 3.5), kPi / 2, nullptr},
        {"tilted 2 degrees", Levels(0.5, 3.5), 2 * kDeg, nullptr},
        {"tilted 0.5 degrees", Levels(0.5, 3.5), 0.5 * kDeg, "Tilt angle must be more than +-1 degrees"},
        {"lying flat", Levels(0.5, 3.5), 0.0, "Tilt angle must be more than +-1 degrees"},
        {"no bottom level", Levels(0.5, 3.5, false, true), kPi / 2,
         "Levels must be defined when adding element with line without any walls on line."},
        {"no top level", Levels(0.5, 3.5, true, false), kPi / 2,
         "Levels must be defined when adding element with line without any walls on line."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A default outline has no polygons, which is what makes SetFromLine build a rectangle and
        // need both levels.
        CWoxElemOutline o;
        if (r.error != nullptr) {
            try {
                o.SetFromLine(r.settings, {1, 2}, {1, 6}, r.tilt);
                // Reached only if nothing was thrown. It records the failure without leaving the
                // loop, so the remaining rows still run.
                ADD_FAILURE() << "made";
            } catch (const vx::CAcadException& e) {
                EXPECT_EQ(e.ErrCode(), int32_t(APIERR_GENERAL));
                EXPECT_THAT(e.what(), ::testing::HasSubstr(r.error));
            }
            EXPECT_EQ(o.polys.Size(), 0u) << "no polygon made";
            continue;
        }
        o.SetFromLine(r.settings, {1, 2}, {1, 6}, r.tilt);
        // The start point gives x and y and the bottom level gives z. The segment from (1,2) to
        // (1,6) runs along world Y and is 4 m long.
        ExpectNear(o.origin, {1, 2, 0.5}, "origin at the bottom level");
        ExpectNear(o.xAxis, {0, 1, 0}, "X");
        ASSERT_EQ(o.polys.Size(), 1u);
        const Box2DData box = Bounds(o);
        EXPECT_NEAR(box.xMax, 4.0, 1e-9);
        // The levels are 3 m apart vertically, but the polygon is measured along the slope: 3 m
        // when upright, and about 86 m at 2 degrees because 3 is divided by sin 2°.
        EXPECT_NEAR(box.yMax, 3.0 / std::fabs(std::sin(r.tilt)), 1e-9);
        double bottom = 0, top = 0;
        EXPECT_TRUE(o.GetZRange(bottom, top));
        EXPECT_NEAR(bottom, 0.5, 1e-9);
        EXPECT_NEAR(top, 3.5, 1e-9) << "from level to level";
    }
}

// A picked segment without length gives no direction: refused, the outline as it was.
TEST_F(ElemOutlineLineTest, SetFromLineRefusesASegmentWithoutLength)
{
    CWoxElem layer;
    layer.Open(PlaceLayer(LayerPlacement()));
    CWoxElemOutline& o = layer.Outline();
    // This must be a copy, because o refers to the layer's live outline and would show any change
    // on both sides of the comparison.
    const CWoxElemOutline before = o;
    // The second point is only 5e-5 away from the first, so a segment that is not quite zero is
    // refused too.
    for (const Point2D p2 : {Point2D{2, 3}, Point2D{2 + 5e-5, 3}}) {
        try {
            o.SetFromLine(Levels(0, 3), {2, 3}, p2, kPi / 2);
            ADD_FAILURE() << "laid along a point";
        } catch (const vx::CAcadException& e) {
            EXPECT_EQ(e.ErrCode(), int32_t(APIERR_GENERAL));
            EXPECT_THAT(e.what(), ::testing::HasSubstr("SetFromLine"));
        }
        ExpectNear(o.origin, before.origin, "origin");
        ExpectNear(o.xAxis, before.xAxis, "X");
        ExpectNear(o.normal, before.normal, "normal");
        // Dividing by a zero length would give NaN, so the width is tested for it; the bounds show
        // that the 4 m polygon was not cut either.
        EXPECT_FALSE(std::isnan(o.placement.width));
        EXPECT_NEAR(Bounds(o).xMax, 4.0, 1e-12);
    }
    // 1e-4 is long enough.
    o.SetFromLine(Levels(0, 3), {2, 3}, {2, 3 + 1e-4}, kPi / 2);
    ExpectNear(o.xAxis, {0, 1, 0}, "X");
}

// The height range is that of the box: an upright layer from its level up, a flat layer
// without height.
TEST_F(ElemOutlineLineTest, ZRange)
{
    struct Row {
        const char* name;
        double level, tilt;
        double bottom, top;
        bool high;
    };
    // The 2.5 m height is multiplied by the sine of the tilt: 0.3 + 2.5 = 2.8 when upright, and
    // 2.5 * 0.5 = 1.25 at 30 degrees.
    const Row rows[] = {
        {"upright, 0.3 m up", 0.3, kPi / 2, 0.3, 2.8, true},
        {"leaning at 30 degrees", 0.0, kPi / 6, 0.0, 1.25, true},
        {"flat", 1.0, 0.0, 1.0, 1.0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.level = r.level;
        p.tilt = r.tilt;
        CWoxElem layer;
        layer.Open(PlaceLayer(p));
        // Starting at -1 shows that both values are written even for the flat layer, where
        // GetZRange returns false and bottom and top are both 1.
        double bottom = -1, top = -1;
        EXPECT_EQ(layer.Outline().GetZRange(bottom, top), r.high);
        EXPECT_NEAR(bottom, r.bottom, 1e-9);
        EXPECT_NEAR(top, r.top, 1e-9);
    }
}

// Cut planes of a layer: a cut height strictly inside the layer's z range is kept, one at or
// beyond its ends switches the cut off; the layer's own planks follow, those of another
// layer do not, and the projection copies looking down follow the projection cut plane.
class ElemCutPlaneTest : public ElemLayerFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the library is loaded and the part indexes are
        // looked up; the library kinds are updated last, once the parts are there. A failed ASSERT
        // here keeps the test body from running.
        ElemLayerFixture::SetUp();
        plankPart_ = LoadDataLibrary();
        ASSERT_GT(plankPart_, 0);
        layerPart_ = hostapp::Library::Get().IndexOfName("WoxElement");
        ASSERT_GT(layerPart_, 0);
        WoxSettings().UpdateLibraryKinds();
    }

    API_Guid Plank(double x)
    {
        return PlacePlankObject(plankPart_, {x, 0, 0.5, 0}, {{"iEndX", {2}}}).guid;
    }

    // A layer 0.3 m up, 2.5 m high, with two own planks (4000) and two of another layer
    // (flag bits 0 and 1).
    API_Guid LayerWithPlanks()
    {
        LayerPlacement p;
        p.level = 0.3;
        p.thickness = 0.2;
        p.typeId = "W1";
        layer_ = PlaceLayer(p);
        for (int i = 0; i < 4; ++i)
            planks_[i] = Plank(i);
        // The planks belong to the layer only through these saved references, so they must be
        // stored before a test opens the layer and expects its cut plane to reach them.
        CWoxElemRefList refs;
        refs.Load(layer_, false);
        refs.Refs().Add(kRefLayerPlank, planks_[0]);
        refs.Refs().Add(kRefLayerPlank, planks_[1]);
        refs.Refs().Add(kRefLayerPlank, planks_[2], 0, 1);
        refs.Refs().Add(kRefLayerPlank, planks_[3], 0, 2);
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
        return layer_;
    }

    int32_t plankPart_ = 0;
    API_Guid layer_ = APINULLGuid;
    // Indexes 0 and 1 are the layer's own planks, 2 and 3 those of another layer.
    API_Guid planks_[4] = {};
};

TEST_F(ElemCutPlaneTest, LayerCutHeightAgainstItsRange)
{
    // This height applies to the row with absolute 0; 1.1 lies within the layer's range of 0.3 to
    // 2.8, so that cut stays on.
    hostapp::FloorPlanCutHeight() = 1.1;
    struct Row {
        const char* name;
        uint8_t use, absolute;
        double height;
        double useWritten, heightWritten;  // on the layer and its own planks
    };
    // -999 is written whenever no height of the layer's own applies, both when the cut is off and
    // when it follows the story, so only the use value tells these two apart. A height of exactly
    // 0.3 or 2.8 switches the cut off, while 0.30002 is kept.
    const Row rows[] = {
        {"absolute, inside", 1, 1, 1.5, 1, 1.5},
        {"the story's cut plane, inside", 1, 0, 0.0, 1, -999},
        {"absolute, at the bottom", 1, 1, 0.3, 0, -999},
        {"absolute, just inside the bottom", 1, 1, 0.30002, 1, 0.30002},
        {"absolute, at the top", 1, 1, 2.8, 0, -999},
        {"absolute, above", 1, 1, 3.5, 0, -999},
        {"off", 0, 1, 1.5, 0, -999},
    };
    LayerWithPlanks();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElemCutPlane c;
        c.use = r.use;
        c.absolute = r.absolute;
        c.height = r.height;
        c.mode = 2;
        // The environment is begun before the layer is opened and closed after SaveAll. An ASSERT
        // inside the lambda leaves only the lambda, so the checks below it still run.
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(layer_, false, nullptr, 0));
            CWoxElem& layer = *parent.Layers().front();
            // The true asks for the check against the height range. Its result is in the settings
            // at once, before anything is saved, and the mode stays 2 even when the cut is
            // switched off.
            layer.SetCutPlane(c, true);
            EXPECT_EQ(layer.Settings().planCut.use, uint8_t(r.useWritten));
            EXPECT_EQ(layer.Settings().planCut.mode, 2);
            parent.SaveAll();
            EXPECT_TRUE(env.Close());
        });
        // Read back from the placed objects after the undo step, so this covers saving as well as
        // the change in memory.
        EXPECT_EQ(GetNum(layer_, "iUseCutPlane2D"), r.useWritten);
        EXPECT_NEAR(GetNum(layer_, "iCutPlaneGlobZ"), r.heightWritten, 1e-9);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(GetNum(planks_[i], "iUseCutPlane2D"), r.useWritten) << "own plank " << i;
            EXPECT_NEAR(GetNum(planks_[i], "iCutPlaneGlobZ"), r.heightWritten, 1e-9) << "own plank " << i;
        }
        for (int i = 2; i < 4; ++i)
            EXPECT_EQ(GetNum(planks_[i], "iUseCutPlane2D"), 0) << "another layer's plank " << i;
    }
    // The story's cut height outside the layer switches it off.
    hostapp::FloorPlanCutHeight() = 3.0;
    ElemCutPlane c;
    c.use = 1;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layer_, false, nullptr, 0));
        // The story's 3.0 is above the layer's top of 2.8. Only the settings in memory matter
        // here, so there is no SaveAll.
        parent.Layers().front()->SetCutPlane(c, true);
        EXPECT_EQ(parent.Layers().front()->Settings().planCut.use, 0);
        EXPECT_TRUE(env.Close());
    });
}

// The element's cut plane skips the height check; setting the same again changes nothing.
TEST_F(ElemCutPlaneTest, ParentCutPlaneWithoutCheck)
{
    LayerWithPlanks();
    ElemCutPlane c;
    c.use = 1;
    c.absolute = 1;
    // 5.0 is far above the layer's top of 2.8; with the check it would be switched off, so finding
    // 5.0 written shows that the check was skipped.
    c.height = 5.0;
    // The second round opens the layer again, so the false it expects also needs the saved cut
    // plane to read back equal to c.
    for (const bool expectChange : {true, false}) {
        SCOPED_TRACE(expectChange ? "first" : "again");
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(layer_, false, nullptr, 0));
            EXPECT_EQ(parent.SetCutPlane(c), expectChange);
            parent.SaveAll();
            EXPECT_TRUE(env.Close());
        });
        EXPECT_EQ(GetNum(layer_, "iUseCutPlane2D"), 1);
        EXPECT_NEAR(GetNum(layer_, "iCutPlaneGlobZ"), 5.0, 1e-12);
        EXPECT_NEAR(GetNum(planks_[0], "iCutPlaneGlobZ"), 5.0, 1e-12);
    }
    // Equal within 1e-4.
    ElemCutPlane d = c;
    // The first step differs by 5e-5 and still counts as equal, although written was changed too,
    // so that field is not compared. The second brings the difference to 1.5e-4, which is over the
    // limit.
    d.height += 5e-5;
    d.written = 1;
    EXPECT_TRUE(d.Equals(c));
    d.height += 1e-4;
    EXPECT_FALSE(d.Equals(c));
}

// The projection cut plane reaches the projection copies of the layer's own pieces that
// look down, not those seen from the side.
TEST_F(ElemCutPlaneTest, ProjectionCutPlaneReachesTopViews)
{
    LayerWithPlanks();
    API_Guid top = APINULLGuid, side = APINULLGuid;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        auto* master = dynamic_cast<CWoxPlankHandlerPlank*>(env.Container().FindOrCreatePlank(planks_[0], true));
        ASSERT_NE(master, nullptr);
        auto project = [&](const Vector3D& x, const Vector3D& y, double at) {
            WoxProjRecord r;
            r.type = 10;
            r.value = 7;
            r.a = x;
            r.b = y;
            // The viewing direction is y cross x. For the top copy (0,1,0) x (1,0,0) = (0,0,-1),
            // which looks down; for the side copy (0,0,1) x (1,0,0) = (0,1,0), which is level.
            r.c = y.Cross(x);
            auto* copy = dynamic_cast<CWoxPlankHandlerPlank*>(master->Duplicate(nullptr, 0));
            EXPECT_TRUE(env.Container().Add(copy));
            EXPECT_TRUE(copy->ProjInit(r, master, 0));
            copy->Elem().object.pos = {at, 10};
            copy->MoveBy(0, 0, 0);
            EXPECT_EQ(copy->SaveElem(true, false), 2);
            // Master and copy are linked both ways. The test adds no reference from the layer to
            // the copies, so they are found through the layer's plank.
            copy->GetElemRefs().Add(kRefMaster, master->Guid(), 1);
            master->GetElemRefs().Add(kRefProjection, copy->Guid(), 1);
            return copy->Guid();
        };
        top = project({1, 0, 0}, {0, 1, 0}, 0);
        side = project({1, 0, 0}, {0, 0, 1}, 5);
        EXPECT_TRUE(env.Close());
    });
    ElemCutPlane c;
    c.use = 1;
    c.absolute = 1;
    c.height = 1.2;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layer_, false, nullptr, 0));
        EXPECT_TRUE(parent.SetProjCutPlane(c));
        // The second call comes before any saving, so the comparison is with the settings just
        // changed in memory.
        EXPECT_FALSE(parent.SetProjCutPlane(c)) << "the same again";
        EXPECT_EQ(parent.Layers().front()->Settings().projCut.height, 1.2);
        parent.SaveAll();
        EXPECT_TRUE(env.Close());
    });
    EXPECT_EQ(GetNum(top, "iUseCutPlaneProj"), 1);
    // The projection cut writes its height to the same parameter as the plan cut, so
    // iUseCutPlaneProj is what shows which copies were reached.
    EXPECT_NEAR(GetNum(top, "iCutPlaneGlobZ"), 1.2, 1e-12);
    EXPECT_EQ(GetNum(side, "iUseCutPlaneProj"), 0);
    EXPECT_EQ(GetNum(planks_[0], "iUseCutPlaneProj"), 0) << "the master keeps its own";
}

}  // namespace woxtest
