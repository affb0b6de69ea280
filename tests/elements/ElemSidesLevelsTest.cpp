// Continuous edges, moved sides and levels of element outlines, worked out by hand on a wall
// 4 m long and 2.5 m high.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ElemScriptFixture.h"
#include "elements/ElemContinuous.h"
#include "elements/ElemLua.h"

namespace woxtest {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Area(const PolyShapeList& list)
{
    double a = 0, s = 0;
    EXPECT_TRUE(list.GetAreas(a, s));
    return a;
}

PolyShape Poly(const std::vector<PolyRow>& rows)
{
    PolyShape p;
    for (const PolyRow& r : rows) {
        p.AddVertex(r.x, r.y);
        if (r.flag < 0)
            p.CloseContour();
    }
    EXPECT_TRUE(p.Finish());
    return p;
}

// A door 1 m wide and 2 m high from x = 1, reaching the floor.
const std::vector<PolyRow> kDoorNotch = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {2, 2, 0}, {2, 0, 0}, {4, 0, 0}, {4, 2.5, 0},
                                         {0, 2.5, -1}};
// The door of the whole height, bridged at the bottom only.
const std::vector<PolyRow> kDividedBridgedBelow = {{0, 0, 0},      {4, 0, 0},      {4, 2.5, 0}, {2, 2.5, 0},
                                                   {2, 0.0004, 0}, {1, 0.0004, 0}, {1, 2.5, 0}, {0, 2.5, -1}};

}  // namespace

class ElemContinuousTest : public ElemScriptFixture {
protected:
    CWoxElemParent& Element(const std::vector<PolyRow>& rows, double tilt = kPi / 2)
    {
        LayerPlacement p;
        p.typeId = "W1";
        p.polygon = rows;
        p.tilt = tilt;
        parent_ = std::make_unique<CWoxElemParent>();
        EXPECT_TRUE(parent_->Open(PlaceLayer(p), false, nullptr, 0));
        return *parent_;
    }
};

// Setting continuous bridges a door reaching the floor; resetting removes the bridge; a
// reset that would split the polygon is reported with the count and changes nothing.
TEST_F(ElemContinuousTest, SetAndResetContinuous)
{
    CWoxElemParent& e = Element(kDoorNotch);
    CWoxElem& layer = *e.Layers().front();
    EXPECT_TRUE(e.SetContinuous(true, false)) << "would change";
    EXPECT_EQ(layer.Outline().FrontPolyX().GetHoleCount(), 0) << "not applied";
    EXPECT_EQ(layer.Settings().continuous, 1);
    EXPECT_TRUE(e.SetContinuous(true, true));
    ASSERT_EQ(layer.Outline().polys.Size(), 1u);
    EXPECT_EQ(layer.Outline().FrontPolyX().GetHoleCount(), 1) << "the door is a hole";
    EXPECT_NEAR(Area(layer.Outline().polys), 10 - 2 + 0.0004, 1e-9);
    EXPECT_FALSE(e.SetContinuous(true, true)) << "already bridged";

    EXPECT_TRUE(e.SetContinuous(false, true));
    EXPECT_EQ(layer.Settings().continuous, 0);
    ASSERT_EQ(layer.Outline().polys.Size(), 1u);
    EXPECT_EQ(layer.Outline().FrontPolyX().GetHoleCount(), 0);
    EXPECT_NEAR(Area(layer.Outline().polys), 8, 1e-9);
    EXPECT_FALSE(e.SetContinuous(false, true)) << "nothing left to remove";

    const size_t from = Log().size();
    CWoxElemParent& divided = Element(kDividedBridgedBelow);
    const double before = Area(divided.Layers().front()->Outline().polys);
    EXPECT_FALSE(divided.SetContinuous(false, true));
    EXPECT_THAT(Log().substr(from),
                ::testing::HasSubstr("Cannot reset continuous - resulting polygon would split into 2 pieces"));
    EXPECT_NEAR(Area(divided.Layers().front()->Outline().polys), before, 1e-12);

    CWoxElemParent& two = Element(kDoorNotch);
    CWoxElemOutline& o = two.Layers().front()->Outline();
    o.polys.items.push_back(Poly(RectRows(5, 0, 6, 2.5)));
    EXPECT_FALSE(two.SetContinuous(true, true));
    EXPECT_THAT(Log().substr(from), ::testing::HasSubstr("Split source polygon unsupported"));
    EXPECT_EQ(o.polys.Size(), 2u);
}

