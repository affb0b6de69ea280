/*
 * Answers as a palette that is closed for good: closing succeeds, any other action throws.
 */
#include "covers/CoverPalette.h"

#include <stdexcept>

bool ToggleCoverPalette(int32_t action)
{
    if (action == 0)
        return true;
    throw std::runtime_error("ToggleCoverPalette: the covering-boards palette is not available yet");
}

CWoxToolPaletteBase* GetCoverPalette() { return nullptr; }
