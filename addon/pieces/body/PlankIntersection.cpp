// How two planks meet: crossings, a body inside another and groove candidates.

#include "pieces/body/PlankIntersection.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "machining/McGroove.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"

namespace {

constexpr double kIntersectionPi = 3.14159265358979323846;
// Two faces face each other when their normals' dot product is at most -(1 - cos 1 deg):
// callers rely on faces at a hair over a right angle still counting.
constexpr double kFacingDot = -0.00015230484360873042;
constexpr double kIntersectionOneDegree = 0.017453292519943295;

Vector3D Unit(Vector3D v)
{
    v.Normalize();
    return v;
}

// The box of the body in plan against the caller's polygon.
bool MeetsInPlan(const PolyShape& box, const CWoxPlankBody& body)
{
    API_Box3D b;
    body.GetBoundingBox(b);
    return box.IntersectsRect(b.xMin, b.yMin, b.xMax, b.yMax);
}

// a minus b as pieces: a whole when they do not meet, nothing when b covers a.
void Subtract(const PolyShape& a, const PolyShape& b, PolyShapePtrList& out)
{
    out.Clear();
    if (!a.HasSize())
        return;
    uint16_t status = 0;
    if (PolyDifference(a, b, out, status, nullptr, true) || !out.Empty())
        return;
    if (status == PolyStatus::DifferenceEmpty)
        return;
    if (status == 0 || status == PolyStatus::EmptyOperand) {
        auto* copy = new PolyShape;
        copy->Copy(a);
        out.Append(copy);
    }
}

void ApplyPieceChoice(int32_t choice, PolyShapePtrList& list)
{
    if (choice == -1)
        KeepLastPiece(list);
    else if (choice == 1)
        KeepFirstPiece(list);
}

PolyShape* LastPiece(const PolyShapePtrList& list) { return list.items.back(); }

std::vector<Segment2D> Segments(const PolyShape& p)
{
    std::vector<Segment2D> segs;
    p.GetEdgeSegments(segs, false, true);
    return segs;
}

// The plane with the other face's normal, moved back along the target's length by the
// given distance from that face's origin.
PlaneEq ParallelPlane(const PlanePolygon& otherFace, const CWoxPlankBody& target, double back)
{
    return MakePlane(otherFace.Origin() - target.bottomLine.xDir * back, PlaneNormal(otherFace.plane));
}

// The plane square to the target's length where the face's x axis reaches x.
PlaneEq SquarePlane(const PlanePolygon& face, double x)
{
    const Vector3D axis = Unit(face.XDir());
    return MakePlane(face.Origin() + axis * x, axis);
}

bool HitRange(const PlanePolygon& face1, const PolyShape& p1, const PlanePolygon& face2, const PolyShape& p2,
              const PlaneEq& plane, double& min, double& max)
{
    return face1.GetHitRangeAlongX(plane, min, max, true, &p1) && face2.GetHitRangeAlongX(plane, min, max, false, &p2);
}

// The groove search over the target's and the other's faces; the best stays in out.
bool SearchGrooves(const CWoxPlankBody& target, const CWoxPlankBody& other, const IntersectionOptions& options,
                   int32_t targetFilter, GrooveCandidate& best, bool found)
{
    for (int i = 0; i < 6; ++i) {
        if (targetFilter != 0 && i != targetFilter - 1)
            continue;
        if (options.sideFacesOnly != 0 && i > 3)
            continue;
        for (int j = 0; j < 6; ++j) {
            if (options.otherFace != 0 && j != options.otherFace - 1)
                continue;
            for (int k = 0; k < 2; ++k) {
                PlanePolygon face = other.faces[j];
                if (k == 1)
                    face.TurnQuarter();
                GrooveCandidate candidate;
                candidate.targetFace = i;
                candidate.otherFace = j;
                candidate.turned = k;
                if (!FindGroPlanesX(target, i, other, face, candidate))
                    continue;
                if (!IsBetterGroove(candidate, target, other, targetFilter, best))
                    continue;
                // The groove runs from the other's face y axis side: reversed when that
                // lies on the right of line 1.
                const PlanePolygon& t = target.faces[i];
                Vector3D start;
                t.ToWorld(candidate.x1, candidate.y1, start);
                Point2D p;
                t.ToLocal(start + face.YDir(), p.x, p.y);
                Line2D line;
                line.SetXY(candidate.x1, candidate.y1, candidate.x2, candidate.y2);
                candidate.reversed = line.Project(p, false, nullptr) > 0.0 ? 1 : 0;
                best = candidate;
                found = true;
            }
        }
    }
    return found;
}

// Whether the clipped segment is one piece covering the whole segment.
bool LiesOnFace(const PolyShape& face, double x1, double y1, double x2, double y2)
{
    std::vector<Segment2D> pieces;
    if (face.ClipSegment({x1, y1}, {x2, y2}, pieces, false, true, true, 0.0001) <= 0 && pieces.empty())
        return false;
    if (pieces.size() != 1)
        return false;
    Line2D piece;
    piece.SetXY(pieces[0].x1, pieces[0].y1, pieces[0].x2, pieces[0].y2);
    double a = 0.0, b = 0.0;
    piece.Project({x1, y1}, false, &a);
    piece.Project({x2, y2}, false, &b);
    const double len = piece.length;
    return a >= -1e-4 && a <= len + 1e-4 && b >= -1e-4 && b <= len + 1e-4;
}

double DepthSum(const GrooveCandidate& c) { return c.depth1 + c.depth2 + c.depth3 + c.depth4; }

bool TooDeep(const GrooveCandidate& c, double maxDepth)
{
    const double limit = maxDepth + 1e-5;
    return c.depth1 > limit || c.depth2 > limit || c.depth3 > limit || c.depth4 > limit;
}

// 1 the first wins, -1 it loses, 0 undecided.
int Prefer(bool first, bool second)
{
    if (first && !second)
        return 1;
    if (second && !first)
        return -1;
    return 0;
}

}  // namespace

