/*
 * Implements the machinings that finish a plank's begin or end: plain angled cuts, tenons and
 * mortises, shoe joints, joint ends and V cuts. The code in par[0] tells begin from end, and the
 * other parameters are read in a layout particular to the class, with angles held in degrees and
 * turned into radians for the geometry. An end plane is computed from the body's bottom line, for
 * some classes after turning its axes to the anchor side. The tenon code builds further on that
 * plane: the axis is intersected with it, and the section is laid out around the point found.
 * Mirroring swaps the code or the sides and adjusts the signs, so the same plane code serves the
 * mirrored row.
 */
#include "machining/McEndings.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "geometry/BottomLine3D.h"
#include "machining/CutPlankEnd.h"
#include "machining/McGeometry.h"
#include "machining/McHelpers.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/script/Eval.h"

// The two values are sort keys, not lengths: they put a begin ending before and an end one after
// machinings placed between -1000 and 1000 along the piece.
double McEndingPos(const CWoxMcBase& ending) { return mc::IsBeginEnding(ending) ? -1000.0 : 1000.0; }
int32_t McEndingSide(const CWoxMcBase& ending) { return mc::IsBeginEnding(ending) ? 5 : 6; }

namespace {

// The compare rule of the endings that are one of a kind at their end.
int32_t SameCodeCovers(const CWoxMcBase& self, const CWoxMcBase& other)
{
    // The parameters play no part: two rows of code 100 with different angles still give 2, so one
    // replaces the other. 100 and 200 differ as codes and give 0, which keeps the endings of the
    // two ends apart.
    return self.GetCode() == other.GetCode() ? 2 : 0;
}

// The plane of the piece's begin or end face.
const PlaneEq& EndFace(const CWoxPlankBody& body, bool atBegin) { return body.faces[atBegin ? 4 : 5].plane; }

}  // namespace

// ---- 100 / 200 ------------------------------------------------------------------------

int32_t CWoxMcAngledEndingOld::Compare(const CWoxMcBase& other) const { return SameCodeCovers(*this, other); }

void CWoxMcAngledEndingOld::MirrorLength(const CWoxPlankBody&)
{
    mc::SwapEndingCode(*this);
    // Turning the piece end for end reverses the tilt but leaves par[1] alone; mirroring across
    // the width does the opposite. An angle of 10 with a tilt of 5 becomes 10 and -5 here, at the
    // other end.
    par[2] = -par[2];
}

void CWoxMcAngledEndingOld::MirrorAcross(const CWoxPlankBody&) { par[1] = -par[1]; }

// The angle counts from a square cut, so 0 is the symmetric value, unlike 101 and 201, where it is
// 90.
bool CWoxMcAngledEndingOld::IsSymmetricAcross() const { return std::fabs(par[1]) < 0.1; }

int32_t CWoxMcAngledEndingOld::GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool) const
{
    const CWoxBottomLine3D& bl = body.bottomLine;
    const bool begin = mc::IsBeginEnding(*this);
    const int side = begin ? -1 : 1;
    // The row stores no anchor, so the plane is placed at the bottom line's own begin or end
    // point. The tilt is passed with its sign reversed, which has to stay in step with the
    // negation in MirrorLength.
    bl.GetAngledEndPlane(plane, mc::Rad(par[1]), -mc::Rad(par[2]), side, begin ? bl.p0 : bl.p1);
    return side;
}

// ---- 101 / 201 ------------------------------------------------------------------------

CWoxMcAngledEnding::CWoxMcAngledEnding(int32_t code, double angle, double tilt, double anchorX, double anchorY,
                                       double anchorZ)
{
    par[0] = code;
    // The arguments are radians and the row holds degrees: pi/2 is stored as 90.
    par[1] = mc::Deg(angle);
    par[2] = mc::Deg(tilt);
    par[3] = anchorX;
    par[4] = anchorY;
    par[5] = anchorZ;
}

// Only the height part of a shift reaches the anchor. Its place along the length is changed
// through ExtendEnd instead, so a caller that means to lengthen the piece must use that.
void CWoxMcAngledEnding::Move(double, double dy) { par[5] += dy; }
void CWoxMcAngledEnding::ExtendEnd(double x) { par[3] += x; }

// A half turn about the height axis reverses both length and width. The swapped code carries the
// first reversal and MirrorAcross the second; the tilt in par[2] stays.
void CWoxMcAngledEnding::MirrorLength(const CWoxPlankBody& body)
{
    mc::SwapEndingCode(*this);
    MirrorAcross(body);
}

