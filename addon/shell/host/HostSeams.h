#pragma once
// Host look-ups of the dialog helpers whose subsystems are not built yet: the reference
// levels of the host preferences. Each throws std::runtime_error naming itself until its
// subsystem replaces it. Stories and layers come from their own headers.

#include <cstddef>
#include <cstdint>

#include "ApiAttributes.h"
#include "shell/host/LayerStates.h"
#include "shell/host/Stories.h"

// The names and levels of the host's two reference levels (working-level preferences).
void GetReferenceLevels(char* name1, char* name2, size_t nameSize, double* level1, double* level2);
// Makes a layer usable: index in/out, the name or null, the string-list base of its
// questions, whether to ask, the host's error, and the permissions (1 may show, 2 may
// unlock, 4 must not create).
bool EnsureLayer(int16_t& index, const char* name, int32_t textBase, bool ask, GSErrCode* err, int32_t permissions);