int AnalyzePlankIntersection(const CWoxPlankBody& target, const CWoxPlankBody& other,
                             const IntersectionOptions& options, PlankIntersection& out)
{
    // 1. The other body cut down to where it meets the target.
    CWoxPlankBody clipped = other;
    const int clip = clipped.ClipToBody(target);
    if (clip == 0)
        return 0;
    // 2. The target does not reach beyond any face of the clipped other: it lies inside.
    if (clip == 3) {
        if (options.box != nullptr && !MeetsInPlan(*options.box, target))
            return 0;
        return 4;
    }
    // 3.
    if (options.box != nullptr && !MeetsInPlan(*options.box, clipped))
        return 0;
    // 4. A crossing answers at once unless the caller wants a piece of it.
    PlankCrossing crossing;
    const bool crossed = FindCrossingPlanes(target, clipped, options, crossing);
    if (crossed && options.pieceChoice == 0) {
        out.crossing = crossing;
        return crossing.kind1 > 1 || crossing.kind2 > 1 ? 2 : 3;
    }
    // 5. and 6. The groove search, once more over all faces when the best misses the
    //    requested face.
    bool found = SearchGrooves(target, clipped, options, options.targetFace, out.groove, false);
    if (options.retry != 0 && options.targetFace != 0 && out.groove.onFace == 0)
        found = SearchGrooves(target, clipped, options, 0, out.groove, found);
    // 7.
    if (options.pieceChoice == 0)
        out.crossing = crossing;
    return found ? 1 : 0;
}

