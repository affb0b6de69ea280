// Element relations against the simulated host: walls placed as elements (a layer lies on the
// left of its line, from the line to its thickness; its bottom line runs in the middle of the
// thickness), then "elem_getrelations" asked by a script for one of them. The wanted values
// are worked out by hand from the placements.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "ElemLayerFixture.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentLua.h"
#include "elements/ElemRelations.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace woxtest {

namespace {

constexpr double kRelTestHalfPi = 1.5707963267948966;

struct Wall {
    double x1, y1, x2, y2;
    const char* type;
};

struct RelCase {
    const char* name;
    std::vector<Wall> walls;
    size_t asked;     // the wall whose element is asked
    const char* tol;  // the tolerance argument, "" none
    // The answer: "nil", or per meeting "this: reltype x1 x2 x1off x2off angledeg type |
    // other: ..." with the other's GUID given as its wall index.
    std::string want;
};

void PrintTo(const RelCase& c, std::ostream* os) { *os << c.name; }

// The dump of an answer: walls are named by their index.
const char* const kRelDump =
    "local function f(v) if math.abs(v) < 5e-5 then v = 0 end return string.format('%.4f', v) end\n"
    "local function side(t)\n"
    "  return t.reltype .. ' ' .. f(t.x1) .. ' ' .. f(t.x2) .. ' ' .. f(t.x1off) .. ' ' .. f(t.x2off) .. ' ' ..\n"
    "    f(t.angledeg) .. ' ' .. (NAMES[t.guidother] or '?') .. ' ' .. t.typeother\n"
    "end\n"
    "function dump(r)\n"
    "  if r == nil then return 'nil' end\n"
    "  local out = ''\n"
    "  for i, m in ipairs(r) do out = out .. 'this: ' .. side(m.this) .. ' | other: ' .. side(m.other) .. '\\n' end\n"
    "  return out\n"
    "end\n"
    "function e(...) local ok, err = pcall(...) if ok then return 'ok' end return tostring(err) end\n";

}  // namespace

class ElemRelationsTest : public ElemLayerFixture, public ::testing::WithParamInterface<RelCase> {
protected:
    // A new element of the type along the line, 2.7 high; its master layer's GUID.
    static API_Guid MakeWall(const Wall& w)
    {
        CWoxElemSettings record;
        record.bottomSet = true;
        record.topSet = true;
        record.bottomLevel = 0.0;
        record.topLevel = 2.7;
        API_Guid guid = APINULLGuid;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType(w.type, record);
            const double length = std::hypot(w.x2 - w.x1, w.y2 - w.y1);
            PolyShape p;
            p.AddVertex(0, 0);
            p.AddVertex(length, 0);
            p.AddVertex(length, 2.7);
            p.AddVertex(0, 2.7);
            p.CloseContour();
            p.Finish();
            for (auto& l : parent.Layers()) {
                l->Outline().SetFromLine(record, {w.x1, w.y1}, {w.x2, w.y2}, kRelTestHalfPi);
                l->Outline().SetSinglePoly(p);
            }
            parent.SaveAll();
            guid = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        return guid;
    }

    // Runs the code in an element script handler without a current layer, with NAMES mapping
    // each wall's layer GUIDs to "w<index>" and G<index> the master layers' GUID texts; out.
    static std::string RunScript(const std::vector<API_Guid>& walls, const std::string& code)
    {
        std::string names = "NAMES = {}\n";
        for (size_t i = 0; i < walls.size(); ++i) {
            CWoxElemParent parent;
            EXPECT_TRUE(parent.Open(walls[i], true, nullptr, 0));
            for (const auto& l : parent.Layers())
                names += "NAMES['" + GS::GuidToString(l->Guid()) + "'] = 'w" + std::to_string(i) + "'\n";
            names += "G" + std::to_string(i) + " = '" + GS::GuidToString(walls[i]) + "'\n";
        }
        std::string out;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParentLua lua;
            const XmlNode node =
                XmlParseText("<t><![CDATA[" + std::string(kRelDump) + names + code + "]]></t>", nullptr, nullptr);
            try {
                lua.RunFromXml(node);
                lua_getglobal(lua.State(), "out");
                out = lua_isstring(lua.State(), -1) ? lua_tostring(lua.State(), -1) : "(no out)";
                lua_pop(lua.State(), 1);
            } catch (const std::exception& ex) {
                out = ex.what();
            }
            env.End();
        });
        return out;
    }
};

// Each case's walls, one asked; the answer as the script sees it.
TEST_P(ElemRelationsTest, Relations)
{
    const RelCase& c = GetParam();
    std::vector<API_Guid> walls;
    for (const Wall& w : c.walls)
        walls.push_back(MakeWall(w));
    std::string call = "out = dump(qp_request('elem_getrelations', G" + std::to_string(c.asked);
    if (c.tol[0] != '\0')
        call += std::string(", ") + c.tol;
    call += "))";
    EXPECT_EQ(RunScript(walls, call), c.want);
}

