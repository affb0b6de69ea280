#pragma once
// The covering-boards palette, one of the palettes the palette manager opens and closes.

#include <cstdint>

class CWoxToolPaletteBase;

// Action 1 opens the covering-boards palette, or asks it to close when it is open; action 0 answers
// true when it is closed. Not built yet: it is always closed, and opening it throws a
// std::runtime_error that names it.
bool ToggleCoverPalette(int32_t action);
// The open covering-boards palette, or null; the manager updates its title, rebuilds its page and
// closes it through it.
CWoxToolPaletteBase* GetCoverPalette();
