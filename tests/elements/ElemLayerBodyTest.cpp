// The host's body and plan outline of an element layer object: the "iPolygon" contours in the
// object's plane, holes cut out, extruded by "iThickness" along the normal; a mirrored object
// is the mirror image. The box of the body is worked out by hand, and it is also the box the
// add-on's own outline gives (CWoxElemOutline::GetBox3D with the thickness), read its own way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "ElemLayerFixture.h"
#include "ElemRecords.h"
#include "HostApp.h"
#include "Model3D.h"
#include "elements/Elem.h"

namespace woxtest {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

class ElemLayerBodyTest : public ElemLayerFixture {};

TEST_F(ElemLayerBodyTest, BodyAndPlanOutline)
{
    const std::vector<PolyRow> withHole = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, -1},
                                           {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, -1}};
    struct Row {
        const char* name;
        double angle, tilt, level, thickness;
        bool mirrored;
        API_Box3D box;
        size_t vertices;
    } rows[] = {
        {"upright along x", 0, kPi / 2, 0, 0.2, false, {1, 2, 0, 5, 2.2, 3}, 16},
        {"upright along y", kPi / 2, kPi / 2, 0.5, 0.2, false, {0.8, 2, 0.5, 1, 6, 3.5}, 16},
        {"flat at 1", 0, 0, 1, 0.2, false, {1, 2, 0.8, 5, 5, 1}, 16},
        {"mirrored along x", 0, kPi / 2, 0, 0.2, true, {-3, 2, 0, 1, 2.2, 3}, 16},
        {"no thickness, no body", 0, kPi / 2, 0, 0, false, {0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.x = 1, p.y = 2, p.angle = r.angle, p.tilt = r.tilt, p.level = r.level, p.thickness = r.thickness;
        p.mirrored = r.mirrored;
        p.polygon = withHole;
        const API_Guid g = PlaceLayer(p);
        std::vector<hostapp::Vec3> verts;
        for (const hostapp::Body3D& b : hostapp::BuildElementBodies(hostapp::Application::Get(), Model(g)))
            for (const hostapp::Vec3& v : hostapp::ModelVertices(b))
                verts.push_back(v);
        EXPECT_EQ(verts.size(), r.vertices);
        if (r.vertices == 0) {
            std::vector<API_Coord> outline;
            EXPECT_FALSE(hostapp::ElemOutline(Model(g), outline));
            continue;
        }
        API_Box3D box{1e9, 1e9, 1e9, -1e9, -1e9, -1e9};
        for (const hostapp::Vec3& v : verts) {
            box.xMin = std::min(box.xMin, v.x), box.xMax = std::max(box.xMax, v.x);
            box.yMin = std::min(box.yMin, v.y), box.yMax = std::max(box.yMax, v.y);
            box.zMin = std::min(box.zMin, v.z), box.zMax = std::max(box.zMax, v.z);
        }
        CWoxElem layer;
        layer.Open(g);
        const API_Box3D own = layer.Outline().GetBox3D(r.thickness);
        for (auto [got, want, ours] : {std::tuple{box.xMin, r.box.xMin, own.xMin}, {box.yMin, r.box.yMin, own.yMin},
                                       {box.zMin, r.box.zMin, own.zMin}, {box.xMax, r.box.xMax, own.xMax},
                                       {box.yMax, r.box.yMax, own.yMax}, {box.zMax, r.box.zMax, own.zMax}}) {
            EXPECT_NEAR(got, want, 1e-9);
            EXPECT_NEAR(ours, want, 1e-9);
        }
        // The plan outline is the outline around the body.
        std::vector<API_Coord> outline;
        ASSERT_TRUE(hostapp::ElemOutline(Model(g), outline));
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const API_Coord& c : outline) {
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
        EXPECT_NEAR(x0, r.box.xMin, 1e-9);
        EXPECT_NEAR(x1, r.box.xMax, 1e-9);
        EXPECT_NEAR(y0, r.box.yMin, 1e-9);
        EXPECT_NEAR(y1, r.box.yMax, 1e-9);
    }
}

}  // namespace woxtest
