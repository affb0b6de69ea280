// The polygon engine over Clipper, in integer micrometres.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Geometry.h"

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1e6;              // metres to micrometres
constexpr double kArcSagitta = 1e-4;        // largest gap between an arc and its chords, metres
constexpr int kMinArcDivisions = 8;
constexpr int kMaxArcDivisions = 4096;

double NormAngle(double a)
{
    a = std::fmod(a, 2.0 * kPi);
    if (a < 0.0)
        a += 2.0 * kPi;
    return a;
}

// The index after i in a closed ring of n, without a division.
inline size_t NextIndex(size_t i, size_t n) { return i + 1 == n ? 0 : i + 1; }

// std::llround(v * kScale) without the library call: the truncation and its remainder are
// exact below 2^62, and halves round away from zero as llround does.
cInt ToInt(double v)
{
    const double t = v * kScale;
    if (!(std::fabs(t) < 4.0e18))
        return cInt(std::llround(t));
    cInt i = cInt(t);
    const double frac = t - double(i);
    if (frac >= 0.5)
        ++i;
    else if (frac <= -0.5)
        --i;
    return i;
}

// Per-thread storage of a shared library is reached through a look-up call on every use.
// The engine reaches each of its per-thread objects through a pointer kept at a fixed
// offset in the thread's block instead, set at the first use on the thread. The objects
// themselves live on the heap, owned by the thread: the loader keeps little room in that
// block for libraries opened after start-up (the add-on module, and this library with it,
// may be), and a library that asks for it needs room there for all of its per-thread data.
#define WOX_THREAD_STORAGE __attribute__((tls_model("initial-exec")))

template <class T>
T& ThreadObject()
{
    thread_local T* fast WOX_THREAD_STORAGE = nullptr;
    if (__builtin_expect(fast == nullptr, 0)) {
        thread_local const std::unique_ptr<T> owner = std::make_unique<T>();
        fast = owner.get();
    }
    return *fast;
}

// Working storage kept from call to call on each thread, so that steady use of the engine
// does not allocate afresh for every polygon. A call made while another one holds the
// storage (from inside a caller's callback) gets fresh storage of its own.
template <class T>
class Scratch {
public:
    Scratch()
    {
        Slot& slot = ThreadSlot();
        if (!slot.busy) {
            slot.busy = true;
            held_ = &slot;
            value_ = &slot.value;
        } else {
            own_ = std::make_unique<T>();
            value_ = own_.get();
        }
    }
    ~Scratch()
    {
        if (held_ != nullptr)
            held_->busy = false;
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

private:
    struct Slot {
        T value{};
        bool busy = false;
    };
    static Slot& ThreadSlot() { return ThreadObject<Slot>(); }
    Slot* held_ = nullptr;
    std::unique_ptr<T> own_;
    T* value_ = nullptr;
};

struct Contour {
    std::vector<PGVERTEXEXT> v;
};

// Hands each vertex record of poly before its end mark to take(v, first), first telling
// whether v starts a contour; take answers false to stop there.
template <class Take>
GSErrCode ForEachVertex(const PGPOLYEXT* poly, Take take)
{
    if (poly == nullptr || poly->getVertex == nullptr || poly->nVertices < 0)
        return PGErr_BadParameters;
    bool closed = true;
    PGVERTEXEXT v{};
    for (int32_t i = 1; i <= poly->nVertices; ++i) {
        if (GSErrCode err = poly->getVertex(poly, i, &v); err != NoError)
            return err;
        if (v.flags & PGVERT_ENDMARK)
            break;
        if (!take(v, closed || (v.flags & PGVERT_HOLESTART) != 0))
            break;
        closed = (v.flags & PGVERT_CONTOUREND) != 0;
    }
    return NoError;
}

// Reads the contours into out, reusing the storage of the contours it already holds.
GSErrCode ReadContours(const PGPOLYEXT* poly, std::vector<Contour>& out)
{
    size_t used = 0;
    const GSErrCode err = ForEachVertex(poly, [&](const PGVERTEXEXT& v, bool first) {
        if (first) {
            if (used == out.size())
                out.emplace_back();
            else
                out[used].v.clear();
            ++used;
        }
        out[used - 1].v.push_back(v);
        return true;
    });
    out.resize(used);
    return err;
}

// ---- Arcs as chords ----------------------------------------------------------------

struct Circle {
    double cx, cy, r;
    int divisions;
};

struct PointHash {
    size_t operator()(const IntPoint& p) const
    {
        return std::hash<int64_t>()(p.X) ^ (std::hash<int64_t>()(p.Y) * 0x9E3779B97F4A7C15ull);
    }
};

struct EdgeKey {
    IntPoint a, b;
    bool operator==(const EdgeKey& o) const { return a == o.a && b == o.b; }
};
struct EdgeHash {
    size_t operator()(const EdgeKey& e) const { return PointHash()(e.a) * 31 + PointHash()(e.b); }
};

// Chords made from arcs, so that results can give their arcs back.
class ArcRegistry {
public:
    std::vector<Circle> circles;
    std::unordered_map<EdgeKey, int, EdgeHash> chords;  // stored with a < b, value: circle

    void Clear()
    {
        circles.clear();
        chords.clear();
    }

    int CircleOf(double cx, double cy, double r)
    {
        for (size_t i = 0; i < circles.size(); ++i) {
            const Circle& c = circles[i];
            if (std::fabs(c.cx - cx) < 1e-7 && std::fabs(c.cy - cy) < 1e-7 && std::fabs(c.r - r) < 1e-7)
                return int(i);
        }
        int n = kMaxArcDivisions;
        if (r > kArcSagitta) {
            const double step = 2.0 * std::acos(1.0 - kArcSagitta / r);
            n = int(std::ceil(2.0 * kPi / step));
        } else {
            n = kMinArcDivisions;
        }
        n = std::clamp(n, kMinArcDivisions, kMaxArcDivisions);
        circles.push_back({cx, cy, r, n});
        return int(circles.size()) - 1;
    }

    void AddChord(const IntPoint& p, const IntPoint& q, int circle)
    {
        if (p == q)
            return;
        chords[Key(p, q)] = circle;
    }
    int ChordCircle(const IntPoint& p, const IntPoint& q) const
    {
        if (chords.empty())
            return -1;
        auto it = chords.find(Key(p, q));
        return it == chords.end() ? -1 : it->second;
    }

private:
    static EdgeKey Key(const IntPoint& p, const IntPoint& q)
    {
        const bool less = p.X < q.X || (p.X == q.X && p.Y < q.Y);
        return less ? EdgeKey{p, q} : EdgeKey{q, p};
    }
};

// The points of an arc from its start S to its end E (both included when distinct):
// S, the circle's grid points strictly between, E.
void AppendArc(Path& path, const PGVERTEXEXT& v, const PGVERTEXEXT& next, ArcRegistry* reg)
{
    const bool cw = (v.flags & PGVERT_CLOCKWISE) != 0;
    const double r = v.r;
    const IntPoint s{ToInt(v.x), ToInt(v.y)};
    path.push_back(s);
    if (!(r > 0.0) || !std::isfinite(r))
        return;
    const double b = NormAngle(v.begAng);
    double sweep = cw ? NormAngle(b - NormAngle(v.endAng)) : NormAngle(NormAngle(v.endAng) - b);
    if (sweep < 1e-12)
        sweep = 2.0 * kPi;  // equal angles: a whole circle
    ArcRegistry local;
    ArcRegistry& R = reg != nullptr ? *reg : local;
    const int ci = R.CircleOf(v.cx, v.cy, r);
    const int n = R.circles[size_t(ci)].divisions;
    const double delta = 2.0 * kPi / n;
    // Grid points closer than a micrometre of arc length to an end are left out.
    const double guard = std::max(1e-6 / r, 1e-9);
    IntPoint prev = s;
    auto emit = [&](long k) {
        const long km = ((k % n) + n) % n;
        const double t = km * delta;
        const IntPoint p{ToInt(v.cx + r * std::cos(t)), ToInt(v.cy + r * std::sin(t))};
        if (p == prev)
            return;
        if (reg != nullptr)
            reg->AddChord(prev, p, ci);
        path.push_back(p);
        prev = p;
    };
    if (!cw) {
        long k = long(std::floor(b / delta)) + 1;
        for (; k * delta < b + sweep - guard; ++k)
            if (k * delta > b + guard)
                emit(k);
    } else {
        long k = long(std::ceil(b / delta)) - 1;
        for (; k * delta > b - sweep + guard; --k)
            if (k * delta < b - guard)
                emit(k);
    }
    const IntPoint e{ToInt(next.x), ToInt(next.y)};
    if (reg != nullptr && e != prev)
        reg->AddChord(prev, e, ci);
}

// Contours as integer paths, arcs split into chords, into paths (whose storage is reused).
// Consecutive repeated points stay, so that the regularity test can see them.
void FlattenInto(const std::vector<Contour>& contours, ArcRegistry* reg, Paths& paths)
{
    paths.resize(contours.size());
    for (size_t k = 0; k < contours.size(); ++k) {
        const Contour& c = contours[k];
        Path& p = paths[k];
        p.clear();
        p.reserve(c.v.size());
        for (size_t i = 0; i < c.v.size(); ++i) {
            const PGVERTEXEXT& v = c.v[i];
            if (v.flags & PGVERT_ARC)
                AppendArc(p, v, c.v[(i + 1) % c.v.size()], reg);
            else
                p.push_back({ToInt(v.x), ToInt(v.y)});
        }
    }
}

Paths Flatten(const std::vector<Contour>& contours, ArcRegistry* reg)
{
    Paths paths;
    FlattenInto(contours, reg, paths);
    return paths;
}

// A polygon of straight edges read straight into integer paths, as ReadContours and then
// FlattenInto make it, without the vertex records in between; with dropRepeats, as
// RemoveRepeats then leaves them. Stops at the first arc edge with arc set: such a polygon
// is read through ReadContours. The storage of out is reused; paths it no longer needs wait
// in spare with theirs, so that a polygon with more contours than the last one read does
// not grow fresh paths point by point.
constexpr size_t kSparePaths = 64;  // what spare keeps at most

GSErrCode ReadStraightPaths(const PGPOLYEXT* poly, Paths& out, Paths& spare, bool& arc, bool dropRepeats = false)
{
    arc = false;
    size_t used = 0;
    // The last path read is done: points repeating its first go, and a path left with fewer
    // than three points gives its place (and storage) to the next.
    auto close = [&]() {
        if (!dropRepeats || used == 0)
            return;
        Path& q = out[used - 1];
        size_t m = q.size();
        while (m > 1 && q[0] == q[m - 1])
            --m;
        q.resize(m);
        if (m < 3)
            --used;
    };
    const GSErrCode err = ForEachVertex(poly, [&](const PGVERTEXEXT& v, bool first) {
        if (v.flags & PGVERT_ARC) {
            arc = true;
            return false;
        }
        if (first) {
            close();
            if (used == out.size()) {
                if (spare.empty()) {
                    out.emplace_back();
                } else {
                    out.push_back(std::move(spare.back()));
                    spare.pop_back();
                }
            }
            out[used].clear();
            ++used;
        }
        Path& q = out[used - 1];
        const IntPoint p{ToInt(v.x), ToInt(v.y)};
        if (!dropRepeats || q.empty() || !(q.back() == p))
            q.push_back(p);
        return true;
    });
    if (!arc)
        close();
    for (; out.size() > used; out.pop_back())
        if (spare.size() < kSparePaths)
            spare.push_back(std::move(out.back()));
    return err;
}

bool HasArcs(const std::vector<Contour>& contours)
{
    for (const Contour& c : contours)
        for (const PGVERTEXEXT& v : c.v)
            if (v.flags & PGVERT_ARC)
                return true;
    return false;
}

// v as a double, rounded as the conversion rounds it; one within 64 bits is converted
// without the library's call for the wider type.
inline double ToDouble(__int128 v)
{
    const int64_t narrow = int64_t(v);
    return narrow == v ? double(narrow) : double(v);
}

// Twice the signed area, exact.
__int128 Area2(const Path& p)
{
    __int128 a = 0;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const IntPoint& u = p[i];
        const IntPoint& w = p[NextIndex(i, n)];
        a += __int128(u.X) * w.Y - __int128(w.X) * u.Y;
    }
    return a;
}

void AddPerimeter(const Path& p, double& sum)
{
    for (size_t i = 0; i < p.size(); ++i) {
        const IntPoint& u = p[i];
        const IntPoint& w = p[NextIndex(i, p.size())];
        const double dx = double(w.X - u.X), dy = double(w.Y - u.Y);
        sum += std::sqrt(dx * dx + dy * dy);
    }
}

double Perimeter(const Paths& ps)
{
    double sum = 0.0;
    for (const Path& p : ps)
        AddPerimeter(p, sum);
    return sum;
}

// Area (in square micrometres) of a set of contours under the even-odd rule, for regular
// input: outer minus holes.
double RegionArea(const Paths& ps)
{
    if (ps.empty())
        return 0.0;
    double outer = std::fabs(ToDouble(Area2(ps.front()))) / 2.0;
    double holes = 0.0;
    for (size_t i = 1; i < ps.size(); ++i)
        holes += std::fabs(ToDouble(Area2(ps[i]))) / 2.0;
    return outer - holes;
}

// ---- Results -------------------------------------------------------------------------

// Result polygons in one list of rings: each piece its outer contour followed by its
// holes, so that many small pieces cost no storage of their own.
struct PieceSet {
    Paths rings;
    std::vector<size_t> start;    // first ring of each piece, then the number of rings
    std::vector<__int128> area2;  // each ring's Area2

