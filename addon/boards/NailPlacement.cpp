// Regions, edge rows and crossings of the automatic nailing.

#include "boards/NailPlacement.h"

#include <algorithm>
#include <cmath>

#include "geometry/GeomEps.h"
#include "machining/McList.h"
#include "machining/McBase.h"
#include "pieces/body/PlankBody.h"
#include "shell/TextUtils.h"

namespace {

// An edge runs along a plank when it lies within a degree of its axis.
constexpr double kNailEdgeAlongCos = 0.9998476951563913;
constexpr double kNailMinPiece = 0.0001;
constexpr double kNailGrow = 0.001;
constexpr double kNailCornerBox = 0.00001;
// Two polygons' boxes this far apart: no part in common, whatever the engine's rounding.
constexpr double kNailBoxesApart = 1e-5;

// The box of the polygon's vertices; false for a polygon with arcs (which may reach beyond
// them) or without vertices.
bool NailVertexBox(const PolyShape& p, Box2DData& box)
{
    box = {1e100, 1e100, -1e100, -1e100};
    bool any = false;
    for (const PolyVertex& v : p.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        if ((v.flags & PV_ARC) != 0)
            return false;
        box.xMin = std::min(box.xMin, v.x);
        box.xMax = std::max(box.xMax, v.x);
        box.yMin = std::min(box.yMin, v.y);
        box.yMax = std::max(box.yMax, v.y);
        any = true;
    }
    return any;
}

bool NailInBox(const Line2D& line, const Point2D& p, double widen)
{
    return p.x >= std::min(line.P1.x, line.P2.x) - widen && p.x <= std::max(line.P1.x, line.P2.x) + widen &&
           p.y >= std::min(line.P1.y, line.P2.y) - widen && p.y <= std::max(line.P1.y, line.P2.y) + widen;
}

// The smaller position of the line's two ends along the axis.
double NailLeastAlong(const Line2D& line, const Line2D& axis)
{
    double t1 = 0.0, t2 = 0.0;
    axis.Project(line.P1, false, &t1);
    axis.Project(line.P2, false, &t2);
    return std::min(t1, t2);
}

// A cut's reach this near the engine's on-plane tolerance, and a reach this near the clip's
// 1e-4, cannot be told apart from the engine's rounding to micrometres: the clip is asked.
constexpr double kNailCutUnsure = 5e-6;
constexpr double kNailReachUnsure = 3e-5;
constexpr double kNailClipReach = 1e-4;
constexpr double kNailOnLine = 1e-7;

enum class NailCut { Kept, Gone, Unsure };

// Line2D::Project(p, false, nullptr), the signed distance of p from the line (positive to its
// right, 0 within kSamePoint), worked out with the same foot and length; the side is told by
// the cross product instead of two arc tangents, which agree for every point kSamePoint or
// more off the line. The hand-worked cut takes it for every corner of every cut.
double NailCutSideDist(const Line2D& line, const Point2D& p)
{
    Point2D f;
    if (line.vertical) {
        f = {line.P1.x, p.y};
    } else if (std::fabs(line.slope) < kFlatSlope) {
        f = {p.x, line.P1.y};
    } else {
        f.x = (p.y + p.x / line.slope - line.intercept) / (line.slope + 1.0 / line.slope);
        f.y = line.slope * f.x + line.intercept;
    }
    const double ex = p.x - f.x, ey = p.y - f.y;
    const double d = std::sqrt(ex * ex + ey * ey);
    if (d < kSamePoint)
        return 0.0;
    return line.dx * ey - line.dy * ex > 0.0 ? -d : d;
}

// The ring (one contour of straight edges) less the side of the line that CutByLine with this
// side takes away. A ring the cut might split, or might leave a spike on the line, is
// unsure: the engine would keep such a polygon whole, or drop the spike.
// Buffers the cuts of one clip reuse.
struct NailCutScratch {
    std::vector<Point2D> ring, out;
    std::vector<double> dist;
};

NailCut NailCutRing(NailCutScratch& scratch, const Point2D& a, const Point2D& b, int side)
{
    std::vector<Point2D>& ring = scratch.ring;
    Line2D line;
    line.Set(a, b);
    double lo = 1e100, hi = -1e100;
    for (const Point2D& p : ring) {
        const double d = NailCutSideDist(line, p);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    if (std::fabs(lo + kOnPlane) < kNailCutUnsure || std::fabs(hi - kOnPlane) < kNailCutUnsure)
        return NailCut::Unsure;
    // Positive to the right of the line; the left is kept for a side >= 0.
    const bool keepLeft = side >= 0;
    if (keepLeft ? lo > -kOnPlane : hi < kOnPlane)
        return NailCut::Gone;
    if (keepLeft ? hi < kOnPlane : lo > -kOnPlane)
        return NailCut::Kept;
    double ux = 0.0, uy = 0.0;
    if (Normalize2D(b.x - a.x, b.y - a.y, ux, uy) <= 0.0)
        return NailCut::Unsure;
    const double keep = keepLeft ? -1.0 : 1.0;
    const size_t n = ring.size();
    std::vector<double>& dist = scratch.dist;
    dist.resize(n);
    bool onLine = false;
    for (size_t i = 0; i < n; ++i) {
        // Kept where positive.
        dist[i] = keep * ((ring[i].x - a.x) * uy - (ring[i].y - a.y) * ux);
        onLine = onLine || std::fabs(dist[i]) < kNailOnLine;
    }
    // A convex ring's kept part is one convex piece; another ring's only when the line
    // crosses it twice and touches it nowhere.
    int turns = 0;
    for (size_t i = 0; i < n; ++i)
        turns += (dist[i] > 0.0) != (dist[(i + 1) % n] > 0.0) ? 1 : 0;
    bool convex = true;
    int turning = 0;
    for (size_t i = 0; i < n && convex; ++i) {
        const Point2D& p = ring[i];
        const Point2D& q = ring[(i + 1) % n];
        const Point2D& r = ring[(i + 2) % n];
        const double c = (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
        const int sign = c > 1e-12 ? 1 : c < -1e-12 ? -1 : 0;
        if (sign != 0 && turning != 0 && sign != turning)
            convex = false;
        if (sign != 0)
            turning = sign;
    }
    if (!convex && (turns > 2 || onLine))
        return NailCut::Unsure;
    std::vector<Point2D>& out = scratch.out;
    out.clear();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        if (dist[i] >= 0.0)
            out.push_back(ring[i]);
        if ((dist[i] > 0.0 && dist[j] < 0.0) || (dist[i] < 0.0 && dist[j] > 0.0)) {
            const double t = dist[i] / (dist[i] - dist[j]);
            out.push_back({ring[i].x + (ring[j].x - ring[i].x) * t, ring[i].y + (ring[j].y - ring[i].y) * t});
        }
    }
    if (out.size() < 3)
        return NailCut::Unsure;
    ring.swap(out);
    return NailCut::Kept;
}

// CutByBody of the clip: the face's polygon cut by every face plane of the other body, as
// PlanePolygon::CutPolyByPlane cuts it, with the box of what is left. The clip cuts each
// face twice, the second time with testWhenParallel (a plane parallel to the face clears it
// when the face lies beyond it); the other cuts being the same, inside tells the second
// answer when the first is Kept.
NailCut NailCutFaceByBody(const PlanePolygon& face, const CWoxPlankBody& other, Box2DData& box, bool& inside,
                          NailCutScratch& scratch)
{
    inside = true;
    // The face's 2D coordinates as ToLocal gives them, the distances along its axes from its
    // origin (its axes lie in its plane, so the point need not be carried into it first).
    const Vector3D origin = face.Origin();
    Vector3D xDir = face.XDir(), yDir = face.YDir();
    const double xLen = xDir.Length(), yLen = yDir.Length();
    if (xLen < 1e-9 || yLen < 1e-9)
        return NailCut::Unsure;
    xDir = xDir * (1.0 / xLen);
    yDir = yDir * (1.0 / yLen);
    const auto toLocal = [&](const Vector3D& p, double& u, double& v) {
        const Vector3D d = p - origin;
        u = d.Dot(xDir);
        v = d.Dot(yDir);
    };
    std::vector<Point2D>& ring = scratch.ring;
    ring.clear();
    // One contour only: a hole would take its part out of what the cuts keep.
    bool ended = false;
    for (const PolyVertex& v : face.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        if (ended || (v.flags & (PV_ARC | PV_HOLESTART)) != 0)
            return NailCut::Unsure;
        if (ring.empty() || ring.back().x != v.x || ring.back().y != v.y)
            ring.push_back({v.x, v.y});
        ended = (v.flags & PV_CONTOUREND) != 0;
    }
    if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
        ring.pop_back();
    if (ring.empty())
        return NailCut::Gone;
    if (ring.size() < 3)
        return NailCut::Unsure;
    for (const PlanePolygon& o : other.faces) {
        const PlaneEq& pl = o.plane;
        Sector3D line;
        if (!Intersect(face.plane, pl, line, nullptr)) {
            if (SignTol(PlaneDist(pl, face.Origin())) == 1)
                inside = false;
            continue;
        }
        Point2D a, b;
        toLocal(line.c1, a.x, a.y);
        toLocal(line.c2, b.x, b.y);
        double ux = 0.0, uy = 0.0;
        if (Normalize2D(b.x - a.x, b.y - a.y, ux, uy) > 0.0)
            b = {a.x + ux, a.y + uy};
        // A direction: the point carried into the plane first, as ToLocal carries it.
        Vector3D side = PlaneNormal(pl);
        side = side - PlaneNormal(face.plane) * side.Dot(PlaneNormal(face.plane));
        const double su = side.Dot(xDir), sv = side.Dot(yDir);
        double nu = 0.0, nv = 0.0;
        Normalize2D(su, sv, nu, nv);
        Line2D l2;
        l2.Set(a, b);
        const int cutSide = NailCutSideDist(l2, {a.x + nu, a.y + nv}) < 0.0 ? -1 : 1;
        const NailCut cut = NailCutRing(scratch, a, b, cutSide);
        if (cut != NailCut::Kept)
            return cut;
    }
    box = {1e100, 1e100, -1e100, -1e100};
    for (const Point2D& p : ring) {
        box.xMin = std::min(box.xMin, p.x);
        box.xMax = std::max(box.xMax, p.x);
        box.yMin = std::min(box.yMin, p.y);
        box.yMax = std::max(box.yMax, p.y);
    }
    if (box.xMax - box.xMin < 1e-5 || box.yMax - box.yMin < 1e-5)
        return NailCut::Unsure;
    return NailCut::Kept;
}

// A body whose face polygons keep this far from a plane, all on one side, has no section by it.
constexpr double kNailSectionClear = 1e-3;

// Whether the body lies wholly on one side of the plane, every vertex of its faces farther
// from it than kNailSectionClear: no face then meets the plane within the section's
// tolerances, and a face parallel to it is no section either, as CWoxPlankBody::SectionByPlane
// finds them.
bool NailBodyClearOfPlane(const CWoxPlankBody& body, const PlanePolygon& plane)
{
    const Vector3D normal = PlaneNormal(plane.plane);
    int side = 0;
    for (const PlanePolygon& f : body.faces) {
        // The section takes a face nearly parallel to the plane by the distance of the
        // plane's origin from the face's plane.
        if (std::fabs(PlaneNormal(f.plane).Dot(normal)) > 0.999 &&
            std::fabs(PlaneDist(f.plane, plane.Origin())) < kNailSectionClear)
            return false;
        for (const PolyVertex& v : f.vertices) {
            if ((v.flags & PV_ENDMARK) != 0)
                break;
            if ((v.flags & PV_ARC) != 0)
                return false;
            Vector3D w;
            f.ToWorld(v.x, v.y, w);
            const double d = PlaneDist(plane.plane, w);
            const int s = d > kNailSectionClear ? 1 : d < -kNailSectionClear ? -1 : 0;
            if (s == 0 || (side != 0 && s != side))
                return false;
            side = s;
        }
    }
    return side != 0;
}

}  // namespace

int BoardClipMeetsPlank(const CWoxPlankBody& board, const CWoxPlankBody& plank)
{
    const double w = board.bottomLine.width, h = board.bottomLine.height, len = board.bottomLine.length;
    PlankBodyClipRanges ranges;
    bool anyKept = false;
    NailCutScratch scratch;
    for (int i = 0; i < 6; ++i) {
        Box2DData b{};
        bool inside = false;
        const NailCut kept = NailCutFaceByBody(board.faces[i], plank, b, inside, scratch);
        if (kept == NailCut::Unsure)
            return -1;
        if (kept == NailCut::Gone)
            continue;
        anyKept = true;
        ranges.AddFaceBox(i, b, w);
        if (inside)
            ranges.AddFaceInside(i, len, w, h);
    }
    // The plank's corners inside the board widen the ranges as the clip widens them; a
    // board face cut open is left to the clip (whether the corner lies in the opening).
    Vector3D corners[8];
    plank.GetCorners(corners);
    // Whether the board's faces are plain is asked once, of the first corner inside.
    int plainFaces = -1;
    for (const Vector3D& p : corners) {
        if (!CWoxPlankBody::WithinFacePlanes(board, p))
            continue;
        if (plainFaces < 0) {
            plainFaces = 1;
            for (const PlanePolygon& f : board.faces)
                plainFaces = plainFaces != 0 && CWoxPlankBody::IsPlainFace(f) ? 1 : 0;
        }
        if (plainFaces == 0)
            return -1;
        anyKept = true;
        double at[3];
        board.GetBoxPosition(p, at);
        ranges.AddCorner(at);
    }
    if (!anyKept)
        return 0;
    const PlankBodyOffsets offsets = ranges.Offsets(len, w, h);
    // The clipped box's size against the least the body is built with.
    const double width = w + offsets.left + offsets.right, height = h + offsets.top + offsets.bottom;
    if (std::fabs(width - 1e-4) < kNailReachUnsure || std::fabs(height - 1e-4) < kNailReachUnsure)
        return -1;
    // The clip builds no box then (the other body only touches a face).
    if (width < 1e-4 || height < 1e-4)
        return 0;
    // Only the clipped box's planes are read: its faces' polygons are not built.
    PlaneEq clipped[6];
    if (!CWoxPlankBody::FacePlanes(board.bottomLine, offsets, clipped))
        return -1;
    for (int i : {0, 2, 1, 3, 4, 5}) {
        double min = 0.0, max = 0.0;
        plank.GetPlaneRange(clipped[i], min, max);
        if (std::fabs(min + kNailClipReach) < kNailReachUnsure)
            return -1;
        if (min > -kNailClipReach)
            return 0;
    }
    return 1;
}

bool OffsetBoardEdgeLine(const PolyShape& footprint, Line2D& edge, const NailingSettings& settings)
{
    double least = 1e300;
    for (const PolyVertex& v : footprint.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        least = std::min(least, edge.Project({v.x, v.y}, false, nullptr));
    }
    if (least == 1e300)
        return false;
    const double w = -least;
    if (settings.mindist_board + settings.mindist_plank - 0.0001 > w)
        return false;
    double d = w / 2.0;
    if (d < settings.mindist_board)
        d = settings.mindist_board;
    else if (d > settings.maxdist_board)
        d = settings.maxdist_board;
    // The left of the edge is (-uy, ux).
    const double lx = -edge.UnitY() * d, ly = edge.UnitX() * d;
    Line2D moved;
    moved.Set({edge.P1.x + lx, edge.P1.y + ly}, {edge.P2.x + lx, edge.P2.y + ly});
    edge = moved;
    return true;
}

bool BuildPlankRegion(PlankRegion& region, const PolyShape& footprint, const Point2D& begin, const Point2D& end,
                      const std::vector<Line2D>* faceEdges, const NailingSettings& settings)
{
    if (!footprint.HasSize())
        return false;
    region.footprint = footprint;
    if (!region.axis.Set(begin, end))
        return false;
    region.grown.Clear();
    {
        PolyShapePtrList grown;
        uint16_t status = 0;
        if (footprint.ResizeContour(1, kNailGrow, grown, &status) && grown.Front() != nullptr)
            region.grown = *grown.Front();
    }
    Box2DData box{};
    footprint.GetExtentAlongLine(begin, end, box, true);
    region.acrossMin = box.xMin;
    region.acrossMax = box.xMax;
    region.alongMin = box.yMin;
    region.alongMax = box.yMax;
    const double mid = (box.xMin + box.xMax) / 2.0;
    // Signed distances are positive to the right, (uy, -ux).
    const double rx = region.axis.UnitY() * mid, ry = -region.axis.UnitX() * mid;
    region.centre.Set({begin.x + rx, begin.y + ry}, {end.x + rx, end.y + ry});
    region.edges.clear();
    if (faceEdges == nullptr)
        return true;
    const PolyShape& inside = region.grown.HasSize() ? region.grown : region.footprint;
    std::vector<Line2D> candidates;
    for (const Line2D& e : *faceEdges) {
        const double cosine = (e.UnitX() * region.axis.UnitX() + e.UnitY() * region.axis.UnitY());
        if (std::fabs(cosine) < kNailEdgeAlongCos)
            continue;
        double length = 0.0;
        // The answer tells whether the segment crossed the outline; the length is what counts.
        inside.SegmentInsideLength(0.0, e.P1, e.P2, true, nullptr, &length);
        if (length <= kNailMinPiece)
            continue;
        candidates.push_back(e);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Line2D& a, const Line2D& b) {
        return NailLeastAlong(a, region.axis) < NailLeastAlong(b, region.axis);
    });
    for (const Line2D& c : candidates) {
        BoardEdgeLine line;
        line.edge = c;
        Line2D row = c;
        if (!OffsetBoardEdgeLine(region.footprint, row, settings))
            continue;
        std::vector<Segment2D> pieces;
        region.footprint.ClipSegment(row.P1, row.P2, pieces, false, true, true, kNailMinPiece);
        for (const Segment2D& s : pieces) {
            Line2D piece;
            if (piece.SetXY(s.x1, s.y1, s.x2, s.y2) && piece.length >= kNailMinPiece)
                line.pieces.push_back(piece);
        }
        if (!line.pieces.empty())
            region.edges.push_back(line);
    }
    return true;
}

