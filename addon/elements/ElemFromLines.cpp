/*
 * Finds the walls that a line runs along in plan. The collector derives a level range from the
 * settings and stories, then fills its wall list through AcceptElem, from the selection first and
 * from the plan if that gave none. CollectWallsOnLine starts this collection itself, then tests
 * each wall for direction, overlap along its length and position between its faces.
 */
#include "elements/ElemFromLines.h"

#include <algorithm>
#include <cmath>

#include "GSRoot.h"
#include "geometry/Line2D.h"
#include "pieces/ElemToPlank.h"
#include "shell/host/Stories.h"
#include "shell/host/WaitCursor.h"
#include "shell/host/WallHelpers.h"

namespace {

// How far a line's ends and the start point may lie off a wall.
constexpr double kOnWallTol = 5e-4;

}  // namespace

CWoxElemFromLinesCollect::CWoxElemFromLinesCollect(const CWoxElemSettings& settings)
    : vx::CElemListHolder(true), settings_(settings)
{
}

void CWoxElemFromLinesCollect::Collect()
{
    if (collected_)
        return;
    // Set before the work, so a second call does nothing even when this one found no walls or
    // threw.
    collected_ = true;
    // 1., 2. The level range.
    API_StoryInfo info{};
    struct Free {
        API_StoryInfo& info;
        // Frees the story data however the function is left.
        ~Free() { BMKillHandle(reinterpret_cast<GSHandle*>(&info.data)); }
    } free{info};
    const double current = GetCurrentStoryLevel();
    low_ = settings_.bottomSet != 0 ? settings_.bottomLevel : current;
    if (settings_.topSet != 0) {
        high_ = settings_.topLevel;
    } else {
        high_ = low_ + 99.0;
        FindStory(info, 0);  // reads the stories
        for (int16_t i = info.firstStory; i <= info.lastStory; ++i) {
            const API_StoryType* story = FindStory(info, i);
            // The first story above the current one gives the top: with stories at 0, 3 and 6 and
            // the current at 3, high_ becomes 6. Without one, low_ + 99 stays.
            if (story != nullptr && story->level > current + 1e-9) {
                high_ = story->level;
                break;
            }
        }
    }
    // Keeps the range at least 0.01 high by moving the end that was not set as bottom: a bottom
    // set to 7 under a top of 6 gives 7 to 7.01.
    if (high_ < low_ + 0.01) {
        if (settings_.bottomSet != 0)
            high_ = low_ + 0.01;
        else
            low_ = high_ - 0.01;
    }
    // 3. - 5. The selected walls whatever their levels, else the plan's within the range.
    WaitCursor cursor;
    rangeLow_ = -1e10;
    rangeHigh_ = 1e10;
    CollectSelection(API_WallID, false, false, true, true);
    if (walls_.empty()) {
        // Narrowed so that walls merely touching a level stay out: for 0 to 3, a wall starting at
        // 3 lies above 2.999.
        rangeLow_ = low_ + 0.001;
        rangeHigh_ = high_ - 0.001;
        CollectByTypeInPlan(API_WallID, 0, true);
    }
}

bool CWoxElemFromLinesCollect::AcceptElem(const API_Element& elem, GSErrCode* result)
{
    if (result != nullptr)
        *result = NoError;
    if (elem.header.typeID != API_WallID)
        return false;
    const double z = elem.wall.bottomOffset + ElemStoryLevel(elem.header.floorInd);
    if (!(z > rangeHigh_ || rangeLow_ > z + elem.wall.height))
        walls_.push_back(elem);
    return false;
}

void CollectWallsOnLine(CWoxElemFromLinesCollect& collector, const Point2D& p1, const Point2D& p2,
                        std::vector<Segment2D>* edges, std::vector<API_Guid>* guids)
{
    collector.Collect();
    for (const API_Element& elem : collector.Walls()) {
        const API_WallType& wall = elem.wall;
        // 1. Parallel, either way.
        const Point2D beg{wall.begC.x, wall.begC.y}, end{wall.endC.x, wall.endC.y};
        if (CompareSegmentDir2D(beg, end, p1, p2, kOnWallTol) == 0)
            continue;
        // 2. The segment's extent along the wall.
        Line2D ref;
        ref.Set(beg, end);
        double a = 0, b = 0;
        ref.Project(p1, false, &a);
        ref.Project(p2, false, &b);
        if (a > b)
            std::swap(a, b);
        // A segment that only meets the wall's end is dropped. On a wall of length 5, an extent of
        // -1 to 3 is clipped to 0 to 3, while 5 to 7 is passed over.
        if (b < kOnWallTol || a > ref.length - kOnWallTol)
            continue;
        a = std::max(a, 0.0);
        b = std::min(b, ref.length);
        // 3. The faces there; p1 between them.
        API_Coord r1{}, r2{}, o1{}, o2{};
        WallFaceSegment(a, b, &r1, &r2, &o1, &o2, wall);
        const double nx = -ref.UnitY(), ny = ref.UnitX();  // left of the wall
        auto across = [&](double x, double y) { return (x - beg.x) * nx + (y - beg.y) * ny; };
        // Signed distances from the reference line; the faces may come in either order, hence the
        // min and max below. Testing p1 is enough because the segment is already known to be
        // parallel.
        const double fa = across(r1.x, r1.y), fb = across(o1.x, o1.y), at = across(p1.x, p1.y);
        if (at < std::min(fa, fb) - kOnWallTol || at > std::max(fa, fb) + kOnWallTol)
            continue;
        // 4.
        if (edges != nullptr) {
            edges->push_back({r1.x, r1.y, r2.x, r2.y});
            edges->push_back({r2.x, r2.y, o2.x, o2.y});
            edges->push_back({o2.x, o2.y, o1.x, o1.y});
            edges->push_back({o1.x, o1.y, r1.x, r1.y});
        }
        if (guids != nullptr)
            guids->push_back(elem.header.guid);
    }
}
