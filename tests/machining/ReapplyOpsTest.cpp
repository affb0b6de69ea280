// Stored joint operations made again after the user's edits, played through the simulated
// host's edit functions (drag, rotate, copy with an offset, undo) with the add-on listening,
// so that its follow-ups run inside the user's undo step, as they do in the host.
//
// Oracle: a plank 4 long, 0.1 wide and 0.2 high along +x from the origin, cut in plan at
// x = 2 with the gap 0.01: the first half (holding the main operation) ends at 1.995 and the
// second (holding the linked one) begins at 2.005. A scarf (kind 3, A = 0.4) overlaps them
// by A around x = 2.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "GSGuid.h"
#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "PieceTestSupport.h"
#include "OpTestSupport.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "machining/CreateOps.h"
#include "machining/CutJoin.h"
#include "machining/GrooveJoint.h"
#include "machining/JoinTo.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "machining/RemapOps.h"
#include "machining/SideCut.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/host/AcadElemNotify.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

using hostapp::HostEdits;
using woxtest::InUndoStep;
using woxtest::kPi;

constexpr double kGap = 0.01;

// What a piece holds after a command, read in an environment of its own.
struct PieceState {
    CWoxBottomLine3D line;
    std::vector<std::vector<double>> mcs;  // code and par1..par15 of each machining
    struct Op {
        int32_t type, id;
        bool main;
        std::vector<std::pair<API_Guid, int32_t>> targets;
    };
    std::vector<Op> ops;

    size_t McsOf(int32_t opId) const
    {
        size_t n = 0;
        for (const auto& m : mcs)
            n += int32_t(m[15]) == opId ? 1 : 0;
        return n;
    }
    size_t McsWithCode(int32_t code) const
    {
        size_t n = 0;
        for (const auto& m : mcs)
            n += int32_t(m[0]) == code ? 1 : 0;
        return n;
    }
};

