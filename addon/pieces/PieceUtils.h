#pragma once
// Shared utilities of pieces.

#include <cstdint>

#include "ApiTypes.h"

// Selects the element and shows it.
void WXMISC_SelectElemByGuid(const API_Guid& guid, int32_t selectOptions);
