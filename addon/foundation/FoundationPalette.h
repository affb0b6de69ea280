#pragma once
// The foundation palette, opened and closed through the palette manager (a palette of its
// own kind, with its own environment).

#include <cstdint>

// Action 1 creates the foundation environment and opens the palette, or asks an open
// palette to close and drops the environment; action 0 answers true when it is closed.
// Not built yet: it is always closed, and opening it throws a std::runtime_error that
// names it.
bool ToggleFoundationPalette(int32_t action);
