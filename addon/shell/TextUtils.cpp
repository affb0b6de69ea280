/*
 * Formats, compares, tokenizes, escapes and transcodes texts for the rest of the add-on.
 * Conversions between UTF-8 and the host code page go through UTF-16: the Next functions read one
 * code point and advance the pointer, the Encode functions write one, and a single table serves
 * the one-byte side in both directions. The token functions share NextToken, which writes NULs
 * into the caller's text, so tokens are pointers into that text and live only as long as it does.
 * Wildcard lists are cut by the same function, on a copy, and matched piece by piece.
 */
#include "shell/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <stdexcept>

namespace {

const char* const kBlanks = " \t\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

unsigned char CLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Windows-1252 code points of 0x80..0x9F (0 where the code page has none).
const char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

char16_t AnsiCharToUnicode(unsigned char c)
{
    if (c >= 0x80 && c <= 0x9F) {
        char16_t u = kCp1252High[c - 0x80];
        return u != 0 ? u : char16_t(c);  // undefined positions pass through as C1 controls
    }
    return char16_t(c);
}

char UnicodeToAnsiChar(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == u)
            return char(0x80 + i);
    // Counterpart of the pass-through in AnsiCharToUnicode: 0x81 becomes U+0081 and comes back as
    // 0x81, so such bytes survive a round trip. U+0080 becomes '?', because byte 0x80 already
    // belongs to U+20AC.
    if (u >= 0x80 && u <= 0x9F && kCp1252High[u - 0x80] == 0)
        return char(u);
    return '?';
}

// Reads one code point from UTF-16 (units up to end, or to a NUL when end is null).
char32_t NextUtf16(const char16_t*& p, const char16_t* end)
{
    char16_t c = *p++;
    if (c >= 0xD800 && c <= 0xDBFF) {
        // A high surrogate counts only with a low one right after it. Otherwise just the high unit
        // is consumed, and the unit after it is read again on its own. With a null end, the
        // terminating NUL fails the range test, so p never moves past it here.
        if ((end == nullptr || p < end) && *p >= 0xDC00 && *p <= 0xDFFF)
            return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
        return kReplacement;
    }
    if (c >= 0xDC00 && c <= 0xDFFF)
        return kReplacement;
    return c;
}

