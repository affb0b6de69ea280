#pragma once
// The add-on's compiled resources (addon/resources/, converted to the host code page at
// build time).

#include <cstdint>
#include <vector>

namespace wox {

// Registers every string list and dialog resource with the host's resource registry; a
// later registration of the same list or dialog replaces it.
void RegisterCompiledResources();
void RegisterCompiledDialogs();
// The ids of the compiled dialog resources (every language), ascending.
std::vector<int32_t> CompiledDialogIds();

// False for an index below a list's last entry that the list does not give (the registry
// holds such an entry as an empty text).
bool IsCompiledStringPresent(int32_t listId, int32_t index);

}  // namespace wox