    size_t Count() const { return start.empty() ? 0 : start.size() - 1; }
    bool Empty() const { return Count() == 0; }
};

// The rings of one polygon, with their Area2 where already known.
struct RingSpan {
    const Path* rings;
    size_t count;
    const __int128* area2 = nullptr;
    // Whether each hole is known to lie inside the outer contour, by the test IsRegular
    // makes (PiecesInto gives a hole to an outer only when that test holds).
    bool holesInOuter = false;
    const Path& operator[](size_t k) const { return rings[k]; }
    size_t size() const { return count; }
};

RingSpan PieceRings(const PieceSet& set, size_t k)
{
    const size_t from = set.start[k];
    return {set.rings.data() + from, set.start[k + 1] - from, set.area2.data() + from, true};
}

double PieceArea(const PieceSet& set, size_t k)
{
    const size_t from = set.start[k], to = set.start[k + 1];
    double a = std::fabs(ToDouble(set.area2[from])) / 2.0;
    for (size_t r = from + 1; r < to; ++r)
        a -= std::fabs(ToDouble(set.area2[r])) / 2.0;
    return a;
}

// A polygon whose mean width (2 area / perimeter) is below two micrometres is a rounding
// sliver, not a result. Gives the path's Area2 in twiceArea.
bool IsSliver(const Path& p, __int128& twiceArea)
{
    // The perimeter is at most the sum of the edges' x and y extents (a margin far beyond
    // rounding kept), so a path that wide needs no square roots. Both sums in one pass.
    __int128 a2 = 0;
    double manhattan = 0.0;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const IntPoint& u = p[i];
        const IntPoint& w = p[NextIndex(i, n)];
        a2 += __int128(u.X) * w.Y - __int128(w.X) * u.Y;
        manhattan += std::fabs(double(w.X - u.X)) + std::fabs(double(w.Y - u.Y));
    }
    twiceArea = a2;
    const double a = std::fabs(ToDouble(a2));
    if (a >= 2.0 * manhattan * (1.0 + 1e-9) + 1.0)
        return false;
    double per = 0.0;
    AddPerimeter(p, per);
    return a < 2.0 * per;
}

struct Bounds {
    cInt x0, y0, x1, y1;
    bool Holds(const Bounds& o) const { return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1; }
};

Bounds BoundsOf(const Path& p)
{
    Bounds b{p[0].X, p[0].Y, p[0].X, p[0].Y};
    for (const IntPoint& q : p) {
        b.x0 = std::min(b.x0, q.X);
        b.y0 = std::min(b.y0, q.Y);
        b.x1 = std::max(b.x1, q.X);
        b.y1 = std::max(b.y1, q.Y);
    }
    return b;
}

// A point a quarter of a micrometre inside a hole (a clockwise path: inside is to the right
// of its edges), beside the middle of its longest edge.
Coord PointInsideHole(const Path& hole)
{
    size_t best = 0;
    double bestLen = -1.0;
    for (size_t i = 0; i < hole.size(); ++i) {
        const IntPoint& a = hole[i];
        const IntPoint& b = hole[NextIndex(i, hole.size())];
        const double len = std::hypot(double(b.X - a.X), double(b.Y - a.Y));
        if (len > bestLen) {
            bestLen = len;
            best = i;
        }
    }
    const IntPoint& a = hole[best];
    const IntPoint& b = hole[NextIndex(best, hole.size())];
    const double dx = double(b.X - a.X) / bestLen, dy = double(b.Y - a.Y) / bestLen;
    return {0.5 * double(a.X + b.X) + 0.25 * dy, 0.5 * double(a.Y + b.Y) - 0.25 * dx};
}

// Whether a point off the path's edges lies inside it (crossings of a ray to +x).
bool PointInPath(const Coord& p, const Path& path)
{
    bool in = false;
    for (size_t i = 0; i < path.size(); ++i) {
        const IntPoint& a = path[i];
        const IntPoint& b = path[NextIndex(i, path.size())];
        const double ay = double(a.Y), by = double(b.Y);
        if ((ay > p.y) != (by > p.y)) {
            const double x = double(a.X) + (p.y - ay) * double(b.X - a.X) / (by - ay);
            if (x > p.x)
                in = !in;
        }
    }
    return in;
}

struct PieceWork {
    std::vector<size_t> outers, holes, bySize, owner, next;
    std::vector<Bounds> bounds;
    std::vector<double> areas;
    std::vector<__int128> area2;
};

// Outer contours with their holes, taken out of paths. Clipper's own tree output grows
// quadratically with the number of contours that share edges, so the holes are given to
// their outers here: each hole goes to the smallest outer that holds it.
void PiecesInto(Paths& paths, PieceSet& out)
{
    Scratch<PieceWork> work;
    std::vector<size_t>& outers = work->outers;
    std::vector<size_t>& holes = work->holes;
    std::vector<__int128>& area2 = work->area2;
    outers.clear();
    holes.clear();
    area2.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].size() < 3)
            continue;
        __int128 a2 = 0;
        if (IsSliver(paths[i], a2))
            continue;
        area2[i] = a2;
        (a2 >= 0 ? outers : holes).push_back(i);
    }
    // owner[h]: the outer (by its place in outers) that the h-th hole belongs to.
    constexpr size_t kNone = size_t(-1);
    std::vector<size_t>& owner = work->owner;
    owner.assign(holes.size(), kNone);
    if (!holes.empty()) {
        std::vector<Bounds>& bounds = work->bounds;
        std::vector<double>& areas = work->areas;
        bounds.resize(outers.size());
        areas.resize(outers.size());
        for (size_t k = 0; k < outers.size(); ++k) {
            bounds[k] = BoundsOf(paths[outers[k]]);
            areas[k] = std::fabs(ToDouble(area2[outers[k]]));
        }
        std::vector<size_t>& bySize = work->bySize;
        bySize.resize(outers.size());
        for (size_t k = 0; k < bySize.size(); ++k)
            bySize[k] = k;
        std::sort(bySize.begin(), bySize.end(), [&](size_t a, size_t b) { return areas[a] < areas[b]; });
        for (size_t hi = 0; hi < holes.size(); ++hi) {
            const Path& hole = paths[holes[hi]];
            const Bounds hb = BoundsOf(hole);
            for (size_t k : bySize) {
                if (!bounds[k].Holds(hb))
                    continue;
                const Path& outer = paths[outers[k]];
                // A hole vertex may touch its outer contour; any vertex strictly inside decides.
                // A hole that touches it with every vertex is decided by a point inside the hole.
                int inside = -1;
                for (const IntPoint& q : hole) {
                    const int r = ClipperLib::PointInPolygon(q, outer);
                    if (r != -1) {
                        inside = r;
                        break;
                    }
                }
                if (inside == -1)
                    inside = PointInPath(PointInsideHole(hole), outer) ? 1 : 0;
                if (inside == 1) {
                    owner[hi] = k;
                    break;
                }
            }
        }
    }
    // Each outer, then its holes in the order found; a hole no outer holds is dropped.
    out.start.assign(outers.size() + 1, 0);
    for (size_t k = 0; k < outers.size(); ++k)
        out.start[k + 1] = 1;
    for (size_t o : owner)
        if (o != kNone)
            ++out.start[o + 1];
    for (size_t k = 0; k < outers.size(); ++k)
        out.start[k + 1] += out.start[k];
    const size_t total = out.start.back();
    out.rings.resize(total);
    out.area2.resize(total);
    std::vector<size_t>& next = work->next;  // where the next ring of each piece goes
    next.resize(outers.size());
    for (size_t k = 0; k < outers.size(); ++k) {
        const size_t at = out.start[k];
        out.rings[at].swap(paths[outers[k]]);
        out.area2[at] = area2[outers[k]];
        next[k] = at + 1;
    }
    for (size_t hi = 0; hi < holes.size(); ++hi) {
        if (owner[hi] == kNone)
            continue;
        const size_t at = next[owner[hi]]++;
        out.rings[at].swap(paths[holes[hi]]);
        out.area2[at] = area2[holes[hi]];
    }
}

PieceSet Pieces(Paths& paths)
{
    PieceSet out;
    PiecesInto(paths, out);
    return out;
}

PGVERTEXEXT MakeVertex(const IntPoint& p, uint8_t flags)
{
    PGVERTEXEXT v{};
    v.flags = flags;
    v.edgeValue = -1.0;
    v.x = double(p.X) / kScale;
    v.y = double(p.Y) / kScale;
    return v;
}

struct ContourWork {
    std::vector<int> chord;
    std::vector<PGVERTEXEXT> out;
};

// Writes one contour; runs of chords of one circle become arc vertices again, each
// sweeping less than pi.
GSErrCode PutContour(PGPOLYEXT* poly, const Path& path, bool hole, const ArcRegistry* reg)
{
    const size_t n = path.size();
    if (reg == nullptr || reg->chords.empty()) {
        // No arcs: the points as they are. (Read through a local pointer: the receiver, for
        // all the compiler can tell, might change the path, which would be read again at
        // every vertex.)
        PGVERTEXEXT v = MakeVertex({0, 0}, 0);
        const IntPoint* const points = path.data();
        for (size_t i = 0; i < n; ++i) {
            uint8_t flags = 0;
            if (i == 0 && hole)
                flags |= PGVERT_HOLESTART;
            if (i + 1 == n)
                flags |= PGVERT_CONTOUREND;
            v.flags = flags;
            v.x = double(points[i].X) / kScale;
            v.y = double(points[i].Y) / kScale;
            if (GSErrCode err = poly->putVertex(poly, &v); err != NoError)
                return err;
        }
        return NoError;
    }
    Scratch<ContourWork> work;
    std::vector<int>& chord = work->chord;  // circle of the edge i -> i+1
    chord.assign(n, -1);
    bool any = false;
    if (reg != nullptr && !reg->chords.empty())
        for (size_t i = 0; i < n; ++i) {
            chord[i] = reg->ChordCircle(path[i], path[(i + 1) % n]);
            any = any || chord[i] >= 0;
        }
    // Start at a vertex where an arc run begins, so that no run wraps around the start.
    size_t start = 0;
    if (any) {
        bool found = false;
        for (size_t i = 0; i < n && !found; ++i)
            if (chord[i] != chord[(i + n - 1) % n]) {
                start = i;
                found = true;
            }
    }
    std::vector<PGVERTEXEXT>& out = work->out;
    out.clear();
    size_t k = 0;
    while (k < n) {
        const size_t i = (start + k) % n;
        const int c = chord[i];
        if (c < 0) {
            out.push_back(MakeVertex(path[i], 0));
            ++k;
            continue;
        }
        const Circle& circle = reg->circles[size_t(c)];
        auto angleOf = [&](const IntPoint& p) {
            return NormAngle(std::atan2(double(p.Y) / kScale - circle.cy, double(p.X) / kScale - circle.cx));
        };
        const IntPoint& p0 = path[i];
        const IntPoint& p1 = path[(i + 1) % n];
        const double cross = (double(p0.X) / kScale - circle.cx) * (double(p1.Y) / kScale - circle.cy) -
                             (double(p0.Y) / kScale - circle.cy) * (double(p1.X) / kScale - circle.cx);
        const bool cw = cross < 0.0;
        double swept = 0.0;
        size_t m = k;
        const double b = angleOf(p0);
        while (m < n && chord[(start + m) % n] == c) {
            const IntPoint& q = path[(start + m + 1) % n];
            double s = cw ? NormAngle(b - angleOf(q)) : NormAngle(angleOf(q) - b);
            if (s >= kPi - 1e-9 && m > k)
                break;
            swept = s;
            ++m;
        }
        (void)swept;
        PGVERTEXEXT v = MakeVertex(p0, PGVERT_ARC | (cw ? PGVERT_CLOCKWISE : 0));
        v.cx = circle.cx;
        v.cy = circle.cy;
        v.r = circle.r;
        v.begAng = b;
        v.endAng = angleOf(path[(start + m) % n]);
        out.push_back(v);
        k = m;
    }
    if (out.empty())
        return NoError;
    if (hole)
        out.front().flags |= PGVERT_HOLESTART;
    out.back().flags |= PGVERT_CONTOUREND;
    for (const PGVERTEXEXT& v : out)
        if (GSErrCode err = poly->putVertex(poly, &v); err != NoError)
            return err;
    return NoError;
}

GSErrCode PutPieces(const PieceSet& pieces, const PGRESPOLYEXT* res, const ArcRegistry* reg)
{
    for (size_t p = 0; p < pieces.Count(); ++p) {
        PGPOLYEXT* poly = nullptr;
        if (GSErrCode err = res->newPolygon(res, &poly); err != NoError)
            return err;
        if (poly == nullptr || poly->putVertex == nullptr)
            return PGErr_BadParameters;
        if (reg == nullptr || reg->chords.empty()) {
            // Straight pieces are written point for point: the receiver is told how many
            // records follow, so that it can make room for them once.
            size_t count = 0;
            for (size_t k = pieces.start[p]; k < pieces.start[p + 1]; ++k)
                count += pieces.rings[k].size();
            poly->nVertices = int32_t(count);
        }
        for (size_t k = pieces.start[p]; k < pieces.start[p + 1]; ++k)
            if (GSErrCode err = PutContour(poly, pieces.rings[k], k > pieces.start[p], reg); err != NoError)
                return err;
        PGVERTEXEXT end{};
        end.flags = PGVERT_ENDMARK;
        end.edgeValue = -1.0;
        if (GSErrCode err = poly->putVertex(poly, &end); err != NoError)
            return err;
    }
    return NoError;
}

// ---- Regularity ----------------------------------------------------------------------

