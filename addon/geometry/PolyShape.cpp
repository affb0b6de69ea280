#include "geometry/PolyShape.h"

#include "geometry/PolyArcs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr double kPolyShapePi = 3.14159265358979323846;
// A vertex's point and a box's corners are read and written as pairs.
static_assert(offsetof(PolyVertex, y) == offsetof(PolyVertex, x) + sizeof(double), "a vertex's y follows its x");
static_assert(offsetof(Box2DData, yMin) == offsetof(Box2DData, xMin) + sizeof(double) &&
                  offsetof(Box2DData, yMax) == offsetof(Box2DData, xMax) + sizeof(double),
              "a box's corners are x, then y");
constexpr double kPolyShapeTwoPi = 2.0 * kPolyShapePi;

PolyVertex EndMarker()
{
    PolyVertex v{};
    v.flags = PV_ENDMARK;
    v.edgeValue = -1.0;
    return v;
}
}  // namespace

// ---- Small 2D functions ----------------------------------------------------------------

double Normalize2D(double dx, double dy, double& ux, double& uy)
{
    const double l = std::sqrt(dx * dx + dy * dy);
    if (l < kSamePoint) {
        ux = uy = 0.0;
        return 0.0;
    }
    ux = dx / l;
    uy = dy / l;
    return l;
}

int CompareDir2D(double ux, double uy, double vx, double vy, double tolerance)
{
    if (std::fabs(ux - vx) + std::fabs(uy - vy) < tolerance)
        return 1;
    if (std::fabs(ux + vx) + std::fabs(uy + vy) < tolerance)
        return -1;
    return 0;
}

int CompareSegmentDir2D(const Point2D& p0, const Point2D& p1, const Point2D& q0, const Point2D& q1, double tolerance)
{
    double ux, uy, vx, vy;
    Normalize2D(p1.x - p0.x, p1.y - p0.y, ux, uy);
    Normalize2D(q1.x - q0.x, q1.y - q0.y, vx, vy);
    return CompareDir2D(ux, uy, vx, vy, tolerance);
}


double ArcSweep(double begin, double end, bool clockwise)
{
    const double b = FloatModPositive(begin, kPolyShapeTwoPi), e = FloatModPositive(end, kPolyShapeTwoPi);
    if (std::fabs(b - e) < GeomEps && std::fabs(begin - end) > GeomEps)
        return kPolyShapeTwoPi;
    if (clockwise)
        return b > e ? b - e : kPolyShapeTwoPi - e + b;
    return b < e ? e - b : kPolyShapeTwoPi - b + e;
}

namespace {
// Whether c clearly turns off the line of the edge a to b: IsStraightContinuation fails then,
// told without square roots. When that test passes, the unit directions differ by less
// than sqrt(2) GeomEps, so their cross product is below that and their dot product
// positive; the bound checked here is four times wider, far beyond rounding. (Both tests
// are taken together: whether a turn is sharper than a right angle follows no pattern a
// branch could learn, while that a turn fails one of them nearly always does.)
inline bool ClearlyTurns(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c)
{
    const double dx1 = b.x - a.x, dy1 = b.y - a.y, dx2 = c.x - b.x, dy2 = c.y - b.y;
    const double cross = dx1 * dy2 - dy1 * dx2;
    const double len2 = (dx1 * dx1 + dy1 * dy1) * (dx2 * dx2 + dy2 * dy2);
    return (dx1 * dx2 + dy1 * dy2 <= 0.0) | (cross * cross > 32.0 * GeomEps * GeomEps * len2);
}

// Whether c goes straight on from the edge a to b.
inline bool IsStraightContinuation(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c)
{
    if (ClearlyTurns(a, b, c))
        return false;
    const double l1 = std::hypot(b.x - a.x, b.y - a.y), l2 = std::hypot(c.x - b.x, c.y - b.y);
    if (l1 < GeomEps || l2 < GeomEps)
        return false;
    return std::fabs((b.x - a.x) / l1 - (c.x - b.x) / l2) < GeomEps &&
           std::fabs((b.y - a.y) / l1 - (c.y - b.y) / l2) < GeomEps;
}
}  // namespace

