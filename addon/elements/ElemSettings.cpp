/*
 * Moves element settings and source GUID lists between raw stored bytes and memory. The settings
 * record is its own stored form, so Read copies bytes straight over it, while the source list is a
 * 16-byte head followed by 16-byte GUIDs.
 */
#include "elements/ElemSettings.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kElemSettingsPi = 3.14159265358979323846;

}  // namespace

bool ElemCutPlane::Equals(const ElemCutPlane& other) const
{
    return use == other.use && absolute == other.absolute && mode == other.mode &&
           std::fabs(height - other.height) < 1e-4;
}

void CWoxElemSettings::Reset()
{
    // Clears the object's bytes directly and runs in the constructor, so the record must not gain
    // members such as std::string or virtual functions.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    tilt = kElemSettingsPi / 2;
}

void CWoxElemSettings::Read(const void* bytes, size_t size)
{
    Reset();
    // A 500-byte block fills the record up to byte 499; planCut and projCut behind it stay zero
    // from the Reset.
    if (bytes != nullptr)
        std::memcpy(static_cast<void*>(this), bytes, size < kSize ? size : kSize);
    TerminateTexts();
}

void CWoxElemSettings::TerminateTexts()
{
    typeId[sizeof typeId - 1] = 0;
    hostLayer[sizeof hostLayer - 1] = 0;
    plankLayer[sizeof plankLayer - 1] = 0;
    wholeTypeId[sizeof wholeTypeId - 1] = 0;
    layerType[sizeof layerType - 1] = 0;
}

void CWoxElemSettings::SetText(char* field, size_t fieldSize, const char* text, bool utf8)
{
    if (fieldSize == 0)
        return;
    std::memset(field, 0, fieldSize);
    if (text == nullptr)
        return;
    size_t n = std::strlen(text);
    if (n > fieldSize - 1) {
        // In a 4-byte field, "ab" plus a two-byte character starts at n 3, a continuation byte,
        // and steps back to 2, so "ab" is copied.
        n = fieldSize - 1;
        // A cut inside a UTF-8 character goes back to the character's first byte.
        if (utf8)
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                --n;
    }
    std::memcpy(field, text, n);
}

bool ReadElemSources(const char* bytes, int64_t size, ElemSourceHead& head, std::set<API_Guid>& sources)
{
    head = ElemSourceHead();
    sources.clear();
    if (bytes == nullptr || size <= 15)
        return false;
    try {
        std::memcpy(&head, bytes, sizeof head);
        const int64_t count = head.count;
        constexpr int64_t kMaxCount = (int64_t(std::numeric_limits<int32_t>::max()) - int64_t(sizeof head)) / 16;
        // A 40-byte block leaves 24 bytes after the head: count 1 is read and the spare 8 bytes
        // ignored, count 2 is refused.
        if (count < 0 || count > kMaxCount || size - int64_t(sizeof head) < count * 16)
            return false;
        for (int64_t i = 0; i < count; ++i) {
            API_Guid g;
            std::memcpy(&g, bytes + sizeof head + i * 16, sizeof g);
            sources.insert(g);
        }
        return true;
    } catch (const std::exception&) {
        head = ElemSourceHead();
        sources.clear();
        return false;
    }
}

std::string WriteElemSources(const std::set<API_Guid>& sources)
{
    ElemSourceHead head;
    // An empty set still gives the 16-byte head, which ReadElemSources accepts as a list of none.
    head.count = int32_t(sources.size());
    std::string out(reinterpret_cast<const char*>(&head), sizeof head);
    for (const API_Guid& g : sources)
        out.append(reinterpret_cast<const char*>(&g), sizeof g);
    return out;
}
