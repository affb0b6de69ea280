#pragma once
// The Tools section of the machining palette: the tools page with its eight icons and the
// operation dialog of the chosen icon below it.

#include <cstdint>

namespace DG {
class TabControl;
}
class CWoxMcToolPalette;
class CWoxToolChild;

// The tools page (page 42) in the tab control. Not built yet: a page that shows its items
// disabled with a line saying that it is not available yet.
CWoxToolChild* CreateMcOpTopPage(CWoxMcToolPalette& palette, const DG::TabControl& tabs);

// Shows the operation dialog of the index (1 to 8; 2, 3 or any other value give 1), stores
// the index in the preference record and answers it. Not built yet: no dialog is made; the
// index is stored and answered.
int32_t SwitchOperationDialog(CWoxMcToolPalette& palette, int32_t index);
