#include "LayerState.h"

#include "Attributes.h"

namespace hostapp {

int32_t LayerFlagsOf(int16_t layer)
{
    AttrEntry* a = Attributes().Find(API_LayerID, layer);
    return a != nullptr ? a->rec.header.flags : 0;
}

// Stories are not kept yet: the floor plan shows the ground story.
int16_t CurrentStoryIndex() { return 0; }

}  // namespace hostapp
