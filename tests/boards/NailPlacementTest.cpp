// The geometry of the automatic nailing, worked out by hand: edge rows moved into the board
// by the plank strip under the edge, the regions of framing planks under a board, their
// crossings and corner points, and the side of a plank that faces a point.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeometryTestUtils.h"
#include "boards/NailPlacement.h"
#include "geometry/BottomLine3D.h"
#include "pieces/body/PlankBody.h"

namespace {

constexpr double kNailTestPi = 3.14159265358979323846;

PolyShape NailTestBox(double x1, double y1, double x2, double y2)
{
    PolyShape p;
    p.SetRect(x1, y1, x2, y2);
    return p;
}

Line2D NailTestSeg(double x1, double y1, double x2, double y2)
{
    Line2D l;
    l.SetXY(x1, y1, x2, y2);
    return l;
}

// The board lies to the left of its edge (the outline runs counter-clockwise): the bottom
// edge from (0, 0) to (1, 0) has the board above it, over a plank strip w high. The row
// lies at half the strip, at least mindist_board (0.01), at most maxdist_board (0.025);
// under mindist_board + mindist_plank (0.02, less 0.0001) there is none.
TEST(NailPlacement, EdgeRowsByTheStripUnderTheEdge)
{
    const NailingSettings settings;
    struct Case {
        double strip;
        bool offset;
        double row;
    } cases[] = {
        {0.019, false, 0},   {0.0198, false, 0}, {0.0199, true, 0.01}, {0.02, true, 0.01},
        {0.022, true, 0.011}, {0.03, true, 0.015}, {0.05, true, 0.025},  {0.06, true, 0.025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strip);
        Line2D edge = NailTestSeg(0, 0, 1, 0);
        EXPECT_EQ(OffsetBoardEdgeLine(NailTestBox(0, 0, 1, c.strip), edge, settings), c.offset);
        EXPECT_NEAR(edge.P1.y, c.row, 1e-12);
        EXPECT_NEAR(edge.P2.y, c.row, 1e-12);
        EXPECT_NEAR(edge.P1.x, 0, 1e-12);
        EXPECT_NEAR(edge.P2.x, 1, 1e-12);
    }
}

// A board 1.2 x 2.7 over a stud shared with the next board (x -0.02..0.02) and a stud in
// its middle (0.58..0.62): the shared stud gets the left edge as a row 0.01 in, over the
// stud's whole length; the middle stud none. Edges across the studs are not rows.
TEST(NailPlacement, RegionsOfStudsUnderABoard)
{
    const NailingSettings settings;
    const std::vector<Line2D> edges = {NailTestSeg(0, 0, 1.2, 0), NailTestSeg(1.2, 0, 1.2, 2.7), NailTestSeg(1.2, 2.7, 0, 2.7),
                                       NailTestSeg(0, 2.7, 0, 0)};
    PlankRegion shared;
    ASSERT_TRUE(BuildPlankRegion(shared, NailTestBox(-0.02, 0, 0.02, 2.7), {0, 0}, {0, 2.7}, &edges, settings));
    EXPECT_NEAR(shared.acrossMin, -0.02, 1e-12);
    EXPECT_NEAR(shared.acrossMax, 0.02, 1e-12);
    EXPECT_NEAR(shared.alongMin, 0, 1e-12);
    EXPECT_NEAR(shared.alongMax, 2.7, 1e-12);
    EXPECT_NEAR(shared.centre.P1.x, 0, 1e-12);
    ASSERT_EQ(shared.edges.size(), 1u);
    ASSERT_EQ(shared.edges[0].pieces.size(), 1u);
    const Line2D& row = shared.edges[0].pieces[0];
    EXPECT_NEAR(row.P1.x, 0.01, 1e-9);
    EXPECT_NEAR(row.P2.x, 0.01, 1e-9);
    EXPECT_NEAR(row.length, 2.7, 1e-9);

    PlankRegion middle;
    ASSERT_TRUE(BuildPlankRegion(middle, NailTestBox(0.58, 0, 0.62, 2.7), {0.6, 0}, {0.6, 2.7}, &edges, settings));
    EXPECT_TRUE(middle.edges.empty());
    EXPECT_NEAR(middle.centre.P1.x, 0.6, 1e-12);

    // A stud laid off its axis: the centre line is the middle of the footprint across.
    PlankRegion off;
    ASSERT_TRUE(BuildPlankRegion(off, NailTestBox(0.58, 0, 0.62, 2.7), {0.59, 0}, {0.59, 2.7}, nullptr, settings));
    EXPECT_NEAR(off.centre.P1.x, 0.6, 1e-12);
    EXPECT_NEAR(off.centre.P2.x, 0.6, 1e-12);

    PlankRegion none;
    EXPECT_FALSE(BuildPlankRegion(none, PolyShape(), {0, 0}, {0, 1}, &edges, settings));
}

// A stud on a bottom plate and under a top plate: the plates cross it at its begin and its
// end, the stud crosses each plate between its ends; a parallel stud and a plate apart from
// the stud do not cross it.
TEST(NailPlacement, CrossingsAtTheBeginTheEndAndBetween)
{
    const NailingSettings settings;
    PlankRegion stud, bottom, top, parallel, apart;
    ASSERT_TRUE(BuildPlankRegion(stud, NailTestBox(0.58, 0, 0.62, 2.7), {0.6, 0}, {0.6, 2.7}, nullptr, settings));
    ASSERT_TRUE(BuildPlankRegion(bottom, NailTestBox(0, -0.04, 1.2, 0), {0, -0.02}, {1.2, -0.02}, nullptr, settings));
    ASSERT_TRUE(BuildPlankRegion(top, NailTestBox(0, 2.7, 1.2, 2.74), {0, 2.72}, {1.2, 2.72}, nullptr, settings));
    ASSERT_TRUE(BuildPlankRegion(parallel, NailTestBox(1.18, 0, 1.22, 2.7), {1.2, 0}, {1.2, 2.7}, nullptr, settings));
    ASSERT_TRUE(BuildPlankRegion(apart, NailTestBox(0, 3.0, 1.2, 3.04), {0, 3.02}, {1.2, 3.02}, nullptr, settings));
    EXPECT_EQ(CrossingPosition(stud, bottom), 1);
    EXPECT_EQ(CrossingPosition(stud, top), 2);
    EXPECT_EQ(CrossingPosition(bottom, stud), 3);
    EXPECT_EQ(CrossingPosition(top, stud), 3);
    EXPECT_EQ(CrossingPosition(stud, parallel), 0);
    EXPECT_EQ(CrossingPosition(stud, apart), 0);

    const std::vector<PlankRegion> regions = {stud, bottom, top, parallel, apart};
    std::vector<CrossingRecord> crossings;
    FindCrossings(regions[0], regions, crossings);
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_EQ(crossings[0].other, &regions[1]);
    EXPECT_EQ(crossings[0].onThis, 1);
    EXPECT_EQ(crossings[0].onOther, 3);
    EXPECT_EQ(crossings[1].other, &regions[2]);
    EXPECT_EQ(crossings[1].onThis, 2);
}

// The corner of a stud's centre line with the plate crossing it at its begin: a row piece of
// the plate's edge lines when it meets the centre line beyond the centre line's own box,
// else the plate's centre line; none without a crossing at that end.
TEST(NailPlacement, CornerPoints)
{
    const NailingSettings settings;
    PlankRegion bottom;
    ASSERT_TRUE(BuildPlankRegion(bottom, NailTestBox(0, -0.04, 1.2, 0), {0, -0.02}, {1.2, -0.02}, nullptr, settings));
    const Line2D centre = NailTestSeg(0.6, 0, 0.6, 2.7);
    std::vector<CrossingRecord> crossings = {{&bottom, 1, 3}};
    Point2D p;
    ASSERT_TRUE(FindCornerPoint(centre, 1, crossings, p));
    EXPECT_NEAR(p.x, 0.6, 1e-12);
    EXPECT_NEAR(p.y, -0.02, 1e-12);

    // A row piece meeting the centre line within its box is passed over; one beyond it wins.
    bottom.edges.push_back({NailTestSeg(0, 0.01, 1.2, 0.01), {NailTestSeg(0, 0.01, 1.2, 0.01)}});
    ASSERT_TRUE(FindCornerPoint(centre, 1, crossings, p));
    EXPECT_NEAR(p.y, -0.02, 1e-12);
    bottom.edges.push_back({NailTestSeg(0, -0.01, 1.2, -0.01), {NailTestSeg(0.7, -0.01, 1.2, -0.01), NailTestSeg(0, -0.01, 0.65, -0.01)}});
    ASSERT_TRUE(FindCornerPoint(centre, 1, crossings, p));
    EXPECT_NEAR(p.y, -0.01, 1e-12);

    EXPECT_FALSE(FindCornerPoint(centre, 2, crossings, p));
}

// A plank along x, 0.1 wide (y -0.05..0.05) and 0.2 high (z 0..0.2): of the face pair whose
// normals lie nearer the direction, the face farther from the point.
TEST(NailPlacement, FacingSide)
{
    CWoxBottomLine3D line;
    CWoxBottomLine3D::Build(line, 0, 0, 0, 1.0, 0, 0, 0, 0, 0, 0.1, 0.2);
    CWoxPlankBody body;
    ASSERT_TRUE(body.BuildFaces(line, PlankBodyOffsets{}));
    struct Case {
        Vector3D d, p;
        int side;
    } cases[] = {
        {{0, 0, 1}, {0.5, 0, 5}, 3},    // above: the bottom face
        {{0, 0, 1}, {0.5, 0, -5}, 1},   // below: the top face
        {{0, 1, 0}, {0.5, 5, 0.1}, 2},  // on the left: the right side
        {{0, 1, 0}, {0.5, -5, 0.1}, 4},
        {{0, std::sqrt(0.5), std::sqrt(0.5)}, {0.5, 0, 5}, 3},  // a tie of the pairs: top and bottom
        {{0, 0, 1}, {0.5, 0, 0.1}, 1},                          // a tie within the pair: the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(FacingSide(body, c.d, c.p), c.side) << c.p.x << " " << c.p.y << " " << c.p.z;
    (void)kNailTestPi;
}

}  // namespace

namespace {

// A plank body from its begin point: angle and tilt as the bottom line takes them.
NailingPiece NailTestPlank(double x, double y, double z, double len, double tilt, double w, double h)
{
    NailingPiece p;
    CWoxBottomLine3D line;
    CWoxBottomLine3D::Build(line, x, y, z, len, 0, 0, 0, tilt, 0, w, h);
    EXPECT_TRUE(p.body.BuildFaces(line, PlankBodyOffsets{}));
    return p;
}

// A board 1.2 x 2.7, 0.022 thick (y -0.011..0.011), standing on the x axis; studs 0.04 x 0.1
// behind it (y -0.111..-0.011): one shared with the next board (x -0.02..0.02), one in the
// middle (0.58..0.62), and one 0.5 further back that the grown board does not reach.
TEST(NailPlacement, BoardRegionsFromTheBodies)
{
    NailingSettings settings;
    const NailingPiece board = NailTestPlank(0, 0, 0, 1.2, 0, 0.022, 2.7);
    std::vector<NailingPiece> planks = {NailTestPlank(0.02, -0.061, 0, 2.7, kNailTestPi / 2, 0.1, 0.04),
                                        NailTestPlank(0.62, -0.061, 0, 2.7, kNailTestPi / 2, 0.1, 0.04),
                                        NailTestPlank(0.62, -0.561, 0, 2.7, kNailTestPi / 2, 0.1, 0.04)};
    PlanePolygon face;
    std::vector<PlankRegion> regions;
    FindBoardRegions(board.body, planks, settings, face, regions);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].plank, &planks[0]);
    EXPECT_EQ(regions[1].plank, &planks[1]);
    // The face: the board's side toward the studs moved 0.02 (board_margin) out.
    EXPECT_NEAR(PlaneDist(face.plane, {0.5, -0.031, 1}), 0, 1e-9);
    const Box2DData& a = regions[0].footprint.Box();
    EXPECT_NEAR(a.xMax - a.xMin, 0.04, 1e-9);
    EXPECT_NEAR(a.yMax - a.yMin, 2.7, 1e-9);
    EXPECT_NEAR(std::fabs(regions[1].centre.P1.x - regions[0].centre.P1.x), 0.6, 1e-9);
    // The shared stud carries the board's edge as a row 0.01 inside the board.
    ASSERT_EQ(regions[0].edges.size(), 1u);
    ASSERT_EQ(regions[0].edges[0].pieces.size(), 1u);
    const Line2D& row = regions[0].edges[0].pieces[0];
    EXPECT_NEAR(std::fabs(row.P1.x - regions[0].edges[0].edge.P1.x), 0.01, 1e-9);
    EXPECT_NEAR(row.length, 2.7, 1e-9);
    EXPECT_TRUE(face.ContainsPoint((row.P1.x + row.P2.x) / 2, (row.P1.y + row.P2.y) / 2, false)) << "inside the board";
    EXPECT_TRUE(regions[1].edges.empty());
}

