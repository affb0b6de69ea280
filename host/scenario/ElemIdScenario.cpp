// Scenario functions for an element's ID text.

#include <lua.hpp>

#include <string>

#include "GSGuid.h"
#include "HostApp.h"
#include "Scenario.h"

namespace {

// wox.set_element_id(guid, text): the element's ID as the user would type it.
int L_SetElementId(lua_State* L)
{
    API_Guid g;
    if (!GS::StringToGuid(luaL_checkstring(L, 1), g))
        return luaL_argerror(L, 1, "not a GUID");
    hostapp::ElementRec* e = hostapp::Application::Get().FindElement(g);
    if (e == nullptr)
        return luaL_error(L, "no element %s", luaL_checkstring(L, 1));
    e->idText = luaL_checkstring(L, 2);
    hostapp::Application::Get().TouchElement(*e);
    return 0;
}

// wox.element_id(guid): the element's ID text as the user sees it.
int L_ElementId(lua_State* L)
{
    API_Guid g;
    if (!GS::StringToGuid(luaL_checkstring(L, 1), g))
        return luaL_argerror(L, 1, "not a GUID");
    const hostapp::ElementRec* e = hostapp::Application::View().FindElement(g);
    if (e == nullptr)
        return luaL_error(L, "no element %s", luaL_checkstring(L, 1));
    lua_pushstring(L, e->idText.c_str());
    return 1;
}

const bool kElemIdScenarioRegistered = [] {
    hostapp::Scenario::AddRegistrar([](lua_State* L) {
        lua_getglobal(L, "wox");
        lua_pushcfunction(L, L_SetElementId);
        lua_setfield(L, -2, "set_element_id");
        lua_pushcfunction(L, L_ElementId);
        lua_setfield(L, -2, "element_id");
        lua_pop(L, 1);
    });
    return true;
}();

}  // namespace
