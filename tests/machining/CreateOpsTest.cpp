// The operations that side cuts, tenons, grooves and laps store, and the saws side cuts
// leave.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PieceTestSupport.h"
#include "machining/CreateOps.h"
#include "machining/JoinTo.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "machining/SideCut.h"
#include "pieces/PlankList.h"
#include "shell/AcadException.h"

namespace {

using woxtest::PieceFixture;
using woxtest::TestPiece;

class CreateOps : public PieceFixture {};

// Component of a unit normal at 45 degrees. A plane {0, kR, kR, -0.15 * kR} is y + z = 0.15 with
// both sides scaled by kR, which keeps the normal at length 1.
const double kR = std::sqrt(0.5);

// The four numbers are the coefficients of a*x + b*y + c*z + d = 0, so {1, 0, 0, -1} is the plane
// x = 1.
void SetPlane(double out[4], double a, double b, double c, double d)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// The record is zeroed first, so both planes start as all zeros, which counts as not picked;
// SideCutWithoutPlaneFails depends on that. The follow field decides whether the cut is also
// stored as an operation or only leaves its saws.
WoxSideCutRecord SideCut(int32_t kind, bool store)
{
    WoxSideCutRecord r{};
    r.kind = kind;
    r.follow = store ? 1 : 0;
    r.targetSurface = 1;
    return r;
}

// Picks the saws out of the piece's machinings by their type number 305 in par[0]. The pointers
// refer to entries of the piece's own list, so collect them after the cut and do not use them once
// the list has changed or the piece is gone.
std::vector<const CWoxMcBase*> Saws(IWoxPlankHandler& piece)
{
    std::vector<const CWoxMcBase*> out;
    CWoxMcList& list = piece.GetMcList();
    for (size_t i = 0; i < list.Size(); ++i)
        if (list.At(i).par[0] == 305)
            out.push_back(&list.At(i));
    return out;
}

// The plank runs along X from 0 to 2, 0.1 wide and 0.2 high. Its top face's saw system runs
// across from y = 0.05 towards -y, and down from z = 0.2.
TEST_F(CreateOps, SideCutsByPlanes)
{
    // The expected corner follows from the top at z = 0.2. There y + z = 0.15 gives y = -0.05 at
    // depth 0, and at the near edge y = 0.05 the plane is down at z = 0.1. The V planes meet at y
    // = 0, z = 0.15, which is depth 0.05 and offset 0. The plane x = 1 yields no saw on this face.
    const struct {
        const char* name;
        double p1[4], p2[4];
        double a, b;  // the saw's corner point: depth and offset from the face's middle
        int saws;
    } rows[] = {
        // y + z = 0.15 leaves the top at its far edge and deepens towards the near one.
        {"one plane", {0, kR, kR, -0.15 * kR}, {0, 0, 0, 0}, 0.0, -0.05, 1},
        {"only the second plane", {0, 0, 0, 0}, {0, kR, kR, -0.15 * kR}, 0.0, -0.05, 1},
        // With -y + z = 0.15 the two meet 0.05 deep under the top's middle.
        {"a V of two planes", {0, kR, kR, -0.15 * kR}, {0, -kR, kR, -0.15 * kR}, 0.05, 0.0, 1},
        {"a plane across the plank", {1, 0, 0, -1}, {0, 0, 0, 0}, 0.0, 0.0, 0},
    };
    for (const auto& r : rows) {
        // Each case runs with and without storing on a fresh piece, so the geometry must come out
        // the same both ways and the ids start from 0 each time.
        for (const bool store : {false, true}) {
            TestPiece piece(PlacePlank(0, 0, 0, 2.0, 0.1, 0.2));
            CWoxPlankList list;
            list.AddOnce(&piece, 1);
            WoxSideCutRecord rec = SideCut(1, store);
            SetPlane(rec.plane1, r.p1[0], r.p1[1], r.p1[2], r.p1[3]);
            SetPlane(rec.plane2, r.p2[0], r.p2[1], r.p2[2], r.p2[3]);
            // The return value counts the saws made, and the list is checked against the same
            // number.
            EXPECT_EQ(CreateSideCuts(list, rec), r.saws) << r.name;
            const auto saws = Saws(piece);
            ASSERT_EQ(saws.size(), size_t(r.saws)) << r.name;
            CWoxOpContainer& ops = piece.GetOpContainer();
            EXPECT_EQ(ops.NextId(), store ? r.saws : 0) << r.name << " a failed cut gives its id back";
            if (r.saws == 0)
                continue;
            EXPECT_EQ(saws[0]->par[1], 1) << r.name;
            EXPECT_NEAR(saws[0]->par[4], r.a, 1e-9) << r.name;
            EXPECT_NEAR(saws[0]->par[5], r.b, 1e-9) << r.name;
            // par[15] ties a saw to the operation it belongs to: id 1 for the first stored
            // operation, 0 when nothing was stored.
            EXPECT_EQ(saws[0]->par[15], store ? 1 : 0) << r.name;
            ASSERT_EQ(ops.Count(), store ? 1u : 0u) << r.name;
            if (store) {
                auto* op = dynamic_cast<CWoxOpSideCut*>(ops.At(0));
                ASSERT_NE(op, nullptr);
                EXPECT_EQ(op->id, 1);
                ASSERT_NE(op->data, nullptr);
                EXPECT_EQ(op->data->kind, 1);
                // A cut by planes has no partner piece, so its operation lists no targets, unlike
                // a cut by an operator.
                EXPECT_TRUE(op->targets.empty());
            }
        }
    }
}

// Both planes are left at zero, which must raise an error and not quietly return 0 saws. The piece
// is checked after the throw, because the failed call must leave neither a saw nor a used id
// behind.
TEST_F(CreateOps, SideCutWithoutPlaneFails)
{
    TestPiece piece(PlacePlank(0, 0, 0, 2.0));
    CWoxPlankList list;
    list.AddOnce(&piece, 1);
    try {
        CreateSideCuts(list, SideCut(1, true));
        ADD_FAILURE() << "no error";
    } catch (const vx::CAcadException& e) {
        // The code has its top bit set and does not fit a signed 32-bit number, so it is compared
        // as unsigned.
        EXPECT_EQ(uint32_t(e.ErrCode()), 0x81060001u);
        EXPECT_NE(std::string(e.what()).find("Please first pick at least one cutting plane"), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(Saws(piece).empty());
    EXPECT_EQ(piece.GetOpContainer().NextId(), 0);
}

// An operator lying on the plank's top from x 0.5 to 1.5, sunk 0.05 into it: its bottom face
// saws the top 0.05 deep over that stretch.
TEST_F(CreateOps, SideCutsByOperator)
{
    // The target ends at x = 2, so an operator starting at 3.0 never reaches it and must leave
    // both pieces without saws and ids.
    const struct {
        const char* name;
        double x;
        int saws;
    } rows[] = {{"overlapping", 0.5, 1}, {"beyond the end", 3.0, 0}};
    for (const auto& r : rows) {
        TestPiece target(PlacePlank(0, 0, 0, 2.0, 0.1, 0.2));
        TestPiece op(PlacePlank(r.x, 0, 0.15, 1.0, 0.3, 0.2));
        CWoxPlankList list;
        // The second argument gives the role: 1 for the plank to be cut, 2 for the operator that
        // cuts it. Only the first gets saws.
        list.AddOnce(&target, 1);
        list.AddOnce(&op, 2);
        EXPECT_EQ(CreateSideCuts(list, SideCut(3, true)), r.saws) << r.name;
        const auto saws = Saws(target);
        ASSERT_EQ(saws.size(), size_t(r.saws)) << r.name;
        EXPECT_TRUE(Saws(op).empty());
        CWoxOpContainer& tops = target.GetOpContainer();
        CWoxOpContainer& oops = op.GetOpContainer();
        EXPECT_EQ(tops.NextId(), r.saws) << r.name;
        EXPECT_EQ(oops.NextId(), r.saws) << r.name;
        if (r.saws == 0)
            continue;
        // par[2] is the start along the plank and par[3] the length, not the end: the stretch from
        // 0.5 to 1.5 reads 0.5 and 1.0. The depth in par[4] is the top at 0.2 less the operator's
        // bottom at 0.15.
        EXPECT_EQ(saws[0]->par[1], 1);
        EXPECT_NEAR(saws[0]->par[2], 0.5, 1e-9);
        EXPECT_NEAR(saws[0]->par[3], 1.0, 1e-9);
        EXPECT_NEAR(saws[0]->par[4], 0.05, 1e-9);
        EXPECT_EQ(saws[0]->par[15], 1);
        ASSERT_EQ(tops.Count(), 1u);
        ASSERT_EQ(oops.Count(), 1u);
        // The target holds the main record and the operator a linked one without it. Each names
        // the other by guid and id, so the pair can be followed from either piece, and the two
        // links have to agree.
        const CWoxOpBase* main = tops.At(0);
        const CWoxOpBase* linked = oops.At(0);
        EXPECT_TRUE(main->HasMainRecord());
        EXPECT_FALSE(linked->HasMainRecord());
        ASSERT_EQ(main->targets.size(), 1u);
        ASSERT_EQ(linked->targets.size(), 1u);
        EXPECT_EQ(main->targets[0].guid, op.Guid());
        EXPECT_EQ(main->targets[0].partnerId, linked->id);
        EXPECT_EQ(linked->targets[0].guid, target.Guid());
        EXPECT_EQ(linked->targets[0].partnerId, main->id);
    }
}

// Two operators share one joint on the target. The first is linked twice with the same record,
// which must hand back the same id and add no second target or operation. With numbering off
// nothing is stored and each id is 0.
TEST_F(CreateOps, LinkTenonOps)
{
    for (const bool numbered : {false, true}) {
        TestPiece target(PlacePlank(0, 0, 0, 2.0));
        TestPiece op1(PlacePlank(2, -1, 0, 2.0));
        TestPiece op2(PlacePlank(2, -1, 0.5, 2.0));
        CWoxJoinToParams params(false);
        params.joint.numbered = numbered ? 1 : 0;
        CWoxJoinToOpRecord r1, r2;
        r1.op = &op1;
        r2.op = &op2;
        // The joint id is taken from the target before linking and is passed to each call, so both
        // operators end up under one main operation.
        const int32_t joint = target.GetOpContainer().NewId();
        const int32_t a = LinkTenonOps(r1, &op1, params, &target, joint, 1);
        const int32_t again = LinkTenonOps(r1, &op1, params, &target, joint, 1);
        const int32_t b = LinkTenonOps(r2, &op2, params, &target, joint, 1);
        if (!numbered) {
            EXPECT_EQ(a, 0);
            EXPECT_EQ(b, 0);
            EXPECT_EQ(target.GetOpContainer().Count(), 0u);
            EXPECT_EQ(op1.GetOpContainer().NextId(), 0);
            continue;
        }
        // Ids are counted per piece. Both operators get 1 because each has its own container, not
        // because they share an operation.
        EXPECT_EQ(a, 1);
        EXPECT_EQ(again, a) << "the operator record keeps its id";
        EXPECT_EQ(b, 1);
        ASSERT_EQ(target.GetOpContainer().Count(), 1u);
        const auto* main = dynamic_cast<const CWoxOpTenon*>(target.GetOpContainer().At(0));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->id, joint);
        ASSERT_NE(main->data, nullptr);
        EXPECT_EQ(main->data->side, 1);
        ASSERT_EQ(main->targets.size(), 2u);
        EXPECT_EQ(main->targets[0].guid, op1.Guid());
        EXPECT_EQ(main->targets[1].guid, op2.Guid());
        for (TestPiece* op : {&op1, &op2}) {
            ASSERT_EQ(op->GetOpContainer().Count(), 1u);
            const CWoxOpBase* linked = op->GetOpContainer().At(0);
            EXPECT_FALSE(linked->HasMainRecord());
            ASSERT_EQ(linked->targets.size(), 1u);
            EXPECT_EQ(linked->targets[0].guid, target.Guid());
            EXPECT_EQ(linked->targets[0].partnerId, joint);
        }
    }
}

// While reapplying, ids come from the map by the operator's guid and nothing new is stored. An
// operator missing from the map gets 0. The same record serves both calls, so the 7 found for the
// first operator must not carry over to the second.
TEST_F(CreateOps, LinkTenonOpsWhileReapplying)
{
    TestPiece target(PlacePlank(0, 0, 0, 2.0));
    TestPiece op(PlacePlank(2, -1, 0, 2.0));
    TestPiece other(PlacePlank(2, -1, 0.5, 2.0));
    CWoxJoinToReapply reapply;
    reapply.opIds[op.Guid()] = 7;
    CWoxJoinToParams params(false);
    params.joint.numbered = 1;
    params.reapply = &reapply;
    CWoxJoinToOpRecord r;
    EXPECT_EQ(LinkTenonOps(r, &op, params, &target, 1, 0), 7);
    EXPECT_EQ(LinkTenonOps(r, &other, params, &target, 1, 0), 0);
    EXPECT_EQ(target.GetOpContainer().Count(), 0u);
    EXPECT_EQ(other.GetOpContainer().Count(), 0u);
}

// One maker piece is linked to three others through the same link object. The first call makes the
// main operation and notes its id in the link; later calls find it there and add a target to it,
// so the maker ends up with one operation and three targets.
TEST_F(CreateOps, LinkGrooveOps)
{
    TestPiece maker(PlacePlank(0, 0, 0, 2.0));
    TestPiece g1(PlacePlank(0, 1, 0, 2.0)), g2(PlacePlank(0, 2, 0, 2.0)), g3(PlacePlank(0, 3, 0, 2.0));
    WoxGroLink link;
    link.record.follow = 1;
    link.record.width = 0.07;
    std::vector<int32_t> ids;
    for (TestPiece* g : {&g1, &g2, &g3})
        ids.push_back(LinkGrooveOps(&link, g, &maker));
    ASSERT_EQ(maker.GetOpContainer().Count(), 1u);
    const auto* main = dynamic_cast<const CWoxOpGro*>(maker.GetOpContainer().At(0));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(link.mainId, main->id);
    ASSERT_NE(main->data, nullptr);
    EXPECT_EQ(main->data->width, 0.07);
    ASSERT_EQ(main->targets.size(), 3u);
    int i = 0;
    // Targets stand in the order of the calls, so the same index serves the pieces, the returned
    // ids and the main operation's targets.
    for (TestPiece* g : {&g1, &g2, &g3}) {
        ASSERT_EQ(g->GetOpContainer().Count(), 1u);
        const CWoxOpBase* linked = g->GetOpContainer().At(0);
        EXPECT_EQ(linked->id, ids[i]);
        EXPECT_EQ(main->targets[i].guid, g->Guid());
        EXPECT_EQ(main->targets[i].partnerId, ids[i]);
        ASSERT_EQ(linked->targets.size(), 1u);
        EXPECT_EQ(linked->targets[0].guid, maker.Guid());
        EXPECT_EQ(linked->targets[0].partnerId, main->id);
        ++i;
    }

    // Handing an id out again, storing off, or no other piece: no new operations.
    TestPiece g4(PlacePlank(0, 4, 0, 2.0));
    // Each setting is put back before the next one is tried, so that every 0 below has a single
    // cause. A reuse id is returned as it is, without an operation on either piece being made for
    // it.
    link.reuseId = 9;
    EXPECT_EQ(LinkGrooveOps(&link, &g4, &maker), 9);
    link.reuseId = 0;
    link.noStore = true;
    EXPECT_EQ(LinkGrooveOps(&link, &g4, &maker), 0);
    link.noStore = false;
    EXPECT_EQ(LinkGrooveOps(&link, &g4, nullptr), 0);
    EXPECT_EQ(LinkGrooveOps(nullptr, &g4, &maker), 0);
    EXPECT_EQ(g4.GetOpContainer().Count(), 0u);
    // A main id that names no groove operation stores nothing.
    link.mainId = 42;
    EXPECT_EQ(LinkGrooveOps(&link, &g4, &maker), 0);
    EXPECT_EQ(g4.GetOpContainer().Count(), 0u);
}

// A lap operation is removed when its groove lies within the new one on the same face, give or
// take 0.01. Against 1.0 to 1.5, the groove from 1.005 to 1.505 sticks out by 0.005 and still
// counts as covered, while the one starting at 0.9 sticks out by 0.1 and stays.
TEST_F(CreateOps, RemoveCoveredLapOps)
{
    TestPiece piece(PlacePlank(0, 0, 0, 3.0));
    CWoxOpContainer& ops = piece.GetOpContainer();
    CWoxMcList& list = piece.GetMcList();
    // Lap operations 1..4 and a groove operation 5, each with one groove on face 1; the new
    // groove spans x 1.0..1.5.
    auto groove = [&](double x1, double x2, int32_t side, int32_t opId) {
        // par[1] and par[3] are the start and end along x, par[8] is the face and par[15] the
        // operation that owns the groove. The list takes over the new machining, so it must not be
        // used after the move.
        McOwned g(McCreate(301));
        g->par[1] = x1;
        g->par[2] = 0.0;
        g->par[3] = x2;
        g->par[4] = 0.0;
        g->par[5] = 0.02;
        g->par[6] = 0.1;
        g->par[8] = side;
        g->par[15] = opId;
        list.Add(std::move(g), 1);
    };
    // A new container numbers from 1, so the operations get ids 1 to 5 in the order they are
    // added. The groove calls below rely on these numbers.
    auto addOp = [&](CWoxOpBase* op) {
        op->id = ops.NewId();
        ops.Append(op);
    };
    for (int i = 0; i < 4; ++i)
        addOp(new CWoxOpLap());
    addOp(new CWoxOpGro());
    groove(1.005, 1.505, 1, 1);  // within 0.01: covered
    groove(0.9, 1.3, 1, 2);      // reaches out before it
    groove(1.1, 1.2, 2, 3);      // another face
    groove(1.1, 1.2, 1, 5);      // not a lap
    groove(1.1, 1.4, 1, 4);      // covered, but kept by id
    // The new groove is only compared against and is not put in the list. It carries id 4, the
    // same id that is passed as the one to keep; otherwise operation 4, covered from 1.1 to 1.4,
    // would go too.
    McOwned fresh(McCreate(301));
    fresh->par[1] = 1.0;
    fresh->par[3] = 1.5;
    fresh->par[5] = 0.02;
    fresh->par[6] = 0.1;
    fresh->par[8] = 1;
    fresh->par[15] = 4;
    RemoveCoveredLapOps(&piece, 4, *fresh);
    std::vector<int32_t> left;
    for (size_t i = 0; i < ops.Count(); ++i)
        left.push_back(ops.At(i)->id);
    // Only operation 1 meets all the conditions; each of the others fails exactly one of them, so
    // a dropped check shows up as a missing id.
    EXPECT_EQ(left, (std::vector<int32_t>{2, 3, 4, 5}));
    for (size_t i = 0; i < list.Size(); ++i)
        EXPECT_NE(list.At(i).par[15], 1) << "the covered lap's groove goes with it";
}

}  // namespace
