#pragma once
// What the script request for nailing ("mc_nailings") does once its arguments are checked:
// the pieces of two Lua tables of GUID texts into a plank list, a nailing job from the stored
// settings with the fields the script's settings table names, then the job's run.

#include <cstdint>

class CLuaHandler;
class CWoxNailingJob;
class CWoxPlankList;

// Plank-list flags of the pieces to nail (bit 0 makes them the job's targets) and of the
// further planks they are nailed onto.
constexpr uint32_t kNailingTargetFlags = 0xFFFF6005;
constexpr uint32_t kNailingFurtherFlags = 0x00016002;

// The pieces of the tables at the stack indices targets and further (editable pieces of the
// root environment's cache, each once, with the flags of the first table that names it) into
// the list; the fields of the table at the index settings that are present as numbers over
// the job's settings. A settings value that is no table changes nothing; a piece table that
// is no table raises the plank list's Lua error.
void PrepareScriptNailing(CLuaHandler& lua, int targets, int further, int settings, CWoxPlankList& list,
                          CWoxNailingJob& job);

// The whole run under the wait cursor: a list and a job prepared as above, the list handed to
// the job, the earlier automatic nails removed and the job run.
void RunScriptNailing(CLuaHandler& lua, int targets, int further, int settings);