void InitPGPolyExt(PGPOLYEXT* desc)
{
    std::memset(desc, 0, sizeof(*desc));
    InitBox(&desc->box);
    desc->unId = NullSessionUnId;
}

// ---- Construction ------------------------------------------------------------------------

PolyShape::PolyShape() = default;

PolyShape::PolyShape(const PolyShape& other) { Copy(other); }

PolyShape& PolyShape::operator=(const PolyShape& other)
{
    Copy(other);
    return *this;
}

PolyShape::~PolyShape() { FreeVertices(); }

bool PolyShape::Copy(const PolyShape& source)
{
    if (&source == this)
        return true;
    Clear();
    status = source.status;
    vertices = source.vertices;
    closedCount = source.closedCount;
    desc = source.desc;
    std::copy(std::begin(source.reserved), std::end(source.reserved), std::begin(reserved));
    desc.userData = this;
    hostError = 0;
    return true;
}

void PolyShape::Clear()
{
    status = 0;
    hostError = 0;
    vertices.clear();
    closedCount = 0;
    std::memset(&desc, 0, sizeof(desc));
}

void PolyShape::FreeVertices()
{
    PolyVertexList().swap(vertices);
}

uint8_t PolyShape::NewContourFlag() const
{
    return (closedCount != 0 && size_t(closedCount) == vertices.size()) ? PV_HOLESTART : 0;
}

void PolyShape::PushVertex(const PolyVertex& v) { vertices.push_back(v); }

void PolyShape::AddVertex(double x, double y)
{
    PolyVertex v{};
    v.flags = NewContourFlag();
    v.edgeValue = -1.0;
    v.x = x;
    v.y = y;
    PushVertex(v);
}

void PolyShape::AddArcVertex(double x, double y, double cx, double cy, double r, double begAng, double endAng, bool cw)
{
    PolyVertex v{};
    v.flags = uint8_t(PV_ARC | (cw ? PV_CLOCKWISE : 0) | NewContourFlag());
    v.edgeValue = -1.0;
    v.x = x;
    v.y = y;
    v.cx = cx;
    v.cy = cy;
    v.r = r;
    v.begAng = begAng;
    v.endAng = endAng;
    PushVertex(v);
}

void PolyShape::AddArc(double x, double y, double cx, double cy, double r, double begAng, double endAng, bool cw)
{
    const double s = ArcSweep(begAng, endAng, cw);
    if (s <= kPolyShapePi - GeomEps) {
        AddArcVertex(x, y, cx, cy, r, begAng, endAng, cw);
        return;
    }
    const double m = cw ? begAng - s / 2.0 : begAng + s / 2.0;
    AddArcVertex(x, y, cx, cy, r, begAng, m, cw);
    AddArcVertex(cx + r * std::cos(m), cy + r * std::sin(m), cx, cy, r, m, endAng, cw);
}

int PolyShape::PrevVertexInContour(int index) const
{
    const int count = int(vertices.size());
    if (index < 0 || index >= count)
        return -1;
    if (index > 0 && (vertices[size_t(index - 1)].flags & PV_CONTOUREND) == 0)
        return index - 1;
    int i = index;
    while ((vertices[size_t(i)].flags & PV_CONTOUREND) == 0 && i + 1 < count &&
           (vertices[size_t(i + 1)].flags & PV_ENDMARK) == 0)
        ++i;
    return i;
}

void PolyShape::CloseContour()
{
    if (vertices.empty())
        return;
    vertices.back().flags |= PV_CONTOUREND;
    closedCount = int32_t(vertices.size());
}

bool PolyShape::Finish(PolyShapePtrList* list)
{
    if (status != 0)
        return false;
    if (vertices.empty()) {
        status = PolyStatus::NoVertices;
        return false;
    }
    if (!(vertices.back().flags & PV_ENDMARK)) {
        vertices.back().flags |= PV_CONTOUREND;
        closedCount = int32_t(vertices.size());
        vertices.push_back(EndMarker());
    }
    BuildPolyExt(&vertices);
    return MakeRegular(list, true);
}

