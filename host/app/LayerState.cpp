#include "LayerState.h"

namespace hostapp {

// The attribute store keeps no layers yet: every layer is shown and unlocked, and the
// floor plan shows the ground story.
int32_t LayerFlagsOf(int16_t) { return 0; }
int16_t CurrentStoryIndex() { return 0; }

}  // namespace hostapp
