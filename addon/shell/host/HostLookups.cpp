/*
 * Compares lower-cased copies, so the caller's texts stay unchanged; a null pattern or text
 * matches nothing.
 */
#include "shell/host/HostLookups.h"

#include <cstring>
#include <string>

#include "shell/TextUtils.h"

namespace {

std::string Lower(const char* text, size_t maxLength)
{
    std::string r(text, strnlen(text, maxLength));
    // For an empty string this address is that of its terminating zero.
    AnsiLowerInPlace(&r[0]);
    return r;
}

}  // namespace

bool MatchWildcardNoCase(const char* pattern, const char* text)
{
    if (pattern == nullptr || text == nullptr)
        return false;
    std::string p = Lower(pattern, 255);
    std::string t = Lower(text, std::strlen(text));
    return WildcardMatch(p.c_str(), t.c_str());
}
