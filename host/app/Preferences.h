#pragma once
// The project's unit preferences (working, dimension and calculation units), answered to
// the preferences selector and set by the scenario.

#include <cstdint>

#include "ApiPreferences.h"

namespace hostapp {

// The record of a unit preference kind (APIPrefs_...), or null for another kind.
API_UnitPrefs* UnitPrefs(int32_t kind);
// The project's two reference levels.
API_WorkingLevelPrefs& WorkingLevelPrefs();
// Metres, degrees and square metres, and the two reference levels at 0, as a new project
// has them.
void ResetUnitPrefs();

}  // namespace hostapp
