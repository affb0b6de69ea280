/*
 * Turns the stored bytes of the drill settings into a usable record.
 */
#include "ui/machining/OpDrillRecord.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

WoxDrillSettings ZeroDrillSettings()
{
    WoxDrillSettings s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    return s;
}

WoxDrillSettings DecodeDrillSettings(const char* stored, int32_t size)
{
    WoxDrillSettings s = ZeroDrillSettings();
    if (stored == nullptr || size <= 0)
        return s;
    // A short block fills the leading fields and leaves the others zero: 16 bytes give mode, side
    // and x. Bytes beyond the record size are ignored.
    std::memcpy(static_cast<void*>(&s), stored, size_t(std::min(size, kDrillRecordSize)));
    for (double* value : {&s.x, &s.y, &s.depth, &s.diameter})
        if (!std::isfinite(*value))
            *value = 0.0;
    return s;
}

int32_t DrillSideOrTop(int32_t side) { return side >= 0 && side <= 5 ? side : 0; }