void CWoxMcAngledEnding::MirrorAcross(const CWoxPlankBody&)
{
    // The angle is reflected about 90: 60 becomes 120, and a square cut stays 90. The anchor's
    // offset across the width changes sign with it.
    par[1] = 180.0 - par[1];
    par[4] = -par[4];
}

bool CWoxMcAngledEnding::IsSymmetricAcross() const { return std::fabs(par[1] - 90.0) < 0.1; }

int32_t CWoxMcAngledEnding::GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool) const
{
    return body.bottomLine.GetEndPlane(mc::IsBeginEnding(*this), plane, mc::Rad(par[1]), mc::Rad(par[2]), par[3], par[4],
                                       par[5]);
}

int32_t CWoxMcAngledEnding::Realize(const CWoxPlankBody& source, const CWoxPlankBody& target)
{
    // A body made without a piece has nothing to cut.
    if (target.handler == nullptr)
        return -1;
    PlaneEq plane{};
    // The plane is computed on the source's axes, while the cut goes to the target's piece. The
    // sign of the result picks which end of the target is cut.
    const int32_t end = GetEndPlane(source, plane, false);
    // Kind 1 keeps the target's nominal end and always adds the ending there.
    return CutPlankEndByPlane(target.handler, 0, end < 0, 0.0, plane, 1, 0, true, nullptr) ? 1 : -1;
}

// ---- 110 / 210 ------------------------------------------------------------------------

CWoxMcAngledEndingTenonOld::CWoxMcAngledEndingTenonOld(int32_t code, int32_t kind, double angleTop,
                                                       double tiltAngle, double tenonLength, double borderTop,
                                                       double borderBottom, double borderSides, double roundingR,
                                                       double wideningAngle)
{
    // The arguments are not stored in their order: lengths go to par[1] to par[5], angles to
    // par[6], par[7] and par[11], and the kind to par[8].
    par[0] = code;
    par[8] = kind;
    par[6] = mc::Deg(angleTop);
    par[7] = mc::Deg(tiltAngle);
    par[11] = mc::Deg(wideningAngle);
    par[1] = tenonLength;
    par[2] = borderTop;
    par[3] = borderBottom;
    par[4] = borderSides;
    par[5] = roundingR;
}

int32_t CWoxMcAngledEndingTenonOld::Compare(const CWoxMcBase& other) const { return SameCodeCovers(*this, other); }

void CWoxMcAngledEndingTenonOld::MirrorLength(const CWoxPlankBody&)
{
    mc::SwapEndingCode(*this);
    // As with 100 and 200, the half turn reverses the tilt and keeps the angle par[6], which only
    // MirrorAcross negates.
    par[7] = -par[7];
}

void CWoxMcAngledEndingTenonOld::MirrorAcross(const CWoxPlankBody&) { par[6] = -par[6]; }

bool CWoxMcAngledEndingTenonOld::IsSymmetricAcross() const { return std::fabs(par[6]) < 0.1; }

int32_t CWoxMcAngledEndingTenonOld::GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool tenonFlag) const
{
    const CWoxBottomLine3D& bl = body.bottomLine;
    const bool begin = mc::IsBeginEnding(*this);
    const int side = begin ? -1 : 1;
    bl.GetAngledEndPlane(plane, mc::Rad(par[6]), -mc::Rad(par[7]), side, begin ? bl.p0 : bl.p1);
    // The shoulder lies the tenon's length back into the piece.
    if (tenonFlag)
        plane.d += par[1];
    // The doubled value marks a tenon ending to the caller, whether the plane returned is the tip
    // or the shoulder.
    return 2 * side;
}

// ---- 111 / 211 ------------------------------------------------------------------------

CWoxMcHiddenShoeEnding::CWoxMcHiddenShoeEnding(int32_t code, const char* id, double p1, double p2, double p3,
                                               double p4, double p5, double p6, double p7, double p8, double p9,
                                               int32_t drillCount, int32_t anchorSide, double drillDistance2)
{
    par[0] = code;
    if (id != nullptr)
        text = GS::UniString::FromCP1252(id);
    // The nine values keep their order, p1 in par[1] up to p9 in par[9]; this constructor looks
    // nothing up in the settings.
    const double values[9] = {p1, p2, p3, p4, p5, p6, p7, p8, p9};
    for (int i = 0; i < 9; ++i)
        par[i + 1] = values[i];
    par[10] = drillCount;
    par[11] = anchorSide;
    par[12] = drillDistance2;
}