bool FindCrossingPlanes(const CWoxPlankBody& target, const CWoxPlankBody& other, const IntersectionOptions& options,
                        PlankCrossing& out)
{
    CWoxPlankBody a = other;
    // 1. The pair of the target's faces the other passes through, both really cut.
    BodyHits hits;
    a.IntersectWithBody(target, hits);
    int f = -1, s = -1;
    if (!FindCrossedFacePair(hits, a, target, f, s, nullptr, 0))
        return false;
    if (hits.faces[f].cut.vertices.empty() || hits.faces[s].cut.vertices.empty())
        return false;
    out.firstFace = f;
    out.secondFace = s;
    // 2. Only crossings through the long sides. Through the side faces the target's
    //    tolerances at the top and bottom do not count as material to cut.
    if (f > 3)
        return false;
    PlankBodyOffsets reduce;
    if ((f == 1 || f == 3) && target.handler != nullptr) {
        const double top = target.handler->GetTolerance(0);
        const double bottom = target.handler->GetTolerance(2);
        if (top > 0.0011)
            reduce.top = -top;
        if (bottom > 0.0011)
            reduce.bottom = -bottom;
    }
    CWoxPlankBody e;
    e.handler = target.handler;
    const bool eBuilt = e.BuildFaces(target.bottomLine, reduce);
    const CWoxPlankBody* b = &target;
    BodyHits eHits;
    if (eBuilt && a.IntersectWithBody(e, eHits)) {
        b = &e;
        hits = eHits;
    } else {
        a.IntersectWithBody(target, hits);
    }
    // 3. What is left of the two crossed faces, in order along the target.
    PolyShapePtrList list1, list2;
    if (eBuilt) {
        Subtract(e.faces[f], hits.faces[f].cut, list1);
        Subtract(e.faces[s], hits.faces[s].cut, list2);
    }
    list1.SortByBox();
    list2.SortByBox();
    if (list1.Size() > 2)
        PrunePieceEnds(e.faces[f], list1);
    if (list2.Size() > 2)
        PrunePieceEnds(e.faces[s], list2);
    ApplyPieceChoice(options.pieceChoice, list1);
    ApplyPieceChoice(options.pieceChoice, list2);
    // 4. The other, grown a little, must cross the target's whole section.
    PlankBodyOffsets grow;
    grow.top = grow.bottom = grow.left = grow.right = grow.begExt = grow.endExt = 0.001;
    CWoxPlankBody a2;
    if (!a2.BuildFaces(a.bottomLine, grow))
        return false;
    BodyHits hits2;
    if (!b->IntersectWithBody(a2, hits2))
        return false;
    PolyShape outline;
    if (!a2.GetOutlineInPlane(b->faces[4], outline, false, nullptr, nullptr) || !outline.Contains(e.faces[4]))
        return false;
    if (list1.Empty() || list2.Empty())
        return false;
    // 5. The other's faces in the order the target meets them.
    int g = -1, h = -1;
    if (!FindCrossedFacePair(hits2, *b, a2, g, h, nullptr, 0))
        return false;
    const PolyShape& p1 = *list1.Front();
    const PolyShape& p2 = *list2.Front();
    const std::vector<Segment2D> segs1 = Segments(p1), segs2 = Segments(p2);
    const PlanePolygon& ef = e.faces[f];
    const PlanePolygon& es = e.faces[s];
    // 6. The begin side of the cut.
    bool squareBegin = false, squareEnd = false;
    int n = std::max(CountEndEdges(es, p2, segs2, p2.Box().xMin, true), CountEndEdges(ef, p1, segs1, p1.Box().xMin, true));
    double min = 0.0, max = 0.0;
    if (n != 0 && HitRange(ef, p1, es, p2, a.faces[g].plane, min, max)) {
        if (n == 1) {
            out.plane1 = ParallelPlane(a.faces[g], target, max);
            out.kind1 = 1;
        } else {
            out.plane1 = SquarePlane(ef, std::min(p1.Box().xMin, p2.Box().xMin));
            squareBegin = true;
            if (CompareTo(out.plane1, target.faces[4].plane, 1e-4) == 0)
                out.kind1 = 2;
        }
    }
    // 7. The end side.
    n = std::max(CountEndEdges(es, p2, segs2, p2.Box().xMax, false), CountEndEdges(ef, p1, segs1, p1.Box().xMax, false));
    if (n != 0 && HitRange(ef, p1, es, p2, a.faces[h].plane, min, max)) {
        if (n == 1) {
            out.plane2 = ParallelPlane(a.faces[h], target, min);
            out.kind2 = 1;
        } else {
            out.plane2 = SquarePlane(ef, std::max(p1.Box().xMax, p2.Box().xMax));
            squareEnd = true;
            if (CompareTo(out.plane2, target.faces[5].plane, 1e-4) == 0)
                out.kind2 = 2;
        }
    }
    // 8. The other reaches the target's section corners where a square plane cuts it.
    PlankBodyOffsets offsets;
    if (squareBegin)
        GrowToEndCorners(*b, f, s, p1, p2, a.faces, b->bottomLine.p0, offsets);
    if (squareEnd)
        GrowToEndCorners(*b, f, s, p1, p2, a.faces, b->bottomLine.p1, offsets);
    const CWoxBottomLine3D aLine = a.bottomLine;
    a.BuildFaces(aLine, offsets);
    // 9. A second crossing further along gives the third plane.
    if (out.kind1 == 0 && out.kind2 == 0)
        return false;
    if (list1.Size() > 1 && list2.Size() > 1) {
        const PolyShape& l1 = *LastPiece(list1);
        const PolyShape& l2 = *LastPiece(list2);
        const int count = std::max(CountEndEdges(ef, l1, Segments(l1), l1.Box().xMin, true),
                                   CountEndEdges(ef, l2, Segments(l2), l2.Box().xMin, true));
        if (count == 1) {
            if (HitRange(ef, l1, es, l2, a.faces[g].plane, min, max)) {
                out.plane3 = ParallelPlane(a.faces[g], target, max);
                out.kind3 = 1;
            }
        } else {
            out.plane3 = SquarePlane(ef, std::min(l1.Box().xMin, l2.Box().xMin));
            out.kind3 = count > 1 ? 2 : 1;
        }
    }
    return true;
}

