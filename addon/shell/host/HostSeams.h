#pragma once
// Host look-ups of the dialog helpers whose subsystems are not built yet: the user's
// units, the reference levels of the host preferences, stories and layers. Each throws
// std::runtime_error naming itself until its subsystem replaces it.

#include <cstddef>
#include <cstdint>

#include "ApiAttributes.h"

// The value in the user's units as text and the unit label (host preferences of the kind).
const char* FormatValueInUnits(double value, int32_t unitKind, char* buffer, size_t size, int32_t prefKind,
                               int32_t* unitCodes);
// The names and levels of the host's two reference levels (working-level preferences).
void GetReferenceLevels(char* name1, char* name2, size_t nameSize, double* level1, double* level2);
// The level of the current story.
double GetCurrentStoryLevel();
// The layer attribute with the name (at most 255 characters); the host's error through err
// when one is given; true on success.
bool FindLayerByName(const char* name, API_Attribute* layer, GSErrCode* err);
// The library part with the name, or with the unique ID when the name is a GUID text in
// braces; its index in *index and, when part is given, its record. Greater than 0 when found.
struct API_LibPart;
int32_t FindLibPart(const char* name, int32_t* index, API_LibPart* part, int32_t partType);
