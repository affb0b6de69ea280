// Joining target planks onto operator planks over plank objects of the shipped plank part:
// splits and removed parts, ends only touched, explicit planes, the operator's true faces,
// the reach, the side decisions, repeated cuts of one end, markings, the V into a corner,
// the tenon kinds and the "jointo" rule.
//
// Oracle: a target of width 0.1 and height 0.2 lies along +x from (0, 0) at level 0; an
// operator of the same section crossing it at x = c along y has its faces at c - 0.05 and
// c + 0.05, so the part before it ends at c - 0.05 - gap and the part beyond begins at
// c + 0.05 + gap. Everything is scaled by s to check several sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostFixture.h"
#include "PieceTestSupport.h"
#include "PlankListFixture.h"
#include "PlankObjects.h"
#include "machining/CutMachinings.h"
#include "machining/JoinTo.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "machining/VCutEnd.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace {

using woxtest::kPi;

// A plank from (x0, y0) to (x1, y1) in plan at the level, rising by the tilt, with its list
// flags; size 0 takes 0.1 x 0.2.
struct JoinPlankDef {
    double x0, y0, x1, y1;
    uint32_t flags;
    double level = 0.0;
    double tilt = 0.0;
    double width = 0.1;
    double height = 0.2;
};

class JoinTo : public woxtest::PlankListFixture {
protected:
    JoinTo() : PlankListFixture(0.1, 0.2) {}

    void Place(const std::vector<JoinPlankDef>& defs, double s = 1.0)
    {
        std::vector<woxtest::PlankLine> lines;
        for (const JoinPlankDef& d : defs) {
            const double rise = std::hypot(d.x1 - d.x0, d.y1 - d.y0) * std::tan(d.tilt);
            lines.push_back({d.x0, d.y0, d.level, d.x1, d.y1, d.level + rise, d.flags, d.width, d.height});
        }
        PlankListFixture::Place(lines, s);
    }
};

using woxtest::O;
using woxtest::T;

// Where each listed piece begins and ends along x (the targets run along x), and whether it
// is to be deleted.
struct PieceExpect {
    double x0, x1;
    bool deleted = false;
};

