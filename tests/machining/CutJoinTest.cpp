// Splitting planks by the cut-and-join tools' cut over plank objects of the shipped plank
// part: click and drawn line, the kinds, pieces the cut misses, tilted planks, and the cut
// operation pair the maintain switch stores.
//
// Oracle: a plank 0.1 wide and 0.2 high along +x from the origin, 4 long, seen in plan
// (drawing plane z = 0, looking down); a square cut at x = c ends the first half at
// c - gap/2 and begins the second at c + gap/2; a scarf overlaps the halves by A around c.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "GeometryTestUtils.h"
#include "PieceTestSupport.h"
#include "PlankJoinFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "machining/CutJoin.h"
#include "machining/CutPlankEnd.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "pieces/PlankList.h"
#include "shell/DataBlockStore.h"

namespace {

class CutJoin : public woxtest::PlankJoinFixture {
protected:
    void TearDown() override
    {
        list_.reset();
        PlankJoinFixture::TearDown();
    }
    void Place(double length, double tilt = 0.0)
    {
        list_ = std::make_unique<CWoxPlankList>();
        const double plan = length * std::cos(tilt);
        const API_Elem_Head head = woxtest::PlacePlankObject(
            part_, {0, 0, 0, 0},
            {{"iEndX", {plan}}, {"iEndZ", {plan * std::tan(tilt)}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}});
        API_Element rec = woxtest::PieceFixture::Fetch(head.guid);
        ASSERT_NE(list_->AddByGuid(rec, 0x76000 | 1), nullptr);
    }
    IWoxPlankHandler* Piece(size_t i) { return list_->Entries().at(i).piece; }
    CWoxBottomLine3D Line(size_t i)
    {
        CWoxBottomLine3D bl;
        Piece(i)->GetBottomLine3D(bl, 0);
        return bl;
    }
    static WoxCutRequest PlanRequest(int32_t kind, int32_t cutType, Vector3D p1, Vector3D p2 = {})
    {
        WoxCutRequest r;
        r.settings.kind = kind;
        r.settings.cutType = cutType;
        r.settings.gap = 0.01;
        r.settings.a = 0.4;
        r.settings.b = 0.05;
        r.settings.side = 1;
        r.viewDirection = Vector3D(0, 0, -1);
        r.drawingPlane = {0, 0, 1, 0};
        r.pickPoint1 = p1;
        r.pickPoint2 = p2;
        return r;
    }
    // The copies are created in the host, as a command does inside its undo step.
    int32_t Cut(const WoxCutRequest& req)
    {
        return woxtest::InUndoStep([&] { return CutAndJoinPlanks(*list_, req, true); });
    }
    std::unique_ptr<CWoxPlankList> list_;
};

int32_t Int(const char* p, size_t at)
{
    int32_t v = 0;
    std::memcpy(&v, p + at, 4);
    return v;
}

// The data block the container writes holds one cut operation with the id, the record size,
// and one target.
void ExpectStoredPair(CWoxOpContainer& ops, int32_t id, int32_t recordSize, const API_Guid& partner,
                      int32_t partnerId, const char* name)
{
    DataBlockStore store;
    ops.Save(store);
    const DataBlockHeader* header = nullptr;
    const char* p = store.Find("WXOD", &header);
    ASSERT_NE(p, nullptr) << name;
    ASSERT_EQ(header->size, 16 + 24 + recordSize + 24) << name;
    EXPECT_EQ(Int(p, 4), 1) << name;
    EXPECT_EQ(Int(p, 8), 1) << name;
    EXPECT_EQ(Int(p, 16), CWoxOpBase::kTypeCut) << name;
    EXPECT_EQ(Int(p, 20), id) << name;
    EXPECT_EQ(Int(p, 24), 1) << name;
    EXPECT_EQ(Int(p, 28), recordSize) << name;
    const size_t target = 16 + 24 + size_t(recordSize);
    API_Guid g;
    std::memcpy(&g, p + target, sizeof g);
    EXPECT_EQ(g, partner) << name;
    EXPECT_EQ(Int(p, target + 16), partnerId) << name;
    EXPECT_EQ(p[40], recordSize == 112 ? 0 : 1) << name << ": the main half's joint is at its end";
}

std::vector<const CWoxMcBase*> WithCode(IWoxPlankHandler* piece, int code)
{
    std::vector<const CWoxMcBase*> out;
    CWoxMcList& list = piece->GetMcList();
    for (size_t i = 0; i < list.Size(); ++i)
        if (int(list.At(i).par[0]) == code)
            out.push_back(&list.At(i));
    return out;
}

TEST_F(CutJoin, SplitsTable)
{
    const double gap = 0.01;
    const struct {
        const char* name;
        WoxCutRequest req;
        int32_t cuts;
        double end0, begin1;  // where the first half ends and the second begins along x
    } rows[] = {
        {"click, square cut", PlanRequest(1, 1, {1.5, 0.3, 0}), 1, 1.5 - gap / 2, 1.5 + gap / 2},
        {"click, perpendicular to the drawing plane", PlanRequest(2, 1, {2.5, -0.3, 0}), 1, 2.5 - gap / 2,
         2.5 + gap / 2},
        {"drawn line across", PlanRequest(1, 2, {1.0, -1, 0}, {1.0, 1, 0}), 1, 1.0 - gap / 2, 1.0 + gap / 2},
        {"scarf: the halves overlap by A", PlanRequest(3, 1, {2.0, 0, 0}), 1, 2.2, 1.8},
        {"a drawn line short of the plank", PlanRequest(1, 2, {1.0, 0.2, 0}, {1.0, 1, 0}), 0, 4, 0},
        {"a drawn line into the plank, short of its axis", PlanRequest(1, 2, {1.0, 0.03, 0}, {1.0, 1, 0}), 1,
         1.0 - gap / 2, 1.0 + gap / 2},
        {"a click beyond the end", PlanRequest(1, 1, {4.5, 0, 0}), 0, 4, 0},
    };
    for (const auto& r : rows) {
        for (const bool keep : {false, true}) {
            Place(4.0);
            WoxCutRequest req = r.req;
            req.settings.follow = keep ? 1 : 0;
            EXPECT_EQ(Cut(req), r.cuts) << r.name;
            ASSERT_EQ(list_->Count(), size_t(1 + r.cuts)) << r.name;
            EXPECT_NEAR(Line(0).p0.x, 0.0, 1e-9) << r.name;
            EXPECT_NEAR(Line(0).p0.x + Line(0).length, r.end0, 1e-9) << r.name;
            if (r.cuts == 0) {
                EXPECT_EQ(Piece(0)->GetOpContainer().NextId(), 0);
                continue;
            }
            IWoxPlankHandler* copy = Piece(1);
            EXPECT_NE(copy->Guid(), APINULLGuid) << "the copy is created in the host";
            EXPECT_NEAR(Line(1).p0.x, r.begin1, 1e-9) << r.name;
            EXPECT_NEAR(Line(1).p0.x + Line(1).length, 4.0, 1e-9) << r.name;
            CWoxOpContainer& ops0 = Piece(0)->GetOpContainer();
            CWoxOpContainer& ops1 = copy->GetOpContainer();
            EXPECT_EQ(ops0.Count(), keep ? 1u : 0u) << r.name;
            EXPECT_EQ(ops1.Count(), keep ? 1u : 0u) << r.name;
            EXPECT_EQ(ops0.NextId(), keep ? 1 : 0) << r.name << " no id taken without the switch";
            const bool scarf = r.req.settings.kind == 3;
            ASSERT_EQ(WithCode(Piece(0), 213).size(), scarf ? 1u : 0u) << r.name;
            ASSERT_EQ(WithCode(copy, 113).size(), scarf ? 1u : 0u) << r.name;
            if (scarf) {
                EXPECT_EQ(WithCode(Piece(0), 213)[0]->par[15], keep ? 1 : 0);
                EXPECT_EQ(WithCode(copy, 113)[0]->par[15], keep ? 1 : 0);
            }
            // Only the joint ends carry the operation's id in a scarf; a plain cut's ends do.
            int carrying = 0;
            for (IWoxPlankHandler* p : {Piece(0), copy}) {
                CWoxMcList& l = p->GetMcList();
                for (size_t i = 0; i < l.Size(); ++i)
                    carrying += l.At(i).par[15] != 0 ? 1 : 0;
            }
            if (!keep) {
                EXPECT_EQ(carrying, 0) << r.name;
                continue;
            }
            const auto* main = dynamic_cast<const CWoxOpCut*>(ops0.At(0));
            const auto* linked = dynamic_cast<const CWoxOpCut*>(ops1.At(0));
            ASSERT_NE(main, nullptr);
            ASSERT_NE(linked, nullptr);
            WoxOpCutRecord rec{};
            ASSERT_EQ(main->GetData(rec), main);
            EXPECT_EQ(rec.side, 0);
            EXPECT_EQ(rec.settings.kind, r.req.settings.kind);
            EXPECT_NEAR(rec.normal[0], 1.0, 1e-9) << r.name << ": square to a level plank";
            ASSERT_EQ(main->targets.size(), 1u);
            EXPECT_EQ(main->targets[0].guid, copy->Guid());
            EXPECT_EQ(main->targets[0].partnerId, linked->id);
            ASSERT_EQ(linked->targets.size(), 1u);
            EXPECT_EQ(linked->targets[0].guid, Piece(0)->Guid());
            EXPECT_EQ(linked->targets[0].partnerId, main->id);
            EXPECT_FALSE(linked->HasMainRecord());
            ExpectStoredPair(ops0, 1, 112, copy->Guid(), 1, r.name);
            ExpectStoredPair(ops1, 1, 8, Piece(0)->Guid(), 1, r.name);
        }
    }
}

// The end cut at 45 degrees in plan through (3.5, 0): the piece reaches x = 3.55 on its
// right edge (y = -0.05) and 3.5 on its axis. A drawn line must reach the piece as its ending
// leaves it, not just its axis.
TEST_F(CutJoin, DrawnLineMeetsThePieceAsItsEndingLeavesIt)
{
    const double r2 = std::sqrt(0.5);
    const struct {
        const char* name;
        Vector3D p1, p2;
        int32_t cuts;
    } rows[] = {
        {"across the axis only beyond the ending", {3.53, 0.02, 0}, {3.53, -0.01, 0}, 0},
        {"across the corner the ending leaves", {3.53, -0.03, 0}, {3.53, -0.2, 0}, 1},
        {"across the axis before the ending", {3.2, 0.02, 0}, {3.2, -0.01, 0}, 1},
    };
    for (const auto& r : rows) {
        Place(4.0);
        ASSERT_TRUE(CutPlankEndByPlane(Piece(0), 0, false, 0.0, {r2, r2, 0, -3.5 * r2}, 1, 0, true, nullptr));
        ASSERT_NEAR(Line(0).length, 3.55, 1e-9) << "the nominal end reaches the farthest corner";
        EXPECT_EQ(Cut(PlanRequest(1, 2, r.p1, r.p2)), r.cuts) << r.name;
        EXPECT_EQ(list_->Count(), size_t(1 + r.cuts)) << r.name;
        if (r.cuts == 1) {
            EXPECT_NEAR(Line(1).p0.x, r.p1.x + 0.005, 1e-9) << r.name;
        }
    }
}

TEST_F(CutJoin, ByAScriptPlane)
{
    const struct {
        const char* name;
        PlaneEq plane;
        int32_t cuts;
    } rows[] = {
        {"across at x = 1", {1, 0, 0, -1}, 1},
        {"touching the end only", {1, 0, 0, -4}, 0},
        {"beyond the begin", {1, 0, 0, 0.5}, 0},
    };
    for (const auto& r : rows) {
        Place(4.0);
        WoxCutRequest req = PlanRequest(100, 1, {});
        req.drawingPlane = r.plane;
        req.settings.follow = 1;
        EXPECT_EQ(Cut(req), r.cuts) << r.name;
        ASSERT_EQ(list_->Count(), size_t(1 + r.cuts));
        if (r.cuts == 0) {
            EXPECT_NEAR(Line(0).length, 4.0, 1e-9);
            continue;
        }
        EXPECT_NEAR(Line(0).length, 1.0 - 0.005, 1e-9);
        EXPECT_NEAR(Line(1).p0.x, 1.0 + 0.005, 1e-9);
        // A script's cut leaves its ends without the operation's id, but keeps the pair.
        EXPECT_EQ(Piece(0)->GetOpContainer().Count(), 1u);
    }
}

TEST_F(CutJoin, PlankAlongTheViewIsNotCut)
{
    Place(4.0);
    WoxCutRequest req = PlanRequest(1, 1, {0, 0.3, 0.1});
    // Looking along the plank onto the plane x = 0: both ends fall on one point.
    req.viewDirection = Vector3D(1, 0, 0);
    req.drawingPlane = {1, 0, 0, 0};
    EXPECT_EQ(Cut(req), 0);
    EXPECT_EQ(list_->Count(), 1u);
}

// A plank rising by 30 degrees, cut in plan at x = 1.5: kind 2 cuts by a plane square to the
// drawing plane (its normal level), kind 1 square to the plank's top (its normal along the
// plank, so it holds the plank's height direction).
TEST_F(CutJoin, TiltedPlankCutInPlan)
{
    const double tilt = woxtest::kPi / 6;
    for (const int32_t kind : {1, 2}) {
        Place(4.0, tilt);
        WoxCutRequest req = PlanRequest(kind, 1, {1.5, 0.3, 0});
        req.settings.follow = 1;
        ASSERT_EQ(Cut(req), 1) << kind;
        WoxOpCutRecord rec{};
        ASSERT_NE(dynamic_cast<const CWoxOpCut*>(Piece(0)->GetOpContainer().At(0))->GetData(rec), nullptr);
        // The stored normal along the plank's length, width and height.
        if (kind == 1) {
            EXPECT_NEAR(rec.normal[0], 1.0, 1e-9);
            EXPECT_NEAR(rec.normal[2], 0.0, 1e-9);
        } else {
            EXPECT_NEAR(rec.normal[0], std::cos(tilt), 1e-9);
            EXPECT_NEAR(std::fabs(rec.normal[2]), std::sin(tilt), 1e-9);
        }
        EXPECT_NEAR(rec.normal[1], 0.0, 1e-9);
        // Kind 1: both halves end square half the gap from the point above x = 1.5. Kind 2:
        // the level plane x = 1.5 meets the top edge 0.2 * sin 30 = 0.1 further along, and the
        // end, reaching as far as the cut does, lies there; the copy begins where the bottom
        // meets it.
        const CWoxBottomLine3D a = Line(0), b = Line(1);
        const double end = (a.p0 + a.xDir * a.length).x;
        if (kind == 1) {
            EXPECT_NEAR(end, 1.5 - 0.005 * std::cos(tilt), 1e-9);
            EXPECT_NEAR(b.p0.x, 1.5 + 0.005 * std::cos(tilt), 1e-9);
        } else {
            EXPECT_NEAR(end, 1.6 - 0.005, 1e-9);
            EXPECT_NEAR(b.p0.x, 1.5 + 0.005, 1e-9);
        }
    }
}

}  // namespace

