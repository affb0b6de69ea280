// Custom layer offsets applied to three-layer wall and floor elements made from an element
// type, worked out by hand at two scales. The wall runs along x, 6 long and 2.5 high: a door
// notch 1 wide and 2 high from x = 0.5, windows 1 x 1 at x 2.5 and 4.5, sill 1. Its outer
// layer ("ext") reaches 0.05 further left than the core.

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DG.h"
#include "DGHost.h"
#include "ElemLayerFixture.h"
#include "OffsetsFixture.h"
#include "GSResources.h"
#include "HostUi.h"
#include "UC.h"
#include "UndoStep.h"
#include "elements/CustomLayerOffsets.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "pieces/OpEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

namespace {

using Offsets = CWoxCustomLayerOffsets;
using Group = Offsets::COffsetGroup;
using GroupPtr = Offsets::COffsetGroupPtr;

double Area(const PolyShape& p)
{
    double a = 0, second = 0;
    EXPECT_TRUE(p.GetArea(a, second));
    return std::fabs(a);
}

Box2DData Bounds(CWoxElem& layer)
{
    Box2DData b;
    layer.Outline().polys.GetBounds(b);
    return b;
}

Offsets::COffsetItem MakeItem(const char* type, int32_t index, std::vector<std::pair<int, double>> active)
{
    Offsets::COffsetItem item;
    item.layerType = type;
    item.layerIndex = index;
    for (const auto& a : active) {
        item.sides[a.first].active = true;
        item.sides[a.first].offset = a.second;
    }
    return item;
}

GroupPtr MakeGroup(const char* id, std::vector<Offsets::COffsetItem> items)
{
    GroupPtr g(new Group());
    g->id = id;
    g->items = std::move(items);
    return g;
}

}  // namespace

class CustomLayerOffsetsApplyTest : public OffsetsElemFixture, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        OffsetsElemFixture::SetUp();
        scale_ = GetParam();
    }
    double S() const { return scale_; }
};

