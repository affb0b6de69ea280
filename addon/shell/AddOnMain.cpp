#include "AddOnMain.h"

#include <cstdio>

#include "ExportTable.h"

int32_t CheckEnvironment(API_EnvirParams* envir)
{
    if (envir != nullptr) {
        std::snprintf(envir->name, sizeof envir->name, "%s", "Woxbuilder");
        std::snprintf(envir->description, sizeof envir->description, "%s", "Woxbuilder");
    }
    return APIAddon_Normal;
}

GSErrCode RegisterInterface() { return NoError; }

GSErrCode Initialize() { return NoError; }

GSErrCode FreeData() { return NoError; }
