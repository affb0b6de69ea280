#pragma once
// Selectors of the utility operation (ACAPI_Goodies) and the records they exchange.

#include <cstdint>

#include "ApiTypes.h"

// The project's autotexts. par1: API_AutoTextList* out. The host fills texts with a new
// handle (free it with BMKillHandle) holding count entries, each three NUL-terminated
// UTF-16 texts in the order description, key, value.
constexpr uint32_t APIAny_GetAutoTextsID = WoxFourCC("GATS");

struct API_AutoTextList {
    int32_t count;
    int32_t filler;
    GSHandle texts;
};
