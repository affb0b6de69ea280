#include "scripting/ListingTables.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "GSGuid.h"

namespace {

// A field of the definition table on top of the stack as text (a number counts); false
// when it is missing or of another kind.
bool DefFieldStr(lua_State* L, const char* key, std::string& out)
{
    lua_getfield(L, -1, key);
    const bool ok = lua_isstring(L, -1) != 0;
    if (ok) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        out.assign(s, n);
    }
    lua_pop(L, 1);
    return ok;
}

// The same as a number truncated to int (a numeric text counts); a value out of the int
// range counts as 0.
bool DefFieldInt(lua_State* L, const char* key, int32_t& out)
{
    lua_getfield(L, -1, key);
    const bool ok = lua_isnumber(L, -1) != 0;
    if (ok) {
        const double v = lua_tonumber(L, -1);
        out = std::isfinite(v) && std::fabs(v) < 2147483647.0 ? int32_t(v) : 0;
    }
    lua_pop(L, 1);
    return ok;
}

[[noreturn]] void ThrowKeyMissing(const char* key)
{
    char text[64];
    std::snprintf(text, sizeof text, "tgblListings.%s missing", key);
    throw std::runtime_error(text);
}

// Reads the definition table on top of the stack.
CWoxListingDef ReadDef(lua_State* L)
{
    CWoxListingDef def;
    if (!DefFieldStr(L, "strName", def.strName))
        ThrowKeyMissing("strName");
    DefFieldStr(L, "strUIClass", def.strUIClass);
    if (!DefFieldStr(L, "strOnInitFunc", def.strOnInitFunc))
        ThrowKeyMissing("strOnInitFunc");
    if (!DefFieldStr(L, "strOnSaveListFunc", def.strOnSaveListFunc))
        ThrowKeyMissing("strOnSaveListFunc");
    DefFieldStr(L, "strFilterFunc", def.strFilterFunc);
    if (!DefFieldInt(L, "nSorting", def.nSorting))
        ThrowKeyMissing("nSorting");
    DefFieldInt(L, "nAllowSameId", def.nAllowSameId);
    DefFieldInt(L, "nCollectElem", def.nCollectElem);
    return def;
}

// Restores the stack height on every exit.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(L_, top_); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* L_;
    int top_;
};

}  // namespace

void ReadListingDefs(lua_State* L, std::vector<CWoxListingDef>& defs)
{
    StackGuard guard(L);
    lua_getglobal(L, "gtblListings");
    if (!lua_istable(L, -1))
        return;
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (!lua_istable(L, -1))
            return;
        defs.push_back(ReadDef(L));
        lua_pop(L, 1);
    }
}

void ReadCncErrors(lua_State* L, std::string& text, std::vector<API_Guid>& guids)
{
    StackGuard guard(L);
    lua_getglobal(L, "gTblCncErr");
    if (!lua_istable(L, -1))
        return;
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (!lua_istable(L, -1))
            return;
        const int entry = lua_gettop(L);
        lua_getfield(L, entry, "guid");
        if (lua_type(L, -1) == LUA_TSTRING) {
            API_Guid guid = APINULLGuid;
            if (GS::StringToGuid(lua_tostring(L, -1), guid) && guid != APINULLGuid)
                guids.push_back(guid);
        }
        lua_pop(L, 1);
        lua_getfield(L, entry, "logid");
        if (lua_type(L, -1) == LUA_TSTRING) {
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            text.append(s, n);
        }
        lua_pop(L, 1);
        lua_getfield(L, entry, "pos");
        if (lua_type(L, -1) == LUA_TNUMBER) {
            const double mm = lua_tonumber(L, -1) * 1000.0;
            char pos[48];
            // A position far beyond any plank is written with its exponent, not as hundreds
            // of digits cut off at the end of the buffer.
            if (std::isfinite(mm) && std::fabs(mm) < 1e15)
                std::snprintf(pos, sizeof pos, "\t%.0f mm", mm);
            else
                std::snprintf(pos, sizeof pos, "\t%.6g mm", mm);
            text += pos;
        }
        lua_pop(L, 1);
        lua_getfield(L, entry, "text");
        if (lua_type(L, -1) == LUA_TSTRING) {
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            text += '\t';
            text.append(s, n);
        }
        lua_pop(L, 1);
        text += '\n';
        lua_settop(L, entry - 1);
    }
}