// Matching layers to items: exact types, stems, the orders of interior and exterior,
// clamping; a single item matches every layer.
TEST_P(CustomLayerOffsetsApplyTest, MatchLayer)
{
    auto e = Wall();
    auto setTypes = [&](const char* a, const char* b, const char* c) {
        CWoxElemSettings::SetText(Layer(*e, 0).Settings().layerType, a);
        CWoxElemSettings::SetText(Layer(*e, 1).Settings().layerType, b);
        CWoxElemSettings::SetText(Layer(*e, 2).Settings().layerType, c);
    };
    struct Row {
        const char* name;
        std::vector<const char*> layers;  // three layer types, core in the middle
        std::vector<const char*> items;
        std::vector<size_t> expected;
    } rows[] = {
        {"a built-in group", {"ext", "core", "int"}, {"core"}, {0, 0, 0}},
        {"exact", {"ext", "core", "int"}, {"int", "core", "ext"}, {2, 1, 0}},
        {"stems", {"ext1", "core", "int1"}, {"ext", "core", "int"}, {0, 1, 2}},
        {"int12 against int", {"ext", "core", "int12"}, {"x", "core", "int"}, {0, 1, 2}},
        {"int against intx: no stem match", {"a", "core", "int"}, {"core", "intx", "b"}, {0, 0, 1}},
        {"orders disagree", {"x_int", "core", "y_ext"}, {"a_ext", "core", "b_int"}, {2, 1, 0}},
        {"orders agree", {"x_int", "core", "y_ext"}, {"b_int", "core", "a_ext"}, {0, 1, 2}},
        {"clamped to the ends", {"p", "core", "q"}, {"core"}, {0, 0, 0}},
        {"clamped, core item last", {"p", "core", "q"}, {"m", "core"}, {0, 1, 1}},
        {"the last core item counts", {"p", "core2", "q"}, {"core", "n", "core"}, {1, 0, 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        setTypes(r.layers[0], r.layers[1], r.layers[2]);
        Group g;
        for (const char* t : r.items)
            g.items.push_back(MakeItem(t, 0, {}));
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(g.MatchLayer(*e, i), r.expected[i]) << i;
    }
}

// Edge offsets: the outer layer reaches 0.05 beyond the core on the left; an item asking for
// 0.02 moves that side in by 0.03; inactive, nothing moves; the test mode changes nothing.
TEST_P(CustomLayerOffsetsApplyTest, ApplyToEdges)
{
    const double s = S();
    auto e = Wall();
    const double openings = (2 + 1 + 1) * s * s;
    EXPECT_NEAR(Area(Layer(*e, 0).Outline().FrontPolyX()), 6.05 * 2.5 * s * s - openings, 1e-9 * s * s);

    const GroupPtr inactive = MakeGroup("I", {MakeItem("ext", -1, {{Offsets::kBottom, 0}}), MakeItem("core", 0, {}),
                                              MakeItem("int", 1, {})});
    bool flag = true;
    EXPECT_FALSE(inactive->ApplyToEdges(*e, &flag)) << "the bottom is flush already";
    EXPECT_FALSE(flag) << "no non-zero offset";
    EXPECT_FALSE(inactive->ApplyToEdges(*e, nullptr));
    EXPECT_NEAR(Bounds(Layer(*e, 0)).xMax, 6.05 * s, 1e-9 * s);

    const GroupPtr g = MakeGroup("G", {MakeItem("ext", -1, {{Offsets::kLeft, 0.02 * s}}), MakeItem("core", 0, {}),
                                       MakeItem("int", 1, {})});
    flag = false;
    EXPECT_TRUE(g->ApplyToEdges(*e, &flag));
    EXPECT_TRUE(flag);
    EXPECT_NEAR(Bounds(Layer(*e, 0)).xMax, 6.05 * s, 1e-9 * s) << "test mode";
    EXPECT_TRUE(g->ApplyToEdges(*e, nullptr));
    EXPECT_NEAR(Bounds(Layer(*e, 0)).xMax, 6.02 * s, 1e-9 * s);
    EXPECT_NEAR(Area(Layer(*e, 0).Outline().FrontPolyX()), 6.02 * 2.5 * s * s - openings, 1e-9 * s * s);
    EXPECT_NEAR(Layer(*e, 0).Outline().origin.x, -0.02 * s, 1e-9 * s) << "the left side in the world";
    EXPECT_NEAR(Bounds(Layer(*e, 1)).xMax, 6 * s, 1e-9 * s) << "the core stays";
    flag = false;
    EXPECT_FALSE(g->ApplyToEdges(*e, &flag)) << "nothing left to do";
    EXPECT_TRUE(flag);

    // A layer of two polygons stays as it is, and its side still counts as differing.
    {
        auto two = Wall();
        PolyShape extra;
        extra.SetRect(7 * s, 0, 8 * s, 1 * s);
        Layer(*two, 0).Outline().polys.items.push_back(extra);
        const Box2DData b = Bounds(Layer(*two, 0));
        EXPECT_TRUE(g->ApplyToEdges(*two, nullptr));
        EXPECT_EQ(Layer(*two, 0).Outline().polys.Size(), 2u);
        EXPECT_EQ(Bounds(Layer(*two, 0)).xMin, b.xMin);
        EXPECT_EQ(Bounds(Layer(*two, 0)).xMax, b.xMax);
    }

    // A single "core" item pulls every layer's top down by 0.3 with the core's.
    const GroupPtr top = MakeGroup("Top", {MakeItem("core", 0, {{Offsets::kTop, -0.3 * s}})});
    EXPECT_TRUE(top->ApplyToEdges(*e, nullptr));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(Bounds(Layer(*e, i)).yMax, 2.2 * s, 1e-9 * s) << i << ": C is taken before the core moves";
    // Down to the door's head the layer would fall apart: a side that cannot be moved stays,
    // and still counts as differing.
    const GroupPtr apart = MakeGroup("Apart", {MakeItem("core", 0, {{Offsets::kTop, -0.2 * s}})});
    EXPECT_TRUE(apart->ApplyToEdges(*e, nullptr));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(Bounds(Layer(*e, i)).yMax, 2.2 * s, 1e-9 * s) << i;
}

// Measuring edge offsets: the standing-layer rule leaves left and right of a wall's layers
// inactive, not of a floor's; the core's sides are inactive; IsSameOffsets compares active
// sides only.
TEST_P(CustomLayerOffsetsApplyTest, InitFromEdgesAndIsSame)
{
    const double s = S();
    auto wall = Wall();
    Group measured;
    measured.id = "x";
    measured.InitFromEdges(*wall, true);
    EXPECT_EQ(measured.id, "");
    ASSERT_EQ(measured.items.size(), 3u);
    const bool wallActive[3][4] = {{false, false, true, true}, {false, false, false, false}, {false, false, true, true}};
    for (size_t i = 0; i < 3; ++i)
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(measured.items[i].sides[side].active, wallActive[i][side]) << i << "/" << side;
    EXPECT_EQ(measured.items[0].layerType, "ext");
    EXPECT_EQ(measured.items[0].layerIndex, -1);
    EXPECT_EQ(measured.items[2].layerIndex, 1);
    EXPECT_NEAR(measured.items[0].sides[Offsets::kLeft].offset, 0.05 * s, 1e-9 * s) << "measured though inactive";
    Group plain;
    plain.InitFromEdges(*wall, false);
    EXPECT_TRUE(plain.items[0].sides[Offsets::kLeft].active);

    const std::vector<PolyShape> flat = {Shape({{-0.05, 0}, {6, 0}, {6, 2.5}, {-0.05, 2.5}}, {}, s),
                               Shape({{0, 0}, {6, 0}, {6, 2.5}, {0, 2.5}}, {}, s),
                               Shape({{0, -0.1}, {6, -0.1}, {6, 2.5}, {0, 2.5}}, {}, s)};
    auto floor = Make(flat, false);
    Group level;
    level.InitFromEdges(*floor, true);
    for (int side = 0; side < 4; ++side) {
        EXPECT_TRUE(level.items[0].sides[side].active) << side;
        EXPECT_FALSE(level.items[1].sides[side].active) << side;
    }
    EXPECT_NEAR(level.items[0].sides[Offsets::kLeft].offset, 0.05 * s, 1e-9 * s);
    EXPECT_NEAR(level.items[2].sides[Offsets::kBottom].offset, 0.1 * s, 1e-9 * s);

    // The wall's group after G was applied: G's own left offset is what the wall measures.
    const GroupPtr g = MakeGroup("G", {MakeItem("ext", -1, {{Offsets::kLeft, 0.02 * s}}), MakeItem("core", 0, {}),
                                       MakeItem("int", 1, {})});
    EXPECT_FALSE(g->IsSameOffsets(measured)) << "0.05 against 0.02";
    g->ApplyToEdges(*wall, nullptr);
    measured.InitFromEdges(*wall, true);
    EXPECT_TRUE(g->IsSameOffsets(measured));
    Group twoItems = *g;
    twoItems.items.pop_back();
    EXPECT_FALSE(twoItems.IsSameOffsets(measured)) << "item counts differ";
    Offsets::COffsetItem a = MakeItem("x", 0, {{Offsets::kTop, 0.1}}), b = MakeItem("y", 5, {});
    b.sides[Offsets::kTop].offset = 0.10009;
    EXPECT_TRUE(a.IsSameOffsets(b)) << "within 0.0001; types and indexes not compared";
    b.sides[Offsets::kTop].offset = 0.1002;
    EXPECT_FALSE(a.IsSameOffsets(b));
    b.sides[Offsets::kRight].offset = 7;  // inactive in both
    b.sides[Offsets::kTop].offset = 0.1;
    EXPECT_TRUE(a.IsSameOffsets(b));
}

// The group an element has: fitting groups with more items win, then the earlier; built-in
// edge groups and groups of zero offsets never count.
TEST_P(CustomLayerOffsetsApplyTest, MarkMatchingGroup)
{
    const double s = S();
    auto e = Wall();
    hostdg::ResetHostState();
    GS::DialogResource d;
    d.id = 9312;
    d.kind = "palette";
    d.title = "Page";
    d.width = 200;
    d.height = 100;
    GS::DialogItemResource popupItem;
    popupItem.id = 1;
    popupItem.kind = "popup";
    popupItem.width = 100;
    popupItem.height = 20;
    d.items = {popupItem};
    GS::RegisterDialog(d);
    hostdg::EventScope scope;
    DG::Palette palette(0, 9312, 0, APINULLGuid);
    palette.BeginEventProcessing();
    UC::UC257 popup(palette, 1);

    Offsets edges(false);
    edges.Load();  // the built-in groups
    const auto fits2 = MakeGroup("Two", {MakeItem("ext", -1, {{Offsets::kLeft, 0.05 * s}}), MakeItem("core", 0, {})});
    const auto fits3 = MakeGroup("Three", {MakeItem("ext", -1, {{Offsets::kLeft, 0.05 * s}}), MakeItem("core", 0, {}),
                                           MakeItem("int", 1, {})});
    const auto fits3Later = MakeGroup("Later", fits3->items);
    const auto wrong = MakeGroup("Wrong", {MakeItem("ext", -1, {{Offsets::kLeft, 0.04 * s}}), MakeItem("core", 0, {}),
                                           MakeItem("int", 1, {}), MakeItem("more", 2, {})});
    const auto zero = MakeGroup("Zero", {MakeItem("ext", -1, {{Offsets::kBottom, 0}}), MakeItem("core", 0, {}),
                                         MakeItem("int", 1, {}), MakeItem("more", 2, {})});
    auto& list = edges.Groups();
    list.insert(list.begin(), {wrong, zero, fits2, fits3, fits3Later});
    edges.FillPopup(popup, nullptr);
    edges.MarkMatchingGroup(*e, popup);
    EXPECT_EQ(popup.GetValue(), 5) << "Three, at position 3";
    EXPECT_EQ(edges.SyncPopup(popup), 2);
    EXPECT_EQ(edges.Selected(), fits3);
    EXPECT_NEAR(Bounds(Layer(*e, 0)).xMax, 6.05 * s, 1e-9 * s) << "nothing changed";

    list.erase(list.begin() + 3);
    edges.FillPopup(popup, nullptr);
    edges.MarkMatchingGroup(*e, popup);
    EXPECT_EQ(popup.GetValue(), 5) << "Later, now at position 3";
    list.erase(list.begin() + 2, list.begin() + 4);
    edges.FillPopup(popup, nullptr);
    edges.MarkMatchingGroup(*e, popup);
    EXPECT_EQ(popup.GetValue(), int32_t(list.size()) + 2) << "Unknown: the built-in groups fit but are skipped";

    // ApplySelected takes the popup's group; "Own layer offsets..." applies nothing.
    list.push_back(MakeGroup("Apply", {MakeItem("ext", -1, {{Offsets::kLeft, 0.01 * s}})}));
    edges.FillPopup(popup, "Apply");
    popup.SetValue(1);
    edges.ApplySelected(*e, popup, nullptr);
    EXPECT_EQ(popup.GetValue(), int32_t(list.size()) + 2) << "Unknown";
    EXPECT_FALSE(edges.Selected());
    EXPECT_NEAR(Bounds(Layer(*e, 0)).xMax, 6.05 * s, 1e-9 * s);
    edges.FillPopup(popup, "Apply");
    edges.ApplySelected(*e, popup, nullptr);
    EXPECT_EQ(edges.Selected(), list.back());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(Layer(*e, i).Outline().origin.x, -0.01 * s, 1e-9 * s) << i << ": the single item fits every layer";
}

// Opening offsets rebuild every layer's openings from the core's.
TEST_P(CustomLayerOffsetsApplyTest, ApplyToOpenings)
{
    const double s = S();
    const double a = s * s, tol = 1e-9 * s * s;
    struct Row {
        const char* name;
        std::vector<Offsets::COffsetItem> items;
        std::vector<HoleRect> innerWindows;
        bool differs;
        double areas[3];  // ext, core, int after
        int holes[3];
        bool again;  // a second run still differs: the core's own openings moved
    } rows[] = {
        {"None: flush with the core; the inner layer's own opening goes",
         {MakeItem("core", 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}})},
         {{2.5, 1, 3.5, 2}, {4.5, 1, 5.5, 2}, {0.1, 2.2, 0.3, 2.4}},
         true,
         {6.05 * 2.5 * a - 4 * a, 15 * a - 4 * a, 15 * a - 4 * a},
         {2, 2, 2},
         false},
        {"+0.05 all round widens each; the door's bottom goes below the layer",
         {MakeItem("core", 0, {{0, 0.05 * s}, {1, 0.05 * s}, {2, 0.05 * s}, {3, 0.05 * s}})},
         kWindows,
         true,
         {15.125 * a - (1.1 * 2.05 + 2 * 1.21) * a, 15 * a - (1.1 * 2.05 + 2 * 1.21) * a,
          15 * a - (1.1 * 2.05 + 2 * 1.21) * a},
         {2, 2, 2},
         true},
        {"the door's bottom follows the bottom offset: a sill of 0.1",
         {MakeItem("core", 0, {{2, -0.1 * s}})},
         kWindows,
         true,
         {15.125 * a - (1.9 + 2 * 0.9) * a, 15 * a - (1.9 + 2 * 0.9) * a, 15 * a - (1.9 + 2 * 0.9) * a},
         {3, 3, 3},
         true},
        {"only the outer layer",
         {MakeItem("ext", -1, {{0, 0.05 * s}}), MakeItem("core", 0, {}), MakeItem("int", 1, {})},
         kWindows,
         true,
         {15.125 * a - (1.05 * 2 + 2 * 1.05) * a, 11 * a, 11 * a},
         {2, 2, 2},
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto e = Wall(r.innerWindows);
        const GroupPtr g = MakeGroup("G", r.items);
        bool flag = false;
        std::vector<double> before;
        for (size_t i = 0; i < 3; ++i)
            before.push_back(Area(Layer(*e, i).Outline().FrontPolyX()));
        EXPECT_EQ(g->ApplyToOpenings(*e, &flag, nullptr), r.differs);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(Area(Layer(*e, i).Outline().FrontPolyX()), before[i], tol) << i << ": test mode";
        EXPECT_EQ(g->ApplyToOpenings(*e, nullptr, nullptr), r.differs);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const PolyShape& p = Layer(*e, i).Outline().FrontPolyX();
            EXPECT_NEAR(Area(p), r.areas[i], tol);
            EXPECT_EQ(p.GetHoleCount(), r.holes[i]);
            EXPECT_NEAR(Bounds(Layer(*e, i)).yMax - Bounds(Layer(*e, i)).yMin, 2.5 * s, 1e-9 * s) << "edges stay";
        }
        EXPECT_EQ(g->ApplyToOpenings(*e, &flag, nullptr), r.again);
    }
}