// The regularity test's products are exact in W: __int128 always, int64_t when every
// coordinate of the operands is narrow, below kNarrow in magnitude (where it needs fewer
// instructions). Differences of result coordinates then stay below 2^31 and the sum of two
// products below 2^63, with 2^20 to spare for a new vertex rounded beyond the operands' box.
constexpr cInt kNarrow = (cInt(1) << 30) - (cInt(1) << 20);

bool Narrow(const Paths& ps)
{
    // q lies in [-kNarrow, kNarrow) when q + kNarrow, unsigned, is below 2 kNarrow.
    constexpr uint64_t shift = uint64_t(kNarrow), span = 2 * uint64_t(kNarrow);
    bool wide = false;
    for (const Path& p : ps)
        for (const IntPoint& q : p)
            wide |= (uint64_t(q.X) + shift >= span) | (uint64_t(q.Y) + shift >= span);
    return !wide;
}

template <class W = __int128>
inline __attribute__((always_inline)) int Orient(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
    const W v = W(b.X - a.X) * W(c.Y - a.Y) - W(b.Y - a.Y) * W(c.X - a.X);
    return int(v > 0) - int(v < 0);
}

bool OnSegment(const IntPoint& a, const IntPoint& b, const IntPoint& p)
{
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

template <class W>
bool SegmentsMeet(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d)
{
    const int o1 = Orient<W>(a, b, c), o2 = Orient<W>(a, b, d), o3 = Orient<W>(c, d, a), o4 = Orient<W>(c, d, b);
    if (o1 != o2 && o3 != o4 && o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0)
        return true;
    return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) || (o3 == 0 && OnSegment(c, d, a)) ||
           (o4 == 0 && OnSegment(c, d, b));
}

struct Edge {
    IntPoint a, b;
    int path;
    int index;
};

// An edge's bounding box, with the edge's place in the list of edges.
struct EdgeBox {
    cInt xmin, xmax, ymin, ymax;
    size_t at;
};

// Two vertices of one contour at the same point: the contour, and the two places.
struct Repeat {
    int path;
    int i, j;
};

struct RegularityWork {
    std::vector<Edge> edges;
    std::vector<EdgeBox> boxes;
    std::vector<size_t> next;
    std::vector<Repeat> repeats;
    std::vector<size_t> id, at, stack, candidates;
    std::vector<char> inLoop, touches;
    Path loop, rest;
};

// Whether the loop of p at the places stack[from..to) (turning against the contour) lies
// inside the rest of the contour rather than outside it.
bool LoopInsideRest(const Path& p, const size_t* stack, size_t from, size_t to, RegularityWork& work)
{
    const size_t n = p.size();
    Path& loop = work.loop;
    loop.clear();
    for (size_t k = from; k < to; ++k)
        loop.push_back(p[stack[k]]);
    std::vector<char>& inLoop = work.inLoop;
    inLoop.assign(n, 0);
    for (size_t k = from + 1; k < to; ++k)
        inLoop[stack[k]] = 1;
    Path& rest = work.rest;
    rest.clear();
    for (size_t k = 0; k < n; ++k)
        if (!inLoop[k])
            rest.push_back(p[k]);
    int where = -1;
    for (size_t k = 1; k < loop.size() && where == -1; ++k)
        where = ClipperLib::PointInPolygon(loop[k], rest);
    return where != 0;  // outside the rest, the contour crosses itself there
}

// Twice the signed area of the loop through the points of p at the places place(k), k in
// [0, count). With W int64_t (every coordinate narrow) the products are summed modulo 2^64:
// the loops looked at are simple (their edges met nowhere but at common vertices, and no
// point repeats in them), so their area is below the square of a narrow box's side, and
// the sum, below 2^63, comes out exact.
template <class W, class Place>
inline __int128 LoopArea2(const Path& p, size_t count, Place place)
{
    const IntPoint* const q = p.data();
    IntPoint u = q[place(0)];
    const IntPoint start = u;
    // The edges to each next point, then the one back to the start.
    if constexpr (std::is_same<W, int64_t>::value) {
        uint64_t a2 = 0;
        for (size_t k = 1; k < count; ++k) {
            const IntPoint w = q[place(k)];
            a2 += uint64_t(u.X * w.Y - w.X * u.Y);
            u = w;
        }
        a2 += uint64_t(u.X * start.Y - start.X * u.Y);
        return __int128(int64_t(a2));
    } else {
        __int128 a2 = 0;
        for (size_t k = 1; k < count; ++k) {
            const IntPoint w = q[place(k)];
            a2 += __int128(u.X) * w.Y - __int128(w.X) * u.Y;
            u = w;
        }
        a2 += __int128(u.X) * start.Y - __int128(start.X) * u.Y;
        return a2;
    }
}

// Whether the loop of p at the places stack[from..to) turns as the contour does (positive
// tells how) or, turning the other way, lies inside the rest of the contour.
template <class W>
bool LoopIsSound(const Path& p, const size_t* stack, size_t from, size_t to, bool positive, RegularityWork& work)
{
    if (to - from < 3)
        return true;
    // The loop's turning sense from its twice signed area, read in place.
    const __int128 a2 = LoopArea2<W>(p, to - from, [stack, from](size_t k) { return stack[from + k]; });
    return (a2 > 0) == positive || LoopInsideRest(p, stack, from, to, work);
}

// A contour may touch itself at a vertex. A loop it makes that way either turns as the
// whole contour does (two lobes side by side) or the other way and lies inside the rest
// (a hole pinched off at the vertex); a loop turning the other way outside the rest means
// the contour crosses itself there. work.repeats holds every two places of the contour
// (number path) that share a point; whole is the contour's Area2. Every loop is looked at,
// the one through the contour's first vertex too: the walk starts at a point passed more
// than once, so that it ends by closing the last loop there.
template <class W>
bool LoopsAreSound(const Path& p, int path, bool positive, __int128 whole, RegularityWork& work)
{
    const size_t n = p.size();
    if (work.id.size() < n) {
        work.id.resize(n);
        work.at.resize(n);
        work.stack.resize(n);
    }
    size_t* const stack = work.stack.data();  // places in p
    const Repeat* first = nullptr;
    size_t count = 0;
    for (const Repeat& r : work.repeats)
        if (r.path == path) {
            if (first == nullptr)
                first = &r;
            ++count;
        }
    if (count == 0)
        return true;  // no point passed twice: no loops
    if (count == 1) {
        // The common case, one point passed twice (at lo and hi), has two loops: the places lo
        // to hi - 1, and hi round to lo - 1; taken without the bookkeeping below. The two
        // share only the point, so the second one's area is what the first leaves of the whole.
        const size_t lo = size_t(std::min(first->i, first->j)), hi = size_t(std::max(first->i, first->j));
        const __int128 inner = LoopArea2<W>(p, hi - lo, [lo](size_t k) { return lo + k; });
        const __int128 outer = whole - inner;
        if (hi - lo >= 3 && (inner > 0) != positive) {
            size_t len = 0;
            for (size_t k = lo; k < hi; ++k)
                stack[len++] = k;
            if (!LoopInsideRest(p, stack, 0, len, work))
                return false;
        }
        if (n - (hi - lo) >= 3 && (outer > 0) != positive) {
            size_t len = 0;
            for (size_t k = hi; k < n; ++k)
                stack[len++] = k;
            for (size_t k = 0; k < lo; ++k)
                stack[len++] = k;
            return LoopInsideRest(p, stack, 0, len, work);
        }
        return true;
    }
    size_t* const id = work.id.data();  // the first place of each vertex's point
    size_t* const at = work.at.data();  // stack position of a point
    constexpr size_t kNone = size_t(-1);
    for (size_t i = 0; i < n; ++i) {
        id[i] = i;
        at[i] = kNone;
    }
    for (const Repeat& r : work.repeats)
        if (r.path == path) {
            const size_t lo = size_t(std::min(r.i, r.j)), hi = size_t(std::max(r.i, r.j));
            id[hi] = std::min(id[hi], lo);
        }
    // From s round to s again: s stays at the bottom of the stack, and the last step closes
    // the loop that is left.
    const size_t s = size_t(std::min(first->i, first->j));
    size_t top = 0;
    // The places s to n - 1, then 0 to s: two runs, so that no step needs to wrap.
    for (size_t run = 0; run < 2; ++run) {
        const size_t begin = run == 0 ? s : 0, end = run == 0 ? n : s + 1;
        for (size_t i = begin; i < end; ++i) {
            size_t& slot = at[id[i]];
            if (slot == kNone) {
                slot = top;
                stack[top++] = i;
                continue;
            }
            const size_t from = slot, to = top;
            if (!LoopIsSound<W>(p, stack, from, to, positive, work))
                return false;
            for (size_t k = from + 1; k < to; ++k)
                at[id[stack[k]]] = kNone;
            top = from + 1;
        }
    }
    return true;
}

// Whether one contour turns strictly left at every vertex and goes round once: it is then
// convex, and no two of its edges meet but neighbours at their common vertex. Directions
// that turn left at every vertex, by less than a half turn each, sweep whole turns, and the
// sign of their x part changes twice in each turn.
template <class W>
bool ConvexOnce(const Path& p)
{
    const size_t n = p.size();
    int changes = 0, first = 0, last = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = NextIndex(i, n);
        const IntPoint& u = p[i];
        const IntPoint& w = p[j];
        if (Orient<W>(u, w, p[NextIndex(j, n)]) <= 0)
            return false;
        const int sign = (w.X > u.X) - (w.X < u.X);
        if (sign == 0)
            continue;
        if (first == 0)
            first = sign;
        else if (sign != last)
            ++changes;
        last = sign;
    }
    if (last != first)
        ++changes;
    return changes == 2;
}

// Whether an edge from u to w is shorter than the tolerance (min2 its square). An edge
// that long in x or in y needs no products. (The four tests are taken together: which of
// them holds follows the edge's direction, which no branch could learn, while that one of
// them holds nearly always does.)
inline bool ShortEdge(const IntPoint& u, const IntPoint& w, cInt minEdge, __int128 min2)
{
    const cInt dx = w.X - u.X, dy = w.Y - u.Y;
    // d >= minEdge or d <= -minEdge, one unsigned comparison each: d + minEdge - 1 lies in
    // [0, 2 minEdge - 1) just when -minEdge < d < minEdge, and wraps round below it.
    const uint64_t shift = uint64_t(minEdge) - 1, span = 2 * uint64_t(minEdge) - 1;
    if ((uint64_t(dx) + shift >= span) | (uint64_t(dy) + shift >= span))
        return false;
    return __int128(dx) * dx + __int128(dy) * dy < min2;
}

// Whether the edge from u to w is long enough, and the next edge, to z, does not run
// straight back along it (a spike). (A repeated point makes a short edge too: the tolerance
// is at least one.)
template <class W>
inline __attribute__((always_inline)) bool EdgeIsSound(const IntPoint& u, const IntPoint& w, const IntPoint& z,
                                                      cInt minEdge, __int128 min2)
{
    if (ShortEdge(u, w, minEdge, min2))
        return false;
    return !(Orient<W>(u, w, z) == 0 && (W(z.X - w.X) * W(w.X - u.X) + W(z.Y - w.Y) * W(w.Y - u.Y)) < 0);
}

// Whether two edges that are not neighbours meet anywhere but at a common vertex. Two edges
// of one contour that share a point mark the contour in touches, and when both start there,
// the two places go to repeats.
template <class W>
inline __attribute__((always_inline)) bool EdgesClash(const IntPoint& ea, const IntPoint& eb, const IntPoint& ga,
                                                     const IntPoint& gb, int epath, int gpath, int ei, int gi,
                                                     char* touches, std::vector<Repeat>& repeats)
{
    const bool aa = ea == ga, ab = ea == gb, ba = eb == ga, bb = eb == gb;
    if (aa || ab || ba || bb) {
        if (epath == gpath) {
            touches[size_t(epath)] = 1;
            if (aa)
                repeats.push_back({epath, ei, gi});
        }
        // Touching at a common vertex is allowed; overlapping along a line is not. The two
        // edges overlap when the common point and their other ends, ge and ee, lie on one
        // line, with one of those ends on the other edge. Whether the three lie on one line
        // is one exact test, whichever edge it is read from. (Edges with both ends in common
        // have ge on e, which the first test finds.)
        const IntPoint& ge = (ba || aa) ? gb : ga;
        const IntPoint& ee = (aa || ab) ? eb : ea;
        return Orient<W>(ea, eb, ge) == 0 && (OnSegment(ea, eb, ge) || OnSegment(ga, gb, ee));
    }
    // Both ends of g strictly on one side of e's line: they cannot meet.
    const int o1 = Orient<W>(ea, eb, ga);
    if (o1 != 0 && o1 == Orient<W>(ea, eb, gb))
        return false;
    return SegmentsMeet<W>(ea, eb, ga, gb);
}

// Up to this many edges every pair is tested; above it the edges are swept in x.
constexpr size_t kFewEdges = 32;
// A single contour of up to this many edges, or of more than kFewEdges, is first tried as
// convex (ConvexOnce). Between the two the pair test, which passes a convex contour as well,
// goes first: the pieces of a boolean that long are seldom convex, and ConvexOnce's pass up
// to their first turn the other way would be spent in vain (over the random pieces of the
// polygon benchmark, 6 spends least).
constexpr size_t kConvexFirst = 6;
static_assert(kFewEdges <= 32, "the few-edge pair test keeps an edge's partners in 32 bits");
static_assert(kFewEdges % 4 == 0, "narrow boxes are compared four at a time");

