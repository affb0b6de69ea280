/*
 * Works out the size, place, order, merging, mirroring and outline of one tenon on a face of a
 * piece. The methods work on the par array, where bit 0 of par12 decides how par3, par4, par6 and
 * par7 are read. The helpers at the top hide that choice and take a bare array, so this tenon and
 * another machining can be measured alike. Mirroring that writes a rotation first brings the tenon
 * into the current form. Clipping and the outline share one corner calculation, which goes from
 * the face's axes through world space to the target plane.
 */
#include "machining/McTenonSide.h"

#include <algorithm>
#include <cmath>

#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"
#include "machining/McGeometry.h"
#include "machining/McHelpers.h"
#include "pieces/body/PlankBody.h"
#include "shell/TextUtils.h"

namespace {

// The two forms, read from any machining's parameters.
bool CurrentForm(const double* p) { return (McValueToInt(p[12]) & 1) != 0; }
// With par3 40 and par6 5 the older form gives a length of 45; in the current form the length is
// 40 and the 5 is a rotation in degrees.
double EffLength(const double* p) { return CurrentForm(p) ? p[3] : p[3] + p[6]; }
double EffWidth(const double* p) { return CurrentForm(p) ? p[4] : p[4] + p[7]; }
double RotationOf(const double* p) { return CurrentForm(p) ? p[6] : 0.0; }

// The base rectangle's corners on face side - 1, in the target plane's axes; false for a
// side outside 1..6.
bool OutlineCorners(const double* p, const CWoxPlankBody& body, const PlanePolygon& target, double uv[4][2])
{
    const int32_t side = McValueToInt(p[9]);
    if (side < 1 || side > 6)
        return false;
    const PlanePolygon& face = body.faces[side - 1];
    const double w = EffWidth(p);
    // The width is centred on par1 and the height rises from par2: par1 500, width 80, par2 20 and
    // height 100 give 460..540 by 20..120. Neither the length nor the rotation enters.
    const double corners[4][2] = {
        {p[1] - w / 2.0, p[2]}, {p[1] + w / 2.0, p[2]}, {p[1] + w / 2.0, p[2] + p[5]}, {p[1] - w / 2.0, p[2] + p[5]}};
    for (int i = 0; i < 4; ++i) {
        Vector3D world;
        face.ToWorld(corners[i][0], corners[i][1], world);
        target.ToLocal(world, uv[i][0], uv[i][1]);
    }
    return true;
}

// The difference of two integer fields, kept within 32 bits.
int32_t IntDifference(int32_t a, int32_t b)
{
    // The subtraction is done in 64 bits because two distant 32-bit values could overflow;
    // clamping the result keeps its sign.
    const int64_t d = int64_t(a) - int64_t(b);
    return int32_t(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

}  // namespace

CWoxMcTenonSide::CWoxMcTenonSide(int32_t kind, int32_t sideIndex, double position, double bottom, double length,
                                 double width, double height, double roundingR, double wideningAngle,
                                 double rotation)
{
    par[0] = 400;
    par[10] = kind;
    par[9] = double(sideIndex) + 1.0;
    par[1] = position;
    par[2] = bottom;
    par[3] = length;
    par[4] = width;
    par[5] = height;
    par[8] = roundingR;
    // Angles come in as radians but are stored in degrees. par7 is not set here, since the current
    // form chosen below does not read it.
    par[11] = mc::Deg(wideningAngle);
    par[6] = mc::Deg(rotation);
    par[12] = 1;
}

bool CWoxMcTenonSide::IsCurrentForm() const { return CurrentForm(par); }
double CWoxMcTenonSide::EffectiveLength() const { return EffLength(par); }
double CWoxMcTenonSide::EffectiveWidth() const { return EffWidth(par); }
double CWoxMcTenonSide::Rotation() const { return RotationOf(par); }

int32_t CWoxMcTenonSide::GetSide() const { return McValueToInt(par[9]); }
double CWoxMcTenonSide::GetPos() const { return mc::PosOnSide(GetSide(), par[1]); }

int32_t CWoxMcTenonSide::Compare(const CWoxMcBase& other) const
{
    // Here 0 also means that no order applies, as for another machining code or another face; it
    // does not mean equality as it does in CompareShape.
    if (other.GetCode() != GetCode() || McValueToInt(other.par[9]) != GetSide())
        return 0;
    const Box2DData mine = TenonSectionBox(par[1], par[2], par[4], par[5], par[11]);
    const Box2DData theirs = TenonSectionBox(other.par[1], other.par[2], other.par[4], other.par[5], other.par[11]);
    return CompareTenonSections(mine, par[3], theirs, other.par[3]);
}

bool CWoxMcTenonSide::ClipToPlank(const CWoxPlankBody& body, McClipData&)
{
    const int32_t side = GetSide();
    if (side < 1 || side > 4)
        return true;
    const PlanePolygon& face = body.faces[side - 1];
    double uv[4][2];
    OutlineCorners(par, body, face, uv);
    double x0 = uv[0][0], y0 = uv[0][1], x1 = x0, y1 = y0;
    for (const auto& p : uv) {
        x0 = std::min(x0, p[0]);
        y0 = std::min(y0, p[1]);
        x1 = std::max(x1, p[0]);
        y1 = std::max(y1, p[1]);
    }
    const Box2DData& f = face.Box();
    // Along x the outline must overlap the face by slightly more than 0.001 to be kept, while
    // along y it may just touch the edge or stand off by almost 0.001. Nothing is trimmed; only
    // the result tells whether the tenon meets its face.
    return !(x0 + 0.001 > f.xMax - 1e-5 || f.xMin + 1e-5 > x1 - 0.001 || y0 - 0.001 > f.yMax - 1e-5 ||
             f.yMin + 1e-5 > y1 + 0.001);
}

bool CWoxMcTenonSide::Merge(const CWoxMcBase& other)
{
    if (other.GetCode() != GetCode() || McValueToInt(other.par[10]) != McValueToInt(par[10]) ||
        McValueToInt(other.par[9]) != GetSide())
        return false;
    if (!mc::Within(par[1], other.par[1], 5e-4) || !mc::Within(EffLength(par), EffLength(other.par), 5e-4) ||
        !mc::Within(EffWidth(par), EffWidth(other.par), 5e-4) || !mc::Within(par[8], other.par[8], 5e-4) ||
        !mc::Within(RotationOf(par), RotationOf(other.par), 5e-4) || !mc::Within(par[11], other.par[11], 0.99999))
        return false;
    // Tenons one above the other on the same place become one.
    const double lo = par[2], hi = par[2] + par[5], otherLo = other.par[2], otherHi = other.par[2] + other.par[5];
    // Height ranges that overlap or touch within 0.001 are joined: 10..40 and 40..70 become bottom
    // 10 and height 60. The bottom is written first because the new height is measured from it.
    if (lo <= otherHi + 0.001 && otherLo <= hi + 0.001) {
        par[2] = std::min(lo, otherLo);
        par[5] = std::max(hi, otherHi) - par[2];
        return true;
    }
    return CompareShape(other) == 0;
}

void CWoxMcTenonSide::Move(double dx, double dy) { mc::MoveOnFace(*this, dx, dy, false); }

void CWoxMcTenonSide::ToCurrentForm()
{
    if (!IsCurrentForm()) {
        par[3] += par[6];
        par[4] += par[7];
        par[6] = 0.0;
        par[7] = 0.0;
    }
    // Only bit 0 is added, so other flags in par12 survive, and a second call changes nothing.
    par[12] = McValueToInt(par[12]) | 1;
}

bool CWoxMcTenonSide::ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize])
{
    const int32_t formBits = McValueToInt(mask[12]);
    // The no-value marker is ruled out first so that its own bits are not taken for a mask.
    // Conversion must come before the edit: once bit 0 is set, par6 counts as a rotation and the
    // older additions would no longer be part of the size.
    if (formBits != kMcNoIntValue && (formBits & 1) != 0 && !IsCurrentForm())
        ToCurrentForm();
    return mc::ApplyEditKeepingBits(*this, edited, mask, 12);
}

