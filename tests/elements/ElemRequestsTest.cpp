// Element scripts against the simulated host: the element requests of qp_request with their
// results and error texts, qp_hasedgex, the in-memory layer object, and the planks a script
// lists in gtblCreate (through elem_createplanks and through a layer's script node), on a
// wall element 3 m long and 2.7 m high, with or without an opening (1, 1)-(2, 2).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemLua.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentLua.h"
#include "elements/ElemPlanks.h"
#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace woxtest {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

const char* const kRequestMaterials =
    "<woxbuilder><materials>"
    "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='NOG' name='nogging' type='plank' shape='rect' thickness='0.045' height='0.095'/>"
    "</materials></woxbuilder>";

// One plank as the tests compare it: group, 2D line, material id.
struct ScriptPlank {
    std::string group;
    double x1, y1, x2, y2;
    std::string material;
};

std::string ShowPlanks(const std::vector<ScriptPlank>& rows)
{
    std::string out;
    char buf[200];
    for (const ScriptPlank& r : rows) {
        std::snprintf(buf, sizeof buf, "  {\"%s\", %.3f, %.3f, %.3f, %.3f, \"%s\"},\n", r.group.c_str(), r.x1, r.y1,
                      r.x2, r.y2, r.material.c_str());
        out += buf;
    }
    return out;
}

// Lines compare with their direction, within a millimetre, in any order of the planks.
void ExpectScriptPlanks(std::vector<ScriptPlank> got, std::vector<ScriptPlank> want)
{
    auto less = [](const ScriptPlank& a, const ScriptPlank& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (std::fabs(a.x1 - b.x1) > 0.0005)
            return a.x1 < b.x1;
        return a.y1 < b.y1 - 0.0005;
    };
    std::stable_sort(got.begin(), got.end(), less);
    std::stable_sort(want.begin(), want.end(), less);
    auto near = [](double u, double v) { return std::fabs(u - v) < 0.0015; };
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = got[i].group == want[i].group && got[i].material == want[i].material && near(got[i].x1, want[i].x1) &&
               near(got[i].y1, want[i].y1) && near(got[i].x2, want[i].x2) && near(got[i].y2, want[i].y2);
    EXPECT_TRUE(same) << "got:\n" << ShowPlanks(got) << "want:\n" << ShowPlanks(want);
}

PolyShape Rect(double w, double h, bool withOpening)
{
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddVertex(w, 0);
    p.AddVertex(w, h);
    p.AddVertex(0, h);
    p.CloseContour();
    if (withOpening) {
        p.AddVertex(1, 1);
        p.AddVertex(1, 2);
        p.AddVertex(2, 2);
        p.AddVertex(2, 1);
        p.CloseContour();
    }
    p.Finish();
    return p;
}

std::string Global(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    std::string out = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?");
    lua_pop(L, 1);
    return out;
}

// Lua helpers every test script gets: e(f, ...) the error text of a failing call ("ok" when
// it did not fail), edge(x1, y1, x2, y2) the gtblEdges index of that edge in either direction.
const char* const kLuaHelpers =
    "function e(...) local ok, err = pcall(...) if ok then return 'ok' end return tostring(err) end\n"
    "function edge(x1, y1, x2, y2)\n"
    "  local function n(a, b) return math.abs(a - b) < 1e-6 end\n"
    "  for i, t in pairs(gtblEdges) do\n"
    "    if (n(t.x1, x1) and n(t.y1, y1) and n(t.x2, x2) and n(t.y2, y2)) or\n"
    "       (n(t.x1, x2) and n(t.y1, y2) and n(t.x2, x1) and n(t.y2, y1)) then return i end\n"
    "  end\n"
    "  return -1\n"
    "end\n";

}  // namespace

class ElemRequestsTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kRequestMaterials);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        UseLayers("<layer type='core' thickness='0.145'/>");
    }

    // The elements document: type "T" of the layers given, type "T2" of one plain core
    // layer, and the scripts.
    void UseLayers(const std::string& layers, const std::string& scripts = "", const std::string& corners = "")
    {
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                      "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='yx'/></plank>"
                      "<scripts>" + scripts + "</scripts></settings><corners>" + corners + "</corners><elemtypes>\n"
                      "<elemtype id='T'><layers>" + layers + "</layers></elemtype>\n"
                      "<elemtype id='T2'><layers><layer type='core' thickness='0.1'/></layers></elemtype>\n"
                      "</elemtypes></elem></woxbuilder>\n");
        GetElemDoc().Reset();
    }

    // A new element of the type along (0, 0)-(3, 0), 2.7 high, its outline the polygon;
    // its master layer's GUID.
    // place, when given, places each layer instead.
    API_Guid MakeElement(const PolyShape& polygon, const char* type = "T", const char* id = "W1",
                         const std::function<void(CWoxElem&, const CWoxElemSettings&)>& place = nullptr)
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
            parent.CreateFromType(type, record);
            for (auto& l : parent.Layers()) {
                l->Outline().SetFromLine(record, {0, 0}, {3, 0}, kHalfPi);
                l->Outline().SetSinglePoly(polygon);
                if (place)
                    place(*l, record);
            }
            parent.GetMasterElemX().Params().SetElemIdText(id);
            parent.SaveAll();
            guid = parent.GetMasterElemX().Guid();
            EXPECT_TRUE(env.Close());
        });
        return guid;
    }

    // Opens the element with its planks in one command and hands its master layer over;
    // with save the planks are written and the layer saved, else nothing is committed.
    void InElement(const API_Guid& g, bool save, const std::function<void(CWoxElemParent&, CWoxElem&)>& body)
    {
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(g, true, nullptr, kElemLoadPlanks));
            CWoxElem& layer = parent.GetMasterElemX();
            body(parent, layer);
            if (save) {
                layer.Planks()->WritePlanks();
                layer.Save();
                EXPECT_TRUE(env.Close());
            } else {
                env.End();
            }
        });
    }

    // Runs the script (with the helpers) in the handler; the error of a failing run, else "".
    static std::string Run(CWoxElemLua& lua, const std::string& code)
    {
        const XmlNode node = XmlParseText("<t><![CDATA[" + std::string(kLuaHelpers) + code + "]]></t>", nullptr, nullptr);
        try {
            lua.RunFromXml(node);
        } catch (const std::exception& ex) {
            return ex.what();
        }
        return "";
    }

    static std::vector<ScriptPlank> Planks(CWoxElemPlanks& set)
    {
        std::vector<ScriptPlank> rows;
        for (const auto& e : set.Entries())
            if (!e->IsMarkedForDeletion())
                rows.push_back({e->groupText, e->line.P1.x, e->line.P1.y, e->line.P2.x, e->line.P2.y,
                                e->material != nullptr ? e->material->Id() : std::string("-")});
        return rows;
    }
};

