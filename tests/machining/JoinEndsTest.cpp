// Joining plank ends into mitred corners over plank objects of the shipped plank part: the
// kinds of meetings, which end stays, the region, the pairs done once a run, and the count.
//
// Oracle: two planks meeting at a corner C whose centre lines run into C along the unit plan
// directions u and v are cut on the vertical plane through C whose normal is u - v (the
// plane bisecting the corner); each plank's end then reaches half the gap short of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GeometryTestUtils.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "PieceTestSupport.h"
#include "PlankJoinFixture.h"
#include "PlankObjects.h"
#include "machining/JoinEnds.h"
#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

using woxtest::kPi;

struct Seg {
    double x0, y0, x1, y1;
};

// The user's box marquee read into the area.
void ReadBoxMarquee(MarqueeArea& area, const Seg& box)
{
    hostapp::Marquee m;
    m.kind = API_MarqueeHorBox;
    m.box = {box.x0, box.y0, box.x1, box.y1};
    hostapp::HostEdits::Get().SetMarquee(m);
    ASSERT_TRUE(area.ReadCurrent(false));
    hostapp::HostEdits::Get().SetMarquee({});
}

class JoinEnds : public woxtest::PlankJoinFixture {
protected:

    // Plank objects lying along the segments, listed as the join-ends page lists its targets.
    void Place(const std::vector<Seg>& segs)
    {
        for (const Seg& s : segs) {
            const double len = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
            const API_Elem_Head head = woxtest::PlacePlankObject(
                part_, {s.x0, s.y0, 0, std::atan2(s.y1 - s.y0, s.x1 - s.x0)}, {{"iEndX", {len}}});
            API_Element rec = woxtest::PieceFixture::Fetch(head.guid);
            IWoxPlankHandler* piece = list_.AddByGuid(rec, 0x76005);
            ASSERT_NE(piece, nullptr);
            pieces_.push_back(piece);
        }
    }
    CWoxBottomLine3D Line(size_t i)
    {
        CWoxBottomLine3D bl;
        pieces_[i]->GetBottomLine3D(bl, 0);
        return bl;
    }
    static bool Near(const Vector3D& a, double x, double y) { return std::hypot(a.x - x, a.y - y) < 1e-9; }

    // The corner of planks i (meeting C at its end, or its begin) and j: both cut on the
    // bisecting plane, each half the gap short of it.
    void ExpectCorner(size_t i, bool iAtEnd, size_t j, bool jAtEnd, double cx, double cy, double gap)
    {
        SCOPED_TRACE(testing::Message() << "corner of " << i << " and " << j << " at " << cx << ", " << cy);
        const CWoxBottomLine3D a = Line(i), b = Line(j);
        const Vector3D u = iAtEnd ? a.xDir : -a.xDir, v = jAtEnd ? b.xDir : -b.xDir;
        Vector3D n = u - v;
        n.Normalize();
        const PlaneEq mitre = MakePlane({cx, cy, 0}, n);
        // Outward for plank i: the normal along u; for plank j the other way round.
        const PlaneEq outI = mitre, outJ = MakePlane({cx, cy, 0}, -n);
        EXPECT_NEAR(pieces_[i]->GetMcList().EndOutlineDistance(!iAtEnd, outI), -gap / 2.0, 1e-9);
        EXPECT_NEAR(pieces_[j]->GetMcList().EndOutlineDistance(!jAtEnd, outJ), -gap / 2.0, 1e-9);
    }

    CWoxPlankList list_;
    std::vector<IWoxPlankHandler*> pieces_;
};

// An L corner at several angles: one joint, the far ends untouched.
TEST_F(JoinEnds, CornersAtSeveralAngles)
{
    for (double angle : {90.0, 60.0, 135.0, -90.0}) {
        for (double gap : {0.0, 0.01}) {
            SCOPED_TRACE(testing::Message() << angle << " degrees, gap " << gap);
            list_.Clear();
            pieces_.clear();
            const double t = angle * kPi / 180.0;
            Place({{0, 0, 3, 0}, {3, 0, 3 + 2 * std::cos(t), 2 * std::sin(t)}});
            CWoxJoinEndsParams params;
            params.jointgap = gap;
            EXPECT_EQ(JoinPlankEnds(list_, params), 1);
            EXPECT_TRUE(Near(Line(0).p0, 0, 0));
            EXPECT_TRUE(Near(Line(1).p1, 3 + 2 * std::cos(t), 2 * std::sin(t)));
            ExpectCorner(0, true, 1, false, 3, 0, gap);
        }
    }
}

