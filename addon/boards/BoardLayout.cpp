// The board layout search of one outline piece: supports, openings, and the branch-and-bound
// over column joints.

#include "boards/BoardLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>

#include "boards/BoardPanel.h"
#include "boards/BoardingJob.h"
#include "elements/Elem.h"
#include "elements/ElemOutline.h"
#include "geometry/IntervalSet.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/host/WaitCursor.h"

namespace {

constexpr double kCosOneDegree = 0.9998476951563913;
// A polygon of the free area whose box keeps this far from a column's meets none of it.
constexpr double kBoardColumnNear = 1e-4;
// A polygon whose box keeps this far from a support line's has no part of the line inside
// it or on its edges (well beyond the clip's tolerances).
constexpr double kBoardLineNear = 0.01;

bool BoxesOverlap(const Box2DData& a, const Box2DData& b, double minimum)
{
    return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > minimum &&
           std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > minimum;
}

// Whether the polygons overlap, as PolyShape::Overlaps answers (rectangles worked by hand).
bool BoardOverlaps(const PolyShape& a, const PolyShape& b);

double PolyArea(const PolyShape& p)
{
    double area = 0.0, second = 0.0;
    if (!p.GetArea(area, second))
        return 0.0;
    return std::fabs(area);
}

}  // namespace

// --- supports

bool BoardSupport::FromStud(const CWoxElemPlankDef& entry, const CWoxElemOutline& outline, const PolyShape& piece)
{
    // 1.
    def = entry;
    CWoxPlankBody body(entry.plank);
    // 2. Only studs running along the layer's y axis.
    const Vector3D& along = body.bottomLine.xDir;
    if (std::fabs(along.Dot(outline.yAxis)) < kCosOneDegree)
        return false;
    // 3.
    // A layer's plane lies on its first face: a boarding layer before its stud layer (the
    // inner boarding of a wall) has its plane on its far side, a layer's thickness away from
    // the studs, and one behind a gap does not touch them either. The stud is then cut by the
    // plane moved along its normal onto the stud's face that looks towards the layer, whose
    // local coordinates are the layer's own.
    PolyShape section;
    if (!CWoxPlankBody::SectionByPlane(body, outline.placement, section) || !section.HasSize()) {
        const PlanePolygon* nearest = nullptr;
        double nearestDist = 0.0;
        for (int i = 0; i < 4; ++i) {
            if (std::fabs(PlaneNormal(body.faces[i].plane).Dot(outline.normal)) <= kCosOneDegree)
                continue;
            const double d = PlaneDist(outline.placement.plane, body.faces[i].Origin());
            if (nearest == nullptr || std::fabs(d) < std::fabs(nearestDist)) {
                nearest = &body.faces[i];
                nearestDist = d;
            }
        }
        if (nearest == nullptr)
            return false;
        PlanePolygon moved = outline.placement;
        moved.Offset(PlaneNormal(outline.placement.plane), nearestDist);
        if (!CWoxPlankBody::SectionByPlane(body, moved, section) || !section.HasSize())
            return false;
    }
    def.footprint = section;
    Point2D b, e;
    outline.placement.ToLocal(body.bottomLine.p0, b.x, b.y);
    outline.placement.ToLocal(body.bottomLine.p1, e.x, e.y);
    axis.Set(b, e);
    // 4.
    if (!BoardOverlaps(piece, section))
        return false;
    // 5. The first long face looking along the layer's normal.
    const PlanePolygon* face = nullptr;
    for (int i = 0; i < 4 && face == nullptr; ++i)
        if (PlaneNormal(body.faces[i].plane).Dot(outline.normal) > kCosOneDegree)
            face = &body.faces[i];
    if (face == nullptr)
        return false;
    const double l = face->width, w = face->height;
    Vector3D p, q;
    face->ToWorld(0.0, w / 2, p);
    face->ToWorld(l, w / 2, q);
    Point2D a, c;
    outline.placement.ToLocal(p, a.x, a.y);
    outline.placement.ToLocal(q, c.x, c.y);
    line.Set(a, c);
    // 6. Onto a vertical edge of the piece the stud stands on.
    std::vector<Segment2D> edges;
    piece.GetEdgeSegments(edges, true, true);
    const Box2DData& box = piece.Box();
    for (const Segment2D& s : edges) {
        const bool atMin = std::fabs(s.x1 - box.xMin) <= 0.0001 && std::fabs(s.x2 - box.xMin) <= 0.0001;
        const bool atMax = std::fabs(s.x1 - box.xMax) <= 0.0001 && std::fabs(s.x2 - box.xMax) <= 0.0001;
        if (!atMin && !atMax)
            continue;
        Line2D edge;
        if (!edge.SetXY(s.x1, s.y1, s.x2, s.y2))
            continue;
        const double d1 = edge.Project(line.P1, false, nullptr);
        const double d2 = edge.Project(line.P2, false, nullptr);
        const double limit = -(w / 2) - 0.001;
        if (d1 > limit && d2 > limit && std::fabs(d1 - d2) < 0.001) {
            // The unit vector towards the positive (right) side of the edge.
            double nx = edge.UnitY(), ny = -edge.UnitX();
            if (edge.Project({edge.P1.x + nx, edge.P1.y + ny}, false, nullptr) < 0) {
                nx = -nx;
                ny = -ny;
            }
            Point2D a2{line.P1.x - nx * d1, line.P1.y - ny * d1};
            Point2D c2{line.P2.x - nx * d1, line.P2.y - ny * d1};
            line.Set(a2, c2);
        }
    }
    stud = entry.plank;
    // The lock bits the element code keeps in the entry, else those of the stud's own
    // "iElemLocked".
    lockBits = entry.lockCode != 0 ? entry.lockCode : GetElemLockCode(entry.plank);
    return true;
}

