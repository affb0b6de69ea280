#pragma once
// The add-on's compiled resources (addon/resources/, converted to the host code page at
// build time).

#include <cstdint>

namespace wox {

// Registers every string list with the host's resource registry; a later registration of
// the same list replaces it.
void RegisterCompiledResources();

// False for an index below a list's last entry that the list does not give (the registry
// holds such an entry as an empty text).
bool IsCompiledStringPresent(int32_t listId, int32_t index);

}  // namespace wox
