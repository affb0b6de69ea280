// The openings of a layer's source walls in the layer's plane and the codes of the edges that face them. Expected
// rectangles and codes are worked out by hand from the wall's numbers.

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "PieceTestSupport.h"
#include "covers/CoverOpenings.h"
#include "elements/Elem.h"
#include "elements/ElemOpenings.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;
using woxtest::PieceFixture;

// A wall from (0, 0) to (4, 0), 0.2 thick, 2.5 high, with a window 0.8 wide and 1.2 high centred 1.0 along it on a 0.9
// sill, and a door 0.9 wide and 2.1 high centred at 3.0. Seen in the wall's vertical plane (u along the wall, v up from
// the floor) the window is (0.6, 0.9)-(1.4, 2.1) and the door (2.55, 0)-(3.45, 2.1).
class ElemOpeningsTest : public PieceFixture {
protected:
    void SetUp() override
    {
        PieceFixture::SetUp();
        wall_ = AddWall({0, 0}, {4, 0}, 0.0);
        AddOpening(API_WindowID, wall_, 1.0, 0.8, 0.9, 1.2);
        AddOpening(API_DoorID, wall_, 3.0, 0.9, 0.0, 2.1);
        outline_.origin = {0, 0, 0};
        outline_.xAxis = {1, 0, 0};
        outline_.yAxis = {0, 0, 1};
        outline_.normal = {0, 1, 0};
        outline_.plane = MakePlane(outline_.origin, outline_.normal);
        layer_.Sources().insert(wall_);
    }

    static API_Guid AddWall(API_Coord beg, API_Coord end, double bottomOffset)
    {
        Application& app = Application::Get();
        ElementRec* w = app.FindElement(app.AddElement(API_WallID));
        w->rec.wall.begC = beg;
        w->rec.wall.endC = end;
        w->rec.wall.thickness = 0.2;
        w->rec.wall.height = 2.5;
        w->rec.wall.bottomOffset = bottomOffset;
        return w->rec.header.guid;
    }
    static API_Guid AddOpening(API_ElemTypeID type, const API_Guid& wall, double at, double width, double sill,
                               double height)
    {
        Application& app = Application::Get();
        ElementRec* o = app.FindElement(app.AddElement(type));
        API_WindowType& rec = type == API_WindowID ? o->rec.window : reinterpret_cast<API_WindowType&>(o->rec.door);
        rec.owner = wall;
        rec.objLoc = at;
        rec.lower = sill;
        rec.openingBase.width = width;
        rec.openingBase.height = height;
        return o->rec.header.guid;
    }

    // The wall's outline with the door as a notch from the bottom and the window as a hole.
    static PolyShape WallOutline()
    {
        PolyShape p;
        for (const Point2D& q :
             std::vector<Point2D>{{0, 0}, {2.55, 0}, {2.55, 2.1}, {3.45, 2.1}, {3.45, 0}, {4, 0}, {4, 2.5}, {0, 2.5}})
            p.AddVertex(q.x, q.y);
        p.CloseContour();
        for (const Point2D& q : std::vector<Point2D>{{0.6, 0.9}, {0.6, 2.1}, {1.4, 2.1}, {1.4, 0.9}})
            p.AddVertex(q.x, q.y);
        p.CloseContour();
        EXPECT_TRUE(p.Finish());
        return p;
    }

    // The code of the record whose edge has this midpoint; -1 when there is none.
    static int32_t CodeAt(const std::vector<ElemEdgeRecord>& edges, double x, double y)
    {
        for (const ElemEdgeRecord& e : edges)
            if (std::fabs((e.x1 + e.x2) / 2 - x) < 1e-6 && std::fabs((e.y1 + e.y2) / 2 - y) < 1e-6)
                return e.code;
        return -1;
    }

    API_Guid wall_;
    CWoxElemOutline outline_;
    CWoxElem layer_;
};

