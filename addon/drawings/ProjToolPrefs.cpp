/*
 * Converts between stored bytes and the settings struct by plain memory copy. Loading and storing
 * both bring the layer name into a terminated form, and storing also clears the flags that hold
 * for a single run.
 */
#include "drawings/ProjToolPrefs.h"

#include <algorithm>
#include <cstring>

// The bytes are copied straight into the struct, so a moved field would silently take over another
// field's bytes.
static_assert(offsetof(WoxProjToolPrefs, story) == 128 && offsetof(WoxProjToolPrefs, keepPositions) == 133 &&
                  offsetof(WoxProjToolPrefs, recreate) == 134 && offsetof(WoxProjToolPrefs, keepDimensions) == 135 &&
                  offsetof(WoxProjToolPrefs, rowWidth) == 136 && offsetof(WoxProjToolPrefs, reserved) == 144,
              "TBPR layout");

WoxProjToolPrefs WoxProjToolPrefs::FromBytes(const void* data, size_t size)
{
    WoxProjToolPrefs p;
    // A short record keeps the defaults for its missing tail: 136 stored bytes leave rowWidth at
    // 80.
    if (data != nullptr)
        std::memcpy(static_cast<void*>(&p), data, std::min(size, sizeof p));
    p.layerName[sizeof p.layerName - 1] = '\0';
    p.recreate = 0;
    return p;
}

WoxProjToolPrefs WoxProjToolPrefs::ForStoring() const
{
    WoxProjToolPrefs p = *this;
    // Writing the name back over itself zeroes stale bytes behind its terminator.
    p.SetLayerName(LayerName());
    p.keepPositions = 0;
    p.recreate = 0;
    p.keepDimensions = 0;
    return p;
}

std::string WoxProjToolPrefs::LayerName() const { return std::string(layerName, strnlen(layerName, sizeof layerName)); }

void WoxProjToolPrefs::SetLayerName(const std::string& utf8)
{
    const std::string text = utf8.substr(0, utf8.find('\0'));
    // With 126 ASCII bytes and a two-byte character, n starts at 127, finds a continuation byte
    // there and falls to 126, dropping the whole character.
    size_t n = text.size();
    if (n > sizeof layerName - 1) {
        n = sizeof layerName - 1;
        // A cut inside a character goes back to the character's first byte.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memset(layerName, 0, sizeof layerName);
    std::memcpy(layerName, text.data(), n);
}
