// The ac_ functions as scripts reach them: chunks run through the add-on's script host
// against the simulated host, each with the result it leaves in `r` or its error text.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ApiAttributes.h"
#include "ApiWindows.h"
#include "Attributes.h"
#include "DG.h"
#include "DGHost.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "Prompts.h"
#include "geometry/PolyShape.h"
#include "shell/AcadLogWnd.h"
#include "shell/AddOnExports.h"
#include "shell/ApiForward.h"
#include "shell/script/AcadLuaHandler.h"

namespace {

using hostapp::Application;

// Runs Lua chunks through the add-on's script handler against the simulated host and compares what
// they leave in the global r, or their error text, with an expected string. SetUp fills the
// library with a window part and an object part and adds a window, an object and a wall. Run swaps
// $W, $L and $O for the elements' GUIDs before it executes a chunk. Values set on an opened object
// reach the host at ac_objectclose, so tests of writes look both at the script's answer and at the
// host's own records.
class AcadLua : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Empties the library first, so that the two parts added below get the indexes 1 and 2
        // which the elements store as libInd.
        hostapp::Library::Get().Clear();
        hostapp::LibraryPart part;
        part.name = "Window 1";
        part.type = "window";
        part.mainGuid = GS::NewGuid();
        part.revisionGuid = GS::NewGuid();
        // iList has 3 rows and 2 columns, and its last cell (3, 2) holds 6. iTexts has 2 rows and
        // no columns, and the others leave both sizes at 0 and are no arrays. The cases on cells
        // and refused writes depend on these shapes.
        part.params = {Param("A", "length", {1.2}), Param("B", "length", {0.8}), Param("iDepth", "length", {1.0}),
                       Param("iList", "real", {1, 2, 3, 4, 5, 6}, 3, 2), Text("iName", {"Frame <PROJ>"}),
                       Text("iTexts", {"a", "b"}, 2)};
        hostapp::Library::Get().Add(part);
        partUnID_ = hostapp::LibPartUnID(part.mainGuid, part.revisionGuid);
        // The object part starts as a copy and so has the window part's parameters, with A = 1.2
        // and B = 0.8 among them. It gets a mainGuid of its own to be told apart.
        hostapp::LibraryPart obj = part;
        obj.name = "Post";
        obj.type = "object";
        obj.mainGuid = GS::NewGuid();
        hostapp::Library::Get().Add(obj);

        window_ = Application::Get().AddElement(API_WindowID, 2, 1);
        API_Element& w = Application::Get().FindElement(window_)->rec;
        w.window.openingBase.libInd = 1;
        w.window.openingBase.reflected = true;
        w.window.objLoc = 1.5;
        w.window.lower = 0.9;
        hostapp::ElementRec& we = *Application::Get().FindElement(window_);
        we.libInd = 1;
        we.libPartGuid = part.mainGuid;
        we.params = part.params;
        object_ = Application::Get().AddElement(API_ObjectID, 0, 1);
        hostapp::ElementRec& oe = *Application::Get().FindElement(object_);
        oe.libInd = 2;
        oe.libPartGuid = obj.mainGuid;
        oe.params = obj.params;
        oe.geometry.points = {{3, 4}};
        // Carries the point (3, 4) into the record's pos, which '#pos.x' and '#pos.y' read.
        hostapp::SyncRecordFromGeometry(oe);
        // Is given no library part, so it serves the case in which opening an object's parameters
        // must fail.
        wall_ = Application::Get().AddElement(API_WallID, 0, 1);
        ASSERT_TRUE(h_.InitState(false));
    }

    // Runs the chunk; the global r as text, or "error: " and the error text.
    std::string Run(const std::string& chunk)
    {
        char err[1024] = {};
        std::string text = Subst(chunk);
        if (!h_.LoadString("script", text.c_str(), err, sizeof err, true))
            return std::string("error: ") + err;
        std::string r;
        // Globals set on h_ earlier are visible to a later run, as the polygon test shows, so a
        // chunk judged by its value has to set r itself.
        h_.GetGlobalStr("r", r);
        return r;
    }

    // $W and $L stand for the window's and the wall's GUID texts.
    std::string Subst(std::string text) const
    {
        // The keys are two characters long, which the fixed 2 in replace relies on. The search
        // restarts at the front after a replacement and still ends, because the GUID text holds no
        // dollar sign.
        for (auto [key, guid] : {std::pair<const char*, API_Guid>{"$W", window_}, {"$L", wall_}, {"$O", object_}}) {
            for (size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, 2, GS::GuidToString(guid));
        }
        return text;
    }

    static hostapp::LibParam Param(const char* name, const char* kind, std::vector<double> v, int32_t rows = 0,
                                   int32_t cols = 0)
    {
        hostapp::LibParam p;
        p.name = name;
        p.kind = kind;
        p.numbers = std::move(v);
        p.dim1 = rows;
        p.dim2 = cols;
        return p;
    }
    static hostapp::LibParam Text(const char* name, std::vector<std::string> v, int32_t rows = 0)
    {
        hostapp::LibParam p;
        p.name = name;
        p.kind = "string";
        p.strings = std::move(v);
        p.dim1 = rows;
        return p;
    }
    // Reads the host's element, not the handler's open object, which lets a test prove whether a
    // value was written. -1 means that there is no such parameter.
    double HostNum(const API_Guid& g, const char* name) const
    {
        for (const auto& p : Application::Get().FindElement(g)->params)
            if (p.name == name)
                return p.numbers.at(0);
        return -1;
    }

    static int16_t AddLayer(const char* name, int16_t flags)
    {
        API_Attribute a{};
        a.header.typeID = API_LayerID;
        std::strcpy(a.header.name, name);
        a.header.flags = flags;
        EXPECT_EQ(hostapp::Attributes().Create(a, nullptr), NoError);
        return a.header.index;
    }

    static int16_t LayerFlags(int16_t index) { return hostapp::Attributes().Find(API_LayerID, index)->rec.header.flags; }

    vx::CAcadLuaHandler h_;
    API_Guid window_ = APINULLGuid;
    API_Guid wall_ = APINULLGuid;
    API_Guid object_ = APINULLGuid;
    std::string partUnID_;
};

