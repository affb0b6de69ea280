#pragma once
// The user's unit preferences: working units, dimension units and calculation units, read
// through the preferences selector with the kind of preference.

#include <cstdint>

#include "ApiTypes.h"

// ACAPI_Environment: par1 the record of the kind (out), par2 const int32_t* the kind.
constexpr uint32_t APIEnv_GetPreferencesID = WoxFourCC("GPRF");

// Preference kinds whose record is API_UnitPrefs.
constexpr int32_t APIPrefs_WorkingUnitsID = 1;
constexpr int32_t APIPrefs_DimensionID = 2;  // unit codes counted from 1
constexpr int32_t APIPrefs_CalcUnitsID = 3;
// Kind whose record is API_WorkingLevelPrefs: the project's two reference levels.
constexpr int32_t APIPrefs_WorkingLevelsID = 4;
// Kind whose record is API_FloorPlanCutPlaneDef: the floor plan's cut plane.
constexpr int32_t APIPrefs_FloorPlanCutPlaneID = 9;

// Length unit codes (working and calculation units; dimension units add 1).
constexpr int32_t APIUnit_Meter = 0;
constexpr int32_t APIUnit_Centimeter = 1;
constexpr int32_t APIUnit_Millimeter = 2;
constexpr int32_t APIUnit_FootFractionInch = 3;
constexpr int32_t APIUnit_FootDecimalInch = 4;
constexpr int32_t APIUnit_DecimalFoot = 5;  // feet and fractional inches with the fraction flag
constexpr int32_t APIUnit_FractionInch = 6;
constexpr int32_t APIUnit_DecimalInch = 7;
// Angle unit codes.
constexpr int32_t APIAngle_DecimalDegree = 0;
constexpr int32_t APIAngle_DegreeMinSec = 1;
constexpr int32_t APIAngle_Grad = 2;
constexpr int32_t APIAngle_Radian = 3;
// Area unit codes of the calculation units; 0 square metres, 3 to 7 and 9 to 10 square feet
// forms.
constexpr int32_t APIArea_SquareMeter = 0;
constexpr int32_t APIArea_SquareFoot = 3;

struct API_UnitPrefs {
    int32_t lengthUnit;
    int32_t angleUnit;
    int32_t areaUnit;  // calculation units only
    int16_t lengthDecimals;
    int16_t fractionFlag;
    int16_t angleDecimals;
    int16_t filler0;
    int32_t filler[4];
};

// The two reference levels of the project: names in the host code page, levels in metres.
struct API_WorkingLevelPrefs {
    char name1[256];
    char name2[256];
    double level1;
    double level2;
};

// The floor plan's cut plane: the height above each story's level at which the floor plan
// cuts the model (metres), and the range shown above and below it.
struct API_FloorPlanCutPlaneDef {
    double currCutLevel;
    double topCutLevel;
    double bottomCutLevel;
    int32_t filler[4];
};
