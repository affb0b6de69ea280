// The outlines of a layer laid out as fills with the floor plan's axes: a floor layer
// (0, 0)-(4, 2.5) placed at (5, 3) and turned by 30 degrees in the plan keeps its plan
// directions there, its box 4 cos 30 + 2.5 sin 30 = 4.7141 wide and 4 sin 30 + 2.5 cos 30 =
// 4.1651 deep, at its place in the plan; in its own plane, or for a wall layer, or outside the
// floor plan, the box is 4 x 2.5 at the origin.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ElemLayerFixture.h"
#include "HostUi.h"
#include "PointInput.h"
#include "UndoStep.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentOps.h"
#include "pieces/OpEnv.h"

namespace woxtest {

class ElemFlatOutlinesAxesTest : public ElemLayerFixture {};

TEST_F(ElemFlatOutlinesAxesTest, FloorPlanAxes)
{
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const struct {
        const char* name;
        double tilt;
        bool floorPlanAxes;
        int32_t window;
        double width, depth;
        double x, y;  // the box's corner
    } rows[] = {
        // In the plan's coordinates, already non-negative: the corner at 5 - 2.5 sin 30, 3.
        {"floor layer, floor-plan axes", 0.0, true, APIWind_FloorPlanID, 4 * c + 2.5 * s, 4 * s + 2.5 * c, 3.75, 3},
        {"floor layer, its own axes", 0.0, false, APIWind_FloorPlanID, 4, 2.5, 0, 0},
        {"floor layer, not in the floor plan", 0.0, true, APIWind_SectionID, 4, 2.5, 0, 0},
        {"wall layer: a vertical plane keeps its axes", M_PI / 2, true, APIWind_FloorPlanID, 4, 2.5, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.x = 5;
        p.y = 3;
        p.angle = M_PI / 6;
        p.tilt = r.tilt;
        p.level = 1.0;
        p.thickness = 0.1;
        p.typeId = "W1";
        const API_Guid g = PlaceLayer(p);
        hostapp::HostUi::Get().SetCurrentWindowType(r.window);
        hostapp::QueuedClick click;
        click.point = {20, 20, 0};
        hostapp::QueueClick(click);
        CWoxFlatFillCollection fills;
        fills.floorPlanAxes = r.floorPlanAxes;
        std::vector<API_Guid> selection;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            EXPECT_TRUE(CollectFlatOutlines(fills, {&parent}, {}, selection));
            env.End();
        });
        hostapp::HostUi::Get().SetCurrentWindowType(APIWind_FloorPlanID);
        ASSERT_EQ(fills.records.size(), 1u);
        const Box2DData box = fills.records[0].polygon.Box();
        EXPECT_NEAR(box.xMax - box.xMin, r.width, 1e-6);
        EXPECT_NEAR(box.yMax - box.yMin, r.depth, 1e-6);
        EXPECT_NEAR(box.xMin, r.x, 1e-9);
        EXPECT_NEAR(box.yMin, r.y, 1e-9);
        if (r.floorPlanAxes && r.width != 4) {
            // The plan's directions: the layer's first edge runs at 30 degrees in the fill.
            EXPECT_NEAR(fills.plane.XDir().x, 1.0, 1e-9);
            EXPECT_NEAR(fills.plane.YDir().y, 1.0, 1e-9);
        }
        EXPECT_EQ(selection.size(), 1u);
    }
}

}  // namespace woxtest
