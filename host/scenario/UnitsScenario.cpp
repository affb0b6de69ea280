// Scenario functions for the user's units and for what the add-on asked of the shell.

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <string>

#include "Preferences.h"
#include "Scenario.h"
#include "ShellServices.h"

namespace {

// Pairs the spelling a script uses with the API's code. Spellings are compared exactly, including
// case.
struct Named {
    const char* name;
    int32_t code;
};

const Named kLengths[] = {{"m", APIUnit_Meter},
                          {"cm", APIUnit_Centimeter},
                          {"mm", APIUnit_Millimeter},
                          {"ft-fin", APIUnit_FootFractionInch},
                          {"ft-in", APIUnit_FootDecimalInch},
                          {"ft", APIUnit_DecimalFoot},
                          {"fin", APIUnit_FractionInch},
                          {"in", APIUnit_DecimalInch}};
const Named kAngles[] = {{"deg", APIAngle_DecimalDegree},
                         {"dms", APIAngle_DegreeMinSec},
                         {"grad", APIAngle_Grad},
                         {"rad", APIAngle_Radian}};
const Named kAreas[] = {{"m2", APIArea_SquareMeter}, {"ft2", APIArea_SquareFoot}};

// Looks up the text field in the options table at stack index 2 and returns its code, or the
// current code when the field is absent. The array is taken by reference so that its length N is
// deduced and the loop covers the whole table.
template <size_t N>
int32_t CodeField(lua_State* L, const char* key, const Named (&names)[N], int32_t current)
{
    lua_getfield(L, 2, key);
    int32_t code = current;
    if (!lua_isnil(L, -1)) {
        // Null for a value that is neither text nor number, such as a table; the loop and the
        // message both allow for that.
        const char* s = lua_tostring(L, -1);
        bool found = false;
        for (const Named& n : names)
            if (s != nullptr && std::strcmp(s, n.name) == 0) {
                code = n.code;
                found = true;
            }
        // A flag marks success because the code itself cannot: a matched unit may have the same
        // code as the current one.
        if (!found)
            luaL_error(L, "unknown %s unit '%s'", key, s != nullptr ? s : "(not a text)");
    }
    lua_pop(L, 1);
    return code;
}

// Like CodeField, but for a digit count: an absent field keeps the current value, and a number
// written as text is refused.
int16_t NumberField(lua_State* L, const char* key, int16_t current)
{
    lua_getfield(L, 2, key);
    int16_t v = current;
    if (!lua_isnil(L, -1)) {
        if (lua_type(L, -1) != LUA_TNUMBER || lua_tonumber(L, -1) < 0 || lua_tonumber(L, -1) > 9)
            luaL_error(L, "field '%s' must be a number from 0 to 9", key);
        v = int16_t(lua_tointeger(L, -1));
    }
    lua_pop(L, 1);
    return v;
}

// wox.set_units(kind, {length=, length_decimals=, fraction=, angle=, angle_decimals=, area=})
int L_SetUnits(lua_State* L)
{
    const char* kind = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    int32_t prefKind = std::strcmp(kind, "working") == 0     ? APIPrefs_WorkingUnitsID
                       : std::strcmp(kind, "dimension") == 0 ? APIPrefs_DimensionID
                       : std::strcmp(kind, "calc") == 0      ? APIPrefs_CalcUnitsID
                                                             : 0;
    // Zero marks a kind that matched none of the three names, and it is refused before the
    // preferences are looked up.
    if (prefKind == 0)
        return luaL_argerror(L, 1, "units kind must be \"working\", \"dimension\" or \"calc\"");
    // A reference to the host's own record, so assignments take effect directly. They are made
    // field by field: an error in 'area' leaves a length and angle set by the same call in place.
    API_UnitPrefs& u = *hostapp::UnitPrefs(prefKind);
    // Dimension units count their codes from 1.
    int32_t base = prefKind == APIPrefs_DimensionID ? 1 : 0;
    // The base is taken off the current code and added back to the result, so the lookup works in
    // the tables' numbering. With base 1, a stored 3 goes in as 2 and, if the field is absent,
    // comes back as 3.
    u.lengthUnit = CodeField(L, "length", kLengths, u.lengthUnit - base) + base;
    u.angleUnit = CodeField(L, "angle", kAngles, u.angleUnit - base) + base;
    // Area codes are stored without the base for all three kinds.
    u.areaUnit = CodeField(L, "area", kAreas, u.areaUnit);
    u.lengthDecimals = NumberField(L, "length_decimals", u.lengthDecimals);
    u.angleDecimals = NumberField(L, "angle_decimals", u.angleDecimals);
    // Absent leaves the flag alone. Any other value follows Lua's truth rule, under which 0 is
    // true; a script must pass false to clear it.
    lua_getfield(L, 2, "fraction");
    if (!lua_isnil(L, -1))
        u.fractionFlag = lua_toboolean(L, -1) ? 1 : 0;
    lua_pop(L, 1);
    return 0;
}

// wox.set_reference_levels(name1, level1, name2, level2): the project's two reference levels.
int L_SetReferenceLevels(lua_State* L)
{
    // Arguments are checked as they are stored, so a wrong later argument leaves the earlier
    // values changed.
    API_WorkingLevelPrefs& l = hostapp::WorkingLevelPrefs();
    // snprintf cuts a long name to the field and terminates it; the "%s" format keeps percent
    // signs in the name literal.
    std::snprintf(l.name1, sizeof l.name1, "%s", luaL_checkstring(L, 1));
    l.level1 = luaL_checknumber(L, 2);
    std::snprintf(l.name2, sizeof l.name2, "%s", luaL_checkstring(L, 3));
    l.level2 = luaL_checknumber(L, 4);
    return 0;
}

// wox.set_cut_plane(height): the floor plan's cut-plane height above each story's level.
int L_SetCutPlane(lua_State* L)
{
    const double height = luaL_checknumber(L, 1);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // along with infinities and heights of a million or more either way.
    if (!(height > -1e6 && height < 1e6))
        return luaL_argerror(L, 1, "the cut-plane height must be a finite number");
    hostapp::FloorPlanCutHeight() = height;
    return 0;
}

// wox.shell_opened(): the files, addresses and programs the add-on asked the shell to open
// or start, in order.
int L_ShellOpened(lua_State* L)
{
    // Builds a fresh table from the host's list without clearing the list, so a later call reports
    // the same entries again.
    const auto& list = hostapp::ShellOpenings();
    lua_createtable(L, int(list.size()), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        lua_createtable(L, 0, 4);
        lua_pushstring(L, list[i].file.c_str());
        lua_setfield(L, -2, "file");
        lua_pushstring(L, list[i].parameters.c_str());
        lua_setfield(L, -2, "parameters");
        lua_pushstring(L, list[i].directory.c_str());
        lua_setfield(L, -2, "directory");
        lua_pushboolean(L, list[i].opened);
        lua_setfield(L, -2, "opened");
        // Stores the entry and pops it, leaving the outer table on top for the next round. Lua
        // arrays start at 1, so entry 0 goes to slot 1.
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

// wox.set_file_program(extension, program [, present]): the program associated with a file
// type (nil removes the association); present = false: the association names a program
// that is not installed.
int L_SetFileProgram(lua_State* L)
{
    const char* ext = luaL_checkstring(L, 1);
    const char* program = luaL_optstring(L, 2, "");
    // A missing or nil argument means installed. It needs its own test, because lua_toboolean
    // alone would read it as false.
    bool present = lua_isnoneornil(L, 3) || lua_toboolean(L, 3) != 0;
    hostapp::SetFileProgram(ext, program, present);
    return 0;
}

// The outer lambda runs during static initialization and merely hands over the inner one, which
// fills the table once a Lua state exists. The global "wox" must already be a table by then, as
// setting a field on nil is an error.
const bool kUnitsScenarioRegistered = [] {
    hostapp::Scenario::AddRegistrar([](lua_State* L) {
        lua_getglobal(L, "wox");
        lua_pushcfunction(L, L_SetUnits);
        lua_setfield(L, -2, "set_units");
        lua_pushcfunction(L, L_SetReferenceLevels);
        lua_setfield(L, -2, "set_reference_levels");
        lua_pushcfunction(L, L_SetCutPlane);
        lua_setfield(L, -2, "set_cut_plane");
        lua_pushcfunction(L, L_ShellOpened);
        lua_setfield(L, -2, "shell_opened");
        lua_pushcfunction(L, L_SetFileProgram);
        lua_setfield(L, -2, "set_file_program");
        lua_pop(L, 1);
    });
    return true;
}();

}  // namespace
