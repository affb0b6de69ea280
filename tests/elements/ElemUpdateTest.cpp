// A wall element built from a host wall with a window, brought up to date after the window
// moved: the old hole filled, the new one cut, and the regions where planks are made anew.
// The wall runs (0, 0)-(6, 0), 2.7 high; its window is 0.8 wide and 1.2 high on a 0.9 sill,
// centred at 1.5, so the layer's hole is (1.1, 0.9)-(1.9, 2.1). The studs are 0.045 wide:
// regions grow by 0.09.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Attributes.h"
#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemFromLines.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemUpdate.h"
#include "pieces/OpEnv.h"
#include "shell/AcadException.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {
namespace {

using hostapp::Application;
using hostapp::ElementRec;

constexpr double kStudMargin = 2 * 0.045;

class ElemUpdateTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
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
        ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
        o->rec.window.owner = wall_;
        o->rec.window.objLoc = 1.5;
        o->rec.window.lower = 0.9;
        o->rec.window.openingBase.width = 0.8;
        o->rec.window.openingBase.height = 1.2;
        window_ = o->rec.header.guid;

        // The element from the wall, its studs made.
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
            EXPECT_TRUE(parent.Open(layer_, true, nullptr, 0));
            parent.LoadPlanks(false, false);
            CWoxElem& layer = parent.GetMasterElemX();
            layer.Planks()->RecreatePlanks(nullptr);
            layer.Planks()->WritePlanks();
            layer.Save();
            EXPECT_TRUE(env.Close());
        });
    }

    void MoveWindow(double by)
    {
        Application::Get().FindElement(window_)->rec.window.objLoc += by;
    }

    struct Update {
        bool changed = false;
        std::vector<Box2DData> regions;
        double area = 0.0;
        int holes = 0;
        size_t polygons = 0;
        std::string log;
    };
    Update RunUpdate(bool clearSources = false)
    {
        Update u;
        const size_t from = hostapp::HostUi::Get().ReportLines().size();
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            EXPECT_TRUE(parent.Open(layer_, true, nullptr, 0));
            CWoxElem& layer = parent.GetMasterElemX();
            if (clearSources)
                layer.Sources().clear();
            ElemChangeRecord change;
            u.changed = layer.UpdateFromSourceWalls(7, change);
            EXPECT_EQ(change.mode, 7);
            // The parent loaded no planks: the update opens the set for new pieces.
            EXPECT_TRUE(layer.Planks() != nullptr && layer.Planks()->NewPieceFlag());
            for (const PolyShape& r : change.regions.items)
                u.regions.push_back(r.Box());
            u.polygons = layer.Outline().polys.Size();
            if (u.polygons > 0) {
                u.area = PolyArea(layer.Outline().polys.items.front());
                u.holes = layer.Outline().polys.items.front().GetHoleCount();
            }
            if (u.changed)
                layer.Save();
            env.Close();
        });
        const std::vector<std::string>& lines = hostapp::HostUi::Get().ReportLines();
        for (size_t i = from; i < lines.size(); ++i)
            u.log += lines[i] + "\n";
        return u;
    }

    static void ExpectRegion(const Box2DData& b, double x1, double y1, double x2, double y2)
    {
        EXPECT_NEAR(b.xMin, x1 - kStudMargin, 1e-6);
        EXPECT_NEAR(b.yMin, y1 - kStudMargin, 1e-6);
        EXPECT_NEAR(b.xMax, x2 + kStudMargin, 1e-6);
        EXPECT_NEAR(b.yMax, y2 + kStudMargin, 1e-6);
    }

    API_Guid wall_, window_, layer_;
};

TEST_F(ElemUpdateTest, LayerFromTheWallHasTheWindowsHole)
{
    const Update u = RunUpdate();
    EXPECT_FALSE(u.changed) << "nothing moved";
    EXPECT_TRUE(u.regions.empty());
    ASSERT_EQ(u.polygons, 1u);
    EXPECT_EQ(u.holes, 1);
    EXPECT_NEAR(u.area, 6 * 2.7 - 0.96, 1e-6);
}

TEST_F(ElemUpdateTest, WindowMovedFarAlongTheWall)
{
    MoveWindow(2.0);
    const Update u = RunUpdate();
    EXPECT_TRUE(u.changed);
    ASSERT_EQ(u.regions.size(), 2u);
    // The old place and the new one, in either order.
    const bool oldFirst = u.regions[0].xMin < u.regions[1].xMin;
    ExpectRegion(u.regions[oldFirst ? 0 : 1], 1.1, 0.9, 1.9, 2.1);
    ExpectRegion(u.regions[oldFirst ? 1 : 0], 3.1, 0.9, 3.9, 2.1);
    EXPECT_EQ(u.holes, 1);
    EXPECT_NEAR(u.area, 6 * 2.7 - 0.96, 1e-6);
    // Done: a second update finds nothing to do.
    EXPECT_FALSE(RunUpdate().changed);
}

