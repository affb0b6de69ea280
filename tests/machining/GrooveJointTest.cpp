// Groove joints over plank objects of the shipped plank part: operators cut where they pass
// through a target, split when they go on beyond, removed when inside; grooves made once
// per pair, square grooves, forced depths, balk joints, the groove rule, stored groove
// operations made again, and a groove's box cut into another piece.
//
// Oracle: a sill of width 0.2 and height 0.1 lies along +x from (0, 0) at level 0; its
// top face is at z = 0.1, its faces across at y = -0.1 and 0.1. A vertical post of section
// w x h placed at (c, 0) has its width across y (-w/2..w/2) and its height towards -x, from
// its bottom side at x = c: it occupies x = c - h..c. Everything is scaled by s to check
// several sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostFixture.h"
#include "PieceTestSupport.h"
#include "PlankListFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "HostApp.h"
#include "machining/ConnFilter.h"
#include "machining/CreateOps.h"
#include "machining/GrooveJoint.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace {

using woxtest::kPi;

using woxtest::O;
using woxtest::T;

// A plank from (x0, y0, z0) to (x1, y1, z1) with its list flags; the section 0.2 x 0.1 unless given.
using PlankDef = woxtest::PlankLine;

class GrooveJoint : public woxtest::PlankListFixture {
protected:
    GrooveJoint() : PlankListFixture(0.2, 0.1) {}

    // The grooves (301) of the entry.
    std::vector<const CWoxMcBase*> Grooves(size_t i, int32_t code = 301)
    {
        std::vector<const CWoxMcBase*> out;
        CWoxMcList& list = Piece(i)->GetMcList();
        for (size_t k = 0; k < list.Size(); ++k)
            if (list.At(k).par[0] == code)
                out.push_back(&list.At(k));
        return out;
    }
    static CWoxGroRun Run(int32_t kind = 2)
    {
        CWoxGroRun run;
        run.settings.kind = kind;
        run.settings.extendmaxlen = 50.0;
        return run;
    }
};

// Prints what the run made, for looking at a failing case.
std::string Dump(CWoxPlankList& list)
{
    std::string out;
    char buf[512];
    for (size_t i = 0; i < list.Count(); ++i) {
        IWoxPlankHandler* piece = list.Entries()[i].piece;
        CWoxBottomLine3D bl;
        piece->GetBottomLine3D(bl, 0);
        std::snprintf(buf, sizeof buf, "%zu: (%g %g %g)-(%g %g %g) del %d\n", i, bl.p0.x, bl.p0.y, bl.p0.z, bl.p1.x,
                      bl.p1.y, bl.p1.z, int(piece->DeleteState()));
        out += buf;
        CWoxMcList& mcs = piece->GetMcList();
        for (size_t k = 0; k < mcs.Size(); ++k) {
            out += "   mc";
            for (int j = 0; j < 16; ++j) {
                std::snprintf(buf, sizeof buf, " %g", mcs.At(k).par[j]);
                out += buf;
            }
            out += "\n";
        }
    }
    return out;
}

// A groove's mouth on its face: the box of its line and the line moved by its width to the
// left, with its side and depth.
struct Mouth {
    int side;
    double depth, xMin, xMax, yMin, yMax;
};

Mouth MouthOf(const CWoxMcBase& g)
{
    const double x1 = g.par[1], y1 = g.par[2], x2 = g.par[3], y2 = g.par[4], w = g.par[6];
    const double len = std::hypot(x2 - x1, y2 - y1);
    const double lx = -(y2 - y1) / len * w, ly = (x2 - x1) / len * w;
    Mouth m{int(g.par[8]), g.par[5], 1e100, -1e100, 1e100, -1e100};
    for (double x : {x1, x2, x1 + lx, x2 + lx}) {
        m.xMin = std::min(m.xMin, x);
        m.xMax = std::max(m.xMax, x);
    }
    for (double y : {y1, y2, y1 + ly, y2 + ly}) {
        m.yMin = std::min(m.yMin, y);
        m.yMax = std::max(m.yMax, y);
    }
    return m;
}

void ExpectMouth(const CWoxMcBase& g, const Mouth& e, double tol)
{
    const Mouth m = MouthOf(g);
    EXPECT_EQ(m.side, e.side);
    EXPECT_NEAR(m.depth, e.depth, tol);
    EXPECT_NEAR(m.xMin, e.xMin, tol);
    EXPECT_NEAR(m.xMax, e.xMax, tol);
    EXPECT_NEAR(m.yMin, e.yMin, tol);
    EXPECT_NEAR(m.yMax, e.yMax, tol);
}

