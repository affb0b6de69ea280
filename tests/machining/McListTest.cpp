// The machining list's operations on plank objects.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "McPlankFixture.h"
#include "OpTestSupport.h"
#include "geometry/PolyShape.h"
#include "machining/McList.h"
#include "pieces/body/PlankBody.h"

namespace woxtest {
namespace {

class McListTest : public McPlankFixture {
protected:
    static std::vector<int32_t> Codes(const CWoxMcList& list)
    {
        std::vector<int32_t> codes;
        for (size_t i = 0; i < list.Size(); ++i)
            codes.push_back(list.At(i).GetCode());
        return codes;
    }
    // A machining with par1.. from the values and the operation id in par15.
    static McOwned Op(int32_t code, std::initializer_list<double> values, int32_t op)
    {
        McOwned mc = MakeMc(code, values);
        mc->par[15] = op;
        return mc;
    }
};

TEST_F(McListTest, AddMergesHandMadeMachinings)
{
    McPlank piece(Plank(3.0));
    CWoxMcList& list = piece.GetMcList();
    list.Add(MakeMc(304, {1, 0.05, 1, 0.1, 0.01, 1}), 1);
    list.Add(MakeMc(304, {1.8, 0.05, 1, 0.1, 0.01, 1}), 1);
    ASSERT_EQ(list.Size(), 1u) << "the second reinforcement went into the first";
    const CWoxMcBase& r = list.At(0);
    EXPECT_LE(r.par[1] - r.par[3] / 2.0, 0.5 + 1e-9);
    EXPECT_GE(r.par[1] + r.par[3] / 2.0, 2.3 - 1e-9);

    // Unmerged, loaded, or made by an operation: appended as they are.
    list.Add(MakeMc(304, {1.2, 0.05, 1, 0.1, 0.01, 1}), 2);
    list.Add(MakeMc(304, {1.2, 0.05, 1, 0.1, 0.01, 1}), 0);
    list.Add(Op(304, {1.2, 0.05, 1, 0.1, 0.01, 1}, 4), 1);
    EXPECT_EQ(list.Size(), 4u);
    EXPECT_EQ(list.At(1).state, 2);
    EXPECT_EQ(list.At(2).state, 0);
}

TEST_F(McListTest, AddMergedKeepsReplacesOrAppends)
{
    McPlank piece(Plank(3.0));
    CWoxMcList& list = piece.GetMcList();
    // An operation's drill made again: the old one stays, re-found.
    CWoxMcBase* drill = list.AddMerged(Op(302, {1, 0.05, 0.01, 0, 1}, 5), 1);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(drill->state, 1);
    EXPECT_EQ(list.AddMerged(Op(302, {1.00005, 0.05, 0.01, 0, 1}, 5), 1), drill);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(drill->state, 4);
    EXPECT_EQ(drill->par[1], 1);

    // A tenon ending of operation 7 at level 2 overwrites the old one only when it covers it.
    const double old[] = {90, 90, 0, 0, 0.05, 3, 1, 0, 0.06, 0.04, 0.1};
    McOwned tenon = Op(112, {}, 7);
    std::copy(std::begin(old), std::end(old), tenon->par + 1);
    CWoxMcBase* first = list.AddMerged(std::move(tenon), 2);
    const struct {
        const char* name;
        double width, height;
        size_t size;
        bool overwritten;
    } rows[] = {
        {"a smaller tenon is appended", 0.03, 0.08, 3, false},
        {"a covering tenon overwrites", 0.05, 0.12, 3, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        McOwned next = Op(112, {}, 7);
        std::copy(std::begin(old), std::end(old), next->par + 1);
        next->par[10] = r.width;
        next->par[11] = r.height;
        CWoxMcBase* result = list.AddMerged(std::move(next), 2);
        EXPECT_EQ(list.Size(), r.size);
        EXPECT_EQ(result == first, r.overwritten);
        EXPECT_EQ(result->state, r.overwritten ? 3 : 1);
        EXPECT_EQ(result->par[10], r.width);
    }

    // Made by hand: merged into the first machining that takes it, reported and deleted.
    list.AddMerged(MakeMc(304, {1, 0.05, 1, 0.1, 0.01, 1}), 1);
    EXPECT_EQ(list.AddMerged(MakeMc(304, {1.2, 0.05, 0.5, 0.1, 0.01, 1}), 1)->GetCode(), 304);
    EXPECT_EQ(list.Size(), 4u);
}

TEST_F(McListTest, RemovalsByOperationCodeAndMark)
{
    McPlank piece(Plank(3.0));
    CWoxMcList& list = piece.GetMcList();
    list.Add(Op(302, {1, 0.05, 0.01, 0, 1}, 3), 2);
    list.Add(Op(303, {1, 0.05, 2, 0.05, 0, 0, 0, 1}, 4), 2);
    list.Add(Op(302, {2, 0.05, 0.01, 0, 1}, 3), 2);
    list.Add(Op(305, {1}, 0), 2);
    EXPECT_EQ(list.FindByOp(3), &list.At(0));
    EXPECT_EQ(list.FindByOp(9), nullptr);
    EXPECT_EQ(list.MarkByOp(3), 2);
    EXPECT_EQ(list.RemoveMarked(true), 2);
    EXPECT_EQ(Codes(list), (std::vector<int32_t>{303, 305}));
    list.RemoveAt(7, true);  // past the end: nothing
    EXPECT_EQ(list.RemoveByOp(4), 1);
    EXPECT_EQ(list.RemoveByOp(-1), 1);
    EXPECT_TRUE(list.Empty());

    for (int32_t code : {101, 111, 112, 113, 110, 114, 211, 100, 210, 201})
        list.Add(MakeMc(code), 2);
    list.RemoveJointEndings(true);
    EXPECT_EQ(Codes(list), (std::vector<int32_t>{101, 211, 100, 210, 201})) << "the angled endings stay";
    list.RemoveTypeRange(200, 299);
    EXPECT_EQ(Codes(list), (std::vector<int32_t>{101, 100}));

    list.Add(MakeMc(302, {0.05, 0.1, 0.01, 0, 5}), 2);
    list.Add(MakeMc(302, {1, 0.05, 0.01, 0, 1}), 2);
    list.Add(MakeMc(201), 2);
    list.RemoveEndMachinings(true);
    EXPECT_EQ(Codes(list), (std::vector<int32_t>{302, 201})) << "every machining of the begin face";
    EXPECT_EQ(piece.endsReset, std::vector<bool>{true});
}

TEST_F(McListTest, ReportsReachTheContainerAfterTheMachiningLeft)
{
    // A stored groove operation (id 6) that made one drill and is kept by a second.
    const API_Guid g = Plank(3.0);
    StoreOpBlock(g, OpBlockBytes().Header(6, 1).Head(7, 6, 0, 0).Str());
    McPlank piece(g);
    CWoxMcList& list = piece.GetMcList();
    list.Add(Op(302, {1, 0.05, 0.01, 0, 1}, 6), 2);
    list.Add(Op(302, {1.5, 0.05, 0.01, 0, 1}, 6), 2);
    list.Add(MakeMc(302, {2, 0.05, 0.01, 0, 1}), 2);
    list.Add(MakeMc(101, {90, 90}), 2);
    // The container hears of the removal after the machining left the list: the other
    // drill still belongs to the operation (a drill does not own a drill).
    list.RemoveAt(0, true);
    EXPECT_EQ(piece.GetOpContainer().Count(), 1u);
    EXPECT_EQ(Codes(list), (std::vector<int32_t>{302, 302, 101}));
    list.RemoveAt(0, true);
    EXPECT_EQ(piece.GetOpContainer().Count(), 0u) << "its last machining went";
    // Removing everything reports nothing.
    StoreOpBlock(g, OpBlockBytes().Header(6, 1).Head(7, 6, 0, 0).Str());
    McPlank again(g);
    again.GetMcList().Add(Op(302, {1, 0.05, 0.01, 0, 1}, 6), 2);
    EXPECT_EQ(again.GetMcList().RemoveByOp(-1), 1);
    again.GetMcList().Add(Op(302, {1, 0.05, 0.01, 0, 1}, 6), 2);
    again.GetMcList().Clear();
    EXPECT_EQ(again.GetOpContainer().Count(), 1u);
}

// A plank 2 long along x, 0.1 wide and 0.2 high, with begin endings cut by zone planes
// square to its length.
TEST_F(McListTest, EndingsInAZone)
{
    McPlank piece(Plank(2.0));
    const CWoxPlankBody body(&piece);
    auto at = [](double x) { return MakePlane({x, 0, 0}, {-1, 0, 0}); };
    const struct {
        const char* name;
        double nearX, farX;  // -1: no plane
        bool stays;
    } rows[] = {
        {"near plane inside the ending", 0.3, -1, true},
        {"near plane outside it", 0.05, -1, false},
        {"far plane outside it", -1, 0.05, true},
        {"far plane inside it", -1, 0.3, false},
        {"both planes around it", 0.3, 0.05, true},
        {"neither plane", -1, -1, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxMcList list(&piece);
        list.Add(MakeMc(101, {90, 90, 0.1}), 2);
        list.Add(MakeMc(201, {90, 90, 0.1}), 2);
        const PlaneEq nearPlane = at(r.nearX), farPlane = at(r.farX);
        list.RemoveEndingsInZone(body, true, r.nearX < 0 ? nullptr : &nearPlane, r.farX < 0 ? nullptr : &farPlane);
        EXPECT_EQ(Codes(list), r.stays ? (std::vector<int32_t>{101, 201}) : (std::vector<int32_t>{201}));
    }
}

TEST_F(McListTest, CoveredMortisesAndCutOffEndMachinings)
{
    McPlank piece(Plank(2.0));
    const CWoxPlankBody body(&piece);
    const PlanePolygon& begin = body.faces[4];
    PolyShape whole, corner;
    whole.SetRect(-1, -1, 1, 1);
    corner.SetRect(0, 0, 0.01, 0.01);
    const struct {
        const char* name;
        int32_t code;
        std::vector<double> values;
        const PolyShape& cover;
        bool stays;
    } rows[] = {
        {"a mortise under the cover", 112, {90, 90, 0, 0, 0.05, 3, 3, 0, 0.06, 0.04, 0.1}, whole, false},
        {"a mortise beside the cover", 112, {90, 90, 0, 0, 0.05, 3, 3, 0, 0.06, 0.04, 0.1}, corner, true},
        {"a tenon is no mortise", 112, {90, 90, 0, 0, 0.05, 3, 1, 0, 0.06, 0.04, 0.1}, whole, true},
        {"a dovetail mortise", 112, {90, 90, 0, 0, 0.05, 3, 4, 0, 0.06, 0.04, 0.1}, whole, false},
        {"a side tenon on the begin face", 400, {0, 0.05, 0.04, 0.04, 0.05, 0, 0, 0, 5, 1, 0, 1}, whole, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxMcList list(&piece);
        list.Add(MakeMc(r.code, r.values), 2);
        list.RemoveCoveredMortises(body, 4, begin, r.cover);
        EXPECT_EQ(list.Size(), r.stays ? 1u : 0u);
    }

    // A new begin plane 0.1 in cuts away the end-face drill 0.05 deep, not the 0.2 deep one.
    CWoxMcList list(&piece);
    list.Add(MakeMc(302, {0.05, 0.1, 0.01, 0.05, 5}), 2);
    list.Add(MakeMc(302, {0.05, 0.1, 0.01, 0.2, 5}), 2);
    list.Add(MakeMc(302, {0.05, 0.1, 0.01, 0.05, 6}), 2);
    list.RemoveCutOffEndMachinings(true, MakePlane({0.1, 0, 0}, {-1, 0, 0}));
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.At(0).par[4], 0.2);
    EXPECT_EQ(list.At(1).par[5], 6);
    // A plane along the piece misses its edges: nothing goes.
    list.RemoveCutOffEndMachinings(false, MakePlane({0, 0, 0.1}, {0, 0, 1}));
    EXPECT_EQ(list.Size(), 2u);
}

TEST_F(McListTest, MovingAndRealizing)
{
    McPlank piece(Plank(2.0));
    CWoxMcList& list = piece.GetMcList();
    list.Add(MakeMc(302, {1, 0.05, 0.01, 0, 1}), 2);
    list.Add(MakeMc(302, {1, 0.05, 0.01, 0, 2}), 2);
    list.MoveAll(0.2, 0.03);
    EXPECT_NEAR(list.At(0).par[1], 1.2, 1e-12);
    EXPECT_NEAR(list.At(0).par[2], 0.05, 1e-12) << "y on the top runs across the width";
    EXPECT_NEAR(list.At(1).par[2], 0.08, 1e-12) << "y on a side runs up the height";

    // Realizing on another plank: drills cannot be made there, angled endings cut its end.
    McPlank target(Plank(3.0));
    const CWoxPlankBody source(&piece), other(&target);
    EXPECT_EQ(RealizeAll(source, other), 0);
    list.Add(MakeMc(101, {80, 90}), 2);
    EXPECT_EQ(RealizeAll(source, other), 1);
    CWoxMcList& made = target.GetMcList();
    ASSERT_EQ(made.Size(), 1u);
    EXPECT_EQ(made.At(0).GetCode(), 101);
    EXPECT_NEAR(made.At(0).par[1], 80, 1e-9);
}

}  // namespace
}  // namespace woxtest
