#pragma once
// Grouping and ungrouping in the model, as the user's edits and the add-on's operations
// share them (the add-on's go through the refusal checks first).

#include <vector>

#include "ApiTypes.h"

namespace hostapp {

// A GUID that no group and no element of the project has.
API_Guid FreshGroupGuid();

// A new group of the elements (at least two) inside parent (null: none); its GUID in
// group. APIERR_BADID for an element or parent that does not exist.
GSErrCode GroupElements(const std::vector<API_Guid>& elems, const API_Guid& parent, API_Guid& group);
// Dissolves the groups the elements are directly in; their members go to the parent group.
GSErrCode UngroupElements(const std::vector<API_Guid>& elems);

}  // namespace hostapp