void BuildBoardSupports(CWoxElem* studLayer, const CWoxElemOutline& outline, const PolyShape& piece,
                        std::vector<BoardSupport>& out)
{
    out.clear();
    double least = 1e300, greatest = -1e300;
    if (studLayer != nullptr && studLayer->Planks() != nullptr)
        for (const auto& entry : studLayer->Planks()->Entries()) {
            if (entry->owner != studLayer || entry->plank == nullptr)
                continue;
            BoardSupport s;
            if (!s.FromStud(*entry, outline, piece))
                continue;
            least = std::min(least, s.X());
            greatest = std::max(greatest, s.X());
            out.push_back(std::move(s));
        }
    const Box2DData& box = piece.Box();
    if (box.xMin < least - 0.0001) {
        BoardSupport s;
        s.line.SetXY(box.xMin, box.yMin, box.xMin, box.yMax);
        out.push_back(std::move(s));
    }
    if (box.xMax > greatest + 0.0001) {
        BoardSupport s;
        s.line.SetXY(box.xMax, box.yMin, box.xMax, box.yMax);
        out.push_back(std::move(s));
    }
    std::stable_sort(out.begin(), out.end(), [](const BoardSupport& a, const BoardSupport& b) {
        return ComparePointsXY(a.line.P1, b.line.P1) < 0;
    });
}

// --- openings

namespace {

// Memo keys: numbers and polygons as their bits.
void PutMemoNumber(std::vector<uint64_t>& key, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    key.push_back(bits);
}

void PutMemoPolygon(std::vector<uint64_t>& key, const PolyShape& p)
{
    key.push_back(p.vertices.size());
    key.push_back(uint64_t(p.status) | uint64_t(uint32_t(p.closedCount)) << 16);
    for (const PolyVertex& v : p.vertices) {
        key.push_back(uint64_t(v.flags) | uint64_t(uint32_t(v.reserved)) << 8);
        for (double d : {v.edgeValue, v.x, v.y, v.cx, v.cy, v.r, v.begAng, v.endAng})
            PutMemoNumber(key, d);
    }
}

// The openings of pieces worked out before, by the piece and the tolerance: the layers of
// walls alike have pieces alike.
struct KnownOpenings {
    std::vector<uint64_t> key;
    std::vector<PolyShape> openings;
};

std::vector<KnownOpenings>& OpeningsMemo()
{
    static thread_local std::vector<KnownOpenings> memo;
    return memo;
}

constexpr size_t kKnownOpenings = 16;

}  // namespace

void BuildBoardOpenings(const PolyShape& piece, std::vector<std::unique_ptr<PolyShape>>& out)
{
    out.clear();
    std::vector<uint64_t> key;
    PutMemoNumber(key, GeomEps);
    PutMemoPolygon(key, piece);
    std::vector<KnownOpenings>& memo = OpeningsMemo();
    for (const KnownOpenings& known : memo)
        if (known.key == key) {
            for (const PolyShape& o : known.openings)
                out.push_back(std::make_unique<PolyShape>(o));
            return;
        }
    // 1.
    PolyShape closed(piece);
    const Box2DData box = piece.Box();
    bool shifted = false;
    PolyShape strip;
    if (strip.SetRect(box.xMin, box.yMin - 0.001, box.xMax, box.yMin) && closed.ApplyBoolOp(strip, &PolyUnion))
        shifted = true;
    if (strip.SetRect(box.xMin, box.yMax, box.xMax, box.yMax + 0.001))
        closed.ApplyBoolOp(strip, &PolyUnion);
    // 2.
    PolyShapePtrList holes;
    closed.GetHoles(holes);
    for (PolyShape* h : holes.items) {
        auto opening = std::make_unique<PolyShape>(*h);
        // 3.
        if (shifted) {
            opening->Move(0.0, -0.001);
            opening->Finish();
        }
        out.push_back(std::move(opening));
    }
    // 4.
    std::stable_sort(out.begin(), out.end(), [](const std::unique_ptr<PolyShape>& a, const std::unique_ptr<PolyShape>& b) {
        return CompareOutlinesByCorner(*a, *b) < 0;
    });
    KnownOpenings known{std::move(key), {}};
    for (const auto& o : out)
        known.openings.push_back(*o);
    if (memo.size() == kKnownOpenings)
        memo.erase(memo.begin());
    memo.push_back(std::move(known));
}

// --- the search

double BoardLayoutState::FirstWidth() const
{
    const BoardSpecList& sizes = job_->Sizes();
    return sizes.items.empty() ? 0.0 : sizes.items.front().width;
}

namespace {

// Searches done before, kept by what they were given: a layer boarded alike (the same free
// area, supports, openings, board sizes and settings, no joints of adjacent layers to keep
// off, the same tolerance) is laid alike, so the outcome is taken over instead of searched
// again. The walls of one type and length framed together are the common case.
class BoardLayoutMemo {
public:
    // Everything the search reads, as bits.
    static std::vector<uint64_t> KeyOf(const CWoxBoardingJob& job, const std::vector<BoardSupport>& supports,
                                       const std::vector<std::unique_ptr<PolyShape>>& openings,
                                       const PolyShapeList& freeArea)
    {
        std::vector<uint64_t> key;
        key.reserve(256);
        PutMemoNumber(key, GeomEps);
        key.push_back(uint64_t(uint32_t(job.BoardingType())));
        key.push_back(job.Sizes().items.size());
        for (const BoardSpec& spec : job.Sizes().items) {
            PutMemoNumber(key, spec.width);
            PutMemoNumber(key, spec.height);
            PutMemoNumber(key, spec.cost);
        }
        key.push_back(supports.size());
        for (const BoardSupport& s : supports) {
            for (double v : {s.line.P1.x, s.line.P1.y, s.line.P2.x, s.line.P2.y})
                PutMemoNumber(key, v);
            key.push_back(uint64_t(uint32_t(s.lockBits)) | (s.stud != nullptr ? uint64_t(1) << 32 : 0));
        }
        key.push_back(openings.size());
        for (const auto& o : openings)
            PutMemoPolygon(key, *o);
        key.push_back(freeArea.items.size());
        for (const PolyShape& p : freeArea.items)
            PutMemoPolygon(key, p);
        return key;
    }

    const BoardLayoutState* Find(const std::vector<uint64_t>& key) const
    {
        for (const Entry& e : entries_)
            if (e.key == key)
                return &e.outcome;
        return nullptr;
    }

    void Keep(std::vector<uint64_t>&& key, const BoardLayoutState& outcome)
    {
        if (entries_.size() == kEntries)
            entries_.erase(entries_.begin());
        entries_.push_back({std::move(key), outcome});
    }

private:
    static constexpr size_t kEntries = 16;
    struct Entry {
        std::vector<uint64_t> key;
        BoardLayoutState outcome;
    };

