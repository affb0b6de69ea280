#include "machining/VCutEnd.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>

#include "machining/CutPlankEnd.h"
#include "machining/McEndings.h"
#include "machining/McGeometry.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "pieces/PlankHandler.h"
#include "shell/TextUtils.h"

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
    if (!mc::IsBeginEnding(ending)) {
        base.Reverse();
        kind = McValueToInt(mc::SwapSide24(side));
    }
    CWoxBottomLine3D::CopyTurned(out.turned, kind, base);
    out.body.BuildFaces(out.turned, PlankBodyOffsets());
    const CWoxBottomLine3D& t = out.turned;
    out.ridgePoint = t.p0 + t.xDir * ending.par[2] + t.yDir * ending.par[3];
    PlaneFromAngles(mc::Rad(ending.par[6]), mc::Rad(ending.par[7]), out.ridgePoint, -t.xDir, t.zDir, -t.yDir, out.first);
    PlaneFromAngles(mc::Rad(ending.par[4]), mc::Rad(180.0 - ending.par[5]), out.ridgePoint, -t.xDir, t.zDir, -t.yDir,
                    out.second);
    return true;
}

namespace {

// Where the ridge's line meets the face's plane, in the face's coordinates; false when they
// run parallel.
bool RidgeOnFace(const PlanePolygon& face, const Sector3D& ridge, Vector3D& hit, double& u, double& v)
{
    bool ok = false;
    IntersectSectorPlane(hit, ridge, face.plane, ok);
    if (ok)
        face.ToLocal(hit, u, v);
    return ok;
}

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
        double u = 0.0, v = 0.0;
        if (!RidgeOnFace(face, ridge, hit, u, v))
            continue;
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
    const bool atBegin = mc::IsBeginEnding(*this);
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
        par[12] = 180.0 - mc::Deg(std::atan2(dy, dx));
    }
    if (TraceOnFace(bottom, g.second, dx, dy)) {
        if (dy > 0.0) {
            dx = -dx;
            dy = -dy;
        }
        par[11] = 180.0 - std::fabs(mc::Deg(std::atan2(dy, dx)));
    }
}