class ReapplyOps : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        ASSERT_GT(part_, 0);
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal();
        ASSERT_NE(notify, nullptr);
        ASSERT_EQ(notify->Install(), NoError);
        notify->AddListener(&WoxSettings(), 1);
        WoxSettings().UpdateLibraryKinds();
    }
    void TearDown() override
    {
        vx::CAcadElemNotify::GetGlobal()->RemoveListener(&WoxSettings());
        HostFixture::TearDown();
    }

    // A plank the user placed along the plan angle, observed as the add-on's planks are.
    API_Guid Plank(double length, double x = 0, double y = 0, double angle = 0)
    {
        const API_Guid g = woxtest::PlacePlankObject(part_, {x, y, 0, angle},
                                                     {{"iEndX", {length}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                               .guid;
        HostEdits::Get().AttachObserver(g);
        return g;
    }

    static WoxCutRequest Cut(int32_t kind, Vector3D p1, Vector3D p2 = {})
    {
        WoxCutRequest r;
        r.settings.kind = kind;
        r.settings.cutType = p2.Length() > 0 ? 2 : 1;
        r.settings.gap = kGap;
        r.settings.follow = 1;
        r.settings.a = 0.4;
        r.settings.b = 0.05;
        r.settings.side = 1;
        r.viewDirection = Vector3D(0, 0, -1);
        r.drawingPlane = {0, 0, 1, 0};
        r.pickPoint1 = p1;
        r.pickPoint2 = p2;
        return r;
    }

    // The plank split by the cut as the cut-and-join command does it, its commit included;
    // the two halves (the first holds the main operation). before gets the halves as the
    // cut left them, before the commit made the joint again.
    std::pair<API_Guid, API_Guid> Split(const API_Guid& g, const WoxCutRequest& req, PieceState* before = nullptr)
    {
        API_Guid copy = APINULLGuid;
        InUndoStep([&] {
            CWoxOpEnv env;
            CWoxPlankList list;
            API_Element rec = woxtest::PieceFixture::Fetch(g);
            ASSERT_NE(list.AddByGuid(rec, 0x76000 | 1), nullptr);
            ASSERT_EQ(CutAndJoinPlanks(list, req, true), 1);
            copy = list.Entries().at(1).piece->Guid();
            if (before != nullptr) {
                before[0] = Read(list.Entries().at(0).piece);
                before[1] = Read(list.Entries().at(1).piece);
            }
            EXPECT_TRUE(env.Close());
        });
        HostEdits::Get().AttachObserver(copy);
        return {g, copy};
    }

    static PieceState Read(IWoxPlankHandler* piece)
    {
        PieceState s;
        piece->GetBottomLine3D(s.line, 0);
        CWoxMcList& list = piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i)
            s.mcs.emplace_back(list.At(i).par, list.At(i).par + 16);
        CWoxOpContainer& ops = piece->GetOpContainer();
        for (size_t i = 0; i < ops.Count(); ++i) {
            const CWoxOpBase& op = *ops.At(i);
            PieceState::Op o{op.type, op.id, op.HasMainRecord(), {}};
            for (const CWoxOpTarget& t : op.targets)
                o.targets.emplace_back(t.guid, t.partnerId);
            s.ops.push_back(o);
        }
        return s;
    }
    static PieceState State(const API_Guid& g)
    {
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        EXPECT_NE(piece, nullptr);
        return piece != nullptr ? Read(piece) : PieceState{};
    }
    // Runs the body in a command of the add-on on the piece: one undo step, committed.
    static void Command(const API_Guid& g, const std::function<void(IWoxPlankHandler*)>& body)
    {
        InUndoStep([&] {
            CWoxOpEnv env;
            IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
            ASSERT_NE(piece, nullptr);
            body(piece);
            EXPECT_TRUE(env.Close());
        });
    }

    static API_ActTranPars Drag(double dx, double dy)
    {
        API_ActTranPars t{};
        t.typeID = APIEdit_Drag;
        t.theDisp = {dx, dy, 0};
        return t;
    }
    static API_ActTranPars Rotate(double x, double y, double angle)
    {
        API_ActTranPars t{};
        t.typeID = APIEdit_Rotate;
        t.theOrigo = {x, y};
        t.theAngle = angle;
        return t;
    }
    static bool Alive(const API_Guid& g) { return hostapp::Application::Get().FindElement(g) != nullptr; }

    int32_t part_ = 0;
};

double EndX(const PieceState& s) { return s.line.p1.x; }
double BeginX(const PieceState& s) { return s.line.p0.x; }

void ExpectSameLine(const CWoxBottomLine3D& a, const CWoxBottomLine3D& b, const char* name)
{
    EXPECT_LT((a.p0 - b.p0).Length(), 1e-9) << name;
    EXPECT_LT((a.p1 - b.p1).Length(), 1e-9) << name;
}

// The commit of the command that made a cut pair makes the joint again at once: the halves
// stay as the cut left them, plain cuts and a script's plane cut with half the gap on each
// side and no joint ends, a scarf with its overlap and its joint ends.
TEST_F(ReapplyOps, TheCommitThatMadeACutKeepsIt)
{
    const double r = std::sqrt(0.5);
    WoxCutRequest byPlane = Cut(100, {});
    byPlane.drawingPlane = {r, 0, r, -2.0 * r};  // through (2, 0, 0), tilted 45 degrees
    WoxCutRequest tilted = byPlane;
    tilted.drawingPlane = {std::cos(0.3), std::sin(0.3), 0, -2.0 * std::cos(0.3)};
    const struct {
        const char* name;
        WoxCutRequest req;
        size_t jointEnds;  // 113 and 213 together
    } rows[] = {
        {"click, square", Cut(1, {2, 0.3, 0}), 0},
        {"drawn line at 30 degrees in plan", Cut(1, {2 - 0.3, -0.5, 0}, {2 + 0.3, 0.5, 0}), 0},
        {"perpendicular to the drawing plane", Cut(2, {2, 0.3, 0}), 0},
        {"a script's plane, tilted across the height", byPlane, 0},
        {"a script's plane, turned in plan", tilted, 0},
        {"scarf", Cut(3, {2, 0, 0}), 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PieceState cut[2];
        const auto [a, b] = Split(Plank(4), row.req, cut);
        const PieceState sa = State(a), sb = State(b);
        ExpectSameLine(sa.line, cut[0].line, "the first half");
        ExpectSameLine(sb.line, cut[1].line, "the second half");
        EXPECT_EQ(sa.McsWithCode(113) + sa.McsWithCode(213) + sb.McsWithCode(113) + sb.McsWithCode(213),
                  row.jointEnds);
        ASSERT_EQ(sa.ops.size(), 1u);
        ASSERT_EQ(sb.ops.size(), 1u);
        EXPECT_TRUE(sa.ops[0].main && !sb.ops[0].main);
        EXPECT_TRUE(sa.ops[0].targets.at(0).first == b && sb.ops[0].targets.at(0).first == a);
    }
    // Hand values of the square cut.
    const auto [a, b] = Split(Plank(4), Cut(1, {2, 0.3, 0}));
    EXPECT_NEAR(EndX(State(a)), 2 - kGap / 2, 1e-9);
    EXPECT_NEAR(BeginX(State(b)), 2 + kGap / 2, 1e-9);
    const auto [c, d] = Split(Plank(4, 0, 2), Cut(3, {2, 2, 0}));
    EXPECT_NEAR(EndX(State(c)), 2.2, 1e-9) << "a scarf overlaps by A";
    EXPECT_NEAR(BeginX(State(d)), 1.8, 1e-9);
}

// The user drags either half along its axis: the other half's end follows, half the gap away,
// inside the user's undo step; one undo puts both back.
TEST_F(ReapplyOps, DraggedHalfTakesTheOtherAlong)
{
    // A script's plane cut x = 2 is made again as the plain cuts are: half the gap on each
    // side, no joint ends.
    WoxCutRequest byPlane = Cut(100, {});
    byPlane.drawingPlane = {1, 0, 0, -2};
    const struct {
        const char* name;
        WoxCutRequest req;
        bool dragMain;
        double dx;
        double endA, beginB;
    } rows[] = {
        {"the main half forwards", Cut(1, {2, 0.3, 0}), true, 0.2, 2.195, 2.205},
        {"the main half back", Cut(1, {2, 0.3, 0}), true, -0.3, 1.695, 1.705},
        {"the linked half forwards", Cut(1, {2, 0.3, 0}), false, 0.2, 2.195, 2.205},
        {"the linked half back", Cut(1, {2, 0.3, 0}), false, -0.3, 1.695, 1.705},
        {"a script's plane cut, the main half", byPlane, true, 0.2, 2.195, 2.205},
        {"a script's plane cut, the linked half", byPlane, false, -0.3, 1.695, 1.705},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto [a, b] = Split(Plank(4), r.req);
        const PieceState a0 = State(a), b0 = State(b);
        const size_t depth = HostEdits::Get().UndoDepth();
        HostEdits::Get().Transform({r.dragMain ? a : b}, Drag(r.dx, 0));
        EXPECT_EQ(HostEdits::Get().UndoDepth(), depth + 1) << "the follow-up is part of the user's step";
        const PieceState a1 = State(a), b1 = State(b);
        EXPECT_NEAR(EndX(a1), r.endA, 1e-9);
        EXPECT_NEAR(BeginX(b1), r.beginB, 1e-9);
        // The far ends are where the user left them.
        EXPECT_NEAR(BeginX(a1), r.dragMain ? r.dx : 0.0, 1e-9);
        EXPECT_NEAR(EndX(b1), r.dragMain ? 4.0 : 4.0 + r.dx, 1e-9);
        EXPECT_EQ(a1.ops.size(), 1u);
        EXPECT_EQ(b1.ops.size(), 1u);
        EXPECT_EQ(a1.McsWithCode(213) + b1.McsWithCode(113), 0u) << "no joint ends";
        ASSERT_TRUE(HostEdits::Get().Undo());
        ExpectSameLine(State(a).line, a0.line, "undo: the first half");
        ExpectSameLine(State(b).line, b0.line, "undo: the second half");
    }
}

// Turned apart, the halves are no longer one plank cut in two: the pair goes, both halves
// keep the machinings the joint made (the angled endings of a cut at an angle).
TEST_F(ReapplyOps, HalfTurnedByTwoDegreesDropsThePair)
{
    for (const bool turnMain : {true, false}) {
        SCOPED_TRACE(turnMain ? "the main half turned" : "the linked half turned");
        const auto [a, b] = Split(Plank(4), Cut(1, {2 - 0.3, -0.5, 0}, {2 + 0.3, 0.5, 0}));
        const PieceState a0 = State(a), b0 = State(b);
        const int32_t ida = a0.ops.at(0).id, idb = b0.ops.at(0).id;
        ASSERT_GT(a0.McsOf(ida), 0u);
        ASSERT_GT(b0.McsOf(idb), 0u);
        const CWoxBottomLine3D& turned = turnMain ? a0.line : b0.line;
        HostEdits::Get().Transform({turnMain ? a : b}, Rotate(turned.p0.x, turned.p0.y, 2 * kPi / 180));
        const PieceState a1 = State(a), b1 = State(b);
        EXPECT_TRUE(a1.ops.empty());
        EXPECT_TRUE(b1.ops.empty());
        EXPECT_EQ(a1.McsOf(ida), a0.McsOf(ida));
        EXPECT_EQ(b1.McsOf(idb), b0.McsOf(idb));
        // The half that was not turned is left as it was.
        ExpectSameLine(turnMain ? b1.line : a1.line, turnMain ? b0.line : a0.line, "the other half");
    }
}

// Copies the user makes with an offset: the linked half copied alone drops the operation and
// keeps the machinings; both halves copied at once point to each other's copies and their
// joint follows them; the halves themselves keep their pair.
TEST_F(ReapplyOps, CopiedHalves)
{
    const auto [a, b] = Split(Plank(4), Cut(1, {2 - 0.3, -0.5, 0}, {2 + 0.3, 0.5, 0}));
    const PieceState a0 = State(a), b0 = State(b);
    const int32_t ida = a0.ops.at(0).id, idb = b0.ops.at(0).id;

    API_ActTranPars aside{};
    aside.typeID = APIEdit_Drag;
    aside.theDisp = {0, 1, 0};
    const std::vector<API_Guid> alone = HostEdits::Get().Copy({b}, aside);
    ASSERT_EQ(alone.size(), 1u);
    const PieceState c = State(alone[0]);
    EXPECT_TRUE(c.ops.empty());
    EXPECT_EQ(c.McsOf(idb), b0.McsOf(idb));
    EXPECT_NEAR(c.line.p0.y, 1.0, 1e-9);

    aside.theDisp = {0, 2, 0};
    const std::vector<API_Guid> both = HostEdits::Get().Copy({a, b}, aside);
    ASSERT_EQ(both.size(), 2u);
    const PieceState ca = State(both[0]), cb = State(both[1]);
    ASSERT_EQ(ca.ops.size(), 1u);
    ASSERT_EQ(cb.ops.size(), 1u);
    EXPECT_TRUE(ca.ops[0].main && !cb.ops[0].main);
    ASSERT_EQ(ca.ops[0].targets.size(), 1u);
    EXPECT_TRUE(ca.ops[0].targets[0] == std::make_pair(both[1], idb));
    EXPECT_TRUE(cb.ops[0].targets.at(0) == std::make_pair(both[0], ida));
    EXPECT_EQ(ca.McsOf(ida), a0.McsOf(ida));
    EXPECT_EQ(cb.McsOf(idb), b0.McsOf(idb));
    // The sources keep their own pair.
    EXPECT_TRUE(State(a).ops.at(0).targets.at(0) == std::make_pair(b, idb));
    EXPECT_TRUE(State(b).ops.at(0).targets.at(0) == std::make_pair(a, ida));
    // The copies' joint follows them.
    HostEdits::Get().Transform({both[0]}, Drag(0.2, 0));
    EXPECT_NEAR(BeginX(State(both[1])) - BeginX(cb), 0.2, 1e-9);
    EXPECT_NEAR(BeginX(State(b)) - BeginX(b0), 0.0, 1e-12) << "the source's half stays";
}

// A half marked for deletion lets go of its joint: when the joint follows changes its
// partner's machinings go with it, otherwise they stay.
TEST_F(ReapplyOps, HalfMarkedForDeletion)
{
    for (const bool follows : {true, false}) {
        SCOPED_TRACE(follows ? "following" : "not following");
        const auto [a, b] = Split(Plank(4), Cut(1, {2 - 0.3, -0.5, 0}, {2 + 0.3, 0.5, 0}));
        const PieceState b0 = State(b);
        const int32_t idb = b0.ops.at(0).id;
        Command(a, [&](IWoxPlankHandler* piece) {
            if (!follows)
                piece->GetOpContainer().At(0)->ClearFollow();
            piece->MarkForDelete(false);
        });
        EXPECT_FALSE(Alive(a));
        const PieceState b1 = State(b);
        EXPECT_TRUE(b1.ops.empty());
        EXPECT_EQ(b1.McsOf(idb), follows ? 0u : b0.McsOf(idb));
    }
}

// An edit record's marked fields replace the stored settings before the joint is made again;
// unmarked ones do not. The linked half's operation applies its main one the same way. An
// edit record of another class fails with std::bad_cast and leaves the pair as it was.
TEST_F(ReapplyOps, ApplyEditWithMarkedFields)
{
    for (const bool fromMain : {true, false}) {
        SCOPED_TRACE(fromMain ? "from the main half" : "from the linked half");
        const auto [a, b] = Split(Plank(4), Cut(1, {2, 0.3, 0}));
        Command(fromMain ? a : b, [&](IWoxPlankHandler* piece) {
            CWoxOpCut::CEditData edit;
            edit.values.gap = 0.05;
            edit.marks.gap = 1.0;
            edit.values.kind = 3;  // not marked
            edit.values.a = 0.7;
            edit.values.follow = 0;
            edit.marks.follow = 1;
            CWoxOpApplyContext context;
            context.owner = piece;
            context.edit = &edit;
            EXPECT_EQ(piece->GetOpContainer().At(0)->ApplyEdit(context), 0);
        });
        const PieceState sa = State(a), sb = State(b);
        EXPECT_NEAR(EndX(sa), 2 - 0.025, 1e-9);
        EXPECT_NEAR(BeginX(sb), 2 + 0.025, 1e-9);
        EXPECT_EQ(sa.McsWithCode(213) + sb.McsWithCode(113), 0u) << "the kind stays";
        // The follow flag was marked off: the next drag leaves the other half alone.
        HostEdits::Get().Transform({a}, Drag(0.1, 0));
        EXPECT_NEAR(BeginX(State(b)), 2 + 0.025, 1e-9);
    }
    const auto [a, b] = Split(Plank(4), Cut(1, {2, 0.3, 0}));
    EXPECT_THROW(Command(a,
                         [](IWoxPlankHandler* piece) {
                             CWoxOpLap::CEditData lap;
                             CWoxOpApplyContext context;
                             context.owner = piece;
                             context.edit = &lap;
                             piece->GetOpContainer().At(0)->ApplyEdit(context);
                         }),
                 std::bad_cast);
    EXPECT_NEAR(EndX(State(a)), 2 - kGap / 2, 1e-9);
    EXPECT_EQ(State(b).ops.size(), 1u);
}

// Bytes appended to a piece's stored operations: a linked cut whose main operation is on an
// element that does not exist (it goes when applied), or a following main cut naming an
// operation its partner does not hold.
void AppendOp(const API_Guid& g, int32_t id, bool main, const API_Guid& partner, int32_t partnerId)
{
    std::string bytes = woxtest::StoredOpBlock(g);
    if (bytes.empty())
        bytes.assign(16, '\0');
    DataBlockStore store;
    API_Element e = woxtest::PieceFixture::Fetch(g);
    store.LoadFromElem(&e.header, true, nullptr);
    int32_t count = 0;
    std::memcpy(&count, &bytes[8], 4);
    ++count;
    std::memcpy(&bytes[8], &count, 4);
    const int32_t size = main ? 112 : 8;
    const int32_t head[6] = {CWoxOpBase::kTypeCut, id, 1, size, 0, 0};
    bytes.append(reinterpret_cast<const char*>(head), sizeof head);
    std::string record(size_t(size), '\0');
    if (main) {
        WoxOpCutRecord rec{};
        rec.side = 1;
        rec.settings.kind = 1;
        rec.settings.follow = 1;
        rec.normal[0] = 1;
        std::memcpy(&record[0], &rec, sizeof rec);
    }
    bytes += record;
    const CWoxOpTarget target{partner, partnerId, 0};
    bytes.append(reinterpret_cast<const char*>(&target), sizeof target);
    store.SetBlock(kOpContainerTag, int32_t(bytes.size()), 0, bytes.data());
    InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&e.header, false), NoError); });
}

