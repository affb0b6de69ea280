#pragma once
// The stored records of an element layer object: the element settings record (block
// "WXES", 664 bytes, little-endian; the add and edit page keeps the same record as "WEAE" in
// the main configuration file) and the list of the host elements a layer was made from
// (block "WXET").
//
// Texts of the settings record live in fixed fields. A stored block is copied over the
// record as it is, so a damaged block could give a text without its terminator, which
// would then run on into the numbers behind it: reading ends every text field with a zero
// byte, and writing cuts a text to its field less one byte (a UTF-8 name at a character
// boundary).

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "ApiTypes.h"

// A cut-plane setting, 16 bytes, kept inside the settings record and passed by value.
struct ElemCutPlane {
    uint8_t use = 0;       // the plan shows the cut at this plane
    uint8_t absolute = 0;  // the height is absolute (else the story's own cut plane)
    uint8_t written = 0;   // set when the record is saved; not compared
    uint8_t zero = 0;
    int32_t mode = 0;      // the reference chosen on the settings dialog; compared only
    double height = 0.0;   // absolute height in metres

    // use, absolute and mode equal, the heights closer than 1e-4.
    bool Equals(const ElemCutPlane& other) const;
};
static_assert(sizeof(ElemCutPlane) == 16, "a cut-plane setting is 16 bytes");

struct CWoxElemSettings {
    char typeId[32];             // element type id chosen on the add and edit page
    uint8_t bottomSet;           // "Bottom:" checked
    uint8_t topSet;              // "Top:" checked
    uint8_t zero34[6];
    double bottomLevel;          // absolute heights
    double topLevel;
    double anchorOffset;         // offset of the element's own anchor
    int32_t wallAnchor;          // anchor code on a source wall
    int32_t roofAnchor;          // anchor code on a source roof or slab
    double normalOffset;         // "Move right:" / "Move up:"
    uint8_t zero80[33];
    uint8_t useGrid;             // align stud spacing to the grid
    uint8_t zero114[6];
    double tilt;                 // radians; pi/2 is vertical
    int32_t levelReference;      // "Level relative to:", kept for the page only
    uint8_t manualPlankIds;
    uint8_t continuous;          // continuous top and bottom
    uint8_t zero134[2];
    char hostLayer[128];         // UTF-8 name of the host layer of the element objects
    double roofRaise;            // raise roofs during conversion (negative lowers)
    uint8_t forceOversizes;      // force door and window oversizes
    uint8_t elevationsInStory;   // show elevations in the story below
    uint8_t zero274[6];
    double bottomOversize;       // negative skips
    double topOversize;
    double sideOversize;
    int32_t elevationStory;
    uint8_t zero308[4];
    char plankLayer[128];        // UTF-8 name of the default host layer for planks, boards, projections
    char wholeTypeId[32];        // type id of the whole element, on the master of a multi-layer element
    char layerType[32];          // the layer entry's type
    ElemCutPlane planCut;        // floor-plan cut plane
    ElemCutPlane projCut;        // cut plane of the top projection of element drawings
    uint8_t zero536[128];

    static constexpr size_t kSize = 664;

    CWoxElemSettings() { Reset(); }
    // A new record: all zero with the tilt pi/2.
    void Reset();
    // Reset, then at most 664 bytes of a stored record copied over it (a shorter record
    // leaves the rest as a new record has it); every text field ends with a zero byte.
    void Read(const void* bytes, size_t size);
    // Ends every text field with a zero byte.
    void TerminateTexts();
    // The record's bytes as stored.
    const void* Bytes() const { return this; }

    // Writes a text into a field, cut to the field less one byte; a UTF-8 text is cut at a
    // character boundary. The rest of the field is zeroed.
    static void SetText(char* field, size_t fieldSize, const char* text, bool utf8);
    template <size_t N>
    static void SetText(char (&field)[N], const char* text, bool utf8 = false)
    {
        SetText(field, N, text, utf8);
    }
};
static_assert(sizeof(CWoxElemSettings) == CWoxElemSettings::kSize, "the element settings record is 664 bytes");
static_assert(offsetof(CWoxElemSettings, bottomLevel) == 40 && offsetof(CWoxElemSettings, wallAnchor) == 64 &&
                  offsetof(CWoxElemSettings, normalOffset) == 72 && offsetof(CWoxElemSettings, useGrid) == 113 &&
                  offsetof(CWoxElemSettings, tilt) == 120 && offsetof(CWoxElemSettings, levelReference) == 128 &&
                  offsetof(CWoxElemSettings, manualPlankIds) == 132 && offsetof(CWoxElemSettings, continuous) == 133 &&
                  offsetof(CWoxElemSettings, hostLayer) == 136 && offsetof(CWoxElemSettings, roofRaise) == 264 &&
                  offsetof(CWoxElemSettings, forceOversizes) == 272 &&
                  offsetof(CWoxElemSettings, bottomOversize) == 280 &&
                  offsetof(CWoxElemSettings, elevationStory) == 304 && offsetof(CWoxElemSettings, plankLayer) == 312 &&
                  offsetof(CWoxElemSettings, wholeTypeId) == 440 && offsetof(CWoxElemSettings, layerType) == 472 &&
                  offsetof(CWoxElemSettings, planCut) == 504 && offsetof(CWoxElemSettings, projCut) == 520 &&
                  offsetof(CWoxElemSettings, zero536) == 536,
              "the element settings record's fields are where they are stored");

constexpr char kElemSettingsTag[4] = {'W', 'X', 'E', 'S'};
constexpr char kElemPageSettingsTag[4] = {'W', 'E', 'A', 'E'};
constexpr char kElemSourcesTag[4] = {'W', 'X', 'E', 'T'};
constexpr char kElemOptionsTag[4] = {'W', 'X', 'E', 'U'};

// Head of the source element list: the GUID count, then zeros.
struct ElemSourceHead {
    int32_t count = 0;
    int32_t zero = 0;
    uint8_t zero8[8] = {};
};
static_assert(sizeof(ElemSourceHead) == 16, "the source list head is 16 bytes");

// Reads a "WXET" payload into head and set (both cleared first). A block of 15 bytes or
// less is ignored. A count below 0, one whose block size would not fit in 32 bits, or one
// that states more GUIDs than the block holds keeps the head and reads no GUID. True when
// the head's GUIDs were read.
bool ReadElemSources(const char* bytes, int64_t size, ElemSourceHead& head, std::set<API_Guid>& sources);
// The payload as written: the head with the set's real count, then the GUIDs in set order.
std::string WriteElemSources(const std::set<API_Guid>& sources);