// Planks behind the middle of the same board, clear of its rim: a brace at 45 degrees from
// (0.3, 0.6), 1.0 long (x 0.27..1.01, z 0.6..1.34), and a nogging x 0.3..0.9 at z 1.6..1.7 lying
// 0.1 high. Each gets a region over its whole section in the grown face (1.0 x 0.04 and
// 0.6 x 0.1), without edge lines.
TEST(NailPlacement, BoardRegionsOfPlanksBehindTheMiddle)
{
    NailingSettings settings;
    const NailingPiece board = NailTestPlank(0, 0, 0, 1.2, 0, 0.022, 2.7);
    std::vector<NailingPiece> planks = {NailTestPlank(0.3, -0.061, 0.6, 1.0, kNailTestPi / 4, 0.1, 0.04),
                                        NailTestPlank(0.3, -0.061, 1.6, 0.6, 0, 0.1, 0.1)};
    PlanePolygon face;
    std::vector<PlankRegion> regions;
    FindBoardRegions(board.body, planks, settings, face, regions);
    ASSERT_EQ(regions.size(), 2u);
    const double sizes[2][2] = {{1.0, 0.04}, {0.6, 0.1}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the brace" : "the nogging");
        const PlankRegion& r = regions[i];
        EXPECT_EQ(r.plank, &planks[i]);
        EXPECT_NEAR(r.axis.length, sizes[i][0], 1e-9);
        EXPECT_NEAR(r.acrossMax - r.acrossMin, sizes[i][1], 1e-6);
        double area = 0.0, second = 0.0;
        ASSERT_TRUE(r.footprint.GetArea(area, second));
        EXPECT_NEAR(std::fabs(area), sizes[i][0] * sizes[i][1], 1e-6);
        EXPECT_TRUE(r.edges.empty());
    }
}

}  // namespace

