#pragma once
// The host's side of every operation (Host_<name>), and the registration that puts them
// into the table. A missing implementation is a link error.

#include "ApiLibPart.h"
#include "ApiElemGeometry.h"
#include "ApiMemo.h"
#include "ApiSelection.h"
#include "ApiNotify.h"
#include "FuncTable.h"

#define WOX_HOST_OP(slot, name, params, args) GSErrCode Host_##name params;
#include "HostOps.def"
#undef WOX_HOST_OP

namespace hostapp {
void RegisterHostOps(API_FuncTable& table);
}
