// Scenario functions for the add-on's life in the host: project files, the interface
// language, placing elements with their placement and parameters, menus, project events,
// the report window and quitting.

#include <lua.hpp>

#include <cstring>
#include <string>

#include "AddOnLoader.h"
#include "DialogScenario.h"
#include "ApiNotify.h"
#include "GSGuid.h"
#include "GSResources.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "IOFiles.h"
#include "LibraryParts.h"
#include "ProjectFile.h"
#include "Scenario.h"

namespace hostapp {

namespace {

// The scenario's pointer must already be in the registry under this key: lua_touserdata gives null
// for anything that is not userdata, and the callers use the result directly.
const Scenario* Self(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, "wox.scenario");
    auto* s = static_cast<const Scenario*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return s;
}

// An empty path counts as relative, so the callers put a folder in front of it.
bool IsAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

// Folder of the scenario file that called us, so that scenarios name their files relative
// to themselves.
std::string CallerFolder(lua_State* L)
{
    lua_Debug ar;
    // Level 0 is the running C function, level 1 the Lua code that called it. Lua marks a chunk
    // loaded from a file with a leading '@': "@tests/open/a.lua" gives "tests/open" and "@a.lua"
    // gives ".". A chunk loaded from a string has no such mark and falls through to ".".
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "S", &ar) && ar.source != nullptr && ar.source[0] == '@') {
        std::string src = ar.source + 1;
        size_t slash = src.rfind('/');
        return slash == std::string::npos ? "." : src.substr(0, slash);
    }
    return ".";
}

// The default stands in for nil only. Any other value that is not a number, false included, raises
// an error.
double FieldNumber(lua_State* L, int t, const char* key, double def)
{
    lua_getfield(L, t, key);
    double v = lua_isnil(L, -1) ? def : luaL_checknumber(L, -1);
    lua_pop(L, 1);
    return v;
}

// Follows Lua's idea of truth: only false and nil are false, so a field set to 0 reads as true.
bool FieldBool(lua_State* L, int t, const char* key, bool def)
{
    lua_getfield(L, t, key);
    bool v = lua_isnil(L, -1) ? def : lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return v;
}

