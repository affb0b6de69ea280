// Scenario functions of the interactive input: the clicks that answer the add-on's point and
// line inputs, and the rubber lines its feedback drew.

#include <lua.hpp>

#include <string>

#include "DialogScenario.h"
#include "GSGuid.h"
#include "PointInput.h"
#include "Scenario.h"

namespace hostapp {

namespace {

// {x, y} or {x, y, z}.
API_Coord3D CheckPoint3D(lua_State* L, int idx, const char* what)
{
    // luaL_error does not return, so the code after each check can rely on it without an else
    // branch.
    if (!lua_istable(L, idx))
        luaL_error(L, "%s must be a point {x, y [, z]}", what);
    double v[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        lua_rawgeti(L, idx, k + 1);
        // Only z may be left out: {3, 4} gives (3, 4, 0) from the zeros above, while a nil x or y
        // falls through to the number check and raises. The pop is needed here because break skips
        // the one at the end of the loop.
        if (k == 2 && lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isnumber(L, -1))
            luaL_error(L, "%s must be a point {x, y [, z]}", what);
        v[k] = lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    return {v[0], v[1], v[2]};
}

// Leaves the new table on top of the stack, where the lua_setfield calls of L_RubberLines pick it
// up.
void PushPoint3D(lua_State* L, const API_Coord3D& p)
{
    lua_createtable(L, 3, 0);
    const double v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        lua_pushnumber(L, v[k]);
        lua_rawseti(L, -2, k + 1);
    }
}

// wox.answer_point({x, y [, z]} or false [, {element=, prompt=, moves=}])
int L_AnswerPoint(lua_State* L)
{
    QueuedClick click;
    // Only a literal false cancels. lua_toboolean also reads nil as false, so without the type
    // test a forgotten argument would count as a cancel instead of raising in CheckPoint3D.
    click.cancel = lua_isboolean(L, 1) && !lua_toboolean(L, 1);
    if (!click.cancel)
        click.point = CheckPoint3D(L, 1, "the click");
    if (!lua_isnoneornil(L, 2)) {
        luaL_checktype(L, 2, LUA_TTABLE);
        lua_getfield(L, 2, "element");
        if (!lua_isnil(L, -1)) {
            if (click.cancel)
                return luaL_error(L, "a cancelled input has no element under the click");
            click.element = CheckGuid(L, lua_gettop(L));
        }
        lua_pop(L, 1);
        lua_getfield(L, 2, "prompt");
        if (!lua_isnil(L, -1))
            click.prompt = luaL_checkstring(L, -1);
        lua_pop(L, 1);
        lua_getfield(L, 2, "moves");
        if (!lua_isnil(L, -1)) {
            const int moves = lua_gettop(L);
            luaL_checktype(L, moves, LUA_TTABLE);
            for (size_t i = 1; i <= lua_objlen(L, moves); ++i) {
                lua_rawgeti(L, moves, int(i));
                click.moves.push_back(CheckPoint3D(L, lua_gettop(L), "a cursor position"));
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    // The click is queued after every option has been checked, so a call that raises adds nothing
    // to the queue.
    click.label = std::string(click.cancel ? "cancel" : "click") + ", " + QueuedAt(L);
    QueueClick(click);
    return 0;
}

// The rubber lines drawn at the last cursor position: {{from={x, y, z}, to={x, y, z}}, ...}.
int L_RubberLines(lua_State* L)
{
    const auto& lines = RubberLines();
    lua_createtable(L, int(lines.size()), 0);
    int i = 1;
    for (const API_RubberLineType& l : lines) {
        lua_createtable(L, 0, 2);
        PushPoint3D(L, l.c1);
        lua_setfield(L, -2, "from");
        PushPoint3D(L, l.c2);
        lua_setfield(L, -2, "to");
        lua_rawseti(L, -2, i++);
    }
    return 1;
}

void RegisterInputScenario(lua_State* L)
{
    static const luaL_Reg fns[] = {
        {"answer_point", L_AnswerPoint},
        {"rubber_lines", L_RubberLines},
        {nullptr, nullptr},
    };
    // luaL_register adds to an existing wox table rather than replacing it, and leaves that table
    // on the stack, hence the pop.
    luaL_register(L, "wox", fns);
    lua_pop(L, 1);
}

// The comma expression adds the registrar during static initialisation and then yields true for
// the constant.
const bool kInputScenarioRegistered = (Scenario::AddRegistrar(&RegisterInputScenario), true);

}  // namespace

}  // namespace hostapp
