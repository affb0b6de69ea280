// Questions between two bodies: where one cuts into the other, the part of one inside the
// other, and the pair of faces one passes through.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/GeomEps.h"
#include "pieces/body/PlankBody.h"

namespace {

bool IsValidPlane(const PlaneEq& p) { return std::fabs(p.a) + std::fabs(p.b) + std::fabs(p.c) > 0.5; }

// The box of every part of the list that has an area; false when none has.
bool ClipPartsBox(const PolyShapePtrList& parts, Box2DData& out)
{
    bool any = false;
    for (const PolyShape* p : parts.items) {
        if (p == nullptr || !p->HasSize())
            continue;
        const Box2DData& pb = p->Box();
        if (!any) {
            out = pb;
        } else {
            out.xMin = std::min(out.xMin, pb.xMin);
            out.yMin = std::min(out.yMin, pb.yMin);
            out.xMax = std::max(out.xMax, pb.xMax);
            out.yMax = std::max(out.yMax, pb.yMax);
        }
        any = true;
    }
    return any;
}

// The box (in the face's local coordinates) of what every face plane of the other body
// leaves of the face; false when nothing is left. A plane's cut keeps one piece, so the cuts
// run on the face's rectangle, which stays convex; a face cut to another shape (a board
// around a window: a hole, a notch) is then met with what they left, so that only its
// material counts and a part lying in its opening leaves nothing.
bool CutByBody(const PlanePolygon& face, const CWoxPlankBody& other, bool testWhenParallel, Box2DData& out)
{
    const bool plain = CWoxPlankBody::IsPlainFace(face);
    PolyShape cut;
    if (plain) {
        cut.Copy(face);
    } else {
        const Box2DData& b = face.Box();
        if (!cut.SetRect(b.xMin, b.yMin, b.xMax, b.yMax))
            return false;
    }
    for (const PlanePolygon& o : other.faces)
        if (!face.CutPolyByPlane(cut, o.plane, true, testWhenParallel))
            return false;
    if (plain) {
        out = cut.Box();
        return true;
    }
    PolyShapePtrList parts;
    uint16_t status = 0;
    PolyIntersect(cut, face, parts, status, nullptr, true);
    return ClipPartsBox(parts, out);
}

// Whether the point lies inside the body, farther than the on-plane band within every face
// plane, and, seen square to each face cut to another shape than its rectangle (a board
// around a window), on that face's polygon, so that the opening is left out.
bool PointInBody(const CWoxPlankBody& body, const Vector3D& p)
{
    if (!CWoxPlankBody::WithinFacePlanes(body, p))
        return false;
    for (const PlanePolygon& f : body.faces) {
        if (CWoxPlankBody::IsPlainFace(f))
            continue;
        double u = 0.0, v = 0.0;
        f.ToLocal(p, u, v);
        if (!f.ContainsPoint(u, v, true))
            return false;
    }
    return true;
}

// The box (in the face's local coordinates) of the face's polygon where the other body,
// seen square to the face, lies over it; false when it lies over none of it. The other body
// is convex: seen square to a plane it is the hull of its corners there.
bool MaterialUnderBody(const PlanePolygon& face, const CWoxPlankBody& other, Box2DData& out)
{
    Vector3D corners[8];
    other.GetCorners(corners);
    std::vector<Point2D> pts(8);
    for (int k = 0; k < 8; ++k)
        face.ToLocal(corners[k], pts[k].x, pts[k].y);
    std::sort(pts.begin(), pts.end(), [](const Point2D& a, const Point2D& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // The hull counter-clockwise, its lower chain then its upper one.
    auto turn = [](const Point2D& o, const Point2D& a, const Point2D& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Point2D> hull(16);
    size_t n = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (n >= 2 && turn(hull[n - 2], hull[n - 1], pts[i]) <= 0.0)
            --n;
        hull[n++] = pts[i];
    }
    for (size_t i = pts.size() - 1, lower = n + 1; i-- > 0;) {
        while (n >= lower && turn(hull[n - 2], hull[n - 1], pts[i]) <= 0.0)
            --n;
        hull[n++] = pts[i];
    }
    if (n < 4)
        return false;  // no area seen square to the face
    PolyShape seen;
    for (size_t i = 0; i + 1 < n; ++i)
        seen.AddVertex(hull[i].x, hull[i].y);
    seen.CloseContour();
    if (!seen.Finish())
        return false;
    PolyShapePtrList parts;
    uint16_t status = 0;
    PolyIntersect(seen, face, parts, status, nullptr, true);
    return ClipPartsBox(parts, out);
}

}  // namespace

void PlankBodyClipRanges::Range::Add(double v)
{
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    touched = true;
}

void PlankBodyClipRanges::AddFaceBox(int i, const Box2DData& b, double w)
{
    if (i == 0 || i == 2) {
        along.Add(b.xMin, b.xMax);
        across.Add(b.yMin, b.yMax);
    } else if (i == 1 || i == 3) {
        along.Add(b.xMin, b.xMax);
        up.Add(b.yMin, b.yMax);
    } else {
        across.Add(w - b.xMax, w - b.xMin);
        up.Add(b.yMin, b.yMax);
    }
}

void PlankBodyClipRanges::AddFaceInside(int i, double len, double w, double h)
{
    switch (i) {
    case 0: up.Add(h); break;
    case 1: across.Add(0.0); break;
    case 2: up.Add(0.0); break;
    case 3: across.Add(w); break;
    case 4: along.Add(0.0); break;
    default: along.Add(len); break;
    }
}

void PlankBodyClipRanges::AddCorner(const double at[3])
{
    for (int k = 0; k < 3; ++k) {
        Range& r = k == 0 ? along : k == 1 ? across : up;
        if (!r.touched || at[k] < r.lo - kOnPlane || at[k] > r.hi + kOnPlane)
            r.Add(at[k]);
    }
}

bool PlankBodyClipRanges::Limit(const PlankBodyClipRanges& bounds)
{
    if (!bounds.along.touched && !bounds.across.touched && !bounds.up.touched)
        return false;
    for (int k = 0; k < 3; ++k) {
        Range& r = k == 0 ? along : k == 1 ? across : up;
        const Range& b = k == 0 ? bounds.along : k == 1 ? bounds.across : bounds.up;
        if (!b.touched)
            continue;
        if (!r.touched) {
            r = b;
            continue;
        }
        r.lo = std::max(r.lo, b.lo);
        r.hi = std::min(r.hi, b.hi);
        if (r.lo > r.hi)
            return false;
    }
    return true;
}

PlankBodyOffsets PlankBodyClipRanges::Offsets(double len, double w, double h) const
{
    PlankBodyOffsets offsets;
    if (along.touched) {
        offsets.begExt = -along.lo;
        offsets.endExt = along.hi - len;
    }
    if (across.touched) {
        offsets.right = -across.lo;
        offsets.left = across.hi - w;
    }
    if (up.touched) {
        offsets.bottom = -up.lo;
        offsets.top = up.hi - h;
    }
    return offsets;
}

bool CWoxPlankBody::IntersectWithBody(const CWoxPlankBody& other, BodyHits& hits) const
{
    hits.Clear();
    // 1. This body's prism: its four long sides.
    const PlaneEq sides[4] = {faces[0].plane, faces[1].plane, faces[2].plane, faces[3].plane};
    for (const PlaneEq& p : sides)
        if (!IsValidPlane(p))
            return false;
    const Sector3D line = SectorOf(bottomLine.p0, bottomLine.p1);
    bool withinLength = false;
    for (int i = 0; i < 6; ++i) {
        const PlanePolygon& face = other.faces[i];
        if (!IsValidPlane(face.plane))
            continue;
        BodyFaceHit& hit = hits.faces[i];
        // 2. What the prism cuts out of the face's plane, and whether that lies across
        //    the face's band even when it misses the face itself.
        face.ClipByFourPlanes(sides, hit.cut, hit.overlap);
        const bool hasCut = !hit.cut.vertices.empty();
        const bool hasOverlap = !hit.overlap.vertices.empty();
        hit.inBand = hasCut;
        if (hasCut && !hasOverlap) {
            if (i >= 4) {
                hit.inBand = false;
            } else {
                Box2DData across;
                hit.cut.GetExtentAlongLine({0.0, 0.0}, {-1.0, 0.0}, across, true);
                hit.inBand = across.xMin - 1e-4 <= face.height && across.xMax + 1e-4 >= 0.0;
            }
        }
        // 3. Where the bottom line meets the face's plane.
        IntersectSectorPlane(hit.point, line, face.plane, hit.lineMeetsPlane);
        if (!hit.lineMeetsPlane)
            continue;
        hit.position = hit.point.SignedDistAlong(line);
        if (hit.position > -0.001 && hit.position < bottomLine.length + 0.001)
            withinLength = true;
        if (hasOverlap)
            ++hits.overlapCount;
        if (hit.inBand)
            ++hits.bandCount;
    }
    // 4.
    return withinLength && hits.overlapCount != 0;
}

bool CWoxPlankBody::IntersectsBody(const CWoxPlankBody& other) const
{
    const PlaneEq sides[4] = {faces[0].plane, faces[1].plane, faces[2].plane, faces[3].plane};
    for (const PlaneEq& p : sides)
        if (!IsValidPlane(p))
            return false;
    // The length first: where the bottom line meets the faces' planes needs no polygon.
    const Sector3D line = SectorOf(bottomLine.p0, bottomLine.p1);
    bool meets[6] = {false, false, false, false, false, false};
    bool withinLength = false;
    for (int i = 0; i < 6; ++i) {
        const PlanePolygon& face = other.faces[i];
        if (!IsValidPlane(face.plane))
            continue;
        Vector3D point;
        IntersectSectorPlane(point, line, face.plane, meets[i]);
        if (!meets[i])
            continue;
        const double position = point.SignedDistAlong(line);
        if (position > -0.001 && position < bottomLine.length + 0.001)
            withinLength = true;
    }
    if (!withinLength)
        return false;
    // Then the faces the line meets, until one overlaps what the prism cuts out of its plane;
    // the polygon booleans only where the quick answer is not clear.
    PolyShape cut, overlap;
    for (int i = 0; i < 6; ++i) {
        if (!meets[i])
            continue;
        const int quick = other.faces[i].FourPlanesOverlapQuick(sides);
        if (quick == 1)
            return true;
        if (quick == 0)
            continue;
        other.faces[i].ClipByFourPlanes(sides, cut, overlap);
        if (!overlap.vertices.empty())
            return true;
    }
    return false;
}

int CWoxPlankBody::ClipToBody(const CWoxPlankBody& other)
{
    const double w = bottomLine.width, h = bottomLine.height, len = bottomLine.length;
    // In this body's coordinates: along the length from P0, across the width from the
    // right side, up the height from the bottom.
    PlankBodyClipRanges ranges;
    bool anyKept = false;
    for (int i = 0; i < 6; ++i) {
        // 1. and 2. The other body's footprint on the face widens the two ranges the
        //    face's axes run along.
        Box2DData kept;
        if (!CutByBody(faces[i], other, false, kept))
            continue;
        anyKept = true;
        ranges.AddFaceBox(i, kept, w);
        // 3. A face inside the other body also bounds the third range.
        Box2DData inside;
        if (!CutByBody(faces[i], other, true, inside))
            continue;
        ranges.AddFaceInside(i, len, w, h);
    }
    // 4. The other body's corners inside this one are corners of the common part that no
    //    face of this body carries (a brace behind the middle of a board, clear of its
    //    rim): each widens all three ranges, held within this body.
    //    A corner the faces' cuts hold to within the on-plane band widens nothing.
    Vector3D corners[8];
    other.GetCorners(corners);
    for (const Vector3D& p : corners) {
        if (!PointInBody(*this, p))
            continue;
        anyKept = true;
        double at[3];
        GetBoxPosition(p, at);
        ranges.AddCorner(at);
    }
    if (!anyKept)
        return 0;
    // 5. A pair of opposite faces cut to another shape than their rectangles (a board around
    //    a window) has its material only where their polygons lie: the common part lies, seen
    //    square to them, where the other body lies over one of them. The faces beside them
    //    keep their rectangles and know nothing of the opening.
    for (const auto& pair : kOppositeFacePairs) {
        if (IsPlainFace(faces[pair[0]]) && IsPlainFace(faces[pair[1]]))
            continue;
        PlankBodyClipRanges material;
        for (int f : pair) {
            Box2DData b;
            if (MaterialUnderBody(faces[f], other, b))
                material.AddFaceBox(f, b, w);
        }
        if (!ranges.Limit(material))
            return 0;
    }

    const PlankBodyOffsets offsets = ranges.Offsets(len, w, h);
    const CWoxBottomLine3D line = bottomLine;
    if (!BuildFaces(line, offsets))
        return 0;

    // How the other body lies against each face of the clipped box.
    int inside = 0;
    for (int i : {0, 2, 1, 3, 4, 5}) {
        double min = 0.0, max = 0.0;
        other.GetPlaneRange(faces[i].plane, min, max);
        if (min > -1e-4)
            return 0;  // the other body does not reach inside this face
        if (max < 1e-4)
            ++inside;  // nor does it pass beyond it
    }
    if (inside == 0)
        return 1;
    return inside == 6 ? 3 : 2;
}

bool FindCrossedFacePair(const BodyHits& hits, const CWoxPlankBody& a, const CWoxPlankBody& b, int& first,
                         int& second, EndFacePlanes* ends, int skipMask)
{
    PlanePolygon beginFace, endFace, guide;
    if (ends != nullptr) {
        *ends = EndFacePlanes{};
        b.GetEndFace(true, beginFace);
        b.GetEndFace(false, endFace);
        // A's vertical centre plane, reaching far beyond both its ends.
        const CWoxBottomLine3D& bl = a.bottomLine;
        const Vector3D origin = a.faces[1].Origin() + bl.yDir * (bl.width / 2.0) - bl.xDir * 50.0;
        guide.InitRect(MakePlane(origin, PlaneNormal(a.faces[1].plane)), bl.xDir, bl.zDir, origin, bl.length + 100.0,
                       bl.height);
    }
    const Sector3D line = SectorOf(a.bottomLine.p0, a.bottomLine.p1);

    int overlapping = 0, last = -1;
    for (int i = 0; i < 6; ++i) {
        if (skipMask & (1 << i))
            continue;
        PolyShape section;
        if (CWoxPlankBody::SectionByPlane(a, b.faces[i], section) && section.Overlaps(b.faces[i])) {
            ++overlapping;
            last = i;
        }
        if (ends == nullptr)
            continue;
        const PlanePolygon& face = i < 4 ? b.faces[i] : (i == 4 ? beginFace : endFace);
        EndFacePlanes::Slot& slot = ends->slots[i == 5 ? 1 : 0];
        slot.lineMeets = 0;
        double uA, vA, uB, vB;
        if (face.CommonChord(guide, uA, vA, uB, vB) == 2) {
            slot.plane = face.plane;
            // A shaped end face keeps its y axis up the section, so its own normal at the
            // end points into the piece; the slot holds it turned outward, as a plain end's.
            if (i >= 4 && PlaneNormal(slot.plane).Dot(i == 4 ? -b.bottomLine.xDir : b.bottomLine.xDir) < 0.0)
                slot.plane = {-slot.plane.a, -slot.plane.b, -slot.plane.c, -slot.plane.d};
            bool meets = false;
            IntersectSectorPlane(slot.point, line, face.plane, meets);
            slot.lineMeets = meets ? 1 : 0;
            if (meets)
                slot.position = slot.point.SignedDistAlong(line);
        }
    }

    const int* pair = nullptr;
    if (overlapping == 1) {
        for (const auto& p : kOppositeFacePairs)
            if (p[0] == last || p[1] == last)
                pair = p;
    } else {
        for (const auto& p : kOppositeFacePairs) {
            if (skipMask & (1 << p[0]))
                continue;
            if (!hits.faces[p[0]].overlap.vertices.empty() || !hits.faces[p[1]].overlap.vertices.empty()) {
                pair = p;
                break;
            }
        }
    }
    if (pair == nullptr)
        return false;
    first = pair[0];
    second = pair[1];
    if (hits.faces[first].position > hits.faces[second].position)
        std::swap(first, second);
    return true;
}

bool CWoxPlankBody::Touches(const CWoxPlankBody& other) const
{
    BodyHits hits;
    IntersectWithBody(other, hits);
    return hits.overlapCount != 0;
}
