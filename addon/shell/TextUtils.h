#pragma once
// Small text utilities shared by the whole add-on. Texts are NUL-terminated 8-bit strings
// in the host code page (Windows-1252) unless a name says otherwise. Nothing here keeps
// state between calls.

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define WOX_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define WOX_PRINTF(fmtIndex, firstArg)
#endif

// --- formatting and numbers ---

// printf into the buffer, always terminated when size > 0. On overflow (or an encoding
// error) the text is cut and size - 1 is returned, else the printed length.
int FormatText(char* buffer, int size, const char* format, ...) WOX_PRINTF(3, 4);
int VFormatText(char* buffer, int size, const char* format, va_list args);

[[noreturn]] void ThrowRuntimeError(const char* format, ...) WOX_PRINTF(1, 2);

// a modulo b moved into [0, b); a result within 1e-5 below b is 0.
double FloatModPositive(double a, double b);
// 0 when |x| < 1e-5, else -1 or 1.
int SignTol(double x);

// --- texts ---

// Byte comparison after C (ASCII) lower-casing: the difference of the first unequal bytes.
int StrCmpNoCase(const char* a, const char* b);
// Lower case of the host code page (letters with diacritics included).
unsigned char AnsiToLower(unsigned char c);
void AnsiLowerInPlace(char* text);

// Removes characters of the set (default blanks " \t\r\n") from the end, then the start.
char* TrimChars(char* text, const char* set = nullptr);
char* SkipSpaces(char* text);
const char* SkipSpaces(const char* text);

// Cuts the next token out of the text in place (quoted tokens keep doubled quotes) and
// returns the rest after it and the blanks that follow.
char* NextToken(char* text, char** token, char separator);
// The n-th token (0-based), or the empty text at the end when there are fewer.
char* GetTokenN(char* text, int n, char separator);
void SplitTokens(std::vector<char*>& tokens, char* text, char separator);

// '*' and '?' matching, case-sensitive. A '*' followed later by another '*' never matches
// an empty rest of the text ("a**" does not match "a"); settings rely on it.
bool WildcardMatch(const char* pattern, const char* text);
// 0 when any pattern of the separated list matches the text (both lower-cased), else -1 or
// 1 from comparing the pattern text with the text.
int CompareWildcardList(const char* patterns, const char* text, char separator);

// Escapes " & ' < > as entities. With a buffer, stops before an entity or character that
// no longer fits (one byte is kept for the NUL) and returns the length written; without a
// buffer returns the full escaped length.
size_t XmlEscape(const char* text, char* buffer, size_t capacity);
// Replaces the five entities by their characters; other ampersands are copied. Same buffer
// rules as XmlEscape.
size_t XmlUnescape(const char* text, char* buffer, size_t capacity);

// Replaces every occurrence of find (an empty find changes nothing).
std::string& StrReplaceAll(std::string& text, const std::string& find, const std::string& replacement);
// Resolves \\ \n \r \t and \xHH in place; any other backslash stays.
void UnescapeText(std::string& text);

// --- code pages: Windows-1252, UTF-16 and UTF-8 ---
// Sizes count units of the buffer (bytes or char16_t) including the terminating NUL; the
// results are always terminated when size > 0 and are cut at a whole character. Each
// returns the number of units written without the NUL. Characters Windows-1252 cannot
// hold become '?'; malformed UTF-8 or UTF-16 becomes U+FFFD.

int UnicodeToAnsi(char* buffer, const char16_t* text, int size);
int AnsiToUnicode(char16_t* buffer, const char* text, int size);
int UnicodeToUtf8(char* buffer, const char16_t* text, int size);
// Without a buffer the result is allocated with malloc (free it with free) and returned,
// null on failure; with a buffer the buffer is returned.
char* Utf8ToAnsi(const char* utf8, char* buffer, int size);
char* AnsiToUtf8(const char* text, char* buffer, int size);

// The same conversions on whole strings.
std::u16string AnsiToU16(const std::string& text);
std::string U16ToAnsi(const std::u16string& text);
std::string U16ToUtf8(const std::u16string& text);
std::u16string Utf8ToU16(const std::string& text);

// --- text files of any encoding ---

enum TextEncoding { kEncodingOther = 0, kEncodingUtf8 = 1, kEncodingUtf16BE = 2, kEncodingUtf16LE = 3 };

// From a byte-order mark, or (lookForDeclaration) an XML encoding declaration of UTF-8.
int DetectTextEncoding(const char* bytes, size_t count, int* bomLength, bool lookForDeclaration);
// A new malloc'd text in the host code page with LF line ends; null on allocation failure.
char* TextToAnsi(const char* bytes, size_t count, bool lookForDeclaration);
