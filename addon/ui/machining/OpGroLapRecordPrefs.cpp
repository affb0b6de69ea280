// The groove and lap joint dialogs' records in the main configuration file.

#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"
#include "ui/machining/OpGroLapRecords.h"

namespace {

// Looks up the block stored under the tag and leaves the check of its size and version to the
// decoder. The record travels as void so that one function serves both types; each caller's lambda
// casts it back.
bool ReadGroLapStored(const char tag[4], void* record, bool (*decode)(const char*, int32_t, int32_t, void*))
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(tag, &header, 1);
    // With nothing stored the record keeps the caller's values, so defaults go in before the read.
    if (data == nullptr || header == nullptr)
        return false;
    return decode(data, header->size, header->version, record);
}

}  // namespace

bool ReadGrooveDlgRecord(WoxGroToolValues& record)
{
    return ReadGroLapStored(kGrooveDlgRecordTag, &record, [](const char* s, int32_t n, int32_t v, void* r) {
        return DecodeGrooveDlgRecord(s, n, v, *static_cast<WoxGroToolValues*>(r));
    });
}

bool ReadLapDlgRecord(WoxLapSettings& record)
{
    return ReadGroLapStored(kLapDlgRecordTag, &record, [](const char* s, int32_t n, int32_t v, void* r) {
        return DecodeLapDlgRecord(s, n, v, *static_cast<WoxLapSettings*>(r));
    });
}

void WriteGrooveDlgRecord(const WoxGroToolValues& record)
{
    // Version 0 is the one the decoders accept.
    WoxSettings().WritePref(kGrooveDlgRecordTag, kGrooveDlgRecordSize, 0, &record, 1);
}

void WriteLapDlgRecord(const WoxLapSettings& record)
{
    WoxSettings().WritePref(kLapDlgRecordTag, kLapDlgRecordSize, 0, &record, 1);
}