CWoxMcHiddenShoeEnding::CWoxMcHiddenShoeEnding(int32_t code, const char* id, double customY1, int32_t anchorSide)
{
    par[0] = code;
    const XmlNode shoes = WoxSettings().BlocksXml().GetElemSettings("balkhiddenjoints", true, nullptr);
    // The first shoe is the default; the first one with the id exactly replaces it.
    const std::string wanted = id != nullptr ? id : "";
    // An id that matches no shoe leaves the first one chosen, because the search then runs through
    // to the end without replacing it.
    XmlNode chosen;
    XmlChildIter it(shoes);
    for (XmlNode child; it.Get(child); it.Next()) {
        if (chosen.IsEmpty())
            chosen = child;
        if (XmlFindAttr(child, "id") == wanted) {
            chosen = child;
            break;
        }
    }
    // The text keeps the id that was asked for, even when the values below come from the default
    // shoe.
    text = GS::UniString::FromCP1252(wanted);
    static const struct {
        const char* name;
        int index;
    } kValues[] = {{"cutwidth", 1}, {"cutheight", 2}, {"cutdepth", 3},  {"grodepth", 4},  {"growidth", 5},
                   {"drilly1", 6},  {"drilldist", 7}, {"drillsize", 8}, {"drillspace", 9}};
    for (const auto& v : kValues)
        par[v.index] = XmlGetAttrNum(chosen, v.name);
    // The count is truncated to a whole number before it is stored, so 2.7 becomes 2.
    par[10] = McValueToInt(XmlGetAttrNum(chosen, "drillcount"));
    par[12] = XmlFindAttrNum(chosen, "drilldist2", 0.0);
    // A custom value of 0 means none. Otherwise it replaces drilly1, and the cut height is worked
    // out again from the shoe's expression: with one such as drilly1 + 20, a value of 50 gives 70.
    // This must follow the loop above, which would overwrite par[2] and par[6].
    if (customY1 != 0.0) {
        par[6] = customY1;
        vx::CEval eval;
        eval.variables["drilly1"] = customY1;
        par[2] = eval.EvaluateX(XmlGetAttr(chosen, "cutheight_customy1").c_str());
    }
    par[11] = anchorSide != 0 ? anchorSide : 1;
}

int32_t CWoxMcHiddenShoeEnding::Compare(const CWoxMcBase& other) const { return SameCodeCovers(*this, other); }

void CWoxMcHiddenShoeEnding::MirrorLength(const CWoxPlankBody&) { mc::SwapEndingCode(*this); }

int32_t CWoxMcHiddenShoeEnding::GetEndFacePlane(const CWoxPlankBody& body, PlaneEq& plane) const
{
    const bool begin = mc::IsBeginEnding(*this);
    // The plane is copied, so moving it by the depth leaves the body's own face as it was.
    plane = EndFace(body, begin);
    plane.d += par[4];  // the groove's depth into the piece
    return begin ? -1 : 1;
}

// ---- 112 / 212 ------------------------------------------------------------------------

namespace {

// Tenon kinds give their tip as the end plane, mortises their face.
bool IsTenonKind(const CWoxMcBase& m)
{
    // Any value other than 1 or 2 counts as a mortise, including a kind that cannot be read as an
    // integer.
    const int32_t kind = McValueToInt(m.par[7]);
    return kind == 1 || kind == 2;
}

// The piece's axes turned so that the anchor side is the bottom.
CWoxBottomLine3D TurnedToAnchor(const CWoxPlankBody& body, int32_t anchorSide)
{
    CWoxBottomLine3D turned;
    CWoxBottomLine3D::CopyTurned(turned, anchorSide, body.bottomLine);
    return turned;
}

}  // namespace

int32_t CWoxMcEndingTenonMort::Compare(const CWoxMcBase& other) const
{
    if (GetCode() != other.GetCode())
        return 0;
    // The section offsets are measured in axes turned to the anchor side, so boxes from different
    // sides cannot be compared. Such a pair is answered before the boxes are built, as covered.
    if (McValueToInt(par[6]) != McValueToInt(other.par[6]))
        return 2;
    const Box2DData mine = TenonSectionBox(par[4], par[5], par[10], par[11], par[8]);
    const Box2DData theirs = TenonSectionBox(other.par[4], other.par[5], other.par[10], other.par[11], other.par[8]);
    return CompareTenonSections(mine, par[9], theirs, other.par[9]);
}