// The boxes of up to kFewEdges narrow edges (coordinates within 32 bits, see kNarrow), side
// by side, so that one edge's box is compared with four others' at once.
struct NarrowBoxes {
    alignas(16) int32_t xmin[kFewEdges], xmax[kFewEdges], ymin[kFewEdges], ymax[kFewEdges];
};

// The edges among [from, to) whose boxes meet the box of edge i, as bits. The lanes from n
// up to the next multiple of four must hold boxes that meet nothing.
inline uint32_t NarrowBoxesMeeting(const NarrowBoxes& b, size_t i, size_t from, size_t to, size_t n)
{
    uint32_t meets = 0;
#if defined(__SSE2__)
    const __m128i exmin = _mm_set1_epi32(b.xmin[i]), exmax = _mm_set1_epi32(b.xmax[i]);
    const __m128i eymin = _mm_set1_epi32(b.ymin[i]), eymax = _mm_set1_epi32(b.ymax[i]);
    for (size_t j = from & ~size_t(3); j < n; j += 4) {
        const __m128i gxmin = _mm_load_si128(reinterpret_cast<const __m128i*>(b.xmin + j));
        const __m128i gxmax = _mm_load_si128(reinterpret_cast<const __m128i*>(b.xmax + j));
        const __m128i gymin = _mm_load_si128(reinterpret_cast<const __m128i*>(b.ymin + j));
        const __m128i gymax = _mm_load_si128(reinterpret_cast<const __m128i*>(b.ymax + j));
        const __m128i apart = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(gxmin, exmax), _mm_cmpgt_epi32(exmin, gxmax)),
                                           _mm_or_si128(_mm_cmpgt_epi32(gymin, eymax), _mm_cmpgt_epi32(eymin, gymax)));
        meets |= uint32_t(~_mm_movemask_ps(_mm_castsi128_ps(apart)) & 0xF) << j;
    }
#else
    for (size_t j = from; j < to; ++j)
        meets |= uint32_t((b.xmin[j] <= b.xmax[i]) & (b.xmin[i] <= b.xmax[j]) & (b.ymin[j] <= b.ymax[i]) &
                          (b.ymin[i] <= b.ymax[j]))
                 << j;
#endif
    // Only the bits of [from, to).
    return meets & uint32_t((uint64_t(1) << to) - (uint64_t(1) << from));
}

// The pair test of IsRegularIn for one contour of at most kFewEdges edges (most pieces of a
// boolean are such): the edges are read from the path itself, each paired with every later
// one but its neighbours, and no records beyond the edges' boxes are written.
template <class W>
bool FewEdgesRegular(const Path& p, __int128 a2, cInt minEdge, __int128 min2, RegularityWork& work)
{
    const size_t n = p.size();
    const IntPoint* const q = p.data();
    // The later edges whose boxes meet an edge's box are found as bits, without a branch for
    // each pair (whether two boxes meet follows no pattern a branch could learn); narrow
    // boxes four at a time.
    constexpr bool kLanes = std::is_same<W, int64_t>::value;
    struct Box {
        cInt xmin, xmax, ymin, ymax;
    };
    Box boxes[kLanes ? 1 : kFewEdges];
    NarrowBoxes lanes;
    // Edge i, from u to w, followed by the edge to z: whether it is sound, its box written.
    auto edge = [&](size_t i, const IntPoint& u, const IntPoint& w, const IntPoint& z)
                    __attribute__((always_inline)) {
        if (!EdgeIsSound<W>(u, w, z, minEdge, min2))
            return false;
        if constexpr (kLanes) {
            // Which end lies lower follows the edge's direction, which no branch could learn:
            // the lesser end is u plus the negative part of w - u, taken without one.
            const cInt dx = w.X - u.X, dy = w.Y - u.Y;
            const cInt nx = dx & (dx >> 63), ny = dy & (dy >> 63);
            lanes.xmin[i] = int32_t(u.X + nx);
            lanes.xmax[i] = int32_t(w.X - nx);
            lanes.ymin[i] = int32_t(u.Y + ny);
            lanes.ymax[i] = int32_t(w.Y - ny);
        } else {
            boxes[i] = {std::min(u.X, w.X), std::max(u.X, w.X), std::min(u.Y, w.Y), std::max(u.Y, w.Y)};
        }
        return true;
    };
    // The last two edges, which wrap round to the first points, after the others (n >= 3).
    for (size_t i = 0; i + 2 < n; ++i)
        if (!edge(i, q[i], q[i + 1], q[i + 2]))
            return false;
    if (!edge(n - 2, q[n - 2], q[n - 1], q[0]) || !edge(n - 1, q[n - 1], q[0], q[1]))
        return false;
    if constexpr (kLanes)
        for (size_t i = n; i % 4 != 0; ++i) {
            lanes.xmin[i] = lanes.ymin[i] = INT32_MAX;
            lanes.xmax[i] = lanes.ymax[i] = INT32_MIN;
        }
    char touches = 0;
    std::vector<Repeat>& repeats = work.repeats;
    repeats.clear();
    // The neighbours of edge i among the later edges are i + 1 and, for the first edge, the last.
    for (size_t i = 0; i + 2 < n; ++i) {
        const size_t end = i == 0 ? n - 1 : n;
        uint32_t meets = 0;
        if constexpr (kLanes) {
            meets = NarrowBoxesMeeting(lanes, i, i + 2, end, n);
        } else {
            const Box e = boxes[i];
            for (size_t j = i + 2; j < end; ++j) {
                const Box& g = boxes[j];
                meets |= uint32_t((g.xmin <= e.xmax) & (e.xmin <= g.xmax) & (g.ymin <= e.ymax) & (e.ymin <= g.ymax))
                         << j;
            }
        }
        for (; meets != 0; meets &= meets - 1) {
            const size_t j = size_t(__builtin_ctz(meets));
            if (EdgesClash<W>(q[i], q[i + 1], q[j], q[NextIndex(j, n)], 0, 0, int(i), int(j), &touches, repeats))
                return false;
        }
    }
    return !touches || LoopsAreSound<W>(p, 0, true, a2, work);
}

template <class W>
bool IsRegularIn(const RingSpan& paths, cInt minEdge, RegularityWork* work)
{
    if (paths.size() == 0)
        return false;
    const __int128 min2 = __int128(minEdge) * minEdge;
    size_t total = 0;
    __int128 firstArea2 = 0;
    for (size_t pi = 0; pi < paths.size(); ++pi) {
        const Path& p = paths[pi];
        const size_t n = p.size();
        if (n < 3)
            return false;
        const __int128 a2 = paths.area2 != nullptr ? paths.area2[pi] : Area2(p);
        if (pi == 0 ? a2 <= 0 : a2 >= 0)
            return false;
        if (pi == 0)
            firstArea2 = a2;
        if (paths.size() == 1 && (n <= kConvexFirst || n > kFewEdges) && ConvexOnce<W>(p)) {
            // Nothing to pair and no loops: only the edges' lengths are left to test.
            for (size_t i = 0; i < n; ++i)
                if (ShortEdge(p[i], p[NextIndex(i, n)], minEdge, min2))
                    return false;
            return true;
        }
        total += n;
    }
    if (paths.size() == 1 && total <= kFewEdges)
        return FewEdgesRegular<W>(paths[0], firstArea2, minEdge, min2, *work);
    // The edge records, written in place (storage kept from call to call).
    std::vector<Edge>& edgeList = work->edges;
    std::vector<EdgeBox>& boxList = work->boxes;
    std::vector<size_t>& nextList = work->next;  // the edge that follows each edge in its contour
    if (edgeList.size() < total) {
        edgeList.resize(total);
        boxList.resize(total);
        nextList.resize(total);
    }
    Edge* const edges = edgeList.data();
    EdgeBox* const boxes = boxList.data();
    size_t* const next = nextList.data();
    size_t at = 0;
    for (size_t pi = 0; pi < paths.size(); ++pi) {
        const Path& p = paths[pi];
        const size_t n = p.size();
        const IntPoint* const q = p.data();
        for (size_t i = 0; i < n; ++i, ++at) {
            const IntPoint& u = q[i];
            const IntPoint& w = q[NextIndex(i, n)];
            if (!EdgeIsSound<W>(u, w, q[NextIndex(NextIndex(i, n), n)], minEdge, min2))
                return false;
            boxes[at] = {std::min(u.X, w.X), std::max(u.X, w.X), std::min(u.Y, w.Y), std::max(u.Y, w.Y), at};
            next[at] = i + 1 == n ? at + 1 - n : at + 1;
            edges[at] = {u, w, int(pi), int(i)};
        }
    }
    // A contour that passes through one point twice, at vertices i and j, has two edges
    // that start there and are not neighbours (a repeat next door is a short edge); the
    // pairs below see every such two and note i and j, and the contour's loops are then
    // looked at.
    std::vector<char>& touches = work->touches;
    touches.assign(paths.size(), 0);
    std::vector<Repeat>& repeats = work->repeats;
    repeats.clear();
    auto clash = [&touches, &repeats](const Edge& e, const Edge& g) __attribute__((always_inline)) {
        return EdgesClash<W>(e.a, e.b, g.a, g.b, e.path, g.path, e.index, g.index, touches.data(), repeats);
    };
    // Neighbours may meet only at their shared vertex, and the one way they can meet
    // elsewhere, running back along each other, is a spike, refused above: neighbours are
    // not paired at all.
    auto neighbours = [next](size_t k, size_t l) { return next[k] == l || next[l] == k; };
    const size_t m = total;
    if (m <= kFewEdges) {
        // Few edges: every pair, without sorting. Edges are listed contour by contour, so the
        // neighbours of i among the later edges are the one after it (passed over here) and,
        // for the first edge of a contour, its last edge (the one whose next it is).
        for (size_t i = 0; i < m; ++i) {
            const EdgeBox& e = boxes[i];
            for (size_t j = next[i] == i + 1 ? i + 2 : i + 1; j < m; ++j) {
                const EdgeBox& g = boxes[j];
                if (g.xmin > e.xmax || e.xmin > g.xmax || g.ymin > e.ymax || e.ymin > g.ymax || next[j] == i)
                    continue;
                if (clash(edges[i], edges[j]))
                    return false;
            }
        }
    } else {
        // Many: swept in x, each edge paired with those that start before it ends. Those
        // whose boxes meet its box in y too are gathered first, without a branch for each
        // (whether they do follows no pattern a branch could learn), then paired.
        std::sort(boxes, boxes + m, [](const EdgeBox& l, const EdgeBox& r) { return l.xmin < r.xmin; });
        if (work->candidates.size() < m)
            work->candidates.resize(m);
        size_t* const candidates = work->candidates.data();
        for (size_t i = 0; i < m; ++i) {
            const EdgeBox& e = boxes[i];
            // In locals: the stores to candidates might otherwise change them, for all the
            // compiler can tell, and they would be read again at every step.
            const cInt exmax = e.xmax, eymin = e.ymin, eymax = e.ymax;
            size_t count = 0;
            for (size_t j = i + 1; j < m && boxes[j].xmin <= exmax; ++j) {
                const EdgeBox& g = boxes[j];
                candidates[count] = g.at;
                count += size_t((g.ymin <= eymax) & (eymin <= g.ymax));
            }
            for (size_t k = 0; k < count; ++k)
                if (!neighbours(e.at, candidates[k]) && clash(edges[e.at], edges[candidates[k]]))
                    return false;
        }
    }
    for (size_t pi = 0; pi < paths.size(); ++pi)
        if (touches[pi] &&
            !LoopsAreSound<W>(paths[pi], int(pi), pi == 0, paths.area2 != nullptr ? paths.area2[pi] : Area2(paths[pi]),
                           *work))
            return false;
    // Holes lie inside the outer contour and outside each other.
    // (A hole may touch them at a vertex: the first of its vertices off their boundary decides.)
    auto inside = [](const Path& hole, const Path& path) {
        for (const IntPoint& q : hole) {
            const int r = ClipperLib::PointInPolygon(q, path);
            if (r != -1)
                return r == 1;
        }
        return true;  // every vertex on the boundary: the same contour
    };
    for (size_t h = 1; h < paths.size(); ++h) {
        if (!paths.holesInOuter && !inside(paths[h], paths[0]))
            return false;
        for (size_t k = 1; k < paths.size(); ++k)
            if (k != h && inside(paths[h], paths[k]))
                return false;
    }
    return true;
}

// narrow: every coordinate of paths is narrow (see kNarrow).
bool IsRegular(const RingSpan& paths, cInt minEdge, RegularityWork* work, bool narrow)
{
    return narrow ? IsRegularIn<int64_t>(paths, minEdge, work) : IsRegularIn<__int128>(paths, minEdge, work);
}

// Drops consecutive repeated points (and a closing point that repeats the first), then
// the paths left with fewer than three points; in place, keeping the paths' storage.
void RemoveRepeats(Paths& paths)
{
    size_t kept = 0;
    for (size_t k = 0; k < paths.size(); ++k) {
        Path& q = paths[k];
        size_t m = 0;
        for (size_t i = 0; i < q.size(); ++i)
            if (m == 0 || !(q[m - 1] == q[i]))
                q[m++] = q[i];
        while (m > 1 && q[0] == q[m - 1])
            --m;
        q.resize(m);
        if (m >= 3) {
            if (kept != k)
                std::swap(paths[kept], q);
            ++kept;
        }
    }
    paths.resize(kept);
}

Paths WithoutRepeats(const Paths& in)
{
    Paths out = in;
    RemoveRepeats(out);
    return out;
}

struct ReusedClipper {
    std::unique_ptr<ClipperLib::Clipper> clipper;
};