namespace {

CWoxPlankBody NailClipTestBody(double x, double y, double z, double len, double angle, double tilt, double w, double h)
{
    CWoxBottomLine3D line;
    CWoxBottomLine3D::Build(line, x, y, z, len, 0, 0, angle, tilt, 0, w, h);
    CWoxPlankBody body;
    EXPECT_TRUE(body.BuildFaces(line, PlankBodyOffsets{}));
    return body;
}

// The board's clip by the bodies near it told without the polygon engine: the same answer
// as CWoxPlankBody::ClipToBody for a board grown by the margin (1.2 x 2.7, y -0.031..0.031)
// and planks behind, beside, across and inside it; a row marked clear is told without the
// clip, the others (a reach within the clip's rounding of its 1e-4) may ask it.
TEST(NailPlacement, BoardClipTellsAsTheClip)
{
    const double halfPi = kNailTestPi / 2;
    struct Case {
        const char* name;
        CWoxPlankBody plank;
        int meets;   // ClipToBody not 0
        bool clear;  // told without the clip
        bool notched = false;
        bool holed = false;  // a face with a hole is left to the clip
    } cases[] = {
        // Studs 0.04 x 0.1 standing behind the board (y toward -), their near side at y0.
        {"a stud 0.02 into the grown board", NailClipTestBody(0.62, -0.061, 0, 2.7, 0, halfPi, 0.1, 0.04), 1, true},
        {"a stud touching it", NailClipTestBody(0.62, -0.081, 0, 2.7, 0, halfPi, 0.1, 0.04), 0, true},
        {"a stud 0.01 off it", NailClipTestBody(0.62, -0.091, 0, 2.7, 0, halfPi, 0.1, 0.04), 0, true},
        {"a stud 0.00005 into it", NailClipTestBody(0.62, -0.08095, 0, 2.7, 0, halfPi, 0.1, 0.04), 0, false},
        {"a stud 0.0005 into it", NailClipTestBody(0.62, -0.0805, 0, 2.7, 0, halfPi, 0.1, 0.04), 1, true},
        {"a stud under the board's end", NailClipTestBody(0.02, -0.061, 0, 2.7, 0, halfPi, 0.1, 0.04), 1, true},
        {"a stud beside the board's end", NailClipTestBody(1.24, -0.061, 0, 2.7, 0, halfPi, 0.1, 0.04), 0, true},
        {"a stud only its edge under the end", NailClipTestBody(1.24 - 0.00002, -0.061, 0, 2.7, 0, halfPi, 0.1, 0.04), 0,
         false},
        // Plates 0.1 wide, 0.145 high, behind the board.
        {"a plate under the board", NailClipTestBody(-1, -0.061, -0.145, 3.2, 0, 0, 0.1, 0.145), 0, true},
        {"a plate reaching up behind it", NailClipTestBody(-1, -0.061, -0.1, 3.2, 0, 0, 0.1, 0.145), 1, true},
        {"a plate above it", NailClipTestBody(-1, -0.061, 2.7, 3.2, 0, 0, 0.1, 0.145), 0, true},
        // Across and inside.
        {"a rail across at 30 degrees", NailClipTestBody(0.2, -0.5, 1.0, 1.5, kNailTestPi / 6, 0, 0.05, 0.1), 1, true},
        {"a leaning stud", NailClipTestBody(0.3, -0.061, -0.3, 3.3, 0, halfPi - 0.17, 0.1, 0.04), 1, true},
        {"a nogging behind the middle", NailClipTestBody(0.3, -0.061, 1.0, 0.5, 0, 0, 0.1, 0.04), 1, true},
        // A brace behind the board's middle, clear of its rim and square to none of its
        // edges: no face of the board but the grown one meets it, and its near corners, 0.02
        // inside the grown board, give the depth of the part.
        {"a brace behind the middle", NailClipTestBody(0.3, -0.061, 0.5, 1.5, 0, halfPi - 0.17, 0.1, 0.04), 1, true},
        {"a brace 0.00005 into it", NailClipTestBody(0.3, -0.08095, 0.5, 1.5, 0, halfPi - 0.17, 0.1, 0.04), 0, true},
        {"a block inside the board", NailClipTestBody(0.5, 0, 1.0, 0.1, 0, 0, 0.01, 0.1), 1, true},
        {"a block around the board", NailClipTestBody(-1, 0, -1, 4, 0, 0, 2, 5), 1, true},
        {"a block far off", NailClipTestBody(5, 5, 5, 1, 0, 0, 1, 1), 0, true},
        // The notched board: a stud behind the notch alone, one behind the board beside it.
        {"a stud behind the notch", NailClipTestBody(1.02, -0.061, 1.6, 1.0, 0, halfPi, 0.1, 0.04), 0, false, true},
        {"a stud beside the notch", NailClipTestBody(0.62, -0.061, 0, 2.7, 0, halfPi, 0.1, 0.04), 1, true, true},
        {"a block behind the hole", NailClipTestBody(0.4, -0.061, 1.2, 0.4, 0, 0, 0.1, 0.6), 0, false, false, true},
        // A brace wholly behind the notch (x 0.86..1.04, z 1.6..2.39) or the hole (x 0.36..0.49,
        // z 1.1..1.59): its corners lie in the opening, so nothing of the board.
        {"a brace behind the notch", NailClipTestBody(0.9, -0.061, 1.6, 0.8, 0, halfPi - 0.17, 0.1, 0.04), 0, false,
         true},
        {"a brace behind the hole", NailClipTestBody(0.4, -0.061, 1.1, 0.5, 0, halfPi - 0.17, 0.1, 0.04), 0, false,
         false, true},
        {"a stud beside the hole", NailClipTestBody(0.22, -0.061, 0, 2.7, 0, halfPi, 0.1, 0.04), 1, false, false,
         true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWoxPlankBody board = NailClipTestBody(0, 0, 0, 1.2, 0, 0, 0.062, 2.7);
        if (c.notched)
            // The corner x 0.8..1.2, z 1.5..2.7 cut away, as a board around a window is.
            woxtest::CutFaceOpening(board, 0.8, 1.5, 1.2 + 0.5, 2.7 + 0.5);
        if (c.holed)
            // A hole x 0.3..0.9, z 1.0..2.0, as a board around a window inside it.
            woxtest::CutFaceOpening(board, 0.3, 1.0, 0.9, 2.0);
        CWoxPlankBody clipped = board;
        const bool clips = clipped.ClipToBody(c.plank) != 0;
        EXPECT_EQ(clips, c.meets == 1);
        const int told = BoardClipMeetsPlank(board, c.plank);
        if (c.clear) {
            EXPECT_NE(told, -1);
        }
        if (told != -1) {
            EXPECT_EQ(told == 1, clips);
        }
        if (c.holed) {
            EXPECT_EQ(told, -1);
        }
    }
}

}  // namespace

namespace {

// The grown board's face 3 lies on the side away from the studs behind it (y 0.031): they
// have no section there and give no region, while a post through the board (y -0.111..0.111)
// has one on either face. The section is sought only where a plank reaches the face's plane.
TEST(NailPlacement, BoardRegionsOnTheFaceTheFramingReaches)
{
    const NailingSettings settings;
    const NailingPiece board = NailTestPlank(0, 0, 0, 1.2, 0, 0.022, 2.7);
    const NailingPiece behind = NailTestPlank(0.62, -0.061, 0, 2.7, kNailTestPi / 2, 0.1, 0.04);
    const NailingPiece through = NailTestPlank(0.62, 0, 0, 2.7, kNailTestPi / 2, 0.222, 0.04);
    struct Case {
        const char* name;
        const NailingPiece* plank;
        int face;
        size_t regions;
    } cases[] = {
        {"a stud behind, face 1", &behind, 1, 1},
        {"a stud behind, face 3", &behind, 3, 0},
        {"a post through, face 1", &through, 1, 1},
        {"a post through, face 3", &through, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<NailingPiece> planks = {*c.plank};
        PlanePolygon face;
        std::vector<PlankRegion> regions;
        FindBoardRegions(board.body, planks, settings, face, regions, nullptr, c.face);
        EXPECT_EQ(regions.size(), c.regions);
        for (const PlankRegion& r : regions) {
            const Box2DData& b = r.footprint.Box();
            EXPECT_NEAR(b.xMax - b.xMin, 0.04, 1e-9);
            EXPECT_NEAR(b.yMax - b.yMin, 2.7, 1e-9);
        }
    }
}

}  // namespace

namespace {

// Where r crosses o as the polygon engine tells it: the common part of o's grown polygon and
// r's footprint, along r's axis.
int NailCrossTestByEngine(const PlankRegion& r, const PlankRegion& o)
{
    PolyShapePtrList meet;
    uint16_t status = 0;
    if (!PolyIntersect(o.grown, r.footprint, meet, status, nullptr, true) || meet.Empty())
        return 0;
    Box2DData box{};
    bool first = true;
    for (PolyShape* p : meet.items) {
        p->GetExtentAlongLine(r.axis.P1, r.axis.P2, box, first);
        first = false;
    }
    return box.yMin < 0.001 ? 1 : box.yMax >= r.axis.length - 0.001 ? 2 : 3;
}

PolyShape NailCrossTestQuad(const std::vector<Point2D>& corners)
{
    PolyShape p;
    for (const Point2D& c : corners)
        p.AddVertex(c.x, c.y);
    p.CloseContour();
    p.Finish();
    return p;
}

// The crossing of a stud (x 0.58..0.62, 0..2.7) with planks about it, told by hand as the
// polygon engine tells it: at the stud's begin, its end, between, nowhere; a plank across at
// 45 degrees; a plate whose grown polygon (0.001 about it) only just reaches the stud, where
// the engine is asked.
TEST(NailPlacement, CrossingsToldByHandAsTheEngineTellsThem)
{
    const NailingSettings settings;
    PlankRegion stud;
    ASSERT_TRUE(BuildPlankRegion(stud, NailTestBox(0.58, 0, 0.62, 2.7), {0.6, 0}, {0.6, 2.7}, nullptr, settings));
    struct Case {
        const char* name;
        PolyShape footprint;
        Point2D begin, end;
        int position;  // of the stud on the plank; -1: the engine is asked
    } cases[] = {
        {"a plate under it", NailTestBox(0, -0.04, 1.2, 0), {0, -0.02}, {1.2, -0.02}, 1},
        {"a plate over it", NailTestBox(0, 2.7, 1.2, 2.74), {0, 2.72}, {1.2, 2.72}, 2},
        {"a nogging across it", NailTestBox(0, 1.0, 1.2, 1.04), {0, 1.02}, {1.2, 1.02}, 3},
        {"a nogging beside it", NailTestBox(0.7, 1.0, 1.2, 1.04), {0.7, 1.02}, {1.2, 1.02}, 0},
        {"a plate 0.0005 under it", NailTestBox(0, -0.0405, 1.2, -0.0005), {0, -0.0205}, {1.2, -0.0205}, 1},
        {"a plate 0.002 under it", NailTestBox(0, -0.042, 1.2, -0.002), {0, -0.022}, {1.2, -0.022}, 0},
        {"a plate just its grown edge under it", NailTestBox(0, -0.041, 1.2, -0.001), {0, -0.021}, {1.2, -0.021}, -1},
        {"a brace across at 45 degrees",
         NailCrossTestQuad({{0.0, 0.5}, {0.03, 0.47}, {1.0, 1.44}, {0.97, 1.47}}), {0.015, 0.485}, {0.985, 1.455}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlankRegion plank;
        ASSERT_TRUE(BuildPlankRegion(plank, c.footprint, c.begin, c.end, nullptr, settings));
        for (const auto& pair : {std::make_pair(&stud, &plank), std::make_pair(&plank, &stud)}) {
            const int engine = NailCrossTestByEngine(*pair.first, *pair.second);
            const int byHand = CrossingPositionByHand(*pair.first, *pair.second);
            if (byHand != -1) {
                EXPECT_EQ(byHand, engine);
            }
            if (pair.first == &stud && c.position >= 0) {
                EXPECT_EQ(engine, c.position);
                EXPECT_EQ(byHand, c.position);
            }
            if (c.position < 0) {
                EXPECT_EQ(byHand, -1);
            }
        }
    }
}

}  // namespace
