// Generating an element whose type begins with a boarding that lies on the studs of a later
// core layer (the core without a ref, so the boarding is the master layer): the boards are laid
// on the studs the same run makes, in the first run and in every run after it, and the core's
// planks are attached to the master as any other layer's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../boards/BoardingFixture.h"
#include "UndoStep.h"
#include "elements/ElemParent.h"
#include "pieces/OpEnv.h"

namespace woxtest {

namespace {

// What the element holds after a run.
struct BoardingMasterFacts {
    std::string masterType;
    std::vector<double> studs;                      // x of the core's vertical planks
    std::vector<std::pair<double, double>> boards;  // x ranges of the boards, in x order
    std::set<API_Guid> corePlanks;                  // the core's own planks
    std::set<API_Guid> attached;                    // planks attached to the master
};

class ElemBoardingMasterTest : public BoardingWallFixture {
protected:
    // The type BW with its boarding (boards at most the width wide) moved before the core.
    void UseBoardingFirst(const char* studs, double width)
    {
        const std::string boards = "<board width='" + std::to_string(width) + "' height='2.7' id='G27'/>";
        UseElements(BoardingFirst(BoardingWallElements(studs, boards)));
    }

    // One generation of the whole element as one command.
    void Build(const API_Guid& g)
    {
        InUndoStep([&] { EXPECT_TRUE(GenerateElementInStep(g)); });
    }

    BoardingMasterFacts Facts(const API_Guid& g)
    {
        BoardingMasterFacts f;
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(g, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElem& master = parent.GetMasterElemX();
        f.masterType = master.Settings().layerType;
        CWoxElem* core = LayerOfType(parent, "core");
        CWoxElem* board = LayerOfType(parent, "board");
        EXPECT_TRUE(core != nullptr && board != nullptr);
        if (core == nullptr || board == nullptr)
            return f;
        for (const auto& e : core->Planks()->Entries())
            if (e->IsOwn() && std::fabs(e->line.P1.x - e->line.P2.x) < 1e-6)
                f.studs.push_back(e->line.P1.x);
        std::sort(f.studs.begin(), f.studs.end());
        for (CWoxBoardPanel* b : board->Boarding()->BoardList().Boards()) {
            const Box2DData box = InLayer(*board, *b).Box();
            f.boards.emplace_back(box.xMin, box.xMax);
        }
        std::sort(f.boards.begin(), f.boards.end());
        for (const CWoxElemRef& r : core->Refs().Refs().Refs())
            if (r.kind == kRefLayerPlank && r.flags == 0)
                f.corePlanks.insert(r.guid);
        for (const CWoxElemRef& r : master.Refs().Refs().Refs())
            if (r.kind == kRefLayerPlank && (r.flags & 2) != 0)
                f.attached.insert(r.guid);
        env.End();
        return f;
    }

    // Every joint between two boards lies on a stud (within its 0.045 width).
    static void ExpectJointsOnStuds(const BoardingMasterFacts& f)
    {
        for (size_t i = 0; i + 1 < f.boards.size(); ++i) {
            const double joint = f.boards[i].second;
            EXPECT_NEAR(f.boards[i + 1].first, joint, 1e-6) << "the boards meet";
            const bool onStud = std::any_of(f.studs.begin(), f.studs.end(),
                                            [&](double x) { return std::fabs(x - joint) <= 0.0225 + 1e-6; });
            EXPECT_TRUE(onStud) << "joint at " << joint;
        }
    }
};

}  // namespace

// Boards at most 1.3 wide on a wall of 2.4 with studs at 0.0225 (the left edge stud), 0.6,
// 1.2, 1.8 and 2.3775: on the studs the joint falls at 1.2 (laid without them it would fall at
// 1.3, between two studs). So in the first run, and in a second run that makes the studs anew.
TEST_F(ElemBoardingMasterTest, BoardsOfABoardingMasterLieOnThisRunsStuds)
{
    UseBoardingFirst("studs='core'", 1.3);
    const API_Guid g = NewStackedWall();
    Build(g);
    const BoardingMasterFacts first = Facts(g);
    ASSERT_EQ(first.masterType, "board") << "the core has no ref: the first layer is the master";
    const std::vector<double> studs{0.0225, 0.6, 1.2, 1.8, 2.3775};
    ASSERT_EQ(first.studs.size(), studs.size());
    for (size_t i = 0; i < studs.size(); ++i)
        EXPECT_NEAR(first.studs[i], studs[i], 1e-6) << i;
    ASSERT_EQ(first.boards.size(), 2u);
    EXPECT_NEAR(first.boards.front().first, 0.0, 1e-6);
    EXPECT_NEAR(first.boards.front().second, 1.2, 1e-6);
    EXPECT_NEAR(first.boards.back().second, 2.4, 1e-6);
    ExpectJointsOnStuds(first);
    EXPECT_EQ(first.corePlanks.size(), 7u) << "two plates and five studs";
    EXPECT_EQ(first.attached, first.corePlanks) << "the core's planks are attached to the master";

    // Again: every piece made anew, the boards on the new studs, the master holding the new
    // planks only.
    Build(g);
    const BoardingMasterFacts second = Facts(g);
    ASSERT_EQ(second.boards.size(), 2u);
    ExpectJointsOnStuds(second);
    EXPECT_EQ(second.corePlanks.size(), 7u);
    for (const API_Guid& p : second.corePlanks)
        EXPECT_FALSE(first.corePlanks.count(p)) << "the core's planks are made anew";
    EXPECT_EQ(second.attached, second.corePlanks);
}

// A boarding master without studs, or whose studs name no layer of the element, is boarded
// first as before: its boards follow the board sizes alone.
TEST_F(ElemBoardingMasterTest, ABoardingMasterWithoutAStudLayerIsBoardedFirst)
{
    for (const char* studs : {"", "studs='nothere'"}) {
        SCOPED_TRACE(studs);
        UseBoardingFirst(studs, 1.3);
        const API_Guid g = NewStackedWall();
        Build(g);
        const BoardingMasterFacts f = Facts(g);
        ASSERT_EQ(f.masterType, "board");
        ASSERT_EQ(f.boards.size(), 2u);
        EXPECT_NEAR(f.boards.front().second, 1.3, 1e-6) << "no studs to lay the joint on";
        EXPECT_EQ(f.corePlanks.size(), 7u);
        EXPECT_EQ(f.attached, f.corePlanks);
    }
}

}  // namespace woxtest
