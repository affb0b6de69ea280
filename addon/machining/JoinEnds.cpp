#include "machining/JoinEnds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "geometry/BottomLine3D.h"
#include "machining/CutPlankEnd.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/XmlAccess.h"
#include "shell/host/ElemList.h"

namespace {

// Two meetings closer than this along a plank share one place.
constexpr double kSamePosition = 0.001;
// A plank end at a fixed point, and a reference point off the meeting by more than this.
constexpr double kAtPoint = 0.0001;

bool BoxesMeet(const API_Box3D& a, const API_Box3D& b, double tol)
{
    return a.xMin <= b.xMax + tol && b.xMin <= a.xMax + tol && a.yMin <= b.yMax + tol && b.yMin <= a.yMax + tol &&
           a.zMin <= b.zMax + tol && b.zMin <= a.zMax + tol;
}

// The planks of a run by the plan cells their body boxes cover, so that a plank is tested
// only against the planks near it: a plank can meet another only where their boxes meet. A
// box that would cover very many cells is kept in a list of its own that every query reads.
// The cells are laid out once, from the boxes the run starts with (each with a margin), as
// one sorted table; a plank that a cut moves beyond the cells it was filed under is filed
// under its new cells in a small table beside it. A query answers the planks whose present cells share one with
// the box's and whose boxes meet it.
class BoxIndex {
public:
    explicit BoxIndex(const std::vector<API_Box3D>& boxes) : boxes_(boxes), where_(boxes.size()), filed_(boxes.size())
    {
        double sum = 0.0;
        for (const API_Box3D& b : boxes_)
            sum += std::max(b.xMax - b.xMin, b.yMax - b.yMin);
        cell_ = std::max(boxes_.empty() ? 1.0 : sum / double(boxes_.size()), 1e-3);
        std::vector<std::pair<uint64_t, size_t>> filing;
        for (size_t i = 0; i < boxes_.size(); ++i) {
            where_[i] = RangeOf(boxes_[i]);
            // Filed with a margin of a quarter cell round the box, so that the small moves of
            // a cut leave the plank within the cells it is filed under.
            API_Box3D wider = boxes_[i];
            const double margin = cell_ / 4.0;
            wider.xMin -= margin;
            wider.xMax += margin;
            wider.yMin -= margin;
            wider.yMax += margin;
            const Range r = RangeOf(wider);
            filed_[i] = r;
            if (r.big) {
                everyQuery_.push_back(i);
                continue;
            }
            for (int64_t ix = r.x0; ix <= r.x1; ++ix)
                for (int64_t iy = r.y0; iy <= r.y1; ++iy)
                    filing.emplace_back(Key(ix, iy), i);
        }
        std::sort(filing.begin(), filing.end());
        keys_.reserve(filing.size());
        starts_.reserve(filing.size() + 1);
        planks_.reserve(filing.size());
        for (const auto& [key, i] : filing) {
            if (keys_.empty() || keys_.back() != key) {
                keys_.push_back(key);
                starts_.push_back(planks_.size());
            }
            planks_.push_back(i);
        }
        starts_.push_back(planks_.size());
    }

    void Update(size_t i, const API_Box3D& box)
    {
        boxes_[i] = box;
        const Range r = RangeOf(box);
        where_[i] = r;
        // Filed under cells that hold all of the new ones, it is found there still.
        const Range& f = filed_[i];
        if (!f.big && !r.big && r.x0 >= f.x0 && r.x1 <= f.x1 && r.y0 >= f.y0 && r.y1 <= f.y1)
            return;
        if (r.big) {
            if (!f.big)
                everyQuery_.push_back(i);
            filed_[i].big = true;
            return;
        }
        for (int64_t ix = r.x0; ix <= r.x1; ++ix)
            for (int64_t iy = r.y0; iy <= r.y1; ++iy)
                moved_[Key(ix, iy)].push_back(i);
    }

