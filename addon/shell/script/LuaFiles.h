#pragma once
// The file functions of the add-on's Lua states, taking Windows-form paths through
// host/io: io.open, io.lines, io.input, io.output (with a name), dofile, loadfile,
// os.remove and os.rename. Scripts written for the real platform run unchanged.
//
// Every other way a script reaches the platform goes through the simulated host too:
// os.execute and io.popen start programs through the host (which records them and runs
// none), os.tmpname and io.tmpfile make their files in the host's temporary folder, require
// searches Windows-form paths below the host's program folder, program libraries (DLLs)
// are not loaded, and os.exit raises an error, because ending the host from a script would
// lose the user's work.

#include <lua.hpp>

// Replaces the functions in the io, os and package tables and the globals (the standard
// libraries must be open).
void InstallWindowsFileFunctions(lua_State* L);

// Compiles the file as Lua's own file loader does (a first line starting with '#' is
// skipped), under the chunk name "@path". Pushes the chunk, or the error message with a
// non-zero status.
int LuaLoadWindowsFile(lua_State* L, const char* path);
