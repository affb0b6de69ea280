#pragma once
// The qp_request selectors for reinforcements and panels: where a reinforcement's support
// touches its plank, the supports made as temporary planks that never reach the model, those
// planks numbered and handed to the script as listing rows, and a paneled board turned into
// planks. Each takes the handler, the state and the argument count (the selector is
// argument 1) and answers the number of results it pushed.

#include <string>

struct lua_State;
class CLuaHandler;
class CWoxLuaHandler;

int QpMcReinforceCalcSupport(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpMcReinforce2Planks(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpMcReinforce2Tbl(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpMcExplodePanel(CWoxLuaHandler& handler, lua_State* L, int argCount);

// The support planks of the root environment numbered from the id base and set as the
// listing globals of the script; a base that does not parse is logged and nothing changes.
void RenumReinforcePlanks(const char* idBase, CLuaHandler& handler, const std::string& scriptPath);