// Bridging the polygon itself: a strip under the door; nothing to bridge on a plain wall.
TEST_F(ElemContinuousTest, BridgeAtHeight)
{
    PolyShape door = Poly(kDoorNotch);
    EXPECT_TRUE(BridgeAtHeight(door, 0, 0.0004));
    EXPECT_EQ(door.GetHoleCount(), 1);
    PolyShape top = Poly(kDoorNotch);
    EXPECT_FALSE(BridgeAtHeight(top, 2.5, -0.0004)) << "the top is whole";
    PolyShape plain = Poly(RectRows(0, 0, 4, 2.5));
    EXPECT_FALSE(BridgeAtHeight(plain, 0, 0.0004));
}

// Moving each side both ways; two polygons and no distance.
TEST_F(ElemContinuousTest, MoveSide)
{
    struct Row {
        int32_t side;
        double d;
        double length, height, originX, originZ;
    };
    const Row rows[] = {
        {1, 0.1, 4.1, 2.5, -0.1, 0},   {1, -0.1, 3.9, 2.5, 0.1, 0},  {2, 0.1, 4.1, 2.5, 0, 0},
        {2, -0.1, 3.9, 2.5, 0, 0},     {3, 0.1, 4, 2.6, 0, -0.1},    {3, -0.1, 4, 2.4, 0, 0.1},
        {4, 0.1, 4, 2.6, 0, 0},        {4, -0.1, 4, 2.4, 0, 0},      {7, 0.1, 4.1, 2.5, -0.1, 0},
        {3, 5e-6, 4, 2.5, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.side) + " by " + std::to_string(r.d));
        CWoxElem& layer = *Element(RectRows(0, 0, 4, 2.5)).Layers().front();
        layer.GetRotatedOutline();
        EXPECT_TRUE(layer.MoveSide(r.side, r.d));
        const CWoxElemOutline& o = layer.Outline();
        EXPECT_NEAR(o.placement.width, r.length, 1e-9);
        EXPECT_NEAR(o.placement.height, r.height, 1e-9);
        EXPECT_NEAR(o.origin.x, r.originX, 1e-9);
        EXPECT_NEAR(o.origin.z, r.originZ, 1e-9);
        EXPECT_NEAR(layer.GetRotatedOutline().placement.width, r.length, 1e-9) << "the rotated outline follows";
    }
    CWoxElem& layer = *Element(RectRows(0, 0, 4, 2.5)).Layers().front();
    layer.Outline().polys.items.push_back(Poly(RectRows(5, 0, 6, 2.5)));
    EXPECT_FALSE(layer.MoveSide(2, 0.1));
    EXPECT_NEAR(layer.Outline().polys.items.front().Box().xMax, 4, 1e-12);
}

// The request: side and distance from the script; too few arguments raise the request's error.
TEST_F(ElemContinuousTest, DoMoveSide)
{
    CWoxElem& layer = *Element(RectRows(0, 0, 4, 2.5)).Layers().front();
    static CWoxElemLua* handler = nullptr;
    CWoxElemLua lua(&layer);
    handler = &lua;
    lua.RegisterFunc([](lua_State* L) { return DoMoveSide(*handler, L, lua_gettop(L)); }, "moveside");
    char err[1024] = "";
    EXPECT_TRUE(lua.LoadString("t", "r = moveside('elem_moveside', 2.9, 0.5)", err, sizeof err, true)) << err;
    EXPECT_NEAR(layer.Outline().placement.width, 4.5, 1e-9) << "side 2.9 is 2";
    EXPECT_FALSE(lua.LoadString("t", "moveside('elem_moveside', 2)", err, sizeof err, true));
    EXPECT_THAT(err, ::testing::HasSubstr("DoMoveSide: missing parameters"));
    EXPECT_FALSE(lua.LoadString("t", "moveside('elem_moveside', 'x', 1)", err, sizeof err, true));
    EXPECT_NEAR(layer.Outline().placement.width, 4.5, 1e-9);
}