    std::vector<Entry> entries_;
};

// What a search leaves in its state, without the job and what it was given.
void TakeOutcome(BoardLayoutState& to, const BoardLayoutState& from)
{
    to.currentOpening = from.currentOpening;
    to.freeArea = from.freeArea;
    to.box = from.box;
    to.laid = from.laid;
    to.cost = from.cost;
    to.cutLength = from.cutLength;
    to.openingPenalty = from.openingPenalty;
    to.jointOverlap = from.jointOverlap;
    to.remainingArea = from.remainingArea;
}

BoardLayoutMemo& LayoutMemo()
{
    static thread_local BoardLayoutMemo memo;
    return memo;
}

}  // namespace

void LayoutBoards(BoardLayoutState& state, const std::vector<BoardSupport>& supports,
                  const std::vector<std::unique_ptr<PolyShape>>& openings, const PolyShapeList& freeArea)
{
    // 1.
    WaitCursor wait;
    CWoxBoardingJob& job = *state.Job();
    // The search reads the joints of the adjacent layers only through the job: without any,
    // what it is given decides its outcome.
    std::vector<uint64_t> key;
    const bool reusable = !job.HasNeighbourJoints() && !job.KnowsJointLines();
    if (reusable) {
        key = BoardLayoutMemo::KeyOf(job, supports, openings, freeArea);
        if (const BoardLayoutState* known = LayoutMemo().Find(key)) {
            TakeOutcome(state, *known);
            state.supports = &supports;
            state.openings = &openings;
            state.initialFree = &freeArea;
            return;
        }
    }
    // 2.
    state.currentOpening = 0;
    state.freeArea = freeArea;
    state.freeArea.GetBounds(state.box);
    state.remainingArea = 0.0;
    for (const PolyShape& p : freeArea.items)
        state.remainingArea += PolyArea(p);
    state.cost = state.cutLength = state.openingPenalty = state.jointOverlap = 0.0;
    state.laid.items.clear();
    state.supports = &supports;
    state.openings = &openings;
    state.initialFree = &freeArea;
    // 3.
    BoardLayoutState best(&job);
    BoardColumnMemo columns;
    job.bestLayout = &best;
    job.bestFound = 0;
    job.columnMemo = &columns;
    struct Reset {
        CWoxBoardingJob& job;
        ~Reset()
        {
            job.bestLayout = nullptr;
            job.bestFound = 0;
            job.columnMemo = nullptr;
        }
    } reset{job};
    // 4.
    state.Search();
    // 5.
    if (job.bestFound != 0)
        state = best;
    if (reusable) {
        BoardLayoutState outcome;
        TakeOutcome(outcome, state);
        LayoutMemo().Keep(std::move(key), outcome);
    }
}

void BoardLayoutState::Search()
{
    const size_t n = supports->size();
    const bool neighbours = job_->HasNeighbourJoints();
    // 1. Openings first.
    if (!neighbours && (job_->BoardingType() & 1) != 0) {
        while (currentOpening < openings->size()) {
            const PolyShape& opening = *(*openings)[currentOpening];
            ++currentOpening;
            bool meets = false;
            for (const PolyShape& p : freeArea.items)
                if (BoxesOverlap(opening.Box(), p.Box(), 0.00001)) {
                    meets = true;
                    break;
                }
            if (meets) {
                CoverOpening(opening, -1, 0);
                break;
            }
        }
    }
    // 2. Runs from locked studs.
    std::vector<uint8_t> marked(n, 0);
    if (!neighbours) {
        std::vector<std::pair<size_t, size_t>> done;
        for (size_t i = 0; i < n;) {
            const BoardSupport& s = (*supports)[i];
            if (s.stud == nullptr || (s.lockBits & kBoardRunForward) == 0) {
                ++i;
                continue;
            }
            size_t b = i + 1;
            while (b < n && std::fabs(X(b) - X(i)) < 0.001)
                ++b;
            size_t k = n;
            for (size_t j = b; j < n; ++j)
                if ((*supports)[j].stud != nullptr && ((*supports)[j].lockBits & kBoardRunForward) != 0) {
                    k = j + 1;
                    break;
                }
            if (!LayColumns(i, 1, k - i))
                return;
            done.emplace_back(i, k - 1);
            i = k + 1;
        }
        for (long a = long(n) - 1; a >= 0;) {
            for (const auto& r : done)
                if (size_t(a) >= r.first && size_t(a) <= r.second) {
                    a = long(r.first);
                    break;
                }
            const BoardSupport& s = (*supports)[size_t(a)];
            if (s.stud == nullptr || (s.lockBits & kBoardRunBackward) == 0) {
                --a;
                continue;
            }
            long b = a;
            while (b > 0 && std::fabs(X(size_t(b - 1)) - X(size_t(a))) < 0.001)
                --b;
            long found = 0;
            for (long j = b - 1; j >= 0; --j)
                if ((*supports)[size_t(j)].stud != nullptr &&
                    ((*supports)[size_t(j)].lockBits & kBoardRunBackward) != 0) {
                    found = j;
                    break;
                }
            b = found;
            if (!LayColumns(size_t(a), -1, size_t(a - b + 1)))
                return;
            done.emplace_back(size_t(b), size_t(a));
            a = b - 1;
        }
    }
    // 3. Full layouts.
    const double W = FirstWidth();
    const BoardLayoutState snapshot(*this);
    for (size_t i = 0; i < n; ++i) {
        if (marked[i] != 0)
            continue;
        if (i > 0)
            *this = snapshot;
        if (W > 0.001) {
            double d = X(i);
            for (size_t j = i + 1; j < n && d < box.xMax + 0.001;) {
                if (std::fabs(X(j) - d) < 0.001) {
                    marked[j] = 1;
                    ++j;
                } else if (X(j) > d) {
                    d += W;
                } else {
                    ++j;
                }
            }
        }
        if (LayColumns(i, 1, n - i) && (i == 0 || LayColumns(0, 1, i + 1))) {
            if (job_->bestFound == 0 || IsBetterThan(*job_->bestLayout)) {
                *job_->bestLayout = *this;
                job_->bestFound = 1;
            }
            if ((job_->BoardingType() & 2) != 0)
                break;
        }
    }
}

