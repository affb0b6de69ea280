#include "machining/McGroove.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"
#include "machining/McHelpers.h"
#include "pieces/body/PlankBody.h"

using namespace mc;

// ---- the parameter block ----------------------------------------------------------------

int32_t CWoxMcGroove::SParams::GetSideZeroBasedX() const
{
    const int32_t side = McValueToInt(face());
    if (side < 1 || side > 6)
        throw std::out_of_range("CWoxMcGroove::SParams::GetSideZeroBasedX");
    return side - 1;
}

void CWoxMcGroove::SParams::NormalizeAngles()
{
    for (double* a : {&crossAngle(), &tilt()}) {
        if (*a < -269.9)
            *a += 360.0;
        else if (*a >= 270.0 && *a <= 360.1)
            *a -= 360.0;
    }
}

bool CWoxMcGroove::SParams::GetOutline(PolyShape& out) const
{
    out.Clear();
    double ux = 0.0, uy = 0.0;
    const bool hasLine = Normalize2D(x2() - x1(), y2() - y1(), ux, uy) > 0.0;
    const double nx = -uy * width(), ny = ux * width();
    out.AddVertex(x1(), y1());
    out.AddVertex(x2(), y2());
    out.AddVertex(x2() + nx, y2() + ny);
    out.AddVertex(x1() + nx, y1() + ny);
    out.CloseContour();
    // Finishing would regularise a line without length away; its outline keeps the points.
    return hasLine && out.Finish();
}

void CWoxMcGroove::SParams::GetOffsetLine(double distance, Line2D& out) const
{
    double ux = 0.0, uy = 0.0;
    Normalize2D(x2() - x1(), y2() - y1(), ux, uy);
    // A wall leaning by the cross angle reaches further across the face; a wall standing
    // square to the face reaches no further than the distance itself.
    const double c = std::cos(Rad(crossAngle()));
    const double k = c > 0.001 ? 1.0 / c : 1.0;
    const double dx = -uy * distance * k, dy = ux * distance * k;
    out.SetXY(x1() + dx, y1() + dy, x2() + dx, y2() + dy);
}

double CWoxMcGroove::SParams::CalcAxes(Vector3D& along, Vector3D& across, Vector3D& third) const
{
    const double dx = x2() - x1(), dy = y2() - y1();
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-4)
        return 0.0;
    const Vector3D along0(dx / len, dy / len, 0.0), across0(-dy / len, dx / len, 0.0);
    TranMat3D turn;
    turn.SetAxisRotation(along0.x, along0.y, along0.z, Rad(crossAngle()), 0.0, 0.0, 0.0);
    across = turn.ApplyToDirection(across0);
    turn.SetAxisRotation(across.x, across.y, across.z, Rad(tilt()), 0.0, 0.0, 0.0);
    along = turn.ApplyToDirection(along0);
    across.Cross(along, third, true);
    return len * std::cos(Rad(tilt()));
}

double CWoxMcGroove::SParams::CalcAxesOnPlank(const CWoxPlankBody& body, Vector3D& along, Vector3D& across,
                                              Vector3D& third, double* record) const
{
    const double len = CalcAxes(along, across, third);
    if (len == 0.0)
        return 0.0;
    const int32_t side = McValueToInt(face());
    if (side >= 1 && side <= 6) {
        const PlanePolygon& f = body.faces[side - 1];
        f.DirToWorld(along);
        f.DirToWorld(across);
        f.DirToWorld(third);
    }
    if (record != nullptr) {
        const Vector3D* axes[3] = {&along, &across, &third};
        for (int i = 0; i < 3; ++i) {
            record[3 * i] = axes[i]->x;
            record[3 * i + 1] = axes[i]->y;
            record[3 * i + 2] = axes[i]->z;
        }
    }
    body.VectorToLocal(along);
    body.VectorToLocal(across);
    body.VectorToLocal(third);
    return len;
}

namespace {

// The face is the plane z = 0 of the face's own axes.
const PlaneEq kFacePlane{0.0, 0.0, 1.0, 0.0};

// Where the line from the point along the direction meets the face.
bool HitFace(const Vector3D& point, const Vector3D& dir, Vector3D& hit)
{
    return point.IntersectRayPlane(dir, kFacePlane, hit);
}

}  // namespace

void CWoxMcGroove::SParams::SwapRefSide()
{
    Vector3D along, across, third;
    const double len = CalcAxes(along, across, third);
    if (len == 0.0)
        return;
    // The bottom corners of the other edge at the start and at the end, carried up the
    // groove's walls to the face.
    const Vector3D p = Vector3D(x1(), y1(), 0.0) + third * depth() + across * width();
    const Vector3D r = p + along * len;
    Vector3D q1, q2;
    if (!HitFace(p, third, q1) || !HitFace(r, third, q2))
        return;
    // The other edge, run backwards so that the groove stays on the line's left.
    x1() = q2.x;
    y1() = q2.y;
    x2() = q1.x;
    y2() = q1.y;
    depth() = (q2 - r).Dot(-third);
    crossAngle() = -crossAngle();
    tilt() = -tilt();
}

