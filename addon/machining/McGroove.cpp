#include "machining/McGroove.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"
#include "machining/GrooveJoint.h"
#include "machining/McGeometry.h"
#include "machining/McHelpers.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"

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
    const double c = std::cos(mc::Rad(crossAngle()));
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
    turn.SetAxisRotation(along0.x, along0.y, along0.z, mc::Rad(crossAngle()), 0.0, 0.0, 0.0);
    across = turn.ApplyToDirection(across0);
    turn.SetAxisRotation(across.x, across.y, across.z, mc::Rad(tilt()), 0.0, 0.0, 0.0);
    along = turn.ApplyToDirection(along0);
    across.Cross(along, third, true);
    return len * std::cos(mc::Rad(tilt()));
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
    const double cross = std::acos(std::clamp(along.z, -1.0, 1.0)) - mc::kPi / 2.0;
    Vector3D dir(q2.x - x2(), q2.y - y2(), 0.0);
    dir.Normalize();
    const Vector3D up = TurnedAbout({0.0, 0.0, 1.0}, dir, cross);
    const double tiltNew = std::acos(std::clamp(across.Dot(up), -1.0, 1.0)) - mc::kPi / 2.0;

    x1() = x2();
    y1() = y2();
    x2() = q2.x;
    y2() = q2.y;
    depth() = (q1 - p).Dot(-third);
    width() = len;
    crossAngle() = mc::Deg(cross);
    tilt() = mc::Deg(tiltNew);
    return true;
}

void CWoxMcGroove::SParams::Reverse()
{
    const double len = std::hypot(x2() - x1(), y2() - y1());
    std::swap(x1(), x2());
    std::swap(y1(), y2());
    depth() += len * std::sin(mc::Rad(tilt()));
    tilt() = -tilt();
}

bool CWoxMcGroove::SParams::CalcGroBody(const CWoxPlankBody& body, CWoxPlankBody& out, double margin, double begExt,
                                        double endExt) const
{
    // 1. The axes in the face's own axes; the box itself is built in the world, like the
    //    piece's body.
    Vector3D along, left, down;
    const double o = CalcAxes(along, left, down);
    if (o == 0.0)
        return false;
    // 2. The box reaches from the bottom up to the face wherever the bottom lies deepest.
    const Vector3D s(x1(), y1(), 0.0);
    const Vector3D bottomStart = s + down * depth();
    const Vector3D corners[3] = {bottomStart + along * o, bottomStart + along * o + left * width(),
                                 bottomStart + left * width()};
    double height = depth();
    for (const Vector3D& c : corners) {
        Vector3D hit;
        if (!HitFace(c, -down, hit))
            return false;
        height = std::max(height, (hit - c).Dot(-down));
    }
    height += margin;
    // 3. The box as a piece lying on the groove's bottom, its top towards the face.
    const int32_t side = McValueToInt(face());
    Vector3D start = bottomStart + left * (width() / 2.0);
    if (side >= 1 && side <= 6) {
        const PlanePolygon& f = body.faces[side - 1];
        start = FacePointToWorld(f, start);
        f.DirToWorld(along);
        f.DirToWorld(left);
        f.DirToWorld(down);
    }
    CWoxBottomLine3D line;
    line.p0 = start;
    line.p1 = start + along * o;
    line.length = o;
    line.xDir = along;
    line.yDir = left;
    line.zDir = -down;
    line.width = width();
    line.height = height;
    PlankBodyOffsets offsets;
    offsets.begExt = begExt;
    offsets.endExt = endExt;
    return out.BuildFaces(line, offsets);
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
    par[7] = mc::Deg(crossAngle);
    par[9] = mc::Deg(tilt);
    par[8] = face;
    Params().NormalizeAngles();
}

bool CWoxMcGroove::ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize])
{
    return mc::ApplyEditKeepingBits(*this, edited, mask, 11);
}

int32_t CWoxMcGroove::GetSide() const { return McValueToInt(par[8]); }
double CWoxMcGroove::GetPos() const { return mc::PosOnSide(GetSide(), std::min(par[1], par[3])); }

