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
// The floor plan's cut-plane height above each story's level, in metres.
double& FloorPlanCutHeight();
constexpr double kDefaultFloorPlanCutHeight = 1.1;
// Metres, degrees and square metres, and the two reference levels at 0 and the cut plane at
// its default, as a new project has them.
void ResetUnitPrefs();

}  // namespace hostapp