// Pieces that join the environment while the operations are applied: one the applies change
// has its own operations applied too (its lost link goes); one only looked at does not.
TEST_F(ReapplyOps, PiecesJoiningDuringTheRun)
{
    const auto [a, b] = Split(Plank(4), Cut(1, {2, 0.3, 0}));
    const API_Guid e = Plank(2, 0, 3);
    Command(e, [](IWoxPlankHandler*) {});  // the add-on has written it once: as it writes its planks
    AppendOp(b, 50, false, GS::NewGuid(), 7);
    AppendOp(e, 1, false, GS::NewGuid(), 7);
    AppendOp(a, 60, true, e, 99);
    ASSERT_EQ(State(b).ops.size(), 2u);
    HostEdits::Get().Transform({a}, Drag(0.2, 0));
    const PieceState sa = State(a), sb = State(b), se = State(e);
    EXPECT_NEAR(BeginX(sb), 2.205, 1e-9);
    ASSERT_EQ(sa.ops.size(), 1u) << "the main cut without its partner goes";
    ASSERT_EQ(sb.ops.size(), 1u) << "the changed half's lost link goes";
    EXPECT_EQ(sb.ops[0].id, sa.ops[0].targets.at(0).second);
    EXPECT_EQ(se.ops.size(), 1u) << "a piece only looked at keeps its operations";
}