void ExpectBox(const PolyShape& p, double x1, double y1, double x2, double y2)
{
    EXPECT_NEAR(p.Box().xMin, x1, 1e-9);
    EXPECT_NEAR(p.Box().yMin, y1, 1e-9);
    EXPECT_NEAR(p.Box().xMax, x2, 1e-9);
    EXPECT_NEAR(p.Box().yMax, y2, 1e-9);
    EXPECT_NEAR(woxtest::PolyArea(p), (x2 - x1) * (y2 - y1), 1e-9);
}

TEST_F(ElemOpeningsTest, OpeningRectanglesInTheLayerPlane)
{
    // clang-format off
    struct Row {
        const char* name;
        API_Coord beg, end;
        double bottomOffset;
        Vector3D origin, xAxis, yAxis;
        double x1, y1, x2,
            y2;  // the window 0.8 x 1.2 centred 1.0 along the wall, sill 0.9
    } rows[] = {
        {"along x, layer on the wall's plane", {0, 0}, {4, 0}, 0.0, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.6, 0.9, 1.4, 2.1},
        {"layer 0.5 in front: the projection is square", {0, 0}, {4, 0}, 0.0, {0, -0.5, 0}, {1, 0, 0}, {0, 0, 1}, 0.6, 0.9, 1.4, 2.1},
        {"the wall raised by its bottom offset", {0, 0}, {4, 0}, 0.5, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.6, 1.4, 1.4, 2.6},
        {"wall along y from (1, 1), layer origin at its start", {1, 1}, {1, 5}, 0.0, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, 0.6, 0.9, 1.4, 2.1},
        {"the layer's origin 2 along the wall and 1 up", {0, 0}, {4, 0}, 0.0, {2, 0, 1}, {1, 0, 0}, {0, 0, 1}, -1.4, -0.1, -0.6, 1.1},
        {"the layer axis running back along the wall", {0, 0}, {4, 0}, 0.0, {4, 0, 0}, {-1, 0, 0}, {0, 0, 1}, 2.6, 0.9, 3.4, 2.1},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid wall = AddWall(r.beg, r.end, r.bottomOffset);
        const API_Guid window = AddOpening(API_WindowID, wall, 1.0, 0.8, 0.9, 1.2);
        CWoxElemOutline outline;
        outline.origin = r.origin;
        outline.xAxis = r.xAxis;
        outline.yAxis = r.yAxis;
        PolyShape poly;
        ASSERT_TRUE(MakeOpeningPoly(outline, Fetch(wall), Fetch(window), poly));
        ExpectBox(poly, r.x1, r.y1, r.x2, r.y2);
    }
}

TEST_F(ElemOpeningsTest, DoorsFirstThenWindowsOfTheSourceWalls)
{
    std::vector<ElemOpeningRecord> openings;
    CollectLayerOpenings(outline_, layer_, openings);
    ASSERT_EQ(openings.size(), 2u);
    EXPECT_EQ(openings[0].kind, API_DoorID);
    ExpectBox(openings[0].polygon, 2.55, 0, 3.45, 2.1);
    EXPECT_EQ(openings[1].kind, API_WindowID);
    ExpectBox(openings[1].polygon, 0.6, 0.9, 1.4, 2.1);
    for (const ElemOpeningRecord& o : openings)
        EXPECT_EQ(o.noCover, 0) << "the covers' seam answers covered";

    // Sources that are no walls, or gone, give nothing.
    CWoxElem other;
    other.Sources().insert(PlaceElement(API_SlabID));
    API_Guid gone = APINULLGuid;
    gone.time_low = 0x1234;
    other.Sources().insert(gone);
    openings.clear();
    CollectLayerOpenings(outline_, other, openings);
    EXPECT_TRUE(openings.empty());
}