// Every parent and layer request with a good call and its error texts, one handler after the
// other, as a script sees them.
TEST_F(ElemRequestsTest, RequestsAndTheirErrors)
{
    UseLayers("<layer type='core' thickness='0.145'><planks axis='x' group='P'><material id='STUD'/></planks></layer>"
              "<layer type='outer' thickness='0.045' spacepre='0.0'/>");
    // The outer layer 0.145 in front of the core along its normal, 0.1 longer at each end.
    const API_Guid g = MakeElement(Rect(3, 2.7, true), "T", "W1", [](CWoxElem& l, const CWoxElemSettings& record) {
        if (std::string(l.Settings().layerType) != "outer")
            return;
        const Vector3D n = l.Outline().normal * 0.145;
        l.Outline().SetFromLine(record, {-0.1 + n.x, n.y}, {3.1 + n.x, n.y}, kHalfPi);
        l.Outline().SetSinglePoly(Rect(3.2, 2.7, false));
    });
    const API_Guid other = MakeElement(Rect(3, 2.7, false), "T2", "W2");
    std::string coreGuid, outerGuid;
    InElement(g, false, [&](CWoxElemParent& parent, CWoxElem&) {
        for (const auto& l : parent.Layers())
            (std::string(l->Settings().layerType) == "core" ? coreGuid : outerGuid) = GS::GuidToString(l->Guid());
    });
    ASSERT_FALSE(coreGuid.empty());
    ASSERT_FALSE(outerGuid.empty());
    struct Row {
        const char* code;  // sets out
        std::string want;
    };
    const std::string otherText = GS::GuidToString(other);
    const Row rows[] = {
        {"out = e(qp_request, 'elem_openparent')", "OpenParent: missing layer id"},
        {"out = e(qp_request, 'elem_openparent', 'nonsense')", "OpenParent: bad guid"},
        {"out = e(qp_request, 'elem_openparent', '{11111111-2222-3333-4444-555555555555}')",
         "OpenParent: opening parent failed"},
        {"out = e(qp_request, 'elem_openlayer')", "OpenLayer: missing layer id"},
        {"out = e(qp_request, 'elem_openlayer', 'x')", "OpenLayer: bad guid"},
        {"out = e(qp_request, 'elem_openlayer', CORE)", "OpenLayer: given element guid not found"},
        // The table of the element: the master is the core layer, the outer one lies beside it.
        {"local t = qp_request('elem_openparent', CORE)\n"
         "out = string.format('%s %s %.3f %d', t.id, tostring(t.guid == CORE), t.thickness, #t.tblelems)\n"
         "for i, l in ipairs(t.tblelems) do\n"
         "  out = out .. string.format(' | %s %s %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f', l.type, l.id,\n"
         "    math.abs(l.zoff), l.xsize, l.ysize, l.thickness, l.x1off, l.x2off, l.y1off, l.y2off)\n"
         "end",
         "T true 0.190 2 | core T 0.000 3.000 2.700 0.145 0.000 0.000 0.000 0.000"
         " | outer T 0.145 3.200 2.700 0.045 0.100 0.100 0.000 0.000"},
        {"out = e(qp_request, 'elem_openlayer', OTHER)", "OpenLayer: given element guid not found"},
        // The core layer current: its GUID, its planks and the edges of its outline (4 outer
        // edges and the 4 of the opening).
        {"qp_request('elem_openlayer', CORE)\n"
         "out = string.format('%s %d %d %d %d', tostring(gGuidElem == CORE), gnPlanks, #gtblEdges,\n"
         "  gtblEdges[1].holeindex, gtblEdges[8].holeindex)",
         "true 0 8 0 1"},
        {"out = string.format('%.3f', qp_request('elemcorethickness'))", "0.145"},
        {"out = qp_request('elem_getpolyscount')", "1"},
        {"local i = qp_request('elem_getinfo')\n"
         "out = string.format('%.0f %.0f %.0f / %.0f %.0f %.0f', i.vecx.x, i.vecx.y, i.vecx.z, i.vecy.x, i.vecy.y,"
         " i.vecy.z)",
         "1 0 0 / 0 0 1"},
        {"qp_request('elem_getpoly') out = #gtblEdges .. ' ' .. gnPlanks", "8 0"},
        {"out = qp_request('elem_getstudmat')", ""},
        {"out = e(qp_request, 'elem_marknoplanks', 1, 2, 3)", "DoMarkNoPlanks: missing parameters"},
        {"out = e(qp_request, 'elem_marknoplanks', 2, 0, 1, 3)", "ok"},
        {"out = e(qp_request, 'elem_marknoplanks', 2, 0, 1e300, 3)", "DoMarkNoPlanks: bad parameters"},
        {"out = e(qp_request, 'elem_domarkings')", "DoElemMarkings: missing parameters"},
        {"out = e(qp_request, 'elem_domarkings', '<a><b></a>')",
         "Reading xml-file (Lua-script) failed: Line 1 column 9.\n\n<a><b></a>"},
        {"out = e(qp_request, 'elem_quantities')", "elem_quantities: missing parameters"},
        {"out = e(qp_request, 'elem_quantities', CORE)", "elem_quantities: missing parameters"},
        {"out = e(qp_request, 'elem_quantities', 'no guid', 1)", "Quantities: bad guid"},
        {"out = e(qp_request, 'elem_getrelations', CORE)", "ok"},
        {"out = e(qp_request, 'lintels')", "qp_request exception std::runtime_error: CWoxLintel::ParseLuaSettings: bad/missing lintel table"},
        {"out = e(qp_request, 'elem_moveside', 2)", "DoMoveSide: missing parameters"},
        {"out = e(qp_request, 'elem_moveside', 2, 1/0)", "DoMoveSide: bad distance"},
        {"out = e(qp_request, 'elem_moveside', 2, 1e300)", "DoMoveSide: bad distance"},
        {"out = e(qp_request, 'elem_moveside', -1e300, 0)", "ok"},
        {"out = e(qp_hasedgex, 1, 0)", "qp_hasedgex params missing"},
        {"out = e(qp_hasedgex, 0, 0, 1)", "qp_hasedgex: bad edge index"},
        {"out = e(qp_hasedgex, 9, 0, 1)", "qp_hasedgex: bad edge index"},
        {"qp_request('elem_closelayer') out = tostring(gGuidElem) .. ' ' .. tostring(gElemIdStamp)", "nil nil"},
        // Without a current layer the layer requests go on to the piece requests.
        {"out = e(qp_request, 'elemcorethickness')", "ok"},
        // The parent closed while its layer is current: the layer is gone from the script.
        {"qp_request('elem_openlayer', OUTER) qp_request('elem_closeparent')\n"
         "out = tostring(gGuidElem) .. ' ' .. e(qp_request, 'elem_getpoly') .. ' ' .. e(qp_request, 'elem_openlayer',"
         " OUTER)",
         "nil ok OpenLayer: given element guid not found"},
    };
    InElement(g, false, [&](CWoxElemParent&, CWoxElem&) {
        CWoxElemParentLua lua;
        lua_State* L = lua.State();
        for (const auto& [name, value] : {std::pair{"CORE", coreGuid}, {"OUTER", outerGuid}, {"OTHER", otherText}}) {
            lua_pushstring(L, value.c_str());
            lua_setglobal(L, name);
        }
        for (const Row& r : rows) {
            SCOPED_TRACE(r.code);
            EXPECT_EQ(Run(lua, std::string("out = nil\n") + r.code), "");
            EXPECT_EQ(Global(L, "out"), r.want);
        }
        EXPECT_EQ(lua.CurElem(), nullptr);
        EXPECT_TRUE(lua.EmbeddedParent().Layers().empty());
    });
}