// A side cut by a plane that follows changes saws the plank again where it now stands; one
// whose saw the user edited by hand (it follows no more) keeps its saw. The plank (0.1 wide,
// 0.2 high) is cut by y + z = 0.15, which leaves its top at the far edge; the saw's corner
// lies on that edge (0.05 off the middle), as deep as the plane there: 0, and once the plank
// is dragged 0.02 towards -y, 0.02 above it.
TEST_F(ReapplyOps, SideCutFollowsItsPlank)
{
    const double r = std::sqrt(0.5);
    for (const bool follows : {true, false}) {
        SCOPED_TRACE(follows ? "following" : "not following");
        const API_Guid g = Plank(2);
        Command(g, [&](IWoxPlankHandler* piece) {
            CWoxPlankList list;
            list.AddOnce(piece, 1);
            WoxSideCutRecord rec{};
            rec.kind = 1;
            rec.follow = 1;
            rec.targetSurface = 1;
            rec.plane1[0] = 0;
            rec.plane1[1] = r;
            rec.plane1[2] = r;
            rec.plane1[3] = -0.15 * r;
            EXPECT_EQ(CreateSideCuts(list, rec), 1);
        });
        if (!follows)
            Command(g, [](IWoxPlankHandler* piece) {
                CWoxMcList& list = piece->GetMcList();
                for (size_t i = 0; i < list.Size(); ++i)
                    piece->GetOpContainer().FreezeOpOf(list.At(i));
            });
        const PieceState s0 = State(g);
        ASSERT_EQ(s0.McsWithCode(305), 1u);
        HostEdits::Get().Transform({g}, Drag(0, -0.02));
        const PieceState s1 = State(g);
        ASSERT_EQ(s1.McsWithCode(305), 1u);
        for (const auto& m : s1.mcs) {
            if (m[0] == 305) {
                EXPECT_NEAR(m[4], follows ? -0.02 : 0.0, 1e-9);
                EXPECT_NEAR(m[5], -0.05, 1e-9);
            }
        }
        EXPECT_EQ(s1.ops.size(), 1u);
    }
}

}  // namespace

