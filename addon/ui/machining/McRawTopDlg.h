#pragma once
// The Manual edit section of the machining palette: the manual edit page and the raw dialog
// of one machining type below it.

#include <cstdint>

namespace DG {
class TabControl;
}
class CWoxMcToolPalette;
class CWoxToolChild;

// The manual edit page (page 43) in the tab control. Not built yet: a page that shows its
// items disabled with a line saying that it is not available yet.
CWoxToolChild* CreateMcRawTopPage(CWoxMcToolPalette& palette, const DG::TabControl& tabs);

// Shows the raw dialog that edits machinings of the code. Not built yet: no raw dialog
// exists, so none is shown.
void ShowRawDialogForType(CWoxMcToolPalette& palette, int32_t code);

// Shows the raw dialog of the code, enabled, with a new machining of that code to add (what
// Duplicate asks for). Not built yet: throws std::runtime_error naming itself.
void StartNewMachining(CWoxMcToolPalette& palette, int32_t code);
