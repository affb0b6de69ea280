/*
 * Runs a nailing job for a Lua script. RunScriptNailing checks the arguments, gathers both piece
 * tables into one list, lays the script's numbers over the job's settings and only then hands over
 * the list, removes the earlier automatic nails and runs the job.
 */
#include "pieces/NailingRequest.h"

#include <lua.hpp>

#include "boards/NailingJob.h"
#include "pieces/PlankList.h"
#include "shell/host/WaitCursor.h"
#include "shell/script/LuaHandler.h"

namespace {

// The settings a script may override, by the names scripts use.
struct ScriptField {
    const char* key;
    // A pointer to member, so one loop can write each of the settings.
    double NailingSettings::*field;
};
const ScriptField kScriptFields[] = {
    {"spacing_edge", &NailingSettings::spacing_edge},
    {"spacing_mid", &NailingSettings::spacing_mid},
    {"mindist_board", &NailingSettings::mindist_board},
    {"maxdist_board", &NailingSettings::maxdist_board},
    {"mindist_plank", &NailingSettings::mindist_plank},
    {"mindist_nails", &NailingSettings::mindist_nails},
    {"spacing_plank_cross", &NailingSettings::spacing_plank_cross},
    {"spacing_plank_parallel", &NailingSettings::spacing_plank_parallel},
};

}  // namespace

void AddScriptNailingPieces(CLuaHandler& lua, int targets, int further, CWoxPlankList& list)
{
    // Targets go in first, because a piece named in both tables keeps the flags of the first.
    list.AddLuaTable(lua, targets, kNailingTargetFlags);
    list.AddLuaTable(lua, further, kNailingFurtherFlags);
}

void ApplyScriptNailingSettings(CLuaHandler& lua, int index, NailingSettings& settings)
{
    lua_State* L = lua.State();
    if (!lua_istable(L, index))
        return;
    // A relative index would shift once a field is pushed. With five values on the stack, -1
    // becomes 5.
    const int table = index > 0 ? index : lua_gettop(L) + index + 1;
    for (const ScriptField& f : kScriptFields) {
        lua_getfield(L, table, f.key);
        // A text of digits is no setting: Lua would read it as a number, the user did not
        // write one.
        if (lua_type(L, -1) == LUA_TNUMBER)
            settings.*f.field = lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
}

void RunScriptNailing(CLuaHandler& lua, int argCount)
{
    WaitCursor wait;
    lua_State* L = lua.State();
    // Argument 1 is not read here but counts, so arguments 2 to 4 need a count of 4.
    if (argCount < 4)
        LuaRaiseError(L, "qp_request/McNailings: missing parameters");
    // Scripts match this text, misspelling and all.
    if (!lua_istable(L, 2))
        LuaRaiseError(L, "qp_request/McNailings: excpected table of guids");
    CWoxPlankList list;
    AddScriptNailingPieces(lua, 2, 3, list);
    CWoxNailingJob job;
    ApplyScriptNailingSettings(lua, 4, job.Settings());
    job.AddPlankList(list);
    job.RemoveAutoNails();
    job.Run();
}
