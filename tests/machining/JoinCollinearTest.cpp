// Merging collinear planks over plank objects of the shipped plank part: which planks merge,
// the merged plank's extent, where the machinings of both end up, the endings of a plank that
// pointed the other way, the operations moved with their partners re-pointed, and the planks
// merged away deleted when the command commits.
//
// Oracle: the planks lie on one line through the origin, in plan direction a and rising by
// the tilt; a plank is given by the positions t0 and t1 of its begin and end along the line
// (t1 < t0 for one pointing the other way), everything times the scale s. The merged plank
// runs from the smallest to the largest position, and every machining that moved keeps its
// place in the world.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HostApp.h"
#include "McTestUtils.h"
#include "PieceTestSupport.h"
#include "PlankJoinFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "machining/JoinCollinear.h"
#include "machining/LapJoint.h"
#include "machining/McEndings.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxSettings.h"

namespace {

using woxtest::kPi;

void ExpectAt(const Vector3D& got, const Vector3D& want, double tol, const std::string& what)
{
    EXPECT_LT((got - want).Length(), tol) << what << ": (" << got.x << ", " << got.y << ", " << got.z << ") for ("
                                          << want.x << ", " << want.y << ", " << want.z << ")";
}

struct Line {
    double angle = 0.0;  // in plan
    double tilt = 0.0;
};

// A plank from t0 to t1 along the line, moved sideways in plan by off.
struct Span {
    double t0, t1;
    double off = 0.0;
};

class JoinCollinear : public woxtest::PlankJoinFixture {
protected:
    static Vector3D Dir(const Line& l)
    {
        return {std::cos(l.tilt) * std::cos(l.angle), std::cos(l.tilt) * std::sin(l.angle), std::sin(l.tilt)};
    }
    static Vector3D Point(const Line& l, double t) { return Dir(l) * t; }

    API_Guid PlaceSpan(const Line& l, const Span& sp, double s)
    {
        const bool forward = sp.t1 >= sp.t0;
        const double len = std::fabs(sp.t1 - sp.t0) * s;
        // The offset is not scaled: it is measured against a fixed tolerance.
        const Vector3D p = Point(l, sp.t0 * s) + Vector3D(-std::sin(l.angle), std::cos(l.angle), 0) * sp.off;
        const double tilt = forward ? l.tilt : -l.tilt;
        return woxtest::PlacePlankObject(part_, {p.x, p.y, p.z, l.angle + (forward ? 0.0 : kPi)},
                                         {{"iEndX", {len * std::cos(l.tilt)}},
                                          {"iEndZ", {len * std::cos(l.tilt) * std::tan(tilt)}},
                                          {"iWidth", {0.1 * s}},
                                          {"iHeight", {0.2 * s}}})
            .guid;
    }
    IWoxPlankHandler* Piece(const API_Guid& g) { return WoxSettings().FindPlankHandler(g, true); }
    // A plank placed along the line and added to the list as a target.
    IWoxPlankHandler* Listed(CWoxPlankList& list, const Line& l, const Span& sp, double s = 1.0)
    {
        API_Element rec = woxtest::PieceFixture::Fetch(PlaceSpan(l, sp, s));
        IWoxPlankHandler* piece = list.AddByGuid(rec, 1);
        EXPECT_NE(piece, nullptr);
        return piece;
    }

    // A drill on the top face at the fraction of the plank's length, with its world point.
    static Vector3D AddDrill(IWoxPlankHandler* piece, double fraction, int32_t opId = 0)
    {
        const CWoxPlankBody body(piece);
        auto drill = std::make_unique<CWoxMcDrill>();
        drill->par[1] = body.bottomLine.length * fraction;
        drill->par[2] = body.bottomLine.width / 2.0;
        drill->par[3] = 0.01;
        drill->par[5] = 1;
        drill->par[15] = opId;
        const Vector3D at = woxtest::FacePoint(body, 1, drill->par[1], drill->par[2]);
        piece->GetMcList().Add(std::move(drill), 0);
        return at;
    }
    // The world points of the piece's drills.
    static std::vector<Vector3D> Drills(IWoxPlankHandler* piece)
    {
        const CWoxPlankBody body(piece);
        std::vector<Vector3D> out;
        CWoxMcList& list = piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i)
            if (list.At(i).GetCode() == 302)
                out.push_back(woxtest::FacePoint(body, int(list.At(i).par[5]), list.At(i).par[1], list.At(i).par[2]));
        return out;
    }
};

