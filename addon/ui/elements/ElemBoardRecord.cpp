#include "ui/elements/ElemBoardRecord.h"

#include <algorithm>
#include <cstring>

#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

ElemBoardRecord DecodeElemBoardRecord(const char* data, int64_t size)
{
    ElemBoardRecord record;
    if (data != nullptr && size > 0)
        std::memcpy(record.bytes, data, size_t(std::min<int64_t>(size, kElemBoardRecordSize)));
    return record;
}

ElemBoardRecord ReadElemBoardRecord()
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kElemBoardRecordTag, &header, 1);
    // The page writes version 0; a block of another version is not its to read.
    if (data == nullptr || header == nullptr || header->version != 0)
        return ElemBoardRecord();
    return DecodeElemBoardRecord(data, header->size);
}

void WriteElemBoardRecord(bool cutWithPolygon, int32_t keep)
{
    ElemBoardRecord record;
    record.bytes[0] = cutWithPolygon ? 1 : 0;
    record.bytes[1] = keep == 1 || keep == 2 ? uint8_t(keep) : 0;
    WoxSettings().WritePref(kElemBoardRecordTag, kElemBoardRecordSize, 0, record.bytes, 1);
}