// A post 0.1 x 0.1 through the sill at x = 1 from z = -0.5 to 0.6 is split in two; each part
// ends at the sill's faces as the groove offsets move them. Left 0.02 short of the faces,
// the parts sit 0.02 deep in the sill, which is grooved there: on its top (side 1) and its
// bottom (side 3), over the post's x = 0.9..1.0 and 0.05..0.15 across the face (the face
// runs from the sill's right side at y = -0.1). At the faces themselves nothing is sunk
// and nothing grooved.
TEST_F(GrooveJoint, PostThroughSillIsSplit)
{
    for (double s : {1.0, 0.25, 10.0}) {
        for (double sunk : {0.02, 0.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << ", sunk " << sunk);
            Place({{0, 0, 0, 2, 0, 0, T}, {1, 0, -0.5, 1, 0, 0.6, O, 0.1, 0.1}}, s);
            CWoxGroRun run = Run();
            PlankBodyOffsets grooveOffsets, searchOffsets;
            grooveOffsets.top = grooveOffsets.bottom = -sunk * s;
            MakeGrooveJoint(*list_, run, grooveOffsets, searchOffsets);
            ASSERT_EQ(list_->Count(), 3u) << Dump(*list_);
            EXPECT_EQ(list_->Entries()[2].flags & 3, O) << "the part beyond goes on as an operator";
            const CWoxBottomLine3D lower = Line(1), upper = Line(2);
            EXPECT_NEAR(lower.p0.z, -0.5 * s, 1e-9 * s);
            EXPECT_NEAR(lower.p1.z, sunk * s, 1e-9 * s);
            EXPECT_NEAR(upper.p0.z, (0.1 - sunk) * s, 1e-9 * s);
            EXPECT_NEAR(upper.p1.z, 0.6 * s, 1e-9 * s);
            const std::vector<const CWoxMcBase*> grooves = Grooves(0);
            if (sunk == 0.0) {
                EXPECT_EQ(grooves.size(), 0u) << Dump(*list_);
                EXPECT_EQ(run.count, 1);
                continue;
            }
            ASSERT_EQ(grooves.size(), 2u) << Dump(*list_);
            EXPECT_EQ(run.count, 3) << "one cut, two grooves";
            for (const CWoxMcBase* g : grooves) {
                const int side = int(g->par[8]);
                EXPECT_TRUE(side == 1 || side == 3) << side;
                ExpectMouth(*g, {side, sunk * s, 0.9 * s, 1.0 * s, 0.05 * s, 0.15 * s}, 1e-9 * s);
            }
            EXPECT_TRUE(Grooves(1).empty());
            EXPECT_TRUE(Grooves(2).empty());
        }
    }
}

// A post standing in the sill, grooved with the sill's faces 0.02 short: one starting below
// that offset face is cut at it and sunk 0.02 into the sill; one already ending on it, as
// that cut leaves a post, is not cut again but sits just as deep. Both give the sill the same
// groove on its top over the post's x = 0.9..1.0, 0.05..0.15 across, 0.02 deep: a groove made
// again after the run that cut the post is the groove that run made.
TEST_F(GrooveJoint, PostEndingOnTheOffsetFaceIsGroovedAsCut)
{
    const struct {
        const char* name;
        double z0;
        int32_t count;
    } rows[] = {
        {"cut in the run", 0.05, 2},
        {"ending where a cut left it", 0.08, 1},
    };
    for (double s : {1.0, 0.25, 10.0}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << "scale " << s << ", " << r.name);
            Place({{0, 0, 0, 2, 0, 0, T}, {1, 0, r.z0, 1, 0, 0.6, O, 0.1, 0.1}}, s);
            CWoxGroRun run = Run();
            PlankBodyOffsets grooveOffsets;
            grooveOffsets.top = grooveOffsets.bottom = -0.02 * s;
            MakeGrooveJoint(*list_, run, grooveOffsets, PlankBodyOffsets());
            EXPECT_EQ(run.count, r.count);
            EXPECT_NEAR(Line(1).p0.z, 0.08 * s, 1e-9 * s);
            const std::vector<const CWoxMcBase*> grooves = Grooves(0);
            ASSERT_EQ(grooves.size(), 1u) << Dump(*list_);
            ExpectMouth(*grooves[0], {1, 0.02 * s, 0.9 * s, 1.0 * s, 0.05 * s, 0.15 * s}, 1e-9 * s);
        }
    }
}

