#include "ui/machining/OpGroLapRecords.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Copies at most the record's bytes; the reals from first to last (each 8 bytes) keep their
// value when the stored one is not finite.
bool DecodeGroLapRecordOver(const char* stored, int32_t size, int32_t version, void* record, size_t recordSize,
                      size_t firstReal, size_t endReals)
{
    if (stored == nullptr || size < 1 || version != 0)
        return false;
    auto* bytes = static_cast<char*>(record);
    const size_t n = std::min(size_t(size), recordSize);
    for (size_t i = 0; i < n; ++i) {
        if (i >= firstReal && i < endReals)
            continue;
        bytes[i] = stored[i];
    }
    for (size_t offset = firstReal; offset < endReals; offset += sizeof(double)) {
        const size_t taken = std::min(n, offset + sizeof(double));
        if (taken <= offset)
            break;
        // A real stored in part: its stored bytes over the kept ones, the same finiteness test.
        char candidate[sizeof(double)];
        std::memcpy(candidate, bytes + offset, sizeof candidate);
        std::memcpy(candidate, stored + offset, taken - offset);
        double value = 0.0;
        std::memcpy(&value, candidate, sizeof value);
        if (std::isfinite(value))
            std::memcpy(bytes + offset, candidate, sizeof candidate);
    }
    return true;
}

}  // namespace

bool DecodeGrooveDlgRecord(const char* stored, int32_t size, int32_t version, WoxGroToolValues& record)
{
    return DecodeGroLapRecordOver(stored, size, version, &record, sizeof record, offsetof(WoxGroToolValues, overtop),
                            offsetof(WoxGroToolValues, carried));
}

bool DecodeLapDlgRecord(const char* stored, int32_t size, int32_t version, WoxLapSettings& record)
{
    return DecodeGroLapRecordOver(stored, size, version, &record, sizeof record, offsetof(WoxLapSettings, a),
                            offsetof(WoxLapSettings, carried));
}
