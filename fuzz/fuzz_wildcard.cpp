// Wildcard matching on arbitrary bytes: a pattern, a NUL byte and a text. The answer agrees
// with the matching rules tried position by position (on inputs short enough for that), a
// text without wildcards matches itself, and a list of one pattern answers as the pattern.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/TextUtils.h"

namespace {

constexpr size_t kOracleLimit = 64;

// The rules as written: at a '*' followed by another '*' every start position is tried
// (never the end of the text); the last '*' leaves the tail to the end of the text.
class Oracle {
public:
    Oracle(const std::string& p, const std::string& t)
        : p_(p), t_(t), memo_((p.size() + 1) * (t.size() + 1), -1)
    {
    }

    bool Match(size_t pi, size_t ti)
    {
        signed char& m = memo_[pi * (t_.size() + 1) + ti];
        if (m < 0)
            m = Compute(pi, ti) ? 1 : 0;
        return m == 1;
    }

private:
    bool Compute(size_t pi, size_t ti)
    {
        if (pi == p_.size())
            return ti == t_.size();
        if (p_[pi] != '*') {
            if (ti == t_.size() || (p_[pi] != '?' && p_[pi] != t_[ti]))
                return false;
            return Match(pi + 1, ti + 1);
        }
        const size_t tail = pi + 1;
        if (tail == p_.size())
            return true;
        if (p_.find('*', tail) == std::string::npos) {
            const size_t tailLen = p_.size() - tail;
            return t_.size() - ti >= tailLen && Match(tail, t_.size() - tailLen);
        }
        for (size_t k = ti; k < t_.size(); ++k)
            if (Match(tail, k))
                return true;
        return false;
    }

    const std::string& p_;
    const std::string& t_;
    std::vector<signed char> memo_;
};

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    const std::string pattern = nul != nullptr ? std::string(bytes, static_cast<const char*>(nul)) : std::string(bytes, size);
    const char* rest = nul != nullptr ? static_cast<const char*>(nul) + 1 : bytes + size;
    // The text ends at the next NUL, if any.
    const std::string text = std::string(rest, size_t(bytes + size - rest)).c_str();

    const bool match = WildcardMatch(pattern.c_str(), text.c_str());
    if (pattern.size() <= kOracleLimit && text.size() <= kOracleLimit && match != Oracle(pattern, text).Match(0, 0))
        std::abort();
    if (text.find_first_of("*?") == std::string::npos && !WildcardMatch(text.c_str(), text.c_str()))
        std::abort();
    // A list of a single pattern that the tokenizer keeps whole (no separator, quote or
    // blank) answers as the pattern does on both sides lower-cased.
    const int listed = CompareWildcardList(pattern.c_str(), text.c_str(), '|');
    const bool single = !pattern.empty() && pattern.find_first_of("|\" \t\r\n") == std::string::npos;
    if (single && (listed == 0) != WildcardMatch(Lower(pattern).c_str(), Lower(text).c_str()))
        std::abort();
    return 0;
}
