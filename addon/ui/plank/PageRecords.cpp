#include "ui/plank/PageRecords.h"

#include <algorithm>
#include <cstring>

#include "ApiStories.h"
#include "machining/JointSettings.h"
#include "shell/ApiForward.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"

bool ReadPageRecord(const char tag[4], void* record, int32_t size, int32_t minSize)
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(tag, &header, 1);
    // The pages write version 0; a block of another version is not theirs to read.
    if (data == nullptr || header == nullptr || header->version != 0 || header->size < std::max(minSize, 1))
        return false;
    std::memcpy(record, data, size_t(std::min(header->size, size)));
    return true;
}

void SetJointReferencePointX(CWoxJointSettings& joint, const char* caller)
{
    API_Coord3D origin{};
    if (GSErrCode err = ACAPI_Database(APIDb_GetLocOrigoID, &origin, nullptr, nullptr); err != NoError)
        ThrowAcadError(err, "%s: the user origin", caller);
    joint.keeppoint[0] = origin.x;
    joint.keeppoint[1] = origin.y;
    joint.keeppoint[2] = origin.z;
}
