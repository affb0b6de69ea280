// Machinings following their piece: moved along it, turned end for end with it and
// mirrored across it, and whether they are their own mirror image.
//
// The mirror operations are checked against the piece itself: a machining turned end for
// end, placed on the same piece seen from its other end, must lie where it lay; mirrored
// across, it must lie at the mirror image of where it lay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "McTestUtils.h"
#include "machining/McEndings.h"
#include "machining/McNails.h"
#include "machining/McSurface.h"
#include "machining/McTenonSide.h"
#include "shell/TextUtils.h"

namespace {

using woxtest::MakeMc;
using woxtest::McDef;
using woxtest::McPtr;

// Compares all sixteen slots of par, index 0 included; the code and the state are left out. The
// tolerance is absolute and the same for every slot, whether it holds a length, an angle, a side
// number or a flag.
void ExpectSamePars(const CWoxMcBase& a, const CWoxMcBase& b, double tol)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.par[i], b.par[i], tol) << "par" << i;
}

// ---- where a machining lies on its piece --------------------------------------------------

struct Where {
    // Points in space, not on a face, so results from two different bodies can be compared
    // directly.
    std::vector<Vector3D> points;
    // False where a mirror may swap the points' roles, such as start and end of a saw or the
    // corners of a side tenon. ExpectSamePlace then looks for each point anywhere in the other
    // list.
    bool ordered = true;
    // One or two planes for endings and one for drills in an end face; empty for the other
    // machinings.
    std::vector<PlaneEq> planes;
};

// A saw or a balk narrowing is placed here by its position along the piece only, so the offset
// across and up stays out of the comparison.
Vector3D OnCentreLine(const CWoxBottomLine3D& bl, double x) { return bl.p0 + bl.xDir * x; }

// Works out where the machining lies from its parameters and the given body, without using the
// mirror methods under test. The same parameters give another place on another body, which is what
// the end-for-end test relies on. A machining code added to kSamples needs a case here unless it
// is an ending that GetEndPlane can handle.
Where Locate(const CWoxMcBase& mc, const CWoxPlankBody& body)
{
    const double* p = mc.par;
    const CWoxBottomLine3D& bl = body.bottomLine;
    // The side is stored as a double among the other parameters, so it goes through McValueToInt
    // before it picks the face.
    auto at = [&](double side, double x, double y) { return woxtest::FacePoint(body, McValueToInt(side), x, y); };
    Where w;
    const int32_t code = mc.GetCode();
    switch (code) {
    case 302:
        w.points = {at(p[5], p[1], p[2])};
        break;
    case 303:
        w.points = {at(p[8], p[1], p[2]), at(p[8], p[3], p[4])};
        break;
    case 304:
        w.points = {at(p[6], p[1], p[2])};
        break;
    case 305:
        // A par3 under 1e-4 means the saw runs to the end of the piece. On a piece 4 long, start 1
        // and length 0 give the points at 1 and 4; start 1 and length 2 give 1 and 3.
        w.points = {OnCentreLine(bl, p[2]), OnCentreLine(bl, p[3] >= 1e-4 ? p[2] + p[3] : bl.length)};
        w.ordered = false;
        break;
    case 306: {
        // The two directions of the nail grid are stored in degrees, and the cosine and sine need
        // radians.
        const double a = p[5] * woxtest::kPi / 180, b = p[6] * woxtest::kPi / 180;
        // par3 nails go along the first direction in steps of par7, and par4 nails along the
        // second in steps of par8. The sample on the top with 3 by 2 nails gives six points; for i
        // = 2, j = 0 it is x = 1 + 0.2 cos 20° = 1.188. The order counts, so a mirror must bring
        // each nail back under its own i and j.
        for (int i = 0; i < int(p[3]); ++i)
            for (int j = 0; j < int(p[4]); ++j)
                w.points.push_back(at(p[10], p[1] + i * p[7] * std::cos(a) + j * p[8] * std::cos(b),
                                      p[2] + i * p[7] * std::sin(a) + j * p[8] * std::sin(b)));
        break;
    }
    case 307:
        w.points = {at(p[7], p[1], p[2]), at(p[7], p[3], p[4])};
        break;
    case 400: {
        const auto& tenon = static_cast<const CWoxMcTenonSide&>(mc);
        // EffectiveWidth covers both the old and the current form, so a tenon converted by a
        // mirror can still be compared with itself before. The four corners start from par1, par2
        // as the middle of one edge, with par5 as the extent in y. Rotation is not applied here;
        // RotatedSideTenon checks it by numbers instead.
        const double half = tenon.EffectiveWidth() / 2;
        for (double dx : {-half, half})
            for (double dy : {0.0, p[5]})
                w.points.push_back(at(p[9], p[1] + dx, p[2] + dy));
        w.ordered = false;
        break;
    }
    case 401:
        // par1 is the middle of the narrowing and par2 its length: 1.2 and 0.5 reach from 0.95 to
        // 1.45. Turning the piece swaps the two ends, hence the unordered comparison.
        w.points = {OnCentreLine(bl, p[1] - p[2] / 2), OnCentreLine(bl, p[1] + p[2] / 2)};
        w.ordered = false;
        break;
    case 111:
    case 211:
        w.planes.resize(1);
        mc.GetEndFacePlane(body, w.planes[0]);
        break;
    default:
        // The remaining codes are taken as endings described by two planes, chosen by the last
        // argument. Only the first call has to return non-zero; a code that fails this is printed
        // with the message.
        w.planes.resize(2);
        EXPECT_NE(mc.GetEndPlane(body, w.planes[0], false), 0) << code;
        mc.GetEndPlane(body, w.planes[1], true);
        break;
    }
    // A drill in the begin or end face has its end face plane compared as well as its point, so it
    // ends up with entries in both lists.
    if (code == 302 && (McValueToInt(p[5]) == 5 || McValueToInt(p[5]) == 6)) {
        w.planes.resize(1);
        mc.GetEndFacePlane(body, w.planes[0]);
    }
    return w;
}

