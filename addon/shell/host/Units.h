#pragma once
// Values as text in the user's units.

#include <cstddef>
#include <cstdint>

// Unit kinds of FormatValueInUnits.
constexpr int32_t kUnitArea = -123;
constexpr int32_t kUnitVolume = -124;
constexpr int32_t kUnitAngle = 4;
constexpr int32_t kUnitLength = 6;
// Preference kinds: anything else reads the working units.
constexpr int32_t kUnitPrefsWorking = 0;
constexpr int32_t kUnitPrefsDimension = 2;
constexpr int32_t kUnitPrefsCalc = 3;

// The value (metres, radians, square or cubic metres) as text in the units of the host
// preferences of the kind, into the buffer (cut to its size; none without a buffer), and
// the unit label. unitCodes, when given, gets the length and the angle unit code. When the
// preferences cannot be read: metres and degrees, three length decimals.
const char* FormatValueInUnits(double value, int32_t unitKind, char* buffer, size_t size, int32_t prefKind,
                               int32_t* unitCodes);
