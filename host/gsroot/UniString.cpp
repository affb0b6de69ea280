/*
 * Converts text between Windows-1252, UTF-8 and the UTF-16 that UniString stores. Decoding goes
 * through single code points, which PutUTF8 and PutUTF16 write out in their target form. Bad input
 * never stops a conversion; a replacement character takes its place.
 */
#include "UniString.h"

namespace GS {

namespace {
// Windows-1252 0x80-0x9F; 0 where the code page leaves the byte undefined (those bytes
// map to the C1 control of the same value, as Windows does).
const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void PutUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: the upper bits go into the lead byte, the low six into the
        // continuation byte.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void PutUTF16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        // Splits the 20 bits left after the subtraction: U+1F600 gives 0xF600, hence D83D and
        // DE00.
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}
}  // namespace

std::u16string CP1252ToUTF16(const std::string& text)
{
    std::u16string r;
    r.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0)
            r += kHigh[c - 0x80];
        else
            r += char16_t(c);
    }
    return r;
}

std::string UTF16ToCP1252(const std::u16string& text)
{
    std::string r;
    r.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            r += char(c);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            // The second test accepts a control character whose byte the code page leaves
            // undefined, so U+0081 returns to 0x81 and such bytes survive a round trip.
            if ((kHigh[i] != 0 && kHigh[i] == c) || (kHigh[i] == 0 && c == char16_t(0x80 + i))) {
                mapped = char(0x80 + i);
                break;
            }
        }
        // The loop works on UTF-16 units, so a character stored as a surrogate pair yields two
        // question marks.
        r += mapped;
    }
    return r;
}

std::u16string UTF8ToUTF16(const std::string& text)
{
    std::u16string r;
    r.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell the length; 0 marks a byte that cannot start a sequence,
        // such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + size_t(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are malformed too.
        static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused as overlong.
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            r += char16_t(0xFFFD);
            // Skips one byte, not the supposed length, so that valid text after a broken sequence
            // is kept: E2 82 41 gives two U+FFFD and then "A".
            ++i;
            continue;
        }
        PutUTF16(r, cp);
        i += size_t(len);
    }
    return r;
}

std::string UTF16ToUTF8(const std::u16string& text)
{
    std::string r;
    r.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low surrogate has been used up as well; without this step it would be read again
            // as unpaired.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        PutUTF8(r, c);
    }
    return r;
}

UniString::UniString(const char* text, CharCode code)
{
    std::string t = text != nullptr ? text : "";
    // A null text makes an empty string.
    s_ = code == CharCode::UTF8 ? UTF8ToUTF16(t) : CP1252ToUTF16(t);
}

}  // namespace GS