// Walls 0.145 thick (type W1) lie on the left of their lines: along +x from y to y + 0.145,
// along +y from x - 0.145 to x, along -y from x to x + 0.145.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElemRelationsTest,
    ::testing::Values(
        // L corner: w0 along +x over y 0..0.145; w1 along +y over x 0..0.145 from y 0. Each
        // begins on a face of the other (distance 0): reltype 1 on both sides, the meeting
        // 0..0.145 along each; w1 seen from w0 turns to +y (+90 degrees), w0 from w1 to +x
        // (-90).
        RelCase{"LCorner",
                {{0, 0, 4, 0, "W1"}, {0.145, 0, 0.145, 3, "W1"}},
                0,
                "",
                "this: 1 0.0000 0.1450 0.0000 0.0000 90.0000 w1 W1 | other: 1 0.0000 0.1450 0.0000 0.0000 -90.0000 w0 \n"},
        RelCase{"LCornerOtherWall",
                {{0, 0, 4, 0, "W1"}, {0.145, 0, 0.145, 3, "W1"}},
                1,
                "",
                "this: 1 0.0000 0.1450 0.0000 0.0000 -90.0000 w0 W1 | other: 1 0.0000 0.1450 0.0000 0.0000 90.0000 w1 \n"},
        // T junction: w1 (x 1.9275..2.0725, bottom line at x 2.0) begins in the middle of
        // w0's thickness. On w0 the meeting lies between its ends: reltype 3, 1.9275..2.0725;
        // on w1 it begins there: reltype 1, from -0.0725 to 0.0725 along it.
        RelCase{"TJunctionThroughWall",
                {{0, 0, 4, 0, "W1"}, {2.0725, 0.0725, 2.0725, 3, "W1"}},
                0,
                "",
                "this: 3 1.9275 2.0725 0.0000 0.0000 90.0000 w1 W1 | other: 1 -0.0725 0.0725 0.0000 0.0000 -90.0000 w0 \n"},
        RelCase{"TJunctionWallRunningIn",
                {{0, 0, 4, 0, "W1"}, {2.0725, 0.0725, 2.0725, 3, "W1"}},
                1,
                "",
                "this: 1 -0.0725 0.0725 0.0000 0.0000 -90.0000 w0 W1 | other: 3 1.9275 2.0725 0.0000 0.0000 90.0000 w1 \n"},
        // w1 runs at 45 degrees into w0 from its line's begin at (2, 0) (its bottom line
        // 0.0725 to the left of it). Its band of 0.145 / sin 45 = 0.2051 along w0 is shifted
        // by 0.145 between w0's two faces: on w0 the meeting runs from 2 - 0.2051 to 2.145,
        // and each face keeps 0.145 of it clear at one end. On w1 (its bottom line begins at
        // y 0.0513) the band of w0 lies from -0.145 to (0.145 - 0.0513) / sin 45 + 0.0725.
        RelCase{"AngledJunction",
                {{0, 0, 4, 0, "W1"}, {2, 0, 4, 2, "W1"}},
                0,
                "",
                "this: 3 1.7949 2.1450 0.1450 0.1450 45.0000 w1 W1 | other: 1 -0.1450 0.2051 0.1450 0.1450 -45.0000 w0 \n"},
        // w1 comes down along -y (over x 2.0725..2.2175) and ends 0.002 above w0's face at
        // y 0.145: nothing with the default tolerance, reltype 2 with 0.01.
        RelCase{"ShortDefaultTolerance",
                {{0, 0, 4, 0, "W1"}, {2.0725, 3, 2.0725, 0.147, "W1"}},
                1,
                "",
                "nil"},
        RelCase{"ShortWiderTolerance",
                {{0, 0, 4, 0, "W1"}, {2.0725, 3, 2.0725, 0.147, "W1"}},
                1,
                "0.01",
                "this: 2 2.8550 3.0000 0.0000 0.0000 -90.0000 w0 W1 | other: 3 2.0725 2.2175 0.0000 0.0000 90.0000 w1 \n"},
        // Parallel walls touching along y 0.145, and two walls end to end on one line.
        RelCase{"ParallelTouching", {{0, 0, 4, 0, "W1"}, {0, 0.145, 4, 0.145, "W1"}}, 0, "", "nil"},
        RelCase{"EndToEnd", {{0, 0, 4, 0, "W1"}, {4, 0, 8, 0, "W1"}}, 0, "", "nil"},
        RelCase{"Alone", {{0, 0, 4, 0, "W1"}}, 0, "", "nil"}),
    [](const ::testing::TestParamInfo<RelCase>& info) { return std::string(info.param.name); });

