// The join-to-side dialog's settings "WOJS" read from any stored bytes: the first byte of the
// input is the version, the rest the stored block. The settings the dialog opens with take
// exactly the stored bytes of version 0 (at most 264) over a record of zeros but its flag,
// but for a real that is not finite (kept) and the shoe id's terminator, with "Maintain
// machinings" on; every popup the record chooses is one of its items; what is written from
// them is read back the same.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "machining/JointSettings.h"
#include "shell/DataBlockStore.h"
#include "ui/machining/JointRecord.h"
#include "ui/machining/OpJoinToSideRecord.h"

DataBlockStore& FuzzPrefStore();

namespace {

#define WojsCheck(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_wojs: the property at line %d does not hold\n", line);
        std::abort();
    }
}

using S = CWoxJointSettings;
const size_t kReals[] = {offsetof(S, extendmaxlen), offsetof(S, jointgap), offsetof(S, keeppoint),
                         offsetof(S, keeppoint) + 8, offsetof(S, keeppoint) + 16, offsetof(S, len),
                         offsetof(S, bordertop), offsetof(S, borderbot), offsetof(S, borderside),
                         offsetof(S, roundingr), offsetof(S, endgap), offsetof(S, sidegap), offsetof(S, topgap),
                         offsetof(S, angle), offsetof(S, shoevalue), offsetof(S, expandopfind),
                         offsetof(S, bottomwidth), offsetof(S, height), offsetof(S, shift), offsetof(S, rotation),
                         offsetof(S, dbllen), offsetof(S, m1), offsetof(S, m2), offsetof(S, m3), offsetof(S, m4)};

bool IsReal(size_t at, size_t& start)
{
    for (size_t r : kReals)
        if (at >= r && at < r + 8) {
            start = r;
            return true;
        }
    return false;
}

double RealAt(const void* p, size_t at)
{
    double v = 0.0;
    std::memcpy(&v, static_cast<const char*>(p) + at, sizeof v);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const int32_t version = int8_t(data[0]);
    const std::string block(reinterpret_cast<const char*>(data + 1), size - 1);
    DataBlockStore& prefs = FuzzPrefStore();
    prefs.Clear();
    prefs.SetBlock(kJoinToSideDlgRecordTag, int32_t(block.size()), version, block.data());

    const CWoxJointSettings read = ReadJoinToSideDlgSettings();
    const auto* bytes = reinterpret_cast<const unsigned char*>(&read);
    const size_t taken = version == 0 ? std::min(block.size(), sizeof read) : 0;
    for (size_t i = 0; i < sizeof read; ++i) {
        if (i == offsetof(S, follow)) {
            WojsCheck(bytes[i] == 1);
            continue;
        }
        size_t real = 0;
        if (IsReal(i, real)) {
            // A real not finite (or not wholly stored) keeps the record's zero.
            const bool whole = real + 8 <= taken;
            const double stored = whole ? RealAt(block.data(), real) : 0.0;
            if (whole && std::isfinite(stored))
                WojsCheck(std::memcmp(bytes + i, block.data() + i, 1) == 0);
            else if (whole)
                WojsCheck(RealAt(bytes, real) == 0.0);
            else if (!whole && i >= taken)
                WojsCheck(bytes[i] == 0);
            WojsCheck(std::isfinite(RealAt(bytes, real)));
            continue;
        }
        if (i == offsetof(S, shoeId) + sizeof read.shoeId - 1) {
            WojsCheck(bytes[i] == 0);
            continue;
        }
        const unsigned char want = i < taken ? static_cast<unsigned char>(block[i])
                                             : i == offsetof(S, recordFlag) ? 1 : 0;
        WojsCheck(bytes[i] == want);
    }

    const JoinToSidePopupItems items = JoinToSidePopups(read);
    WojsCheck(items.type >= 1 && items.type <= 4);
    WojsCheck(items.joinTo >= 1 && items.joinTo <= 3);
    WojsCheck(items.anchor >= 1 && items.anchor <= 6);
    WojsCheck(items.anchorSide >= 1 && items.anchorSide <= 4);
    WojsCheck(AnchorIndexOfCode(AnchorCodeOfIndex(items.anchor)) == items.anchor);

    WriteJointRecord(kJoinToSideDlgRecordTag, read);
    const CWoxJointSettings again = ReadJoinToSideDlgSettings();
    WojsCheck(std::memcmp(&again, &read, sizeof read) == 0);
    return 0;
}
