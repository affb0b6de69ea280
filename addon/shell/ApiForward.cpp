/*
 * Holds the add-on's own copy of the host's function table and generates one forwarding function
 * per line of HostOps.def, each calling through its slot.
 */
#include "ApiForward.h"

#include <cstring>

namespace wox {

namespace {
API_FuncTable g_table;
bool g_hasTable = false;

template <typename Fn>
Fn Slot(int slot)
{
    // Without a table this is null, just like an empty slot, so the forwarders need a single test.
    return g_hasTable ? reinterpret_cast<Fn>(g_table.slots[slot]) : nullptr;
}
}  // namespace

void SetHostFuncTable(const API_FuncTable* table)
{
    if (table == nullptr) {
        std::memset(&g_table, 0, sizeof g_table);
        g_hasTable = false;
        return;
    }
    std::memcpy(&g_table, table, sizeof g_table);
    g_hasTable = true;
}

bool HasHostFuncTable() { return g_hasTable; }

}  // namespace wox

// Both params and args carry their own parentheses, so "name params" forms a signature and "fn
// args" a call.
#define WOX_HOST_OP(slot, name, params, args)                    \
    GSErrCode name params                                        \
    {                                                            \
        using Fn = GSErrCode(*) params;                          \
        Fn fn = wox::Slot<Fn>(slot);                             \
        return fn != nullptr ? fn args : APIERR_NOTSUPPORTED;    \
    }
#include "HostOps.def"
#undef WOX_HOST_OP
