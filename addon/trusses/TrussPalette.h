#pragma once
// The truss palette, one of the palettes the palette manager opens and closes.

#include <cstdint>

class CWoxToolPaletteBase;

// Action 1 opens the truss palette, or asks it to close when it is open; action 0 answers
// true when it is closed. Not built yet: it is always closed, and opening it throws a
// std::runtime_error that names it.
bool ToggleTrussPalette(int32_t action);
// The open truss palette, or null; the manager updates its title, rebuilds its page and
// closes it through it.
CWoxToolPaletteBase* GetTrussPalette();
