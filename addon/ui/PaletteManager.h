#pragma once
// The palette manager: the seven tool palettes, each a modeless singleton.

#include <cstdint>

struct CWoxPrefsRecord;

// Palettes: 0 main, 1 plank, 2 element, 3 covering boards, 4 truss, 5 foundation,
// 6 machining. The query action (false) answers true when the palette is not open; the
// toggle action (true) opens a closed palette and asks an open one to close.
bool PaletteToggle(int32_t palette, bool toggle);
void CloseAllPalettes();
void UpdateAllPaletteTitles();
void RefreshAllPalettes(const CWoxPrefsRecord* previous = nullptr);
