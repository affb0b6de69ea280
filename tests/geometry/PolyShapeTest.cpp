/*
 * Checks polygons from construction to use: contours are built from vertices and arcs, finished,
 * and then asked for area, box, holes and point positions. Expected values are worked out by hand,
 * or taken from the engine where the polygon code answers point questions itself. Finish stands
 * between building and most questions, and again after transforms that turn or reflect. Other
 * tests feed the engine's vertex callbacks directly or provoke failures, reading the status that
 * the polygon or the operation leaves behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geometry/PolyShape.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::kPi;

// Uses EXPECT because a fatal ASSERT returns without a value and does not compile in a function
// that returns one. A failure is thus recorded and the polygon is returned all the same.
PolyShape ShapeRect(double x1, double y1, double x2, double y2)
{
    PolyShape p;
    EXPECT_TRUE(p.SetRect(x1, y1, x2, y2));
    return p;
}

double ShapeArea(const PolyShape& p)
{
    double a = 0, s = 0;
    EXPECT_TRUE(p.GetArea(a, s));
    return a;
}

TEST(ArcSweep, Table)
{
    // Angles b and e are start and end, and the wanted sweep is positive in either direction. From
    // 0 to pi/2 clockwise it is therefore 2 pi - pi/2 = 1.5 pi, not -pi/2.
    struct Row {
        const char* name;
        double b, e;
        bool cw;
        double want;
    } rows[] = {
        {"equal angles give a whole circle", 0, 0, false, 2 * kPi},
        {"0 to 2pi is a whole circle", 0, 2 * kPi, false, 2 * kPi},
        {"quarter counterclockwise", 0, kPi / 2, false, kPi / 2},
        {"quarter clockwise the long way", 0, kPi / 2, true, 1.5 * kPi},
        {"clockwise across zero", 0.1, -0.1, true, 0.2},
        {"counterclockwise across zero", -0.1, 0.1, false, 0.2},
        {"negative angles reduce", -kPi, -kPi / 2, false, kPi / 2},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(ArcSweep(r.b, r.e, r.cw), r.want, 1e-9) << r.name;
}

TEST(PolyShape, BuildingRulesAndHoleFlags)
{
    // The outer square runs counterclockwise and the inner one clockwise. The area is 16 - 4 = 12.
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddVertex(4, 0);
    p.AddVertex(4, 4);
    p.AddVertex(0, 4);
    EXPECT_EQ(p.vertices[0].flags, 0);
    p.CloseContour();
    p.AddVertex(1, 1);
    p.AddVertex(1, 3);
    p.AddVertex(3, 3);
    p.AddVertex(3, 1);
    // Closing the contour marks the next vertex added, index 4, as the start of a hole; the one
    // after it is plain again.
    EXPECT_EQ(p.vertices[4].flags, PV_HOLESTART);
    EXPECT_EQ(p.vertices[5].flags, 0);
    ASSERT_TRUE(p.Finish());
    EXPECT_EQ(p.GetHoleCount(), 1);
    EXPECT_TRUE(p.vertices.back().flags & PV_ENDMARK);
    EXPECT_NEAR(ShapeArea(p), 12, 1e-9);
    EXPECT_TRUE(p.IsPointInHole(2, 2, false));
    // The middle of the hole is outside even when edges count as inside, which is what the last
    // argument turns on.
    EXPECT_FALSE(p.ContainsPoint(2, 2, true));
    EXPECT_TRUE(p.ContainsPoint(0.5, 2, false));
    EXPECT_TRUE(p.ContainsPoint(1, 2, true));   // on the hole's edge
    EXPECT_FALSE(p.ContainsPoint(1, 2, false));

    const auto before = p.vertices;
    ASSERT_TRUE(p.Finish());  // the end marker is there already: nothing is added
    ASSERT_EQ(p.vertices.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(p.vertices[i].flags, before[i].flags);

    PolyShape outer;
    // The copy leaves p as it was: its hole is still there for GetHoles below.
    ASSERT_TRUE(p.CopyOuterContourTo(outer));
    EXPECT_EQ(outer.GetHoleCount(), 0);
    EXPECT_NEAR(ShapeArea(outer), 16, 1e-9);
    PolyShapePtrList holes;
    ASSERT_TRUE(p.GetHoles(holes));
    ASSERT_EQ(holes.Size(), 1u);
    EXPECT_NEAR(ShapeArea(*holes.Front()), 4, 1e-9);
    // The answer tells whether anything was removed, so the second call, with no hole left, gives
    // false.
    EXPECT_TRUE(p.RemoveHoles());
    EXPECT_FALSE(p.RemoveHoles());
}

TEST(PolyShape, ClearPointPositionAgreesWithTheEngine)
{
    // A square with a square hole, an L with a notch and a slanted quadrangle: wherever the
    // hand-worked answer is given it is the engine's, of all contours and of the outer one;
    // between half and twice the tolerance from an edge it leaves the point to the engine.
    PolyShape holed;
    // The first item names the type and the remaining braces are converted to it.
    for (const auto& v : {Point2D{0, 0}, {4, 0}, {4, 4}, {0, 4}})
        holed.AddVertex(v.x, v.y);
    holed.CloseContour();
    for (const auto& v : {Point2D{1, 1}, {1, 3}, {3, 3}, {3, 1}})
        holed.AddVertex(v.x, v.y);
    ASSERT_TRUE(holed.Finish());
    PolyShape ell;
    for (const auto& v : {Point2D{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2.5}, {2, 2.5}, {2, 3}, {0, 3}})
        ell.AddVertex(v.x, v.y);
    ASSERT_TRUE(ell.Finish());
    PolyShape slanted;
    for (const auto& v : {Point2D{0.3, 0.1}, {3.7, 0.9}, {3.1, 3.3}, {0.6, 2.2}})
        slanted.AddVertex(v.x, v.y);
    ASSERT_TRUE(slanted.Finish());
    // The three counts are for inside, outside and on the boundary; asked counts the points that
    // ClearPointPosition declines to answer.
    int given[3] = {0, 0, 0}, asked = 0;
    for (const PolyShape* poly : {&holed, &ell, &slanted})
        for (const bool outerOnly : {false, true})
            for (int i = -2; i <= 42; ++i)
                for (int j = -2; j <= 42; ++j) {
                    // Points on the grid of the corners, a hair off it, within and beyond
                    // the tolerance, and well off it.
                    for (const double off : {0.0, 3e-6, 1.5e-5, 0.013}) {
                        // The offset moves the point along a diagonal, so it leaves horizontal and
                        // vertical edges alike. With i and j from -2 to 42 the grid spans -0.2 to
                        // 4.2, a little beyond the largest shape.
                        const Point2D p{i * 0.1 + off, j * 0.1 - off};
                        const Coord c{p.x, p.y};
                        const PGPositionExt engine = PGCoordInPolyExt(&poly->desc, &c, outerOnly);
                        PGPositionExt mine = PGPos_Outside;
                        // False means undecided, and mine must not be read then.
                        if (!poly->ClearPointPosition(p, outerOnly, mine)) {
                            ++asked;
                            continue;
                        }
                        ++given[mine == PGPos_Inside ? 0 : mine == PGPos_Outside ? 1 : 2];
                        EXPECT_EQ(mine, engine) << p.x << "," << p.y << " outer only " << outerOnly;
                        // Whoever decides, ContainsPoint has to match the engine: without edges it
                        // is true for inside alone, with edges for the boundary too.
                        EXPECT_EQ(poly->ContainsPoint(p.x, p.y, false, outerOnly), engine == PGPos_Inside);
                        EXPECT_EQ(poly->ContainsPoint(p.x, p.y, true, outerOnly), engine != PGPos_Outside);
                    }
                }
    // These floors keep the loop from passing merely because nearly every point was declined, or
    // because one kind of answer hardly occurred. The loop tries 48600 points: 45 * 45 places, 4
    // offsets, 3 shapes, with and without holes.
    EXPECT_GT(given[0], 3000);
    EXPECT_GT(given[1], 3000);
    EXPECT_GT(given[2], 500);
    EXPECT_GT(asked, 500);
    PGPositionExt r = PGPos_Outside;
    ASSERT_TRUE(holed.ClearPointPosition({4, 2}, false, r));
    EXPECT_EQ(r, PGPos_OnBoundary);
    EXPECT_FALSE(holed.ClearPointPosition({1 + 1.5e-5, 2}, false, r));
    // The middle of the hole is outside when holes count and inside when the outer contour alone
    // is asked.
    ASSERT_TRUE(holed.ClearPointPosition({2, 2}, false, r));
    EXPECT_EQ(r, PGPos_Outside);
    ASSERT_TRUE(holed.ClearPointPosition({2, 2}, true, r));
    EXPECT_EQ(r, PGPos_Inside);
    // Arcs are left to the engine.
    PolyShape half;
    half.AddArc(1, 0, 0, 0, 1, 0, kPi, false);
    half.AddVertex(-1, 0);
    ASSERT_TRUE(half.Finish());
    // The point lies well inside the half disc, so it is the arc and not a near edge that makes
    // the answer undecided.
    EXPECT_FALSE(half.ClearPointPosition({0, 0.5}, false, r));
}

TEST(PolyShape, AddArcSplitsHalfCirclesOnly)
{
    PolyShape half;
    // AddArc stores the start of the arc, and for a half circle also its middle, here (0, 1), but
    // not its end. The caller has to add the end point as the next vertex.
    half.AddArc(1, 0, 0, 0, 1, 0, kPi, false);
    EXPECT_EQ(half.vertices.size(), 2u);
    EXPECT_NEAR(half.vertices[1].x, 0, 1e-12);
    EXPECT_NEAR(half.vertices[1].y, 1, 1e-12);
    PolyShape almost;
    // Just 2 * GeomEps short of a half circle, the arc stays in one piece.
    almost.AddArc(1, 0, 0, 0, 1, 0, kPi - 2 * GeomEps, false);
    EXPECT_EQ(almost.vertices.size(), 1u);

    // A half disc: arc from (1,0) over the top to (-1,0), closed by the diameter.
    half.AddVertex(-1, 0);
    ASSERT_TRUE(half.Finish());
    EXPECT_NEAR(ShapeArea(half), kPi / 2, 1e-9);
    // The top of the box comes from the arc's bulge.
    EXPECT_NEAR(half.Box().yMax, 1, 1e-12);
    EXPECT_TRUE(half.ContainsPoint(0, 0.99, false));
    // Inside the box but outside the arc: 0.75² + 0.75² = 1.125 is more than 1.
    EXPECT_FALSE(half.ContainsPoint(0.75, 0.75, false));
}

TEST(PolyShape, StatusCodes)
{
    PolyShape empty;
    EXPECT_FALSE(empty.Finish());
    EXPECT_EQ(empty.status, PolyStatus::NoVertices);
    EXPECT_FALSE(empty.Finish());  // sticky

    PolyShape target;
    // The source is a temporary without vertices; the reason for the failure is left on the
    // target.
    EXPECT_FALSE(PolyShape().CopyOuterContourTo(target));
    EXPECT_EQ(target.status, PolyStatus::NoVertices);

    // A bow tie falls apart in two triangles.
    PolyShape bow;
    bow.AddVertex(0, 0);
    bow.AddVertex(2, 2);
    bow.AddVertex(2, 0);
    bow.AddVertex(0, 2);
    // The edges (0,0)-(2,2) and (2,0)-(0,2) cross at (1, 1). Finish needs somewhere to put the two
    // pieces and fails when no list is given.
    EXPECT_FALSE(bow.Finish());
    EXPECT_EQ(bow.status, PolyStatus::SplitWithoutList);
    // Built anew, since the failed status of the first one would stick.
    PolyShape bow2;
    bow2.AddVertex(0, 0);
    bow2.AddVertex(2, 2);
    bow2.AddVertex(2, 0);
    bow2.AddVertex(0, 2);
    PolyShapePtrList parts;
    ASSERT_TRUE(bow2.Finish(&parts));
    EXPECT_EQ(parts.Size(), 2u);

    PolyShape sq = ShapeRect(0, 0, 1, 1);
    PGVERTEXEXT v;
    // The callback receives just the descriptor, yet the error arrives in the polygon that owns
    // it. The vertex is filled with zeros in x even for a bad index, although v was never
    // initialised.
    PolyShape::OnGetVertex(&sq.desc, 99, &v);
    EXPECT_EQ(sq.status, PolyStatus::BadVertexIndex);
    EXPECT_EQ(v.x, 0.0);

    PolyShape a = ShapeRect(0, 0, 1, 1), none;
    PolyShapePtrList list;
    uint16_t st = 0;
    EXPECT_FALSE(PolyUnion(a, none, list, st, nullptr, true));
    EXPECT_EQ(st, PolyStatus::EmptyOperand);
    PolyShape same = a;
    // An empty result is reported as false with a status of its own, so false from a difference
    // does not by itself mean that the operation broke down.
    EXPECT_FALSE(PolyDifference(a, same, list, st, nullptr, true));
    EXPECT_EQ(st, PolyStatus::DifferenceEmpty);
    EXPECT_TRUE(a.IsSameArea(same));
    PolyShape bad = a;
    // An operand that already carries an error hands its status on as the status of the operation.
    bad.status = PolyStatus::BadVertexIndex;
    EXPECT_FALSE(PolyIntersect(bad, a, list, st, nullptr, true));
    EXPECT_EQ(st, PolyStatus::BadVertexIndex);
}

TEST(PolyShape, ResultVerticesDropStraightRuns)
{
    PolyShape p;
    // Sets up the descriptor so that vertices can be put in by hand through the callback, one at a
    // time, with the contour's end flagged on the last.
    p.BuildPolyExt(nullptr);
    const double pts[][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}};
    for (size_t i = 0; i < 5; ++i) {
        PGVERTEXEXT v{};
        v.x = pts[i][0];
        v.y = pts[i][1];
        v.flags = i == 4 ? PV_CONTOUREND : 0;
        PolyShape::OnPutVertex(&p.desc, &v);
    }
    // (1, 0) lies on the straight run from (0, 0) to (2, 0) and is dropped, so index 1 holds x =
    // 2.
    ASSERT_EQ(p.vertices.size(), 4u);
    EXPECT_EQ(p.vertices[1].x, 2.0);

    // The last vertex lies on the line from the one before it to the first.
    PolyShape q;
    q.BuildPolyExt(nullptr);
    const double qs[][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}};
    for (size_t i = 0; i < 5; ++i) {
        PGVERTEXEXT v{};
        v.x = qs[i][0];
        v.y = qs[i][1];
        v.flags = i == 4 ? PV_CONTOUREND : 0;
        PolyShape::OnPutVertex(&q.desc, &v);
    }
    // That (0, 1) is superfluous shows when the contour closes back to (0, 0). It carries the end
    // flag, which has to pass to (0, 2), or the contour would have no end.
    ASSERT_EQ(q.vertices.size(), 4u);
    EXPECT_EQ(q.vertices[3].y, 2.0);
    EXPECT_TRUE(q.vertices[3].flags & PV_CONTOUREND);
}

TEST(PolyShape, TransformsKeepOrDropTheDescriptor)
{
    // A square with a quarter-disc bump on its bottom edge (arc from (2,0) round to (3,1)).
    PolyShape p;
    p.AddVertex(1, 0);
    // The centre is (2, 1) and the radius 1: angle 1.5 pi is the point (2, 0) and angle 0 the
    // point (3, 1). The quarter disc adds pi/4 to the unit square.
    p.AddArcVertex(2, 0, 2, 1, 1, 1.5 * kPi, 0, false);
    p.AddVertex(3, 1);
    p.AddVertex(1, 1);
    ASSERT_TRUE(p.Finish());
    const double area = ShapeArea(p);
    EXPECT_NEAR(area, 1 + kPi / 4, 1e-9);
    // Moving leaves the polygon usable at once, without another Finish, and carries the arc's
    // centre along from x 2 to 12.
    p.Move(10, 0);
    EXPECT_TRUE(p.ContainsPoint(11.5, 0.5, false));
    EXPECT_NEAR(p.vertices[1].cx, 12, 1e-12);
    // The sine comes before the cosine. A point (x, y) goes to (10 - y, x - 10), so the centre
    // (12, 1) lands on (9, 2).
    p.Rotate(10, 0, 1, 0);  // 90 degrees
    EXPECT_FALSE(p.ContainsPoint(9.5, 1.5, false));  // no size until finished again
    EXPECT_NEAR(p.vertices[1].cx, 9, 1e-12);
    EXPECT_NEAR(p.vertices[1].cy, 2, 1e-12);
    EXPECT_NEAR(p.vertices[1].x, 10, 1e-12);
    EXPECT_NEAR(p.vertices[1].y, 2, 1e-12);
    // The turn is added to the angles without reducing them: 1.5 pi becomes 2 pi, not 0.
    EXPECT_NEAR(p.vertices[1].begAng, 2 * kPi, 1e-12);  // the arc turns with its centre
    EXPECT_NEAR(p.vertices[1].endAng, 0.5 * kPi, 1e-12);
    ASSERT_TRUE(p.Finish());
    EXPECT_TRUE(p.ContainsPoint(9.5, 1.5, false));
    EXPECT_TRUE(p.ContainsPoint(9.5, 2.5, false));  // inside the bump, turned
    EXPECT_NEAR(ShapeArea(p), area, 1e-9);
}

// A square with a half-disc bump (counterclockwise arcs) on its right side and a smaller
// half-disc notch (clockwise arcs) in its top side.
PolyShape BumpAndNotch()
{
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddVertex(2, 0);
    p.AddArc(2, 0.5, 2, 1, 0.5, -0.5 * kPi, 0.5 * kPi, false);
    p.AddVertex(2, 1.5);
    p.AddVertex(2, 2);
    p.AddArc(1.3, 2, 1, 2, 0.3, 0, kPi, true);
    p.AddVertex(0.7, 2);
    p.AddVertex(0, 2);
    EXPECT_TRUE(p.Finish());
    return p;
}

TEST(PolyShape, TransformsTurnAndReflectArcs)
{
    const PolyShape original = BumpAndNotch();
    // Half a disc of radius 0.5 is added and half a disc of radius 0.3 taken away, about 4.2513 in
    // all.
    const double area = 4 + kPi * (0.25 - 0.09) / 2;
    ASSERT_NEAR(ShapeArea(original), area, 1e-9);
    Line2D slanted;
    // The direction (3, 4) has length 5, which gives the exact unit vector (0.6, 0.8) used in the
    // maps below.
    slanted.SetXY(1, -1, 4, 3);
    const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    // Where each transform takes a point, computed independently of the polygon code.
    auto rotate = [&](Point2D q) { return Point2D{1 + (q.x - 1) * c30 - (q.y - 2) * s30, 2 + (q.x - 1) * s30 + (q.y - 2) * c30}; };
    auto quarter = [](Point2D q) { return Point2D{-q.y, q.x}; };
    auto mirror = [&](Point2D q) {
        // Reflection across the line through (1, -1) with direction (0.6, 0.8).
        const double t = (q.x - 1) * 0.6 + (q.y + 1) * 0.8;
        // f is the foot of the perpendicular from q on the line; the image lies as far beyond it
        // as q lies before it.
        const Point2D f{1 + 0.6 * t, -1 + 0.8 * t};
        return Point2D{2 * f.x - q.x, 2 * f.y - q.y};
    };
    auto axes = [&](Point2D q, bool swap) {
        const double t = (q.x - 1) * 0.6 + (q.y + 1) * 0.8;     // along
        // For the origin, t = -0.6 + 0.8 = 0.2 and a = -(0.8 + 0.6) = -1.4, so it lies left of the
        // line. The order (a, t) is a plain rotation, while the swapped (t, a) reverses the
        // turning sense, as mirroring does.
        const double a = -(-(q.x - 1) * 0.8 + (q.y + 1) * 0.6);  // negative on the left
        return swap ? Point2D{t, a} : Point2D{a, t};
    };
    struct Row {
        const char* name;
        std::function<void(PolyShape&)> apply;
        std::function<Point2D(Point2D)> map;
    } rows[] = {
        {"rotate 30 degrees about (1, 2)", [&](PolyShape& p) { p.Rotate(1, 2, s30, c30); }, rotate},
        {"rotate 90 degrees about the origin", [](PolyShape& p) { p.Rotate(0, 0, 1, 0); }, quarter},
        {"mirror across a slanted line", [&](PolyShape& p) { p.MirrorAcrossLine(slanted); }, mirror},
        {"to a slanted line's axes", [&](PolyShape& p) { p.ToLineAxes(slanted, false); },
         [&](Point2D q) { return axes(q, false); }},
        {"to a slanted line's axes, swapped", [&](PolyShape& p) { p.ToLineAxes(slanted, true); },
         [&](Point2D q) { return axes(q, true); }},
    };
    // The probes sit close to the arcs: 0.4 and 0.55 from the bump's centre with radius 0.5, and
    // 0.15 from the notch's centre with radius 0.3. An arc that bulges the wrong way changes their
    // answers.
    const Point2D inBump{2.4, 1}, inNotch{1, 1.85}, inSquare{1, 1.5}, beyondBump{2.55, 1};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh copy for each row, so that transforms do not add up.
        PolyShape p = original;
        r.apply(p);
        // A transform that reverses the turning sense leaves the polygon to be made regular
        // again by the engine, whose vertices lie on the micrometre grid.
        ASSERT_TRUE(p.Finish());
        EXPECT_NEAR(ShapeArea(p), area, 1e-5);
        // Making the polygon regular again must neither split an arc further nor merge vertices.
        EXPECT_EQ(p.vertices.size(), original.vertices.size());
        for (const PolyVertex& v : p.vertices)
            if (v.flags & PV_ARC) {
                // Every arc still starts at its vertex.
                EXPECT_NEAR(v.cx + v.r * std::cos(v.begAng), v.x, 1e-6);
                EXPECT_NEAR(v.cy + v.r * std::sin(v.begAng), v.y, 1e-6);
            }
        // The probes go through the independent maps, and each must keep the answer it had before
        // the transform.
        const Point2D a = r.map(inBump), b = r.map(inNotch), c = r.map(inSquare), d = r.map(beyondBump);
        EXPECT_TRUE(p.ContainsPoint(a.x, a.y, false));
        EXPECT_FALSE(p.ContainsPoint(b.x, b.y, false));
        EXPECT_TRUE(p.ContainsPoint(c.x, c.y, false));
        EXPECT_FALSE(p.ContainsPoint(d.x, d.y, false));
    }
}

TEST(PolyShape, MirrorAndLineAxes)
{
    PolyShape p = ShapeRect(0, 1, 1, 2);
    Line2D l;
    l.SetXY(0, 0, 1, 0);
    // The line is the x axis, so y from 1 to 2 becomes -2 to -1.
    p.MirrorAcrossLine(l);
    ASSERT_TRUE(p.Finish());
    EXPECT_NEAR(p.Box().yMin, -2, 1e-12);
    EXPECT_NEAR(p.Box().yMax, -1, 1e-12);
    PolyShape q = ShapeRect(0, 1, 1, 2);
    q.ToLineAxes(l, false);  // (a, t): left of the line is negative
    ASSERT_TRUE(q.Finish());
    EXPECT_NEAR(q.Box().xMin, -2, 1e-12);
    EXPECT_NEAR(q.Box().yMax, 1, 1e-12);
    Box2DData ext;
    // The extent uses the same axes as ToLineAxes without swapping: the rectangle lies left of the
    // line at distances 1 to 2, hence x from -2 to -1.
    EXPECT_EQ(ShapeRect(0, 1, 1, 2).GetExtentAlongLine({0, 0}, {1, 0}, ext, true), 4);
    EXPECT_NEAR(ext.xMin, -2, 1e-12);
    EXPECT_NEAR(ext.xMax, -1, 1e-12);
}

TEST(PolyShape, LineStripTurnsCounterclockwise)
{
    Line2D l;
    l.SetXY(0, 0, 2, 0);
    // Changing the sign of the width moves the strip to the other side of the line, which would
    // reverse the turning sense if the corners kept their order.
    for (double w : {0.5, -0.5}) {
        PolyShape s;
        ASSERT_TRUE(s.SetLineStrip(l, w));
        EXPECT_NEAR(ShapeArea(s), 1, 1e-12);
        EXPECT_EQ(s.ContainsPoint(1, -0.25, false), w > 0);  // positive widths lie right
        double a = 0, sec = 0;
        // Asks the engine directly, as the sign of the area is what matters here: positive for
        // both widths.
        PGPolyAreaExt(&s.desc, &a, &sec);
        EXPECT_GT(a, 0);
    }
}

TEST(PolyShape, CollinearPolygon)
{
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddVertex(1, 0);
    // The end is 0.00005 off the x axis, so the middle vertex is about 0.000025 off the line
    // between the outer two; that still counts as collinear. The question is put without Finish.
    p.AddVertex(2, 0.00005);
    p.CloseContour();
    EXPECT_TRUE(p.IsCollinear());
    EXPECT_FALSE(ShapeRect(0, 0, 1, 1).IsCollinear());
}

}  // namespace