TEST_F(JoinCollinear, MergesTable)
{
    const Line flat{0.3, 0.0}, sloping{-1.1, 0.4};
    const struct {
        const char* name;
        Line line;
        std::vector<Span> planks;
        int32_t merges;
        double t0, t1;  // the first plank afterwards
    } rows[] = {
        {"two planks 1 m apart become one", flat, {{0, 1}, {2, 3}}, 1, 0, 3},
        {"touching planks", flat, {{0, 1}, {1, 2.5}}, 1, 0, 2.5},
        {"the second in front of the first: the first grows backwards", flat, {{2, 3}, {0, 1}}, 1, 0, 3},
        {"the second within the first", flat, {{0, 3}, {1, 2}}, 1, 0, 3},
        {"overlapping, reaching beyond the end", flat, {{0, 2}, {1, 3}}, 1, 0, 3},
        {"the second pointing the other way", flat, {{0, 1}, {3, 2}}, 1, 0, 3},
        {"the other way, in front of the first", flat, {{2, 3}, {1, 0}}, 1, 0, 3},
        {"three planks give two merges", flat, {{0, 1}, {2, 3}, {4, 5}}, 2, 0, 5},
        {"three in mixed order and directions", flat, {{2, 3}, {5, 4}, {0, 1}}, 2, 0, 5},
        {"on a sloping line", sloping, {{0, 1}, {2.5, 1.5}}, 1, 0, 2.5},
        {"0.0009 beside the line still lies on it", flat, {{0, 1}, {2, 3, 0.0009}}, 1, 0, 3},
        {"0.002 beside the line is not merged", flat, {{0, 1}, {2, 3, 0.002}}, 0, 0, 1},
        {"parallel 0.3 apart is not merged", flat, {{0, 1}, {0, 1, 0.3}}, 0, 0, 1},
    };
    for (const double s : {1.0, 0.4}) {
        for (const auto& r : rows) {
            const std::string name = std::string(r.name) + " at scale " + std::to_string(s);
            CWoxPlankList list;
            std::vector<IWoxPlankHandler*> pieces;
            std::vector<Vector3D> drills;
            for (const Span& sp : r.planks) {
                pieces.push_back(Listed(list, r.line, sp, s));
                ASSERT_NE(pieces.back(), nullptr) << name;
                drills.push_back(AddDrill(pieces.back(), 0.25));
            }
            EXPECT_EQ(JoinCollinearPlanks(list), r.merges) << name;
            IWoxPlankHandler* first = pieces.front();
            CWoxBottomLine3D bl;
            first->GetBottomLine3D(bl, 0);
            ExpectAt(bl.p0, Point(r.line, r.t0 * s), 1e-6, name);
            EXPECT_NEAR(bl.length, (r.t1 - r.t0) * s, 1e-6) << name;
            size_t deleted = 0;
            for (IWoxPlankHandler* p : pieces)
                deleted += p->DeleteState() != 0 ? 1 : 0;
            EXPECT_EQ(deleted, size_t(r.merges)) << name;
            EXPECT_EQ(first->DeleteState(), 0) << name;
            // Every drill of the planks merged in now lies on the first, where it was.
            const std::vector<Vector3D> now = Drills(first);
            ASSERT_EQ(now.size(), size_t(1 + r.merges)) << name;
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (i > 0 && pieces[i]->DeleteState() == 0)
                    continue;
                // A plank lying a little beside the line brings its drill over by as much.
                const bool found = std::any_of(now.begin(), now.end(), [&](const Vector3D& p) {
                    return (p - drills[i]).Length() < r.planks[i].off + 1e-6;
                });
                EXPECT_TRUE(found) << name << ": the drill of plank " << i;
            }
        }
    }
}

