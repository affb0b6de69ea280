// The groove's geometry: its box, its clipping to the plank, comparing, mirroring, the end
// face plane and the description listing scripts read.
//
// Oracle: a plank along x from the origin, L long, w wide and h high (unless a row says
// otherwise). Its top face holds (x, y) at the world point (x, y - w/2, h); a groove there
// from (x1, y1) to (x2, y2), untilted and with no cross angle, occupies the box from the
// line to its left by the width and down by the depth. Tilted and turned figures are
// worked out by hand in the rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "McPlankFixture.h"
#include "McTestUtils.h"
#include "machining/McGroove.h"

namespace woxtest {
namespace {

const double kGrooveDegree = kPi / 180.0;

// par1 .. par11 of a groove.
struct GrooveDef {
    double x1, y1, x2, y2, depth, width, cross, side, tilt, type;
};

CWoxMcGroove MakeGroove(const GrooveDef& d, double scale = 1.0)
{
    CWoxMcGroove g;
    const double values[10] = {d.x1 * scale, d.y1 * scale, d.x2 * scale, d.y2 * scale, d.depth * scale,
                               d.width * scale, d.cross, d.side, d.tilt, d.type};
    std::copy(values, values + 10, g.par + 1);
    return g;
}

CWoxPlankBody PlankBody(double scale, double len = 2.0, double w = 0.1, double h = 0.2)
{
    return MakeBody(MakeBottomLine(len * scale, w * scale, h * scale));
}

// The eight corners of a body.
std::vector<Vector3D> Corners(const CWoxPlankBody& body)
{
    const CWoxBottomLine3D& bl = body.bottomLine;
    std::vector<Vector3D> out;
    for (const Vector3D& p : {bl.p0, bl.p1})
        for (double s : {-0.5, 0.5})
            for (double t : {0.0, 1.0})
                out.push_back(p + bl.yDir * (s * bl.width) + bl.zDir * (t * bl.height));
    return out;
}

// Every point of a has a point of b within tol, and the other way round.
void ExpectSameCorners(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b, double tol)
{
    auto covered = [tol](const std::vector<Vector3D>& from, const std::vector<Vector3D>& in) {
        for (const Vector3D& p : from) {
            const bool found =
                std::any_of(in.begin(), in.end(), [&](const Vector3D& q) { return (p - q).Length() <= tol; });
            if (!found)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(covered(a, b) && covered(b, a));
}

void ExpectPars(const CWoxMcGroove& g, const std::vector<double>& expected, double tol)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(g.par[i + 1], expected[i], tol) << "par" << i + 1;
}

TEST(GrooveGeometry, ReverseDescribesTheGrooveFromItsOtherEnd)
{
    for (double tilt : {0.0, 10.0, -25.0}) {
        SCOPED_TRACE(tilt);
        CWoxMcGroove g = MakeGroove({0.5, 0.02, 1.1, 0.1, 0.03, 0.04, 15, 1, tilt, 0});
        g.Params().Reverse();
        ExpectPars(g, {1.1, 0.1, 0.5, 0.02, 0.03 + std::hypot(0.6, 0.08) * std::sin(tilt * kGrooveDegree), 0.04, 15, 1, -tilt},
                   1e-12);
        g.Params().Reverse();
        ExpectPars(g, {0.5, 0.02, 1.1, 0.1, 0.03, 0.04, 15, 1, tilt}, 1e-12);
    }
}

TEST(GrooveGeometry, BoxOnTheTopFace)
{
    struct Row {
        const char* name;
        GrooveDef groove;
        double margin, begExt, endExt;
        // The box's length, width and height, and its bottom line's start in face
        // coordinates of the top face with its depth below the face.
        double length, width, height, x0, y0, below;
    } rows[] = {
        {"square", {1, 0.02, 2, 0.02, 0.03, 0.04, 0, 1, 0, 0}, 0, 0, 0, 1, 0.04, 0.03, 1, 0.04, 0.03},
        {"with margin and extensions", {1, 0.02, 2, 0.02, 0.03, 0.04, 0, 1, 0, 0}, 0.001, 0.1, 0.2, 1.3, 0.04,
         0.031, 0.9, 0.04, 0.03},
        // Tilted by t: the down axis leans back by t, so the bottom starts d sin t before
        // the line and d cos t below the face; the bottom runs o = cos t along the tilted
        // length axis, and its end lies d + o tan t from the face along the down axis.
        {"tilted 10 degrees", {1, 0.02, 2, 0.02, 0.03, 0.04, 0, 1, 10, 0}, 0, 0, 0, std::cos(10 * kGrooveDegree), 0.04,
         0.03 + std::sin(10 * kGrooveDegree), 1 - 0.03 * std::sin(10 * kGrooveDegree), 0.04, 0.03 * std::cos(10 * kGrooveDegree)},
        // Turned by -30 degrees about its line: down is (0, -sin 30, -cos 30) and left
        // (0, cos 30, -sin 30); the far bottom corner lies w tan 30 further from the face,
        // measured along the down axis.
        {"turned -30 degrees", {1, 0.02, 2, 0.02, 0.03, 0.04, -30, 1, 0, 0}, 0, 0, 0, 1, 0.04,
         0.03 + 0.04 * std::tan(30 * kGrooveDegree), 1, 0.02 - 0.03 * 0.5 + 0.02 * std::cos(30 * kGrooveDegree),
         0.03 * std::cos(30 * kGrooveDegree) + 0.02 * 0.5},
    };
    for (double scale : {1.0, 0.1, 25.0}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(scale));
            const CWoxPlankBody body = PlankBody(scale);
            const CWoxMcGroove g = MakeGroove(r.groove, scale);
            CWoxPlankBody box;
            ASSERT_TRUE(g.Params().CalcGroBody(body, box, r.margin * scale, r.begExt * scale, r.endExt * scale));
            const double tol = 1e-12 * std::max(1.0, scale);
            EXPECT_NEAR(box.bottomLine.length, r.length * scale, tol);
            EXPECT_NEAR(box.bottomLine.width, r.width * scale, tol);
            EXPECT_NEAR(box.bottomLine.height, r.height * scale, tol);
            const Vector3D start = FacePoint(body, 1, r.x0 * scale, r.y0 * scale) - Vector3D(0, 0, r.below * scale);
            ExpectNear(box.bottomLine.p0, start, tol);
        }
    }
    // No box: a line without length, a wall square to the face, a side outside 1..6 still
    // builds in the face's own axes.
    const CWoxPlankBody body = PlankBody(1.0);
    CWoxPlankBody box;
    EXPECT_FALSE(MakeGroove({1, 0.02, 1, 0.02, 0.03, 0.04, 0, 1, 0, 0}).Params().CalcGroBody(body, box, 0, 0, 0));
    EXPECT_FALSE(MakeGroove({1, 0.02, 2, 0.02, 0.03, 0.04, 90, 1, 0, 0}).Params().CalcGroBody(body, box, 0, 0, 0));
    EXPECT_TRUE(MakeGroove({1, 0.02, 2, 0.02, 0.03, 0.04, 0, 9, 0, 0}).Params().CalcGroBody(body, box, 0, 0, 0));
}

TEST(GrooveGeometry, ClipToPlank)
{
    const double s10 = std::sin(10 * kGrooveDegree);
    struct Row {
        const char* name;
        GrooveDef groove;
        bool survives;
        std::vector<double> expected;  // par1 .. par10 when it survives
        bool scaled;                   // the row holds at every scale
    } rows[] = {
        {"inside, unchanged", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0}, true,
         {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0}, true},
        {"beyond both ends", {-0.5, 0.02, 2.5, 0.02, 0.03, 0.04, 0, 1, 0, 0}, true,
         {0, 0.02, 2, 0.02, 0.03, 0.04, 0, 1, 0, 0}, true},
        {"0.0005 left after trimming", {1.9995, 0.02, 2.3, 0.02, 0.03, 0.04, 0, 1, 0, 0}, false, {}, false},
        {"0.0015 left after trimming", {1.9985, 0.02, 2.3, 0.02, 0.03, 0.04, 0, 1, 0, 0}, true,
         {1.9985, 0.02, 2, 0.02, 0.03, 0.04, 0, 1, 0, 0}, false},
        {"running from x = 2 to 1 is turned", {2, 0.06, 1, 0.06, 0.03, 0.04, 0, 1, 0, 0}, true,
         {1, 0.02, 2, 0.02, 0.03, 0.04, 0, 1, 0, 0}, true},
        {"running backwards across the face is turned", {1, 0.08, 1, 0.01, 0.03, 0.04, 0, 1, 0, 0}, true,
         {1.04, 0.01, 1.04, 0.08, 0.03, 0.04, 0, 1, 0, 0}, true},
        {"a drip groove keeps its direction", {2, 0.06, 1, 0.06, 0.03, 0.04, 0, 1, 0, 2}, true,
         {2, 0.06, 1, 0.06, 0.03, 0.04, 0, 1, 0, 2}, true},
        {"0.1 over the begin, tilted 10 degrees", {-0.1, 0.02, 0.5, 0.02, 0.03, 0.04, 0, 1, 10, 0}, true,
         {0, 0.02, 0.5, 0.02, 0.03 + 0.1 * s10, 0.04, 0, 1, 10, 0}, true},
        {"a round groove keeps its stored line", {-0.1, 0.02, 0.5, 0.02, 0.03, 0.04, 0, 1, 10, 1}, true,
         {-0.1, 0.02, 0.5, 0.02, 0.03, 0.04, 0, 1, 10, 1}, true},
        {"angles brought into range", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 300, 1, 0, 0}, true,
         {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, -60, 1, 0, 0}, true},
        {"on the right face past the end", {0.5, 0.05, 2.4, 0.05, 0.03, 0.04, 0, 2, 0, 0}, true,
         {0.5, 0.05, 2, 0.05, 0.03, 0.04, 0, 2, 0, 0}, true},
        {"beside the face", {0.5, 0.2, 1.5, 0.2, 0.03, 0.04, 0, 1, 0, 0}, false, {}, true},
        {"on the begin face", {0.02, 0.05, 0.08, 0.05, 0.03, 0.04, 0, 5, 0, 0}, true,
         {0.02, 0.05, 0.08, 0.05, 0.03, 0.04, 0, 5, 0, 0}, true},
        {"side 0", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 0, 0, 0}, false, {}, true},
        {"side 7", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 7, 0, 0}, false, {}, true},
    };
    for (double scale : {1.0, 10.0, 3.7}) {
        for (const Row& r : rows) {
            if (!r.scaled && scale != 1.0)
                continue;
            SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(scale));
            const CWoxPlankBody body = PlankBody(scale);
            CWoxMcGroove g = MakeGroove(r.groove, scale);
            McClipData clip;
            ASSERT_EQ(g.ClipToPlank(body, clip), r.survives);
            if (!r.survives)
                continue;
            std::vector<double> expected = r.expected;
            for (size_t i : {0, 1, 2, 3, 4, 5})
                expected[i] *= scale;
            ExpectPars(g, expected, 1e-9 * scale);
        }
    }
}

