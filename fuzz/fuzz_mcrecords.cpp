// The settings records of the machining palette's modal commands as the configuration file
// brings them: "WORF" (ending shapes) and "WOMT" (hip and valley rafter). The input is a
// selector byte (which record), a version byte (0 the records' own version, any other its
// value as a signed byte) and the block's bytes. Whatever the block, the reader leaves every
// real finite, the shape type one the dialog offers and the material id ending inside its
// field; what it read writes out and reads back to the same record.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/DataBlockStore.h"
#include "ui/machining/McCommandRecords.h"

DataBlockStore& FuzzPrefStore();

namespace {

#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_mcrecords: the property at line %d does not hold\n", line);
        std::abort();
    }
}

template <class T>
void RoundTrip(const T& read)
{
    read.Write();
    T again;
    again.Read();
    Check(std::memcmp(&read, &again, sizeof read) == 0);
}

void Ending()
{
    EndingShapeSettings r;
    r.Read();
    for (double v : {r.a, r.b, r.c, r.plankSize, r.d, r.e, r.f})
        Check(std::isfinite(v));
    Check(r.type >= 0 && r.type <= 2);
    RoundTrip(r);
}

void HipValley()
{
    HipValleySettings r;
    r.Read();
    for (double v : {r.thickness, r.height, r.gapTop, r.gapBottom})
        Check(std::isfinite(v));
    Check(std::memchr(r.matId, '\0', sizeof r.matId) != nullptr);
    RoundTrip(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const bool ending = (data[0] & 1) == 0;
    const int32_t version = int8_t(data[1]);
    const std::string block(reinterpret_cast<const char*>(data + 2), size - 2);
    DataBlockStore& prefs = FuzzPrefStore();
    prefs.Clear();
    prefs.SetBlock(ending ? EndingShapeSettings::kTag : HipValleySettings::kTag, int32_t(block.size()), version,
                   block.data());
    if (ending)
        Ending();
    else
        HipValley();
    return 0;
}