TEST_F(ElemUpdateTest, WindowMovedALittle)
{
    MoveWindow(0.3);
    const Update u = RunUpdate();
    EXPECT_TRUE(u.changed);
    ASSERT_EQ(u.regions.size(), 1u) << "the two boxes overlap and merge";
    ExpectRegion(u.regions[0], 1.1, 0.9, 2.2, 2.1);
    EXPECT_EQ(u.holes, 1);
}

TEST_F(ElemUpdateTest, WallOnAHiddenLayer)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    std::snprintf(layer.header.name, sizeof layer.header.name, "%s", "hidden walls");
    layer.header.flags = APILay_Hidden;
    ASSERT_EQ(hostapp::Attributes().Create(layer, nullptr), NoError);
    Application::Get().FindElement(wall_)->rec.header.layer = int16_t(layer.header.index);
    MoveWindow(2.0);

    // With the layer's sources kept the wall is read by its GUID.
    EXPECT_TRUE(RunUpdate().changed);

    // Without them the search sees no wall on a visible layer.
    MoveWindow(-2.0);
    const Update u = RunUpdate(true);
    EXPECT_FALSE(u.changed);
    EXPECT_NE(u.log.find("Could not find source walls - make sure those are on visible layer."), std::string::npos)
        << u.log;
}

TEST_F(ElemUpdateTest, SourcesFoundByTheSearch)
{
    // Without stored sources, the visible wall the layer lies on is found.
    MoveWindow(2.0);
    const Update u = RunUpdate(true);
    EXPECT_TRUE(u.changed) << u.log;
    EXPECT_EQ(u.regions.size(), 2u);
}

}  // namespace
}  // namespace woxtest

namespace woxtest {
namespace {

// An element's layers from sources and along a line, and its height range.
TEST_F(ElemUpdateTest, ElementFromSourcesAndFromALine)
{
    Application& app = Application::Get();
    ElementRec* far = app.FindElement(app.AddElement(API_WallID));
    far->rec.wall.begC = {8, 0};
    far->rec.wall.endC = {10, 0};
    far->rec.wall.thickness = 0.2;
    far->rec.wall.offset = 0.1;
    far->rec.wall.height = 1.0;
    far->rec.wall.bottomOffset = 0.5;
    const API_Guid farWall = far->rec.header.guid;

    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layer_, true, nullptr, 0));
        double bottom = 0, top = 0;
        ASSERT_TRUE(parent.GetZRange(bottom, top));
        EXPECT_NEAR(bottom, 0, 1e-9);
        EXPECT_NEAR(top, 2.7, 1e-9);
        EXPECT_EQ(parent.GetMasterElemX().Sources(), std::set<API_Guid>{wall_});

        // Two walls in one plane sharing neither bottom nor top line (the far one 1.0 high from
        // 0.5) make two pieces.
        try {
            parent.SetFromSources({wall_, farWall});
            ADD_FAILURE() << "no exception";
        } catch (const vx::CAcadException& e) {
            EXPECT_TRUE(e.ElemGuid() == wall_);
            EXPECT_EQ(std::string(e.what()).rfind("Source element polygons are split or empty (2 pcs)", 0), 0u)
                << e.what();
        }
        env.Close();
    });

    // Along a line over the far wall: the layer's outline and sources come from it.
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        CWoxElemSettings record;
        record.wallAnchor = 1;
        parent.CreateFromType("T", record);
        CWoxElemFromLinesCollect walls(record);
        parent.SetFromLine({8, 0}, {10, 0}, walls);
        CWoxElem& layer = parent.GetMasterElemX();
        EXPECT_EQ(layer.Sources(), std::set<API_Guid>{farWall});
        ASSERT_EQ(layer.Outline().polys.Size(), 1u);
        EXPECT_NEAR(PolyArea(layer.Outline().polys.items.front()), 2 * 1.0, 1e-6);
        ExpectNear(layer.Outline().xAxis, {1, 0, 0}, 1e-9);
        env.Close();
    });
}

}  // namespace
}  // namespace woxtest

namespace woxtest {
namespace {

// The window dragged as a user drags it: the host moves it along its wall by the part of the
// drag along the wall, in an undo step of its own; the layer is brought up to date after.
TEST_F(ElemUpdateTest, WindowDraggedByTheUser)
{
    struct Case {
        const char* name;
        double dx, dy;
        std::vector<Box2DData> regions;  // before growing by the stud margin, left to right
    };
    const std::vector<Case> cases = {
        {"2 m along the wall", 2.0, 0.0, {{1.1, 0.9, 1.9, 2.1}, {3.1, 0.9, 3.9, 2.1}}},
        {"0.3 m along the wall", 0.3, 0.0, {{1.1, 0.9, 2.2, 2.1}}},
        {"2 m along, 1 m across", 2.0, 1.0, {{1.1, 0.9, 1.9, 2.1}, {3.1, 0.9, 3.9, 2.1}}},
    };
    auto drag = [&](double dx, double dy) {
        API_ActTranPars t{};
        t.typeID = APIEdit_Drag;
        t.theDisp = {dx, dy, 0.0};
        hostapp::HostEdits::Get().Transform({window_}, t);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drag(c.dx, c.dy);
        EXPECT_NEAR(Application::Get().FindElement(window_)->rec.window.objLoc, 1.5 + c.dx, 1e-9);
        const Update moved = RunUpdate();
        EXPECT_TRUE(moved.changed);
        EXPECT_EQ(moved.holes, 1);
        EXPECT_NEAR(moved.area, 6 * 2.7 - 0.96, 1e-6);
        ASSERT_EQ(moved.regions.size(), c.regions.size());
        std::vector<Box2DData> got = moved.regions;
        std::sort(got.begin(), got.end(), [](const Box2DData& a, const Box2DData& b) { return a.xMin < b.xMin; });
        for (size_t i = 0; i < got.size(); ++i)
            ExpectRegion(got[i], c.regions[i].xMin, c.regions[i].yMin, c.regions[i].xMax, c.regions[i].yMax);
        EXPECT_FALSE(RunUpdate().changed) << "nothing moved since";
        // Back where it was: the layer follows.
        drag(-c.dx, -c.dy);
        EXPECT_TRUE(RunUpdate().changed);
        EXPECT_FALSE(RunUpdate().changed);
    }
}

}  // namespace
}  // namespace woxtest

