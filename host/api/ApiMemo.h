#pragma once
// Element memos: the variable-length parts of an element that its record does not hold.
// The host fills the parts the mask asks for; ACAPI_DisposeElemMemoHdls releases them.

#include <cstdint>

#include "ApiTypes.h"

struct API_ElementMemo {
    // Outline of slabs and roofs: coords[1..nCoords] with coords[nCoords] == coords[1]
    // (coords[0] unused), one contour.
    API_Coord** coords;
    // Walls: their windows and doors.
    API_Guid* wallWindows;  // host memory (BMAllocatePtr), count in the record's memo
    int32_t nWallWindows;
    int32_t filler1;
    API_Guid* wallDoors;
    int32_t nWallDoors;
    int32_t filler2;
    void* reserved[16];
};

constexpr uint64_t APIMemoMask_Polygon = 0x00000001;
constexpr uint64_t APIMemoMask_WallWindows = 0x00001000;
constexpr uint64_t APIMemoMask_WallDoors = 0x00002000;