void FindBoardRegions(const CWoxPlankBody& board, const std::vector<NailingPiece>& planks,
                      const NailingSettings& settings, PlanePolygon& face, std::vector<PlankRegion>& out,
                      const std::vector<Line2D>* faceEdges, int boardFace,
                      const std::function<bool(const NailingPiece&)>& framing)
{
    std::vector<const NailingPiece*> all;
    all.reserve(planks.size());
    for (const NailingPiece& plank : planks)
        all.push_back(&plank);
    FindBoardRegions(board, all, settings, face, out, faceEdges, boardFace, framing);
}

void FindBoardRegions(const CWoxPlankBody& board, const std::vector<const NailingPiece*>& planks,
                      const NailingSettings& settings, PlanePolygon& face, std::vector<PlankRegion>& out,
                      const std::vector<Line2D>* faceEdges, int boardFace,
                      const std::function<bool(const NailingPiece&)>& framing)
{
    out.clear();
    face.Clear();
    CWoxPlankBody grown;
    PlankBodyOffsets offsets;
    offsets.left = offsets.right = settings.board_margin;
    const bool built =
        board.handler != nullptr ? grown.SetPlankOffset(board.handler, offsets) : grown.BuildFaces(board.bottomLine, offsets);
    if (!built)
        return;
    face = grown.faces[boardFace == 3 ? 3 : 1];
    std::vector<Line2D> edges;
    if (faceEdges != nullptr) {
        edges = *faceEdges;
    } else {
        std::vector<Segment2D> segs;
        face.GetEdgeSegments(segs, true, true);
        for (const Segment2D& s : segs) {
            Line2D line;
            if (line.SetXY(s.x1, s.y1, s.x2, s.y2))
                edges.push_back(line);
        }
    }
    // A plank whose box stays apart from the grown board's by more than kBoxApart cannot meet
    // it (both bodies lie within their boxes): passed over before the bodies are clipped.
    constexpr double kBoxApart = 0.01;
    API_Box3D reach{};
    grown.GetBoundingBox(reach);
    for (const NailingPiece* piece : planks) {
        const NailingPiece& plank = *piece;
        API_Box3D box{};
        plank.body.GetBoundingBox(box);
        if (box.xMin > reach.xMax + kBoxApart || box.xMax < reach.xMin - kBoxApart || box.yMin > reach.yMax + kBoxApart ||
            box.yMax < reach.yMin - kBoxApart || box.zMin > reach.zMax + kBoxApart || box.zMax < reach.zMin - kBoxApart)
            continue;
        if (framing && !framing(plank))
            continue;
        // The section first: it is cheap, and a board face off the framing (the first face
        // tried of a board stacked before its stud layer) has none, which spares the clip.
        if (NailBodyClearOfPlane(plank.body, face))
            continue;
        PolyShape footprint;
        if (!CWoxPlankBody::SectionByPlane(plank.body, face, footprint))
            continue;
        const int meets = BoardClipMeetsPlank(grown, plank.body);
        if (meets == 0)
            continue;
        if (meets < 0) {
            CWoxPlankBody clipped = grown;
            if (clipped.ClipToBody(plank.body) == 0)
                continue;
        }
        Point2D begin, end;
        face.ToLocal(plank.body.bottomLine.p0, begin.x, begin.y);
        face.ToLocal(plank.body.bottomLine.p1, end.x, end.y);
        PlankRegion region;
        region.plank = &plank;
        if (BuildPlankRegion(region, footprint, begin, end, &edges, settings))
            out.push_back(std::move(region));
    }
}