void CWoxMcEndingTenonMort::Move(double, double dy)
{
    // A shift along the piece's height lands on a different parameter depending on the anchor
    // side, because the offsets belong to the turned axes. With par[4] at 5 and dy 10, side 2
    // gives -5 and side 4 gives 15.
    switch (mc::TenonAnchorSide(par[6])) {
    case 2:
        par[4] -= dy;
        break;
    case 3:
        par[5] += dy;
        break;
    case 4:
        par[4] += dy;
        break;
    default:  // anchored on the top: the height runs the other way
        break;
    }
}

void CWoxMcEndingTenonMort::ExtendEnd(double x) { par[3] += x; }

void CWoxMcEndingTenonMort::MirrorLength(const CWoxPlankBody& body)
{
    mc::SwapEndingCode(*this);
    MirrorAcross(body);
    // MirrorAcross has just negated the section's turn, and this restores it: 15 becomes -15, then
    // 15 again. A half turn is a rotation and keeps the sense of turning, while a mirror image
    // reverses it.
    par[8] = -par[8];
}

void CWoxMcEndingTenonMort::MirrorAcross(const CWoxPlankBody&)
{
    par[1] = 180.0 - par[1];
    par[4] = -par[4];
    par[8] = -par[8];
    // The offsets are relative to the anchor side, so a right anchor must become a left one
    // together with the sign changes above.
    par[6] = mc::SwapSide24(par[6]);
}

bool CWoxMcEndingTenonMort::IsSymmetricAcross() const
{
    return std::fabs(par[1] - 90.0) < 0.1 && std::fabs(par[8]) < 0.1;
}

int32_t CWoxMcEndingTenonMort::GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool tenonFlag) const
{
    const CWoxBottomLine3D turned = TurnedToAnchor(body, mc::TenonAnchorSide(par[6]));
    const int32_t end =
        turned.GetEndPlane(mc::IsBeginEnding(*this), plane, mc::Rad(par[1]), mc::Rad(par[2]), par[3], par[4], par[5]);
    // A mortise returns its face with -1 or 1, and the flag makes no difference to it.
    if (!IsTenonKind(*this))
        return end;
    // A tenon's plane is its shoulder; without the flag the tip, the tenon's length out.
    if (!tenonFlag)
        plane.d -= par[9];
    // The normal points out of the piece, so lowering d moves the plane outwards: a shoulder with
    // d = -3 and a tenon length of 0.06 gives a tip at -3.06.
    return 2 * end;
}

// Finds r, the point where the tenon's axis meets the given plane, and the two section directions
// lying in that plane. The axis runs along the piece through the offsets par[4] and par[5]. On
// false, a1 and a2 have not been set, so the caller must not use them.
bool CWoxMcEndingTenonMort::CalcTenonAxes(const CWoxPlankBody& body, const PlaneEq& endPlane, Vector3D& r,
                                          Vector3D& a1, Vector3D& a2) const
{
    const CWoxBottomLine3D turned = TurnedToAnchor(body, mc::TenonAnchorSide(par[6]));
    const Vector3D start = turned.p0 + turned.yDir * par[4] + turned.zDir * par[5];
    bool ok = false;
    IntersectSectorPlane(r, SectorOf(start, start + turned.xDir), endPlane, ok);
    if (!ok)
        return false;
    // The last argument tells the ends apart: false for the begin code 112, true for 212.
    turned.GetCutPlaneAxes(endPlane, a1, a2, GetCode() != 112);
    const Vector3D normal = PlaneNormal(endPlane);
    // Both directions turn about the plane's normal by the same angle, so they stay in the plane
    // and keep their angle to each other.
    a1 = TurnedAbout(a1, normal, -mc::Rad(par[8]));
    a2 = TurnedAbout(a2, normal, -mc::Rad(par[8]));
    return true;
}