struct ScriptCase {
    const char* script;
    const char* expected;  // r, or "error: " and the start of the error text
};

// A row of -1 asks for the number of rows and a column of -1 for the number of columns, so iList
// answers 3 and 2; an array read without a cell is nil. In findattr 0 means no match: 'Main Layer'
// and '1' find index 1, 'Nothing' and '999' find none, which joins to "1100". For bittest, 5 has
// bits 0 and 2 set, and bit 64 reads like bit 0, giving "101".
TEST_F(AcadLua, ScriptsAndTheirResults)
{
    // matmul multiplies the turning parts, here to the identity, and adds the shifts: 1 + 10, 2 +
    // 20 and 3 + 30 give 11, 22 and 33. linedist for the line (0, 0) to (4, 0) and the point (1,
    // 2) gives the signed distance -2, the position 1 along the line and the length 4. linepolyx
    // joins squares from 0 to 2 and 1 to 3 into one piece from 0 to 3. The double nearest 1e200
    // lies just below it and has 200 digits, so ".000" makes 204 characters.
    const ScriptCase cases[] = {
        {"ac_elemget()", "error: ac_elemget: missing parameter"},
        {"ac_elemget('{00000000-0000-0000-0000-000000000001}')", "error: ac_elemget: ACAPI_Element_Get failed"},
        {"local e = ac_elemget('$L') r = e.header.typeID .. ' ' .. e.header.layer .. ' ' .. tostring(e.header.libGuid)",
         "1 1 nil"},
        {"ac_objectopen()", "error: ac_objectopen: missing parameter"},
        {"ac_objectopen('$W') ac_objectopen('$W')", "error: ac_objectopen: already opened - cannot nest"},
        {"ac_objectopen('nonsense')", "error: ac_objectopen: ACAPI_Element_Get failed"},
        {"ac_objectopen('$W') local f = ac_objectget('#floor') r = type(f) .. ' ' .. f", "string 2"},
        {"ac_objectopen('$W') r = ac_objectget('#POS.X') .. ' ' .. ac_objectget('#wido_sill') .. ' ' .."
         " ac_objectget('#mirroring') .. ' ' .. string.format('%.4f', ac_objectget('#angle'))",
         "1.5 0.9 1 3.1416"},
        {"ac_objectget()", "error: ac_objectget params missing"},
        {"ac_objectopen('$L')", "error: ac_objectopen: Opening object parameters failed"},
        {"r = tostring(ac_getobjparam('$L', '#guid'))", "nil"},
        {"ac_objectopen('$O') r = ac_objectget('#pos.x') .. ' ' .. ac_objectget('#pos.y') .. ' ' .. ac_objectget('a')",
         "3 4 1.2"},
        {"ac_objectopen('$W') r = ac_objectget('iList', -1) .. ' ' .. ac_objectget('iList', 0, -1) .. ' ' .."
         " ac_objectget('iList', 3, 2) .. ' ' .. tostring(ac_objectget('iList')) .. ' ' .. tostring(ac_objectget('iNone'))",
         "3 2 6 nil nil"},
        {"r = ac_getobjparam('$W', 'iTexts', 2) .. ' ' .. ac_getobjparam('$W', 'iDepth') .. ' ' .."
         " tostring(ac_getobjparam('$W', 'iTexts'))",
         "b 1 nil"},
        {"ac_objectopen('$O') ac_objectset('iNone', 1)", "error: LuaSetObjParam: no param iNone"},
        {"ac_objectopen('$O') ac_objectset('iDepth')", "error: LuaSetObjParam: params missing"},
        {"r = ac_getobjparam('$W', '#guid') == '$W' and 'same' or 'other'", "same"},
        {"r = tostring(ac_getobjparam('{00000000-0000-0000-0000-000000000001}', '#guid'))", "nil"},
        {"ac_getobjparam('$W')", "error: ac_getobjparam params missing"},
        {"ac_objectclose() ac_objectclose() r = 'ok'", "ok"},
        {"ac_findobj()", "error: ac_findobj: missing object name"},
        {"r = table.concat(ac_findobj('Post'), ',') .. ' ' .. table.concat(ac_findobj('Post', 1), ',')", "$O $O"},
        {"r = tostring(ac_findobj('No such part'))", "nil"},
        {"ac_msgbox()", "error: ac_msgbox: missing param"},
        {"r = ac_mbstoutf8('\\197s')", "\xC3\x85s"},
        {"ac_mbstoutf8()", "error: ac_mbstoutf8: missing param"},
        {"ac_getattrinfo()", "error: ac_getattrinfo params missing"},
        {"ac_getattrinfo('no guid')", "error: ac_getattrinfo - API err "},
        {"local a = ac_getattrinfo(2, 1) r = a.type .. ' ' .. a.name", "2 Main Layer"},
        {"ac_environment()", "error: ac_environment: missing param"},
        {"ac_environment('nothing')", "error: ac_environment: bad selector"},
        {"ac_environment('ntos', 1, 'length')", "error: ac_environment/ntos: missing param"},
        {"ac_environment('units', 'length')", "error: ac_environment/units: missing param"},
        {"ac_environment('layer', 'x')", "error: ac_environment/layer: missing param"},
        {"ac_environment('setsel')", "error: ac_environment/setsel: missing param"},
        {"ac_environment('filedialog', false, 't', 'f')", "error: ac_environment/filedialog: missing param"},
        {"r = ac_environment('LANG')", "eng"},
        {"r = ac_environment('strreplace', 'a%sb%sc', '%s', '%d')", "a%db%dc"},
        {"r = ac_environment('bittest', 5, 2) .. ac_environment('bittest', 5, 1) .. ac_environment('bittest', 5, 64)",
         "101"},
        {"r = #ac_environment('createguid')", "36"},
        {"ac_environment('findattr', 2)", "error: ac_environment/findattr: missing param"},
        {"r = ac_environment('findattr', 2, 'Main Layer') .. ac_environment('findattr', 2, '1')"
         " .. ac_environment('findattr', 2, 'Nothing') .. ac_environment('findattr', 2, '999')",
         "1100"},
        // Numbers that do not fit where they go raise an error naming the argument.
        {"ac_getobjparam('$W', 'iList', 1e300, 1)", "error: ac_getobjparam: row 1e+300 is out of range"},
        {"ac_getobjparam('$W', 'iList', 1, -2^31 - 1)", "error: ac_getobjparam: column -2147483649 is out of range"},
        {"ac_objectopen('$W') ac_objectget('iList', 1, 1/0)", "error: ac_objectget: column inf is out of range"},
        {"ac_findobj('Post', 2^40)", "error: ac_findobj: mode 1099511627776 is out of range"},
        {"ac_objectopen('$O') ac_objectset('#pen', 40000)", "error: LuaSetObjParam: #pen 40000 is out of range"},
        {"ac_objectopen('$O') ac_objectset('#linetype', -1e300)",
         "error: LuaSetObjParam: #linetype -1e+300 is out of range"},
        {"ac_objectopen('$O') ac_objectset('#cutlinepen', 1e300)",
         "error: LuaSetObjParam: #cutlinepen 1e+300 is out of range"},
        {"ac_objectopen('$O') ac_objectset('#level', 1/0)", "error: LuaSetObjParam: #level inf is out of range"},
        {"ac_objectopen('$O') ac_objectset('iDepth', 1, 2^31)", "error: LuaSetObjParam: row 2147483648 is out of range"},
        {"ac_environment('bittest', 2^63, 1)", "error: ac_environment/bittest: value 9.2233720368548e+18 is out of range"},
        {"r = ac_environment('bittest', -2^63, 63)", "1"},
        {"ac_environment('bittest', 1, -1e300)", "error: ac_environment/bittest: bit number -1e+300 is out of range"},
        {"ac_environment('layer', 'x*', 2^31)", "error: ac_environment/layer: state 2147483648 is out of range"},
        {"ac_environment('layer', 'x*', 1, 1/0)", "error: ac_environment/layer: mask inf is out of range"},
        {"ac_environment('getall', 1e10, 1)", "error: ac_environment/getall: filter 10000000000 is out of range"},
        {"ac_environment('getall', 1, 2^32)", "error: ac_environment/getall: element type 4294967296 is out of range"},
        {"ac_environment('findattr', 1e300, 'x')", "error: ac_environment/findattr: attribute type 1e+300 is out of range"},
        {"ac_getattrinfo(2, 70000)", "error: ac_getattrinfo: attribute index 70000 is out of range"},
        // Long patterns and values are taken whole, never cut.
        {"r = ac_environment('layer', string.rep('*', 30000) .. 'zz', -1)", "0"},
        {"r = ac_environment('findattr', 2, string.rep('*', 100000) .. 'x')", "0"},
        {"r = ac_environment('findattr', 2, string.rep('*', 100000) .. 'r')", "1"},
        {"r = ac_environment('findattr', 2, '99999999999999999999')", "0"},
        {"local t = ac_environment('ntos', 1e200, 'length', 'work') r = #t .. t:sub(-4)", "204.000"},
        {"local t = ac_environment('ntos', 1e200, 'area', 'calc') r = #t .. t:sub(-4)", "204.000"},
        {"ac_geo()", "error: ac_geo: missing param"},
        {"ac_geo('nothing')", "error: lua_geo: bad selector"},
        {"r = select('#', ac_geo('linex', 0, 0, 1, 0, 0, 1, 1, 1))", "0"},
        {"local x, y = ac_geo('LineX', 0, 0, 2, 2, 0, 2, 2, 0) r = x .. ' ' .. y", "1 1"},
        {"r = table.concat({ac_geo('linedist', 0, 0, 4, 0, 1, 2)}, ' ')", "-2 1 4"},
        {"ac_geo('linex', 0, 0)", "error: ac_geo/linex: missing param"},
        {"ac_geo('calctranworld3', {})", "error: ac_environment/calctranworld3: missing param"},
        {"local p = {x=0, y=0, z=0} ac_geo('calctranworld3', p, p, p, {x=1}, p, p, p, p)",
         "error: ac_environment/calctranworld3: bad param"},
        {"local o, X, Y, Z = {x=0,y=0,z=0}, {x=1,y=0,z=0}, {x=0,y=1,z=0}, {x=0,y=0,z=1}"
         " r = table.concat(ac_geo('calctranworld3', o, X, Y, Z, o, X, Y, Z), ' ')",
         "1 0 0 0 0 1 0 0 0 0 1 0"},
        // System 2 turned by 90 degrees about z and moved: the translation stays the plain
        // difference of the origins, not rotated into system 2.
        {"local O1, X, Y, Z = {x=5,y=0,z=0}, {x=1,y=0,z=0}, {x=0,y=1,z=0}, {x=0,y=0,z=1}"
         " local O2, X2, Y2 = {x=1,y=2,z=3}, {x=0,y=1,z=0}, {x=-1,y=0,z=0}"
         " r = table.concat(ac_geo('calctranworld3', O1, X, Y, Z, O2, X2, Y2, Z), ' ')",
         "0 1 0 4 -1 0 0 -2 0 0 1 -3"},
        {"ac_geo('matmul', {})", "error: ac_geo/matmul: missing param"},
        {"local a = {0,-1,0,1, 1,0,0,2, 0,0,1,3} local b = {0,1,0,10, -1,0,0,20, 0,0,1,30}"
         " r = table.concat(ac_geo('matmul', a, b), ' ')",
         "1 0 0 11 0 1 0 22 0 0 1 33"},
        {"local sq = function(x0) return {{x=x0,y=-1},{x=x0+2,y=-1},{x=x0+2,y=1},{x=x0,y=1}} end"
         " local t = ac_geo('linepolyx', -5, 0, 5, 0, {sq(0), sq(1), {}})"
         " r = #t .. ': ' .. t[1].x1 .. ' ' .. t[1].y1 .. ' ' .. t[1].x2 .. ' ' .. t[1].y2",
         "1: 0 0 3 0"},
        {"r = tostring(ac_geo('linepolyx', -5, 5, 5, 5, {{{x=0,y=0},{x=1,y=0},{x=1,y=1}}}))", "nil"},
        {"ac_geo('linepolyx', 0, 0, 1, 1, {{{x=0},{x=1,y=0},{x=1,y=1}}})",
         "error: ParsePoly - polygon table item missing field y"},
        {"ac_geo('linepolyx', 0, 0)", "error: ac_geo/linepolyx: missing param"},
    };
    // The chunks share one handler. That works although many leave an object open, because the
    // handler drops it at the end of a run.
    for (const ScriptCase& c : cases) {
        std::string got = Run(c.script);
        std::string want = Subst(c.expected);
        // rfind with position 0 tests for a prefix. The expected error, without the 7 characters
        // of "error: ", may then stand anywhere in the result, so text in front of the message is
        // allowed, unlike in ExpectScriptResults.
        if (want.rfind("error: ", 0) == 0) {
            EXPECT_EQ(got.rfind("error: ", 0), 0u) << c.script << " gave " << got;
            EXPECT_NE(got.find(want.substr(7)), std::string::npos) << c.script << " gave " << got;
        } else {
            EXPECT_EQ(got, want) << c.script;
        }
    }
}

