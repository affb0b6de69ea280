#include "ui/elements/ElemPalette.h"

#include <stdexcept>

bool ToggleElemPalette(int32_t action)
{
    if (action == 0)
        return true;
    throw std::runtime_error("ToggleElemPalette: the element palette is not available yet");
}

CWoxToolPaletteBase* GetElemPalette() { return nullptr; }