TEST(GrooveGeometry, Compare)
{
    struct Row {
        const char* name;
        GrooveDef mine, theirs;
        int32_t answer;
    } rows[] = {
        {"identical", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0}, {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0},
         2},
        {"identical, described from the other edge", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0},
         {1.5, 0.06, 0.5, 0.06, 0.03, 0.04, 0, 1, 0, 0}, 2},
        {"the same mouth, shallower", {0.5, 0.02, 1.5, 0.02, 0.02, 0.04, 0, 1, 0, 0},
         {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0}, 1},
        {"within 0.001 of the depth", {0.5, 0.02, 1.5, 0.02, 0.0295, 0.04, 0, 1, 0, 0},
         {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0}, 2},
        {"the other inside this one", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0},
         {0.7, 0.03, 1.2, 0.03, 0.03, 0.02, 0, 1, 0, 0}, 2},
        {"this one inside the other", {0.7, 0.03, 1.2, 0.03, 0.03, 0.02, 0, 1, 0, 0},
         {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0}, 0},
        {"overlapping in part", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0},
         {1.0, 0.02, 2.0, 0.02, 0.03, 0.04, 0, 1, 0, 0}, 0},
        {"apart", {0.5, 0.02, 1.0, 0.02, 0.03, 0.04, 0, 1, 0, 0}, {1.2, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0}, 0},
        {"another side", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0},
         {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 3, 0, 0}, 0},
        {"across", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0}, {1.0, 0.0, 1.0, 0.1, 0.03, 0.04, 0, 1, 0, 0}, 0},
    };
    for (double scale : {1.0, 0.2, 12.0}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(scale));
            // The depth tolerance is absolute: the depths keep their size.
            CWoxMcGroove mine = MakeGroove(r.mine, scale), theirs = MakeGroove(r.theirs, scale);
            mine.par[5] = r.mine.depth;
            theirs.par[5] = r.theirs.depth;
            EXPECT_EQ(mine.Compare(theirs), r.answer);
        }
    }
    // Identical grooves cover each other both ways; another kind is unrelated.
    const CWoxMcGroove a = MakeGroove({0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0});
    const CWoxMcGroove b = a;
    EXPECT_EQ(a.Compare(b), 2);
    EXPECT_EQ(b.Compare(a), 2);
    EXPECT_EQ(a.Compare(*MakeMc(303, {0.5, 0.02, 1.5, 0.02, 0, 0, 0, 1})), 0);
}

