#pragma once
// Continuous top and bottom of an element (openings reaching the bottom or top bridged by
// thin strips so the outline stays one polygon), pieces joined along their common bottom and
// top lines, a layer's side moved by a distance, its bottom or top edge set to a height, and
// the holes of an outline without the bridged full-height openings.

#include "geometry/PolyShape.h"

struct lua_State;
class CWoxElemLua;

// Clips the horizontal line at height v across the polygon's box to the polygon; with two
// pieces or more, the polygon becomes its union with the strip from the first piece's start
// to the last piece's end, h high (signed). True when a strip was added.
bool BridgeAtHeight(PolyShape& polygon, double v, double h);

// With more than one polygon: the pieces whose edges lie on the common bottom line (or top
// line) are joined by a 0.001 strip along it over the range those edges cover, inside the
// element with inward, else outside.
void JoinAlongBottomTop(PolyShapeList& list, bool inward);

// The element request "elem_moveside" (side, distance) on the handler's current layer; no
// result. Lua error "DoMoveSide: missing parameters" with fewer than three arguments (the
// selector counted).
int DoMoveSide(CWoxElemLua& handler, lua_State* L, int argCount);
