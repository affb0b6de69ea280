#pragma once
// Unit formatting of the dialog library: a value in metres or radians as the user's units
// show it.

#include "UniString.h"

// Length unit types.
constexpr short DG_UNIT_METER = 1;
constexpr short DG_UNIT_CENTIMETER = 2;
constexpr short DG_UNIT_MILLIMETER = 3;
constexpr short DG_UNIT_DECIMAL_INCH = 5;
constexpr short DG_UNIT_FOOT_FRACTION_INCH = 6;
constexpr short DG_UNIT_FRACTION_INCH = 7;
constexpr short DG_UNIT_FOOT_DECIMAL_INCH = 8;
constexpr short DG_UNIT_DECIMAL_FOOT = 9;
// Angle unit types.
constexpr short DG_UNIT_DECIMAL_DEGREE = 10;
constexpr short DG_UNIT_DEGREE_MIN_SEC = 11;
constexpr short DG_UNIT_GRAD = 12;
constexpr short DG_UNIT_RADIAN = 13;

// What a value is: DGDoubleToStringUnit formats angles (radians) and lengths (metres).
constexpr short DG_UNIT_KIND_ANGLE = 4;
constexpr short DG_UNIT_KIND_LENGTH = 6;

struct DGUnitData {
    short lengthUnit = DG_UNIT_METER;
    short angleUnit = DG_UNIT_DECIMAL_DEGREE;
    // Decimals of decimal lengths; a fractional inch is shown to 1/2^lengthPrecision.
    short lengthPrecision = 3;
    short fractionFlag = 0;
    short anglePrecision = 2;
};

// The library's current unit description.
void DGGetUnit(DGUnitData* unit);
// The text of a value: lengths in metres, angles in radians. Forms with feet carry the
// marks of feet and inches, and degrees with minutes and seconds their marks; every other
// form is the bare number (its unit label is the caller's).
GS::UniString DGDoubleToStringUnit(const DGUnitData* unit, double value, short kind);