// A block lying wholly inside the beam goes: marked at once, counted, and deleted from the
// project when the command's environment commits; the beam is left as it was.
TEST_F(GrooveJoint, BlockInsideBeamIsRemoved)
{
    Place({{0, 0, 0, 2, 0, 0, T}, {0.9, 0, 0.02, 1.1, 0, 0.02, O, 0.1, 0.05}});
    const API_Guid block = Piece(1)->Guid();
    CWoxGroRun run = Run();
    MakeGrooveJoint(*list_, run, PlankBodyOffsets(), PlankBodyOffsets());
    EXPECT_EQ(run.count, 1);
    EXPECT_NE(Piece(1)->DeleteState(), 0);
    EXPECT_EQ(Piece(0)->GetMcList().Size(), 0u) << Dump(*list_);
    EXPECT_NEAR(Line(0).length, 2.0, 1e-12);
    ASSERT_NE(hostapp::Application::Get().FindElement(block), nullptr);
    woxtest::InUndoStep([&] { EXPECT_TRUE(env_->Close()); });
    EXPECT_EQ(hostapp::Application::Get().FindElement(block), nullptr);
}

// A batten across the sill's top, sunk 0.03, met twice with one done-set: grooved the first
// time only.
TEST_F(GrooveJoint, PairMetTwiceIsGroovedOnce)
{
    Place({{0, 0, 0, 2, 0, 0, T}, {1, -0.5, 0.07, 1, 0.5, 0.07, O, 0.1, 0.1}});
    CWoxGroRun run = Run();
    CWoxGroDoneSet done;
    const CWoxPlankBody sill(Piece(0));
    const PlankBodyOffsets none;
    EXPECT_TRUE(GrooveByOperator(sill, Piece(0), T, run, none, *list_, Piece(1), done, 0, 0, true));
    EXPECT_FALSE(GrooveByOperator(sill, Piece(0), T, run, none, *list_, Piece(1), done, 0, 0, true));
    EXPECT_EQ(run.count, 1);
    const std::vector<const CWoxMcBase*> grooves = Grooves(0);
    ASSERT_EQ(grooves.size(), 1u) << Dump(*list_);
    ExpectMouth(*grooves[0], {1, 0.03, 0.95, 1.05, 0.0, 0.2}, 1e-9);
}

// A batten across the sill's top sloping up along y: its bottom is 0.04 below the top at the
// sill's right side (y = -0.1) and 0.02 at its left (y = 0.1). Square to the face, the groove
// takes the batten's whole footprint x = 0.95..1.05 across the face, as deep as the deepest
// point, with no cross angle and no tilt; without force90 it follows the slope.
TEST_F(GrooveJoint, Force90OnASlopingOperator)
{
    for (double s : {1.0, 0.25, 10.0}) {
        for (bool square : {true, false}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << (square ? ", square" : ", sloping"));
            Place({{0, 0, 0, 2, 0, 0, T}, {1, -1, -0.03, 1, 1, 0.17, O, 0.1, 0.1}}, s);
            CWoxGroRun run = Run();
            run.settings.force90 = square;
            MakeGrooveJoint(*list_, run, PlankBodyOffsets(), PlankBodyOffsets());
            const std::vector<const CWoxMcBase*> grooves = Grooves(0);
            ASSERT_EQ(grooves.size(), 1u) << Dump(*list_);
            const CWoxMcBase& g = *grooves[0];
            if (!square) {
                EXPECT_GT(std::fabs(g.par[7]) + std::fabs(g.par[9]), 1.0) << "the groove follows the slope" << Dump(*list_);
                continue;
            }
            ExpectMouth(g, {1, 0.04 * s, 0.95 * s, 1.05 * s, 0.0, 0.2 * s}, 1e-9 * s);
            EXPECT_EQ(g.par[7], 0.0);
            EXPECT_EQ(g.par[9], 0.0);
            // The line runs up the face at the box's right edge.
            EXPECT_NEAR(g.par[1], 1.05 * s, 1e-9 * s);
            EXPECT_NEAR(g.par[3], 1.05 * s, 1e-9 * s);
            EXPECT_NEAR(g.par[6], 0.1 * s, 1e-9 * s);
        }
    }
}

