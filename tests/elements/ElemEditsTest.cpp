// Many elements at once against the simulated host: the parent list, the ordering by element
// id, the settings applied to every layer of a parent, taking a plank out of a layer, and the
// edited fills written back into element layers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ElemLayerFixture.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentList.h"
#include "boards/BoardPanel.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemSelect.h"

namespace woxtest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fill with the one contour in the model.
API_Guid PlaceFill(const std::vector<API_Coord>& contour)
{
    hostapp::Application& app = hostapp::Application::Get();
    const API_Guid g = app.AddElement(API_HatchID);
    hostapp::ElementRec& e = *app.FindElement(g);
    e.polyCoords = {{0, 0}};
    for (const API_Coord& c : contour)
        e.polyCoords.push_back(c);
    e.polyCoords.push_back(contour.front());
    e.polyEnds = {0, int32_t(contour.size() + 1)};
    return g;
}

}  // namespace

class ElemEditsTest : public ElemLayerFixture {
protected:
    // Layers linked to each other as one element (4003), the master's whole type given.
    void Link(const std::vector<API_Guid>& g, const char* wholeType)
    {
        for (size_t i = 0; i < g.size(); ++i) {
            CWoxElemRefList refs;
            refs.Load(g[i], false);
            for (size_t j = 0; j < g.size(); ++j)
                if (j != i)
                    refs.Refs().Add(kRefLayerLink, g[j]);
            CWoxElemSettings s;
            if (wholeType != nullptr)
                CWoxElemSettings::SetText(s.wholeTypeId, wholeType);
            refs.Store().SetBlock(kElemSettingsTag, 664, 1, s.Bytes());
            InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
        }
    }
    // W3: inner 0.05 at y -0.05, core 0.145 at 0, outer 0.03 at 0.155; vertical along +x.
    std::vector<API_Guid> PlaceW3()
    {
        std::vector<API_Guid> g;
        const char* types[3] = {"IN", "W1", "OUT"};
        const double ys[3] = {-0.05, 0.0, 0.155}, t[3] = {0.05, 0.145, 0.03};
        for (int i = 0; i < 3; ++i) {
            LayerPlacement p;
            p.y = ys[i];
            p.thickness = t[i];
            p.typeId = types[i];
            g.push_back(PlaceLayer(p));
        }
        Link(g, "W3");
        return g;
    }
    // Runs the body with an open environment, closed after it.
    template <typename F>
    void InEnv(F&& body)
    {
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            body();
            EXPECT_TRUE(env.Close());
        });
    }
};

// An element is opened once however many of its layers are added; the list counts layers.
TEST_F(ElemEditsTest, ParentListOpensAnElementOnce)
{
    const std::vector<API_Guid> g = PlaceW3();
    LayerPlacement lone;
    lone.x = 10;
    lone.typeId = "W1";
    const API_Guid single = PlaceLayer(lone);
    InEnv([&] {
        CWoxElemParentList list;
        EXPECT_EQ(list.Counter(), 0);
        EXPECT_TRUE(list.AddParent(g[0], true, 0, false));
        EXPECT_FALSE(list.AddParent(g[2], true, 0, false)) << "a layer of the element opened before";
        EXPECT_TRUE(list.AddParent(single, true, 1, false));
        ASSERT_EQ(list.Parents().size(), 2u);
        EXPECT_EQ(list.CountLayers(), 4u);
        EXPECT_NE(list.Parents()[1]->Layers().front()->Planks(), nullptr) << "plank mode 1 loads the planks";
        list.Clear();
        EXPECT_TRUE(list.Parents().empty());
        EXPECT_TRUE(list.AddParent(g[1], false, 0, false)) << "the opened GUIDs went with the parents";
    });
}

