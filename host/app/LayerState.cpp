/*
 * Answers each layer or story question with a fresh lookup; a layer not found has flags 0.
 */
#include "LayerState.h"

#include "Attributes.h"
#include "HostApp.h"

namespace hostapp {

int32_t LayerFlagsOf(int16_t layer)
{
    const AttrEntry* a = ReadAttributes().Find(API_LayerID, layer);
    return a != nullptr ? a->rec.header.flags : 0;
}

int16_t CurrentStoryIndex() { return Application::Get().CurrentStory(); }

}  // namespace hostapp