// The paths of a Clipper operation, the operands read with the even-odd rule.
void ClipPaths(ClipperLib::ClipType op, const Paths& a, const Paths* b, bool strict, Paths& out)
{
    // One clipper per thread, cleared after use so that its lists keep their capacity; one
    // that an exception left half way is thrown away.
    Scratch<ReusedClipper> slot;
    std::unique_ptr<ClipperLib::Clipper>& c = slot->clipper;
    if (c == nullptr)
        c = std::make_unique<ClipperLib::Clipper>();
    try {
        c->StrictlySimple(strict);
        c->AddPaths(a, ClipperLib::ptSubject, true);
        if (b != nullptr)
            c->AddPaths(*b, ClipperLib::ptClip, true);
        c->Execute(op, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        c->Clear();
    } catch (...) {
        c.reset();
        throw;
    }
}

// Many contours at once: Clipper's sweep joins the edges the contours share in time that
// grows much faster than their number, so above this many the even-odd region is built in
// a balanced tree instead.
constexpr size_t kTreeFrom = 64;
// The contours of one leaf of that tree, read together.
constexpr size_t kTreeLeaf = 8;

// The region the even-odd rule gives to all the paths: leaves of neighbouring paths in one
// call each, then the leaves' regions taken two at a time by exclusive or (which is what
// the even-odd rule does to overlapping regions), so that each call sees few edges.
Paths EvenOddTree(const Paths& paths, bool strict)
{
    std::vector<Paths> level;
    level.reserve(paths.size() / kTreeLeaf + 1);
    Paths leaf;
    for (size_t i = 0; i < paths.size(); i += kTreeLeaf) {
        leaf.assign(paths.begin() + long(i), paths.begin() + long(std::min(paths.size(), i + kTreeLeaf)));
        level.emplace_back();
        ClipPaths(ClipperLib::ctUnion, leaf, nullptr, strict, level.back());
    }
    while (level.size() > 1) {
        std::vector<Paths> next;
        next.reserve(level.size() / 2 + 1);
        for (size_t k = 0; k + 1 < level.size(); k += 2) {
            next.emplace_back();
            ClipPaths(ClipperLib::ctXor, level[k], &level[k + 1], strict, next.back());
        }
        if (level.size() % 2 == 1)
            next.push_back(std::move(level.back()));
        level.swap(next);
    }
    // The region once more in one call: Clipper then hands its contours out in the order and
    // from the vertices that one call over all the paths gives.
    Paths out;
    if (!level.empty())
        ClipPaths(ClipperLib::ctUnion, level.front(), nullptr, strict, out);
    return out;
}

// With tree, a union of many paths is built in the balanced tree. (Paths flattened from arcs
// stay in one call: the tree's intermediate vertices can split the chords by which the
// arcs are found again.)
PieceSet Clip(ClipperLib::ClipType op, const Paths& a, const Paths* b, bool strict, bool tree = false)
{
    Paths out;
    if (tree && op == ClipperLib::ctUnion && b == nullptr && a.size() >= kTreeFrom)
        out = EvenOddTree(a, strict);
    else
        ClipPaths(op, a, b, strict, out);
    return Pieces(out);
}

// Clip of two operands into pieces, reusing the storage of paths and pieces.
void ClipInto(ClipperLib::ClipType op, const Paths& a, const Paths& b, Paths& paths, PieceSet& pieces)
{
    ClipPaths(op, a, &b, false, paths);
    PiecesInto(paths, pieces);
}

cInt MinEdge(const PGPOLYEXT* poly)
{
    const double eps = poly->eps > 0.0 ? poly->eps : 1e-5;
    return std::max<cInt>(1, ToInt(eps));
}

bool AllRegular(const PieceSet& pieces, cInt minEdge, bool narrow)
{
    Scratch<RegularityWork> work;
    for (size_t k = 0; k < pieces.Count(); ++k)
        if (!IsRegular(PieceRings(pieces, k), minEdge, &*work, narrow))
            return false;
    return true;
}

// The pieces last found regular, contour by contour as tested. Callers regularise every
// result they are handed, so the same paths come back at once through PGPolyMakeRegularExt;
// a verdict of IsRegular depends on nothing but the paths and the edge tolerance, and a
// smaller tolerance than the one tested with cannot make them irregular.
class RegularMemo {
public:
    // Keeps pieces, found regular with minEdge, once they are written out: their storage is
    // exchanged with the memo's, which pieces gets back to reuse.
    void Take(PieceSet& pieces, cInt minEdge)
    {
        size_t points = 0;
        for (const Path& ring : pieces.rings)
            points += ring.size();
        // What the memo holds stays bounded.
        if (points > kMaxPoints) {
            Release();
            return;
        }
        std::swap(set_, pieces);
        minEdge_ = minEdge;
        hashes_.clear();
        cursor_ = 0;
    }

    bool KnownRegular(const Paths& paths, cInt minEdge)
    {
        const size_t count = set_.Count();
        if (count == 0 || minEdge_ < minEdge)
            return false;
        if (hashes_.empty()) {
            hashes_.resize(count);
            for (size_t k = 0; k < count; ++k) {
                uint64_t h = kHashStart;
                for (size_t r = set_.start[k]; r < set_.start[k + 1]; ++r)
                    MixRing(h, set_.rings[r]);
                hashes_[k] = h;
            }
        }
        uint64_t h = kHashStart;
        for (const Path& p : paths)
            MixRing(h, p);
        for (size_t k = 0; k < count; ++k) {
            const size_t i = (cursor_ + k) % count;
            if (hashes_[i] == h && Same(i, paths)) {
                cursor_ = (i + 1) % count;
                return true;
            }
        }
        return false;
    }

    // Whether poly is, vertex for vertex, the piece the next look-up starts with (results
    // come back in the order given out), compared as it is read, without gathering its
    // paths. False says nothing: the look-up above decides then.
    bool IsNext(const PGPOLYEXT* poly, cInt minEdge)
    {
        const size_t count = set_.Count();
        if (count == 0 || poly == nullptr || poly->getVertex == nullptr || poly->nVertices < 0 || minEdge_ < minEdge)
            return false;
        // The piece's points are walked with a pointer, ring by ring, as the records come.
        const Path* ring = set_.rings.data() + set_.start[cursor_];
        const Path* const lastRing = set_.rings.data() + set_.start[cursor_ + 1] - 1;
        const IntPoint* at = ring->data();
        const IntPoint* end = at + ring->size();
        bool closed = true;  // the record before ended a contour, or none was read yet
        int32_t i = 1;
        PGVERTEXEXT v{};
        for (; i <= poly->nVertices; ++i) {
            if (poly->getVertex(poly, i, &v) != NoError)
                return false;
            if (v.flags & PGVERT_ENDMARK)
                break;
            if (i > 1 && (closed || (v.flags & PGVERT_HOLESTART))) {
                // A new contour: the ring before is done, and another one follows it.
                if (at != end || ring == lastRing)
                    return false;
                ++ring;
                at = ring->data();
                end = at + ring->size();
            }
            // The very coordinates written out (a vertex moved within the grid step is left
            // to the look-up).
            if (at == end || (v.flags & PGVERT_ARC) || v.x != double(at->X) / kScale || v.y != double(at->Y) / kScale)
                return false;
            ++at;
            closed = (v.flags & PGVERT_CONTOUREND) != 0;
        }
        if (i == 1 || ring != lastRing || at != end)
            return false;
        cursor_ = (cursor_ + 1) % count;
        return true;
    }

private:
    static constexpr size_t kMaxPoints = 1 << 18;
    static constexpr uint64_t kHashStart = 1469598103934665603ull;

    static void Mix(uint64_t& h, uint64_t v) { h = (h ^ v) * 1099511628211ull; }

    static void MixRing(uint64_t& h, const Path& ring)
    {
        Mix(h, ring.size());
        for (const IntPoint& q : ring) {
            Mix(h, uint64_t(q.X));
            Mix(h, uint64_t(q.Y));
        }
    }

    bool Same(size_t piece, const Paths& paths) const
    {
        const size_t from = set_.start[piece], to = set_.start[piece + 1];
        if (paths.size() != to - from)
            return false;
        for (size_t r = 0; r < paths.size(); ++r)
            if (paths[r] != set_.rings[from + r])
                return false;
        return true;
    }

    void Release()
    {
        set_ = PieceSet();
        std::vector<uint64_t>().swap(hashes_);
        cursor_ = 0;
    }

    PieceSet set_;
    cInt minEdge_ = 0;
    std::vector<uint64_t> hashes_;  // of each piece, worked out at the first look-up
    size_t cursor_ = 0;             // where the next look-up starts: results come back in the order given out
};

RegularMemo& Memo() { return ThreadObject<RegularMemo>(); }

// Pieces made regular in one pass: vertices closer than the tolerance merge, and strictly
// simple output (no contour touching itself, which costs much more in Clipper) is asked
// for only when the plain result still has touching contours.
// regular tells whether the pieces were found regular (strictly simple ones are not tested).
PieceSet Regularised(Paths paths, cInt minEdge, bool tree, bool narrow, bool& regular)
{
    ClipperLib::CleanPolygons(paths, double(minEdge));
    PieceSet pieces = Clip(ClipperLib::ctUnion, paths, nullptr, false, tree);
    regular = AllRegular(pieces, minEdge, narrow);
    if (!regular)
        pieces = Clip(ClipperLib::ctUnion, paths, nullptr, true, tree);
    return pieces;
}

// Hands pieces found regular to the memo when the call is done with them.
struct KeepWhenDone {
    PieceSet& pieces;
    bool regular;
    cInt minEdge;
    ~KeepWhenDone()
    {
        if (regular)
            Memo().Take(pieces, minEdge);
    }
};

// ---- Booleans --------------------------------------------------------------------------

struct Operands {
    std::vector<Contour> ca, cb;
    Paths a, b, spare;
    ArcRegistry reg;
    bool arcs = false;
    // Every coordinate of a and b is narrow (see kNarrow); results lie within their box.
    bool narrow = false;
    double areaA = 0.0, areaB = 0.0;
    // How much area rounding may add to or take from each operand's region (square
    // micrometres): see Prepare.
    double slackA = 0.0, slackB = 0.0;
    // The result, its storage kept from call to call, and whether it was found regular.
    Paths clipped;
    PieceSet pieces;
    bool regular = false;
};

// A boolean's regular pieces, in o.pieces.
PieceSet& BooleanPieces(ClipperLib::ClipType op, Operands& o, cInt minEdge)
{
    ClipInto(op, o.a, o.b, o.clipped, o.pieces);
    o.regular = AllRegular(o.pieces, minEdge, o.narrow);
    if (!o.regular)
        o.pieces = Regularised(std::move(o.pieces.rings), minEdge, false, o.narrow, o.regular);
    return o.pieces;
}

// slackA is left at zero without withA: a difference reads only B's.
GSErrCode Prepare(const PGPOLYEXT* pa, const PGPOLYEXT* pb, const PGRESPOLYEXT* res, Operands& o, bool withA = true)
{
    if (res == nullptr || res->newPolygon == nullptr)
        return PGErr_BadParameters;
    o.reg.Clear();
    // Straight operands are read straight into paths; one with arcs has its chords registered.
    bool arcA = false, arcB = false;
    if (GSErrCode err = ReadStraightPaths(pa, o.a, o.spare, arcA, true); err != NoError)
        return err;
    if (arcA)
        if (GSErrCode err = ReadContours(pa, o.ca); err != NoError)
            return err;
    if (GSErrCode err = ReadStraightPaths(pb, o.b, o.spare, arcB, true); err != NoError)
        return err;
    if (arcB)
        if (GSErrCode err = ReadContours(pb, o.cb); err != NoError)
            return err;
    o.arcs = arcA || arcB;
    // Straight operands were read without their repeated points.
    if (arcA) {
        FlattenInto(o.ca, &o.reg, o.a);
        RemoveRepeats(o.a);
    }
    if (arcB) {
        FlattenInto(o.cb, &o.reg, o.b);
        RemoveRepeats(o.b);
    }
    o.narrow = Narrow(o.a) && Narrow(o.b);
    o.areaA = RegionArea(o.a);
    o.areaB = RegionArea(o.b);
    // The relation of the operands is read from the result: B lies inside A when the union
    // adds nothing to A, or the intersection takes nothing from B. Rounding a new vertex to
    // the grid moves the boundary next to it by at most half a micrometre, so "nothing" is
    // up to half a micrometre along the boundary of the operand in question, never more: a
    // tolerance that grew with the other operand would let a small one vanish beside it.
    o.slackA = withA ? 0.5 * Perimeter(o.a) + 1.0 : 0.0;
    o.slackB = 0.5 * Perimeter(o.b) + 1.0;
    return NoError;
}

// ---- Differences of axis-parallel rectangles -------------------------------------------------
//
// A wall minus its openings: A's outer contour a rectangle or a rectangle with one notch, its
// holes rectangles, B one rectangle. For the arrangements below the pieces are written
// directly, as Clipper and PiecesInto give them: outer contours counterclockwise from a start
// that depends on the outline's shape only (the sweep's first corner as Clipper closes the
// contour), holes clockwise from their lower left corner, ordered by their top edge from the
// highest down, a tie kept in the order the sweep meets them (A's holes first, then B).
// Any other arrangement, and anything touching (a shared edge, a hole at B's edge), goes to
// Clipper.

bool gRectFastPath = true;

// A path of four points that is an axis-parallel rectangle with positive sides, in any
// order and orientation.
bool RectOf(const Path& p, Bounds& box)
{
    if (p.size() != 4)
        return false;
    box = {std::min(p[0].X, p[2].X), std::min(p[0].Y, p[2].Y), std::max(p[0].X, p[2].X), std::max(p[0].Y, p[2].Y)};
    if (box.x0 == box.x1 || box.y0 == box.y1)
        return false;
    // Opposite corners 0 and 2, 1 and 3, and every edge axis-parallel.
    for (size_t i = 0; i < 4; ++i) {
        const IntPoint& u = p[i];
        const IntPoint& w = p[(i + 1) & 3];
        if ((u.X != w.X) == (u.Y != w.Y))
            return false;
    }
    return p[1].X != p[0].X ? (p[1].X == p[2].X && p[3].X == p[0].X) : (p[1].Y == p[2].Y && p[3].Y == p[0].Y);
}

// Whether two boxes are apart by a gap in x or in y.
inline bool Apart(const Bounds& a, const Bounds& b)
{
    return a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0;
}

// Whether ring is path turned to start at path's point equal to ring[0]: the same points in
// the same cyclic order.
bool SameCycle(const Path& ring, const Path& path)
{
    const size_t n = ring.size();
    if (path.size() != n)
        return false;
    size_t at = 0;
    while (at < n && !(path[at] == ring[0]))
        ++at;
    if (at == n)
        return false;
    for (size_t k = 1; k < n; ++k)
        if (!(path[(at + k) % n] == ring[k]))
            return false;
    return true;
}

// The notched outlines, as the sweep writes them. side: 0 notch from the bottom edge,
// 1 from the top, 2 from the left, 3 from the right; n the notch's box.
void NotchedRing(const Bounds& b, int side, const Bounds& n, bool bottomFromLeft, Path& r)
{
    switch (side) {
        case 0:
            if (bottomFromLeft)
                r = {{n.x0, n.y1}, {n.x1, n.y1}, {n.x1, b.y0}, {b.x1, b.y0},
                     {b.x1, b.y1}, {b.x0, b.y1}, {b.x0, b.y0}, {n.x0, b.y0}};
            else
                r = {{n.x1, n.y1}, {n.x1, b.y0}, {b.x1, b.y0}, {b.x1, b.y1},
                     {b.x0, b.y1}, {b.x0, b.y0}, {n.x0, b.y0}, {n.x0, n.y1}};
            break;
        case 1:
            r = {{b.x1, b.y1}, {n.x1, b.y1}, {n.x1, n.y0}, {n.x0, n.y0},
                 {n.x0, b.y1}, {b.x0, b.y1}, {b.x0, b.y0}, {b.x1, b.y0}};
            break;
        case 2:
            r = {{b.x1, b.y1}, {b.x0, b.y1}, {b.x0, n.y1}, {n.x1, n.y1},
                 {n.x1, n.y0}, {b.x0, n.y0}, {b.x0, b.y0}, {b.x1, b.y0}};
            break;
        default:
            r = {{b.x1, n.y0}, {n.x0, n.y0}, {n.x0, n.y1}, {b.x1, n.y1},
                 {b.x1, b.y1}, {b.x0, b.y1}, {b.x0, b.y0}, {b.x1, b.y0}};
            break;
    }
}

// The notch of an eight-point outline within its box: which side it opens to and its box
// (reaching to the box's edge). False for any other outline.
bool NotchOf(const Path& p, const Bounds& box, int& side, Bounds& notch)
{
    if (p.size() != 8)
        return false;
    // The two corners off the box's edges are the notch's inner corners.
    const IntPoint* inner[2] = {nullptr, nullptr};
    int count = 0;
    for (const IntPoint& q : p)
        if (q.X != box.x0 && q.X != box.x1 && q.Y != box.y0 && q.Y != box.y1) {
            if (count == 2)
                return false;
            inner[count++] = &q;
        }
    if (count != 2)
        return false;
    const IntPoint& u = *inner[0];
    const IntPoint& w = *inner[1];
    if (u.Y == w.Y && u.X != w.X) {
        const cInt x0 = std::min(u.X, w.X), x1 = std::max(u.X, w.X);
        // Open to the bottom or the top: the ring must pass the box's bottom (top) edge at x0.
        bool bottom = false, top = false;
        for (const IntPoint& q : p) {
            bottom |= q.X == x0 && q.Y == box.y0;
            top |= q.X == x0 && q.Y == box.y1;
        }
        if (bottom == top)
            return false;
        side = bottom ? 0 : 1;
        notch = bottom ? Bounds{x0, box.y0, x1, u.Y} : Bounds{x0, u.Y, x1, box.y1};
        return true;
    }
    if (u.X == w.X && u.Y != w.Y) {
        const cInt y0 = std::min(u.Y, w.Y), y1 = std::max(u.Y, w.Y);
        bool left = false, right = false;
        for (const IntPoint& q : p) {
            left |= q.Y == y0 && q.X == box.x0;
            right |= q.Y == y0 && q.X == box.x1;
        }
        if (left == right)
            return false;
        side = left ? 2 : 3;
        notch = left ? Bounds{box.x0, y0, u.X, y1} : Bounds{u.X, y0, box.x1, y1};
        return true;
    }
    return false;
}

// A minus B for the arrangements named above, into o.pieces; false leaves the operation to
// Clipper.
bool RectDifferencePieces(Operands& o, cInt minEdge)
{
    if (!gRectFastPath || o.arcs || !o.narrow || o.b.size() != 1 || o.a.empty())
        return false;
    Bounds b{};
    if (!RectOf(o.b[0], b))
        return false;
    // A's holes: rectangles ordered by their top edge, highest first (as the sweep writes them),
    // few enough that the sweep's ordering of them is the order given.
    constexpr size_t kMaxHoles = 8;
    const size_t holes = o.a.size() - 1;
    if (holes > kMaxHoles)
        return false;
    Bounds hb[kMaxHoles];
    for (size_t h = 0; h < holes; ++h) {
        if (!RectOf(o.a[h + 1], hb[h]) || !Apart(hb[h], b) || (h > 0 && hb[h].y1 > hb[h - 1].y1))
            return false;
    }
    const Path& outer = o.a[0];
    const Bounds a = BoundsOf(outer);
    for (size_t h = 0; h < holes; ++h)
        if (!(a.x0 < hb[h].x0 && hb[h].x1 < a.x1 && a.y0 < hb[h].y0 && hb[h].y1 < a.y1))
            return false;
    PieceSet& out = o.pieces;
    if (out.rings.empty())
        out.rings.emplace_back();
    Path& ring = out.rings[0];
    bool holeB = false;
    if (outer.size() == 4) {
        Bounds check{};
        if (!RectOf(outer, check))
            return false;
        const bool xIn = a.x0 < b.x0 && b.x1 < a.x1, yIn = a.y0 < b.y0 && b.y1 < a.y1;
        if (b.x0 <= a.x0 && a.x1 <= b.x1 && b.y0 <= a.y0 && a.y1 <= b.y1) {
            // B covers A: nothing is left.
            out.rings.clear();
            out.area2.clear();
            out.start.clear();
            o.regular = true;
            return true;
        }
        if (xIn && yIn) {
            ring = {{a.x1, a.y1}, {a.x0, a.y1}, {a.x0, a.y0}, {a.x1, a.y0}};
            holeB = true;
        } else if (xIn && b.y0 <= a.y0 && a.y0 < b.y1 && b.y1 < a.y1) {
            NotchedRing(a, 0, {b.x0, a.y0, b.x1, b.y1}, false, ring);
            if (b.y0 < a.y0)
                std::rotate(ring.begin(), ring.begin() + 3, ring.end());  // from the box's top right
        } else if (xIn && a.y0 < b.y0 && b.y0 < a.y1 && a.y1 <= b.y1) {
            NotchedRing(a, 1, {b.x0, b.y0, b.x1, a.y1}, false, ring);
        } else if (yIn && b.x0 < a.x0 && a.x0 < b.x1 && b.x1 < a.x1) {
            // (B flush with the left edge is written from elsewhere: left to Clipper.)
            NotchedRing(a, 2, {a.x0, b.y0, b.x1, b.y1}, false, ring);
        } else if (yIn && a.x0 < b.x0 && b.x0 < a.x1 && a.x1 <= b.x1) {
            NotchedRing(a, 3, {b.x0, b.y0, a.x1, b.y1}, false, ring);
        } else {
            return false;
        }
    } else {
        // A notched outline, B inside it apart from its edges: A with one more hole.
        int side = 0;
        Bounds notch{};
        if (!NotchOf(outer, a, side, notch))
            return false;
        if (!(a.x0 < b.x0 && b.x1 < a.x1 && a.y0 < b.y0 && b.y1 < a.y1) || !Apart(notch, b))
            return false;
        for (size_t h = 0; h < holes; ++h)
            if (!Apart(notch, hb[h]))
                return false;
        NotchedRing(a, side, notch, true, ring);
        if (!SameCycle(ring, outer))
            return false;
        holeB = true;
    }
    // The holes, B's among A's after those whose top edge is not lower.
    const size_t rings = 1 + holes + (holeB ? 1 : 0);
    if (out.rings.size() < rings)
        out.rings.resize(rings);
    size_t at = 1;
    auto putHole = [&](const Bounds& h) {
        out.rings[at++] = {{h.x0, h.y0}, {h.x0, h.y1}, {h.x1, h.y1}, {h.x1, h.y0}};
    };
    bool bPut = !holeB;
    for (size_t h = 0; h < holes; ++h) {
        if (!bPut && hb[h].y1 < b.y1) {
            putHole(b);
            bPut = true;
        }
        putHole(hb[h]);
    }
    if (!bPut)
        putHole(b);
    out.rings.resize(rings);
    // What PiecesInto keeps and the regularity test passes, as they would.
    out.area2.resize(rings);
    for (size_t r = 0; r < rings; ++r) {
        __int128 a2 = 0;
        if (IsSliver(out.rings[r], a2) || (r == 0) != (a2 > 0))
            return false;
        out.area2[r] = a2;
    }
    out.start.assign({0, rings});
    o.regular = AllRegular(out, minEdge, o.narrow);
    return o.regular;
}

struct MakeRegularWork {
    std::vector<Contour> contours;
    Paths raw, spare;
    ArcRegistry reg;
};

double Total(const PieceSet& ps)
{
    double a = 0.0;
    for (size_t k = 0; k < ps.Count(); ++k)
        a += PieceArea(ps, k);
    return a;
}

}  // namespace

