/*
 * Reports the truss palette as closed and throws for any action but 0.
 */
#include "trusses/TrussPalette.h"

#include <stdexcept>

bool ToggleTrussPalette(int32_t action)
{
    if (action == 0)
        return true;
    throw std::runtime_error("ToggleTrussPalette: the truss palette is not available yet");
}

CWoxToolPaletteBase* GetTrussPalette() { return nullptr; }
