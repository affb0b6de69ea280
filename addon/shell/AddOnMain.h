#pragma once
// The add-on's four entry points, called by the host through the wrappers of the loading
// protocol once the API table is there.

#include "ApiTypes.h"

int32_t CheckEnvironment(API_EnvirParams* envir);
GSErrCode RegisterInterface();
GSErrCode Initialize();
GSErrCode FreeData();