void CWoxMcTenonSide::FlipOnFace(double w)
{
    const double r = mc::Rad(Rotation());
    // The mirrored far end of the height becomes the new base point. With w 200, bottom 30, height
    // 100 and no rotation, 30..130 turns into 70..170, so par2 becomes 70. The rotation is read
    // from par6, so callers must store the new angle before calling.
    par[2] = (w - par[2]) - std::cos(r) * par[5];
    par[1] = par[1] + std::sin(r) * par[5];
}

void CWoxMcTenonSide::MirrorLength(const CWoxPlankBody& body)
{
    const double r = Rotation();
    ToCurrentForm();
    // Subtracting from 0.0 rather than negating keeps an unrotated tenon at plain zero instead of
    // negative zero.
    par[6] = 0.0 - r;
    switch (GetSide()) {
    case 2:
    case 4:
        par[9] = mc::SwapSide24(par[9]);
        par[1] = body.bottomLine.length - par[1];
        break;
    case 5:
    case 6:
        par[9] = mc::SwapSide56(par[9]);
        // On sides 5 and 6 par1 is measured against the width, so a tenon at 60 on a width of 200
        // moves to 140 on the opposite end.
        par[1] = body.bottomLine.width - par[1];
        break;
    case 1:
    case 3:
        par[1] = body.bottomLine.length - par[1];
        // These faces are turned over both along and across, and the two sign changes of the angle
        // cancel out. The old angle is put back before FlipOnFace, which reads it.
        par[6] = r;
        FlipOnFace(body.bottomLine.width);
        break;
    default:
        break;
    }
}