// Stable, case-insensitive by the masters' ids; a parent without layers counts as "".
TEST_F(ElemEditsTest, SortByMasterId)
{
    const char* ids[4] = {"b2", "A1", "a1", "B1"};
    std::vector<API_Guid> g;
    for (int i = 0; i < 4; ++i) {
        LayerPlacement p;
        p.x = 5.0 * i;
        p.typeId = "W1";
        g.push_back(PlaceLayer(p));
        Model(g.back()).idText = ids[i];
    }
    InEnv([&] {
        std::vector<std::unique_ptr<CWoxElemParent>> parents;
        for (const API_Guid& guid : g) {
            parents.push_back(std::make_unique<CWoxElemParent>());
            ASSERT_TRUE(parents.back()->Open(guid, false, nullptr, 0));
        }
        parents.push_back(std::make_unique<CWoxElemParent>());
        SortParentsByMasterId(parents);
        std::vector<std::string> order;
        for (const auto& p : parents)
            order.push_back(p->GetMasterElemId());
        EXPECT_EQ(order, (std::vector<std::string>{"", "A1", "a1", "B1", "b2"}));
        EXPECT_EQ(parents[1]->Layers().front()->Guid(), g[1]) << "equal ids keep their order";
        EXPECT_EQ(parents[2]->Layers().front()->Guid(), g[2]);
    });
}

// One setting on every layer, with what each setter answers.
TEST_F(ElemEditsTest, SettersOnEveryLayer)
{
    const int16_t planks = AddLayer("Planks", 0);
    // 65 two-byte characters: 130 bytes, more than the field holds.
    std::string longName;
    for (int i = 0; i < 65; ++i)
        longName += "\xc3\xa4";
    const int16_t longLayer = AddLayer(std::string(65, '\xe4').c_str(), 0);
    ASSERT_GT(longLayer, 0);
    const std::vector<API_Guid> g = PlaceW3();
    InEnv([&] {
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g[1], true, nullptr, 0));
        EXPECT_FALSE(parent.SetDefaultLayerName("No such layer"));
        EXPECT_STREQ(parent.Layers()[0]->Settings().plankLayer, "");
        EXPECT_TRUE(parent.SetDefaultLayerName("Planks"));
        EXPECT_FALSE(parent.SetDefaultLayerName("PLANKS")) << "the same name in other case";
        for (auto& l : parent.Layers())
            EXPECT_EQ(GetDefaultLayerIndex(l->Settings()), planks);
        // A host layer whose name does not fit the record's field whole: kept cut, it would name
        // no layer, so it changes nothing.
        EXPECT_FALSE(parent.SetDefaultLayerName(longName.c_str()));
        for (auto& l : parent.Layers()) {
            EXPECT_STREQ(l->Settings().plankLayer, "Planks");
            EXPECT_EQ(GetDefaultLayerIndex(l->Settings()), planks);
        }
        char name[64];
        CWoxElemSettings none;
        EXPECT_EQ(GetDefaultLayerIndex(none, name, sizeof name), 1);
        EXPECT_STREQ(name, "");

        EXPECT_TRUE(parent.SetManualPlankIds(true));
        EXPECT_FALSE(parent.SetManualPlankIds(true)) << "nothing to write";
        EXPECT_TRUE(parent.IsManualPlankIds());

        parent.SetUseGrid(true);
        parent.SetHostLayer(planks);
        for (auto& l : parent.Layers()) {
            EXPECT_EQ(l->Settings().useGrid, 1);
            EXPECT_EQ(l->Elem().header.layer, planks);
        }
        // inner -0.05 .. outer 0.155 + 0.03.
        EXPECT_NEAR(parent.GetTotalThickness(), 0.235, 1e-9);
        parent.SaveAll();
    });
    for (const API_Guid& guid : g) {
        EXPECT_EQ(Fetch(guid).header.layer, planks);
        EXPECT_EQ(GetNum(guid, "iManualPlankId"), 1);
    }
    CWoxElemParent empty;
    EXPECT_EQ(empty.GetTotalThickness(), 0.0);
}

