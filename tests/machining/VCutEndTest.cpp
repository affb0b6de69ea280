// The V-cut ending's geometry: its end plane with and without the tenon flag, its derived
// parameters, and its planes following the piece when it is turned end for end or mirrored.
//
// Oracle: a symmetric V notch cut into a plank's top face, computed by hand. With the ridge
// 0.1 into the plank on its middle line and both planes at 45 degrees in plan, a plank 0.1
// wide keeps its side edges up to 0.05 from its end, and its whole section from 0.1 on.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "McTestUtils.h"
#include "machining/McEndings.h"
#include "machining/VCutEnd.h"

namespace {

using woxtest::McPtr;

// A symmetric V: planes at 45 degrees across the width, square across the height.
McPtr SymmetricV(int32_t code, int32_t face, double depth)
{
    return woxtest::MakeMc(code, {double(face), depth, 0.0, 90.0, 45.0, 90.0, 45.0});
}

// Both planes of the ending on the body.
std::vector<PlaneEq> Planes(const CWoxMcBase& mc, const CWoxPlankBody& body)
{
    VCutEndGeometry g;
    EXPECT_TRUE(CalcVCutEndGeometry(mc, body, g));
    return {g.first, g.second};
}

void ExpectSamePlanes(const std::vector<PlaneEq>& a, const std::vector<PlaneEq>& b, bool anyOrder)
{
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    const bool swapped = anyOrder && CompareTo(a[0], b[0], 1e-9) != 1;
    EXPECT_EQ(CompareTo(a[0], b[swapped ? 1 : 0], 1e-9), 1);
    EXPECT_EQ(CompareTo(a[1], b[swapped ? 0 : 1], 1e-9), 1);
}

PlaneEq MirroredAcross(const CWoxBottomLine3D& bl, const PlaneEq& plane)
{
    const Vector3D n = PlaneNormal(plane);
    const Vector3D onPlane = n * -plane.d;
    const Vector3D origin = woxtest::MirrorAcrossPiece(bl, {0, 0, 0});
    return MakePlane(woxtest::MirrorAcrossPiece(bl, onPlane), woxtest::MirrorAcrossPiece(bl, n) - origin);
}

}  // namespace

// The end plane lies where the V first reaches the long edges without the flag, at the
// ridge with it; the two differ by the V's depth. On every long face and at both ends, at
// several scales and in any placement of the piece.
TEST(VCutEnd, EndPlanes)
{
    std::mt19937 rng(7);
    for (double scale : {0.1, 1.0, 30.0}) {
        for (int trial = 0; trial < 4; ++trial) {
            const CWoxBottomLine3D bl = trial == 0 ? woxtest::MakeBottomLine(2 * scale, 0.1 * scale, 0.2 * scale)
                                                   : woxtest::RandomBottomLine(rng, scale);
            const CWoxPlankBody body = woxtest::MakeBody(bl);
            for (int32_t face = 1; face <= 4; ++face) {
                // Half the width of the face the ridge lies on.
                const double half = (face == 2 || face == 4 ? bl.height : bl.width) / 2.0;
                const double depth = 1.5 * half;  // the ridge lies deeper than the side edges' cut
                for (int32_t code : {114, 214}) {
                    SCOPED_TRACE(testing::Message() << "scale " << scale << " trial " << trial << " face " << face
                                                    << " code " << code);
                    const McPtr v = SymmetricV(code, face, depth);
                    const bool atBegin = code == 114;
                    const PlaneEq& endFace = body.faces[atBegin ? 4 : 5].plane;
                    PlaneEq first{}, atRidge{};
                    EXPECT_EQ(v->GetEndPlane(body, first, false), atBegin ? -2 : 2);
                    EXPECT_EQ(v->GetEndPlane(body, atRidge, true), atBegin ? -2 : 2);
                    woxtest::ExpectPlaneNear(first, {endFace.a, endFace.b, endFace.c, endFace.d + depth - half},
                                             1e-9 * scale);
                    woxtest::ExpectPlaneNear(atRidge, {endFace.a, endFace.b, endFace.c, endFace.d + depth},
                                             1e-9 * scale);
                }
            }
        }
    }
}

