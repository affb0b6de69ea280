// The saw dialog's record "WOCS" as the configuration file brings it: any number of stored
// bytes read over a record, as the dialog reads it when its page opens.
//
// Whatever the bytes: a read takes exactly min(size, 160) of them (none from an empty block),
// except a real (the planes, the gap, the oversizes) that is not finite, which keeps the
// record's value; every real read is finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/machining/SawRecord.h"

namespace {

#define Check(cond) CheckWocsAt((cond), __LINE__)
void CheckWocsAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_wocs: the property at line %d does not hold\n", line);
        std::abort();
    }
}

bool IsWocsReal(size_t offset)
{
    return offset >= offsetof(WoxSideCutRecord, plane1) && offset < offsetof(WoxSideCutRecord, follow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const int32_t n = size > 1000000 ? 1000000 : int32_t(size);
    // A record as the dialog starts from (zero), and one whose reals all hold a value.
    WoxSideCutRecord start;
    std::memset(static_cast<void*>(&start), 0, sizeof start);
    WoxSideCutRecord filled = start;
    filled.kind = 1;
    filled.plane1[2] = 1.0;
    filled.gap = 0.01;
    filled.oversize[3] = -0.5;
    for (const WoxSideCutRecord& before : {start, filled}) {
        WoxSideCutRecord r = before;
        const bool read = DecodeSideCutRecord(bytes, n, r);
        Check(read == (n >= 1));
        const auto* got = reinterpret_cast<const uint8_t*>(&r);
        const auto* old = reinterpret_cast<const uint8_t*>(&before);
        for (size_t i = 0; i < sizeof r; ++i) {
            if (IsWocsReal(i))
                continue;
            Check(got[i] == (read && i < size_t(n) ? data[i] : old[i]));
        }
        for (size_t offset = offsetof(WoxSideCutRecord, plane1); offset < offsetof(WoxSideCutRecord, follow);
             offset += sizeof(double)) {
            double value = 0.0;
            double stored = 0.0;
            double kept = 0.0;
            std::memcpy(&value, got + offset, sizeof value);
            std::memcpy(&kept, old + offset, sizeof kept);
            Check(std::isfinite(value));
            if (read && offset + sizeof stored <= size_t(n)) {
                std::memcpy(&stored, data + offset, sizeof stored);
                Check(std::memcmp(&value, std::isfinite(stored) ? &stored : &kept, sizeof value) == 0);
            } else if (!read || offset >= size_t(n)) {
                Check(std::memcmp(&value, &kept, sizeof value) == 0);
            }
        }
    }
    return 0;
}