TEST_F(JoinCollinear, MarkedPiecesAndOtherElementsTakeNoPart)
{
    const Line l{};
    CWoxPlankList list;
    std::vector<IWoxPlankHandler*> p;
    for (const Span& sp : {Span{0, 1}, Span{2, 3}, Span{4, 5}})
        p.push_back(Listed(list, l, sp));
    p[1]->MarkForDelete(false);
    EXPECT_EQ(JoinCollinearPlanks(list), 1);
    CWoxBottomLine3D bl;
    p[0]->GetBottomLine3D(bl, 0);
    EXPECT_NEAR(bl.length, 5.0, 1e-9) << "the third merged, the marked one passed over";
    p[1]->GetBottomLine3D(bl, 0);
    EXPECT_NEAR(bl.length, 1.0, 1e-9);

    // The first entry marked: the others still merge among themselves.
    CWoxPlankList second;
    std::vector<IWoxPlankHandler*> q;
    for (const Span& sp : {Span{0, 1}, Span{2, 3}, Span{4, 5}})
        q.push_back(Listed(second, Line{1.0, 0.0}, sp));
    q[0]->MarkForDelete(false);
    EXPECT_EQ(JoinCollinearPlanks(second), 1);
    q[1]->GetBottomLine3D(bl, 0);
    EXPECT_NEAR(bl.length, 3.0, 1e-9);
    EXPECT_NE(q[2]->DeleteState(), 0);
}

TEST_F(JoinCollinear, EndingsOfBothEndsAndEqualMachiningsOnce)
{
    const double pi = kPi;
    const Line l{};
    CWoxPlankList list;
    IWoxPlankHandler* a = Listed(list, l, {0, 2});
    IWoxPlankHandler* b = Listed(list, l, {3, 1});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A's begin and b's begin (its far end, at 3) are cut at an angle in plan; b's end (at
    // 1, inside a) has an ending that goes with the merge, as does a's end (at 2, inside b).
    a->GetMcList().Add(McOwned(new CWoxMcAngledEnding(101, 60 * pi / 180, pi / 2, 0, 0, 0)), 0);
    a->GetMcList().Add(McOwned(new CWoxMcAngledEnding(201, 80 * pi / 180, pi / 2, 0, 0, 0)), 0);
    b->GetMcList().Add(McOwned(new CWoxMcAngledEnding(101, 70 * pi / 180, pi / 2, 0, 0, 0)), 0);
    b->GetMcList().Add(McOwned(new CWoxMcAngledEnding(201, 75 * pi / 180, pi / 2, 0, 0, 0)), 0);
    PlaneEq aBegin{}, bFar{};
    ASSERT_EQ(a->GetMcList().At(0).GetEndPlane(CWoxPlankBody(a), aBegin, false), -1);
    ASSERT_EQ(b->GetMcList().At(0).GetEndPlane(CWoxPlankBody(b), bFar, false), -1);
    // The same drill on both, at x = 1.5.
    const Vector3D drill = AddDrill(a, 0.75);
    EXPECT_LT((AddDrill(b, 0.75) - drill).Length(), 1e-9);

    EXPECT_EQ(JoinCollinearPlanks(list), 1);
    const CWoxPlankBody merged(a);
    EXPECT_NEAR(merged.bottomLine.length, 3.0, 1e-9);
    std::vector<int32_t> codes;
    PlaneEq begin{}, end{};
    CWoxMcList& mcs = a->GetMcList();
    for (size_t i = 0; i < mcs.Size(); ++i) {
        const int32_t code = mcs.At(i).GetCode();
        codes.push_back(code);
        if (code == 101) {
            EXPECT_EQ(mcs.At(i).GetEndPlane(merged, begin, false), -1);
        } else if (code == 201) {
            EXPECT_EQ(mcs.At(i).GetEndPlane(merged, end, false), 1);
        }
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int32_t>{101, 201, 302})) << "one ending at each end and the drill once";
    ExpectAt(PlaneNormal(begin), PlaneNormal(aBegin), 1e-9, "the begin is a's");
    EXPECT_NEAR(begin.d, aBegin.d, 1e-9);
    ExpectAt(PlaneNormal(end), PlaneNormal(bFar), 1e-9, "the end is b's far begin");
    EXPECT_NEAR(end.d, bFar.d, 1e-9);
    const std::vector<Vector3D> drills = Drills(a);
    ASSERT_EQ(drills.size(), 1u);
    ExpectAt(drills[0], drill, 1e-9, "the drill stays where it was");
}