TEST_F(ElemOpeningsTest, EdgeCodesOfTheWallOutline)
{
    const PolyShape outline = WallOutline();
    outline_.polys.items.push_back(outline);
    std::vector<ElemEdgeRecord> edges;
    CollectElemOpenings(outline_, layer_, outline, 1, edges);
    EXPECT_EQ(edges.size(), 12u);
    struct Row {
        const char* name;
        double x, y;  // midpoint of the edge
        int32_t code;
    } rows[] = {
        {"bottom left of the door: looks down", 1.275, 0, 0},
        {"door's left jamb: the door's left side", 2.55, 1.05, 24},
        {"door's head: the door's top", 3.0, 2.1, 21},
        {"door's right jamb: the door's right side", 3.45, 1.05, 22},
        {"bottom right of the door", 3.725, 0, 0},
        {"wall end", 4, 1.25, 0},
        {"top of the wall: nothing above", 2, 2.5, 0},
        {"wall start", 0, 1.25, 0},
        {"window's left side", 0.6, 1.5, 14},
        {"window's head", 1.0, 2.1, 11},
        {"window's right side", 1.4, 1.5, 12},
        {"window's sill", 1.0, 0.9, 13},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CodeAt(edges, r.x, r.y), r.code) << r.name;
}

TEST_F(ElemOpeningsTest, MaterialBetweenEdgeAndOpening)
{
    const PolyShape outline = WallOutline();
    outline_.polys.items.push_back(outline);
    // Looking into the material: the top edge would reach the window's head 0.4 below it through the wall: 0. The
    // window's hole edges touch the window whichever way they look.
    std::vector<ElemEdgeRecord> edges;
    CollectElemOpenings(outline_, layer_, outline, -1, edges);
    EXPECT_EQ(CodeAt(edges, 2, 2.5), 0);
    EXPECT_EQ(CodeAt(edges, 0.6, 1.5), 14);
    EXPECT_EQ(CodeAt(edges, 1.0, 0.9), 13);

    // A stud beside the window, 0.1 wide. Looking out of the stud (its own polygon the only material), its left edge
    // touches the window's right side and its right edge sees the door's left jamb 1.05 away.
    const PolyShape stud = woxtest::MakePolygon({{1.4, 0}, {1.5, 0}, {1.5, 2.5}, {1.4, 2.5}});
    edges.clear();
    CollectElemOpenings(outline_, layer_, stud, 1, edges);
    EXPECT_EQ(CodeAt(edges, 1.4, 1.25), 12);
    EXPECT_EQ(CodeAt(edges, 1.5, 1.25), 24);
    EXPECT_EQ(CodeAt(edges, 1.45, 2.5), 0);

    // Looking into the stud against the wall's outline: the right edge crosses 0.1 of wall before the window; the left
    // edge still touches it.
    edges.clear();
    CollectElemOpenings(outline_, layer_, stud, -1, edges);
    EXPECT_EQ(CodeAt(edges, 1.5, 1.25), 0);
    EXPECT_EQ(CodeAt(edges, 1.4, 1.25), 12);
    EXPECT_EQ(CodeAt(edges, 1.45, 0), 0);
    EXPECT_EQ(CodeAt(edges, 1.45, 2.5), 0);
}

