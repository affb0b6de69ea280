#pragma once
// The last import or export path of the composite dialog, kept in the main configuration
// file as the record "WECC": 260 bytes, a path in the host code page ended by a zero.

#include <cstddef>
#include <cstdint>

constexpr size_t kTemplatePathRecordSize = 260;

// The path buffer from a stored record of any size (none: null or a size of 0 or less): at
// most its first 260 bytes, zeros after them, and always a zero in the last byte, so that a
// damaged record without one still ends in the buffer.
void TemplatePathFromRecord(const char* stored, int32_t size, char (&path)[kTemplatePathRecordSize]);
