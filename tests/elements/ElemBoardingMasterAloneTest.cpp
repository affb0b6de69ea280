// Generating the boarding master of an element alone ("Recreate just selected layer"), the
// boarding lying on the studs of the core layer: the master's boards are made anew, while the
// core's planks, which reach the master only through the core, are left to the core.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../boards/BoardingFixture.h"
#include "HostApp.h"
#include "UndoStep.h"
#include "elements/ElemParent.h"
#include "pieces/OpEnv.h"

namespace woxtest {

namespace {

// What the element links after a run.
struct MasterAloneLinks {
    std::set<API_Guid> corePlanks;  // the core's own planks
    std::set<API_Guid> attached;    // planks attached to the master through another layer
    std::set<API_Guid> boards;      // the master's boards
};

class ElemBoardingMasterAloneTest : public BoardingWallFixture {
protected:
    void SetUp() override
    {
        BoardingWallFixture::SetUp();
        const std::string boards = "<board width='1.3' height='2.7' id='G27'/>";
        UseElements(BoardingFirst(BoardingWallElements("studs='core'", boards)));
    }

    // One generation as one command: of the whole element, or of the selected layers only.
    void Build(const API_Guid& g, const std::set<API_Guid>* selection)
    {
        InUndoStep([&] { EXPECT_TRUE(GenerateElementInStep(g, selection)); });
    }

    static MasterAloneLinks Links(const API_Guid& g)
    {
        MasterAloneLinks f;
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(g, true, nullptr, 0));
        CWoxElem& master = parent.GetMasterElemX();
        CWoxElem* core = LayerOfType(parent, "core");
        EXPECT_NE(core, nullptr);
        if (core == nullptr)
            return f;
        for (const CWoxElemRef& r : core->Refs().Refs().Refs())
            if (r.kind == kRefLayerPlank && r.flags == 0)
                f.corePlanks.insert(r.guid);
        for (const CWoxElemRef& r : master.Refs().Refs().Refs()) {
            if (r.kind == kRefLayerPlank && (r.flags & kPlankLinkThroughLayer) != 0)
                f.attached.insert(r.guid);
            if (r.kind == kRefLayerBoard)
                f.boards.insert(r.guid);
        }
        env.End();
        return f;
    }
};

}  // namespace

// The element built whole, then its boarding master alone: the core keeps its seven planks
// (two plates, five studs), each still in the host and still attached to the master; the
// boards are made anew. A whole run after it makes the core's planks anew and attaches the
// new ones only.
TEST_F(ElemBoardingMasterAloneTest, TheMasterAloneLeavesTheCoresPlanks)
{
    const API_Guid g = NewStackedWall();
    Build(g, nullptr);
    const MasterAloneLinks first = Links(g);
    ASSERT_EQ(first.corePlanks.size(), 7u);
    ASSERT_EQ(first.attached, first.corePlanks);
    ASSERT_FALSE(first.boards.empty());

    const std::set<API_Guid> masterAlone{g};
    Build(g, &masterAlone);
    const MasterAloneLinks alone = Links(g);
    hostapp::Application& app = hostapp::Application::Get();
    EXPECT_EQ(alone.corePlanks, first.corePlanks) << "the core was not selected";
    for (const API_Guid& p : first.corePlanks)
        EXPECT_NE(app.FindElement(p), nullptr) << "a plank of the core was deleted";
    EXPECT_EQ(alone.attached, first.corePlanks);
    ASSERT_FALSE(alone.boards.empty());
    for (const API_Guid& b : alone.boards)
        EXPECT_EQ(first.boards.count(b), 0u) << "the boards are made anew";

    Build(g, nullptr);
    const MasterAloneLinks whole = Links(g);
    EXPECT_EQ(whole.corePlanks.size(), 7u);
    for (const API_Guid& p : whole.corePlanks)
        EXPECT_EQ(first.corePlanks.count(p), 0u) << "the core's planks are made anew";
    for (const API_Guid& p : first.corePlanks)
        EXPECT_EQ(app.FindElement(p), nullptr) << "an old plank of the core was left behind";
    EXPECT_EQ(whole.attached, whole.corePlanks) << "the master links the new planks only";
}

}  // namespace woxtest