// elem_getpoly loads the first polygon only; elem_getpolyscount counts them all.
TEST_F(ElemRequestsTest, FirstPolygonOnly)
{
    const API_Guid g = MakeElement(Rect(3, 2.7, true));
    InElement(g, false, [&](CWoxElemParent&, CWoxElem& layer) {
        PolyShape second;
        second.SetRect(5, 0, 6, 1);
        layer.Outline().polys.items.push_back(second);
        layer.ClearRotatedOutline();
        CWoxElemLua lua(&layer);
        EXPECT_EQ(Run(lua, "qp_request('elem_getpoly')\n"
                           "out = qp_request('elem_getpolyscount') .. ' ' .. #gtblEdges .. ' ' .. gtblEdges[8].holeindex"),
                  "");
        EXPECT_EQ(Global(lua.State(), "out"), "2 8 1");
        EXPECT_EQ(lua.Edges().size(), 8u);
        EXPECT_NEAR(lua.EdgeBox().xMax, 3.0, 1e-9) << "the box of the first polygon's edges";
        // Without a polygon.
        layer.Outline().polys.items.clear();
        layer.ClearRotatedOutline();
        EXPECT_EQ(Run(lua, "out = e(qp_request, 'elem_getpoly')"), "");
        EXPECT_EQ(Global(lua.State(), "out"), "LuaGetPoly: Index out of range");
    });
}

// elem_closeparent saves its layers first only with the flag 1.
TEST_F(ElemRequestsTest, CloseParentSavesWithTheFlag)
{
    const API_Guid g = MakeElement(Rect(3, 2.7, false));
    for (const char* flag : {"", ", 0", ", 1"}) {
        SCOPED_TRACE(flag);
        InElement(g, false, [&](CWoxElemParent&, CWoxElem&) {
            CWoxElemParentLua lua;
            lua_pushstring(lua.State(), GS::GuidToString(g).c_str());
            lua_setglobal(lua.State(), "G");
            EXPECT_EQ(Run(lua, "qp_request('elem_openparent', G) qp_request('elem_openlayer', G)\n"
                               "ac_objectopen(G) ac_objectset('iVersion', 9) ac_objectclose()\n"
                               "qp_request('elem_closeparent'" + std::string(flag) + ")"),
                      "");
        });
        double priority = 0.0;
        for (const hostapp::LibParam& p : PieceFixture::Model(g).params)
            if (p.name == "iVersion" && !p.numbers.empty())
                priority = p.numbers[0];
        EXPECT_EQ(priority == 9.0, std::string(flag) == ", 1");
    }
}