// Reads one code point from UTF-8; malformed sequences give U+FFFD and consume one byte.
char32_t NextUtf8(const unsigned char*& p, const unsigned char* end)
{
    unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return kReplacement;
    }
    // q runs ahead while p stays just behind the lead byte until the whole sequence is accepted.
    // So E2 82 41 gives U+FFFD for E2, another for 82, and then a plain 'A'.
    const unsigned char* q = p;
    for (int i = 0; i < extra; ++i) {
        if (q >= end || (*q & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (*q++ & 0x3F);
    }
    // Overlong forms, surrogates and values past the Unicode range are malformed.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    p = q;
    return cp;
}

int EncodeUtf8(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

int EncodeUtf16(char32_t cp, char16_t* out)
{
    if (cp < 0x10000) {
        out[0] = char16_t(cp);
        return 1;
    }
    // Leaves 20 bits, ten for each surrogate: U+1F600 becomes 0xF600, which splits into 0x3D and
    // 0x200 and gives D83D DE00.
    cp -= 0x10000;
    out[0] = char16_t(0xD800 + (cp >> 10));
    out[1] = char16_t(0xDC00 + (cp & 0x3FF));
    return 2;
}

std::string U16ToAnsiN(const char16_t* p, const char16_t* end)
{
    std::string r;
    while (p < end)
        r += UnicodeToAnsiChar(NextUtf16(p, end));
    return r;
}

std::u16string Utf8ToU16N(const unsigned char* p, const unsigned char* end)
{
    std::u16string r;
    char16_t units[2];
    while (p < end) {
        int n = EncodeUtf16(NextUtf8(p, end), units);
        r.append(units, size_t(n));
    }
    return r;
}

// Copies text into a buffer of size bytes (or into a new malloc'd one when buffer is null).
char* HandOut(const std::string& text, char* buffer, int size)
{
    if (buffer == nullptr) {
        char* r = static_cast<char*>(std::malloc(text.size() + 1));
        if (r != nullptr)
            std::memcpy(r, text.c_str(), text.size() + 1);
        return r;
    }
    if (size <= 0)
        return buffer;
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return buffer;
}

// A UTF-8 text cut to at most max bytes at a character boundary.
size_t Utf8CutLength(const std::string& s, size_t max)
{
    if (s.size() <= max)
        return s.size();
    // s[n] is the first byte that would be dropped. If it is a continuation byte, the cut lies
    // inside a character and moves back to that character's lead byte: 61 E2 82 AC with max 3 goes
    // from 3 to 1, keeping only 61.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends a piece to a bounded output; false once it no longer fits whole.
struct BoundedOut {
    char* buffer;
    size_t capacity;
    size_t length = 0;
    bool full = false;

    void Put(const char* piece, size_t n)
    {
        if (full)
            return;
        if (buffer == nullptr) {
            length += n;
            return;
        }
        // One byte is held back for the NUL. With capacity 6 and 1 byte written, a 5-byte entity
        // does not fit, since 6 is more than 5. full then stays set, so a shorter later piece
        // cannot slip in behind the missing one.
        if (capacity == 0 || length + n > capacity - 1) {
            full = true;
            return;
        }
        std::memcpy(buffer + length, piece, n);
        length += n;
    }
    size_t Finish()
    {
        if (buffer != nullptr && capacity > 0)
            buffer[length] = 0;
        return length;
    }
};

}  // namespace

// --- formatting and numbers ---

int VFormatText(char* buffer, int size, const char* format, va_list args)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    int n = std::vsnprintf(buffer, size_t(size), format, args);
    // vsnprintf returns the length the whole text would have had, so n equal to size already means
    // that one character was lost. For size 4, "abcdef" leaves "abc" and returns 3.
    if (n < 0 || n >= size) {
        buffer[size - 1] = 0;
        return size - 1;
    }
    return n;
}

int FormatText(char* buffer, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = VFormatText(buffer, size, format, args);
    va_end(args);
    return n;
}

void ThrowRuntimeError(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    VFormatText(text, sizeof text, format, args);
    va_end(args);
    throw std::runtime_error(text);
}

double FloatModPositive(double a, double b)
{
    // The truncated quotient leaves a remainder with the sign of a, hence the step up below: for a
    // = -30 and b = 360 it is -30 and becomes 330. b must be positive.
    double r = a - b * std::trunc(a / b);
    if (r < 0)
        r += b;
    // Rounding noise just under b counts as zero: 359.999995 modulo 360 gives 0, not a value next
    // to 360.
    if (r + 1e-5 > b)
        r = 0;
    return r;
}

int SignTol(double x)
{
    if (std::fabs(x) < 1e-5)
        return 0;
    return x < 0 ? -1 : 1;
}

// --- texts ---

int StrCmpNoCase(const char* a, const char* b)
{
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q) {
        int d = int(CLower(*p)) - int(CLower(*q));
        if (d != 0 || *p == 0)
            return d;
    }
}

unsigned char AnsiToLower(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // In this range upper and lower case lie 32 apart, except for 0xD7, the multiplication sign,
    // which has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return c + 16;
    if (c == 0x9F)
        return 0xFF;
    return c;
}

void AnsiLowerInPlace(char* text)
{
    for (; *text; ++text)
        *text = char(AnsiToLower(static_cast<unsigned char>(*text)));
}

char* TrimChars(char* text, const char* set)
{
    if (set == nullptr)
        set = kBlanks;
    // strchr also finds the NUL that ends the set, so both loops test against n first and never
    // look up the text's own terminator.
    size_t n = std::strlen(text);
    while (n > 0 && std::strchr(set, text[n - 1]) != nullptr)
        text[--n] = 0;
    size_t start = 0;
    while (start < n && std::strchr(set, text[start]) != nullptr)
        ++start;
    // The remaining text moves to the front, NUL included, so the returned pointer is the one
    // passed in and a malloc'd text can still be freed through it.
    if (start > 0)
        std::memmove(text, text + start, n - start + 1);
    return text;
}

char* SkipSpaces(char* text)
{
    while (IsBlank(*text))
        ++text;
    return text;
}

const char* SkipSpaces(const char* text)
{
    while (IsBlank(*text))
        ++text;
    return text;
}

