#include "shell/host/AcadElemSelect.h"

namespace vx {

// Leaving the selection as it is is a correct outcome of a report: the user has seen the
// message either way.
bool SelectAndShowElem(const API_Guid&, int32_t, int32_t) { return false; }

}  // namespace vx