namespace {

// Joints stored the way the joint tools store them, none following changes (making them
// again belongs to the joints themselves): a tenon of stud S into plate P, a groove that
// operator O made in G, a lap of male M on female F. Each linked side carries a machining of
// its operation.
class CopiedJoints : public ReapplyOps {
protected:
    void SetUp() override
    {
        ReapplyOps::SetUp();
        stud = Plank(1, 1, 0, kPi / 2);  // from (1, 0) along +y
        plate = Plank(3, 0, 1.05);
        op = Plank(2, 0, 4);
        grooved = Plank(2, 0, 4.5);
        male = Plank(2, 0, 7);
        female = Plank(2, 0, 7.5);
        InUndoStep([&] {
            CWoxOpEnv env;
            auto piece = [](const API_Guid& g) { return WoxSettings().FindPlankHandler(g, false); };
            Link(piece(stud), piece(plate), CWoxOpBase::kTypeTenon);
            Link(piece(op), piece(grooved), CWoxOpBase::kTypeGro);
            Link(piece(male), piece(female), CWoxOpBase::kTypeLap);
            EXPECT_TRUE(env.Close());
        });
    }

    // The main operation on a, the linked one on b, with a drill of each id on both.
    static void Link(IWoxPlankHandler* a, IWoxPlankHandler* b, int32_t type)
    {
        std::unique_ptr<CWoxOpBase> mainOp(CWoxOpBase::CreateInstance(type));
        std::unique_ptr<CWoxOpBase> linked(CWoxOpBase::CreateInstance(type));
        mainOp->id = a->GetOpContainer().NewId();
        linked->id = b->GetOpContainer().NewId();
        if (type == CWoxOpBase::kTypeTenon)
            static_cast<CWoxOpTenon&>(*mainOp).SetData(0, CWoxJointSettings());
        if (type == CWoxOpBase::kTypeGro)
            static_cast<CWoxOpGro&>(*mainOp).SetData(woxtest::Zeroed<WoxGroToolValues>());
        if (type == CWoxOpBase::kTypeLap)
            static_cast<CWoxOpLap&>(*mainOp).SetData(0, woxtest::Zeroed<WoxLapSettings>());
        mainOp->AddTarget(b->Guid(), linked->id);
        linked->MakeLinked(a->Guid(), mainOp->id);
        AddDrill(a, mainOp->id);
        AddDrill(b, linked->id);
        a->GetOpContainer().Append(mainOp.release());
        b->GetOpContainer().Append(linked.release());
    }
    // Every operation of the pieces has an id of its own in its piece, and each of its
    // targets names an operation of the same type that names it back.
    static void ExpectLinksMutual(const std::vector<API_Guid>& pieces)
    {
        for (const API_Guid& g : pieces) {
            const PieceState s = State(g);
            for (size_t i = 0; i < s.ops.size(); ++i) {
                const PieceState::Op& op = s.ops[i];
                for (size_t j = 0; j < i; ++j)
                    EXPECT_NE(s.ops[j].id, op.id) << "an id held twice";
                for (const auto& [partner, partnerId] : op.targets) {
                    const PieceState p = State(partner);
                    bool back = false;
                    for (const PieceState::Op& other : p.ops)
                        if (other.id == partnerId && other.type == op.type)
                            for (const auto& t : other.targets)
                                back = back || t == std::make_pair(g, op.id);
                    EXPECT_TRUE(back) << "operation " << op.id << " names " << partnerId
                                      << ", which does not name it back";
                }
            }
        }
    }
    static void AddDrill(IWoxPlankHandler* piece, int32_t id)
    {
        McOwned drill(McCreate(302));
        const double row[] = {302, 0.5, 0.05, 0.02, 0.03, 1};
        std::copy(std::begin(row), std::end(row), drill->par);
        drill->par[15] = id;
        piece->GetMcList().AddMerged(std::move(drill), 1);
    }
    static std::vector<API_Guid> UserCopies(const std::vector<API_Guid>& guids, double dx, double dy)
    {
        API_ActTranPars t{};
        if (dx != 0 || dy != 0) {
            t.typeID = APIEdit_Drag;
            t.theDisp = {dx, dy, 0};
        }
        return HostEdits::Get().Copy(guids, t);
    }