// A batten 0.1 wide lying along the sill, rising 0.14 per unit from its bottom at z = 0.06 at
// x = 0.5, sinks into the middle of the top face: its bottom leaves the face at
// x = 0.5 + 0.04 / 0.14 and its begin face, square to it, meets the face at
// x = 0.5 - 0.14 x 0.04. Square to the face the groove spans that stretch, 0.05..0.15 across,
// as deep as the batten's lowest edge (0.04), its line along the stretch's lower side.
TEST_F(GrooveJoint, Force90InTheMiddleOfTheFace)
{
    for (double s : {1.0, 0.25, 10.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        Place({{0, 0, 0, 2, 0, 0, T}, {0.5, 0, 0.06, 1.5, 0, 0.2, O, 0.1, 0.1}}, s);
        CWoxGroRun run = Run();
        run.settings.force90 = true;
        MakeGrooveJoint(*list_, run, PlankBodyOffsets(), PlankBodyOffsets());
        const std::vector<const CWoxMcBase*> grooves = Grooves(0);
        ASSERT_EQ(grooves.size(), 1u) << Dump(*list_);
        const CWoxMcBase& g = *grooves[0];
        // The footprint comes from the polygon engine, which keeps micrometres.
        ExpectMouth(g, {1, 0.04 * s, (0.5 - 0.14 * 0.04) * s, (0.5 + 0.04 / 0.14) * s, 0.05 * s, 0.15 * s}, 1e-6);
        EXPECT_NEAR(g.par[2], 0.05 * s, 1e-9 * s);
        EXPECT_NEAR(g.par[4], 0.05 * s, 1e-9 * s);
        EXPECT_EQ(g.par[7], 0.0);
        EXPECT_EQ(g.par[9], 0.0);
    }
}

// With a forced depth a post through the sill is not cut: the sill is grooved 0.03 deep from
// each face the post passes, from below and from above, square or not. The passes stop at
// the first face the post does not reach from outside: a post that begins inside the sill
// makes none.
TEST_F(GrooveJoint, ForcedDepthPasses)
{
    const struct {
        const char* name;
        double z0;
        bool force90;
        std::vector<int> sides;
    } rows[] = {
        {"through", -0.5, false, {1, 3}},
        {"through, square", -0.5, true, {1, 3}},
        // The first face lies behind the post's begin: no pass is made at all.
        {"from inside", 0.05, false, {}},
        {"from inside, square", 0.05, true, {}},
    };
    for (double s : {1.0, 0.25, 10.0}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << r.name << ", scale " << s);
            Place({{0, 0, 0, 2, 0, 0, T}, {1, 0, r.z0, 1, 0, 0.6, O, 0.1, 0.1}}, s);
            CWoxGroRun run = Run();
            run.settings.forcedepth = 0.03 * s;
            run.settings.force90 = r.force90;
            MakeGrooveJoint(*list_, run, PlankBodyOffsets(), PlankBodyOffsets());
            ASSERT_EQ(list_->Count(), 2u) << "nothing split";
            EXPECT_NEAR(Line(1).p0.z, r.z0 * s, 1e-9 * s);
            EXPECT_NEAR(Line(1).p1.z, 0.6 * s, 1e-9 * s);
            std::vector<const CWoxMcBase*> grooves = Grooves(0);
            ASSERT_EQ(grooves.size(), r.sides.size()) << Dump(*list_);
            EXPECT_EQ(run.count, int32_t(r.sides.size()));
            std::sort(grooves.begin(), grooves.end(),
                      [](const CWoxMcBase* a, const CWoxMcBase* b) { return a->par[8] < b->par[8]; });
            for (size_t i = 0; i < grooves.size(); ++i)
                ExpectMouth(*grooves[i], {r.sides[i], 0.03 * s, 0.9 * s, 1.0 * s, 0.05 * s, 0.15 * s}, 1e-9 * s);
            EXPECT_EQ(Piece(1)->DeleteState(), 0) << "a pass says nothing of the post itself";
        }
    }
}

