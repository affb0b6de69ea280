// The drill tool's record "WODR" as the configuration file brings it: any number of stored
// bytes read over a zeroed record.
//
// Whatever the bytes: the read takes exactly min(size, 40) of them, the rest staying zero,
// except a real that is not finite, which reads 0; the side shown is one of the six; the
// record read, written as it is and read again, is the same.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ui/machining/OpDrillRecord.h"

namespace {

#define Check(cond) CheckWodrAt((cond), __LINE__)
void CheckWodrAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_wodr: the property at line %d does not hold\n", line);
        std::abort();
    }
}

bool IsRealByte(size_t offset) { return offset >= offsetof(WoxDrillSettings, x); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const int32_t n = size > 1000000 ? 1000000 : int32_t(size);
    const WoxDrillSettings s = DecodeDrillSettings(bytes, n);
    const auto* got = reinterpret_cast<const uint8_t*>(&s);
    for (size_t i = 0; i < sizeof s; ++i) {
        if (i >= size_t(n))
            Check(got[i] == 0);
        else if (!IsRealByte(i))
            Check(got[i] == data[i]);
    }
    for (const double* v : {&s.x, &s.y, &s.depth, &s.diameter}) {
        Check(std::isfinite(*v));
        const size_t at = size_t(reinterpret_cast<const char*>(v) - reinterpret_cast<const char*>(&s));
        if (at + sizeof(double) <= size_t(n)) {
            double stored = 0.0;
            std::memcpy(&stored, data + at, sizeof stored);
            Check(std::isfinite(stored) ? std::memcmp(v, &stored, sizeof stored) == 0 : *v == 0.0);
        }
    }
    const int32_t side = DrillSideOrTop(s.side);
    Check(side >= 0 && side <= 5);
    Check(side == s.side || side == 0);
    const WoxDrillSettings again = DecodeDrillSettings(reinterpret_cast<const char*>(&s), kDrillRecordSize);
    Check(std::memcmp(&again, &s, sizeof s) == 0);
    Check(DecodeDrillSettings(nullptr, n).mode == 0);
    return 0;
}
