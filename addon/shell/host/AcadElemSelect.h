#pragma once
// Selecting and showing single elements for reports. The element selection set
// (vx::CAcadElemSelect) is not built yet: the entry below leaves the selection as it is.

#include <cstdint>

#include "ApiTypes.h"

namespace vx {

// Selects the element and shows it, as vx::CAcadElemSelect built with the selection-text
// list and the options does; false when nothing was selected.
bool SelectAndShowElem(const API_Guid& guid, int32_t selTextList, int32_t options);

}  // namespace vx