bool FindGroPlanesX(const CWoxPlankBody& target, int face, const CWoxPlankBody& other,
                    const PlanePolygon& otherFace, GrooveCandidate& out)
{
    if (face < 0 || face > 5)
        throw std::out_of_range("FindGroPlanesX");
    const PlanePolygon& t = target.faces[face];
    const Vector3D tn = PlaneNormal(t.plane);
    const Vector3D mn = PlaneNormal(otherFace.plane);
    // 1.
    if (tn.Dot(mn) > kFacingDot)
        return false;
    // 2.
    out.width = otherFace.height;
    // 3. Each corner of the other's face dropped along its inward normal onto the target's
    //    face plane: the depth there and the groove's lines.
    const double w = otherFace.width, h = otherFace.height;
    const double corners[4][2] = {{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}};
    Vector3D corner[4], hit[4];
    double depth[4];
    Point2D local[4];
    for (int c = 0; c < 4; ++c) {
        otherFace.ToWorld(corners[c][0], corners[c][1], corner[c]);
        const Sector3D line = SectorOf(corner[c], corner[c] - mn);
        bool ok = false;
        IntersectSectorPlane(hit[c], line, t.plane, ok);
        if (!ok)
            return false;
        depth[c] = hit[c].SignedDistAlong(line);
        t.ToLocal(hit[c], local[c].x, local[c].y);
    }
    out.x1 = local[0].x;
    out.y1 = local[0].y;
    out.x2 = local[1].x;
    out.y2 = local[1].y;
    out.depth1 = depth[0];
    out.depth2 = depth[1];
    out.l2x1 = local[2].x;
    out.l2y1 = local[2].y;
    out.l2x2 = local[3].x;
    out.l2y2 = local[3].y;
    out.depth3 = depth[2];
    out.depth4 = depth[3];
    // 4. The other must fill the space between its face and the target's face along at
    //    least one long edge and not leave it empty along the other.
    const Vector3D my = Unit(otherFace.YDir());
    const int v = ClassifyGrooveRegion(target, other, corner[0], hit[0], corner[1], hit[1], my,
                                       mn * (depth[0] < 0.0 ? 1.0 : -1.0));
    const int u = ClassifyGrooveRegion(target, other, corner[2], hit[2], corner[3], hit[3], my,
                                       mn * (depth[2] < 0.0 ? 1.0 : -1.0));
    if (!((v == 2 && u > 0) || (u == 2 && v > 0)))
        return false;
    // 5.
    out.angle = kIntersectionPi / 2.0 - std::acos(std::clamp(my.Dot(tn), -1.0, 1.0));
    return true;
}

