// The groove described for listing and CNC scripts: which of its sides the plank goes on
// beyond, how it shows on the plank's other faces, whether it is a bird's mouth and whether
// it ends the plank in a V.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "geometry/Vector3D.h"
#include "machining/McGeometry.h"
#include "machining/McGroove.h"
#include "machining/McHelpers.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/body/PlankIntersection.h"

namespace {

constexpr double kInfoSinOneDegree = 0.01745240643728351;

// The groove in the world: its start on the face, its axes, and the start of its bottom.
struct GrooveFrame {
    Vector3D along, left, down, up;
    Vector3D bottom;
    double o = 0.0;
    double width = 0.0;
    double depth = 0.0;
    // The down axis in the face's own axes.
    Vector3D downOnFace;
};

bool MakeFrame(const CWoxMcGroove::SParams& p, const PlanePolygon& face, GrooveFrame& f)
{
    f.o = p.CalcAxes(f.along, f.left, f.down);
    if (f.o == 0.0)
        return false;
    f.downOnFace = f.down;
    f.width = p.width();
    f.depth = p.depth();
    f.bottom = FacePointToWorld(face, Vector3D(p.x1(), p.y1(), 0.0) + f.down * p.depth());
    face.DirToWorld(f.along);
    face.DirToWorld(f.left);
    face.DirToWorld(f.down);
    f.up = -f.down;
    return true;
}

// A slab beside one side of the groove, clipped by the plank: whether something of it more
// than 5e-4 in every direction lies inside.
bool SlabInside(const CWoxPlankBody& body, const GrooveFrame& f, const Vector3D& p0, double length, double width)
{
    CWoxBottomLine3D line;
    line.p0 = p0;
    line.p1 = p0 + f.along * length;
    line.length = length;
    line.xDir = f.along;
    line.yDir = f.left;
    line.zDir = f.up;
    line.width = width;
    line.height = 1.0;
    CWoxPlankBody slab;
    if (!slab.BuildFaces(line, PlankBodyOffsets()) || slab.ClipToBody(body) == 0)
        return false;
    const CWoxBottomLine3D& kept = slab.bottomLine;
    return kept.length > 5e-4 && kept.width > 5e-4 && kept.height > 5e-4;
}

// Whether the plank goes on beyond the point along the line: the point on the face's
// outline with the point a little further outside of it.
bool LeavesOutline(const PolyShape& outline, const Point2D& point, const Point2D& beyond)
{
    if (!outline.HasSize())
        return false;
    return outline.DistanceToPoint(point, true) < 1e-4 && outline.DistanceToPoint(beyond, true) > 1e-4;
}

// The face's chords with the box's right side, bottom and left side, each running the way
// the box face's second axis tells.
void Project(const CWoxPlankBody& body, int side, const CWoxPlankBody& box, GrooveInfoProjection& out)
{
    out = GrooveInfoProjection();
    out.side = side;
    const PlanePolygon& face = body.faces[side - 1];
    GrooveInfoLine* lines[3] = {&out.lineref, &out.linebot, &out.lineother};
    for (int k = 0; k < 3; ++k) {
        const PlanePolygon& boxFace = box.faces[k + 1];
        double uA = 0.0, vA = 0.0, uB = 0.0, vB = 0.0;
        if (face.CommonChord(boxFace, uA, vA, uB, vB) != 2)
            continue;
        Vector3D a, b;
        face.ToWorld(uA, vA, a);
        face.ToWorld(uB, vB, b);
        const double run = (b - a).Dot(boxFace.YDir());
        // The reference line runs up its wall, the bottom and the far line back.
        if ((k == 0) != (run >= 0.0)) {
            std::swap(uA, uB);
            std::swap(vA, vB);
        }
        const double length = std::hypot(uB - uA, vB - vA);
        *lines[k] = {uA, vA, uB, vB, length < 5e-4 ? 0.0 : length};
    }
}

// A wall of the groove as a rectangle in its plane (normal pointing away from the groove),
// clipped by the plank and its ending planes; false when nothing of it is left.
bool ClipWall(const CWoxPlankBody& body, const std::vector<PlaneEq>& endPlanes, const std::vector<int>& endSides,
              const Vector3D& origin, const Vector3D& normal, const Vector3D& xDir, const Vector3D& yDir, double w,
              double h, PlanePolygon& wall, int32_t& endFlags)
{
    wall.InitRect(MakePlane(origin, normal), xDir, yDir, origin, w, h);
    return ClipPolygonToBody(wall, body, endPlanes, endSides, endFlags);
}

// Whether the trace of a plane with the normal (in the face's axes) runs square across the
// face's first axis.
bool TraceSquare(const Vector3D& normalOnFace)
{
    const double length = std::hypot(normalOnFace.x, normalOnFace.y);
    return length > 0.0 && std::fabs(normalOnFace.y) / length < 0.001;
}

// 4. A bird's mouth: one side wall inside the plank, the other leaving it.
void BirdsMouth(const CWoxMcGroove& groove, const CWoxPlankBody& body, const std::vector<PlaneEq>& endPlanes,
                const std::vector<int>& endSides, const GrooveFrame& f, GrooveInfo& info)
{
    const CWoxMcGroove::SParams p = groove.Params();
    if (std::fabs(p.crossAngle()) < 0.99999 ||
        (std::fabs(f.downOnFace.x) < 0.001 && std::fabs(f.downOnFace.y) < 0.001))
        return;
    bool counts[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        PlanePolygon wall;
        int32_t flags = 0;
        const Vector3D origin = f.bottom + f.left * (k == 0 ? 0.0 : f.width);
        if (ClipWall(body, endPlanes, endSides, origin, f.left, f.along, f.up, f.o, 1.0, wall, flags)) {
            const Box2DData& b = wall.Box();
            counts[k] = b.xMax - b.xMin >= 0.001 && b.yMax - b.yMin >= 0.001;
        }
    }
    if (counts[0] == counts[1])
        return;
    info.isBird = true;
    const int32_t side = groove.GetSide();
    if (side > 4)
        return;
    // The traces on the face of the wall that stays and of the bottom.
    Vector3D wallNormal = counts[0] ? -f.left : f.left;
    Vector3D bottomNormal = f.down;
    const PlanePolygon& face = body.faces[side - 1];
    face.DirToLocal(wallNormal);
    face.DirToLocal(bottomNormal);
    int32_t begFace = counts[0] ? 1 : 3, endFace = 2;
    if (wallNormal.x > 0.0) {
        std::swap(wallNormal, bottomNormal);
        std::swap(begFace, endFace);
    }
    info.birdBegCutFace = begFace;
    info.birdEndCutFace = endFace;
    info.isBirdBeg90 = TraceSquare(wallNormal);
    info.isBirdEnd90 = TraceSquare(bottomNormal);

    // The groove the box would make in the groove's face when the box is taken as a piece
    // meeting the plank: first with the box's wall through the reference line as the face
    // that makes it (the box's face 2), then with its far wall (face 4).
    CWoxPlankBody box;
    if (!p.CalcGroBody(body, box, 0.1, 0.0, 0.0))
        return;
    for (int32_t wall : {2, 4}) {
        IntersectionOptions options;
        options.targetFace = side;
        options.otherFace = wall;
        PlankIntersection answer;
        if (AnalyzePlankIntersection(body, box, options, answer) != 1)
            continue;
        CWoxMcGroove alt;
        if (!SetGrooveFromIntersection(answer, body, alt))
            continue;
        std::copy(alt.par, alt.par + 12, info.birdAltGro);
        return;
    }
}

// The cut angles of a wall in the plank's bottom line turned to the face.
void WallAngles(const CWoxBottomLine3D& turned, const Vector3D& normal, bool atEnd, double& angle, double& bevel)
{
    double acrossWidth = 0.0, acrossHeight = 0.0;
    turned.GetPlaneAngles(normal, acrossWidth, acrossHeight);
    angle = acrossWidth + mc::kPi / 2.0;
    bevel = acrossHeight + mc::kPi / 2.0;
    if (atEnd) {
        angle = mc::kPi - angle;
        bevel = mc::kPi - bevel;
    }
}

// 5. A V at an end: two of the three walls left, cut only by the begin or only by the end.
void VCut(const CWoxPlankBody& body, const std::vector<PlaneEq>& endPlanes, const std::vector<int>& endSides,
          const GrooveFrame& f, double h, GrooveInfo& info)
{
    struct Wall {
        PlanePolygon polygon;
        Vector3D normal;
        int32_t flags = 0;
    } walls[3];
    const Vector3D far = f.bottom + f.left * f.width;
    bool kept[3];
    kept[0] = ClipWall(body, endPlanes, endSides, f.bottom, -f.left, f.along, f.up, f.o, h, walls[0].polygon,
                       walls[0].flags);
    walls[0].normal = -f.left;
    kept[1] = ClipWall(body, endPlanes, endSides, f.bottom, f.down, f.along, f.left, f.o, f.width, walls[1].polygon,
                       walls[1].flags);
    walls[1].normal = f.down;
    kept[2] = ClipWall(body, endPlanes, endSides, far, f.left, f.along, f.up, f.o, h, walls[2].polygon,
                       walls[2].flags);
    walls[2].normal = f.left;

    std::vector<const Wall*> two;
    for (int i = 0; i < 3; ++i)
        if (kept[i])
            two.push_back(&walls[i]);
    if (two.size() != 2)
        return;
    const int32_t flags = two[0]->flags | two[1]->flags;
    if (flags != 1 && flags != 2)
        return;
    const bool atEnd = flags == 2;

    // The long face the two walls' meeting line leaves through.
    Sector3D meeting{};
    if (!Intersect(two[0]->polygon.plane, two[1]->polygon.plane, meeting, nullptr))
        return;
    int best = -1;
    double bestDist = 0.0, bestU = 0.0, bestV = 0.0;
    for (int i = 0; i < 4; ++i) {
        Vector3D hit;
        bool ok = false;
        IntersectSectorPlane(hit, meeting, body.faces[i].plane, ok);
        if (!ok)
            continue;
        double u = 0.0, v = 0.0;
        body.faces[i].ToLocal(hit, u, v);
        const double d = body.faces[i].DistanceToPoint({u, v}, false);
        if (best < 0 || d < bestDist) {
            best = i;
            bestDist = d;
            bestU = u;
            bestV = v;
        }
        if (d < 1e-5)
            break;
    }
    if (best < 0)
        return;
    (atEnd ? info.vEnd : info.vBeg) = best + 1;
    info.vFaceX = bestU;
    info.vFaceY = bestV;

    const Vector3D faceY = body.faces[best].YDir();
    if (two[1]->normal.Dot(faceY) < two[0]->normal.Dot(faceY))
        std::swap(two[0], two[1]);
    CWoxBottomLine3D turned;
    CWoxBottomLine3D::CopyTurned(turned, info.vCutToCurrent ? best + 1 : (best + 1) % 4 + 1, body.bottomLine);
    WallAngles(turned, two[0]->normal, atEnd, info.vAngleR, info.vBevelR);
    WallAngles(turned, two[1]->normal, atEnd, info.vAngleL, info.vBevelL);
    info.vBevelL = mc::kPi - info.vBevelL;

    const Vector3D endNormal = PlaneNormal(body.faces[atEnd ? 5 : 4].plane);
    info.vHun = two[0]->normal.Dot(endNormal) < -kInfoSinOneDegree && two[1]->normal.Dot(endNormal) < -kInfoSinOneDegree;
}

// The largest height from the groove's four bottom corners up to the face plane; false when
// one of them cannot reach it.
bool HeightToFace(const CWoxMcGroove::SParams& p, double& h)
{
    Vector3D along, left, down;
    const double o = p.CalcAxes(along, left, down);
    if (o == 0.0 || std::fabs(down.z) < 1e-12)
        return false;
    const Vector3D b = Vector3D(p.x1(), p.y1(), 0.0) + down * p.depth();
    h = 0.0;
    for (const Vector3D& c : {b, b + along * o, b + along * o + left * p.width(), b + left * p.width()})
        h = std::max(h, c.z / down.z);
    return true;
}

}  // namespace