// An error must begin with the expected text, while its tail stays free. The caller passes run as
// a function and so decides whether a chunk runs inside an undo step.
void ExpectScriptResults(const std::vector<ScriptCase>& cases, const std::function<std::string(const char*)>& run,
                         const std::function<std::string(const char*)>& subst)
{
    for (const ScriptCase& c : cases) {
        const std::string got = run(c.script);
        const std::string want = subst(c.expected);
        if (want.rfind("error: ", 0) == 0)
            EXPECT_EQ(got.rfind(want, 0), 0u) << c.script << " gave " << got;
        else
            EXPECT_EQ(got, want) << c.script;
    }
}

// Number arrays do not grow: iList is 3 by 2, so row 4 and column 3 are refused, and a write
// without a cell is reported as row 0, column 0. A plain value refuses a row too. The last case
// writes the valid cell (3, 2), which shows that the refusals come from the cell and not from
// writing as such.
TEST_F(AcadLua, RefusedWritesAreErrorsNamingObjectAndParameter)
{
    const std::vector<ScriptCase> cases = {
        {"ac_objectopen('$O') ac_objectset('iList', 5)",
         "error: LuaSetObjParam: writing iList (row 0, column 0) of {$O} failed: the array has no such cell"},
        {"ac_objectopen('$O') ac_objectset('iList', 5, 4, 1)",
         "error: LuaSetObjParam: writing iList (row 4, column 1) of {$O} failed: the array has no such cell"},
        {"ac_objectopen('$O') ac_objectset('iList', 5, 1, 3)",
         "error: LuaSetObjParam: writing iList (row 1, column 3) of {$O} failed: the array has no such cell"},
        {"ac_objectopen('$O') ac_objectset('iDepth', 5, 1)",
         "error: LuaSetObjParam: writing iDepth (row 1, column 0) of {$O} failed: the parameter is no array"},
        {"ac_objectopen('$O') ac_objectset('iTexts', 'x', 1, 2)",
         "error: LuaSetObjParam: writing iTexts (row 1, column 2) of {$O} failed: the array has no such cell"},
        {"ac_objectopen('$O') ac_objectset('iList', 7, 3, 2) ac_objectclose() r = ac_getobjparam('$O', 'iList', 3, 2)",
         "7"},
    };
    ExpectScriptResults(
        cases, [this](const char* s) { return woxtest::InUndoStep([&] { return Run(s); }); },
        [this](const char* s) { return Subst(s); });
    EXPECT_EQ(HostNum(object_, "iDepth"), 1.0);
}