// The current layer opened as an object is the layer in memory: what the script sets, the
// layer has; the host is not told. Any other GUID is opened from the host.
TEST_F(ElemRequestsTest, LayerObjectInMemory)
{
    const API_Guid g = MakeElement(Rect(3, 2.7, false));
    const API_Guid other = MakeElement(Rect(3, 2.7, false), "T2", "W2");
    InElement(g, false, [&](CWoxElemParent&, CWoxElem& layer) {
        CWoxElemLua lua(&layer);
        lua_pushstring(lua.State(), GS::GuidToString(other).c_str());
        lua_setglobal(lua.State(), "OTHER");
        EXPECT_EQ(Run(lua, "ac_objectopen(gGuidElem) m = ac_objectget('iVersion') ac_objectset('iVersion', 4)\n"
                           "mode = 1 ac_objectclose()\n"
                           "ac_objectopen(OTHER) t = ac_objectget('iThickness') ac_objectclose()"),
                  "");
        EXPECT_EQ(layer.Params().GetNumX("iVersion"), 4.0);
        EXPECT_EQ(lua.ObjectMode(), 0);
        EXPECT_EQ(Global(lua.State(), "t"), "0.1") << "the other element read from the host";
    });
    for (const hostapp::LibParam& p : PieceFixture::Model(g).params) {
        if (p.name == "iVersion" && !p.numbers.empty()) {
            EXPECT_NE(p.numbers[0], 4.0) << "the host's layer is unchanged";
        }
    }
}

// A drawing stamp is an in-memory object too: gGuidElemStamp names it, ac_objectset changes
// its parameters and ac_objectclose gives its record back, without the host.
TEST_F(ElemRequestsTest, StampObjectInMemory)
{
    const API_Guid g = MakeElement(Rect(3, 2.7, false));
    InElement(g, false, [&](CWoxElemParent&, CWoxElem& layer) {
        API_Element stamp = layer.Elem(), mask = layer.Mask();
        vx::CParamHandler params;
        ASSERT_TRUE(params.CopyFrom(layer.Params()));
        CWoxElemLua lua;
        lua.SetStampElem(&stamp, &mask, &params);
        EXPECT_EQ(Global(lua.State(), "gGuidElemStamp"), GS::GuidToString(stamp.header.guid));
        EXPECT_EQ(Run(lua, "ac_objectopen(gGuidElemStamp) ac_objectset('iVersion', 7) ac_objectclose()"), "");
        EXPECT_EQ(params.GetNumX("iVersion"), 7.0);
        EXPECT_NE(layer.Params().GetNumX("iVersion"), 7.0) << "the layer is another object";
    });
}

// elem_getstudmat: without a plank set the core material of the element type, and without
// one the error of the request as it stands; with planks the first "vertical*" plank's
// material. Selectors are compared after lower-casing, exactly.
TEST_F(ElemRequestsTest, StudMaterialAndSelectors)
{
    UseLayers("<layer type='core' thickness='0.145'><planks axis='y'><material id='NOG'/></planks></layer>");
    const API_Guid withMat = MakeElement(Rect(3, 2.7, false));
    const API_Guid without = MakeElement(Rect(3, 2.7, false), "T2", "W2");
    struct Row {
        API_Guid guid;
        bool planks;
        const char* code;
        const char* want;
    };
    const Row rows[] = {
        {withMat, false, "out = qp_request('elem_getstudmat')", "NOG"},
        {without, false, "out = e(qp_request, 'elem_getstudmat')", "elem_createplanks: planks not opened"},
        {withMat, true,
         "gtblCreate = {{group='horizontal', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='NOG'},"
         " {group='vertical_a', x1=1, y1=0.6, x2=1, y2=2, id='STUD'}}\n"
         "qp_request('elem_createplanks') out = qp_request('elem_getstudmat')",
         "STUD"},
        {withMat, false, "out = qp_request('ELEM_GetPolysCount')", "1"},
        {withMat, false, "out = select('#', qp_request('elem_getpolyscount '))", "0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            ASSERT_TRUE(parent.Open(r.guid, true, nullptr, r.planks ? kElemLoadPlanks : 0));
            CWoxElemLua lua(&parent.GetMasterElemX());
            EXPECT_EQ(Run(lua, r.code), "");
            EXPECT_EQ(Global(lua.State(), "out"), r.want);
            env.End();
        });
    }
}

// A layer of an element that loads its planks, but without a plank set of its own, is
// refused from C++ with an exception (not a Lua error, which would end the host) and nothing
// stays current; inside a request the same text is the Lua error.
TEST_F(ElemRequestsTest, LayerWithoutPlanksRefused)
{
    const API_Guid g = MakeElement(Rect(3, 2.7, false));
    InElement(g, false, [&](CWoxElemParent& parent, CWoxElem&) {
        CWoxElem stray(&parent);
        stray.Open(g);
        ASSERT_EQ(stray.Planks(), nullptr);
        try {
            CWoxElemLua lua(&stray);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& ex) {
            EXPECT_STREQ(ex.what(), "LuaGetPoly: Planks not opened");
        }
        CWoxElemLua lua;
        EXPECT_THROW(lua.SetCurElem(&stray), std::runtime_error);
        EXPECT_EQ(lua.CurElem(), nullptr);
        EXPECT_EQ(Global(lua.State(), "gGuidElem"), "nil");
    });
}