int ClassifyGrooveRegion(const CWoxPlankBody& target, const CWoxPlankBody& other, const Vector3D& cornerA,
                         const Vector3D& hitA, const Vector3D& cornerB, const Vector3D& hitB, const Vector3D& normal,
                         const Vector3D& direction)
{
    // 1.
    const Vector3D edge = cornerB - cornerA;
    if (edge.Length() < 1e-4)
        return 0;
    // 2. The plane through the face's edge, square to the face's y axis.
    PlanePolygon plane;
    plane.InitRect(MakePlane(cornerA, normal), Unit(edge), direction, cornerA, 1.0, 1.0);
    Point2D ha, cb, hb;
    plane.ToLocal(hitA, ha.x, ha.y);
    plane.ToLocal(cornerB, cb.x, cb.y);
    plane.ToLocal(hitB, hb.x, hb.y);
    // 3. Both hits on or behind the edge: the edge lies on or outside the target's face.
    if (ha.y <= 1e-4 && hb.y <= 1e-4)
        return ha.y > -1e-4 || hb.y > -1e-4 ? 1 : 0;
    // 4. The region between the edge and the hit line, a triangle where they cross.
    Line2D edgeLine, hitLine;
    edgeLine.SetXY(0.0, 0.0, cb.x, cb.y);
    hitLine.SetXY(ha.x, ha.y, hb.x, hb.y);
    double cx = 0.0, cy = 0.0;
    const bool crossing = edgeLine.Intersect(hitLine, cx, cy) && edgeLine.InBox(cx, cy, 1e-5);
    PolyShape region;
    if (!crossing) {
        region.AddVertex(0.0, 0.0);
        region.AddVertex(cb.x, cb.y);
        region.AddVertex(hb.x, hb.y);
        region.AddVertex(ha.x, ha.y);
    } else if (ha.y > 0.0) {
        region.AddVertex(0.0, 0.0);
        region.AddVertex(cx, cy);
        region.AddVertex(ha.x, ha.y);
    } else {
        region.AddVertex(cx, cy);
        region.AddVertex(cb.x, cb.y);
        region.AddVertex(hb.x, hb.y);
    }
    region.CloseContour();
    // 5. Filled when nothing of it inside the target lies outside the other.
    if (!region.Finish())
        return 0;
    PolyShape targetSection, otherSection;
    if (!CWoxPlankBody::SectionByPlane(target, plane, targetSection) ||
        !CWoxPlankBody::SectionByPlane(other, plane, otherSection))
        return 2;
    PolyShapePtrList inside;
    uint16_t status = 0;
    PolyIntersect(region, targetSection, inside, status, nullptr, true);
    for (PolyShape* piece : inside.items) {
        PolyShapePtrList left;
        Subtract(*piece, otherSection, left);
        if (!left.Empty())
            return 0;
    }
    return 2;
}

double GrooveSlope(const GrooveCandidate& c)
{
    const double delta = c.depth2 - c.depth1;
    if (std::fabs(delta) < 5e-4)
        return 0.0;
    const double plan = std::hypot(c.x2 - c.x1, c.y2 - c.y1);
    return std::asin(std::clamp(delta / plan, -1.0, 1.0));
}

