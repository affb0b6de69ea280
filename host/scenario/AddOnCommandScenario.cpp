// wox.addon_commands(), wox.set_addon_command_error(code): the calls of other add-ons'
// commands; wox.add_file(path [, text]): a file at any Windows-form path, so that a program
// the add-on looks for can be present.

#include <lua.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "AddOnCommands.h"
#include "HostPaths.h"
#include "IOFiles.h"
#include "Scenario.h"

namespace {

// Gives Lua scenarios a view of the add-on command calls the host has recorded, a way to set the
// error for the next such call, and a way to put files in place. It keeps no state of its own:
// calls and the pending error live in hostapp, and folder mappings live in the IO prefix table. A
// registrar handed to Scenario during static initialization adds the functions to the global table
// wox, which must already exist when the registrar runs.
std::string FourCCText(uint32_t code)
{
    std::string s(4, ' ');
    // The most significant byte comes first: 0x41424344 gives 'A' (shift 24), 'B' (16), 'C' (8),
    // 'D' (0), so "ABCD".
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char((code >> (8 * (3 - i))) & 0xFF);
    return s;
}

int L_AddOnCommands(lua_State* L)
{
    const auto& calls = hostapp::AddOnCommandCalls();
    lua_createtable(L, int(calls.size()), 0);
    for (size_t i = 0; i < calls.size(); ++i) {
        const hostapp::AddOnCommandCall& c = calls[i];
        lua_createtable(L, 0, 6);
        char module[32];
        std::snprintf(module, sizeof module, "%08X:%08X", unsigned(c.developerID), unsigned(c.localID));
        lua_pushstring(L, module);
        lua_setfield(L, -2, "module");
        lua_pushstring(L, FourCCText(c.command).c_str());
        lua_setfield(L, -2, "command");
        lua_pushinteger(L, c.version);
        lua_setfield(L, -2, "version");
        lua_createtable(L, 0, int(c.params.size()));
        for (const auto& p : c.params) {
            lua_pushstring(L, p.second.c_str());
            lua_setfield(L, -2, p.first.c_str());
        }
        lua_setfield(L, -2, "params");
        lua_pushboolean(L, c.silent);
        lua_setfield(L, -2, "silent");
        lua_pushinteger(L, c.result);
        lua_setfield(L, -2, "result");
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

int L_SetAddOnCommandError(lua_State* L)
{
    // A code such as 0x81000005 is too large for int32_t; going through uint32_t keeps its 32
    // bits, and it arrives as a negative number.
    hostapp::SetNextAddOnCommandError(int32_t(uint32_t(luaL_checknumber(L, 1))));
    return 0;
}

// A folder outside every mapped prefix gets one of its own inside the output folder.
int L_AddFile(lua_State* L)
{
    const std::string path = luaL_checkstring(L, 1);
    const std::string text = luaL_optstring(L, 2, "");
    const size_t slash = path.rfind('\\');
    // "C:\a.txt" passes; "C:\dir\" fails because nothing follows its last backslash.
    if (path.size() < 3 || path[1] != ':' || slash == std::string::npos || slash + 1 == path.size())
        return luaL_argerror(L, 1, "a Windows-form file path");
    const std::string folder = path.substr(0, slash + 1);
    std::string real;
    // The mapping must be in place before WriteWholeFile, which is given the Windows-form path.
    // For "C:\Tools\" the folder name becomes "C__Tools_".
    if (!IO::ResolvePath(folder, real)) {
        std::string name;
        for (char c : folder)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        real = hostapp::CurrentHostPaths().outDir + "/added_files/" + name;
        IO::SetPathMapping(folder, real);
    }
    std::error_code ec;
    // A folder that already exists is no error here, so several files can go into the same one.
    std::filesystem::create_directories(real, ec);
    if (ec || IO::WriteWholeFile(path, text) != NoError)
        return luaL_error(L, "wox.add_file: cannot write %s", path.c_str());
    return 0;
}

const bool kAddOnCommandScenarioRegistered = [] {
    hostapp::Scenario::AddRegistrar([](lua_State* L) {
        lua_getglobal(L, "wox");
        lua_pushcfunction(L, L_AddOnCommands);
        lua_setfield(L, -2, "addon_commands");
        lua_pushcfunction(L, L_SetAddOnCommandError);
        lua_setfield(L, -2, "set_addon_command_error");
        lua_pushcfunction(L, L_AddFile);
        lua_setfield(L, -2, "add_file");
        lua_pop(L, 1);
    });
    return true;
}();

}  // namespace