// Turning the plank end for end or mirroring it across moves the groove's box as the plank
// moves: the mirrored groove's box is the original box turned or mirrored.
TEST(GrooveGeometry, MirrorsMoveTheBoxWithThePlank)
{
    const GrooveDef grooves[] = {
        {0.5, 0.02, 1.5, 0.03, 0.03, 0.04, 0, 1, 0, 0},   {0.5, 0.02, 1.5, 0.03, 0.03, 0.04, 20, 1, 0, 0},
        {0.5, 0.08, 1.5, 0.07, 0.03, 0.04, -20, 3, 0, 0}, {0.5, 0.05, 1.5, 0.12, 0.03, 0.04, 20, 2, 0, 0},
        {0.5, 0.05, 1.5, 0.12, 0.03, 0.04, -20, 4, 0, 0}, {0.02, 0.05, 0.07, 0.15, 0.03, 0.02, 20, 5, 0, 0},
        {0.02, 0.05, 0.07, 0.15, 0.03, 0.02, -20, 6, 0, 0},
    };
    for (double scale : {1.0, 0.3, 8.0}) {
        const CWoxPlankBody body = PlankBody(scale);
        const CWoxBottomLine3D& bl = body.bottomLine;
        const Vector3D middle = bl.p0 + bl.xDir * (bl.length / 2.0);
        for (const GrooveDef& d : grooves) {
            SCOPED_TRACE("side " + std::to_string(int(d.side)) + ", cross " + std::to_string(d.cross) +
                         " at scale " + std::to_string(scale));
            const CWoxMcGroove g = MakeGroove(d, scale);
            CWoxPlankBody box;
            ASSERT_TRUE(g.Params().CalcGroBody(body, box, 0, 0, 0));
            std::vector<Vector3D> turned = Corners(box), mirrored = Corners(box);
            for (Vector3D& p : turned) {
                const Vector3D r = p - middle;
                const double x = r.Dot(bl.xDir), y = r.Dot(bl.yDir), z = r.Dot(bl.zDir);
                p = middle - bl.xDir * x - bl.yDir * y + bl.zDir * z;
            }
            for (Vector3D& p : mirrored)
                p = MirrorAcrossPiece(bl, p);

            CWoxMcGroove length = g, across = g;
            length.MirrorLength(body);
            across.MirrorAcross(body);
            CWoxPlankBody lengthBox, acrossBox;
            ASSERT_TRUE(length.Params().CalcGroBody(body, lengthBox, 0, 0, 0));
            ASSERT_TRUE(across.Params().CalcGroBody(body, acrossBox, 0, 0, 0));
            ExpectSameCorners(Corners(lengthBox), turned, 1e-9 * scale);
            ExpectSameCorners(Corners(acrossBox), mirrored, 1e-9 * scale);
        }
    }
}

