// Scenario functions for the host clock.

#include <lua.hpp>

#include "HostUi.h"
#include "Scenario.h"

namespace {

// wox.advance_clock(ms): moves the host clock on; it never moves by itself.
int L_AdvanceClock(lua_State* L)
{
    lua_Number ms = luaL_checknumber(L, 1);
    if (ms < 0 || ms > 4294967295.0)
        return luaL_error(L, "wox.advance_clock: %f is not a number of milliseconds from 0 to 2^32-1", double(ms));
    hostapp::HostUi::Get().AdvanceClock(uint32_t(ms));
    return 0;
}

// wox.clock(): the host clock in milliseconds.
int L_Clock(lua_State* L)
{
    lua_pushnumber(L, lua_Number(hostapp::HostUi::Get().TickCount()));
    return 1;
}

const bool kClockScenarioRegistered = [] {
    hostapp::Scenario::AddRegistrar([](lua_State* L) {
        lua_getglobal(L, "wox");
        lua_pushcfunction(L, L_AdvanceClock);
        lua_setfield(L, -2, "advance_clock");
        lua_pushcfunction(L, L_Clock);
        lua_setfield(L, -2, "clock");
        lua_pop(L, 1);
    });
    return true;
}();

}  // namespace