// qp_hasedgex on the outline with its opening: a strip from the edge in the direction to
// the grown edge box, and whether another edge runs inside it.
TEST_F(ElemRequestsTest, HasEdgeInFront)
{
    const API_Guid g = MakeElement(Rect(3, 2.7, true));
    struct Row {
        const char* edge;  // x1, y1, x2, y2
        double dx, dy;
        bool want;
    };
    const Row rows[] = {
        {"0, 0, 3, 0", 0, 1, true},      // the opening and the top above the bottom
        {"0, 0, 3, 0", 0, -1, false},    // nothing below
        {"0, 0, 3, 0", 1, 0, false},     // along itself: an empty strip
        {"0, 0, 0, 2.7", 1, 0, true},    // the opening right of the left edge
        {"0, 0, 0, 2.7", -1, 0, false},
        {"1, 1, 1, 2", -1, 0, true},     // the left edge of the wall seen from the opening
        {"1, 2, 2, 2", 0, 1, true},      // the top above the opening
        {"1, 1, 2, 1", 1, 1, true},      // slanting up to the right: the opening's right side
    };
    InElement(g, false, [&](CWoxElemParent&, CWoxElem& layer) {
        CWoxElemLua lua(&layer);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.edge) + " " + std::to_string(r.dx) + " " + std::to_string(r.dy));
            char code[200];
            std::snprintf(code, sizeof code, "i = edge(%s) out = tostring(qp_hasedgex(i, %g, %g))", r.edge, r.dx,
                          r.dy);
            EXPECT_EQ(Run(lua, code), "");
            EXPECT_NE(Global(lua.State(), "i"), "-1");
            EXPECT_EQ(Global(lua.State(), "out"), r.want ? "true" : "false");
        }
    });
}

// elem_marknoplanks adds to the forced areas only while the corner rules of a planks node
// run; the rectangle is the same whichever corners are given.
TEST_F(ElemRequestsTest, MarkNoPlanksInTheCornerPass)
{
    const API_Guid g = MakeElement(Rect(3, 2.7, false));
    struct Row {
        const char* args;
    };
    InElement(g, false, [&](CWoxElemParent&, CWoxElem& layer) {
        for (const char* args : {"2, 0, 1, 3", "0, 3, 1, 0"}) {
            SCOPED_TRACE(args);
            CWoxElemLua lua(&layer);
            // Outside the pass: nothing.
            ASSERT_EQ(CWoxElemLua::MarkNoPlanksTarget(), nullptr);
            EXPECT_EQ(Run(lua, std::string("qp_request('elem_marknoplanks', ") + args + ")"), "");
            // During it.
            PolyShapeList areas;
            CWoxElemLua::MarkNoPlanksTarget() = &areas;
            const std::string err = Run(lua, std::string("qp_request('elem_marknoplanks', ") + args + ")");
            CWoxElemLua::MarkNoPlanksTarget() = nullptr;
            EXPECT_EQ(err, "");
            ASSERT_EQ(areas.items.size(), 1u);
            const Box2DData& b = areas.items.front().Box();
            const bool firstRow = std::string(args) == "2, 0, 1, 3";
            EXPECT_NEAR(b.xMin, firstRow ? 1 : 0, 1e-9);
            EXPECT_NEAR(b.xMax, firstRow ? 2 : 1, 1e-9);
            EXPECT_NEAR(b.yMin, 0, 1e-9);
            EXPECT_NEAR(b.yMax, 3, 1e-9);
        }
    });
}

// elem_marknoplanks from a corner script while the planks node's corner rules run: the
// spacing studs keep out of the marked rectangle, given from either pair of corners.
TEST_F(ElemRequestsTest, MarkNoPlanksFromACornerScript)
{
    struct Row {
        const char* args;  // elem_marknoplanks's, "" no corner
        double xMin, xMax;
    };
    const Row rows[] = {{"", 0, 0}, {"2, 0, 1, 3", 1, 2}, {"0, 3, 1, 0", 0, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args);
        UseLayers("<layer type='core' thickness='0.145'>"
                  "<planks axis='y' group='S' skipaxis='1' spacing='0.3'><material id='STUD'/></planks></layer>",
                  "", std::string("<corner id='NP'><script>function OnPlanksCreated(t, g, l, n) "
                                  "qp_request('elem_marknoplanks', ") + r.args + ") end</script></corner>");
        const API_Guid g = MakeElement(Rect(3, 2.7, false));
        std::vector<ScriptPlank> made;
        InElement(g, false, [&](CWoxElemParent&, CWoxElem& layer) {
            if (r.args[0] != '\0')
                layer.XmlDocs().second =
                    XmlParseText("<elemcorners><corner1 id='NP'>x</corner1></elemcorners>", nullptr, nullptr);
            layer.Planks()->RecreatePlanks(nullptr);
            made = Planks(*layer.Planks());
        });
        size_t inside = 0, studs = 0;
        for (const ScriptPlank& p : made) {
            if (p.group != "S_spacing")
                continue;
            ++studs;
            inside += p.x1 > r.xMin + 0.03 && p.x1 < r.xMax - 0.03;
        }
        EXPECT_GT(studs, 3u) << ShowPlanks(made);
        EXPECT_EQ(inside, 0u) << ShowPlanks(made);
        EXPECT_EQ(CWoxElemLua::MarkNoPlanksTarget(), nullptr) << "withdrawn after the corner rules";
    }
}