TEST(GrooveGeometry, MirrorByHand)
{
    const CWoxPlankBody body = PlankBody(1.0);
    const double s10 = std::sin(10 * kGrooveDegree);
    struct Row {
        const char* name;
        GrooveDef groove;
        bool length;  // MirrorLength, else MirrorAcross
        std::vector<double> expected;
    } rows[] = {
        {"end for end on the right: to the left, reversed", {0.5, 0.05, 1.5, 0.08, 0.03, 0.04, 5, 2, 10, 0}, true,
         {0.5, 0.08, 1.5, 0.05, 0.03 + std::hypot(1.0, 0.03) * s10, 0.04, 5, 4, -10}},
        {"end for end on the top", {0.5, 0.02, 1.5, 0.03, 0.03, 0.04, 5, 1, 10, 0}, true,
         {1.5, 0.08, 0.5, 0.07, 0.03, 0.04, 5, 1, 10}},
        {"end for end on the begin face", {0.02, 0.05, 0.07, 0.15, 0.03, 0.02, 5, 5, 0, 0}, true,
         {0.03, 0.15, 0.08, 0.05, 0.03, 0.02, 5, 6, 0}},
        {"across on the top, tilted: the depth at the other end", {0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 10, 0},
         false, {1.5, 0.08, 0.5, 0.08, 0.03 + s10, 0.04, 0, 1, -10}},
        {"across on the right", {0.5, 0.05, 1.5, 0.08, 0.03, 0.04, 5, 2, 10, 0}, false,
         {0.5, 0.05, 1.5, 0.08, 0.03, 0.04, 5, 4, 10}},
        {"across on the end face", {0.02, 0.05, 0.07, 0.15, 0.03, 0.02, 5, 6, 10, 0}, false,
         {0.03, 0.15, 0.08, 0.05, 0.03, 0.02, 5, 6, 10}},
        {"side 0 stays", {0.5, 0.05, 1.5, 0.08, 0.03, 0.04, 5, 0, 10, 0}, true,
         {0.5, 0.05, 1.5, 0.08, 0.03, 0.04, 5, 0, 10}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxMcGroove g = MakeGroove(r.groove);
        if (r.length)
            g.MirrorLength(body);
        else
            g.MirrorAcross(body);
        ExpectPars(g, r.expected, 1e-12);
    }
    // Twice restores the groove, tilted and turned, on every side.
    for (int side = 0; side <= 7; ++side) {
        SCOPED_TRACE(side);
        const CWoxMcGroove g = MakeGroove({0.5, 0.02, 1.5, 0.07, 0.03, 0.04, 12, double(side), -7, 0});
        CWoxMcGroove twice = g;
        twice.MirrorLength(body);
        twice.MirrorLength(body);
        ExpectPars(twice, std::vector<double>(g.par + 1, g.par + 10), 1e-12);
    }
}

TEST(GrooveGeometry, EndFacePlane)
{
    for (double scale : {1.0, 0.1, 6.0}) {
        SCOPED_TRACE(scale);
        const CWoxPlankBody body = PlankBody(scale);
        const double L = 2.0 * scale, d = 0.03 * scale;
        PlaneEq plane{9, 9, 9, 9};
        // On the top face there is none, and the plane is left alone.
        EXPECT_EQ(MakeGroove({0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0}, scale).GetEndFacePlane(body, plane), 0);
        EXPECT_EQ(plane.a, 9);
        // On the end faces: the groove's bottom, its normal pointing into the plank.
        EXPECT_EQ(MakeGroove({0.02, 0.05, 0.08, 0.05, 0.03, 0.04, 0, 5, 0, 0}, scale).GetEndFacePlane(body, plane), -1);
        ExpectPlaneNear(plane, PlaneAt({d, 0, 0}, {1, 0, 0}), 1e-12 * scale);
        EXPECT_EQ(MakeGroove({0.02, 0.05, 0.08, 0.05, 0.03, 0.04, 0, 6, 0, 0}, scale).GetEndFacePlane(body, plane), 1);
        ExpectPlaneNear(plane, PlaneAt({L - d, 0, 0}, {-1, 0, 0}), 1e-12 * scale);
        // Without a box: none.
        EXPECT_EQ(MakeGroove({0.02, 0.05, 0.02, 0.05, 0.03, 0.04, 0, 6, 0, 0}, scale).GetEndFacePlane(body, plane), 0);
    }
}

class GrooveInfoTest : public McPlankFixture {
protected:
    // The description of the groove on a plank 2 x 0.1 x 0.2, both scaled.
    GrooveInfo Info(const GrooveDef& d, bool vCutToCurrent = false, double scale = 1.0)
    {
        McPlank piece(Plank(2.0 * scale, kPartMcPlank, 0.1 * scale, 0.2 * scale));
        return Info(piece, d, vCutToCurrent, scale);
    }
    static GrooveInfo Info(McPlank& piece, const GrooveDef& d, bool vCutToCurrent = false, double scale = 1.0)
    {
        GrooveInfo info;
        info.vCutToCurrent = vCutToCurrent;
        MakeGroove(d, scale).GetGroInfo(&piece, info);
        return info;
    }
};

// A body made without a piece has nothing to cut the groove's box into.
TEST_F(GrooveInfoTest, RealizeWithoutAPiece)
{
    McPlank source(Plank(2.0));
    CWoxMcGroove g = MakeGroove({0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0});
    EXPECT_EQ(g.Realize(CWoxPlankBody(&source), PlankBody(1.0)), -1);
}

void ExpectLine(const GrooveInfoLine& line, const std::vector<double>& expected, double scale = 1.0)
{
    const double got[5] = {line.x1, line.y1, line.x2, line.y2, line.length};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i] * scale, 1e-9 * scale) << "field " << i;
}