// A core without openings changes nothing and answers false; a rotated core is logged and
// still applied.
TEST_P(CustomLayerOffsetsApplyTest, CoreWithoutOpeningsAndRotatedCore)
{
    const double s = S();
    auto e = Wall(kWindows, false);
    const GroupPtr none = MakeGroup("None", {MakeItem("core", 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}})});
    EXPECT_FALSE(none->ApplyToOpenings(*e, nullptr, nullptr));
    EXPECT_EQ(Layer(*e, 0).Outline().FrontPolyX().GetHoleCount(), 2) << "the outer layer keeps its windows";
    Group measured;
    EXPECT_FALSE(measured.InitFromOpenings(*e));
    ASSERT_EQ(measured.items.size(), 3u);
    EXPECT_EQ(measured.items[0].layerType, "") << "items stay new";

    auto rotated = Wall({{2.4, 0.9, 3.6, 2.1}, {4.5, 1, 5.5, 2}});
    const size_t from = Log().size();
    EXPECT_TRUE(none->ApplyToOpenings(*rotated, nullptr, nullptr));
    EXPECT_EQ(Log(from).find("WARNING: Rotated"), std::string::npos) << "iRotY 0";
    rotated = Wall({{2.4, 0.9, 3.6, 2.1}, {4.5, 1, 5.5, 2}});
    ASSERT_TRUE(Layer(*rotated, 1).Params().SetNum("iRotY", 0.001));
    Layer(*rotated, 1).ClearRotatedOutline();
    bool flag = false;
    none->ApplyToOpenings(*rotated, &flag, nullptr);
    EXPECT_EQ(Log(from).find("WARNING: Rotated"), std::string::npos) << "not in test mode";
    EXPECT_TRUE(none->ApplyToOpenings(*rotated, nullptr, nullptr));
    EXPECT_NE(Log(from).find("WARNING: Rotated elements may work illogically"), std::string::npos);
    // The turned core's door notch no longer lies along its box side, so only the windows
    // come from the core and the inner layer's door is filled: the outcome the warning
    // speaks of. The windows are the core's, 1 x 1.
    EXPECT_NEAR(Area(Layer(*rotated, 2).Outline().FrontPolyX()), 13 * s * s, 1e-3 * s * s) << "still applied";
}

