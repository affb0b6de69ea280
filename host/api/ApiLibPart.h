#pragma once
// Library parts as the host lists them.

#include <cstdint>

#include "ApiTypes.h"

// One loaded library part. The unique ID texts are "{MAIN-GUID}-{REVISION-GUID}".
struct API_LibPart {
    int32_t index;           // 1-based library index (in): which part to read
    int32_t typeID;          // 1 object, 2 window, 3 door, ...
    char16_t docu_UName[128];
    char ownUnID[128];
    char parentUnID[128];    // the part it is derived from (its subtype), empty for none
    int32_t isPlaceable;     // 1: users can place it
    int32_t filler[7];
};

constexpr int32_t APILib_ObjectID = 1;
