#pragma once
// The script request for nailing ("mc_nailings"): the pieces of two Lua tables of GUID texts
// into a plank list, a nailing job from the stored settings with the fields the script's
// settings table names, then the job's run.

#include <cstdint>

class CLuaHandler;
class CWoxPlankList;
struct NailingSettings;

// Plank-list flags of the pieces to nail (bit 0 makes them the job's targets) and of the
// further planks they are nailed onto.
constexpr uint32_t kNailingTargetFlags = 0xFFFF6005;
constexpr uint32_t kNailingFurtherFlags = 0x00016002;

// The pieces of the tables at the stack indices targets and further into the list: editable
// pieces of the root environment's cache, each once, with the flags of the first table that
// names it. A value that is no table raises the plank list's Lua error.
void AddScriptNailingPieces(CLuaHandler& lua, int targets, int further, CWoxPlankList& list);
// The fields of the table at the stack index that hold Lua numbers over the settings; a
// value that is no table changes nothing.
void ApplyScriptNailingSettings(CLuaHandler& lua, int index, NailingSettings& settings);

// The whole request under the wait cursor, its arguments at 2 (the pieces to nail), 3 (the
// further planks) and 4 (the settings) of argCount: the argument checks, the list, then the
// job made with the settings over it, handed the list, the earlier automatic nails removed
// and run.
void RunScriptNailing(CLuaHandler& lua, int argCount);
