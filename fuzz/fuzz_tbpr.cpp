// The drawing tool's record "TBPR" as the configuration file brings it: any number of stored
// bytes read over the defaults, then written back and read again.
//
// Whatever the bytes: the layer name ends within its field (at most 127 bytes, no zero byte),
// byte 134 is 0, every byte the block holds up to 272 is taken and every byte past it keeps
// its default; written again, the name is cut at a character boundary (never in the middle of
// a UTF-8 sequence that was whole) to at most 127 bytes, the flags are 0, and reading the
// written record gives the written name and the same story and row width.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawings/ProjToolPrefs.h"

namespace {

#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_tbpr: the property at line %d does not hold\n", line);
        std::abort();
    }
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const WoxProjToolPrefs p = WoxProjToolPrefs::FromBytes(data, size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&p);
    const WoxProjToolPrefs defaults;
    const auto* fallback = reinterpret_cast<const uint8_t*>(&defaults);
    for (size_t i = 0; i < sizeof p; ++i) {
        if (i == 127 || i == 134)
            Check(bytes[i] == 0);
        else
            Check(bytes[i] == (i < size ? data[i] : fallback[i]));
    }
    const std::string name = p.LayerName();
    Check(name.size() <= 127 && name.find('\0') == std::string::npos);

    const WoxProjToolPrefs stored = p.ForStoring();
    Check(stored.keepPositions == 0 && stored.recreate == 0 && stored.keepDimensions == 0);
    const std::string written = stored.LayerName();
    Check(written == name);  // a name read is at most 127 bytes and is written whole
    for (size_t i = written.size(); i < sizeof stored.layerName; ++i)
        Check(stored.layerName[i] == '\0');

    // A longer text is cut to a character boundary.
    WoxProjToolPrefs longer = p;
    const std::string text = name + std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 200));
    longer.SetLayerName(text);
    const std::string cut = longer.LayerName();
    const std::string plain = text.substr(0, text.find('\0'));
    Check(cut.size() <= 127 && plain.compare(0, cut.size(), cut) == 0);
    if (cut.size() < plain.size()) {
        Check(plain.size() > 127);
        Check(cut.empty() || !IsContinuation(plain[cut.size()]));
        // It goes back over continuation bytes only, to the first byte of a character.
        for (size_t i = cut.size() + 1; i <= 127; ++i)
            Check(IsContinuation(plain[i]));
    }

    const WoxProjToolPrefs again = WoxProjToolPrefs::FromBytes(&stored, sizeof stored);
    Check(again.LayerName() == written && again.story == p.story);
    Check(std::memcmp(&again.rowWidth, &p.rowWidth, sizeof p.rowWidth) == 0);
    return 0;
}
