/*
 * Clears the buffer, copies a clamped length and overwrites the last byte: a 300-byte record keeps
 * 259 path bytes.
 */
#include "elements/templates/TemplatePathRecord.h"

#include <algorithm>
#include <cstring>

void TemplatePathFromRecord(const char* stored, int32_t size, char (&path)[kTemplatePathRecordSize])
{
    std::memset(path, 0, sizeof path);
    if (stored != nullptr && size > 0)
        std::memcpy(path, stored, std::min(size_t(size), sizeof path));
    path[kTemplatePathRecordSize - 1] = '\0';
}