// Text arrays do grow. iTexts begins with 2 rows; writing rows 3 and 5 leaves 5 rows, with row 2
// still "b". The empty text in row 5 counts as a write, or the row count would be 3.
TEST_F(AcadLua, TextArrayCellsPastTheEndAreWritten)
{
    EXPECT_EQ(woxtest::InUndoStep([&] {
                  return Run("ac_objectopen('$O') ac_objectset('iTexts', 'c', 3) ac_objectset('iTexts', '', 5) ac_objectclose()"
                             " r = ac_getobjparam('$O', 'iTexts', -1) .. ':' .. ac_getobjparam('$O', 'iTexts', 3) .. ':' .."
                             " ac_getobjparam('$O', 'iTexts', 2) .. ':' .. ac_getobjparam('$O', 'iTexts', 5)");
              }),
              "5:c:b:");
}

TEST_F(AcadLua, ObjectSizesAreThePartsDefaultsTimesTheRatios)
{
    // The part's A is 1.2 and its B 0.8; this object is twice as wide as the part.
    hostapp::ElementRec& oe = *Application::Get().FindElement(object_);
    // Makes A 2.4 in the element, so that the sync below derives the ratio 2.4 / 1.2 = 2.0; B
    // keeps 0.8.
    for (auto& p : oe.params)
        if (p.name == "A")
            p.numbers = {2.4};
    hostapp::SyncRecordFromGeometry(oe);
    ASSERT_DOUBLE_EQ(oe.rec.object.xRatio, 2.0);
    // Lower-case 'a' finds the parameter A. The reads give 1.2 * 2.0 = 2.4 for it and 0.8 * 1 =
    // 0.8 for B.
    EXPECT_EQ(Run("r = ac_getobjparam('$O', 'a') .. ' ' .. ac_getobjparam('$O', 'B')"), "2.4 0.8");
    // Written, the size reads back at once and reaches the host with the parameter.
    EXPECT_EQ(woxtest::InUndoStep(
                  [&] { return Run("ac_objectopen('$O') ac_objectset('a', 3) r = ac_objectget('a') ac_objectclose()"); }),
              "3");
    EXPECT_EQ(HostNum(object_, "A"), 3.0);
    // Closing the object updates the ratio together with the parameter: 3 / 1.2 = 2.5.
    EXPECT_DOUBLE_EQ(Application::Get().FindElement(object_)->rec.object.xRatio, 2.5);
    // A library part the host cannot read is the host's error.
    hostapp::Library::Get().Clear();
    // Reading the size needs the part's default, so it fails once the library is empty. The
    // comparison covers the start of the error text, up to the line break.
    EXPECT_EQ(Run("r = ac_getobjparam('$O', 'a')").rfind("error: ArchiCAD API-error APIERR_BADINDEX\n", 0), 0u);
}

