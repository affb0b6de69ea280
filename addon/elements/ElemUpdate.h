#pragma once
// A layer brought up to date when the windows and doors of its source walls change, and the host walls a layer stands
// on.

#include <cstdint>
#include <set>

#include "ApiTypes.h"
#include "geometry/PolyShape.h"

class CWoxElem;

// Where planks must be made anew after an update: regions in the rotated outline's coordinates, and the caller's mode.
struct ElemChangeRecord {
    PolyShapeList regions;
    int32_t mode = 0;
};

// The host walls of the layer: its source set when it has one; else the walls of the floor plan on visible layers that
// run parallel to the layer (within a degree) and whose body meets the layer object's body (within 1 mm), both seen in
// the layer's axes. Appended to walls, which is answered.
std::set<API_Guid>& CollectLayerWalls(CWoxElem& layer, std::set<API_Guid>& walls);