namespace {

// Within this of a crossing's thresholds the engine's rounding could tell otherwise.
constexpr double kNailCrossUnsure = 1e-5;
// A common part smaller than this the engine might drop.
constexpr double kNailCrossLeastArea = 1e-8;

// The polygon's one contour of straight edges, counter-clockwise, when it is convex; false
// for any other polygon.
bool NailConvexRing(const PolyShape& p, std::vector<Point2D>& ring)
{
    ring.clear();
    bool ended = false;
    for (const PolyVertex& v : p.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        if (ended || (v.flags & (PV_ARC | PV_HOLESTART)) != 0)
            return false;
        if (ring.empty() || ring.back().x != v.x || ring.back().y != v.y)
            ring.push_back({v.x, v.y});
        ended = (v.flags & PV_CONTOUREND) != 0;
    }
    if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
        ring.pop_back();
    if (ring.size() < 3)
        return false;
    double area = 0.0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
        area += ring[i].x * ring[(i + 1) % n].y - ring[(i + 1) % n].x * ring[i].y;
    if (area < 0.0)
        std::reverse(ring.begin(), ring.end());
    for (size_t i = 0; i < n; ++i) {
        const Point2D& a = ring[i];
        const Point2D& b = ring[(i + 1) % n];
        const Point2D& c = ring[(i + 2) % n];
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < -1e-12)
            return false;
    }
    return true;
}

}  // namespace

