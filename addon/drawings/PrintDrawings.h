#pragma once
// Printing and layouts of the element drawings, asked for by the listings page.

#include <cstdint>

// Runs the printing dialog and the work for the drawings of the current story, or of the
// whole model; the number of drawings printed or laid out (0 when cancelled). Not built
// yet: throws std::runtime_error naming itself, since no drawing can be printed.
int32_t PrintElementDrawings(bool wholeModel);
