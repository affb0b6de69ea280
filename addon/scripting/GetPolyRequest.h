#pragma once
// The qp_request selector "getpoly": the outline of a piece face, of an element layer (or the
// boards laid on it) or of a board, as Lua polygon tables for CNC, listing and drawing
// scripts. Holes can be kept, dropped or returned alone, contours grown or shrunk by a
// distance, and each vertex tells how far a tool may run on beyond it.
//
// The answer: {numpolys, xoff = 0, yoff = 0, x1, y1, x2, y2 (the box of the polygons before
// any growing), poly, err (only when growing failed)}. "poly" is one polygon, or an array of
// polygons when there are several, when "givelist" asks for it, or for "holes" 1.

#include <cstdint>

#include "Geometry.h"

struct lua_State;
class CLuaHandler;
class CWoxElem;
class CWoxLuaHandler;
struct CWoxElemOutline;
namespace vx {
class CParamHandler;
}

// What the script's parameter table asks for; a key it leaves out keeps its default.
struct GetPolyOptions {
    double polyNum = 1;       // which polygon of the face, from 1 (pieces)
    double side = 2;          // the face of the piece body, from 1 (pieces)
    double toolDia = 0.01;    // how far a tool runs on beyond a vertex
    int32_t holes = -1;       // -1 every contour, 0 the outer contour only, 1 the holes alone
    double expand = 0.0;      // outer contours grow by it, holes shrink by it
    int32_t fromBoard = 0;    // layers: 1 the layer's boards; boards: 2 the outline of iPolygon
    bool giveList = false;    // "poly" is always an array of polygons
};

// The options of the table at the stack index; none or nil gives the defaults, anything
// else than a table Lua's argument error.
GetPolyOptions ReadGetPolyOptions(CLuaHandler& handler, int index);

// The layer whose polygons are written, so that each vertex can name the opening its edge
// faces.
struct GetPolyLayer {
    const CWoxElemOutline& outline;
    CWoxElem& layer;
};

// "getpoly" (parameter table, GUID text): see above. Without an operation environment
// "CWoxSettings::GetOpEnvX: No environment".
int QpGetPoly(CWoxLuaHandler& handler, lua_State* L, int argCount);

// A board's answer to "fromboard" 2: the outline its iPolygon table holds, under the box of
// its panel polygon. The table cannot be grown: an "expand" beyond 1e-4 raises an error.
int PushBoardParamOutline(CWoxLuaHandler& handler, lua_State* L, const GetPolyOptions& options,
                          const Box2DData& panelBox, vx::CParamHandler& params);
