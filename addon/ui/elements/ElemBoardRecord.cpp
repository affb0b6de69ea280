/*
 * Translates between stored bytes and the page's choices, accepting any stored length and writing
 * no keep value but 0, 1 or 2.
 */
#include "ui/elements/ElemBoardRecord.h"

#include <algorithm>
#include <cstring>

ElemBoardRecord DecodeElemBoardRecord(const char* data, int64_t size)
{
    ElemBoardRecord record;
    // A 1-byte record fills byte 0 alone; one of 12 bytes is cut to 8.
    if (data != nullptr && size > 0)
        std::memcpy(record.bytes, data, size_t(std::min<int64_t>(size, kElemBoardRecordSize)));
    return record;
}

ElemBoardRecord EncodeElemBoardRecord(bool cutWithPolygon, int32_t keep)
{
    ElemBoardRecord record;
    record.bytes[0] = cutWithPolygon ? 1 : 0;
    record.bytes[1] = keep == 1 || keep == 2 ? uint8_t(keep) : 0;
    return record;
}