// Which end stays, and whether the planks meet at all.
TEST_F(JoinEnds, MeetingsTable)
{
    struct Corner {
        size_t i;
        bool iAtEnd;
        size_t j;
        bool jAtEnd;
        double x, y;
    };
    const struct {
        const char* name;
        std::vector<Seg> planks;
        std::vector<Seg> marquee;  // a box: {xmin, ymin, xmax, ymax}
        int32_t joints;
        std::vector<Corner> corners;
        double extendmaxlen;
    } rows[] = {
        {"an X crossing keeps the longer parts", {{0, 0, 4, 0}, {3.5, -0.5, 3.5, 3}}, {}, 1, {{0, true, 1, false, 3.5, 0}},
         50},
        {"a marquee round one short overhang keeps it", {{0, 0, 4, 0}, {3.5, -0.5, 3.5, 3}}, {{3.3, -0.2, 4.2, 0.2}}, 1,
         {{0, false, 1, false, 3.5, 0}}, 50},
        {"touching only outside the marquee", {{0, 0, 3, 0}, {3, 0, 3, 2}}, {{-1, -1, 1, 1}}, 0, {}, 50},
        {"a T meeting becomes a corner, the shorter part cut away", {{0, 0, 3, 0}, {1, 0, 1, 2}}, {}, 1,
         {{0, false, 1, false, 1, 0}}, 50},
        {"a rectangle crossing at its corners, each plank taking the next",
         {{-0.5, 0, 4.5, 0}, {4, -0.5, 4, 3.5}, {4.5, 3, -0.5, 3}, {0, 3.5, 0, -0.5}}, {}, 4,
         {{0, false, 3, true, 0, 0}, {1, false, 0, true, 4, 0}, {2, false, 1, true, 4, 3}, {3, false, 2, true, 0, 3}},
         50},
        {"a plank meeting at both ends is joined at its first; the pair done is not cut again",
         {{-0.5, 0, 4.5, 0}, {4, -0.5, 4, 3.5}, {4.5, 3, -0.5, 3}, {0, -0.5, 0, 3.5}}, {}, 3,
         {{0, false, 3, false, 0, 0}, {1, false, 0, true, 4, 0}, {2, false, 1, true, 4, 3}}, 50},
        {"a meeting farther beyond an end than extendmaxlen", {{0, 0, 3, 0}, {2.5, 0.06, 3.5, 0.06 - std::tan(kPi / 180)}},
         {}, 0, {}, 2},
        {"... and within it", {{0, 0, 3, 0}, {2.5, 0.06, 3.5, 0.06 - std::tan(kPi / 180)}}, {}, 1, {}, 4},
        {"collinear planks have no mitre", {{0, 0, 3, 0}, {2.5, 0, 5, 0}}, {}, 0, {}, 50},
        {"planks side by side have no mitre", {{0, 0, 3, 0}, {2, 0.05, 5, 0.05}}, {}, 0, {}, 50},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        list_.Clear();
        pieces_.clear();
        Place(r.planks);
        std::vector<CWoxBottomLine3D> before;
        for (size_t i = 0; i < pieces_.size(); ++i)
            before.push_back(Line(i));
        if (!r.marquee.empty()) {
            ReadBoxMarquee(list_.Marquee(), r.marquee.front());
        }
        CWoxJoinEndsParams params;
        params.extendmaxlen = r.extendmaxlen;
        EXPECT_EQ(JoinPlankEnds(list_, params), r.joints);
        for (const Corner& c : r.corners)
            ExpectCorner(c.i, c.iAtEnd, c.j, c.jAtEnd, c.x, c.y, 0.0);
        if (r.joints == 0)
            for (size_t i = 0; i < pieces_.size(); ++i) {
                EXPECT_TRUE(pieces_[i]->GetMcList().Empty());
                EXPECT_NEAR((Line(i).p0 - before[i].p0).Length() + (Line(i).p1 - before[i].p1).Length(), 0.0, 1e-12);
            }
        list_.Marquee().Clear();
    }
}