// par1 0 is the top face; par1 5 is no long face: no end plane, the plane untouched, and
// the derived values cleared.
TEST(VCutEnd, RidgeFaceOutOfRange)
{
    const CWoxPlankBody body = woxtest::MakeBody(woxtest::MakeBottomLine(2, 0.1, 0.2));
    PlaneEq top{}, zero{};
    SymmetricV(114, 1, 0.1)->GetEndPlane(body, top, false);
    SymmetricV(114, 0, 0.1)->GetEndPlane(body, zero, false);
    woxtest::ExpectPlaneNear(zero, top, 1e-12);
    for (double face : {5.0, -1.0, 1e300}) {
        McPtr v = SymmetricV(114, 1, 0.1);
        v->par[1] = face;
        for (int i = 8; i <= 12; ++i)
            v->par[i] = 7.0;
        PlaneEq plane{1, 2, 3, 4};
        EXPECT_EQ(v->GetEndPlane(body, plane, true), 0);
        EXPECT_EQ(plane.d, 4.0);
        static_cast<CWoxMcVCutEnd&>(*v).UpdateDerived(body);
        for (int i = 8; i <= 12; ++i)
            EXPECT_EQ(v->par[i], 0.0) << "par" << i;
    }
}

// The derived values of the symmetric V on the top face: the ridge runs straight down into
// the piece, and the two traces make 45 degrees with the length on either side.
TEST(VCutEnd, DerivedValues)
{
    for (double scale : {0.1, 1.0, 30.0}) {
        const CWoxPlankBody body = woxtest::MakeBody(woxtest::MakeBottomLine(2 * scale, 0.1 * scale, 0.2 * scale));
        for (int32_t code : {114, 214}) {
            McPtr v = SymmetricV(code, 1, 0.1 * scale);
            McClipData clip;
            EXPECT_TRUE(v->ClipToPlank(body, clip));
            EXPECT_NEAR(v->par[8], 0.0, 1e-9);
            EXPECT_NEAR(v->par[9], 0.0, 1e-9);
            EXPECT_NEAR(v->par[10], 1.0, 1e-9);
            EXPECT_NEAR(v->par[11], 45.0, 1e-7);
            EXPECT_NEAR(v->par[12], 45.0, 1e-7);
        }
    }
}

// Turned end for end, the ending lies on the reversed piece where it lay; mirrored across,
// its planes are the mirror images of its planes. Twice restores every parameter.
TEST(VCutEnd, MirrorsFollowThePiece)
{
    std::mt19937 rng(11);
    for (double scale : {0.1, 1.0, 30.0}) {
        const CWoxBottomLine3D bl = woxtest::RandomBottomLine(rng, scale);
        const CWoxPlankBody body = woxtest::MakeBody(bl);
        const CWoxPlankBody reversed = woxtest::MakeBody(woxtest::Reversed(bl));
        for (int32_t face = 1; face <= 4; ++face) {
            for (int32_t code : {114, 214}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << " face " << face << " code " << code);
                const McPtr v = woxtest::MakeMc(code, {double(face), 0.07 * scale, 0.01 * scale, 80, 95, 105, 85});
                static_cast<CWoxMcVCutEnd&>(*v).UpdateDerived(body);
                const std::vector<PlaneEq> planes = Planes(*v, body);

                McPtr along = woxtest::CloneMc(*v);
                along->MirrorLength(body);
                EXPECT_EQ(along->GetCode(), code == 114 ? 214 : 114);
                ExpectSamePlanes(Planes(*along, reversed), planes, false);
                along->MirrorLength(reversed);
                for (int i = 0; i < 16; ++i)
                    EXPECT_NEAR(along->par[i], v->par[i], 1e-9) << "par" << i;

                McPtr across = woxtest::CloneMc(*v);
                across->MirrorAcross(body);
                ExpectSamePlanes(Planes(*across, body),
                                 {MirroredAcross(bl, planes[0]), MirroredAcross(bl, planes[1])}, true);
                across->MirrorAcross(body);
                for (int i = 0; i < 16; ++i)
                    EXPECT_NEAR(across->par[i], v->par[i], 1e-9) << "par" << i;
            }
        }
    }
}