int32_t CWoxMcGroove::Compare(const CWoxMcBase& other) const
{
    // 1. The same kind on the same face, the two lines running the same way or opposite.
    if (other.GetCode() != GetCode() || McValueToInt(other.par[8]) != GetSide())
        return 0;
    const SParams mine = Params();
    const SParams theirs(const_cast<double*>(other.par));
    double ux = 0.0, uy = 0.0, vx = 0.0, vy = 0.0;
    Normalize2D(mine.x2() - mine.x1(), mine.y2() - mine.y1(), ux, uy);
    Normalize2D(theirs.x2() - theirs.x1(), theirs.y2() - theirs.y1(), vx, vy);
    if (CompareDir2D(ux, uy, vx, vy, 0.01) == 0)
        return 0;
    const bool deeper = mine.depth() + 0.001 > theirs.depth();
    // 2. and 3. The mouths on the face: when the other's lies within this one's, the
    //    deeper groove covers the other.
    PolyShape a, b;
    mine.GetOutline(a);
    theirs.GetOutline(b);
    PolyShapePtrList d1, d2;
    uint16_t status = 0;
    int relation = 0;
    if (!PolyDifference(a, b, d1, status, &relation, true))
        return 0;
    if (relation == 1)
        return deeper ? 2 : 1;
    // 4. Otherwise by what each leaves of the other.
    double a1 = 0.0, a2 = 0.0, second = 0.0;
    d1.GetAreas(a1, second);
    if (PolyDifference(b, a, d2, status, nullptr, true))
        d2.GetAreas(a2, second);
    const double t = 0.001 * 0.001;
    if (a1 < t)
        return a2 > t || !deeper ? 1 : 2;
    return a2 < t ? 1 : 0;
}

namespace {

// The groove's four long edges in the world: the reference line on the face, the bottom
// under it, the bottom at the far wall and the far wall's mouth.
struct GrooveEdges {
    Vector3D start[4];
    Vector3D end[4];
};

bool BuildEdges(const CWoxMcGroove::SParams& p, const PlanePolygon& face, GrooveEdges& out)
{
    Vector3D along, left, down;
    const double o = p.CalcAxes(along, left, down);
    if (o == 0.0)
        return false;
    const Vector3D s(p.x1(), p.y1(), 0.0), e(p.x2(), p.y2(), 0.0);
    const Vector3D bottom = s + down * p.depth();
    // The far mouth edge: across the face by the width measured across the leaning wall.
    Vector3D acrossFace(left.x, left.y, 0.0);
    acrossFace.Normalize();
    const double cross = p.crossAngle();
    const double reach = std::fabs(cross - 90.0) > 1.0 ? p.width() / std::cos(mc::Rad(cross)) : p.width();
    const Vector3D local[4][2] = {{s, e},
                                  {bottom, bottom + along * o},
                                  {bottom + left * p.width(), bottom + left * p.width() + along * o},
                                  {s + acrossFace * reach, e + acrossFace * reach}};
    for (int i = 0; i < 4; ++i) {
        out.start[i] = FacePointToWorld(face, local[i][0]);
        out.end[i] = FacePointToWorld(face, local[i][1]);
    }
    return true;
}

constexpr double kSinOneDegree = 0.01745240643728351;

// How far along the reference line the groove reaches beyond the piece's faces at its start
// (atEnd false) or its end; negative for none.
double Overhang(const CWoxPlankBody& body, int ownFace, const GrooveEdges& edges, bool atEnd)
{
    Vector3D u = edges.end[0] - edges.start[0];
    u.Normalize();
    const Vector3D ownNormal = PlaneNormal(body.faces[ownFace].plane);
    double overhang = -1.0;
    for (int f = 0; f < 6; ++f) {
        const PlaneEq& plane = body.faces[f].plane;
        const Vector3D n = PlaneNormal(plane);
        if ((n - ownNormal).IsNearZero())
            continue;
        double value = -1.0;
        for (int i = 0; i < 4; ++i) {
            Vector3D e = edges.end[i] - edges.start[i];
            e.Normalize();
            const double en = e.Dot(n);
            // Only an edge leaving the piece through this face at this end counts.
            if (atEnd ? en < kSinOneDegree : en > -kSinOneDegree)
                continue;
            const Vector3D& point = atEnd ? edges.end[i] : edges.start[i];
            if (PlaneDist(plane, point) <= 1e-5) {
                // An edge ending inside the piece ends the face's search.
                if (value >= 0.0)
                    value = 0.0;
                break;
            }
            Vector3D hit;
            const double eu = std::fabs(e.Dot(u));
            if (point.IntersectRayPlane(e, plane, hit) && eu >= kSinOneDegree) {
                const double candidate = (hit - point).Length() / eu;
                value = value < 0.0 ? candidate : std::min(value, candidate);
            }
        }
        if (value >= 0.0)
            overhang = overhang < 0.0 ? value : std::min(overhang, value);
    }
    return overhang;
}

}  // namespace