GSErrCode PGPolyMakeRegularExt(const PGPOLYEXT* poly, const PGRESPOLYEXT* res, void*)
{
    if (res == nullptr || res->newPolygon == nullptr)
        return PGErr_BadParameters;
    if (poly != nullptr && Memo().IsNext(poly, MinEdge(poly)))
        return NoError;
    Scratch<MakeRegularWork> work;
    Paths& raw = work->raw;
    bool arcs = false;
    if (GSErrCode err = ReadStraightPaths(poly, raw, work->spare, arcs); err != NoError)
        return err;
    ArcRegistry& reg = work->reg;
    reg.Clear();
    if (arcs) {
        std::vector<Contour>& contours = work->contours;
        if (GSErrCode err = ReadContours(poly, contours); err != NoError)
            return err;
        FlattenInto(contours, &reg, raw);
    }
    if (Memo().KnownRegular(raw, MinEdge(poly)))
        return NoError;
    // What the engine makes of raw lies within its box: its coordinates bound the results'.
    const bool narrow = Narrow(raw);
    {
        Scratch<RegularityWork> regularity;
        if (IsRegular(RingSpan{raw.data(), raw.size()}, MinEdge(poly), &*regularity, narrow))
            return NoError;
    }
    bool regular = false;
    PieceSet pieces = Regularised(WithoutRepeats(raw), MinEdge(poly), !arcs, narrow, regular);
    if (pieces.Empty())
        return PGErr_Degenerate;
    const KeepWhenDone keep{pieces, regular, MinEdge(poly)};
    return PutPieces(pieces, res, arcs ? &reg : nullptr);
}

GSErrCode PGPolyUnionExt(const PGPOLYEXT* pa, const PGPOLYEXT* pb, const PGRESPOLYEXT* res, PGRelPolyPosExt* rel)
{
    Scratch<Operands> o;
    if (GSErrCode err = Prepare(pa, pb, res, *o); err != NoError)
        return err;
    const cInt minEdge = MinEdge(pa);
    PieceSet& u = BooleanPieces(ClipperLib::ctUnion, *o, minEdge);
    const KeepWhenDone keep{u, o->regular, minEdge};
    const double area = Total(u);
    // B adds nothing to A, or A nothing to B.
    const bool coversA = std::fabs(area - o->areaA) <= o->slackB, coversB = std::fabs(area - o->areaB) <= o->slackA;
    PGRelPolyPosExt r = PGRel_Result;
    if (coversA && coversB)
        r = PGRel_Same;
    else if (coversA)
        r = PGRel_BInsideA;
    else if (coversB)
        r = PGRel_AInsideB;
    else if (u.Count() != 1)
        r = PGRel_Disjoint;
    if (rel != nullptr)
        *rel = r;
    if (r != PGRel_Result)
        return NoError;
    return PutPieces(u, res, o->arcs ? &o->reg : nullptr);
}