// A plank carrying a lap with a female, a hand drill made by a long-gone operation and an
// operation without machinings is merged into a plank that has an operation of its own.
TEST_F(JoinCollinear, OperationsMoveWithTheirPartners)
{
    const Line l{};
    CWoxPlankList list;
    IWoxPlankHandler* a = Listed(list, l, {0, 1});
    IWoxPlankHandler* b = Listed(list, l, {2, 4});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const API_Elem_Head fh = woxtest::PlacePlankObject(part_, {3, -1, 0, kPi / 2}, {{"iEndX", {2.0}}});
    IWoxPlankHandler* female = WoxSettings().FindPlankHandler(fh.guid, true);
    ASSERT_NE(female, nullptr);

    // a's own operation takes id 1 there.
    auto* own = new CWoxOpSideCut();
    own->id = a->GetOpContainer().NewId();
    a->GetOpContainer().Append(own);
    WoxSideCutRecord rec{};
    rec.kind = 1;
    own->SetData(rec, nullptr, 0);

    WoxLapSettings lap{};
    lap.follow = 1;
    ASSERT_TRUE(MakeLapJoint(b, female, lap, 0, 0, false, false));
    CWoxOpContainer& bOps = b->GetOpContainer();
    ASSERT_EQ(bOps.Count(), 1u);
    const int32_t lapId = bOps.At(0)->id;
    auto* bare = new CWoxOpSideCut();
    bare->id = bOps.NewId();
    bOps.Append(bare);
    bare->SetData(rec, nullptr, 0);
    AddDrill(b, 0.5, 9);  // operation 9 is gone
    API_Box3D grooveBefore{};
    {
        const auto* g = dynamic_cast<const CWoxMcGroove*>(b->GetMcList().FindByOp(lapId));
        ASSERT_NE(g, nullptr);
        CWoxBottomLine3D line;
        CWoxPlankBody solid;
        ASSERT_TRUE(g->CalcGroAxes(CWoxPlankBody(b), line, solid));
        solid.GetBoundingBox(grooveBefore);
    }

    EXPECT_EQ(JoinCollinearPlanks(list), 1);

    // a: its own operation 1, the lap as 2, the bare side cut as 3.
    CWoxOpContainer& aOps = a->GetOpContainer();
    ASSERT_EQ(aOps.Count(), 3u);
    auto* movedLap = dynamic_cast<CWoxOpLap*>(aOps.FindById(2));
    ASSERT_NE(movedLap, nullptr);
    ASSERT_NE(movedLap->data, nullptr);
    ASSERT_EQ(movedLap->targets.size(), 1u);
    EXPECT_EQ(movedLap->targets[0].guid, female->Guid());
    auto* movedBare = dynamic_cast<CWoxOpSideCut*>(aOps.FindById(3));
    ASSERT_NE(movedBare, nullptr);
    EXPECT_TRUE(movedBare->targets.empty());
    // The female's linked lap names a now.
    CWoxOpContainer& fOps = female->GetOpContainer();
    ASSERT_EQ(fOps.Count(), 1u);
    ASSERT_EQ(fOps.At(0)->targets.size(), 1u);
    EXPECT_EQ(fOps.At(0)->targets[0].guid, a->Guid());
    EXPECT_EQ(fOps.At(0)->targets[0].partnerId, 2);
    WoxOpLapRecord main{};
    EXPECT_EQ(static_cast<CWoxOpLap*>(fOps.At(0))->GetData(main), movedLap);

    // The groove carries the new id and lies where it lay; the drill of the gone operation
    // is a hand-made one now.
    const auto* g = dynamic_cast<const CWoxMcGroove*>(a->GetMcList().FindByOp(2));
    ASSERT_NE(g, nullptr);
    CWoxBottomLine3D line;
    CWoxPlankBody solid;
    ASSERT_TRUE(g->CalcGroAxes(CWoxPlankBody(a), line, solid));
    API_Box3D after{};
    solid.GetBoundingBox(after);
    EXPECT_NEAR(after.xMin, grooveBefore.xMin, 1e-9);
    EXPECT_NEAR(after.xMax, grooveBefore.xMax, 1e-9);
    EXPECT_NEAR(after.zMin, grooveBefore.zMin, 1e-9);
    EXPECT_EQ(a->GetMcList().FindByOp(9), nullptr);
    const CWoxMcBase* drill = nullptr;
    for (size_t i = 0; i < a->GetMcList().Size(); ++i)
        if (a->GetMcList().At(i).GetCode() == 302)
            drill = &a->GetMcList().At(i);
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->par[15], 0.0);
}

