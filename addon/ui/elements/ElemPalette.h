#pragma once
// The element palette (element tools), one of the palettes the palette manager opens and closes.

#include <cstdint>

class CWoxToolPaletteBase;

// Action 1 opens the element palette, or asks it to close when it is open; action 0 answers
// true when it is closed. Not built yet: it is always closed, and opening it throws a
// std::runtime_error that names it.
bool ToggleElemPalette(int32_t action);
// The open element palette, or null; the manager updates its title, rebuilds its page and
// closes it through it.
CWoxToolPaletteBase* GetElemPalette();
