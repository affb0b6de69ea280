#pragma once
// The grid settings of the current database.

#include <cstdint>

#include "ApiTypes.h"

struct API_GridType {
    double snapSpaceX;  // snap spacing along the grid's x axis (metres)
    double snapSpaceY;
    double angle;       // the grid's rotation, degrees
    double origoX;      // the grid origin
    double origoY;
    bool snapOn;        // the snap switch
    bool rotated;       // the rotation applies
    uint8_t filler[6];
};

// Environment selector: par1: API_GridType* out.
constexpr uint32_t APIEnv_GetGridID = WoxFourCC("GGRI");
