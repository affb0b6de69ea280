// Tenon-type joints over plank objects of the shipped plank part: the mortises they cut into
// their operators, the joints JoinPlankTo makes with them, and a stored tenon made again.
//
// Oracle: hand-computed. Planks are 0.1 wide and 0.2 high at level 0 unless a row says
// otherwise; the target runs along +x and ends at x = 1 on the operator's face (or reaches
// into the operator, whose face lies at x = 1). Everything is scaled by s to check several
// sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostEdits.h"
#include "PieceTestSupport.h"
#include "PlankJoinFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "machining/CreateOps.h"
#include "machining/JoinTo.h"
#include "machining/McBase.h"
#include "machining/McEndings.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "machining/TenonJoint.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxSettings.h"

namespace {

using woxtest::O;
using woxtest::T;

class Tenons : public woxtest::PlankJoinFixture {
protected:
    void SetUp() override
    {
        PlankJoinFixture::SetUp();
        ShoeSettings();
        list_ = std::make_unique<CWoxPlankList>();
    }
    void TearDown() override
    {
        list_.reset();
        PlankJoinFixture::TearDown();
    }

    // A plank from (x0, y0) to (x1, y1) in plan at the level, every length times s.
    IWoxPlankHandler* Add(double x0, double y0, double x1, double y1, uint32_t flags, double s, double width = 0.1,
                          double height = 0.2, double level = 0.0)
    {
        const double plan = std::hypot(x1 - x0, y1 - y0) * s;
        const API_Elem_Head head = woxtest::PlacePlankObject(
            part_, {x0 * s, y0 * s, level * s, std::atan2(y1 - y0, x1 - x0)},
            {{"iEndX", {plan}}, {"iWidth", {width * s}}, {"iHeight", {height * s}}});
        API_Element rec = woxtest::PieceFixture::Fetch(head.guid);
        return list_->AddByGuid(rec, 0x76000 | flags);
    }

    static std::vector<const CWoxMcBase*> OfCode(IWoxPlankHandler* piece, int32_t code)
    {
        return woxtest::McsOfCode(piece, code);
    }

