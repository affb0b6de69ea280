#include "ui/machining/OpGroLapRecords.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

namespace {

// Copies at most the record's bytes; the reals from first to last (each 8 bytes) keep their
// value when the stored one is not finite.
bool DecodeRecordOver(const char* stored, int32_t size, int32_t version, void* record, size_t recordSize,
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

bool ReadStored(const char tag[4], void* record, bool (*decode)(const char*, int32_t, int32_t, void*))
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(tag, &header, 1);
    if (data == nullptr || header == nullptr)
        return false;
    return decode(data, header->size, header->version, record);
}

}  // namespace

bool DecodeGrooveDlgRecord(const char* stored, int32_t size, int32_t version, WoxGroToolValues& record)
{
    return DecodeRecordOver(stored, size, version, &record, sizeof record, offsetof(WoxGroToolValues, overtop),
                            offsetof(WoxGroToolValues, carried));
}

bool DecodeLapDlgRecord(const char* stored, int32_t size, int32_t version, WoxLapSettings& record)
{
    return DecodeRecordOver(stored, size, version, &record, sizeof record, offsetof(WoxLapSettings, a),
                            offsetof(WoxLapSettings, carried));
}

bool ReadGrooveDlgRecord(WoxGroToolValues& record)
{
    return ReadStored(kGrooveDlgRecordTag, &record, [](const char* s, int32_t n, int32_t v, void* r) {
        return DecodeGrooveDlgRecord(s, n, v, *static_cast<WoxGroToolValues*>(r));
    });
}

bool ReadLapDlgRecord(WoxLapSettings& record)
{
    return ReadStored(kLapDlgRecordTag, &record, [](const char* s, int32_t n, int32_t v, void* r) {
        return DecodeLapDlgRecord(s, n, v, *static_cast<WoxLapSettings*>(r));
    });
}

void WriteGrooveDlgRecord(const WoxGroToolValues& record)
{
    WoxSettings().WritePref(kGrooveDlgRecordTag, kGrooveDlgRecordSize, 0, &record, 1);
}

void WriteLapDlgRecord(const WoxLapSettings& record)
{
    WoxSettings().WritePref(kLapDlgRecordTag, kLapDlgRecordSize, 0, &record, 1);
}