GSErrCode PGPolyIntersectionExt(const PGPOLYEXT* pa, const PGPOLYEXT* pb, const PGRESPOLYEXT* res,
                                PGRelPolyPosExt* rel)
{
    Scratch<Operands> o;
    if (GSErrCode err = Prepare(pa, pb, res, *o); err != NoError)
        return err;
    const cInt minEdge = MinEdge(pa);
    PieceSet& in = BooleanPieces(ClipperLib::ctIntersection, *o, minEdge);
    const KeepWhenDone keep{in, o->regular, minEdge};
    const double area = Total(in);
    // Nothing of A, or of B, lies outside the other.
    const bool isA = std::fabs(area - o->areaA) <= o->slackA, isB = std::fabs(area - o->areaB) <= o->slackB;
    PGRelPolyPosExt r = PGRel_Result;
    if (in.Empty())
        r = PGRel_Disjoint;
    else if (isA && isB)
        r = PGRel_Same;
    else if (isB)
        r = PGRel_BInsideA;
    else if (isA)
        r = PGRel_AInsideB;
    if (rel != nullptr)
        *rel = r;
    if (r != PGRel_Result)
        return NoError;
    return PutPieces(in, res, o->arcs ? &o->reg : nullptr);
}

void PGPolySetRectDirect(bool on) { gRectFastPath = on; }

GSErrCode PGPolyDifferenceExt(const PGPOLYEXT* pa, const PGPOLYEXT* pb, const PGRESPOLYEXT* res, PGRelPolyPosExt* rel,
                              void*)
{
    Scratch<Operands> o;
    if (GSErrCode err = Prepare(pa, pb, res, *o, false); err != NoError)
        return err;
    const cInt minEdge = MinEdge(pa);
    PieceSet& d = RectDifferencePieces(*o, minEdge) ? o->pieces : BooleanPieces(ClipperLib::ctDifference, *o, minEdge);
    const KeepWhenDone keep{d, o->regular, minEdge};
    const double area = Total(d);
    PGRelPolyPosExt r = PGRel_Result;
    // Nothing of A is left: A lies inside B, or covers the same region when B adds nothing
    // to it. All of B's area was taken from A: B lies inside A.
    if (d.Empty())
        r = std::fabs(o->areaA - o->areaB) <= o->slackB ? PGRel_Same : PGRel_AInsideB;
    else if (std::fabs(area - (o->areaA - o->areaB)) <= o->slackB)
        r = PGRel_BInsideA;
    if (rel != nullptr)
        *rel = r;
    if (r == PGRel_Same || r == PGRel_AInsideB)
        return NoError;
    return PutPieces(d, res, o->arcs ? &o->reg : nullptr);
}

namespace {

// An edge moved in a polygon of straight edges only: its neighbours follow along their
// lines, and where one runs parallel to it a step joins them.
GSErrCode OffsetStraightEdge(std::vector<Contour>& contours, size_t ci, size_t i0, double distance,
                             const PGRESPOLYEXT* res)
{
    std::vector<PGVERTEXEXT>& cv = contours[ci].v;
    const size_t n = cv.size();
    if (n < 3)
        return PGErr_Degenerate;
    const size_t i1 = (i0 + 1) % n;
    const double ex = cv[i1].x - cv[i0].x, ey = cv[i1].y - cv[i0].y;
    const double len = std::hypot(ex, ey);
    if (len <= 0.0)
        return PGErr_Degenerate;
    // Outwards is right of a counterclockwise outer edge and right of a clockwise hole edge.
    const double nx = ey / len * distance, ny = -ex / len * distance;
    auto shift = [&](size_t at, size_t neighbour) {
        const double px = cv[at].x + nx, py = cv[at].y + ny;
        const double ax = cv[neighbour].x, ay = cv[neighbour].y;
        const double dx = cv[at].x - ax, dy = cv[at].y - ay;
        const double den = dx * ey - dy * ex;
        if (std::fabs(den) < 1e-12 * (std::hypot(dx, dy) * len + 1e-300))
            return PGVERTEXEXT{};  // parallel neighbour: caller inserts a step
        const double t = ((px - ax) * ey - (py - ay) * ex) / den;
        PGVERTEXEXT v = cv[at];
        v.x = ax + t * dx;
        v.y = ay + t * dy;
        v.flags = uint8_t(v.flags | 0x80);
        return v;
    };
    PGVERTEXEXT a = shift(i0, (i0 + n - 1) % n), b = shift(i1, (i1 + 1) % n);
    std::vector<PGVERTEXEXT> nv;
    for (size_t k = 0; k < n; ++k) {
        if (k == i0) {
            if (!(a.flags & 0x80)) {
                nv.push_back(cv[i0]);
                a = cv[i0];
                a.x += nx;
                a.y += ny;
            }
            a.flags &= 0x7F;
            nv.push_back(a);
        } else if (k == i1) {
            PGVERTEXEXT v = b;
            if (!(b.flags & 0x80)) {
                v = cv[i1];
                v.x += nx;
                v.y += ny;
                nv.push_back(v);
                v = cv[i1];
            }
            v.flags &= 0x7F;
            nv.push_back(v);
        } else {
            nv.push_back(cv[k]);
        }
    }
    for (PGVERTEXEXT& v : nv)
        v.flags &= uint8_t(~(PGVERT_CONTOUREND | PGVERT_HOLESTART));
    cv = nv;
    const Paths paths = WithoutRepeats(Flatten(contours, nullptr));
    const PieceSet pieces = Clip(ClipperLib::ctUnion, paths, nullptr, true);
    if (pieces.Empty())
        return PGErr_Degenerate;
    return PutPieces(pieces, res, nullptr);
}

}  // namespace