TEST_F(AcadLua, CollectingElementsReportsTheHostsError)
{
    // Takes the function out of the host's table. The add-on is then given the table again, so
    // that its calls meet the empty slot and report APIERR_NOTSUPPORTED.
    ASSERT_TRUE(Application::Get().ClearSlot("ACAPI_Selection_Get"));
    SetImportedFuncAddrs(&Application::Get().FuncTable());
    const std::vector<ScriptCase> selection = {
        {"ac_environment('getsel')",
         "error: ac_environment/getsel: collecting the elements failed: ArchiCAD API-error APIERR_NOTSUPPORTED"},
        {"ac_findobj('Post')", "error: ac_findobj: collecting the objects failed: ArchiCAD API-error APIERR_NOTSUPPORTED"},
    };
    ExpectScriptResults(selection, [this](const char* s) { return Run(s); }, [this](const char* s) { return Subst(s); });
    ASSERT_TRUE(Application::Get().ClearSlot("ACAPI_Element_Get"));
    SetImportedFuncAddrs(&Application::Get().FuncTable());
    EXPECT_EQ(Run("ac_environment('getall', 0, 0)")
                  .rfind("error: ac_environment/getall: collecting the elements failed: ArchiCAD API-error "
                         "APIERR_NOTSUPPORTED\n",
                         0),
              0u);
}