bool IsBetterGroove(GrooveCandidate& candidate, const CWoxPlankBody& target, const CWoxPlankBody&,
                    int32_t targetFilter, const GrooveCandidate& best)
{
    const PlanePolygon& face = target.faces[candidate.targetFace];
    candidate.slope = GrooveSlope(candidate);
    candidate.length = std::hypot(candidate.x2 - candidate.x1, candidate.y2 - candidate.y1);
    candidate.distance =
        face.DistanceToPoint({(candidate.x1 + candidate.x2) / 2.0, (candidate.y1 + candidate.y2) / 2.0}, false);
    candidate.onFace = LiesOnFace(face, candidate.x1, candidate.y1, candidate.x2, candidate.y2) ||
                               LiesOnFace(face, candidate.l2x1, candidate.l2y1, candidate.l2x2, candidate.l2y2)
                           ? 1
                           : 0;
    // 1.
    if (best.length == 0.0)  // exact: a best that was never set
        return true;
    // 2.
    if (targetFilter != 0)
        if (int r = Prefer(candidate.targetFace == targetFilter - 1, best.targetFace == targetFilter - 1))
            return r > 0;
    // 3.
    const double d = std::max(target.bottomLine.width, target.bottomLine.height);
    if (candidate.distance < d && best.distance > d)
        return true;
    if (candidate.distance > d && best.distance < d)
        return false;
    // 4. The environment's limits are read once per environment; without one the settings
    //    are asked at each comparison.
    const double maxDepth = CurrentCncLimits().grooveMaxDepth;
    if (int r = Prefer(!TooDeep(candidate, maxDepth), !TooDeep(best, maxDepth)))
        return r > 0;
    // 5.
    if (int r = Prefer(candidate.onFace != 0, best.onFace != 0))
        return r > 0;
    // 6. A side face of the other makes a better groove than its end.
    if (candidate.otherFace < 4 && best.otherFace >= 4 && (candidate.targetFace < 4 || best.targetFace >= 4))
        return true;
    if (candidate.otherFace >= 4 && best.otherFace < 4)
        return false;
    // 7.
    if (candidate.otherFace < 4)
        if (int r = Prefer(candidate.turned == 0, best.turned == 0))
            return r > 0;
    // 8.
    const double sc = std::fabs(candidate.angle) + std::fabs(candidate.slope);
    const double sb = std::fabs(best.angle) + std::fabs(best.slope);
    if (sc < sb - kIntersectionOneDegree)
        return true;
    if (sc > sb + kIntersectionOneDegree)
        return false;
    // 9.
    const double dc = DepthSum(candidate), db = DepthSum(best);
    if (dc < db - 0.001)
        return true;
    if (std::fabs(dc - db) <= 0.001 && candidate.length > best.length + 1e-5)
        return true;
    // 10.
    return false;
}

bool SetGrooveFromIntersection(const PlankIntersection& answer, const CWoxPlankBody& target, CWoxMcGroove& groove)
{
    const GrooveCandidate& c = answer.groove;
    CWoxMcGroove::SParams p = groove.Params();
    p.face() = c.targetFace + 1;
    p.x1() = c.x1;
    p.y1() = c.y1;
    p.x2() = c.x2;
    p.y2() = c.y2;
    p.depth() = c.depth1;
    p.width() = c.width;
    p.crossAngle() = c.angle * 180.0 / kIntersectionPi;
    p.tilt() = GrooveSlope(c) * 180.0 / kIntersectionPi;
    if (c.reversed != 0)
        p.Reverse();
    struct ClipGuard {
        McClipData data;
        ~ClipGuard() { data.Clear(); }
    } clip;
    groove.ClipToPlank(target, clip.data);
    return true;
}

int CountEndEdges(const PlanePolygon& face, const PolyShape& polygon, const std::vector<Segment2D>& segs, double x,
                  bool atMinimum)
{
    const int n = int(segs.size());
    int k = -1;
    for (int i = 0; i < n && k < 0; ++i)
        if (std::fabs(segs[i].x1 - x) <= 1e-4)
            k = i;
    if (k < 0)
        return 0;
    const Box2DData& box = polygon.Box();
    const double from = atMinimum ? box.yMax : box.yMin;
    const double to = atMinimum ? box.yMin : box.yMax;
    // Back to the edge that starts at the one extreme...
    int start = -1;
    for (int step = 0; step < n && start < 0; ++step) {
        const int i = ((k - step) % n + n) % n;
        if (std::fabs(segs[i].y1 - from) <= 1e-4)
            start = i;
    }
    if (start < 0)
        return 0;
    // ...then on to the edge that ends at the other.
    int count = 0, last = -1;
    for (int step = 0; step < n && last < 0; ++step) {
        const int i = (start + step) % n;
        ++count;
        if (std::fabs(segs[i].y2 - to) <= 1e-4)
            last = i;
    }
    if (last < 0)
        return 0;
    // A single edge on the face's own end line is no cut.
    const double own = atMinimum ? face.Box().xMin : face.Box().xMax;
    if (count == 1 && std::fabs(segs[last].x1 - own) <= 1e-4 && std::fabs(segs[last].x2 - own) <= 1e-4)
        return 0;
    return count;
}

