// Tenon-type joints over plank objects of the shipped plank part: the mortises they cut into
// their operators.
//
// Oracle: hand-computed. Planks are 0.1 wide and 0.2 high at level 0 unless a row says
// otherwise; the target runs along +x and ends at x = 1 on the operator's face. Everything is
// scaled by s to check several sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GeometryTestUtils.h"
#include "PieceTestSupport.h"
#include "PlankJoinFixture.h"
#include "PlankObjects.h"
#include "machining/CreateOps.h"
#include "machining/JoinTo.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "machining/TenonJoint.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"

namespace {

constexpr uint32_t T = 1, O = 2;

class Tenons : public woxtest::PlankJoinFixture {
protected:
    void SetUp() override
    {
        PlankJoinFixture::SetUp();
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
            EXPECT_EQ(params.cutCount, 1);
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

}  // namespace
