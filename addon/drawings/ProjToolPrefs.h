#pragma once
// The drawing tool's stored record "TBPR" in the main configuration file: the host layer and
// story the drawings go to and the width of a row of drawings, with three flags that the
// caller of an update sets after loading. The layer name is read bounded by its field, so
// that a damaged record without a terminator cannot run past it into the story and flags.

#include <cstddef>
#include <cstdint>
#include <string>

// "TBPR", 272 bytes, byte for byte, little-endian.
struct WoxProjToolPrefs {
    char layerName[128] = {};    // 0: the drawings' host layer, UTF-8
    int32_t story = 0;           // 128: the drawings' story index
    uint8_t reserved0 = 0;       // 132: zero
    uint8_t keepPositions = 0;   // 133: items keep the place of their existing host element; stored as 0
    uint8_t recreate = 0;        // 134: items never reuse host elements; stored as 0, cleared at loading
    uint8_t keepDimensions = 0;  // 135: groups keep their dimension lines and titles; stored as 0
    double rowWidth = 80.0;      // 136: the longest row of drawings on the story in metres; 0 one endless row
    uint8_t reserved[128] = {};  // 144: zero

    static constexpr char kTag[4] = {'T', 'B', 'P', 'R'};
    static constexpr int32_t kSize = 272;

    // The defaults (empty name, story 0, row width 80) with at most 272 stored bytes copied
    // over them; byte 134 is cleared and the name's last byte forced to 0.
    static WoxProjToolPrefs FromBytes(const void* data, size_t size);
    // The record as it is stored: the name cut to 127 bytes at a UTF-8 character boundary,
    // the rest of its field zeros, the three runtime flags 0.
    WoxProjToolPrefs ForStoring() const;

    // The name up to its terminator, never past the field.
    std::string LayerName() const;
    // The name cut to 127 bytes at a UTF-8 character boundary, the rest of the field zeros.
    void SetLayerName(const std::string& utf8);
};
static_assert(sizeof(WoxProjToolPrefs) == WoxProjToolPrefs::kSize, "TBPR is 272 bytes");
