// qp_request and the pieces scripts open, as scripts reach them: Lua chunks run in a piece
// script host inside an operation environment against the simulated host, each with the
// result it leaves in `r` or its exact error text.
//
// Oracle: planks of the shipped plank part lie along the x axis from their placement, so
// their ends, lengths and end planes are known by hand; planes are compared up to the sign
// of their equation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <lua.hpp>

#include "Attributes.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PieceScriptFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "DG.h"
#include "DGHost.h"
#include "covers/CoverPlankData.h"
#include "elements/ElemParentLua.h"
#include "machining/CutPlankEnd.h"
#include "machining/McEndings.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/AcadLogWnd.h"
#include "shell/BlocksXml.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;
using woxtest::InUndoStep;

const char* kBlocks =
    "<woxbuilder><materials>"
    "<material id='P50' name='Plank 50' type='plank' shape='rect' thickness='0.05' height='0.15' m3factor='1.5'/>"
    "<material id='L200' name='Log 200' shape='plane' thickness='0.2' height='0.2'/>"
    "</materials>"
    "<observer><![CDATA[\n"
    "calls = 0\n"
    "function OnPostClean(ref, mode) calls = calls + 1 lastmode = mode return 0 end\n"
    "]]></observer></woxbuilder>";

class PieceRequests : public woxtest::PieceScriptFixture {
protected:
    void SetUp() override
    {
        PieceScriptFixture::SetUp();
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kBlocks);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }

    // A plank of the shipped part from (x, y) along the x axis (angle 0) or turned by angle.
    API_Guid Plank(double x, double y, double length, double angle = 0.0)
    {
        return woxtest::PlacePlankObject(part_, {x, y, 0, angle}, {{"iEndX", {length}}}).guid;
    }
    API_Guid Object(const char* partName)
    {
        const int32_t index = hostapp::Library::Get().IndexOfName(partName);
        EXPECT_GT(index, 0) << partName;
        return woxtest::PlacePlankObject(index, {}, {}).guid;
    }
    static IWoxPlankHandler* Piece(const API_Guid& g) { return WoxSettings().FindPlankHandler(g, true); }
    // Runs the chunk inside one undoable command, as the add-on's commands run scripts; the
    // global r as text, or "error: " and the error text without its traceback. N(x) in a
    // chunk writes a number with four decimals, -0 as 0.
    std::string Run(const std::string& chunk)
    {
        return RunScript("function N(x) local s = string.format('%.4f', x)"
                         " if s == '-0.0000' then s = '0.0000' end return s end\n" +
                         chunk);
    }
    static double HostNum(const API_Guid& g, const char* name)
    {
        for (const auto& p : Application::Get().FindElement(g)->params)
            if (p.name == name)
                return p.numbers.at(0);
        return -12345;
    }
    // Stores the blocks as the element's add-on data.
    static void StoreData(const API_Guid& g, const std::function<void(DataBlockStore&)>& fill)
    {
        DataBlockStore store;
        fill(store);
        const API_Elem_Head head = Application::Get().FindElement(g)->rec.header;
        InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&head, false), NoError); });
    }
    static void StoreRefs(const API_Guid& g, const std::vector<CWoxElemRef>& refs)
    {
        StoreData(g, [&](DataBlockStore& store) {
            CWoxElemRefSet set;
            for (const CWoxElemRef& r : refs)
                set.Set(r);
            set.WriteBlock(store);
        });
    }
    static CWoxElemRef Ref(int32_t kind, const API_Guid& target, uint8_t flags = 0)
    {
        CWoxElemRef r;
        r.kind = kind;
        r.guid = target;
        r.flags = flags;
        return r;
    }
    int ObserverCalls()
    {
        lua_State* L = WoxSettings().BlocksXml().ObserverState();
        lua_getglobal(L, "calls");
        const int n = int(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return n;
    }
};

struct RequestCase {
    const char* name;
    const char* chunk;
    const char* expected;  // r, or "error: " and the exact error text
};