// A plank marked for deletion takes part in no joint, as partner or on its own turn.
TEST_F(JoinEnds, PlanksMarkedForDeletionAreLeftOut)
{
    for (size_t marked : {0u, 1u}) {
        list_.Clear();
        pieces_.clear();
        Place({{0, 0, 3, 0}, {3, 0, 3, 2}, {5, 0, 8, 0}, {8, 0, 8, 2}});
        pieces_[marked]->MarkForDelete(false);
        CWoxJoinEndsParams params;
        EXPECT_EQ(JoinPlankEnds(list_, params), 1) << "only the other corner";
        EXPECT_TRUE(pieces_[0]->GetMcList().Empty());
        EXPECT_TRUE(pieces_[1]->GetMcList().Empty());
    }
}

// The filter decides which pairs may meet at all.
TEST_F(JoinEnds, TheFilterChoosesThePairs)
{
    Place({{0, 0, 3, 0}, {3, 0, 3, 2}, {4, -0.5, 4, 2}, {3.5, 1.5, 6, 1.5}});
    CWoxJoinEndsParams params;
    params.filter.flags = CWoxConnFilter::kEndToEnd;
    EXPECT_EQ(JoinPlankEnds(list_, params), 1) << "the corner whose ends touch, not the X crossing";
    ExpectCorner(0, true, 1, false, 3, 0, 0.0);
    EXPECT_TRUE(pieces_[2]->GetMcList().Empty());
}

// The end to join: fixed points, the region, a reference point, the longer part.
TEST_F(JoinEnds, ChooseJoinEnd)
{
    const CWoxBottomLine3D a = woxtest::MakeBottomLine(4, 0.1, 0.2);
    const CWoxBottomLine3D crossingNearEnd = woxtest::MakeBottomLine(3, 0.1, 0.2, kPi / 2, 0, 0, {3, -1, 0});
    const CWoxBottomLine3D crossingNearBegin = woxtest::MakeBottomLine(3, 0.1, 0.2, kPi / 2, 0, 0, {1, -1, 0});
    const CWoxBottomLine3D crossingMiddle = woxtest::MakeBottomLine(3, 0.1, 0.2, kPi / 2, 0, 0, {2, -1, 0});
    const CWoxBottomLine3D flat = woxtest::MakeBottomLine(3, 0.1, 0.2, 0, 0, kPi / 2, {0, 0.5, 0.05});
    MarqueeArea empty, aroundBegin, aroundEnd;
    ReadBoxMarquee(aroundBegin, {-0.5, -0.5, 0.5, 0.5});
    ReadBoxMarquee(aroundEnd, {3.5, -0.5, 4.5, 0.5});
    CWoxJoinEndsParams plain, fixedBegin, fixedEnd, refAtBegin, refAtEnd;
    fixedBegin.fixedpoints = {{9, 9, 9}, {0, 0, 0}};
    fixedEnd.fixedpoints = {{4, 0, 0}};
    refAtBegin.hasref = refAtEnd.hasref = true;
    refAtBegin.refpoint = {-5, 0, 0};
    refAtEnd.refpoint = {10, 0, 0};
    const struct {
        const char* name;
        const CWoxBottomLine3D& b;
        const CWoxJoinEndsParams& params;
        const MarqueeArea* region;
        bool endJoined;
    } rows[] = {
        {"the longer part stays: crossing near the end", crossingNearEnd, plain, nullptr, true},
        {"the longer part stays: crossing near the begin", crossingNearBegin, plain, nullptr, false},
        {"a crossing in the middle joins the end", crossingMiddle, plain, nullptr, true},
        {"an empty region leaves it to the longer part", crossingNearBegin, plain, &empty, false},
        {"the begin inside the region stays", crossingNearBegin, plain, &aroundBegin, true},
        {"the end inside the region stays", crossingNearEnd, plain, &aroundEnd, false},
        {"a fixed point at the begin keeps it", crossingNearBegin, fixedBegin, &aroundEnd, true},
        {"a fixed point at the end keeps it", crossingNearEnd, fixedEnd, nullptr, false},
        {"a reference on the begin side keeps it", crossingNearBegin, refAtBegin, nullptr, true},
        {"a reference on the end side keeps it", crossingNearEnd, refAtEnd, nullptr, false},
        {"a partner lying flat: its horizontal plane", flat, plain, nullptr, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ChooseJoinEnd(a, r.b, r.params, r.region), r.endJoined);
    }
}

