/*
 * Asks the host to translate between element index and GUID, turning a failed call into the null
 * GUID or 0, and adapts the numeric fields of a GUID to another platform's byte order.
 */
#include "shell/host/ElemGuidIndex.h"

#include "GSRoot.h"
#include "shell/ApiForward.h"

void ElemIndexToGuid(int32_t elemIndex, API_Guid* guid)
{
    if (guid == nullptr)
        return;
    API_Guid found = APINULLGuid;
    if (ACAPI_Database(APIDb_ElemIndexToGuidID, &elemIndex, &found, nullptr) != NoError)
        found = APINULLGuid;
    *guid = found;
}

int32_t GuidToElemIndex(const API_Guid& guid)
{
    // The host call takes a non-const pointer, hence the copy.
    API_Guid g = guid;
    int32_t index = 0;
    if (ACAPI_Database(APIDb_GuidToElemIndexID, &g, &index, nullptr) != NoError)
        return 0;
    return index;
}

void ConvertGuidByPlatform(int16_t platformSign, API_Guid* guid)
{
    if (guid == nullptr)
        return;
    IVULong(platformSign, &guid->time_low);
    IVUShort(platformSign, &guid->time_mid);
    IVUShort(platformSign, &guid->time_hi_and_version);
}