TEST_F(AcadLua, OpenObjectIsWrittenOnlyOnClose)
{
    // Reads from an open object see its pending values, 2.5 and 7, before anything is written to
    // the host.
    EXPECT_EQ(Run("ac_objectopen('$O') ac_objectset('iDepth', 2.5) ac_objectset('#pos.x', 7)"
                  " r = ac_objectget('iDepth') .. ' ' .. ac_objectget('#pos.x')"),
              "2.5 7");
    // The run ended without ac_objectclose: nothing reached the host.
    EXPECT_EQ(HostNum(object_, "iDepth"), 1.0);
    EXPECT_EQ(Application::Get().FindElement(object_)->rec.object.pos.x, 3.0);

    EXPECT_EQ(woxtest::InUndoStep([&] {
                  return Run("ac_objectopen('$O') ac_objectset('iDepth', 2.5) ac_objectset('#pos.x', 7) ac_objectclose()"
                             " r = ac_getobjparam('$O', 'iDepth')");
              }),
              "2.5");
    EXPECT_EQ(HostNum(object_, "iDepth"), 2.5);
    API_Element now{};
    now.header.guid = object_;
    ASSERT_EQ(ACAPI_Element_Get(&now), NoError);
    EXPECT_EQ(now.object.pos.x, 7.0);

    // A change below 1e-5 is no change.
    EXPECT_EQ(woxtest::InUndoStep(
                  [&] { return Run("ac_objectopen('$O') ac_objectset('iDepth', 2.500001) ac_objectclose() r = 'closed'"); }),
              "closed");
    // The comparison is exact: had the difference of 0.000001 been written, 2.500001 would fail
    // here.
    EXPECT_EQ(HostNum(object_, "iDepth"), 2.5);
}

// A line type can be given by name: 'Dashed Line' reads back as its index 2. Script names differ
// from the record's: '#cutlinepen' lands in sectContPen and '#linetype' in ltypeInd. Reading
// '#CutLinePen' shows that case does not count.
TEST_F(AcadLua, ElementFieldNamesReachTheHostOnClose)
{
    EXPECT_EQ(woxtest::InUndoStep([&] {
                  return Run(
                      "ac_objectopen('$O') ac_objectset('#linetype', 'Dashed Line') ac_objectset('#useobjlinetype', 1)"
                      " ac_objectset('#cutlinepen', 9) ac_objectset('#level', 0.5) ac_objectclose()"
                      " r = ac_getobjparam('$O', '#linetype') .. ' ' .. ac_getobjparam('$O', '#useobjlinetype') .. ' ' .."
                      " ac_getobjparam('$O', '#CutLinePen') .. ' ' .. ac_getobjparam('$O', '#level')");
              }),
              "2 1 9 0.5");
    const API_ObjectType& o = Application::Get().FindElement(object_)->rec.object;
    EXPECT_EQ(o.ltypeInd, 2);
    EXPECT_TRUE(o.useObjLtype);
    EXPECT_EQ(o.sectContPen, 9) << "a table field is marked in the change mask";
    EXPECT_EQ(Run("ac_objectopen('$O') ac_objectset('#bogus', 1)").rfind("error: LuaSetObjParam: no param #bogus", 0),
              0u);
    // Setting an unknown name is an error, as above, but reading one gives nil. '#linetype' on the
    // window reads 0, not nil.
    EXPECT_EQ(Run("r = tostring(ac_getobjparam('$O', '#bogus')) .. ' ' .. ac_getobjparam('$W', '#linetype')"),
              "nil 0");
}

TEST_F(AcadLua, TextParametersExpandAutoTexts)
{
    // Links the key PROJ to North Hall, which turns "Frame <PROJ>" in the window's iName into
    // "Frame North Hall".
    Application::Get().AutoTexts().push_back({u"Project", u"PROJ", u"North Hall"});
    // A handler of its own is needed, because InitState gets true here while the fixture's h_ was
    // set up with false.
    vx::CAcadLuaHandler h;
    ASSERT_TRUE(h.InitState(true));
    char err[512] = {};
    ASSERT_TRUE(h.LoadString("s", Subst("ac_objectopen('$W') r = ac_objectget('iName')").c_str(), err, sizeof err, true))
        << err;
    std::string r;
    h.GetGlobalStr("r", r);
    EXPECT_EQ(r, "Frame North Hall");
}