// Takes its argument by value and changes the copy, keeping the ordered flag, so the result goes
// into ExpectSamePlace like any other.
Where Reflected(const CWoxBottomLine3D& bl, Where w)
{
    for (Vector3D& p : w.points)
        p = woxtest::MirrorAcrossPiece(bl, p);
    for (PlaneEq& plane : w.planes) {
        // A point on the plane satisfies n·p + d = 0, so with a unit normal n * -d lies on it. The
        // mirror also shifts points, so the normal has to be mirrored as a difference of two
        // images. If the mirror sends y to 0.1 - y, the normal (0, 1, 0) maps to (0, -0.9, 0) and
        // the origin to (0, 0.1, 0); the difference (0, -1, 0) is the mirrored normal.
        const Vector3D n = PlaneNormal(plane);
        const Vector3D onPlane = n * -plane.d;
        const Vector3D origin = woxtest::MirrorAcrossPiece(bl, {0, 0, 0});
        plane = MakePlane(woxtest::MirrorAcrossPiece(bl, onPlane), woxtest::MirrorAcrossPiece(bl, n) - origin);
    }
    return w;
}

void ExpectSamePlace(const Where& a, const Where& b, double tol)
{
    // The counts are asserted because the loops index b by a's positions. A failed assert leaves
    // this function only; the calling test goes on with its next sample.
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i) {
        // Only a's flag decides; both sides come from the same machining code, so b's flag is the
        // same.
        if (a.ordered) {
            woxtest::ExpectNear(a.points[i], b.points[i], tol);
            continue;
        }
        const bool found = std::any_of(b.points.begin(), b.points.end(),
                                       [&](const Vector3D& q) { return (q - a.points[i]).Length() < tol; });
        EXPECT_TRUE(found) << "point " << i;
    }
    ASSERT_EQ(a.planes.size(), b.planes.size());
    for (size_t i = 0; i < a.planes.size(); ++i)
        woxtest::ExpectPlaneNear(a.planes[i], b.planes[i], tol);
}

// Machinings in units of the piece's size, s the scale.
struct Sample {
    const char* name;
    // Lengths are multiplied by s, while angles, counts, side numbers and flags stay as they are.
    // A length left unscaled would lie off the small piece or shrink to almost nothing on the
    // large one.
    std::function<McDef(double s)> make;
};