TEST_F(PieceRequests, TheEntry)
{
    Name("P1", Plank(0, 0, 2));
    const RequestCase cases[] = {
        {"no selector", "qp_request()", "error: qp_request: missing selector"},
        {"a selector that is no text", "qp_request({})",
         "error: [string \"script\"]:2: bad argument #1 to 'qp_request' (string expected, got table)"},
        {"upper case", "ac_objectopen(P1) r = qp_request('PlankInfo').len ac_objectclose()", "2"},
        {"600 characters, cut to 511", "r = select('#', qp_request('plankinfo' .. string.rep(' ', 591)))", "0"},
        {"unknown", "r = select('#', qp_request('nosuchrequest', 1, 2))", "0"},
        {"a request's own error passes unchanged", "qp_request('plankinfo')",
         "error: qp_request/plankinfo: ac_objectopen not called/not plank"},
        {"another request's own error", "qp_request('mc_explodepanel')",
         "error: qp_request/McExplodePanel: missing board guid"},
        {"caught by the script", "local ok, e = pcall(qp_request, 'mc_reinforce2tbl') r = tostring(ok) .. '|' .. e",
         "false|qp_request/McReinforce2Tbl: missing plank ID base str"},
    };
    for (const RequestCase& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
    // A host error of a request: the exception's type and its text.
    const std::string missing = Run("qp_request('plankinfo', '{0000000A-0000-0000-0000-000000000001}')");
    EXPECT_EQ(missing.rfind("error: qp_request exception vx::CAcadException: ", 0), 0u) << missing;
}

// A standard exception of any kind reaches the script as its type and text; the derived
// handler's own selector comes before the dispatcher's.
TEST_F(PieceRequests, AnExceptionOfARequestReachesTheScript)
{
    struct Handler : CWoxLuaHandler {
        Handler() : CWoxLuaHandler(false, false) {}
        int DoRequest(lua_State* L, const char* selector, int argCount) override
        {
            if (std::strcmp(selector, "row") == 0)
                throw std::out_of_range("invalid vector<T> subscript");
            return CWoxLuaHandler::DoRequest(L, selector, argCount);
        }
    };
    lua_ = std::make_unique<Handler>();
    EXPECT_EQ(Run("qp_request('Row', 7)"), "error: qp_request exception std::out_of_range: invalid vector<T> subscript");
    EXPECT_EQ(Run("r = qp_request('singlemat', 'P50').id"), "P50");
}

TEST_F(PieceRequests, Materials)
{
    const RequestCase cases[] = {
        {"matlist", "local t = qp_request('matlist') r = t.P50.name .. '|' .. t.P50.index .. '|' .. t.L200.index",
         "Plank 50|1|2"},
        {"singlemat ignores case", "local m = qp_request('singlemat', 'p50') r = m.id .. ' ' .. m.thickness .. ' ' .. m.m3factor",
         "P50 0.05 1.5"},
        {"unknown id", "r = tostring(qp_request('singlemat', 'X'))", "nil"},
        {"no id", "qp_request('singlemat')", "error: qp_request/singlemat: missing mat id"},
    };
    for (const RequestCase& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
}

TEST_F(PieceRequests, PlankInfo)
{
    const API_Guid plank = Plank(1, 2, 3);
    const API_Guid layer = Object("WoxElement");
    const API_Guid otherLayer = Object("WoxElement");
    Application::Get().FindElement(layer)->idText = "W-1";
    Application::Get().FindElement(otherLayer)->idText = "W-2";
    // The reference marked gone (flag bit 0) names no owner, whatever its order.
    StoreRefs(plank, {Ref(kRefElemLayer, layer), Ref(kRefElemLayer, otherLayer, 1)});
    // A projection names its master.
    const API_Guid projection = woxtest::PlacePlankObject(part_, {5, 5, 0, 0}, {{"iIsProjOnly", {1}}}).guid;
    StoreRefs(projection, {Ref(kRefMaster, plank)});
    Name("P", plank);
    Name("PROJ", projection);
    Name("LAYER", layer);
    Name("Q", Plank(0, 9, 1));
    Name("OTHER", Object("Woxbuilder Subtype 2"));
    Name("WALL", Application::Get().AddElement(API_WallID, 0, 1));

    const RequestCase cases[] = {
        {"the open plank",
         "ac_objectopen(P) local t = qp_request('plankinfo') ac_objectclose()"
         " r = string.format('%s %d %g,%g,%g %g,%g,%g %g %g %g %s,%s,%s %s,%s,%s %s,%s,%s %s %g', t.ptr:sub(1, 1),"
         " t.type, t.begc.x, t.begc.y, t.begc.z, t.endc.x, t.endc.y, t.endc.z, t.len, t.width, t.height,"
         " N(t.vecx.x), N(t.vecx.y), N(t.vecx.z), N(t.vecy.x), N(t.vecy.y), N(t.vecy.z), N(t.vecz.x), N(t.vecz.y),"
         " N(t.vecz.z), tostring(t.del), t.begoff)",
         "@ 1 1,2,0 4,2,0 3 0.1 0.2 1.0000,0.0000,0.0000 0.0000,1.0000,0.0000 0.0000,0.0000,1.0000 false 0"},
        {"by GUID, with its owner layer",
         "local t = qp_request('plankinfo', P) r = t.ownerelemid .. ' ' .. tostring(t.ownerelemguid == LAYER)",
         "W-1 true"},
        {"the same piece both ways",
         "ac_objectopen(P) local a = qp_request('plankinfo').ptr ac_objectclose() r = tostring(qp_request('plankinfo', P).ptr == a)",
         "true"},
        {"a projection describes its master",
         "local t = qp_request('plankinfo', PROJ) r = t.len .. ' ' .. tostring(t.ptr == qp_request('plankinfo', P).ptr)",
         "3 true"},
        {"no owner, no cover", "local t = qp_request('plankinfo', Q) r = tostring(t.ownerelemid) .. tostring(t.tblWeather)",
         "nilnil"},
        {"the six faces",
         "local s = qp_request('plankinfo', P).tblSides"
         " r = #s .. ' ' .. N(s[5].vecz.x) .. ' ' .. N(s[6].vecz.x) .. ' ' .. N(s[1].vecz.z) .. ' ' .. N(s[6].origc.x)",
         "6 -1.0000 1.0000 1.0000 4.0000"},
        {"an object of no piece kind", "r = select('#', qp_request('plankinfo', OTHER))", "0"},
        {"a wall is a read-only piece", "r = qp_request('plankinfo', WALL).type", "8"},
    };
    for (const RequestCase& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
}

TEST_F(PieceRequests, PlankInfoWeatherFromTheCoverRecord)
{
    const API_Guid head = Plank(0, 0, 1);
    const API_Guid member = Plank(0, 1, 1);
    const API_Guid stray = Plank(0, 2, 1);
    WoxCoverRecordHeader h;
    std::memset(&h, 0, sizeof h);
    const double s = std::sqrt(0.5);
    const double plane[4] = {s, s, 0, -2};
    const double yAxis[3] = {0, 0, 1};
    std::memcpy(h.plane, plane, sizeof plane);
    std::memcpy(h.yAxis, yAxis, sizeof yAxis);
    StoreData(head, [&](DataBlockStore& store) { store.SetBlock(kCoverRecordTag, sizeof h, 0, &h); });
    StoreRefs(member, {Ref(kRefCoverPiece, head)});
    // A reference to a head that is gone is no cover.
    StoreRefs(stray, {Ref(kRefCoverPiece, GS::NewGuid())});
    Name("HEAD", head);
    Name("MEMBER", member);
    Name("STRAY", stray);
    const char* fields =
        " r = string.format('%.4f %.4f %g %g | %g %g %g | %.4f %.4f %.4f', w.pa, w.pb, w.pc, w.pd, w.vecy.x, w.vecy.y,"
        " w.vecy.z, w.vecx.x, w.vecx.y, w.vecx.z)";
    // vecx = (pa, pb, pc) x vecy.
    const std::string expected = "0.7071 0.7071 0 -2 | 0 0 1 | 0.7071 -0.7071 0.0000";
    EXPECT_EQ(Run(std::string("local w = qp_request('plankinfo', HEAD).tblWeather") + fields), expected);
    EXPECT_EQ(Run(std::string("local w = qp_request('plankinfo', MEMBER).tblWeather") + fields), expected);
    EXPECT_EQ(Run("r = tostring(qp_request('plankinfo', STRAY).tblWeather)"), "nil");
}

TEST_F(PieceRequests, SelectedPlanks)
{
    const API_Guid a = Plank(0, 0, 1);
    const API_Guid b = Plank(0, 1, 1);
    const API_Guid log = Object("Woxbuilder Log");
    HostEdits::Get().Select({a, b, log}, true);
    Name("A", a);
    Name("B", b);
    // Logs are never listed; boards only when asked for (no board is selected).
    const RequestCase cases[] = {
        {"numbered from 0", "local t = qp_request('getselplanks') r = #t .. ' ' .. tostring(t[0] == A) .. tostring(t[1] == B) .. tostring(t[2])",
         "1 truetruenil"},
        {"boards", "r = select('#', qp_request('getselplanks', 'board'))", "0"},
        {"Board is planks", "local t = qp_request('getselplanks', 'Board') r = tostring(t[0] == A)", "true"},
    };
    for (const RequestCase& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
    HostEdits::Get().ClearSelection();
    EXPECT_EQ(Run("r = select('#', qp_request('getselplanks'))"), "0") << "nothing selected";
    env_.reset();
    const std::string none = Run("qp_request('getselplanks')");
    EXPECT_EQ(none.rfind("error: qp_request exception vx::CAcadException: CWoxSettings::GetOpEnvX: No environment", 0), 0u)
        << none;
}

TEST_F(PieceRequests, SelectedListing)
{
    const API_Guid a = Plank(0, 0, 1);
    const API_Guid inLayer = Plank(0, 1, 1);
    const API_Guid goneRef = Plank(0, 2, 1);
    const API_Guid viaBoardRef = Plank(0, 3, 1);
    const API_Guid layer = Object("WoxElement");
    Application::Get().FindElement(a)->idText = "P-1";
    Application::Get().FindElement(viaBoardRef)->idText = "P-4";
    // Boards are not built yet: the board reference names a plank, which the listing takes
    // all the same.
    StoreRefs(layer, {Ref(4000, inLayer), Ref(4004, viaBoardRef), Ref(4000, a), Ref(4000, goneRef, 2)});
    HostEdits::Get().Select({a, layer}, true);
    Name("A", a);
    Name("IN", inLayer);
    Name("BOARD", viaBoardRef);
    // The selected plank first, then the layer's pieces (in the order of their references,
    // which is the GUIDs'), each once; the layer itself is no piece.
    EXPECT_EQ(Run("local t = qp_request('getsellisting') local s = {}"
                  " for i, e in ipairs(t) do"
                  "  local who = e.guid == A and 'A' or e.guid == IN and 'IN' or e.guid == BOARD and 'BOARD' or e.guid"
                  "  s[i] = who .. ':' .. e.type .. ':' .. e.id .. ':' .. e.ptr:sub(1, 1)"
                  " end local first = table.remove(s, 1) table.sort(s) r = #t .. ' ' .. first .. ' ' .. table.concat(s, ' ')"),
              "3 A:1:P-1:@ BOARD:1:P-4:@ IN:1::@");
    // Without a selection: every piece of the plan.
    HostEdits::Get().ClearSelection();
    EXPECT_EQ(Run("r = #qp_request('getsellisting')"), "4");
}

// Without a selection the listing takes the plan's pieces on visible layers, of the active
// storey only when the command works in the floor plan.
TEST_F(PieceRequests, SelectedListingFallsBackToThePlan)
{
    Application::Get().Stories().push_back({1, 3.0, "Upper floor"});
    Plank(0, 0, 1);
    woxtest::PlacePlankObject(part_, {0, 1, 0, 0, false, 1}, {{"iEndX", {1}}});
    const API_Guid onHidden = Plank(0, 2, 1);
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    std::snprintf(layer.header.name, sizeof layer.header.name, "%s", "Hidden");
    layer.header.flags = APILay_Hidden;
    ASSERT_EQ(hostapp::Attributes().Create(layer, nullptr), NoError);
    Application::Get().FindElement(onHidden)->rec.header.layer = int16_t(layer.header.index);
    HostEdits::Get().ClearSelection();
    EXPECT_EQ(Run("r = #qp_request('getsellisting')"), "1") << "the floor plan: the active storey";
    env_.reset();
    hostapp::HostUi::Get().SetCurrentWindowType(APIWind_SectionID);
    env_ = std::make_unique<CWoxOpEnv>();
    EXPECT_EQ(Run("r = #qp_request('getsellisting')"), "2") << "a section: every storey";
}

TEST_F(PieceRequests, EndPlanes)
{
    const API_Guid cut = Plank(0, 0, 2);
    const API_Guid plain = Plank(0, 1, 2);
    // An angled cut at the begin, through (0.1, 0, 0), turned by 30 degrees about the vertical.
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    const PlaneEq angled{-c30, s30, 0, 0.1 * c30};
    ASSERT_TRUE(CutPlankEndByPlane(Piece(cut), 0, true, 0.0, angled, 2, 0, false, nullptr));
    Name("CUT", cut);
    Name("PLAIN", plain);
    // The plane as "a b c d" with the normal's x made negative (the equation's sign is free).
    const char* show =
        " local s = p.pa > 0 and -1 or 1"
        " r = string.format('%.4f %.4f %.4f %.4f', s * p.pa, s * p.pb, s * p.pc, s * p.pd) ac_objectclose()";
    const struct {
        const char* name;
        const char* open;
        const char* call;
        const char* expected;
    } cases[] = {
        {"5: the angled cut", "CUT", "'5'", "-0.8660 0.5000 0.0000 0.0866"},
        {"beg in any case", "CUT", "'BeG'", "-0.8660 0.5000 0.0000 0.0866"},
        // The cut moved the nominal begin to where the plane leaves the section: x 0.0711.
        {"5 with 1: the body's begin face", "CUT", "'5', 1", "-1.0000 0.0000 0.0000 0.0711"},
        {"05: face 5 itself", "CUT", "'05'", "-1.0000 0.0000 0.0000 0.0711"},
        {"6 without an ending", "CUT", "'6'", "-1.0000 -0.0000 -0.0000 2.0000"},
        {"face 1, the top", "PLAIN", "'1'", "0.0000 0.0000 1.0000 -0.2000"},
    };
    for (const auto& c : cases) {
        const std::string chunk = std::string("ac_objectopen(") + c.open + ") local p = qp_request('getbegendplane', " +
                                  c.call + ")" + show;
        std::string got = Run(chunk);
        // -0.0000 and 0.0000 are one value.
        for (size_t at; (at = got.find("-0.0000")) != std::string::npos;)
            got.replace(at, 7, "0.0000");
        std::string want = c.expected;
        for (size_t at; (at = want.find("-0.0000")) != std::string::npos;)
            want.replace(at, 7, "0.0000");
        EXPECT_EQ(got, want) << c.name;
    }
    const RequestCase errors[] = {
        {"bad side", "ac_objectopen(CUT) qp_request('getbegendplane', '7')", "error: qp_request/GetBegEndPlane: bad side"},
        {"not a number", "ac_objectopen(CUT) qp_request('getbegendplane', 'x')", "error: qp_request/GetBegEndPlane: bad side"},
        {"missing", "ac_objectopen(CUT) qp_request('getbegendplane')", "error: qp_request/GetBegEndPlane: missing parameter"},
        {"no open plank", "qp_request('getbegendplane', 'beg')",
         "error: qp_request/GetBegEndPlane: ac_objectopen/plank missing"},
    };
    for (const RequestCase& c : errors)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
}

TEST_F(PieceRequests, AdjustBegEnd)
{
    Name("A", Plank(0, 0, 2));
    Name("B", Plank(0, 1, 2));
    const RequestCase cases[] = {
        {"BEG moves the begin",
         "ac_objectopen(A) qp_request('adjustbegend', 'BEG', {pa=-1, pb=0, pc=0, pd=0.5})"
         " local t = qp_request('plankinfo') ac_objectclose() r = string.format('%.4f %.4f', t.begc.x, t.endc.x)",
         "0.5000 2.0000"},
        {"any other text moves the end",
         "ac_objectopen(B) qp_request('adjustbegend', 'start', {pa=2, pb=0, pc=0, pd=-3})"
         " local t = qp_request('plankinfo') ac_objectclose() r = string.format('%.4f %.4f', t.begc.x, t.endc.x)",
         "0.0000 1.5000"},
        {"bad plane", "ac_objectopen(A) qp_request('adjustbegend', 'beg', {pa=1, pb=0, pc=0})",
         "error: qp_request/AdjustBegEnd: bad plane"},
        {"a plane without a normal", "ac_objectopen(A) qp_request('adjustbegend', 'beg', {pa=0, pb=0, pc=0, pd=1})",
         "error: qp_request/AdjustBegEnd: bad plane"},
        {"missing", "ac_objectopen(A) qp_request('adjustbegend', 'beg')", "error: qp_request/AdjustBegEnd: missing parameter"},
        {"no open plank", "qp_request('adjustbegend', 'beg', {pa=1, pb=0, pc=0, pd=0})",
         "error: qp_request/AdjustBegEnd: ac_objectopen/plank missing"},
    };
    for (const RequestCase& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
}

TEST_F(PieceRequests, CutJoinEditDelete)
{
    const API_Guid a = Plank(0, 0, 2);
    const API_Guid b = Plank(2, 0, 1);
    const API_Guid log = Object("Woxbuilder Log");
    Name("A", a);
    Name("B", b);
    Name("LOG", log);
    Name("BOARD", Object("Woxbuilder Board"));
    const RequestCase cases[] = {
        // A board as placed (1.2 x 2.5, upright along x) cut at x = 0.5: it keeps the part the
        // plane's normal points to, the new board the other.
        {"cutplank cuts a board",
         "ac_objectopen(BOARD) local ref = qp_request('cutplank', {pa=1, pb=0, pc=0, pd=-0.5}) ac_objectclose()"
         " local function w(g) ac_objectopen(g) local lo, hi = 1e9, -1e9"
         " for _, v in ipairs(qp_request('getpoly').poly) do lo, hi = math.min(lo, v.x), math.max(hi, v.x) end"
         " ac_objectclose() return string.format('%.3f', hi - lo) end"
         " r = string.format('%s %s %s', ref:sub(1, 1), w(BOARD), w(ref))",
         "@ 0.700 0.500"},
        {"cutplank gives the new piece",
         "ac_objectopen(A) local ref = qp_request('cutplank', {pa=1, pb=0, pc=0, pd=-1.5})"
         " local a = qp_request('plankinfo') ac_objectclose()"
         " ac_objectopen(ref) local b = qp_request('plankinfo') ac_objectclose()"
         " r = string.format('%s %.3f %.3f %.3f', ref:sub(1, 1), a.len, b.len, a.len + b.len)",
         "@ 1.500 0.500 2.000"},
        {"a plane that misses", "ac_objectopen(B) r = select('#', qp_request('cutplank', {pa=1, pb=0, pc=0, pd=-9})) ac_objectclose()",
         "0"},
        {"cutplank bad plane", "ac_objectopen(B) qp_request('cutplank', {pa=1})", "error: qp_request/CutPlank: bad plane"},
        {"cutplank missing", "ac_objectopen(B) qp_request('cutplank')", "error: qp_request/CutPlank: missing parameter"},
        {"cutplank without a plank", "qp_request('cutplank', {pa=1, pb=0, pc=0, pd=0})",
         "error: qp_request/CutPlank: ac_objectopen/plank missing"},
        {"joinplanks", "local ok = qp_request('joinplanks', A, B) local a, b = qp_request('plankinfo', A), qp_request('plankinfo', B)"
         " r = string.format('%s %.3f %s', tostring(ok), a.len, tostring(b.del))",
         "true 3.000 true"},
        {"joinplanks names what it cannot find", "qp_request('joinplanks', A, 'nonsense')",
         "error: qp_request/JoinPlanks: Cannot find given plank (nonsense)"},
        {"joinplanks missing", "qp_request('joinplanks', A)", "error: qp_request/JoinPlanks: missing parameter"},
        {"editplank material and sizes",
         "qp_request('editplank', {guid=A, mat='p50'}) local t = qp_request('plankinfo', A) local s = t.width .. ' ' .. t.height"
         " qp_request('editplank', {guid=A, mat='nonesuch', thickness=0.3, height=0.00001}) t = qp_request('plankinfo', A)"
         " r = s .. ' ' .. t.width .. ' ' .. t.height",
         "0.05 0.15 0.3 0.0001"},
        {"editplank on a log", "qp_request('editplank', {guid=LOG})",
         "error: qp_request/EditPlank: given plank not found or not a plank ("},
        {"editplank without guid", "qp_request('editplank', {mat='P50'})",
         "error: qp_request/EditPlank: parameter table.guid is missing"},
        {"editplank without table", "qp_request('editplank')", "error: qp_request/EditPlank: missing parameter"},
        {"delplank", "ac_objectopen(B) qp_request('delplank') r = tostring(qp_request('plankinfo').del) ac_objectclose()",
         "true"},
        {"delplank without a plank", "r = select('#', qp_request('delplank'))", "0"},
    };
    for (const RequestCase& c : cases) {
        std::string expected = c.expected;
        if (std::strcmp(c.name, "editplank on a log") == 0)
            expected += GS::GuidToString(log) + ")";
        EXPECT_EQ(Run(c.chunk), expected) << c.name;
    }
    EXPECT_EQ(Piece(b)->DeleteState(), 1);
}

TEST_F(PieceRequests, ReinforcementSupportPoint)
{
    Name("P", Plank(0, 0, 2));
    const std::string all = "xmid=1, ymid=0.1, width=0.5, height=0.1, thickness=0.03, side=2, bothsides=1";
    const struct {
        const char* name;
        std::string chunk;
        const char* expected;
    } cases[] = {
        {"no table", "qp_request('mc_reinforcecalcsupport')", "error: qp_request/McReinforceCalcSupport: reinforce tbl"},
        {"first key missing", "qp_request('mc_reinforcecalcsupport', {})",
         "error: qp_request/McReinforceCalcSupport: missing paramtable.xmid"},
        {"second key missing", "qp_request('mc_reinforcecalcsupport', {xmid=1})",
         "error: qp_request/McReinforceCalcSupport: missing paramtable.ymid"},
        {"last key missing", "qp_request('mc_reinforcecalcsupport', {" + all + "})",
         "error: qp_request/McReinforceCalcSupport: missing paramtable.begend"},
        {"side 5", "qp_request('mc_reinforcecalcsupport', {xmid=1, ymid=0.1, width=0.5, height=0.1, thickness=0.03, "
                   "side=5, bothsides=0, begend=1})",
         "error: qp_request/McReinforceCalcSupport: side must be 1...4"},
        {"begend 0", "qp_request('mc_reinforcecalcsupport', {" + all + ", begend=0})",
         "error: qp_request/McReinforceCalcSupport: begend must be -1 or 1"},
        {"no plank opened", "qp_request('mc_reinforcecalcsupport', {" + all + ", begend=1})",
         "error: qp_request/McReinforceCalcSupport: no plank opened"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
    // A support 0.5 long centred at 1.0 and 0.1 high centred 0.1 up the side: its lower
    // corners at 0.75 and 1.25, 0.05 up, on side 2 and (both sides) on side 4 alike.
    const std::string one = "ac_objectopen(P) local x, y = qp_request('mc_reinforcecalcsupport', {";
    const std::string out = "}) ac_objectclose() r = N(x) .. ' ' .. N(y)";
    EXPECT_EQ(Run(one + all + ", begend=-1" + out), "0.7500 0.0500");
    EXPECT_EQ(Run(one + all + ", begend=1" + out), "1.2500 0.0500");
    // On side 1 (the top of the 0.1 x 0.2 plank) a support 0.04 across from 0 to 0.04 off
    // the plank's right side stands with its height across the plank: its face 0 lies 0.04
    // across, and its lowest begin corner projects onto the top at (0.75, 0.04). Both sides
    // count on sides 2 and 4 only: side 3 is not looked at.
    EXPECT_EQ(Run(one + "xmid=1, ymid=0.02, width=0.5, height=0.04, thickness=0.03, side=1, bothsides=1, begend=-1" +
                  out),
              "0.7500 0.0400");
}

// A plank 2 long, its side faces 0.05 off its axis, both ends cut at 45 degrees in plan by
// parallel cuts through the ends' centres: the supports (0.03 thick, 0.6 long) of a
// reinforcement at an end are cut with the plank, so their outer faces, 0.08 off the axis,
// reach 0.08 beyond the end on side 2 and stop 0.08 short of it on side 4 (at the begin, 0
// along, the other way round). Each side alone gives its own support's point; with both
// sides the two are compared (at one height: the smaller x for begend -1, the larger for 1),
// whichever of the two sides is named.
TEST_F(PieceRequests, ReinforcementSupportsOfBothSidesCompared)
{
    const API_Guid g = Plank(0, 0, 2);
    Name("P", g);
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxMcList& list = Piece(g)->GetMcList();
        list.Add(std::make_unique<CWoxMcAngledEnding>(101, M_PI / 4.0, M_PI / 2.0, 0.0, 0.0, 0.0), 2);
        list.Add(std::make_unique<CWoxMcAngledEnding>(201, M_PI / 4.0, M_PI / 2.0, 0.0, 0.0, 0.0), 2);
        EXPECT_TRUE(env.Close());
    });
    const struct {
        double xmid;
        int side, bothsides, begend;
        const char* expected;
    } cases[] = {
        {1.8, 2, 0, 1, "2.0800 0.0500"},   {1.8, 4, 0, 1, "1.9200 0.0500"},   {1.8, 2, 1, 1, "2.0800 0.0500"},
        {1.8, 4, 1, 1, "2.0800 0.0500"},   {0.2, 2, 0, -1, "-0.0800 0.0500"}, {0.2, 4, 0, -1, "0.0800 0.0500"},
        {0.2, 2, 1, -1, "-0.0800 0.0500"}, {0.2, 4, 1, -1, "-0.0800 0.0500"},
    };
    for (const auto& c : cases) {
        char chunk[400];
        std::snprintf(chunk, sizeof chunk,
                      "ac_objectopen(P) local x, y = qp_request('mc_reinforcecalcsupport', {xmid=%g, ymid=0.1, "
                      "width=0.6, height=0.1, thickness=0.03, side=%d, bothsides=%d, begend=%d}) ac_objectclose() "
                      "r = N(x) .. ' ' .. N(y)",
                      c.xmid, c.side, c.bothsides, c.begend);
        EXPECT_EQ(Run(chunk), c.expected) << "side " << c.side << " both " << c.bothsides << " begend " << c.begend;
    }
}

std::string SupportLogText()
{
    const DG::Panel* p = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
    hostdg::ItemInfo info;
    if (p == nullptr || !hostdg::GetItemInfo(*p, vx::CAcadLogWnd::kEditItem, info))
        return "";
    return info.text;
}

// A plank with two reinforcements on side 2, the second on both sides: three support planks,
// each with its own GUID, numbered into the listing globals inside the command; after it
// none of them is in the model. A panel request on a plank names it no board; a board
// without paneling gives no planks.
TEST_F(PieceRequests, SupportPlanksAndPanels)
{
    const API_Guid g = Plank(0, 0, 2);
    Name("R", g);
    Name("B", Object("Woxbuilder Board"));
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        const double values[2][8] = {{304, 0.5, 0.1, 0.4, 0.1, 0.03, 2, 0}, {304, 1.5, 0.1, 0.4, 0.1, 0.02, 2, 1}};
        for (const auto& v : values) {
            auto mc = std::make_unique<CWoxMcReinforce>();
            std::copy(std::begin(v), std::end(v), mc->par);
            Piece(g)->GetMcList().Add(std::move(mc), 2);
        }
        EXPECT_TRUE(env.Close());
    });
    // The support planks of the fixture's environment (it lives across the runs), with their
    // IDs and their length / width / height.
    auto supports = [] {
        std::vector<std::pair<std::string, IWoxPlankHandler*>> out;
        for (CWoxElemBase* w : WoxSettings().GetOpEnvX()->GetRootContainer().Wrappers()) {
            auto* piece = dynamic_cast<IWoxPlankHandler*>(w);
            if (piece != nullptr && (piece->Flags() & kPieceFlagSupportPlank) != 0)
                out.push_back({GS::GuidToString(piece->Guid()), piece});
        }
        return out;
    };
    EXPECT_EQ(Run("qp_request('mc_reinforce2planks', R) qp_request('mc_reinforce2tbl', 'S-01') r = #gTblPlanks .. ' '"
                  " .. table.concat(gTblPlanks, ' ')").size(),
              2u + 3 * 37 - 1);
    std::vector<std::string> sizes, ids;
    std::set<std::string> guids;
    for (const auto& s : supports()) {
        const CWoxPlankBody body(s.second);
        char text[64];
        std::snprintf(text, sizeof text, "%.4f/%.4f/%.4f", body.bottomLine.length, body.bottomLine.width,
                      body.bottomLine.height);
        sizes.push_back(text);
        ids.push_back(s.second->GetElemId());
        guids.insert(s.first);
        API_Guid g2 = APINULLGuid;
        ASSERT_TRUE(GS::StringToGuid(s.first, g2));
        EXPECT_EQ(Application::Get().FindElement(g2), nullptr) << "a support plank reached the model";
    }
    std::sort(sizes.begin(), sizes.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(sizes, (std::vector<std::string>{"0.4000/0.0200/0.1000", "0.4000/0.0200/0.1000", "0.4000/0.0300/0.1000"}));
    // The two supports of the reinforcement on both sides are the same piece: one ID.
    EXPECT_EQ(ids, (std::vector<std::string>{"S-01", "S-02", "S-02"}));
    EXPECT_EQ(guids.size(), 3u) << "each support its own GUID";
    // "plankinfo" by GUID reads the host element, which a support plank never is: the host's
    // error, as for any GUID naming no element. Scripts read the supports from the listing.
    EXPECT_EQ(Run("qp_request('plankinfo', '" + *guids.begin() + "')"),
              "error: qp_request exception vx::CAcadException: APIERR_BADID");
    // The listing rows in the order of their IDs.
    EXPECT_EQ(Run("local t = {} for i, g in ipairs(gTblPlanks) do t[i] = g end r = table.concat(t, ' ')").size(),
              3 * 37 - 1u);
    // An id base that does not parse: the log line, and no ID changes.
    EXPECT_EQ(Run("qp_request('mc_reinforce2tbl', '') r = 'ran'"), "ran");
    EXPECT_NE(SupportLogText().find("RenumReinforcePlanks - bad id base (no renumbering): "), std::string::npos);
    ids.clear();
    for (const auto& s : supports())
        ids.push_back(s.second->GetElemId());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"S-01", "S-02", "S-02"}));
    // Twice: a second set each time.
    EXPECT_EQ(Run("qp_request('mc_reinforce2planks', R) qp_request('mc_reinforce2planks', R) r = 'ran'"), "ran");
    EXPECT_EQ(supports().size(), 9u);
    const struct {
        const char* name;
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"no GUID", "qp_request('mc_reinforce2planks')", "error: qp_request/McReinforce2Planks: missing plank guid param"},
        {"a GUID naming nothing", "qp_request('mc_reinforce2planks', '{00000000-0000-0000-0000-00000000000A}')",
         "error: qp_request/McReinforce2Planks: cannot find given plank GUID"},
        {"no id base", "qp_request('mc_reinforce2tbl', 5)", "error: qp_request/McReinforce2Tbl: missing plank ID base str"},
        {"a plank is no board", "qp_request('mc_explodepanel', R)", "error: qp_request/mc_explodepanel: cannot open board"},
        {"a board without paneling", "r = select('#', qp_request('mc_explodepanel', B))", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
    // The environment commits: the support planks are not written.
    std::vector<API_Guid> made;
    for (const auto& s : supports()) {
        API_Guid sg = APINULLGuid;
        ASSERT_TRUE(GS::StringToGuid(s.first, sg));
        made.push_back(sg);
    }
    ASSERT_EQ(made.size(), 9u);
    const size_t before = Application::Get().ElementGuids().size();
    InUndoStep([&] { EXPECT_TRUE(env_->Close()); });
    EXPECT_EQ(Application::Get().ElementGuids().size(), before);
    for (const API_Guid& sg : made)
        EXPECT_EQ(Application::Get().FindElement(sg), nullptr) << "a support plank reached the model";
}

TEST_F(PieceRequests, Nailings)
{
    Name("A", Plank(0, 0, 2));
    Name("B", Plank(0, 1, 2));
    // The stored record sets neither pass: the runs remove earlier managed nails and add none.
    const RequestCase cases[] = {
        {"no arguments", "qp_request('mc_nailings')", "error: qp_request/McNailings: missing parameters"},
        {"three arguments", "qp_request('mc_nailings', {A}, {B})", "error: qp_request/McNailings: missing parameters"},
        {"a GUID text instead of a table", "qp_request('mc_nailings', A, {B}, {})",
         "error: qp_request/McNailings: excpected table of guids"},
        {"nil instead of a table", "qp_request('mc_nailings', nil, {B}, {})",
         "error: qp_request/McNailings: excpected table of guids"},
        {"a GUID text instead of the further planks", "qp_request('mc_nailings', {A}, B, {})",
         "error: AddLuaTable: expected table"},
        {"the list and job set up run", "r = select('#', qp_request('MC_Nailings', {A}, {B}, {spacing_edge = 0.2}))", "0"},
        {"empty tables and no settings table", "r = select('#', qp_request('mc_nailings', {}, {}, nil))", "0"},
        {"a text naming nothing is passed over",
         "local ok, e = pcall(qp_request, 'mc_nailings', {A, 'nonsense'}, {}, {}) r = tostring(ok) .. '|' .. tostring(e)",
         "true|nil"},
    };
    for (const RequestCase& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
}

TEST_F(PieceRequests, AdjustToSide)
{
    const API_Guid target = Plank(0, 0, 2);
    // An operator across the target at x 1.5, its faces at 1.45 and 1.55.
    const API_Guid op = Plank(1.5, -1, 2, M_PI / 2);
    Name("T", target);
    Name("OP", op);
    Name("T2", Plank(0, 5, 2));
    Name("T3", Plank(0, 0.5, 2));
    const RequestCase cases[] = {
        {"missing", "qp_request('adjusttoside', {})", "error: qp_request/AdjustToSide: missing parameter"},
        {"settings", "qp_request('adjusttoside', 1, T)", "error: qp_request/AdjustToSide: parameter 2 must be settings table"},
        {"target", "qp_request('adjusttoside', {}, 'nonsense')",
         "error: qp_request/AdjustToSide: parameter 3 is not valid adjustment target"},
        {"operators", "qp_request('adjusttoside', {}, T, 5)",
         "error: qp_request/AdjustToSide: parameter 4 must be operator planks table"},
        {"operators given as nil", "qp_request('adjusttoside', {}, T, nil)",
         "error: qp_request/AdjustToSide: parameter 4 must be operator planks table"},
        {"keeporig needs all three", "qp_request('adjusttoside', {keeporig={x=1, y=2}}, T, {OP})", "error: Lua table field z missing"},
        // The operator passes through the target: the target keeps its begin part, and the
        // part beyond becomes a new piece, listed after it.
        {"the target fitted to the operator",
         "local t = qp_request('adjusttoside', {}, T, {OP}) local i = qp_request('plankinfo', T)"
         " ac_objectopen(t[2]) local j = qp_request('plankinfo') ac_objectclose()"
         " r = #t .. ' ' .. tostring(t[1] == i.ptr) .. ' ' .. N(i.endc.x) .. ' ' .. N(j.begc.x) .. ' ' .. N(j.endc.x)",
         "2 true 1.4500 1.5500 2.0000"},
        // A numeric text is read as its number, as everywhere scripts give settings.
        {"a gap given as text",
         "qp_request('adjusttoside', {gap='0.01'}, T3, {OP}) r = N(qp_request('plankinfo', T3).endc.x)", "1.4400"},
        // A fixed plane instead of operators, its equation scaled: x = 1.2.
        {"a fixed plane",
         "local t = qp_request('adjusttoside', {pa=-2, pb=0, pc=0, pd=2.4}, T2) local i = qp_request('plankinfo', T2)"
         " r = #t .. ' ' .. N(i.begc.x) .. ' ' .. N(i.endc.x)",
         "2 0.0000 1.2000"},
    };
    for (const RequestCase& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
}

// --- pieces opened by scripts

TEST_F(PieceRequests, OpenSetCloseCleansUpOnce)
{
    const API_Guid g = Plank(0, 0, 2);
    Name("P", g);
    EXPECT_EQ(Run("ac_objectopen(P) ac_objectset('iWidth', 0.15) ac_objectclose() r = 'ok'"), "ok");
    EXPECT_EQ(ObserverCalls(), 1);
    EXPECT_NE(Piece(g)->Flags() & kPieceFlagCleaned, 0u);
    EXPECT_TRUE(Piece(g)->GetParams().IsChanged());
    // The script sees the environment's piece: the host has not seen the change yet.
    EXPECT_EQ(Run("r = ac_getobjparam(P, 'iWidth')"), "0.15");
    EXPECT_DOUBLE_EQ(HostNum(g, "iWidth"), 0.1);
}

TEST_F(PieceRequests, OpenAndCloseKeepsAnEarlierMark)
{
    const API_Guid g = Plank(0, 0, 2);
    Name("P", g);
    ASSERT_TRUE(Piece(g)->GetParams().SetNum("iHeight", 0.3));
    ASSERT_TRUE(Piece(g)->GetParams().IsChanged());
    EXPECT_EQ(Run("ac_objectopen(P) r = ac_objectget('iHeight') ac_objectclose()"), "0.3");
    EXPECT_TRUE(Piece(g)->GetParams().IsChanged());
    EXPECT_EQ(ObserverCalls(), 0) << "no change while open: no clean-up";
}

TEST_F(PieceRequests, AScriptFailingWithAPieceOpenLosesNothing)
{
    const API_Guid g = Plank(0, 0, 2);
    Name("P", g);
    ASSERT_TRUE(Piece(g)->GetParams().SetNum("iHeight", 0.3));
    EXPECT_EQ(Run("ac_objectopen(P) error('stopped', 0)"), "error: stopped");
    EXPECT_TRUE(Piece(g)->GetParams().IsChanged()) << "the earlier mark is back";
    // The piece is closed: the next open-plank request does not reach it.
    EXPECT_EQ(Run("qp_request('plankinfo')"), "error: qp_request/plankinfo: ac_objectopen not called/not plank");
    EXPECT_EQ(Run("ac_objectopen(P) ac_objectset('iWidth', 0.12) error('again', 0)"), "error: again");
    EXPECT_EQ(ObserverCalls(), 1) << "what the failed script changed was cleaned up";
    EXPECT_TRUE(InUndoStep([&] { return env_->Close(); }));
    EXPECT_DOUBLE_EQ(HostNum(g, "iHeight"), 0.3);
    EXPECT_DOUBLE_EQ(HostNum(g, "iWidth"), 0.12);
}

TEST_F(PieceRequests, AHandlerOutlivingItsCommand)
{
    const API_Guid g = Plank(0, 0, 2);
    Name("P", g);
    // The observer's kind of handler lives on: a piece it names belongs to one command only.
    EXPECT_EQ(Run("ac_objectopen(P) function later() return qp_request('plankinfo').len end r = 'open'"), "open");
    env_.reset();
    env_ = std::make_unique<CWoxOpEnv>();
    char err[256] = {};
    double len = 0.0;
    EXPECT_FALSE(lua_->CallFunction(true, err, sizeof err, "later", ">d", &len));
    EXPECT_EQ(std::string(err).rfind("later: qp_request/plankinfo: ac_objectopen not called/not plank\n", 0), 0u) << err;
}

// A call the script makes ends the command while a piece is open: the piece went with the
// command's cache, and the open-plank requests act as with no open plank.
TEST_F(PieceRequests, APieceOpenWhenItsCommandEnds)
{
    static decltype(this) self;
    self = this;
    lua_->RegisterFunc(
        [](lua_State*) {
            self->env_.reset();
            self->env_ = std::make_unique<CWoxOpEnv>();
            return 0;
        },
        "endcommand");
    Name("P", Plank(0, 0, 2));
    EXPECT_EQ(Run("ac_objectopen(P) endcommand()"
                  " local ok, e = pcall(qp_request, 'plankinfo') local ok2, e2 = pcall(qp_request, 'getbegendplane', 'beg')"
                  " qp_request('delplank') ac_objectclose() r = e .. '|' .. e2"),
              "qp_request/plankinfo: ac_objectopen not called/not plank|"
              "qp_request/GetBegEndPlane: ac_objectopen/plank missing");
    EXPECT_EQ(Run("ac_objectopen(P) endcommand() r = 'left open'"), "left open") << "the end of the run lets go of it";
}

// A call into the same state from inside a run (a request calling back into the script) ends
// before the run does: the piece the run opened stays open until the run closes it.
TEST_F(PieceRequests, ANestedCallLeavesTheRunsPieceOpen)
{
    lua_->RegisterFunc(
        [](lua_State* L) {
            char err[256] = {};
            CLuaHandler::FromLX(L).CallFunction(true, err, sizeof err, "inner", "");
            return 0;
        },
        "nested");
    const API_Guid g = Plank(0, 0, 2);
    Name("P", g);
    EXPECT_EQ(Run("function inner() end ac_objectopen(P) nested() ac_objectset('iWidth', 0.15)"
                  " r = qp_request('plankinfo').len ac_objectclose()"),
              "2");
    EXPECT_EQ(ObserverCalls(), 1) << "cleaned up once, by the close";
    // A piece the nested call leaves open is the run's to close: the run's end does it.
    EXPECT_EQ(Run("function inner() ac_objectopen(P) end nested() r = qp_request('plankinfo').len"), "2");
    EXPECT_EQ(Run("r = tostring((pcall(qp_request, 'plankinfo')))"), "false") << "closed when the run ended";
}

TEST_F(PieceRequests, PlainObjectsBesidePieces)
{
    const API_Guid g = Plank(0, 0, 2);
    const API_Guid layer = Object("WoxElement");
    Name("P", g);
    Name("LAYER", layer);
    ASSERT_NE(Piece(g), nullptr);
    // ">" opens the host object itself, written at once by the close.
    EXPECT_EQ(Run("ac_objectopen('>' .. P) ac_objectset('iWidth', 0.33) ac_objectclose() r = 'ok'"), "ok");
    EXPECT_DOUBLE_EQ(HostNum(g, "iWidth"), 0.33);
    EXPECT_EQ(ObserverCalls(), 0);
    // A reference that names no piece opens the plain object.
    EXPECT_EQ(Run("ac_objectopen(LAYER) r = tostring(ac_objectget('#guid') == LAYER) ac_objectclose()"), "true");
    EXPECT_EQ(Run("ac_objectopen(P) ac_objectopen(P)"), "error: ac_objectopen: already opened - cannot nest");
}

TEST_F(PieceRequests, TheElementHandlerOffersThePieceRequests)
{
    lua_ = std::make_unique<CWoxElemParentLua>();
    Name("P", Plank(0, 0, 2));
    EXPECT_NE(lua_->OptionsDialog(), nullptr);
    EXPECT_EQ(Run("r = qp_request('plankinfo', P).len"), "2");
    EXPECT_EQ(Run("qp_request('elem_openparent')"), "error: OpenParent: missing layer id");
}

}  // namespace