// Measuring opening offsets: each layer's leftmost opening against the core's.
TEST_P(CustomLayerOffsetsApplyTest, InitFromOpenings)
{
    const double s = S();
    // The inner layer's door is 0.1 wider on each side and 0.05 higher.
    const std::vector<PolyShape> shapes = {Shape(WallContour(-0.05, 6, 0.5, 1.5), kWindows, s),
                                 Shape(WallContour(0, 6, 0.5, 1.5), kWindows, s),
                                 Shape(WallContour(0, 6, 0.4, 1.6, 2.05), kWindows, s)};
    auto e = Make(shapes, true);
    Group g;
    // The door is a notch, which spans no two opposite edges; RemoveSpanningPolys lists
    // holes only, so the windows at 2.5 are the reference openings.
    ASSERT_TRUE(g.InitFromOpenings(*e));
    ASSERT_EQ(g.items.size(), 3u);
    for (int side = 0; side < 4; ++side) {
        EXPECT_TRUE(g.items[0].sides[side].active);
        EXPECT_FALSE(g.items[1].sides[side].active);
        EXPECT_NEAR(g.items[0].sides[side].offset, 0.0, 1e-9 * s) << "the same window";
        EXPECT_NEAR(g.items[2].sides[side].offset, 0.0, 1e-9 * s);
    }
    EXPECT_EQ(g.items[2].layerType, "int");
    EXPECT_EQ(g.items[2].layerIndex, 1);
    // A wider window in the inner layer.
    const std::vector<PolyShape> wider = {shapes[0], shapes[1], Shape(WallContour(0, 6, 0.5, 1.5),
                                                            {{2.45, 0.9, 3.52, 2.05}, {4.5, 1, 5.5, 2}}, s)};
    auto e2 = Make(wider, true);
    ASSERT_TRUE(g.InitFromOpenings(*e2));
    const double want[4] = {0.05, 0.02, 0.1, 0.05};
    for (int side = 0; side < 4; ++side)
        EXPECT_NEAR(g.items[2].sides[side].offset, want[side] * s, 1e-9 * s) << side;
}

