#pragma once
// The add-on's forwarding functions: one per host operation, each calling through the
// table the host handed over in SetImportedFuncAddrs. An operation whose slot is empty,
// or any call before the table arrived, answers APIERR_NOTSUPPORTED.

#include "ApiTypes.h"
#include "ApiLibPart.h"
#include "ApiElemGeometry.h"
#include "ApiMemo.h"
#include "ApiSelection.h"
#include "ApiNotify.h"
#include "FuncTable.h"

#define WOX_HOST_OP(slot, name, params, args) GSErrCode name params;
#include "HostOps.def"
#undef WOX_HOST_OP

namespace wox {

// Keeps a copy of the host's table; null forgets it.
void SetHostFuncTable(const API_FuncTable* table);
bool HasHostFuncTable();

}  // namespace wox