// Without the merge flag each layer of the neighbour is a meeting of its own; with it one.
// The layers of one element share their planes. The cache is built once per command: asked
// again, the command's cache answers.
TEST_F(ElemRelationsTest, MergeAndCacheLifetime)
{
    const API_Guid neighbour = MakeWall({0, 0, 4, 0, "W2"});
    const API_Guid asked = MakeWall({2.0725, 0.0725, 2.0725, 3, "W1"});
    (void)neighbour;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(asked, false, nullptr, 0));
        CWoxElemRelationCache& cache = GetElemRelationCache(env);
        EXPECT_EQ(cache.m_mapItems.size(), 3u);
        std::vector<CWoxElemRelationPair> pairs;
        EXPECT_EQ(cache.FindRelations(parent.GetMasterElemX(), pairs, false, 0.001), 2u);
        EXPECT_EQ(cache.FindRelations(parent.GetMasterElemX(), pairs, true, 0.001), 1u);
        // Both layers of the neighbour share the planes that enclose them.
        const API_Guid group = pairs.at(0).first.othergroup;
        EXPECT_NE(group, APINULLGuid);
        for (const auto& [guid, e] : cache.m_mapItems) {
            if (e.group == group) {
                EXPECT_NEAR(PlaneDist(e.planeB, {2, 0.145, 1}), 0.0, 1e-9);
            }
        }
        EXPECT_EQ(&GetElemRelationCache(env), &cache);
        env.End();
    });
}

// The arguments: their errors, as the script sees them.
TEST_F(ElemRelationsTest, ArgumentErrors)
{
    const std::vector<API_Guid> walls = {MakeWall({0, 0, 4, 0, "W1"})};
    EXPECT_EQ(RunScript(walls, "out = e(qp_request, 'elem_getrelations')"), "DoElemGetRelations: missing parameters");
    EXPECT_EQ(RunScript(walls, "out = e(qp_request, 'elem_getrelations', 'x')"), "DoElemGetRelations: bad guid");
    EXPECT_EQ(RunScript(walls, "out = e(qp_request, 'elem_getrelations', 12)"), "DoElemGetRelations: bad guid");
    EXPECT_EQ(RunScript(walls, "out = e(qp_request, 'elem_getrelations', '{11111111-2222-3333-4444-555555555555}')"),
              "DoElemGetRelations: opening parent failed");
}

// The fixture of the scenario own_data/elem_relations.lua: the L corner of the case LCorner
// (two W1 walls, w0 along +x from the origin 4 long, w1 along +y over x 0..0.145, both 2.7
// high), each layer with one plank standing in it (a stud 0.045 wide, linked both ways:
// 4000, 1003): the stud of w0 at (2, 0.05), the stud of w1 at (0.05, 1.5).
TEST_F(ElemRelationsTest, ScenarioFixture)
{
    const std::string path = std::string(WOX_SOURCE_DIR) + "/tests/scenarios/fixtures/elem_relations.json";
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        const int32_t plankPart = LoadDataLibrary();
        ASSERT_GT(plankPart, 0);
        WoxSettings().UpdateLibraryKinds();
        const API_Guid w0 = MakeWall({0, 0, 4, 0, "W1"});
        const API_Guid w1 = MakeWall({0.145, 0, 0.145, 3, "W1"});
        const struct {
            API_Guid layer;
            double x, y;
        } studs[] = {{w0, 2, 0.05}, {w1, 0.05, 1.5}};
        for (const auto& s : studs) {
            const API_Guid k =
                PlacePlankObject(plankPart, {s.x, s.y, 0, 0}, {{"iEndX", {2.7}}, {"B", {0.045}}}).guid;
            CWoxElemRefList refs;
            refs.Load(s.layer, false);
            refs.Refs().Add(kRefLayerPlank, k, 0, 0);
            InUndoStep([&] { ASSERT_EQ(refs.Save(false), NoError); });
            CWoxElemRefList back;
            back.Load(k, false);
            back.Refs().Add(kRefElemLayer, s.layer, 0, 0);
            InUndoStep([&] { ASSERT_EQ(back.Save(false), NoError); });
        }
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(path, error)) << error;
    }
    std::string error;
    ASSERT_TRUE(hostapp::OpenProjectFile(path, error)) << error;
    size_t layers = 0, planks = 0;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids()) {
        CWoxElemRefList refs;
        refs.Load(g, false);
        for (const CWoxElemRef& r : refs.Refs().Refs()) {
            layers += r.kind == kRefLayerPlank ? 1 : 0;
            planks += r.kind == kRefElemLayer ? 1 : 0;
        }
    }
    EXPECT_EQ(layers, 2u);
    EXPECT_EQ(planks, 2u);
}

}  // namespace woxtest