// Opening twice within one run is an error, as the case table shows, so the second run's success
// proves that the object was dropped between them.
TEST_F(AcadLua, AfterRunDropsTheOpenObject)
{
    EXPECT_EQ(Run("ac_objectopen('$W') r = 'open'"), "open");
    // The next run may open again: the object of the last run was dropped at its end.
    EXPECT_EQ(Run("ac_objectopen('$W') r = 'again'"), "again");
    EXPECT_FALSE(h_.ObjectIsOpen());
}

// The leading 4 is the window's type number. libGuid has the form that LibPartUnID builds from the
// part's two GUIDs in SetUp; for the wall, the case table expects nil there.
TEST_F(AcadLua, ElemGetOfAnOpeningNamesItsLibraryPart)
{
    EXPECT_EQ(Run("local e = ac_elemget('$W') r = e.header.typeID .. ' ' .. e.header.libGuid"), "4 " + partUnID_);
    EXPECT_EQ(Run("ac_objectopen('$W') r = ac_objectget('#libguid') .. '|' .. ac_objectget('#libname')"),
              partUnID_ + "|Window 1");
}

TEST_F(AcadLua, MsgBoxShowsItsTextUnchanged)
{
    hostapp::QueueMessageBoxAnswer(IDOK, "", "ok");
    // The percent signs would be taken for conversions if the text were used as a format string,
    // so they must come out as they went in.
    EXPECT_EQ(Run("ac_msgbox('100%s done %d %n') r = 'shown'"), "shown");
    ASSERT_EQ(hostapp::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(hostapp::ShownMessageBoxes()[0].text, "100%s done %d %n");
    EXPECT_NE(hostapp::ShownMessageBoxes()[0].type & MB_ICONERROR, 0u);
}

// Lua counts from 1, so a.layers[2] is the second skin with 0.25. The type is given as the word
// "composite", where the Main Layer case gets the number 2.
TEST_F(AcadLua, CompositeAttributeListsItsLayerFills)
{
    std::vector<API_CompositeSkin> skins = {{1, 1, 0, 0, 0.1}, {1, 2, 0, 0, 0.25}};
    API_Attribute comp{};
    comp.header.typeID = API_CompWallID;
    std::strcpy(comp.header.name, "Two skins");
    ASSERT_EQ(hostapp::Attributes().Create(comp, &skins), NoError);
    std::string guid = GS::GuidToString(comp.header.guid);
    std::string r = Run("local a = ac_getattrinfo('" + guid +
                        "') r = a.type .. ' ' .. a.name .. ' ' .. a.num_layers .. ' ' .. #a.layers .. ' ' .."
                        " a.layers[1].type .. ' ' .. a.layers[2].thickness");
    EXPECT_EQ(r, "composite Two skins 2 2 fill 0.25");
}

// In the state, 1 stands for shown and 2 for locked. The request returns the state from before the
// change, and the mask limits which bits are changed. State 3 with mask 2 on the visible Frame B
// returns 1 and sets the lock; state 1 with mask 2 then returns 3 and clears the lock again.
TEST_F(AcadLua, LayerRequestQueriesShowsHidesAndLocks)
{
    int16_t a = AddLayer("Frame A", 0);
    int16_t b = AddLayer("Frame B", APILay_Hidden);
    AddLayer("Other", 0);
    // State -1 asks without changing anything. The answer is 1 although Frame B, which matches
    // too, is hidden.
    EXPECT_EQ(Run("r = ac_environment('layer', 'frame*', -1)"), "1");
    EXPECT_EQ(LayerFlags(b), APILay_Hidden);
    EXPECT_EQ(Run("r = ac_environment('layer', 'nothing*', 1)"), "0");
    // The pattern ignores case and its ? stands for one character, so both frames match. The 1 is
    // the state before the call, which hides them.
    EXPECT_EQ(Run("r = ac_environment('layer', 'FRAME ?', 0)"), "1");
    EXPECT_EQ(LayerFlags(a), APILay_Hidden);
    EXPECT_EQ(Run("r = ac_environment('layer', 'frame b', 1)"), "0");
    EXPECT_EQ(LayerFlags(b), 0);
    EXPECT_EQ(Run("r = ac_environment('layer', 'frame b', 3, 2)"), "1");
    EXPECT_EQ(LayerFlags(b), APILay_Locked);
    EXPECT_EQ(Run("r = ac_environment('layer', 'frame b', 1, 2)"), "3");
    EXPECT_EQ(LayerFlags(b), 0);
}

TEST_F(AcadLua, FindAttrTakesThePatternListsFirstMatch)
{
    AddLayer("Roof", 0);
    const int16_t stone = AddLayer("Stone wall", 0);
    AddLayer("Brick wall", 0);
    // Stone wall was added before Brick wall and is the one found, although its pattern stands
    // second: the order of the attributes decides, not that of the patterns.
    EXPECT_EQ(Run("r = ac_environment('findattr', 2, 'Brick*|Stone*')"), std::to_string(stone));
    EXPECT_EQ(Run("r = ac_environment('findattr', 2, 'Glass*|Wood?')"), "0");
}

TEST_F(AcadLua, SelectionRequests)
{
    EXPECT_EQ(Run("r = tostring(ac_environment('getsel'))"), "nil");
    // Entries that are no GUID, here a text and the number 7, are skipped without an error.
    EXPECT_EQ(Run("ac_environment('setsel', {'$W', 'not a guid', 7}) r = table.concat(ac_environment('getsel'), ',')"),
              Subst("$W"));
    // nil clears the selection, and an empty selection is given back as nil, not as an empty
    // table.
    EXPECT_EQ(Run("ac_environment('setsel', nil) r = tostring(ac_environment('getsel'))"), "nil");
    // After the filter 0 come the element types, 4 for windows and 1 for walls, so the object is
    // left out.
    std::string all = Run("r = table.concat(ac_environment('getall', 0, 4, 1), ',')");
    EXPECT_EQ(all, Subst("$W,$L"));
}

// The first argument after the selector picks the prompt: true asks for a file to save, false for
// one to open. The queued answer is of the matching kind.
TEST_F(AcadLua, FileDialogGivesThePathOrNothing)
{
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, "C:\\out\\list.csv", "save");
    EXPECT_EQ(Run("r = ac_environment('filedialog', true, 'Save list', 'Lists|*.csv|All|*.*', 'csv')"),
              "C:\\out\\list.csv");
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Open, false, "", "cancel");
    // select('#') counts the results: a cancelled dialog returns none at all, which is not the
    // same as returning nil.
    EXPECT_EQ(Run("r = select('#', ac_environment('filedialog', false, 'Open', 'Lists|*.csv', 'csv'))"), "0");
}