// Positions have to suit a piece 4 long, 0.1 wide and 0.2 high, each times s: y goes up to 0.1 on
// the top and bottom and up to 0.2 on the sides, and on the end faces x goes up to 0.1 and y up to
// 0.2. Every row runs through three tests: turned once, mirrored across and turned twice.
const Sample kSamples[] = {
    {"drill on the top", [](double s) { return McDef{302, {1 * s, 0.03 * s, 0.01 * s, 0, 1}}; }},
    {"drill on a side", [](double s) { return McDef{302, {1 * s, 0.05 * s, 0.01 * s, 0.02 * s, 2}}; }},
    {"drill on the bottom", [](double s) { return McDef{302, {3 * s, 0.07 * s, 0.01 * s, 0, 3}}; }},
    {"drill in the begin face", [](double s) { return McDef{302, {0.03 * s, 0.15 * s, 0.01 * s, 0.04 * s, 5}}; }},
    {"drill in the end face", [](double s) { return McDef{302, {0.07 * s, 0.05 * s, 0.01 * s, 0, 6}}; }},
    {"reinforcement on the top", [](double s) { return McDef{304, {1.5 * s, 0.03 * s, 1 * s, 0.02 * s, 0.01 * s, 1}}; }},
    {"reinforcement on a side", [](double s) { return McDef{304, {1.5 * s, 0.12 * s, 1 * s, 0.02 * s, 0.01 * s, 4}}; }},
    {"reinforcement on the begin face", [](double s) { return McDef{304, {0.03 * s, 0.12 * s, 0, 0.02 * s, 0.01 * s, 5}}; }},
    {"marking on the top", [](double s) { return McDef{303, {1 * s, 0.02 * s, 2 * s, 0.07 * s, 1, 3, 0.05 * s, 1, 12}}; }},
    {"marking on the bottom", [](double s) { return McDef{303, {1 * s, 0.02 * s, 2 * s, 0.07 * s, 1, 3, 0.05 * s, 3, 12}}; }},
    {"marking on a side", [](double s) { return McDef{303, {1 * s, 0.02 * s, 2 * s, 0.17 * s, 3, 1, 0.05 * s, 2, 12}}; }},
    {"nail line on the top", [](double s) { return McDef{307, {1 * s, 0.02 * s, 2 * s, 0.07 * s, 0.1 * s, 0, 1}}; }},
    {"nail line on a side", [](double s) { return McDef{307, {1 * s, 0.02 * s, 2 * s, 0.17 * s, 0.1 * s, 0, 4}}; }},
    {"nail line in the end face", [](double s) { return McDef{307, {0.02 * s, 0.02 * s, 0.08 * s, 0.17 * s, 0.1 * s, 0, 6}}; }},
    {"nail group on the top", [](double s) { return McDef{306, {1 * s, 0.02 * s, 3, 2, 20, 100, 0.1 * s, 0.03 * s, 0, 1}}; }},
    {"nail group on a side", [](double s) { return McDef{306, {1 * s, 0.05 * s, 3, 2, -20, 75, 0.1 * s, 0.03 * s, 0, 2}}; }},
    {"nail group in the begin face", [](double s) { return McDef{306, {0.02 * s, 0.05 * s, 2, 3, 10, 200, 0.05 * s, 0.03 * s, 0, 5}}; }},
    {"nail group in the end face", [](double s) { return McDef{306, {0.08 * s, 0.05 * s, 2, 3, 190, 350, 0.05 * s, 0.03 * s, 0, 6}}; }},
    {"side tenon on a side", [](double s) { return McDef{400, {1 * s, 0.05 * s, 0.05 * s, 0.04 * s, 0.1 * s, 0, 0, 0, 2, 1, 0, 1}}; }},
    {"side tenon on the top", [](double s) { return McDef{400, {1 * s, 0.02 * s, 0.05 * s, 0.04 * s, 0.05 * s, 0, 0, 0, 1, 1, 0, 1}}; }},
    {"side tenon in the end face", [](double s) { return McDef{400, {0.03 * s, 0.05 * s, 0.05 * s, 0.04 * s, 0.1 * s, 0, 0, 0, 6, 1, 0, 1}}; }},
    {"old side tenon on the top", [](double s) { return McDef{400, {1 * s, 0.02 * s, 0.03 * s, 0.02 * s, 0.05 * s, 0.02 * s, 0.02 * s, 0, 3, 1, 0, 0}}; }},
    {"saw on the top", [](double s) { return McDef{305, {1, 1 * s, 2 * s, 0.01 * s, 0.02 * s, 5, -7}}; }},
    {"saw from the begin", [](double s) { return McDef{305, {2, 0, 2 * s, 0.01 * s, 0.02 * s, 5, -7}}; }},
    {"saw to the end", [](double s) { return McDef{305, {3, 1 * s, 0, 0.01 * s, 0.02 * s, 5, -7}}; }},
    {"balk narrowing", [](double s) { return McDef{401, {1.2 * s, 0.5 * s, 0.01 * s, 0.02 * s, 0.03 * s}}; }},
    {"old angled ending", [](double) { return McDef{100, {20, 15}}; }},
    {"old angled ending of the end", [](double) { return McDef{200, {-20, 15}}; }},
    {"angled ending", [](double s) { return McDef{101, {70, 100, 0.1 * s, 0.02 * s, 0.05 * s}}; }},
    {"angled ending of the end", [](double s) { return McDef{201, {110, 80, 0.1 * s, -0.02 * s, 0.05 * s}}; }},
    {"old tenon ending", [](double s) { return McDef{110, {0.05 * s, 0, 0, 0, 0, 15, 10, 1}}; }},
    {"hidden shoe", [](double s) { return McDef{211, {0.1 * s, 0.2 * s, 0.03 * s, 0.02 * s}}; }},
    {"tenon ending", [](double s) { return McDef{112, {80, 95, 0.1 * s, 0.01 * s, 0.05 * s, 3, 1, 10, 0.06 * s, 0.04 * s, 0.1 * s}}; }},
    {"mortise anchored on a side", [](double s) { return McDef{212, {80, 95, 0.1 * s, 0.01 * s, 0.02 * s, 2, 3, 10, 0.06 * s, 0.04 * s, 0.05 * s}}; }},
    {"dovetail anchored on the top", [](double s) { return McDef{112, {100, 85, 0.05 * s, 0.01 * s, 0.02 * s, 1, 2, -5, 0.06 * s, 0.04 * s, 0.05 * s}}; }},
    {"joint ending", [](double s) { return McDef{113, {2, 0.3 * s, 0.4 * s}}; }},
    {"joint ending of the end", [](double s) { return McDef{213, {3, 0.3 * s, 0.4 * s}}; }},
};