bool CreateVCutEnding(const CWoxPlankBody& body, CWoxJoinToParams& params, const CWoxJoinToHitMap& hits,
                      const CWoxJoinToHit& entry, bool atBegin, double gap)
{
    IWoxPlankHandler* plank = body.handler;
    // 1.
    if (plank == nullptr || hits.size() != 2 || &hits.begin()->second != &entry)
        return false;
    const CWoxJoinToHit& hitA = hits.begin()->second;
    const CWoxJoinToHit& hitB = std::next(hits.begin())->second;
    const bool useFar = (params.joint.toend != 0) != atBegin;
    PlaneEq planes[2] = {useFar ? hitA.farPlane : hitA.nearPlane, useFar ? hitB.farPlane : hitB.nearPlane};
    const CWoxBottomLine3D& bl = body.bottomLine;

    // 2. Normals into the plank from the end being shaped, each plane pulled back by the gap.
    const int wanted = atBegin ? 1 : -1;
    for (PlaneEq& p : planes) {
        const int s = SignTol(PlaneNormal(p).Dot(bl.xDir));
        if (s != 0 && s != wanted)
            p = {-p.a, -p.b, -p.c, -p.d};
        p.d -= gap;
    }

    // 3.
    Sector3D ridge;
    if (!Intersect(planes[0], planes[1], ridge, nullptr))
        return false;

    // 4. The long face the ridge crosses nearest its middle; the bottom before the top.
    int index = -1;
    double best = 0.0;
    Vector3D ridgeHit;
    for (int f = 0; f < 4; ++f) {
        const PlanePolygon& face = body.faces[f];
        Vector3D hit;
        double u = 0.0, v = 0.0;
        if (!RidgeOnFace(face, ridge, hit, u, v) || v < 1e-4 || v > face.height - 1e-4)
            continue;
        const double off = std::fabs(v - face.height / 2.0);
        const bool better = index < 0 || off < best || (f == 2 && index == 0 && off <= best + 1e-4);
        if (better) {
            index = f;
            best = off;
            ridgeHit = hit;
        }
    }
    if (index < 0)
        return false;

    // 5. Each operator's middle, seen on the chosen face from the ridge; the first plane
    //    must be the one towards the positive width side of the turned plank.
    if (hitA.ops.empty() || hitB.ops.empty())
        return false;
    const PlaneEq& facePlane = body.faces[index].plane;
    auto towards = [&](const CWoxJoinToHit& hit, const PlaneEq& plane) {
        CWoxBottomLine3D opLine;
        hit.ops.front().op->GetBottomLine3D(opLine, 0);
        Vector3D middle = opLine.p0 + opLine.xDir * (opLine.length / 2.0), onPlane, onFace;
        ProjectPointToPlane(onPlane, middle, plane);
        ProjectPointToPlane(onFace, onPlane, facePlane);
        return onFace - ridgeHit;
    };
    const Vector3D va = towards(hitA, planes[0]);
    const Vector3D vb = towards(hitB, planes[1]);
    if (vb.Dot(PlaneNormal(planes[0])) > 0.0)
        return false;
    CWoxBottomLine3D turned;
    CWoxBottomLine3D::CopyTurned(turned, index + 1, bl);
    const int sa = SignTol(va.Dot(turned.yDir)), sb = SignTol(vb.Dot(turned.yDir));
    if (sa == 0 || sb == 0 || sa == sb)
        return false;
    if (sa < 0)
        std::swap(planes[0], planes[1]);

    // 6. Where the V reaches out beyond the end; the end is first cut square there.
    double reach = -1e100;
    for (const PlaneEq& p : planes) {
        double lo = 0.0, centre = 0.0, hi = 0.0;
        if (bl.PlaneHitRange(p, atBegin ? bl.p0 : bl.p1, atBegin ? -1.0 : 1.0, lo, centre, hi))
            reach = std::max(reach, hi);
    }
    if (reach > -1e100 && !(params.joint.endshape == 1 && reach >= 0.0)) {
        PlaneEq end = body.faces[atBegin ? 4 : 5].plane;
        end.d -= reach;
        CutPlankEndByPlane(plank, 0, atBegin, 0.0, end, 0, 0, false, nullptr);
    }

    // 7. The ridge point on the turned bottom face of the plank as it now stands.
    const CWoxPlankBody now(plank);
    CWoxBottomLine3D::CopyTurned(turned, index + 1, now.bottomLine);
    CWoxPlankBody turnedBody;
    turnedBody.BuildFaces(turned, PlankBodyOffsets());
    double u = 0.0, v = 0.0;
    turnedBody.faces[2].ToLocal(ridgeHit, u, v);
    const double across = v - turnedBody.faces[2].height / 2.0;

    // 8.
    auto ending = std::make_unique<CWoxMcVCutEnd>();
    ending->par[0] = atBegin ? 114 : 214;
    ending->par[1] = index + 1;
    ending->par[2] = atBegin ? u : now.bottomLine.length - u;
    ending->par[3] = atBegin ? across : -across;

    // 9. The cut angles of each plane, seen from the turned plank turned a quarter further.
    auto angles = [&](int turn, const PlaneEq& p, double& first, double& second) {
        CWoxBottomLine3D t;
        CWoxBottomLine3D::CopyTurned(t, turn, turned);
        double a = 0.0, b = 0.0;
        t.GetPlaneAngles(PlaneNormal(p), a, b);
        first = mc::Deg(a) + 90.0;
        second = mc::Deg(b) + 90.0;
        if (!atBegin) {
            first = 180.0 - first;
            second = 180.0 - second;
        }
    };
    double a4 = 0.0, a5 = 0.0, a6 = 0.0, a7 = 0.0;
    angles(2, planes[1], a4, a5);
    angles(4, planes[0], a6, a7);
    ending->par[4] = 180.0 - a4;
    ending->par[5] = a5;
    ending->par[6] = a6;
    ending->par[7] = a7;
    if (!atBegin) {
        std::swap(ending->par[4], ending->par[6]);
        std::swap(ending->par[5], ending->par[7]);
    }
    ending->state = 1;
    plank->GetMcList().Add(std::move(ending), 1);
    return true;
}