char* NextToken(char* text, char** token, char separator)
{
    char* p = SkipSpaces(text);
    bool quoted = *p == '"';
    if (quoted)
        ++p;
    *token = p;
    if (quoted) {
        // Inside quotes the separator is plain text, and a doubled quote does not end the token.
        // The text "a,b" , c cut at ',' gives a,b and leaves c. Without a closing quote the token
        // runs to the end of the text.
        while (*p != 0) {
            if (*p == '"') {
                if (p[1] == '"') {
                    p += 2;
                    continue;
                }
                *p++ = 0;
                p = SkipSpaces(p);
                // Swallows one separator after the closing quote, or the next call would return an
                // empty token. The test for 0 matters: a NUL separator would match the end of the
                // text and p would step past it.
                if (*p == separator && separator != 0)
                    ++p;
                break;
            }
            ++p;
        }
    } else {
        while (*p != 0 && *p != separator)
            ++p;
        if (*p != 0) {
            // Spaces before the separator are cut off by a NUL of their own, and a second NUL
            // replaces the separator. In "a , b" the first lands right behind the a and the second
            // on the comma.
            char* end = p;
            while (end > *token && end[-1] == ' ')
                --end;
            *end = 0;
            *p++ = 0;
        }
    }
    return SkipSpaces(p);
}

char* GetTokenN(char* text, int n, char separator)
{
    char* rest = text;
    for (int i = 0;; ++i) {
        char* token = nullptr;
        rest = NextToken(rest, &token, separator);
        if (i >= n)
            return token;
        // The text ran out before token n. rest points at its NUL, so the caller gets an empty
        // text and not null.
        if (*rest == 0)
            return rest;
    }
}

void SplitTokens(std::vector<char*>& tokens, char* text, char separator)
{
    tokens.clear();
    // An empty token between two separators is kept, one after a last separator is not: "a,,b"
    // gives a, an empty text and b, while "a," gives just a.
    while (*text != 0) {
        char* token = nullptr;
        text = NextToken(text, &token, separator);
        tokens.push_back(token);
    }
}

namespace {

// The literal piece (no '*') of the given length matches the text at the position.
bool PieceMatches(const char* piece, size_t length, const char* text)
{
    // Does not look for the end of the text; the callers first make sure that length characters
    // are left.
    for (size_t i = 0; i < length; ++i)
        if (piece[i] != '?' && piece[i] != text[i])
            return false;
    return true;
}

}  // namespace

// Without recursion or memory: between two stars the piece is taken at its first place in
// the text. That is the only choice worth trying, because whatever follows the next star
// matches at a position only if it matches at every earlier one (a later '*' may start
// anywhere from there on, the last '*' leaves a tail that needs room at the end, and a
// trailing '*' takes any rest).
bool WildcardMatch(const char* pattern, const char* text)
{
    const size_t textLen = std::strlen(text);
    size_t ti = 0;
    const char* p = pattern;
    // The piece before the first star matches the start of the text.
    for (; *p != 0 && *p != '*'; ++p, ++ti)
        if (ti == textLen || (*p != '?' && *p != text[ti]))
            return false;
    if (*p == 0)
        return ti == textLen;
    // Each round handles one star and the piece behind it. "a*b*c" against "axbyc": a leaves ti at
    // 1, b is found at 2 and moves ti to 3, and c is compared with the last character.
    for (;;) {
        // p is at a star.
        const char* piece = p + 1;
        if (*piece == 0)
            return true;
        const char* nextStar = std::strchr(piece, '*');
        if (nextStar == nullptr) {
            // The last star: the tail matches the end of the text.
            const size_t tailLen = std::strlen(piece);
            // The length test comes first: it keeps the tail off characters already taken and the
            // pointer inside the text. "ab*ba" does not match "aba", as one character is left for
            // a tail of two.
            return textLen - ti >= tailLen && PieceMatches(piece, tailLen, text + textLen - tailLen);
        }
        // A star with another after it never starts at the end of the text.
        if (ti >= textLen)
            return false;
        const size_t pieceLen = size_t(nextStar - piece);
        size_t at = ti;
        while (at + pieceLen <= textLen && !PieceMatches(piece, pieceLen, text + at))
            ++at;
        if (at + pieceLen > textLen)
            return false;
        ti = at + pieceLen;
        p = nextStar;
    }
}