// The first piece has no angles, so its failures are the easiest to work out by hand. The other
// two are turned by all three angles and sized a hundredth and a hundredfold, which shows up a
// world axis used in place of the piece's own.
const struct {
    double scale, angle, tilt, rotation;
} kPieces[] = {{1, 0, 0, 0}, {0.01, 0.4, 0.3, 0.2}, {100, -2.0, -0.5, 1.0}};

// The start point is off the origin and scales with the piece, so a mirror that works only about
// the origin fails. At scale 0.01 the saws of 2 * s are still 0.02 long, well above the 1e-4 that
// Locate reads as "to the end".
CWoxBottomLine3D Piece(double scale, double angle, double tilt, double rotation)
{
    return woxtest::MakeBottomLine(4 * scale, 0.1 * scale, 0.2 * scale, angle, tilt, rotation,
                                   Vector3D(3, -2, 1) * scale);
}

TEST(McMirror, TurnedEndForEndALongWithThePiece)
{
    for (const auto& pc : kPieces) {
        const CWoxBottomLine3D bl = Piece(pc.scale, pc.angle, pc.tilt, pc.rotation);
        // Both bodies describe the same piece; the second one measures its length from the other
        // end.
        const CWoxPlankBody body = woxtest::MakeBody(bl), turned = woxtest::MakeBody(woxtest::Reversed(bl));
        for (const Sample& sample : kSamples) {
            SCOPED_TRACE(std::string(sample.name) + " at scale " + std::to_string(pc.scale));
            McPtr mc = sample.make(pc.scale).Make();
            // Taken before the mirror, because MirrorLength changes the machining in place.
            const Where before = Locate(*mc, body);
            // The method gets the body as it was before the turn, and the result is then read on
            // the turned one. The drill on the top at x = 1, y = 0.03 has to become x = 4 - 1 = 3,
            // y = 0.1 - 0.03 = 0.07 to lie at the same point.
            mc->MirrorLength(body);
            // The tolerance grows and shrinks with the piece, since the rounding error in the
            // points does too.
            ExpectSamePlace(Locate(*mc, turned), before, 1e-9 * pc.scale);
        }
    }
}

TEST(McMirror, MirroredAcrossWithThePiece)
{
    for (const auto& pc : kPieces) {
        const CWoxBottomLine3D bl = Piece(pc.scale, pc.angle, pc.tilt, pc.rotation);
        const CWoxPlankBody body = woxtest::MakeBody(bl);
        for (const Sample& sample : kSamples) {
            SCOPED_TRACE(std::string(sample.name) + " at scale " + std::to_string(pc.scale));
            McPtr mc = sample.make(pc.scale).Make();
            // The expected place is the reflection of the old one, so it has to be worked out
            // before MirrorAcross changes the parameters. Unlike the end-for-end test, the same
            // body is used before and after.
            const Where mirrored = Reflected(bl, Locate(*mc, body));
            mc->MirrorAcross(body);
            ExpectSamePlace(Locate(*mc, body), mirrored, 1e-9 * pc.scale);
        }
    }
}