bool CWoxMcGroove::ClipToPlank(const CWoxPlankBody& body, McClipData&)
{
    SParams p = Params();
    // 1.
    p.NormalizeAngles();
    // 2. A line running backwards is described from the groove's other edge, so that it runs
    //    forwards; a drip groove keeps its direction.
    if (McValueToInt(p.type()) != 2) {
        const bool backwards = p.x2() < p.x1() - 0.0005 ||
                               (std::fabs(p.x2() - p.x1()) < 0.0005 && p.y2() < p.y1() - 0.0005);
        if (backwards)
            p.SwapRefSide();
    }
    double saved[16];
    std::copy(par, par + 16, saved);
    // 3.
    const int32_t side = GetSide();
    if (side < 1 || side > 6)
        return false;
    // 4. and 5. How far each end reaches beyond the piece, along the reference line.
    GrooveEdges edges;
    double t0 = -1.0, t1 = -1.0;
    if (BuildEdges(p, body.faces[side - 1], edges)) {
        t0 = Overhang(body, side - 1, edges, false);
        t1 = Overhang(body, side - 1, edges, true);
    }
    // 6. Trimmed to the piece; the bottom follows the tilt where the start moves.
    double ux = 0.0, uy = 0.0;
    double len = Normalize2D(p.x2() - p.x1(), p.y2() - p.y1(), ux, uy);
    if (t0 > 1e-5) {
        const double step = std::min(t0, len);
        p.x1() += ux * step;
        p.y1() += uy * step;
        p.depth() += std::sin(mc::Rad(p.tilt())) * step;
        len -= step;
    }
    if (t1 > 1e-5) {
        const double step = std::min(t1, len);
        p.x2() -= ux * step;
        p.y2() -= uy * step;
        len -= step;
    }
    // 7.
    if (len < 0.001)
        return false;
    // 8. On a long face the footprint must meet the face, grown by what a leaning wall
    //    reaches beyond it.
    if (side <= 4) {
        const double crossRad = mc::Rad(p.crossAngle());
        const double r = std::fabs(crossRad) <= 1e-5 ? 0.0 : std::fabs(std::sin(crossRad)) * p.depth();
        const double faceW = side == 1 || side == 3 ? body.bottomLine.width : body.bottomLine.height;
        PolyShape rect, footprint;
        const double L = body.bottomLine.length;
        for (const Point2D& c : {Point2D{-r, -r}, Point2D{L + r, -r}, Point2D{L + r, faceW + r}, Point2D{-r, faceW + r}})
            rect.AddVertex(c.x, c.y);
        rect.CloseContour();
        rect.Finish();
        const double reach = p.width() * std::cos(crossRad);
        const double nx = -uy * reach, ny = ux * reach;
        footprint.AddVertex(p.x1(), p.y1());
        footprint.AddVertex(p.x2(), p.y2());
        footprint.AddVertex(p.x2() + nx, p.y2() + ny);
        footprint.AddVertex(p.x1() + nx, p.y1() + ny);
        footprint.CloseContour();
        footprint.Finish();
        PolyShapePtrList common;
        uint16_t status = 0;
        if (!PolyIntersect(rect, footprint, common, status, nullptr, true) || common.Size() != 1)
            return false;
    }
    // 9. A round groove keeps its stored line.
    if (McValueToInt(p.type()) == 1)
        std::copy(saved, saved + 16, par);
    return true;
}