namespace {

// What the crossings of one region read of its polygons, worked out once per region: the
// boxes of its footprint's and its grown polygon's vertices, and their convex rings.
struct NailCrossingShapes {
    bool footBoxKnown = false, grownBoxKnown = false;
    Box2DData footBox{}, grownBox{};
    bool footConvex = false, grownConvex = false;
    std::vector<Point2D> footRing, grownRing;

    explicit NailCrossingShapes(const PlankRegion& r)
    {
        footBoxKnown = NailVertexBox(r.footprint, footBox);
        grownBoxKnown = NailVertexBox(r.grown, grownBox);
        footConvex = NailConvexRing(r.footprint, footRing);
        grownConvex = NailConvexRing(r.grown, grownRing);
    }
};

// CrossingPositionByHand with r's footprint ring and o's grown ring given; meet is a buffer.
int NailCrossingByHand(const PlankRegion& r, const NailCrossingShapes& rs, const NailCrossingShapes& os,
                       std::vector<Point2D>& meet)
{
    if (!rs.footConvex || !os.grownConvex)
        return -1;
    meet = rs.footRing;
    const std::vector<Point2D>& keep = os.grownRing;
    // The footprint cut by each edge of the grown polygon, its inside on the edge's left.
    const size_t m = keep.size();
    std::vector<Point2D> out;
    std::vector<double> dist;
    for (size_t e = 0; e < m; ++e) {
        const Point2D& p = keep[e];
        const Point2D& q = keep[(e + 1) % m];
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        if (len < 1e-9)
            continue;
        const size_t n = meet.size();
        dist.resize(n);
        double most = -1e100, least = 1e100;
        for (size_t i = 0; i < n; ++i) {
            dist[i] = ((q.x - p.x) * (meet[i].y - p.y) - (q.y - p.y) * (meet[i].x - p.x)) / len;
            most = std::max(most, dist[i]);
            least = std::min(least, dist[i]);
        }
        if (most < -kNailCrossUnsure)
            return 0;
        if (most < kNailCrossUnsure)
            return -1;
        // Wholly on the kept side: the cut would keep every vertex and add none.
        if (least >= 0.0)
            continue;
        out.clear();
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            if (dist[i] >= 0.0)
                out.push_back(meet[i]);
            if ((dist[i] > 0.0 && dist[j] < 0.0) || (dist[i] < 0.0 && dist[j] > 0.0)) {
                const double t = dist[i] / (dist[i] - dist[j]);
                out.push_back({meet[i].x + (meet[j].x - meet[i].x) * t, meet[i].y + (meet[j].y - meet[i].y) * t});
            }
        }
        meet.swap(out);
        if (meet.size() < 3)
            return -1;
    }
    double area = 0.0;
    const size_t n = meet.size();
    for (size_t i = 0; i < n; ++i)
        area += meet[i].x * meet[(i + 1) % n].y - meet[(i + 1) % n].x * meet[i].y;
    if (std::fabs(area) / 2.0 < kNailCrossLeastArea)
        return -1;
    // Along r's axis, as GetExtentAlongLine reads the engine's common part.
    double lo = 1e100, hi = -1e100;
    for (const Point2D& v : meet) {
        double t = 0.0;
        r.axis.Project(v, false, &t);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    const double end = r.axis.length - 0.001;
    if (std::fabs(lo - 0.001) < kNailCrossUnsure || std::fabs(hi - end) < kNailCrossUnsure)
        return -1;
    if (lo < 0.001)
        return 1;
    if (hi >= end)
        return 2;
    return 3;
}

// CrossingPosition with the regions' shapes given; meet is a buffer.
int NailCrossingPosition(const PlankRegion& r, const PlankRegion& o, const NailCrossingShapes& rs,
                         const NailCrossingShapes& os, std::vector<Point2D>& meet)
{
    double x = 0.0, y = 0.0;
    if (!r.centre.Intersect(o.centre, x, y))
        return 0;
    if (!o.grown.HasSize())
        return 0;
    // Polygons whose boxes keep apart have no common part.
    const Box2DData& ob = os.grownBox;
    const Box2DData& rb = rs.footBox;
    if (os.grownBoxKnown && rs.footBoxKnown &&
        (ob.xMin > rb.xMax + kNailBoxesApart || rb.xMin > ob.xMax + kNailBoxesApart ||
         ob.yMin > rb.yMax + kNailBoxesApart || rb.yMin > ob.yMax + kNailBoxesApart))
        return 0;
    const int byHand = NailCrossingByHand(r, rs, os, meet);
    if (byHand >= 0)
        return byHand;
    PolyShapePtrList common;
    uint16_t status = 0;
    if (!PolyIntersect(o.grown, r.footprint, common, status, nullptr, true) || common.Empty())
        return 0;
    Box2DData box{};
    bool first = true;
    for (PolyShape* p : common.items) {
        p->GetExtentAlongLine(r.axis.P1, r.axis.P2, box, first);
        first = false;
    }
    if (box.yMin < 0.001)
        return 1;
    if (box.yMax >= r.axis.length - 0.001)
        return 2;
    return 3;
}

}  // namespace

