/*
 * Reads a stored side-cut record back over the caller's record, keeping non-finite reals out of
 * it.
 */
#include "ui/machining/SawRecord.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

bool DecodeSideCutRecord(const char* stored, int32_t size, WoxSideCutRecord& record)
{
    if (stored == nullptr || size < 1)
        return false;
    // Copied before the bytes are overwritten, because the loop below puts the caller's value back
    // wherever a stored real is NaN or infinite.
    const WoxSideCutRecord before = record;
    std::memcpy(static_cast<void*>(&record), stored, size_t(std::min(size, kSideCutRecordSize)));
    auto* bytes = reinterpret_cast<char*>(&record);
    const auto* kept = reinterpret_cast<const char*>(&before);
    for (size_t offset = offsetof(WoxSideCutRecord, plane1); offset < offsetof(WoxSideCutRecord, follow);
         offset += sizeof(double)) {
        double value = 0.0;
        std::memcpy(&value, bytes + offset, sizeof value);
        if (!std::isfinite(value))
            std::memcpy(bytes + offset, kept + offset, sizeof value);
    }
    return true;
}