int BoardLayoutState::CoverOpening(const PolyShape& opening, int direction, size_t start)
{
    if (IsWorseThanBest())
        return 2;
    const BoardLayoutState copy(*this);
    int result = 0;
    const size_t n = supports->size();
    const double W = FirstWidth();
    const BoardSpec& first = job_->Sizes().items.front();
    if (direction < 0) {
        const double e = opening.Box().xMin;
        for (size_t i = 0; i < n && X(i) <= e; ++i) {
            if (e > X(i) + 0.8 * W)
                continue;
            for (size_t j = n - 1; j > i; --j) {
                if (X(j) > X(i) + W + 0.002)
                    continue;
                if (X(j) < e)
                    break;
                *this = copy;
                const int h = PlaceColumn(X(i), X(j), box.yMin, box.yMax);
                if (h == 2)
                    continue;
                if (h == 1)
                    openingPenalty += OpeningPenalty(X(i), X(j), box.yMin, box.yMax, first);
                const int r = CoverOpening(opening, 1, j);
                if (r != 2 && (r == 1 || h == 1)) {
                    Search();
                    result = 1;
                }
            }
        }
        return result;
    }
    const double e = opening.Box().xMax;
    size_t s = start;
    while (s < n && X(s) <= e) {
        const size_t t = s;
        ++s;
        if (e > X(t) + 0.8 * W || s >= n)
            continue;
        for (size_t i = s; i < n && X(i) <= X(t) + W + 0.002; ++i) {
            if (X(i) < e)
                continue;
            *this = copy;
            if (PlaceColumn(X(t), X(i), box.yMin, box.yMax) == 1) {
                openingPenalty += OpeningPenalty(X(t), X(i), box.yMin, box.yMax, first);
                Search();
                result = 1;
            }
        }
    }
    return result;
}

bool BoardLayoutState::LayColumns(size_t start, int direction, size_t count)
{
    const double W = FirstWidth();
    auto at = [&](size_t k) -> const BoardSupport& {
        return (*supports)[size_t(long(start) + long(direction) * long(k))];
    };
    size_t k = 0;
    while (k < count) {
        const BoardSupport& s = at(k);
        // 2. and 3.
        const bool starts = SupportStarts(s);
        // 4.
        if (starts && k + 1 < count) {
            size_t last = k + 1, acceptable = count;
            for (size_t j = k + 1; j < count; ++j) {
                if (j != k + 1 && std::fabs(at(j).X() - s.X()) > W + 0.002 + 0.0001)
                    break;
                last = j;
                if (job_->SupportJointOverlap(at(j).line) < 0.001)
                    acceptable = j;
            }
            const size_t d = acceptable < count ? acceptable : last;
            const double x1 = std::min(s.X(), at(d).X()), x2 = std::max(s.X(), at(d).X());
            if (PlaceColumn(x1, x2, box.yMin, box.yMax) == 2)
                return false;
            k = d;
        } else {
            // 5.
            ++k;
        }
    }
    return true;
}

bool BoardLayoutState::SupportStarts(const BoardSupport& s) const
{
    const Box2DData lineBox{std::min(s.line.P1.x, s.line.P2.x), std::min(s.line.P1.y, s.line.P2.y),
                            std::max(s.line.P1.x, s.line.P2.x), std::max(s.line.P1.y, s.line.P2.y)};
    // Only the free area's polygons near the line decide: the same ones give the same answer.
    std::vector<const PolyShape*> near;
    for (const PolyShape& p : freeArea.items)
        if (BoxesOverlap(p.Box(), lineBox, -kBoardLineNear))
            near.push_back(&p);
    BoardColumnMemo* memo = job_ != nullptr ? job_->columnMemo : nullptr;
    if (memo != nullptr)
        if (const int known = memo->FindSupport(&s, near); known >= 0)
            return known != 0;
    // 2. The part of the support's line inside the free area.
    IntervalSet inside(0.00001);
    std::vector<Segment2D> pieces;
    for (const PolyShape* p : near) {
        p->ClipSegment(s.line.P1, s.line.P2, pieces, false, true, true, 0.0001);
        for (const Segment2D& g : pieces) {
            double f1 = 0.0, f2 = 0.0;
            s.line.Project({g.x1, g.y1}, false, &f1);
            s.line.Project({g.x2, g.y2}, false, &f2);
            inside.Add(std::min(f1, f2), std::max(f1, f2));
        }
    }
    IntervalSet whole(0.00001);
    whole.Set(0.0, s.line.length);
    whole.Subtract(inside);
    bool starts = s.line.length - whole.TotalLength() >= 0.001;
    // 3. An edge support outside the initial free area.
    if (!starts && s.stud == nullptr) {
        bool anyInside = false;
        for (const PolyShape& p : initialFree->items)
            if (BoxesOverlap(p.Box(), lineBox, -kBoardLineNear) &&
                p.ClipSegment(s.line.P1, s.line.P2, pieces, false, true, true, 0.0001) > 0) {
                anyInside = true;
                break;
            }
        starts = !anyInside;
    }
    if (memo != nullptr)
        memo->KeepSupport(&s, near, starts);
    return starts;
}

