// Scenario function for the host's tool box.

#include <lua.hpp>

#include "Scenario.h"
#include "ToolBox.h"

namespace {

// wox.toolbox(): the element type of the chosen tool (0: the arrow).
int L_ToolBox(lua_State* L)
{
    lua_pushinteger(L, lua_Integer(hostapp::ToolBoxType()));
    return 1;
}

const bool kToolBoxScenarioRegistered = [] {
    hostapp::Scenario::AddRegistrar([](lua_State* L) {
        lua_getglobal(L, "wox");
        lua_pushcfunction(L, L_ToolBox);
        lua_setfield(L, -2, "toolbox");
        lua_pop(L, 1);
    });
    return true;
}();

}  // namespace