// A marquee drawn in the plan around the first window: the second window keeps the layer's
// shape, the first follows the core.
TEST_P(CustomLayerOffsetsApplyTest, MarqueeAroundOneWindow)
{
    const double s = S();
    const double a = s * s;
    // The inner layer's windows are 1.2 wide.
    auto e = Wall({{2.4, 1, 3.6, 2}, {4.4, 1, 5.6, 2}});
    const GroupPtr none = MakeGroup("None", {MakeItem("core", 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}})});
    const PolyShape marquee = Shape({{2.3, -1}, {3.7, -1}, {3.7, 1}, {2.3, 1}}, {}, s);
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        EXPECT_TRUE(none->ApplyToOpenings(*e, nullptr, &marquee));
        EXPECT_TRUE(env.Close());
    });
    // Door flush (the layer's own door stays outside the marquee too, and it is the core's).
    EXPECT_NEAR(Area(Layer(*e, 2).Outline().FrontPolyX()), 15 * a - (2 + 1 + 1.2) * a, 1e-9 * a);
    // Without a marquee both windows follow.
    e = Wall({{2.4, 1, 3.6, 2}, {4.4, 1, 5.6, 2}});
    EXPECT_TRUE(none->ApplyToOpenings(*e, nullptr, nullptr));
    EXPECT_NEAR(Area(Layer(*e, 2).Outline().FrontPolyX()), 15 * a - (2 + 1 + 1) * a, 1e-9 * a);
}

