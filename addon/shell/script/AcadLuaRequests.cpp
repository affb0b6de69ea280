// ac_environment and ac_geo: the selector requests of the script host, and the polygon
// tables scripts hand in.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApiAttributes.h"
#include "ApiNotify.h"
#include "ApiSelection.h"
#include "ApiStories.h"
#include "ApiWindows.h"
#include "GSGuid.h"
#include "geometry/IntervalSet.h"
#include "geometry/Line2D.h"
#include "geometry/PolyShape.h"
#include "shell/ApiForward.h"
#include "shell/AutoTexts.h"
#include "shell/MemBuffers.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/host/ElemList.h"
#include "shell/host/ElemSelect.h"
#include "shell/host/HostSeams.h"
#include "shell/host/HostUtils.h"
#include "shell/host/Units.h"
#include "shell/host/WaitCursor.h"
#include "shell/script/AcadLuaHandler.h"
#include "shell/script/AcadXmlToElem.h"

using GS::GuidToString;
using GS::NewGuid;
using GS::StringToGuid;

namespace vx {

namespace {

CAcadLuaHandler& RequestHandler(lua_State* L)
{
    // Casting the address gives null for a handler of another kind, which allows a clear message;
    // casting the reference would throw std::bad_cast.
    CAcadLuaHandler* h = dynamic_cast<CAcadLuaHandler*>(&CLuaHandler::FromLX(L));
    if (h == nullptr)
        throw std::runtime_error("CAcadLuaHandler::FromLX: the state belongs to a plain script host");
    return *h;
}

// The current database saved, and made current again on every way out.
class DatabaseScope {
public:
    DatabaseScope() { SaveDatabase(saved_, false); }
    ~DatabaseScope() { RestoreDatabaseAndClear(saved_); }
    DatabaseScope(const DatabaseScope&) = delete;
    DatabaseScope& operator=(const DatabaseScope&) = delete;

private:
    API_DatabaseInfo saved_{};
};

void PushGuids(lua_State* L, const CElemListHolder& list)
{
    // Leaves one new table on top of the stack, with the list's element i at Lua index i + 1.
    lua_createtable(L, static_cast<int>(list.GetCount()), 0);
    for (size_t i = 0; i < list.GetCount(); ++i) {
        lua_pushstring(L, GuidToString(list.GetElemPtr(i)->guid).c_str());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

// Unit kind of "ntos" and "units" for FormatValueInUnits.
int32_t UnitKind(const char* kind)
{
    if (std::strcmp(kind, "angle") == 0)
        return 4;
    if (std::strcmp(kind, "area") == 0)
        return -123;
    if (std::strcmp(kind, "volume") == 0)
        return -124;
    // Other words, misspelt ones included, get this kind without an error. The comparison respects
    // case, and ac_environment lowers just the selector, so "Angle" ends here as well.
    return 6;
}

int32_t PrefKind(const char* source) { return std::strcmp(source, "calc") == 0 ? 3 : 0; }

// Reads, and on request changes, the layers whose names match a pattern. The result describes the
// first matching layer as it was before the change, or is 0 when none matches. The state -1 only
// asks; another state is written to every matching layer, within the bits of the mask.
int EnvLayer(lua_State* L, int n)
{
    if (n < 3)
        LuaRaiseError(L, "ac_environment/layer: missing param");
    std::string pattern = luaL_checkstring(L, 2);
    const int32_t state = int32_t(LuaCheckInteger(L, 3, "ac_environment/layer: state", INT32_MIN, INT32_MAX));
    const int32_t mask = n >= 4 ? int32_t(LuaCheckInteger(L, 4, "ac_environment/layer: mask", INT32_MIN, INT32_MAX)) : 1;
    // Pattern and layer name are both lowered, so the match ignores case.
    AnsiLowerInPlace(&pattern[0]);
    int32_t count = 0;
    if (ACAPI_Attribute_GetNum(API_LayerID, &count) != NoError)
        count = 0;
    bool first = true;
    int32_t result = 0;
    for (int32_t i = 1; i <= count; ++i) {
        API_Attribute layer{};
        layer.header.typeID = API_LayerID;
        layer.header.index = static_cast<int16_t>(i);
        // An index that cannot be read is passed over and does not end the loop, since deleted
        // layers leave gaps in the numbering.
        if (ACAPI_Attribute_Get(&layer) != NoError)
            continue;
        char name[256];
        // The name is lowered in a copy, because the same layer record goes to
        // ACAPI_Attribute_Modify later and should carry its own spelling.
        std::memcpy(name, layer.header.name, sizeof name);
        name[sizeof name - 1] = '\0';
        AnsiLowerInPlace(name);
        if (!WildcardMatch(pattern.c_str(), name))
            continue;
        // Going through uint16_t keeps the upper half clear: flags of 0x8000 become 32768 and not
        // a negative number with all the high bits set.
        int32_t old = static_cast<uint16_t>(layer.header.flags);
        if (first) {
            // The hidden bit is turned over, so in the result a set bit means a visible layer, the
            // same sense the state argument has.
            result = old ^ APILay_Hidden;
            first = false;
        }
        if (state == -1)
            continue;
        // With mask 1, state 1 gives (1 ^ 1) & 1 = 0 and clears the lowest bit, turning flags 5
        // into 4; state 0 gives 1 and sets it. Bits outside the mask keep their old value.
        int32_t wanted = (state ^ 1) & mask;
        // Layers that already have the wanted bits are not modified at all.
        if ((old & mask) == wanted)
            continue;
        layer.header.flags = static_cast<int16_t>((old & ~mask) | wanted);
        ACAPI_Attribute_Modify(&layer, nullptr);  // a refused change leaves the layer as it was
    }
    lua_pushnumber(L, result);
    return 1;
}

// A list that could not be collected whole is no answer: the host's error is the script's.
void RaiseCollectError(lua_State* L, const char* request, GSErrCode err)
{
    if (err != NoError)
        LuaRaiseError(L, "%s: collecting the elements failed: ArchiCAD API-error %s", request, ApiErrName(err));
}

int EnvSetSel(lua_State* L, int n)
{
    // The count is tested apart from the nil below: an explicit nil clears the selection, while a
    // missing argument is an error.
    if (n < 2)
        LuaRaiseError(L, "ac_environment/setsel: missing param");
    CAcadLuaHandler& h = RequestHandler(L);
    // The scope must come before SelectElemDatabase, which may switch the current database; saved
    // afterwards, the wrong one would be restored.
    DatabaseScope db;
    WaitCursor wait;
    h.SelectElemDatabase();
    if (lua_isnil(L, 2)) {
        ACAPI_Selection_DeselectAll();
        return 0;
    }
    luaL_checktype(L, 2, LUA_TTABLE);
    CAcadElemSelect select(0, kSelClearFirst | kSelNoQuestions | kSelGoToStory);
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
        API_Guid guid = APINULLGuid;
        const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
        // Entries that are no GUID text, and GUIDs for which the host returns no element, are
        // skipped without an error, so a script can hand in a list that is partly out of date.
        if (text != nullptr && StringToGuid(text, guid)) {
            API_Element elem{};
            elem.header.guid = guid;
            if (ACAPI_Element_Get(&elem) == NoError)
                select.AddElem(elem);
        }
        lua_pop(L, 1);
    }
    // The selection is made in one go after the table has been read. With kSelClearFirst set, the
    // new elements are meant to replace the old selection and not to add to it.
    select.Run();
    return 0;
}

int EnvGetAll(lua_State* L, int n)
{
    if (n < 3)
        LuaRaiseError(L, "ac_environment/getall: missing param");
    int32_t filter = int32_t(LuaCheckInteger(L, 2, "ac_environment/getall: filter", INT32_MIN, INT32_MAX));
    CAcadLuaHandler& h = RequestHandler(L);
    DatabaseScope db;
    h.SelectElemDatabase();
    // The filter -1 lets the window decide: 6 when the current window is the floor plan, 2 for
    // other windows and also when the window query fails.
    if (filter == -1) {
        API_WindowInfo win{};
        bool plan = ACAPI_Database(APIDb_GetCurrentWindowID, &win, nullptr, nullptr) == NoError &&
                    win.typeID == APIWind_FloorPlanID;
        filter = plan ? 6 : 2;
    }
    CElemListHolderNoDup list;
    // Arguments from the third on are element types, and their elements go into one list. The
    // first type that cannot be collected raises an error, so the script gets no partial result.
    for (int i = 3; i <= n; ++i) {
        const int32_t type = int32_t(LuaCheckInteger(L, i, "ac_environment/getall: element type", INT32_MIN, INT32_MAX));
        if (GSErrCode err = list.CollectByTypeInPlan(static_cast<API_ElemTypeID>(type), filter, false))
            RaiseCollectError(L, "ac_environment/getall", err);
    }
    // Finding nothing yields an empty table here, whereas getsel answers nil.
    PushGuids(L, list);
    return 1;
}

// The host's open or save dialog; the filter's '|' separators become the dialog's NULs.
bool BrowseForFile(bool save, char* path, uint32_t size, const char* title, const char* filter, const char* defExt)
{
    // The filter list has to end with two NULs. At most 1023 characters are copied into 1025
    // zeroed bytes, so two remain even for the longest text. "Text|*.txt" becomes "Text", NUL,
    // "*.txt", NUL, NUL.
    char filters[1023 + 2] = {};
    std::strncpy(filters, filter, 1023);
    // The loop condition looks at the following character, not at the one just replaced, so the
    // new NULs do not stop it early.
    for (char* p = filters; *p != '\0'; ++p)
        if (*p == '|')
            *p = '\0';
    WIN_OpenFileName ofn;
    ofn.filter = filters;
    ofn.file = path;
    ofn.maxFile = size;
    ofn.title = title;
    ofn.defExt = defExt;
    ofn.flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
    int32_t chosen = 0;
    GSErrCode err = save ? GetSaveFileNameA(&ofn, &chosen) : GetOpenFileNameA(&ofn, &chosen);
    return err == NoError && chosen != 0;
}

int EnvFileDialog(lua_State* L, int n)
{
    if (n < 5)
        LuaRaiseError(L, "ac_environment/filedialog: missing param");
    bool save = lua_toboolean(L, 2) != 0;
    const char* title = luaL_checkstring(L, 3);
    const char* filter = luaL_checkstring(L, 4);
    const char* defExt = luaL_checkstring(L, 5);
    // The empty start means no file name is proposed.
    char path[260] = {};
    // Without a chosen file the function returns no values, which a script sees as nil.
    if (!BrowseForFile(save, path, sizeof path, title, filter, defExt))
        return 0;
    lua_pushstring(L, path);
    return 1;
}

}  // namespace

// Runs the request named by the first argument; the requests take their own arguments from index 2
// on and return their own number of results. Selectors are compared after lowering, so "Lang" and
// "lang" are the same.
int ac_environment(lua_State* L)
{
    int n = lua_gettop(L);
    if (n < 1)
        LuaRaiseError(L, "ac_environment: missing param");
    // The selector is lowered in a local buffer, since the memory of a Lua string must not be
    // written to.
    char sel[256];
    FormatText(sel, sizeof sel, "%s", luaL_checkstring(L, 1));
    AnsiLowerInPlace(sel);

    if (std::strcmp(sel, "lang") == 0) {
        lua_pushstring(L, GetHostLanguageCode());
        return 1;
    }
    // Both requests share one path and differ in the offset of their arguments. ntos takes value,
    // kind and source at 2, 3 and 4; units has no value and takes kind and source at 2 and 3. The
    // first result is the formatted text for ntos and a unit code for units; the second is the
    // label in both cases.
    if (std::strcmp(sel, "ntos") == 0 || std::strcmp(sel, "units") == 0) {
        bool ntos = sel[0] == 'n';
        if (n < (ntos ? 4 : 3))
            LuaRaiseError(L, ntos ? "ac_environment/ntos: missing param" : "ac_environment/units: missing param");
        int first = ntos ? 3 : 2;
        double value = ntos ? luaL_checknumber(L, 2) : 0.0;
        int32_t kind = UnitKind(luaL_checkstring(L, first));
        int32_t pref = PrefKind(luaL_checkstring(L, first + 1));
        // Room for every finite value in every unit, so that no digit is lost.
        char text[1024] = {};
        int32_t codes[2] = {0, 0};
        const char* label = FormatValueInUnits(value, kind, text, sizeof text, pref, codes);
        if (ntos)
            lua_pushstring(L, text);
        else
            lua_pushnumber(L, codes[0]);
        lua_pushstring(L, label != nullptr ? label : "");
        return 2;
    }
    if (std::strcmp(sel, "userorigin") == 0) {
        API_Coord3D origin{};
        // If the host refuses, the script gets 0, 0, 0 and no error.
        if (ACAPI_Database(APIDb_GetLocOrigoID, &origin, nullptr, nullptr) != NoError)
            origin = API_Coord3D{};
        lua_pushnumber(L, origin.x);
        lua_pushnumber(L, origin.y);
        lua_pushnumber(L, origin.z);
        return 3;
    }
    if (std::strcmp(sel, "parsetext") == 0) {
        if (n < 2)
            LuaRaiseError(L, "ac_environment/autotext: missing param");
        const char* text = luaL_checkstring(L, 2);
        CAcadLuaHandler& h = RequestHandler(L);
        // The handler's table of auto texts is refilled before the expansion, so the text is
        // expanded with the present values and not those of an earlier call.
        GetAutoTexts(h.AutoTexts());
        TextBuffer out;
        if (!ExpandAutoTexts(h.AutoTexts(), text, out))
            throw std::bad_alloc();
        lua_pushstring(L, out.text != nullptr ? out.text : "");
        return 1;
    }
    if (std::strcmp(sel, "createguid") == 0) {
        API_Guid guid = NewGuid();
        if (guid == APINULLGuid)
            LuaRaiseError(L, "ac_environment/createguid: failed");
        lua_pushstring(L, GuidToString(guid).c_str());
        return 1;
    }
    if (std::strcmp(sel, "strreplace") == 0) {
        if (n < 4)
            LuaRaiseError(L, "ac_environment/strreplace: missing param");
        std::string text = luaL_checkstring(L, 2);
        StrReplaceAll(text, luaL_checkstring(L, 3), luaL_checkstring(L, 4));
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    }
    if (std::strcmp(sel, "layer") == 0)
        return EnvLayer(L, n);
    if (std::strcmp(sel, "rebuild") == 0) {
        // The redraw happens in every case; the rebuild before it needs a second argument that is
        // a number, or numeric text, other than 0.
        if (n >= 2 && lua_tonumber(L, 2) != 0)
            ACAPI_Automate(APIDo_RebuildID, nullptr, nullptr, nullptr);
        ACAPI_Automate(APIDo_RedrawID, nullptr, nullptr, nullptr);
        return 0;
    }
    if (std::strcmp(sel, "tolog") == 0) {
        if (n < 2)
            LuaRaiseError(L, "ac_environment/tolog: missing param");
        std::string text = luaL_checkstring(L, 2);
        // A missing line end is added so that the next log entry starts on its own line; an empty
        // text is passed on unchanged.
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        AppendLog(text.c_str());
        return 0;
    }
    if (std::strcmp(sel, "bittest") == 0) {
        if (n < 3)
            LuaRaiseError(L, "ac_environment/bittest: missing param");
        const int64_t value = LuaCheckInteger(L, 2, "ac_environment/bittest: value", INT64_MIN, INT64_MAX);
        // The mask keeps the shift within 0 to 63, as shifting a 64-bit value further is
        // undefined. Bit 64 thus reads bit 0, and -1 reads bit 63.
        const int64_t bit = LuaCheckInteger(L, 3, "ac_environment/bittest: bit number", INT64_MIN, INT64_MAX) & 63;
        // The shift works on the unsigned value, so negative numbers are read as their bit
        // pattern: the value 5 has bit 2 set and bit 1 clear, and -1 has all 64 set.
        lua_pushnumber(L, static_cast<double>((static_cast<uint64_t>(value) >> bit) & 1u));
        return 1;
    }
    if (std::strcmp(sel, "getsel") == 0) {
        CAcadLuaHandler& h = RequestHandler(L);
        DatabaseScope db;
        h.SelectElemDatabase();
        CElemListHolderNoDup list;
        // Having nothing selected is a normal answer, so that one code is let through and leads to
        // nil below. Other errors are raised.
        if (GSErrCode err = list.CollectSelection(API_ZombieElemID, false, true, false, true); err != APIERR_NOSEL)
            RaiseCollectError(L, "ac_environment/getsel", err);
        if (list.GetCount() == 0)
            lua_pushnil(L);
        else
            PushGuids(L, list);
        return 1;
    }
    if (std::strcmp(sel, "setsel") == 0)
        return EnvSetSel(L, n);
    if (std::strcmp(sel, "getall") == 0)
        return EnvGetAll(L, n);
    if (std::strcmp(sel, "findattr") == 0) {
        if (n < 3)
            LuaRaiseError(L, "ac_environment/findattr: missing param");
        const API_AttrTypeID type =
            API_AttrTypeID(LuaCheckInteger(L, 2, "ac_environment/findattr: attribute type", INT32_MIN, INT32_MAX));
        lua_pushnumber(L, FindAttrIndex(type, luaL_checkstring(L, 3), nullptr));
        return 1;
    }
    if (std::strcmp(sel, "filedialog") == 0)
        return EnvFileDialog(L, n);
    // No return follows, so this path relies on LuaRaiseError not coming back; the same holds for
    // the argument checks above.
    LuaRaiseError(L, "ac_environment: bad selector");
}

// --- geometry

namespace {

// x, y and z of the table argument; false when one is missing.
bool ReadXYZ(CLuaHandler& h, int index, double v[3])
{
    // The reading stops at the first missing field, so after false v may be partly filled and must
    // not be used.
    return h.GetFieldNumOrBool("x", v[0], index) && h.GetFieldNumOrBool("y", v[1], index) &&
           h.GetFieldNumOrBool("z", v[2], index);
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void PushNumbers(lua_State* L, const double* values, int count)
{
    // The value at position k lands at Lua index k + 1; a matrix's out[3] is the script's t[4].
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        lua_pushnumber(L, values[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

// lua_tonumber gives 0 for something that is no number, so the geometry requests check how many
// arguments there are but not their types.
double ArgNum(lua_State* L, int index) { return lua_tonumber(L, index); }

// Finds the parts of the segment p-q that the polygons in argument 6 let through. The pieces from
// the polygons are turned into positions along the line, gathered in one interval set and turned
// back into end points, so the result belongs to the line and not to single polygons. The script
// gets nil when there are no pieces.
int GeoLinePolyX(lua_State* L, int n)
{
    if (n < 6)
        LuaRaiseError(L, "ac_geo/linepolyx: missing param");
    Point2D p{ArgNum(L, 2), ArgNum(L, 3)};
    Point2D q{ArgNum(L, 4), ArgNum(L, 5)};
    PolyShapeList polys;
    ParsePolyList(L, 6, polys);
    std::vector<Segment2D> pieces;
    for (const PolyShape& poly : polys.items)
        poly.ClipSegment(p, q, pieces, false, true, false, 1e-4);
    if (pieces.empty()) {
        lua_pushnil(L);
        return 1;
    }
    Line2D line;
    line.Set(p, q);
    IntervalSet along(1e-5);
    for (const Segment2D& s : pieces) {
        double a = 0.0, b = 0.0;
        line.Project({s.x1, s.y1}, false, &a);
        line.Project({s.x2, s.y2}, false, &b);
        // A piece may run against the direction of p-q, so its two positions are put in order
        // before they form an interval.
        along.Add(std::min(a, b), std::max(a, b));
    }
    lua_createtable(L, along.Count(), 0);
    int i = 0;
    for (const Interval& iv : along.items) {
        Point2D a, b;
        line.PointAt(iv.a, a);
        line.PointAt(iv.b, b);
        lua_newtable(L);
        LuaSetFieldNum(L, "x1", a.x, -3);
        LuaSetFieldNum(L, "y1", a.y, -3);
        LuaSetFieldNum(L, "x2", b.x, -3);
        LuaSetFieldNum(L, "y2", b.y, -3);
        lua_rawseti(L, -2, ++i);
    }
    return 1;
}

}  // namespace

// Rows (X2, Y2, Z2) times the axes of system 1; the translation is the plain difference
// of the origins, without rotating it.
void CalcTranWorld3(const double o1[3], const double x1[3], const double y1[3], const double z1[3],
                    const double o2[3], const double x2[3], const double y2[3], const double z2[3], double out[12])
{
    const double* rows[3] = {x2, y2, z2};
    for (int i = 0; i < 3; ++i) {
        // The output has three rows of four: element (i, c) is axis i of system 2 times axis c of
        // system 1, and the fourth column, out[3], out[7] and out[11], holds the translation. With
        // o1.x = 5 and o2.x = 2, out[3] is 3.
        out[i * 4 + 0] = Dot(rows[i], x1);
        out[i * 4 + 1] = Dot(rows[i], y1);
        out[i * 4 + 2] = Dot(rows[i], z1);
        out[i * 4 + 3] = o1[i] - o2[i];
    }
}

// The rotations multiplied, the translations summed.
void MatMul12(const double a[12], const double b[12], double out[12])
{
    // out must be a different array from a and b, because elements are written while later sums
    // still read the inputs. As for the fourth column, 5 in a and 2 in b give 7, whatever the
    // rotations are.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
        out[r * 4 + 3] = a[r * 4 + 3] + b[r * 4 + 3];
    }
}

int ac_geo(lua_State* L)
{
    int n = lua_gettop(L);
    if (n < 1)
        LuaRaiseError(L, "ac_geo: missing param");
    char sel[256];
    FormatText(sel, sizeof sel, "%s", luaL_checkstring(L, 1));
    AnsiLowerInPlace(sel);

    if (std::strcmp(sel, "linex") == 0) {
        if (n < 9)
            LuaRaiseError(L, "ac_geo/linex: missing param");
        Line2D a, b;
        a.SetXY(ArgNum(L, 2), ArgNum(L, 3), ArgNum(L, 4), ArgNum(L, 5));
        b.SetXY(ArgNum(L, 6), ArgNum(L, 7), ArgNum(L, 8), ArgNum(L, 9));
        double x = 0.0, y = 0.0;
        // Without an intersection the script receives no values, so both x and y are nil.
        if (!a.Intersect(b, x, y))
            return 0;
        lua_pushnumber(L, x);
        lua_pushnumber(L, y);
        return 2;
    }
    if (std::strcmp(sel, "linedist") == 0) {
        if (n < 7)
            LuaRaiseError(L, "ac_geo/linedist: missing param");
        Line2D line;
        line.SetXY(ArgNum(L, 2), ArgNum(L, 3), ArgNum(L, 4), ArgNum(L, 5));
        double foot = 0.0;
        // foot is the position of the projected point along the line, the same measure that
        // GeoLinePolyX hands to PointAt.
        double dist = line.Project({ArgNum(L, 6), ArgNum(L, 7)}, false, &foot);
        lua_pushnumber(L, dist);
        lua_pushnumber(L, foot);
        lua_pushnumber(L, line.length);
        return 3;
    }
    if (std::strcmp(sel, "calctranworld3") == 0) {
        if (n < 9)
            LuaRaiseError(L, "ac_environment/calctranworld3: missing param");
        // The plain handler is enough, since just table fields are read; this request therefore
        // also works in a state that RequestHandler would refuse.
        CLuaHandler& h = CLuaHandler::FromLX(L);
        // Arguments 2 to 9 are, in this order, the origin and the x, y and z axes of system 1,
        // then the same four of system 2. They go on to CalcTranWorld3 unchanged.
        double v[8][3];
        for (int i = 0; i < 8; ++i)
            if (!lua_istable(L, i + 2) || !ReadXYZ(h, i + 2, v[i]))
                LuaRaiseError(L, "ac_environment/calctranworld3: bad param");
        double out[12];
        CalcTranWorld3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], out);
        PushNumbers(L, out, 12);
        return 1;
    }
    if (std::strcmp(sel, "matmul") == 0) {
        if (n < 3)
            LuaRaiseError(L, "ac_geo/matmul: missing param");
        double m[2][12];
        for (int t = 0; t < 2; ++t) {
            luaL_checktype(L, t + 2, LUA_TTABLE);
            for (int k = 0; k < 12; ++k) {
                // The twelve numbers are read row by row at Lua indices 1 to 12, the layout
                // PushNumbers produces, so a result can be fed in again. A missing entry counts as
                // 0.
                lua_rawgeti(L, t + 2, k + 1);
                m[t][k] = lua_tonumber(L, -1);
                lua_pop(L, 1);
            }
        }
        double out[12];
        MatMul12(m[0], m[1], out);
        PushNumbers(L, out, 12);
        return 1;
    }
    if (std::strcmp(sel, "linepolyx") == 0)
        return GeoLinePolyX(L, n);
    LuaRaiseError(L, "lua_geo: bad selector");
}

// --- polygon tables

bool ParsePoly(lua_State* L, int index, PolyShape& poly)
{
    // A negative index is made absolute first, because the pushes below move the top: with five
    // values on the stack, -1 becomes 5 and goes on meaning the same table.
    if (index < 0)
        index = lua_gettop(L) + index + 1;
    if (!lua_istable(L, index))
        LuaRaiseError(L, "ParsePoly - need a table");
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        int item = lua_gettop(L);
        double xy[2];
        const char* names[2] = {"x", "y"};
        for (int k = 0; k < 2; ++k) {
            lua_getfield(L, item, names[k]);
            // Numeric strings pass here too. Booleans need their own branch, because lua_isnumber
            // refuses them.
            if (lua_isnumber(L, -1))
                xy[k] = lua_tonumber(L, -1);
            else if (lua_isboolean(L, -1))
                xy[k] = lua_toboolean(L, -1) ? 1.0 : 0.0;
            else
                LuaRaiseError(L, "ParsePoly - polygon table item missing field %s", names[k]);
            lua_pop(L, 1);
        }
        poly.AddVertex(xy[0], xy[1]);
        lua_getfield(L, item, "isendcontour");
        // The mark may be true or a non-zero number. A boolean is tested apart because
        // lua_tonumber gives 0 for true; a missing field also gives 0 and means no end.
        bool end = lua_isboolean(L, -1) ? lua_toboolean(L, -1) != 0 : lua_tonumber(L, -1) != 0;
        // Drops the mark and the vertex's table, leaving the key for lua_next.
        lua_pop(L, 2);
        // The vertex was added before the contour is closed, so the marked vertex is the contour's
        // last one and not the first of the next.
        if (end)
            poly.CloseContour();
    }
    return poly.Finish();
}

void ParsePolyList(lua_State* L, int index, PolyShapeList& list)
{
    if (index < 0)
        index = lua_gettop(L) + index + 1;
    if (!lua_istable(L, index))
        LuaRaiseError(L, "ParsePolyList - need a table");
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // The shape is built in place inside the list. One that Finish rejects is removed again
        // without a message, so the list can end up shorter than the script's table, while a
        // malformed table raises an error in ParsePoly.
        list.items.emplace_back();
        if (!ParsePoly(L, lua_gettop(L), list.items.back()))
            list.items.pop_back();
        lua_pop(L, 1);
    }
}

}  // namespace vx

