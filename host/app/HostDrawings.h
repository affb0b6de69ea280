#pragma once
// Drawings of the simulated host: what a drawing element shows.

#include <vector>

#include "HostApp.h"

namespace hostapp {

// The elements a drawing shows, or null when the element is not a live drawing.
const std::vector<ElementRec>* DrawingContent(const API_Guid& drawing);

// Forgets drawing data being collected or not yet taken by a drawing (a new project).
void ResetDrawingData();

}  // namespace hostapp