TEST_F(ElemEditsTest, ThicknessOfOneLayer)
{
    LayerPlacement p;
    p.typeId = "W1";
    p.thickness = 0.2;
    const API_Guid g = PlaceLayer(p);
    InEnv([&] {
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, false, nullptr, 0));
        EXPECT_NEAR(parent.GetTotalThickness(), 0.2, 1e-12);
    });
}

// A floor element stood up: the layers turn about their X axes and the tilt is written.
TEST_F(ElemEditsTest, TiltAFloorUpright)
{
    LayerPlacement p;
    p.tilt = 0.0;
    p.typeId = "W1";
    p.angle = kPi / 2;
    const API_Guid g = PlaceLayer(p);
    InEnv([&] {
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, false, nullptr, 0));
        EXPECT_NEAR(parent.Layers()[0]->GetTilt(), 0.0, 1e-9);
        parent.SetTilt(kPi / 2);
        CWoxElem& l = *parent.Layers()[0];
        EXPECT_NEAR(l.GetTilt(), kPi / 2, 1e-9);
        EXPECT_NEAR(l.Outline().yAxis.z, 1.0, 1e-9);
        // X along +y; the normal left of X seen from above.
        EXPECT_NEAR(l.Outline().normal.x, -1.0, 1e-9);
        parent.SaveAll();
    });
    EXPECT_NEAR(GetNum(g, "iTiltAngle"), kPi / 2, 1e-9);
}

// Every layer is tried; a horizontal one fails the whole answer but not the others.
TEST_F(ElemEditsTest, LevelsOnEveryLayer)
{
    LayerPlacement wall;
    wall.typeId = "W1";
    LayerPlacement floor = wall;
    floor.tilt = 0.0;
    floor.y = 1.0;
    const API_Guid a = PlaceLayer(wall), b = PlaceLayer(floor);
    Link({a, b}, nullptr);
    struct Row {
        const char* name;
        bool bottom;
        double z;
        double wallBottom, wallTop;
    } rows[] = {{"bottom", true, 0.5, 0.5, 2.5}, {"top", false, 2.0, 0.0, 2.0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        InEnv([&] {
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(a, true, nullptr, 0));
            ASSERT_EQ(parent.Layers().size(), 2u);
            EXPECT_FALSE(r.bottom ? parent.SetBottomLevel(r.z) : parent.SetTopLevel(r.z));
            double lo = 0, hi = 0;
            parent.FindElem(a)->Outline().GetZRange(lo, hi);
            EXPECT_NEAR(lo, r.wallBottom, 1e-9);
            EXPECT_NEAR(hi, r.wallTop, 1e-9);
        });
    }
}

// A plank taken out of a layer loses both links and its group; a second time nothing.
TEST_F(ElemEditsTest, UnlinkPiece)
{
    const int32_t plankPart = LoadDataLibrary();
    layerPart_ = hostapp::Library::Get().IndexOfName("WoxElement");
    WoxSettings().UpdateLibraryKinds();
    LayerPlacement p;
    p.typeId = "W1";
    const API_Guid layer = PlaceLayer(p);
    const API_Guid plank = PlacePlankObject(plankPart, {1, 0, 0.5, 0}, {{"iEndX", {2}}}).guid;
    const API_Guid other = PlacePlankObject(plankPart, {2, 0, 0.5, 0}, {{"iEndX", {2}}}).guid;
    {
        CWoxElemRefList refs;
        refs.Load(layer, false);
        refs.Refs().Add(kRefLayerPlank, plank);
        refs.Refs().Add(kRefLayerPlank, other);
        InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
        CWoxElemRefList back;
        back.Load(plank, false);
        back.Refs().Add(kRefElemLayer, layer);
        InUndoStep([&] { ASSERT_EQ(back.Save(false), NoError); });
    }
    for (const bool expected : {true, false}) {
        SCOPED_TRACE(expected ? "first" : "again");
        InEnv([&] {
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(layer, false, nullptr, 0));
            IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(plank, false);
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(parent.UnlinkPiece(*piece), expected);
            parent.SaveAll();
        });
    }
    CWoxElemRefList refs;
    refs.Load(layer, false);
    EXPECT_EQ(refs.Refs().FindByTarget(plank), nullptr);
    EXPECT_NE(refs.Refs().FindByTarget(other), nullptr) << "the other plank stays";
    CWoxElemRefList back;
    back.Load(plank, false);
    EXPECT_EQ(back.Refs().FindByTarget(layer), nullptr);
}

