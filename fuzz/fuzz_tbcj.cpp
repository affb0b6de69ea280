// The cut-and-join record "TBCJ" as the configuration file brings it: any number of stored
// bytes read over the defaults by the cut page (only a whole record) and by the machining
// dialog (any record), and the cut page's record made from them.
//
// Whatever the bytes: a read takes exactly min(size, 80) of them, except a real that is not
// finite, which keeps the default; the page reads nothing from fewer than 80 bytes; the page's
// record holds its three fields, bytes 16 to 79 as stored when 80 or more were stored, else
// zero.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machining/CutJoinRecord.h"

namespace {

#define Check(cond) CheckTbcjAt((cond), __LINE__)
void CheckTbcjAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_tbcj: the property at line %d does not hold\n", line);
        std::abort();
    }
}

bool IsRealField(size_t offset)
{
    for (size_t real : {offsetof(WoxCutJoinSettings, gap), offsetof(WoxCutJoinSettings, a),
                        offsetof(WoxCutJoinSettings, b), offsetof(WoxCutJoinSettings, drillDia),
                        offsetof(WoxCutJoinSettings, midDrillDist)})
        if (offset >= real && offset < real + sizeof(double))
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const int32_t n = size > 1000000 ? 1000000 : int32_t(size);
    const WoxCutJoinSettings defaults = DefaultCutJoinSettings();
    for (int32_t minSize : {1, kCutJoinRecordSize}) {
        WoxCutJoinSettings s = defaults;
        const bool read = DecodeCutJoinSettings(bytes, n, minSize, s);
        Check(read == (n >= minSize && n >= 1));
        const auto* got = reinterpret_cast<const uint8_t*>(&s);
        const auto* def = reinterpret_cast<const uint8_t*>(&defaults);
        for (size_t i = 0; i < sizeof s; ++i) {
            if (!read || i >= size_t(n)) {
                if (!IsRealField(i))
                    Check(got[i] == def[i]);
                continue;
            }
            if (!IsRealField(i))
                Check(got[i] == data[i]);
        }
        for (double v : {s.gap, s.a, s.b, s.drillDia, s.midDrillDist})
            Check(std::isfinite(v));
    }
    const WoxCutJoinSettings page = MergeCutJoinPageFields(bytes, n, 2, 1, 0.004);
    Check(page.kind == 2 && page.cutType == 1 && page.gap == 0.004);
    const auto* p = reinterpret_cast<const uint8_t*>(&page);
    for (size_t i = 16; i < sizeof page; ++i)
        Check(p[i] == (n >= kCutJoinRecordSize ? data[i] : 0));
    return 0;
}