// gtblCreate through elem_createplanks: the fields of its entries and the edge cases, each
// row on a fresh layer with the opening; planks or the error text.
TEST_F(ElemRequestsTest, CreatePlanksFromTheTable)
{
    struct Row {
        const char* name;
        const char* code;
        std::vector<ScriptPlank> want;
        const char* error;  // part of the failure text, "" for none
    };
    const std::vector<Row> rows = {
        {"empty", "gtblCreate = {}", {}, ""},
        {"missing, the operations still read", "gxmlOperations = '<operations>'", {}, "(Lua-script)"},
        {"one plank", "gtblCreate = {{group='A', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='STUD'}}",
         {{"A", 0.5, 0.5, 2.5, 0.5, "STUD"}}, ""},
        {"group and line carried on",
         "gtblCreate = {{group='A', x1=0.2, y1=0.3, x2=0.2, y2=2.5, id='STUD'}, {x1=2.8, id='STUD'}, {y1=0.5, x2=2.6}}",
         {{"A", 0.2, 0.3, 0.2, 2.5, "STUD"}, {"A", 2.8, 0.3, 0.2, 2.5, "STUD"}, {"A", 2.8, 0.5, 2.6, 2.5, "-"}}, ""},
        {"no material id: no material record",
         "gtblCreate = {{group='A', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='NOPE'}}", {{"A", 0.5, 0.5, 2.5, 0.5, "-"}},
         ""},
        {"extendtoelem 1 across the opening",
         "gtblCreate = {{group='E', x1=0.5, y1=1.5, x2=2.5, y2=1.5, id='NOG', extendtoelem=1}}",
         {{"E", 0, 1.5, 1, 1.5, "NOG"}, {"E", 2, 1.5, 3, 1.5, "NOG"}}, ""},
        {"extendtoelem 2 below the opening",
         "gtblCreate = {{group='E', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='NOG', extendtoelem=2}}",
         {{"E", 0, 0.5, 3, 0.5, "NOG"}}, ""},
        {"mayturn", "gtblCreate = {{group='M', x1=2.5, y1=0.5, x2=0.5, y2=0.5, id='STUD', mayturn=1, rotangle=30}}",
         {{"M", 0.5, 0.5, 2.5, 0.5, "STUD"}}, ""},
        {"mayturn without an id keeps the line",
         "gtblCreate = {{group='M', x1=2.5, y1=0.5, x2=0.5, y2=0.5, mayturn=1}}", {{"M", 2.5, 0.5, 0.5, 0.5, "-"}},
         ""},
        {"overlap in mode 0 drops the second",
         "gtblCreate = {{group='A', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='STUD'},"
         " {group='B', x1=1, y1=0.5, x2=2, y2=0.5, id='STUD'}}",
         {{"A", 0.5, 0.5, 2.5, 0.5, "STUD"}}, ""},
        {"an entry that is no table; the plank before stays",
         "gtblCreate = {{group='A', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='STUD'}, 7}", {{"A", 0.5, 0.5, 2.5, 0.5, "STUD"}},
         "gtblCreate[2] is not a table"},
        {"a first entry without its line", "gtblCreate = {{group='A', x1=0.5, y1=0.5, y2=0.5}}", {},
         "gtblCreate[1]: x2 missing"},
        {"a coordinate beyond any model", "gtblCreate = {{group='A', x1=0.5, y1=0.5, x2=1e300, y2=0.5}}", {},
         "gtblCreate[1]: x2 out of range"},
        {"a size beyond any model",
         "gtblCreate = {{group='A', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='STUD', height=-1e9}}", {},
         "gtblCreate[1]: height out of range"},
        {"xmlsettings that do not parse",
         "gtblCreate = {{group='A', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='STUD', xmlsettings='<a>'}}",
         {{"A", 0.5, 0.5, 2.5, 0.5, "STUD"}}, "Reading xml-file (Lua-script) failed: Line 1"},
        {"postlua makes its own plank",
         "gtblCreate = {{group='A', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='STUD', postlua=[[<s>"
         "gtblCreate = {{group='P' .. gnPlanks, x1=0.5, y1=2.5, x2=2.5, y2=2.5, id='NOG'}}"
         " qp_request('elem_createplanks')</s>]]}}",
         {{"A", 0.5, 0.5, 2.5, 0.5, "STUD"}, {"P1", 0.5, 2.5, 2.5, 2.5, "NOG"}}, ""},
    };
    const API_Guid g = MakeElement(Rect(3, 2.7, true));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        InElement(g, false, [&](CWoxElemParent&, CWoxElem& layer) {
            CWoxElemLua lua(&layer);
            const std::string err = Run(lua, std::string(r.code) + "\nqp_request('elem_createplanks')");
            if (r.error[0] == '\0')
                EXPECT_EQ(err, "");
            else
                EXPECT_THAT(err, ::testing::HasSubstr(r.error));
            ExpectScriptPlanks(Planks(*layer.Planks()), r.want);
        });
    }
}

// The plank fields applied after the plank is made: sizes, fixed length, xmlsettings, the
// turned section of mayturn, and the square end cuts of extendtoelem 2 on a slanted edge.
TEST_F(ElemRequestsTest, CreatedPlankSettings)
{
    PolyShape slanted;
    slanted.AddVertex(0, 0);
    slanted.AddVertex(3, 0);
    slanted.AddVertex(2.5, 2.7);
    slanted.AddVertex(0, 2.7);
    slanted.CloseContour();
    slanted.Finish();
    const API_Guid g = MakeElement(slanted);
    InElement(g, false, [&](CWoxElemParent&, CWoxElem& layer) {
        CWoxElemLua lua(&layer);
        EXPECT_EQ(Run(lua, "gtblCreate = {\n"
                           " {group='S', x1=0.5, y1=0.5, x2=2.0, y2=0.5, id='STUD', thickness=0.06, height=0.2,"
                           "  xmlsettings=\"<x><objparam name='iPriority'>5</objparam></x>\"},\n"
                           " {group='M', x1=2.0, y1=1.0, x2=0.5, y2=1.0, id='STUD', mayturn=1, rotangle=30},\n"
                           " {group='X', x1=0.5, y1=2.0, x2=1.0, y2=2.0, id='NOG', extendtoelem=2},\n"
                           " {group='Q', x1=0.5, y1=1.5, x2=1.0, y2=1.5, id='NOG', extendtoelem=1}}\n"
                           "qp_request('elem_createplanks')"),
                  "");
        const CWoxElemOutline& outline = layer.GetRotatedOutline();
        std::map<std::string, CWoxElemPlankDef*> by;
        for (const auto& e : layer.Planks()->Entries())
            by[e->groupText] = e.get();
        ASSERT_EQ(by.size(), 4u);
        const CWoxPlankBody s(by["S"]->plank);
        EXPECT_NEAR(s.bottomLine.width, 0.06, 1e-9);
        EXPECT_NEAR(s.bottomLine.height, 0.2, 1e-9);
        EXPECT_EQ(by["S"]->plank->GetParams().GetNumX("iPriority"), 5.0);
        const CWoxPlankBody m(by["M"]->plank);
        EXPECT_NEAR(outline.normal.SignedAngle(m.bottomLine.zDir, m.bottomLine.xDir), -30 * kHalfPi / 90, 1e-6);
        // The slanted end of X cut on the right edge's plane; Q only clipped, no ending.
        const CWoxPlankBody x(by["X"]->plank);
        const double rightAt2 = 3.0 - 0.5 * 2.0 / 2.7;
        // The nominal end is the plank's longest point on the slanted plane.
        EXPECT_NEAR(by["X"]->line.P2.x, rightAt2, 0.005);
        EXPECT_GT(by["X"]->plank->GetMcList().Size(), 0u);
        EXPECT_EQ(by["Q"]->plank->GetMcList().Size(), 0u);
        EXPECT_NEAR(by["Q"]->line.P2.x, 3.0 - 0.5 * 1.5 / 2.7, 1e-3);
    });
}

