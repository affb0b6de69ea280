#pragma once
// The qp_request selectors that turn machinings described by numbers into the figures a
// machine format needs (groove, tenon and cut information), describe grooves again, hand
// out machining ids, find a free place for a text, and list or delete the joint operations
// of a piece. Each takes the handler, the state and the argument count (the selector is
// argument 1) and answers the number of results it pushed. Errors are Lua errors whose
// texts begin "qp_request/" and the request's name. The two groove re-descriptions are
// CWoxLuaHandler::McSwapGroRef.

struct lua_State;
class CWoxLuaHandler;

int QpMcSwapGroRef(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpMcRotGro(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpMcGetGroInfo(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpMcGetTenonInfo(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpMcGetCutInfo(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpMcGetNewMcId(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpMcFindTextPos(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpOpGet(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpOpDel(CWoxLuaHandler& handler, lua_State* L, int argCount);
