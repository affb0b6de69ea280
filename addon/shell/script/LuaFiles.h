#pragma once
// The file functions of the add-on's Lua states, taking Windows-form paths through
// host/io: io.open, io.lines, io.input, io.output (with a name), dofile, loadfile,
// os.remove and os.rename. Scripts written for the real platform run unchanged.

#include <lua.hpp>

// Replaces the functions in the io and os tables and the globals (the standard
// libraries must be open).
void InstallWindowsFileFunctions(lua_State* L);

// Compiles the file as Lua's own file loader does (a first line starting with '#' is
// skipped), under the chunk name "@path". Pushes the chunk, or the error message with a
// non-zero status.
int LuaLoadWindowsFile(lua_State* L, const char* path);