int BoardLayoutState::PlaceColumn(double x1, double x2, double y1, double y2)
{
    // 1.
    if (IsWorseThanBest())
        return 2;
    // 2.
    if (x2 - x1 < 0.01 || y2 - y1 < 0.01)
        return 0;
    BoardColumnMemo* memo = job_->columnMemo;
    PolyShape own;
    const PolyShape* rectShape = nullptr;
    if (memo != nullptr) {
        rectShape = memo->Rect(x1, y1, x2, y2);
    } else if (own.SetRect(x1, y1, x2, y2)) {
        rectShape = &own;
    }
    if (rectShape == nullptr)
        return 0;
    const PolyShape& rect = *rectShape;
    // The search lays one column over the same free area again and again (each branch lays
    // the columns beyond its own choice alike): the polygons the column may meet decide
    // what it lays. A polygon whose box keeps clear of the column's has no part in it.
    BoardColumnMemo::Column key;
    key.x1 = x1;
    key.x2 = x2;
    key.y1 = y1;
    key.y2 = y2;
    const Box2DData& r = rect.Box();
    std::vector<std::list<PolyShape, PolyStorageAllocator<PolyShape>>::iterator> nearAt;
    for (auto it = freeArea.items.begin(); it != freeArea.items.end(); ++it)
        if (BoxesOverlap(it->Box(), r, -kBoardColumnNear)) {
            key.near.push_back(*it);
            nearAt.push_back(it);
        }
    BoardColumnMemo::Column* known = memo != nullptr ? memo->Find(key) : nullptr;
    BoardColumnMemo::Column made;
    if (known == nullptr) {
        made = std::move(key);
        LayColumnBoards(made, rect);
        known = &made;
    }
    if (known->area.items.empty())
        return 0;
    // 4. The boards' figures added in their order, as they were worked out.
    for (const BoardColumnMemo::Board& b : known->boards) {
        cost += b.cost;
        for (double c : b.cuts)
            cutLength += c;
        jointOverlap += b.jointOverlap;
        laid.items.push_back(b.shape);
        remainingArea -= b.area;
        if (IsWorseThanBest()) {
            if (known == &made && memo != nullptr)
                memo->Keep(std::move(made));
            return 2;
        }
    }
    // 5. The polygons of the free area that keep clear of the column stay as they are.
    if (!known->subtracted)
        SubtractColumnArea(*known);
    size_t i = 0;
    for (auto it : nearAt) {
        if (known->kept[i] != 0)
            it->Copy(known->rest[i]);
        else
            freeArea.items.erase(it);
        ++i;
    }
    for (const PolyShape& p : known->split)
        freeArea.items.push_back(p);
    if (known == &made && memo != nullptr)
        memo->Keep(std::move(made));
    return 1;
}

void BoardLayoutState::SubtractColumnArea(BoardColumnMemo::Column& column)
{
    // Each piece of the area is taken off every polygon there was before it, a polygon split
    // keeping its first piece in its place and adding the others at the end; a polygon the
    // difference empties goes.
    std::vector<PolyShape> slots(column.near);
    std::vector<uint8_t> alive(slots.size(), 1);
    for (const PolyShape& a : column.area.items) {
        const size_t m = slots.size();
        for (size_t s = 0; s < m; ++s) {
            if (alive[s] == 0)
                continue;
            PolyShapePtrList temp;
            uint16_t st = 0;
            const bool ok = BoardDifference(slots[s], a, temp, st);
            if (ok && !temp.Empty()) {
                auto piece = temp.items.begin();
                slots[s].Copy(**piece);
                for (++piece; piece != temp.items.end(); ++piece) {
                    slots.push_back(**piece);
                    alive.push_back(1);
                }
            } else if (st == PolyStatus::DifferenceEmpty) {
                alive[s] = 0;
            }
        }
    }
    const size_t n = column.near.size();
    column.rest.assign(slots.begin(), slots.begin() + long(n));
    column.kept.assign(alive.begin(), alive.begin() + long(n));
    column.split.clear();
    for (size_t s = n; s < slots.size(); ++s)
        if (alive[s] != 0)
            column.split.push_back(slots[s]);
    column.subtracted = true;
}

void BoardLayoutState::LayColumnBoards(BoardColumnMemo::Column& column, const PolyShape& rect) const
{
    // 3.
    for (const PolyShape& p : column.near) {
        PolyShapePtrList parts;
        uint16_t st = 0;
        if (BoardIntersect(p, rect, parts, st))
            for (PolyShape* q : parts.items)
                column.area.items.push_back(*q);
    }
    if (column.area.items.empty())
        return;
    const double x1 = column.x1, x2 = column.x2, y1 = column.y1, y2 = column.y2;
    Line2D sides[4];
    sides[0].SetXY(x1, y1, x2, y1);
    sides[1].SetXY(x2, y1, x2, y2);
    sides[2].SetXY(x2, y2, x1, y2);
    sides[3].SetXY(x1, y2, x1, y1);
    const std::vector<Line2D> columnSides(sides, sides + 4);
    const BoardSpecList& sizes = job_->Sizes();
    // 4.
    for (const PolyShape& P : column.area.items) {
        const Box2DData pb = P.Box();
        double l = pb.xMin;
        while (pb.xMax > l + 0.01) {
            const BoardSpec& spec = sizes.Choose(pb.xMax - l, pb.yMax - pb.yMin);
            double u = pb.yMin;
            while (pb.yMax > u + 0.01) {
                PolyShape cell;
                if (cell.SetRect(l, u, std::min(pb.xMax, l + spec.width), u + spec.height)) {
                    PolyShapePtrList boards;
                    uint16_t st = 0;
                    if (BoardIntersect(P, cell, boards, st))
                        for (PolyShape* B : boards.items) {
                            BoardColumnMemo::Board board;
                            const Box2DData bb = B->Box();
                            board.cost = sizes.Choose(bb.xMax - bb.xMin, bb.yMax - bb.yMin).EffectiveCost();
                            std::vector<Segment2D> edges;
                            B->GetEdgeSegments(edges, true, true);
                            for (const Segment2D& g : edges) {
                                Line2D e;
                                if (!e.SetXY(g.x1, g.y1, g.x2, g.y2))
                                    continue;
                                std::vector<Line2D> rest;
                                SegmentLessLines(e, columnSides, rest, true);
                                for (const Line2D& piece : rest)
                                    board.cuts.push_back(piece.length);
                            }
                            board.jointOverlap = job_->PieceJointOverlap(*B);
                            board.area = PolyArea(*B);
                            board.shape = *B;
                            column.boards.push_back(std::move(board));
                        }
                }
                u += spec.height;
            }
            l += spec.width;
        }
    }
}

// --- the columns laid

