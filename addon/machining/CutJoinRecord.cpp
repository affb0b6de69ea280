#include "machining/CutJoinRecord.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

WoxCutJoinSettings DefaultCutJoinSettings()
{
    WoxCutJoinSettings s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.kind = 1;
    s.cutType = 2;
    return s;
}

bool ReadCutJoinSettings(WoxCutJoinSettings& settings, int32_t minSize)
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kCutJoinRecordTag, &header, 1);
    if (data == nullptr || header == nullptr || header->version != 0 || header->size < std::max(minSize, 1))
        return false;
    const WoxCutJoinSettings before = settings;
    std::memcpy(static_cast<void*>(&settings), data, size_t(std::min(header->size, kCutJoinRecordSize)));
    for (size_t offset : {offsetof(WoxCutJoinSettings, gap), offsetof(WoxCutJoinSettings, a),
                          offsetof(WoxCutJoinSettings, b), offsetof(WoxCutJoinSettings, drillDia),
                          offsetof(WoxCutJoinSettings, midDrillDist)}) {
        double value = 0.0;
        std::memcpy(&value, reinterpret_cast<const char*>(&settings) + offset, sizeof value);
        if (!std::isfinite(value))
            std::memcpy(reinterpret_cast<char*>(&settings) + offset, reinterpret_cast<const char*>(&before) + offset,
                        sizeof value);
    }
    return true;
}

void WriteCutJoinSettings(const WoxCutJoinSettings& settings)
{
    WoxSettings().WritePref(kCutJoinRecordTag, kCutJoinRecordSize, 0, &settings, 1);
}

WoxCutJoinSettings WriteCutJoinPageFields(int32_t kind, int32_t cutType, double gap)
{
    WoxCutJoinSettings record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kCutJoinRecordTag, &header, 1);
    if (data != nullptr && header != nullptr && header->version == 0 && header->size >= kCutJoinRecordSize)
        std::memcpy(static_cast<void*>(&record), data, kCutJoinRecordSize);
    record.kind = kind;
    record.cutType = cutType;
    record.gap = gap;
    WriteCutJoinSettings(record);
    return record;
}