bool CWoxMcGroove::SParams::Rotate()
{
    Vector3D along, across, third;
    const double len = CalcAxes(along, across, third);
    if (len == 0.0)
        return false;
    // The bottom of the reference edge at the end, and the same point across the width,
    // carried up to the face: the new reference line runs across the old groove's end.
    const Vector3D p = Vector3D(x1(), y1(), 0.0) + third * depth() + along * len;
    const Vector3D pw = p + across * width();
    Vector3D q1, q2;
    if (!HitFace(p, third, q1) || !HitFace(pw, third, q2))
        return false;
    const double cross = std::acos(std::clamp(along.z, -1.0, 1.0)) - kPi / 2.0;
    Vector3D dir(q2.x - x2(), q2.y - y2(), 0.0);
    dir.Normalize();
    const Vector3D up = TurnedAbout({0.0, 0.0, 1.0}, dir, cross);
    const double tiltNew = std::acos(std::clamp(across.Dot(up), -1.0, 1.0)) - kPi / 2.0;

    x1() = x2();
    y1() = y2();
    x2() = q2.x;
    y2() = q2.y;
    depth() = (q1 - p).Dot(-third);
    width() = len;
    crossAngle() = Deg(cross);
    tilt() = Deg(tiltNew);
    return true;
}

void CWoxMcGroove::SParams::Reverse()
{
    throw std::runtime_error("CWoxMcGroove::SParams::Reverse: the groove's geometry is not available yet");
}

bool CWoxMcGroove::SParams::CalcGroBody(const CWoxPlankBody&, CWoxPlankBody&, double, double, double) const
{
    throw std::runtime_error("CWoxMcGroove::SParams::CalcGroBody: the groove's geometry is not available yet");
}

// ---- the machining ------------------------------------------------------------------------

bool CWoxMcGroove::CalcGroAxes(const CWoxPlankBody& body, CWoxBottomLine3D& line, CWoxPlankBody& box) const
{
    Params().GetSideZeroBasedX();
    if (!Params().CalcGroBody(body, box, 0.0, 0.0, 0.0))
        return false;
    line = box.bottomLine;
    return true;
}

CWoxMcGroove::CWoxMcGroove(double x1, double y1, double x2, double y2, double depth, double width,
                           double crossAngle, double tilt, int32_t face)
{
    par[0] = 301;
    const double values[6] = {x1, y1, x2, y2, depth, width};
    for (int i = 0; i < 6; ++i)
        par[i + 1] = values[i];
    par[7] = Deg(crossAngle);
    par[9] = Deg(tilt);
    par[8] = face;
    Params().NormalizeAngles();
}

bool CWoxMcGroove::ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize])
{
    return ApplyEditKeepingBits(*this, edited, mask, 11);
}

int32_t CWoxMcGroove::GetSide() const { return McValueToInt(par[8]); }
double CWoxMcGroove::GetPos() const { return PosOnSide(GetSide(), std::min(par[1], par[3])); }

int32_t CWoxMcGroove::Compare(const CWoxMcBase&) const
{
    throw std::runtime_error("CWoxMcGroove::Compare: the groove's geometry is not available yet");
}

bool CWoxMcGroove::ClipToPlank(const CWoxPlankBody&, McClipData&)
{
    throw std::runtime_error("CWoxMcGroove::ClipToPlank: the groove's geometry is not available yet");
}

bool CWoxMcGroove::Merge(const CWoxMcBase& other)
{
    if (other.GetCode() != GetCode() || McValueToInt(other.par[8]) != GetSide())
        return false;
    if (!Within(par[5], other.par[5], 1e-5) || !Within(par[6], other.par[6], 1e-5) ||
        !Within(par[7], other.par[7], 1.0) || std::fabs(par[9]) > 1.0 || std::fabs(other.par[9]) > 1.0)
        return false;
    Line2D mine, theirs;
    mine.SetXY(par[1], par[2], par[3], par[4]);
    theirs.SetXY(other.par[1], other.par[2], other.par[3], other.par[4]);
    if (!mine.CollinearOverlap(theirs, 1e-5, nullptr, false))
        return false;
    par[1] = mine.P1.x;
    par[2] = mine.P1.y;
    par[3] = mine.P2.x;
    par[4] = mine.P2.y;
    return true;
}

void CWoxMcGroove::Move(double dx, double dy) { MoveOnFace(*this, dx, dy, true); }

void CWoxMcGroove::MirrorLength(const CWoxPlankBody&)
{
    throw std::runtime_error("CWoxMcGroove::MirrorLength: the groove's geometry is not available yet");
}

void CWoxMcGroove::MirrorAcross(const CWoxPlankBody&)
{
    throw std::runtime_error("CWoxMcGroove::MirrorAcross: the groove's geometry is not available yet");
}

bool CWoxMcGroove::IsSymmetricAcross() const { return std::fabs(par[9]) < 0.1; }

int32_t CWoxMcGroove::GetEndFacePlane(const CWoxPlankBody&, PlaneEq&) const
{
    // Only a groove in an end face has an end face plane: its bottom.
    const int32_t side = GetSide();
    if (side != 5 && side != 6)
        return 0;
    throw std::runtime_error("CWoxMcGroove::GetEndFacePlane: the groove's geometry is not available yet");
}

int32_t CWoxMcGroove::Realize(const CWoxPlankBody&, const CWoxPlankBody&)
{
    throw std::runtime_error("CWoxMcGroove::Realize: the groove's geometry is not available yet");
}

void CWoxMcGroove::GetGroInfo(IWoxPlankHandler*, GrooveInfo&) const
{
    const int32_t side = GetSide();
    if (side < 1 || side > 6)
        throw std::out_of_range("CWoxMcGroove::GetGroInfo");
    throw std::runtime_error("CWoxMcGroove::GetGroInfo: the groove's geometry is not available yet");
}
