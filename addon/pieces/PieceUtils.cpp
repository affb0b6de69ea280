#include "PieceUtils.h"

#include <cstdio>
#include <stdexcept>

#include "DGItems.h"
#include "geometry/PolyShape.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"

// The host offers no selection to the add-on yet: the selection stays as it is.
void WXMISC_SelectElemByGuid(const API_Guid&, int32_t) {}

char* WXMISC_ElemToRefString(const CWoxElemBase* handler, char* buffer)
{
    std::snprintf(buffer, 32, "@%p", static_cast<const void*>(handler));
    return buffer;
}

void WXMISC_SetShowEmptyText(const PolyShape& polygon, DG::Item& item)
{
    bool stored = polygon.HasSize();
    item.SetStatus(stored);
    SetItemTextA(item, WoxSettings().GetResStdString(stored ? 37 : 16).c_str());
}

IWoxPlankHandler* WXMISC_ElemFromRefString(const char*)
{
    throw std::runtime_error("WXMISC_ElemFromRefString: piece references from scripts are not available");
}