int CrossingPositionByHand(const PlankRegion& r, const PlankRegion& o)
{
    std::vector<Point2D> meet;
    return NailCrossingByHand(r, NailCrossingShapes(r), NailCrossingShapes(o), meet);
}

int CrossingPosition(const PlankRegion& r, const PlankRegion& o)
{
    std::vector<Point2D> meet;
    return NailCrossingPosition(r, o, NailCrossingShapes(r), NailCrossingShapes(o), meet);
}

void FindCrossings(const PlankRegion& r, const std::vector<PlankRegion>& regions, std::vector<CrossingRecord>& out)
{
    out.clear();
    for (const PlankRegion& o : regions) {
        if (&o == &r)
            continue;
        const int at = CrossingPosition(r, o);
        if (at != 0)
            out.push_back({&o, at, CrossingPosition(o, r)});
    }
}

void FindAllCrossings(const std::vector<PlankRegion>& regions, std::vector<std::vector<CrossingRecord>>& out)
{
    // Each ordered pair once: FindCrossings of two regions would each work out both of
    // their pair's positions. Each region's shapes are read once.
    const size_t n = regions.size();
    std::vector<NailCrossingShapes> shapes;
    shapes.reserve(n);
    for (const PlankRegion& r : regions)
        shapes.emplace_back(r);
    std::vector<Point2D> meet;
    std::vector<int> at(n * n, -1);
    const auto position = [&](size_t r, size_t o) {
        int& known = at[r * n + o];
        if (known < 0)
            known = NailCrossingPosition(regions[r], regions[o], shapes[r], shapes[o], meet);
        return known;
    };
    out.assign(n, {});
    for (size_t r = 0; r < n; ++r)
        for (size_t o = 0; o < n; ++o) {
            if (o == r)
                continue;
            const int here = position(r, o);
            if (here != 0)
                out[r].push_back({&regions[o], here, position(o, r)});
        }
}