// Takes the first two entries and ignores the rest, so {1, 2, 3} gives (1, 2). Numeric strings
// pass too, because lua_isnumber accepts them.
std::array<double, 2> CheckPlanPoint(lua_State* L, int idx, const char* what)
{
    if (!lua_istable(L, idx))
        luaL_error(L, "%s must be a point {x, y}", what);
    std::array<double, 2> p{};
    for (int k = 0; k < 2; ++k) {
        lua_rawgeti(L, idx, k + 1);
        if (!lua_isnumber(L, -1))
            luaL_error(L, "%s must be a point {x, y}", what);
        p[size_t(k)] = lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    return p;
}

// For required points: an absent field raises instead of falling back to a default. The key also
// serves as the name in the error texts.
std::array<double, 2> FieldPlanPoint(lua_State* L, int t, const char* key)
{
    lua_getfield(L, t, key);
    if (lua_isnil(L, -1))
        luaL_error(L, "missing field '%s'", key);
    std::array<double, 2> p = CheckPlanPoint(L, lua_gettop(L), key);
    lua_pop(L, 1);
    return p;
}

// Reads floor and layer before it adds the element, so a wrong type in either raises while nothing
// has been added. Fractions are cut off: a floor of 1.9 becomes 1. The new element is looked up by
// its id so that the caller can fill in the record itself.
ElementRec& PlaceBase(lua_State* L, API_ElemTypeID type, int t)
{
    int floor = int(FieldNumber(L, t, "floor", 0));
    int layer = int(FieldNumber(L, t, "layer", 1));
    API_Guid g = Application::Get().AddElement(type, int16_t(floor), int16_t(layer));
    return *Application::Get().FindElement(g);
}

int L_PlaceWall(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    // Both end points are read before PlaceBase, so a wall without one of them adds no element.
    auto from = FieldPlanPoint(L, 1, "from");
    auto to = FieldPlanPoint(L, 1, "to");
    ElementRec& e = PlaceBase(L, API_WallID, 1);
    e.geometry.points = {from, to};
    e.geometry.thickness = FieldNumber(L, 1, "thickness", 0.3);
    e.geometry.height = FieldNumber(L, 1, "height", 2.7);
    e.geometry.level = FieldNumber(L, 1, "level", 0.0);
    // Place comes after the geometry is filled in, since it receives just the id and not the
    // values.
    HostEdits::Get().Place(e.rec.header.guid);
    lua_pushstring(L, GS::GuidToString(e.rec.header.guid).c_str());
    return 1;
}

int L_PlaceSlab(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_getfield(L, 1, "polygon");
    // The table test has to come first, because lua_objlen also gives a length for strings.
    if (!lua_istable(L, -1) || lua_objlen(L, -1) < 3)
        return luaL_error(L, "a slab needs a polygon of at least three points");
    std::vector<std::array<double, 2>> pts;
    int poly = lua_gettop(L);
    for (size_t i = 1; i <= lua_objlen(L, poly); ++i) {
        lua_rawgeti(L, poly, int(i));
        pts.push_back(CheckPlanPoint(L, lua_gettop(L), "a polygon point"));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Holes as wox.place_fill takes them: each a contour of at least three points.
    std::vector<std::vector<std::array<double, 2>>> holes;
    lua_getfield(L, 1, "holes");
    if (!lua_isnil(L, -1)) {
        luaL_checktype(L, -1, LUA_TTABLE);
        const int all = lua_gettop(L);
        for (size_t k = 1; k <= lua_objlen(L, all); ++k) {
            lua_rawgeti(L, all, int(k));
            const int hole = lua_gettop(L);
            if (!lua_istable(L, hole) || lua_objlen(L, hole) < 3)
                return luaL_error(L, "a slab's hole needs at least three points");
            holes.emplace_back();
            for (size_t i = 1; i <= lua_objlen(L, hole); ++i) {
                lua_rawgeti(L, hole, int(i));
                holes.back().push_back(CheckPlanPoint(L, lua_gettop(L), "a hole point"));
                lua_pop(L, 1);
            }
            const auto& h = holes.back();
            // A contour that repeats its first point at the end loses the repeat: (0,0), (1,0),
            // (1,1), (0,0) is stored as three points. The size test keeps a contour from dropping
            // below three. The comparison is exact, so an end point that is merely close to the
            // first one stays.
            if (h.size() > 3 && h.front() == h.back())
                holes.back().pop_back();  // the host closes every contour itself
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    // Outline and holes are fully read by now, so a malformed contour raises before the element
    // exists.
    ElementRec& e = PlaceBase(L, API_SlabID, 1);
    e.geometry.points = pts;
    e.slabHoles = std::move(holes);
    e.geometry.thickness = FieldNumber(L, 1, "thickness", 0.2);
    e.geometry.level = FieldNumber(L, 1, "level", 0.0);
    HostEdits::Get().Place(e.rec.header.guid);
    lua_pushstring(L, GS::GuidToString(e.rec.header.guid).c_str());
    return 1;
}

// Sets a parameter from a Lua value: a number, a boolean, a text or (arrays) a flat table.
void SetParam(lua_State* L, LibParam& p, int idx)
{
    // Writes the value at one stack index into one slot of the parameter. lua_isstring is also
    // true for numbers, so a text parameter given 5 stores "5", but a boolean is refused there.
    // For a numeric parameter true becomes 1 and false 0.
    auto one = [&](int at, size_t i) {
        if (p.IsString()) {
            if (!lua_isstring(L, at))
                luaL_error(L, "parameter %s wants a text", p.name.c_str());
            p.strings[i] = lua_tostring(L, at);
        } else if (lua_isboolean(L, at)) {
            p.numbers[i] = lua_toboolean(L, at) ? 1.0 : 0.0;
        } else {
            if (!lua_isnumber(L, at))
                luaL_error(L, "parameter %s wants a number", p.name.c_str());
            p.numbers[i] = lua_tonumber(L, at);
        }
    };
    // A dim1 of zero marks a single value, held in slot 0 of the vector. PushParam reads it by the
    // same rule.
    if (p.dim1 == 0) {
        one(idx, 0);
        return;
    }
    if (!lua_istable(L, idx))
        luaL_error(L, "parameter %s is an array: give a table", p.name.c_str());
    size_t n = p.IsString() ? p.strings.size() : p.numbers.size();
    // A table of whole rows sizes the array, as the settings dialog's array editor does.
    const size_t given = lua_objlen(L, idx);
    // A dim2 of zero means one value per row. With dim2 = 3, a table of 6 values sets dim1 to 2,
    // while 7 values raise because 7 % 3 is 1.
    const size_t columns = p.dim2 > 0 ? size_t(p.dim2) : 1;
    // A table of the current length keeps the dimensions as they are. An empty table is refused
    // unless the array is empty already, so a parameter cannot be cleared this way.
    if (given != n) {
        if (given == 0 || given % columns != 0)
            luaL_error(L, "parameter %s takes whole rows of %d values", p.name.c_str(), int(columns));
        n = given;
        p.dim1 = int32_t(given / columns);
        // The vector must grow before the loop below writes its slots by index.
        if (p.IsString())
            p.strings.resize(n);
        else
            p.numbers.resize(n);
    }
    for (size_t i = 0; i < n; ++i) {
        lua_rawgeti(L, idx, int(i + 1));
        one(lua_gettop(L), i);
        lua_pop(L, 1);
    }
}

}  // namespace

// Writes straight into params as the pairs come, in no fixed order, and raises at the first name
// that matches no parameter. Values set before that stay set, so a caller that needs all or
// nothing passes a copy, as L_PlaceObject does. t must be a positive stack index: lua_next keeps
// its key on top of the stack, which would shift a negative one.
void SetParamsFromTable(lua_State* L, int t, std::vector<LibParam>& params, const std::string& partName)
{
    luaL_checktype(L, t, LUA_TTABLE);
    // A nil key makes lua_next start with the first pair.
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        std::string pname = lua_isstring(L, -2) ? lua_tostring(L, -2) : "";
        LibParam* found = nullptr;
        // The search runs on after a match, so if two parameters share a name the later one is
        // set.
        for (auto& p : params)
            if (p.name == pname)
                found = &p;
        if (found == nullptr)
            luaL_error(L, "library part '%s' has no parameter '%s'", partName.c_str(), pname.c_str());
        SetParam(L, *found, lua_gettop(L));
        // Drops the value but keeps the key, which lua_next needs to find the following pair.
        lua_pop(L, 1);
    }
}

namespace {

int L_PlaceObject(lua_State* L)
{
    std::string name = luaL_checkstring(L, 1);
    int32_t libInd = Library::Get().IndexOfName(name);
    // Index 0 means that the name was not found, so a valid index is never zero.
    if (libInd == 0)
        return luaL_error(L, "no library part named '%s' is loaded", name.c_str());
    if (!lua_isnoneornil(L, 2))
        luaL_checktype(L, 2, LUA_TTABLE);
    else {
        // Cutting the stack to one entry removes an explicit nil as well, so the new table lands
        // at index 2 in both cases and the field reads below need no special case.
        lua_settop(L, 1);
        lua_newtable(L);
    }
    const LibraryPart* part = Library::Get().ByIndex(libInd);
    // A copy, so that the values given here change this element and leave the library part's
    // defaults alone.
    std::vector<LibParam> params = part->params;
    lua_getfield(L, 2, "params");
    if (!lua_isnil(L, -1))
        SetParamsFromTable(L, lua_gettop(L), params, name);
    lua_pop(L, 1);
    lua_getfield(L, 2, "pos");
    // Unlike the points of a wall, the position is optional and defaults to the origin (0, 0).
    std::array<double, 2> pos{};
    if (!lua_isnil(L, -1))
        pos = CheckPlanPoint(L, lua_gettop(L), "pos");
    lua_pop(L, 1);
    ElementRec& e = PlaceBase(L, API_ObjectID, 2);
    e.geometry.points = {pos};
    e.geometry.level = FieldNumber(L, 2, "level", 0.0);
    e.geometry.angle = FieldNumber(L, 2, "angle", 0.0);
    e.libPartGuid = part->mainGuid;
    e.libInd = libInd;
    e.params = std::move(params);
    e.rec.object.isMirrored = FieldBool(L, 2, "mirrored", false);
    // The geometry and the mirrored flag are set before this call, and Place follows it, so the
    // record is brought into line with the geometry before the element is handed on.
    hostapp::SyncRecordFromGeometry(e);
    HostEdits::Get().Place(e.rec.header.guid);
    lua_pushstring(L, GS::GuidToString(e.rec.header.guid).c_str());
    return 1;
}

// The counterpart of SetParam: a single value is pushed as such, an array as one flat table
// counted from 1. An array of 2 rows by 3 columns comes back as six values. Numeric parameters
// come back as numbers, so one set with true reads as 1. The values can be given to
// wox.place_object again.
void PushParam(lua_State* L, const LibParam& p)
{
    auto one = [&](size_t i) {
        if (p.IsString())
            lua_pushstring(L, p.strings[i].c_str());
        else
            lua_pushnumber(L, p.numbers[i]);
    };
    if (p.dim1 == 0) {
        one(0);
        return;
    }
    lua_newtable(L);
    size_t n = p.IsString() ? p.strings.size() : p.numbers.size();
    for (size_t i = 0; i < n; ++i) {
        one(i);
        lua_rawseti(L, -2, int(i + 1));
    }
}

// The result is a new table keyed by parameter name, so changing it in Lua does not change the
// element.
int L_Params(lua_State* L)
{
    ElementRec& e = CheckElement(L, 1);
    lua_newtable(L);
    for (const auto& p : e.params) {
        PushParam(L, p);
        lua_setfield(L, -2, p.name.c_str());
    }
    return 1;
}

// What wox.place_column, wox.place_beam and wox.place_roof set beyond the placement.
void PushKindFields(lua_State* L, const API_Element& r)
{
    // Expects the result table on top of the stack; after the push it sits at -2. Each branch of
    // the switch must therefore leave the stack as it found it.
    auto number = [L](const char* key, double v) {
        lua_pushnumber(L, v);
        lua_setfield(L, -2, key);
    };
    switch (r.header.typeID) {
    case API_ColumnID:
        number("depth", r.column.coreDepth);
        number("veneer", r.column.veneerThickness);
        // The slant fields appear for slanted columns only, so a scenario finds nil for an upright
        // one rather than an angle of 0.
        if (r.column.isSlanted) {
            number("slant", r.column.slantAngle);
            number("slantDirection", r.column.slantDirectionAngle);
        }
        break;
    case API_BeamID:
        number("offset", r.beam.offset);
        number("rotation", r.beam.profileAngle);
        if (r.beam.isSlanted)
            number("slant", r.beam.slantAngle);
        if (r.beam.structureType == API_BeamProfileStructure)
            number("profile", r.beam.profileAttr);
        break;
    case API_RoofID:
        // Other roof classes add no fields, because what follows reads the planeRoof member of the
        // record.
        if (r.roof.roofClass != API_PlaneRoofID)
            break;
        lua_pushstring(L, r.roof.planeRoof.posSign ? "left" : "right");
        lua_setfield(L, -2, "side");
        // Builds {{x, y}, {x, y}}: the inner table takes its two coordinates, then goes into the
        // outer table, which becomes the field.
        lua_newtable(L);
        for (int i = 0; i < 2; ++i) {
            lua_newtable(L);
            lua_pushnumber(L, r.roof.planeRoof.baseLine[i].x);
            lua_rawseti(L, -2, 1);
            lua_pushnumber(L, r.roof.planeRoof.baseLine[i].y);
            lua_rawseti(L, -2, 2);
            lua_rawseti(L, -2, i + 1);
        }
        lua_setfield(L, -2, "pivot");
        break;
    default:
        break;
    }
}

int L_ElementInfo(lua_State* L)
{
    ElementRec& e = CheckElement(L, 1);
    lua_newtable(L);
    lua_pushinteger(L, e.rec.header.typeID);
    lua_setfield(L, -2, "type");
    lua_pushinteger(L, e.rec.header.floorInd);
    lua_setfield(L, -2, "floor");
    lua_pushinteger(L, e.rec.header.layer);
    lua_setfield(L, -2, "layer");
    lua_newtable(L);
    for (size_t i = 0; i < e.geometry.points.size(); ++i) {
        lua_newtable(L);
        lua_pushnumber(L, e.geometry.points[i][0]);
        lua_rawseti(L, -2, 1);
        lua_pushnumber(L, e.geometry.points[i][1]);
        lua_rawseti(L, -2, 2);
        lua_rawseti(L, -2, int(i + 1));
    }
    lua_setfield(L, -2, "points");
    // Each slab gets a holes table, empty if it has none; other element types have no such field.
    // The contours appear as stored, without the repeated closing point that L_PlaceSlab removes.
    if (e.rec.header.typeID == API_SlabID) {
        lua_newtable(L);
        for (size_t k = 0; k < e.slabHoles.size(); ++k) {
            lua_newtable(L);
            for (size_t i = 0; i < e.slabHoles[k].size(); ++i) {
                lua_newtable(L);
                lua_pushnumber(L, e.slabHoles[k][i][0]);
                lua_rawseti(L, -2, 1);
                lua_pushnumber(L, e.slabHoles[k][i][1]);
                lua_rawseti(L, -2, 2);
                lua_rawseti(L, -2, int(i + 1));
            }
            lua_rawseti(L, -2, int(k + 1));
        }
        lua_setfield(L, -2, "holes");
    }
    // These four are reported for every element type, whether or not its placing function sets
    // them.
    const std::pair<const char*, double> nums[] = {{"thickness", e.geometry.thickness},
                                                   {"height", e.geometry.height},
                                                   {"level", e.geometry.level},
                                                   {"angle", e.geometry.angle}};
    for (const auto& [k, v] : nums) {
        lua_pushnumber(L, v);
        lua_setfield(L, -2, k);
    }
    // An object always gets the part fields, other elements only when a library part is attached.
    // If the index leads to no part, the name is empty while the stored GUID is still reported.
    if (e.rec.header.typeID == API_ObjectID || e.libPartGuid != APINULLGuid) {
        const LibraryPart* part = Library::Get().ByIndex(e.libInd);
        lua_pushstring(L, part != nullptr ? part->name.c_str() : "");
        lua_setfield(L, -2, "part");
        lua_pushstring(L, GS::GuidToString(e.libPartGuid).c_str());
        lua_setfield(L, -2, "partGuid");
        if (e.rec.header.typeID == API_ObjectID) {
            lua_pushboolean(L, e.rec.object.isMirrored);
            lua_setfield(L, -2, "mirrored");
        }
    }
    PushKindFields(L, e.rec);
    return 1;
}

// The context pointer the host hands the add-on at Initialize.
int g_addOnContext = 0;

int L_StartAddOn(lua_State* L)
{
    AddOnModule* mod = Self(L)->Context().addOn;
    if (mod == nullptr)
        return luaL_error(L, "start_addon: no add-on module is loaded");
    std::string error;
    // The context has static storage, so its address stays valid after Start returns.
    if (!mod->Start(&Application::Get().FuncTable(), &g_addOnContext, error))
        return luaL_error(L, "start_addon: %s", error.c_str());
    return 0;
}

int L_OpenProject(lua_State* L)
{
    std::string path = luaL_checkstring(L, 1);
    // A relative name is looked up beside the calling scenario file, whereas wox.save_project puts
    // it in the output folder. The same relative name can therefore mean two different files.
    if (!IsAbsolute(path))
        path = CallerFolder(L) + "/" + path;
    std::string error;
    if (!OpenProjectFile(path, error))
        return luaL_error(L, "open_project: %s", error.c_str());
    // Reached only when the file was opened; a failed open raises above and delivers no event
    // here.
    HostUi::Get().DeliverProjectEvent(APINotify_Open, 0);
    return 0;
}

int L_SaveProject(lua_State* L)
{
    std::string path = luaL_checkstring(L, 1);
    if (!IsAbsolute(path))
        path = Self(L)->Context().outDir + "/" + path;
    std::string error;
    if (!SaveProjectFile(path, error))
        return luaL_error(L, "save_project: %s", error.c_str());
    // Returns the path with the output folder joined on, so the scenario knows where a relative
    // name ended up.
    lua_pushstring(L, path.c_str());
    return 1;
}

int L_SetHostLanguage(lua_State* L)
{
    // Called without an argument, or with nil, it sets language 0.
    HostUi::Get().SetHostLanguage(lua_isnoneornil(L, 1) ? 0 : int32_t(luaL_checkinteger(L, 1)));
    return 0;
}

int32_t EventCode(lua_State* L, int arg)
{
    // lua_type is stricter than lua_isnumber: the string "5" is looked up as a name and raises,
    // while the number 5 is taken as a code. Numbers pass without a check against the table, so
    // events without a name here can be sent too.
    if (lua_type(L, arg) == LUA_TNUMBER)
        return int32_t(lua_tointeger(L, arg));
    static const std::pair<const char*, int32_t> names[] = {
        {"new", APINotify_New},
        {"open", APINotify_Open},
        {"presave", APINotify_PreSave},
        {"save", APINotify_Save},
        {"close", APINotify_Close},
        {"quit", APINotify_Quit},
        {"window_changed", APINotify_ChangeWindow},
        {"library_changed", APINotify_ChangeLibrary},
        {"input_finished", APINotify_AllInputFinished},
    };
    std::string name = luaL_checkstring(L, arg);
    for (const auto& [n, code] : names)
        if (name == n)
            return code;
    luaL_argerror(L, arg, ("unknown project event '" + name + "'").c_str());
    // Never reached, since luaL_argerror does not return; it only gives the function a value on
    // every path.
    return 0;
}

int L_ProjectEvent(lua_State* L)
{
    int32_t code = EventCode(L, 1);
    // The event is delivered first and RaisePromptFailures runs after it. The pushed result
    // reaches the scenario only if that second call returns normally.
    lua_pushboolean(L, HostUi::Get().DeliverProjectEvent(code, int32_t(luaL_optinteger(L, 2, 0))));
    RaisePromptFailures(L);
    return 1;
}

// The section kind a section or elevation window shows; API_ZombieElemID for other windows.
API_ElemTypeID SectionKindOfWindow(int32_t type)
{
    switch (type) {
    case APIWind_SectionID:
        return API_CutPlaneID;
    case APIWind_ElevationID:
        return API_ElevationID;
    case APIWind_InteriorElevationID:
        return API_InteriorElevationID;
    default:
        return API_ZombieElemID;
    }
}

// wox.set_window(type [, section]): a section or elevation window shows the section element
// given, which must be of its kind.
int L_SetWindow(lua_State* L)
{
    const int32_t type = int32_t(luaL_checkinteger(L, 1));
    API_Guid shown = APINULLGuid;
    if (!lua_isnoneornil(L, 2)) {
        const API_ElemTypeID kind = SectionKindOfWindow(type);
        // API_ZombieElemID stands for a window without a section kind, so naming an element for a
        // floor plan, say, is an error rather than ignored.
        if (kind == API_ZombieElemID)
            return luaL_error(L, "window type %d shows no section element", int(type));
        const ElementRec& e = CheckElement(L, 2);
        if (e.rec.header.typeID != kind)
            return luaL_error(L, "element %s is not of the kind window type %d shows",
                              GS::GuidToString(e.rec.header.guid).c_str(), int(type));
        shown = e.rec.header.guid;
    }
    // All checks are done by now, so a refused call leaves the current window alone. The window is
    // switched before the event goes out, so the event follows a change already made. Without a
    // second argument the null GUID is passed, for section windows too.
    HostUi::Get().SetCurrentWindow(type, shown);
    HostUi::Get().DeliverProjectEvent(APINotify_ChangeWindow, 0);
    RaisePromptFailures(L);
    return 0;
}

int L_Quit(lua_State* L)
{
    // Delivers the quit event and returns; the scenario script itself carries on with its next
    // line.
    HostUi::Get().DeliverProjectEvent(APINotify_Quit, 0);
    RaisePromptFailures(L);
    return 0;
}

std::string ResText(int32_t list, int32_t index)
{
    std::string s;
    // The resource text is converted from code page 1252, so Lua receives UTF-8. A string that
    // cannot be found gives an empty text, not an error.
    return GS::GetResourceString(list, index, s) ? IO::Cp1252ToUtf8(s) : std::string();
}

int L_Menus(lua_State* L)
{
    lua_newtable(L);
    int i = 1;
    for (const auto& m : HostUi::Get().Menus()) {
        lua_newtable(L);
        lua_pushinteger(L, m.menuStrResID);
        lua_setfield(L, -2, "id");
        lua_pushstring(L, ResText(m.menuStrResID, 1).c_str());
        lua_setfield(L, -2, "text");
        lua_pushstring(L, ResText(m.promptStrResID, 1).c_str());
        lua_setfield(L, -2, "prompt");
        lua_pushinteger(L, m.posCode);
        lua_setfield(L, -2, "position");
        // Tells whether a handler is set; wox.invoke_menu raises an error for a menu without one.
        lua_pushboolean(L, m.handler != nullptr);
        lua_setfield(L, -2, "handled");
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

int L_InvokeMenu(lua_State* L)
{
    int32_t item = int32_t(luaL_optinteger(L, 1, 1));
    lua_Integer menu = luaL_optinteger(L, 2, 0);
    // The range is tested before the cast to 16 bits. Otherwise 65537 would wrap to 1 and could
    // invoke a different menu. Numbers out of range take the same error path as an unregistered
    // menu.
    GSErrCode err = menu >= 0 && menu <= 0xFFFF ? HostUi::Get().InvokeMenu(uint16_t(menu), item) : APIERR_BADID;
    if (err == APIERR_BADID)
        return luaL_error(L, "invoke_menu: no such menu is registered");
    // Only these two codes raise. Any other result, an error from the handler included, goes back
    // to the scenario as a number.
    if (err == APIERR_MISSINGCODE)
        return luaL_error(L, "invoke_menu: the menu has no handler");
    RaisePromptFailures(L);
    lua_pushinteger(L, err);
    return 1;
}

int L_Report(lua_State* L)
{
    lua_newtable(L);
    int i = 1;
    for (const auto& line : HostUi::Get().ReportLines()) {
        lua_pushstring(L, IO::Cp1252ToUtf8(line).c_str());
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

int L_Rebuilds(lua_State* L)
{
    lua_pushinteger(L, HostUi::Get().RebuildCount());
    return 1;
}

int L_SetKey(lua_State* L)
{
    // Leaving out the second argument releases the key, as nil reads as false. A 0 would press it,
    // because Lua counts 0 as true.
    HostUi::Get().SetKeyDown(int32_t(luaL_checkinteger(L, 1)), lua_toboolean(L, 2) != 0);
    return 0;
}

int L_Library(lua_State* L)
{
    lua_newtable(L);
    int i = 1;
    for (const auto& p : Library::Get().Parts()) {
        lua_newtable(L);
        // The index is the part's position in the list, counted from 1.
        lua_pushinteger(L, i);
        lua_setfield(L, -2, "index");
        lua_pushstring(L, p.name.c_str());
        lua_setfield(L, -2, "name");
        lua_pushstring(L, GS::GuidToString(p.mainGuid).c_str());
        lua_setfield(L, -2, "guid");
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

void RegisterLifecycleApi(lua_State* L)
{
    // luaL_register stops at the pair of null pointers, so new functions go above it.
    static const luaL_Reg fns[] = {
        {"start_addon", L_StartAddOn},
        {"place_wall", L_PlaceWall},
        {"place_slab", L_PlaceSlab},
        {"place_object", L_PlaceObject},
        {"params", L_Params},
        {"element", L_ElementInfo},
        {"open_project", L_OpenProject},
        {"save_project", L_SaveProject},
        {"set_host_language", L_SetHostLanguage},
        {"project_event", L_ProjectEvent},
        {"set_window", L_SetWindow},
        {"quit", L_Quit},
        {"menus", L_Menus},
        {"invoke_menu", L_InvokeMenu},
        {"report", L_Report},
        {"rebuilds", L_Rebuilds},
        {"set_key", L_SetKey},
        {"library", L_Library},
        {nullptr, nullptr},
    };
    luaL_register(L, "wox", fns);
    lua_pop(L, 1);
}

const bool kLifecycleApiRegistered = (Scenario::AddRegistrar(&RegisterLifecycleApi), true);

}  // namespace

}  // namespace hostapp
