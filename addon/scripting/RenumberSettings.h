#pragma once
// The renumber dialog's choices, kept in the main configuration file: one block per target
// kind ("TBRP" planks, "TBRE" elements, "TBRT" trusses), version 0, 40 bytes.

#include <cstdint>

struct CWoxRenumSettings {
    char startId[32];    // the starting ID, NUL-terminated (at most 31 characters)
    uint8_t unique;      // 1: every element its own ID
    uint8_t order;       // 0 y first, 1 x first, 3 clockwise around the centre, 4 around the origin
    uint8_t reverse;     // 1: reverse order
    uint8_t reserved[5]; // 0
};
static_assert(sizeof(CWoxRenumSettings) == 40, "the renumber settings block is 40 bytes");

constexpr char kRenumPlanksTag[4] = {'T', 'B', 'R', 'P'};
constexpr char kRenumElemsTag[4] = {'T', 'B', 'R', 'E'};
constexpr char kRenumTrussesTag[4] = {'T', 'B', 'R', 'T'};

// Zeroes the record, then takes the stored block of the tag: one of another version is
// ignored, a shorter one read as far as it goes (the rest stays 0). The start ID always ends
// within its field, whatever the block holds. True when a block was taken.
bool ReadRenumSettings(const char tag[4], CWoxRenumSettings& record);
// Stores the record under the tag (version 0), its start ID cut to 31 characters.
void WriteRenumSettings(const char tag[4], const CWoxRenumSettings& record);