    std::unique_ptr<CWoxPlankList> list_;
};

// A tenon of the target's section less 0.01 at each side and 0.05 at top and bottom, in the
// plane through (s, 0, 0) with the normal n, anchored on the target's bottom.
CWoxTenonGeom HandTenon(double s, const Vector3D& n)
{
    CWoxTenonGeom tenon;
    tenon.plane = MakePlane({s, 0, 0}, n);
    tenon.origin = {s, 0, 0.05 * s};
    tenon.heightAxis = {0, 0, 1};
    tenon.widthAxis = n.Cross(tenon.heightAxis);
    tenon.width = 0.08 * s;
    tenon.height = 0.1 * s;
    tenon.anchor = 3;
    return tenon;
}

CWoxJoinToParams MortiseParams(bool numbered)
{
    CWoxJoinToParams params(true);
    params.joint.kind = CWoxJointSettings::kKindTenon;
    params.joint.sidegap = 0.001;
    params.joint.topgap = 0.002;
    params.joint.roundingr = 0.02;
    params.joint.numbered = numbered ? 1 : 0;
    return params;
}

// An operator crossing the target's end along y: its left side (face 4) lies in the plane
// x = s, and the tenon's origin lies s along it and 0.05 s up. The mortise is a side tenon
// machining there with the tenon's size and its gaps. Numbered, the target holds the main
// tenon operation and the operator the linked one whose id the mortise carries; with the
// switch off the mortise is cut all the same, carrying 0, and nothing is stored.
TEST_F(Tenons, SideMortiseAtTwoScales)
{
    for (const double s : {1.0, 3.7})
        for (const bool numbered : {true, false}) {
            SCOPED_TRACE(testing::Message() << "s " << s << (numbered ? " numbered" : " not numbered"));
            list_ = std::make_unique<CWoxPlankList>();
            IWoxPlankHandler* target = Add(0, 0, 1, 0, T, s);
            IWoxPlankHandler* op = Add(1.05, -1, 1.05, 1, O, s);
            ASSERT_NE(target, nullptr);
            ASSERT_NE(op, nullptr);
            CWoxJoinToParams params = MortiseParams(numbered);
            CWoxJoinToOpRecord record;
            record.op = op;
            const int32_t joint = numbered ? target->GetOpContainer().NewId() : 0;
            ASSERT_TRUE(MakeMortise(HandTenon(s, {1, 0, 0}), CWoxPlankBody(target), joint, 0, params, 0.05 * s, record));
            EXPECT_EQ(params.markCount, 1);
            EXPECT_TRUE(record.done);

            const auto mortises = OfCode(op, 400);
            ASSERT_EQ(mortises.size(), 1u);
            const CWoxMcBase& m = *mortises[0];
            const double want[] = {400, s, 0.05 * s, 0.05 * s, 0.08 * s + 0.002, 0.1 * s + 0.002, 0, 0, 0.02, 4, 1};
            for (int i = 0; i <= 10; ++i)
                EXPECT_NEAR(m.par[i], want[i], 1e-9) << "par" << i;
            CWoxOpContainer& opOps = op->GetOpContainer();
            if (!numbered) {
                EXPECT_EQ(m.par[15], 0);
                EXPECT_EQ(opOps.Count(), 0u);
                EXPECT_EQ(target->GetOpContainer().Count(), 0u);
                continue;
            }
            ASSERT_EQ(opOps.Count(), 1u);
            EXPECT_EQ(m.par[15], opOps.At(0)->id);
            const auto* main = dynamic_cast<const CWoxOpTenon*>(target->GetOpContainer().FindById(joint));
            ASSERT_NE(main, nullptr);
            ASSERT_EQ(main->targets.size(), 1u);
            EXPECT_EQ(main->targets[0].guid, op->Guid());
        }
}

// Where the tenon enters a long face it does not reach, or not deep enough, no mortise is
// made; a hidden shoe cuts none but is linked all the same.
TEST_F(Tenons, MortiseRefusedOrWithout)
{
    const struct {
        const char* name;
        int32_t kind;
        double originZ;  // the tenon's origin height
        double depth;
        bool made;
        size_t mortises;
    } rows[] = {
        {"a mortise", CWoxJointSettings::kKindTenon, 0.05, 0.05, true, 1},
        {"a balk wedge cuts a tenon-and-mortise", CWoxJointSettings::kKindBalkWedge, 0.05, 0.05, true, 1},
        {"too shallow", CWoxJointSettings::kKindTenon, 0.05, 0.0009, false, 0},
        {"the tenon passes above the face", CWoxJointSettings::kKindTenon, 0.3, 0.05, false, 0},
        {"a hidden shoe: linked without a mortise", CWoxJointSettings::kKindHiddenShoe, 0.05, 0.0, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        list_ = std::make_unique<CWoxPlankList>();
        IWoxPlankHandler* target = Add(0, 0, 1, 0, T, 1);
        IWoxPlankHandler* op = Add(1.05, -1, 1.05, 1, O, 1);
        CWoxJoinToParams params = MortiseParams(true);
        params.joint.kind = r.kind;
        CWoxTenonGeom tenon = HandTenon(1, {1, 0, 0});
        tenon.origin.z = r.originZ;
        CWoxJoinToOpRecord record;
        record.op = op;
        EXPECT_EQ(MakeMortise(tenon, CWoxPlankBody(target), 1, 0, params, r.depth, record), r.made);
        EXPECT_EQ(OfCode(op, 400).size(), r.mortises);
        EXPECT_EQ(op->GetOpContainer().Count(), r.made ? 1u : 0u);
        for (const CWoxMcBase* m : OfCode(op, 400))
            EXPECT_EQ(m->par[10], 1) << "the kind of a tenon-and-mortise";
    }
}

// A tenon into the operator's begin face at a slant of 10 degrees in plan, the operator
// reaching 0.02 s beyond the plane. A target that covers more than 90 % of the face sets the
// operator's begin at the cut plane (an angled ending) before the end mortise is added; a
// narrow one leaves the end square. Either way the begin is cut back to the plane's
// farthest point and the mortise starts where the tenon does: its plane passes through the
// tenon's origin, which the begin face had held 0.02 s inside.
TEST_F(Tenons, EndMortiseAndTheCoveredEndFace)
{
    const double a = 10.0 * woxtest::kPi / 180.0;
    const Vector3D n(std::cos(a), std::sin(a), 0);
    for (const double s : {1.0, 2.5}) {
        const struct {
            const char* name;
            double width;
            bool endCut;
        } rows[] = {
            {"covered wholly", 0.1, true},
            {"covered 38 %", 0.04, false},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << r.name << " s " << s);
            list_ = std::make_unique<CWoxPlankList>();
            IWoxPlankHandler* target = Add(0, 0, 1, 0, T, s, r.width);
            IWoxPlankHandler* op = Add(0.98, 0, 3, 0, O, s);
            CWoxJoinToParams params = MortiseParams(true);
            CWoxJoinToOpRecord record;
            record.op = op;
            record.mortiseFace = 5;
            CWoxTenonGeom tenon = HandTenon(s, n);
            tenon.width = (r.width - 0.02) * s;
            ASSERT_TRUE(MakeMortise(tenon, CWoxPlankBody(target), 1, 0, params, 0.05 * s, record));
            EXPECT_EQ(OfCode(op, 101).size(), r.endCut ? 1u : 0u);
            const auto mortises = OfCode(op, 112);
            ASSERT_EQ(mortises.size(), 1u);
            EXPECT_EQ(mortises[0]->par[7], 3);
            EXPECT_NEAR(mortises[0]->par[9], 0.05 * s, 1e-9);
            const CWoxPlankBody opBody(op);
            PlaneEq plane{};
            ASSERT_NE(mortises[0]->GetEndPlane(opBody, plane, true), 0);
            EXPECT_NEAR(PlaneDist(plane, tenon.origin), 0.0, 1e-6);
            // The begin reaches the plane's farthest point: the corner of the section at
            // the operator's left side, on the slant.
            CWoxBottomLine3D bl;
            op->GetBottomLine3D(bl, 0);
            EXPECT_NEAR(bl.p0.x, s - 0.05 * s * std::tan(a), 1e-6);
        }
    }
}

// What one joint onto the operator across the target's end leaves: where the target ends,
// its tenon endings (par3, par4, par5, par9, par10, par11 and par7 each), and the operators'
// side mortises (par2, par3 depth, par4 width, par5 height, par6 rotation, par10 kind). nan:
// not checked.
struct TenonRow {
    const char* name;
    std::function<void(CWoxJointSettings&)> set;
    double targetEnd;
    std::vector<std::vector<double>> endings;   // 212: par3, par4, par5, par9, par10, par11, par7
    std::vector<std::vector<double>> mortises;  // 400: par2, par3, par4, par5, par6, par10 (on every operator)
    std::pair<int32_t, int32_t> counts;      // male joints (target ends), female joints (mortises)
    std::vector<int32_t> otherEndings = {};  // codes that must be there besides
    bool oneScale = false;                   // sizes held at their least, 0.001, do not scale
};

CWoxJointSettings TableSettings()
{
    CWoxJointSettings j;
    j.kind = CWoxJointSettings::kKindTenon;
    j.len = 0.05;
    j.bordertop = 0.05;
    j.borderbot = 0.05;
    j.borderside = 0.01;
    j.roundingr = 0.0225;
    j.endgap = 0.003;
    j.sidegap = 0.001;
    j.numbered = 1;
    return j;
}

// The target from x = 0 to 1.02 s reaches into an operator across it whose face lies at
// x = s: the tenon (0.08 x 0.1 from borders 0.01 and 0.05, 0.05 long, anchored 0.05 above the
// bottom) carries the end to 1.05 s, and the mortise (0.082 x 0.1, 0.053 deep) sits on the
// operator's side face 4, s along it.
TEST_F(Tenons, JointTable)
{
    const TenonRow rows[] = {
        {"a tenon", [](CWoxJointSettings&) {}, 1.05, {{0.05, 0, 0.05, 0.05, 0.08, 0.1, 1}},
         {{0.05, 0.053, 0.082, 0.1, 0, 1}}, {1, 1}},
        {"borders 0 on a square cut: a plain extension, no tenon",
         [](CWoxJointSettings& j) { j.bordertop = j.borderbot = j.borderside = j.roundingr = 0; }, 1.05, {},
         {{0, 0.053, 0.102, 0.2, 0, 1}}, {1, 1}},
        {"borders wider than the section: 0.001 x 0.001",
         [](CWoxJointSettings& j) {
             j.borderside = 0.06;
             j.bordertop = 0.15;
             j.borderbot = 0.1;
         },
         1.05, {{0.05, 0, 0.1, 0.05, 0.001, 0.001, 1}}, {{0.1, 0.053, 0.003, 0.001, 0, 1}}, {1, 1}, {}, true},
        {"noadjust: the target stays, the operator gets its mortise", [](CWoxJointSettings& j) { j.noadjust = 1; },
         1.02, {}, {{0.05, 0.053, 0.082, 0.1, 0, 1}}, {0, 1}},
        {"a double tenon: the second inset 0.01 all round, 0.02 long; the first mortise shorter by it, the "
         "second as deep as the second tenon reaches",
         [](CWoxJointSettings& j) {
             j.doubletenon = 1;
             j.dbllen = 0.02;
             j.m1 = j.m2 = j.m3 = j.m4 = 0.01;
         },
         1.05, {{0.05, 0, 0.05, 0.05, 0.08, 0.1, 1}, {0.02, 0, 0.06, 0.02, 0.06, 0.08, 1}},
         {{0.05, 0.033, 0.082, 0.1, 0, 1}, {0.06, 0.053, 0.062, 0.08, 0, 1}}, {1, 2}},
        {"a double tenon on a plain extension: no tenon to sit on, so one mortise as deep as the end reaches",
         [](CWoxJointSettings& j) {
             j.bordertop = j.borderbot = j.borderside = j.roundingr = 0;
             j.doubletenon = 1;
             j.dbllen = 0.02;
             j.m1 = j.m2 = j.m3 = j.m4 = 0.01;
         },
         1.05, {}, {{0, 0.053, 0.102, 0.2, 0, 1}}, {1, 1}},
        {"a dovetail of fixed width 0.05 and 10 degrees",
         [](CWoxJointSettings& j) {
             j.kind = CWoxJointSettings::kKindDovetail;
             j.fixedwidth = 1;
             j.bottomwidth = 0.05;
             j.angle = 10.0 * woxtest::kPi / 180.0;
         },
         1.05, {{0.05, 0, 0.05, 0.05, 0.05, 0.1, 2}}, {{0.05, 0.053, 0.052, 0.1, 0, 2}}, {1, 1}},
        {"a hidden shoe: the end at the face with its shoe, no mortise",
         [](CWoxJointSettings& j) { j.kind = CWoxJointSettings::kKindHiddenShoe; }, 1.0, {}, {}, {1, 1}, {211}},
        {"a balk wedge: the end at the face, a tenon-and-mortise pocket", [](CWoxJointSettings& j) {
             j.kind = CWoxJointSettings::kKindBalkWedge;
         },
         1.0, {}, {{0.05, 0.053, 0.082, 0.1, 0, 1}}, {0, 1}},
        {"anchor 10: on the face lowest against the vertical, the bottom",
         [](CWoxJointSettings& j) {
             j.anchor = 10;
             j.borderbot = 0.03;
             j.bordertop = 0.07;
         },
         1.05, {{0.05, 0, 0.03, 0.05, 0.08, 0.1, 1}}, {{0.03, 0.053, 0.082, 0.1, 0, 1}}, {1, 1}},
        {"anchor 11: on the face highest against the vertical, the top, its height running down",
         [](CWoxJointSettings& j) {
             j.anchor = 11;
             j.borderbot = 0.03;
             j.bordertop = 0.07;
         },
         1.05, {{0.05, 0, 0.03, 0.05, 0.08, 0.1, 1}}, {{0.17, 0.053, 0.082, 0.1, 180, 1}}, {1, 1}},
    };
    for (const double s : {1.0, 2.0}) {
        for (const TenonRow& r : rows) {
            if (r.oneScale && s != 1.0)
                continue;
            SCOPED_TRACE(testing::Message() << r.name << ", s " << s);
            list_ = std::make_unique<CWoxPlankList>();
            IWoxPlankHandler* target = Add(0, 0, 1.02, 0, T, s);
            IWoxPlankHandler* op = Add(1.05, -1, 1.05, 1, O, s);
            CWoxJoinToParams params(true);
            params.joint = TableSettings();
            r.set(params.joint);
            for (double* v : {&params.joint.len, &params.joint.bordertop, &params.joint.borderbot,
                              &params.joint.borderside, &params.joint.bottomwidth, &params.joint.dbllen,
                              &params.joint.m1, &params.joint.m2, &params.joint.m3, &params.joint.m4,
                              &params.joint.endgap, &params.joint.sidegap})
                *v *= s;
            EXPECT_EQ(JoinPlankTo(*list_, params), r.counts.first);
            EXPECT_EQ(params.markCount, r.counts.second);
            CWoxBottomLine3D bl;
            target->GetBottomLine3D(bl, 0);
            EXPECT_NEAR(bl.p1.x, r.targetEnd * s, 1e-6);
            const auto endings = OfCode(target, 212);
            ASSERT_EQ(endings.size(), r.endings.size());
            for (size_t k = 0; k < endings.size(); ++k) {
                const int at[] = {3, 4, 5, 9, 10, 11, 7};
                for (int i = 0; i < 7; ++i) {
                    const double want = i < 6 ? r.endings[k][i] * s : r.endings[k][i];
                    EXPECT_NEAR(endings[k]->par[at[i]], want, 1e-6) << "ending " << k << " par" << at[i];
                }
                EXPECT_EQ(endings[k]->par[6], 3 - 2 * (params.joint.anchor == 11)) << "the anchor face";
                EXPECT_NEAR(endings[k]->par[1], 90, 1e-9);
                EXPECT_NEAR(endings[k]->par[2], 90, 1e-9);
            }
            for (int32_t code : r.otherEndings)
                EXPECT_EQ(OfCode(target, code).size(), 1u) << code;
            if (r.endings.empty()) {
                EXPECT_EQ(OfCode(target, 112).size() + OfCode(target, 212).size(), 0u) << "no tenon ending";
            }
            const auto mortises = OfCode(op, 400);
            ASSERT_EQ(mortises.size(), r.mortises.size());
            const int32_t linkedId = op->GetOpContainer().Count() == 1 ? op->GetOpContainer().At(0)->id : -1;
            for (size_t k = 0; k < mortises.size(); ++k) {
                EXPECT_NEAR(mortises[k]->par[1], s, 1e-6) << "mortise " << k << " along the operator";
                EXPECT_EQ(mortises[k]->par[9], 4) << "mortise " << k << " on the face towards the target";
                const int at[] = {2, 3, 4, 5, 6, 10};
                for (int i = 0; i < 6; ++i) {
                    const double want = r.mortises[k][i];
                    if (std::isnan(want))
                        continue;
                    const double got = mortises[k]->par[at[i]];
                    // The rotation is an angle: a half turn either way is one.
                    EXPECT_NEAR(i == 4 ? std::remainder(got - want, 360.0) + want : got, i < 4 ? want * s : want, 1e-6)
                        << "mortise " << k << " par" << at[i];
                }
                EXPECT_EQ(mortises[k]->par[15], linkedId) << "the operator's linked tenon operation";
            }
        }
    }
}

// A stored tenon made again after its operator moved: one that follows comes along (the
// target ends len beyond the operator's new face, the machinings carry the operation's id,
// the side it was made at recorded); one whose operator no longer meets the target goes, with
// its linked operation, its mortise, its tenon and the length it took; one that does not
// follow stays as it is.
TEST_F(Tenons, StoredTenonMadeAgain)
{
    const struct {
        const char* name;
        bool follow;
        double move;  // of the operator along x
        bool kept;
        double targetEnd;
    } rows[] = {
        {"the operator moved 0.02 towards the target", true, -0.02, true, 1.03},
        {"the operator moved away", true, 2.0, false, 1.0},
        {"not following: kept as it was", false, 2.0, true, 1.05},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        list_ = std::make_unique<CWoxPlankList>();
        IWoxPlankHandler* target = Add(0, 0, 1.02, 0, T, 1);
        IWoxPlankHandler* op = Add(1.05, -1, 1.05, 1, O, 1);
        CWoxJoinToParams params(true);
        params.joint = TableSettings();
        params.joint.follow = r.follow ? 1 : 0;
        ASSERT_EQ(JoinPlankTo(*list_, params), 1);
        ASSERT_EQ(params.markCount, 1);
        ASSERT_EQ(target->GetOpContainer().Count(), 1u);
        auto* main = dynamic_cast<CWoxOpTenon*>(target->GetOpContainer().At(0));
        ASSERT_NE(main, nullptr);
        const int32_t id = main->id;
        const int32_t linkedId = op->GetOpContainer().At(0)->id;

        op->Elem().object.pos.x += r.move;
        EXPECT_EQ(ReapplyTenonOp(*main, target, false), 0);
        CWoxBottomLine3D bl;
        target->GetBottomLine3D(bl, 0);
        EXPECT_NEAR(bl.p1.x, r.targetEnd, 1e-6);
        if (!r.kept) {
            EXPECT_EQ(target->GetOpContainer().Count(), 0u);
            EXPECT_EQ(op->GetOpContainer().Count(), 0u);
            EXPECT_TRUE(OfCode(target, 212).empty());
            EXPECT_TRUE(OfCode(op, 400).empty());
            continue;
        }
        ASSERT_EQ(target->GetOpContainer().Count(), 1u);
        EXPECT_EQ(main->data->side, 0) << "made at the end";
        ASSERT_EQ(OfCode(target, 212).size(), 1u);
        EXPECT_EQ(OfCode(target, 212)[0]->par[15], id);
        ASSERT_EQ(OfCode(op, 400).size(), 1u);
        EXPECT_EQ(OfCode(op, 400)[0]->par[15], linkedId);
        EXPECT_NEAR(OfCode(op, 400)[0]->par[3], 0.053, 1e-9);
    }
}

// An operator turned 2 degrees in plan: with borders 0 and no rounding the cut is no longer
// square, so the tenon is kept as a machining; its shoulder is the operator's face.
TEST_F(Tenons, TwoDegreesOffSquareKeepsTheTenon)
{
    const double a = 2.0 * woxtest::kPi / 180.0;
    for (const double s : {1.0, 2.0}) {
        SCOPED_TRACE(s);
        list_ = std::make_unique<CWoxPlankList>();
        IWoxPlankHandler* target = Add(0, 0, 1.02, 0, T, s);
        IWoxPlankHandler* op = Add(1.05 + std::sin(a), -std::cos(a), 1.05 - std::sin(a), std::cos(a), O, s);
        CWoxJoinToParams params(true);
        params.joint = TableSettings();
        params.joint.len = 0.05 * s;
        params.joint.bordertop = params.joint.borderbot = params.joint.borderside = params.joint.roundingr = 0;
        EXPECT_EQ(JoinPlankTo(*list_, params), 1);
        EXPECT_EQ(params.markCount, 1);
        const auto endings = OfCode(target, 212);
        ASSERT_EQ(endings.size(), 1u);
        EXPECT_NEAR(std::fabs(endings[0]->par[1] - 90.0), 2.0, 1e-6);
        EXPECT_NEAR(endings[0]->par[2], 90.0, 1e-6);
        PlaneEq shoulder{};
        ASSERT_NE(endings[0]->GetEndPlane(CWoxPlankBody(target), shoulder, true), 0);
        EXPECT_NE(CompareTo(shoulder, CWoxPlankBody(op).faces[3].plane, 1e-6), 0);
        EXPECT_EQ(OfCode(op, 400).size(), 1u);
    }
}

// A tenon 0.05 long through a plate 0.03 thick into a second operator behind it (found by
// expandopfind 0.001, as it only touches the target's end): the plate's mortise goes the
// whole length with the end gap, the second one takes what remains, 0.02, with the gap. The
// one main operation names both operators.
TEST_F(Tenons, ThroughAPlateIntoASecondOperator)
{
    for (const double s : {1.0, 2.0}) {
        SCOPED_TRACE(s);
        list_ = std::make_unique<CWoxPlankList>();
        IWoxPlankHandler* target = Add(0, 0, 1.03, 0, T, s);
        IWoxPlankHandler* plate = Add(1.015, -1, 1.015, 1, O, s, 0.03);
        IWoxPlankHandler* second = Add(1.08, -1, 1.08, 1, O, s);
        CWoxJoinToParams params(true);
        params.joint = TableSettings();
        for (double* v : {&params.joint.len, &params.joint.bordertop, &params.joint.borderbot,
                          &params.joint.borderside, &params.joint.endgap, &params.joint.sidegap})
            *v *= s;
        params.joint.expandopfind = 0.001;
        EXPECT_EQ(JoinPlankTo(*list_, params), 1);
        EXPECT_EQ(params.markCount, 2);
        CWoxBottomLine3D bl;
        target->GetBottomLine3D(bl, 0);
        EXPECT_NEAR(bl.p1.x, 1.05 * s, 1e-6);
        const struct {
            IWoxPlankHandler* op;
            double depth;
        } wanted[] = {{plate, 0.053}, {second, 0.023}};
        for (const auto& w : wanted) {
            const auto mortises = OfCode(w.op, 400);
            ASSERT_EQ(mortises.size(), 1u);
            EXPECT_NEAR(mortises[0]->par[1], s, 1e-6);
            EXPECT_NEAR(mortises[0]->par[2], 0.05 * s, 1e-6);
            EXPECT_NEAR(mortises[0]->par[3], w.depth * s, 1e-6);
            ASSERT_EQ(w.op->GetOpContainer().Count(), 1u);
            EXPECT_EQ(mortises[0]->par[15], w.op->GetOpContainer().At(0)->id);
        }
        ASSERT_EQ(target->GetOpContainer().Count(), 1u);
        EXPECT_EQ(target->GetOpContainer().At(0)->targets.size(), 2u);
    }
}

// A tenon turned by its rotation setting and moved sideways by its shift: the ending reads
// back the tenon it was made from, its line meeting the shoulder at the tenon's origin and
// its height axis turned by the rotation about the plane's normal (+x).
TEST_F(Tenons, TurnedTenonReadsBack)
{
    for (const double rot : {0.35, -0.2}) {
        SCOPED_TRACE(rot);
        list_ = std::make_unique<CWoxPlankList>();
        IWoxPlankHandler* target = Add(0, 0, 1.02, 0, T, 1);
        Add(1.05, -1, 1.05, 1, O, 1);
        CWoxJoinToParams params(true);
        params.joint = TableSettings();
        params.joint.rotation = rot;
        params.joint.shift = 0.01;
        params.joint.fixedwidth = params.joint.fixedheight = 1;
        params.joint.bottomwidth = 0.03;
        params.joint.height = 0.06;
        JoinPlankTo(*list_, params);
        const auto endings = OfCode(target, 212);
        ASSERT_EQ(endings.size(), 1u);
        const auto& ending = static_cast<const CWoxMcEndingTenonMort&>(*endings[0]);
        EXPECT_NEAR(ending.par[8], rot * 180.0 / woxtest::kPi, 1e-9);
        EXPECT_NEAR(ending.par[10], 0.03, 1e-12);
        EXPECT_NEAR(ending.par[11], 0.06, 1e-12);
        const CWoxPlankBody body(target);
        PlaneEq shoulder{};
        ASSERT_NE(ending.GetEndPlane(body, shoulder, true), 0);
        Vector3D r, a1, a2;
        ASSERT_TRUE(ending.CalcTenonAxes(body, shoulder, r, a1, a2));
        // Turned by -rot about +x, the height axis leans towards +y for a positive rotation.
        const Vector3D up(0, std::sin(rot), std::cos(rot));
        const Vector3D across(0, -std::cos(rot), std::sin(rot));  // +x cross up
        const Vector3D origin = Vector3D(1, 0, 0) + across * 0.01 + up * 0.05;
        EXPECT_NEAR((r - origin).Length(), 0.0, 1e-9);
        EXPECT_NEAR((a2 - up).Length(), 0.0, 1e-9);
    }
}

// More of the joint's paths, each row's expectations hand-computed for a target of 0.1 x 0.2
// along +x and scaled by s: the tenon anchored on a side face (2, the right side at -y, and 4,
// the left at +y: the section is then the plank's height wide and its width high), a tenon at
// the target's begin, the kind-1 tip on a cut 10 degrees off square, and the operator marked
// where the tenoned end meets it.
struct PathRow {
    const char* name;
    std::vector<std::array<double, 4>> planks;  // x0, y0, x1, y1; the first the target, the rest operators
    std::function<void(CWoxJoinToParams&)> set;
    std::function<void(double s, IWoxPlankHandler* target, IWoxPlankHandler* op)> check;
};

// The one machining of the code on the piece.
const CWoxMcBase& OnlyOf(IWoxPlankHandler* piece, int32_t code)
{
    const auto found = woxtest::McsOfCode(piece, code);
    if (found.size() != 1)
        throw std::runtime_error("expected one machining of code " + std::to_string(code) + ", found " +
                                 std::to_string(found.size()));
    return *found[0];
}

void ExpectPars(const CWoxMcBase& mc, const std::vector<std::pair<int, double>>& want)
{
    for (const auto& [at, value] : want)
        EXPECT_NEAR(mc.par[at], value, 1e-6) << "par" << at;
}

// A tenon anchored on a side face (its borders 0.02 from that face and 0.03 from the other):
// the mortise's first edge stands upright, centred where the tenon's origin lies along the
// operator and 0.1 s up, its width running up the face, turned by the rotation.
PathRow SideAnchorRow(const char* name, int32_t anchor, double along, double rotation)
{
    return {name,
            {{0, 0, 1.02, 0}, {1.05, -1, 1.05, 1}},
            [anchor](CWoxJoinToParams& p) {
                p.joint.anchor = anchor;
                p.joint.borderbot = 0.02;
                p.joint.bordertop = 0.03;
            },
            [anchor, along, rotation](double s, IWoxPlankHandler* target, IWoxPlankHandler* op) {
                ExpectPars(OnlyOf(target, 212), {{3, 0.05 * s}, {4, 0}, {5, 0.02 * s}, {6, anchor}, {9, 0.05 * s},
                                                 {10, 0.18 * s}, {11, 0.05 * s}});
                const CWoxMcBase& mortise = OnlyOf(op, 400);
                ExpectPars(mortise, {{1, along * s}, {2, 0.1 * s}, {3, 0.053 * s}, {4, 0.182 * s}, {5, 0.05 * s}});
                EXPECT_NEAR(std::remainder(mortise.par[6] - rotation, 360.0), 0.0, 1e-6) << mortise.par[6];
            }};
}

TEST_F(Tenons, EndJointPaths)
{
    const double a = 10.0 * woxtest::kPi / 180.0;
    // The operator turned by a in plan with its face towards the target through (1, 0).
    const Vector3D n(std::cos(a), std::sin(a), 0), d(-std::sin(a), std::cos(a), 0);
    const Vector3D c = Vector3D(1, 0, 0) + n * 0.05;
    const PathRow rows[] = {
        SideAnchorRow("anchor 2: on the right side, 0.18 wide across the height, 0.05 high from 0.02 off that side",
                      2, 0.97, -90),
        SideAnchorRow("anchor 4: on the left side, the mirror image", 4, 1.03, 90),
        {"at the begin: the begin carried 0.05 into the operator behind it, its tenon a 112",
         {{-0.02, 0, 2, 0}, {-0.05, -1, -0.05, 1}},
         [](CWoxJoinToParams&) {},
         [](double s, IWoxPlankHandler* target, IWoxPlankHandler* op) {
             CWoxBottomLine3D bl;
             target->GetBottomLine3D(bl, 0);
             EXPECT_NEAR(bl.p0.x, -0.05 * s, 1e-6);
             EXPECT_NEAR(bl.p1.x, 2 * s, 1e-6);
             EXPECT_TRUE(woxtest::McsOfCode(target, 212).empty());
             ExpectPars(OnlyOf(target, 112),
                        {{1, 90}, {2, 90}, {3, 0.05 * s}, {4, 0}, {5, 0.05 * s}, {9, 0.05 * s}, {10, 0.08 * s},
                         {11, 0.1 * s}});
             // On the operator's right side (face 2), which faces +x.
             ExpectPars(OnlyOf(op, 400), {{1, s}, {2, 0.05 * s}, {3, 0.053 * s}, {4, 0.082 * s}, {5, 0.1 * s}, {9, 2}});
         }},
        {"kind 1 on a cut 10 degrees off square: the tip is the end square to the target, out to the tenon's "
         "farthest tip corner",
         {{0, 0, 1.02, 0}, {(c - d).x, (c - d).y, (c + d).x, (c + d).y}},
         [](CWoxJoinToParams&) {},
         [a](double s, IWoxPlankHandler* target, IWoxPlankHandler*) {
             // The section is 0.1 / cos a wide in the plane; the tenon 0.02 narrower. Its tip
             // corner on the far side lies len cos a + (width / 2) sin a beyond the origin.
             const double width = 0.1 / std::cos(a) - 0.02;
             const double reach = 0.05 * std::cos(a) + width / 2.0 * std::sin(a);
             CWoxBottomLine3D bl;
             target->GetBottomLine3D(bl, 0);
             EXPECT_NEAR(bl.p1.x, (1 + reach) * s, 1e-6);
             const CWoxMcBase& ending = OnlyOf(target, 212);
             ExpectPars(ending, {{3, reach * s}, {9, 0.05 * s}, {10, width * s}, {11, 0.1 * s}});
             EXPECT_NEAR(std::fabs(ending.par[1] - 90.0), 10.0, 1e-6);
             EXPECT_NEAR(ending.par[2], 90.0, 1e-6);
         }},
        {"domark 1: the operator marked where the tenoned end meets its face, along the target's sides",
         {{0, 0, 1.02, 0}, {1.05, -1, 1.05, 1}},
         [](CWoxJoinToParams& p) { p.domark = 1; },
         [](double s, IWoxPlankHandler* target, IWoxPlankHandler* op) {
             EXPECT_EQ(woxtest::McsOfCode(target, 212).size(), 1u);
             std::vector<double> along;
             for (const CWoxMcBase* m : woxtest::McsOfCode(op, 303)) {
                 EXPECT_EQ(m->par[8], 4) << "the face towards the target";
                 EXPECT_NEAR(m->par[1], m->par[3], 1e-9);
                 EXPECT_NEAR(std::fabs(m->par[4] - m->par[2]), 0.2 * s, 1e-6) << "across the operator's height";
                 along.push_back(m->par[1]);
             }
             std::sort(along.begin(), along.end());
             ASSERT_EQ(along.size(), 2u);
             EXPECT_NEAR(along[0], 0.95 * s, 1e-6);
             EXPECT_NEAR(along[1], 1.05 * s, 1e-6);
         }},
    };
    for (const double s : {1.0, 2.5}) {
        for (const PathRow& r : rows) {
            SCOPED_TRACE(testing::Message() << r.name << ", s " << s);
            list_ = std::make_unique<CWoxPlankList>();
            std::vector<IWoxPlankHandler*> pieces;
            for (const auto& p : r.planks)
                pieces.push_back(Add(p[0], p[1], p[2], p[3], pieces.empty() ? T : O, s));
            CWoxJoinToParams params(true);
            params.joint = TableSettings();
            r.set(params);
            for (double* v : {&params.joint.len, &params.joint.bordertop, &params.joint.borderbot,
                              &params.joint.borderside, &params.joint.endgap, &params.joint.sidegap})
                *v *= s;
            EXPECT_EQ(JoinPlankTo(*list_, params), 1);
            EXPECT_GE(params.markCount, 1);
            r.check(s, pieces[0], pieces[1]);
        }
    }
}

// endfaces 2: each kind is made on the mitre of the target and its operator, which runs on
// past the corner; the operator's mortise (none for a hidden shoe) goes into its end face and
// starts at the tenon's origin, on the mitre 0.05 s up; the hidden shoe and the balk wedge end
// the target on the mitre itself.
TEST_F(Tenons, MitredEndFacesForEachKind)
{
    Vector3D m(1, 1, 0);
    m.Normalize();
    for (const double s : {1.0, 2.5}) {
        for (const int32_t kind : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", s " << s);
            list_ = std::make_unique<CWoxPlankList>();
            IWoxPlankHandler* target = Add(0, 0, 3, 0, T, s);
            IWoxPlankHandler* op = Add(3, 2, 3, -0.05, O, s);
            CWoxJoinToParams params(true);
            params.joint = TableSettings();
            params.joint.kind = kind;
            params.joint.endfaces = 2;
            params.joint.bottomwidth = 0.05 * s;
            for (double* v : {&params.joint.len, &params.joint.bordertop, &params.joint.borderbot,
                              &params.joint.borderside, &params.joint.endgap, &params.joint.sidegap})
                *v *= s;
            JoinPlankTo(*list_, params);
            EXPECT_GE(params.markCount, 1);
            const PlaneEq mitre = MakePlane({3 * s, 0, 0}, m);
            const CWoxPlankBody body(target);
            if (kind <= 2) {
                const CWoxMcBase& tenon = OnlyOf(target, 212);
                EXPECT_EQ(tenon.par[7], kind);
                PlaneEq shoulder{};
                ASSERT_NE(tenon.GetEndPlane(body, shoulder, true), 0);
                EXPECT_TRUE(CompareTo(shoulder, mitre, 1e-6) != 0 ||
                            CompareTo(shoulder, PlaneEq{-mitre.a, -mitre.b, -mitre.c, -mitre.d}, 1e-6) != 0);
            } else {
                EXPECT_NEAR(target->GetMcList().EndOutlineDistance(false, mitre), 0.0, 1e-9);
            }
            EXPECT_EQ(woxtest::McsOfCode(target, 211).size(), kind == 3 ? 1u : 0u);
            const auto mortises = woxtest::McsOfCode(op, 212);
            EXPECT_TRUE(woxtest::McsOfCode(op, 400).empty()) << "no side mortise";
            if (kind == 3) {
                EXPECT_TRUE(mortises.empty());
                continue;
            }
            ASSERT_EQ(mortises.size(), 1u);
            EXPECT_EQ(mortises[0]->par[7], kind == 2 ? 4 : 3);
            EXPECT_NEAR(mortises[0]->par[9], 0.053 * s, 1e-6);
            PlaneEq plane{};
            ASSERT_NE(mortises[0]->GetEndPlane(CWoxPlankBody(op), plane, true), 0);
            EXPECT_NEAR(PlaneDist(plane, {3 * s, 0, 0.05 * s}), 0.0, 1e-6);
        }
    }
}

