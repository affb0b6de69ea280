// The stored records of an element layer: the element settings record (block "WXES", and the
// page record "WEAE" of the same layout) and the source element list (block "WXET").
//
// Input: a selector byte, then the bytes. Selector bit 0 clear: the bytes are a settings
// record; every text field ends within itself after reading, the bytes read are the record's
// bytes but for the text fields' last bytes, the rest is a new record's; written and read
// again it is the same record. Bit 0 set: the bytes are a source list; reading never throws,
// a list that reads writes out and reads back to the same set, a list that does not read has
// no GUID. The bytes are also a text cut into a 32-byte field: a prefix of at most 31 bytes,
// as UTF-8 never ending inside a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "elements/ElemSettings.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckSettings(const uint8_t* data, size_t size)
{
    CWoxElemSettings s;
    s.Read(data, size);
    for (const auto& [text, length] : {std::pair<const char*, size_t>{s.typeId, sizeof s.typeId},
                                       {s.hostLayer, sizeof s.hostLayer},
                                       {s.plankLayer, sizeof s.plankLayer},
                                       {s.wholeTypeId, sizeof s.wholeTypeId},
                                       {s.layerType, sizeof s.layerType}})
        Require(std::strlen(text) < length);
    const uint8_t* bytes = static_cast<const uint8_t*>(s.Bytes());
    const CWoxElemSettings fresh;
    const uint8_t* freshBytes = static_cast<const uint8_t*>(fresh.Bytes());
    for (size_t i = 0; i < CWoxElemSettings::kSize; ++i) {
        const bool textEnd = i == 31 || i == 263 || i == 439 || i == 471 || i == 503;
        if (textEnd)
            Require(bytes[i] == 0);
        else if (i < size)
            Require(bytes[i] == data[i]);
        else
            Require(bytes[i] == freshBytes[i]);
    }
    CWoxElemSettings again;
    again.Read(s.Bytes(), CWoxElemSettings::kSize);
    Require(std::memcmp(again.Bytes(), s.Bytes(), CWoxElemSettings::kSize) == 0);
}

void CheckSources(const uint8_t* data, size_t size)
{
    ElemSourceHead head;
    std::set<API_Guid> sources;
    const bool read = ReadElemSources(reinterpret_cast<const char*>(data), int64_t(size), head, sources);
    if (!read) {
        Require(sources.empty());
        return;
    }
    Require(head.count >= 0 && sources.size() <= size_t(head.count));
    const std::string written = WriteElemSources(sources);
    Require(written.size() == 16 + 16 * sources.size());
    ElemSourceHead head2;
    std::set<API_Guid> again;
    Require(ReadElemSources(written.data(), int64_t(written.size()), head2, again));
    Require(again == sources && head2.count == int32_t(sources.size()));
}

void CheckText(const uint8_t* data, size_t size, bool utf8)
{
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    char field[32];
    std::memset(field, 'z', sizeof field);
    CWoxElemSettings::SetText(field, text.c_str(), utf8);
    const size_t n = strnlen(field, sizeof field);
    Require(n <= 31 && text.compare(0, n, field, n) == 0);
    if (n < text.size()) {
        Require(utf8 || n == 31);
        if (utf8)
            // A run of continuation bytes from the start (no UTF-8) leaves nothing.
            Require(text.size() > 31 && (n == 0 || (static_cast<unsigned char>(text[n]) & 0xC0) != 0x80));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    if ((selector & 1) == 0)
        CheckSettings(data, size);
    else
        CheckSources(data, size);
    CheckText(data, size, (selector & 2) != 0);
    return 0;
}