    // The grooves of o (the piece that made the groove) and g (the grooved piece) through
    // three copies: o alone, g alone, then both together.
    static void ExpectGrooveFollowsCopies(const API_Guid& op, const API_Guid& grooved,
                                          std::vector<API_Guid>* made = nullptr)
    {
        const int32_t mainId = State(op).ops.at(0).id, linkedId = State(grooved).ops.at(0).id;
        const std::vector<API_Guid> opCopy = UserCopies({op}, 0, -1);
        PieceState c = State(opCopy.at(0)), g = State(grooved);
        ASSERT_EQ(c.ops.size(), 1u);
        ASSERT_EQ(g.ops.size(), 2u);
        EXPECT_TRUE(c.ops[0].targets.at(0) == std::make_pair(grooved, g.ops[1].id));
        EXPECT_TRUE(g.ops[1].targets.at(0) == std::make_pair(opCopy[0], mainId));

        // G now holds two links, to O and to O's copy: its copy joins both grooves.
        const std::vector<API_Guid> groovedCopy = UserCopies({grooved}, 0, 1);
        const PieceState gc = State(groovedCopy.at(0)), o = State(op);
        ASSERT_EQ(gc.ops.size(), 2u) << "the copy keeps both links";
        EXPECT_EQ(gc.McsOf(linkedId), 1u);
        ASSERT_EQ(o.ops.at(0).targets.size(), 2u);
        EXPECT_TRUE(o.ops[0].targets[1] == std::make_pair(groovedCopy[0], linkedId));
        EXPECT_EQ(State(opCopy[0]).ops.at(0).targets.size(), 2u);

        // Copied together, O's copy grooves G's copy (and O's other grooved piece, G's first
        // copy, which was not copied); G's copy lets go of its link to O, which was copied.
        const std::vector<API_Guid> both = UserCopies({op, grooved}, 4, 0);
        ASSERT_EQ(both.size(), 2u);
        if (made != nullptr)
            *made = {op, grooved, opCopy[0], groovedCopy[0], both[0], both[1]};
        const PieceState bo = State(both[0]), bg = State(both[1]);
        ASSERT_EQ(bo.ops.size(), 1u);
        int32_t toCopy = 0;
        for (const auto& t : bo.ops[0].targets)
            if (t.first == both[1])
                toCopy = t.second;
        ASSERT_NE(toCopy, 0);
        bool back = false;
        for (const auto& o : bg.ops) {
            EXPECT_FALSE(o.targets.at(0).first == op) << "no link to the source of a copied groove";
            back = back || (o.id == toCopy && o.targets.at(0) == std::make_pair(both[0], mainId));
        }
        EXPECT_TRUE(back);
    }

    API_Guid stud, plate, op, grooved, male, female;
};

// A stud copied sideways along its plate meets the plate elsewhere: the plate gets a second
// linked tenon for the copy. Copied in place or along its own axis, the copy drops the tenon
// and its machinings.
TEST_F(CopiedJoints, TenonOfACopiedStud)
{
    const struct {
        const char* name;
        double dx, dy;
        bool linked;
    } rows[] = {
        {"sideways along the plate", 0.6, 0, true},
        {"in place", 0, 0, false},
        {"along its own axis", 0, -0.3, false},
    };
    const int32_t tenonId = State(stud).ops.at(0).id;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const size_t links = State(plate).ops.size();
        const std::vector<API_Guid> copy = UserCopies({stud}, r.dx, r.dy);
        ASSERT_EQ(copy.size(), 1u);
        const PieceState sc = State(copy[0]), sp = State(plate);
        ASSERT_EQ(sc.ops.size(), r.linked ? 1u : 0u);
        EXPECT_EQ(sc.McsOf(tenonId), r.linked ? 1u : 0u);
        EXPECT_EQ(sp.ops.size(), links + (r.linked ? 1 : 0));
        if (!r.linked)
            continue;
        const auto& t = sc.ops[0].targets.at(0);
        EXPECT_TRUE(t.first == plate);
        const PieceState::Op& added = sp.ops.back();
        EXPECT_EQ(added.id, t.second);
        EXPECT_FALSE(added.main);
        EXPECT_TRUE(added.targets.at(0) == std::make_pair(copy[0], tenonId));
    }
    // The original stud keeps its tenon into the plate.
    EXPECT_TRUE(State(stud).ops.at(0).targets.at(0).first == plate);
}

// A groove's piece copied makes its own groove link in the grooved piece; a grooved piece
// copied alone joins the groove of the piece that made it; copied together, the copy of the
// piece that made the groove links the grooved copy.
TEST_F(CopiedJoints, GrooveOfCopiedPieces) { ExpectGrooveFollowsCopies(op, grooved); }

// The same copies whatever GUIDs the host hands out: the copies of one command are re-pointed
// in the order of their GUIDs, and the copy of the piece that made the groove may come before
// or after the grooved copy it links. Each row advances the host's GUIDs by its offset and
// grooves a pair of its own.
TEST_F(CopiedJoints, GrooveOfCopiedPiecesWhateverTheGuidOrder)
{
    for (const int offset : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        SCOPED_TRACE("GUIDs advanced by " + std::to_string(offset));
        for (int i = 0; i < offset; ++i)
            GS::NewGuid();
        const double x = 10.0 * offset;
        const API_Guid o = Plank(2, x, 4), g = Plank(2, x, 4.5);
        InUndoStep([&] {
            CWoxOpEnv env;
            Link(WoxSettings().FindPlankHandler(o, false), WoxSettings().FindPlankHandler(g, false),
                 CWoxOpBase::kTypeGro);
            EXPECT_TRUE(env.Close());
        });
        std::vector<API_Guid> pieces;
        ExpectGrooveFollowsCopies(o, g, &pieces);
        ExpectLinksMutual(pieces);
    }
}

// A lap copied with its partner points to the partner's copy; the male copied alone drops
// the lap and keeps its machinings.
TEST_F(CopiedJoints, LapOfCopiedPlanks)
{
    const int32_t maleId = State(male).ops.at(0).id, femaleId = State(female).ops.at(0).id;
    const std::vector<API_Guid> alone = UserCopies({male}, 0, 2);
    const PieceState a = State(alone.at(0));
    EXPECT_TRUE(a.ops.empty());
    EXPECT_EQ(a.McsOf(maleId), 1u);
    const std::vector<API_Guid> both = UserCopies({male, female}, 0, 3);
    const PieceState m = State(both.at(0)), f = State(both.at(1));
    ASSERT_EQ(m.ops.size(), 1u);
    ASSERT_EQ(f.ops.size(), 1u);
    EXPECT_TRUE(m.ops[0].targets.at(0) == std::make_pair(both[1], femaleId));
    EXPECT_TRUE(f.ops[0].targets.at(0) == std::make_pair(both[0], maleId));
}

const std::string kJointsFixture = WOX_SOURCE_DIR "/tests/scenarios/fixtures/maintained_joints.json";

// The two pieces in the list as a joint tool lists them: the target (flag 1), the operator (2).
void ListTargetAndOperator(CWoxPlankList& list, const API_Guid& target, const API_Guid& op)
{
    for (const auto& [g, flags] : {std::make_pair(target, 1u), std::make_pair(op, 2u)}) {
        API_Element rec = woxtest::PieceFixture::Fetch(g);
        ASSERT_NE(list.AddByGuid(rec, 0x76000 | flags), nullptr);
    }
}