int FaceStripTest(const PlanePolygon& face, const PolyShape& polygon, const PlanePolygon& otherFace)
{
    double uA = 0.0, vA = 0.0, uB = 0.0, vB = 0.0;
    const int chord = face.CommonChord(otherFace, uA, vA, uB, vB);
    if (chord == 0)
        return -1;
    if (chord == 1)
        return 1;
    // The chord swept into the face along the other face's normal.
    double du = 0.0, dv = 0.0;
    face.ToLocal(face.Origin() + PlaneNormal(otherFace.plane), du, dv);
    PolyShape strip;
    strip.AddVertex(uA, vA);
    strip.AddVertex(uB, vB);
    strip.AddVertex(uB + du, vB + dv);
    strip.AddVertex(uA + du, vA + dv);
    strip.CloseContour();
    if (!strip.Finish())
        return -1;
    return strip.Overlaps(polygon) ? 0 : 2;
}

void GrowToEndCorners(const CWoxPlankBody& body, int firstFace, int secondFace, const PolyShape& piece1,
                      const PolyShape& piece2, const PlanePolygon otherFaces[6], const Vector3D& endPoint,
                      PlankBodyOffsets& offsets)
{
    for (int k = 0; k < 6; ++k) {
        const int a = FaceStripTest(body.faces[firstFace], piece1, otherFaces[k]);
        if (a <= 0)
            continue;
        const int b = FaceStripTest(body.faces[secondFace], piece2, otherFaces[k]);
        if (b <= 0 || (a != 2 && b != 2))
            continue;
        double c = -1e100;
        for (int corner = 0; corner < 4; ++corner) {
            Vector3D p;
            body.bottomLine.CornerPoint(endPoint, corner, p);
            c = std::max(c, PlaneDist(otherFaces[k].plane, p));
        }
        if (c < 1e-4)
            continue;
        switch (k) {
        case 0: offsets.top = c; break;
        case 1: offsets.right = c; break;
        case 2: offsets.bottom = c; break;
        case 3: offsets.left = c; break;
        case 4: offsets.begExt = c; break;
        default: offsets.endExt = c; break;
        }
    }
}

void PrunePieceEnds(const PlanePolygon& face, PolyShapePtrList& pieces)
{
    auto& items = pieces.items;
    const Box2DData& fb = face.Box();
    if (items.size() > 2) {
        auto first = items.begin(), second = std::next(first);
        if (std::fabs((*first)->Box().xMin - fb.xMin) <= 1e-4 && std::fabs((*second)->Box().xMin - fb.xMin) <= 1e-4) {
            auto drop = (*second)->Box().xMax < (*first)->Box().xMax ? second : first;
            delete *drop;
            items.erase(drop);
        }
    }
    if (items.size() >= 3) {
        auto last = std::prev(items.end()), before = std::prev(last);
        if (std::fabs((*last)->Box().xMax - fb.xMax) <= 1e-4 && std::fabs((*before)->Box().xMax - fb.xMax) <= 1e-4) {
            auto drop = (*before)->Box().xMin > (*last)->Box().xMin ? before : last;
            delete *drop;
            items.erase(drop);
        }
    }
}

void KeepLastPiece(PolyShapePtrList& pieces)
{
    while (pieces.items.size() > 1) {
        delete pieces.items.front();
        pieces.items.pop_front();
    }
}

void KeepFirstPiece(PolyShapePtrList& pieces)
{
    while (pieces.items.size() > 1) {
        delete pieces.items.back();
        pieces.items.pop_back();
    }
}