    // The planks whose boxes meet the box, in ascending order.
    void Query(const API_Box3D& box, std::vector<size_t>& out) const
    {
        out.clear();
        const Range r = RangeOf(box);
        if (!r.big) {
            for (int64_t ix = r.x0; ix <= r.x1; ++ix)
                for (int64_t iy = r.y0; iy <= r.y1; ++iy) {
                    const uint64_t key = Key(ix, iy);
                    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
                    if (it == keys_.end() || *it != key)
                        continue;
                    const size_t k = size_t(it - keys_.begin());
                    out.insert(out.end(), planks_.begin() + long(starts_[k]), planks_.begin() + long(starts_[k + 1]));
                }
            if (!moved_.empty())
                for (int64_t ix = r.x0; ix <= r.x1; ++ix)
                    for (int64_t iy = r.y0; iy <= r.y1; ++iy) {
                        const auto it = moved_.find(Key(ix, iy));
                        if (it != moved_.end())
                            out.insert(out.end(), it->second.begin(), it->second.end());
                    }
            out.insert(out.end(), everyQuery_.begin(), everyQuery_.end());
        } else {
            for (size_t i = 0; i < boxes_.size(); ++i)
                out.push_back(i);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](size_t i) { return !SharesCell(where_[i], r) || !BoxesMeet(boxes_[i], box, 1e-4); }),
                  out.end());
    }

    const API_Box3D& Box(size_t i) const { return boxes_[i]; }

private:
    static constexpr int64_t kMaxCells = 256;
    struct Range {
        int64_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
        bool big = false;
        int64_t Cells() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
    };
    static uint64_t Key(int64_t ix, int64_t iy) { return (uint64_t(uint32_t(ix)) << 32) | uint32_t(iy); }
    // A plank with a box of very many cells is in every query's answer, and a query box of
    // very many cells asks every plank; otherwise the two ranges of cells must overlap.
    static bool SharesCell(const Range& plank, const Range& query)
    {
        if (plank.big || query.big)
            return true;
        return plank.x0 <= query.x1 && query.x0 <= plank.x1 && plank.y0 <= query.y1 && query.y0 <= plank.y1;
    }

    int64_t CellOf(double v) const
    {
        const double c = std::floor(v / cell_);
        return int64_t(std::clamp(c, -1e9, 1e9));
    }
    Range RangeOf(const API_Box3D& b) const
    {
        Range r;
        r.x0 = CellOf(b.xMin);
        r.x1 = CellOf(b.xMax);
        r.y0 = CellOf(b.yMin);
        r.y1 = CellOf(b.yMax);
        r.big = r.Cells() > kMaxCells;
        return r;
    }

    std::vector<API_Box3D> boxes_;
    std::vector<Range> where_;  // the cells of each present box
    std::vector<Range> filed_;  // the cells each plank is filed under
    std::vector<uint64_t> keys_;
    std::vector<size_t> starts_;
    std::vector<size_t> planks_;
    std::vector<size_t> everyQuery_;
    // Planks a cut moved beyond the cells they were filed under, by their new cells.
    std::unordered_map<uint64_t, std::vector<size_t>> moved_;
    double cell_ = 1.0;
};

// The plank's body as it now stands: the body the plank keeps, or, where its section is too
// thin for faces, the one built into own.
const CWoxPlankBody* CurrentBody(IWoxPlankHandler* piece, std::unique_ptr<CWoxPlankBody>& own)
{
    if (const CWoxPlankBody* kept = piece->PlainBody())
        return kept;
    if (own == nullptr)
        own = std::make_unique<CWoxPlankBody>();
    own->SetPlank(piece);
    return own.get();
}

API_Box3D BoxOf(const CWoxPlankBody& body)
{
    API_Box3D box;
    body.GetBoundingBox(box);
    return box;
}

// The position of the point along A's centre line, from the centre of A's section at its
// begin.
double PositionAlong(const CWoxBottomLine3D& a, const Vector3D& point)
{
    return (point - (a.p0 + a.zDir * (a.height / 2.0))).Dot(a.xDir);
}

// Of the meetings before A's begin only the nearest stays, of those beyond its end only the
// nearest; all between stay.
void TrimMeetings(std::vector<CWoxJoinEndsRun::Meeting>& meetings, double length)
{
    std::vector<CWoxJoinEndsRun::Meeting> kept;
    size_t lastBefore = meetings.size();
    bool firstBeyond = true;
    for (size_t i = 0; i < meetings.size(); ++i)
        if (meetings[i].position < 0.0)
            lastBefore = i;
    for (size_t i = 0; i < meetings.size(); ++i) {
        const double a = meetings[i].position;
        if (a < 0.0 && i != lastBefore)
            continue;
        if (a > length) {
            if (!firstBeyond)
                continue;
            firstBeyond = false;
        }
        kept.push_back(std::move(meetings[i]));
    }
    meetings.swap(kept);
}

}  // namespace