// Two pieces on one bottom and top line are joined by 1 mm strips inside the element.
TEST_F(ElemContinuousTest, JoinAlongBottomTop)
{
    PolyShapeList list;
    list.items.push_back(Poly(RectRows(0, 0, 1, 2.5)));
    list.items.push_back(Poly(RectRows(2, 0, 3, 2.5)));
    JoinAlongBottomTop(list, true);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_NEAR(Area(list), 5 + 2 * 0.001, 1e-9);
    EXPECT_EQ(list.items.front().GetHoleCount(), 1);

    PolyShapeList one;
    one.items.push_back(Poly(RectRows(0, 0, 1, 2.5)));
    JoinAlongBottomTop(one, true);
    EXPECT_NEAR(Area(one), 2.5, 1e-12) << "one polygon stays as it is";
}

// Levels: up and down at the bottom and top; a flat layer takes none.
TEST_F(ElemContinuousTest, SetLevel)
{
    struct Row {
        bool bottom;
        double z;
        double height, originZ;
    };
    const Row rows[] = {
        {true, -0.5, 3.0, -0.5}, {true, 0.5, 2.0, 0.5}, {false, 3.0, 3.0, 0.0}, {false, 2.0, 2.0, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.bottom ? "bottom " : "top ") + std::to_string(r.z));
        CWoxElemParent& e = Element(RectRows(0, 0, 4, 2.5));
        EXPECT_TRUE(e.SetLevel(r.bottom, r.z));
        const CWoxElemOutline& o = e.Layers().front()->Outline();
        EXPECT_NEAR(o.placement.height, r.height, 1e-9);
        EXPECT_NEAR(o.origin.z, r.originZ, 1e-9);
    }
    // An opening through the top: the edges running up to the top are extended with it.
    CWoxElemParent& notched = Element({{0, 0, 0}, {4, 0, 0}, {4, 2.5, 0}, {3, 2.5, 0}, {3, 2, 0}, {1, 2, 0},
                                       {1, 2.5, 0}, {0, 2.5, -1}});
    EXPECT_TRUE(notched.SetLevel(false, 3.0));
    EXPECT_NEAR(notched.Layers().front()->Outline().placement.height, 3.0, 1e-9);
    EXPECT_NEAR(Area(notched.Layers().front()->Outline().polys), 4 * 3.0 - 2 * 1.0, 1e-9) << "the notch grows too";
    CWoxElemParent& flat = Element(RectRows(0, 0, 4, 2.5), 0.0);
    const double before = flat.Layers().front()->Outline().placement.height;
    EXPECT_FALSE(flat.SetLevel(true, -1));
    EXPECT_NEAR(flat.Layers().front()->Outline().placement.height, before, 1e-12);
}

// The holes without the bridged opening of the whole height; a window stays.
TEST_F(ElemContinuousTest, RemoveSpanningPolys)
{
    CWoxElemOutline o;
    o.SetSinglePoly(Poly({{0, 0, 0}, {4, 0, 0}, {4, 2.5, 0}, {0, 2.5, -1}, {1, 0.0004, 0}, {2, 0.0004, 0},
                          {2, 2.4996, 0}, {1, 2.4996, -1}, {3, 1, 0}, {3.5, 1, 0}, {3.5, 2, 0}, {3, 2, -1}}));
    PolyShapeList holes;
    o.RemoveSpanningPolys(holes);
    ASSERT_EQ(holes.Size(), 1u);
    EXPECT_NEAR(holes.items.front().Box().xMin, 3, 1e-12);
}

}  // namespace woxtest
