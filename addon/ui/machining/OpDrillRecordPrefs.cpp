// The drill tool's record in the main configuration file.

#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"
#include "ui/machining/OpDrillRecord.h"

WoxDrillSettings ReadDrillSettings()
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kDrillRecordTag, &header, 1);
    // A wrong size is no reason to refuse the block, because DecodeDrillSettings copes with it.
    if (data == nullptr || header == nullptr || header->version != kDrillRecordVersion)
        return ZeroDrillSettings();
    return DecodeDrillSettings(data, header->size);
}

void WriteDrillSettings(const WoxDrillSettings& settings)
{
    // The struct is stored as it lies in memory, so changing its field order would misread records
    // already written.
    WoxSettings().WritePref(kDrillRecordTag, kDrillRecordSize, kDrillRecordVersion, &settings, 1);
}