// A post sunk in a sill as the groove tools do it, in a command of its own: a sill 2 long along
// x from sillAt (0.2 wide, 0.1 high) and a post 0.1 x 0.1 standing at postAt up to z = 1,
// grooved with a groove that follows changes and is cut 0.02 below the sill's faces. The sill's
// machinings as the run left them, before its commit, go to before.
std::pair<API_Guid, API_Guid> SinkPostInSill(int32_t part, woxtest::Placement sillAt, woxtest::Placement postAt,
                                             std::vector<std::vector<double>>* before = nullptr)
{
    auto placed = [part](woxtest::Placement at, double endX, double endZ, double side, double height) {
        const API_Guid g = woxtest::PlacePlankObject(
                               part, at,
                               {{"iEndX", {endX}}, {"iEndZ", {endZ}}, {"iWidth", {side}}, {"iHeight", {height}}})
                               .guid;
        HostEdits::Get().AttachObserver(g);
        return g;
    };
    const API_Guid sill = placed(sillAt, 2, 0, 0.2, 0.1), post = placed(postAt, 0, 1.0 - postAt.level, 0.1, 0.1);
    InUndoStep([&] {
        CWoxOpEnv env;
        CWoxPlankList list;
        ListTargetAndOperator(list, sill, post);
        WoxGroLink link;
        link.record.usemargins = 1;
        link.record.follow = 1;
        link.record.overtop = link.record.overbot = -0.02;
        CWoxGroRun run;
        run.settings.kind = 2;
        run.settings.extendmaxlen = 50.0;
        run.link = &link;
        PlankBodyOffsets grooveOffsets;
        grooveOffsets.top = grooveOffsets.bottom = -0.02;
        MakeGrooveJoint(list, run, grooveOffsets, PlankBodyOffsets());
        if (before != nullptr) {
            CWoxMcList& mcs = list.Entries()[0].piece->GetMcList();
            for (size_t i = 0; i < mcs.Size(); ++i)
                before->emplace_back(mcs.At(i).par, mcs.At(i).par + 16);
        }
        EXPECT_TRUE(env.Close());
    });
    return {sill, post};
}

// The project the scenario maintained_joints.lua opens, made by the add-on's own code: run
// with UPDATE_GOLDEN=1 to make it anew, otherwise it checks the stored file. Its joints
// follow changes:
// - a plank 4 long at (0, 0) split at x = 2 by a square cut with "Maintain machinings in
//   related planks" (gap 0.01): half A (0 to 1.995, the main operation) and half B (2.005 to 4);
// - a stud from (0, 3) along +x into a plate along +y at x = 1.05 (from y = 2, 2 long, its
//   face at x = 1): a numbered tenon 0.05 long, the stud holding the main operation and its
//   tenon and ending at 1.05, the plate the linked operation and the mortise;
// - a post 0.1 x 0.1 at (1, 6) from z = 0.05 up to 1 sunk in a sill 2 long along x at (0, 6)
//   (0.2 wide, 0.1 high) by a groove cut 0.02 below the sill's faces: the post, cut there at
//   z = 0.08, holds the main operation, the sill the linked one and a groove 0.02 deep.
TEST_F(ReapplyOps, ScenarioFixture)
{
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        Split(Plank(4), Cut(1, {2, 0.3, 0}));
        const API_Guid stud = Plank(1.02, 0, 3), plate = Plank(2, 1.05, 2, kPi / 2);
        InUndoStep([&] {
            CWoxOpEnv env;
            CWoxPlankList list;
            ListTargetAndOperator(list, stud, plate);
            CWoxJoinToParams params(true);
            params.joint.kind = CWoxJointSettings::kKindTenon;
            params.joint.len = 0.05;
            params.joint.bordertop = params.joint.borderbot = 0.05;
            params.joint.borderside = 0.01;
            params.joint.endgap = 0.003;
            params.joint.sidegap = 0.001;
            params.joint.numbered = 1;
            params.joint.follow = 1;
            EXPECT_GT(JoinPlankTo(list, params), 0);
            EXPECT_TRUE(env.Close());
        });
        SinkPostInSill(part_, {0, 6, 0, 0}, {1, 6, 0.05, 0});
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(kJointsFixture, error)) << error;
    }
    std::string error;
    ASSERT_TRUE(hostapp::OpenProjectFile(kJointsFixture, error)) << error;
    const std::vector<API_Guid> made = hostapp::Application::Get().ElementGuids();
    ASSERT_EQ(made.size(), 6u);
    const PieceState a = State(made[0]), b = State(made[1]);
    EXPECT_NEAR(EndX(a), 1.995, 1e-9);
    EXPECT_NEAR(BeginX(b), 2.005, 1e-9);
    ASSERT_EQ(a.ops.size(), 1u);
    ASSERT_EQ(b.ops.size(), 1u);
    EXPECT_TRUE(a.ops[0].main);
    EXPECT_TRUE(a.ops[0].targets.at(0) == std::make_pair(made[1], b.ops[0].id));
    // The tenon: the stud's main operation names the plate's linked one and the reverse, and
    // each side's machining (the tenon 212, the mortise 400) carries its side's operation.
    const PieceState stud = State(made[2]), plate = State(made[3]);
    ASSERT_EQ(stud.ops.size(), 1u);
    ASSERT_EQ(plate.ops.size(), 1u);
    EXPECT_TRUE(stud.ops[0].main && !plate.ops[0].main);
    EXPECT_TRUE(stud.ops[0].targets.at(0) == std::make_pair(made[3], plate.ops[0].id));
    EXPECT_TRUE(plate.ops[0].targets.at(0) == std::make_pair(made[2], stud.ops[0].id));
    EXPECT_EQ(stud.McsWithCode(212), 1u);
    EXPECT_EQ(stud.McsOf(stud.ops[0].id), 1u);
    EXPECT_EQ(plate.McsWithCode(400), 1u);
    EXPECT_EQ(plate.McsOf(plate.ops[0].id), 1u);
    EXPECT_NEAR(EndX(stud), 1.05, 1e-9) << "the stud ends the tenon's length past the plate's face";
    // The groove: the post holds the main operation, the sill the linked one and the groove.
    const PieceState sill = State(made[4]), post = State(made[5]);
    ASSERT_EQ(sill.ops.size(), 1u);
    ASSERT_EQ(post.ops.size(), 1u);
    EXPECT_TRUE(post.ops[0].main && !sill.ops[0].main);
    EXPECT_TRUE(post.ops[0].targets.at(0) == std::make_pair(made[4], sill.ops[0].id));
    EXPECT_EQ(sill.McsWithCode(301), 1u);
    EXPECT_EQ(sill.McsOf(sill.ops[0].id), 1u);
    EXPECT_NEAR(post.line.p0.z, 0.08, 1e-9) << "the post sits 0.02 deep in the sill";
}