// A script node of the layer node runs in the regeneration: it sees the planks made before
// it (through "#n" and "#qp_elemdata") and lays its own; force 1 over a spacing stud
// replaces the stud, force 0 is dropped. "#0" is no plank of the list.
TEST_F(ElemRequestsTest, ScriptNodeThroughRecreatePlanks)
{
    const char* script =
        "<script id='over'><![CDATA["
        "for i = 1, gnPlanks do\n"
        "  ac_objectopen('#' .. i) local d = ac_objectget('#qp_elemdata') ac_objectclose()\n"
        "  if math.abs(d.x1 - d.x2) < 1e-6 and d.index == i and not gx then gx = d.x1 end\n"
        "end\n"
        "zero = pcall(ac_objectopen, '#0')\n"
        "if zero then ac_objectclose() end\n"
        "function over(force)\n"
        "  gtblCreate = {{group='F' .. force .. (zero and '#0 opened' or ''), x1=gx, y1=0.5, x2=gx, y2=2.0, id='NOG',"
        " force=force}}\n"
        "end]]></script>";
    for (int force : {0, 1}) {
        SCOPED_TRACE(force);
        UseLayers(std::string("<layer type='core' thickness='0.145'>"
                              "<planks axis='y' group='S' skipaxis='1' spacing='0.6'><material id='STUD'/></planks>"
                              "<script ref='over'>over(") + std::to_string(force) + ")</script></layer>",
                  script);
        const API_Guid g = MakeElement(Rect(3, 2.7, false));
        std::vector<ScriptPlank> made;
        InElement(g, true, [&](CWoxElemParent&, CWoxElem& layer) {
            layer.Planks()->RecreatePlanks(nullptr);
            made = Planks(*layer.Planks());
        });
        size_t studs = 0, forced = 0;
        double forcedX = -1;
        for (const ScriptPlank& p : made) {
            studs += p.group == "S_spacing";
            EXPECT_NE(p.group, "F1#0 opened") << "#0 is no plank of the list";
            if (p.group[0] == 'F') {
                ++forced;
                forcedX = p.x1;
            }
        }
        ASSERT_GT(studs + forced, 0u) << ShowPlanks(made);
        if (force == 1) {
            EXPECT_EQ(forced, 1u) << ShowPlanks(made);
            for (const ScriptPlank& p : made) {
                if (p.group == "S_spacing") {
                    EXPECT_GT(std::fabs(p.x1 - forcedX), 0.01) << "the stud under the forced plank is gone";
                }
            }
        } else {
            EXPECT_EQ(forced, 0u) << ShowPlanks(made);
        }
    }
}

// editplank, cutplank and joinplanks keep the set's entries: an edited plank's entry is
// measured again, a cut adds its new piece to the set, a join measures the joined plank.
TEST_F(ElemRequestsTest, PlankRequestsKeepTheSet)
{
    const API_Guid g = MakeElement(Rect(3, 2.7, false));
    InElement(g, false, [&](CWoxElemParent&, CWoxElem& layer) {
        CWoxElemLua lua(&layer);
        EXPECT_EQ(Run(lua, "gtblCreate = {{group='A', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='STUD'}}\n"
                           "qp_request('elem_createplanks') qp_request('elem_getpoly')\n"
                           "ac_objectopen('#1') local d = ac_objectget('#qp_elemdata')\n"
                           "qp_request('editplank', {guid=d.ptr, elemdata={x1=0.2, y1=0.8, z1=d.z1, x2=2.8, y2=0.8,"
                           " z2=d.z2}})\n"
                           "ac_objectclose()"),
                  "");
        ExpectScriptPlanks(Planks(*layer.Planks()), {{"A", 0.2, 0.8, 2.8, 0.8, "STUD"}});
        EXPECT_EQ(Run(lua, "ac_objectopen('#1') cut = qp_request('cutplank', {pa=1, pb=0, pc=0, pd=-1.5})"
                           " ac_objectclose()"),
                  "");
        // The adopted piece's entry has no material record of its own.
        ExpectScriptPlanks(Planks(*layer.Planks()), {{"A", 0.2, 0.8, 1.5, 0.8, "STUD"}, {"A", 1.5, 0.8, 2.8, 0.8, "-"}});
        EXPECT_EQ(Run(lua, "qp_request('elem_getpoly')\n"
                           "ac_objectopen('#1') a = ac_objectget('#qp_elemdata').ptr ac_objectclose()\n"
                           "ac_objectopen('#2') b = ac_objectget('#qp_elemdata').ptr ac_objectclose()\n"
                           "joined = tostring(qp_request('joinplanks', a, b))"),
                  "");
        EXPECT_EQ(Global(lua.State(), "joined"), "true");
        std::vector<ScriptPlank> left = Planks(*layer.Planks());
        ExpectScriptPlanks(left, {{"A", 0.2, 0.8, 2.8, 0.8, "STUD"}});
    });
}

