// The boards page's record "WEBO" as the configuration file brings it: any number of stored
// bytes read over eight zero bytes, the choices taken from it, written and read again.
//
// Whatever the bytes: the record holds the first min(size, 8) of them and zeros after them;
// the keep value is 0, 1 or 2 and the keep side -1, 0 or +1, matching it; the record written
// from the choices read holds only bytes 0 and 1 (0 or 1, and the keep value), and reading it
// gives the same choices.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ui/elements/ElemBoardRecord.h"

namespace {

#define Check(cond) CheckWeboAt((cond), __LINE__)
void CheckWeboAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_webo: the property at line %d does not hold\n", line);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ElemBoardRecord r = DecodeElemBoardRecord(reinterpret_cast<const char*>(data), int64_t(size));
    for (size_t i = 0; i < size_t(kElemBoardRecordSize); ++i)
        Check(r.bytes[i] == (i < size ? data[i] : 0));
    const int32_t keep = r.Keep();
    Check(keep == 0 || keep == 1 || keep == 2);
    Check(r.KeepSide() == (keep == 1 ? -1 : keep == 2 ? 1 : 0));
    Check(r.CutWithPolygon() == (size > 0 && data[0] != 0));

    const ElemBoardRecord w = EncodeElemBoardRecord(r.CutWithPolygon(), keep);
    Check(w.bytes[0] == (r.CutWithPolygon() ? 1 : 0) && w.bytes[1] == keep);
    for (size_t i = 2; i < size_t(kElemBoardRecordSize); ++i)
        Check(w.bytes[i] == 0);
    const ElemBoardRecord again = DecodeElemBoardRecord(reinterpret_cast<const char*>(w.bytes), kElemBoardRecordSize);
    Check(again.CutWithPolygon() == r.CutWithPolygon() && again.Keep() == keep);
    return 0;
}