TEST_F(JoinTo, CutsAndSplitsTable)
{
    const double gap = 0.01;
    const struct {
        const char* name;
        std::vector<JoinPlankDef> planks;
        std::function<void(CWoxJoinToParams&)> set;
        int32_t result;
        std::vector<PieceExpect> pieces;  // by list entry; the operators' ends are not checked (nan)
    } rows[] = {
        {"an operator across the middle splits the target, each end the gap from its face",
         {{0, 0, 4, 0, T}, {2, -1, 2, 1, O}},
         [](CWoxJoinToParams&) {},
         2,
         {{0, 1.95 - gap}, {NAN, NAN}, {2.05 + gap, 4}}},
        {"an operator over the end: no copy, the end cut at its near face",
         {{0, 0, 4, 0, T}, {3.97, -1, 3.97, 1, O}},
         [](CWoxJoinToParams&) {},
         1,
         {{0, 3.92 - gap}, {NAN, NAN}}},
        {"an operator over the begin: the begin cut at its far face",
         {{0, 0, 4, 0, T}, {0.02, -1, 0.02, 1, O}},
         [](CWoxJoinToParams&) {},
         1,
         {{0.07 + gap, 4}, {NAN, NAN}}},
        {"an operator just beyond the end is not found",
         {{0, 0, 4, 0, T}, {4.055, -1, 4.055, 1, O}},
         [](CWoxJoinToParams&) {},
         0,
         {{0, 4}, {NAN, NAN}}},
        {"expandopfind finds it; the cut is made at its true face",
         {{0, 0, 4, 0, T}, {4.055, -1, 4.055, 1, O}},
         [](CWoxJoinToParams& p) { p.joint.expandopfind = 0.01; },
         1,
         {{0, 4.005 - gap}, {NAN, NAN}}},
        {"halfrule, operator in the first half: the end part stays, no copy",
         {{0, 0, 4, 0, T}, {1, -1, 1, 1, O}},
         [](CWoxJoinToParams& p) { p.halfrule = true; },
         1,
         {{1.05 + gap, 4}, {NAN, NAN}}},
        {"halfrule, operator in the second half: split as without it",
         {{0, 0, 4, 0, T}, {3, -1, 3, 1, O}},
         [](CWoxJoinToParams& p) { p.halfrule = true; },
         2,
         {{0, 2.95 - gap}, {NAN, NAN}, {3.05 + gap, 4}}},
        {"forceside -1 keeps the end part",
         {{0, 0, 4, 0, T}, {3, -1, 3, 1, O}},
         [](CWoxJoinToParams& p) { p.forceside = -1; },
         1,
         {{3.05 + gap, 4}, {NAN, NAN}}},
        {"a kept end of the filter keeps the end part",
         {{0, 0, 4, 0, T}, {1, 0, 1, 2, O}},
         [](CWoxJoinToParams& p) {
             p.filter.flags = CWoxConnFilter::kLineToEnd;
             p.filter.disttoend = 1.0;
         },
         1,
         {{1.05 + gap, 4}, {NAN, NAN}}},
        {"without the filter the same meeting splits",
         {{0, 0, 4, 0, T}, {1, 0, 1, 2, O}},
         [](CWoxJoinToParams&) {},
         2,
         {{0, 0.95 - gap}, {NAN, NAN}, {1.05 + gap, 4}}},
        {"noadjust cuts nothing and makes no copy",
         {{0, 0, 4, 0, T}, {2, -1, 2, 1, O}},
         [](CWoxJoinToParams& p) { p.joint.noadjust = 1; },
         0,
         {{0, 4}, {NAN, NAN}}},
        {"two operators: three pieces",
         {{0, 0, 4, 0, T}, {1, -1, 1, 1, O}, {3, -1, 3, 1, O}},
         [](CWoxJoinToParams&) {},
         4,
         {{0, 0.95 - gap}, {NAN, NAN}, {NAN, NAN}, {1.05 + gap, 2.95 - gap}, {3.05 + gap, 4}}},
    };
    for (double s : {1.0, 0.25, 10.0}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << r.name << ", scale " << s);
            Place(r.planks, s);
            CWoxJoinToParams params(false);
            params.joint.kind = CWoxJointSettings::kKindCut;
            params.joint.jointgap = gap * s;
            r.set(params);
            params.joint.expandopfind *= s;
            params.filter.disttoend *= s;
            EXPECT_EQ(JoinPlankTo(*list_, params), r.result);
            ASSERT_EQ(list_->Count(), r.pieces.size());
            for (size_t i = 0; i < r.pieces.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "entry " << i);
                const PieceExpect& e = r.pieces[i];
                EXPECT_EQ(Piece(i)->DeleteState() != 0, e.deleted);
                if (std::isnan(e.x0))
                    continue;
                const CWoxBottomLine3D bl = Line(i);
                EXPECT_NEAR(bl.p0.x, e.x0 * s, 1e-9 * s);
                EXPECT_NEAR(bl.p1.x, e.x1 * s, 1e-9 * s);
                EXPECT_NEAR(bl.p0.y, 0.0, 1e-9 * s);
            }
            if (r.pieces.size() > r.planks.size()) {
                EXPECT_EQ(list_->Entries().back().flags & 3, T) << "a copy is listed with its target's flags";
            }
        }
    }
}

