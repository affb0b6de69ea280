// Segment walks through polygons, clipping, clearance, cuts and the list operations.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "geometry/IntervalSet.h"
#include "geometry/PolyArcs.h"
#include "geometry/PolyShape.h"
#include "geometry/SmallList.h"

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// One meeting of the endless line with the boundary. A plain crossing uses p, t and edge. An edge
// lying along the line is a run: p and t are then its end nearer the line's start, far and farT
// its other end, and runCrosses tells whether the boundary changes sides of the line across it.
struct Crossing {
    Point2D p;
    double t = 0.0;
    Segment2D edge{};
    bool run = false;
    bool runCrosses = false;
    Point2D far;
    double farT = 0.0;
};
using CrossingList = SmallList<Crossing, 8>;

// Signed length along l from P1 to the foot of p: negative before P1, above l.length beyond P2. It
// relies on the unit direction, so l must have been set from two distinct points.
double FootOn(const Line2D& l, const Point2D& p)
{
    return (p.x - l.P1.x) * l.UnitX() + (p.y - l.P1.y) * l.UnitY();
}

// The sign of p's distance from l, 0 within tolerance. As ArcSide spells out, the left of the line
// is -1 and the right is 1.
int Side(const Line2D& l, const Point2D& p) { return SignTol(l.Project(p, false, nullptr)); }

// The side of L (as Side) on which an arc lies just after its start or just before its end:
// the side its direction of travel points to there, or, where it runs along L, the side of
// its centre, towards which it bends.
int ArcSide(const PolyEdge& e, const Line2D& L, bool atEnd)
{
    Point2D t = e.Tangent(atEnd);
    if (atEnd)
        t = {-t.x, -t.y};
    // Near zero the tangent says nothing reliable, so within 1e-9 the centre decides. At the arc's
    // end the tangent was turned round first, so that it points back to where the arc came from.
    const double cross = L.UnitX() * t.y - L.UnitY() * t.x;  // sine of the angle to L
    if (std::fabs(cross) > 1e-9)
        return cross > 0.0 ? -1 : 1;
    return Side(L, e.centre);
}

// The side of L the edge comes from, seen from its end, and the side it goes to, seen from
// its start: a straight edge's far end decides, an arc its course at that end.
int SideBeforeEnd(const PolyEdge& e, const Line2D& L) { return e.arc ? ArcSide(e, L, true) : Side(L, e.a); }
int SideAfterStart(const PolyEdge& e, const Line2D& L) { return e.arc ? ArcSide(e, L, false) : Side(L, e.b); }

// Whether the next edge leaves a vertex on L in a way that tells the side: not along L, and
// not too short to tell.
bool NextEdgeTells(const PolyEdge& next, const Line2D& L)
{
    Line2D ln;
    const bool ok = ln.Set(next.a, next.b);
    // An edge this short has no dependable direction, so a crossing at its start is not judged by
    // it.
    if (!ok || ln.length < kShortEdge)
        return false;
    double x2, y2;
    return next.arc || L.Intersect(ln, x2, y2);
}

// A meeting of L with the edge at its end vertex X counts when the boundary passes L there.
void AddEndCrossing(const PolyEdge& e, const PolyEdge& next, const Line2D& L, const Point2D& x, CrossingList& out)
{
    if (!NextEdgeTells(next, L))
        return;
    // Only strictly opposite sides count. A corner that just touches L has both neighbours on one
    // side (product 1), and a side of 0 gives no crossing either; counting such a corner would
    // flip inside and outside for the rest of the walk.
    if (SideBeforeEnd(e, L) * SideAfterStart(next, L) < 0) {
        Crossing c;
        c.p = x;
        c.t = FootOn(L, c.p);
        c.edge = e.Chord();
        out.push_back(c);
    }
}

// Adds the places where L passes through an arc. Like a straight edge, an arc answers for its end
// vertex and leaves its start to the edge before it, so that a shared vertex is not counted twice.
void CollectArcCrossings(const PolyEdge& e, const PolyEdge& next, const Line2D& L, CrossingList& out)
{
    Point2D pts[2];
    const int k = LineMeetsCircle(L, e.centre, e.r, GeomEps, pts);
    for (int i = 0; i < k; ++i) {
        // Where along the arc, as a length from its start.
        const double s = e.AngleFromStart(pts[i]) * e.r, length = e.sweep * e.r;
        if (std::fabs(s - length) < GeomEps) {
            AddEndCrossing(e, next, L, e.b, out);
        } else if (k == 2 && s > GeomEps && s < length) {
            // (A line touching the arc inside it does not cross it.)
            Crossing c;
            c.p = pts[i];
            c.t = FootOn(L, c.p);
            c.edge = e.Chord();
            out.push_back(c);
        }
    }
}

// Gathers the meetings of the endless line L with the edges of every contour, unsorted. Places
// beyond the segment's ends are wanted too: ClassifySegment counts state changes from far outside,
// so what lies before P decides whether P is inside.
void CollectCrossings(const PolyShape& poly, const Line2D& L, CrossingList& out)
{
    ForEachContourEdges(poly, [&](const PolyEdge* edges, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const PolyEdge& e = edges[i];
            const PolyEdge& next = edges[(i + 1) % n];
            if (e.arc) {
                CollectArcCrossings(e, next, L, out);
                continue;
            }
            Line2D le;
            if (!le.Set(e.a, e.b))
                continue;
            double x = 0.0, y = 0.0;
            if (L.Intersect(le, x, y)) {
                const double s = FootOn(le, {x, y});
                // The end vertex belongs to this edge and the start vertex to the previous one.
                // For a corner shared by two edges, the first finds s equal to its length and
                // judges the corner, the second finds s about 0 and passes both tests by.
                if (std::fabs(s - le.length) < GeomEps) {
                    AddEndCrossing(e, next, L, {x, y}, out);
                } else if (s > GeomEps && s < le.length) {
                    Crossing c;
                    c.p = {x, y};
                    c.t = FootOn(L, c.p);
                    c.edge = e.Chord();
                    out.push_back(c);
                }
                continue;
            }
            // No intersection means the edge runs parallel to L. It matters only when it lies on
            // L; otherwise it cannot change the state.
            if (L.Distance(e.a, false) > GeomEps)
                continue;
            Crossing c;
            c.run = true;
            c.edge = e.Chord();
            Point2D a = e.a, b = e.b;
            double ta = FootOn(L, a), tb = FootOn(L, b);
            // The run is turned to follow L, whichever way the contour travels, so that t is not
            // greater than farT and Resolve can treat p as the end reached first.
            if (tb < ta) {
                std::swap(a, b);
                std::swap(ta, tb);
            }
            c.p = a;
            c.t = ta;
            c.far = b;
            c.farT = tb;
            const PolyEdge& prev = edges[(i + n - 1) % n];
            // The edges before and after the run decide, since the run itself lies on neither
            // side. For the bottom of a square both neighbours rise, the product is 1 and the line
            // only grazes; in a step, where one comes from below and the other goes up, it is -1
            // and the line passes through.
            c.runCrosses = SideBeforeEnd(prev, L) * SideAfterStart(next, L) < 0;
            out.push_back(c);
        }
    });
}