// Turned end for end twice, every machining but the V-cut ending comes back; nail group
// angles come back in their form between 0 and 360.
TEST(McMirror, TurnedTwiceComesBack)
{
    const CWoxPlankBody body = woxtest::MakeBody(Piece(1, 0.3, 0.1, 0.2));
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        McPtr mc = sample.make(1).Make();
        // A copy of its own, since the two mirrors overwrite the parameters of mc.
        const McPtr before = woxtest::CloneMc(*mc);
        mc->MirrorLength(body);
        mc->MirrorLength(body);
        // The angles come back reduced to 0 up to 360, so the copy is reduced the same way: the
        // sample with -20 is expected as 340.
        if (mc->GetCode() == 306)
            for (int i : {5, 6})
                before->par[i] = FloatModPositive(before->par[i], 360);
        // par12 of the copy tells the form before the turns. The first turn rewrites the old form,
        // so the parameters cannot match one by one and only the new flag is checked;
        // OldSideTenonKeepsItsSize checks the sizes.
        if (mc->GetCode() == 400 && before->par[12] == 0) {
            EXPECT_EQ(mc->par[12], 1) << "an old side tenon comes back in the current form";
            continue;
        }
        ExpectSamePars(*mc, *before, 1e-12);
    }
    // Neither angle lies within 0 to 360: -30 has to come back as 330 and 400 as 40.
    McPtr group = McDef{306, {1, 0.02, 3, 2, -30, 400, 0.1, 0.03, 0, 2}}.Make();
    group->MirrorLength(body);
    group->MirrorLength(body);
    EXPECT_NEAR(group->par[5], 330, 1e-9);
    EXPECT_NEAR(group->par[6], 40, 1e-9);
}

TEST(McMirror, AnchorSidesAndSawsToTheEnd)
{
    const CWoxPlankBody body = woxtest::MakeBody(Piece(1, 0, 0, 0));
    // Both mirrors send anchor side 2 to side 4. A saw with start 0 and length 0 covers the whole
    // piece, so either mirror has to leave both zeros; a start computed as 4 - 0 would put it at
    // the far end.
    for (bool lengthwise : {false, true}) {
        McPtr joint = McDef{113, {2, 0.3, 0.4}}.Make();
        lengthwise ? joint->MirrorLength(body) : joint->MirrorAcross(body);
        EXPECT_EQ(joint->par[1], 4) << lengthwise;
        McPtr saw = McDef{305, {1, 0, 0, 0.01, 0.02, 5, 5}}.Make();
        lengthwise ? saw->MirrorLength(body) : saw->MirrorAcross(body);
        EXPECT_EQ(saw->par[2], 0) << lengthwise;
        EXPECT_EQ(saw->par[3], 0) << lengthwise;
    }
}

