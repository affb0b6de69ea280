#pragma once
// Database selector of an element's ID text.

#include <cstdint>

#include "ApiTypes.h"

// The element's ID text. par1: const API_Guid*, par2: GSHandle* out: a new handle (free it
// with BMKillHandle) holding the ID as NUL-terminated UTF-16; an element without an ID
// gives an empty text.
constexpr uint32_t APIDb_GetElementInfoStringID = WoxFourCC("GEIS");
