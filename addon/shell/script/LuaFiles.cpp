#include "shell/script/LuaFiles.h"

#include <string>

#include "IOFiles.h"
#include "shell/TextUtils.h"
#include "shell/script/LuaHandler.h"

namespace {

// Registry keys of the library's own functions, which the replacements call with the
// real path.
const char* const kOrigIoOpen = "wox.orig.io.open";
const char* const kOrigIoLines = "wox.orig.io.lines";
const char* const kOrigIoInput = "wox.orig.io.input";
const char* const kOrigIoOutput = "wox.orig.io.output";
const char* const kOrigDofile = "wox.orig.dofile";
const char* const kOrigLoadfile = "wox.orig.loadfile";

std::string NotFoundText(const char* path) { return std::string(path) + ": No such file or directory"; }

// Calls the original function with argument 1 (a Windows-form path) replaced by its real
// path. Messages that name the real path name the Windows-form path instead. With
// failSoft a path under no known folder answers nil and a message, as io.open does;
// otherwise it raises the error, as the others do.
int CallWithRealPath(lua_State* L, const char* originalKey, bool failSoft)
{
    const int top = lua_gettop(L);
    const char* path = luaL_checkstring(L, 1);
    std::string win(path);
    std::string real;
    if (!IO::ResolvePath(win, real)) {
        std::string message = NotFoundText(path);
        if (!failSoft)
            LuaRaiseError(L, "%s", message.c_str());
        lua_pushnil(L);
        lua_pushstring(L, message.c_str());
        lua_pushinteger(L, 2);
        return 3;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, originalKey);
    lua_pushlstring(L, real.data(), real.size());
    for (int i = 2; i <= top; ++i)
        lua_pushvalue(L, i);
    int status = lua_pcall(L, top, LUA_MULTRET, 0);
    if (status != 0) {
        std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
        StrReplaceAll(message, real, win);
        LuaRaiseError(L, "%s", message.c_str());
    }
    const int results = lua_gettop(L) - top;
    if (results >= 2 && lua_isnil(L, top + 1) && lua_type(L, top + 2) == LUA_TSTRING) {
        std::string message = lua_tostring(L, top + 2);
        StrReplaceAll(message, real, win);
        lua_pushstring(L, message.c_str());
        lua_replace(L, top + 2);
    }
    return results;
}

// Passes calls without a name (standard input or output, the current default file) to
// the original function unchanged.
int CallOriginal(lua_State* L, const char* originalKey)
{
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, originalKey);
    lua_insert(L, 1);
    lua_call(L, top, LUA_MULTRET);
    return lua_gettop(L);
}

int WinIoOpen(lua_State* L) { return CallWithRealPath(L, kOrigIoOpen, true); }

int WinIoLines(lua_State* L)
{
    if (lua_isnoneornil(L, 1))
        return CallOriginal(L, kOrigIoLines);
    return CallWithRealPath(L, kOrigIoLines, false);
}

int WinIoInput(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        return CallOriginal(L, kOrigIoInput);
    return CallWithRealPath(L, kOrigIoInput, false);
}

int WinIoOutput(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        return CallOriginal(L, kOrigIoOutput);
    return CallWithRealPath(L, kOrigIoOutput, false);
}

int WinDofile(lua_State* L)
{
    if (lua_isnoneornil(L, 1))
        return CallOriginal(L, kOrigDofile);
    const char* path = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (LuaLoadWindowsFile(L, path) != 0)
        lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

int WinLoadfile(lua_State* L)
{
    if (lua_isnoneornil(L, 1))
        return CallOriginal(L, kOrigLoadfile);
    const char* path = luaL_checkstring(L, 1);
    if (LuaLoadWindowsFile(L, path) != 0) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

int FailWithHostError(lua_State* L, const char* path)
{
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", path, IO::LastErrorText().c_str());
    lua_pushinteger(L, 1);
    return 3;
}

int WinOsRemove(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    if (IO::DeleteFile(path) != NoError)
        return FailWithHostError(L, path);
    lua_pushboolean(L, 1);
    return 1;
}

int WinOsRename(lua_State* L)
{
    const char* from = luaL_checkstring(L, 1);
    const char* to = luaL_checkstring(L, 2);
    if (IO::RenameFile(from, to) != NoError)
        return FailWithHostError(L, from);
    lua_pushboolean(L, 1);
    return 1;
}

// Keeps table[name] under the registry key and puts the replacement in its place.
void Replace(lua_State* L, int table, const char* name, const char* key, lua_CFunction replacement)
{
    if (key != nullptr) {
        lua_getfield(L, table, name);
        lua_setfield(L, LUA_REGISTRYINDEX, key);
    }
    LuaPushProtectedFunction(L, replacement);
    lua_setfield(L, table, name);
}

}  // namespace

int LuaLoadWindowsFile(lua_State* L, const char* path)
{
    std::string bytes;
    if (IO::ReadWholeFile(path, bytes) != NoError) {
        lua_pushfstring(L, "cannot open %s", path);
        return LUA_ERRFILE;
    }
    size_t start = 0;
    if (!bytes.empty() && bytes[0] == '#') {
        // Keeps the line end, so that line numbers stay right.
        while (start < bytes.size() && bytes[start] != '\n')
            ++start;
    }
    std::string chunkName = std::string("@") + path;
    return luaL_loadbuffer(L, bytes.data() + start, bytes.size() - start, chunkName.c_str());
}

void InstallWindowsFileFunctions(lua_State* L)
{
    lua_getglobal(L, LUA_IOLIBNAME);
    int io = lua_gettop(L);
    Replace(L, io, "open", kOrigIoOpen, WinIoOpen);
    Replace(L, io, "lines", kOrigIoLines, WinIoLines);
    Replace(L, io, "input", kOrigIoInput, WinIoInput);
    Replace(L, io, "output", kOrigIoOutput, WinIoOutput);
    lua_pop(L, 1);

    lua_getglobal(L, LUA_OSLIBNAME);
    int os = lua_gettop(L);
    Replace(L, os, "remove", nullptr, WinOsRemove);
    Replace(L, os, "rename", nullptr, WinOsRename);
    lua_pop(L, 1);

    Replace(L, LUA_GLOBALSINDEX, "dofile", kOrigDofile, WinDofile);
    Replace(L, LUA_GLOBALSINDEX, "loadfile", kOrigLoadfile, WinLoadfile);
}