// The crossings in order along the line, those at one place in the order they were found:
// a stable sort. A few are sorted by insertion, which gives the same order without the
// stable sort's buffer; a place that is not a number leaves the order to the stable sort.
void SortAlongLine(CrossingList& recs)
{
    Crossing* const first = recs.begin();
    const size_t n = recs.size();
    bool numbers = true;
    // A comparison with a value that is not a number is false in both directions, so the insertion
    // below could not be relied on to agree with the stable sort. Hence the check of every place
    // beforehand.
    for (size_t i = 0; i < n; ++i)
        numbers &= !std::isnan(first[i].t);
    if (!numbers || n > 16) {
        std::stable_sort(first, first + n, [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
        return;
    }
    for (size_t i = 1; i < n; ++i) {
        // Strictly smaller only: equal places keep the order they were found in.
        if (!(first[i].t < first[i - 1].t))
            continue;
        const Crossing moving = first[i];
        size_t j = i;
        // The first shift needs no test, since the check above has already shown that this record
        // belongs before its neighbour. With places 1, 5, 3 the 3 is lifted out, 5 moves up, the
        // test against 1 stops the loop and 3 lands in between.
        do {
            first[j] = first[j - 1];
            --j;
        } while (j > 0 && moving.t < first[j - 1].t);
        first[j] = moving;
    }
}

// A place where the walk goes from outside to inside or back. The records carry no state: the
// first one enters, and each further one flips it, so their order and number must be right.
struct StateChange {
    Point2D p;
    double t;
    Segment2D edge;
};

using StateChangeList = SmallList<StateChange, 8>;

// Turns sorted crossings into state changes, with c as the state reached so far. It starts as
// false because the endless line begins outside any polygon. A plain crossing gives one change; a
// run gives none, one or two, depending on boundaryCounts, on the state before it and on whether
// the boundary changes sides there.
void Resolve(const CrossingList& recs, bool boundaryCounts, StateChangeList& out)
{
    bool c = false;
    for (const Crossing& r : recs) {
        if (!r.run) {
            out.push_back({r.p, r.t, r.edge});
            c = !c;
            continue;
        }
        const StateChange nearEnd{r.p, r.t, r.edge}, farEnd{r.far, r.farT, r.edge};
        // The run itself counts as inside, so it is entered at its near end. Along the bottom of a
        // square from 0 to 10 this gives changes at 0 and 10; if the boundary passes through, the
        // line stays inside after the run.
        if (boundaryCounts && !c) {
            out.push_back(nearEnd);
            if (r.runCrosses)
                c = true;
            else
                out.push_back(farEnd);
        } else if (boundaryCounts && c) {
            // Already inside, and the run is inside too: something changes only if the line comes
            // out on the other side, and then at the far end.
            if (r.runCrosses) {
                out.push_back(farEnd);
                c = false;
            }
        } else if (!c) {
            // The run counts as outside, as does what came before it. A grazing run leaves no
            // trace; one that crosses enters at its far end.
            if (r.runCrosses) {
                out.push_back(farEnd);
                c = true;
            }
        } else {
            // Here the run interrupts the inside: the line leaves at the near end and, unless the
            // boundary passes through, comes back in at the far end.
            out.push_back(nearEnd);
            if (r.runCrosses)
                c = false;
            else
                out.push_back(farEnd);
        }
    }
}

// Whether the point lies more than twice the polygon engine's tolerance outside the box of
// the straight-edged polygon's vertices, as the engine reads them. Its point test then finds
// the point on no edge, and a ray from it crosses every contour an even number of times (or
// none): the engine would answer outside.
bool ClearlyOutside(const PolyShape& poly, const Point2D& p)
{
    const PGPOLYEXT& d = poly.desc;
    // The box is taken from this polygon's own vertices, so it proves something about the engine's
    // answer only if the descriptor reads those same vertices through OnGetVertex and has no more
    // of them than the list holds.
    if (d.userData != static_cast<const void*>(&poly) || d.getVertex != &PolyShape::OnGetVertex ||
        d.nVertices <= 0 || size_t(d.nVertices) > poly.vertices.size())
        return false;
    double xMin = 1e300, yMin = 1e300, xMax = -1e300, yMax = -1e300;
    for (int32_t i = 0; i < d.nVertices; ++i) {
        const PolyVertex& v = poly.vertices[size_t(i)];
        if (v.flags & PV_ENDMARK)
            break;
        // An arc may bulge beyond its vertices, so their box is no bound and the question stays
        // open.
        if (v.flags & PV_ARC)
            return false;
        xMin = std::min(xMin, v.x);
        yMin = std::min(yMin, v.y);
        xMax = std::max(xMax, v.x);
        yMax = std::max(yMax, v.y);
    }
    const double margin = 2.0 * (d.eps > 0.0 ? d.eps : 1e-5);
    return p.x > xMax + margin || p.x < xMin - margin || p.y > yMax + margin || p.y < yMin - margin;
}

// Whether p is inside the polygon or on its boundary, by the cheapest test that can tell: first
// the vertex box, then ClearPointPosition, and the host's engine only when that one leaves the
// answer open. A polygon without size contains nothing.
bool PointState(const PolyShape& poly, const Point2D& p)
{
    if (!poly.HasSize() || ClearlyOutside(poly, p))
        return false;
    PGPositionExt r = PGPos_Outside;
    if (!poly.ClearPointPosition(p, false, r)) {
        const Coord c{p.x, p.y};
        r = PGCoordInPolyExt(&poly.desc, &c, false);
    }
    return r == PGPos_Inside || r == PGPos_OnBoundary;
}

}  // namespace

// Walks from P to Q and reports P, then each state change strictly between them, then Q. P and the
// crossings carry the state that follows them, Q the state that leads up to it. A callback
// answering other than 0 ends the walk, and its answer is returned. For (-5,5) to (15,5) through
// the square 0 to 10 the calls are start outside, (0,5) inside, (10,5) outside, end outside.
int PolyShape::ClassifySegment(const Point2D& P, const Point2D& Q, SegmentWalkContext* ctx, SegmentWalkCallback cb,
                               bool boundaryCounts) const
{
    SegmentWalkContext local;
    SegmentWalkContext* wc = ctx != nullptr ? ctx : &local;
    Line2D L;
    StateChangeList events;
    if (L.Set(P, Q)) {
        CrossingList recs;
        CollectCrossings(*this, L, recs);
        SortAlongLine(recs);
        Resolve(recs, boundaryCounts, events);
    }
    wc->crossedEdge = nullptr;
    // The line has no direction, or the polygon gives no state change along it. There is then
    // nothing to count from, and both ends are tested as points.
    if (events.empty()) {
        if (int r = cb(wc, P, PointState(*this, P), SegStart); r != 0)
            return r;
        return cb(wc, Q, PointState(*this, Q), SegEnd);
    }
    const double e = L.length;
    bool f = false, startDone = false, endDone = false;
    for (const StateChange& ev : events) {
        bool reported = false;
        // The first change clearly beyond P: the flips so far all lie before P, so f is now the
        // state at P. For (2,5) to (8,5) in the square 0 to 10 the changes lie at -2 and 8; the
        // first flips f to true, the second reports the start as inside.
        if (!startDone && ev.t > kSamePoint) {
            startDone = true;
            if (int r = cb(wc, P, f, SegStart); r != 0)
                return r;
        }
        // This test comes before the flip, so that a change at Q or beyond does not alter the
        // state reported for Q.
        if (!endDone && ev.t > e - kSamePoint) {
            endDone = true;
            reported = true;
            if (int r = cb(wc, Q, f, SegEnd); r != 0)
                return r;
        }
        f = !f;
        // A change within tolerance of P counts as passed already, so P is reported with the state
        // after the flip. The same change is then not reported again as a crossing.
        if (!startDone && ev.t > -kSamePoint) {
            startDone = true;
            if (int r = cb(wc, P, f, SegStart); r != 0)
                return r;
        } else if (!reported && ev.t > 0.0 && ev.t < e && startDone) {
            // The pointer leads into the local event list and is cleared right after the call, so
            // a callback that needs the edge later must copy it.
            wc->crossedEdge = &ev.edge;
            const int r = cb(wc, ev.p, f, SegCrossing);
            wc->crossedEdge = nullptr;
            if (r != 0)
                return r;
        }
    }
    // Every change lies before P. The line ends outside, so P is outside.
    if (!startDone)
        if (int r = cb(wc, P, false, SegStart); r != 0)
            return r;
    // No change lies at Q or beyond it, so what remains of the line, Q included, is outside.
    if (!endDone)
        if (int r = cb(wc, Q, false, SegEnd); r != 0)
            return r;
    return 0;
}

namespace {
// Carries the plain callback and its user pointer through the walk's context. It lives on
// WalkSegment's stack, which is enough because the walk has ended when WalkSegment returns.
struct PlainWalk {
    void* user;
    SegmentPlainCallback cb;
};
int PlainTrampoline(SegmentWalkContext* ctx, const Point2D& p, bool inside, int kind)
{
    auto* w = static_cast<PlainWalk*>(ctx->user);
    return w->cb(w->user, p, inside, kind);
}
}  // namespace

int PolyShape::WalkSegment(const Point2D& p, const Point2D& q, void* user, SegmentPlainCallback cb,
                           bool boundaryCounts) const
{
    PlainWalk w{user, cb};
    SegmentWalkContext ctx;
    ctx.user = &w;
    return ClassifySegment(p, q, &ctx, &PlainTrampoline, boundaryCounts);
}

namespace {
// Running sum of SegmentInsideLength: last and prev hold the point before and the state that holds
// from it on, start the state at the first point, changed whether a later state differed from it.
struct InsideLength {
    bool first = true;
    Point2D last;
    bool prev = false;
    bool start = false;
    bool changed = false;
    double length = 0.0;
};
int InsideLengthCallback(void* user, const Point2D& p, bool inside, int kind)
{
    auto* s = static_cast<InsideLength*>(user);
    if (kind == SegStart && s->first) {
        s->first = false;
        s->start = inside;
    } else {
        if (inside != s->start)
            s->changed = true;
        // The stretch up to p has the state reported with the previous point, not the one reported
        // with p.
        if (s->prev)
            s->length += std::hypot(p.x - s->last.x, p.y - s->last.y);
    }
    s->last = p;
    s->prev = inside;
    return 0;
}
}  // namespace

// Measures how much of the segment, lengthened at both ends by extension, lies inside. The answer
// is whether the state changes along the way, not whether the segment is inside: one wholly inside
// answers false, with touched true and its full length. Both outputs may be null.
bool PolyShape::SegmentInsideLength(double extension, Point2D p, Point2D q, bool boundaryCounts, bool* touched,
                                    double* length) const
{
    if (extension != 0.0) {
        double ux, uy;
        if (Normalize2D(q.x - p.x, q.y - p.y, ux, uy) > 0.0) {
            p = {p.x - ux * extension, p.y - uy * extension};
            q = {q.x + ux * extension, q.y + uy * extension};
        }
    }
    // Without boundaryCounts the tolerance shrinks the box instead of widening it, so a segment
    // lying along a side of the box is turned away here with length 0.
    const double tol = boundaryCounts ? GeomEps : -GeomEps;
    const Box2DData& b = Box();
    if (std::max(p.x, q.x) < b.xMin - tol || std::min(p.x, q.x) > b.xMax + tol || std::max(p.y, q.y) < b.yMin - tol ||
        std::min(p.y, q.y) > b.yMax + tol) {
        if (touched != nullptr)
            *touched = false;
        if (length != nullptr)
            *length = 0.0;
        return false;
    }
    InsideLength s;
    WalkSegment(p, q, &s, &InsideLengthCallback, boundaryCounts);
    if (touched != nullptr)
        *touched = s.changed || s.start;
    if (length != nullptr)
        *length = s.length;
    return s.changed;
}

namespace {
// The crossings met along the line, in order: the outermost two, and all of them for the choice of
// a piece.
struct ChordWalk {
    bool any = false;
    Point2D first, lastPt;
    std::vector<Point2D> points;
};
int ChordCallback(void* user, const Point2D& p, bool, int kind)
{
    if (kind != SegCrossing)
        return 0;
    auto* c = static_cast<ChordWalk*>(user);
    if (!c->any)
        c->first = p;
    c->any = true;
    c->lastPt = p;
    c->points.push_back(p);
    return 0;
}
}  // namespace

// Replaces P and Q by the outermost crossings of their endless line with the polygon, in the
// direction from P to Q. With nearestPiece, and a given end lying in a hole, it picks a single
// piece instead. When it answers false, P and Q are unchanged.
bool PolyShape::GetChordAlongLine(Point2D& P, Point2D& Q, bool boundaryCounts, bool nearestPiece) const
{
    const Point2D givenP = P, givenQ = Q;
    Box2DData ext;
    if (GetReachAlongLine(P, Q, ext, true) == 0)
        return false;
    Line2D line;
    line.Set(P, Q);
    Point2D a, b;
    // The box's y range is the polygon's reach along the line. One unit more at both ends starts
    // and ends the walk outside, so that the outermost boundary points arrive as crossings, the
    // only kind ChordCallback keeps.
    line.PointAt(ext.yMin - 1.0, a);
    line.PointAt(ext.yMax + 1.0, b);
    ChordWalk w;
    WalkSegment(a, b, &w, &ChordCallback, boundaryCounts);
    if (!w.any)
        return false;
    P = w.first;
    Q = w.lastPt;
    // Crossings alternate between entering (even index) and leaving (odd index), so a pair is one
    // piece. With only two there is no choice to make.
    if (nearestPiece && w.points.size() >= 3) {
        auto inRange = [&](const Point2D& pt) {
            const double t = FootOn(line, pt);
            // Only a piece end lying between the given points qualifies, with a small allowance
            // before P and a margin before Q.
            return t >= -kShortEdge && t < line.length - 0.001;
        };
        if (IsPointInHole(givenP.x, givenP.y, boundaryCounts)) {
            // P lies in a hole: the first piece that begins ahead of it, between the given points,
            // is taken.
            for (size_t i = 0; i < w.points.size(); i += 2)
                if (inRange(w.points[i])) {
                    P = w.points[i];
                    if (i + 1 < w.points.size())
                        Q = w.points[i + 1];
                    break;
                }
        } else if (IsPointInHole(givenQ.x, givenQ.y, boundaryCounts)) {
            // Pairs from the back: the last two crossings first.
            for (size_t j = w.points.size(); j >= 2; j -= 2)
                if (inRange(w.points[j - 1])) {
                    P = w.points[j - 2];
                    Q = w.points[j - 1];
                    break;
                }
        }
    }
    return true;
}

namespace {
// State of a clipping walk: while open, a piece began at from and waits for the next reported
// point. count holds only the pieces handed over.
struct ClipWalk {
    void* user = nullptr;
    SegmentPieceCallback piece = nullptr;
    double minLength = 0.0;
    bool open = false;
    Point2D from;
    int count = 0;
};
int ClipCallback(void* user, const Point2D& p, bool inside, int)
{
    auto* c = static_cast<ClipWalk*>(user);
    // Every reported point ends an open piece, and an inside state opens the next. The walk
    // reports Q with the state leading up to it, so a piece still open there ends at Q. A piece
    // not longer than minLength is dropped.
    if (c->open) {
        if (std::hypot(p.x - c->from.x, p.y - c->from.y) > c->minLength) {
            c->piece(c->user, {c->from.x, c->from.y, p.x, p.y});
            ++c->count;
        }
        c->open = false;
    }
    if (inside) {
        c->open = true;
        c->from = p;
    }
    return 0;
}
void AppendPiece(void* user, const Segment2D& piece) { static_cast<std::vector<Segment2D>*>(user)->push_back(piece); }

}  // namespace

// Collects the pieces into out. The answer is the size of the whole list, so without clear it
// includes what was there before; a segment too short to be extended answers 0.
int PolyShape::ClipSegment(Point2D p, Point2D q, std::vector<Segment2D>& out, bool extend, bool boundaryCounts,
                           bool clear, double minLength) const
{
    if (clear)
        out.clear();
    if (ClipSegmentPieces(p, q, extend, boundaryCounts, minLength, &out, &AppendPiece) < 0)
        return 0;
    return int(out.size());
}

int PolyShape::ClipSegmentPieces(Point2D p, Point2D q, bool extend, bool boundaryCounts, double minLength, void* user,
                                 SegmentPieceCallback piece) const
{
    // The ends are moved to the outermost meetings of the endless line with the edges, which can
    // shorten as well as lengthen: in the square 0 to 10, a segment from 2 to 8 and one from -5 to
    // 15 both become 0 to 10.
    if (extend) {
        Line2D L;
        if (!L.Set(p, q))
            return -1;
        const double widen = std::max(GeomEps, kShortEdge);
        double tmin = 1e300, tmax = -1e300;
        Point2D pmin = p, pmax = q;
        auto meet = [&](const Point2D& m) {
            const double t = FootOn(L, m);
            if (t < tmin) {
                tmin = t;
                pmin = m;
            }
            if (t > tmax) {
                tmax = t;
                pmax = m;
            }
        };
        auto meetStraight = [&](const Segment2D& e) {
            Line2D le;
            le.SetXY(e.x1, e.y1, e.x2, e.y2);
            double x, y;
            if (L.Intersect(le, x, y) && le.InBox(x, y, widen))
                meet({x, y});
        };
        if (!HasArcs(*this)) {
            ForEachStraightEdge(*this, true, [&](const Segment2D& e, int) { meetStraight(e); });
        } else {
            ForEachContourEdges(*this, [&](const PolyEdge* edges, size_t n) {
                for (size_t k = 0; k < n; ++k) {
                    const PolyEdge& e = edges[k];
                    if (!e.arc) {
                        if (std::fabs(e.b.x - e.a.x) + std::fabs(e.b.y - e.a.y) >= kClosingEdge)
                            meetStraight(e.Chord());
                        continue;
                    }
                    // An arc counts where the line meets its circle within the arc, widened
                    // at both ends as the straight edges' boxes are.
                    Point2D pts[2];
                    const int m = LineMeetsCircle(L, e.centre, e.r, GeomEps, pts);
                    for (int i = 0; i < m; ++i) {
                        const double s = e.AngleFromStart(pts[i]) * e.r;
                        // The length is counted onwards from the arc's start, so a point just
                        // before the start shows up near the full circumference, not as a small
                        // negative number. The second test catches it.
                        if (s <= e.sweep * e.r + widen || s >= kTwoPi * e.r - widen)
                            meet(pts[i]);
                    }
                }
            });
        }
        // Only if some edge was met; otherwise the limits still hold their start values and p and
        // q stay as given.
        if (tmin <= tmax) {
            p = pmin;
            q = pmax;
        }
    }
    ClipWalk w;
    w.user = user;
    w.piece = piece;
    w.minLength = minLength;
    WalkSegment(p, q, &w, &ClipCallback, boundaryCounts);
    return w.count;
}

// Moves the start of the line forwards along it until it is x away from the boundary. Each round
// looks at the nearest edge only and moves to where the distance from that edge is x; another edge
// may then be nearer, hence the repetition. On failure the line may already have been shortened,
// so callers that need the original pass a copy.
bool PolyShape::ClearanceStep(Line2D& line, double x, bool outsideStartAllowed) const
{
    if (HasArcs(*this)) {
        // The search steps along straight edges: arcs take part as the chords the booleans
        // put in their place, within the same sagitta.
        PolyShape chords;
        if (ArcsToSegments(chords, kArcChordMaxStep, kArcChordSagitta))
            return chords.ClearanceStep(line, x, outsideStartAllowed);
    }
    // A start outside is either accepted as it is, or the line is first replaced by its chord
    // through the polygon. With no chord the line stays unchanged and counts as clear.
    if (!HasSize() || !PointState(*this, line.P1)) {
        if (!outsideStartAllowed)
            return true;
        Point2D a = line.P1, b = line.P2;
        if (!GetChordAlongLine(a, b, true, false))
            return true;
        line.Set(a, b);
    }
    for (int round = 0; round < 1000; ++round) {
        Line2D edge;
        const double d = DistanceToPoint(line.P1, true, &edge);
        if (x <= d + kShortEdge)
            return true;
        std::vector<Point2D> cands;
        Point2D pts[2];
        // Near a corner the places at distance x lie on a circle around the edge's end point.
        for (const Point2D& end : {edge.P1, edge.P2}) {
            const int k = line.IntersectCircle(end.x, end.y, x, pts, true);
            for (int i = 0; i < k; ++i)
                cands.push_back(pts[i]);
        }
        const double sine = std::fabs(line.UnitX() * edge.UnitY() - line.UnitY() * edge.UnitX());
        if (sine > kNoDirection) {
            // Beside the edge, each unit along the line gains sine units of distance. With d = 1,
            // x = 3 and a sine of 0.5 the start moves by 4, which adds the missing 2. A line
            // almost parallel to the edge gains nothing and gets no such candidate.
            const double dist = (x - d) / sine;
            if (line.length > dist + kShortEdge) {
                Point2D c;
                line.PointAt(dist, c);
                cands.push_back(c);
            }
        }
        bool moved = false;
        for (const Point2D& c : cands) {
            // A candidate was built from an end point or from the edge's endless line, so its
            // distance from the edge itself is checked. The first that fits is taken.
            if (std::fabs(edge.Distance(c, true) - x) > kShortEdge)
                continue;
            // Nothing worth keeping would be left of the line.
            if (line.length - FootOn(line, c) < kShortEdge)
                return false;
            line.Set(c, line.P2);
            moved = true;
            break;
        }
        if (!moved)
            return false;
    }
    return false;
}

// Applies the clearance to both ends: once forwards, once on the reversed line, then turns the
// result back. The work is done on copies, so line changes only when both ends succeed. Without
// bit 0 in flags nothing is done and the answer is true.
bool PolyShape::KeepLineClearance(Line2D& line, double x, bool outsideStartAllowed, int flags) const
{
    if (!(flags & 1))
        return true;
    Line2D l = line;
    if (!ClearanceStep(l, x, outsideStartAllowed))
        return false;
    Line2D rev;
    rev.Set(l.P2, l.P1);
    if (!ClearanceStep(rev, x, outsideStartAllowed))
        return false;
    line.Set(rev.P2, rev.P1);
    return true;
}

// Sweeps segment index in the direction (dx, dy) out to the polygon's box widened by margin, and
// tells whether the swept area is clear of the segments in segs. The direction must have unit
// length, because it is compared with the segment's unit vector. sweptOut receives the area even
// if it turns out not to be clear. An index out of range throws.
bool PolyShape::IsSweepFree(const std::vector<Segment2D>& segs, size_t index, double dx, double dy, double margin,
                            PolyShape* sweptOut) const
{
    const Segment2D& s = segs.at(index);
    double ux, uy;
    Normalize2D(s.x2 - s.x1, s.y2 - s.y1, ux, uy);
    // Swept along its own direction, either way, a segment covers no area.
    if ((std::fabs(ux - dx) < 1e-4 && std::fabs(uy - dy) < 1e-4) ||
        (std::fabs(ux + dx) < 1e-4 && std::fabs(uy + dy) < 1e-4))
        return false;
    const Box2DData& b = Box();
    const double x0 = b.xMin - margin, y0 = b.yMin - margin, x1 = b.xMax + margin, y1 = b.yMax + margin;
    Line2D sides[4];
    sides[0].SetXY(x0, y0, x1, y0);
    sides[1].SetXY(x1, y0, x1, y1);
    sides[2].SetXY(x1, y1, x0, y1);
    sides[3].SetXY(x0, y1, x0, y0);
    // Follows the ray from an end of the segment to a side of the widened box. Sides met behind
    // the start or beyond their own ends are passed over; with none left the point stays where it
    // is.
    auto rayHit = [&](const Point2D& from, Point2D& hit) {
        Line2D ray;
        ray.SetXY(from.x, from.y, from.x + dx, from.y + dy);
        for (const Line2D& side : sides) {
            double x, y;
            if (!ray.Intersect(side, x, y))
                continue;
            if ((x - from.x) * dx + (y - from.y) * dy <= 0.0)
                continue;
            if (!side.InBox(x, y, 5e-4))
                continue;
            hit = {x, y};
            return true;
        }
        hit = from;
        return false;
    };
    Point2D h1, h2;
    rayHit({s.x1, s.y1}, h1);
    rayHit({s.x2, s.y2}, h2);
    PolyShape local;
    PolyShape& swept = sweptOut != nullptr ? *sweptOut : local;
    swept.Clear();
    // The far ends in order, then the segment backwards, so that the contour goes round the area
    // without crossing itself.
    swept.AddVertex(h1.x, h1.y);
    swept.AddVertex(h2.x, h2.y);
    swept.AddVertex(s.x2, s.y2);
    swept.AddVertex(s.x1, s.y1);
    swept.Finish();
    if (!swept.HasSize() || swept.status != 0)
        return false;
    for (const Segment2D& g : segs) {
        double len = 0.0;
        swept.SegmentInsideLength(0.0, {g.x1, g.y1}, {g.x2, g.y2}, false, nullptr, &len);
        if (len > kShortEdge)
            return false;
    }
    return true;
}

// Brings the first contour to the line. If a vertex lies on the line's right, what lies beyond is
// cut off; otherwise edges that point at the line are lengthened to reach it. Fewer than three
// vertices answer false.
bool PolyShape::CutOrExtendToLine(const Line2D& line, PolyShapePtrList* list)
{
    // The first contour's vertices, in order.
    std::vector<size_t> idx;
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (vertices[i].flags & PV_ENDMARK)
            break;
        idx.push_back(i);
        if (vertices[i].flags & PV_CONTOUREND)
            break;
    }
    const size_t n = idx.size();
    if (n < 3)
        return false;
    auto pt = [&](size_t k) { return Point2D{vertices[idx[k % n]].x, vertices[idx[k % n]].y}; };
    bool beyond = false;
    for (size_t k = 0; k < n && !beyond; ++k) {
        Line2D e;
        e.Set(pt(k), pt(k + 1));
        double x, y;
        if (line.Intersect(e, x, y)) {
            if (SignTol(line.Project(pt(k), false, nullptr)) > 0)
                beyond = true;
        } else if (SignTol(line.Project(pt(k), false, nullptr)) > 0) {
            beyond = true;
        }
    }
    if (beyond) {
        Point2D a = line.P1, b = line.P2;
        if (!GetChordAlongLine(a, b, false, false))
            return false;
        Line2D chord;
        chord.Set(a, b);
        // Measures the part beyond the line: d is its greatest depth, tmin to tmax its range along
        // the chord. The range starts with the chord itself, so it can only grow.
        double d = 0.0, tmin = 0.0, tmax = chord.length;
        for (size_t k = 0; k < n; ++k) {
            double t = 0.0;
            const double dist = chord.Project(pt(k), false, &t);
            if (dist > 0.0) {
                d = std::max(d, dist);
                tmin = std::min(tmin, t);
                tmax = std::max(tmax, t);
            }
        }
        Point2D c0, c1;
        // One unit of surplus at both ends and in depth, so that the rectangle's outer sides do
        // not fall on the polygon's vertices.
        chord.PointAt(tmin - 1.0, c0);
        chord.PointAt(tmax + 1.0, c1);
        Line2D base;
        base.Set(c0, c1);
        PolyShape rect;
        rect.SetLineStrip(base, d + 1.0);
        if (ApplyBoolOp(rect, &PolyDifference))
            return true;
        if (list != nullptr) {
            uint16_t st = 0;
            // The difference could not be taken over into this polygon, so its pieces are handed
            // to the caller in list, which is emptied first. The answer stays false.
            PolyDifference(*this, rect, *list, st, nullptr, true);
        }
        return false;
    }
    // Extend: vertices move onto the line along their edges.
    const PolyShape original(*this);
    std::vector<Line2D> edges(n);
    std::vector<double> tHit(n, 0.0);
    std::vector<bool> meets(n, false);
    std::vector<Point2D> hit(n);
    for (size_t k = 0; k < n; ++k) {
        edges[k].Set(pt(k), pt(k + 1));
        double x, y;
        if (line.Intersect(edges[k], x, y)) {
            hit[k] = {x, y};
            tHit[k] = FootOn(edges[k], hit[k]);
            // A hit at the edge's start means that this vertex is already on the line. Otherwise
            // the sign tells which end to move: positive the end vertex, negative the start
            // vertex. For the square 0 to 10 and a line at x = 15, the bottom edge hits at 15 and
            // the top edge, running backwards, at -5.
            meets[k] = SignTol(tHit[k]) != 0;
        }
    }
    std::vector<bool> doneFwd(n, false), doneBwd(n, false);
    for (size_t k = 0; k < n; ++k) {
        if (!meets[k])
            continue;
        const bool forwards = tHit[k] > 0.0;
        std::vector<bool>& done = forwards ? doneFwd : doneBwd;
        if (done[k])
            continue;
        done[k] = true;
        // a. The next edge in that direction whose line meets the cutting line.
        size_t j = k;
        size_t steps = 0;
        // Edges parallel to the line are skipped. In the square the search from the bottom edge
        // passes the right side and stops at the top edge after two steps. Coming round to k again
        // means that there is no partner.
        do {
            j = forwards ? (j + 1) % n : (j + n - 1) % n;
            ++steps;
            if (!meets[j])
                done[j] = true;
        } while (!meets[j] && j != k);
        // b. The extension must not pass through the polygon.
        const Point2D from = forwards ? edges[k].P2 : hit[k];
        const Point2D to = forwards ? hit[k] : edges[k].P1;
        double len = 0.0;
        original.SegmentInsideLength(0.0, from, to, false, nullptr, &len);
        if (len > kShortEdge)
            continue;
        // c. Same direction sign or the immediate neighbour: nothing moves.
        if (j == k || steps == 1 || (tHit[j] > 0.0) == forwards)
            continue;
        // d. Move the vertex, or stop where the edge meets the reached edge's line first.
        Point2D target = hit[k];
        double x, y;
        if (edges[k].Intersect(edges[j], x, y)) {
            const double t = FootOn(edges[k], {x, y});
            // The lines of both edges meet before the cutting line is reached. Moving on would
            // make the lengthened edges cross, so the vertex stops at their meeting.
            if (forwards ? (t > edges[k].length - kShortEdge && t < tHit[k]) : (t > tHit[k] && t < kShortEdge))
                target = {x, y};
        }
        const size_t vi = forwards ? idx[(k + 1) % n] : idx[k];
        vertices[vi].x = target.x;
        vertices[vi].y = target.y;
        const size_t neighbour = forwards ? (k + 1) % n : (k + n - 1) % n;
        (forwards ? doneBwd : doneFwd)[neighbour] = true;
    }
    if (!vertices.empty() && (vertices.back().flags & PV_ENDMARK))
        vertices.pop_back();
    if (Finish())
        return true;
    Copy(original);
    return false;
}

