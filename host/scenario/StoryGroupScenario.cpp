// Scenario functions for stories, groups, the construction grid and the user origin.

#include <lua.hpp>

#include <set>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "Scenario.h"

using hostapp::Application;

namespace {

// Raises a plain error quoting the text rather than naming an argument number. That fits L_Group,
// where arg is the stack position of a list entry and not an argument of the script's call.
API_Guid CheckGuid(lua_State* L, int arg)
{
    API_Guid g;
    if (!GS::StringToGuid(luaL_checkstring(L, arg), g))
        luaL_error(L, "bad GUID text '%s'", lua_tostring(L, arg));
    return g;
}

// A missing field gives def, while a value that is not a number raises an error instead of falling
// back. Numeric strings are accepted, as luaL_checknumber converts them.
double StoryFieldNumber(lua_State* L, int t, const char* key, double def)
{
    lua_getfield(L, t, key);
    double v = lua_isnil(L, -1) ? def : luaL_checknumber(L, -1);
    lua_pop(L, 1);
    return v;
}

// Two or three numbers of a table field ({x, y} or {x, y, z}).
void FieldNumbers(lua_State* L, int t, const char* key, double* out, int count)
{
    // An absent field leaves out untouched, so callers fill it with the current values first. A
    // field that is present must supply all count numbers; as out is written entry by entry, an
    // error can leave it half filled, which is why callers pass local arrays and not live
    // settings.
    lua_getfield(L, t, key);
    if (!lua_isnil(L, -1)) {
        if (!lua_istable(L, -1))
            luaL_error(L, "%s must be a table of %d numbers", key, count);
        for (int i = 0; i < count; ++i) {
            lua_rawgeti(L, -1, i + 1);
            if (!lua_isnumber(L, -1))
                luaL_error(L, "%s must be a table of %d numbers", key, count);
            out[i] = lua_tonumber(L, -1);
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// wox.set_stories{{index=, level=, name=}, ...}: the project's stories; the current story
// stays when it is still there, else it becomes the lowest.
int L_SetStories(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    // The list is built and checked in full before the project is touched, so a bad entry leaves
    // the old stories in place.
    std::vector<hostapp::Story> stories;
    std::set<int> seen;
    for (size_t i = 1; i <= lua_objlen(L, 1); ++i) {
        lua_rawgeti(L, 1, int(i));
        if (!lua_istable(L, -1))
            return luaL_error(L, "story %d must be a table {index=, level=, name=}", int(i));
        // An absolute index, since the pushes below would shift a relative one.
        int t = lua_gettop(L);
        hostapp::Story s;
        lua_getfield(L, t, "index");
        if (!lua_isnumber(L, -1))
            return luaL_error(L, "story %d needs an index", int(i));
        s.index = int16_t(lua_tointeger(L, -1));
        lua_pop(L, 1);
        s.level = StoryFieldNumber(L, t, "level", 0.0);
        lua_getfield(L, t, "name");
        s.name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        // Drops the name and the story table together, leaving the stack as it was before this
        // entry.
        lua_pop(L, 2);
        if (!seen.insert(s.index).second)
            return luaL_error(L, "story index %d is given twice", int(s.index));
        stories.push_back(std::move(s));
    }
    if (stories.empty())
        return luaL_error(L, "a project has at least one story");
    Application& app = Application::Get();
    app.Stories() = stories;
    // With current story 2 and new indices 0, -1 and 1, the lookup fails and -1 becomes current.
    // The scan takes the smallest index, not the lowest level, and front() is valid because an
    // empty list was refused above.
    if (app.FindStory(app.CurrentStory()) == nullptr) {
        int16_t lowest = stories.front().index;
        for (const auto& s : stories)
            lowest = std::min(lowest, s.index);
        app.SetCurrentStory(lowest);
    }
    return 0;
}

// wox.stories(): {{index=, level=, name=}, ...} as given; wox.current_story(): its index.
int L_Stories(lua_State* L)
{
    lua_newtable(L);
    int i = 1;
    for (const auto& s : Application::Get().Stories()) {
        lua_newtable(L);
        lua_pushinteger(L, s.index);
        lua_setfield(L, -2, "index");
        lua_pushnumber(L, s.level);
        lua_setfield(L, -2, "level");
        lua_pushstring(L, s.name.c_str());
        lua_setfield(L, -2, "name");
        // Pops the finished story table into the list, which lies just below it, so the stack does
        // not grow with the number of stories.
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

int L_CurrentStory(lua_State* L)
{
    lua_pushinteger(L, Application::Get().CurrentStory());
    return 1;
}

// wox.go_to_story(index): the user changes to that story.
int L_GoToStory(lua_State* L)
{
    int16_t index = int16_t(luaL_checkinteger(L, 1));
    // Checked before the change, so a wrong index leaves the current story as it was.
    if (Application::Get().FindStory(index) == nullptr)
        return luaL_error(L, "there is no story %d", int(index));
    Application::Get().SetCurrentStory(index);
    return 0;
}

// wox.group{guid, guid, ...}: the user groups the elements; returns the group's GUID.
int L_Group(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    std::vector<API_Guid> elems;
    for (size_t i = 1; i <= lua_objlen(L, 1); ++i) {
        lua_rawgeti(L, 1, int(i));
        // The entry was just pushed, so the stack top is its absolute position.
        elems.push_back(CheckGuid(L, lua_gettop(L)));
        lua_pop(L, 1);
    }
    if (elems.size() < 2)
        return luaL_error(L, "a group needs at least two elements");
    API_Guid g;
    // g is filled in by Group and read only once the call has reported NoError.
    GSErrCode err = hostapp::HostEdits::Get().Group(elems, g);
    if (err != NoError)
        return luaL_error(L, "the elements cannot be grouped (error %08X)", unsigned(err));
    lua_pushstring(L, GS::GuidToString(g).c_str());
    return 1;
}

// wox.group_of(guid): the group an element is in, or nil.
int L_GroupOf(lua_State* L)
{
    const hostapp::ElementRec* e = Application::View().FindElement(CheckGuid(L, 1));
    if (e == nullptr)
        return luaL_error(L, "no element %s", lua_tostring(L, 1));
    // A null group GUID in the element header stands for an element in no group.
    if (e->rec.header.groupGuid == APINULLGuid)
        lua_pushnil(L);
    else
        lua_pushstring(L, GS::GuidToString(e->rec.header.groupGuid).c_str());
    return 1;
}

// wox.group_members(group): the elements directly in the group, in creation order.
int L_GroupMembers(lua_State* L)
{
    const API_Guid group = CheckGuid(L, 1);
    // Tells an unknown group, which is an error, from a known one without matching elements, which
    // gives an empty table.
    if (Application::Get().Groups().count(group) == 0)
        return luaL_error(L, "no group %s", lua_tostring(L, 1));
    lua_newtable(L);
    int i = 1;
    // Walking the whole element list gives the creation order. Only elements whose own groupGuid
    // equals the group match, so members of a nested group are not listed.
    for (const API_Guid& g : Application::Get().ElementGuids())
        if (Application::Get().FindElement(g)->rec.header.groupGuid == group) {
            lua_pushstring(L, GS::GuidToString(g).c_str());
            lua_rawseti(L, -2, i++);
        }
    return 1;
}

// wox.ungroup(guid): the user dissolves the group the element is in.
int L_Ungroup(lua_State* L)
{
    const hostapp::ElementRec* e = Application::View().FindElement(CheckGuid(L, 1));
    if (e == nullptr)
        return luaL_error(L, "no element %s", lua_tostring(L, 1));
    // Ungroup receives the element's own GUID, not that of its group.
    GSErrCode err = hostapp::HostEdits::Get().Ungroup(e->rec.header.guid);
    if (err != NoError)
        return luaL_error(L, "the group cannot be dissolved (error %08X)", unsigned(err));
    return 0;
}

// wox.suspend_groups(on) and wox.groups_suspended().
int L_SuspendGroups(lua_State* L)
{
    // Lua truth again: a call without an argument switches suspension off, and 0 switches it on.
    Application::Get().SetGroupsSuspended(lua_toboolean(L, 1) != 0);
    return 0;
}

int L_GroupsSuspended(lua_State* L)
{
    lua_pushboolean(L, Application::Get().GroupsSuspended());
    return 1;
}

// wox.set_grid{origin={x,y}, angle=, step={x,y}, snap=, rotated=}: the fields given change.
int L_SetGrid(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    hostapp::GridSettings& g = Application::Get().Grid();
    // Preloaded with the current settings, so that {step={2,3}} changes the step and writes the
    // origin back unchanged.
    double origin[2] = {g.originX, g.originY}, step[2] = {g.stepX, g.stepY};
    FieldNumbers(L, 1, "origin", origin, 2);
    FieldNumbers(L, 1, "step", step, 2);
    // Tested on the local copy, so a negative step is refused before the grid changes; zero is
    // allowed.
    if (step[0] < 0 || step[1] < 0)
        return luaL_error(L, "grid steps cannot be negative");
    g.originX = origin[0];
    g.originY = origin[1];
    g.stepX = step[0];
    g.stepY = step[1];
    g.angle = StoryFieldNumber(L, 1, "angle", g.angle);
    lua_getfield(L, 1, "snap");
    // Only nil means "not given"; an explicit false must get through to switch snapping off.
    if (!lua_isnil(L, -1))
        g.snapOn = lua_toboolean(L, -1) != 0;
    lua_getfield(L, 1, "rotated");
    if (!lua_isnil(L, -1))
        g.rotated = lua_toboolean(L, -1) != 0;
    lua_pop(L, 2);
    return 0;
}

// wox.set_user_origin{x, y, z}.
int L_SetUserOrigin(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    API_Coord3D& o = Application::Get().UserOrigin();
    double v[3] = {o.x, o.y, o.z};
    // FieldNumbers reads a named field, so the argument is wrapped as field "p" of a temporary
    // table. lua_insert moves the new table below the copied argument, and lua_setfield then pops
    // that copy into it. As "p" is not nil here, all three numbers are required: {1, 2} raises an
    // error and the origin stays as it was.
    lua_pushvalue(L, 1);
    lua_newtable(L);
    lua_insert(L, -2);
    lua_setfield(L, -2, "p");
    FieldNumbers(L, lua_gettop(L), "p", v, 3);
    lua_pop(L, 1);
    o = API_Coord3D{v[0], v[1], v[2]};
    return 0;
}

// The table needs no closing null entry, unlike one passed to luaL_register, because the loop runs
// over the array's own bounds. The functions are added to the wox table that the Scenario
// constructor has already made.
const bool kStoryGroupScenarioRegistered = [] {
    hostapp::Scenario::AddRegistrar([](lua_State* L) {
        static const luaL_Reg fns[] = {
            {"set_stories", L_SetStories},       {"stories", L_Stories},
            {"current_story", L_CurrentStory},   {"go_to_story", L_GoToStory},
            {"group", L_Group},                  {"group_of", L_GroupOf},
            {"group_members", L_GroupMembers},   {"ungroup", L_Ungroup},
            {"suspend_groups", L_SuspendGroups}, {"groups_suspended", L_GroupsSuspended},
            {"set_grid", L_SetGrid},             {"set_user_origin", L_SetUserOrigin},
        };
        lua_getglobal(L, "wox");
        for (const auto& f : fns) {
            lua_pushcfunction(L, f.func);
            lua_setfield(L, -2, f.name);
        }
        lua_pop(L, 1);
    });
    return true;
}();

}  // namespace