namespace {

void BoardMemoMix(size_t& h, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    h ^= size_t(bits) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

// A search keeps at most this many columns.
constexpr size_t kBoardMemoColumns = 4096;

}  // namespace

size_t BoardColumnMemo::HashOf(const Column& key)
{
    size_t h = key.near.size();
    for (double v : {key.x1, key.x2, key.y1, key.y2})
        BoardMemoMix(h, v);
    for (const PolyShape& p : key.near)
        for (const PolyVertex& v : p.vertices) {
            BoardMemoMix(h, v.x);
            BoardMemoMix(h, v.y);
        }
    return h;
}

BoardColumnMemo::Column* BoardColumnMemo::Find(const Column& key)
{
    const size_t h = HashOf(key);
    for (auto& entry : columns_) {
        Column& c = entry.second;
        if (entry.first != h || c.x1 != key.x1 || c.x2 != key.x2 || c.y1 != key.y1 || c.y2 != key.y2 ||
            c.near.size() != key.near.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < c.near.size() && same; ++i)
            same = c.near[i].HasSameVertices(key.near[i]);
        if (same)
            return &c;
    }
    return nullptr;
}

size_t BoardColumnMemo::HashOf(const BoardSupport* support, const std::vector<const PolyShape*>& near)
{
    size_t h = reinterpret_cast<uintptr_t>(support) ^ near.size();
    for (const PolyShape* p : near)
        for (const PolyVertex& v : p->vertices) {
            BoardMemoMix(h, v.x);
            BoardMemoMix(h, v.y);
        }
    return h;
}

int BoardColumnMemo::FindSupport(const BoardSupport* support, const std::vector<const PolyShape*>& near) const
{
    const size_t h = HashOf(support, near);
    for (const SupportLine& entry : supports_) {
        if (entry.hash != h || entry.support != support || entry.near.size() != near.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < near.size() && same; ++i)
            same = entry.near[i].HasSameVertices(*near[i]);
        if (same)
            return entry.starts ? 1 : 0;
    }
    return -1;
}

void BoardColumnMemo::KeepSupport(const BoardSupport* support, const std::vector<const PolyShape*>& near, bool starts)
{
    if (supports_.size() >= kBoardMemoColumns)
        return;
    SupportLine entry;
    entry.hash = HashOf(support, near);
    entry.support = support;
    for (const PolyShape* p : near)
        entry.near.push_back(*p);
    entry.starts = starts;
    supports_.push_back(std::move(entry));
}

const PolyShape* BoardColumnMemo::Rect(double x1, double y1, double x2, double y2)
{
    const std::array<double, 4> key{x1, y1, x2, y2};
    auto found = rects_.find(key);
    if (found == rects_.end()) {
        PolyShape rect;
        if (!rect.SetRect(x1, y1, x2, y2))
            rect.Clear();
        found = rects_.emplace(key, rect).first;
    }
    return found->second.HasSize() ? &found->second : nullptr;
}

void BoardColumnMemo::Keep(Column&& column)
{
    if (columns_.size() >= kBoardMemoColumns)
        return;
    const size_t h = HashOf(column);
    columns_.emplace_back(h, std::move(column));
}

bool BoardLayoutState::IsWorseThanBest() const
{
    if (job_->bestFound == 0 || job_->bestLayout == nullptr)
        return false;
    const BoardLayoutState& best = *job_->bestLayout;
    if (std::fabs(jointOverlap - best.jointOverlap) > 0.001)
        return jointOverlap > best.jointOverlap;
    if (std::fabs(openingPenalty - best.openingPenalty) > 0.001)
        return openingPenalty > best.openingPenalty;
    return false;
}

bool BoardLayoutState::IsBetterThan(const BoardLayoutState& other) const
{
    if (std::fabs(jointOverlap - other.jointOverlap) > 0.001)
        return jointOverlap < other.jointOverlap;
    if (std::fabs(openingPenalty - other.openingPenalty) > 0.001)
        return openingPenalty < other.openingPenalty;
    if (laid.items.size() != other.laid.items.size())
        return laid.items.size() < other.laid.items.size();
    auto score = [](const BoardLayoutState& s) {
        return double(s.laid.items.size()) + s.cost + s.cutLength + s.openingPenalty + 10 * s.remainingArea +
               2 * s.jointOverlap;
    };
    return score(*this) < score(other) - 0.001;
}

double BoardLayoutState::OpeningPenalty(double x1, double x2, double y1, double y2, const BoardSpec& spec) const
{
    const double d = 0.2 * spec.width;
    auto edgePenalty = [&](const PolyShape& opening, double x) {
        const Box2DData& ob = opening.Box();
        const double h = std::min(y2, ob.yMax) - std::max(y1, ob.yMin);
        if (h <= 0.0)
            return 0.0;
        double sum = 0.0;
        for (double ex : {ob.xMin, ob.xMax}) {
            const double g = std::fabs(x - ex);
            if (g < d)
                sum += g <= 0.01 ? h * d * 100 : h * d / g;
        }
        return sum;
    };
    double total = 0.0;
    for (const auto& opening : *openings)
        total += edgePenalty(*opening, x1) + edgePenalty(*opening, x2);
    return total;
}

// --- rectangles worked by hand
//
// The layout search cuts rectangles from rectangles most of the time: the free area's pieces
// with the columns, the columns' areas with the board cells. The engine works on a grid of
// micrometres (coordinates rounded half away from zero) and reads the operands' relation
// from the result's area: it hands back a copy of the operand the result equals (within half
// a micrometre along its boundary), else the pieces it made, each rectangle from its top
// right corner counterclockwise. Here the same is worked out where that is all there is.

namespace {

// Coordinates within this (metres) from the origin, sides below this many grid steps: every
// area, twice an area and perimeter below is then an exact integer in a double.
constexpr double kHandRectReach = 1e3;
constexpr int64_t kHandRectLongest = 90000000;
// Every side of a rectangle cut or compared at least this many grid steps (0.1 mm): far from
// the engine's slivers (two micrometres) and merged vertices (ten).
constexpr int64_t kHandRectLeast = 100;

struct GridPoint {
    int64_t x = 0, y = 0;
    bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
};

struct GridRect {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int64_t Width() const { return x1 - x0; }
    int64_t Height() const { return y1 - y0; }
    double Area() const { return double(__int128(2) * Width() * Height()) / 2.0; }
    double Perimeter() const { return 2.0 * double(Width()) + 2.0 * double(Height()); }
    bool Holds(const GridRect& o) const { return x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1; }
    bool Plain() const
    {
        return Width() >= kHandRectLeast && Height() >= kHandRectLeast && Width() <= kHandRectLongest &&
               Height() <= kHandRectLongest;
    }
};

// A polygon as the engine reads it: each contour's points on the grid, repeated points (and
// points repeating the contour's first at its end) dropped. Small ones only.
struct GridRing {
    const GridPoint* points = nullptr;
    size_t size = 0;
    const GridPoint& operator[](size_t i) const { return points[i]; }
};
struct GridPolygon {
    static constexpr size_t kPoints = 48;
    static constexpr size_t kRings = 9;
    GridPoint points[kPoints];
    size_t ringStart[kRings + 1] = {0};
    size_t rings = 0;
    GridRect box;
    GridRing Ring(size_t r) const { return {points + ringStart[r], ringStart[r + 1] - ringStart[r]}; }
};

// The engine's rounding to the grid: half away from zero.
int64_t GridOf(double v)
{
    const double t = v * 1e6;
    int64_t i = int64_t(t);
    const double frac = t - double(i);
    if (frac >= 0.5)
        ++i;
    else if (frac <= -0.5)
        --i;
    return i;
}

// False for a polygon with arcs, one not finished, far from the origin, with a contour of
// fewer than three points, or too many points or contours.
bool ReadGrid(const PolyShape& p, GridPolygon& out)
{
    if (p.status != 0 || !p.HasSize())
        return false;
    out.rings = 0;
    size_t n = 0;
    bool open = false;
    auto close = [&]() {
        const size_t from = out.ringStart[out.rings];
        while (n - from > 1 && out.points[from] == out.points[n - 1])
            --n;
        open = false;
        if (n - from < 3)
            return false;
        out.ringStart[++out.rings] = n;
        return true;
    };
    for (const PolyVertex& v : p.vertices) {
        if ((v.flags & PV_ENDMARK) != 0)
            break;
        if ((v.flags & PV_ARC) != 0 || !(std::fabs(v.x) < kHandRectReach) || !(std::fabs(v.y) < kHandRectReach))
            return false;
        if (open && (v.flags & PV_HOLESTART) != 0 && !close())
            return false;
        if (!open) {
            if (out.rings == GridPolygon::kRings)
                return false;
            out.ringStart[out.rings] = n;
            open = true;
        }
        const GridPoint g{GridOf(v.x), GridOf(v.y)};
        if (n == out.ringStart[out.rings] || !(out.points[n - 1] == g)) {
            if (n == GridPolygon::kPoints)
                return false;
            out.points[n++] = g;
        }
        if ((v.flags & PV_CONTOUREND) != 0 && !close())
            return false;
    }
    if (open && !close())
        return false;
    if (out.rings == 0)
        return false;
    out.box = {out.points[0].x, out.points[0].y, out.points[0].x, out.points[0].y};
    for (size_t i = 1; i < n; ++i) {
        out.box.x0 = std::min(out.box.x0, out.points[i].x);
        out.box.y0 = std::min(out.box.y0, out.points[i].y);
        out.box.x1 = std::max(out.box.x1, out.points[i].x);
        out.box.y1 = std::max(out.box.y1, out.points[i].y);
    }
    return true;
}

// Whether the ring is four corners of an axis-parallel rectangle, as the rectangle.
bool RingRect(const GridRing& q, GridRect& r)
{
    if (q.size != 4)
        return false;
    r = {std::min(q[0].x, q[2].x), std::min(q[0].y, q[2].y), std::max(q[0].x, q[2].x), std::max(q[0].y, q[2].y)};
    if (r.x0 == r.x1 || r.y0 == r.y1)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const GridPoint& u = q[i];
        const GridPoint& w = q[(i + 1) & 3];
        if ((u.x != w.x) == (u.y != w.y))
            return false;
    }
    return q[1].x != q[0].x ? (q[1].x == q[2].x && q[3].x == q[0].x) : (q[1].y == q[2].y && q[3].y == q[0].y);
}

// The polygon's region as the engine measures it: the first contour less the others.
double GridArea(const GridPolygon& p)
{
    auto twice = [](const GridRing& q) {
        __int128 a = 0;
        for (size_t i = 0; i < q.size; ++i) {
            const GridPoint& u = q[i];
            const GridPoint& w = q[i + 1 == q.size ? 0 : i + 1];
            a += __int128(u.x) * w.y - __int128(w.x) * u.y;
        }
        return std::fabs(double(a)) / 2.0;
    };
    double holes = 0.0;
    for (size_t r = 1; r < p.rings; ++r)
        holes += twice(p.Ring(r));
    return twice(p.Ring(0)) - holes;
}

// The sum of the edges' extents along x and y: at least the perimeter.
double GridManhattan(const GridPolygon& p)
{
    double sum = 0.0;
    for (size_t r = 0; r < p.rings; ++r)
        for (size_t i = 0, n = p.Ring(r).size; i < n; ++i) {
            const GridRing q = p.Ring(r);
            const GridPoint& u = q[i];
            const GridPoint& w = q[i + 1 == n ? 0 : i + 1];
            sum += std::fabs(double(w.x - u.x)) + std::fabs(double(w.y - u.y));
        }
    return sum;
}

// Whether the rectangle lies in the polygon's region: every edge of the polygon axis-parallel
// and none passing through the rectangle's inside, and its centre inside the region.
bool GridHoldsRect(const GridPolygon& p, const GridRect& r)
{
    if (!p.box.Holds(r))
        return false;
    // Doubled coordinates: the centre is on the grid of half steps.
    const int64_t cx = r.x0 + r.x1, cy = r.y0 + r.y1;
    int crossings = 0;
    for (size_t k = 0; k < p.rings; ++k)
        for (size_t i = 0, n = p.Ring(k).size; i < n; ++i) {
            const GridRing q = p.Ring(k);
            const GridPoint& u = q[i];
            const GridPoint& w = q[i + 1 == n ? 0 : i + 1];
            if (u.x == w.x) {
                const int64_t lo = std::min(u.y, w.y), hi = std::max(u.y, w.y);
                if (r.x0 < u.x && u.x < r.x1 && std::min(hi, r.y1) > std::max(lo, r.y0))
                    return false;
                if (2 * u.x > cx && 2 * lo <= cy && cy < 2 * hi)
                    ++crossings;
            } else if (u.y == w.y) {
                const int64_t lo = std::min(u.x, w.x), hi = std::max(u.x, w.x);
                if (r.y0 < u.y && u.y < r.y1 && std::min(hi, r.x1) > std::max(lo, r.x0))
                    return false;
            } else {
                return false;
            }
        }
    return (crossings & 1) != 0;
}

// The rectangle as the engine writes a result piece: from its top right corner,
// counterclockwise.
void AppendGridRect(PolyShapePtrList& list, const GridRect& r)
{
    auto* p = new PolyShape;
    list.Append(p);
    p->BuildPolyExt(nullptr);
    p->desc.nVertices = 4;
    const int64_t corners[4][2] = {{r.x1, r.y1}, {r.x0, r.y1}, {r.x0, r.y0}, {r.x1, r.y0}};
    PolyVertex v{};
    v.edgeValue = -1.0;
    for (int i = 0; i < 4; ++i) {
        v.flags = i == 3 ? PV_CONTOUREND : 0;
        v.x = double(corners[i][0]) / 1e6;
        v.y = double(corners[i][1]) / 1e6;
        PolyShape::OnPutVertex(&p->desc, &v);
    }
    PolyVertex end{};
    end.flags = PV_ENDMARK;
    end.edgeValue = -1.0;
    PolyShape::OnPutVertex(&p->desc, &end);
    p->BuildPolyExt(&p->vertices);
}

bool GridClear(const GridRect& a, const GridRect& b) { return a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0; }

// The second operand of a hand-worked operation: one plain rectangle.
bool ReadGridRect(const PolyShape& b, GridRect& r)
{
    GridPolygon g;
    return ReadGrid(b, g) && g.rings == 1 && RingRect(g.Ring(0), r) && r.Plain();
}

// 1 with the engine's intersection in list and status, 0 when it is not plain.
int HandIntersect(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status)
{
    GridRect rb;
    GridPolygon ga;
    if (!ReadGridRect(b, rb) || !ReadGrid(a, ga))
        return 0;
    const double areaB = rb.Area(), slackB = 0.5 * rb.Perimeter() + 1.0;
    // A rectangle, its holes clear of B: the rectangle the two have in common.
    GridRect ra;
    bool rects = RingRect(ga.Ring(0), ra) && ra.Plain();
    GridRect holes[GridPolygon::kRings];
    const size_t holeCount = ga.rings - 1;
    for (size_t h = 0; rects && h < holeCount; ++h)
        rects = RingRect(ga.Ring(h + 1), holes[h]) && ra.x0 < holes[h].x0 && holes[h].x1 < ra.x1 &&
                ra.y0 < holes[h].y0 && holes[h].y1 < ra.y1 && GridClear(holes[h], rb);
    const GridRect in{std::max(ra.x0, rb.x0), std::max(ra.y0, rb.y0), std::min(ra.x1, rb.x1), std::min(ra.y1, rb.y1)};
    int made = 0;  // 1 a copy of A, 2 a copy of B, 3 the rectangle in
    if (rects && in.Plain()) {
        double holeArea = 0.0, perimeterA = ra.Perimeter();
        for (size_t h = 0; h < holeCount; ++h) {
            holeArea += holes[h].Area();
            perimeterA += holes[h].Perimeter();
        }
        const double areaA = ra.Area() - holeArea, area = in.Area();
        const bool isA = std::fabs(area - areaA) <= 0.5 * perimeterA + 1.0;
        const bool isB = std::fabs(area - areaB) <= slackB;
        made = isB ? 2 : isA ? 1 : 3;
    } else if (rb.Holds(ga.box) && ga.box.Width() >= kHandRectLeast && ga.box.Height() >= kHandRectLeast) {
        // A inside B: all of A, a copy of B when it is the same region. Left to the engine
        // where a sliver it drops could tip the comparison.
        const double areaA = GridArea(ga), manhattan = GridManhattan(ga);
        if (!(areaA > 2.0 * manhattan))
            return 0;
        const double d = std::fabs(areaA - areaB);
        if (std::fabs(d - slackB) <= manhattan + 2.0)
            return 0;
        made = d <= slackB ? 2 : 1;
    } else if (GridHoldsRect(ga, rb)) {
        // B inside A.
        made = 2;
    } else {
        return 0;
    }
    list.Clear();
    status = 0;
    if (made == 1)
        list.Append(new PolyShape(a));
    else if (made == 2)
        list.Append(new PolyShape(b));
    else
        AppendGridRect(list, in);
    return 1;
}

bool BoardOverlaps(const PolyShape& a, const PolyShape& b)
{
    PolyShapePtrList temp;
    uint16_t st = 0;
    if (HandIntersect(a, b, temp, st) != 0)
        return !temp.Empty();
    return a.Overlaps(b);
}

}  // namespace