// Removes the parts of the polygon narrower than w. Pairs of edges running in nearly opposite
// directions close to each other each give a strip over the stretch where they face; the strips
// are then subtracted and the remaining pieces appended to list, which owns them. False, with an
// empty list, when no strip was found.
bool PolyShape::RemoveNarrowParts(PolyShapePtrList& list, double w) const
{
    list.Clear();
    std::vector<Segment2D> segs;
    std::vector<int> cn;
    GetEdgeSegments(segs, true, true, &cn);
    const size_t n = segs.size();
    std::vector<Line2D> L(n);
    for (size_t i = 0; i < n; ++i)
        L[i].SetXY(segs[i].x1, segs[i].y1, segs[i].x2, segs[i].y2);
    // Neighbours within a contour, wrapping.
    auto prevOf = [&](size_t i) {
        size_t j = i;
        while (j > 0 && cn[j - 1] == cn[i])
            --j;
        if (j == i) {
            size_t e = i;
            while (e + 1 < n && cn[e + 1] == cn[i])
                ++e;
            return e;
        }
        return i - 1;
    };
    auto nextOf = [&](size_t i) {
        if (i + 1 < n && cn[i + 1] == cn[i])
            return i + 1;
        size_t j = i;
        while (j > 0 && cn[j - 1] == cn[i])
            --j;
        return j;
    };
    PolyShapeList strips;
    for (size_t ei = 0; ei < n; ++ei) {
        const Line2D& e = L[ei];
        for (size_t gi = ei + 1; gi < n; ++gi) {
            const Line2D& g = L[gi];
            if (e.UnitX() * g.UnitX() + e.UnitY() * g.UnitY() >= -0.9998476951563913)
                continue;
            double tEndG = 0.0, tStartG = 0.0;
            const double dEnd = -e.Project(g.P2, false, &tEndG), dStart = -e.Project(g.P1, false, &tStartG);
            // Both ends of g must lie on the left of e, not on it and not farther away than w.
            if (dEnd < kSamePoint || dEnd > w || dStart < kSamePoint || dStart > w)
                continue;
            // g runs against e, so its end comes first along e. With e 10 long and g going from 12
            // back to 4, they face each other from 4 to 10; without such an overlap there is no
            // strip.
            if (!(tEndG < e.length - kShortEdge) || !(tStartG > kShortEdge))
                continue;
            // Closing lines: meetings with e and g of a neighbouring edge, or a perpendicular.
            auto meet = [](const Line2D& a, const Line2D& b, Point2D& p) {
                double x, y;
                if (!a.Intersect(b, x, y))
                    return false;
                p = {x, y};
                return true;
            };
            auto closing = [&](size_t cand, bool candMeetsG, Point2D& onE, Point2D& onG) {
                const Line2D& c = L[cand];
                Point2D pe, pg;
                if (!meet(c, e, pe) || !meet(c, g, pg))
                    return false;
                // The neighbouring edge already touches one edge of the pair at their common
                // vertex. What needs checking is whether its line meets the other one within that
                // edge's ends.
                const Line2D& checked = candMeetsG ? g : e;
                const Point2D& q = candMeetsG ? pg : pe;
                if (!checked.InBox(q.x, q.y, kSamePoint))
                    return false;
                onE = pe;
                onG = pg;
                return true;
            };
            auto perpendicular = [&](double t, Point2D& onE, Point2D& onG) {
                e.PointAt(t, onE);
                Line2D perp;
                perp.SetXY(onE.x, onE.y, onE.x - e.UnitY(), onE.y + e.UnitX());
                if (!meet(perp, g, onG))
                    onG = onE;
            };
            Point2D s0e, s0g, s1e, s1g;
            {
                Point2D ae, ag, be, bg;
                const bool a = closing(prevOf(ei), true, ae, ag);
                const bool b = closing(nextOf(gi), false, be, bg);
                if (a && b) {
                    // Of two possible closings at the start the later one along e is taken, and at
                    // the other end the earlier one, so the strip stays within both.
                    if (FootOn(e, ae) >= FootOn(e, be)) { s0e = ae; s0g = ag; } else { s0e = be; s0g = bg; }
                } else if (a) {
                    s0e = ae;
                    s0g = ag;
                } else if (b) {
                    s0e = be;
                    s0g = bg;
                } else {
                    // No neighbouring edge closes the strip here, so it is closed at right angles
                    // where the facing stretch begins, at 4 in the example above.
                    perpendicular(std::max(0.0, tEndG), s0e, s0g);
                }
            }
            {
                Point2D ae, ag, be, bg;
                const bool a = closing(nextOf(ei), true, ae, ag);
                const bool b = closing(prevOf(gi), false, be, bg);
                if (a && b) {
                    if (FootOn(e, ae) <= FootOn(e, be)) { s1e = ae; s1g = ag; } else { s1e = be; s1g = bg; }
                } else if (a) {
                    s1e = ae;
                    s1g = ag;
                } else if (b) {
                    s1e = be;
                    s1g = bg;
                } else {
                    perpendicular(std::min(e.length, tStartG), s1e, s1g);
                }
            }
            Line2D c0, c1;
            c0.Set(s0e, s0g);
            c1.Set(s1e, s1g);
            double x, y;
            // The closing lines cross between the edges, so the four corners would form a twisted
            // contour.
            if (c0.Intersect(c1, x, y) && c0.InBox(x, y, kSamePoint) && c1.InBox(x, y, kSamePoint))
                continue;
            PolyShape strip;
            strip.AddVertex(s0e.x, s0e.y);
            strip.AddVertex(s1e.x, s1e.y);
            strip.AddVertex(s1g.x, s1g.y);
            strip.AddVertex(s0g.x, s0g.y);
            if (strip.Finish())
                strips.items.push_back(strip);
        }
    }
    if (strips.items.empty())
        return false;
    PolyShapeList work;
    work.items.push_back(*this);
    // Each strip is subtracted from all pieces left so far. A piece is dropped only when nothing
    // remains of it; an operation that fails otherwise leaves it as it was.
    for (const PolyShape& s : strips.items)
        work.ApplyBoolOp(s, true, &PolyDifference);
    for (const PolyShape& p : work.items)
        list.Append(new PolyShape(p));
    return true;
}

