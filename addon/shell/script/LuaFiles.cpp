#include "shell/script/LuaFiles.h"

#include <string>

#include "ApiWinServices.h"
#include "IOFiles.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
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

// The results above top of a call made with the real path: a failure's message (nil and a
// text) names the Windows-form path instead. Answers the number of results.
int WithWindowsPathInFailure(lua_State* L, int top, const std::string& real, const std::string& win)
{
    const int results = lua_gettop(L) - top;
    if (results >= 2 && lua_isnil(L, top + 1) && lua_type(L, top + 2) == LUA_TSTRING) {
        std::string message = lua_tostring(L, top + 2);
        StrReplaceAll(message, real, win);
        lua_pushstring(L, message.c_str());
        lua_replace(L, top + 2);
    }
    return results;
}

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
    const bool folder = IO::FolderExists(win);
    if (folder || !IO::ResolvePath(win, real)) {
        // A folder is no file, as on Windows (the C library would open it as one).
        std::string message = folder ? std::string(path) + ": is a folder, not a file" : NotFoundText(path);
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
    return WithWindowsPathInFailure(L, top, real, win);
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

// --- programs: started through the host, never here

int WinOsExecute(lua_State* L)
{
    const char* command = luaL_optstring(L, 1, nullptr);
    uint32_t exitCode = 0;
    const GSErrCode err = CreateProcessA(command, nullptr, 0, &exitCode);
    if (command == nullptr) {
        // Whether there is a command interpreter to run commands.
        lua_pushinteger(L, err == NoError ? 1 : 0);
        return 1;
    }
    // As system() does when the command interpreter cannot be started.
    lua_pushinteger(L, err == NoError ? lua_Integer(int32_t(exitCode)) : -1);
    return 1;
}

int WinIoPopen(lua_State* L)
{
    const char* command = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    const GSErrCode err = CreateProcessA(command, nullptr, mode[0] == 'w' ? 'w' : 'r', nullptr);
    // The platform hands a script no pipe: even a start it reported gives no file.
    lua_pushnil(L);
    lua_pushfstring(L, "%s: the program was not started (%s)", command,
                    err != NoError ? ApiErrName(err) : "the host connected no pipe");
    lua_pushinteger(L, err != NoError ? lua_Integer(err) : -1);
    return 3;
}

int WinOsExit(lua_State* L)
{
    LuaRaiseError(L, "os.exit: a script cannot end the host program (the work in it would be lost)");
}

// --- temporary files: in the host's temporary folder

bool MakeTempFile(std::string& winPath)
{
    char folder[kWinMaxPath] = {};
    char file[kWinMaxPath] = {};
    if (GetTempPathA(folder, sizeof folder) != NoError || GetTempFileNameA(folder, "lua", file) != NoError)
        return false;
    winPath = file;
    return true;
}

int WinOsTmpname(lua_State* L)
{
    std::string name;
    if (!MakeTempFile(name))
        LuaRaiseError(L, "unable to generate a unique filename");
    lua_pushstring(L, name.c_str());
    return 1;
}

int WinIoTmpfile(lua_State* L)
{
    std::string win, real;
    if (!MakeTempFile(win) || !IO::ResolvePath(win, real)) {
        lua_pushnil(L);
        lua_pushliteral(L, "io.tmpfile: no temporary file could be made");
        lua_pushinteger(L, 1);
        return 3;
    }
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kOrigIoOpen);
    lua_pushlstring(L, real.data(), real.size());
    lua_pushliteral(L, "w+b");
    lua_call(L, 2, LUA_MULTRET);
    // The name goes at once; the open file lives on until it is closed, as a temporary
    // file does.
    IO::DeleteFile(win);
    return WithWindowsPathInFailure(L, top, real, win);
}

// --- modules: Windows-form search paths below the host's program folder

const char* const kNoProgramLibraries = "program libraries (DLL) cannot be loaded on this platform";

// The package table, also when the script has removed the global.
void PushPackageTable(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L, -1, LUA_LOADLIBNAME);
    lua_remove(L, -2);
}

std::string PackageText(lua_State* L, const char* field)
{
    PushPackageTable(L);
    std::string text;
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, field);
        if (lua_type(L, -1) == LUA_TSTRING)
            text = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return text;
}

