#include "PaletteManager.h"

#include "shell/Messages.h"

// No palette can be opened yet, so none is ever open: the query answers "closed" and the
// operations on open palettes have nothing to do.
bool PaletteToggle(int32_t palette, bool toggle)
{
    if (!toggle)
        return true;
    LogPrintf("palette %d is not available\n", int(palette));
    return false;
}

void CloseAllPalettes() {}

void UpdateAllPaletteTitles() {}

void RefreshAllPalettes(const CWoxPrefsRecord*) {}
