// Fills, hotspots and section lines a scenario draws: the fill's contours, holes and arc
// edges as the add-on reads them from the host, the hotspot's record, and all of them kept by
// undo and project files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApiDrawing.h"
#include "ApiMemo.h"
#include "ApiSelection.h"
#include "ApiSectionView.h"
#include "GSRoot.h"
#include "HostFixture.h"
#include "TestScenario.h"
#include "geometry/PolyShape.h"
#include "shell/ApiForward.h"
#include "shell/host/HostMemo.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::kPi;

class DraftingPlacement : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    }
    void TearDown() override
    {
        scenario_.reset();
        HostFixture::TearDown();
    }

    API_Guid Run(const std::string& expr) { return scenario_->Guid(expr); }

    static API_Element Get(const API_Guid& guid)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }

    std::unique_ptr<woxtest::TestScenario> scenario_;
};

std::string Num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

TEST_F(DraftingPlacement, FillKeepsItsContoursHolesAndArcsAsTheMemoPolygon)
{
    // A 4 x 4 square whose right edge bulges out in a half circle, with a unit square hole
    // (drawn clockwise) whose right edge bulges out of it the same way.
    for (double s : {0.01, 1.0, 1000.0}) {
        SCOPED_TRACE("scale " + Num(s));
        const API_Guid fill = Run("(function(s) return wox.place_fill{polygon={{0,0},{4*s,0,arc=math.pi},{4*s,4*s},{0,4*s}}, "
                                  "holes={{{s,s},{s,2*s},{2*s,2*s,arc=-math.pi},{2*s,s}}}} end)(" +
                                  Num(s) + ")");
        const API_Element elem = Get(fill);
        ASSERT_EQ(elem.header.typeID, API_HatchID);
        const auto rec = ElemRecordAs<API_HatchType>(elem);
        EXPECT_EQ(rec.poly.nCoords, 10);
        EXPECT_EQ(rec.poly.nSubPolys, 2);
        EXPECT_EQ(rec.poly.nArcs, 2);

        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(HostGetElementMemo(fill, &memo, APIMemoMask_Polygon), NoError);
        ASSERT_EQ(BMGetHandleSize(memo.coords), GSSize(11 * sizeof(API_Coord)));
        const auto* c = reinterpret_cast<const API_Coord*>(*memo.coords);
        const double want[11][2] = {{0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0},
                                    {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}};
        for (int i = 1; i < 11; ++i) {
            EXPECT_EQ(c[i].x, want[i][0] * s) << i;
            EXPECT_EQ(c[i].y, want[i][1] * s) << i;
        }
        ASSERT_EQ(BMGetHandleSize(memo.pends), GSSize(3 * sizeof(int32_t)));
        const auto* ends = reinterpret_cast<const int32_t*>(*memo.pends);
        EXPECT_EQ(ends[0], 0);
        EXPECT_EQ(ends[1], 5);
        EXPECT_EQ(ends[2], 10);
        ASSERT_EQ(BMGetHandleSize(memo.parcs), GSSize(2 * sizeof(API_PolyArc)));
        const auto* arcs = reinterpret_cast<const API_PolyArc*>(*memo.parcs);
        EXPECT_EQ(arcs[0].begIndex, 2);
        EXPECT_EQ(arcs[0].endIndex, 3);
        EXPECT_EQ(arcs[0].arcAngle, kPi);
        EXPECT_EQ(arcs[1].begIndex, 8);
        EXPECT_EQ(arcs[1].endIndex, 9);
        EXPECT_EQ(arcs[1].arcAngle, -kPi);
        HostDisposeElemMemo(&memo);

        // The add-on reads the area the user drew: the square, the outer half circle of
        // radius 2, less the hole and its half circle of radius 1/2.
        PolyShape p;
        ASSERT_TRUE(p.SetFromElement(elem, false, false, nullptr));
        double area = 0.0, second = 0.0;
        ASSERT_TRUE(p.GetArea(area, second));
        // (Within the add-on's polygon precision: micrometres, arcs kept as arcs.)
        const double expected = (16 + 2 * kPi - 1 - kPi / 8) * s * s;
        EXPECT_NEAR(area, expected, 1e-8 + 1e-9 * expected);
        EXPECT_EQ(p.GetHoleCount(), 1);
    }
}