// A post standing on a sill at x = 1 from z = 0.05, sunk with a groove that follows changes:
// the post is cut 0.02 below the sill's top and the sill grooved 0.02 deep where it sits. The
// commit of the command that made the groove makes it again, and the groove it leaves is the
// one the run made.
TEST_F(ReapplyOps, GrooveOfAPostSunkInASillSurvivesItsCommit)
{
    std::vector<std::vector<double>> madeBeforeCommit;
    const auto [sill, post] = SinkPostInSill(part_, {0, 0, 0, 0}, {1, 0, 0.05, 0}, &madeBeforeCommit);
    ASSERT_EQ(madeBeforeCommit.size(), 1u) << "the run grooves the sill";
    const PieceState s = State(sill), p = State(post);
    ASSERT_EQ(s.ops.size(), 1u);
    ASSERT_EQ(p.ops.size(), 1u);
    EXPECT_NEAR(p.line.p0.z, 0.08, 1e-9) << "the post is cut 0.02 below the sill's top";
    ASSERT_EQ(s.McsWithCode(301), 1u) << "the commit keeps the groove";
    EXPECT_EQ(s.McsOf(s.ops[0].id), 1u);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(s.mcs[0][k], madeBeforeCommit[0][k], 1e-9) << "par" << k;
    EXPECT_NEAR(s.mcs[0][5], 0.02, 1e-9) << "as deep as the post sits";
}

// A side cut by an operator's faces: the user drags the operator (which holds the linked
// operation) and the target's saw follows it. The target runs along x from 0 to 2 (0.1 x
// 0.2); the operator (0.3 wide, 0.2 high, 1 long) lies on it from x 0.5, sunk 0.05 into its
// top: the saw covers x 0.5 to 1.5. Dragged 0.3 along x it covers 0.8 to 1.8; dragged clear of
// the target it leaves no saw, and the operation stays to saw again when they meet.
TEST_F(ReapplyOps, SideCutByOperatorFollowsTheOperator)
{
    const API_Guid target = Plank(2);
    const API_Guid op = woxtest::PlacePlankObject(part_, {0.5, 0, 0.15, 0},
                                                  {{"iEndX", {1.0}}, {"iWidth", {0.3}}, {"iHeight", {0.2}}})
                            .guid;
    HostEdits::Get().AttachObserver(op);
    InUndoStep([&] {
        CWoxOpEnv env;
        CWoxPlankList list;
        list.AddOnce(WoxSettings().FindPlankHandler(target, false), 1);
        list.AddOnce(WoxSettings().FindPlankHandler(op, false), 2);
        WoxSideCutRecord rec{};
        rec.kind = 3;
        rec.follow = 1;
        rec.targetSurface = 1;
        EXPECT_EQ(CreateSideCuts(list, rec), 1);
        EXPECT_TRUE(env.Close());
    });
    auto saw = [&](double& start, double& length) {
        const PieceState s = State(target);
        size_t n = 0;
        for (const auto& m : s.mcs) {
            if (m[0] == 305) {
                start = m[2];
                length = m[3];
                ++n;
            }
        }
        return n;
    };
    double start = 0, length = 0;
    ASSERT_EQ(saw(start, length), 1u);
    EXPECT_NEAR(start, 0.5, 1e-9);
    EXPECT_NEAR(length, 1.0, 1e-9);
    HostEdits::Get().Transform({op}, Drag(0.3, 0));
    ASSERT_EQ(saw(start, length), 1u);
    EXPECT_NEAR(start, 0.8, 1e-9);
    EXPECT_NEAR(length, 1.0, 1e-9);
    HostEdits::Get().Transform({op}, Drag(5, 0));
    EXPECT_EQ(saw(start, length), 0u);
    EXPECT_EQ(State(target).ops.size(), 1u);
    EXPECT_EQ(State(op).ops.size(), 1u);
}

// A cut whose side byte names neither end (only a damaged or foreign block holds one) has no
// end to cut again: the pair is kept as it stands and the other half does not follow.
TEST_F(ReapplyOps, CutAtNeitherEndIsLeftAsItStands)
{
    for (const bool mainSide : {true, false}) {
        SCOPED_TRACE(mainSide ? "the main record's side" : "the linked record's side");
        const auto [a, b] = Split(Plank(4), Cut(1, {2, 0.3, 0}));
        Command(mainSide ? a : b, [&](IWoxPlankHandler* piece) {
            auto* cut = dynamic_cast<CWoxOpCut*>(piece->GetOpContainer().At(0));
            ASSERT_NE(cut, nullptr);
            if (mainSide)
                cut->data->side = 2;
            else
                cut->linkData->side = 7;
        });
        HostEdits::Get().Transform({a}, Drag(0.2, 0));
        const PieceState sa = State(a), sb = State(b);
        EXPECT_NEAR(EndX(sa), 2.195, 1e-9);
        EXPECT_NEAR(BeginX(sb), 2.005, 1e-9);
        EXPECT_EQ(sa.ops.size(), 1u);
        EXPECT_EQ(sb.ops.size(), 1u);
    }
}

}  // namespace
