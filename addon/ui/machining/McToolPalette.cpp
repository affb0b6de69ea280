#include "ui/machining/McToolPalette.h"

#include <stdexcept>

bool ToggleMcToolPalette(int32_t action)
{
    if (action == 0)
        return true;
    throw std::runtime_error("ToggleMcToolPalette: the machining palette is not available yet");
}

CWoxToolPaletteBase* GetMcToolPalette() { return nullptr; }