// A run with a link splitting a leaning post through the sill, made first and made again.
// The post's end cuts carry its main operation from the first cut on, and the copy grooves
// the sill under a pair of its own. Made again, the split leaves the stored operation
// without partners: the sill's partner goes, its grooves kept.
TEST_F(GrooveJoint, SplitWithALink)
{
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "made again" : "first run");
        // The post leans, so that its cuts leave angled endings that name their operation.
        Place({{0, 0, 0, 2, 0, 0, T}, {0.9, 0, -0.5, 1.1, 0, 0.6, O, 0.1, 0.1}});
        IWoxPlankHandler* sill = Piece(0);
        IWoxPlankHandler* post = Piece(1);
        const API_Guid postGuid = post->Guid();
        WoxGroLink link;
        link.record.usemargins = 1;
        link.record.follow = 1;
        link.record.overtop = link.record.overbot = -0.02;
        int32_t mainId = 0;
        if (!again) {
            CWoxGroRun run = Run();
            run.link = &link;
            PlankBodyOffsets grooveOffsets;
            grooveOffsets.top = grooveOffsets.bottom = -0.02;
            // The copy is created in the host, which takes new elements only in an undo step.
            woxtest::InUndoStep([&] { MakeGrooveJoint(*list_, run, grooveOffsets, PlankBodyOffsets()); });
            ASSERT_EQ(post->GetOpContainer().Count(), 1u);
            mainId = post->GetOpContainer().At(0)->id;
        } else {
            const int32_t partnerId = LinkGrooveOps(&link, sill, post);
            ASSERT_NE(partnerId, 0);
            mainId = link.mainId;
            auto* main = dynamic_cast<CWoxOpGro*>(post->GetOpContainer().FindById(mainId));
            ASSERT_NE(main, nullptr);
            woxtest::InUndoStep([&] { EXPECT_EQ(ReapplyGrooveOp(*main, post, false), 1); });
            EXPECT_TRUE(main->targets.empty());
            EXPECT_EQ(sill->GetOpContainer().FindById(partnerId), nullptr);
            EXPECT_EQ(Grooves(0).size(), 2u) << "the partner went with flags 8, its grooves kept";
        }
        // The post's end cut, made before any groove, carries its main operation.
        size_t cuts = 0;
        CWoxMcList& mcs = post->GetMcList();
        for (size_t i = 0; i < mcs.Size(); ++i, ++cuts)
            EXPECT_EQ(mcs.At(i).par[15], double(mainId)) << Dump(*list_);
        EXPECT_GT(cuts, 0u);
        // The copy is the piece the sill's remaining operations name besides the post.
        IWoxPlankHandler* copy = nullptr;
        CWoxOpContainer& sillOps = sill->GetOpContainer();
        for (size_t i = 0; i < sillOps.Count(); ++i)
            for (const CWoxOpTarget& t : sillOps.At(i)->targets)
                if (t.guid != postGuid)
                    copy = WoxSettings().FindPlankHandler(t.guid, false);
        ASSERT_NE(copy, nullptr);
        // The copy grooves the sill under a pair of its own.
        EXPECT_EQ(copy->GetOpContainer().Count(), 1u);
        EXPECT_EQ(sillOps.Count(), again ? 1u : 2u);
        size_t namingPost = 0;
        for (size_t i = 0; i < sillOps.Count(); ++i)
            for (const CWoxOpTarget& t : sillOps.At(i)->targets)
                namingPost += t.guid == postGuid ? 1 : 0;
        EXPECT_EQ(namingPost, again ? 0u : 1u);
    }
}