bool PolyShape::SetRect(double x1, double y1, double x2, double y2)
{
    Clear();
    vertices.reserve(5);  // the corners and the end marker Finish adds
    AddVertex(x1, y1);
    AddVertex(x2, y1);
    AddVertex(x2, y2);
    AddVertex(x1, y2);
    CloseContour();
    return Finish();
}

bool PolyShape::SetLineStrip(const Line2D& line, double width)
{
    Clear();
    const double nx = line.dy * line.invLength, ny = -line.dx * line.invLength;
    const Point2D a = line.P1, b = line.P2;
    const Point2D an{a.x + nx * width, a.y + ny * width}, bn{b.x + nx * width, b.y + ny * width};
    if (width >= 0.0) {
        AddVertex(a.x, a.y);
        AddVertex(an.x, an.y);
        AddVertex(bn.x, bn.y);
        AddVertex(b.x, b.y);
    } else {
        AddVertex(an.x, an.y);
        AddVertex(a.x, a.y);
        AddVertex(b.x, b.y);
        AddVertex(bn.x, bn.y);
    }
    CloseContour();
    return Finish();
}

bool PolyShape::RemoveHoles()
{
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (vertices[i].flags & PV_ENDMARK)
            return false;
        if (vertices[i].flags & PV_HOLESTART) {
            vertices[i] = EndMarker();
            vertices.resize(i + 1);
            return true;
        }
    }
    return false;
}

bool PolyShape::CopyOuterContourTo(PolyShape& target) const
{
    target.Clear();
    if (vertices.empty()) {
        target.status = PolyStatus::NoVertices;
        return false;
    }
    for (const PolyVertex& v : vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        PolyVertex c = v;
        c.edgeValue = -1.0;
        target.vertices.push_back(c);
        if (v.flags & PV_CONTOUREND)
            break;
    }
    return target.Finish();
}

bool PolyShape::GetHoles(PolyShapePtrList& list) const
{
    PolyShape* current = nullptr;
    for (const PolyVertex& v : vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        if (v.flags & PV_HOLESTART) {
            current = new PolyShape;
            list.Append(current);
        }
        if (current == nullptr)
            continue;
        PolyVertex c = v;
        c.flags &= uint8_t(~PV_HOLESTART);
        current->vertices.push_back(c);
        if (v.flags & PV_CONTOUREND) {
            if (!current->Finish())
                return false;
            current = nullptr;
        }
    }
    if (current != nullptr && !current->Finish())
        return false;
    return true;
}

bool PolyShape::BuildPolyExt(const PolyVertexList* verts)
{
    // Field by field: every result polygon is built here twice, and clearing the record
    // as a block costs a string instruction's start-up each time.
    desc.nVertices = 0;
    desc.unId = 0;
    desc.box = {0.0, 0.0, 0.0, 0.0};
    if (verts != nullptr) {
        InitBox(&desc.box);
        int32_t count = 0;
#if defined(__SSE2__)
        // The box's lower and upper corners grow as two pairs, by one packed minimum and one
        // packed maximum per vertex (each makes the choice std::min and std::max make, operand
        // for operand), kept in registers: the compiler cannot tell that the vertices do not
        // overlap desc, so growing desc.box itself would store it and load it back at every
        // vertex. (An arc's box is merged through a box of its own.)
        __m128d lo = _mm_loadu_pd(&desc.box.xMin), hi = _mm_loadu_pd(&desc.box.xMax);
        for (const PolyVertex& v : *verts) {
            if (v.flags & PV_ENDMARK)
                break;
            if (v.flags & PV_ARC) {
                Box2DData box;
                _mm_storeu_pd(&box.xMin, lo);
                _mm_storeu_pd(&box.xMax, hi);
                ExtendBoxByArc(v, box);
                lo = _mm_loadu_pd(&box.xMin);
                hi = _mm_loadu_pd(&box.xMax);
            } else {
                const __m128d at = _mm_loadu_pd(&v.x);  // x, then y
                lo = _mm_min_pd(at, lo);
                hi = _mm_max_pd(at, hi);
            }
            ++count;
        }
        _mm_storeu_pd(&desc.box.xMin, lo);
        _mm_storeu_pd(&desc.box.xMax, hi);
#else
        // The box grows in locals: the compiler cannot tell that the vertices do not
        // overlap desc, so growing desc.box itself would store it and load it back at every
        // vertex, each step waiting for the last one's store. (An arc's box is merged through
        // a box of its own, so that the locals' address never escapes the loop.)
        double xMin = desc.box.xMin, yMin = desc.box.yMin, xMax = desc.box.xMax, yMax = desc.box.yMax;
        for (const PolyVertex& v : *verts) {
            if (v.flags & PV_ENDMARK)
                break;
            if (v.flags & PV_ARC) {
                Box2DData box{xMin, yMin, xMax, yMax};
                ExtendBoxByArc(v, box);
                xMin = box.xMin;
                yMin = box.yMin;
                xMax = box.xMax;
                yMax = box.yMax;
            } else {
                xMin = std::min(xMin, v.x);
                yMin = std::min(yMin, v.y);
                xMax = std::max(xMax, v.x);
                yMax = std::max(yMax, v.y);
            }
            ++count;
        }
        desc.box = {xMin, yMin, xMax, yMax};
#endif
        desc.nVertices = count;
    }
    desc.eps = GeomEps;
    desc.epsFine = GeomEps / 10.0;
    desc.epsArea = GeomEps;
    desc.option = 8;
    desc.userData = this;
    desc.getVertex = &PolyShape::OnGetVertex;
    desc.putVertex = &PolyShape::OnPutVertex;
    return true;
}