TEST_F(GrooveInfoTest, BadSidesThrow)
{
    McPlank piece(Plank(2.0));
    for (double side : {0.0, 7.0, -1.0}) {
        GrooveInfo info;
        try {
            MakeGroove({0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, side, 0, 0}).GetGroInfo(&piece, info);
            ADD_FAILURE() << side;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "CWoxMcGroove::GetGroInfo");
        }
    }
}

// Across the top from the right edge to the left one: open at both ends, closed at both
// sides; on the right and left faces its box shows as the notch from x = 0.96 to 1.
TEST_F(GrooveInfoTest, ThroughGroove)
{
    const GrooveInfo info = Info({1, 0, 1, 0.1, 0.03, 0.04, 0, 1, 0, 0});
    EXPECT_FALSE(info.begIn);
    EXPECT_FALSE(info.endIn);
    EXPECT_TRUE(info.refIn);
    EXPECT_TRUE(info.leftIn);
    EXPECT_FALSE(info.isBird);
    EXPECT_EQ(info.vBeg, 0);
    EXPECT_EQ(info.vEnd, 0);
    for (const GrooveInfoProjection* p : {&info.projside1, &info.projside2}) {
        SCOPED_TRACE(p->side);
        ExpectLine(p->lineref, {1, 0.17, 1, 0.2, 0.03});
        ExpectLine(p->linebot, {0.96, 0.17, 1, 0.17, 0.04});
        ExpectLine(p->lineother, {0.96, 0.2, 0.96, 0.17, 0.03});
    }
    EXPECT_EQ(info.projside1.side, 2);
    EXPECT_EQ(info.projside2.side, 4);
}

