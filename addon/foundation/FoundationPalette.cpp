/*
 * Action 0 answers true and changes nothing; every other value throws.
 */
#include "foundation/FoundationPalette.h"

#include <stdexcept>

bool ToggleFoundationPalette(int32_t action)
{
    if (action == 0)
        return true;
    throw std::runtime_error("ToggleFoundationPalette: the foundation palette is not available yet");
}
