// The element code's orderings with their sorts, the strip routines and the reference
// look-up by target.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "elements/ElemUtils.h"
#include "geometry/PolyShape.h"
#include "pieces/ElemRefs.h"

namespace {

Line2D MakeLine(double x1, double y1, double x2, double y2)
{
    Line2D l;
    l.SetXY(x1, y1, x2, y2);
    return l;
}

// A box of size 0.1 around the centre.
Box2DData BoxAt(double cx, double cy) { return {cx - 0.05, cy - 0.05, cx + 0.05, cy + 0.05}; }

// The ids differ in their first byte alone, so equality and order between two of them depend only
// on n. The tests pass 1 or more, because 0 would leave every byte zero.
API_Guid Guid(uint8_t n)
{
    API_Guid g = APINULLGuid;
    std::memset(&g, 0, sizeof g);
    reinterpret_cast<uint8_t*>(&g)[0] = n;
    return g;
}

}  // namespace

TEST(ElemOrderings, LessBeyondTol)
{
    // The rows bracket a tolerance of 0.0001 from both sides: 1.0 against 1.0001 is still
    // unordered, while 1.0 against 1.00011 is before. Rows with the larger value first must be
    // false too, however large the gap.
    struct Row {
        double a, b;
        bool before;
    } rows[] = {
        {1.00001, 1.0, false}, {1.0, 1.00001, false}, {1.0, 1.0001, false},  // within the tolerance
        {1.0, 1.00011, true},  {1.00011, 1.0, false}, {-2.0, -1.0, true},
        {1.0, 1.0, false},     {0.0, 0.00008, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(LessBeyondTol(r.a, r.b), r.before) << r.a << " " << r.b;
}

TEST(ElemOrderings, PlankEntriesAcrossALine)
{
    // Along +x the left side (+y) is the negative side.
    const Line2D line = MakeLine(0, 0, 1, 0);
    // The boxes are all of one size, so the distance between two centres is also the distance
    // between any matching corners. In the third row the distances are -1.0 and -0.998; the gap of
    // 0.002 exceeds 0.001, so A goes first although it lies at 5.0 along the line and B at 0.0.
    struct Row {
        const char* name;
        Box2DData a, b;
        bool aFirst, bFirst;
    } rows[] = {
        {"same distance, 0.5 apart along: by the position along", BoxAt(0.5, 1.0), BoxAt(1.0, 1.0005), true, false},
        {"the other way round", BoxAt(1.0, 1.0), BoxAt(0.5, 1.0), false, true},
        {"distances beyond 0.001: by the distance", BoxAt(5.0, 1.0), BoxAt(0.0, 0.998), true, false},
        {"the right side after the left", BoxAt(0.0, -0.5), BoxAt(9.0, 0.5), false, true},
        {"both within the tolerance: neither first", BoxAt(0.5, 1.0), BoxAt(0.5008, 1.0008), false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each pair is asked both ways round. A sort needs at most one of the answers to be true,
        // and both are false when the entries tie.
        EXPECT_EQ(ComparePlankEntriesAcrossLine(line, r.a, r.b), r.aFirst);
        EXPECT_EQ(ComparePlankEntriesAcrossLine(line, r.b, r.a), r.bFirst);
    }
}

// Values 0.00008 apart: each is "equal" to its neighbours but not to those two steps away, so
// the tolerant order is no strict weak order. The sort must stay inside the items and give one
// order whatever order they came in.
TEST(ElemOrderings, TolerantSortsGiveOneOrderWhateverTheInputOrder)
{
    std::vector<double> values;
    for (int i = 0; i < 7; ++i)
        values.push_back(1.0 + 0.00008 * i);
    // The values were pushed in ascending order, so this copy is the exact ascending order the
    // result is held against at the end.
    std::vector<double> sorted = values;
    std::vector<double> first;
    // next_permutation visits every order only when it starts from the ascending one; from there
    // the loop runs through all 7! = 5040 input orders.
    std::sort(values.begin(), values.end());
    do {
        std::vector<double> v = values;
        SortBeyondTol(v, [](double x) { return x; });
        // The first pass supplies the reference for all later ones.
        if (first.empty())
            first = v;
        ASSERT_EQ(v, first);
    } while (std::next_permutation(values.begin(), values.end()));
    // Agreement alone is not enough: 1.0 and 1.00008 tie under the tolerance, yet they must come
    // out in exact ascending order.
    EXPECT_EQ(first, sorted);

    // Larger sets, shuffled: the same result every time, and never before-tested wrongly.
    std::mt19937 random(7);
    // The index repeats modulo 150, and 150 is a multiple of 3, so each value occurs exactly
    // twice. Two groups result, one from 0.00008 to 0.01192 and one from 0.5 to 0.51176. Equal
    // doubles can't be told apart, so the comparison with the reference holds whichever of the two
    // comes first.
    std::vector<double> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(0.00008 * (i % 150) + (i % 3 == 0 ? 0.5 : 0.0));
    std::vector<double> reference = many;
    SortBeyondTol(reference, [](double x) { return x; });
    // Only neighbours are compared: no item may lie more than the tolerance below the one before
    // it.
    for (size_t i = 1; i < reference.size(); ++i)
        EXPECT_FALSE(LessBeyondTol(reference[i], reference[i - 1])) << i;
    for (int round = 0; round < 20; ++round) {
        // The vector is not reset between rounds, so each shuffle starts from the order the
        // previous one left.
        std::shuffle(many.begin(), many.end(), random);
        std::vector<double> v = many;
        SortBeyondTol(v, [](double x) { return x; });
        ASSERT_EQ(v, reference) << "round " << round;
    }
}

TEST(ElemOrderings, PlankEntrySortGivesOneOrderWhateverTheInputOrder)
{
    const Line2D line = MakeLine(0, 0, 1, 0);
    struct Entry {
        int id;
        Box2DData box;
    };
    // Distances 0.0008 apart (a chain within the tolerance) at positions along the line that
    // run against them, and two rows far apart.
    std::vector<Entry> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back({i, BoxAt(1.0 - 0.3 * i, 0.0008 * i)});
    entries.push_back({6, BoxAt(0.0, -1.0)});
    entries.push_back({7, BoxAt(0.2, 1.0)});
    // Indices are permuted because Entry has no operator<. They start ascending, so the loop
    // covers all 8! = 40320 input orders.
    std::vector<int> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::vector<int> first;
    do {
        std::vector<Entry> v;
        for (int i : order)
            v.push_back(entries[size_t(i)]);
        SortPlankEntriesAcrossLine(v, line, [](const Entry& e) { return e.box; });
        // Entry has no operator== either, so the results are compared by id.
        std::vector<int> ids;
        for (const Entry& e : v)
            ids.push_back(e.id);
        if (first.empty())
            first = ids;
        ASSERT_EQ(ids, first);
    } while (std::next_permutation(order.begin(), order.end()));
    // The row on the right (y = -1, distance +1) comes last, the one on the left first.
    EXPECT_EQ(first.front(), 7);
    // Only the two ends are pinned to an id; for the chain between them the test asks for the same
    // order on each pass, not for a particular one.
    EXPECT_EQ(first.back(), 6);
}

TEST(ElemOrderings, OpeningsByTheirLowestY)
{
    // The shape with the lower bottom edge, 0.2 against 0.9, also has the larger x and the higher
    // top, so ordering by either of those would give the opposite answer.
    PolyShape low, high;
    ASSERT_TRUE(low.SetRect(5, 0.2, 6, 3));
    ASSERT_TRUE(high.SetRect(0, 0.9, 1, 2));
    EXPECT_TRUE(CompareOpeningRecords(low, high));
    EXPECT_FALSE(CompareOpeningRecords(high, low));
    EXPECT_FALSE(CompareOpeningRecords(low, low));
}

TEST(ElemOrderings, RelationPairs)
{
    const char* own = "W1";
    // Both pointers point into one array, which makes their order well defined. The ints are never
    // read, so they need no values.
    int memory[2];
    const void* earlier = &memory[0];
    const void* later = &memory[1];
    // Where two keys disagree, the rows show which one counts: group 1 wins over group 2 although
    // its pointer is later, and "w1" matches the own type "W1" regardless of case and also beats
    // the pointer order. With null groups the own type gives no advantage.
    struct Row {
        const char* name;
        RelationPairKeys a, b;
        bool aFirst;
    } rows[] = {
        {"smaller group first", {Guid(2), "W1", later}, {Guid(1), "W1", earlier}, false},
        {"smaller group first, either way", {Guid(1), "X", later}, {Guid(2), "W1", earlier}, true},
        {"null group: memory order", {APINULLGuid, "X", earlier}, {APINULLGuid, "W1", later}, true},
        {"null group: memory order, either way", {APINULLGuid, "W1", later}, {APINULLGuid, "X", earlier}, false},
        {"equal types: memory order", {Guid(3), "T", later}, {Guid(3), "t", earlier}, false},
        {"A's type is the layer's own", {Guid(3), "w1", later}, {Guid(3), "X", earlier}, true},
        {"B's type is the layer's own", {Guid(3), "X", earlier}, {Guid(3), "W1", later}, false},
        {"neither: memory order", {Guid(3), "X", earlier}, {Guid(3), "Y", later}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CompareRelationPairs(own, r.a, r.b), r.aFirst);
    }
}

TEST(StripRoutines, StripBox)
{
    // The expected boxes reach 0.01 to each side of the segment and nothing beyond its ends. For
    // the diagonal, 0.01 across the segment is 0.01 / sqrt(2), about 0.00707, on each axis. The
    // vertical segment runs downwards, yet its box still has its minimum below its maximum.
    struct Row {
        Line2D segment;
        Box2DData box;
    } rows[] = {
        {MakeLine(0, 0, 2, 0), {0, -0.01, 2, 0.01}},
        {MakeLine(1, 3, 1, 1), {0.99, 1, 1.01, 3}},
        {MakeLine(0, 0, 1, 1), {-0.01 / std::sqrt(2.0), -0.01 / std::sqrt(2.0), 1 + 0.01 / std::sqrt(2.0),
                                1 + 0.01 / std::sqrt(2.0)}},
    };
    for (const Row& r : rows) {
        Box2DData b = StripBox(r.segment);
        EXPECT_NEAR(b.xMin, r.box.xMin, 1e-12);
        EXPECT_NEAR(b.yMin, r.box.yMin, 1e-12);
        EXPECT_NEAR(b.xMax, r.box.xMax, 1e-12);
        EXPECT_NEAR(b.yMax, r.box.yMax, 1e-12);
    }
}

TEST(StripRoutines, StripFitsInRegion)
{
    // w is half the strip's width: with 0.05 the strip on the x axis covers y from -0.05 to 0.05.
    // The first two rows bracket the share of the length that must lie inside, as 1.7 / 2 = 85 %
    // is refused and 1.85 / 2 = 92.5 % accepted. Sideways, a region 0.00005 too narrow on each
    // side still passes, while one 0.02 short on one side does not.
    struct Row {
        const char* name;
        Box2DData region;
        Line2D segment;
        double w;
        bool fits;
    } rows[] = {
        {"1.7 of 2 m inside (85 %)", {0, -1, 1.7, 1}, MakeLine(0, 0, 2, 0), 0.05, false},
        {"1.85 of 2 m inside", {0, -1, 1.85, 1}, MakeLine(0, 0, 2, 0), 0.05, true},
        {"1.85 m inside, segment the other way", {0.15, -1, 3, 1}, MakeLine(2, 0, 0, 0), 0.05, true},
        {"wholly inside", {-1, -1, 3, 1}, MakeLine(0, 0, 2, 0), 0.05, true},
        {"strip edge flush with the region's", {-1, -0.05, 3, 0.05}, MakeLine(0, 0, 2, 0), 0.05, true},
        {"region narrower than the strip", {-1, -0.03, 3, 1}, MakeLine(0, 0, 2, 0), 0.05, false},
        {"within 1e-4 of the strip's edge", {-1, -0.04995, 3, 0.04995}, MakeLine(0, 0, 2, 0), 0.05, true},
        {"half-width 0.00005: no polygon work", {-1, -1, 3, 1}, MakeLine(0, 0, 2, 0), 0.00005, false},
        {"outside the region", {5, 5, 6, 6}, MakeLine(0, 0, 2, 0), 0.05, false},
        {"segment without length", {-1, -1, 3, 1}, MakeLine(1, 0, 1, 0), 0.05, false},
        {"vertical segment", {-1, -1, 1, 3}, MakeLine(0, 0, 0, 2), 0.05, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolyShape region;
        // A region that failed to build could give the expected false for the wrong reason, so the
        // test stops here instead.
        ASSERT_TRUE(region.SetRect(r.region.xMin, r.region.yMin, r.region.xMax, r.region.yMax));
        EXPECT_EQ(StripFitsInRegion(region, r.segment, r.w), r.fits);
    }

    // A region whose hole splits the strip: no single piece, so it does not fit.
    PolyShape holed;
    holed.AddVertex(-1, -1);
    holed.AddVertex(3, -1);
    holed.AddVertex(3, 1);
    holed.AddVertex(-1, 1);
    holed.CloseContour();
    // The hole runs clockwise, against the outer contour. It spans y from -0.5 to 0.5, wider than
    // the strip, and so leaves two pieces of 0.9 m each, from 0 to 0.9 and from 1.1 to 2.
    holed.AddVertex(0.9, -0.5);
    holed.AddVertex(0.9, 0.5);
    holed.AddVertex(1.1, 0.5);
    holed.AddVertex(1.1, -0.5);
    holed.CloseContour();
    ASSERT_TRUE(holed.Finish());
    ASSERT_EQ(holed.GetHoleCount(), 1);
    EXPECT_FALSE(StripFitsInRegion(holed, MakeLine(0, 0, 2, 0), 0.05));
}

TEST(ElemRefLookUps, FindByTarget)
{
    CWoxElemRefSet set;
    set.Add(1002, Guid(5), 1);
    set.Add(1003, Guid(3), 2);
    set.Add(5101, Guid(3), 3);  // a cover kind beside another reference to the same target
    const CWoxElemRef* found = set.FindByTarget(Guid(3));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, 1003) << "the first in set order";
    // The pointer is checked with ASSERT because the next line reads through it.
    ASSERT_NE(set.FindByTarget(Guid(5)), nullptr);
    EXPECT_EQ(set.FindByTarget(Guid(5))->value, 1);
    EXPECT_EQ(set.FindByTarget(Guid(9)), nullptr);
    EXPECT_EQ(CWoxElemRefSet().FindByTarget(Guid(3)), nullptr);
}

TEST(ElemOrderings, SortsTakeMovableItemsAndKeepEqualOnesInOrder)
{
    std::vector<std::unique_ptr<double>> items;
    for (double v : {3.0, 1.00005, 1.0, 2.0, 1.00002})
        items.push_back(std::make_unique<double>(v));
    // Moving a unique_ptr leaves the pointed-to double where it is, so this address identifies the
    // 1.0 after the sort as well.
    const double* firstOfEqual = items[2].get();
    // unique_ptr cannot be copied, so this call compiles only while the sort moves its items.
    SortBeyondTol(items, [](const std::unique_ptr<double>& p) { return *p; });
    std::vector<double> values;
    for (const auto& p : items)
        values.push_back(*p);
    EXPECT_EQ(values, (std::vector<double>{1.0, 1.00002, 1.00005, 2.0, 3.0}));
    EXPECT_EQ(items[0].get(), firstOfEqual);

    std::vector<int> stable = {5, 1, 4, 2, 3};
    // The comparison looks at parity alone, so 4 and 2 tie, as do 5, 1 and 3. The even numbers
    // move to the front and each group keeps its input order.
    StableMergeSort(stable, [](int a, int b) { return a % 2 < b % 2; });
    EXPECT_EQ(stable, (std::vector<int>{4, 2, 5, 1, 3}));
}
