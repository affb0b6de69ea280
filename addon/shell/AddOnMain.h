#pragma once
// The add-on's four entry points, called by the host through the wrappers of the loading
// protocol once the API table is there, and the steps of its life.

#include "ApiNotify.h"
#include "ApiTypes.h"

int32_t CheckEnvironment(API_EnvirParams* envir);
GSErrCode RegisterInterface();
GSErrCode Initialize();
GSErrCode FreeData();

// Handler of the one menu item: toggles the main palette.
GSErrCode MenuCommandHandler(const API_MenuParams* params);

// The unload step, at most once per host run (at the quit event or at FreeData, whichever
// comes first): records the open palettes, closes them and writes the configuration file.
void OnAddOnUnload();
