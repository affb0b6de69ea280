/*
 * Turns cutting planes and joint settings into machinings on a plank: saws for side cuts, the end
 * mortise of a tenon, and scarf ends with their drills; it also fills the tags of marking texts.
 * For a saw, each plane is reduced to a line across the plank's cross section as seen from one
 * long face, and depth, offset and tilts are read from those lines. When no face is chosen,
 * MakeSawCut calls itself with the face fixed: the one a lone plane looks to or, for two planes,
 * each in a trial run that adds nothing, the shallowest winning.
 */
#include "machining/CutMachinings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/BottomLine3D.h"
#include "geometry/Vector3D.h"
#include "machining/JoinTo.h"
#include "machining/McEndings.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "machining/OpBase.h"
#include "machining/SideCut.h"
#include "machining/TenonJoint.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/host/Units.h"

namespace {

// The search resumes behind the inserted value, so a value that itself contains the tag cannot
// make the loop run for ever.
void ReplaceAll(std::string& text, const std::string& tag, const std::string& value)
{
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + value.size()))
        text.replace(at, tag.size(), value);
}

}  // namespace

void ExpandMarkingText(const CWoxPlankBody& body, const std::string& templ, std::string& out)
{
    out = templ;
    if (out.find('<') == std::string::npos)
        return;
    char length[256] = {};
    FormatValueInUnits(body.bottomLine.length, kUnitLength, length, sizeof length, kUnitPrefsDimension, nullptr);
    // Lengths go in before the id, so an element id that happens to contain a length tag is left
    // as it is.
    ReplaceAll(out, "<l>", length);
    ReplaceAll(out, "<L>", length);
    std::string id;
    // The id is asked for only when a tag needs it; without a handler it stays empty and the id
    // tags simply vanish.
    if (body.handler != nullptr && (out.find("<id>") != std::string::npos || out.find("<ID>") != std::string::npos))
        body.handler->GetElemIdStr(id);
    ReplaceAll(out, "<id>", id);
    ReplaceAll(out, "<ID>", id);
}