// Adds a strip 10 deep along the part of a box side that the given edges touch, and answers 1, or
// 0 if none lies on it. The strip reaches from the first touched place to the last, gaps included.
int PolyShape::AddBoxSideStrip(const Line2D& side, PolyShapePtrList& strips, const std::vector<Segment2D>& edges) const
{
    IntervalSet along(kSamePoint);
    for (const Segment2D& e : edges) {
        if (CompareSegmentDir2D({e.x1, e.y1}, {e.x2, e.y2}, side.P1, side.P2, kSameEdgeDirection) == 0)
            continue;
        double t1 = 0.0, t2 = 0.0;
        if (std::fabs(side.Project({e.x1, e.y1}, false, &t1)) > kShortEdge ||
            std::fabs(side.Project({e.x2, e.y2}, false, &t2)) > kShortEdge)
            continue;
        along.Add(t1, t2);
    }
    if (along.Empty())
        return 0;
    Point2D a, b;
    side.PointAt(along.items.front().a, a);
    side.PointAt(along.items.back().b, b);
    Line2D base;
    base.Set(a, b);
    auto* strip = new PolyShape;
    // Appended before it is filled, so the list already owns it.
    strips.Append(strip);
    strip->SetLineStrip(base, 10.0);
    return 1;
}

int PolyShape::ExtendAtBoxSides(PolyShapePtrList* strips)
{
    PolyShapePtrList local;
    PolyShapePtrList& out = strips != nullptr ? *strips : local;
    out.Clear();
    std::vector<Segment2D> edges;
    GetEdgeSegments(edges, false, true);
    // Box and edges are taken once, before any union, so that a strip added at one side does not
    // shift the others. The corners go round counter-clockwise, which puts the outside on the
    // right of each side.
    const Box2DData b = Box();
    const Point2D c[4] = {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}};
    for (int k = 0; k < 4; ++k) {
        Line2D side;
        side.Set(c[k], c[(k + 1) % 4]);
        AddBoxSideStrip(side, out, edges);
    }
    for (PolyShape* s : out.items)
        ApplyBoolOp(*s, &PolyUnion);
    return int(out.Size());
}

