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

int Absolute(lua_State* L, int index) { return index > 0 ? index : lua_gettop(L) + index + 1; }

}  // namespace

void PrepareScriptNailing(CLuaHandler& lua, int targets, int further, int settings, CWoxPlankList& list,
                          CWoxNailingJob& job)
{
    lua_State* L = lua.State();
    settings = Absolute(L, settings);
    list.AddLuaTable(lua, targets, kNailingTargetFlags);
    list.AddLuaTable(lua, further, kNailingFurtherFlags);
    if (!lua_istable(L, settings))
        return;
    NailingSettings& s = job.Settings();
    for (const ScriptField& f : kScriptFields) {
        lua_getfield(L, settings, f.key);
        if (lua_isnumber(L, -1))
            s.*f.field = lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
}

void RunScriptNailing(CLuaHandler& lua, int targets, int further, int settings)
{
    WaitCursor wait;
    CWoxPlankList list;
    CWoxNailingJob job;
    PrepareScriptNailing(lua, targets, further, settings, list, job);
    job.AddPlankList(list);
    job.RemoveAutoNails();
    job.Run();
}