void PolyShape::ExtendBoxByArc(const PolyVertex& v, Box2DData& box)
{
    GenArc arc{};
    arc.origC = {v.cx, v.cy};
    arc.r = v.r;
    arc.ratio = 1.0;
    const bool cw = (v.flags & PV_CLOCKWISE) != 0;
    arc.begAng = cw ? v.endAng : v.begAng;
    arc.endAng = cw ? v.begAng : v.endAng;
    const double d = std::fabs(v.begAng - v.endAng);
    arc.whole = d < GeomEps || std::fabs(d - kPolyShapeTwoPi) < GeomEps;
    CalcGenArcBegEndCo(&arc);
    Box2DData b;
    GetGenArcBoundBox(&arc, &b);
    box.xMin = std::min(box.xMin, b.xMin);
    box.yMin = std::min(box.yMin, b.yMin);
    box.xMax = std::max(box.xMax, b.xMax);
    box.yMax = std::max(box.yMax, b.yMax);
}

GSErrCode PolyShape::OnGetVertex(const PGPOLYEXT* poly, int32_t index, PGVERTEXEXT* vertex)
{
    auto* self = static_cast<PolyShape*>(poly->userData);
    if (index >= 1 && size_t(index - 1) < self->vertices.size()) {
        *vertex = self->vertices[size_t(index - 1)];
    } else {
        std::memset(vertex, 0, sizeof(*vertex));
        self->status = PolyStatus::BadVertexIndex;
    }
    return NoError;
}

namespace {
// A contour just closed at its last vertex e: where the closing edge goes straight on from
// the edge before it, or into the contour's first edge, the vertex between them goes.
__attribute__((noinline)) void JoinStraightRunsAtClose(PolyVertexList& vs)
{
    size_t e = vs.size() - 1;
    size_t s = 0;
    for (size_t k = e + 1; k-- > 1;)
        if (vs[k].flags & PV_HOLESTART) {
            s = k;
            break;
        }
    if (e >= 1 && e - 1 >= s) {
        PolyVertex& p = vs[e - 1];
        if (!(p.flags & (PV_ARC | PV_CONTOUREND)) && !(vs[e].flags & PV_ARC) && e - 1 != s &&
            IsStraightContinuation(p, vs[e], vs[s])) {
            p.flags = vs[e].flags;
            vs.erase(vs.begin() + long(e));
            --e;
        }
    }
    if (s < e && s + 1 < vs.size() && !(vs[e].flags & PV_ARC) && !(vs[s].flags & (PV_ARC | PV_CONTOUREND)) &&
        !(vs[s + 1].flags & (PV_ARC | PV_CONTOUREND)) && IsStraightContinuation(vs[e], vs[s], vs[s + 1])) {
        vs[s + 1].flags = vs[s].flags;
        vs.erase(vs.begin() + long(s));
    }
}
}  // namespace

