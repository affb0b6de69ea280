#pragma once
// The drill tool's settings record "WODR" (40 bytes, version 0, little-endian) in the main
// configuration file.

#include <cstdint>

constexpr char kDrillRecordTag[4] = {'W', 'O', 'D', 'R'};
constexpr int32_t kDrillRecordSize = 40;
constexpr int32_t kDrillRecordVersion = 0;

struct WoxDrillSettings {
    int32_t mode;     // 0 at the clicked position, 1 where two planks' middle lines cross
    int32_t side;     // 0 Top, 1 Front, 2 Bottom, 3 Back, 4 Begin, 5 End
    double x;         // along the side's x axis; 0 takes the clicked position
    double y;         // along the side's y axis; 0 takes the clicked position
    double depth;     // 0 through the piece
    double diameter;
};
static_assert(sizeof(WoxDrillSettings) == kDrillRecordSize, "the WODR record is 40 bytes");

// Every field zero: the click mode on the Top side.
WoxDrillSettings ZeroDrillSettings();

// The stored bytes (a record of version 0) copied over a zeroed record, at most 40 of them; a
// stored real that is not finite reads as 0. Null or no bytes give the zeroed record.
WoxDrillSettings DecodeDrillSettings(const char* stored, int32_t size);

// The side as the dialog shows it: the stored side when it is 0 to 5, else 0 (Top).
int32_t DrillSideOrTop(int32_t side);

// The stored record (another version or none: the zeroed record).
WoxDrillSettings ReadDrillSettings();
// All 40 bytes, version 0.
void WriteDrillSettings(const WoxDrillSettings& settings);