namespace {

class CutJoinProjection : public woxtest::PlankJoinFixture {};

// A master turned 30 degrees in plan, 4 long, drawn in a front elevation (view x along world
// x) at (5, 6), where its axis shows 4 cos 30 long: a click above the drawing's middle cuts
// the master in its middle by the plane square to the view's x, so its normal is world x:
// (cos 30, -sin 30, 0) in the master's axes, the axes it is read back in.
TEST_F(CutJoinProjection, CutsTheMasterAndKeepsTheNormalInItsAxes)
{
    const double c = std::cos(woxtest::kPi / 6), s = std::sin(woxtest::kPi / 6);
    const API_Guid g = woxtest::PlacePlankObject(part_, {1, 2, 0, woxtest::kPi / 6},
                                                 {{"iEndX", {4}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                           .guid;
    auto* master = dynamic_cast<CWoxPlankHandlerPlank*>(env_->Container().FindOrCreatePlank(g, true));
    ASSERT_NE(master, nullptr);
    auto* projection = dynamic_cast<CWoxPlankHandlerPlank*>(master->Duplicate(nullptr, 0));
    ASSERT_TRUE(env_->Container().Add(projection));
    WoxProjRecord view;
    view.type = 10;
    view.value = 7;
    view.a = Vector3D(1, 0, 0);
    view.b = Vector3D(0, 0, 1);
    view.c = view.b.Cross(view.a);
    ASSERT_TRUE(projection->ProjInit(view, master, 0));
    projection->Elem().object.pos = {5, 6};
    projection->MoveBy(0, 0, 0);
    woxtest::InUndoStep([&] { EXPECT_EQ(projection->SaveElem(true, false), 2); });
    projection->GetElemRefs().Add(kRefMaster, master->Guid(), 1);
    master->GetElemRefs().Add(kRefProjection, projection->Guid(), 1);

    CWoxPlankList list;
    list.AddOnce(projection, 1);
    WoxCutRequest req;
    req.settings.kind = 1;
    req.settings.cutType = 1;
    req.settings.gap = 0.01;
    req.settings.follow = 1;
    req.throughProjections = 1;
    req.projectionLine[0] = 5 + 2 * c;
    req.projectionLine[1] = 6.1;
    EXPECT_EQ(woxtest::InUndoStep([&] { return CutAndJoinPlanks(list, req, true); }), 1);
    ASSERT_EQ(list.Count(), 2u);
    CWoxBottomLine3D a, b;
    master->GetBottomLine3D(a, 0);
    list.Entries()[1].piece->GetBottomLine3D(b, 0);
    // The oblique plane x = 1 + 2 cos 30 meets the master's side edges 0.05 tan 30 either side
    // of its middle; the halves reach as far as the cut does, half the gap short of it.
    const double slant = 0.005 / c;
    EXPECT_NEAR(a.length, 2 + 0.05 * std::tan(woxtest::kPi / 6) - slant, 1e-9);
    EXPECT_NEAR(b.p0.x - 1, (2 - 0.05 * std::tan(woxtest::kPi / 6) + slant) * c, 1e-9);
    ASSERT_EQ(master->GetOpContainer().Count(), 1u);
    EXPECT_EQ(projection->GetOpContainer().Count(), 0u);
    WoxOpCutRecord rec{};
    ASSERT_NE(dynamic_cast<const CWoxOpCut*>(master->GetOpContainer().At(0))->GetData(rec), nullptr);
    EXPECT_NEAR(rec.normal[0], c, 1e-9);
    EXPECT_NEAR(rec.normal[1], -s, 1e-9);
    EXPECT_NEAR(rec.normal[2], 0.0, 1e-9);

    // Without the switch to go through projections the projection is passed over.
    CWoxPlankList again;
    again.AddOnce(projection, 1);
    req.throughProjections = 0;
    EXPECT_EQ(woxtest::InUndoStep([&] { return CutAndJoinPlanks(again, req, true); }), 0);
}

}  // namespace
