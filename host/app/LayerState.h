#pragma once
// What the element filters ask of layers and stories.

#include <cstdint>

namespace hostapp {

// Layer flags of a layer index (bit 0 hidden, bit 1 locked).
int32_t LayerFlagsOf(int16_t layer);
// The story shown in the floor plan.
int16_t CurrentStoryIndex();

}  // namespace hostapp