namespace {

// sin(1 degree): a plane turned less than this from the plank's length lies along it.
constexpr double kSinOneDegree = 0.01745240643728351;
constexpr double kDegPerRad = 57.29577951308232;

// A long face as a flat frame at the plank's beginning: x runs across the face from 0 to xExt, y
// from the face into the wood from 0 to yExt, so y is a depth. The normal points out of the plank.
struct SawFace {
    Vector3D origin, fx, fy, normal;
    double xExt = 0.0, yExt = 0.0;
};

// Faces 1 and 3 lie across zDir, 2 and 4 across yDir, which swaps the extents: a plank 0.1 wide
// and 0.2 high gives 0.1 by 0.2 on face 1 but 0.2 by 0.1 on face 2. Any other number is taken as
// face 1.
SawFace SawFaceOf(const CWoxBottomLine3D& bl, int32_t face)
{
    const Vector3D& b = bl.p0;
    const double w = bl.width, h = bl.height;
    SawFace f;
    switch (face) {
    case 2:
        f = {b + bl.zDir * h - bl.yDir * (w / 2.0), -bl.zDir, bl.yDir, -bl.yDir, h, w};
        break;
    case 3:
        f = {b + bl.yDir * (w / 2.0), -bl.yDir, bl.zDir, -bl.zDir, w, h};
        break;
    case 4:
        f = {b + bl.zDir * h + bl.yDir * (w / 2.0), -bl.zDir, -bl.yDir, bl.yDir, h, w};
        break;
    default:
        f = {b + bl.zDir * h + bl.yDir * (w / 2.0), -bl.yDir, -bl.zDir, bl.zDir, w, h};
        break;
    }
    return f;
}

// The plane's line in the face's system (a x + b y + c = 0) and the part of it crossing the
// face's rectangle, its ends ordered by X.
struct SawTrace {
    bool ok = false;
    double a = 0.0, b = 0.0, c = 0.0;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

// Putting origin + fx * x + fy * y into the plane's equation gives a, b and c; they are set even
// when the line misses the rectangle and ok stays false. With a = 0, b = 1, c = -0.05 on a face
// 0.1 wide the trace runs from (0, 0.05) to (0.1, 0.05).
SawTrace TraceOnFace(const SawFace& f, const PlaneEq& p)
{
    SawTrace t;
    const Vector3D n = PlaneNormal(p);
    t.a = n.Dot(f.fx);
    t.b = n.Dot(f.fy);
    t.c = n.Dot(f.origin) + p.d;
    const double nn = t.a * t.a + t.b * t.b;
    if (nn < 1e-20)
        return t;
    // The line as a point and a direction, clipped to the rectangle.
    const double px = -t.c * t.a / nn, py = -t.c * t.b / nn;
    const double dx = -t.b, dy = t.a;
    double lo = -1e300, hi = 1e300;
    auto clip = [&](double d, double from, double min, double max) {
        if (std::fabs(d) < 1e-15)
            return from >= min - 1e-9 && from <= max + 1e-9;
        double t0 = (min - from) / d, t1 = (max - from) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        return true;
    };
    if (!clip(dx, px, 0.0, f.xExt) || !clip(dy, py, 0.0, f.yExt) || hi - lo < 1e-9)
        return t;
    t.x1 = px + dx * lo;
    t.y1 = py + dy * lo;
    t.x2 = px + dx * hi;
    t.y2 = py + dy * hi;
    if (t.x2 < t.x1 || (t.x2 == t.x1 && t.y2 < t.y1)) {
        std::swap(t.x1, t.x2);
        std::swap(t.y1, t.y2);
    }
    t.ok = true;
    return t;
}

// A saw of one line: the trace extended to the face's far side (when it deepens towards
// smaller X) or its near side.
bool SingleLineSaw(const SawFace& f, const SawTrace& t, double values[10])
{
    const double dX = t.x2 - t.x1, dY = t.y2 - t.y1;
    const double len = std::hypot(dX, dY);
    // A trace running almost straight into the face is refused, as the slopes below divide by dX.
    if (len <= 0.0 || dX / len < 0.001 || dX < 1e-4)
        return false;
    // The depth is taken at the face's edge where the cut is shallowest. On a face 0.1 wide, the
    // trace (0, 0.04)-(0.1, 0.01) gives depth 0.01 at X = 0.1, offset -0.05 from the middle and a
    // tilt of 16.7 degrees in slot 6. The other tilt must already be 0 in values.
    if (t.y1 > t.y2) {
        values[4] = t.y1 + (f.xExt - t.x1) * dY / dX;
        values[5] = -(f.xExt / 2.0);
        values[6] = std::atan2(-dY, dX) * kDegPerRad;
    } else {
        values[4] = t.y1 - t.x1 * dY / dX;
        values[5] = f.xExt / 2.0;
        values[7] = std::atan2(dY, dX) * kDegPerRad;
    }
    return true;
}

// Both outcomes of a successful cut end here. With a probe the numbers are only handed back and
// the plank stays untouched; otherwise the saw is added under opId. depth serves the probe alone,
// for comparing faces.
int32_t FinishSaw(const CWoxPlankBody& body, int32_t opId, int32_t face, double start, double length,
                  const WoxSideCutRecord& record, double values[10], double depth, WoxSawProbe* probe)
{
    values[1] = face;
    values[2] = start;
    values[3] = length;
    values[8] = record.sides;
    if (probe != nullptr) {
        probe->face = face;
        probe->depth = depth;
        std::copy(values, values + 10, probe->values);
        return face;
    }
    auto saw = std::make_unique<CWoxMcSaw>();
    for (int i = 1; i <= 9; ++i)
        saw->par[i] = values[i];
    saw->par[15] = opId;
    body.handler->GetMcList().Add(std::move(saw), 1);
    return face;
}

// Fixing the face is what ends the recursion of MakeSawCut: a call with face 1 to 4 does not
// choose again.
WoxSideCutRecord WithFace(const WoxSideCutRecord& record, int32_t face)
{
    WoxSideCutRecord r = record;
    r.targetSurface = uint8_t(face);
    return r;
}

}  // namespace

// Returns the face sawn from, or 0 when no saw was made. Where two saws are made, the face of one
// of them is returned.
int32_t MakeSawCut(const CWoxPlankBody& body, int32_t opId, const PlaneEq& plane1, const PlaneEq* plane2,
                   double start, double length, const WoxSideCutRecord& record, double planeOffset,
                   WoxSawProbe* probe)
{
    const CWoxBottomLine3D& bl = body.bottomLine;
    // 1. and 2.
    const int32_t face = record.targetSurface < 5 ? record.targetSurface : 0;
    // The planes as passed in are kept for the recursive calls, which apply planeOffset
    // themselves; handing on the shifted ones would shift them twice.
    const PlaneEq given[2] = {plane1, plane2 != nullptr ? *plane2 : PlaneEq{0, 0, 0, 0}};
    PlaneEq planes[2] = {given[0], given[1]};
    const int count = plane2 != nullptr ? 2 : 1;
    for (int i = 0; i < count; ++i)
        if (std::fabs(PlaneNormal(planes[i]).Dot(bl.xDir)) > kSinOneDegree)
            return 0;
    // 3.
    const int32_t working = face == 0 ? 1 : face;
    // Without a chosen face, face 1 stands in. All four faces frame the same cross section, so
    // whether a plane crosses it does not depend on this choice.
    const SawFace f = SawFaceOf(bl, working);
    // A positive offset moves the plane into the wood whichever way its normal points. On face 1,
    // a plane at height 0.2 with offset 0.01 goes to 0.19: d changes from -0.2 to -0.19 with the
    // normal up, from 0.2 to 0.19 with it down.
    if (face != 0)
        for (int i = 0; i < count; ++i)
            planes[i].d += PlaneNormal(planes[i]).Dot(f.normal) >= 0.0 ? planeOffset : -planeOffset;
    // 4. and 5.
    SawTrace traces[2];
    for (int i = 0; i < count; ++i)
        traces[i] = TraceOnFace(f, planes[i]);
    const int crossing = int(traces[0].ok) + int(traces[1].ok);
    if (crossing == 0)
        return 0;
    double values[10] = {};
    const int32_t kind = record.kind;

    // 6. and 7. One line; alone: the other plane left out when the face is chosen.
    auto single = [&](int i, bool alone) -> int32_t {
        if (face != 0) {
            if (!SingleLineSaw(f, traces[i], values))
                return 0;
            return FinishSaw(body, opId, face, start, length, record, values,
                             std::max(traces[i].y1, traces[i].y2), probe);
        }
        // The saw comes from the face the normal points to most directly, or for kind 2 the one it
        // points away from; on an exact tie the lower face number wins.
        Vector3D n = PlaneNormal(given[i]);
        if (kind == 2)
            n = -n;
        int32_t best = 1;
        double bestDot = -1e300;
        for (int32_t k = 1; k <= 4; ++k) {
            const double dot = n.Dot(SawFaceOf(bl, k).normal);
            if (dot > bestDot) {
                bestDot = dot;
                best = k;
            }
        }
        const PlaneEq* other = count == 2 && !alone ? &given[1 - i] : nullptr;
        return MakeSawCut(body, opId, given[i], other, start, length, WithFace(record, best), planeOffset, probe);
    };
    if (crossing == 1)
        return single(traces[0].ok ? 0 : 1, false);

    // 8. Two lines.
    double mx = 0.0, my = 0.0;
    const double det = traces[0].a * traces[1].b - traces[1].a * traces[0].b;
    if (std::fabs(det) < 1e-12) {
        // 9. Parallel: the plane nearer the face's origin corner alone.
        if (probe != nullptr)
            return 0;
        const int nearer = std::fabs(PlaneDist(planes[1], f.origin)) < std::fabs(PlaneDist(planes[0], f.origin)) ? 1 : 0;
        // Leaving the other plane out matters when the face is still open: the recursive call
        // would otherwise choose between the two again, from another face's corner.
        return single(nearer, true);
    }
    mx = (traces[0].b * traces[1].c - traces[1].b * traces[0].c) / det;
    my = (traces[1].a * traces[0].c - traces[0].a * traces[1].c) / det;
    // 8.1 The normals turned towards the side the saw cuts from.
    for (PlaneEq& p : planes) {
        const double dot = PlaneNormal(p).Dot(f.normal);
        if ((kind == 1 && dot < 0.0) || (kind == 2 && dot >= 0.0))
            p = {-p.a, -p.b, -p.c, -p.d};
    }
    if (face != 0)
        for (const PlaneEq& p : planes) {
            // A plane within one degree of standing square to the face cannot be sawn from it. In
            // the trials of 8.4 this rules out such faces.
            const double dot = PlaneNormal(p).Dot(f.normal);
            if (kind == 2 ? dot > -kSinOneDegree : dot < kSinOneDegree)
                return 0;
        }
    for (int i = 0; i < 2; ++i) {
        SawTrace& t = traces[i];
        // Example on a face 0.1 wide: the traces (0, 0)-(0.1, 0.08) and (0, 0.08)-(0.1, 0) meet at
        // (0.05, 0.04). For kind 1 the ends at depth 0 stay and form a V; for kind 2 the ends at
        // 0.08 stay and form a ridge.
        const Vector3D on = PlaneNormal(planes[1 - i]);
        const double ox = on.Dot(f.fx), oy = on.Dot(f.fy);
        // Keep the end lying towards the other plane's normal.
        if ((t.x1 - mx) * ox + (t.y1 - my) * oy >= (t.x2 - mx) * ox + (t.y2 - my) * oy) {
            t.x2 = mx;
            t.y2 = my;
        } else {
            t.x1 = mx;
            t.y1 = my;
        }
        if (t.x2 < t.x1) {
            std::swap(t.x1, t.x2);
            std::swap(t.y1, t.y2);
        }
    }
    // 8.2 Meeting outside the face: a saw of each plane alone, the second first.
    if (mx < -1e-4 || mx > f.xExt + 1e-4 || my < -1e-4 || my > f.yExt + 1e-4) {
        // A probe describes one saw and this case takes two, so the face drops out of the
        // comparison.
        if (probe != nullptr)
            return 0;
        const int32_t second = MakeSawCut(body, opId, given[1], nullptr, start, length, record, planeOffset, nullptr);
        const int32_t first = MakeSawCut(body, opId, given[0], nullptr, start, length, record, planeOffset, nullptr);
        return first != 0 ? first : second;
    }
    if (face != 0) {
        // 8.3
        values[4] = my;
        // The offset counts from the face's middle, positive towards X = 0. For the V above it is
        // 0, with depth 0.04 and both tilts 38.7 degrees; the ridge has the same depth and offset
        // but tilts of -38.7.
        values[5] = -(mx - f.xExt / 2.0);
        const SawTrace& left = traces[0].x1 <= traces[1].x1 ? traces[0] : traces[1];
        const SawTrace& right = &left == &traces[0] ? traces[1] : traces[0];
        values[7] = std::atan2(left.y2 - left.y1, left.x2 - left.x1) * kDegPerRad;
        values[6] = std::atan2(-(right.y2 - right.y1), right.x2 - right.x1) * kDegPerRad;
        const double depth = std::max({traces[0].y1, traces[0].y2, traces[1].y1, traces[1].y2});
        return FinishSaw(body, opId, face, start, length, record, values, depth, probe);
    }
    // 8.4 The face whose saw reaches least deep.
    WoxSawProbe best;
    for (int32_t k = 1; k <= 4; ++k) {
        WoxSawProbe trial;
        // The trials get the planes unshifted, since each shifts them for its own face. With equal
        // depths the lower face number stays.
        if (MakeSawCut(body, opId, plane1, plane2, start, length, WithFace(record, k), planeOffset, &trial) != 0 &&
            (best.face == 0 || trial.depth < best.depth))
            best = trial;
    }
    if (best.face != 0)
        return FinishSaw(body, opId, best.face, start, length, record, best.values, best.depth, probe);
    if (probe != nullptr)
        return 0;
    // No single face can take both planes, so each gets its own saw from the face it looks to.
    const int32_t a = single(0, true);
    const int32_t b = single(1, true);
    return b != 0 ? b : a;
}

// Returns null unless the operator has a piece and its mortise face is an end, 5 for the beginning
// or 6 for the far end. The mortise is neither added to the piece nor given its operation id here;
// both are left to the caller.
McOwned MakeEndMortise(const CWoxTenonGeom& tenon, const CWoxPlankBody& targetBody, const CWoxJoinToOpRecord& op,
                       const CWoxJoinToParams& params, double depth)
{
    // 1.
    const int32_t face = op.mortiseFace;
    if ((face != 5 && face != 6) || op.op == nullptr)
        return nullptr;
    const bool atBegin = face == 5;
    const CWoxPlankBody opBody(op.op);
    const CWoxBottomLine3D& opLine = opBody.bottomLine;
    const CWoxJointSettings& joint = params.joint;
    // 2. The plane's normal out of the operator's end.
    PlaneEq plane = tenon.plane;
    const double along = PlaneNormal(plane).Dot(opLine.xDir);
    if (atBegin ? along > 0.0 : along < 0.0)
        plane = {-plane.a, -plane.b, -plane.c, -plane.d};
    // 3. The anchor face of the operator.
    int32_t anchor = 0;
    // The joint's anchor number is used only when both pieces have the same zDir. Otherwise the
    // face whose normal points most against the tenon's height axis is taken.
    const Vector3D targetUp = targetBody.bottomLine.zDir;
    if (joint.anchor >= 1 && joint.anchor <= 4 && std::fabs(targetUp.x - opLine.zDir.x) <= 2e-5 &&
        std::fabs(targetUp.y - opLine.zDir.y) <= 2e-5 && std::fabs(targetUp.z - opLine.zDir.z) <= 2e-5) {
        anchor = joint.anchor;
    } else {
        double least = 1e300;
        for (int32_t side = 1; side <= 4; ++side) {
            const double dot = PlaneNormal(opBody.faces[side - 1].plane).Dot(tenon.heightAxis);
            if (dot < least) {
                least = dot;
                anchor = side;
            }
        }
    }
    // 4.
    CWoxBottomLine3D turned;
    CWoxBottomLine3D::CopyTurned(turned, anchor, opLine);
    Vector3D axisX, axisY;
    turned.GetCutPlaneAxes(plane, axisX, axisY, !atBegin);
    // 5. The tenon's height axis against the plane's Y axis.
    double hx = tenon.heightAxis.Dot(axisX), hy = tenon.heightAxis.Dot(axisY);
    const double hl = std::hypot(hx, hy);
    if (hl < 1e-5) {
        hx = hy = 0.0;
    } else {
        hx /= hl;
        hy /= hl;
    }
    // The clamp keeps a cosine rounded just above 1 from giving NaN. acos loses the turning
    // direction, so hx supplies the sign: hx 0.5 with hy 0.866 gives -30 degrees.
    double rotation = std::acos(std::clamp(hy, -1.0, 1.0));
    if (-hx < 0.0)
        rotation = -rotation;
    // 6.
    auto mortise = std::make_unique<CWoxMcEndingTenonMort>();
    mortise->par[0] = atBegin ? 112 : 212;
    double a = 0.0, b = 0.0;
    turned.GetPlaneAngles(PlaneNormal(plane), a, b);
    a = mc::Deg(a) + 90.0;
    b = mc::Deg(b) + 90.0;
    // The far end mirrors the angles: 60 at the beginning corresponds to 120 there.
    mortise->par[1] = atBegin ? a : 180.0 - a;
    mortise->par[2] = atBegin ? b : 180.0 - b;
    mortise->par[3] = -PlaneDist(opBody.faces[atBegin ? 4 : 5].plane, tenon.origin);
    // The cross position is read in a body built on the turned line, so that slots 4 and 5 follow
    // the anchor face and not the plank's own axes.
    CWoxPlankBody turnedBody;
    turnedBody.BuildFaces(turned, PlankBodyOffsets());
    double x = 0.0, y = 0.0;
    turnedBody.faces[4].ToLocal(tenon.origin, x, y);
    mortise->par[4] = turned.width / 2.0 - x;
    mortise->par[5] = y;
    mortise->par[6] = anchor;
    mortise->par[7] = joint.kind == CWoxJointSettings::kKindDovetail ? 4 : 3;
    mortise->par[8] = mc::Deg(rotation);
    mortise->par[9] = depth;
    // The side gap counts on both sides, the top gap once: a tenon 0.04 by 0.12 with gaps of 0.001
    // and 0.002 gets a mortise 0.042 by 0.122.
    mortise->par[10] = tenon.width + 2.0 * joint.sidegap;
    mortise->par[11] = tenon.height + joint.topgap;
    mortise->par[12] = joint.roundingr;
    mortise->par[13] = mc::Deg(joint.angle);
    return mortise;
}

void MakeJointDrills(const WoxCutJoinSettings& settings, IWoxPlankHandler* piece, int32_t faceIndex, int32_t opId,
                     bool atBegin)
{
    const int32_t count = settings.drillCount;
    const double dia = settings.drillDia;
    if (piece == nullptr || count <= 0 || dia < 0.001 || faceIndex < 0 || faceIndex > 3)
        return;
    const CWoxPlankBody body(piece);
    const CWoxBottomLine3D& bl = body.bottomLine;
    const double half = settings.a / 2.0;
    const double centre = atBegin ? half : bl.length - half;
    // Faces 1 and 3 span the width, 2 and 4 the height; the row runs along the face's middle.
    const double across = (faceIndex % 2 == 0 ? bl.width : bl.height) / 2.0;
    std::vector<double> positions;
    const int32_t pairs = count / 2;
    if (pairs > 0) {
        // Distance of the innermost pair from the centre. With a = 0.4, four drills of 0.02 and a
        // middle distance of 0.1 it is 0.05, and the pairs sit at 0.05 and 0.125 on either side.
        // With no middle distance it becomes 0.2 / 5 = 0.04, the pairs at 0.04 and 0.12, so
        // neighbours are 0.08 apart.
        double o = settings.midDrillDist / 2.0;
        // Drills that would not fit beside the middle distance are spread evenly instead.
        if (2.0 * dia + o > settings.a || !(o > 0.0))
            o = count % 2 == 0 ? half / (count + 1) : half / (pairs + 1);
        for (int32_t i = 0; i < pairs; ++i) {
            const double u = i * (half - o) / pairs + o;
            positions.push_back(centre - u);
            positions.push_back(centre + u);
        }
    }
    if (count % 2 != 0)
        positions.push_back(centre);
    CWoxMcList& list = piece->GetMcList();
    for (double at : positions) {
        auto drill = std::make_unique<CWoxMcDrill>();
        drill->par[1] = at;
        drill->par[2] = across;
        drill->par[3] = dia;
        drill->par[4] = 0.0;
        drill->par[5] = faceIndex + 1;
        drill->par[15] = opId;
        list.Add(std::move(drill), 1);
    }
}

void MakeCutJointEnds(const WoxCutJoinSettings& settings, IWoxPlankHandler* pieceA, int32_t idA, bool atBeginA,
                      IWoxPlankHandler* pieceB, int32_t idB, bool atBeginB)
{
    // A joint end reads side 0 as face 1; deciding that first keeps B's half on the face
    // opposite A's and gives both halves their drills.
    const int32_t sideA = settings.side >= 1 && settings.side <= 4 ? settings.side : 1;
    // Opposite faces differ by two: 1 and 3, 2 and 4, in both directions.
    const int32_t sideB = (sideA + 1) % 4 + 1;
    const bool drills = settings.drillCount != 0 && settings.drillDia > 1e-4;
    auto make = [&](IWoxPlankHandler* piece, int32_t id, bool atBegin, int32_t side) {
        if (piece == nullptr)
            return;
        auto end = std::make_unique<CWoxMcJointEnd>();
        end->par[0] = atBegin ? 113 : 213;
        end->par[1] = side;
        end->par[2] = 0.0;
        end->par[3] = settings.a;
        end->par[4] = settings.b;
        end->par[5] = settings.drillDia;
        end->par[6] = settings.drillCount;
        // CutAndJoinPlanks comes here only for kinds above 2, so the first scarf kind, 3, is
        // stored as 0.
        end->par[7] = settings.kind - 3;
        end->par[8] = settings.midDrillDist;
        end->par[15] = id;
        piece->GetMcList().Add(std::move(end), 1);
        if (drills)
            MakeJointDrills(settings, piece, side - 1, id, atBegin);
    };
    make(pieceA, idA, atBeginA, sideA);
    make(pieceB, idB, atBeginB, sideB);
}