int CompareWildcardList(const char* patterns, const char* text, char separator)
{
    // The whole list takes part: a pattern cut short would match names it does not name.
    std::string list(patterns);
    for (auto& c : list)
        c = char(CLower(static_cast<unsigned char>(c)));
    std::string lowText(text);
    for (auto& c : lowText)
        c = char(CLower(static_cast<unsigned char>(c)));

    // NextToken writes NULs into what it cuts, and list is still needed whole for the final
    // comparison, so the cutting is done on a copy.
    std::vector<char> work(list.begin(), list.end());
    work.push_back(0);
    char* rest = work.data();
    while (*rest != 0) {
        char* token = nullptr;
        rest = NextToken(rest, &token, separator);
        if (WildcardMatch(token, lowText.c_str()))
            return 0;
    }
    // Reached when no pattern matched, also for an empty list, which gives -1 against any
    // non-empty text.
    return std::strcmp(list.c_str(), lowText.c_str()) < 0 ? -1 : 1;
}

size_t XmlEscape(const char* text, char* buffer, size_t capacity)
{
    BoundedOut out{buffer, capacity};
    for (const char* p = text; *p && !out.full; ++p) {
        switch (*p) {
        case '"': out.Put("&quot;", 6); break;
        case '&': out.Put("&amp;", 5); break;
        case '\'': out.Put("&apos;", 6); break;
        case '<': out.Put("&lt;", 4); break;
        case '>': out.Put("&gt;", 4); break;
        default: out.Put(p, 1); break;
        }
    }
    return out.Finish();
}

size_t XmlUnescape(const char* text, char* buffer, size_t capacity)
{
    static const struct {
        const char* entity;
        size_t length;
        char c;
    } kEntities[] = {{"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
    BoundedOut out{buffer, capacity};
    // The result of a replacement is not read again, so "&amp;lt;" becomes "&lt;" and not "<".
    for (const char* p = text; *p && !out.full;) {
        bool replaced = false;
        if (*p == '&') {
            for (const auto& e : kEntities) {
                if (std::strncmp(p, e.entity, e.length) == 0) {
                    out.Put(&e.c, 1);
                    p += e.length;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.Put(p++, 1);
    }
    return out.Finish();
}

std::string& StrReplaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    if (find.empty())
        return text;
    std::string r;
    r.reserve(text.size());
    // One pass from left to right over the old text; replacements are not searched again, so
    // replacing aa by a turns aaa into aa. text is untouched until the swap, so find or
    // replacement may be the same object.
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, find.size(), find) == 0) {
            r += replacement;
            i += find.size();
        } else {
            r += text[i++];
        }
    }
    text.swap(r);
    return text;
}

void UnescapeText(std::string& text)
{
    std::string r;
    r.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\' || i + 1 >= text.size()) {
            r += c;
            continue;
        }
        char n = text[i + 1];
        switch (n) {
        case '\\': r += '\\'; ++i; break;
        case 'n': r += '\n'; ++i; break;
        case 'r': r += '\r'; ++i; break;
        case 't': r += '\t'; ++i; break;
        case 'x': {
            int hi = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            int lo = i + 3 < text.size() ? HexValue(text[i + 3]) : -1;
            // \x41 gives 'A', 4 * 16 + 1 = 65; three characters are skipped here and the loop
            // steps over the fourth. With fewer than two hex digits only the backslash is copied,
            // and the x follows as an ordinary character in the next round.
            if (hi >= 0 && lo >= 0) {
                r += char(hi * 16 + lo);
                i += 3;
            } else {
                r += c;
            }
            break;
        }
        default: r += c; break;
        }
    }
    text.swap(r);
}

// --- code pages ---

std::u16string AnsiToU16(const std::string& text)
{
    std::u16string r;
    r.reserve(text.size());
    for (char c : text)
        r += AnsiCharToUnicode(static_cast<unsigned char>(c));
    return r;
}

std::string U16ToAnsi(const std::u16string& text) { return U16ToAnsiN(text.data(), text.data() + text.size()); }

std::string U16ToUtf8(const std::u16string& text)
{
    std::string r;
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    char units[4];
    while (p < end) {
        int n = EncodeUtf8(NextUtf16(p, end), units);
        r.append(units, size_t(n));
    }
    return r;
}

std::u16string Utf8ToU16(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    return Utf8ToU16N(p, p + text.size());
}

int UnicodeToAnsi(char* buffer, const char16_t* text, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    std::string r = U16ToAnsi(std::u16string(text));
    HandOut(r, buffer, size);
    return int(std::strlen(buffer));
}

int AnsiToUnicode(char16_t* buffer, const char* text, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    int n = 0;
    for (const char* p = text; *p && n < size - 1; ++p)
        buffer[n++] = AnsiCharToUnicode(static_cast<unsigned char>(*p));
    buffer[n] = 0;
    return n;
}

