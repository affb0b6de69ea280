#pragma once
// The palette manager: the seven tool palettes, each a modeless singleton, opened, closed,
// retitled and rebuilt through these functions.

#include <cstdint>

struct CWoxPrefsRecord;
class CWoxToolPaletteBase;

// Palette kinds: 0 main, 1 plank, 2 element, 3 covering boards, 4 truss, 5 foundation,
// 6 machining. The query action (false) answers true when the palette is not open; the
// toggle action (true) opens a closed palette (answering true) and asks an open one to
// close (answering false). Kind 1 asked with the Ctrl key held down is the machining
// palette, for asking as for toggling. Any other kind answers false and does nothing.
bool PaletteToggle(int32_t palette, bool toggle);
// The same without the Ctrl rule: what recording and restoring the open palettes use, so
// that each kind is recorded and reopened as itself whatever keys are held meanwhile.
bool PaletteToggleKind(int32_t palette, bool toggle);
// Whether the palette of the kind is built. The others are answered by their subsystem's
// placeholder (always closed); the open flags recorded for them are kept as they are.
bool PaletteKindAvailable(int32_t palette);

// Asks every open palette to close: main, plank, element, covering boards, truss,
// foundation, machining.
void CloseAllPalettes();
// Every open palette recomputes its title (the update automation or the drawing plane
// changed).
void UpdateAllPaletteTitles();
// Every open palette recomputes its title and builds its current page again (settings
// files reloaded, preferences changed, a project ready).
void RefreshAllPalettes(const CWoxPrefsRecord* previous = nullptr);

// The open main (0) or plank (1) palette, or null.
CWoxToolPaletteBase* GetOpenPalette(int32_t palette);
// A closing main or plank palette forgets itself here.
void ForgetPalette(int32_t palette, const CWoxToolPaletteBase* closing);
