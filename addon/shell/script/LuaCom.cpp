/*
 * Builds the luacom table, whose functions all end in Unavailable and raise a Lua error naming the
 * function called and its first argument. OpenLuaComBinding publishes the one table twice, as a
 * global and as a loaded module, and leaves the Lua stack at the height it found.
 */
#include "shell/script/LuaCom.h"

#include "shell/script/LuaHandler.h"

namespace {

int Unavailable(lua_State* L, const char* function)
{
    // A number or a missing argument is shown as "?", since only a real string passes this test.
    const char* what = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "?";
    LuaRaiseError(L, "luacom.%s(\"%s\"): COM automation is not available on this platform", function, what);
}

int CreateObject(lua_State* L) { return Unavailable(L, "CreateObject"); }
int CreateLocalObject(lua_State* L) { return Unavailable(L, "CreateLocalObject"); }
int CreateInprocObject(lua_State* L) { return Unavailable(L, "CreateInprocObject"); }
int GetObject(lua_State* L) { return Unavailable(L, "GetObject"); }
int NewObject(lua_State* L) { return Unavailable(L, "NewObject"); }
int Connect(lua_State* L) { return Unavailable(L, "Connect"); }
int ImplInterface(lua_State* L) { return Unavailable(L, "ImplInterface"); }

}  // namespace

void OpenLuaComBinding(lua_State* L)
{
    static const luaL_Reg kFunctions[] = {{"CreateObject", CreateObject},
                                          {"CreateLocalObject", CreateLocalObject},
                                          {"CreateInprocObject", CreateInprocObject},
                                          {"GetObject", GetObject},
                                          {"NewObject", NewObject},
                                          {"Connect", Connect},
                                          {"ImplInterface", ImplInterface}};
    lua_newtable(L);
    for (const auto& f : kFunctions) {
        LuaPushProtectedFunction(L, f.func);
        lua_setfield(L, -2, f.name);
    }
    lua_pushvalue(L, -1);
    lua_setglobal(L, "luacom");
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1)) {
            // The stack holds luacom, package and loaded, so -3 is the luacom table. With this
            // entry require("luacom") returns the table without searching for a file.
            lua_pushvalue(L, -3);
            lua_setfield(L, -2, "luacom");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
}