TEST_F(ElemOpeningsTest, CoverLinesDecideKindAndCover)
{
    struct Row {
        const char* name;
        OpeningCoverLinesFn builder;
        int32_t window, door;  // codes of the window's head and the door's head
    } rows[] = {
        {"covered", [](const API_Element&, const API_Element&, WoxOpeningCoverData&) { return true; }, 11, 21},
        {"no cover lines", [](const API_Element&, const API_Element&, WoxOpeningCoverData&) { return false; }, 111,
         121},
        {"builder throws",
         [](const API_Element&, const API_Element&, WoxOpeningCoverData&) -> bool {
             throw std::runtime_error("no covers");
         },
         111, 121},
        {"the builder calls every opening a door",
         [](const API_Element&, const API_Element&, WoxOpeningCoverData& d) {
             d.kind = API_DoorID;
             return true;
         },
         21, 21},
        {"windows uncovered only",
         [](const API_Element&, const API_Element& o, WoxOpeningCoverData&) { return o.header.typeID != API_WindowID; },
         111, 21},
    };
    const PolyShape outline = WallOutline();
    outline_.polys.items.push_back(outline);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<ElemOpeningRecord> openings;
        CollectLayerOpenings(outline_, layer_, openings, r.builder);
        ASSERT_EQ(openings.size(), 2u);
        std::vector<ElemEdgeRecord> edges;
        CollectElemOpenings(outline_, openings, outline, 1, edges);
        EXPECT_EQ(CodeAt(edges, 1.0, 2.1), r.window);
        EXPECT_EQ(CodeAt(edges, 3.0, 2.1), r.door);
        // The window's left side: 14, or 114 uncovered, 24 as the builder's door.
        EXPECT_EQ(CodeAt(edges, 0.6, 1.5), r.window + 3);
    }
}

TEST_F(ElemOpeningsTest, ProbeAgainstTheOutlineNeedsAPolygon)
{
    std::vector<ElemEdgeRecord> edges;
    const PolyShape stud = woxtest::MakePolygon({{1.4, 0}, {1.5, 0}, {1.5, 2.5}, {1.4, 2.5}});
    try {
        CollectElemOpenings(outline_, layer_, stud, -1, edges);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Element has no polygon");
    }
    // An empty polygon has no edges to look from.
    PolyShape empty;
    CollectElemOpenings(outline_, layer_, empty, -1, edges);
    EXPECT_TRUE(edges.empty());
}

TEST(EdgeOpeningCodeTest, NearestOpeningAndItsSide)
{
    auto rect = [](double x1, double y1, double x2, double y2, int32_t kind, uint8_t noCover) {
        ElemOpeningRecord r;
        r.polygon = woxtest::MakePolygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
        r.kind = kind;
        r.noCover = noCover;
        return r;
    };
    std::vector<ElemOpeningRecord> openings;
    openings.push_back(rect(2, 0, 3, 1, API_WindowID, 0));
    openings.push_back(rect(4, 0, 5, 1, API_DoorID, 1));
    const PolyShape none;
    struct Row {
        const char* name;
        Point2D p;
        double ux, uy;
        int32_t code;
    } rows[] = {
        {"towards the window's left side", {1, 0.5}, 1, 0, 14},
        {"the nearer of two along the probe", {1.5, 0.5}, 1, 0, 14},
        {"from between them to the right: the door's left side, uncovered", {3.5, 0.5}, 1, 0, 124},
        {"from between them to the left: the window's right side", {3.5, 0.5}, -1, 0, 12},
        {"down onto the window's top", {2.5, 2}, 0, -1, 11},
        {"up onto the door's bottom, uncovered", {4.5, -1}, 0, 1, 123},
        {"away from both", {1, 0.5}, -1, 0, 0},
        {"passing beside", {1, 1.5}, 1, 0, 0},
        {"from inside the window: its far side", {2.5, 0.5}, 1, 0, 12},
        {"diagonal onto the window's corner", {1, -1}, 0.70710678118654752, 0.70710678118654752, 13},
    };
    for (const Row& r : rows)
        EXPECT_EQ(EdgeOpeningCode(none, r.p, r.ux, r.uy, openings), r.code) << r.name;

    // Material between: a clearance polygon covering the gap before the window.
    const PolyShape wall = woxtest::MakePolygon({{0, 0}, {1.8, 0}, {1.8, 1}, {0, 1}});
    EXPECT_EQ(EdgeOpeningCode(wall, {1, 0.5}, 1, 0, openings), 0);
    EXPECT_EQ(EdgeOpeningCode(wall, {1.9, 0.5}, 1, 0, openings), 14);
}

}  // namespace