// Along the top from the begin face: open there only; its box never reaches the side faces.
TEST_F(GrooveInfoTest, OpenAtOneEnd)
{
    const GrooveInfo info = Info({0, 0.03, 0.5, 0.03, 0.03, 0.04, 0, 1, 0, 0});
    EXPECT_FALSE(info.begIn);
    EXPECT_TRUE(info.endIn);
    EXPECT_TRUE(info.refIn);
    EXPECT_TRUE(info.leftIn);
    for (const GrooveInfoProjection* p : {&info.projside1, &info.projside2})
        for (const GrooveInfoLine* l : {&p->lineref, &p->linebot, &p->lineother})
            EXPECT_EQ(l->length, 0);
    // On a side face the projections are those of the bottom and the top.
    const GrooveInfo onSide = Info({0.5, 0.05, 1.5, 0.05, 0.03, 0.04, 0, 2, 0, 0});
    EXPECT_EQ(onSide.projside1.side, 3);
    EXPECT_EQ(onSide.projside2.side, 1);
    EXPECT_TRUE(onSide.begIn && onSide.endIn && onSide.refIn && onSide.leftIn);
}

// A bird's mouth on the bottom of a rafter: the groove turned by 30 degrees about its line
// across the plank, 0.03 deep and 0.1 wide. Its far bottom edge lies w sin 30 - d cos 30 =
// 0.024 outside the bottom face, so only the wall through the reference line stays in the
// plank; the seat (the groove's bottom) and that wall both run square across the plank.
TEST_F(GrooveInfoTest, BirdsMouth)
{
    const GrooveInfo square = Info({1, 0, 1, 0.1, 0.03, 0.1, 30, 3, 0, 0});
    EXPECT_TRUE(square.isBird);
    // The wall's normal, turned into the face, points along the plank: the seat comes first.
    EXPECT_EQ(square.birdBegCutFace, 2);
    EXPECT_EQ(square.birdEndCutFace, 1);
    EXPECT_TRUE(square.isBirdBeg90);
    EXPECT_TRUE(square.isBirdEnd90);
    EXPECT_EQ(square.birdAltGro[0], 301);
    EXPECT_EQ(square.birdAltGro[8], 3);

    const GrooveInfo skew = Info({1, 0, 1.05, 0.1, 0.03, 0.1, 30, 3, 0, 0});
    EXPECT_TRUE(skew.isBird);
    EXPECT_FALSE(skew.isBirdBeg90);
    EXPECT_FALSE(skew.isBirdEnd90);

    // Not turned, or turned by less than a degree: no bird's mouth.
    EXPECT_FALSE(Info({1, 0, 1, 0.1, 0.03, 0.1, 0, 3, 0, 0}).isBird);
    EXPECT_FALSE(Info({1, 0, 1, 0.1, 0.03, 0.1, 0.5, 3, 0, 0}).isBird);
}

// A rebate across the top at the end: the reference line at x = 1.9 runs towards the right
// edge, so the groove reaches 0.2 to x = 2.1. Its far wall lies beyond the end; its wall at
// x = 1.9 and its bottom 0.03 down are left, the bottom cut by the end face only. Their
// meeting line leaves through the right face at (1.9, 0.17).
TEST_F(GrooveInfoTest, VGrooveAtTheEnd)
{
    const double halfPi = kPi / 2.0;
    for (bool current : {false, true}) {
        SCOPED_TRACE(current);
        const GrooveInfo info = Info({1.9, 0.1, 1.9, 0, 0.03, 0.2, 0, 1, 0, 0}, current);
        EXPECT_EQ(info.vBeg, 0);
        EXPECT_EQ(info.vEnd, 2);
        EXPECT_NEAR(info.vFaceX, 1.9, 1e-9);
        EXPECT_NEAR(info.vFaceY, 0.17, 1e-9);
        // Both walls stand square to the plank's length or lie along it.
        for (double a : {info.vAngleR, info.vBevelR, info.vAngleL, info.vBevelL})
            EXPECT_NEAR(a, halfPi, 1e-9);
        // The bottom lies along the end face's normal: not undercut.
        EXPECT_EQ(info.vHun, 0);
        EXPECT_FALSE(info.endIn);
    }
    // The same at the begin.
    const GrooveInfo begin = Info({0.1, 0, 0.1, 0.1, 0.03, 0.2, 0, 1, 0, 0});
    EXPECT_EQ(begin.vBeg, 2);
    EXPECT_EQ(begin.vEnd, 0);
    EXPECT_NEAR(begin.vFaceX, 0.1, 1e-9);
    // A groove inside the plank has all three walls: no V.
    const GrooveInfo inside = Info({0.5, 0.02, 1.5, 0.02, 0.03, 0.04, 0, 1, 0, 0});
    EXPECT_EQ(inside.vBeg + inside.vEnd, 0);
}

