#pragma once
// The host's Unicode string: UTF-16 text as the dialog library and the host interface
// carry it, with conversions to and from the host code page (Windows-1252) and UTF-8.

#include <cstddef>
#include <string>

namespace GS {

enum class CharCode { WinLatin1, UTF8 };

// Characters Windows-1252 cannot hold become '?', as the Windows conversion does.
std::u16string CP1252ToUTF16(const std::string& text);
std::string UTF16ToCP1252(const std::u16string& text);
// Malformed UTF-8 sequences become U+FFFD; unpaired surrogates are written as U+FFFD.
std::u16string UTF8ToUTF16(const std::string& text);
std::string UTF16ToUTF8(const std::u16string& text);

class UniString {
public:
    UniString() = default;
    UniString(const char16_t* text) : s_(text != nullptr ? text : u"") {}
    UniString(std::u16string text) : s_(std::move(text)) {}
    UniString(const char* text, CharCode code);

    static UniString FromCP1252(const std::string& text) { return UniString(CP1252ToUTF16(text)); }
    static UniString FromUTF8(const std::string& text) { return UniString(UTF8ToUTF16(text)); }

    std::string ToCP1252() const { return UTF16ToCP1252(s_); }
    std::string ToUTF8() const { return UTF16ToUTF8(s_); }
    std::string ToCStr(CharCode code) const { return code == CharCode::UTF8 ? ToUTF8() : ToCP1252(); }

    const std::u16string& Str() const { return s_; }
    const char16_t* ToUStr() const { return s_.c_str(); }
    std::size_t GetLength() const { return s_.size(); }
    bool IsEmpty() const { return s_.empty(); }
    void Clear() { s_.clear(); }

    UniString& Append(const UniString& other)
    {
        s_ += other.s_;
        return *this;
    }
    UniString& operator+=(const UniString& other) { return Append(other); }
    char16_t operator[](std::size_t i) const { return s_[i]; }

    friend bool operator==(const UniString& a, const UniString& b) { return a.s_ == b.s_; }
    friend bool operator!=(const UniString& a, const UniString& b) { return a.s_ != b.s_; }
    friend bool operator<(const UniString& a, const UniString& b) { return a.s_ < b.s_; }
    friend UniString operator+(UniString a, const UniString& b) { return a.Append(b); }

private:
    std::u16string s_;
};

}  // namespace GS
