#pragma once
// The export of the 3D model to the external renderer.

// Saves the 3D window through the host's DAE export and starts the renderer with the file.
// Not built yet: throws a std::runtime_error that names it.
void ExportToRenderer();