// A rebate across the top at the end with its cross-section turned by g about its line:
// left = (cos g, 0, sin g) and down = (sin g, 0, -cos g) in the plank's axes. Its wall at
// x = 1.9 (normal -left) and its bottom (normal down) are left, and meet along the width
// at B = (1.9 + d sin g, 0.2 - d cos g). The bottom comes first (its normal points further
// down the right face). In the plank's own line (the face after the right one) a plane with
// the normal (nx, 0, nz) is only tilted across the height, by atan(nz / nx); turned to the
// right face it is only turned across the width, by -atan(nz / nx). At the end both are
// taken from pi, and the second wall's bevel once more.
// Bottom: atan(nz / nx) = g - pi/2 for g > 0, pi/2 + g for g < 0. Wall: atan(nz / nx) = g.
TEST_F(GrooveInfoTest, VGrooveWithTurnedWalls)
{
    const double halfPi = kPi / 2.0;
    struct Row {
        double turn;  // degrees
        bool current;
        double angleR, bevelR, angleL, bevelL;  // radians
        int32_t undercut;
    };
    const double g10 = 10 * kGrooveDegree;
    const Row rows[] = {
        {10, false, halfPi, kPi - g10, halfPi, halfPi + g10, 0},
        {10, true, g10, halfPi, halfPi + g10, halfPi, 0},
        // Turned the other way the bottom runs down towards the end: both walls lean
        // against the end face's normal, an undercut.
        {-10, false, halfPi, g10, halfPi, halfPi - g10, 1},
        {-10, true, kPi - g10, halfPi, halfPi - g10, halfPi, 1},
    };
    for (double scale : {1.0, 2.5})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(r.turn) + (r.current ? " on the face it leaves" : " on the next face") +
                         " at scale " + std::to_string(scale));
            const double g = r.turn * kGrooveDegree;
            const GrooveInfo info = Info({1.9, 0.1, 1.9, 0, 0.03, 0.2, r.turn, 1, 0, 0}, r.current, scale);
            EXPECT_EQ(info.vBeg, 0);
            EXPECT_EQ(info.vEnd, 2);
            EXPECT_NEAR(info.vFaceX, (1.9 + 0.03 * std::sin(g)) * scale, 1e-9 * scale);
            EXPECT_NEAR(info.vFaceY, (0.2 - 0.03 * std::cos(g)) * scale, 1e-9 * scale);
            EXPECT_NEAR(info.vAngleR, r.angleR, 1e-9);
            EXPECT_NEAR(info.vBevelR, r.bevelR, 1e-9);
            EXPECT_NEAR(info.vAngleL, r.angleL, 1e-9);
            EXPECT_NEAR(info.vBevelL, r.bevelL, 1e-9);
            EXPECT_EQ(info.vHun, r.undercut);
        }
}

// A rafter pitched at p rests on a plate whose outer face stands at x = 1 and whose top
// lies d above the rafter's bottom there. The bird's mouth is the plumb cut at x = 1 and
// the level seat d higher, which meets the rafter's bottom d / tan p further on, that is
// d / sin p further along the rafter. On the rafter's bottom face it is a groove turned by
// the pitch so that its down axis stands plumb; described from the plumb cut its
// reference wall is that cut, described from the seat's far end its far wall is.
// Its alternative: the groove the plumb cut makes as a groove bottom, with its line where
// the seat meets the bottom face, d / tan p deep (level, to the plumb cut), d wide (the
// plumb cut's height) and turned by 90 - p degrees so that its wall is the seat.
TEST_F(GrooveInfoTest, BirdsMouthOfARafterOverAPlate)
{
    for (double pitch : {30.0, 45.0})
        for (double scale : {1.0, 2.5})
            for (bool fromPlumb : {true, false}) {
                SCOPED_TRACE(std::to_string(pitch) + (fromPlumb ? " from the plumb cut" : " from the seat") +
                             " at scale " + std::to_string(scale));
                const double p = pitch * kGrooveDegree, d = 0.05 * scale, w = 0.1 * scale;
                McPlank rafter(Plank(2.0 * scale, kPartMcPlank, w, 0.2 * scale, 0.0, 0.0, 0.0, p));
                const double plumb = scale / std::cos(p), seat = plumb + d / std::sin(p);
                const GrooveDef def = fromPlumb ? GrooveDef{plumb, w, plumb, 0, d, 0.12 * scale, pitch, 3, 0, 0}
                                                : GrooveDef{seat, 0, seat, w, 0, d / std::tan(p), -pitch, 3, 0, 0};
                CWoxMcGroove groove = MakeGroove(def);
                // The groove stands plumb: its down axis is the world's up.
                const CWoxPlankBody body(&rafter);
                Vector3D along, left, down;
                groove.Params().CalcAxesOnPlank(body, along, left, down, nullptr);
                const CWoxBottomLine3D& bl = body.bottomLine;
                const Vector3D up = bl.xDir * down.x + bl.yDir * down.y + bl.zDir * down.z;
                EXPECT_NEAR((up - Vector3D(0, 0, 1)).Length(), 0.0, 1e-12);

                GrooveInfo info;
                groove.GetGroInfo(&rafter, info);
                EXPECT_TRUE(info.isBird);
                EXPECT_EQ(info.birdBegCutFace, fromPlumb ? 1 : 3);
                EXPECT_EQ(info.birdEndCutFace, 2);
                EXPECT_TRUE(info.isBirdBeg90);
                EXPECT_TRUE(info.isBirdEnd90);
                const double alt[10] = {301, seat, 0, seat, w, d / std::tan(p), d, 90 - pitch, 3, 0};
                for (int i = 0; i < 10; ++i)
                    EXPECT_NEAR(info.birdAltGro[i], alt[i], 1e-9 * std::max(1.0, std::fabs(alt[i])))
                        << "par" << i;
            }
}