// Grooves already in the sill where a linked run grooves it: one that covers the new one
// (as deep or deeper over the same mouth) keeps its place and the new one is dropped; one
// the new one covers goes. Once an operator of the run was split nothing is compared.
TEST_F(GrooveJoint, ExistingGroovesTable)
{
    const struct {
        const char* name;
        double oldDepth;
        bool splitBefore;
        std::vector<double> depths;  // of the sill's grooves afterwards
        bool made;
    } rows[] = {
        {"an older deeper groove covers the new one", 0.05, false, {0.05}, false},
        {"the new groove covers an older shallower one", 0.01, false, {0.03}, true},
        {"after a split both stay", 0.01, true, {0.01, 0.03}, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Place({{0, 0, 0, 2, 0, 0, T}, {1, -0.5, 0.07, 1, 0.5, 0.07, O, 0.1, 0.1}});
        const CWoxPlankBody sill(Piece(0));
        const PlankBodyOffsets none;
        {
            CWoxGroRun plain = Run();
            CWoxGroDoneSet done;
            ASSERT_TRUE(GrooveByOperator(sill, Piece(0), T, plain, none, *list_, Piece(1), done, 0, 0, false));
        }
        CWoxMcList& mcs = Piece(0)->GetMcList();
        ASSERT_EQ(mcs.Size(), 1u);
        mcs.At(0).par[5] = r.oldDepth;
        WoxGroLink link;
        link.record.follow = 1;
        CWoxGroRun run = Run();
        run.link = &link;
        run.opSplit = r.splitBefore;
        CWoxGroDoneSet done;
        EXPECT_EQ(GrooveByOperator(sill, Piece(0), T, run, none, *list_, Piece(1), done, 0, 0, false), r.made);
        std::vector<double> depths;
        for (const CWoxMcBase* g : Grooves(0))
            depths.push_back(g->par[5]);
        std::sort(depths.begin(), depths.end());
        ASSERT_EQ(depths.size(), r.depths.size()) << Dump(*list_);
        for (size_t i = 0; i < depths.size(); ++i)
            EXPECT_NEAR(depths[i], r.depths[i], 1e-9);
    }
}

// par10 of a groove is the forced operator side when it names a long face (below 4), else 0.
TEST_F(GrooveJoint, OperatorSideOfTheGroove)
{
    const struct {
        int8_t forceoperatorside;
        double par10;
    } rows[] = {{0, 0}, {1, 1}, {3, 3}, {4, 0}, {6, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(int(r.forceoperatorside));
        Place({{0, 0, 0, 2, 0, 0, T}, {1, -0.5, 0.07, 1, 0.5, 0.07, O, 0.1, 0.1}});
        CWoxGroRun run = Run();
        run.settings.forceoperatorside = r.forceoperatorside;
        CWoxGroDoneSet done;
        ASSERT_TRUE(GrooveByOperator(CWoxPlankBody(Piece(0)), Piece(0), T, run, PlankBodyOffsets(), *list_, Piece(1),
                                     done, 0, 0, false));
        ASSERT_EQ(Grooves(0).size(), 1u);
        EXPECT_EQ(Grooves(0)[0]->par[10], r.par10);
    }
}

// The operator-first walk: without marginsearch only an operator the search body meets is
// tried, with it every one, grooved as far as the groove offsets reach; a connection filter
// refusing the pair grooves nothing.
TEST_F(GrooveJoint, OperatorFirstWalkTable)
{
    const struct {
        const char* name;
        double battenZ;   // a batten 0.1 high across the sill, whose top is at 0.1
        double reach;     // how far the groove offsets raise the sill's top
        bool marginsearch;
        const char* filter;  // null: none
        size_t grooves;
    } rows[] = {
        {"the search body misses a batten above", 0.12, 0.05, false, nullptr, 0},
        {"marginsearch tries it anyway", 0.12, 0.05, true, nullptr, 1},
        {"a filter that accepts bodies meeting", 0.07, 0.0, false, "<f conntype='hasx'/>", 1},
        {"a filter that refuses the pair", 0.07, 0.0, false, "<f conntype='endtoend'/>", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Place({{0, 0, 0, 2, 0, 0, T}, {1, -0.5, r.battenZ, 1, 0.5, r.battenZ, O, 0.1, 0.1}});
        CWoxGroRun run = Run();
        run.settings.marginsearch = r.marginsearch;
        CWoxConnFilter filter;
        if (r.filter != nullptr) {
            filter.ReadXml(XmlParseText(r.filter, nullptr, nullptr));
            run.filter = &filter;
        }
        PlankBodyOffsets grooveOffsets;
        grooveOffsets.top = r.reach;
        MakeGrooveJoint(*list_, run, grooveOffsets, PlankBodyOffsets());
        EXPECT_EQ(Grooves(0).size(), r.grooves) << Dump(*list_);
    }
}

// Balk borders (kind 1) over a balk 3 long with posts through it at x = 1 and 2: each post
// marks the balk with a balk joint centred on it (x = 0.95 and 1.95), 0.1 + 2 x 0.005 long,
// with the three borders; the posts are split at the faces moved in by the borders and sit
// that deep in grooves on the balk's top and bottom.
TEST_F(GrooveJoint, BalkJointsOfKindOne)
{
    for (double s : {1.0, 0.25, 10.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        Place({{0, 0, 0, 3, 0, 0, T}, {1, 0, -0.5, 1, 0, 0.6, O, 0.1, 0.1}, {2, 0, -0.5, 2, 0, 0.6, O, 0.1, 0.1}}, s);
        CWoxGroRun run = Run(1);
        CWoxGroCutSettings& k = run.settings;
        k.bordertop = k.borderbot = k.borderside = 0.01 * s;
        k.overlen[0] = k.overlen[1] = 0.005 * s;
        PlankBodyOffsets offsets;
        k.GetExpansion(offsets, true);
        MakeGrooveJoint(*list_, run, offsets, offsets);
        const std::vector<const CWoxMcBase*> balks = Grooves(0, 401);
        ASSERT_EQ(balks.size(), 2u) << Dump(*list_);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(balks[i]->par[1], (0.95 + double(i)) * s, 1e-9 * s);
            EXPECT_NEAR(balks[i]->par[2], 0.11 * s, 1e-9 * s);
            for (int p : {3, 4, 5})
                EXPECT_NEAR(balks[i]->par[p], 0.01 * s, 1e-12 * s);
        }
        ASSERT_EQ(list_->Count(), 5u) << Dump(*list_);
        EXPECT_EQ(list_->Entries()[3].flags & 3, T) << "a part made in the target walk is listed as the target";
        EXPECT_NEAR(Line(1).p1.z, 0.01 * s, 1e-9 * s);
        EXPECT_NEAR(Line(3).p0.z, 0.09 * s, 1e-9 * s);
        const std::vector<const CWoxMcBase*> grooves = Grooves(0);
        EXPECT_EQ(grooves.size(), 4u) << Dump(*list_);
        for (const CWoxMcBase* g : grooves)
            EXPECT_NEAR(g->par[5], 0.01 * s, 1e-9 * s);
        EXPECT_EQ(run.count, 2 + 2 + 4);
    }
}

// A batten along y at x = 1 sunk 0.03 into the tops of five joists along x at y = 0 .. 2.
const std::vector<PlankDef> kFiveJoists = {
    {0, 0, 0, 2, 0, 0, T},     {0, 0.5, 0, 2, 0.5, 0, T}, {0, 1, 0, 2, 1, 0, T},
    {0, 1.5, 0, 2, 1.5, 0, T}, {0, 2, 0, 2, 2, 0, T},     {1, -0.5, 0.07, 1, 2.5, 0.07, O, 0.1, 0.1},
};

// One batten grooving five joists stores one main groove operation on the batten with a
// target per joist, and one linked operation on each joist whose id the joist's groove
// carries. Made again from the stored operation, the grooves land in the joists again, not
// in the batten that holds the operation, with the same operations; they follow the batten
// when it moves, and go with their operations when it no longer meets the joists.
TEST_F(GrooveJoint, OneBattenInFiveJoists)
{
    Place(kFiveJoists);
    IWoxPlankHandler* batten = Piece(5);
    WoxGroLink link;
    link.record.usemargins = 1;
    link.record.follow = 1;
    CWoxGroRun run = Run();
    run.link = &link;
    MakeGrooveJoint(*list_, run, PlankBodyOffsets(), PlankBodyOffsets());
    EXPECT_EQ(run.count, 5);

    const auto check = [&](double depth) {
        CWoxOpContainer& ops = batten->GetOpContainer();
        ASSERT_EQ(ops.Count(), 1u);
        auto* main = dynamic_cast<CWoxOpGro*>(ops.At(0));
        ASSERT_NE(main, nullptr);
        ASSERT_NE(main->data, nullptr);
        ASSERT_EQ(main->targets.size(), 5u);
        EXPECT_TRUE(Grooves(5).empty()) << "the piece holding the operation is not grooved";
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "joist " << i);
            EXPECT_EQ(main->targets[i].guid, Piece(i)->Guid());
            CWoxOpContainer& jops = Piece(i)->GetOpContainer();
            ASSERT_EQ(jops.Count(), 1u);
            const CWoxOpBase* linked = jops.At(0);
            EXPECT_EQ(linked->id, main->targets[i].partnerId);
            ASSERT_EQ(linked->targets.size(), 1u);
            EXPECT_EQ(linked->targets[0].guid, batten->Guid());
            EXPECT_EQ(linked->targets[0].partnerId, main->id);
            const std::vector<const CWoxMcBase*> grooves = Grooves(i);
            ASSERT_EQ(grooves.size(), 1u) << Dump(*list_);
            EXPECT_EQ(grooves[0]->par[15], double(linked->id));
            ExpectMouth(*grooves[0], {1, depth, 0.95, 1.05, 0.0, 0.2}, 1e-9);
        }
    };
    check(0.03);
    auto* main = dynamic_cast<CWoxOpGro*>(batten->GetOpContainer().At(0));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ReapplyGrooveOp(*main, batten, false), 0);
    check(0.03);
    batten->MoveBy(0, 0, 0.01);
    EXPECT_EQ(ReapplyGrooveOp(*main, batten, false), 0);
    check(0.02);
    // Moved away, the batten grooves nothing; the pairs stay, so that the grooves come back
    // when it does.
    batten->MoveBy(0, 0, 1.0);
    EXPECT_EQ(ReapplyGrooveOp(*main, batten, false), 0);
    EXPECT_EQ(main->targets.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Piece(i)->GetOpContainer().Count(), 1u);
        EXPECT_TRUE(Grooves(i).empty());
    }
    batten->MoveBy(0, 0, -1.0);
    EXPECT_EQ(ReapplyGrooveOp(*main, batten, false), 0);
    check(0.02);
    // A partner link marked as re-pointed goes, with its operation, when it got nothing.
    batten->MoveBy(0, 0, 1.0);
    main->targets[1].relinked = 1;
    EXPECT_EQ(ReapplyGrooveOp(*main, batten, false), 0);
    ASSERT_EQ(main->targets.size(), 4u);
    EXPECT_EQ(Piece(1)->GetOpContainer().Count(), 0u);
    for (CWoxOpTarget& t : main->targets)
        t.relinked = 1;
    EXPECT_EQ(ReapplyGrooveOp(*main, batten, false), 1);
    EXPECT_TRUE(main->targets.empty());
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Piece(i)->GetOpContainer().Count(), 0u);
        EXPECT_TRUE(Grooves(i).empty());
    }
}

