/*
 * Turns a value into text and a unit label according to the host's unit preferences.
 * ReadUnitSettings brings the three kinds of preferences to one set of zero-based codes. Lengths
 * and angles then go through the dialog library's formatter, while areas and volumes are converted
 * and printed here with three decimals. The labels are string literals, so the caller has nothing
 * to free.
 */
#include "shell/host/Units.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ApiPreferences.h"
#include "DGUnit.h"
#include "shell/ApiForward.h"

namespace {

constexpr double kSquareFeetPerSquareMetre = 10.763910417;
constexpr double kCubicFeetPerCubicMetre = 35.31466672106482;

struct UnitSettings {
    int32_t lengthCode = 0;
    int32_t angleCode = 0;
    int32_t areaCode = 0;
    short precision1 = 3;
    short flag = 0;
    short precision2 = 1;
};

UnitSettings ReadUnitSettings(int32_t prefKind)
{
    UnitSettings s;
    int32_t hostKind = prefKind == kUnitPrefsCalc        ? APIPrefs_CalcUnitsID
                       : prefKind == kUnitPrefsDimension ? APIPrefs_DimensionID
                                                         : APIPrefs_WorkingUnitsID;
    API_UnitPrefs prefs;
    std::memset(&prefs, 0, sizeof prefs);
    if (ACAPI_Environment(APIEnv_GetPreferencesID, &prefs, &hostKind, nullptr) != NoError)
        return s;
    // Dimension preferences count their units from 1, the others from 0; subtracting the base
    // gives both the same codes. A dimension lengthUnit of 3 becomes code 2, millimetres.
    int32_t base = hostKind == APIPrefs_DimensionID ? 1 : 0;
    s.lengthCode = prefs.lengthUnit - base;
    s.angleCode = prefs.angleUnit - base;
    // Only the calculation preferences supply an area unit; for the other kinds code 0 keeps areas
    // and volumes metric.
    s.areaCode = hostKind == APIPrefs_CalcUnitsID ? prefs.areaUnit : 0;
    s.precision1 = prefs.lengthDecimals;
    s.flag = prefs.fractionFlag;
    s.precision2 = prefs.angleDecimals;
    return s;
}

// Volumes follow the area code too. Code 8 lies between the imperial ones but stays metric.
bool IsImperialArea(int32_t areaCode) { return (areaCode >= 3 && areaCode <= 7) || areaCode == 9 || areaCode == 10; }

short LengthUnitType(int32_t code, short flag)
{
    switch (code) {
    case 1:
        return DG_UNIT_CENTIMETER;
    case 2:
        return DG_UNIT_MILLIMETER;
    case 3:
        return DG_UNIT_FOOT_FRACTION_INCH;
    case 4:
        return DG_UNIT_FOOT_DECIMAL_INCH;
    case 5:
        // Code 5 is the only one whose unit type depends on the fraction flag.
        return flag != 0 ? DG_UNIT_FOOT_FRACTION_INCH : DG_UNIT_DECIMAL_FOOT;
    case 6:
        return DG_UNIT_FRACTION_INCH;
    case 7:
        return DG_UNIT_DECIMAL_INCH;
    default:
        return DG_UNIT_METER;
    }
}

short AngleUnitType(int32_t code)
{
    switch (code) {
    case 0:
        return DG_UNIT_DECIMAL_DEGREE;
    case 1:
        return DG_UNIT_DEGREE_MIN_SEC;
    case 2:
        return DG_UNIT_GRAD;
    default:
        return DG_UNIT_RADIAN;
    }
}

const char* LengthLabel(int32_t code)
{
    switch (code) {
    case 1:
        return "cm";
    case 2:
        return "mm";
    case 3:
    // Foot formats get an empty label, not null.
    case 4:
    case 5:
        return "";
    case 6:
    case 7:
        return "\"";
    default:
        return "m";
    }
}

const char* AngleLabel(int32_t code)
{
    switch (code) {
    case 0:
        return "deg";
    case 1:
        return "deg min sec";
    case 2:
        return "grad";
    default:
        return "rad";
    }
}

void Put(char* buffer, size_t size, const char* text)
{
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, size, "%s", text);
}

}  // namespace

const char* FormatValueInUnits(double value, int32_t unitKind, char* buffer, size_t size, int32_t prefKind,
                               int32_t* unitCodes)
{
    DGUnitData unit;
    // Fields not overwritten below keep what DGGetUnit supplied.
    DGGetUnit(&unit);
    UnitSettings s = ReadUnitSettings(prefKind);
    // Filled before the kind is looked at, so area and volume calls get the codes as well.
    if (unitCodes != nullptr) {
        unitCodes[0] = s.lengthCode;
        unitCodes[1] = s.angleCode;
    }
    if (unitKind == kUnitArea || unitKind == kUnitVolume) {
        bool imperial = IsImperialArea(s.areaCode);
        double factor = unitKind == kUnitArea ? kSquareFeetPerSquareMetre : kCubicFeetPerCubicMetre;
        // An area of 2 square metres with an imperial code becomes 21.5278 and is printed as
        // "21.528" with the label "sqf".
        const double shown = imperial ? value * factor : value;
        // The first call only measures and the second prints, so large values are complete here
        // and are cut only by Put, to the caller's buffer.
        std::string text(size_t(std::snprintf(nullptr, 0, "%.3f", shown)), '\0');
        std::snprintf(&text[0], text.size() + 1, "%.3f", shown);
        Put(buffer, size, text.c_str());
        if (unitKind == kUnitArea)
            return imperial ? "sqf" : "m2";
        return imperial ? "ft3" : "m3";
    }
    // Every kind other than area, volume and angle is treated as a length.
    const char* label = unitKind == kUnitAngle ? AngleLabel(s.angleCode) : LengthLabel(s.lengthCode);
    if (buffer == nullptr)
        return label;
    unit.lengthUnit = LengthUnitType(s.lengthCode, s.flag);
    unit.angleUnit = AngleUnitType(s.angleCode);
    unit.lengthPrecision = s.precision1;
    unit.fractionFlag = s.flag;
    unit.anglePrecision = s.precision2;
    // The formatter takes angles in radians, as the value comes.
    short kind = unitKind == kUnitAngle ? DG_UNIT_KIND_ANGLE : DG_UNIT_KIND_LENGTH;
    // The temporaries live until the end of this statement, long enough for Put to copy the text.
    Put(buffer, size, DGDoubleToStringUnit(&unit, value, kind).ToCP1252().c_str());
    return label;
}
