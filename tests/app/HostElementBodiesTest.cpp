// Bodies, plan outlines and bounds of walls, columns, beams, slabs and plane roofs follow
// their records and stand on their story: walls on the side of their reference line that
// their offset and flip give, rectangular cores with veneer, slanted columns, the beam's
// offset, rotation, slant and profile, roofs on either side of their pivot line. Checked against hand-computed
// volumes, extents and outline areas, and against the piece coordinate system the add-on
// builds from the same record.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Attributes.h"
#include "ElemRecords.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "InputSurface.h"
#include "Model3D.h"
#include "PlankObjects.h"
#include "VectorImage.h"
#include "geometry/BottomLine3D.h"
#include "shell/ApiForward.h"
#include "shell/host/WallHelpers.h"
#include "GeometryTestUtils.h"

namespace {

using hostapp::Application;
using hostapp::Body3D;
using hostapp::ElementRec;
using hostapp::Vec3;

using woxtest::kPi;

// The volume the faces enclose (positive when they face outwards): the sum over the faces'
// contours of the signed tetrahedra from the origin.
double Volume(const std::vector<Body3D>& bodies)
{
    double volume = 0.0;
    for (const Body3D& b : bodies) {
        const std::vector<Vec3> v = hostapp::ModelVertices(b);
        for (const Body3D::Pgon& pg : b.pgons) {
            std::vector<Vec3> loop;
            auto close = [&] {
                for (size_t i = 1; i + 1 < loop.size(); ++i) {
                    const Vec3 &a = loop[0], &p = loop[i], &q = loop[i + 1];
                    volume += (a.x * (p.y * q.z - p.z * q.y) - a.y * (p.x * q.z - p.z * q.x) +
                               a.z * (p.x * q.y - p.y * q.x)) / 6.0;
                }
                loop.clear();
            };
            for (int32_t k = pg.fpedg; k <= pg.lpedg; ++k) {
                const int32_t e = b.pedges[size_t(k - 1)];
                if (e == 0) {
                    close();
                    continue;
                }
                const auto& edge = b.edges[size_t(std::abs(e) - 1)];
                loop.push_back(v[size_t((e > 0 ? edge[0] : edge[1]) - 1)]);
            }
            close();
        }
    }
    return volume;
}

double Area(const std::vector<API_Coord>& ring)
{
    double a = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const API_Coord &p = ring[i], &q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

bool HasVertex(const std::vector<Body3D>& bodies, const Vector3D& p)
{
    for (const Body3D& b : bodies)
        for (const Vec3& v : hostapp::ModelVertices(b))
            if (std::fabs(v.x - p.x) < 1e-9 && std::fabs(v.y - p.y) < 1e-9 && std::fabs(v.z - p.z) < 1e-9)
                return true;
    return false;
}

struct Box {
    double x0, y0, z0, x1, y1, z1;
};

void ExpectBounds(const ElementRec& e, const Box& want)
{
    API_Box3D box{};
    ASSERT_TRUE(hostapp::ElemBounds(e, box));
    EXPECT_NEAR(box.xMin, want.x0, 1e-9);
    EXPECT_NEAR(box.yMin, want.y0, 1e-9);
    EXPECT_NEAR(box.zMin, want.z0, 1e-9);
    EXPECT_NEAR(box.xMax, want.x1, 1e-9);
    EXPECT_NEAR(box.yMax, want.y1, 1e-9);
    EXPECT_NEAR(box.zMax, want.z1, 1e-9);
}

class HostElementBodies : public woxtest::HostFixture {
protected:
    ElementRec& Make(API_ElemTypeID type)
    {
        Application& app = Application::Get();
        return *app.FindElement(app.AddElement(type));
    }
    std::vector<Body3D> Bodies(const ElementRec& e) { return hostapp::BuildElementBodies(Application::Get(), e); }
    // A wall 0.3 thick and 2.5 high on its bottom; the store may move its elements when it grows,
    // so it is known by its GUID.
    API_Guid Wall(API_Coord from, API_Coord to, double offset, bool flipped, double scale = 1.0)
    {
        ElementRec& e = Make(API_WallID);
        API_WallType& w = e.rec.wall;
        w.begC = {from.x * scale, from.y * scale};
        w.endC = {to.x * scale, to.y * scale};
        w.thickness = 0.3 * scale;
        w.height = 2.5 * scale;
        w.bottomOffset = 0.2 * scale;
        w.offset = offset * scale;
        w.flipped = flipped;
        hostapp::GeometryFromRecord(e);
        return e.rec.header.guid;
    }
};

API_Box3D BoxOfBodies(const std::vector<Body3D>& bodies)
{
    API_Box3D box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (const Body3D& b : bodies)
        for (const Vec3& v : hostapp::ModelVertices(b)) {
            box.xMin = std::min(box.xMin, v.x), box.xMax = std::max(box.xMax, v.x);
            box.yMin = std::min(box.yMin, v.y), box.yMax = std::max(box.yMax, v.y);
            box.zMin = std::min(box.zMin, v.z), box.zMax = std::max(box.zMax, v.z);
        }
    return box;
}

// The range of signed distances of the points from the line through `from` towards `to`,
// positive to its left.
std::pair<double, double> AcrossRange(const std::vector<API_Coord>& pts, API_Coord from, API_Coord to)
{
    const double len = std::hypot(to.x - from.x, to.y - from.y);
    const double lx = -(to.y - from.y) / len, ly = (to.x - from.x) / len;
    std::pair<double, double> r{1e300, -1e300};
    for (const API_Coord& p : pts) {
        const double d = (p.x - from.x) * lx + (p.y - from.y) * ly;
        r = {std::min(r.first, d), std::max(r.second, d)};
    }
    return r;
}

TEST_F(HostElementBodies, ColumnsOfEveryShapeAndLean)
{
    const double h = 2.5, w = 0.2, d = 0.3, veneer = 0.01, W = w + 2 * veneer, D = d + 2 * veneer;
    const double s60 = std::sin(kPi / 3), c60 = std::cos(kPi / 3), run = h * c60 / s60;  // lean over the height
    const struct Row {
        const char* name;
        double angle;        // axis rotation
        bool slanted;
        double slant;        // above the floor
        double direction;    // from the axis rotation
        double volume;
        double planArea;     // of the plan outline
        Box bounds;          // origin (1, 2), bottom 0.5
    } rows[] = {
        // The depth runs along the axis, the width across, the veneer around both.
        {"upright", 0, false, 0, 0, W * D * h, W * D, {1 - D / 2, 2 - W / 2, 0.5, 1 + D / 2, 2 + W / 2, 3.0}},
        {"upright, a quarter turned", kPi / 2, false, 0, 0, W * D * h, W * D,
         {1 - W / 2, 2 - D / 2, 0.5, 1 + W / 2, 2 + D / 2, 3.0}},
        // Leaning along its depth: the level cut stretches the depth by 1/sin of the slant.
        {"leaning along its axis", 0, true, kPi / 3, 0, W * D / s60 * h, (D / s60 + run) * W,
         {1 - D / s60 / 2, 2 - W / 2, 0.5, 1 + run + D / s60 / 2, 2 + W / 2, 3.0}},
        // Leaning across: the width stretches, the lean runs along y.
        {"leaning across its axis", 0, true, kPi / 3, kPi / 2, W * D / s60 * h, (W / s60 + run) * D,
         {1 - D / 2, 2 - W / s60 / 2, 0.5, 1 + D / 2, 2 + run + W / s60 / 2, 3.0}},
        {"turned and leaning along its axis", kPi / 2, true, kPi / 3, 0, W * D / s60 * h, (D / s60 + run) * W,
         {1 - W / 2, 2 - D / s60 / 2, 0.5, 1 + W / 2, 2 + run + D / s60 / 2, 3.0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElementRec& e = Make(API_ColumnID);
        API_ColumnType& c = e.rec.column;
        c.origoPos = {1, 2};
        c.bottomOffset = 0.5;
        c.height = h;
        c.coreWidth = w;
        c.coreDepth = d;
        c.veneerThickness = veneer;
        c.axisRotationAngle = r.angle;
        c.isSlanted = r.slanted;
        c.slantAngle = r.slant;
        c.slantDirectionAngle = r.direction;
        hostapp::GeometryFromRecord(e);
        EXPECT_NEAR(Volume(Bodies(e)), r.volume, 1e-9);
        std::vector<API_Coord> plan;
        ASSERT_TRUE(hostapp::ElemOutline(e, plan));
        EXPECT_NEAR(Area(plan), r.planArea, 1e-9);
        ExpectBounds(e, r.bounds);
    }
}

TEST_F(HostElementBodies, ColumnsThatCannotStandHaveNoBody)
{
    for (const double slant : {0.0, kPi, -0.1}) {
        ElementRec& e = Make(API_ColumnID);
        e.rec.column.coreWidth = e.rec.column.coreDepth = e.rec.column.height = 1;
        e.rec.column.isSlanted = true;
        e.rec.column.slantAngle = slant;
        EXPECT_TRUE(Bodies(e).empty()) << slant;
    }
}

// A wall's reference face lies `offset` left of its line (right when flipped), the wall
// reaching `thickness` from it across the line. The body's box is the plan outline's box, from
// the bottom up by the height; both are hand-computed here, and the add-on's face points are
// corners of the body. A window in the wall spans the wall's thickness in plan.
TEST_F(HostElementBodies, WallBodiesLieWhereThePlanDrawsThem)
{
    // The box's x and y range at scale 1.
    const double r2 = std::sqrt(2.0);
    const struct Row {
        const char* name;
        API_Coord from, to;
        double offset;
        bool flipped;
        double x0, y0, x1, y1;
    } rows[] = {
        {"left to right, line on the reference face", {0, 0}, {4, 0}, 0, false, 0, -0.3, 4, 0},
        {"left to right, line in the middle", {0, 0}, {4, 0}, 0.15, false, 0, -0.15, 4, 0.15},
        {"left to right, line on the opposite face", {0, 0}, {4, 0}, 0.3, false, 0, 0, 4, 0.3},
        {"left to right, offset 0.1", {0, 0}, {4, 0}, 0.1, false, 0, -0.2, 4, 0.1},
        {"left to right, line outside the wall", {0, 0}, {4, 0}, -0.05, false, 0, -0.35, 4, -0.05},
        {"right to left, offset 0.1", {4, 0}, {0, 0}, 0.1, false, 0, -0.1, 4, 0.2},
        {"right to left, line on the reference face", {4, 0}, {0, 0}, 0, false, 0, 0, 4, 0.3},
        {"flipped, offset 0.1", {0, 0}, {4, 0}, 0.1, true, 0, -0.1, 4, 0.2},
        {"flipped, line on the reference face", {0, 0}, {4, 0}, 0, true, 0, 0, 4, 0.3},
        {"flipped, line on the opposite face", {0, 0}, {4, 0}, 0.3, true, 0, -0.3, 4, 0},
        {"flipped right to left, offset 0.1", {4, 0}, {0, 0}, 0.1, true, 0, -0.2, 4, 0.1},
        {"upwards, offset 0.1", {0, 0}, {0, 4}, 0.1, false, -0.1, 0, 0.2, 4},
        {"diagonal, flipped, offset 0.1", {0, 0}, {3, 3}, 0.1, true, -0.2 / r2, -0.1 / r2, 3 + 0.1 / r2, 3 + 0.2 / r2},
    };
    for (const double s : {0.01, 1.0, 250.0}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(s));
            const API_Guid wallGuid = Wall(r.from, r.to, r.offset, r.flipped, s);
            const double len = std::hypot(r.to.x - r.from.x, r.to.y - r.from.y) * s;
            const double tol = 1e-9 * std::max(1.0, s);

            ElementRec& window = Make(API_WindowID);
            window.rec.window.owner = wallGuid;
            window.rec.window.objLoc = 1.5 * s;
            window.rec.window.lower = 0.9 * s;
            window.rec.window.openingBase.width = 1.0 * s;
            window.rec.window.openingBase.height = 1.2 * s;
            hostapp::GeometryFromRecord(window);
            std::vector<API_Coord> windowPlan;
            ASSERT_TRUE(hostapp::ElemOutline(window, windowPlan));
            // The window's 3D box: its sill above the wall's bottom, which is 0.2 above the story.
            API_Box3D windowBox{};
            ASSERT_TRUE(hostapp::ElemBounds(window, windowBox));
            EXPECT_NEAR(windowBox.zMin, 1.1 * s, tol);
            EXPECT_NEAR(windowBox.zMax, 2.3 * s, tol);

            const ElementRec& e = *Application::Get().FindElement(wallGuid);
            const std::vector<Body3D> bodies = Bodies(e);
            const API_Box3D body = BoxOfBodies(bodies);
            std::vector<API_Coord> plan;
            ASSERT_TRUE(hostapp::ElemOutline(e, plan));
            API_Box3D planBox{1e300, 1e300, 0.2 * s, -1e300, -1e300, 2.7 * s};
            for (const API_Coord& c : plan) {
                planBox.xMin = std::min(planBox.xMin, c.x), planBox.xMax = std::max(planBox.xMax, c.x);
                planBox.yMin = std::min(planBox.yMin, c.y), planBox.yMax = std::max(planBox.yMax, c.y);
            }
            for (const API_Box3D& box : {body, planBox}) {
                EXPECT_NEAR(box.xMin, r.x0 * s, tol);
                EXPECT_NEAR(box.yMin, r.y0 * s, tol);
                EXPECT_NEAR(box.zMin, 0.2 * s, tol);
                EXPECT_NEAR(box.xMax, r.x1 * s, tol);
                EXPECT_NEAR(box.yMax, r.y1 * s, tol);
                EXPECT_NEAR(box.zMax, 2.7 * s, tol);
            }
            EXPECT_NEAR(Volume(bodies), (len * 2.5 * s - 1.2 * s * s) * 0.3 * s, tol * s * s);
            EXPECT_NEAR(std::fabs(Area(plan)), len * 0.3 * s, tol * s);

            // The add-on's face points at both ends of the wall, at its bottom, are body corners.
            for (const double at : {0.0, len}) {
                API_Coord a{}, b{};
                WallFacePointsAtDist(at, &a, &b, e.rec.wall);
                EXPECT_TRUE(HasVertex(bodies, {a.x, a.y, 0.2 * s})) << at;
                EXPECT_TRUE(HasVertex(bodies, {b.x, b.y, 0.2 * s})) << at;
            }
            const auto across = AcrossRange(windowPlan, e.rec.wall.begC, e.rec.wall.endC);
            std::vector<API_Coord> corners;
            for (const Vec3& v : hostapp::ModelVertices(bodies.front()))
                corners.push_back({v.x, v.y});
            const auto wallAcross = AcrossRange(corners, e.rec.wall.begC, e.rec.wall.endC);
            EXPECT_NEAR(across.first, wallAcross.first, tol);
            EXPECT_NEAR(across.second, wallAcross.second, tol);
        }
    }
}

TEST_F(HostElementBodies, BeamsFollowOffsetRotationAndSlant)
{
    // From (0, 0) to (4, 0) at level 3, 0.2 wide and 0.4 high.
    const double c30 = std::cos(kPi / 6), t30 = std::tan(kPi / 6), s30 = std::sin(kPi / 6);
    const struct Row {
        const char* name;
        double offset, rotation, slant;
        bool slanted;
        double volume, planArea;
        Box bounds;
    } rows[] = {
        {"plain", 0, 0, 0, false, 0.32, 0.8, {0, -0.1, 2.6, 4, 0.1, 3}},
        {"offset to the left", 0.5, 0, 0, false, 0.32, 0.8, {0, 0.4, 2.6, 4, 0.6, 3}},
        // A quarter turn takes the left side down, so the section hangs to the right.
        {"rotated a quarter", 0, kPi / 2, 0, false, 0.32, 1.6, {0, -0.4, 2.9, 4, 0, 3.1}},
        {"rotated back a quarter", 0, -kPi / 2, 0, false, 0.32, 1.6, {0, 0, 2.9, 4, 0.4, 3.1}},
        // Rising 30 degrees: the section square to the axis, the ends too.
        {"slanted", 0, 0, kPi / 6, true, 0.08 * 4 / c30, 0.2 * (4 + 0.4 * s30),
         {0, -0.1, 3 - 0.4 * c30, 4 + 0.4 * s30, 0.1, 3 + 4 * t30}},
        {"a slant angle without its flag", 0, 0, kPi / 6, false, 0.32, 0.8, {0, -0.1, 2.6, 4, 0.1, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElementRec& e = Make(API_BeamID);
        API_BeamType& b = e.rec.beam;
        b.begC = {0, 0};
        b.endC = {4, 0};
        b.width = 0.2;
        b.height = 0.4;
        b.level = 3;
        b.offset = r.offset;
        b.profileAngle = r.rotation;
        b.slantAngle = r.slant;
        b.isSlanted = r.slanted;
        hostapp::GeometryFromRecord(e);
        const std::vector<Body3D> bodies = Bodies(e);
        EXPECT_NEAR(Volume(bodies), r.volume, 1e-9);
        std::vector<API_Coord> plan;
        ASSERT_TRUE(hostapp::ElemOutline(e, plan));
        EXPECT_NEAR(Area(plan), r.planArea, 1e-9);
        ExpectBounds(e, r.bounds);
    }
}

TEST_F(HostElementBodies, BeamBodyHangsFromTheAxisTheAddOnReads)
{
    // The add-on reads a beam as a piece whose bottom line lies one section height below
    // the reference axis along the turned height direction; the body's corners are there.
    const struct Row {
        const char* name;
        API_Coord from, to;
        double offset, rotation, slant;
    } rows[] = {
        {"along x", {0, 0}, {4, 0}, 0, 0, 0},
        {"diagonal, offset", {1, 1}, {-2, 3}, -0.3, 0, 0},
        {"rotated and slanted", {0, 0}, {0, 5}, 0.2, 0.4, -0.5},
        {"steep, turned back", {2, -1}, {3, -4}, 0, -1.2, 1.2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElementRec& e = Make(API_BeamID);
        API_BeamType& b = e.rec.beam;
        b.begC = r.from;
        b.endC = r.to;
        b.width = 0.16;
        b.height = 0.3;
        b.level = 2;
        b.offset = r.offset;
        b.profileAngle = r.rotation;
        b.isSlanted = r.slant != 0;
        b.slantAngle = r.slant;
        const double dx = r.to.x - r.from.x, dy = r.to.y - r.from.y, len = std::hypot(dx, dy);
        const Vector3D begin{r.from.x - dy / len * r.offset, r.from.y + dx / len * r.offset, 2};
        CWoxBottomLine3D axis;
        CWoxBottomLine3D::Build(axis, begin.x, begin.y, begin.z, len / std::cos(r.slant), 0, 0, std::atan2(dy, dx),
                                r.slant, r.rotation, 0.16, 0.3);
        const std::vector<Body3D> bodies = Bodies(e);
        for (const Vector3D& p : {axis.p0, axis.p1}) {
            const Vector3D bottom = p - axis.zDir * 0.3;
            for (int corner = 0; corner < 4; ++corner) {
                Vector3D c;
                axis.CornerPoint(bottom, corner, c);
                EXPECT_TRUE(HasVertex(bodies, c)) << "corner " << corner;
            }
        }
    }
}

TEST_F(HostElementBodies, ProfileBeamSweepsItsScaledDrawing)
{
    // A T with its origin in the web: a flange 4 wide on top, a web 1 wide below; its box
    // is 4 x 4 (x -2..2, y -3..1).
    vi::VectorImage drawing;
    drawing.AddLine({-9, -9}, {9, 9});  // not part of the section
    drawing.AddPolygon({{-0.5, -3}, {0.5, -3}, {0.5, 0}, {2, 0}, {2, 1}, {-2, 1}, {-2, 0}, {-0.5, 0}});
    const std::string data = drawing.Export();
    API_Attribute profile{};
    profile.header.typeID = API_ProfileID;
    std::snprintf(profile.header.name, sizeof profile.header.name, "T");
    ASSERT_EQ(hostapp::Attributes().Create(profile, {nullptr, &data}), NoError);

    for (const double scale : {0.01, 0.1, 2.0}) {
        SCOPED_TRACE(scale);
        ElementRec& e = Make(API_BeamID);
        API_BeamType& b = e.rec.beam;
        b.begC = {0, 0};
        b.endC = {5, 0};
        b.width = 4 * scale;
        b.height = 8 * scale;  // twice as high as the drawing
        b.level = 1;
        b.structureType = API_BeamProfileStructure;
        b.profileAttr = profile.header.index;
        const double area = (3 * 1 + 4 * 1) * scale * 2 * scale;
        const std::vector<Body3D> bodies = Bodies(e);
        EXPECT_NEAR(Volume(bodies), area * 5, 1e-9 * std::max(1.0, scale * scale));
        // The drawing's origin on the axis, its x to the right (-y here), its y up.
        EXPECT_TRUE(HasVertex(bodies, {0, 2 * scale, 1 + 2 * scale}));    // (-2, 1) of the drawing
        EXPECT_TRUE(HasVertex(bodies, {5, -0.5 * scale, 1 - 6 * scale}));  // (0.5, -3)
        ExpectBounds(e, {0, -2 * scale, 1 - 6 * scale, 5, 2 * scale, 1 + 2 * scale});
    }

    // Without its attribute the beam is its rectangle; the basic structure ignores the profile.
    ElementRec& lost = Make(API_BeamID);
    lost.rec.beam.begC = {0, 0};
    lost.rec.beam.endC = {1, 0};
    lost.rec.beam.width = lost.rec.beam.height = 0.5;
    lost.rec.beam.structureType = API_BeamProfileStructure;
    lost.rec.beam.profileAttr = 42;
    EXPECT_NEAR(Volume(Bodies(lost)), 0.25, 1e-12);
    lost.rec.beam.profileAttr = profile.header.index;
    lost.rec.beam.structureType = API_BeamBasicStructure;
    EXPECT_NEAR(Volume(Bodies(lost)), 0.25, 1e-12);
}

TEST_F(HostElementBodies, PlaneRoofsRiseFromTheirPivotToEitherSide)
{
    // A 4 x 3 outline at 30 degrees, base level 2, 0.2 thick (square to the plane).
    const double t = std::tan(kPi / 6), v = 0.2 / std::cos(kPi / 6);
    const std::vector<std::array<double, 2>> outline = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    const struct Row {
        const char* name;
        API_Coord pivot0, pivot1;
        bool left;
        double zMin, zMax;
    } rows[] = {
        // The underside passes through the pivot line at the base level.
        {"outline left of the pivot, rising to the left", {0, 0}, {4, 0}, true, 2, 2 + 3 * t + v},
        {"outline left of the pivot, rising to the right", {0, 0}, {4, 0}, false, 2 - 3 * t, 2 + v},
        {"outline right of the pivot, rising to the right", {0, 3}, {4, 3}, false, 2, 2 + 3 * t + v},
        {"outline on both sides", {0, 1}, {4, 1}, true, 2 - t, 2 + 2 * t + v},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElementRec& e = Make(API_RoofID);
        e.geometry.points = outline;
        API_PlaneRoofData& p = e.rec.roof.planeRoof;
        p.baseLine[0] = r.pivot0;
        p.baseLine[1] = r.pivot1;
        p.angle = kPi / 6;
        p.levelHeight = 2;
        p.thickness = 0.2;
        p.posSign = r.left;
        EXPECT_NEAR(Volume(Bodies(e)), 12 * v, 1e-9);
        ExpectBounds(e, {0, 0, r.zMin, 4, 3, r.zMax});
    }
}

TEST_F(HostElementBodies, MirroringTurnsWallsColumnsAndBeamsToTheirImage)
{
    // Mirrored on the line y = x, an element's box is its box with x and y swapped.
    Application& app = Application::Get();
    ElementRec& c = Make(API_ColumnID);
    c.rec.column.origoPos = {1, 0.5};
    c.rec.column.coreWidth = 0.2;
    c.rec.column.coreDepth = 0.6;
    c.rec.column.height = 1;
    c.rec.column.axisRotationAngle = 0.4;
    c.rec.column.isSlanted = true;
    c.rec.column.slantAngle = 1.2;
    c.rec.column.slantDirectionAngle = 0.3;
    hostapp::GeometryFromRecord(c);
    const API_Guid cg = c.rec.header.guid;  // the store may move its elements when it grows
    ElementRec& b = Make(API_BeamID);
    b.rec.beam.begC = {0, 0};
    b.rec.beam.endC = {4, 1};
    b.rec.beam.width = 0.2;
    b.rec.beam.height = 0.4;
    b.rec.beam.offset = 0.5;
    b.rec.beam.profileAngle = 0.25;
    hostapp::GeometryFromRecord(b);
    const API_Guid bg = b.rec.header.guid;
    const API_Guid wg = Wall({0, 1}, {4, 2}, 0.1, false);
    API_ActTranPars mirror{};
    mirror.typeID = APIEdit_Mirror;
    mirror.theMirrorBeg = {0, 0};
    mirror.theMirrorEnd = {1, 1};
    for (const API_Guid g : {cg, bg, wg}) {
        ElementRec& e = *app.FindElement(g);
        API_Box3D before{};
        ASSERT_TRUE(hostapp::ElemBounds(e, before));
        hostapp::TransformElement(e, mirror);
        ExpectBounds(e, {before.yMin, before.xMin, before.zMin, before.yMax, before.xMax, before.zMax});
    }
    // The wall changes sides (flipped) and its body follows its plan outline.
    EXPECT_TRUE(app.FindElement(wg)->rec.wall.flipped);
    API_Box3D plan{};
    ASSERT_TRUE(hostapp::ElemBounds(*app.FindElement(wg), plan));
    const API_Box3D body = BoxOfBodies(Bodies(*app.FindElement(wg)));
    EXPECT_NEAR(body.xMin, plan.xMin, 1e-9);
    EXPECT_NEAR(body.yMin, plan.yMin, 1e-9);
    EXPECT_NEAR(body.xMax, plan.xMax, 1e-9);
    EXPECT_NEAR(body.yMax, plan.yMax, 1e-9);
    EXPECT_NEAR(app.FindElement(cg)->rec.column.axisRotationAngle, kPi / 2 - 0.4, 1e-12);
    EXPECT_EQ(app.FindElement(cg)->rec.column.slantDirectionAngle, -0.3);
    EXPECT_EQ(app.FindElement(bg)->rec.beam.offset, -0.5);
    EXPECT_EQ(app.FindElement(bg)->rec.beam.profileAngle, -0.25);
}

// Every element lies on its story: the records' heights are above the story's level, and
// the body, the 3D box and the hotspots of an element on a story above or below the ground
// are those on the ground shifted by the story's level. A wall's top face is hit there.
TEST_F(HostElementBodies, BodiesStandOnTheirStory)
{
    Application& app = Application::Get();
    app.Stories() = {{-1, -2.8, "Basement"}, {0, 0.0, "Ground floor"}, {1, 3.0, "First floor"}};
    const int32_t plankPart = woxtest::LoadDataLibrary();
    ASSERT_GT(plankPart, 0);
    const std::vector<std::array<double, 2>> square = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    // Each kind, made on a story; its own height range above the story.
    const struct Row {
        const char* name;
        API_ElemTypeID type;
        double zMin, zMax;
    } rows[] = {
        {"wall: bottom offset 0.2, 2.5 high", API_WallID, 0.2, 2.7},
        {"column: bottom offset 0.5, 2.5 high", API_ColumnID, 0.5, 3.0},
        {"beam: level 2.5, 0.4 high below it", API_BeamID, 2.1, 2.5},
        {"slab: level 0.25, 0.2 thick below it", API_SlabID, 0.05, 0.25},
        {"flat roof: level 2, 0.3 thick", API_RoofID, 2.0, 2.3},
        {"plank object: level 0.5, the part's 0.2 high section", API_ObjectID, 0.5, 0.7},
    };
    auto make = [&](const Row& r, int16_t story) -> API_Guid {
        if (r.type == API_ObjectID)
            return woxtest::PlacePlankObject(plankPart, {1, 1, 0.5, 0, false, story}, {}).guid;
        if (r.type == API_WallID) {
            const API_Guid g = Wall({0, 0}, {4, 0}, 0, false);
            ElementRec& e = *app.FindElement(g);
            e.rec.header.floorInd = story;
            return g;
        }
        ElementRec& e = Make(r.type);
        e.rec.header.floorInd = story;
        switch (r.type) {
        case API_ColumnID:
            e.rec.column.origoPos = {1, 2};
            e.rec.column.coreWidth = 0.2;
            e.rec.column.coreDepth = 0.3;
            e.rec.column.bottomOffset = 0.5;
            e.rec.column.height = 2.5;
            hostapp::GeometryFromRecord(e);
            break;
        case API_BeamID:
            e.rec.beam.begC = {0, 0};
            e.rec.beam.endC = {4, 0};
            e.rec.beam.width = 0.2;
            e.rec.beam.height = 0.4;
            e.rec.beam.level = 2.5;
            hostapp::GeometryFromRecord(e);
            break;
        case API_SlabID:
            e.geometry.points = square;
            e.geometry.thickness = 0.2;
            e.geometry.level = 0.25;
            hostapp::RecordFromGeometry(e);
            break;
        default:  // a flat roof pivoting on its first edge
            e.geometry.points = square;
            e.geometry.thickness = 0.3;
            e.geometry.level = 2;
            hostapp::RecordFromGeometry(e);
            e.rec.roof.roofClass = API_PlaneRoofID;
            e.rec.roof.planeRoof.baseLine[0] = {0, 0};
            e.rec.roof.planeRoof.baseLine[1] = {4, 0};
            e.rec.roof.planeRoof.angle = 0;
            break;
        }
        return e.rec.header.guid;
    };
    for (const Row& r : rows) {
        for (const auto& [story, level] : {std::pair<int16_t, double>{0, 0.0}, {1, 3.0}, {-1, -2.8}}) {
            SCOPED_TRACE(std::string(r.name) + " on the story at " + std::to_string(level));
            const API_Guid g = make(r, story);
            ASSERT_NE(app.FindElement(g), nullptr);
            const ElementRec& e = *app.FindElement(g);
            const API_Box3D body = BoxOfBodies(Bodies(e));
            EXPECT_NEAR(body.zMin, level + r.zMin, 1e-9);
            EXPECT_NEAR(body.zMax, level + r.zMax, 1e-9);
            // The 3D box the host hands out stands on the story once; an object with a body
            // (a plank) reaches as far as its body.
            API_Box3D box{};
            ASSERT_TRUE(hostapp::ElemBounds(e, box));
            EXPECT_NEAR(box.zMin, level + r.zMin, 1e-9);
            EXPECT_NEAR(box.zMax, level + r.zMax, 1e-9);
            if (r.type == API_ObjectID) {
                EXPECT_NEAR(box.xMin, body.xMin, 1e-9);
                EXPECT_NEAR(box.yMin, body.yMin, 1e-9);
                EXPECT_NEAR(box.xMax, body.xMax, 1e-9);
                EXPECT_NEAR(box.yMax, body.yMax, 1e-9);
            }
            // The element's first hotspot lies at its bottom.
            API_Neig neig{r.type == API_ObjectID ? APINeig_Hot : hostapp::NeigKindOfType(r.type), 1, g, 0, {}};
            API_Coord3D hot{};
            ASSERT_EQ(ACAPI_Goodies(APIAny_NeigToCoord3DID, &neig, &hot, nullptr), NoError);
            EXPECT_NEAR(hot.z, level + r.zMin, 1e-9);
            // What the 3D interface hands out, too.
            const woxtest::HostModel model = woxtest::BodiesOf(e.rec.header);
            EXPECT_NEAR(woxtest::BoxOf(model.verts).zMin, level + r.zMin, 1e-9);
            if (r.type == API_WallID) {
                API_Coord3D normal{};
                EXPECT_TRUE(hostapp::FaceNormalAt(app, e, {2, -0.15, level + r.zMax}, normal));
                EXPECT_NEAR(normal.z, 1, 1e-9);
                if (level != 0) {
                    EXPECT_FALSE(hostapp::FaceNormalAt(app, e, {2, -0.15, r.zMax}, normal));
                }
            }
        }
    }
}

// A story that moves takes the bodies of its elements with it, as the 3D interface hands
// them out.
TEST_F(HostElementBodies, MovingAStoryMovesItsBodies)
{
    Application& app = Application::Get();
    app.Stories().push_back({1, 3.0, "First floor"});
    const API_Guid g = Wall({0, 0}, {4, 0}, 0, false);
    app.FindElement(g)->rec.header.floorInd = 1;
    const API_Elem_Head head = app.FindElement(g)->rec.header;
    EXPECT_NEAR(woxtest::BoxOf(woxtest::BodiesOf(head).verts).zMin, 3.2, 1e-9);
    app.Stories().back().level = 3.5;
    EXPECT_NEAR(woxtest::BoxOf(woxtest::BodiesOf(head).verts).zMin, 3.7, 1e-9);
}

}  // namespace

namespace {

// A slab's holes go through its body; a wall's windows and doors grow by their oversize
// parameters (left towards the wall's start, right towards its end).
TEST_F(HostElementBodies, SlabHolesAndOpeningOversizes)
{
    ElementRec& slab = Make(API_SlabID);
    slab.geometry.points = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    slab.slabHoles = {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}, {{3, 1}, {3.5, 1}, {3.5, 1.5}}};
    slab.geometry.thickness = 0.2;
    slab.geometry.level = 3.0;
    hostapp::RecordFromGeometry(slab);
    EXPECT_NEAR(Volume(Bodies(slab)), 0.2 * (12 - 1 - 0.125), 1e-9);
    ExpectBounds(slab, {0, 0, 2.8, 4, 3, 3.0});

    // The wall (0, 0)-(4, 0), 0.3 thick, 2.5 high, with a window 1.2 x 1.2 centred at 2 on a
    // 0.9 sill.
    const API_Guid wall = Wall({0, 0}, {4, 0}, 0, false);
    Application& app = Application::Get();
    ElementRec& w = *app.FindElement(app.AddElement(API_WindowID));
    w.rec.window.owner = wall;
    w.rec.window.objLoc = 2;
    w.rec.window.lower = 0.9;
    w.rec.window.openingBase.width = 1.2;
    w.rec.window.openingBase.height = 1.2;
    const API_Guid window = w.rec.header.guid;
    auto number = [](const char* name, double value) {
        hostapp::LibParam p;
        p.name = name;
        p.kind = "length";
        p.numbers = {value};
        return p;
    };
    const struct Row {
        const char* name;
        double left, right, upper, lower;
        double hole;  // the hole's area in the wall's face
    } rows[] = {
        {"no oversize parameters", 0, 0, 0, 0, 1.44},
        {"0.1 on every side", 0.1, 0.1, 0.1, 0.1, 1.4 * 1.4},
        {"left 0.2 only", 0.2, 0, 0, 0, 1.4 * 1.2},
        {"upper 0.3, lower 0.05", 0, 0, 0.3, 0.05, 1.2 * 1.55},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        app.FindElement(window)->params = {number("gs_left_oversize", r.left), number("gs_right_oversize", r.right),
                                           number("gs_upper_oversize", r.upper),
                                           number("gs_lower_oversize", r.lower)};
        EXPECT_NEAR(Volume(Bodies(*app.FindElement(wall))), 0.3 * (4 * 2.5 - r.hole), 1e-9);
    }
}

}  // namespace