namespace {
// OnPutVertex's every case: a vertex that may go straight on from the last two, the first
// vertex of a list without room yet, a list that grows. Kept out of line, so that the
// common case (room enough, a clear turn) needs no registers saved.
__attribute__((noinline)) void PolyShapePutVertexFully(PGPOLYEXT* poly, const PGVERTEXEXT* in)
{
    auto* self = static_cast<PolyShape*>(poly->userData);
    PolyVertexList& vs = self->vertices;
    const size_t n = vs.size();
    // A straight run keeps only its two ends: a vertex that goes straight on from the last
    // two replaces the last one.
    if (n >= 2 && !(in->flags & (PV_ENDMARK | PV_HOLESTART)) &&
        !((vs[n - 2].flags | vs[n - 1].flags) & (PV_ARC | PV_CONTOUREND)) &&
        IsStraightContinuation(vs[n - 2], vs[n - 1], *in)) {
        vs[n - 1] = *in;
    } else {
        // Room for the records the host announces in the vertex count of a result it writes,
        // and the end marker; when it announces none, for 14 (1 KB; most results are small).
        if (__builtin_expect(vs.capacity() == 0, 0)) {
            vs.reserve(poly->nVertices > 0 ? size_t(poly->nVertices) + 1 : 14);
            // The records go to memory last used long before, one by one: the lines they will
            // fill are asked for at once, so that each write does not wait for its own.
            const char* const room = reinterpret_cast<const char*>(vs.data());
            for (size_t at = 0; at < vs.capacity() * sizeof(PolyVertex); at += 64)
                __builtin_prefetch(room + at, 1);
        }
        vs.push_back(*in);
    }
    const uint8_t flags = vs.back().flags;
    if ((flags & PV_CONTOUREND) && !(flags & PV_ENDMARK) && vs.size() > 2)
        JoinStraightRunsAtClose(vs);
}
}  // namespace

GSErrCode PolyShape::OnPutVertex(PGPOLYEXT* poly, const PGVERTEXEXT* in)
{
    auto* self = static_cast<PolyShape*>(poly->userData);
    PolyVertexList& vs = self->vertices;
    const size_t n = vs.size();
    // The common case: room for one more, and a vertex that cannot go straight on from the
    // last two (or need not be tested for it). Anything else is taken in full.
    const bool tested = n >= 2 && !(in->flags & (PV_ENDMARK | PV_HOLESTART)) &&
                        !((vs[n - 2].flags | vs[n - 1].flags) & (PV_ARC | PV_CONTOUREND));
    if (n == vs.capacity() || (tested && !ClearlyTurns(vs[n - 2], vs[n - 1], *in))) {
        PolyShapePutVertexFully(poly, in);
        return NoError;
    }
    vs.push_back(*in);
    const uint8_t flags = in->flags;
    if ((flags & PV_CONTOUREND) && !(flags & PV_ENDMARK) && n + 1 > 2)
        JoinStraightRunsAtClose(vs);
    return NoError;
}

// ---- Queries --------------------------------------------------------------------------------

bool PolyShape::GetArea(double& area, double& second) const
{
    if (!IsBuilt()) {
        area = 0.0;
        return false;
    }
    double a = 0.0, s = 0.0;
    PGPolyAreaExt(&desc, &a, &s);
    area = std::fabs(a);
    second = s > 0.0 ? -s : s;
    return true;
}

bool PolyShape::ContainsPoint(double x, double y, bool boundaryCounts, bool outerOnly) const
{
    if (!HasSize())
        return false;
    PGPositionExt r = PGPos_Outside;
    if (!ClearPointPosition({x, y}, outerOnly, r)) {
        const Coord c{x, y};
        r = PGCoordInPolyExt(&desc, &c, outerOnly);
    }
    return r == PGPos_Inside || (r == PGPos_OnBoundary && boundaryCounts);
}

