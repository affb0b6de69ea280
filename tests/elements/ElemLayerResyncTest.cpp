// A layer following the user's edit of its object (CWoxElem::Resync): the snapshot of the
// object before the edit against the object now. Stretches of the box move the polygon's
// edges, an edit of "iPolygon" is taken whole, a mirrored object swaps and negates the two
// moves, and nothing is written for a stretch below 1e-5 or when anything fails.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ElemLayerFixture.h"
#include "elements/Elem.h"
#include "elements/ElemLayerSync.h"
#include "shell/host/ParamHandler.h"
#include "UndoStep.h"

namespace woxtest {

class ElemLayerResyncTest : public ElemLayerFixture {};

TEST_F(ElemLayerResyncTest, EditsOfTheObject)
{
    struct Row {
        const char* name;
        bool mirrored;
        std::vector<std::pair<const char*, double>> edit;  // numbers the user changes
        const char* lastMod;
        std::vector<PolyRow> polygon;  // the user's polygon, when given
        double version;
        bool written;
        double x, xMax, yMax;  // the object's position x (y stays 2), the box after
    };
    const Row rows[] = {
        {"the end 0.5 further", false, {{"iXMax", 4.5}}, "iXMax", {}, 1, true, 1, 4.5, 2.5},
        {"the end 1 back", false, {{"iXMax", 3}}, "iXMax", {}, 1, true, 1, 3, 2.5},
        {"the start 0.5 in", false, {{"iXMin", 0.5}}, "iXMin", {}, 1, true, 1.5, 3.5, 2.5},
        {"the start 0.5 out", false, {{"iXMin", -0.5}}, "iXMin", {}, 1, true, 0.5, 4.5, 2.5},
        {"both ends", false, {{"iXMin", -1}, {"iXMax", 5}}, "iXMax", {}, 1, true, 0, 6, 2.5},
        {"5e-6 at the end", false, {{"iXMax", 4.000005}}, "iXMax", {}, 1, false, 1, 4.000005, 2.5},
        {"the height alone", false, {{"iYMax", 3}}, "iYMax", {}, 1, false, 1, 4, 3},
        // The mirrored object stands at x 5 and covers x 1 to 5: its end is at x 1.
        {"mirrored: the end is the start", true, {{"iXMax", 4.5}}, "iXMax", {}, 1, true, 0.5, 4.5, 2.5},
        {"mirrored: the start is the end", true, {{"iXMin", -0.5}}, "iXMin", {}, 1, true, 1, 4.5, 2.5},
        {"the polygon taken whole", false, {}, "ipolygon", RectRows(1, 0.5, 3, 2), 1, true, 2, 2, 1.5},
        {"the polygon in the older form", false, {}, "iPolygon", RectRows(1, 0.5, 3, 2), 0, false, 1, 4, 2.5},
        {"a polygon that cannot be finished", false, {}, "iPolygon", {{0, 0, 0}, {1, 0, -1}}, 1, false, 1, 4, 2.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.x = 1, p.y = 2, p.typeId = "W1", p.thickness = 0.145, p.mirrored = r.mirrored;
        if (r.mirrored)
            p.x = 5;  // the mirrored object covers x 1 to 5 as the others do
        const API_Guid g = PlaceLayer(p);
        SetNum(g, "iXMax", 4);
        SetNum(g, "iYMax", 2.5);
        const API_Element snapshot = Fetch(g);
        vx::CParamHandlerDiscard params;
        ASSERT_TRUE(params.OpenElem(snapshot, false));
        // The user's edit.
        for (const auto& [name, value] : r.edit)
            SetNum(g, name, value);
        SetText(g, "iLastModPar", r.lastMod);
        SetNum(g, "iVersion", r.version);
        if (!r.polygon.empty())
            SetPolygon(g, r.polygon);
        const std::vector<double> polygonBefore = GetCells(g, "iPolygon");
        const uint64_t stamp = Fetch(g).header.modiStamp;
        const API_Element present = Fetch(g);
        InUndoStep([&] { ResyncElemLayer(params.GetMemo(), present, snapshot); });

        const API_Element now = Fetch(g);
        EXPECT_EQ(now.header.modiStamp != stamp, r.written);
        EXPECT_NEAR(now.object.pos.x, r.x, 1e-9);
        EXPECT_NEAR(now.object.pos.y, 2, 1e-9);
        EXPECT_NEAR(GetNum(g, "iXMax"), r.xMax, 1e-9);
        EXPECT_NEAR(GetNum(g, "iYMax"), r.yMax, 1e-9);
        if (!r.written) {
            EXPECT_EQ(GetCells(g, "iPolygon"), polygonBefore) << "nothing written";
            EXPECT_EQ(now.object.isMirrored, r.mirrored);
            continue;
        }
        EXPECT_FALSE(now.object.isMirrored) << "saved unmirrored";
        EXPECT_NEAR(GetNum(g, "iXMin"), 0, 1e-9);
        EXPECT_NEAR(GetNum(g, "iPrevXMax"), r.xMax, 1e-9);
        double xMax = -1e9;
        const std::vector<double> cells = GetCells(g, "iPolygon");
        for (size_t i = 0; i + 2 < cells.size(); i += 3)
            xMax = std::max(xMax, cells[i]);
        EXPECT_NEAR(xMax, r.xMax, 1e-9) << "the polygon's edge moved";
    }
}

// A snapshot without parameters, an object that is gone: nothing happens, nothing escapes.
TEST_F(ElemLayerResyncTest, FailuresAreDropped)
{
    LayerPlacement p;
    p.typeId = "W1";
    const API_Guid g = PlaceLayer(p);
    const API_Element snapshot = Fetch(g);
    API_ElementMemo empty{};
    const uint64_t stamp = snapshot.header.modiStamp;
    InUndoStep([&] { ResyncElemLayer(empty, snapshot, snapshot); });
    EXPECT_EQ(Fetch(g).header.modiStamp, stamp);
    vx::CParamHandlerDiscard params;
    ASSERT_TRUE(params.OpenElem(snapshot, false));
    API_Element gone = snapshot;
    gone.header.guid.time_low ^= 0x5A5A5A5A;
    InUndoStep([&] { ResyncElemLayer(params.GetMemo(), gone, gone); });
    // Outside an undo step the host refuses the write; the refusal is dropped too.
    SetNum(g, "iXMax", 2);
    SetText(g, "iLastModPar", "iXMax");
    ResyncElemLayer(params.GetMemo(), Fetch(g), snapshot);
    EXPECT_EQ(GetCells(g, "iPolygon")[3], 4.0) << "nothing written";
}

}  // namespace woxtest
