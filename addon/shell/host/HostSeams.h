#pragma once
// Host look-ups of the dialog helpers whose subsystems are not built yet: the user's
// units and the reference levels of the host preferences. Each throws std::runtime_error
// naming itself until its subsystem replaces it. Stories and layers come from their own
// headers.

#include <cstddef>
#include <cstdint>

#include "ApiAttributes.h"
#include "shell/host/LayerStates.h"
#include "shell/host/Stories.h"

// The value in the user's units as text and the unit label (host preferences of the kind).
const char* FormatValueInUnits(double value, int32_t unitKind, char* buffer, size_t size, int32_t prefKind,
                               int32_t* unitCodes);
// The names and levels of the host's two reference levels (working-level preferences).
void GetReferenceLevels(char* name1, char* name2, size_t nameSize, double* level1, double* level2);
