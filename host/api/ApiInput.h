#pragma once
// The host's interactive input: feedback drawn while the user picks points.

#include "ApiTypes.h"

// ACAPI_Interface: par1 const API_RubberLineType*, one rubber line of the current input.
constexpr uint32_t APIIo_DrawRubberLineID = WoxFourCC("DRLN");
// ACAPI_Interface: no parameters. Cancels the running point or line input; with none
// running it does nothing (and answers NoError).
constexpr uint32_t APIIo_CancelInputID = WoxFourCC("INCA");

struct API_RubberLineType {
    API_Coord c1;
    API_Coord c2;
    double level;
    int32_t filler[2];
};
