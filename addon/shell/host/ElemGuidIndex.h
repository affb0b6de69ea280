#pragma once
// Element identity in the current database: index to GUID and back, and GUID byte order
// of data written on another platform.

#include <cstdint>

#include "ApiTypes.h"

// The GUID of the element with this index in the current database; the null GUID when the
// host cannot tell.
void ElemIndexToGuid(int32_t elemIndex, API_Guid* guid);
// The index of the element in the current database; 0 when the host cannot tell.
int32_t GuidToElemIndex(const API_Guid& guid);
// Converts the three numeric fields of a GUID from the byte order of the platform with this
// sign; the last eight bytes are bytes and stay as they are.
void ConvertGuidByPlatform(int16_t platformSign, API_Guid* guid);