// An operation whose every machining the target already has (so none moves) still moves:
// its partner names it, and its settings would be lost with the plank merged away.
TEST_F(JoinCollinear, AnOperationWhoseMachiningsWereAbsorbedMovesToo)
{
    const Line l{};
    IWoxPlankHandler* a = Piece(PlaceSpan(l, {2, 4}, 1.0));
    IWoxPlankHandler* b = Piece(PlaceSpan(l, {2, 4}, 1.0));
    const API_Elem_Head fh = woxtest::PlacePlankObject(part_, {3, -1, 0, kPi / 2}, {{"iEndX", {2.0}}});
    IWoxPlankHandler* female = WoxSettings().FindPlankHandler(fh.guid, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(female, nullptr);
    WoxLapSettings lap{};
    lap.follow = 1;
    lap.a = 0.03;
    ASSERT_TRUE(MakeLapJoint(b, female, lap, 0, 0, false, false));
    const int32_t lapId = b->GetOpContainer().At(0)->id;
    // a lies where b lies and has b's groove already, made by hand.
    size_t grooves = 0;
    for (size_t i = 0; i < b->GetMcList().Size(); ++i) {
        McOwned same(b->GetMcList().At(i).Clone());
        ASSERT_EQ(same->par[15], double(lapId));
        same->par[15] = 0;
        a->GetMcList().Add(std::move(same), 0);
        ++grooves;
    }
    ASSERT_GT(grooves, 0u);

    MoveMachiningsAndOps(a, b);

    EXPECT_EQ(a->GetMcList().Size(), grooves) << "the equal grooves were absorbed, not doubled";
    ASSERT_EQ(a->GetOpContainer().Count(), 1u);
    auto* moved = dynamic_cast<CWoxOpLap*>(a->GetOpContainer().At(0));
    ASSERT_NE(moved, nullptr) << "the lap operation moved although none of its machinings did";
    ASSERT_NE(moved->data, nullptr);
    EXPECT_DOUBLE_EQ(moved->data->lap.a, 0.03) << "with its settings";
    ASSERT_EQ(moved->targets.size(), 1u);
    EXPECT_EQ(moved->targets[0].guid, female->Guid());
    CWoxOpContainer& fOps = female->GetOpContainer();
    ASSERT_EQ(fOps.Count(), 1u);
    ASSERT_EQ(fOps.At(0)->targets.size(), 1u);
    EXPECT_EQ(fOps.At(0)->targets[0].guid, a->Guid()) << "the female's link names the plank that stays";
    EXPECT_EQ(fOps.At(0)->targets[0].partnerId, moved->id);
}

TEST_F(JoinCollinear, MergedPlanksGoWhenTheCommandCommits)
{
    env_.reset();
    const Line l{0.5, 0.0};
    const API_Guid first = PlaceSpan(l, {0, 1}, 1.0), second = PlaceSpan(l, {3, 2}, 1.0);
    int32_t merges = -1;
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        CWoxPlankList list;
        for (const API_Guid& g : {first, second}) {
            API_Element rec = woxtest::PieceFixture::Fetch(g);
            list.AddByGuid(rec, 1);
        }
        merges = JoinCollinearPlanks(list);
        EXPECT_TRUE(env.Close());
    });
    EXPECT_EQ(merges, 1);
    auto& app = hostapp::Application::Get();
    ASSERT_NE(app.FindElement(first), nullptr);
    EXPECT_FALSE(app.FindElement(first)->deleted);
    const hostapp::ElementRec* gone = app.FindElement(second);
    EXPECT_TRUE(gone == nullptr || gone->deleted);
    CWoxOpEnv env;
    CWoxBottomLine3D bl;
    Piece(first)->GetBottomLine3D(bl, 0);
    EXPECT_NEAR(bl.length, 3.0, 1e-9);
}

TEST_F(JoinCollinear, NeedsAnEnvironment)
{
    env_.reset();
    CWoxPlankList list;
    woxtest::ExpectNoEnvironment([&] { JoinCollinearPlanks(list); });
}

}  // namespace