// Edited fills back into layers: which selected element goes with which record.
TEST_F(ElemEditsTest, ApplyFillsToElements)
{
    struct Row {
        const char* name;
        int records;
        const char* selection;  // f own fills, u an unrelated fill, w a wall
        const char* text;
        double width0, width1;  // the layers' outline widths after
    } rows[] = {
        {"two records, their fills", 2, "ff", "Worked on 2 element(s).", 3, 2},
        {"one record, an unrelated fill", 1, "u", "Worked on 1 element(s).", 5, 4},
        {"one record, a wall", 1, "w", "Worked on 0 element(s).", 4, 4},
        {"no selection", 1, "", "Worked on 0 element(s).", 4, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        LayerPlacement p;
        p.typeId = "W1";
        const API_Guid l0 = PlaceLayer(p);
        p.x = 10;
        const API_Guid l1 = PlaceLayer(p);
        CWoxFlatFillCollection fills;
        // The collection plane: the layers' own (vertical along +x at y 0).
        CWoxElemOutline o0;
        InEnv([&] {
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(l0, false, nullptr, 0));
            o0 = parent.Layers()[0]->Outline();
        });
        fills.plane.SetAxes(o0.plane, o0.xAxis, o0.yAxis, {0, 0, 0});
        fills.offsetX = 100;
        fills.offsetY = 50;
        const API_Guid f0 = PlaceFill({{100, 50}, {103, 50}, {103, 52.5}, {100, 52.5}});
        const API_Guid f1 = PlaceFill({{110, 50}, {112, 50}, {112, 52.5}, {110, 52.5}});
        const API_Guid unrelated = PlaceFill({{100, 50}, {105, 50}, {105, 52.5}, {100, 52.5}});
        const API_Guid wall = hostapp::Application::Get().AddElement(API_WallID);
        const API_Guid layers[2] = {l0, l1}, own[2] = {f0, f1};
        for (int i = 0; i < r.records; ++i) {
            CWoxFlatFillRecord rec;
            rec.sourceGuid = layers[i];
            rec.fillGuid = own[i];
            fills.records.push_back(rec);
        }
        std::vector<API_Guid> selected;
        for (size_t i = 0; r.selection[i] != 0; ++i)
            selected.push_back(r.selection[i] == 'f' ? own[i] : r.selection[i] == 'u' ? unrelated : wall);
        std::string text;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            ApplyFillsToElements(fills, selected, text);
        });
        EXPECT_EQ(text, r.text);
        const double widths[2] = {r.width0, r.width1};
        for (int i = 0; i < 2; ++i) {
            std::vector<double> cells = GetCells(layers[i], "iPolygon");
            double maxX = 0;
            for (size_t c = 0; c < cells.size(); c += 3)
                maxX = std::max(maxX, cells[c]);
            EXPECT_NEAR(maxX, widths[i], 1e-9) << "layer " << i;
        }
        TearDown();
    }
}