bool BoardIntersect(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status)
{
    if (HandIntersect(a, b, list, status) != 0)
        return true;
    return PolyIntersect(a, b, list, status, nullptr, true);
}

bool BoardDifference(const PolyShape& a, const PolyShape& b, PolyShapePtrList& list, uint16_t& status)
{
    GridRect rb, ra;
    GridPolygon ga;
    if (!ReadGridRect(b, rb) || !ReadGrid(a, ga))
        return PolyDifference(a, b, list, status, nullptr, true);
    if (rb.Holds(ga.box)) {
        // Nothing of A is left.
        list.Clear();
        status = PolyStatus::DifferenceEmpty;
        return false;
    }
    if (ga.rings != 1 || !RingRect(ga.Ring(0), ra) || !ra.Plain())
        return PolyDifference(a, b, list, status, nullptr, true);
    const GridRect in{std::max(ra.x0, rb.x0), std::max(ra.y0, rb.y0), std::min(ra.x1, rb.x1), std::min(ra.y1, rb.y1)};
    if (!in.Plain())
        return PolyDifference(a, b, list, status, nullptr, true);
    // How far A reaches beyond B on each side: not at all, or far enough for a plain piece;
    // on one side only, one rectangle is left.
    const int64_t beyond[4] = {rb.x0 - ra.x0, ra.x1 - rb.x1, rb.y0 - ra.y0, ra.y1 - rb.y1};
    int sides = 0, side = -1;
    for (int k = 0; k < 4; ++k) {
        if (beyond[k] <= 0)
            continue;
        if (beyond[k] < kHandRectLeast)
            return PolyDifference(a, b, list, status, nullptr, true);
        ++sides;
        side = k;
    }
    // (Where the piece left is below B the engine's first corner depends on more than the
    // piece: left to it.)
    if (sides != 1 || side == 2)
        return PolyDifference(a, b, list, status, nullptr, true);
    list.Clear();
    status = 0;
    GridRect rest = ra;
    switch (side) {
        case 0: rest.x1 = rb.x0; break;
        case 1: rest.x0 = rb.x1; break;
        default: rest.y0 = rb.y1; break;
    }
    AppendGridRect(list, rest);
    return true;
}
