// Whole-element operations against the simulated host: turning an element of three layers
// inside out (twice gives every layer back), the height range of a wall and a floor layer,
// the plank set brought up to date after a plank was deleted, and a layer put on the delete
// list with its own planks only.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ElemLayerFixture.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentOps.h"
#include "elements/ElemPlanks.h"
#include "pieces/OpEnv.h"

namespace woxtest {

namespace {

struct OpsLayerPlace {
    Vector3D origin, xAxis, normal;
};

std::vector<OpsLayerPlace> OpsPlaces(CWoxElemParent& parent)
{
    std::vector<OpsLayerPlace> out;
    for (const auto& l : parent.Layers())
        out.push_back({l->Outline().origin, l->Outline().xAxis, l->Outline().normal});
    return out;
}

bool OpsNear(const Vector3D& a, const Vector3D& b) { return (a - b).Length() < 1e-9; }

}  // namespace

class ElemParentOpsTest : public ElemLayerFixture {
protected:
    // A new element of the type along (0, 0)-(4, 0), 2.5 high; its master layer's GUID.
    API_Guid MakeOpsElement(const char* type)
    {
        CWoxElemSettings record;
        record.bottomSet = true;
        record.topSet = true;
        record.bottomLevel = 0.0;
        record.topLevel = 2.5;
        API_Guid guid = APINULLGuid;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType(type, record);
            // Each layer from its own record: the layers stacked by their offsets.
            for (auto& l : parent.Layers())
                l->Outline().SetFromLine(l->Settings(), {0, 0}, {4, 0}, 1.5707963267948966);
            parent.SaveAll();
            guid = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        return guid;
    }
};

TEST_F(ElemParentOpsTest, FlipTwiceGivesEveryLayerBack)
{
    const API_Guid g = MakeOpsElement("W3");
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
        ASSERT_EQ(parent.Layers().size(), 3u);
        int32_t m = 0;
        CWoxElem& master = parent.GetMasterElemX(m);
        const std::vector<OpsLayerPlace> before = OpsPlaces(parent);
        std::vector<double> distances;
        for (const OpsLayerPlace& p : before)
            distances.push_back((p.origin - before[size_t(m)].origin).Dot(before[size_t(m)].normal));
        // The inner layer's origin lies its thickness (0.05) against the core's normal, the
        // outer one's the core's thickness and the gap (0.145 + 0.01) along it.
        EXPECT_EQ(m, 1);
        EXPECT_NEAR(distances[0], -0.05, 1e-9);
        EXPECT_NEAR(distances[2], 0.155, 1e-9);

        parent.Flip(true);
        const std::vector<OpsLayerPlace> once = OpsPlaces(parent);
        // The master turned round on its own far face; every layer keeps its distance from
        // the master's plane, measured along the new normal.
        const double t = master.Params().GetNumX("iThickness");
        EXPECT_TRUE(OpsNear(once[size_t(m)].normal, -before[size_t(m)].normal));
        EXPECT_TRUE(OpsNear(once[size_t(m)].xAxis, -before[size_t(m)].xAxis));
        EXPECT_NEAR((once[size_t(m)].origin - before[size_t(m)].origin).Dot(before[size_t(m)].normal), t, 1e-9);
        for (size_t i = 0; i < once.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR((once[i].origin - once[size_t(m)].origin).Dot(once[size_t(m)].normal), distances[i], 1e-9);
            EXPECT_TRUE(OpsNear(once[i].normal, -before[i].normal));
        }

        parent.Flip(true);
        const std::vector<OpsLayerPlace> twice = OpsPlaces(parent);
        for (size_t i = 0; i < twice.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(OpsNear(twice[i].origin, before[i].origin));
            EXPECT_TRUE(OpsNear(twice[i].xAxis, before[i].xAxis));
            EXPECT_TRUE(OpsNear(twice[i].normal, before[i].normal));
        }
        env.End();
    });
    // Without layers.
    CWoxElemParent empty;
    try {
        empty.Flip(true);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "GetMasterElemX() - no element");
    }
}

