#pragma once
// The export of the 3D model to the external renderer: the host's DAE export add-on saves
// the 3D window as a DAE file with a texture folder, then the renderer is started with the
// file. Shift only saves (with a save dialog); Ctrl asks again where the renderer is.

#include <cstddef>

#include "ApiTypes.h"

// Hands the 3D window to the renderer.
void ExportToRenderer();
// The renderer's executable: the stored one, else the default one, else (and always with
// Ctrl held) the one the user points to, which is then stored. False when there is none.
bool FindRendererExe(char* buffer, size_t length);
// Adds a named string parameter at the index of a host command parameter list; the text cut
// to 1023 characters. False for an empty text (not added) and when the host refused it.
bool AddCommandStringParam(GSHandle params, const char* name, const char* text, int index);