TEST_F(DraftingPlacement, FillClosingPointIsTheHostsAndBadContoursAreRefused)
{
    const API_Guid fill = Run("wox.place_fill{polygon={{0,0},{1,0},{1,1},{0,0}}}");
    EXPECT_EQ(ElemRecordAs<API_HatchType>(Get(fill)).poly.nCoords, 4);
    struct Row {
        const char* lua;
        const char* error;
    } rows[] = {
        {"wox.place_fill{polygon={{0,0},{1,0},{0,0}}}", "polygon needs at least three points"},
        {"wox.place_fill{polygon={{0,0},{1,0,arc=2*math.pi},{1,1}}}", "polygon point 2: an arc's angle must lie"},
        {"wox.place_fill{polygon={{0,0},{1,0},{1,'y'}}}", "polygon point 3 must be a point {x, y}"},
        {"wox.place_fill{polygon={{0,0},{1,0},{1,1}}, holes={{{0,0},{1,1}}}}", "hole 1 needs at least three points"},
        {"wox.place_fill{}", "polygon must be a list of points"},
        {"wox.place_hotspot{}", "missing field 'pos'"},
        {"wox.place_hotspot{pos={0,0}, layer='Walls'}", "'layer' must be a number"},
    };
    for (const Row& r : rows)
        scenario_->ExpectError(r.lua, r.error);
}

TEST_F(DraftingPlacement, FillMovesTurnsAndMirrorsWithItsArcs)
{
    // A unit square whose bottom edge bulges down in a half circle. Moved by (2, 3) it bulges
    // down from y = 3; turned a quarter about (2, 3) it spans x 1..2 and bulges to x = 2.5;
    // mirrored in x = 0 it spans x -2..-1 and bulges to x = -2.5. Its area stays.
    const API_Guid fill = Run("wox.place_fill{polygon={{0,0,arc=math.pi},{1,0},{1,1},{0,1}}}");
    scenario_->Run("wox.move(g, 2, 3)\n"
                   "wox.rotate(g, {2, 3}, math.pi / 2)\n"
                   "wox.mirror(g, {0, 0}, {0, 1})");
    const API_Element elem = Get(fill);
    PolyShape p;
    ASSERT_TRUE(p.SetFromElement(elem, false, false, nullptr));
    double area = 0.0, second = 0.0;
    ASSERT_TRUE(p.GetArea(area, second));
    EXPECT_NEAR(std::fabs(area), 1 + kPi / 8, 1e-8);
    EXPECT_NEAR(p.Box().xMin, -2.5, 1e-9);
    EXPECT_NEAR(p.Box().xMax, -1.0, 1e-9);
    EXPECT_NEAR(p.Box().yMin, 3.0, 1e-9);
    EXPECT_NEAR(p.Box().yMax, 4.0, 1e-9);
}

TEST_F(DraftingPlacement, HotspotIsAPointThatMovesAndUndoes)
{
    const API_Guid hot = Run("wox.place_hotspot{pos={2,3}, layer=2}");
    API_Element elem = Get(hot);
    ASSERT_EQ(elem.header.typeID, API_HotspotID);
    EXPECT_EQ(elem.header.layer, 2);
    auto rec = ElemRecordAs<API_HotspotType>(elem);
    EXPECT_EQ(rec.pos.x, 2.0);
    EXPECT_EQ(rec.pos.y, 3.0);
    EXPECT_EQ(rec.pen, 1);

    scenario_->Run("wox.move(g, 1, -1)");
    rec = ElemRecordAs<API_HotspotType>(Get(hot));
    EXPECT_EQ(rec.pos.x, 3.0);
    EXPECT_EQ(rec.pos.y, 2.0);
    int32_t count = 0;
    API_ElemHotspot** spots = nullptr;
    ASSERT_EQ(ACAPI_Element_GetHotspots(&hot, &count, &spots), NoError);
    ASSERT_EQ(count, 1);
    EXPECT_EQ((*spots)[0].coord.x, 3.0);
    EXPECT_EQ((*spots)[0].coord.y, 2.0);
    BMKillHandle(reinterpret_cast<GSHandle*>(&spots));

    // Placing and moving were one step each.
    scenario_->Run("wox.check(wox.undo(), 'undo the move')\n"
                   "wox.check(wox.element(g).points[1][1] == 2, 'back in place')\n"
                   "wox.check(wox.undo(), 'undo the placing')\n"
                   "wox.check(#wox.elements() == 0, 'gone')");
}

TEST_F(DraftingPlacement, ProjectFilesKeepFillsHotspotsAndSectionLines)
{
    const API_Guid section = Run("wox.place_section_line{from={0,-1}, to={0,1}, kind='elevation', reversed=true}");
    Run("wox.place_fill{polygon={{0,0},{4,0,arc=math.pi/2},{4,4},{0,4}}, holes={{{1,1},{1,2},{2,2}}}}");
    Run("wox.place_hotspot{pos={0.5,0.25}}");
    scenario_->Run("before = wox.dump()\n"
                   "wox.save_project('drafting.json')\n"
                   "wox.new_project()\n"
                   "wox.open_project(wox.out_dir() .. '/drafting.json')\n"
                   "wox.check(wox.dump() == before, 'the same model')\n"
                   "wox.check(wox.element(g).points[1][2] == 0.25, 'the hotspot in place')");
    const API_Element e = Get(section);
    EXPECT_EQ(e.header.typeID, API_ElevationID);
    EXPECT_TRUE(ElemRecordAs<API_SectionViewType>(e).reversedSide);
}

}  // namespace