void CWoxMcEndingTenonMort::GetMortiseOutline(const CWoxPlankBody& body, const PlanePolygon& targetPlane,
                                              PolyShape& out) const
{
    // Clearing first means that a failure below leaves an empty outline rather than the caller's
    // earlier one.
    out.Clear();
    PlaneEq plane{};
    Vector3D r, a1, a2;
    if (GetEndPlane(body, plane, false) == 0 || !CalcTenonAxes(body, plane, r, a1, a2))
        return;
    // The point r is the middle of the section's first edge, not its centre. With par[10] = 0.04
    // and par[11] = 0.1 the corners, measured along a1 and a2 from r, are (-0.02, 0), (0.02, 0),
    // (0.02, 0.1) and (-0.02, 0.1).
    Vector3D corner = r - a1 * (par[10] / 2.0);
    const Vector3D steps[3] = {a1 * par[10], a2 * par[11], a1 * -par[10]};
    for (int i = 0; i < 4; ++i) {
        double u = 0.0, v = 0.0;
        targetPlane.ToLocal(corner, u, v);
        out.AddVertex(u, v);
        // Four corners need three steps; the edge back to the first corner comes from closing the
        // contour.
        if (i < 3)
            corner = corner + steps[i];
    }
    out.CloseContour();
    out.Finish();
}

// ---- 113 / 213 ------------------------------------------------------------------------

namespace {

// The anchor side 1..4; any other value (0 among them) counts as 1. The value is the
// kind of turn of the piece's axes, where 5 would stand the piece on end.
int32_t JointAnchorSide(const CWoxMcBase& m)
{
    // Only the value used for geometry is replaced; par[1] itself keeps what was stored.
    const int32_t side = McValueToInt(m.par[1]);
    return side >= 1 && side <= 4 ? side : 1;
}

}  // namespace

int32_t CWoxMcJointEnd::Compare(const CWoxMcBase& other) const { return SameCodeCovers(*this, other); }

void CWoxMcJointEnd::MirrorLength(const CWoxPlankBody& body)
{
    mc::SwapEndingCode(*this);
    MirrorAcross(body);
}

void CWoxMcJointEnd::MirrorAcross(const CWoxPlankBody&) { par[1] = mc::SwapSide24(par[1]); }

bool CWoxMcJointEnd::IsSymmetricAcross() const
{
    const int32_t side = JointAnchorSide(*this);
    // Mirroring exchanges sides 2 and 4 and leaves 1 and 3 in place, so only a joint anchored on
    // top or bottom looks the same afterwards.
    return side == 1 || side == 3;
}

int32_t CWoxMcJointEnd::GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool) const
{
    const CWoxBottomLine3D turned = TurnedToAnchor(body, JointAnchorSide(*this));
    // Both angles are right angles, so the end is cut square, and par[2] alone shifts it along the
    // length.
    return turned.GetEndPlane(mc::IsBeginEnding(*this), plane, mc::kPi / 2.0, mc::kPi / 2.0, par[2], 0.0, 0.0);
}

// ---- 114 / 214 (the geometry is in VCutEnd.cpp) --------------------------------------

int32_t CWoxMcVCutEnd::Compare(const CWoxMcBase& other) const { return SameCodeCovers(*this, other); }

bool CWoxMcVCutEnd::ClipToPlank(const CWoxPlankBody& body, McClipData&)
{
    // The derived parameters depend on the plank, so they are refreshed whenever the ending is
    // fitted to one. The ending itself is never reported as clipped away.
    UpdateDerived(body);
    return true;
}

void CWoxMcVCutEnd::ExtendEnd(double x) { par[2] += x; }

void CWoxMcVCutEnd::MirrorLength(const CWoxPlankBody& body)
{
    // Worked on a copy, so that a failing recomputation leaves the ending as it was.
    CWoxMcVCutEnd m(*this);
    mc::SwapEndingCode(m);
    m.par[1] = mc::SwapSide24(m.par[1]);
    const int32_t side = McValueToInt(m.par[1]);
    // With a side outside 0 to 4 nothing is recomputed, but the swapped code is still taken over.
    if (side >= 0 && side <= 4)
        m.UpdateDerived(body);
    *this = m;
}

void CWoxMcVCutEnd::MirrorAcross(const CWoxPlankBody& body)
{
    CWoxMcVCutEnd m(*this);
    m.par[1] = mc::SwapSide24(m.par[1]);
    const int32_t side = McValueToInt(m.par[1]);
    // For any other side the values in par[3] to par[7] stay as stored.
    if (side >= 0 && side <= 4) {
        m.par[3] = -m.par[3];
        // The pairs par[4], par[5] and par[6], par[7] trade places as wholes: 1, 2, 3, 4 becomes
        // 3, 4, 1, 2. The recomputation comes last so that it starts from the mirrored values.
        std::swap(m.par[4], m.par[6]);
        std::swap(m.par[5], m.par[7]);
        m.UpdateDerived(body);
    }
    *this = m;
}
