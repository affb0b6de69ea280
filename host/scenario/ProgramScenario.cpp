// wox.programs_started(): the programs the add-on (and the scripts it runs) asked the
// host to start. The simulated host records them and runs none.

#include <lua.hpp>

#include "Scenario.h"
#include "ShellServices.h"

namespace {

int L_ProgramsStarted(lua_State* L)
{
    const auto& list = hostapp::ProgramStarts();
    lua_createtable(L, int(list.size()), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        lua_createtable(L, 0, 3);
        lua_pushstring(L, list[i].commandLine.c_str());
        lua_setfield(L, -2, "command");
        lua_pushstring(L, list[i].directory.c_str());
        lua_setfield(L, -2, "directory");
        const char pipe[2] = {char(list[i].pipe), '\0'};
        lua_pushstring(L, pipe);
        lua_setfield(L, -2, "pipe");
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

const bool kProgramScenarioRegistered = [] {
    hostapp::Scenario::AddRegistrar([](lua_State* L) {
        lua_getglobal(L, "wox");
        lua_pushcfunction(L, L_ProgramsStarted);
        lua_setfield(L, -2, "programs_started");
        lua_pop(L, 1);
    });
    return true;
}();

}  // namespace
