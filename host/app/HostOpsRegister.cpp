/*
 * Expands HostOps.def once to put the address of each listed operation's Host_ function into its
 * slot.
 */
#include "HostOpsImpl.h"

#include <cstring>

namespace hostapp {

void RegisterHostOps(API_FuncTable& table)
{
    std::memset(&table, 0, sizeof table);
#define WOX_HOST_OP(slot, name, params, args) table.slots[slot] = reinterpret_cast<void*>(&Host_##name);
#include "HostOps.def"
#undef WOX_HOST_OP
}

}  // namespace hostapp
