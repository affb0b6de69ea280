/*
 * Reads the element fresh from the host by its guid and hands it alone to a selection object,
 * whose run gives the result.
 */
#include "shell/host/AcadElemSelect.h"

#include "shell/ApiForward.h"
#include "shell/host/ElemSelect.h"

namespace vx {

bool SelectAndShowElem(const API_Guid& guid, int32_t selTextList, int32_t options)
{
    if (guid == APINULLGuid)
        return false;
    API_Element elem{};
    elem.header.guid = guid;
    if (ACAPI_Element_Get(&elem) != NoError)
        return false;
    CAcadElemSelect select(selTextList, options);
    select.AddElem(elem);
    return select.Run();
}

}  // namespace vx
