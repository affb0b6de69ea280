#include "shell/host/HostLookups.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

unsigned char LowerAnsi(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
    }
}

std::string Lower(const char* text, size_t maxLength)
{
    std::string r;
    for (size_t i = 0; text[i] != 0 && i < maxLength; ++i)
        r += static_cast<char>(LowerAnsi(static_cast<unsigned char>(text[i])));
    return r;
}

// Case-sensitive matching with the rules above. Failed (pattern, text) positions are
// remembered, so that patterns with many stars stay polynomial.
class Matcher {
public:
    Matcher(const std::string& pattern, const std::string& text)
        : p_(pattern), t_(text), failed_((pattern.size() + 1) * (text.size() + 1), 0)
    {
    }

    bool Match(size_t pi, size_t ti)
    {
        char& memo = failed_[pi * (t_.size() + 1) + ti];
        if (memo != 0)
            return false;
        bool ok = Walk(pi, ti);
        if (!ok)
            memo = 1;
        return ok;
    }

private:
    bool Walk(size_t pi, size_t ti)
    {
        for (;;) {
            if (pi == p_.size())
                return ti == t_.size();
            char c = p_[pi];
            if (c == '*') {
                size_t rest = pi + 1;
                if (rest == p_.size())
                    return true;
                if (p_.find('*', rest) == std::string::npos) {
                    // The tail must match the end of the text.
                    size_t tail = p_.size() - rest, left = t_.size() - ti;
                    if (left < tail)
                        return false;
                    pi = rest;
                    ti = t_.size() - tail;
                    continue;
                }
                if (ti == t_.size())
                    return false;
                for (size_t s = ti; s < t_.size(); ++s)
                    if (Match(rest, s))
                        return true;
                return false;
            }
            if (ti == t_.size() || (c != '?' && c != t_[ti]))
                return false;
            ++pi;
            ++ti;
        }
    }

    const std::string& p_;
    const std::string& t_;
    std::vector<char> failed_;
};

}  // namespace

bool MatchWildcardNoCase(const char* pattern, const char* text)
{
    if (pattern == nullptr || text == nullptr)
        return false;
    std::string p = Lower(pattern, 255);
    std::string t = Lower(text, std::strlen(text));
    return Matcher(p, t).Match(0, 0);
}