namespace woxtest {
namespace {

// A layer whose sources are searched for: a wall standing parallel beside the layer's own wall
// is no source of it, however the two lie in the plan; its body, seen in the layer's plane,
// would fill the hole of the layer's moved window.
TEST_F(ElemUpdateTest, AParallelWallBesideTheLayerIsNoSource)
{
    struct Case {
        const char* name;
        API_Coord beg, end;   // the layer's wall, 0.2 thick (each case's walls apart from the others')
        API_Coord side;       // the other wall's offset from it
    };
    const double r = std::sqrt(0.5);
    const std::vector<Case> cases = {
        {"along x, 1 m beside", {0, 10}, {6, 10}, {0, 1.0}},
        {"at 45 degrees, 1 m beside", {0, 20}, {6 * r, 20 + 6 * r}, {-r, r}},
        {"at 45 degrees, 1 m on the other side", {0, 30}, {6 * r, 30 + 6 * r}, {r, -r}},
    };
    Application& app = Application::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto addWall = [&](const API_Coord& b, const API_Coord& e) {
            ElementRec* w = app.FindElement(app.AddElement(API_WallID));
            w->rec.wall.begC = b;
            w->rec.wall.endC = e;
            w->rec.wall.thickness = 0.2;
            w->rec.wall.offset = 0.1;
            w->rec.wall.height = 2.7;
            return w->rec.header.guid;
        };
        const API_Guid own = addWall(c.beg, c.end);
        const API_Guid other =
            addWall({c.beg.x + c.side.x, c.beg.y + c.side.y}, {c.end.x + c.side.x, c.end.y + c.side.y});
        ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
        o->rec.window.owner = own;
        o->rec.window.objLoc = 1.5;
        o->rec.window.lower = 0.9;
        o->rec.window.openingBase.width = 0.8;
        o->rec.window.openingBase.height = 1.2;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            CWoxElemSettings record;
            record.wallAnchor = 1;
            parent.CreateFromType("T", record);
            parent.SetFromSources({own});
            parent.SaveAll();
            layer_ = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        std::set<API_Guid> found;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(layer_, true, nullptr, 0));
            CWoxElem& layer = parent.GetMasterElemX();
            layer.Sources().clear();
            CollectLayerWalls(layer, found);
            env.Close();
        });
        EXPECT_EQ(found.count(own), 1u);
        EXPECT_EQ(found.count(other), 0u);
        EXPECT_FALSE(RunUpdate(true).changed);
        API_ActTranPars t{};
        t.typeID = APIEdit_Drag;
        t.theDisp = {2.0 * (c.end.x - c.beg.x) / 6, 2.0 * (c.end.y - c.beg.y) / 6, 0.0};
        hostapp::HostEdits::Get().Transform({o->rec.header.guid}, t);
        const Update u = RunUpdate(true);
        EXPECT_TRUE(u.changed) << u.log;
        EXPECT_EQ(u.regions.size(), 2u);
        EXPECT_EQ(u.holes, 1);
        EXPECT_NEAR(u.area, 6 * 2.7 - 0.96, 1e-6);
    }
}

}  // namespace
}  // namespace woxtest

namespace woxtest {
namespace {

// Only openings are brought up to date: when the wall no longer reaches the layer's window hole
// (the window deleted, the wall shortened to 1 m), the hole is no wall to fill, and nothing
// changes.
TEST_F(ElemUpdateTest, AHoleWhereTheWallNoLongerIsStays)
{
    hostapp::HostEdits::Get().Delete({window_});
    ElementRec* w = Application::Get().FindElement(wall_);
    const ElementRec before = *w;
    w->rec.wall.endC = {1.0, 0};
    hostapp::HostEdits::Get().Changed(before);
    const Update u = RunUpdate();
    EXPECT_FALSE(u.changed);
    EXPECT_TRUE(u.regions.empty());
    EXPECT_EQ(u.holes, 1);
}

}  // namespace
}  // namespace woxtest
