#include "ui/machining/JointRecord.h"

#include <algorithm>
#include <cstring>

#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

bool ReadJointRecord(const char tag[4], CWoxJointSettings& settings)
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(tag, &header, 1);
    // A record of another version is not this one's.
    if (data == nullptr || header == nullptr || header->version != 0 || header->size <= 0)
        return false;
    std::memcpy(static_cast<void*>(&settings), data, size_t(std::min(header->size, kJointRecordSize)));
    settings.shoeId[sizeof settings.shoeId - 1] = '\0';
    return true;
}

void WriteJointRecord(const char tag[4], const CWoxJointSettings& settings)
{
    WoxSettings().WritePref(tag, kJointRecordSize, 0, &settings, 1);
}

void SetJointShoeId(CWoxJointSettings& settings, const std::string& id)
{
    std::memset(settings.shoeId, 0, sizeof settings.shoeId);
    std::memcpy(settings.shoeId, id.data(), std::min(id.size(), sizeof settings.shoeId - 1));
}