int UnicodeToUtf8(char* buffer, const char16_t* text, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    std::string r = U16ToUtf8(std::u16string(text));
    // The limit is in bytes, and one UTF-16 unit may need three of them, so the cut is moved back
    // to the start of a character.
    size_t n = Utf8CutLength(r, size_t(size - 1));
    std::memcpy(buffer, r.data(), n);
    buffer[n] = 0;
    return int(n);
}

char* Utf8ToAnsi(const char* utf8, char* buffer, int size)
{
    std::string r;
    try {
        r = U16ToAnsi(Utf8ToU16(utf8));
    } catch (const std::bad_alloc&) {
        // Out of memory leaves an empty text in a given buffer, so a caller that ignores the
        // failure does not read old contents; without a buffer the result is null.
        if (buffer != nullptr && size > 0)
            buffer[0] = 0;
        return buffer;
    }
    return HandOut(r, buffer, size);
}

char* AnsiToUtf8(const char* text, char* buffer, int size)
{
    std::string r;
    try {
        r = U16ToUtf8(AnsiToU16(text));
    } catch (const std::bad_alloc&) {
        if (buffer != nullptr && size > 0)
            buffer[0] = 0;
        return buffer;
    }
    // Only the allocating case can use HandOut: its cut goes by bytes, which suits the one-byte
    // code page but could split a UTF-8 character.
    if (buffer == nullptr)
        return HandOut(r, nullptr, 0);
    if (size <= 0)
        return buffer;
    size_t n = Utf8CutLength(r, size_t(size - 1));
    std::memcpy(buffer, r.data(), n);
    buffer[n] = 0;
    return buffer;
}

// --- text files ---

int DetectTextEncoding(const char* bytes, size_t count, int* bomLength, bool lookForDeclaration)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    int dummy = 0;
    int& bom = bomLength != nullptr ? *bomLength : dummy;
    bom = 0;
    if (count >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        bom = 3;
        return kEncodingUtf8;
    }
    if (count >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        bom = 2;
        return kEncodingUtf16BE;
    }
    if (count >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        bom = 2;
        return kEncodingUtf16LE;
    }
    if (lookForDeclaration) {
        static const char* const kDecls[] = {"encoding=\"utf-8\"", "encoding=\"utf8\"", "encoding=\"UTF-8\"",
                                             "encoding=\"UTF8\""};
        // Tries the first 100 start positions. The spellings differ in length (15 or 16), so each
        // is checked against the end of the data before its bytes are compared; the data need not
        // be NUL-terminated.
        for (size_t i = 0; i < 100 && i + 16 <= count; ++i)
            for (const char* d : kDecls) {
                size_t n = std::strlen(d);
                if (i + n <= count && std::memcmp(bytes + i, d, n) == 0)
                    return kEncodingUtf8;
            }
    }
    return kEncodingOther;
}

char* TextToAnsi(const char* bytes, size_t count, bool lookForDeclaration)
{
    try {
        int bom = 0;
        int encoding = DetectTextEncoding(bytes, count, &bom, lookForDeclaration);
        const char* body = bytes + bom;
        size_t bodyLen = count - size_t(bom);
        std::string text;
        if (encoding == kEncodingUtf8) {
            const auto* p = reinterpret_cast<const unsigned char*>(body);
            std::u16string u = Utf8ToU16N(p, p + bodyLen);
            text = U16ToAnsi(u);
        } else if (encoding == kEncodingUtf16BE || encoding == kEncodingUtf16LE) {
            // An odd last byte is dropped by the division. The units are put together byte by
            // byte, so neither the alignment of the data nor the machine's byte order matters: 41
            // 00 read as little-endian gives 0x0041.
            std::u16string u(bodyLen / 2, u'\0');
            for (size_t i = 0; i < u.size(); ++i) {
                auto b0 = static_cast<unsigned char>(body[2 * i]);
                auto b1 = static_cast<unsigned char>(body[2 * i + 1]);
                u[i] = encoding == kEncodingUtf16LE ? char16_t(b0 | (b1 << 8)) : char16_t((b0 << 8) | b1);
            }
            text = U16ToAnsi(u);
        } else {
            text.assign(body, bodyLen);
        }
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            // CR LF and a lone CR both become one LF, so a text that mixes the two keeps its line
            // count.
            if (text[i] == '\r') {
                out += '\n';
                if (i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            } else {
                out += text[i];
            }
        }
        return HandOut(out, nullptr, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
