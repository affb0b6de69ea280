/*
 * Turns a pair of XML documents into one binary block and back. A block has a 16-byte header
 * (string count, total size, eight zero bytes), then strings that each follow their length, then
 * zero padding to a multiple of eight. Writing formats each document and converts it to UTF-8;
 * reading checks the sizes, takes out at most two strings and parses them, so an absent string
 * gives an empty document.
 */
#include "elements/ElemOptions.h"

#include <sstream>

#include "shell/TextUtils.h"

// The stored form of the option and corner documents ("WXEU", "WESE").

namespace {

int32_t ReadI32(const char* p)
{
    uint32_t v = 0;
    // Lowest byte first in the block, whatever the machine's own order. The uint8_t cast keeps
    // bytes above 0x7F from being sign-extended.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(p[i]);
    return int32_t(v);
}

void PutI32(std::string& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

std::string ToUtf8(const std::string& text) { return U16ToUtf8(AnsiToU16(text)); }
std::string FromUtf8(const std::string& text) { return U16ToAnsi(Utf8ToU16(text)); }

// The formatted XML of a document ("" when empty).
std::string FormatDoc(const XmlNode& root)
{
    if (root.IsEmpty())
        return std::string();
    std::ostringstream out;
    // The nodes hold ANSI text; asking pugixml for UTF-8 writes their bytes unchanged, and ToUtf8
    // converts them afterwards.
    root.Raw().print(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

XmlNode ParseDoc(const std::string& utf8, const char* rootName, std::vector<std::string>* errors)
{
    if (utf8.empty())
        return XmlNode();
    const std::string text = FromUtf8(utf8);
    XmlParseError error;
    XmlNode root = XmlParseText(text, nullptr, &error);
    if (root.IsEmpty() && errors != nullptr)
        errors->push_back(std::string(rootName) + ": " + error.Message());
    return root;
}

}  // namespace

bool ParseElemXmlBlock(const char* bytes, size_t size, ElemXmlPair& out, std::vector<std::string>* errors)
{
    out = ElemXmlPair();
    if (bytes == nullptr || size < 16)
        return false;
    const int32_t count = ReadI32(bytes);
    const int32_t total = ReadI32(bytes + 4);
    if (total < 16 || size_t(total) > size)
        return false;
    std::string strings[2];
    // 64 bits wide, so that offset + len cannot overflow for a huge stored length.
    int64_t offset = 16;
    for (int32_t i = 0; i < count && i < 2; ++i) {
        if (offset + 4 > total)
            break;
        const int32_t len = ReadI32(bytes + offset);
        offset += 4;
        // A negative length leaves this string empty and reading goes on with the next.
        if (len < 0)
            continue;
        if (offset + len > total)
            break;
        strings[i].assign(bytes + offset, size_t(len));
        offset += len;
    }
    // A document that does not parse is reported in errors only; the block still counts as read.
    out.first = ParseDoc(strings[0], "elemoptions", errors);
    out.second = ParseDoc(strings[1], "elemcorners", errors);
    return true;
}

std::string FormatElemXmlBlock(const ElemXmlPair& docs)
{
    const std::string strings[2] = {ToUtf8(FormatDoc(docs.first)), ToUtf8(FormatDoc(docs.second))};
    std::string out;
    PutI32(out, 2);
    // Holds the place of the total size, which is known only after the padding.
    PutI32(out, 0);
    out.append(8, '\0');
    for (const std::string& s : strings) {
        PutI32(out, int32_t(s.size()));
        out += s;
    }
    // The outer % 8 adds nothing to a full multiple: 29 bytes get 3, 32 get none.
    out.append((8 - out.size() % 8) % 8, '\0');
    const std::string total = [&] {
        std::string t;
        PutI32(t, int32_t(out.size()));
        return t;
    }();
    out.replace(4, 4, total);
    return out;
}