// The marquee area as a function of the projection records: the plan on the layer's story,
// else the first record on the current story whose box overlaps the marquee's.
TEST_P(CustomLayerOffsetsApplyTest, FindMarqueeArea)
{
    const double s = S();
    PlanePolygon core;
    core.InitRect(MakePlane({0, 0, 0}, {0, 1, 0}), {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 6 * s, 2.5 * s);
    const PolyShape filled = Shape({{0, 0}, {6, 0}, {6, 2.5}, {0, 2.5}}, {}, s);
    // Drawn on the plan at (10, 20) over the elevation of the wall: around the first window.
    const PolyShape marquee = Shape({{12.4, 20.9}, {13.6, 20.9}, {13.6, 22.1}, {12.4, 22.1}}, {}, s);
    auto record = [&](int16_t story, double ox, double oy, double xmin, double xmax) {
        CWoxElemProjItem r;
        r.offsetX = ox * s, r.offsetY = oy * s;
        r.xAxis[0] = 1, r.xAxis[1] = 0, r.xAxis[2] = 0;
        r.yAxis[0] = 0, r.yAxis[1] = 0, r.yAxis[2] = 1;
        r.normal[0] = 0, r.normal[1] = -1, r.normal[2] = 0;
        r.xmin = xmin, r.ymin = 20 * s, r.xmax = xmax, r.ymax = 22.5 * s;
        r.story = story;
        return r;
    };
    const double missBy = 0.00002;
    struct Row {
        const char* name;
        int16_t layerStory;
        std::vector<CWoxElemProjItem> records;
        bool found;
        Box2DData box;
    } rows[] = {
        {"no records, another story", 1, {}, false, {}},
        {"a record on another story", 1, {record(2, 10, 20, 10 * s, 16 * s)}, false, {}},
        {"a record missing the marquee by 0.00002", 1,
         {record(0, 10, 20, 12.4 * s - missBy - 6 * s, 12.4 * s - missBy)}, false, {}},
        {"placed at (10, 20); the first overlapping one", 1,
         {record(2, 10, 20, 10 * s, 16 * s), record(0, 10, 20, 10 * s, 16 * s), record(0, 10.5, 20, 10 * s, 16 * s)},
         true, {2.4 * s, 0.9 * s, 3.6 * s, 2.1 * s}},
        {"a record whose marquee misses the layer", 1, {record(0, 10, 30, 10 * s, 16 * s)}, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShapeList area;
        EXPECT_EQ(FindMarqueeArea(core, {0, 0, 0}, r.layerStory, 0, marquee, r.records, filled, area), r.found);
        if (!r.found) {
            EXPECT_EQ(area.Size(), 0u);
            continue;
        }
        ASSERT_EQ(area.Size(), 1u);
        const Box2DData& b = area.items.front().Box();
        EXPECT_NEAR(b.xMin, r.box.xMin, 1e-9 * s);
        EXPECT_NEAR(b.yMin, r.box.yMin, 1e-9 * s);
        EXPECT_NEAR(b.xMax, r.box.xMax, 1e-9 * s);
        EXPECT_NEAR(b.yMax, r.box.yMax, 1e-9 * s);
    }
    // On the layer's story the plan marquee itself, carried onto the wall: the band over
    // x 2.3..3.7 at every height.
    const PolyShape plan = Shape({{2.3, -1}, {3.7, -1}, {3.7, 1}, {2.3, 1}}, {}, s);
    PolyShapeList area;
    ASSERT_TRUE(FindMarqueeArea(core, {0, 0, 0}, 0, 0, plan, {}, filled, area));
    EXPECT_NEAR(area.items.front().Box().xMin, 2.3 * s, 1e-9 * s);
    EXPECT_NEAR(area.items.front().Box().yMax, 2.5 * s + 1, 1e-9 * s) << "the wall's box grown by 1";
}

namespace {

namespace bg = boost::geometry;
using OraclePoint = bg::model::d2::point_xy<double>;
using OraclePoly = bg::model::polygon<OraclePoint>;
using OracleMulti = bg::model::multi_polygon<OraclePoly>;

// A wall layer's outline in the model's x (along the wall) and z, from its polygons and the
// place of their origin: layer x = model x - origin x, layer y = z - origin z.
OracleMulti LayerInModel(CWoxElem& layer)
{
    const CWoxElemOutline& o = layer.Outline();
    OracleMulti m;
    for (const PolyShape& p : o.polys.items) {
        OraclePoly b;
        bool hole = false;
        for (const PolyVertex& v : p.vertices) {
            if (v.flags & PV_ENDMARK)
                break;
            EXPECT_FALSE(v.flags & PV_ARC);
            if (v.flags & PV_HOLESTART) {
                b.inners().emplace_back();
                hole = true;
            }
            const OraclePoint q(o.origin.x + v.x, o.origin.z + v.y);
            if (hole)
                bg::append(b.inners().back(), q);
            else
                bg::append(b.outer(), q);
        }
        bg::correct(b);
        m.push_back(b);
    }
    return m;
}

// The wall written down by hand: the rectangle x0..x1 by 0..2.5 less the openings, each a
// rectangle (an opening reaching the bottom edge or below is a notch).
OracleMulti HandWall(double x0, double x1, const std::vector<HoleRect>& openings, double s)
{
    auto rect = [s](double a, double b, double c, double d) {
        OraclePoly r;
        for (OraclePoint q : {OraclePoint(a * s, b * s), OraclePoint(a * s, d * s), OraclePoint(c * s, d * s),
                              OraclePoint(c * s, b * s), OraclePoint(a * s, b * s)})
            bg::append(r.outer(), q);
        bg::correct(r);
        return r;
    };
    OracleMulti wall;
    wall.push_back(rect(x0, 0, x1, 2.5));
    for (const HoleRect& h : openings) {
        OracleMulti less;
        bg::difference(wall, rect(h.x1, h.y1, h.x2, h.y2), less);
        wall = less;
    }
    return wall;
}

// Both regions the same: nothing of either outside the other.
void ExpectSameRegion(const OracleMulti& got, const OracleMulti& want, double tol)
{
    OracleMulti apart;
    bg::sym_difference(got, want, apart);
    EXPECT_NEAR(bg::area(apart), 0.0, tol) << "got " << bg::wkt(got) << "\nwant " << bg::wkt(want);
}

}  // namespace

// Where the openings and edges end up, in the model, against the wall written down by hand
// and compared by Boost.Geometry: not only their areas but their places.
TEST_P(CustomLayerOffsetsApplyTest, LayersAgainstTheHandDrawnWall)
{
    const double s = S();
    const double tol = 1e-8 * s * s;
    const std::vector<HoleRect> plain = {{0.5, -1, 1.5, 2}, {2.5, 1, 3.5, 2}, {4.5, 1, 5.5, 2}};
    struct Row {
        const char* name;
        std::vector<Offsets::COffsetItem> items;
        std::vector<HoleRect> innerWindows;
        const PolyShape* marquee;
        std::vector<HoleRect> openings[3];  // ext, core, int
    };
    const PolyShape aroundFirst = Shape({{2.3, -1}, {3.7, -1}, {3.7, 1}, {2.3, 1}}, {}, s);
    const Row rows[] = {
        {"+0.05 all round",
         {MakeItem("core", 0, {{0, 0.05 * s}, {1, 0.05 * s}, {2, 0.05 * s}, {3, 0.05 * s}})},
         kWindows,
         nullptr,
         {{{0.45, -1, 1.55, 2.05}, {2.45, 0.95, 3.55, 2.05}, {4.45, 0.95, 5.55, 2.05}},
          {{0.45, -1, 1.55, 2.05}, {2.45, 0.95, 3.55, 2.05}, {4.45, 0.95, 5.55, 2.05}},
          {{0.45, -1, 1.55, 2.05}, {2.45, 0.95, 3.55, 2.05}, {4.45, 0.95, 5.55, 2.05}}}},
        {"a sill of 0.1 under the door, the windows raised",
         {MakeItem("core", 0, {{2, -0.1 * s}})},
         kWindows,
         nullptr,
         {{{0.5, 0.1, 1.5, 2}, {2.5, 1.1, 3.5, 2}, {4.5, 1.1, 5.5, 2}},
          {{0.5, 0.1, 1.5, 2}, {2.5, 1.1, 3.5, 2}, {4.5, 1.1, 5.5, 2}},
          {{0.5, 0.1, 1.5, 2}, {2.5, 1.1, 3.5, 2}, {4.5, 1.1, 5.5, 2}}}},
        {"the outer layer's openings 0.05 wider on the left, the others flush",
         {MakeItem("ext", -1, {{0, 0.05 * s}}), MakeItem("core", 0, {}), MakeItem("int", 1, {})},
         {{2.4, 1, 3.6, 2}, {4.4, 0.9, 5.6, 2.1}, {0.1, 2.2, 0.3, 2.4}},
         nullptr,
         {{{0.45, -1, 1.5, 2}, {2.45, 1, 3.5, 2}, {4.45, 1, 5.5, 2}}, plain, plain}},
        {"a marquee around the first window: the inner layer keeps its second",
         {MakeItem("core", 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}})},
         {{2.4, 1, 3.6, 2}, {4.4, 0.9, 5.6, 2.1}},
         &aroundFirst,
         {plain, plain, {{0.5, -1, 1.5, 2}, {2.5, 1, 3.5, 2}, {4.4, 0.9, 5.6, 2.1}}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto e = Wall(r.innerWindows);
        const GroupPtr g = MakeGroup("G", r.items);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            EXPECT_TRUE(g->ApplyToOpenings(*e, nullptr, r.marquee));
            EXPECT_TRUE(env.Close());
        });
        const double x0[3] = {-0.05, 0, 0};
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            ExpectSameRegion(LayerInModel(Layer(*e, i)), HandWall(x0[i], 6, r.openings[i], s), tol);
        }
    }

    // Edges: the outer layer's left side comes in to 0.02 beyond the core's, its openings
    // stay where they were in the model.
    auto e = Wall();
    const GroupPtr g = MakeGroup("G", {MakeItem("ext", -1, {{Offsets::kLeft, 0.02 * s}}), MakeItem("core", 0, {}),
                                       MakeItem("int", 1, {})});
    EXPECT_TRUE(g->ApplyToEdges(*e, nullptr));
    ExpectSameRegion(LayerInModel(Layer(*e, 0)), HandWall(-0.02, 6, plain, s), tol);
    ExpectSameRegion(LayerInModel(Layer(*e, 1)), HandWall(0, 6, plain, s), tol);
    // The top of every layer down by 0.3 with the core's, a single item fitting all three.
    const GroupPtr top = MakeGroup("Top", {MakeItem("core", 0, {{Offsets::kTop, -0.3 * s}})});
    EXPECT_TRUE(top->ApplyToEdges(*e, nullptr));
    const double x0[3] = {-0.02, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        OracleMulti want;
        bg::intersection(HandWall(x0[i], 6, plain, s), HandWall(-1, 7, {{-1, 2.2, 7, 3}}, s), want);
        ExpectSameRegion(LayerInModel(Layer(*e, i)), want, tol);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, CustomLayerOffsetsApplyTest, ::testing::Values(1.0, 10.0));

}  // namespace woxtest