bool PolyShape::ClearPointPosition(const Point2D& p, bool outerOnly, PGPositionExt& out) const
{
    const PGPOLYEXT& d = desc;
    if (d.userData != static_cast<const void*>(this) || d.getVertex != &PolyShape::OnGetVertex || d.nVertices <= 0 ||
        size_t(d.nVertices) > vertices.size())
        return false;
    const double eps = d.eps > 0.0 ? d.eps : 1e-5;
    // Within half the tolerance of an edge the engine finds the point on it, whatever its
    // rounding; clear of every edge by more than twice the tolerance it finds it on none,
    // and no crossing of the ray lies near the point to be rounded to its other side.
    const double on2 = (0.5 * eps) * (0.5 * eps), clear2 = (2.0 * eps) * (2.0 * eps);
    const size_t n = size_t(d.nVertices);
    int crossings = 0;
    bool near = false;
    size_t first = 0;
    bool closed = true;
    for (size_t i = 0; i < n; ++i) {
        const PolyVertex& u = vertices[i];
        if (u.flags & PV_ENDMARK)
            break;
        if (u.flags & PV_ARC)
            return false;
        if (closed || (u.flags & PV_HOLESTART) != 0) {
            if (i > 0 && outerOnly)
                break;
            first = i;
        }
        closed = (u.flags & PV_CONTOUREND) != 0;
        // The contour's next vertex: after its last one (the one that ends it, or the one
        // before the end marker or a hole's start) comes its first.
        const bool last = closed || i + 1 == n || (vertices[i + 1].flags & (PV_ENDMARK | PV_HOLESTART)) != 0;
        const PolyVertex& w = vertices[last ? first : i + 1];
        const double dx = w.x - u.x, dy = w.y - u.y, l2 = dx * dx + dy * dy;
        double t = l2 > 0.0 ? ((p.x - u.x) * dx + (p.y - u.y) * dy) / l2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = p.x - (u.x + t * dx), ey = p.y - (u.y + t * dy);
        const double d2 = ex * ex + ey * ey;
        if (d2 <= on2) {
            out = PGPos_OnBoundary;
            return true;
        }
        if (!(d2 > clear2))
            near = true;
        if ((u.y > p.y) != (w.y > p.y)) {
            const double x = u.x + (p.y - u.y) * dx / dy;
            if (x > p.x)
                ++crossings;
        }
    }
    if (near)
        return false;
    out = (crossings % 2) == 1 ? PGPos_Inside : PGPos_Outside;
    return true;
}

bool PolyShape::IsPointInHole(double x, double y, bool boundaryCounts) const
{
    const Coord c{x, y};
    const PGPositionExt r = PGCoordInPolyExt(&desc, &c, true);
    if (!(r == PGPos_Inside || (r == PGPos_OnBoundary && boundaryCounts)))
        return false;
    return !HasSize() || !ContainsPoint(x, y, boundaryCounts, false);
}

int PolyShape::GetHoleCount() const
{
    int n = 0;
    for (const PolyVertex& v : vertices)
        if (v.flags & PV_HOLESTART)
            ++n;
    return n;
}

bool PolyShape::IsCollinear() const
{
    if (vertices.size() < 3)
        return false;
    for (size_t k = 0; k + 1 < vertices.size(); ++k) {
        const PolyVertex& a = vertices[k];
        const PolyVertex& b = vertices[k + 1];
        if ((a.flags & (PV_ARC | PV_ENDMARK)) || (b.flags & (PV_ARC | PV_ENDMARK)))
            return false;
        if (std::hypot(b.x - a.x, b.y - a.y) <= kShortEdge)
            continue;
        Line2D line;
        line.SetXY(a.x, a.y, b.x, b.y);
        for (const PolyVertex& v : vertices) {
            if (v.flags & PV_ENDMARK)
                return true;
            if (v.flags & PV_ARC)
                return false;
            if (std::fabs(line.Project({v.x, v.y}, false, nullptr)) > kShortEdge)
                return false;
            if (v.flags & PV_CONTOUREND)
                return true;
        }
        return true;
    }
    return false;
}