void CWoxJoinEndsRun::AddMeeting(double position, IWoxPlankHandler* plank)
{
    for (Meeting& m : meetings)
        if (std::fabs(m.position - position) < kSamePosition) {
            m.planks.push_back(plank);
            return;
        }
    const auto at = std::upper_bound(meetings.begin(), meetings.end(), position,
                                     [](double p, const Meeting& m) { return p < m.position; });
    meetings.insert(at, Meeting{position, {plank}});
}

int32_t JoinPlankEnds(CWoxPlankList& planks, CWoxJoinEndsParams& params)
{
    const std::vector<CWoxPlankList::Entry>& entries = planks.Entries();
    const size_t n = entries.size();
    const MarqueeArea& region = planks.Marquee();
    const bool limited = region.Polygon().HasSize();

    // The bodies as the planks now stand, the planks' own kept bodies; a plank's is asked for
    // again whenever a cut changes it (the cut rebuilds the kept body in its place).
    std::vector<const CWoxPlankBody*> bodies(n);
    std::vector<std::unique_ptr<CWoxPlankBody>> ownBodies(n);
    std::vector<API_Box3D> boxes(n);
    // The list's positions by piece, in one sorted table: a piece listed twice is found at
    // its last position.
    std::vector<std::pair<uintptr_t, size_t>> indexOf(n);
    for (size_t i = 0; i < n; ++i) {
        bodies[i] = CurrentBody(entries[i].piece, ownBodies[i]);
        boxes[i] = BoxOf(*bodies[i]);
        indexOf[i] = {reinterpret_cast<uintptr_t>(entries[i].piece), i};
    }
    std::sort(indexOf.begin(), indexOf.end());
    const auto lastIndexOf = [&](const IWoxPlankHandler* piece) {
        const uintptr_t key = reinterpret_cast<uintptr_t>(piece);
        const auto after = std::upper_bound(indexOf.begin(), indexOf.end(), std::make_pair(key, SIZE_MAX));
        if (after == indexOf.begin() || std::prev(after)->first != key)
            throw std::out_of_range("JoinPlankEnds: a cut plank is not in the list");
        return std::prev(after)->second;
    };
    BoxIndex index(boxes);

    CWoxJoinEndsRun run;
    run.donePairs.reserve(n);
    int32_t cutEnds = 0;
    std::vector<size_t> near;
    for (size_t ia = 0; ia < n; ++ia) {
        IWoxPlankHandler* a = entries[ia].piece;
        // A plank marked for deletion is gone for every operation of the command.
        if (a->DeleteState() != 0)
            continue;
        // 1.1
        const CWoxPlankBody& bodyA = *bodies[ia];
        const CWoxBottomLine3D& lineA = bodyA.bottomLine;
        run.meetings.clear();
        params.filter.ClearKeptEnds();
        // 1.2 The planks meeting A, in list order. Only a plank whose box meets A's box can
        //     cut into A's body, so the others are not asked.
        index.Query(index.Box(ia), near);
        for (size_t ib : near) {
            IWoxPlankHandler* b = entries[ib].piece;
            if (ib == ia || (a->Guid() != APINULLGuid && a->Guid() == b->Guid()))
                continue;
            const CWoxPlankBody& bodyB = *bodies[ib];
            if (!params.filter.Accepts(bodyA, bodyB) || !bodyA.IntersectsBody(bodyB))
                continue;
            PlaneEq mitre{};
            Vector3D meeting;
            if (!lineA.GetMitrePlane(bodyB.bottomLine, mitre, meeting))
                continue;
            if (limited && !region.ContainsPoint(meeting.x, meeting.y, true))
                continue;
            const double position = PositionAlong(lineA, meeting);
            if (position < -params.extendmaxlen || position > lineA.length + params.extendmaxlen)
                continue;
            run.AddMeeting(position, b);
        }
        // 1.3
        TrimMeetings(run.meetings, lineA.length);
        // 1.4
        run.cut.clear();
        cutEnds += MitreCutPlankEnds(run, bodyA, params, planks);
        for (IWoxPlankHandler* changed : run.cut) {
            const size_t i = lastIndexOf(changed);
            bodies[i] = CurrentBody(changed, ownBodies[i]);
            index.Update(i, BoxOf(*bodies[i]));
        }
    }
    return cutEnds / 2;
}