bool FindCornerPoint(const Line2D& centre, int k, const std::vector<CrossingRecord>& crossings, Point2D& out)
{
    for (const CrossingRecord& c : crossings) {
        if (c.onThis != k)
            continue;
        auto meets = [&](const Line2D& other) {
            Point2D p;
            if (!centre.Intersect(other, p.x, p.y))
                return false;
            if (NailInBox(centre, p, kNailCornerBox) || !NailInBox(other, p, kNailCornerBox))
                return false;
            out = p;
            return true;
        };
        for (const BoardEdgeLine& e : c.other->edges)
            for (const Line2D& piece : e.pieces)
                if (meets(piece))
                    return true;
        return meets(c.other->centre);
    }
    return false;
}

int FacingSide(const CWoxPlankBody& body, const Vector3D& d, const Vector3D& p)
{
    const double dot0 = std::fabs(PlaneNormal(body.faces[0].plane).Dot(d));
    const double dot1 = std::fabs(PlaneNormal(body.faces[1].plane).Dot(d));
    const int a = dot1 > dot0 ? 1 : 0, b = a + 2;
    // The face whose plane lies farther from p; a tie goes to the pair's first face.
    const double da = std::fabs(PlaneDist(body.faces[a].plane, p)), db = std::fabs(PlaneDist(body.faces[b].plane, p));
    return (db > da ? b : a) + 1;
}

