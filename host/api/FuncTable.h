#pragma once
// The host's API function table as it is handed to the add-on (4128 bytes), and the
// compile-time facts derived from the one list of operations.

#include <cstddef>
#include <cstdint>

#include "ApiTypes.h"
#include "ApiAttributes.h"
#include "ApiWindows.h"
#include "ApiModel3D.h"
#include "ApiDrawing.h"

constexpr int kApiSlotCount = 516;

struct API_FuncTable {
    void* slots[kApiSlotCount];
};
static_assert(sizeof(API_FuncTable) == 4128, "the host hands over a 4128-byte table");

// Two operations on one slot do not compile (duplicate case labels); nor does a slot
// outside the table.
constexpr bool WoxHostSlotsAreValid()
{
    int s = 0;
    switch (s) {
#define WOX_HOST_OP(slot, name, params, args) \
    case slot:                                \
        static_assert((slot) >= 0 && (slot) < kApiSlotCount, #name " has a slot outside the table");
#include "HostOps.def"
#undef WOX_HOST_OP
    default:
        break;
    }
    return true;
}
static_assert(WoxHostSlotsAreValid(), "host operation slots");

struct API_HostOpInfo {
    int slot;
    const char* name;
};

// Slot and name of every operation, in list order.
inline constexpr API_HostOpInfo kApiHostOps[] = {
#define WOX_HOST_OP(slot, name, params, args) {slot, #name},
#include "HostOps.def"
#undef WOX_HOST_OP
};
inline constexpr std::size_t kApiHostOpCount = sizeof(kApiHostOps) / sizeof(kApiHostOps[0]);