bool CWoxMcGroove::Merge(const CWoxMcBase& other)
{
    if (other.GetCode() != GetCode() || McValueToInt(other.par[8]) != GetSide())
        return false;
    if (!mc::Within(par[5], other.par[5], 1e-5) || !mc::Within(par[6], other.par[6], 1e-5) ||
        !mc::Within(par[7], other.par[7], 1.0) || std::fabs(par[9]) > 1.0 || std::fabs(other.par[9]) > 1.0)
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

void CWoxMcGroove::Move(double dx, double dy) { mc::MoveOnFace(*this, dx, dy, true); }

void CWoxMcGroove::MirrorLength(const CWoxPlankBody& body)
{
    SParams p = Params();
    const double L = body.bottomLine.length, w = body.bottomLine.width;
    // On the face the groove moves to, x runs the other way: the line there is a mirror
    // image, so it is described from its other end to keep the groove on its left.
    auto turnOver = [&p](double side, double extent) {
        p.face() = side;
        p.x1() = extent - p.x1();
        p.x2() = extent - p.x2();
        p.Reverse();
    };
    switch (GetSide()) {
        case 1:
        case 3:
            p.x1() = L - p.x1();
            p.x2() = L - p.x2();
            p.y1() = w - p.y1();
            p.y2() = w - p.y2();
            break;
        case 2:
        case 4:
            turnOver(mc::SwapSide24(p.face()), L);
            break;
        case 5:
        case 6:
            turnOver(mc::SwapSide56(p.face()), w);
            break;
        default:
            break;
    }
}

void CWoxMcGroove::MirrorAcross(const CWoxPlankBody& body)
{
    SParams p = Params();
    const double w = body.bottomLine.width;
    switch (GetSide()) {
        case 1:
        case 3: {
            // The mirrored groove is described from its other end, where a tilted bottom
            // lies deeper or shallower by what the length axis drops over the groove.
            if (std::fabs(std::fabs(p.tilt()) - 90.0) > 0.5 && std::fabs(std::fabs(p.crossAngle()) - 90.0) > 0.5) {
                Vector3D along, left, down;
                const double o = p.CalcAxes(along, left, down);
                p.depth() -= along.z * o / (std::cos(mc::Rad(p.tilt())) * std::cos(mc::Rad(p.crossAngle())));
            }
            p.y1() = w - p.y1();
            p.y2() = w - p.y2();
            std::swap(p.x1(), p.x2());
            std::swap(p.y1(), p.y2());
            p.tilt() = -p.tilt();
            break;
        }
        case 2:
        case 4:
            p.face() = mc::SwapSide24(p.face());
            break;
        case 5:
        case 6:
            p.x1() = w - p.x1();
            p.x2() = w - p.x2();
            std::swap(p.x1(), p.x2());
            std::swap(p.y1(), p.y2());
            break;
        default:
            break;
    }
}

bool CWoxMcGroove::IsSymmetricAcross() const { return std::fabs(par[9]) < 0.1; }

int32_t CWoxMcGroove::GetEndFacePlane(const CWoxPlankBody& body, PlaneEq& plane) const
{
    // Only a groove in an end face has an end face plane: its bottom, the innermost plane.
    const int32_t side = GetSide();
    if (side != 5 && side != 6)
        return 0;
    CWoxPlankBody box;
    if (!Params().CalcGroBody(body, box, 0.0, 0.0, 0.0))
        return 0;
    plane = box.faces[2].plane;
    return side == 5 ? -1 : 1;
}

int32_t CWoxMcGroove::Realize(const CWoxPlankBody& source, const CWoxPlankBody& target)
{
    // A body made without a piece has nothing to cut.
    if (target.handler == nullptr)
        return -1;
    CWoxPlankBody box;
    if (!Params().CalcGroBody(source, box, 0.001, 0.0, 0.0))
        return -1;
    // The groove's box cuts its notch into the target as an operator piece would.
    CWoxGroRun run;
    run.settings.kind = 2;
    run.settings.extendmaxlen = 50.0;
    CWoxPlankList planks;
    const bool made = GrooveOne(box, nullptr, 5, run, PlankBodyOffsets(), planks, target.handler, 0);
    for (const CWoxPlankList::Entry& entry : planks.Entries())
        entry.piece->Flags() |= target.handler->Flags();
    return made ? 1 : -1;
}
