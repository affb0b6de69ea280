// Cutting a plank end by a plane: where the nominal end goes, which angled ending is left,
// what happens to the machinings of that end, and when the plank is too small to keep.
//
// The planes are given in the plank's own terms: through the point t outward from the end
// on the bottom centre line, with the normal out + tan(aW) * Y - tan(aH) * Z (made unit).
// Where it meets the line at s across and z up the section, the plane lies
// t - s * tan(aW) + z * tan(aH) outward from the end, so the farthest of the four long
// edges lies hi = t + w/2 * |tan aW| + h * max(0, tan aH) out and the centre line t out.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "McPlankFixture.h"
#include "machining/CutPlankEnd.h"
#include "machining/McList.h"
#include "pieces/body/PlankBody.h"

namespace woxtest {
namespace {

const double kDegree = kPi / 180.0;

class CutPlankEnd : public McPlankFixture {
protected:
    // The plane of the header, given the plank's line as it now stands.
    static PlaneEq CutPlane(const CWoxBottomLine3D& bl, bool atBegin, double t, double aW, double aH)
    {
        const Vector3D out = atBegin ? -bl.xDir : bl.xDir;
        Vector3D n = out + bl.yDir * std::tan(aW) - bl.zDir * std::tan(aH);
        n.Normalize();
        return MakePlane((atBegin ? bl.p0 : bl.p1) + out * t, n);
    }
    static double Hi(double t, double aW, double aH, double w, double h)
    {
        return t + w / 2.0 * std::fabs(std::tan(aW)) + h * std::max(0.0, std::tan(aH));
    }
    static std::vector<int32_t> Codes(const CWoxMcList& list)
    {
        std::vector<int32_t> codes;
        for (size_t i = 0; i < list.Size(); ++i)
            codes.push_back(list.At(i).GetCode());
        return codes;
    }
    static const CWoxMcBase* FindCode(const CWoxMcList& list, int32_t code)
    {
        for (size_t i = 0; i < list.Size(); ++i)
            if (list.At(i).GetCode() == code)
                return &list.At(i);
        return nullptr;
    }
};

// Every row at both ends, on planks of two sizes lying in two directions.
TEST_F(CutPlankEnd, EndCutTable)
{
    const double w = 0.1, h = 0.2, L = 2.0;
    enum Result { kSquare, kEnding, kNoEnding };
    const struct Row {
        const char* name;
        int32_t kind, flags;
        double t, aW, aH, gap;
        Result ending;   // square end, an angled ending left, or a slanted end with none
        double length;   // at scale 1, after the cut
        double moved;    // at scale 1
        bool endFaceMcKept;
    } rows[] = {
        {"a square cut 0.3 beyond the end lengthens it", 0, 0, 0.3, 0, 0, 0, kSquare, L + 0.3, 0.3, true},
        {"a square cut 0.3 inside shortens it", 0, 0, -0.3, 0, 0, 0, kSquare, L - 0.3, -0.3, true},
        {"a square cut with a gap of 0.01 ends the plank 0.01 short", 0, 0, 0.3, 0, 0, 0.01, kSquare, L + 0.29, 0.29,
         true},
        {"a tilt of 0.05 degree is square", 0, 0, 0.3, 0.05 * kDegree, 0, 0, kSquare, L + Hi(0.3, 0.05 * kDegree, 0, w, h),
         Hi(0.3, 0.05 * kDegree, 0, w, h), true},
        {"a tilt of 0.2 degree is not", 0, 0, 0.3, 0.2 * kDegree, 0, 0, kEnding, L + Hi(0.3, 0.2 * kDegree, 0, w, h),
         Hi(0.3, 0.2 * kDegree, 0, w, h), true},
        {"a plan mitre (kind 2) moves the end to the farthest edge and adds an ending", 2, 0, 0, 30 * kDegree, 0, 0,
         kEnding, L + Hi(0, 30 * kDegree, 0, w, h), Hi(0, 30 * kDegree, 0, w, h), false},
        {"a plan mitre with a gap", 2, 0, 0, 30 * kDegree, 0, 0.01, kEnding,
         L + Hi(-0.01 / std::cos(30 * kDegree), 30 * kDegree, 0, w, h),
         Hi(-0.01 / std::cos(30 * kDegree), 30 * kDegree, 0, w, h), false},
        {"a cut leaning across the height", 0, 0, 0.1, 0, 20 * kDegree, 0, kEnding, L + Hi(0.1, 0, 20 * kDegree, w, h),
         Hi(0.1, 0, 20 * kDegree, w, h), true},
        {"a cut slanted both ways, inside the end", 2, 0, -0.4, -25 * kDegree, -15 * kDegree, 0.02, kEnding,
         L + Hi(-0.4 - 0.02 * std::sqrt(1 + std::pow(std::tan(25 * kDegree), 2) + std::pow(std::tan(15 * kDegree), 2)),
                -25 * kDegree, -15 * kDegree, w, h),
         Hi(-0.4 - 0.02 * std::sqrt(1 + std::pow(std::tan(25 * kDegree), 2) + std::pow(std::tan(15 * kDegree), 2)),
            -25 * kDegree, -15 * kDegree, w, h),
         false},
        {"kind 1 with a square plane 0.2 inside: the fit moves the end and drops the ending", 1, 0, -0.2, 0, 0, 0,
         kSquare, L - 0.2, 0, false},
        {"kind 1 with a square plane 0.2 outside: the ending carries nothing and goes", 1, 0, 0.2, 0, 0, 0, kSquare, L,
         0, true},
        {"kind 1 with a slanted plane inside keeps the end until the fit", 1, 0, -0.3, 30 * kDegree, 0, 0, kEnding,
         L + Hi(-0.3, 30 * kDegree, 0, w, h), 0, false},
        {"the keep flag on kind 0 acts as kind 1", 0, 0x200, -0.3, 30 * kDegree, 0, 0, kEnding,
         L + Hi(-0.3, 30 * kDegree, 0, w, h), 0, false},
        {"the clear flag on kind 0 clears the end face first", 0, 0x100, 0.3, 0, 0, 0, kSquare, L + 0.3, 0.3, false},
        {"kind 3 moves the end to the centre line's hit and adds nothing", 3, 0, 0.3, 0, 20 * kDegree, 0, kNoEnding,
         L + 0.3, 0.3, false},
        {"kind 4 moves the end to the farthest hit and adds nothing", 4, 0, 0.3, 0, 20 * kDegree, 0, kNoEnding,
         L + Hi(0.3, 0, 20 * kDegree, w, h), Hi(0.3, 0, 20 * kDegree, w, h), false},
        {"kind 5 is kind 4 without clearing the end", 5, 0, 0.3, 0, 20 * kDegree, 0, kNoEnding,
         L + Hi(0.3, 0, 20 * kDegree, w, h), Hi(0.3, 0, 20 * kDegree, w, h), true},
        {"another kind acts as kind 0", 9, 0, 0.3, 0, 0, 0, kSquare, L + 0.3, 0.3, true},
    };
    for (double scale : {1.0, 10.0})
        for (double angle : {0.0, 2.2})
            for (bool atBegin : {true, false})
                for (const Row& r : rows) {
                    SCOPED_TRACE(testing::Message() << r.name << (atBegin ? " at the begin" : " at the end")
                                                    << ", scale " << scale << ", angle " << angle);
                    const double tol = 1e-9 * scale;
                    McPlank piece(Plank(L * scale, kPartMcPlank, w * scale, h * scale, angle, 1.0, -2.0));
                    const CWoxBottomLine3D before = piece.Line();
                    CWoxMcList& list = piece.GetMcList();
                    // A drill on a long side 1 from the begin, and one on the cut end's face.
                    list.Add(MakeMc(302, {1.0 * scale, 0.05 * scale, 0.01 * scale, 0, 1}), 2);
                    list.Add(MakeMc(302, {0.02 * scale, 0.1 * scale, 0.01 * scale, 0.05 * scale, atBegin ? 5.0 : 6.0}), 2);
                    const PlaneEq plane = CutPlane(before, atBegin, r.t * scale, r.aW, r.aH);
                    double moved = -1.0;
                    ASSERT_TRUE(CutPlankEndByPlane(&piece, 7, atBegin, r.gap * scale, plane, r.kind, r.flags, false,
                                                   &moved));

                    const CWoxBottomLine3D after = piece.Line();
                    EXPECT_NEAR(after.length, r.length * scale, tol);
                    EXPECT_NEAR(moved, r.moved * scale, tol);
                    // The other end stays; the machinings keep their place on the material.
                    const Vector3D& still = atBegin ? after.p1 : after.p0;
                    EXPECT_NEAR((still - (atBegin ? before.p1 : before.p0)).Length(), 0.0, tol);
                    const CWoxMcBase* side = nullptr;
                    for (size_t i = 0; i < list.Size(); ++i)
                        if (list.At(i).GetCode() == 302 && list.At(i).par[5] == 1)
                            side = &list.At(i);
                    ASSERT_NE(side, nullptr);
                    Vector3D drillAt = after.p0 + after.xDir * side->par[1];
                    EXPECT_NEAR((drillAt - (before.p0 + before.xDir * scale)).Length(), 0.0, tol);
                    EXPECT_EQ(list.Size(), size_t(1 + (r.endFaceMcKept ? 1 : 0) + (r.ending == kEnding ? 1 : 0)));

                    const CWoxMcBase* ending = FindCode(list, atBegin ? 101 : 201);
                    ASSERT_EQ(ending != nullptr, r.ending == kEnding);
                    if (ending != nullptr) {
                        EXPECT_EQ(ending->par[15], 7) << "the operation's id";
                        // The ending lies in the cut plane moved in by the gap ...
                        CWoxPlankBody body(&piece);
                        PlaneEq own{};
                        ASSERT_NE(ending->GetEndPlane(body, own, false), 0);
                        const double facing = PlaneNormal(own).Dot(PlaneNormal(plane));
                        EXPECT_NEAR(std::fabs(facing), 1.0, 1e-12);
                        const Vector3D onCut = Vector3D(-plane.a * plane.d, -plane.b * plane.d, -plane.c * plane.d);
                        EXPECT_NEAR(std::fabs(PlaneDist(own, onCut)), r.gap * scale, tol);
                        // ... the end reaches it and no farther ...
                        PlaneEq outward = own;
                        EXPECT_NEAR(list.EndOutlineDistance(atBegin, outward), 0.0, tol);
                        // ... and a second fit moves nothing.
                        list.FitPlankEnd(atBegin);
                        EXPECT_NEAR(piece.Line().length, after.length, tol);
                        EXPECT_NE(FindCode(list, atBegin ? 101 : 201), nullptr);
                    }
                    if (r.ending == kSquare && r.gap > 0.0) {
                        // Measured along the plane's normal, the plank stops the gap short of it.
                        PlaneEq outward = plane;
                        EXPECT_NEAR(list.EndOutlineDistance(atBegin, outward), -r.gap * scale, tol);
                    }
                    EXPECT_EQ(piece.DeleteState(), 0);
                }
}

// A plane along the plank cuts nothing and leaves the plank and its end as they were, even
// for the kinds that clear the end first.
TEST_F(CutPlankEnd, PlaneAlongThePlankChangesNothing)
{
    for (int32_t kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        McPlank piece(Plank(2.0));
        const CWoxBottomLine3D before = piece.Line();
        CWoxMcList& list = piece.GetMcList();
        list.Add(MakeMc(302, {0.02, 0.1, 0.01, 0, 5}), 2);
        list.Add(MakeMc(101, {60, 90, 0.1}), 2);
        const PlaneEq along = MakePlane(before.p0 + before.yDir * 0.02, before.yDir);
        double moved = -1.0;
        EXPECT_FALSE(CutPlankEndByPlane(&piece, 0, true, 0.0, along, kind, 0x100, true, &moved));
        EXPECT_EQ(moved, 0.0);
        EXPECT_EQ(Codes(list), (std::vector<int32_t>{302, 101}));
        EXPECT_TRUE(piece.endsReset.empty());
        EXPECT_NEAR(piece.Line().length, 2.0, 1e-12);
    }
}

// The end's old shape: the clear flag resets the end shape and removes that end's face
// machinings; without it they follow the moved end. An old tenon ending of the end goes
// once the end moves.
TEST_F(CutPlankEnd, TheEndsOldShape)
{
    McPlank piece(Plank(2.0));
    CWoxMcList& list = piece.GetMcList();
    list.Add(MakeMc(302, {0.02, 0.1, 0.01, 0.05, 6}), 2);
    list.Add(MakeMc(210, {0.05, 0, 0, 0, 0, 0, 0, 1}), 2);
    const CWoxBottomLine3D bl = piece.Line();
    ASSERT_TRUE(CutPlankEndByPlane(&piece, 0, false, 0.0, CutPlane(bl, false, 0.5, 0, 0), 0, 0, false, nullptr));
    EXPECT_EQ(Codes(list), std::vector<int32_t>{302}) << "the old tenon went with the move";
    EXPECT_TRUE(piece.endsReset.empty());

    ASSERT_TRUE(CutPlankEndByPlane(&piece, 0, false, 0.0, CutPlane(piece.Line(), false, -0.5, 0, 0), 2, 0, false,
                                   nullptr));
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(piece.endsReset, std::vector<bool>{false});
    EXPECT_NEAR(piece.Line().length, 2.0, 1e-12);
}

// What is left too small: below 5e-4 always, and with the size check below 0.05 long or
// with a top or right side narrower than 0.05 on average.
TEST_F(CutPlankEnd, TooSmallPlanksAreMarkedForDeletion)
{
    const struct {
        const char* name;
        double t, aW, aH;
        bool sizeCheck;
        bool marked;
    } rows[] = {
        {"0.0004 left", -1.9996, 0, 0, false, true},
        {"0.04 left without the size check", -1.96, 0, 0, false, false},
        {"0.04 left with the size check", -1.96, 0, 0, true, true},
        {"0.06 left with the size check", -1.94, 0, 0, true, false},
        {"a steep plan mitre leaves a thin top side", -1.94 - 0.05 * std::tan(80 * kDegree), -80 * kDegree, 0, true, true},
        {"the same without the size check", -1.94 - 0.05 * std::tan(80 * kDegree), -80 * kDegree, 0, false, false},
        {"a steep slope leaves a thin right side", -1.94 - 0.2 * std::tan(80 * kDegree), 0, 80 * kDegree, true, true},
        {"a gentle slope leaves enough", -1.8 - 0.2 * std::tan(30 * kDegree), 0, 30 * kDegree, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        McPlank piece(Plank(2.0));
        ASSERT_TRUE(CutPlankEndByPlane(&piece, 0, false, 0.0, CutPlane(piece.Line(), false, r.t, r.aW, r.aH), 2, 0,
                                       r.sizeCheck, nullptr));
        EXPECT_EQ(piece.DeleteState() != 0, r.marked);
    }
}

}  // namespace
}  // namespace woxtest
