// The cut-and-join record in the main configuration file.

#include "machining/CutJoinRecord.h"

#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

namespace {

// The stored record of version 0, or null.
const char* StoredCutJoinRecord(int32_t& size)
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kCutJoinRecordTag, &header, 1);
    // Another version counts as nothing stored. The caller's size then keeps its initial 0, which
    // the decoder and the merge both take for no record.
    if (data == nullptr || header == nullptr || header->version != 0)
        return nullptr;
    size = header->size;
    return data;
}

}  // namespace

bool ReadCutJoinSettings(WoxCutJoinSettings& settings, int32_t minSize)
{
    int32_t size = 0;
    const char* data = StoredCutJoinRecord(size);
    return DecodeCutJoinSettings(data, size, minSize, settings);
}

void WriteCutJoinSettings(const WoxCutJoinSettings& settings)
{
    WoxSettings().WritePref(kCutJoinRecordTag, kCutJoinRecordSize, 0, &settings, 1);
}

WoxCutJoinSettings WriteCutJoinPageFields(int32_t kind, int32_t cutType, double gap)
{
    int32_t size = 0;
    const char* data = StoredCutJoinRecord(size);
    // Must come before the write, which replaces all 80 bytes: writing the page's three fields
    // alone would wipe the scarf settings stored beside them.
    const WoxCutJoinSettings record = MergeCutJoinPageFields(data, size, kind, cutType, gap);
    WriteCutJoinSettings(record);
    return record;
}