// Many corners apart from each other on a grid, in shuffled order: every corner is joined
// whatever the order and however close the corners stand, and a plank far longer than the
// others (which the run cannot file by cells) meets nothing and stops no corner.
TEST_F(JoinEnds, ManyCornersOnAGrid)
{
    struct Row {
        const char* name;
        int corners;
        double step;       // between the corners
        bool longPlank;    // one plank of 3,000 m below the grid
    };
    const Row rows[] = {
        {"corners 4 m apart", 120, 4.0, false},
        {"corners 2.03 m apart, each close to the next", 120, 2.03, false},
        {"with a plank of 3,000 m below them", 300, 4.0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        list_.Clear();
        pieces_.clear();
        const int side = int(std::ceil(std::sqrt(double(r.corners))));
        std::vector<Seg> segs;
        for (int k = 0; k < r.corners; ++k) {
            const double x = r.step * (k % side), y = r.step * (k / side);
            segs.push_back({x, y, x + 1.5, y});
            segs.push_back({x + 1.5, y, x + 1.5, y + 1.5});
        }
        // The planks of a corner far apart in the list, so that the run's first plank of a
        // corner is not always the horizontal one.
        std::vector<Seg> order;
        for (size_t i = 0; i < segs.size(); i += 2)
            order.push_back(segs[(i * 7) % segs.size()]);
        for (size_t i = 1; i < segs.size(); i += 2)
            order.push_back(segs[(i * 7) % segs.size()]);
        ASSERT_EQ(order.size(), segs.size());
        if (r.longPlank)
            order.insert(order.begin() + long(order.size() / 2), Seg{-10, -50, 2990, -50});
        Place(order);
        CWoxJoinEndsParams params;
        EXPECT_EQ(JoinPlankEnds(list_, params), r.corners);
        for (size_t i = 0; i < order.size(); ++i) {
            const Seg& s = order[i];
            if (s.y0 == -50) {
                EXPECT_TRUE(pieces_[i]->GetMcList().Empty()) << "the long plank";
                continue;
            }
            // The horizontal plank of a corner meets it at its end, the vertical one at its
            // begin.
            if (s.y0 != s.y1)
                continue;
            size_t j = order.size();
            for (size_t k = 0; k < order.size(); ++k)
                if (order[k].x0 == s.x1 && order[k].y0 == s.y1 && order[k].x1 == s.x1)
                    j = k;
            ASSERT_LT(j, order.size());
            ExpectCorner(i, true, j, false, s.x1, s.y1, 0.0);
        }
    }
}

// Nearly parallel pairs on a grid, each joined far beyond the end of its first plank: the
// cut carries that plank's end about 3 m on, past the plan cells it stood in, and every pair
// is still joined once.
TEST_F(JoinEnds, PairsJoinedFarBeyondAnEnd)
{
    const int pairs = 150;
    const int side = int(std::ceil(std::sqrt(double(pairs))));
    const double slope = std::tan(kPi / 180);
    std::vector<Seg> segs;
    for (int k = 0; k < pairs; ++k) {
        const double x = 12.0 * (k % side), y = 12.0 * (k / side);
        segs.push_back({x, y, x + 3, y});
        segs.push_back({x + 2.5, y + 0.06, x + 3.5, y + 0.06 - slope});
    }
    Place(segs);
    CWoxJoinEndsParams params;
    params.extendmaxlen = 4;
    EXPECT_EQ(JoinPlankEnds(list_, params), pairs);
    // Where the second plank's centre line crosses the first's.
    const double meet = 2.5 + 0.06 / slope;
    for (size_t i = 0; i < segs.size(); i += 2) {
        SCOPED_TRACE(testing::Message() << "pair at " << segs[i].x0 << ", " << segs[i].y0);
        EXPECT_FALSE(pieces_[i]->GetMcList().Empty());
        EXPECT_FALSE(pieces_[i + 1]->GetMcList().Empty());
        EXPECT_GT(Line(i).p1.x - segs[i].x0, meet - 0.5) << "the first plank's end carried on to the meeting";
    }
}


}  // namespace
