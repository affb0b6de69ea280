// The outline of an element layer: read from the layer object's parameters, normalised,
// turned by "iRotY", mirrored, its 3D box, and what the pieces read of a layer (its axis).
// Expected values are worked out by hand from the placements below.

#include <gtest/gtest.h>

#define BOOST_ALLOW_DEPRECATED_HEADERS  // Boost.Geometry still includes a header Boost marks deprecated
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "ElemLayerFixture.h"
#include "elements/Elem.h"
#include "pieces/ElemToPlank.h"
#include "pieces/PieceUtils.h"
#include "UndoStep.h"

namespace woxtest {

namespace {

constexpr double kPi = 3.14159265358979323846;

void ExpectNear(const Vector3D& a, const Vector3D& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// The world points of every vertex, rounded to 1e-9, as a set: the same polygon however it
// is expressed.
std::set<std::tuple<long long, long long, long long>> WorldPoints(const CWoxElemOutline& o)
{
    std::set<std::tuple<long long, long long, long long>> out;
    for (const PolyShape& p : o.polys.items)
        for (const PolyVertex& v : p.vertices) {
            if (v.flags & PV_ENDMARK)
                break;
            const Vector3D w = o.ToWorld(v.x, v.y);
            out.insert({std::llround(w.x * 1e9), std::llround(w.y * 1e9), std::llround(w.z * 1e9)});
        }
    return out;
}

// The local vertices, in order.
std::vector<std::pair<double, double>> Local(const CWoxElemOutline& o)
{
    std::vector<std::pair<double, double>> out;
    for (const PolyShape& p : o.polys.items)
        for (const PolyVertex& v : p.vertices) {
            if (v.flags & PV_ENDMARK)
                break;
            out.push_back({v.x, v.y});
        }
    return out;
}

}  // namespace

class ElemOutlineTest : public ElemLayerFixture {};

// Plane, origin and axes from the object: position, angle, elevation and tilt; a polygon
// whose box does not start at (0, 0) moves the origin instead.
TEST_F(ElemOutlineTest, FromTheObject)
{
    struct Row {
        const char* name;
        LayerPlacement placement;
        Vector3D origin, x, y, normal;
        double width, height;
        double layerAngle, tilt;
    };
    auto placed = [](double x, double y, double level, double angle, double tilt, std::vector<PolyRow> rows) {
        LayerPlacement p;
        p.x = x, p.y = y, p.level = level, p.angle = angle, p.tilt = tilt, p.polygon = std::move(rows);
        return p;
    };
    const Row rows[] = {
        {"upright along x, box at (2, 1)", placed(10, 20, 0, 0, kPi / 2, RectRows(2, 1, 6, 3.5)), {12, 20, 1},
         {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 4, 2.5, 0, kPi / 2},
        {"flat, box at (2, 1)", placed(10, 20, 0, 0, 0, RectRows(2, 1, 6, 3.5)), {12, 21, 0}, {1, 0, 0}, {0, 1, 0},
         {0, 0, -1}, 4, 2.5, -kPi / 2, 0},
        {"upright along y, raised", placed(10, 20, 0.5, kPi / 2, kPi / 2, RectRows(2, 1, 6, 3.5)), {10, 22, 1.5},
         {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, 4, 2.5, 0, kPi / 2},
        {"leaning at 60 degrees", placed(0, 0, 0, 0, kPi / 3, RectRows(0, 0, 2, 1)), {0, 0, 0}, {1, 0, 0},
         {0, 0.5, std::sqrt(3.0) / 2}, {0, std::sqrt(3.0) / 2, -0.5}, 2, 1, -kPi / 6, kPi / 3},
        {"a hole does not move the box", placed(0, 0, 0, 0, kPi / 2, {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, -1},
                                                                         {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, -1}}),
         {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 4, 3, 0, kPi / 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElem layer;
        layer.Open(PlaceLayer(r.placement));
        const CWoxElemOutline& o = layer.Outline();
        ExpectNear(o.origin, r.origin, "origin");
        ExpectNear(o.xAxis, r.x, "X");
        ExpectNear(o.yAxis, r.y, "Y");
        ExpectNear(o.normal, r.normal, "normal");
        ExpectNear(o.xAxis.Cross(o.normal), o.yAxis, "Y = X x normal");
        EXPECT_NEAR(PlaneDist(o.plane, o.origin), 0.0, 1e-12);
        ExpectNear(PlaneNormal(o.plane), o.normal, "the plane's normal");
        const Box2DData& box = o.FrontPolyX().Box();
        EXPECT_NEAR(box.xMin, 0.0, 1e-12);
        EXPECT_NEAR(box.yMin, 0.0, 1e-12);
        EXPECT_NEAR(box.xMax, r.width, 1e-12);
        EXPECT_NEAR(box.yMax, r.height, 1e-12);
        EXPECT_NEAR(o.placement.width, r.width, 1e-12);
        EXPECT_NEAR(o.placement.height, r.height, 1e-12);
        EXPECT_NEAR(layer.GetLayerAngle(), r.layerAngle, 1e-12);
        EXPECT_NEAR(layer.GetTilt(), r.tilt, 1e-12);
    }
}

// Mirroring twice gives everything back. Once with the normal turned, it is the same world
// polygon seen from the other side.
TEST_F(ElemOutlineTest, FlipTwice)
{
    LayerPlacement p;
    p.x = 1, p.y = 2, p.angle = 0.4, p.level = 0.3;
    p.polygon = {{0, 0, 0}, {5, 0, 0}, {5, 2, 0}, {1, 3, -1}, {1, 0.5, 0}, {2, 0.5, 0}, {2, 1.5, -1}};
    CWoxElem layer;
    layer.Open(PlaceLayer(p));
    const CWoxElemOutline start = layer.Outline();
    for (const bool turn : {false, true}) {
        SCOPED_TRACE(turn ? "turning the normal" : "keeping the normal");
        CWoxElemOutline o = start;
        o.Flip(turn, 0.0);
        ExpectNear(o.origin, start.origin + start.xAxis * 5.0, "origin at the far end");
        ExpectNear(o.xAxis, -start.xAxis, "X reversed");
        ExpectNear(o.normal, turn ? -start.normal : start.normal, "normal");
        ExpectNear(o.xAxis.Cross(o.normal), o.yAxis, "Y = X x normal");
        if (turn) {
            EXPECT_EQ(WorldPoints(o), WorldPoints(start)) << "the same polygon seen from the other side";
        }
        o.Flip(turn, 0.0);
        ExpectNear(o.origin, start.origin, "origin");
        ExpectNear(o.xAxis, start.xAxis, "X");
        ExpectNear(o.yAxis, start.yAxis, "Y");
        ExpectNear(o.normal, start.normal, "normal");
        EXPECT_EQ(WorldPoints(o), WorldPoints(start));
        std::vector<std::pair<double, double>> a = Local(o), b = Local(start);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].first, b[i].first, 1e-12);
            EXPECT_NEAR(a[i].second, b[i].second, 1e-12);
        }
    }
    // A shift moves the plane along the normal first.
    CWoxElemOutline shifted = start;
    shifted.Flip(true, 0.2);
    EXPECT_NEAR(PlaneDist(start.plane, shifted.origin), 0.2, 1e-12);
}

// Turning by "iRotY": the same world polygon in axes turned within the plane, normalised.
TEST_F(ElemOutlineTest, RotateByRotY)
{
    LayerPlacement p;
    p.polygon = RectRows(0, 0, 4, 2.5);
    const API_Guid g = PlaceLayer(p);
    SetNum(g, "iRotY", kPi / 2);
    SetNum(g, "iProjAsElem", 0);
    CWoxElem layer;
    layer.Open(g);
    const CWoxElemOutline& raw = layer.Outline();
    const CWoxElemOutline& turned = layer.GetRotatedOutline();
    // New X is the old Y (up), new Y the old -X; the lower corner of the extent is the old
    // (4, 0).
    ExpectNear(turned.xAxis, {0, 0, 1}, "X");
    ExpectNear(turned.yAxis, {-1, 0, 0}, "Y");
    ExpectNear(turned.normal, raw.normal, "normal");
    ExpectNear(turned.origin, {4, 0, 0}, "origin");
    EXPECT_NEAR(turned.FrontPolyX().Box().xMax, 2.5, 1e-12);
    EXPECT_NEAR(turned.FrontPolyX().Box().yMax, 4.0, 1e-12);
    EXPECT_EQ(WorldPoints(turned), WorldPoints(raw));
    EXPECT_EQ(&layer.GetRotatedOutline(), &turned) << "kept";
    EXPECT_EQ(&layer.GetProjOutline(), &layer.Outline()) << "without iProjAsElem the raw outline";

    // One polygon alone is re-expressed in the turned outline's coordinates, measured from
    // the outline's corner (the old (4, 0)); the outline stays. The old x from 1 to 2 runs
    // 2 to 3 along the new Y, the old y from 0 to 1 along the new X.
    PolyShape single;
    single.SetRect(1, 0, 2, 1);
    CWoxElemOutline o = raw;
    o.RotateByRotY(layer, &single);
    ExpectNear(o.origin, raw.origin, "the outline stays");
    EXPECT_NEAR(single.Box().xMin, 0.0, 1e-12);
    EXPECT_NEAR(single.Box().xMax, 1.0, 1e-12);
    EXPECT_NEAR(single.Box().yMin, 2.0, 1e-12);
    EXPECT_NEAR(single.Box().yMax, 3.0, 1e-12);

    layer.ClearRotatedOutline();
    EXPECT_TRUE(layer.GetRotatedOutline().polys.items.size() == 1) << "computed again";
}

// The 3D box: the outer contours' world points, each also moved by the thickness along the
// normal; holes never count; an outline without vertices gives the zero box.
TEST_F(ElemOutlineTest, Box3D)
{
    const std::vector<PolyRow> withHole = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, -1},
                                           {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, -1}};
    struct Row {
        const char* name;
        double tilt, level, thickness;
        API_Box3D box;
    } rows[] = {
        {"upright, no thickness", kPi / 2, 0, 0, {1, 2, 0, 5, 2, 3}},
        {"upright, grown by 0.2 along the normal", kPi / 2, 0, 0.2, {1, 2, 0, 5, 2.2, 3}},
        {"flat at 1, grown downwards", 0, 1, 0.2, {1, 2, 0.8, 5, 5, 1}},
        {"a negative thickness grows against the normal", kPi / 2, 0, -0.1, {1, 1.9, 0, 5, 2, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.x = 1, p.y = 2, p.level = r.level, p.tilt = r.tilt, p.polygon = withHole;
        CWoxElem layer;
        layer.Open(PlaceLayer(p));
        const API_Box3D b = layer.Outline().GetBox3D(r.thickness);
        EXPECT_NEAR(b.xMin, r.box.xMin, 1e-12);
        EXPECT_NEAR(b.yMin, r.box.yMin, 1e-12);
        EXPECT_NEAR(b.zMin, r.box.zMin, 1e-12);
        EXPECT_NEAR(b.xMax, r.box.xMax, 1e-12);
        EXPECT_NEAR(b.yMax, r.box.yMax, 1e-12);
        EXPECT_NEAR(b.zMax, r.box.zMax, 1e-12);
    }
    CWoxElemOutline empty;
    const API_Box3D zero = empty.GetBox3D(0.5);
    EXPECT_EQ(zero.xMin, 0.0);
    EXPECT_EQ(zero.zMax, 0.0);
    try {
        empty.FrontPolyX();
        ADD_FAILURE() << "no polygon";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Element has no polygon");
    }
}

// What the pieces read of an element layer: a bottom line in the middle of the layer's
// thickness along its outline, as high as the outline.
TEST_F(ElemOutlineTest, PieceAxisOfALayer)
{
    LayerPlacement p;
    p.x = 1, p.y = 2, p.level = 0.5, p.thickness = 0.145;
    p.polygon = RectRows(0, 0, 4, 2.5);
    const API_Guid g = PlaceLayer(p);
    ElemPlankAxis axis;
    ASSERT_TRUE(WXMISC_GetElemAxis(Fetch(g), 0, axis));
    EXPECT_NEAR(axis.begX, 1.0, 1e-12);
    EXPECT_NEAR(axis.begY, 2.0725, 1e-12);
    EXPECT_NEAR(axis.endX, 5.0, 1e-12);
    EXPECT_NEAR(axis.endY, 2.0725, 1e-12);
    EXPECT_NEAR(axis.z, 0.5, 1e-12);
    EXPECT_NEAR(axis.length, 4.0, 1e-12);
    EXPECT_NEAR(axis.width, 0.145, 1e-12);
    EXPECT_NEAR(axis.height, 2.5, 1e-12);
    EXPECT_NEAR(axis.rotation, 0.0, 1e-12) << "a wall layer stands";
}

// The older row form ("iVersion" 0) closes each contour by repeating its first point: read,
// the repetition is no vertex of its own; written, the form is kept.
TEST_F(ElemOutlineTest, OlderRowForm)
{
    LayerPlacement p;
    p.typeId = "W1";
    p.polygon = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, -1}};
    const API_Guid g = PlaceLayer(p);
    SetNum(g, "iVersion", 0);
    CWoxElem layer;
    layer.Open(g);
    EXPECT_EQ(Local(layer.Outline()).size(), 4u);
    double area = 0, second = 0;
    ASSERT_TRUE(layer.Outline().FrontPolyX().GetArea(area, second));
    EXPECT_NEAR(area, 12.0, 1e-12);
    InUndoStep([&] { EXPECT_TRUE(layer.Save()); });
    const std::vector<double> cells = GetCells(g, "iPolygon");
    ASSERT_EQ(cells.size(), 15u) << "four corners and the first again";
    EXPECT_EQ(cells[0], cells[12]);
    EXPECT_EQ(cells[1], cells[13]);
    EXPECT_EQ(cells[14], -1.0);
    SetNum(g, "iVersion", 1);
    CWoxElem current;
    current.Open(g);
    InUndoStep([&] { EXPECT_TRUE(current.Save()); });
    EXPECT_EQ(GetCells(g, "iPolygon").size(), 12u) << "the current form: four rows";
}