// A text gets a line feed if it lacks one: 'one' gains it, 'two' with its own is not given a
// second, and the empty text adds nothing.
TEST_F(AcadLua, ToLogEndsEveryTextWithALineFeed)
{
    EXPECT_EQ(Run("ac_environment('tolog', 'one') ac_environment('tolog', 'two\\n') ac_environment('tolog', '')"
                  " r = 'ok'"),
              "ok");
    const DG::Panel* p = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
    hostdg::ItemInfo info;
    ASSERT_TRUE(p != nullptr && hostdg::GetItemInfo(*p, vx::CAcadLogWnd::kEditItem, info));
    EXPECT_EQ(info.text, "one\ntwo\n");
}

// overbegin and overendin are 1 where an edge, prolonged past the corner, runs inside the polygon.
// isendcontour and isendpolygon are set at the last vertex alone, which is why the square's list
// ends in 0011.
TEST_F(AcadLua, PushedPolygonsMarkContoursAndInsideProlongations)
{
    // A square: every prolongation beyond a corner runs outside.
    PolyShape square;
    ASSERT_TRUE(square.SetRect(0, 0, 4, 4));
    lua_State* L = h_.State();
    lua_newtable(L);
    // With a name, the polygon becomes a field of the table on top of the stack, which stays there
    // for lua_setglobal. With null, as further down, the polygon's own table is pushed.
    ASSERT_TRUE(h_.LuaPushPoly(square, "p", 1.0));
    lua_setglobal(L, "t");
    EXPECT_EQ(Run("local s = '' for i, v in ipairs(t.p) do s = s .. v.overbegin .. v.overendin .. (v.isendcontour or '-')"
                  " .. (v.isendpolygon or '-') .. ' ' end r = #t.p .. ': ' .. s"),
              "4: 00-- 00-- 00-- 0011 ");

    // An L: at the reflex corner (2, 2) both prolongations run inside.
    PolyShape ell;
    // The L reaches y = 2 for x up to 4, and y = 4 for x up to 2. Past (2, 2) the edge from (4, 2)
    // runs on to smaller x and the edge from (2, 4) to smaller y, both within the shape.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 2.0}, {2.0, 2.0}, {2.0, 4.0}, {0.0, 4.0}})
        ell.AddVertex(x, y);
    ASSERT_TRUE(ell.Finish());
    ASSERT_TRUE(h_.LuaPushPoly(ell, nullptr, 1.0));
    lua_setglobal(L, "u");
    EXPECT_EQ(Run("for i, v in ipairs(u) do if v.x == 2 and v.y == 2 then r = v.overbegin .. ' ' .. v.overendin end end"),
              "1 1");

    PolyShape empty;
    int top = lua_gettop(L);
    // A refused push must leave the stack as it was, so that the caller has nothing to pop.
    EXPECT_FALSE(h_.LuaPushPoly(empty, nullptr, 1.0));
    EXPECT_EQ(lua_gettop(L), top);
}

}  // namespace