// A side tenon of the old form holds its length in par3 + par6 and its width in par4 +
// par7; mirroring puts it into the current form with the same size.
TEST(McMirror, OldSideTenonKeepsItsSize)
{
    const CWoxPlankBody body = woxtest::MakeBody(Piece(1, 0, 0, 0));
    const struct {
        const char* name;
        int side;
        bool lengthwise;
        // False only for mirroring across on a side face, where the tenon keeps its old form.
        bool converted;
    } rows[] = {
        {"turned, on the top", 1, true, true},      {"turned, on a side", 2, true, true},
        {"turned, in the end face", 6, true, true}, {"mirrored, on the bottom", 3, false, true},
        {"mirrored, in the begin face", 5, false, true}, {"mirrored, on a side", 4, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The length is 0.03 + 0.02 = 0.05 and the width 0.02 + 0.01 = 0.03. par12 is 2, so the
        // bit for the current form is clear while another bit is set and has to survive.
        McPtr mc = McDef{400, {1, 0.02, 0.03, 0.02, 0.05, 0.02, 0.01, 0, double(r.side), 1, 0, 2}}.Make();
        // EffectiveLength, IsCurrentForm and Rotation belong to the side tenon class, so the base
        // reference is cast; code 400 makes the cast valid.
        auto& tenon = static_cast<CWoxMcTenonSide&>(*mc);
        r.lengthwise ? tenon.MirrorLength(body) : tenon.MirrorAcross(body);
        EXPECT_NEAR(tenon.EffectiveLength(), 0.05, 1e-12);
        EXPECT_NEAR(tenon.EffectiveWidth(), 0.03, 1e-12);
        EXPECT_EQ(tenon.IsCurrentForm(), r.converted);
        // The checks below read par6 as the rotation and par3 and par4 as full sizes, which holds
        // for the current form only.
        if (!r.converted)
            continue;
        // 2 with the current-form bit added gives 3.
        EXPECT_EQ(tenon.par[12], 3) << "the other flag bits stay";
        EXPECT_EQ(tenon.Rotation(), 0);
        // An equality check cannot tell -0.0 from 0, so the sign bit is looked at separately.
        // Negating a rotation of 0 would leave such a value.
        EXPECT_FALSE(std::signbit(tenon.par[6])) << "no negative zero is stored";
        EXPECT_NEAR(tenon.par[3], 0.05, 1e-12);
        EXPECT_NEAR(tenon.par[4], 0.03, 1e-12);
        EXPECT_EQ(tenon.par[7], 0);
    }
}

TEST(McMirror, RotatedSideTenon)
{
    const CWoxPlankBody body = woxtest::MakeBody(Piece(1, 0, 0, 0));
    const double r = 30, h = 0.05;
    const double sr = std::sin(r * woxtest::kPi / 180), cr = std::cos(r * woxtest::kPi / 180);
    // The anchor moves to the opposite edge of the tenon. That edge lies at x = 1 - 0.05 sin 30° =
    // 0.975, y = 0.02 + 0.05 cos 30° = 0.0633; mirrored across the width of 0.1, y becomes 0.0367.
    // The rotation changes its sign.
    McPtr across = McDef{400, {1, 0.02, 0.05, 0.04, h, r, 0, 0, 1, 1, 0, 1}}.Make();
    across->MirrorAcross(body);
    EXPECT_NEAR(across->par[6], -r, 1e-12);
    EXPECT_NEAR(across->par[2], 0.1 - 0.02 - std::cos(-r * woxtest::kPi / 180) * h, 1e-12);
    EXPECT_NEAR(across->par[1], 1 + std::sin(-r * woxtest::kPi / 180) * h, 1e-12);
    // The same opposite edge at x = 0.975, y = 0.0633 turns to x = 4 - 0.975 = 3.025 and y =
    // 0.0367. With both x and y reversed it is a half turn, so the 30 degrees stay.
    McPtr turned = McDef{400, {1, 0.02, 0.05, 0.04, h, r, 0, 0, 3, 1, 0, 1}}.Make();
    turned->MirrorLength(body);
    EXPECT_NEAR(turned->par[6], r, 1e-12) << "a half turn keeps the rotation on the top and bottom";
    EXPECT_NEAR(turned->par[2], 0.1 - 0.02 - cr * h, 1e-12);
    EXPECT_NEAR(turned->par[1], 3 + sr * h, 1e-12);
    // On a side, turning reverses x but not the height, so the rotation changes its sign, and the
    // tenon goes from side 2 to side 4.
    McPtr side = McDef{400, {1, 0.02, 0.05, 0.04, h, r, 0, 0, 2, 1, 0, 1}}.Make();
    side->MirrorLength(body);
    EXPECT_NEAR(side->par[6], -r, 1e-12);
    EXPECT_EQ(side->par[9], 4);
}

TEST(McMirror, MarkingTextFollowsTheLine)
{
    const CWoxPlankBody body = woxtest::MakeBody(Piece(1, 0, 0, 0));
    const struct {
        const char* name;
        bool lengthwise;
        // Both lists start at par1. For the top turned, x goes 1 to 3 and 2 to 2, y goes 0.02 to
        // 0.08 and 0.07 to 0.03, par5 and par6 change from 1, 3 to 3, 1, and par9 stays 12. For
        // the side turned, y and par6 stay, par5 goes from 1 to 3, side 2 becomes 4 and par9
        // becomes -12.
        std::vector<double> in, out;
    } rows[] = {
        {"top turned", true, {1, 0.02, 2, 0.07, 1, 3, 0.05, 1, 12}, {3, 0.08, 2, 0.03, 3, 1, 0.05, 1, 12}},
        {"side turned", true, {1, 0.02, 2, 0.17, 1, 3, 0.05, 2, 12}, {3, 0.02, 2, 0.17, 3, 3, 0.05, 4, -12}},
        {"begin face turned", true, {0.01, 0.02, 0.05, 0.17, 1, 3, 0.05, 5, 12}, {0.01, 0.02, 0.05, 0.17, 1, 3, 0.05, 5, 12}},
        {"top mirrored", false, {1, 0.02, 2, 0.07, 1, 3, 0.05, 1, 12}, {1, 0.08, 2, 0.03, 1, 3, 0.05, 1, -12}},
        {"side mirrored", false, {1, 0.02, 2, 0.17, 1, 3, 0.05, 4, 12}, {1, 0.02, 2, 0.17, 1, 3, 0.05, 2, 12}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        McPtr mc = McDef{303, r.in}.Make();
        r.lengthwise ? mc->MirrorLength(body) : mc->MirrorAcross(body);
        for (size_t i = 0; i < r.out.size(); ++i)
            EXPECT_NEAR(mc->par[i + 1], r.out[i], 1e-12) << "par" << i + 1;
    }
}

// A V-cut ending's anchor moves with its end; its mirrors are in VCutEndTest.cpp.
TEST(McMirror, VCutEndings)
{
    McPtr vcut = McDef{114, {0, 0.1}}.Make();
    vcut->ExtendEnd(0.05);
    EXPECT_NEAR(vcut->par[2], 0.15, 1e-12);
}

// A saw from the begin stays at the begin and keeps its end on the piece; a saw elsewhere
// moves with the piece and keeps its length.
TEST(McMove, Saws)
{
    const struct {
        const char* name;
        // A start under the tolerance, such as 0.00005, counts as the begin and is stored as 0,
        // with the length growing from 0.5 to 0.7. A length of 0 already means "to the end" and
        // stays 0. A saw on side 5 starting at 0.3 does not move, yet one on side 6 starting at
        // the begin still grows, so the begin rule comes before the side.
        std::vector<double> in;  // side, start, length
        double dx;
        double start, length;
    } rows[] = {
        {"in the middle", {1, 1, 0.5}, 0.2, 1.2, 0.5},
        {"moved back", {2, 1, 0.5}, -0.3, 0.7, 0.5},
        {"from the begin", {1, 0, 0.5}, 0.2, 0, 0.7},
        {"from almost the begin", {1, 0.00005, 0.5}, 0.2, 0, 0.7},
        {"from the begin to the end", {1, 0, 0}, 0.2, 0, 0},
        {"on an end face", {5, 0.3, 0.5}, 0.2, 0.3, 0.5},
        {"from the begin on an end face", {6, 0.00005, 0.5}, 0.2, 0, 0.7},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        McPtr saw = McDef{305, r.in}.Make();
        // The second argument is not zero, which shows that a shift up the height leaves the start
        // and length alone.
        saw->Move(r.dx, 0.1);
        EXPECT_NEAR(saw->par[2], r.start, 1e-12);
        EXPECT_NEAR(saw->par[3], r.length, 1e-12);
    }
}

TEST(McMove, AlongTheLengthAndUpTheHeight)
{
    // dx applies to x on the four long faces; on the end faces x runs across the width and stays.
    // dy applies to y on sides 2 and 4 and on the end faces, where y runs up the height, but not
    // on the top or bottom.
    const double dx = 0.2, dy = 0.05;
    const struct {
        const char* name;
        McDef mc;
        // May be shorter than the parameters given; whatever lies beyond it is expected unchanged.
        // For tenon endings the anchor side decides what dy does: on side 2 par4 goes from 0.02 to
        // -0.03, on side 4 to 0.07, on the bottom or no side par5 goes from 0.05 to 0.1, and on
        // the top nothing changes.
        std::vector<double> after;  // par1 ..
    } rows[] = {
        {"drill on the top", {302, {1, 0.03, 0.01, 0, 1}}, {1.2, 0.03}},
        {"drill on a side", {302, {1, 0.03, 0.01, 0, 2}}, {1.2, 0.08}},
        {"drill in the begin face", {302, {0.04, 0.03, 0.01, 0, 5}}, {0.04, 0.08}},
        {"groove on the bottom", {301, {1, 0.02, 2, 0.03, 0.02, 0.05, 0, 3}}, {1.2, 0.02, 2.2, 0.03}},
        {"groove on a side", {301, {1, 0.02, 2, 0.03, 0.02, 0.05, 0, 4}}, {1.2, 0.07, 2.2, 0.08}},
        {"marking in the end face", {303, {0.01, 0.02, 0.05, 0.03, 0, 0, 0, 6}}, {0.01, 0.07, 0.05, 0.08}},
        {"nail line on a side", {307, {1, 0.02, 2, 0.03, 0.1, 0, 2}}, {1.2, 0.07, 2.2, 0.08}},
        {"reinforcement on the top", {304, {1, 0.03, 1, 0.02, 0.01, 1}}, {1.2, 0.03}},
        {"nail group on a side", {306, {1, 0.03, 2, 2, 0, 90, 0.1, 0.03, 0, 4}}, {1.2, 0.08}},
        {"side tenon in the end face", {400, {0.04, 0.03, 0.05, 0.04, 0.1, 0, 0, 0, 6}}, {0.04, 0.08}},
        {"balk narrowing", {401, {1, 0.5}}, {1.2, 0.5}},
        {"angled ending", {101, {90, 90, 0.1, 0.02, 0.05}}, {90, 90, 0.1, 0.02, 0.1}},
        {"tenon ending anchored on the top", {112, {90, 90, 0.1, 0.02, 0.05, 1}}, {90, 90, 0.1, 0.02, 0.05}},
        {"tenon ending anchored on side 2", {112, {90, 90, 0.1, 0.02, 0.05, 2}}, {90, 90, 0.1, -0.03, 0.05}},
        {"tenon ending anchored on the bottom", {112, {90, 90, 0.1, 0.02, 0.05, 3}}, {90, 90, 0.1, 0.02, 0.1}},
        {"tenon ending anchored on side 4", {112, {90, 90, 0.1, 0.02, 0.05, 4}}, {90, 90, 0.1, 0.07, 0.05}},
        {"tenon ending anchored on no side", {112, {90, 90, 0.1, 0.02, 0.05, 9}}, {90, 90, 0.1, 0.02, 0.1}},
        {"joint ending", {113, {2, 0.3}}, {2, 0.3}},
        {"old angled ending", {100, {10, 20, 0.1}}, {10, 20, 0.1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        McPtr mc = r.mc.Make();
        const McPtr before = woxtest::CloneMc(*mc);
        mc->Move(dx, dy);
        for (int i = 1; i < 16; ++i) {
            // par1 is at position 0 of the list, hence i - 1. Past its end the copy taken before
            // the move supplies the value, so a stray change in another parameter is caught too.
            const double expected = size_t(i) <= r.after.size() ? r.after[i - 1] : before->par[i];
            EXPECT_NEAR(mc->par[i], expected, 1e-12) << "par" << i;
        }
    }
}

TEST(McMove, ExtendEnd)
{
    const struct {
        int32_t code;
        // Endings that have such an anchor keep it in par3, the V-cut ones in par2. The other
        // codes, the unknown 999 among them, have to ignore the call.
        int index;  // the anchor moved, or 0 for none
    } rows[] = {{101, 3}, {201, 3}, {112, 3}, {212, 3}, {114, 2}, {214, 2}, {100, 0}, {110, 0},
                {111, 0}, {113, 0}, {302, 0}, {305, 0}, {401, 0}, {999, 0}};
    for (const auto& r : rows) {
        // All six values start at 1, so the one that becomes 1.25 shows which parameter moved.
        // These numbers are exact in binary, which allows the plain equality below.
        McPtr mc = MakeMc(r.code, {1, 1, 1, 1, 1, 1});
        mc->ExtendEnd(0.25);
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(mc->par[i], i == r.index ? 1.25 : 1.0) << r.code << " par" << i;
    }
}

TEST(McMirror, SymmetricAcross)
{
    const struct {
        const char* name;
        int32_t code;
        // Most rows sit just inside or outside a limit. Angles may be off by less than 0.1:
        // 90.0999 passes and 89.8999, which is 0.1001 off, does not; exactly 0.1 already fails. A
        // tenon ending needs both par1 near 90 and par8 near 0. For saws, par5 and the difference
        // of par6 and par7 have a limit of 1e-4, so 0.00009 passes and 0.00011 fails. Joint
        // endings fail only when anchored on side 2 or 4.
        std::vector<double> values;
        bool symmetric;
    } rows[] = {
        {"old angled ending straight", 100, {0.0999}, true},
        {"old angled ending at 0.1", 100, {0.1}, false},
        {"old angled ending at -0.1001", 200, {-0.1001}, false},
        {"angled ending square", 101, {90.0999}, true},
        {"angled ending 0.1001 off", 201, {89.8999}, false},
        {"old tenon ending", 110, {0, 0, 0, 0, 0, -0.0999}, true},
        {"old tenon ending turned", 110, {0, 0, 0, 0, 0, 0.1001}, false},
        {"tenon ending square", 112, {89.9001, 0, 0, 0, 0, 0, 0, 0.0999}, true},
        {"tenon ending turned", 112, {90, 0, 0, 0, 0, 0, 0, 0.1001}, false},
        {"tenon ending angled", 212, {90.1001, 0, 0, 0, 0, 0, 0, 0}, false},
        {"joint ending anchored on no side", 113, {0}, true},
        {"joint ending on the top", 113, {1}, true},
        {"joint ending on the bottom", 213, {3}, true},
        {"joint ending on a side", 113, {2}, false},
        {"joint ending on the other side", 213, {4}, false},
        {"joint ending anchored on side 5", 213, {5}, true},
        {"groove", 301, {0, 0, 1, 0, 0.02, 0.05, 30, 1, 0.0999}, true},
        {"tilted groove", 301, {0, 0, 1, 0, 0.02, 0.05, 0, 1, -0.1001}, false},
        {"saw", 305, {1, 0, 0, 0.01, 0.00009, 5.00005, 5}, true},
        {"saw with B", 305, {1, 0, 0, 0.01, 0.00011, 5, 5}, false},
        {"saw with C and D apart", 305, {1, 0, 0, 0.01, 0, 5.00011, 5}, false},
        {"hidden shoe", 111, {1, 2, 3}, true},
        {"drill", 302, {1, 0.01, 0.01, 0, 2}, true},
        {"balk narrowing", 401, {1, 0.5, 0.01}, true},
        {"V-cut ending", 114, {}, false},
        {"marking", 303, {}, false},
        {"reinforcement", 304, {}, false},
        {"nail group", 306, {}, false},
        {"nail line", 307, {}, false},
        {"side tenon", 400, {}, false},
        {"unknown", 999, {}, false},
    };
    // The extra parentheses around the call keep the comma inside the braces from splitting the
    // macro's arguments.
    for (const auto& r : rows)
        EXPECT_EQ((McDef{r.code, r.values}.Make()->IsSymmetricAcross()), r.symmetric) << r.name;
}

}  // namespace
