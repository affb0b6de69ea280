// Id templates: parsing a template, the sequence of IDs it gives, and the element templates
// of the elements document with the element's ID put in. Nothing here reads the host; the
// two texts that need the add-on (the resource text of a failed template, the ID of a
// piece's source) come through the hooks of Renumber.cpp.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scripting/Renumber.h"

namespace {

constexpr size_t kIdTplMaxChars = 256;

bool IdTplIsDigit(char c) { return c >= '0' && c <= '9'; }
bool IdTplIsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The decimal value of a run of at most 18 digits.
int64_t IdTplDigitsValue(const std::string& digits)
{
    int64_t v = 0;
    for (char c : digits)
        v = v * 10 + (c - '0');
    return v;
}

std::string IdTplFormat(const CWoxIdTemplate& t)
{
    if (t.lettersMode != 0)
        return t.prefix + "%s" + t.suffix;
    return t.prefix + "%0" + std::to_string(t.width) + "d" + t.suffix;
}

// The letters counted on by one, like a base-26 number whose last character is the lowest
// digit.
void IdTplAdvanceLetters(std::string& letters)
{
    if (letters.empty()) {
        letters = "a";
        return;
    }
    const char first = letters[0];
    for (size_t i = letters.size(); i-- > 0;) {
        char& c = letters[i];
        if (c == 'z') {
            c = 'a';
        } else if (c == 'Z') {
            c = 'A';
        } else {
            c = char(static_cast<unsigned char>(c) + 1);
            return;
        }
    }
    letters.insert(letters.begin(), first == 'Z' ? 'A' : 'a');
}

}  // namespace

// --- the runner

CWoxRenumElems::~CWoxRenumElems() = default;

void CWoxRenumElems::OrderGroups(std::vector<CWoxRenumEntry*>&) {}

// --- templates

bool ParseIdTemplate(CWoxRenumElems& runner, const char* textIn, std::string& error, int32_t begin, int32_t end)
{
    // 1. The text without its percent signs; a range after a dropped one moves with the text.
    std::string text;
    const char* in = textIn != nullptr ? textIn : "";
    for (; *in != '\0' && text.size() < kIdTplMaxChars; ++in) {
        if (*in == '%') {
            const int32_t copied = int32_t(text.size());
            if (begin > copied)
                --begin;
            if (end > copied)
                --end;
            continue;
        }
        text.push_back(*in);
    }
    const int32_t n = int32_t(text.size());

    // 2.
    const bool automatic = begin >= end || begin < 0 || (begin == 0 && end == n - 1);
    CWoxIdTemplate t;
    if (automatic) {
        // 3. The last run of digits.
        int32_t last = n - 1;
        while (last >= 0 && !IdTplIsDigit(text[size_t(last)]))
            --last;
        if (last >= 0) {
            int32_t first = last;
            while (first > 0 && IdTplIsDigit(text[size_t(first - 1)]))
                --first;
            const std::string digits = text.substr(size_t(first), size_t(last - first + 1));
            if (digits.size() > kIdTemplateMaxDigits) {
                error = IdTemplateNoNumberText(text);
                return false;
            }
            t.prefix = text.substr(0, size_t(first));
            t.suffix = text.substr(size_t(last + 1));
            t.width = int32_t(digits.size());
            t.counter = IdTplDigitsValue(digits);
        } else {
            if (text.empty() || !std::all_of(text.begin(), text.end(), IdTplIsLetter)) {
                error = IdTemplateNoNumberText(text);
                return false;
            }
            t.lettersMode = 1;
            t.letters = text;
        }
    } else {
        // 4. The range the caller names.
        const int32_t last = end - 1;
        if (begin >= n || last >= n || last < begin) {
            error = "Internal error: id-string begin or end out of range";
            return false;
        }
        const std::string part = text.substr(size_t(begin), size_t(last - begin + 1));
        if (std::all_of(part.begin(), part.end(), IdTplIsDigit)) {
            if (part.size() > kIdTemplateMaxDigits) {
                error = IdTemplateNoNumberText(text);
                return false;
            }
            t.counter = IdTplDigitsValue(part);
            t.width = int32_t(part.size());
        } else {
            t.lettersMode = 1;
            t.letters = part;
        }
        t.prefix = text.substr(0, size_t(begin));
        t.suffix = text.substr(size_t(last + 1));
    }
    // 5.
    t.format = IdTplFormat(t);
    runner.tmpl = t;
    return true;
}

std::string NextIdString(CWoxRenumElems& runner, bool advance, CWoxElemBase* piece)
{
    CWoxIdTemplate& t = runner.tmpl;
    std::string id;
    if (t.lettersMode != 0) {
        id = t.prefix + t.letters + t.suffix;
        if (advance)
            IdTplAdvanceLetters(t.letters);
    } else {
        std::string number = std::to_string(t.counter);
        if (number.size() < size_t(t.width))
            number.insert(0, size_t(t.width) - number.size(), '0');
        id = t.prefix + number + t.suffix;
        if (advance && t.counter < INT64_MAX)
            ++t.counter;
    }
    // 3. "[parentid]" of a piece duplicated in this command.
    static const std::string kParentId = "[parentid]";
    if (piece != nullptr && id.find(kParentId) != std::string::npos) {
        std::string parentId;
        if (IdTemplateParentId(piece, parentId))
            for (size_t at = id.find(kParentId); at != std::string::npos; at = id.find(kParentId, at + parentId.size()))
                id.replace(at, kParentId.size(), parentId);
    }
    return id;
}

char* NextIdString(CWoxRenumElems& runner, char* buffer, size_t size, bool advance, CWoxElemBase* piece)
{
    const std::string id = NextIdString(runner, advance, piece);
    if (buffer != nullptr && size > 0) {
        const size_t n = std::min(id.size(), size - 1);
        std::memcpy(buffer, id.data(), n);
        buffer[n] = '\0';
    }
    return buffer;
}

std::string ExpandElemIdTemplate(const char* tmpl, const char* elemId)
{
    constexpr size_t kMax = 255;
    std::string out;
    bool idUsed = false;
    for (const char* p = tmpl != nullptr ? tmpl : ""; *p != '\0' && out.size() < kMax; ++p) {
        if (p[0] == '%' && p[1] == 's' && !idUsed) {
            out += elemId != nullptr ? elemId : "";
            idUsed = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out.push_back('%');
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    if (out.size() > kMax)
        out.resize(kMax);
    return out;
}