int32_t RunJoinEndsRule(const XmlNode& rule, CWoxPlankList& planks)
{
    const XmlNode settings = rule.Child(0);
    CWoxJoinEndsParams params;
    params.jointgap = XmlFindAttrNum(settings, "jointgap", 0.0);
    params.filter.ReadXml(settings);
    return JoinPlankEnds(planks, params);
}

bool ChooseJoinEnd(const CWoxBottomLine3D& a, const CWoxBottomLine3D& b, const CWoxJoinEndsParams& params,
                   const MarqueeArea* region)
{
    // 1. An end at a fixed point stays.
    for (const Vector3D& p : params.fixedpoints) {
        if ((a.p0 - p).Length() < kAtPoint)
            return true;
        if ((a.p1 - p).Length() < kAtPoint)
            return false;
    }
    // 2. The end inside the region stays. An empty region holds every point, so it would
    //    decide every join by the begin point; it leaves the choice to the rules below.
    if (region != nullptr && region->Polygon().HasSize()) {
        if (region->ContainsPoint(a.p0.x, a.p0.y, true))
            return true;
        if (region->ContainsPoint(a.p1.x, a.p1.y, true))
            return false;
    }
    // 3. Where A's centre line meets B.
    const Sector3D line = SectorOf(a.p0, a.p1);
    Vector3D x;
    bool ok = false;
    IntersectSectorPlane(x, line, MakePlane(b.p0, b.yDir), ok);
    if (!ok)
        IntersectSectorPlane(x, line, MakePlane(b.p0, b.zDir), ok);
    if (!ok)
        return true;
    // 4. The side of the reference point stays.
    if (params.hasref) {
        const double moved = (params.refpoint - (x - a.xDir * 0.001)).Length();
        const double at = (params.refpoint - x).Length();
        if (std::fabs(moved - at) > kAtPoint)
            return moved < at;
    }
    // 5. The longer part stays.
    return (x - a.p0).Dot(a.xDir) + 0.0001 > a.length / 2.0;
}

int32_t MitreCutPlankEnds(CWoxJoinEndsRun& run, const CWoxPlankBody& body, const CWoxJoinEndsParams& params,
                          CWoxPlankList& planks)
{
    // 1. The first partner along the plank that is not to be deleted.
    IWoxPlankHandler* partner = nullptr;
    for (const CWoxJoinEndsRun::Meeting& m : run.meetings) {
        if (m.planks.front()->DeleteState() != 0)
            continue;
        partner = m.planks.front();
        break;
    }
    if (partner == nullptr)
        return 0;
    IWoxPlankHandler* plank = body.handler;

    // 2. The ends to join: each line is turned so that its end point is the joined end.
    const MarqueeArea* region = &planks.Marquee();
    CWoxBottomLine3D lineA = body.bottomLine;
    CWoxBottomLine3D lineB;
    partner->GetBottomLine3D(lineB, 0);
    const bool beginA = !ChooseJoinEnd(lineA, lineB, params, region);
    if (beginA)
        lineA.Reverse();
    const bool beginB = !ChooseJoinEnd(lineB, lineA, params, region);
    if (beginB)
        lineB.Reverse();

    // 3.
    PlaneEq mitre{};
    Vector3D meeting;
    if (!lineA.GetMitrePlane(lineB, mitre, meeting))
        return 0;

    // 4. A pair is joined once a run.
    bool done = false;
    for (const auto& pair : {std::make_pair(plank->Guid(), partner->Guid()), std::make_pair(partner->Guid(), plank->Guid())})
        if (pair.first != APINULLGuid && !run.donePairs.insert(pair).second)
            done = true;
    if (done)
        return 0;

    // 5.
    const double halfGap = params.jointgap * 0.5;
    CutPlankEndByPlane(plank, 0, beginA, halfGap, mitre, 2, 0, false, nullptr);
    CutPlankEndByPlane(partner, 0, beginB, halfGap, mitre, 2, 0, false, nullptr);
    run.cut.push_back(plank);
    run.cut.push_back(partner);
    return 2;
}