void CollectExistingNails(const NailingContext& ctx, const Line2D& segment, const NailingSettings& settings,
                          std::vector<Point2D>& out)
{
    out.clear();
    const Vector3D nF = PlaneNormal(ctx.face.plane);
    for (const NailNeighbour& n : ctx.neighbours) {
        if (n.body == nullptr || n.list == nullptr)
            continue;
        for (size_t i = 0; i < n.list->Size(); ++i) {
            const CWoxMcBase& mc = n.list->At(i);
            if (int32_t(mc.par[0]) != 307)
                continue;
            const int s = int(mc.par[7]);
            if (s < 1 || s > 6)
                continue;
            const PlanePolygon& f = n.body->faces[s - 1];
            if (std::fabs(PlaneNormal(f.plane).Dot(nF)) < kNailEdgeAlongCos)
                continue;
            Line2D line;
            line.SetXY(mc.par[1], mc.par[2], mc.par[3], mc.par[4]);
            const double p = mc.par[5];
            const double len = std::hypot(mc.par[3] - mc.par[1], mc.par[4] - mc.par[2]);
            for (double pos = 0.0;; pos += p) {
                Point2D at{mc.par[1], mc.par[2]};
                if (len > 0.0)
                    at = {mc.par[1] + (mc.par[3] - mc.par[1]) * pos / len, mc.par[2] + (mc.par[4] - mc.par[2]) * pos / len};
                Vector3D world;
                f.ToWorld(at.x, at.y, world);
                if (std::fabs(PlaneDist(ctx.face.plane, world)) < settings.nail_depth + 0.00001) {
                    Point2D local;
                    ctx.face.ToLocal(world, local.x, local.y);
                    double foot = 0.0;
                    segment.Project(local, false, &foot);
                    Point2D q;
                    segment.PointAt(std::clamp(foot, 0.0, segment.length), q);
                    if (std::hypot(q.x - local.x, q.y - local.y) < settings.mindist_nails + 0.00001)
                        out.push_back(local);
                }
                if (!(len > 0.001 && p > 0.0001) || pos + p >= len + 0.001)
                    break;
            }
        }
    }
}
