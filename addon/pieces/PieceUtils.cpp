#include "PieceUtils.h"

#include <cstdio>

// The host offers no selection to the add-on yet: the selection stays as it is.
void WXMISC_SelectElemByGuid(const API_Guid&, int32_t) {}

char* WXMISC_ElemToRefString(const CWoxElemBase* handler, char* buffer)
{
    std::snprintf(buffer, 32, "@%p", static_cast<const void*>(handler));
    return buffer;
}