TEST_F(ElemParentOpsTest, ZRangeOfWallAndFloorLayers)
{
    struct Row {
        const char* name;
        double tilt;
        bool answer;
        double bottom, top;
    } rows[] = {
        {"wall layer", 1.5707963267948966, true, 0.0, 2.5},
        {"floor layer at 1", 0.0, false, 1.0, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.tilt = r.tilt;
        p.level = r.tilt == 0.0 ? 1.0 : 0.0;
        p.thickness = 0.1;
        p.typeId = "IN";
        const API_Guid g = PlaceLayer(p);
        CWoxElem layer;
        layer.Open(g);
        double bottom = -1, top = -1;
        EXPECT_EQ(layer.GetZRange(bottom, top), r.answer);
        EXPECT_NEAR(bottom, r.bottom, 1e-9);
        EXPECT_NEAR(top, r.top, 1e-9);
    }
}

TEST_F(ElemParentOpsTest, UpdateEntriesAndDeleteLayerObjects)
{
    LayerPlacement p;
    p.thickness = 0.2;
    p.typeId = "IN";
    const API_Guid g = PlaceLayer(p);
    const API_Guid a = PlacePlank(1, 0.1, 0.5, 1.0, 0.1, 0.2);
    const API_Guid b = PlacePlank(2, 0.1, 0.5, 1.0, 0.1, 0.2);
    const API_Guid c = PlacePlank(3, 0.1, 0.5, 1.0, 0.1, 0.2);
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElem layer;
        layer.Open(g);
        CWoxElemPlanks& set = layer.LoadPlanks(false, false);
        std::vector<std::unique_ptr<TestPiece>> pieces;
        for (const API_Guid& guid : {a, b}) {
            pieces.push_back(std::make_unique<TestPiece>(guid));
            auto entry = std::make_unique<CWoxElemPlankDef>();
            entry->plank = pieces.back().get();
            set.Entries().push_back(std::move(entry));
        }
        pieces[0]->MarkForDelete(true);
        set.UpdateEntries();
        ASSERT_EQ(set.Entries().size(), 1u) << "the deleted plank's entry leaves";
        EXPECT_EQ(set.Entries()[0]->plank, pieces[1].get());
        // Measured again: the plank 2..3 along the layer, lying 0.5 to 0.7 up.
        const Box2DData box = set.Entries()[0]->GetBox();
        EXPECT_NEAR(box.xMin, 2.0, 1e-6);
        EXPECT_NEAR(box.xMax, 3.0, 1e-6);
        set.Entries().clear();

        // The layer's own planks go with it, a plank it only shows does not.
        layer.Refs().Refs().Add(kRefLayerPlank, a, 0, 0);
        layer.Refs().Refs().Add(kRefLayerPlank, b, 0, 1);
        layer.Refs().Refs().Add(kRefLayerBoard, c, 0, 2);
        vx::CElemListHolderNoDup list;
        DeleteLayerObjects(layer, list);
        std::set<API_Guid> listed;
        list.CollectGuids(listed);
        EXPECT_EQ(listed, (std::set<API_Guid>{g, a}));
        env.End();
    });
}

// The host layers of the layer objects: a visible or hidden one may be written (the hidden
// one is shown for the command), a locked one may not.
TEST_F(ElemParentOpsTest, CheckLayers)
{
    struct Row {
        const char* name;
        int32_t flags;
        bool answer;
    } rows[] = {
        {"visible", 0, true},
        {"hidden", 1, true},
        {"locked", 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.thickness = 0.1;
        p.typeId = "IN";
        p.layer = AddLayer(r.name, r.flags);
        const API_Guid g = PlaceLayer(p);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, false, nullptr, 0));
            EXPECT_EQ(parent.CheckLayers(), r.answer);
            env.End();
        });
    }
}

// The element type changed: the master object stays, the new type's other layers are made in
// their places relative to it, layers it lacks leave the host.
TEST_F(ElemParentOpsTest, ChangeElemType)
{
    struct Row {
        const char* name;
        const char* from;
        const char* to;
        std::vector<std::string> types;  // the layers' iElemTypeId in order
        std::vector<double> distances;   // from the master's plane along its normal
    } rows[] = {
        {"three layers to one", "W3", "W1", {"W1"}, {0.0}},
        {"one layer to three, the core second", "W1", "W3", {"IN", "W1", "OUT"}, {-0.05, 0.0, 0.155}},
        {"two layers to three", "W2", "W3", {"IN", "W1", "OUT"}, {-0.05, 0.0, 0.155}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = MakeOpsElement(r.from);
        std::vector<API_Guid> before;
        API_Guid master = APINULLGuid;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, 0));
            for (const auto& l : parent.Layers())
                before.push_back(l->Guid());
            master = parent.GetMasterElemX().Guid();
            ChangeElemType(parent, r.to);
            EXPECT_TRUE(env.Close());
        });
        CWoxElemParent after;
        ASSERT_TRUE(after.Open(master, true, nullptr, 0));
        CWoxElem& m = after.GetMasterElemX();
        EXPECT_EQ(m.Guid(), master) << "the master object stays";
        ASSERT_EQ(after.Layers().size(), r.types.size());
        std::set<API_Guid> now;
        for (size_t i = 0; i < r.types.size(); ++i) {
            CWoxElem& l = *after.Layers()[i];
            now.insert(l.Guid());
            EXPECT_EQ(l.GetElemTypeIdText(), r.types[i]) << i;
            EXPECT_NEAR((l.Outline().origin - m.Outline().origin).Dot(m.Outline().normal), r.distances[i], 1e-9) << i;
            EXPECT_EQ(l.Elem().header.floorInd, m.Elem().header.floorInd);
        }
        // An element of several layers was made as one host group: the layers added join it.
        if (std::string(r.from) != "W1") {
            EXPECT_FALSE(m.Elem().header.groupGuid == APINULLGuid);
            for (const auto& l : after.Layers())
                EXPECT_TRUE(l->Elem().header.groupGuid == m.Elem().header.groupGuid);
        }
        // A layer the new type lacks is gone from the host.
        for (const API_Guid& old : before)
            if (now.count(old) == 0) {
                CWoxElem gone;
                EXPECT_ANY_THROW(gone.Open(old));
            }
    }
}

}  // namespace woxtest