int PolyShape::GetExtentAlongLine(const Point2D& p1, const Point2D& p2, Box2DData& box, bool reset) const
{
    Line2D line;
    line.Set(p1, p2);
    if (reset)
        box = {1e100, 1e100, -1e100, -1e100};
    int visited = 0;
    for (const PolyVertex& v : vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        double t = 0.0;
        const double a = line.Project({v.x, v.y}, false, &t);
        box.xMin = std::min(box.xMin, a);
        box.xMax = std::max(box.xMax, a);
        box.yMin = std::min(box.yMin, t);
        box.yMax = std::max(box.yMax, t);
        ++visited;
        if (v.flags & PV_CONTOUREND)
            break;
    }
    if (visited == 0 && reset)
        box = {0, 0, 0, 0};
    return visited;
}

int PolyShape::GetReachAlongLine(const Point2D& p1, const Point2D& p2, Box2DData& box, bool reset) const
{
    const int visited = GetExtentAlongLine(p1, p2, box, reset);
    if (visited == 0)
        return 0;
    Line2D line;
    line.Set(p1, p2);
    const std::vector<std::vector<PolyEdge>> contours = ContourEdges(*this);
    for (const PolyEdge& e : contours.front())
        WidenExtentByArc(e, line, box);
    return visited;
}

// ---- Transforms -----------------------------------------------------------------------------

void PolyShape::Move(double dx, double dy)
{
    for (PolyVertex& v : vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        v.x += dx;
        v.y += dy;
        if (v.flags & PV_ARC) {
            v.cx += dx;
            v.cy += dy;
        }
    }
    desc.box.xMin += dx;
    desc.box.xMax += dx;
    desc.box.yMin += dy;
    desc.box.yMax += dy;
}

void PolyShape::Rotate(double cx, double cy, double sina, double cosa)
{
    desc.nVertices = 0;
    const Coord o{cx, cy};
    const double turn = std::atan2(sina, cosa);
    for (PolyVertex& v : vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        Coord p{v.x, v.y};
        RotCoord(&p, &o, sina, cosa);
        v.x = p.x;
        v.y = p.y;
        if (v.flags & PV_ARC) {
            Coord c{v.cx, v.cy};
            RotCoord(&c, &o, sina, cosa);
            v.cx = c.x;
            v.cy = c.y;
            // The arc's angles turn with it, or it would no longer start at its vertex.
            v.begAng += turn;
            v.endAng += turn;
        }
    }
}

void PolyShape::ToLineAxes(const Line2D& line, bool swap)
{
    desc.nVertices = 0;
    auto map = [&](double& x, double& y) {
        double t = 0.0;
        const double a = line.Project({x, y}, false, &t);
        x = swap ? t : a;
        y = swap ? a : t;
    };
    // A direction at angle q to the line becomes (-sin q, cos q) in (distance, along), a
    // quarter turn; swapped, (cos q, -sin q), a reflection that reverses the turning sense.
    const double lineAngle = std::atan2(line.dy, line.dx);
    for (PolyVertex& v : vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        map(v.x, v.y);
        if (v.flags & PV_ARC) {
            map(v.cx, v.cy);
            if (swap) {
                v.begAng = lineAngle - v.begAng;
                v.endAng = lineAngle - v.endAng;
                v.flags ^= PV_CLOCKWISE;
            } else {
                v.begAng += kPolyShapePi / 2.0 - lineAngle;
                v.endAng += kPolyShapePi / 2.0 - lineAngle;
            }
        }
    }
}

void PolyShape::MirrorAcrossLine(const Line2D& line)
{
    const double nx = -line.dy * line.invLength, ny = line.dx * line.invLength;
    auto map = [&](double& x, double& y) {
        const double a = line.Project({x, y}, false, nullptr);
        x += 2.0 * a * nx;
        y += 2.0 * a * ny;
    };
    // A reflection across a line at angle f takes the angle q to 2f - q and reverses the
    // turning sense of every arc.
    const double twice = 2.0 * std::atan2(line.dy, line.dx);
    for (PolyVertex& v : vertices) {
        if (v.flags & PV_ENDMARK)
            break;
        map(v.x, v.y);
        if (v.flags & PV_ARC) {
            map(v.cx, v.cy);
            v.begAng = twice - v.begAng;
            v.endAng = twice - v.endAng;
            v.flags ^= PV_CLOCKWISE;
        }
    }
}

// ---- Lists -------------------------------------------------------------------------------------

void PolyShapePtrList::Clear()
{
    for (PolyShape* p : items)
        delete p;
    items.clear();
}
