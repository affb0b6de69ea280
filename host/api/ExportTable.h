#pragma once
// The 120-byte table the add-on fills in GetExportedFuncAddrs.

#include <cstdint>

constexpr int kExportTableSize = 120;
constexpr int32_t kExportInterfaceVersion = 0x140001;
constexpr int32_t kExportMagic40 = 20000;
constexpr int kExportOffsetVersion = 0;
constexpr int kExportOffsetCheckEnvironment = 8;
constexpr int kExportOffsetRegisterInterface = 16;
constexpr int kExportOffsetInitialize = 24;
constexpr int kExportOffsetFreeData = 32;
constexpr int kExportOffsetMagic40 = 40;

// Add-on type answered by the check-environment entry point for a normal add-on.
constexpr int32_t APIAddon_Normal = 2;

// The two exports, as the loader looks them up.
extern "C" {
using SetImportedFuncAddrsProc = int32_t (*)(const void* funcTable);
using GetExportedFuncAddrsProc = int32_t (*)(void* exportTable);
}