namespace {

double ContourArea2(const Contour& c);
double ArcSweepOf(const PGVERTEXEXT& v);

// ---- Offsets that keep arcs ---------------------------------------------------------------

// An arc moved to a radius below a micrometre, the engine's grid, has vanished.
constexpr double kMinArcRadius = 1.0 / kScale;
// Moved edges that end this close together are taken to meet there (tangent neighbours).
constexpr double kJoinTolerance = 1e-9;
// A corner's meeting point farther than this many offset distances from the corner is cut
// off square instead, as Clipper's miter joins do.
constexpr double kMiterLimit = 2.0;

// The curve an edge lies on: the line through p along the unit direction u, or the circle
// about c.
struct Curve {
    bool circle = false;
    double px = 0.0, py = 0.0, ux = 0.0, uy = 0.0;
    double cx = 0.0, cy = 0.0, r = 0.0;
};

Curve CurveOf(const PGVERTEXEXT& v, const PGVERTEXEXT& next)
{
    Curve k;
    if (v.flags & PGVERT_ARC) {
        k.circle = true;
        k.cx = v.cx;
        k.cy = v.cy;
        k.r = v.r;
        return k;
    }
    const double dx = next.x - v.x, dy = next.y - v.y, len = std::hypot(dx, dy);
    k.px = v.x;
    k.py = v.y;
    if (len > 0.0) {
        k.ux = dx / len;
        k.uy = dy / len;
    }
    return k;
}

// The curve moved by d to the right of the edge's way: a line along its normal, a circle
// by its radius (a counterclockwise arc has its centre on its left, so it grows).
Curve MovedCurve(const Curve& k, bool clockwise, double d)
{
    Curve m = k;
    if (k.circle) {
        m.r = k.r + (clockwise ? -d : d);
    } else {
        m.px += k.uy * d;
        m.py -= k.ux * d;
    }
    return m;
}

// Where the point q of the curve k lies once k has moved to m.
Coord Carried(const Curve& k, const Curve& m, const Coord& q)
{
    if (!k.circle)
        return {q.x + (m.px - k.px), q.y + (m.py - k.py)};
    const double dx = q.x - k.cx, dy = q.y - k.cy, l = std::hypot(dx, dy);
    if (!(l > 0.0))
        return {k.cx, k.cy};
    return {k.cx + dx / l * m.r, k.cy + dy / l * m.r};
}

double Distance(const Coord& a, const Coord& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The meeting point of two curves nearest to near; false when they do not meet.
bool Meet(const Curve& a, const Curve& b, const Coord& near, Coord& out)
{
    if (!a.circle && !b.circle) {
        const double den = a.ux * b.uy - a.uy * b.ux;
        if (std::fabs(den) < 1e-12)
            return false;
        const double t = ((b.px - a.px) * b.uy - (b.py - a.py) * b.ux) / den;
        out = {a.px + t * a.ux, a.py + t * a.uy};
        return true;
    }
    Coord pts[2];
    double h2 = 0.0;
    Coord base{}, along{};
    if (a.circle && b.circle) {
        const double dx = b.cx - a.cx, dy = b.cy - a.cy, d = std::hypot(dx, dy);
        if (d < 1e-12)
            return false;
        const double m = (a.r * a.r - b.r * b.r + d * d) / (2.0 * d);
        h2 = a.r * a.r - m * m;
        base = {a.cx + dx / d * m, a.cy + dy / d * m};
        along = {-dy / d, dx / d};
    } else {
        const Curve& line = a.circle ? b : a;
        const Curve& circle = a.circle ? a : b;
        const double t = (circle.cx - line.px) * line.ux + (circle.cy - line.py) * line.uy;
        base = {line.px + t * line.ux, line.py + t * line.uy};
        const double dd = Distance(base, {circle.cx, circle.cy});
        h2 = circle.r * circle.r - dd * dd;
        along = {line.ux, line.uy};
    }
    // A tangent within a micrometre squared counts as touching.
    if (h2 < -1e-12)
        return false;
    const double h = std::sqrt(std::max(0.0, h2));
    pts[0] = {base.x + along.x * h, base.y + along.y * h};
    pts[1] = {base.x - along.x * h, base.y - along.y * h};
    out = Distance(pts[0], near) <= Distance(pts[1], near) ? pts[0] : pts[1];
    return true;
}

double AngleOn(const Curve& k, const Coord& p) { return NormAngle(std::atan2(p.y - k.cy, p.x - k.cx)); }

PGVERTEXEXT StraightVertex(const Coord& p)
{
    PGVERTEXEXT v{};
    v.edgeValue = -1.0;
    v.x = p.x;
    v.y = p.y;
    return v;
}

// The vertex that starts a moved edge from s to e. An arc whose ends passed each other has
// turned inside out: it becomes a straight edge, and the loop it makes is cleaned away.
PGVERTEXEXT MovedEdgeVertex(const PGVERTEXEXT& original, const Curve& m, const Coord& s, const Coord& e)
{
    if (!m.circle)
        return StraightVertex(s);
    const bool cw = (original.flags & PGVERT_CLOCKWISE) != 0;
    PGVERTEXEXT v = StraightVertex(s);
    const double b = AngleOn(m, s), en = AngleOn(m, e);
    const double before = ArcSweepOf(original);
    const double after = Distance(s, e) < kJoinTolerance ? 2.0 * kPi : (cw ? NormAngle(b - en) : NormAngle(en - b));
    const bool whole = before > 2.0 * kPi - 1e-9;
    if (!whole && (after < 1e-9 || after > 0.5 * (before + 2.0 * kPi)))
        return v;
    v.flags = uint8_t(PGVERT_ARC | (cw ? PGVERT_CLOCKWISE : 0));
    v.cx = m.cx;
    v.cy = m.cy;
    v.r = m.r;
    v.begAng = b;
    v.endAng = whole ? b : en;
    return v;
}

// The contour with every edge moved by d to the right of its way, arcs kept about their
// centres; arcs whose radius reaches zero are dropped and their neighbours meet. Corners
// are met as far as the miter limit allows and cut off square beyond it. The result may
// cross itself where an edge was used up; the caller cleans it. Empty when nothing is left.
std::vector<PGVERTEXEXT> MovedContour(const std::vector<PGVERTEXEXT>& c, double d)
{
    struct MovedEdge {
        size_t at;       // the vertex that carries the edge
        Curve k, m;      // the edge's curve before and after
        Coord s, e;      // its ends carried along
        bool afterDrop;  // an arc was dropped just before it
        Coord dropCentre;
    };
    const size_t n = c.size();
    std::vector<MovedEdge> edges;
    bool dropped = false;
    Coord dropCentre{};
    for (size_t i = 0; i < n; ++i) {
        const PGVERTEXEXT& v = c[i];
        const PGVERTEXEXT& w = c[NextIndex(i, n)];
        const Curve k = CurveOf(v, w);
        if (!k.circle && k.ux == 0.0 && k.uy == 0.0)
            continue;
        const Curve m = MovedCurve(k, (v.flags & PGVERT_CLOCKWISE) != 0, d);
        if (m.circle && !(m.r >= kMinArcRadius)) {
            dropped = true;
            dropCentre = {v.cx, v.cy};
            continue;
        }
        edges.push_back({i, k, m, Carried(k, m, {v.x, v.y}), Carried(k, m, {w.x, w.y}), dropped, dropCentre});
        dropped = false;
    }
    if (dropped && !edges.empty()) {
        edges.front().afterDrop = true;
        edges.front().dropCentre = dropCentre;
    }
    std::vector<PGVERTEXEXT> out;
    if (edges.size() == 1 && edges[0].m.circle && n == 1) {
        // A whole circle of one vertex.
        out.push_back(MovedEdgeVertex(c[0], edges[0].m, edges[0].s, edges[0].s));
        return out;
    }
    if (edges.size() < 2)
        return out;
    const size_t m = edges.size();
    std::vector<Coord> start(m), end(m);  // where each edge starts and ends once joined
    std::vector<char> square(m, 0);       // the corner before edge j is cut off square
    for (size_t j = 0; j < m; ++j) {
        const MovedEdge& p = edges[(j + m - 1) % m];
        const MovedEdge& e = edges[j];
        const Coord corner = e.afterDrop ? e.dropCentre : Coord{c[e.at].x, c[e.at].y};
        Coord meet{};
        if (Distance(p.e, e.s) < kJoinTolerance) {
            start[j] = e.s;
            end[(j + m - 1) % m] = e.s;
        } else if (Meet(p.m, e.m, corner, meet) && Distance(meet, corner) <= kMiterLimit * std::fabs(d) + kJoinTolerance) {
            start[j] = meet;
            end[(j + m - 1) % m] = meet;
        } else {
            start[j] = e.s;
            end[(j + m - 1) % m] = p.e;
            square[j] = 1;
        }
    }
    for (size_t j = 0; j < m; ++j) {
        if (square[j])
            out.push_back(StraightVertex(end[(j + m - 1) % m]));
        out.push_back(MovedEdgeVertex(c[edges[j].at], edges[j].m, start[j], end[j]));
    }
    return out;
}

// Contour k of contours moved by distance (positive grows the polygon), flattened and
// cleaned of the loops that used-up edges make, its arcs registered.
Paths MovedContourPaths(const std::vector<Contour>& contours, size_t k, double distance, ArcRegistry& reg)
{
    // Moving right of the way grows the polygon when the outer contour turns counterclockwise
    // and the holes clockwise.
    const double a2 = ContourArea2(contours[k]);
    const bool regular = k == 0 ? a2 > 0.0 : a2 < 0.0;
    std::vector<Contour> moved(1);
    moved[0].v = MovedContour(contours[k].v, regular ? distance : -distance);
    Paths out;
    if (moved[0].v.empty())
        return out;
    Paths p = Flatten(moved, &reg);
    RemoveRepeats(p);
    if (p.empty())
        return out;
    if (!ClipperLib::Orientation(p[0]))
        ClipperLib::ReversePath(p[0]);
    ClipperLib::Clipper clip;
    clip.AddPaths(p, ClipperLib::ptSubject, true);
    clip.Execute(ClipperLib::ctUnion, out, ClipperLib::pftPositive, ClipperLib::pftPositive);
    return out;
}

// The edge starting at vertex i0 of the contour cv moved by distance to the right of its
// way, its neighbours following along their own lines or circles; where a neighbour cannot
// meet it, a straight step joins them.
std::vector<PGVERTEXEXT> OffsetEdgeOfContour(const std::vector<PGVERTEXEXT>& cv, size_t i0, double distance)
{
    const size_t n = cv.size();
    const size_t i1 = NextIndex(i0, n), i2 = NextIndex(i1, n), ip = (i0 + n - 1) % n;
    const bool cw = (cv[i0].flags & PGVERT_CLOCKWISE) != 0;
    const Curve k = CurveOf(cv[i0], cv[i1]), kp = CurveOf(cv[ip], cv[i0]), kn = CurveOf(cv[i1], cv[i2]);
    const Curve m = MovedCurve(k, cw, distance);
    const Coord a{cv[i0].x, cv[i0].y}, b{cv[i1].x, cv[i1].y};
    std::vector<PGVERTEXEXT> v = cv;
    if (m.circle && !(m.r >= kMinArcRadius)) {
        // The arc shrinks to its centre: straight steps to the centre and back.
        v[i0] = StraightVertex(a);
        v.insert(v.begin() + long(i0) + 1, StraightVertex({k.cx, k.cy}));
        return v;
    }
    Coord s = Carried(k, m, a), e = Carried(k, m, b);
    bool stepBefore = true, stepAfter = true;
    Coord meet{};
    if (n > 1 && Meet(kp, m, a, meet)) {
        s = meet;
        stepBefore = false;
        if (kp.circle)
            v[ip].endAng = AngleOn(kp, meet);
    }
    if (n > 1 && Meet(m, kn, b, meet)) {
        e = meet;
        stepAfter = false;
        if (kn.circle) {
            v[i1].begAng = AngleOn(kn, meet);
            v[i1].x = meet.x;
            v[i1].y = meet.y;
        } else {
            v[i1].x = meet.x;
            v[i1].y = meet.y;
        }
    }
    if (n == 1)
        e = s;
    const PGVERTEXEXT moved = MovedEdgeVertex(cv[i0], m, s, e);
    // The vertex after the moved edge keeps its place when a step leads back to it.
    std::vector<PGVERTEXEXT> out;
    for (size_t j = 0; j < v.size(); ++j) {
        if (j == i0) {
            if (stepBefore)
                out.push_back(StraightVertex(a));
            out.push_back(moved);
            if (stepAfter && n > 1)
                out.push_back(StraightVertex(e));
        } else {
            out.push_back(v[j]);
        }
    }
    return out;
}

}  // namespace

GSErrCode PGPolyResizeContourExt(const PGPOLYEXT* poly, int32_t contour, double distance, const PGRESPOLYEXT* res)
{
    if (res == nullptr || res->newPolygon == nullptr)
        return PGErr_BadParameters;
    std::vector<Contour> contours;
    if (GSErrCode err = ReadContours(poly, contours); err != NoError)
        return err;
    if (contour < 1 || size_t(contour) > contours.size())
        return PGErr_BadIndex;
    ArcRegistry reg;
    const Paths paths = WithoutRepeats(Flatten(contours, &reg));
    if (paths.size() != contours.size())
        return PGErr_Degenerate;
    Paths moved;
    const Contour& target = contours[size_t(contour - 1)];
    if (HasArcs({target})) {
        moved = MovedContourPaths(contours, size_t(contour - 1), distance, reg);
    } else {
        // Offsetting a hole inwards grows the polygon: holes move by -distance.
        ClipperLib::ClipperOffset off(2.0, 0.25 * kArcSagitta * kScale);
        Path path = paths[size_t(contour - 1)];
        if (!ClipperLib::Orientation(path))
            ClipperLib::ReversePath(path);
        off.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        off.Execute(moved, (contour == 1 ? distance : -distance) * kScale);
    }
    Paths outer, holes;
    if (contour == 1) {
        outer = moved;
        for (size_t i = 1; i < paths.size(); ++i)
            holes.push_back(paths[i]);
    } else {
        outer.push_back(paths[0]);
        for (size_t i = 1; i < paths.size(); ++i)
            if (int32_t(i) != contour - 1)
                holes.push_back(paths[i]);
        holes.insert(holes.end(), moved.begin(), moved.end());
    }
    ClipperLib::Clipper c;
    c.StrictlySimple(true);
    c.AddPaths(outer, ClipperLib::ptSubject, true);
    c.AddPaths(holes, ClipperLib::ptClip, true);
    Paths result;
    c.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return PutPieces(Pieces(result), res, &reg);
}

GSErrCode PGPolyOffsetEdgeExt(const PGPOLYEXT* poly, int32_t edge, double distance, const PGRESPOLYEXT* res)
{
    if (res == nullptr || res->newPolygon == nullptr)
        return PGErr_BadParameters;
    std::vector<Contour> contours;
    if (GSErrCode err = ReadContours(poly, contours); err != NoError)
        return err;
    // Find the contour and the vertex that starts the edge; each contour's points are
    // numbered with its first point repeated after its last.
    int32_t idx = edge - 1;
    size_t ci = 0;
    while (ci < contours.size() && idx >= int32_t(contours[ci].v.size()) + 1) {
        idx -= int32_t(contours[ci].v.size()) + 1;
        ++ci;
    }
    if (edge < 1 || ci >= contours.size() || idx >= int32_t(contours[ci].v.size()))
        return PGErr_BadIndex;
    if (!HasArcs(contours))
        return OffsetStraightEdge(contours, ci, size_t(idx), distance, res);
    std::vector<PGVERTEXEXT>& cv = contours[ci].v;
    const PGVERTEXEXT& from = cv[size_t(idx)];
    const PGVERTEXEXT& to = cv[NextIndex(size_t(idx), cv.size())];
    if (!(from.flags & PGVERT_ARC) && from.x == to.x && from.y == to.y)
        return PGErr_Degenerate;
    cv = OffsetEdgeOfContour(cv, size_t(idx), distance);
    for (PGVERTEXEXT& v : cv)
        v.flags &= uint8_t(~(PGVERT_CONTOUREND | PGVERT_HOLESTART));
    ArcRegistry reg;
    const Paths paths = WithoutRepeats(Flatten(contours, &reg));
    const PieceSet pieces = Clip(ClipperLib::ctUnion, paths, nullptr, true);
    if (pieces.Empty())
        return PGErr_Degenerate;
    return PutPieces(pieces, res, &reg);
}

// ---- Area and point test, exact for arcs ------------------------------------------------

namespace {

double ArcSweepOf(const PGVERTEXEXT& v)
{
    const bool cw = (v.flags & PGVERT_CLOCKWISE) != 0;
    const double b = NormAngle(v.begAng), e = NormAngle(v.endAng);
    double s = cw ? NormAngle(b - e) : NormAngle(e - b);
    if (s < 1e-12)
        s = 2.0 * kPi;
    return s;
}

// Twice the signed area of a contour: chords by the shoelace rule plus the circular
// segment of every arc on the side it bulges to.
double ContourArea2(const Contour& c)
{
    double a = 0.0;
    const size_t n = c.v.size();
    for (size_t i = 0; i < n; ++i) {
        const PGVERTEXEXT& u = c.v[i];
        const PGVERTEXEXT& w = c.v[NextIndex(i, n)];
        a += u.x * w.y - w.x * u.y;
        if (u.flags & PGVERT_ARC) {
            const double s = ArcSweepOf(u);
            const double seg = u.r * u.r * (s - std::sin(s));  // twice the segment area
            a += (u.flags & PGVERT_CLOCKWISE) ? -seg : seg;
        }
    }
    return a;
}

// Crossings of the ray from p towards +x with the contour (even-odd), and whether p lies
// on the contour within eps.
void RayTest(const Contour& c, const Coord& p, double eps, int& crossings, bool& onBoundary)
{
    const size_t n = c.v.size();
    for (size_t i = 0; i < n && !onBoundary; ++i) {
        const PGVERTEXEXT& u = c.v[i];
        const PGVERTEXEXT& w = c.v[NextIndex(i, n)];
        if (!(u.flags & PGVERT_ARC)) {
            const double dx = w.x - u.x, dy = w.y - u.y, l2 = dx * dx + dy * dy;
            double t = l2 > 0.0 ? ((p.x - u.x) * dx + (p.y - u.y) * dy) / l2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            if (std::hypot(p.x - (u.x + t * dx), p.y - (u.y + t * dy)) <= eps) {
                onBoundary = true;
                break;
            }
            if ((u.y > p.y) != (w.y > p.y)) {
                const double x = u.x + (p.y - u.y) * dx / dy;
                if (x > p.x)
                    ++crossings;
            }
            continue;
        }
        const bool cw = (u.flags & PGVERT_CLOCKWISE) != 0;
        const double s = ArcSweepOf(u);
        const double b = NormAngle(std::atan2(u.y - u.cy, u.x - u.cx));
        auto within = [&](double ang) {
            const double d = cw ? NormAngle(b - ang) : NormAngle(ang - b);
            return d <= s;
        };
        const double dist = std::hypot(p.x - u.cx, p.y - u.cy);
        const double pa = NormAngle(std::atan2(p.y - u.cy, p.x - u.cx));
        if ((std::fabs(dist - u.r) <= eps && within(pa)) || std::hypot(p.x - u.x, p.y - u.y) <= eps ||
            std::hypot(p.x - w.x, p.y - w.y) <= eps) {
            onBoundary = true;
            break;
        }
        // Split the arc where it turns in y (angles pi/2 and 3pi/2), so that each piece is
        // monotone in y and the half-open rule applies as for straight edges.
        std::vector<double> cuts{0.0};
        for (double q : {0.5 * kPi, 1.5 * kPi}) {
            const double d = cw ? NormAngle(b - q) : NormAngle(q - b);
            if (d > 0.0 && d < s)
                cuts.push_back(d);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.push_back(s);
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            const double a0 = cw ? b - cuts[k] : b + cuts[k];
            const double a1 = cw ? b - cuts[k + 1] : b + cuts[k + 1];
            const double y0 = k == 0 ? u.y : u.cy + u.r * std::sin(a0);
            const double y1 = k + 2 == cuts.size() ? w.y : u.cy + u.r * std::sin(a1);
            if ((y0 > p.y) == (y1 > p.y))
                continue;
            const double mid = 0.5 * (a0 + a1);
            const double h = std::sqrt(std::max(0.0, u.r * u.r - (p.y - u.cy) * (p.y - u.cy)));
            const double x = std::cos(mid) >= 0.0 ? u.cx + h : u.cx - h;
            if (x > p.x)
                ++crossings;
        }
    }
}

}  // namespace

GSErrCode PGPolyAreaExt(const PGPOLYEXT* poly, double* area, double* second)
{
    if (area == nullptr)
        return PGErr_BadParameters;
    *area = 0.0;
    if (second != nullptr)
        *second = 0.0;
    std::vector<Contour> contours;
    if (GSErrCode err = ReadContours(poly, contours); err != NoError)
        return err;
    double sum = 0.0;
    for (const Contour& c : contours)
        sum += ContourArea2(c);
    *area = sum / 2.0;
    return NoError;
}

PGPositionExt PGCoordInPolyExt(const PGPOLYEXT* poly, const Coord* c, bool outerOnly)
{
    std::vector<Contour> contours;
    if (c == nullptr || ReadContours(poly, contours) != NoError || contours.empty())
        return PGPos_Outside;
    const double eps = poly->eps > 0.0 ? poly->eps : 1e-5;
    int crossings = 0;
    bool on = false;
    const size_t count = outerOnly ? 1 : contours.size();
    for (size_t i = 0; i < count && !on; ++i)
        RayTest(contours[i], *c, eps, crossings, on);
    if (on)
        return PGPos_OnBoundary;
    return (crossings % 2) == 1 ? PGPos_Inside : PGPos_Outside;
}