void CWoxMcTenonSide::MirrorAcross(const CWoxPlankBody& body)
{
    const double r = Rotation();
    switch (GetSide()) {
    case 1:
    case 3:
        ToCurrentForm();
        par[6] = 0.0 - r;
        FlipOnFace(body.bottomLine.width);
        break;
    case 5:
    case 6:
        ToCurrentForm();
        par[6] = 0.0 - r;
        par[1] = body.bottomLine.width - par[1];
        break;
    default:
        // The tenon only changes face here; its other fields, and an older form, stay as they are.
        par[9] = mc::SwapSide24(par[9]);
        break;
    }
}

void CWoxMcTenonSide::GetOutline(const CWoxPlankBody& body, const PlanePolygon& targetPlane, PolyShape& out) const
{
    out.Clear();
    double uv[4][2];
    if (!OutlineCorners(par, body, targetPlane, uv))
        return;
    for (const auto& p : uv)
        out.AddVertex(p[0], p[1]);
    out.CloseContour();
    out.Finish();
}

int32_t CWoxMcTenonSide::CompareShape(const CWoxMcBase& other) const
{
    const int32_t ints[2][2] = {{McValueToInt(par[10]), McValueToInt(other.par[10])},
                                {GetSide(), McValueToInt(other.par[9])}};
    // Integer fields are settled before the real ones, so kind outranks side and both outrank any
    // measure.
    for (const auto& i : ints)
        if (i[0] != i[1])
            return IntDifference(i[0], i[1]);
    // Length, width and rotation are compared as effective values, so an older tenon of 40 plus 5
    // equals a current one of 45. The angles have wider tolerances than the measures, and the
    // first field outside its tolerance decides the sign.
    const struct {
        double a, b, tol;
    } reals[] = {
        {par[1], other.par[1], 5e-4},
        {par[2], other.par[2], 5e-4},
        {EffLength(par), EffLength(other.par), 5e-4},
        {EffWidth(par), EffWidth(other.par), 5e-4},
        {par[5], other.par[5], 5e-4},
        {par[8], other.par[8], 5e-4},
        {RotationOf(par), RotationOf(other.par), 0.1},
        {par[11], other.par[11], 0.99999},
    };
    for (const auto& r : reals)
        if (!mc::Within(r.a, r.b, r.tol))
            return SignTol(r.a - r.b);
    return 0;
}
