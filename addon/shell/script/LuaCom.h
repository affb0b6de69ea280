#pragma once
// The COM automation binding scripts ask for (luacom). COM does not exist on this
// platform: the module is there, so scripts that only test for it still load, and
// creating or reaching any object fails with a Lua error that says why.

#include <lua.hpp>

// Sets the global `luacom` and package.loaded.luacom.
void OpenLuaComBinding(lua_State* L);
