/*
 * Hooks a native record function into the observer script's Lua state; its results go to static
 * members, since a plain Lua C function carries no object.
 */
#include "ObserverProbe.h"

#include <lua.hpp>

#include "pieces/ElemBase.h"
#include "shell/BlocksXml.h"
#include "shell/WoxSettings.h"

namespace woxtest {

CWoxElemBase* ObserverProbe::piece = nullptr;
std::vector<std::pair<int, int>> ObserverProbe::calls;

namespace {

int Record(lua_State* L)
{
    int owners = 0;
    if (ObserverProbe::piece != nullptr)
        for (const CWoxElemRef& r : ObserverProbe::piece->GetElemRefs().Refs())
            owners += r.kind == kRefElemLayer ? 1 : 0;
    ObserverProbe::calls.push_back({int(lua_tointeger(L, 1)), owners});
    return 0;
}

}  // namespace

bool RegisterObserverProbe()
{
    // Cleared before the state is looked up, so even a false return drops the watched piece; set
    // piece after registering.
    ObserverProbe::calls.clear();
    ObserverProbe::piece = nullptr;
    lua_State* L = WoxSettings().BlocksXml().ObserverState();
    if (L == nullptr)
        return false;
    lua_register(L, "record", &Record);
    return true;
}

}  // namespace woxtest
