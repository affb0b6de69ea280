#pragma once
// The host's tool box: which tool the user works with next. It belongs to the application,
// not to a project.

#include "ApiTypes.h"

namespace hostapp {

// The chosen tool's element type (API_ZombieElemID: the arrow).
API_ElemTypeID ToolBoxType();
// Whether the host has a tool that places elements of the type.
bool HasToolFor(int32_t type);

}  // namespace hostapp
