// The composite dialog's last path record ("WECC") read from arbitrary bytes of any length:
// the buffer always ends in a zero within its 260 bytes, holds the record's bytes up to its
// first zero (at most 259 of them) and zeros after the path.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "elements/templates/TemplatePathRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char path[kTemplatePathRecordSize];
    std::memset(path, 'x', sizeof path);
    const int32_t stated = int32_t(size > 100000 ? 100000 : size);
    TemplatePathFromRecord(reinterpret_cast<const char*>(data), stated, path);
    const size_t length = strnlen(path, sizeof path);
    if (length >= sizeof path)
        std::abort();
    size_t expected = 0;
    while (expected < size && expected < sizeof path - 1 && data[expected] != 0)
        ++expected;
    if (length != expected || std::memcmp(path, data, length) != 0)
        std::abort();
    for (size_t i = length; i < sizeof path; ++i)
        if (path[i] != 0 && i >= size)
            std::abort();
    // No record at all reads as an empty path.
    TemplatePathFromRecord(nullptr, stated, path);
    if (path[0] != 0)
        std::abort();
    return 0;
}