namespace {

// How much of the segment from `from` through `at`, prolonged by d beyond `at`, lies
// inside the polygon beyond `at`.
double ProlongationInside(const PolyShape& poly, const PolyVertex& from, const PolyVertex& at, double d)
{
    double dx = at.x - from.x, dy = at.y - from.y;
    double len = std::hypot(dx, dy);
    // A zero length would be divided by below, and without a positive d there is nothing to
    // prolong.
    if (len <= 0.0 || d <= 0.0)
        return 0.0;
    Point2D p{at.x, at.y};
    // With from (0, 0), at (3, 4) and d = 10 the length is 5, so q is (3 + 6, 4 + 8) = (9, 12).
    Point2D q{at.x + dx / len * d, at.y + dy / len * d};
    double inside = 0.0;
    poly.SegmentInsideLength(0.0, p, q, false, nullptr, &inside);
    return inside;
}

}  // namespace

// Turns a built polygon into a Lua table of vertices with marks for contours and holes. With a
// key, the table is stored in the table that lies on top of the stack at the call; without one, it
// stays on the stack for the caller. On false nothing has been pushed.
bool CLuaHandler::LuaPushPoly(const PolyShape& poly, const char* key, double distance, LuaPolyCallback callback,
                              void* data)
{
    const PolyVertexList& v = poly.vertices;
    size_t count = 0;
    // Vertices from the end mark on do not count; the size limit covers a list without such a
    // mark.
    while (count < v.size() && (v[count].flags & PV_ENDMARK) == 0)
        ++count;
    if (!poly.IsBuilt() || !poly.HasSize() || count == 0)
        return false;
    lua_State* L = State();
    if (key != nullptr)
        lua_pushstring(L, key);
    lua_createtable(L, static_cast<int>(count), 0);
    size_t contourStart = 0;
    for (size_t i = 0; i < count; ++i) {
        // The last counted vertex ends its contour even if it lacks the flag, so the ring closes.
        bool endsContour = (v[i].flags & PV_CONTOUREND) != 0 || i + 1 == count;
        if (i > 0 && (v[i - 1].flags & PV_CONTOUREND) != 0)
            contourStart = i;
        size_t contourEnd = i;
        // Looks ahead for the contour's last vertex, which the first vertex needs as its
        // predecessor.
        while (contourEnd + 1 < count && (v[contourEnd].flags & PV_CONTOUREND) == 0)
            ++contourEnd;
        // Neighbours wrap around inside the contour. With contours of four and three vertices,
        // vertex 3 is followed by vertex 0, and vertex 4 is preceded by vertex 6.
        const PolyVertex& next = endsContour ? v[contourStart] : v[i + 1];
        const PolyVertex& prev = i == contourStart ? v[contourEnd] : v[i - 1];
        lua_newtable(L);
        LuaSetFieldNum(L, "x", v[i].x, -3);
        LuaSetFieldNum(L, "y", v[i].y, -3);
        // The first contour is the outline; the start of each later one is marked as a hole.
        if (i == contourStart && contourStart > 0)
            LuaSetFieldNum(L, "isbeghole", 1, -3);
        if (endsContour)
            LuaSetFieldNum(L, "isendcontour", 1, -3);
        if (i + 1 == count)
            LuaSetFieldNum(L, "isendpolygon", 1, -3);
        // overbegin belongs to the edge that starts at this vertex: it is prolonged backwards,
        // from next through v[i]. overendin belongs to the edge that ends here, prolonged forwards
        // from prev. Both measure how much of that extension lies inside the polygon.
        LuaSetFieldNum(L, "overbegin", ProlongationInside(poly, next, v[i], distance), -3);
        LuaSetFieldNum(L, "overendin", ProlongationInside(poly, prev, v[i], distance), -3);
        if (callback != nullptr) {
            Line2D edge;
            edge.SetXY(v[i].x, v[i].y, next.x, next.y);
            // The callback runs with the vertex's table on top of the stack, so it can add fields,
            // but it must leave the stack as it found it for the lua_rawseti below. Its index
            // counts from 0, the table's from 1.
            callback(*this, static_cast<int>(i), edge, data);
        }
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    // At this point the stack holds the caller's table, the key and the new table, so -3 names the
    // caller's table.
    if (key != nullptr)
        lua_settable(L, -3);
    return true;
}