// ---- Lists ------------------------------------------------------------------------------------

int PolyShapeList::ApplyBoolOp(const PolyShape& poly, bool dropOnlyEmptied, PolyBoolFn op)
{
    // The count is fixed beforehand, so that results appended on the way are not processed again:
    // with three polygons of which the first falls into two, the loop still ends after the third.
    size_t count = items.size();
    auto it = items.begin();
    for (size_t k = 0; k < count; ++k) {
        PolyShapePtrList temp;
        uint16_t st = 0;
        const bool ok = op(*it, poly, temp, st, nullptr, true);
        if (ok && !temp.Empty()) {
            auto r = temp.items.begin();
            it->Copy(**r);
            for (++r; r != temp.items.end(); ++r)
                items.push_back(**r);
            ++it;
        } else if (!dropOnlyEmptied || st == PolyStatus::DifferenceEmpty) {
            it = items.erase(it);
        } else {
            ++it;
        }
    }
    return 0;
}

// Adds a copy of poly united with whatever it can be joined to. After each union the search starts
// afresh, because the grown polygon may now reach one that was passed before. Each restart has
// removed an item, so it ends.
int PolyShapeList::AddMerged(const PolyShape& poly)
{
    PolyShape copy(poly);
    bool restart = true;
    while (restart) {
        restart = false;
        for (auto it = items.begin(); it != items.end(); ++it)
            if (copy.ApplyBoolOp(*it, &PolyUnion)) {
                items.erase(it);
                restart = true;
                break;
            }
    }
    items.push_back(copy);
    return 0;
}

