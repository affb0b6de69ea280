#pragma once
// Host look-ups of the dialog helpers: the reference levels of the host preferences.
// Stories and layers come from their own headers.

#include <cstddef>
#include <cstdint>

#include "ApiAttributes.h"
#include "shell/host/LayerStates.h"
#include "shell/host/HostUtils.h"
#include "shell/host/Stories.h"

// The names and levels of the host's two reference levels (working-level preferences).
// The host's error when it cannot tell (the outputs are then empty names and 0), so that
// callers report it instead of showing the zeroes as the host's levels.
GSErrCode GetReferenceLevels(char* name1, char* name2, size_t nameSize, double* level1, double* level2);