// A board record: the fill's polygon becomes the board's outline in its own plane.
TEST_F(ElemEditsTest, ApplyFillToABoard)
{
    LoadDataLibrary();
    WoxSettings().UpdateLibraryKinds();
    const int32_t boardPart = hostapp::Library::Get().IndexOfName("Woxbuilder Board");
    ASSERT_GT(boardPart, 0);
    const std::vector<double> rows = {0, 0, 0, 0, 0, 0, 0, 1.2, 0, 0, 0, 0, 0, 0,
                                      1.2, 2.4, 0, 0, 0, 0, 0, 0, 2.4, -1, 0, 0, 0, 0};
    const API_Guid board = PlacePlankObject(boardPart, {0.5, 0, 0, 0}, {{"iPolygon", rows}}).guid;
    CWoxFlatFillCollection fills;
    InEnv([&] {
        auto* b = dynamic_cast<CWoxBoardPanel*>(WoxSettings().FindPlankHandler(board, false));
        ASSERT_NE(b, nullptr);
        fills.plane = b->Face();
    });
    fills.offsetX = 100;
    fills.offsetY = 50;
    CWoxFlatFillRecord rec;
    rec.kind = 1;
    rec.sourceGuid = board;
    rec.fillGuid = PlaceFill({{100, 50}, {100.8, 50}, {100.8, 52.4}, {100, 52.4}});
    fills.records.push_back(rec);
    std::string text;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        ApplyFillsToElements(fills, {rec.fillGuid}, text);
    });
    EXPECT_EQ(text, "Worked on 1 element(s).");
    const std::vector<double> cells = GetCells(board, "iPolygon");
    double maxX = 0, maxY = 0;
    for (size_t c = 0; c + 1 < cells.size(); c += 7) {
        maxX = std::max(maxX, cells[c]);
        maxY = std::max(maxY, cells[c + 1]);
    }
    EXPECT_NEAR(maxX, 0.8, 1e-9) << "narrowed from 1.2";
    EXPECT_NEAR(maxY, 2.4, 1e-9);
}

// The floor plan's axes through the plane's point above the project origin.
TEST_F(ElemEditsTest, FloorPlanAxesOnASlope)
{
    CWoxFlatFillCollection fills;
    // A plane rising along +x by 1 in 2, 3 m up at the origin.
    const Vector3D n = Vector3D(-0.5, 0, 1) * (1 / std::sqrt(1.25));
    fills.plane.SetAxes(MakePlane({0, 0, 3}, n), Vector3D(2, 0, 1) * (1 / std::sqrt(5.0)), {0, 1, 0}, {4, 0, 5});
    const PlanePolygon before = fills.plane;
    EXPECT_FALSE(UseFloorPlanAxes(fills)) << "the flag is off";
    fills.floorPlanAxes = true;
    hostapp::HostUi::Get().SetCurrentWindowType(APIWind_3DModelID);
    EXPECT_FALSE(UseFloorPlanAxes(fills)) << "not in the floor plan";
    hostapp::HostUi::Get().SetCurrentWindowType(APIWind_FloorPlanID);
    ASSERT_TRUE(UseFloorPlanAxes(fills));
    EXPECT_NEAR(fills.plane.Origin().z, 3.0, 1e-9);
    EXPECT_NEAR(fills.plane.Origin().x, 0.0, 1e-12);
    EXPECT_NEAR(fills.plane.XDir().x, 1.0, 1e-12);
    EXPECT_NEAR(fills.plane.YDir().y, 1.0, 1e-12);
    // A vertical plane keeps its axes.
    CWoxFlatFillCollection wall;
    wall.floorPlanAxes = true;
    wall.plane.SetAxes(MakePlane({0, 0, 0}, {0, 1, 0}), {1, 0, 0}, {0, 0, 1}, {0, 0, 0});
    EXPECT_FALSE(UseFloorPlanAxes(wall));
    (void)before;
}

// The layer objects become the host's selection; one the host cannot fetch is left out.
TEST_F(ElemEditsTest, SelectInHost)
{
    const std::vector<API_Guid> g = PlaceW3();
    InEnv([&] {
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g[1], true, nullptr, 0));
        hostapp::Application::Get().DeleteElement(g[2]);
        parent.SelectInHost(vx::kSelClearFirst | vx::kSelNoQuestions);
    });
    std::vector<API_Guid> selected = hostapp::HostEdits::Get().Selection();
    std::sort(selected.begin(), selected.end());
    std::vector<API_Guid> expected{g[0], g[1]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
}

}  // namespace woxtest
