#include "PieceUtils.h"

// The host offers no selection to the add-on yet: the selection stays as it is.
void WXMISC_SelectElemByGuid(const API_Guid&, int32_t) {}
