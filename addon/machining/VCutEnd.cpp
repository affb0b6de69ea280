#include "machining/VCutEnd.h"

#include <algorithm>
#include <cmath>

#include "machining/McEndings.h"
#include "machining/McGeometry.h"
#include "machining/McHelpers.h"

using namespace mc;

int32_t VCutRidgeSide(const CWoxMcBase& ending)
{
    const int32_t side = McValueToInt(ending.par[1]);
    if (side == 0)
        return 1;
    return side >= 1 && side <= 4 ? side : 0;
}

bool CalcVCutEndGeometry(const CWoxMcBase& ending, const CWoxPlankBody& body, VCutEndGeometry& out)
{
    const int32_t side = VCutRidgeSide(ending);
    if (side == 0)
        return false;
    // An ending of the end is seen from that end: reversing the piece swaps its sides 2 and
    // 4, while par1 names the face of the piece itself.
    CWoxBottomLine3D base = body.bottomLine;
    int32_t kind = side;
    if (!IsBeginEnding(ending)) {
        base.Reverse();
        kind = McValueToInt(SwapSide24(side));
    }
    CWoxBottomLine3D::CopyTurned(out.turned, kind, base);
    out.body.BuildFaces(out.turned, PlankBodyOffsets());
    const CWoxBottomLine3D& t = out.turned;
    out.ridgePoint = t.p0 + t.xDir * ending.par[2] + t.yDir * ending.par[3];
    PlaneFromAngles(Rad(ending.par[6]), Rad(ending.par[7]), out.ridgePoint, -t.xDir, t.zDir, -t.yDir, out.first);
    PlaneFromAngles(Rad(ending.par[4]), Rad(180.0 - ending.par[5]), out.ridgePoint, -t.xDir, t.zDir, -t.yDir,
                    out.second);
    return true;
}

namespace {

// How deep the V reaches into the piece from its end, along its length: without the tenon
// flag where it first cuts a long edge, with it where the ridge leaves the section.
double VCutDepth(const VCutEndGeometry& g, bool tenonFlag)
{
    const CWoxBottomLine3D& t = g.turned;
    if (!tenonFlag) {
        double d = 1e100;
        bool met = false;
        for (int corner = 0; corner < 4; ++corner) {
            Vector3D c;
            t.CornerPoint(t.p0, corner, c);
            // Corners 2 and 3 lie on the +Y side, which the first plane bounds.
            const PlaneEq& plane = corner >= 2 ? g.first : g.second;
            double along = 0.0;
            if (DistAlongToPlane(SectorOf(c, c + t.xDir), plane, along)) {
                d = std::min(d, along);
                met = true;
            }
        }
        return met && d >= 0.0 && d <= 1e90 ? d : 0.0;
    }
    Sector3D ridge;
    Vector3D dir;
    if (!Intersect(g.first, g.second, ridge, &dir))
        return 0.0;
    double d = -1.0;
    for (int f = 0; f < 4; ++f) {
        const PlanePolygon& face = g.body.faces[f];
        Vector3D hit;
        bool ok = false;
        IntersectSectorPlane(hit, ridge, face.plane, ok);
        if (!ok)
            continue;
        double u = 0.0, v = 0.0;
        face.ToLocal(hit, u, v);
        const Box2DData& box = face.Box();
        if (u < box.xMin - 1e-5 || u > box.xMax + 1e-5 || v < box.yMin - 1e-5 || v > box.yMax + 1e-5)
            continue;
        d = std::max(d, u);
    }
    return d >= 0.0 ? d : 0.0;
}

// The direction (dx, dy) of the plane's trace on the face; false without one.
bool TraceOnFace(const PlanePolygon& face, const PlaneEq& plane, double& dx, double& dy)
{
    double uA, vA, uB, vB;
    if (face.ChordWithPlane(plane, uA, vA, uB, vB) != 2)
        return false;
    dx = uB - uA;
    dy = vB - vA;
    return true;
}

}  // namespace

int32_t CWoxMcVCutEnd::GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool tenonFlag) const
{
    VCutEndGeometry g;
    if (!CalcVCutEndGeometry(*this, body, g))
        return 0;
    const double d = VCutDepth(g, tenonFlag);
    const bool atBegin = IsBeginEnding(*this);
    // The piece's own end face moved into the piece; its normal points out, so inwards is
    // a larger d.
    plane = body.faces[atBegin ? 4 : 5].plane;
    plane.d += d;
    // The end fitting takes the V like a tenon ending: the flag chooses its plane.
    return atBegin ? -2 : 2;
}

void CWoxMcVCutEnd::UpdateDerived(const CWoxPlankBody& body)
{
    for (int i = 8; i <= 12; ++i)
        par[i] = 0.0;
    VCutEndGeometry g;
    if (!CalcVCutEndGeometry(*this, body, g))
        return;
    // 2. The ridge, pointing into the piece through the turned bottom face, in that face's
    // axes (x along, y across, and the depth).
    const PlanePolygon& bottom = g.body.faces[2];
    Sector3D ridge;
    Vector3D dir;
    if (Intersect(g.first, g.second, ridge, &dir)) {
        dir.Normalize();
        const Vector3D outward = PlaneNormal(bottom.plane);
        if (dir.Dot(outward) > 0.0)
            dir = -dir;
        par[8] = dir.Dot(g.turned.xDir);
        par[9] = dir.Dot(g.turned.yDir);
        par[10] = -dir.Dot(outward);
    }
    // 3. The angles of the two planes' traces on that face.
    double dx = 0.0, dy = 0.0;
    if (TraceOnFace(bottom, g.first, dx, dy)) {
        if (dy < 0.0) {
            dx = -dx;
            dy = -dy;
        }
        par[12] = 180.0 - Deg(std::atan2(dy, dx));
    }
    if (TraceOnFace(bottom, g.second, dx, dy)) {
        if (dy > 0.0) {
            dx = -dx;
            dy = -dy;
        }
        par[11] = 180.0 - std::fabs(Deg(std::atan2(dy, dx)));
    }
}
