// An element generated again after its source wall changed: a wall element made from a host
// wall (0, 0)-(6, 0), 2.7 high, with a window 0.8 x 1.2 on a 0.9 sill centred at 1.5 (the
// layer's hole (1.1, 0.9)-(1.9, 2.1)), its studs every 0.6 made by the element generation.
// Moving the window by 2 m moves the hole to (3.1, 0.9)-(3.9, 2.1); the studs are made anew
// only in the old and new places grown by twice the stud width (0.09).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HostApp.h"
#include "HostFixture.h"
#include "UndoStep.h"
#include "drawings/ProjContext.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/OpEnv.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {
namespace {

using hostapp::Application;
using hostapp::ElementRec;

// A plank's line in the layer's plane and its GUID.
struct SourcesPlank {
    Line2D line;
    API_Guid guid;
};

// SetUp builds the starting state in the simulated host: a wall, its window and an element whose
// studs have been generated. The tests then edit the host's records and call Update, and compare
// the planks read before with those read after. Planks opens the element anew each time, so what
// the tests compare was read back from the host and not left over in memory.
class ElemBuildSourcesTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        // The stud material is 0.045 wide, and twice that is the 0.09 by which WindowMoved grows
        // its regions.
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      "<woxbuilder><materials>"
                      "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
                      "</materials></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                      "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='yx'/></plank>"
                      "</settings><elemtypes>\n<elemtype id='T'><layers><layer type='core' thickness='0.145'>"
                      "<planks axis='y' group='vertical' spacing='0.6'><material id='STUD'/></planks>"
                      "</layer></layers></elemtype>\n</elemtypes></elem></woxbuilder>\n");
        GetElemDoc().Reset();

        Application& app = Application::Get();
        ElementRec* w = app.FindElement(app.AddElement(API_WallID));
        w->rec.wall.begC = {0, 0};
        w->rec.wall.endC = {6, 0};
        w->rec.wall.thickness = 0.2;
        w->rec.wall.offset = 0.1;
        w->rec.wall.height = 2.7;
        wall_ = w->rec.header.guid;
        // The window belongs to the wall through its owner GUID. Its centre 1.5 and width 0.8 give
        // the hole's sides 1.5 - 0.4 = 1.1 and 1.5 + 0.4 = 1.9, and its sill 0.9 and height 1.2
        // give the top at 2.1.
        ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
        o->rec.window.owner = wall_;
        o->rec.window.objLoc = 1.5;
        o->rec.window.lower = 0.9;
        o->rec.window.openingBase.width = 0.8;
        o->rec.window.openingBase.height = 1.2;
        window_ = o->rec.header.guid;

        // Creating and generating are two commands. The first saves the element, and the layer's
        // GUID is read only after SaveAll because an unsaved layer has none; the second opens the
        // element by that GUID and builds its planks.
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            CWoxElemSettings record;
            record.wallAnchor = 1;
            parent.CreateFromType("T", record);
            parent.SetFromSources({wall_});
            parent.GetMasterElemX().Params().SetElemIdText("W1");
            parent.SaveAll();
            layer_ = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(layer_, true, nullptr, 0));
            CWoxProjContext context;
            EXPECT_TRUE(parent.BuildProjections(nullptr, context, true, nullptr, nullptr));
            EXPECT_TRUE(env.Close());
        });
    }

    // UpdateFromSources as one command: its answer, and the layer's planks after it.
    std::pair<bool, std::vector<SourcesPlank>> Update()
    {
        // Starts as false because a failed ASSERT inside the lambda leaves only the lambda: Update
        // then still returns, with the answer false and the planks as they stand.
        bool changed = false;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(layer_, true, nullptr, 0));
            CWoxProjContext context;
            changed = parent.UpdateFromSources(0, nullptr, context, true, nullptr);
            EXPECT_TRUE(env.Close());
        });
        // Read after the command has closed, through a new parent, so the list shows what was
        // stored.
        return {changed, Planks()};
    }

    std::vector<SourcesPlank> Planks()
    {
        // Needs no undo step, since it only reads. The planks are asked for in Open by
        // kElemLoadPlanks, and they come in the order of the layer's entries, which NothingChanged
        // relies on when it compares index by index.
        std::vector<SourcesPlank> out;
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layer_, true, nullptr, kElemLoadPlanks));
        for (const auto& e : parent.GetMasterElemX().Planks()->Entries())
            out.push_back({e->line, e->plank->Guid()});
        env.End();
        return out;
    }

    API_Guid wall_, window_, layer_;
};

// Whether the vertical line at x runs through the box (x1..x2, y1..y2).
bool SourcesCrosses(const Line2D& l, double x1, double y1, double x2, double y2)
{
    // The x of P1 stands for the whole line, as the test below demands that both ends share it
    // within 1e-6. The comparisons are strict, so a line that only touches the box does not cross
    // it: a stud from 0 to 0.9 under a window with its sill at 0.9 gives hi > y1 as false.
    const double x = l.P1.x, lo = std::min(l.P1.y, l.P2.y), hi = std::max(l.P1.y, l.P2.y);
    return std::fabs(l.P1.x - l.P2.x) < 1e-6 && x > x1 && x < x2 && lo < y2 && hi > y1;
}