void CWoxMcGroove::GetGroInfo(IWoxPlankHandler* plank, GrooveInfo& info) const
{
    const int32_t side = GetSide();
    if (side < 1 || side > 6)
        throw std::out_of_range("CWoxMcGroove::GetGroInfo");
    const SParams p = Params();

    // 1. The plank, its face outline as its endings trim it, and their planes.
    const CWoxPlankBody body(plank);
    const PlanePolygon& face = body.faces[side - 1];
    std::vector<PlaneEq> endPlanes;
    std::vector<int> endSides;
    PolyShape ignored;
    body.GetOutlineInPlane(face, ignored, true, &endPlanes, &endSides);
    PolyShape outline;
    if (!TrimPolygonByPlanes(endPlanes, face, outline))
        outline.Clear();
    GrooveFrame f;
    if (!MakeFrame(p, face, f))
        return;

    // 2. Which sides the plank goes on beyond.
    info.begIn = SlabInside(body, f, f.bottom - f.along * 0.01 + f.left * (f.width / 2.0), 0.01, f.width);
    info.endIn = SlabInside(body, f, f.bottom + f.along * f.o + f.left * (f.width / 2.0), 0.01, f.width);
    info.refIn = SlabInside(body, f, f.bottom - f.left * 0.005, f.o, 0.01);
    info.leftIn = SlabInside(body, f, f.bottom + f.left * (f.width + 0.005), f.o, 0.01);
    double ux = 0.0, uy = 0.0;
    Normalize2D(p.x2() - p.x1(), p.y2() - p.y1(), ux, uy);
    if (LeavesOutline(outline, {p.x1(), p.y1()}, {p.x1() - ux * 0.001, p.y1() - uy * 0.001}))
        info.begIn = false;
    if (LeavesOutline(outline, {p.x2(), p.y2()}, {p.x2() + ux * 0.001, p.y2() + uy * 0.001}))
        info.endIn = false;

    // 3. The groove's traces on two other faces, its box run out where it is open.
    CWoxPlankBody box;
    if (p.CalcGroBody(body, box, 0.1, info.begIn ? 0.0 : 1.0, info.endIn ? 0.0 : 1.0)) {
        const bool onSide = side == 2 || side == 4;
        Project(body, onSide ? 3 : 2, box, info.projside1);
        Project(body, onSide ? 1 : 4, box, info.projside2);
        if ((side == 5 || side == 6) && std::hypot(info.projside1.linebot.x2 - info.projside1.linebot.x1,
                                                   info.projside1.linebot.y2 - info.projside1.linebot.y1) < 1e-4) {
            Project(body, 1, box, info.projside1);
            Project(body, 3, box, info.projside2);
        }
    }

    // 4. and 5.
    BirdsMouth(*this, body, endPlanes, endSides, f, info);
    double h = 0.0;
    if (HeightToFace(p, h))
        VCut(body, endPlanes, endSides, f, h, info);
}