// The hidden shoe's ending names its shoe by the id text of the settings record: it carries
// that id and takes the shoe's values, with the record's topmost drill (and the height that
// follows it) and anchor side. A record without an id takes the first shoe and carries none.
TEST_F(Tenons, HiddenShoeEndingCarriesItsShoe)
{
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                  "<woxbuilder><materials/><settings><balkhiddenjoints>"
                  "<shoe id='S1' cutwidth='0.1' cutheight='0.2' cutdepth='0.03' grodepth='0.02' growidth='0.01' "
                  "drilly1='0.05' drilldist='0.04' drillsize='0.012' drillspace='0.06' drillcount='3'/>"
                  "<shoe id='S2' cutwidth='0.12' cutheight='0.25' cutdepth='0.035' grodepth='0.025' growidth='0.015' "
                  "drilly1='0.06' drilldist='0.045' drillsize='0.014' drillspace='0.07' drillcount='4' "
                  "cutheight_customy1='drilly1*2+0.01'/>"
                  "</balkhiddenjoints></settings></woxbuilder>");
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    const struct {
        const char* name;
        const char* id;
        double topmost;
        int32_t anchorSide;
        std::vector<std::pair<int, double>> want;
    } rows[] = {
        {"S2 with its topmost drill and anchor side", "S2", 0.08, 2,
         {{1, 0.12}, {2, 0.17}, {3, 0.035}, {6, 0.08}, {10, 4}, {11, 2}}},
        {"S2 as the settings give it", "S2", 0, 0, {{1, 0.12}, {2, 0.25}, {6, 0.06}, {11, 1}}},
        {"no id: the first shoe", "", 0, 3, {{1, 0.1}, {2, 0.2}, {6, 0.05}, {10, 3}, {11, 3}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        list_ = std::make_unique<CWoxPlankList>();
        IWoxPlankHandler* target = Add(0, 0, 1.02, 0, T, 1);
        Add(1.05, -1, 1.05, 1, O, 1);
        CWoxJoinToParams params(true);
        params.joint = TableSettings();
        params.joint.kind = CWoxJointSettings::kKindHiddenShoe;
        std::snprintf(params.joint.shoeId, sizeof params.joint.shoeId, "%s", r.id);
        params.joint.shoevalue = r.topmost;
        params.joint.shoeparam = r.anchorSide;
        EXPECT_EQ(JoinPlankTo(*list_, params), 1);
        EXPECT_EQ(params.markCount, 1);
        const CWoxMcBase& shoe = OnlyOf(target, 211);
        EXPECT_EQ(shoe.text.ToCP1252(), r.id);
        ExpectPars(shoe, r.want);
        ASSERT_EQ(target->GetOpContainer().Count(), 1u);
        EXPECT_EQ(shoe.par[15], target->GetOpContainer().At(0)->id);
    }
}

// An edit record on a stored tenon: its marked fields (a shorter tenon, the follow switch off)
// replace the stored ones before the joint is made again, its unmarked ones (a dovetail
// kind) do not. From the operator's linked operation the main one is made again the same way.
TEST_F(Tenons, ApplyEditMakesTheTenonAgain)
{
    for (const bool fromMain : {true, false}) {
        SCOPED_TRACE(fromMain ? "from the main operation" : "from the operator's linked one");
        list_ = std::make_unique<CWoxPlankList>();
        IWoxPlankHandler* target = Add(0, 0, 1.02, 0, T, 1);
        IWoxPlankHandler* op = Add(1.05, -1, 1.05, 1, O, 1);
        CWoxJoinToParams params(true);
        params.joint = TableSettings();
        params.joint.follow = 1;
        ASSERT_EQ(JoinPlankTo(*list_, params), 1);
        ASSERT_EQ(params.markCount, 1);
        auto* main = dynamic_cast<CWoxOpTenon*>(target->GetOpContainer().At(0));
        ASSERT_NE(main, nullptr);

        CWoxOpTenon::CEditData edit;
        edit.values.len = 0.03;
        edit.marks.len = 1.0;
        edit.values.follow = 0;
        edit.marks.follow = 1;
        edit.values.kind = CWoxJointSettings::kKindDovetail;  // not marked
        CWoxOpApplyContext context;
        context.owner = fromMain ? target : op;
        context.edit = &edit;
        CWoxOpBase* applied = fromMain ? static_cast<CWoxOpBase*>(main) : op->GetOpContainer().At(0);
        EXPECT_EQ(applied->ApplyEdit(context), 0);

        CWoxBottomLine3D bl;
        target->GetBottomLine3D(bl, 0);
        EXPECT_NEAR(bl.p1.x, 1.03, 1e-6);
        EXPECT_NEAR(main->data->settings.len, 0.03, 1e-12);
        EXPECT_EQ(main->data->settings.follow, 0);
        EXPECT_EQ(main->data->settings.kind, CWoxJointSettings::kKindTenon);
        ExpectPars(OnlyOf(target, 212), {{7, 1}, {9, 0.03}, {15, main->id}});
        ExpectPars(OnlyOf(op, 400), {{3, 0.033}, {10, 1}, {15, op->GetOpContainer().At(0)->id}});
        // An edit record of another class is refused as a bad cast.
        CWoxOpLap::CEditData lap;
        context.edit = &lap;
        EXPECT_THROW(main->ApplyEdit(context), std::bad_cast);
    }
}

// A tenon that follows changes, made by a joint command and then met by the user's edits of
// its operator, played through the simulated host's edit functions with the add-on listening:
// the tenon is made again at the commit inside the user's undo step.
class MaintainedTenon : public woxtest::PlankJoinFixture {
protected:
    void SetUp() override
    {
        PlankJoinFixture::SetUp();
        env_.reset();  // each command and each of the user's edits opens its own
        woxtest::ListenToElementEvents();
    }
    void TearDown() override
    {
        woxtest::StopListeningToElementEvents();
        PlankJoinFixture::TearDown();
    }

    API_Guid Plank(double length, double x, double y, double angle)
    {
        const API_Guid g = woxtest::PlacePlankObject(part_, {x, y, 0, angle},
                                                     {{"iEndX", {length}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                               .guid;
        hostapp::HostEdits::Get().AttachObserver(g);
        return g;
    }

    // What the piece holds now, read in an environment of its own: its end along x, its
    // machinings of the code and its operations.
    struct Seen {
        CWoxBottomLine3D line;
        std::vector<std::vector<double>> mcs;
        size_t ops = 0;
    };
    static Seen Look(const API_Guid& g, int32_t code)
    {
        CWoxOpEnv env;
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
        Seen seen;
        if (piece == nullptr) {
            ADD_FAILURE() << "no piece";
            return seen;
        }
        piece->GetBottomLine3D(seen.line, 0);
        for (const CWoxMcBase* m : woxtest::McsOfCode(piece, code))
            seen.mcs.emplace_back(m->par, m->par + 16);
        seen.ops = piece->GetOpContainer().Count();
        return seen;
    }

};

// The stud runs along +x from the origin, 1.02 long, into a plate along +y at x = 1.05 (its
// face at x = 1): tenoned 0.05 with the end gap 0.003, it ends at 1.05 and the plate's
// mortise lies 1 along it. The user drags the plate: towards the stud, away from it (as long as
// the tenon still meets it) and along its own axis the tenon follows it; dragged clear of the
// stud the joint goes with its tenon, its length and its mortise. Each time one undo puts
// everything back.
TEST_F(MaintainedTenon, FollowsTheUsersDragOfItsOperator)
{
    const API_Guid stud = Plank(1.02, 0, 0, 0), plate = Plank(2, 1.05, -1, woxtest::kPi / 2);
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        CWoxPlankList list;
        for (const auto& [g, flags] : {std::make_pair(stud, 1u), std::make_pair(plate, 2u)}) {
            API_Element rec = woxtest::PieceFixture::Fetch(g);
            ASSERT_NE(list.AddByGuid(rec, 0x76000 | flags), nullptr);
        }
        CWoxJoinToParams params(true);
        params.joint = TableSettings();
        params.joint.follow = 1;
        EXPECT_EQ(JoinPlankTo(list, params), 1);
        EXPECT_EQ(params.markCount, 1);
        EXPECT_TRUE(env.Close());
    });
    const Seen stud0 = Look(stud, 212), plate0 = Look(plate, 400);
    ASSERT_NEAR(stud0.line.p1.x, 1.05, 1e-9) << "the commit keeps the joint it made";
    ASSERT_EQ(plate0.mcs.size(), 1u);
    const struct {
        const char* name;
        double dx, dy;
        bool kept;
        double studEnd, mortiseAlong;
    } rows[] = {
        {"towards the stud", -0.02, 0, true, 1.03, 1.0},
        {"away from it, still meeting the tenon", 0.03, 0, true, 1.08, 1.0},
        {"along its own axis", 0, 0.3, true, 1.05, 0.7},
        {"clear of the stud", 2.0, 0, false, 1.0, 0},
    };
    hostapp::HostEdits& edits = hostapp::HostEdits::Get();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const size_t depth = edits.UndoDepth();
        API_ActTranPars drag{};
        drag.typeID = APIEdit_Drag;
        drag.theDisp = {r.dx, r.dy, 0};
        edits.Transform({plate}, drag);
        EXPECT_EQ(edits.UndoDepth(), depth + 1) << "the follow-up is part of the user's step";
        const Seen s = Look(stud, 212), p = Look(plate, 400);
        EXPECT_NEAR(s.line.p1.x, r.studEnd, 1e-9);
        EXPECT_NEAR(s.line.p0.x, 0.0, 1e-12) << "the stud's other end stays";
        EXPECT_EQ(s.ops, r.kept ? 1u : 0u);
        EXPECT_EQ(p.ops, r.kept ? 1u : 0u);
        EXPECT_EQ(s.mcs.size(), r.kept ? 1u : 0u);
        ASSERT_EQ(p.mcs.size(), r.kept ? 1u : 0u);
        if (r.kept) {
            EXPECT_NEAR(s.mcs[0][9], 0.05, 1e-9);
            EXPECT_NEAR(p.mcs[0][1], r.mortiseAlong, 1e-9);
            EXPECT_NEAR(p.mcs[0][3], 0.053, 1e-9);
        }
        ASSERT_TRUE(edits.Undo());
        const Seen back = Look(stud, 212), backPlate = Look(plate, 400);
        EXPECT_NEAR(back.line.p1.x, 1.05, 1e-9);
        EXPECT_EQ(back.mcs, stud0.mcs);
        EXPECT_EQ(backPlate.mcs, plate0.mcs);
        EXPECT_EQ(back.ops, 1u);
        EXPECT_EQ(backPlate.ops, 1u);
    }
}

}  // namespace
