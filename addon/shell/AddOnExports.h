#pragma once
// The loading protocol: the two exported functions and the wrapped entry points.

#include <cstdint>

#include "ApiTypes.h"

extern "C" {
// Keeps a copy of the host's 4128-byte API table for every later host call; answers 0.
__attribute__((visibility("default"))) int32_t SetImportedFuncAddrs(const void* funcTable);
// Clears and fills the host's 120-byte export table; answers 0.
__attribute__((visibility("default"))) int32_t GetExportedFuncAddrs(void* exportTable);
}

namespace wox {

// The context pointer the host passed to Initialize; null before it and after FreeData.
void* HostContext();

}  // namespace wox