TEST_F(ElemBuildSourcesTest, NothingChanged)
{
    const std::vector<SourcesPlank> before = Planks();
    // Guards the loop below, which would pass without checking anything if no planks had been
    // made.
    ASSERT_GT(before.size(), 8u);
    const auto [changed, after] = Update();
    EXPECT_FALSE(changed);
    // Equal GUIDs in the same order show that the planks are the same objects, not equal ones made
    // again in their place.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i].guid, before[i].guid);
}

TEST_F(ElemBuildSourcesTest, WindowMoved)
{
    const std::vector<SourcesPlank> before = Planks();
    for (const SourcesPlank& p : before)
        ASSERT_FALSE(SourcesCrosses(p.line, 1.1, 0.9, 1.9, 2.1)) << "no stud through the window";
    // The window's centre goes from 1.5 to 3.5, so its hole becomes 3.1 to 3.9 at the same height.
    Application::Get().FindElement(window_)->rec.window.objLoc += 2.0;
    const auto [changed, after] = Update();
    EXPECT_TRUE(changed);
    // Outside the two regions the studs stay; inside they are new.
    auto inRegions = [](const Line2D& l) {
        // Each hole grown by 0.09 on all sides: 1.1 - 0.09 = 1.01, 1.9 + 0.09 = 1.99, 0.9 - 0.09 =
        // 0.81 and 2.1 + 0.09 = 2.19, and the same 2 m further on. A plank that is not vertical
        // counts as outside and has to be kept.
        return SourcesCrosses(l, 1.01, 0.81, 1.99, 2.19) || SourcesCrosses(l, 3.01, 0.81, 3.99, 2.19);
    };
    // Old planks are looked up by their start point in whole millimetres, so that tiny differences
    // between computed coordinates do not hide a match.
    std::map<std::pair<long, long>, API_Guid> old;
    for (const SourcesPlank& p : before)
        old[{std::lround(p.line.P1.x * 1000), std::lround(p.line.P1.y * 1000)}] = p.guid;
    size_t kept = 0, made = 0;
    for (const SourcesPlank& p : after) {
        const auto at = old.find({std::lround(p.line.P1.x * 1000), std::lround(p.line.P1.y * 1000)});
        if (inRegions(p.line)) {
            // Made anew means either that no old plank started here or that the one which did had
            // another GUID.
            EXPECT_TRUE(at == old.end() || at->second != p.guid) << "made anew at " << p.line.P1.x;
            ++made;
        } else {
            EXPECT_TRUE(at != old.end() && at->second == p.guid) << "kept at " << p.line.P1.x;
            ++kept;
        }
        EXPECT_FALSE(SourcesCrosses(p.line, 3.1, 0.9, 3.9, 2.1)) << "no stud through the moved window";
    }
    // Both counts are checked so that neither branch of the loop can pass by never being reached.
    EXPECT_GT(kept, 4u);
    EXPECT_GT(made, 0u);
    bool filled = false;
    for (const SourcesPlank& p : after)
        filled = filled || SourcesCrosses(p.line, 1.1, 0.9, 1.9, 2.1);
    EXPECT_TRUE(filled) << "a stud stands where the window was";
    // Done: a second update finds nothing to do.
    EXPECT_FALSE(Update().first);
}

// A window added to the source wall is taken up: the studs give way to it.
TEST_F(ElemBuildSourcesTest, WindowAdded)
{
    // The hole of this second window runs from 4.5 - 0.4 = 4.1 to 4.9 and from 0.9 to 2.1.
    Application& app = Application::Get();
    ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
    o->rec.window.owner = wall_;
    o->rec.window.objLoc = 4.5;
    o->rec.window.lower = 0.9;
    o->rec.window.openingBase.width = 0.8;
    o->rec.window.openingBase.height = 1.2;
    // The window is already in the host, but Update has not run, so these are still the old
    // planks. Multiples of 0.6 such as 4.2 and 4.8 fall between 4.1 and 4.9; without a stud there
    // the checks after the update would prove nothing.
    bool crossed = false;
    for (const SourcesPlank& p : Planks())
        crossed = crossed || SourcesCrosses(p.line, 4.1, 0.9, 4.9, 2.1);
    ASSERT_TRUE(crossed) << "a stud stands where the new window goes";
    const auto [changed, after] = Update();
    EXPECT_TRUE(changed);
    for (const SourcesPlank& p : after)
        EXPECT_FALSE(SourcesCrosses(p.line, 4.1, 0.9, 4.9, 2.1)) << "no stud through the new window at " << p.line.P1.x;
    EXPECT_FALSE(Update().first);
}

}  // namespace
}  // namespace woxtest
