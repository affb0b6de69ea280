#pragma once
// The host's interactive input: feedback drawn while the user picks points.

#include "ApiTypes.h"

// ACAPI_Interface: par1 const API_RubberLineType*, one rubber line of the current input.
constexpr uint32_t APIIo_DrawRubberLineID = WoxFourCC("DRLN");

struct API_RubberLineType {
    API_Coord c1;
    API_Coord c2;
    double level;
    int32_t filler[2];
};
