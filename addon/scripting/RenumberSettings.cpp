/*
 * Loads and saves the dialog's choices as one fixed-size preference block per tag. A read that
 * returns false still leaves a zeroed record, which the dialog can start from.
 */
#include "scripting/RenumberSettings.h"

#include <algorithm>
#include <cstring>

#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

bool ReadRenumSettings(const char tag[4], CWoxRenumSettings& record)
{
    std::memset(&record, 0, sizeof record);
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(tag, &header, 1);
    if (data == nullptr || header == nullptr || header->version != 0 || header->size <= 0)
        return false;
    // A 36-byte block fills startId and the four bytes after it; a 60-byte one is cut to 40.
    std::memcpy(&record, data, size_t(std::min<int32_t>(header->size, int32_t(sizeof record))));
    // A damaged block may fill the whole field.
    record.startId[sizeof record.startId - 1] = '\0';
    return true;
}

void WriteRenumSettings(const char tag[4], const CWoxRenumSettings& record)
{
    CWoxRenumSettings stored = record;
    stored.startId[sizeof stored.startId - 1] = '\0';
    WoxSettings().WritePref(tag, int32_t(sizeof stored), 0, &stored, 1);
}
