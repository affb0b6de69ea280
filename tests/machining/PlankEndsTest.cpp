// Plank ends and their endings: depths behind the nominal ends, fitting an end to its
// endings, the outline an end leaves, and the body shaped by its endings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "McPlankFixture.h"
#include "geometry/PolyShape.h"
#include "machining/McList.h"
#include "machining/PlankEnds.h"
#include "pieces/body/PlankBody.h"

namespace woxtest {
namespace {

const double kCot60 = 1.0 / std::sqrt(3.0);

struct McRow {
    int32_t code;  // written for the begin; an ending of the end has 100 more
    std::vector<double> values;
};

class PlankEnds : public McPlankFixture {
protected:
    // The row's machining for that end, lengths scaled (positions and offsets; angles,
    // kinds and sides are left).
    static McOwned Make(const McRow& row, bool atBegin, double scale)
    {
        const int32_t code = !atBegin && row.code >= 100 && row.code < 200 ? row.code + 100 : row.code;
        McOwned mc = MakeMc(code, row.values);
        for (int i : LengthParams(row.code))
            mc->par[i] *= scale;
        return mc;
    }
    static std::vector<int> LengthParams(int32_t code)
    {
        switch (code) {
        case 101:
            return {3, 4, 5};
        case 110:
            return {1, 2, 3, 4};
        case 112:
            return {3, 4, 5, 9, 10, 11};
        case 302:
            return {1, 2, 3, 4};
        default:
            return {};
        }
    }
    static std::vector<int32_t> BeginCodes(const CWoxMcList& list)
    {
        std::vector<int32_t> codes;
        for (size_t i = 0; i < list.Size(); ++i) {
            const int32_t c = list.At(i).GetCode();
            codes.push_back(c >= 200 && c < 300 ? c - 100 : c);
        }
        return codes;
    }
};

// Every row at the begin and at the end, on planks of two sizes and two directions.
TEST_F(PlankEnds, FitTable)
{
    const McRow drill{302, {1, 0.05, 0.01, 0, 1}};
    const McRow squareCut{101, {90, 90, 0}}, squareCutIn{101, {90, 90, 0.2}};
    const McRow sloped{101, {60, 90, 0.3}};
    const double slopedDepth = 0.3 - 0.05 * kCot60;  // its shallowest point, at an edge
    const struct {
        const char* name;
        std::vector<McRow> mcs;
        double move;                  // inward, at scale 1
        std::vector<int32_t> remain;  // the codes left, written for the begin
    } rows[] = {
        {"a square cut at the end is replaced by it", {squareCut}, 0, {}},
        {"a square cut 0.2 in moves the end and goes", {squareCutIn, drill}, 0.2, {302}},
        {"a sloped cut reaching the end at one edge stays", {{101, {60, 90, 0, -0.05}}}, 0, {101}},
        {"a cut hidden behind a sloped one goes", {{101, {90, 90, 0.1}}, sloped}, slopedDepth, {101}},
        {"a hidden tenon with material beyond its shoulder stays",
         {{112, {90, 90, 0.5, 0, 0.05, 3, 1, 0, 0.4, 0.04, 0.1}}, sloped},
         slopedDepth,
         {112, 101}},
        {"a hidden tenon whose shoulder lies within the outline goes",
         {{112, {90, 90, 0.2, 0, 0.05, 3, 1, 0, 0.1, 0.04, 0.1}}, sloped},
         slopedDepth,
         {101}},
        {"an old tenon keeps the end while material lies beyond its shoulder",
         {{110, {0.3, 0, 0, 0, 0, 0, 0, 1}}, squareCutIn},
         0,
         {110, 101}},
        {"an old tenon goes when the end moves", {{110, {0.1, 0, 0, 0, 0, 0, 0, 1}}, squareCutIn}, 0.2, {}},
        {"an old angled ending takes no part", {{100, {30}}}, 0, {100}},
        {"an old angled ending is not removed", {{100, {30}}, squareCutIn}, 0.2, {100}},
        {"no ending", {drill}, 0, {302}},
    };
    for (double scale : {1.0, 10.0})
        for (double angle : {0.0, 0.7})
            for (bool atBegin : {true, false})
                for (const auto& r : rows) {
                    SCOPED_TRACE(testing::Message() << r.name << (atBegin ? " at the begin" : " at the end")
                                                    << ", scale " << scale << ", angle " << angle);
                    const double L = 2.0 * scale;
                    McPlank piece(Plank(L, kPartMcPlank, 0.1 * scale, 0.2 * scale, angle, 1.0, -2.0));
                    const CWoxBottomLine3D before = piece.Line();
                    CWoxMcList& list = piece.GetMcList();
                    for (const McRow& m : r.mcs)
                        list.Add(Make(m, atBegin, scale), 2);
                    list.FitPlankEnd(atBegin);

                    const CWoxBottomLine3D after = piece.Line();
                    const double move = r.move * scale;
                    const Vector3D wantP0 = before.p0 + before.xDir * (atBegin ? move : 0.0);
                    const Vector3D wantP1 = before.p1 - before.xDir * (atBegin ? 0.0 : move);
                    EXPECT_NEAR((after.p0 - wantP0).Length(), 0.0, 1e-9 * scale);
                    EXPECT_NEAR((after.p1 - wantP1).Length(), 0.0, 1e-9 * scale);
                    EXPECT_EQ(BeginCodes(list), r.remain);
                    // Machinings keep their place on the material.
                    for (size_t i = 0; i < list.Size(); ++i) {
                        if (list.At(i).GetCode() == 302) {
                            EXPECT_NEAR(list.At(i).par[1], scale * 1.0 - (atBegin ? move : 0.0), 1e-9 * scale);
                        }
                    }

                    // Fitted once, the end stays where it is.
                    list.FitPlankEnd(atBegin);
                    EXPECT_NEAR((piece.Line().p0 - wantP0).Length(), 0.0, 1e-9 * scale) << "second fit";
                    EXPECT_NEAR((piece.Line().p1 - wantP1).Length(), 0.0, 1e-9 * scale) << "second fit";
                }
}

// Fitting an end again sees every change since the last fit, of the piece's body or of its
// endings: it ends where a fit of a piece made so from the start ends.
TEST_F(PlankEnds, FitAgainSeesEveryChange)
{
    const struct {
        const char* name;
        std::function<void(McPlank&)> change;
    } rows[] = {
        {"the plank made narrower", [](McPlank& p) { p.GetParams().SetNum("iWidth", 0.1); }},
        {"the ending cut deeper", [](McPlank& p) { p.GetMcList().At(0).par[3] = 0.1; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // A sloped cut whose far edge lies beyond the end: nothing to move at first.
        McPlank fitted(Plank(2.0, kPartMcPlank, 0.2));
        fitted.GetMcList().Add(MakeMc(101, {60, 90, 0.05}), 2);
        const CWoxBottomLine3D before = fitted.Line();
        fitted.GetMcList().FitPlankEnd(true);
        ASSERT_EQ(fitted.GetMcList().Size(), 1u);
        EXPECT_NEAR((fitted.Line().p0 - before.p0).Length(), 0.0, 1e-12);
        r.change(fitted);
        fitted.GetMcList().FitPlankEnd(true);

        McPlank fresh(Plank(2.0, kPartMcPlank, 0.2));
        fresh.GetMcList().Add(MakeMc(101, {60, 90, 0.05}), 2);
        r.change(fresh);
        fresh.GetMcList().FitPlankEnd(true);
        EXPECT_GT((fresh.Line().p0 - before.p0).Length(), 0.01) << "the change moves the end";
        const CWoxBottomLine3D a = fitted.Line(), b = fresh.Line();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        ASSERT_EQ(fitted.GetMcList().Size(), fresh.GetMcList().Size());
        for (size_t i = 0; i < fresh.GetMcList().Size(); ++i)
            EXPECT_EQ(std::memcmp(fitted.GetMcList().At(i).par, fresh.GetMcList().At(i).par,
                                  sizeof fresh.GetMcList().At(i).par),
                      0);
    }
}

TEST_F(PlankEnds, FitMovesTheEndingsWithTheEnd)
{
    // The cut 0.2 in: the end moves to it and the cut's offset becomes 0 before it goes.
    // A sloped cut keeps its place on the material: its offset shrinks by the move.
    McPlank piece(Plank(2.0));
    CWoxMcList& list = piece.GetMcList();
    list.Add(MakeMc(101, {90, 90, 0.1}), 2);
    list.Add(MakeMc(101, {60, 90, 0.3}), 2);
    list.FitPlankEnd(true);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_NEAR(list.At(0).par[3], 0.05 * kCot60, 1e-9);
    EXPECT_EQ(list.At(0).par[1], 60);
}

TEST_F(PlankEnds, DepthsBehindTheEnds)
{
    McPlank piece(Plank(2.0));
    const CWoxPlankBody body(&piece);
    CWoxMcList& list = piece.GetMcList();
    double beg[6], end[6];
    PlankEndProbe probe;
    probe.points = {{0.03, 0.1}, {-0.05, 0.2}};

    // Without endings, and with an ending beyond the nominal end: 0 everywhere.
    list.Add(MakeMc(101, {90, 90, -0.1}), 2);
    CalcPlankEndPlanes(list, body, beg, end, &probe);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(beg[j] + end[j], 0.0) << j;
    EXPECT_EQ(probe.points[0].begDepth, 0.0);
    EXPECT_EQ(probe.begClearance, 2e10);
    EXPECT_EQ(probe.endClearance, 2e10);

    // A square cut 0.2 in at the begin and a plan-angled one 0.3 in at the end: at an edge
    // of the section that one reaches 0.3 -+ 0.05 / tan(60 degrees).
    list.Clear();
    list.Add(MakeMc(101, {90, 90, 0.2}), 2);
    list.Add(MakeMc(201, {60, 90, 0.3}), 2);
    probe.points[0].begDepth = 7.0;  // reset by the call
    CalcPlankEndPlanes(list, body, beg, end, &probe);
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(beg[j], 0.2, 1e-12) << j;
    const double d = 0.05 * kCot60;
    EXPECT_NEAR(end[0], 0.3, 1e-12);
    EXPECT_NEAR(end[5], 0.3, 1e-12);
    EXPECT_NEAR(std::min(end[1], end[2]), 0.3 - d, 1e-12);
    EXPECT_NEAR(std::max(end[1], end[2]), 0.3 + d, 1e-12);
    EXPECT_NEAR(end[4], end[1], 1e-12) << "the plane stands upright";
    EXPECT_NEAR(end[3], end[2], 1e-12);
    EXPECT_NEAR(probe.points[0].begDepth, 0.2, 1e-12);
    EXPECT_NEAR(std::fabs(probe.points[0].endDepth - 0.3), 0.03 * kCot60, 1e-12);
    EXPECT_NEAR(probe.points[1].endDepth, end[3], 1e-12) << "on the top right edge";
}

TEST_F(PlankEnds, TenonRoomToTheEndFaces)
{
    McPlank piece(Plank(2.0));
    const CWoxPlankBody body(&piece);
    const struct {
        const char* name;
        McRow mc;
        bool atBegin;
        double depth;      // at the centre of that end, with the tenons' shoulders
        double clearance;  // of that end
    } rows[] = {
        {"an old tenon ending's tip lies on the end face", {110, {0.05, 0.02, 0.02, 0.02, 0, 0, 0, 1}}, true, 0.05, 0.0},
        {"a tenon ending 0.06 long from the end face", {112, {90, 90, 0, 0, 0.05, 3, 1, 0, 0.06, 0.04, 0.1}}, false, 0, 0.0},
        {"a tenon ending's tip 0.04 inside", {112, {90, 90, 0.1, 0, 0.05, 3, 1, 0, 0.06, 0.04, 0.1}}, true, 0.1, 0.04},
        {"a dovetail has no room computed", {112, {90, 90, 0.1, 0, 0.05, 3, 2, 0, 0.06, 0.04, 0.1}}, true, 0.1, 2e10},
        {"an old dovetail neither", {110, {0.05, 0.02, 0.02, 0.02, 0, 0, 0, 2}}, false, 0.05, 2e10},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxMcList list(&piece);
        McOwned mc = MakeMc(r.mc.code + (r.atBegin ? 0 : 100), r.mc.values);
        list.Add(std::move(mc), 2);
        double beg[6], end[6];
        PlankEndProbe probe;
        probe.withTenons = true;
        CalcPlankEndPlanes(list, body, beg, end, &probe);
        EXPECT_NEAR(r.atBegin ? beg[0] : end[0], r.depth, 1e-12);
        EXPECT_NEAR(r.atBegin ? probe.begClearance : probe.endClearance, r.clearance, 1e-12);
        EXPECT_EQ(r.atBegin ? probe.endClearance : probe.begClearance, 2e10);
        // Without the flag the tips count.
        CalcPlankEndPlanes(list, body, beg, end, nullptr);
        if (r.mc.code == 112 && r.mc.values[6] == 1) {
            EXPECT_NEAR(r.atBegin ? beg[0] : end[0], std::max(0.0, r.mc.values[2] - 0.06), 1e-12);
        }
    }
}

TEST_F(PlankEnds, OutlineDistance)
{
    for (double scale : {1.0, 0.1, 10.0}) {
        SCOPED_TRACE(scale);
        const double L = 2.0 * scale, w = 0.1 * scale;
        McPlank piece(Plank(L, kPartMcPlank, w, 0.2 * scale, 0.3));
        const CWoxBottomLine3D bl = piece.Line();
        CWoxMcList& list = piece.GetMcList();
        // Without endings: the end face's corners.
        const PlaneEq square = MakePlane(bl.p1 - bl.xDir * (0.5 * scale), bl.xDir);
        EXPECT_NEAR(list.EndOutlineDistance(false, square), 0.5 * scale, 1e-9 * scale);
        const Vector3D slant = (bl.xDir + bl.yDir) * (1.0 / std::sqrt(2.0));
        EXPECT_NEAR(list.EndOutlineDistance(false, MakePlane(bl.p1, slant)), w / 2.0 / std::sqrt(2.0), 1e-9 * scale);
        EXPECT_NEAR(list.EndOutlineDistance(true, MakePlane(bl.p0, -bl.xDir)), 0.0, 1e-9 * scale);
        // A mitre 0.1 in: its outline reaches to 0.05 short of the nominal end.
        list.Add(MakeMc(201, {45, 90, 0.1 * scale}), 2);
        EXPECT_NEAR(list.EndOutlineDistance(false, MakePlane(bl.p1, bl.xDir)), -0.05 * scale, 1e-9 * scale);
        // A mitre beyond the end leaves the end face.
        list.Clear();
        list.Add(MakeMc(201, {90, 90, -0.3 * scale}), 2);
        EXPECT_NEAR(list.EndOutlineDistance(false, MakePlane(bl.p1, bl.xDir)), 0.0, 1e-9 * scale);
    }
    // A piece without a section has no outline.
    McPlank flat(Plank(2.0, kPartMcPlank, 0.0, 0.2));
    EXPECT_EQ(flat.GetMcList().EndOutlineDistance(true, MakePlane({0, 0, 0}, {-1, 0, 0})), -1e100);
}

TEST_F(PlankEnds, OutlinePieceOfTwoPlanes)
{
    McPlank piece(Plank(2.0));
    const CWoxPlankBody body(&piece);
    // The plane x = 0.3 and the plane y + z = 0.15 meet inside the body from
    // (0.3, -0.05, 0.2) to (0.3, 0.05, 0.1).
    const PlaneEq across = MakePlane({0.3, 0, 0}, {-1, 0, 0});
    const PlaneEq slope = MakePlane({0, 0, 0.15}, {0, 1, 1});
    OutlinePiece out;
    ASSERT_TRUE(PlanesOutlinePiece(across, slope, body, out));
    const Vector3D a(0.3, -0.05, 0.2), b(0.3, 0.05, 0.1);
    const bool forward = (out.a - a).Length() < 1e-9;
    EXPECT_NEAR(((forward ? out.a : out.b) - a).Length(), 0.0, 1e-9);
    EXPECT_NEAR(((forward ? out.b : out.a) - b).Length(), 0.0, 1e-9);
    EXPECT_NEAR((out.dir - (out.b - out.a) * (1.0 / (out.b - out.a).Length())).Length(), 0.0, 1e-12);
    // Parallel planes have no piece; nor have planes that meet outside the body.
    EXPECT_FALSE(PlanesOutlinePiece(across, MakePlane({0.5, 0, 0}, {1, 0, 0}), body, out));
    EXPECT_FALSE(PlanesOutlinePiece(across, MakePlane({0, 0, 0.5}, {0, 1, 1}), body, out));

}

// A plank with a 45 degree mitre at its end, 0.1 in at the bottom centre: the end face, the
// top view and the long faces are cut by it.
TEST_F(PlankEnds, BodyShapedByAnEnding)
{
    McPlank piece(Plank(2.0));
    piece.GetMcList().Add(MakeMc(201, {45, 90, 0.1}), 2);
    const CWoxPlankBody body(&piece);
    PlaneEq mitre{};
    ASSERT_EQ(piece.GetMcList().At(0).GetEndPlane(body, mitre, false), 1);

    PlanePolygon face;
    body.GetEndFace(false, face);
    double area = 0.0, second = 0.0;
    ASSERT_TRUE(face.GetArea(area, second));
    EXPECT_NEAR(area, 0.1 * std::sqrt(2.0) * 0.2, 1e-9) << "the mitred section";
    for (const auto& uv : {std::pair<double, double>{0, 0}, {face.width, face.height}}) {
        Vector3D p;
        face.ToWorld(uv.first, uv.second, p);
        EXPECT_NEAR(PlaneDist(mitre, p), 0.0, 1e-9);
    }
    PlanePolygon plainBegin;
    body.GetEndFace(true, plainBegin);
    EXPECT_EQ(CompareTo(plainBegin.plane, body.faces[4].plane, 1e-12), 1);

    // Seen from above: the top face shortened by 0.1 on average.
    PlanePolygon top;
    top.InitRect(MakePlane({0, 0, 5}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, 1, 1);
    PolyShape outline;
    ASSERT_TRUE(body.GetOutlineInPlane(top, outline, true, nullptr, nullptr));
    ASSERT_TRUE(outline.GetArea(area, second));
    EXPECT_NEAR(std::fabs(area), 0.1 * 1.9, 1e-9);
    ASSERT_TRUE(body.GetOutlineInPlane(top, outline, false, nullptr, nullptr));
    ASSERT_TRUE(outline.GetArea(area, second));
    EXPECT_NEAR(std::fabs(area), 0.1 * 2.0, 1e-9) << "without the endings";

    std::vector<PlankSidePolygons> sides;
    body.GetSidePolygons(sides, false);
    ASSERT_EQ(sides.size(), 4u);
    std::vector<double> areas;
    for (const PlankSidePolygons& s : sides) {
        ASSERT_EQ(s.polygons.Size(), 1u);
        ASSERT_TRUE(s.polygons.items.front().GetArea(area, second));
        areas.push_back(std::fabs(area));
    }
    EXPECT_NEAR(areas[0], 0.19, 1e-9);
    EXPECT_NEAR(areas[2], 0.19, 1e-9);
    EXPECT_NEAR(std::min(areas[1], areas[3]), 0.2 * 1.85, 1e-9);
    EXPECT_NEAR(std::max(areas[1], areas[3]), 0.2 * 1.95, 1e-9);
}

// A groove along the whole top splits the face in two: only asked for every groove does it
// notch it; one in the middle of the face leaves a hole either way. The plank is 2 long,
// 0.1 wide and 0.2 high; the grooves are 0.02 wide.
TEST_F(PlankEnds, GroovesNotchTheSides)
{
    struct Row {
        const char* name;
        std::vector<double> groove;  // par1 .. par8
        bool everyGroove;
        size_t pieces;
        double area;
    } rows[] = {
        {"along the whole top, asked for", {0, 0.02, 2, 0.02, 0.01, 0.02, 0, 1}, true, 2, 0.2 - 2 * 0.02},
        {"along the whole top, not asked for", {0, 0.02, 2, 0.02, 0.01, 0.02, 0, 1}, false, 1, 0.2},
        {"a hole in the top", {0.5, 0.04, 1.5, 0.04, 0.01, 0.02, 0, 1}, false, 1, 0.2 - 1 * 0.02},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        McPlank piece(Plank(2.0));
        piece.GetMcList().Add(MakeMc(301, r.groove), 2);
        const CWoxPlankBody body(&piece);
        std::vector<PlankSidePolygons> sides;
        body.GetSidePolygons(sides, r.everyGroove);
        ASSERT_EQ(sides.size(), 4u);
        ASSERT_EQ(sides[0].polygons.Size(), r.pieces);
        double area = 0.0, second = 0.0;
        ASSERT_TRUE(sides[0].polygons.GetAreas(area, second));
        EXPECT_NEAR(std::fabs(area), r.area, 1e-9);
        // The groove stays 0.02 from the right side and does not reach the other faces.
        for (int f = 1; f < 4; ++f)
            EXPECT_EQ(sides[size_t(f)].polygons.Size(), 1u) << "face " << f;
    }
}

// The end planes another body's crossing search reports point out of that body, whether its
// end is plain or shaped by an ending.
TEST_F(PlankEnds, CrossedFacePairEndPlanesPointOutward)
{
    McPlank a(Plank(4.0, kPartMcPlank, 0.1, 0.2, 0.0, -1.0));
    const CWoxPlankBody bodyA(&a);
    for (double mitre : {0.0, 90.0, 45.0}) {
        SCOPED_TRACE(mitre);
        McPlank b(Plank(2.0));
        if (mitre != 0.0) {
            b.GetMcList().Add(MakeMc(101, {mitre, 90, 0.1}), 2);
            b.GetMcList().Add(MakeMc(201, {mitre, 90, 0.1}), 2);
        }
        const CWoxPlankBody bodyB(&b);
        BodyHits hits;
        bodyA.IntersectWithBody(bodyB, hits);
        EndFacePlanes ends;
        int first = 0, second = 0;
        FindCrossedFacePair(hits, bodyA, bodyB, first, second, &ends, 0);
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(s == 0 ? "begin" : "end");
            ASSERT_EQ(ends.slots[s].lineMeets, 1);
            PlaneEq expected = bodyB.faces[4 + s].plane;
            if (mitre != 0.0)
                b.GetMcList().At(size_t(s)).GetEndPlane(bodyB, expected, false);
            EXPECT_EQ(CompareTo(ends.slots[s].plane, expected, 1e-9), 1);
            const double inset = mitre != 0.0 ? 0.1 : 0.0;
            EXPECT_NEAR(ends.slots[s].position, s == 0 ? 1.0 + inset : 3.0 - inset, 1e-9);
        }
    }
}

}  // namespace
}  // namespace woxtest
