#pragma once
// The add-on's compiled resources (addon/resources/, converted to the host code page at
// build time).

namespace wox {

// Registers every string list with the host's resource registry; a later registration of
// the same list replaces it.
void RegisterCompiledResources();

}  // namespace wox
