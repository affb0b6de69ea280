// The renumber dialog's stored choices ("TBRP", "TBRE", "TBRT") as the configuration file
// brings them. The input is a selector byte (which tag), a version byte (0 the blocks' own
// version, any other its value as a signed byte) and the block's bytes. Whatever the block,
// the reader takes only version 0, takes the block's first bytes as they are (at most 40, the
// rest 0) with the start ID ending inside its field, and what it read writes out and reads
// back to the same record.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scripting/RenumberSettings.h"
#include "shell/DataBlockStore.h"

DataBlockStore& FuzzPrefStore();

namespace {

#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_renumsettings: the property at line %d does not hold\n", line);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    static const char* const kTags[] = {kRenumPlanksTag, kRenumElemsTag, kRenumTrussesTag};
    const char* tag = kTags[data[0] % 3];
    const int32_t version = int8_t(data[1]);
    const std::string block(reinterpret_cast<const char*>(data + 2), size - 2);
    DataBlockStore& prefs = FuzzPrefStore();
    prefs.Clear();
    prefs.SetBlock(tag, int32_t(block.size()), version, block.data());

    CWoxRenumSettings read;
    std::memset(&read, 0xA5, sizeof read);
    const bool taken = ReadRenumSettings(tag, read);
    Check(std::memchr(read.startId, '\0', sizeof read.startId) != nullptr);
    unsigned char expected[sizeof read] = {};
    if (version == 0)
        std::memcpy(expected, block.data(), std::min(block.size(), sizeof expected));
    expected[31] = 0;
    Check(std::memcmp(&read, expected, sizeof read) == 0);
    Check(taken == (version == 0 && !block.empty()));

    WriteRenumSettings(tag, read);
    CWoxRenumSettings again;
    Check(ReadRenumSettings(tag, again));
    Check(std::memcmp(&read, &again, sizeof read) == 0);
    return 0;
}