// On an end face (axes -Y and Z from the left edge) a groove 0.04 wide and 0.05 deep down
// the middle, from Y = -0.02 to 0.02: its box does not reach the right face, so it shows on
// the top and the bottom (x, y - w/2): its walls at y = 0.03 and 0.07 run from the end
// face to the bottom 0.05 in. A groove along the right face's edge shows on the right and
// left faces.
TEST_F(GrooveInfoTest, EndFaceGrooveShowsOnTopAndBottom)
{
    for (double scale : {1.0, 0.5, 4.0}) {
        SCOPED_TRACE(scale);
        for (double side : {5.0, 6.0}) {
            SCOPED_TRACE(side);
            const GrooveInfo info = Info({0.07, 0, 0.07, 0.2, 0.05, 0.04, 0, side, 0, 0}, false, scale);
            EXPECT_EQ(info.projside1.side, 1);
            EXPECT_EQ(info.projside2.side, 3);
            // From the face in towards the bottom, and on at the bottom and the far wall.
            const double face = side == 5 ? 0.0 : 2.0, bottom = side == 5 ? 0.05 : 1.95;
            for (const GrooveInfoProjection* pr : {&info.projside1, &info.projside2}) {
                ExpectLine(pr->lineref, {bottom, 0.03, face, 0.03, 0.05}, scale);
                ExpectLine(pr->linebot, {bottom, 0.07, bottom, 0.03, 0.04}, scale);
                ExpectLine(pr->lineother, {face, 0.07, bottom, 0.07, 0.05}, scale);
            }
            // Along the right face's edge the bottom shows on the right face, up its height.
            const GrooveInfo edge = Info({0.1, 0, 0.1, 0.2, 0.05, 0.04, 0, side, 0, 0}, false, scale);
            EXPECT_EQ(edge.projside1.side, 2);
            EXPECT_EQ(edge.projside2.side, 4);
            EXPECT_NEAR(edge.projside1.linebot.x1, bottom * scale, 1e-9 * scale);
            EXPECT_NEAR(edge.projside1.linebot.length, 0.2 * scale, 1e-9 * scale);
        }
    }
}

// A plank 2.1 long whose end is cut slanted by an ending at 60 degrees in plan through
// (2, 0) on its centre line: on the top (x, y - w/2) the end runs x = 2 - (y - 0.05) tan 30.
// The material beside a groove's end is there in the plank's full length, so only the line
// ending on the cut outline and running on out of it opens the groove there.
TEST_F(GrooveInfoTest, LineEndingOnASlantedEndCut)
{
    const double t30 = std::tan(30 * kGrooveDegree);
    struct Row {
        const char* name;
        GrooveDef groove;
        bool ending;
        bool begIn, endIn;
    } rows[] = {
        {"to the cut", {1.5, 0.05, 2.0, 0.05, 0.03, 0.04, 0, 1, 0, 0}, true, true, false},
        {"to the same point without the cut", {1.5, 0.05, 2.0, 0.05, 0.03, 0.04, 0, 1, 0, 0}, false, true, true},
        {"from the cut", {2.0, 0.05, 1.5, 0.05, 0.03, 0.04, 0, 1, 0, 0}, true, false, true},
        {"short of the cut", {1.5, 0.05, 1.9, 0.05, 0.03, 0.04, 0, 1, 0, 0}, true, true, true},
        // Along the cut edge up to its middle: the point beyond is on the outline still.
        {"along the cut", {2.0 + 0.05 * t30, 0, 2.0, 0.05, 0.03, 0.02, 0, 1, 0, 0}, true, false, true},
    };
    for (double scale : {1.0, 3.0})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at scale " + std::to_string(scale));
            const API_Guid g = Plank(2.1 * scale, kPartMcPlank, 0.1 * scale, 0.2 * scale);
            if (r.ending)
                StoreRows(g, {{201, 60, 90, 0.1 * scale, 0, 0}}, {""});
            McPlank piece(g);
            const GrooveInfo info = Info(piece, r.groove, false, scale);
            EXPECT_EQ(info.begIn, r.begIn);
            EXPECT_EQ(info.endIn, r.endIn);
        }
}

}  // namespace
}  // namespace woxtest