// The first file of the search templates (';'-separated, '?' standing for the name with its
// dots as backslashes) that the host finds; otherwise false and the "no file" lines.
bool FindModuleFile(const std::string& templates, std::string name, std::string& file, std::string& tried)
{
    for (char& c : name)
        if (c == '.')
            c = '\\';
    size_t start = 0;
    while (start < templates.size()) {
        size_t end = templates.find(';', start);
        if (end == std::string::npos)
            end = templates.size();
        std::string candidate = templates.substr(start, end - start);
        start = end + 1;
        if (candidate.empty())
            continue;
        StrReplaceAll(candidate, "?", name);
        if (IO::FileExists(candidate)) {
            file = candidate;
            return true;
        }
        tried += "\n\tno file '" + candidate + "'";
    }
    return false;
}

int LoaderLua(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    std::string file, tried;
    if (!FindModuleFile(PackageText(L, "path"), name, file, tried)) {
        lua_pushstring(L, tried.c_str());
        return 1;
    }
    if (LuaLoadWindowsFile(L, file.c_str()) != 0)
        LuaRaiseError(L, "error loading module '%s' from file '%s':\n\t%s", name, file.c_str(), lua_tostring(L, -1));
    return 1;
}

// The C loaders: a library found on the search path is a module that cannot be loaded.
int SearchProgramLibrary(lua_State* L, const std::string& searchName)
{
    const char* name = luaL_checkstring(L, 1);
    std::string file, tried;
    if (!FindModuleFile(PackageText(L, "cpath"), searchName, file, tried)) {
        lua_pushstring(L, tried.c_str());
        return 1;
    }
    LuaRaiseError(L, "error loading module '%s' from file '%s':\n\t%s", name, file.c_str(), kNoProgramLibraries);
}

int LoaderC(lua_State* L) { return SearchProgramLibrary(L, luaL_checkstring(L, 1)); }

int LoaderCRoot(lua_State* L)
{
    const std::string name = luaL_checkstring(L, 1);
    const size_t dot = name.find('.');
    if (dot == std::string::npos)
        return 0;
    return SearchProgramLibrary(L, name.substr(0, dot));
}

int WinLoadlib(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", path, kNoProgramLibraries);
    lua_pushliteral(L, "absent");
    return 3;
}

// package.path and package.cpath as the platform's Lua has them, with the host program's
// folder in place of '!'; the real environment's LUA_PATH and LUA_CPATH do not count.
void SetModuleSearchPaths(lua_State* L, int package)
{
    std::string path = ".\\?.lua";
    std::string cpath = ".\\?.dll";
    char exe[kWinMaxPath] = {};
    uint32_t length = 0;
    if (GetModuleFileNameA(nullptr, exe, sizeof exe, &length) == NoError) {
        std::string folder = exe;
        folder.erase(folder.rfind('\\') + 1);
        if (!folder.empty()) {
            path += ";" + folder + "lua\\?.lua;" + folder + "lua\\?\\init.lua;" + folder + "?.lua;" + folder +
                    "?\\init.lua";
            cpath += ";" + folder + "?.dll;" + folder + "loadall.dll";
        }
    }
    lua_pushstring(L, path.c_str());
    lua_setfield(L, package, "path");
    lua_pushstring(L, cpath.c_str());
    lua_setfield(L, package, "cpath");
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

    lua_getglobal(L, LUA_IOLIBNAME);
    io = lua_gettop(L);
    Replace(L, io, "popen", nullptr, WinIoPopen);
    Replace(L, io, "tmpfile", nullptr, WinIoTmpfile);
    lua_pop(L, 1);

    lua_getglobal(L, LUA_OSLIBNAME);
    os = lua_gettop(L);
    Replace(L, os, "execute", nullptr, WinOsExecute);
    Replace(L, os, "tmpname", nullptr, WinOsTmpname);
    Replace(L, os, "exit", nullptr, WinOsExit);
    lua_pop(L, 1);

    lua_getglobal(L, LUA_LOADLIBNAME);
    const int package = lua_gettop(L);
    SetModuleSearchPaths(L, package);
    Replace(L, package, "loadlib", nullptr, WinLoadlib);
    lua_getfield(L, package, "loaders");
    const int loaders = lua_gettop(L);
    LuaPushProtectedFunction(L, LoaderLua);
    lua_rawseti(L, loaders, 2);
    LuaPushProtectedFunction(L, LoaderC);
    lua_rawseti(L, loaders, 3);
    LuaPushProtectedFunction(L, LoaderCRoot);
    lua_rawseti(L, loaders, 4);
    lua_pop(L, 2);
}
