#pragma once
// Section and elevation elements (API_CutPlaneID, API_ElevationID,
// API_InteriorElevationID): the element behind a section or elevation window. Its main line
// (two points, from the first to the second) is the memo part APIMemoMask_SectionMainCoords,
// handed over in the memo's coords handle as plain API_Coord entries (0-based).

#include "ApiElemGeometry.h"
#include "ApiTypes.h"

struct API_SectionViewType {
    API_Elem_Head head;
    bool reversedSide;  // the window looks at the main line from its other side
    bool filler1[7];
    int32_t filler2[8];
};

constexpr uint64_t APIMemoMask_SectionMainCoords = 0x8000;
