// Text utilities: tokens, wildcards, escapes, numbers and code pages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "shell/TextUtils.h"

namespace {

// Checks the text helpers mostly by tables: each row holds an input, the expected result and often
// a name that is printed on failure. Functions that change their text in place get a fresh
// writable copy per row. The wildcard matcher is also compared with a slow, simple matcher on
// random cases and run on very long patterns. Conversions are tried with ample, tight and null
// buffers, as the last makes them count or allocate.
struct TokenCase {
    const char* name;
    const char* text;
    char separator;
    const char* token;
    const char* rest;
};

// NextToken gives the token through its second argument and returns the start of the remaining
// text. Blanks before a separator are dropped, but those at the very end of the text stay. Inside
// quotes a doubled quote doesn't end the token, and both quote characters are kept. After a
// closing quote the separator may be missing: the rest then starts at the next text, "x" in the
// sixth row.
TEST(TextUtils, NextTokenTable)
{
    const TokenCase cases[] = {
        {"quoted with space and doubled quote", "  \"x y\"\"z w\" , next", ',', "x y\"\"z w", "next"},
        {"spaces before separator trimmed", "a  ,b", ',', "a", "b"},
        {"tab before separator kept", "a\t,b", ',', "a\t", "b"},
        {"last token keeps trailing blanks", "abc  ", ',', "abc  ", ""},
        {"empty token", ",b", ',', "", "b"},
        {"quoted then other text without separator", "\"q\" x", ',', "q", "x"},
        {"unterminated quote runs to the end", "\"abc", ',', "abc", ""},
        {"empty text", "", ',', "", ""},
    };
    for (const auto& c : cases) {
        std::string buf(c.text);
        char* token = nullptr;
        char* rest = NextToken(buf.data(), &token, c.separator);
        EXPECT_STREQ(token, c.token) << c.name;
        EXPECT_STREQ(rest, c.rest) << c.name;
    }
}

TEST(TextUtils, GetTokenNAndSplit)
{
    // Numbers count from 0, and a number past the last token gives an empty string, not a null
    // pointer.
    const struct {
        const char* text;
        int n;
        const char* expected;
    } cases[] = {{"a, b ,c", 0, "a"}, {"a, b ,c", 1, "b"}, {"a, b ,c", 2, "c"}, {"a, b ,c", 5, ""}, {"a", 1, ""}};
    for (const auto& c : cases) {
        std::string buf(c.text);
        EXPECT_STREQ(GetTokenN(buf.data(), c.n, ','), c.expected) << c.text << " #" << c.n;
    }
    std::string buf = "one; \"two;2\" ;three";
    // The vector starts with one entry to show that SplitTokens replaces old content: three tokens
    // are expected, not four. The separator inside the quotes doesn't split.
    std::vector<char*> tokens{nullptr};
    SplitTokens(tokens, buf.data(), ';');
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_STREQ(tokens[0], "one");
    EXPECT_STREQ(tokens[1], "two;2");
    EXPECT_STREQ(tokens[2], "three");
}

TEST(TextUtils, WildcardMatchTable)
{
    // A last star also matches nothing, but a star with another star somewhere after it needs at
    // least one character left. So "a**" refuses "a" and accepts "ab".
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*.lua", "x.lua", true},  {"*.lua", ".lua", true},   {"*.lua", "x.luac", false},
        {"*", "a", true},          {"*", "", true},           {"a**", "a", false},
        {"a**", "ab", true},       {"*b*", "abc", true},      {"*b*", "ac", false},
        {"?", "", false},          {"?", "x", true},          {"a?c", "abc", true},
        {"abc", "abd", false},     {"", "", true},            {"", "a", false},
        {"cnc*.lua", "cnc_fanuc.lua", true},                  {"*x*y", "axbxy", true},
        {"*x*y", "axbx", false},   {"ab", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
}

TEST(TextUtils, WildcardMatchWithManyStarsFinishes)
{
    // Patterns come from settings files and scripts; a naive search would not end here.
    std::string text(200, 'a');
    std::string pattern;
    for (int i = 0; i < 20; ++i)
        pattern += "*a";
    // The text has no "b", so the match must fail. A search that tries each way of placing the
    // stars among 200 letters would take far too long to find that out.
    EXPECT_FALSE(WildcardMatch((pattern + "*b").c_str(), text.c_str()));
    EXPECT_TRUE(WildcardMatch((pattern + "*").c_str(), text.c_str()));
}

TEST(TextUtils, WildcardMatchOfAMillionStars)
{
    // Neither the stack nor the memory grows with the pattern or the text.
    const std::string stars(1000000, '*');
    // The last star ties "zz" to the end of the text: "abzz" ends so, while "abz" ends in "bz" and
    // the empty text is too short.
    EXPECT_TRUE(WildcardMatch((stars + "zz").c_str(), "abzz"));
    EXPECT_FALSE(WildcardMatch((stars + "zz").c_str(), "abz"));
    EXPECT_FALSE(WildcardMatch((stars + "zz").c_str(), ""));
    const std::string longText(1000000, 'a');
    EXPECT_TRUE(WildcardMatch((stars + "a").c_str(), longText.c_str()));
    // Here the first star looks for a "b" through a million letters and finds none, so the stars
    // behind it never matter.
    EXPECT_FALSE(WildcardMatch(("*b" + stars).c_str(), longText.c_str()));
}

// The matching rules as written, tried position by position: the oracle for random cases.
bool ReferenceMatch(const std::string& p, size_t pi, const std::string& t, size_t ti)
{
    for (;;) {
        if (pi == p.size())
            return ti == t.size();
        // A star at the end of the pattern accepts whatever is left, including nothing.
        if (p[pi] == '*') {
            const size_t tail = pi + 1;
            if (tail == p.size())
                return true;
            // With no further star the tail has a fixed length, as each of its characters takes
            // one of the text. It can fit only at the very end, so the position jumps there: for
            // "*.lua" and "x.lua" the tail is 4 long and matching goes on at position 1. Too short
            // a rest fails.
            if (p.find('*', tail) == std::string::npos) {
                const size_t tailLen = p.size() - tail;
                if (t.size() - ti < tailLen)
                    return false;
                ti = t.size() - tailLen;
                pi = tail;
                continue;
            }
            // The loop stops before the end of the text, which gives the rule that a star followed
            // by a later one needs a character left. For "a**" and "a" it starts at 1 with size 1,
            // tries nothing and fails.
            for (size_t k = ti; k < t.size(); ++k)
                if (ReferenceMatch(p, tail, t, k))
                    return true;
            return false;
        }
        // A question mark stands for exactly one character, so it fails at the end of the text
        // like a letter does.
        if (ti == t.size() || (p[pi] != '?' && p[pi] != t[ti]))
            return false;
        ++pi;
        ++ti;
    }
}

TEST(TextUtils, WildcardMatchAgreesWithTheRulesOnRandomCases)
{
    // The fixed seed gives the same 20000 cases in each run, so a failure can be repeated.
    std::mt19937 rng(16);
    // The star is listed twice to make patterns with several stars more frequent; the index below
    // stays under 5 and so never picks the terminator.
    const char patternChars[] = "ab?**";
    for (int n = 0; n < 20000; ++n) {
        std::string p, t;
        for (size_t i = rng() % 8; i > 0; --i)
            p += patternChars[rng() % 5];
        for (size_t i = rng() % 8; i > 0; --i)
            t += "ab"[rng() % 2];
        ASSERT_EQ(WildcardMatch(p.c_str(), t.c_str()), ReferenceMatch(p, 0, t, 0)) << p << " vs " << t;
    }
}

TEST(TextUtils, CompareWildcardList)
{
    // The result is 0 when some pattern fits, ignoring case and the blank after a separator.
    // Otherwise the sign tells how the pattern sorts against the text: "b*" comes after "a",
    // giving 1, and before "c", giving -1.
    EXPECT_EQ(CompareWildcardList("*.xml, *.LUA", "Script.lua", ','), 0);
    EXPECT_EQ(CompareWildcardList("b*", "a", ','), 1);
    EXPECT_EQ(CompareWildcardList("b*", "c", ','), -1);
    // A long list is taken whole: neither its last pattern nor the end of a long one is lost.
    const std::string filler(300, 'x');
    EXPECT_EQ(CompareWildcardList((filler + "|wall*").c_str(), "Wall A", '|'), 0);
    // The final "x" must count: if the long pattern were cut before it, the stars alone would
    // match any text and the result would be 0.
    EXPECT_NE(CompareWildcardList((std::string(100000, '*') + "x").c_str(), "Wall A", '|'), 0);
}

TEST(TextUtils, CaseAndTrim)
{
    EXPECT_EQ(StrCmpNoCase("ABC", "abc"), 0);
    EXPECT_LT(StrCmpNoCase("abc", "ABD"), 0);
    EXPECT_GT(StrCmpNoCase("abcd", "ABC"), 0);

    char t1[] = " \t x y \r\n";
    EXPECT_STREQ(TrimChars(t1), "x y");
    // A second argument replaces the default set of blanks. Only the ends are trimmed, as the
    // space inside "x y" above shows.
    char t2[] = "--x--";
    EXPECT_STREQ(TrimChars(t2, "-"), "x");
    char t3[] = "   ";
    EXPECT_STREQ(TrimChars(t3), "");
    EXPECT_STREQ(SkipSpaces(" \t\r\nq "), "q ");
}

// The result counts the characters without the terminator; with no buffer it is the full length
// needed. The five entities have 6, 5, 6, 4 and 4 characters, 25 together. Writing stops at the
// first piece that doesn't fit: "a<b" in 4 bytes gives just "a", and in 6 bytes "a&lt;" plus the
// terminator, with no room for "b".
TEST(TextUtils, XmlEscapeTable)
{
    const struct {
        const char* name;
        const char* text;
        size_t capacity;  // 0: no buffer
        const char* written;
        size_t result;
    } cases[] = {
        {"all five, length only", "\"&'<>", 0, nullptr, 25},
        {"all five into room", "\"&'<>", 64, "&quot;&amp;&apos;&lt;&gt;", 25},
        {"entity that does not fit is left out whole", "a<b", 4, "a", 1},
        {"entity that just fits", "a<b", 6, "a&lt;", 5},
        {"plain text cut", "abcdef", 4, "abc", 3},
        {"one byte buffer", "abc", 1, "", 0},
    };
    for (const auto& c : cases) {
        if (c.capacity == 0) {
            EXPECT_EQ(XmlEscape(c.text, nullptr, 0), c.result) << c.name;
            continue;
        }
        char buffer[64];
        // Filled with a visible letter so that a missing terminator would make the comparison
        // fail.
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(XmlEscape(c.text, buffer, c.capacity), c.result) << c.name;
        EXPECT_STREQ(buffer, c.written) << c.name;
    }
}

TEST(TextUtils, XmlUnescape)
{
    char buffer[64];
    // The five known entities become one character each. An unknown one such as "&x;" and a lone
    // "&" are copied as they are, which gives 16 characters.
    EXPECT_EQ(XmlUnescape("&lt;a &amp; b&gt; &quot;&apos; &x; &", buffer, sizeof buffer), 16u);
    EXPECT_STREQ(buffer, "<a & b> \"' &x; &");
    EXPECT_EQ(XmlUnescape("&amp;&amp;", nullptr, 0), 2u);
    char small[3];
    EXPECT_EQ(XmlUnescape("&lt;&lt;&lt;", small, sizeof small), 2u);
    EXPECT_STREQ(small, "<<");
}

TEST(TextUtils, StrReplaceAllAndUnescape)
{
    // The search goes from left to right without overlap: in "aaa" the first two letters become
    // "b" and the last stays. An empty search text changes nothing, as it would otherwise be found
    // at every position.
    const struct {
        const char* text;
        const char* find;
        const char* repl;
        const char* expected;
    } replaces[] = {{"aaa", "aa", "b", "ba"}, {"abc", "", "x", "abc"}, {"a.b.c", ".", "::", "a::b::c"}, {"", "a", "b", ""}};
    for (const auto& c : replaces) {
        std::string s(c.text);
        EXPECT_EQ(StrReplaceAll(s, c.find, c.repl), c.expected) << c.text;
    }

    // "\x" needs two hex digits in either case; with fewer, or with another letter as in "\x4G",
    // the text stays as written. An unknown escape and a backslash at the end stay too.
    const struct {
        const char* text;
        const char* expected;
    } escapes[] = {
        {"a\\\\b", "a\\b"},       {"\\n\\r\\t", "\n\r\t"}, {"\\x41", "A"},     {"\\x4G", "\\x4G"},
        {"\\x6a\\x6A", "jj"},     {"\\q", "\\q"},          {"end\\", "end\\"}, {"\\x4", "\\x4"},
    };
    for (const auto& c : escapes) {
        std::string s(c.text);
        UnescapeText(s);
        EXPECT_EQ(s, c.expected) << c.text;
    }
}

TEST(TextUtils, Numbers)
{
    const struct {
        // The result lies from 0 up to but not including the divisor: -720.5 leaves -0.5, and
        // adding 360 gives 359.5. A value just short of a full turn, 359.999995, counts as 0.
        double a, b, expected;
    } mods[] = {{-1, 360, 359}, {359.999995, 360, 0}, {725, 360, 5}, {360, 360, 0}, {-720.5, 360, 359.5}};
    for (const auto& c : mods)
        EXPECT_NEAR(FloatModPositive(c.a, c.b), c.expected, 1e-9) << c.a << " mod " << c.b;
    // Values close to zero have no sign: 5e-6 is inside the tolerance and -2e-5 is outside it.
    EXPECT_EQ(SignTol(5e-6), 0);
    EXPECT_EQ(SignTol(-2e-5), -1);
    EXPECT_EQ(SignTol(1), 1);
}

TEST(TextUtils, FormatTextCutsAndTerminates)
{
    char buffer[6];
    EXPECT_EQ(FormatText(buffer, sizeof buffer, "%d", 42), 2);
    EXPECT_STREQ(buffer, "42");
    // On a cut the result is the number of characters stored, 5, and not the 8 that the whole text
    // would need, as snprintf would return.
    EXPECT_EQ(FormatText(buffer, sizeof buffer, "%s", "abcdefgh"), 5);
    EXPECT_STREQ(buffer, "abcde");
    try {
        ThrowRuntimeError("bad %s #%d", "thing", 7);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bad thing #7");
    }
}

// Å Ä Ö å ä ö in Windows-1252, UTF-16 and UTF-8.
const char kAnsiNordic[] = "\xC5\xC4\xD6\xE5\xE4\xF6";
const char16_t kU16Nordic[] = u"\u00C5\u00C4\u00D6\u00E5\u00E4\u00F6";
const char kUtf8Nordic[] = "\xC3\x85\xC3\x84\xC3\x96\xC3\xA5\xC3\xA4\xC3\xB6";

TEST(TextUtils, CodePagesRoundTrip)
{
    char16_t u[32];
    EXPECT_EQ(AnsiToUnicode(u, kAnsiNordic, 32), 6);
    EXPECT_EQ(std::u16string(u), kU16Nordic);

    char a[32];
    EXPECT_EQ(UnicodeToAnsi(a, kU16Nordic, 32), 6);
    EXPECT_STREQ(a, kAnsiNordic);

    char u8[32];
    // The counts leave out the terminator. Each of the six letters takes one unit in UTF-16 and
    // two bytes in UTF-8, hence 12.
    EXPECT_EQ(UnicodeToUtf8(u8, kU16Nordic, 32), 12);
    EXPECT_STREQ(u8, kUtf8Nordic);

    EXPECT_STREQ(Utf8ToAnsi(kUtf8Nordic, a, 32), kAnsiNordic);
    EXPECT_STREQ(AnsiToUtf8(kAnsiNordic, u8, 32), kUtf8Nordic);

    // With a null buffer the conversion allocates its result, and the caller frees it with
    // std::free.
    std::unique_ptr<char, decltype(&std::free)> own(AnsiToUtf8("\x80 \xE4", nullptr, 0), &std::free);
    EXPECT_STREQ(own.get(), "\xE2\x82\xAC \xC3\xA4");  // the euro sign lives at 0x80
    // The euro sign goes back to the single byte 0x80. The three bytes after it form one
    // character, so they give one question mark, not three.
    own.reset(Utf8ToAnsi("\xE2\x82\xAC\xE4\xB8\xAD", nullptr, 0));
    EXPECT_STREQ(own.get(), "\x80?");  // a character the code page lacks becomes '?'
}

TEST(TextUtils, CodePagesCutAtWholeCharacters)
{
    char u8[6];
    // Two letters take 4 bytes and the terminator a fifth. The third letter needs two more, so it
    // is left out whole and one byte stays unused.
    EXPECT_EQ(UnicodeToUtf8(u8, kU16Nordic, sizeof u8), 4);  // never half a sequence
    EXPECT_STREQ(u8, "\xC3\x85\xC3\x84");
    char small[4];
    EXPECT_STREQ(AnsiToUtf8(kAnsiNordic, small, sizeof small), "\xC3\x85");
    char16_t u[3];
    // For UTF-16 the size counts units, not bytes: 3 units hold two letters and the terminator.
    EXPECT_EQ(AnsiToUnicode(u, "abc", 3), 2);
    // Malformed UTF-8 does not run past the end.
    char a[8];
    // The lead byte C3 announces a second byte that isn't there; it becomes a question mark and
    // reading stops at the terminator.
    EXPECT_STREQ(Utf8ToAnsi("a\xC3", a, sizeof a), "a?");
}

TEST(TextUtils, DetectEncodingAndTextToAnsi)
{
    // Starts at -1 so that a value written by the call can be told from the old one. It receives
    // the length of the mark in bytes, 3 for UTF-8 and 0 when there is none.
    int bom = -1;
    EXPECT_EQ(DetectTextEncoding("\xEF\xBB\xBFx", 4, &bom, false), kEncodingUtf8);
    EXPECT_EQ(bom, 3);
    EXPECT_EQ(DetectTextEncoding("\xFE\xFF", 2, &bom, false), kEncodingUtf16BE);
    EXPECT_EQ(DetectTextEncoding("\xFF\xFEx", 3, &bom, false), kEncodingUtf16LE);
    const char decl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><woxbuilder/>";
    // The last argument allows the encoding named in an XML declaration to count. With false the
    // same bytes are not recognised, as no mark stands in front. The size leaves out the literal's
    // terminator.
    EXPECT_EQ(DetectTextEncoding(decl, sizeof decl - 1, &bom, true), kEncodingUtf8);
    EXPECT_EQ(bom, 0);
    EXPECT_EQ(DetectTextEncoding(decl, sizeof decl - 1, &bom, false), kEncodingOther);

    // UTF-16 LE with a mark and CR LF line ends.
    const std::string le("\xFF\xFE" "a\0\r\0\n\0\xE4\0\r\0b\0", 14);
    std::unique_ptr<char, decltype(&std::free)> t(TextToAnsi(le.data(), le.size(), false), &std::free);
    EXPECT_STREQ(t.get(), "a\n\xE4\nb");
    const std::string be("\xFE\xFF\0a\0\xC5", 6);
    t.reset(TextToAnsi(be.data(), be.size(), false));
    EXPECT_STREQ(t.get(), "a\xC5");
    // The first CR stands alone and the second belongs to the LF, so these three characters become
    // two line feeds. The mark in front doesn't appear in the result.
    const std::string u8 = std::string("\xEF\xBB\xBF") + kUtf8Nordic + "\r\r\n";
    t.reset(TextToAnsi(u8.data(), u8.size(), false));
    EXPECT_EQ(std::string(t.get()), std::string(kAnsiNordic) + "\n\n");
    t.reset(TextToAnsi("x\ry", 3, false));
    EXPECT_STREQ(t.get(), "x\ny");
}

}  // namespace