int PolyShapeList::AddMergedList(const PolyShapeList& other)
{
    for (const PolyShape& p : other.items)
        AddMerged(p);
    return 0;
}

// Replaces the list by the intersections of all pairs, merged among themselves. They are gathered
// apart first, so on an error status the list is still unchanged; a pair that merely has nothing
// in common (status 0) is no error.
int PolyShapeList::IntersectWithList(const PolyShapeList& other)
{
    PolyShapePtrList temp;
    for (const PolyShape& a : items)
        for (const PolyShape& b : other.items) {
            uint16_t st = 0;
            if (!PolyIntersect(a, b, temp, st, nullptr, false) && st != 0)
                return st;
        }
    items.clear();
    for (PolyShape* p : temp.items)
        AddMerged(*p);
    return 0;
}

int PolyShapeList::SubtractList(const PolyShapeList& other)
{
    for (const PolyShape& p : other.items)
        ApplyBoolOp(p, true, &PolyDifference);
    return 0;
}

// Unites each polygon with the others it can be joined to and removes those absorbed. Without
// allPairs, pairs of which one contains the other are left alone. Erasing s leaves q valid, since
// a list's other iterators survive and s is never q there.
int PolyShapeList::MergeOverlapping(bool allPairs)
{
    for (auto q = items.begin(); q != items.end(); ++q) {
        for (auto s = items.begin(); s != items.end();) {
            if (s == q) {
                ++s;
                continue;
            }
            if (!allPairs && (q->Contains(*s) || s->Contains(*q))) {
                ++s;
                continue;
            }
            if (q->ApplyBoolOp(*s, &PolyUnion))
                s = items.erase(s);
            else
                ++s;
        }
    }
    return 0;
}