// A stored groove without a record or without partners is removed.
TEST_F(GrooveJoint, ReapplyWithoutDataOrPartners)
{
    Place(kFiveJoists);
    CWoxOpGro empty;
    EXPECT_EQ(ReapplyGrooveOp(empty, Piece(5), false), 1);
    WoxGroToolValues values{};
    empty.SetData(values);
    EXPECT_EQ(ReapplyGrooveOp(empty, Piece(5), false), 1);
    // A partner that is not a piece any more is dropped.
    empty.AddLink(Piece(5)->Guid(), 77);
    EXPECT_EQ(ReapplyGrooveOp(empty, Piece(5), false), 1);
    EXPECT_TRUE(empty.targets.empty());
}

// The "groove" rule: the child's tag gives the kind and its attributes the settings; the
// grooves store operations that follow changes, with the rule's values. A rule without
// settings, or with a bad connection filter, grooves nothing.
TEST_F(GrooveJoint, GrooveRule)
{
    Place(kFiveJoists);
    RunGrooveRule(XmlParseText("<groove><groove overtop='0.01' overleft='0.02' overside='0.02' force90='1'/></groove>",
                               nullptr, nullptr),
                  *list_);
    CWoxOpContainer& ops = Piece(5)->GetOpContainer();
    ASSERT_EQ(ops.Count(), 1u);
    auto* main = dynamic_cast<CWoxOpGro*>(ops.At(0));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->data, nullptr);
    EXPECT_EQ(main->targets.size(), 5u);
    const WoxGroToolValues& v = *main->data;
    EXPECT_EQ(v.follow, 1);
    EXPECT_EQ(v.usemargins, 1);
    EXPECT_EQ(v.force90, 1);
    EXPECT_EQ(v.separateright, 0);
    EXPECT_EQ(v.overtop, 0.01);
    EXPECT_EQ(v.overleft, 0.02);
    EXPECT_EQ(v.overright, 0.02);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Grooves(i).size(), 1u) << Dump(*list_);

    Place(kFiveJoists);
    try {
        RunGrooveRule(XmlParseText("<groove><groove conntype='endtoend||linex'/></groove>", nullptr, nullptr), *list_);
        ADD_FAILURE() << "no error";
    } catch (const XMLException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Bad conntype=\"endtoend||linex\"", 0), 0u) << e.what();
    }
    try {
        RunGrooveRule(XmlParseText("<groove/>", nullptr, nullptr), *list_);
        ADD_FAILURE() << "no error";
    } catch (const XMLException& e) {
        EXPECT_NE(std::string(e.what()).find("groove"), std::string::npos) << e.what();
    }
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(Grooves(i).empty());
}

