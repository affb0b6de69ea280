#pragma once
// Selecting and showing a single element for reports.

#include <cstdint>

#include "ApiTypes.h"

namespace vx {

// Reads the element and, when it exists, selects and shows it through vx::CAcadElemSelect
// built with the selection-text list and the options; false when nothing was selected.
bool SelectAndShowElem(const API_Guid& guid, int32_t selTextList, int32_t options);

}  // namespace vx
