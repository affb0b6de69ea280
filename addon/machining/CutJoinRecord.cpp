/*
 * Works purely in memory on the 80-byte cut-and-join record: makes the default, lays stored bytes
 * over settings, and replaces single fields. The record is copied as raw bytes, so the layout of
 * WoxCutJoinSettings is the storage format, and moving a field would misread what is already
 * stored.
 */
#include "machining/CutJoinRecord.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

WoxCutJoinSettings DefaultCutJoinSettings()
{
    WoxCutJoinSettings s;
    // Clears padding as well, since the struct is later stored byte for byte.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.kind = 1;
    s.cutType = 2;
    return s;
}

bool DecodeCutJoinSettings(const char* stored, int32_t size, int32_t minSize, WoxCutJoinSettings& settings)
{
    if (stored == nullptr || size < std::max(minSize, 1))
        return false;
    // Kept so that a real can be put back: with gap 2 here and a stored NaN, gap stays 2.
    const WoxCutJoinSettings before = settings;
    std::memcpy(static_cast<void*>(&settings), stored, size_t(std::min(size, kCutJoinRecordSize)));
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

WoxCutJoinSettings MergeCutJoinPageFields(const char* stored, int32_t size, int32_t kind, int32_t cutType, double gap)
{
    WoxCutJoinSettings record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    if (stored != nullptr && size >= kCutJoinRecordSize)
        std::memcpy(static_cast<void*>(&record), stored, kCutJoinRecordSize);
    record.kind = kind;
    record.cutType = cutType;
    record.gap = gap;
    return record;
}
