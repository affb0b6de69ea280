#pragma once
// The project's unit preferences (working, dimension and calculation units), answered to
// the preferences selector and set by the scenario.

#include <cstdint>

#include "ApiPreferences.h"

namespace hostapp {

// The record of a unit preference kind (APIPrefs_...), or null for another kind.
API_UnitPrefs* UnitPrefs(int32_t kind);
// Metres, degrees and square metres, as a new project has them.
void ResetUnitPrefs();

}  // namespace hostapp
