/*
 * Converts GUIDs to and from text and makes new ones from a single generator shared by the whole
 * process. The generator starts from a fixed seed, so the sequence repeats until SeedGuidGenerator
 * gives it another.
 */
#include "GSGuid.h"
#include "GSGuidSeed.h"

#include <cctype>
#include <cstdio>
#include <random>

namespace GS {

namespace {
constexpr uint64_t kGuidSeed = 0x5EEDu;

std::mt19937_64& Generator()
{
    static std::mt19937_64 gen(kGuidSeed);
    return gen;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string GuidToString(const API_Guid& g, bool braces)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.time_low, g.time_mid,
                  g.time_hi_and_version, g.clock_seq_hi_and_reserved, g.clock_seq_low, g.node[0], g.node[1], g.node[2],
                  g.node[3], g.node[4], g.node[5]);
    return braces ? "{" + std::string(buf) + "}" : std::string(buf);
}

bool StringToGuid(const std::string& text, API_Guid& out)
{
    std::string s = text;
    // 38 characters are the 36 of the plain form plus two braces; a lone brace fails the length
    // check below.
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return false;
    uint8_t bytes[16];
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '-')
            continue;
        int hi = HexValue(s[i]);
        int lo = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
        // A dash in the middle of a pair has no hex value, so it ends here too.
        if (hi < 0 || lo < 0 || n >= 16)
            return false;
        bytes[n++] = uint8_t(hi * 16 + lo);
        ++i;
    }
    // Extra dashes between pairs are skipped above and show up here as too few bytes. The output
    // is untouched on every failure.
    if (n != 16)
        return false;
    out.time_low = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    out.time_mid = uint16_t((bytes[4] << 8) | bytes[5]);
    out.time_hi_and_version = uint16_t((bytes[6] << 8) | bytes[7]);
    out.clock_seq_hi_and_reserved = bytes[8];
    out.clock_seq_low = bytes[9];
    for (int i = 0; i < 6; ++i)
        out.node[i] = bytes[10 + i];
    return true;
}

void RestartGuidSequence() { Generator().seed(kGuidSeed); }

API_Guid NewGuid()
{
    uint64_t a = Generator()();
    uint64_t b = Generator()();
    API_Guid g;
    g.time_low = uint32_t(a >> 32);
    g.time_mid = uint16_t(a >> 16);
    // Keeps 12 random bits and sets the version digit to 4: low bits 0xABCD become 0x4BCD.
    g.time_hi_and_version = uint16_t((a & 0x0FFF) | 0x4000);
    // The top two bits are fixed to 10, the standard variant, so the byte lies in 0x80 to 0xBF.
    g.clock_seq_hi_and_reserved = uint8_t(((b >> 56) & 0x3F) | 0x80);
    g.clock_seq_low = uint8_t(b >> 48);
    for (int i = 0; i < 6; ++i)
        g.node[i] = uint8_t(b >> (8 * i));
    return g;
}

void SeedGuidGenerator(uint64_t seed) { Generator().seed(seed); }

}  // namespace GS
