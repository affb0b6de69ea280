// The groove and lap joint dialogs' records "WOGR" (152 bytes) and "WOLJ" (56 bytes) as the
// configuration file brings them: any number of stored bytes of any version read over a
// record of known bytes.
//
// Whatever the bytes: a record of another version, or no bytes, leaves the record as it was;
// otherwise exactly the first min(size, record size) bytes are taken, except a real (whole or
// in part stored) that would not be finite, which keeps the record's value; every real of the
// record read is finite.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/machining/OpGroLapRecords.h"

namespace {

#define Check(cond) CheckWogrWoljAt((cond), __LINE__)
void CheckWogrWoljAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_wogrwolj: the property at line %d does not hold\n", line);
        std::abort();
    }
}

// The record before the read: byte i is 0x40 + i % 7, so that every real of it is finite and
// no byte equals its neighbour's place.
template <class R> R KnownRecord()
{
    R r;
    auto* b = reinterpret_cast<uint8_t*>(&r);
    for (size_t i = 0; i < sizeof r; ++i)
        b[i] = uint8_t(0x40 + i % 7);
    return r;
}

template <class R>
void CheckRead(bool (*decode)(const char*, int32_t, int32_t, R&), const uint8_t* data, int32_t n, int32_t version,
               size_t firstReal, size_t endReals)
{
    const R known = KnownRecord<R>();
    R r = known;
    const bool read = decode(reinterpret_cast<const char*>(data), n, version, r);
    Check(read == (version == 0 && n >= 1));
    const auto* got = reinterpret_cast<const uint8_t*>(&r);
    const auto* was = reinterpret_cast<const uint8_t*>(&known);
    const size_t taken = read ? std::min(size_t(n), sizeof r) : 0;
    for (size_t i = 0; i < sizeof r; ++i) {
        if (i >= firstReal && i < endReals)
            continue;
        Check(got[i] == (i < taken ? data[i] : was[i]));
    }
    for (size_t offset = firstReal; offset < endReals; offset += sizeof(double)) {
        double value = 0.0;
        std::memcpy(&value, got + offset, sizeof value);
        Check(std::isfinite(value));
        // Either the stored bytes (over the kept ones) or the kept real whole.
        const bool kept = std::memcmp(got + offset, was + offset, sizeof value) == 0;
        bool stored = true;
        for (size_t i = offset; i < offset + sizeof value; ++i)
            stored = stored && got[i] == (i < taken ? data[i] : was[i]);
        Check(kept || stored);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses the version (0 most of the time), the rest are the stored bytes.
    if (size == 0)
        return 0;
    const int32_t version = data[0] < 0xF0 ? 0 : int32_t(data[0] - 0xF0);
    const uint8_t* stored = data + 1;
    const int32_t n = size - 1 > 1000000 ? 1000000 : int32_t(size - 1);
    CheckRead<WoxGroToolValues>(&DecodeGrooveDlgRecord, stored, n, version, offsetof(WoxGroToolValues, overtop),
                                offsetof(WoxGroToolValues, carried));
    CheckRead<WoxLapSettings>(&DecodeLapDlgRecord, stored, n, version, offsetof(WoxLapSettings, a),
                              offsetof(WoxLapSettings, carried));
    return 0;
}