// A reinforcement on the inner side of a plank's right face (y = -0.05) sets up a support
// plank inside it, 0.04 thick (y = -0.05..-0.01) and 0.1 high (z = 0.05..0.15); the plank's
// groove in that face, x = 0.9..1.0 over its whole height and 0.03 deep, is made real on the
// support: a groove in the support's right face (side 2), as deep, over the support's whole
// height.
TEST_F(GrooveJoint, GrooveRealizedOnASupportPlank)
{
    for (double s : {1.0, 0.25, 10.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        Place({{0, 0, 0, 3, 0, 0, T, 0.1, 0.2}}, s);
        IWoxPlankHandler* owner = Piece(0);
        auto* groove = new CWoxMcGroove(1.0 * s, 0.0, 1.0 * s, 0.2 * s, 0.03 * s, 0.1 * s, 0.0, 0.0, 2);
        owner->GetMcList().Add(McOwned(groove), 1);
        CWoxMcReinforce reinforce;
        reinforce.par[2] = 0.1 * s;  // at mid height
        reinforce.par[3] = 0;        // the whole length
        reinforce.par[4] = 0.1 * s;
        reinforce.par[5] = 0.04 * s;
        reinforce.par[8] = 1;        // inside the plank
        auto* plank = new CWoxPlankHandlerPlank();
        ASSERT_TRUE(env_->Container().Add(plank));
        reinforce.PlaceSupportPlank(CWoxPlankBody(owner), 1, *plank);
        CWoxBottomLine3D bl;
        plank->GetBottomLine3D(bl, 0);
        EXPECT_NEAR(bl.p0.y, -0.03 * s, 1e-9 * s);
        EXPECT_NEAR(bl.p0.z, 0.05 * s, 1e-9 * s);
        CWoxMcList& list = plank->GetMcList();
        ASSERT_EQ(list.Size(), 1u);
        ExpectMouth(list.At(0), {2, 0.03 * s, 0.9 * s, 1.0 * s, 0.0, 0.1 * s}, 1e-9 * s);
    }
}

}  // namespace