// "#qp_elemdata" answers for the plank of the set last looked up only: a lookup that names no
// plank of the list ("#2" of one plank) leaves none chosen.
TEST_F(ElemRequestsTest, PlankDataOfTheLastLookupOnly)
{
    const API_Guid g = MakeElement(Rect(3, 2.7, false));
    InElement(g, false, [&](CWoxElemParent&, CWoxElem& layer) {
        CWoxElemLua lua(&layer);
        EXPECT_EQ(Run(lua, "gtblCreate = {{group='A', x1=0.5, y1=0.5, x2=2.5, y2=0.5, id='STUD'}}\n"
                           "qp_request('elem_createplanks') qp_request('elem_getpoly')\n"
                           "ac_objectopen('#1') first = ac_objectget('#qp_elemdata').index ac_objectclose()\n"
                           "beyond = tostring(pcall(ac_objectopen, '#2'))\n"
                           "local ok, d = pcall(ac_objectget, '#qp_elemdata')\n"
                           "after = ok and type(d) == 'table' and 'the table of #1' or 'none'"),
                  "");
        EXPECT_EQ(Global(lua.State(), "first"), "1");
        EXPECT_EQ(Global(lua.State(), "beyond"), "false");
        EXPECT_EQ(Global(lua.State(), "after"), "none");
        EXPECT_EQ(lua.CurPlankEntry(), nullptr);
    });
}

// The project of the scenario own_data/elem_script_planks.lua (tests/scenarios/fixtures/
// README.md), made by the add-on's own code: run with UPDATE_GOLDEN=1 to make it anew,
// otherwise the stored file is checked. A wall (0, 0)-(4, 0), 0.2 thick and 2.5 high, with a
// window 0.8 wide and 1.2 high centred 1.0 along it on a 0.9 sill; on its left face an element
// of the type SW2 (defined by the scenario): its core layer (0.145) on the face, its outer
// layer (0.048) 0.145 in front, each laid on the wall from it as its source, 4 x 2.5 with the
// window's hole (0.6, 0.9)-(1.4, 2.1) that the wall's body gives.
TEST_F(ElemRequestsTest, ScenarioFixture)
{
    const std::string path = std::string(WOX_SOURCE_DIR) + "/tests/scenarios/fixtures/elem_script_wall.json";
    WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                  "<woxbuilder><elem><elemtypes>\n"
                  "<elemtype id='SW2' name='Scripted wall'><layers><layer type='core' thickness='0.145'/>"
                  "<layer type='outer' thickness='0.048' spacepre='0.0'/></layers></elemtype>\n"
                  "</elemtypes></elem></woxbuilder>\n");
    GetElemDoc().Reset();
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        hostapp::Application& app = hostapp::Application::Get();
        hostapp::ElementRec* wall = app.FindElement(app.AddElement(API_WallID));
        wall->rec.wall.begC = {0, 0};
        wall->rec.wall.endC = {4, 0};
        wall->rec.wall.thickness = 0.2;
        wall->rec.wall.height = 2.5;
        const API_Guid wallGuid = wall->rec.header.guid;
        hostapp::ElementRec* window = app.FindElement(app.AddElement(API_WindowID));
        window->rec.window.owner = wallGuid;
        window->rec.window.objLoc = 1.0;
        window->rec.window.lower = 0.9;
        window->rec.window.openingBase.width = 0.8;
        window->rec.window.openingBase.height = 1.2;
        CWoxElemSettings record;
        record.wallAnchor = 2;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            parent.CreateFromType("SW2", record);
            // The layers on the wall's face, the window's hole cut by the opening collection.
            parent.SetFromSources({wallGuid});
            parent.GetMasterElemX().Params().SetElemIdText("SW-1");
            parent.SaveAll();
            EXPECT_TRUE(env.Close());
        });
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(path, error)) << error;
    }
    std::string error;
    ASSERT_TRUE(hostapp::OpenProjectFile(path, error)) << error;
    WoxSettings().UpdateLibraryKinds();
    std::vector<API_Guid> layers;
    size_t walls = 0, windows = 0;
    for (const API_Guid& g : hostapp::Application::Get().ElementGuids()) {
        const API_ElemTypeID type = PieceFixture::Fetch(g).header.typeID;
        walls += type == API_WallID;
        windows += type == API_WindowID;
        if (type == API_ObjectID)
            layers.push_back(g);
    }
    EXPECT_EQ(walls, 1u);
    EXPECT_EQ(windows, 1u);
    ASSERT_EQ(layers.size(), 2u);
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(layers[0], true, nullptr, 0));
    ASSERT_EQ(parent.Layers().size(), 2u);
    EXPECT_EQ(parent.GetElemTypeId(), "SW2");
    EXPECT_EQ(std::string(parent.GetMasterElemX().Settings().layerType), "core");
    for (const auto& l : parent.Layers()) {
        ASSERT_EQ(l->Outline().polys.items.size(), 1u);
        const Box2DData& b = l->Outline().FrontPolyX().Box();
        EXPECT_NEAR(b.xMax - b.xMin, 4.0, 1e-9);
        EXPECT_NEAR(b.yMax - b.yMin, 2.5, 1e-9);
        PolyShapePtrList holes;
        l->Outline().FrontPolyX().GetHoles(holes);
        ASSERT_EQ(holes.Size(), 1u);
        const Box2DData& h = holes.Front()->Box();
        EXPECT_NEAR(h.xMin, 0.6, 1e-9);
        EXPECT_NEAR(h.yMin, 0.9, 1e-9);
        EXPECT_NEAR(h.xMax, 1.4, 1e-9);
        EXPECT_NEAR(h.yMax, 2.1, 1e-9);
        EXPECT_EQ(l->Sources().size(), 1u);
    }
    env.End();
}

}  // namespace woxtest