// Against Boost.Geometry: the area of the layer's polygon (outline less hole) stays through
// turning and mirroring, and the 3D box is the envelope of the outline's rows placed in the
// model by the closed form of the plane (X = (cos a, sin a, 0), Y = (-sin a cos t, cos a cos t,
// sin t), normal = (-sin a sin t, cos a sin t, -cos t)), moved by the thickness along the
// normal.
TEST_F(ElemOutlineTest, AgainstBoostGeometry)
{
    namespace bg = boost::geometry;
    using P2 = bg::model::d2::point_xy<double>;
    using Poly = bg::model::polygon<P2, false>;  // counterclockwise outline
    using P3 = bg::model::point<double, 3, bg::cs::cartesian>;
    const std::vector<PolyRow> rows = {{0.5, 0.2, 0}, {5, 0.2, 0}, {5, 2, 0}, {1, 3, -1},
                                       {1.5, 0.7, 0}, {2.5, 0.7, 0}, {2.5, 1.5, -1}};
    Poly expected;
    for (size_t i = 0; i < 4; ++i)
        bg::append(expected.outer(), P2(rows[i].x, rows[i].y));
    expected.inners().resize(1);
    for (size_t i = 4; i < 7; ++i)
        bg::append(expected.inners()[0], P2(rows[i].x, rows[i].y));
    bg::correct(expected);
    const double area = bg::area(expected);

    for (const auto& [a, t] : {std::pair{0.0, kPi / 2}, {0.4, kPi / 3}, {2.5, 0.2}, {-1.0, kPi / 2}}) {
        SCOPED_TRACE(testing::Message() << "angle " << a << " tilt " << t);
        LayerPlacement p;
        p.x = 1, p.y = 2, p.level = 0.3, p.angle = a, p.tilt = t, p.polygon = rows;
        CWoxElem layer;
        layer.Open(PlaceLayer(p));
        CWoxElemOutline o = layer.Outline();
        double got = 0, second = 0;
        ASSERT_TRUE(o.FrontPolyX().GetArea(got, second));
        EXPECT_NEAR(std::fabs(got), area, 1e-9);
        // The polygon engine keeps its vertices on micrometres: turned ones move by up to half of
        // one, which changes the area by up to about the perimeter (17 m) times that.
        o.RotateBy(0.7);
        ASSERT_TRUE(o.FrontPolyX().GetArea(got, second));
        EXPECT_NEAR(std::fabs(got), area, 1e-5) << "turned";
        o.Flip(false, 0.0);
        ASSERT_TRUE(o.FrontPolyX().GetArea(got, second));
        EXPECT_NEAR(std::fabs(got), area, 1e-5) << "mirrored";

        const double thickness = 0.25;
        const Vector3D x{std::cos(a), std::sin(a), 0};
        const Vector3D y{-std::sin(a) * std::cos(t), std::cos(a) * std::cos(t), std::sin(t)};
        const Vector3D n{-std::sin(a) * std::sin(t), std::cos(a) * std::sin(t), -std::cos(t)};
        bg::model::multi_point<P3> points;
        for (size_t i = 0; i < 4; ++i) {
            const Vector3D w = Vector3D{1, 2, 0.3} + x * rows[i].x + y * rows[i].y;
            const Vector3D d = w + n * thickness;
            points.push_back(P3(w.x, w.y, w.z));
            points.push_back(P3(d.x, d.y, d.z));
        }
        bg::model::box<P3> envelope;
        bg::envelope(points, envelope);
        const API_Box3D box = layer.Outline().GetBox3D(thickness);
        const P3& lo = envelope.min_corner();
        const P3& hi = envelope.max_corner();
        EXPECT_NEAR(box.xMin, bg::get<0>(lo), 1e-9);
        EXPECT_NEAR(box.yMin, bg::get<1>(lo), 1e-9);
        EXPECT_NEAR(box.zMin, bg::get<2>(lo), 1e-9);
        EXPECT_NEAR(box.xMax, bg::get<0>(hi), 1e-9);
        EXPECT_NEAR(box.yMax, bg::get<1>(hi), 1e-9);
        EXPECT_NEAR(box.zMax, bg::get<2>(hi), 1e-9);
    }
}

}  // namespace woxtest
