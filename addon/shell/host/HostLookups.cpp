#include "shell/host/HostLookups.h"

#include <cstring>
#include <string>
#include <vector>

#include "shell/TextUtils.h"

namespace {

std::string Lower(const char* text, size_t maxLength)
{
    std::string r(text, strnlen(text, maxLength));
    AnsiLowerInPlace(&r[0]);
    return r;
}

// The rules of WildcardMatch (TextUtils.h), with failed (pattern, text) positions
// remembered, so that a pattern with many stars from a script or settings file takes
// polynomial rather than exponential time.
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
