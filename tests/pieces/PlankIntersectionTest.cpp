// How two planks meet: the answer of the analysis for the cases joints start from, the
// choice between groove candidates and the facing test of two faces.
//
// Scenes are in metres: the target T runs along x from the origin unless a row says
// otherwise; the other plank O is placed across it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "GeometryTestUtils.h"
#include "HostFixture.h"
#include "machining/McGroove.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankIntersection.h"
#include "shell/WoxSettings.h"

namespace woxtest {
namespace {

CWoxPlankBody Body(Vector3D at, double len, double w, double h, double angle = 0, double rotation = 0)
{
    return MakeBody(MakeBottomLine(len, w, h, angle, 0, rotation, at));
}

PolyShape Rect(double x1, double y1, double x2, double y2)
{
    PolyShape p;
    p.SetRect(x1, y1, x2, y2);
    return p;
}

class PlankIntersectionTest : public HostFixture {};

// A plane given by a point on it and its unit normal.
void ExpectPlane(const PlaneEq& plane, Vector3D point, Vector3D normal, const char* name)
{
    EXPECT_NEAR(plane.a, normal.x, 1e-9) << name;
    EXPECT_NEAR(plane.b, normal.y, 1e-9) << name;
    EXPECT_NEAR(plane.c, normal.z, 1e-9) << name;
    EXPECT_NEAR(PlaneDist(plane, point), 0.0, 1e-9) << name;
}

TEST_F(PlankIntersectionTest, MeetingsWithoutGrooveOrCrossing)
{
    const PolyShape missing = Rect(10, 10, 11, 11), hitting = Rect(0.9, -1, 1.5, 1);
    struct Row {
        const char* name;
        CWoxPlankBody t, o;
        const PolyShape* box;
        int result;
    } rows[] = {
        {"touching faces", Body({0, 0, 0}, 4, 0.1, 0.2), Body({2, -1, 0.2}, 2, 0.1, 0.2, M_PI / 2), nullptr, 0},
        {"apart", Body({0, 0, 0}, 4, 0.1, 0.2), Body({2, -1, 0.5}, 2, 0.1, 0.2, M_PI / 2), nullptr, 0},
        {"block inside", Body({1, 0, 0.05}, 0.3, 0.05, 0.05), Body({0, 0, 0}, 4, 0.2, 0.2), nullptr, 4},
        {"block inside, box meets it", Body({1, 0, 0.05}, 0.3, 0.05, 0.05), Body({0, 0, 0}, 4, 0.2, 0.2), &hitting,
         4},
        {"block inside, box misses it", Body({1, 0, 0.05}, 0.3, 0.05, 0.05), Body({0, 0, 0}, 4, 0.2, 0.2),
         &missing, 0},
    };
    for (const Row& r : rows) {
        IntersectionOptions options;
        options.box = r.box;
        PlankIntersection out;
        EXPECT_EQ(AnalyzePlankIntersection(r.t, r.o, options, out), r.result) << r.name;
    }
}

// A rafter 0.1 wide passing across the top of a purlin 0.2 x 0.2, sunk into it by 0.05.
TEST_F(PlankIntersectionTest, RafterSunkIntoAPurlinMakesAGrooveOnTop)
{
    for (double scale : {1.0, 0.5, 2.0}) {
        const CWoxPlankBody purlin = Body({0, 0, 0}, 4 * scale, 0.2 * scale, 0.2 * scale);
        const CWoxPlankBody rafter =
            Body({2 * scale, -scale, 0.15 * scale}, 2 * scale, 0.1 * scale, 0.2 * scale, M_PI / 2);
        IntersectionOptions options;
        PlankIntersection out;
        ASSERT_EQ(AnalyzePlankIntersection(purlin, rafter, options, out), 1) << scale;
        const GrooveCandidate& g = out.groove;
        EXPECT_EQ(g.targetFace, 0);
        EXPECT_NEAR(g.width, 0.1 * scale, 1e-9);
        EXPECT_NEAR(g.depth1, 0.05 * scale, 1e-9);
        EXPECT_NEAR(g.depth2, 0.05 * scale, 1e-9);
        EXPECT_NEAR(g.angle, 0.0, 1e-9);
        EXPECT_EQ(g.slope, 0.0);
        EXPECT_EQ(g.turned, 0);
        EXPECT_EQ(g.onFace, 1);
        // Line 1 runs across the purlin's top along one long edge of the rafter.
        EXPECT_NEAR(std::fabs(g.x1 - 2 * scale), 0.05 * scale, 1e-9);
        EXPECT_NEAR(g.x2, g.x1, 1e-9);
        EXPECT_NEAR(std::fabs(g.y2 - g.y1), 0.2 * scale, 1e-9);
        // The crossing search stopped after naming the faces the rafter passes.
        EXPECT_EQ(out.crossing.firstFace, 1);
        EXPECT_EQ(out.crossing.secondFace, 3);
        EXPECT_EQ(out.crossing.kind1 + out.crossing.kind2 + out.crossing.kind3, 0);

        // Only a face of the rafter that does not make the groove: its top face.
        options.otherFace = 1;
        PlankIntersection none;
        EXPECT_EQ(AnalyzePlankIntersection(purlin, rafter, options, none), 0) << scale;
        // The groove asked for on the purlin's top is found there.
        options.otherFace = 0;
        options.targetFace = 1;
        PlankIntersection onTop;
        EXPECT_EQ(AnalyzePlankIntersection(purlin, rafter, options, onTop), 1) << scale;
        EXPECT_EQ(onTop.groove.targetFace, 0);
    }
}

// A tall beam across a plank 0.1 x 0.2: the plank is cut at both faces of the beam.
TEST_F(PlankIntersectionTest, CrossingWithParallelPlanes)
{
    for (double scale : {1.0, 0.5, 2.0}) {
        const CWoxPlankBody t = Body({0, 0, 0}, 4 * scale, 0.1 * scale, 0.2 * scale);
        const CWoxPlankBody o =
            Body({2 * scale, -scale, -0.4 * scale}, 2 * scale, 0.3 * scale, 1.0 * scale, M_PI / 2);
        IntersectionOptions options;
        PlankIntersection out;
        ASSERT_EQ(AnalyzePlankIntersection(t, o, options, out), 3) << scale;
        const PlankCrossing& c = out.crossing;
        EXPECT_EQ(c.firstFace, 1);
        EXPECT_EQ(c.secondFace, 3);
        EXPECT_EQ(c.kind1, 0);
        EXPECT_EQ(c.kind2, 1);
        ExpectPlane(c.plane2, {1.85 * scale, 0, 0}, {1, 0, 0}, "plane 2 at the near face");
        EXPECT_EQ(c.kind3, 1);
        ExpectPlane(c.plane3, {2.15 * scale, 0, 0}, {-1, 0, 0}, "plane 3 at the far face");
        EXPECT_EQ(out.groove.length, 0.0);

        // Asking for a piece of the crossing keeps the crossing out of the answer and
        // searches for a groove instead.
        for (int choice : {-1, 1}) {
            options.pieceChoice = choice;
            PlankIntersection piece;
            EXPECT_EQ(AnalyzePlankIntersection(t, o, options, piece), 1) << scale;
            EXPECT_EQ(piece.crossing.firstFace, -1);
            EXPECT_EQ(piece.crossing.kind2, 0);
        }
    }
}

// A beam 0.3 x 0.3 turned 45 degrees about its length across a plank 0.1 x 0.2: the plank's
// faces are cut by a pointed outline, so the planes stand square to the plank where the
// point of each remaining piece ends.
TEST_F(PlankIntersectionTest, CrossingWithSteppedPlanes)
{
    for (double scale : {1.0, 0.5, 2.0}) {
        const CWoxPlankBody t = Body({0, 0, 0}, 4 * scale, 0.1 * scale, 0.2 * scale);
        // Turned about its bottom line, its middle lies 0.15 / sqrt 2 back along x and up
        // from it: there it is at x 2 and height 0.1, the plank's middle.
        const double half = 0.15 * std::sqrt(2.0), off = 0.15 / std::sqrt(2.0);
        const CWoxPlankBody o = Body({(2 + off) * scale, -scale, (0.1 - off) * scale}, 2 * scale, 0.3 * scale,
                                    0.3 * scale, M_PI / 2, M_PI / 4);
        IntersectionOptions options;
        PlankIntersection out;
        const int result = AnalyzePlankIntersection(t, o, options, out);
        const PlankCrossing& c = out.crossing;
        ASSERT_EQ(result, 2) << scale;
        EXPECT_EQ(c.firstFace, 1);
        EXPECT_EQ(c.secondFace, 3);
        EXPECT_EQ(c.kind1, 0);
        EXPECT_EQ(c.kind2, 2);
        EXPECT_EQ(c.kind3, 2);
        EXPECT_NEAR(c.plane2.a, 1.0, 1e-9);
        EXPECT_NEAR(c.plane3.a, 1.0, 1e-9);
        // The planes stand where the diamond's sides meet the plank's top and bottom.
        const double reach = (half - 0.1) * scale;
        EXPECT_NEAR(-c.plane2.d, 2 * scale - reach, 1e-6) << scale;
        EXPECT_NEAR(-c.plane3.d, 2 * scale + reach, 1e-6) << scale;
    }
}

TEST_F(PlankIntersectionTest, FacingThreshold)
{
    const CWoxPlankBody t = Body({0, 0, 0}, 4, 0.2, 0.2);
    // Faces of O turned from facing T's top (normal +Z) by the angle off a right angle.
    struct Row {
        const char* name;
        double degreesFromSquare;  // 0: the faces stand square; 90: they face each other
        bool goesOn;
    } rows[] = {
        {"90.05 degrees", 0.05, true},
        {"opposite", 90.0, true},
        {"exactly square", 0.0, false},
        {"90.005 degrees", 0.005, false},
        {"turned away", -10.0, false},
    };
    for (const Row& r : rows) {
        const double a = r.degreesFromSquare * M_PI / 180.0;
        // Normal (cos a, 0, -sin a): dot with +Z is -sin a.
        const Vector3D n{std::cos(a), 0, -std::sin(a)};
        const Vector3D origin{2, 0, 0.3};
        const Vector3D x{0, 1, 0};
        const Vector3D y = n.Cross(x);
        PlanePolygon face;
        face.InitRect(MakePlane(origin, n), x, y, origin, 0.1, 0.1);
        GrooveCandidate out;
        FindGroPlanesX(t, 0, t, face, out);
        // Going on sets the width before any later test.
        EXPECT_EQ(out.width != 0.0, r.goesOn) << r.name;
    }
    GrooveCandidate out;
    PlanePolygon face = t.faces[2];
    try {
        FindGroPlanesX(t, 6, t, face, out);
        ADD_FAILURE() << "face 6 must throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "FindGroPlanesX");
    }
    EXPECT_THROW(FindGroPlanesX(t, -1, t, face, out), std::out_of_range);
}

TEST_F(PlankIntersectionTest, GrooveSlope)
{
    struct Row {
        const char* name;
        double depth1, depth2, x2;
        double slope;
    } rows[] = {
        {"level", 0.05, 0.05, 1, 0.0},
        {"level within 5e-4", 0.05, 0.05 + 4.9e-4, 1, 0.0},
        {"falling", 0.05, 0.06, 1, std::asin(0.01)},
        {"rising", 0.06, 0.05, 0.5, std::asin(-0.02)},
        {"steeper than its plan length", 0.0, 1.0, 0.5, M_PI / 2},
    };
    for (const Row& r : rows) {
        GrooveCandidate c;
        c.depth1 = r.depth1;
        c.depth2 = r.depth2;
        c.x2 = r.x2;
        if (r.slope == 0.0)  // exact: a level groove has no slope at all
            EXPECT_EQ(GrooveSlope(c), 0.0) << r.name;
        else
            EXPECT_NEAR(GrooveSlope(c), r.slope, 1e-12) << r.name;
    }
}

// Candidates on the top face of a plank 0.2 x 0.2, lines across it at x.
GrooveCandidate Candidate(double x, double depth, double angle, double length = 0.2)
{
    GrooveCandidate c;
    c.targetFace = 0;
    c.otherFace = 2;
    c.x1 = c.x2 = x;
    c.y1 = 0.0;
    c.y2 = length;
    c.l2x1 = c.l2x2 = x + 0.1;
    c.l2y2 = length;
    c.width = 0.1;
    c.depth1 = c.depth2 = c.depth3 = c.depth4 = depth;
    c.angle = angle;
    return c;
}

TEST_F(PlankIntersectionTest, ChoosingBetweenCandidates)
{
    const CWoxPlankBody t = Body({0, 0, 0}, 4, 0.2, 0.2);
    auto decide = [&](GrooveCandidate candidate, GrooveCandidate best) {
        IsBetterGroove(best, t, t, 0, GrooveCandidate{});  // the best's own figures
        return IsBetterGroove(candidate, t, t, 0, best);
    };
    struct Row {
        const char* name;
        GrooveCandidate candidate, best;
        bool wins;
    } rows[] = {
        {"too deep loses, whatever its angle", Candidate(1, 0.2, 0), Candidate(2, 0.05, 1.0), false},
        {"within the limit wins over too deep", Candidate(2, 0.05, 1.0), Candidate(1, 0.2, 0), true},
        {"within 1e-5 over the limit is not too deep", Candidate(2, 0.16 + 0.9e-5, 0), Candidate(1, 0.05, 1.0), true},
        {"smaller angle by more than a degree", Candidate(2, 0.05, 0.0), Candidate(1, 0.05, 0.02), true},
        {"smaller angle by less than a degree", Candidate(2, 0.06, 0.0), Candidate(1, 0.05, 0.017), false},
        {"shallower by more than 1 mm", Candidate(2, 0.0497, 0), Candidate(1, 0.05, 0), true},
        {"equal sums, longer by more than 1e-5", Candidate(2, 0.05, 0, 0.2), Candidate(1, 0.05, 0, 0.2 - 2e-5),
         true},
        {"equal sums, longer by less than 1e-5", Candidate(2, 0.05, 0, 0.2), Candidate(1, 0.05, 0, 0.2 - 5e-6),
         false},
        {"equal sums and lengths: the best stays", Candidate(2, 0.05, 0), Candidate(1, 0.05, 0), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(decide(r.candidate, r.best), r.wins) << r.name;

    GrooveCandidate first = Candidate(1, 0.3, 0.5);
    EXPECT_TRUE(IsBetterGroove(first, t, t, 0, GrooveCandidate{})) << "the first candidate is the best";
    EXPECT_EQ(first.onFace, 1);
    EXPECT_NEAR(first.length, 0.2, 1e-12);
    EXPECT_EQ(first.distance, 0.0);

    // Off the face: a line beyond the plank's end lies neither on it nor near it.
    GrooveCandidate off = Candidate(5, 0.05, 0);
    IsBetterGroove(off, t, t, 0, first);
    EXPECT_EQ(off.onFace, 0);
    EXPECT_NEAR(off.distance, 1.0, 1e-9);
    EXPECT_FALSE(decide(off, Candidate(1, 0.3, 0.5))) << "far away loses even to a too deep one";
}

// Without an operation environment the limit is read from the settings at each comparison;
// an environment reads it once.
TEST_F(PlankIntersectionTest, DepthLimitFromTheSettings)
{
    const CWoxPlankBody t = Body({0, 0, 0}, 4, 0.2, 0.2);
    auto deepWins = [&]() {
        GrooveCandidate best = Candidate(1, 0.05, 1.0), deep = Candidate(2, 0.2, 0);
        IsBetterGroove(best, t, t, 0, GrooveCandidate{});
        return IsBetterGroove(deep, t, t, 0, best);
    };
    auto writeBlocks = [&](const std::string& settings) {
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      "<woxbuilder><materials/><settings>" + settings + "</settings></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    };
    writeBlocks("<cnclimits gromaxdepth=\"0.16\"/>");
    EXPECT_FALSE(deepWins());
    writeBlocks("<cnclimits gromaxdepth=\"0.25\"/>");
    EXPECT_TRUE(deepWins()) << "read again at the next comparison";
    writeBlocks("");
    EXPECT_FALSE(deepWins()) << "0.16 without the node";
    writeBlocks("<cnclimits/>");
    EXPECT_FALSE(deepWins()) << "0.16 without the attribute";
    {
        writeBlocks("<cnclimits gromaxdepth=\"0.25\"/>");
        CWoxOpEnv env;
        EXPECT_TRUE(deepWins());
        writeBlocks("<cnclimits gromaxdepth=\"0.16\"/>");
        EXPECT_TRUE(deepWins()) << "the environment keeps what it read";
        env.End();
    }
    EXPECT_FALSE(deepWins());
}

TEST_F(PlankIntersectionTest, GrooveFromTheAnswerIsClippedToTheTarget)
{
    const CWoxPlankBody t = Body({0, 0, 0}, 4, 0.2, 0.2);
    PlankIntersection answer;
    answer.groove = Candidate(1, 0.05, 0.1);
    answer.groove.depth2 = 0.06;
    answer.groove.x2 = 1.0 + 1e-9;
    // Across the top from edge to edge: the clipping leaves it as the answer has it.
    CWoxMcGroove groove;
    EXPECT_TRUE(SetGrooveFromIntersection(answer, t, groove));
    const CWoxMcGroove::SParams p = groove.Params();
    EXPECT_EQ(p.face(), 1);
    EXPECT_EQ(p.x1(), 1.0);
    EXPECT_EQ(p.y1(), 0.0);
    EXPECT_EQ(p.y2(), 0.2);
    EXPECT_EQ(p.depth(), 0.05);
    EXPECT_EQ(p.width(), 0.1);
    EXPECT_NEAR(p.crossAngle(), 0.1 * 180 / M_PI, 1e-12);
    EXPECT_NEAR(p.tilt(), std::asin(0.01 / 0.2) * 180 / M_PI, 1e-9);

    // Past the target's end: cut back to it.
    PlankIntersection along;
    along.groove = Candidate(0, 0.05, 0);
    along.groove.x1 = 3.5;
    along.groove.x2 = 4.5;
    along.groove.y1 = along.groove.y2 = 0.05;
    CWoxMcGroove cut;
    EXPECT_TRUE(SetGrooveFromIntersection(along, t, cut));
    EXPECT_NEAR(cut.par[1], 3.5, 1e-12);
    EXPECT_NEAR(cut.par[3], 4.0, 1e-12);
    EXPECT_NEAR(cut.par[5], 0.05, 1e-12);

    // Reversed, the groove lies right of the answer's line, from x = 1 to 1.1; the clipping
    // describes it from its far edge again, running forwards.
    answer.groove.reversed = 1;
    CWoxMcGroove reversed;
    EXPECT_TRUE(SetGrooveFromIntersection(answer, t, reversed));
    const CWoxMcGroove::SParams r = reversed.Params();
    EXPECT_LT(r.y1(), r.y2());
    EXPECT_GT(r.x1(), 1.05);
    EXPECT_NEAR(r.x1(), r.x2(), 0.01);
    EXPECT_EQ(r.width(), 0.1);
}

TEST(PlankIntersectionPieces, PruneAndKeep)
{
    PlanePolygon face;
    face.InitRect(MakePlane({0, 0, 0}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 4, 0.2);
    auto list = [](std::initializer_list<std::pair<double, double>> spans) {
        auto* l = new PolyShapePtrList;
        for (auto [a, b] : spans) {
            auto* p = new PolyShape;
            p->SetRect(a, 0, b, 0.2);
            l->Append(p);
        }
        return std::unique_ptr<PolyShapePtrList>(l);
    };
    auto spans = [](const PolyShapePtrList& l) {
        std::string s;
        for (const PolyShape* p : l.items)
            s += std::to_string(int(std::lround(p->Box().xMin * 10))) + "-" +
                 std::to_string(int(std::lround(p->Box().xMax * 10))) + " ";
        return s;
    };
    struct Row {
        const char* name;
        std::initializer_list<std::pair<double, double>> in;
        const char* pruned;
    } rows[] = {
        {"two starting at the begin: the shorter goes", {{0, 1}, {0, 0.5}, {2, 3}}, "0-10 20-30 "},
        {"a tie: the first goes", {{0, 1}, {0, 1}, {2, 3}}, "0-10 20-30 "},
        {"two ending at the end: the later start goes", {{0, 1}, {2, 4}, {3, 4}}, "0-10 20-40 "},
        {"both ends", {{0, 1}, {0, 0.5}, {1.5, 2}, {2, 4}, {3, 4}}, "0-10 15-20 20-40 "},
        {"nothing to prune", {{0, 1}, {2, 3}, {3.5, 4}}, "0-10 20-30 35-40 "},
    };
    for (const Row& r : rows) {
        auto l = list(r.in);
        PrunePieceEnds(face, *l);
        EXPECT_EQ(spans(*l), r.pruned) << r.name;
    }
    auto l = list({{0, 1}, {2, 3}, {3.5, 4}});
    KeepFirstPiece(*l);
    EXPECT_EQ(spans(*l), "0-10 ");
    l = list({{0, 1}, {2, 3}, {3.5, 4}});
    KeepLastPiece(*l);
    EXPECT_EQ(spans(*l), "35-40 ");
}

TEST(PlankIntersectionPieces, CountEndEdges)
{
    PlanePolygon face;
    face.InitRect(MakePlane({0, 0, 0}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 4, 0.2);
    struct Row {
        const char* name;
        PolyShape p;
        bool atMin;
        int count;
    } rows[] = {
        {"square end inside the face", MakePolygon({{0, 0}, {1.85, 0}, {1.85, 0.2}, {0, 0.2}}), false, 1},
        {"the face's own end", MakePolygon({{0, 0}, {1.85, 0}, {1.85, 0.2}, {0, 0.2}}), true, 0},
        {"pointed end", MakePolygon({{0, 0}, {1.9, 0}, {1.8, 0.1}, {1.9, 0.2}, {0, 0.2}}), false, 2},
        {"pointed begin", MakePolygon({{2.1, 0}, {4, 0}, {4, 0.2}, {2.1, 0.2}, {2.2, 0.1}}), true, 2},
        {"slanted end", MakePolygon({{0, 0}, {1.9, 0}, {1.8, 0.2}, {0, 0.2}}), false, 1},
        {"the face's own end at the maximum", MakePolygon({{2, 0}, {4, 0}, {4, 0.2}, {2, 0.2}}), false, 0},
    };
    for (const Row& r : rows) {
        std::vector<Segment2D> segs;
        r.p.GetEdgeSegments(segs, false, true);
        const double x = r.atMin ? r.p.Box().xMin : r.p.Box().xMax;
        EXPECT_EQ(CountEndEdges(face, r.p, segs, x, r.atMin), r.count) << r.name;
    }
}

}  // namespace
}  // namespace woxtest
