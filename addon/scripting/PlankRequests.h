#pragma once
// The qp_request selectors that read and change single pieces: materials, piece
// information, end planes, moving an end, cutting, joining, editing, deleting, adjusting to
// a side and the pieces of the selection. Each takes the handler, the state and the
// argument count (the selector is argument 1) and answers the number of results it pushed.
// Errors are Lua errors whose texts begin "qp_request/" and the request's name; a request
// that finds nothing pushes nothing.

struct lua_State;
class CWoxLuaHandler;

int QpMatList(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpSingleMat(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpPlankInfo(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpGetSelPlanks(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpGetSelListing(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpGetBegEndPlane(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpAdjustBegEnd(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpCutPlank(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpJoinPlanks(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpAdjustToSide(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpDelPlank(CWoxLuaHandler& handler, lua_State* L, int argCount);
int QpEditPlank(CWoxLuaHandler& handler, lua_State* L, int argCount);
// "mc_nailings": the pieces of two GUID tables nailed with the settings of a third table.
int QpNailings(CWoxLuaHandler& handler, lua_State* L, int argCount);