// removepart 1 removes the upper part: on a rising target the copy beyond the operator, on
// a falling one the target itself. Both are cut at the operator's faces.
TEST_F(JoinTo, RemovePartUpAndDown)
{
    const double t = 20.0 * kPi / 180.0;
    const double c = 2.0 * std::cos(t);  // the operator where the target is 2 along
    const struct {
        const char* name;
        double level;
        double tilt;
        int32_t removepart;
        bool targetDeleted;
    } rows[] = {
        {"rising, up removed", 0.0, t, 1, false},
        {"falling, up removed", 4.0 * std::sin(t), -t, 1, true},
        {"rising, down removed", 0.0, t, 2, true},
        {"falling, down removed", 4.0 * std::sin(t), -t, 2, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Place({{0, 0, 4 * std::cos(t), 0, T, r.level, r.tilt}, {c, -1, c, 1, O, 2 * std::sin(t) - 0.3, 0, 0.1, 0.8}});
        CWoxJoinToParams params(false);
        params.joint.kind = CWoxJointSettings::kKindCut;
        params.joint.removepart = r.removepart;
        EXPECT_EQ(JoinPlankTo(*list_, params), 2);
        ASSERT_EQ(list_->Count(), 3u);
        EXPECT_EQ(Piece(0)->DeleteState() != 0, r.targetDeleted);
        EXPECT_EQ(Piece(2)->DeleteState() != 0, !r.targetDeleted);
        EXPECT_EQ(Piece(2)->Guid(), APINULLGuid) << "the copy is made in the host only when saved";
        // The parts end at the operator's faces.
        EXPECT_NEAR(Piece(0)->GetMcList().EndOutlineDistance(false, MakePlane({c - 0.05, 0, 0}, {1, 0, 0})), 0.0, 1e-9);
        EXPECT_NEAR(Piece(2)->GetMcList().EndOutlineDistance(true, MakePlane({c + 0.05, 0, 0}, {-1, 0, 0})), 0.0, 1e-9);
    }
}

// An explicit plane instead of operators: every target meeting it is cut there, and one that
// stops short is lengthened to it when the plane lies within extendmaxlen.
TEST_F(JoinTo, ExplicitPlane)
{
    const struct {
        const char* name;
        double planeX;
        double extendmaxlen;
        int32_t result;
        size_t pieces;
        double end0;  // the first target's end
    } rows[] = {
        {"through both targets: four ends", 2.0, 50.0, 4, 4, 2.0},
        {"beyond both: each end reaches it", 5.0, 50.0, 2, 2, 5.0},
        {"beyond extendmaxlen: nothing", 7.0, 2.0, 0, 2, 4.0},
        {"within extendmaxlen of one target only", 5.5, 2.0, 1, 2, 5.5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Place({{0, 0, 4, 0, T}, {0, 1, 3, 1, T}});
        CWoxJoinToParams params(false);
        params.joint.kind = CWoxJointSettings::kKindCut;
        params.joint.extendmaxlen = r.extendmaxlen;
        params.hasPlane = true;
        params.plane = MakePlane({r.planeX, 0, 0}, {1, 0, 0});
        EXPECT_EQ(JoinPlankTo(*list_, params), r.result);
        EXPECT_EQ(list_->Count(), r.pieces);
        EXPECT_NEAR(Line(0).p1.x, r.end0, 1e-9);
    }
}

// An explicit plane with a part to remove: a target through it is split there once, and the
// part on the removed side goes, whichever way the target runs. (The copy split off is cut at
// its begin, not split again.)
TEST_F(JoinTo, ExplicitPlaneRemovesAPart)
{
    const double t = 30.0 * kPi / 180.0;
    const PlaneEq level1 = MakePlane({0, 0, 1.0}, {0, 0, 1});
    const PlaneEq level1Down = MakePlane({0, 0, 1.0}, {0, 0, -1});
    const struct {
        const char* name;
        double level;
        double tilt;
        int32_t removepart;
        int32_t result;
        size_t pieces;
        bool targetDeleted;
    } rows[] = {
        {"rising, above removed", 0.0, t, 1, 2, 2, false},
        {"rising, below removed", 0.0, t, 2, 1, 1, false},
        {"falling, above removed", 4.0 * std::sin(t), -t, 1, 1, 1, false},
        {"falling, below removed", 4.0 * std::sin(t), -t, 2, 2, 2, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Place({{0, 0, 4 * std::cos(t), 0, T, r.level, r.tilt}});
        CWoxJoinToParams params(false);
        params.joint.kind = CWoxJointSettings::kKindCut;
        params.joint.removepart = r.removepart;
        params.hasPlane = true;
        params.plane = level1;
        EXPECT_EQ(JoinPlankTo(*list_, params), r.result);
        ASSERT_EQ(list_->Count(), r.pieces);
        EXPECT_EQ(Piece(0)->DeleteState() != 0, r.targetDeleted);
        if (r.pieces == 2) {
            EXPECT_NE(Piece(1)->DeleteState(), 0) << "the part split off lies on the removed side";
        }
        // What stays lies on the kept side, reaching the plane at its farthest corner.
        const bool rising = r.tilt > 0.0;
        const bool keptAtBegin = (r.removepart == 1) == rising;
        const PlaneEq& outward = r.removepart == 1 ? level1 : level1Down;
        EXPECT_NEAR(Piece(0)->GetMcList().EndOutlineDistance(!keptAtBegin, outward), 0.0, 1e-9);
    }
}

// With deletefirst the first cut of an end takes ending shape 2 and a second operator whose
// face meets the first inside the piece cuts the same end again, adding its angled ending:
// the end then lies behind both faces, touching each.
TEST_F(JoinTo, DeleteFirstCutsOneEndTwice)
{
    for (bool deletefirst : {false, true}) {
        SCOPED_TRACE(deletefirst ? "deletefirst" : "plain angleddel");
        // Both operators lie mostly on the +y side, so their faces make no V.
        Place({{0, 0, 3.5, 0, T}, {3.5, -0.5, 3.5, 1.5, O}, {3.4, -0.5, 3.8, 1.5, O}});
        CWoxJoinToParams params(false);
        params.joint.kind = CWoxJointSettings::kKindCut;
        params.joint.endshape = 2;
        params.joint.deletefirst = deletefirst ? 1 : 0;
        EXPECT_EQ(JoinPlankTo(*list_, params), deletefirst ? 2 : 1);
        ASSERT_EQ(list_->Count(), 3u);
        const PlaneEq square = MakePlane({3.45, 0, 0}, {1, 0, 0});
        Vector3D n(2, -0.4, 0);
        n.Normalize();
        const PlaneEq slanted = MakePlane(Vector3D(3.5, 0, 0) - n * 0.05, n);
        CWoxMcList& mcs = Piece(0)->GetMcList();
        EXPECT_NEAR(mcs.EndOutlineDistance(false, slanted), 0.0, 1e-9);
        if (deletefirst) {
            EXPECT_NEAR(mcs.EndOutlineDistance(false, square), 0.0, 1e-9);
        } else {
            EXPECT_GT(mcs.EndOutlineDistance(false, square), 1e-3);
        }
    }
}

// Kinds 1 to 4 make tenon-type joints at the end: the end cut and the operator's mortise
// count, and the operator holds the pocket (none for a hidden shoe, which has its shoe).
TEST_F(JoinTo, TenonKindsMakeJoints)
{
    ShoeSettings();
    for (int32_t kind : {1, 2, 3, 4}) {
        SCOPED_TRACE(kind);
        Place({{0, 0, 4, 0, T}, {3.97, -1, 3.97, 1, O}});
        CWoxJoinToParams params(true);
        params.joint.kind = kind;
        params.joint.len = 0.05;
        params.joint.borderside = 0.01;
        params.joint.bottomwidth = 0.05;
        EXPECT_EQ(JoinPlankTo(*list_, params), kind == 4 ? 0 : 1);  // a balk wedge's end is no male joint
        EXPECT_EQ(params.markCount, 1);
        CWoxMcList& target = Piece(0)->GetMcList();
        CWoxMcList& op = Piece(1)->GetMcList();
        size_t pockets = 0, shoes = 0;
        for (size_t i = 0; i < op.Size(); ++i)
            pockets += op.At(i).GetCode() == 400;
        for (size_t i = 0; i < target.Size(); ++i)
            shoes += target.At(i).GetCode() == 211;
        EXPECT_EQ(pockets, kind == 3 ? 0u : 1u);
        EXPECT_EQ(shoes, kind == 3 ? 1u : 0u);
    }
}

// The "jointo" rule: its child's tag is the kind, its attributes the settings and filter.
TEST_F(JoinTo, RuleNode)
{
    Place({{0, 0, 4, 0, T}, {2, -1, 2, 1, O}});
    const XmlNode rule = XmlParseText("<jointo><cut jointgap='0.02'/></jointo>", nullptr, nullptr);
    ASSERT_TRUE(rule);
    EXPECT_EQ(RunJoinToRule(rule, *list_), 2);
    ASSERT_EQ(list_->Count(), 3u);
    EXPECT_NEAR(Line(0).p1.x, 1.93, 1e-9);
    EXPECT_NEAR(Line(2).p0.x, 2.07, 1e-9);

    // A tenon rule: the target split at the operator, each part tenoned into it.
    Place({{0, 0, 4, 0, T}, {2, -1, 2, 1, O}});
    EXPECT_EQ(RunJoinToRule(XmlParseText("<jointo><mortisetenon len='0.04'/></jointo>", nullptr, nullptr), *list_), 2);
    ASSERT_EQ(list_->Count(), 3u);
    EXPECT_NEAR(Line(0).p1.x, 1.99, 1e-9);
    EXPECT_NEAR(Line(2).p0.x, 2.01, 1e-9);
    size_t pockets = 0;
    for (size_t i = 0; i < Piece(1)->GetMcList().Size(); ++i)
        pockets += Piece(1)->GetMcList().At(i).GetCode() == 400;
    EXPECT_EQ(pockets, 2u) << "one from each side";
    Place({{0, 0, 4, 0, T}, {2, -1, 2, 1, O}});
    try {
        RunJoinToRule(XmlParseText("<jointo><cut conntype='endtoend||linex'/></jointo>", nullptr, nullptr), *list_);
        ADD_FAILURE() << "no error";
    } catch (const XMLException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Bad conntype=\"endtoend||linex\"", 0), 0u) << e.what();
    }
    try {
        RunJoinToRule(XmlParseText("<jointo/>", nullptr, nullptr), *list_);
        ADD_FAILURE() << "no error";
    } catch (const XMLException& e) {
        EXPECT_NE(std::string(e.what()).find("jointo"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Line(0).p1.x, 4.0) << "a failed rule cuts nothing";
}

}  // namespace

namespace {

using woxtest::LengthText;

// The markings an operator received: (side, x1, y1, x2, y2, text).
struct MarkSeen {
    int32_t side;
    double x1, y1, x2, y2;
    std::string text;
};
std::vector<MarkSeen> Markings(IWoxPlankHandler* piece)
{
    std::vector<MarkSeen> out;
    CWoxMcList& list = piece->GetMcList();
    for (size_t i = 0; i < list.Size(); ++i) {
        const CWoxMcBase& m = list.At(i);
        if (m.GetCode() == 303)
            out.push_back({McValueToInt(m.par[8]), m.par[1], m.par[2], m.par[3], m.par[4], m.text.ToCP1252()});
    }
    return out;
}

CWoxJoinToOpRecord OpRecord(IWoxPlankHandler* op)
{
    CWoxJoinToOpRecord r;
    r.op = op;
    return r;
}

// domark 1: the operator is marked on each face a cut end meets, along the target's two side
// lines, the text on the first; domark 2: where the target's bottom face lies on it.
TEST_F(JoinTo, Markings)
{
    Place({{0, 0, 4, 0, T}, {2, -1, 2, 1, O}});
    Piece(0)->SetElemId("A12");
    CWoxJoinToParams params(false);
    params.joint.kind = CWoxJointSettings::kKindCut;
    params.domark = 1;
    params.marktext = "<l> <ID>";
    EXPECT_EQ(JoinPlankTo(*list_, params), 2);
    EXPECT_EQ(params.markCount, 2);
    std::vector<MarkSeen> marks = Markings(Piece(1));
    ASSERT_EQ(marks.size(), 4u);
    const std::string text = LengthText(4.0) + " A12";
    // The operator runs along +y from y = -1: the target's sides lie 0.95 and 1.05 along it,
    // its near face is the operator's left side (4), its far face the right side (2).
    const struct {
        int32_t side;
        double x;
        std::string text;
    } want[] = {{4, 0.95, text}, {4, 1.05, ""}, {2, 0.95, text}, {2, 1.05, ""}};
    for (const auto& w : want) {
        SCOPED_TRACE(testing::Message() << "side " << w.side << " at " << w.x);
        const auto it = std::find_if(marks.begin(), marks.end(), [&](const MarkSeen& m) {
            return m.side == w.side && std::fabs(m.x1 - w.x) < 1e-9 && std::fabs(m.x2 - w.x) < 1e-9;
        });
        ASSERT_NE(it, marks.end());
        EXPECT_NEAR(std::fabs(it->y2 - it->y1), 0.2, 1e-9) << "across the operator's whole height";
        EXPECT_EQ(it->text, w.text);
    }

    for (int32_t lines : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "marklines " << lines);
        Place({{0, 0, 4, 0, T}, {2, -1, 2, 1, O, -0.2}});
        CWoxJoinToParams on(false);
        on.joint.kind = CWoxJointSettings::kKindCut;
        on.domark = 2;
        on.markface = 3;
        on.marklines = lines;
        on.marktext = "<L>";
        EXPECT_EQ(JoinPlankTo(*list_, on), 0) << "lying on the operator cuts nothing";
        EXPECT_EQ(on.markCount, 1);
        marks = Markings(Piece(1));
        ASSERT_EQ(marks.size(), lines ? 1u : 2u);
        std::vector<double> xs;
        for (const MarkSeen& m : marks) {
            EXPECT_EQ(m.side, 1) << "the operator's top";
            EXPECT_NEAR(m.x1, m.x2, 1e-9);
            EXPECT_NEAR(std::fabs(m.y2 - m.y1), 0.1, 1e-9) << "across the operator's top";
            xs.push_back(m.x1);
        }
        std::sort(xs.begin(), xs.end());
        if (lines) {
            EXPECT_NEAR(xs[0], 1.0, 1e-9);
            EXPECT_EQ(marks[0].text, LengthText(4.0));
        } else {
            EXPECT_NEAR(xs[0], 0.95, 1e-9);
            EXPECT_NEAR(xs[1], 1.05, 1e-9);
        }
    }
}

// endfaces 2: the target's end is cut on the mitre plane of target and operator (both
// running into the corner), no copy.
TEST_F(JoinTo, MitreWithEndFaces)
{
    Place({{0, 0, 3, 0, T}, {3, 2, 3, 0, O}});
    CWoxJoinToParams params(false);
    params.joint.kind = CWoxJointSettings::kKindCut;
    params.joint.endfaces = 2;
    EXPECT_EQ(JoinPlankTo(*list_, params), 1);
    EXPECT_EQ(list_->Count(), 2u);
    Vector3D n(1, 1, 0);
    n.Normalize();
    EXPECT_NEAR(Piece(0)->GetMcList().EndOutlineDistance(false, MakePlane({3, 0, 0}, n)), 0.0, 1e-9);
    EXPECT_NEAR(Line(0).p0.x, 0.0, 1e-12);
    EXPECT_TRUE(Piece(1)->GetMcList().Empty()) << "the operator is not cut";
}

// The V into the outside corner of two operators: its two planes are the operators' faces
// pulled back by the gap, at either end of the target.
TEST_F(JoinTo, VCutIntoACorner)
{
    const double r2 = std::sqrt(0.5);
    const struct {
        const char* name;
        bool atBegin;
        Vector3D apex;
        Vector3D n1, n2;  // the operators' faces towards the target
        Vector3D d1, d2;  // the operators' directions from the apex
        double gap;
        int32_t endshape;
        double endAfter;  // where the target's cut end lies along x
    } rows[] = {
        {"at the end", false, {4.2, 0, 0}, {-r2, r2, 0}, {-r2, -r2, 0}, {1, 1, 0}, {1, -1, 0}, 0.0, 0, 4.25},
        {"at the end with a gap", false, {4.2, 0, 0}, {-r2, r2, 0}, {-r2, -r2, 0}, {1, 1, 0}, {1, -1, 0}, 0.01, 0,
         4.25 - 0.01 / r2},
        {"at the begin", true, {-0.2, 0, 0}, {r2, r2, 0}, {r2, -r2, 0}, {-1, 1, 0}, {-1, -1, 0}, 0.0, 0, -0.25},
        {"endshape 1, the V beyond the end: the end stays", false, {4.2, 0, 0}, {-r2, r2, 0}, {-r2, -r2, 0},
         {1, 1, 0}, {1, -1, 0}, 0.0, 1, 4.0},
        {"the operators swapped", false, {4.2, 0, 0}, {-r2, -r2, 0}, {-r2, r2, 0}, {1, -1, 0}, {1, 1, 0}, 0.0, 0,
         4.25},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const Vector3D e1 = r.apex + r.d1, e2 = r.apex + r.d2;
        Place({{0, 0, 4, 0, T}, {r.apex.x, r.apex.y, e1.x, e1.y, O}, {r.apex.x, r.apex.y, e2.x, e2.y, O}});
        const PlaneEq p1 = MakePlane(r.apex, r.n1), p2 = MakePlane(r.apex, r.n2);
        CWoxJoinToHitMap hits;
        CWoxJoinToHit& a = hits[{p1, 4.2}];
        a.nearPlane = a.farPlane = p1;
        a.ops.push_back(OpRecord(Piece(1)));
        CWoxJoinToHit& b = hits[{p2, 4.2}];
        b.nearPlane = b.farPlane = p2;
        b.ops.push_back(OpRecord(Piece(2)));
        CWoxJoinToParams params(false);
        params.joint.endshape = r.endshape;
        const CWoxPlankBody body(Piece(0));
        ASSERT_FALSE(CreateVCutEnding(body, params, hits, std::next(hits.begin())->second, r.atBegin, r.gap))
            << "only for the first entry";
        ASSERT_TRUE(CreateVCutEnding(body, params, hits, hits.begin()->second, r.atBegin, r.gap));
        EXPECT_NEAR(r.atBegin ? Line(0).p0.x : Line(0).p1.x, r.endAfter, 1e-9);
        CWoxMcList& list = Piece(0)->GetMcList();
        ASSERT_EQ(list.Size(), 1u);
        const CWoxMcBase& v = list.At(0);
        EXPECT_EQ(v.GetCode(), r.atBegin ? 114 : 214);
        EXPECT_EQ(McValueToInt(v.par[1]), 3) << "the ridge crosses the bottom face nearest its middle";
        VCutEndGeometry g;
        ASSERT_TRUE(CalcVCutEndGeometry(v, CWoxPlankBody(Piece(0)), g));
        // Each face pulled back by the gap towards the target.
        PlaneEq q1 = p1, q2 = p2;
        q1.d -= r.gap;
        q2.d -= r.gap;
        const bool firstIsQ1 = CompareTo(g.first, q1, 1e-7) != 0;
        EXPECT_NE(CompareTo(g.first, firstIsQ1 ? q1 : q2, 1e-7), 0);
        EXPECT_NE(CompareTo(g.second, firstIsQ1 ? q2 : q1, 1e-7), 0);
    }

    // Three entries, or a missing operator, make no V.
    Place({{0, 0, 4, 0, T}, {4.2, 0, 5.2, 1, O}, {4.2, 0, 5.2, -1, O}});
    CWoxJoinToHitMap three;
    for (double pos : {4.1, 4.2, 4.3}) {
        CWoxJoinToHit& h = three[{MakePlane({pos, 0, 0}, {-1, 0, 0}), pos}];
        h.nearPlane = h.farPlane = MakePlane({pos, 0, 0}, {-r2, pos > 4.2 ? r2 : -r2, 0});
        h.ops.push_back(OpRecord(Piece(1)));
    }
    CWoxJoinToParams params(false);
    EXPECT_FALSE(CreateVCutEnding(CWoxPlankBody(Piece(0)), params, three, three.begin()->second, false, 0.0));
    three.erase(std::next(three.begin()));
    std::prev(three.end())->second.ops.clear();
    EXPECT_FALSE(CreateVCutEnding(CWoxPlankBody(Piece(0)), params, three, three.begin()->second, false, 0.0));
    EXPECT_TRUE(Piece(0)->GetMcList().Empty());
    EXPECT_NEAR(Line(0).p1.x, 4.0, 1e-12);
}

}  // namespace
