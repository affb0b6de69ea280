#pragma once
// The linear dimension (API_DimensionID) and the angle dimension (API_AngleDimensionID).
// Part of ApiTypes.h, which includes it after the element head; include ApiTypes.h instead.
//
// The add-on addresses some of these fields by their byte offsets (its element field
// tables), so the offsets are part of the contract and checked below.

#include <cstddef>
#include <cstdint>

// The marker at the ends of a dimension line.
struct API_MarkerData {
    int32_t markerType;
    int16_t filler;
    int16_t markerPen;
    double markerSize;  // mm on paper
};

enum API_DimensionKind : int32_t {
    APIDim_Linear = 0,
    APIDim_Cumulative = 1
};

// A linear dimension: its line, witness lines, texts and markers. Face bits: 1 bold,
// 2 italic, 4 underline.
struct API_DimensionType {
    API_Elem_Head head;
    int16_t linPen;             // the dimension line
    int16_t filler0;
    API_DimensionKind dimKind;  // linear or cumulative
    int32_t witnessKind;        // how the witness lines are drawn
    int32_t filler1;
    double witnessGap;          // between the measured point and the witness line
    double witnessLength;
    int16_t textPen;
    int16_t filler2;
    int16_t textFont;
    int16_t filler3;
    double textSize;            // mm on paper
    API_Coord refC;             // a point of the dimension line
    API_Coord direction;        // its direction
    uint8_t filler4[102];
    int16_t faceBits;
    uint8_t filler5[112];
    API_MarkerData marker;
};

static_assert(offsetof(API_DimensionType, linPen) == 112 && offsetof(API_DimensionType, textPen) == 144 &&
                  offsetof(API_DimensionType, textFont) == 148 && offsetof(API_DimensionType, textSize) == 152 &&
                  offsetof(API_DimensionType, faceBits) == 294 && offsetof(API_DimensionType, marker) == 408 &&
                  offsetof(API_DimensionType, marker) + offsetof(API_MarkerData, markerPen) == 414 &&
                  offsetof(API_DimensionType, marker) + offsetof(API_MarkerData, markerSize) == 416,
              "dimension record offsets");

// An angle dimension: the angle between two arms, drawn as an arc of a radius.
struct API_AngleDimensionType {
    API_Elem_Head head;
    int16_t linPen;      // the arc
    int16_t filler0;
    int32_t filler1;
    API_Coord origC;     // the vertex of the angle
    API_MarkerData marker;
    API_Coord begC;      // a point on the first arm
    API_Coord endC;      // a point on the second arm
    int16_t textPen;
    int16_t textFont;
    int16_t faceBits;
    int16_t filler2;
    double textSize;     // mm on paper
    uint8_t filler3[608];
    double radius;       // of the dimension arc
};

static_assert(offsetof(API_AngleDimensionType, linPen) == 112 &&
                  offsetof(API_AngleDimensionType, marker) + offsetof(API_MarkerData, markerPen) == 142 &&
                  offsetof(API_AngleDimensionType, marker) + offsetof(API_MarkerData, markerSize) == 144 &&
                  offsetof(API_AngleDimensionType, textPen) == 184 &&
                  offsetof(API_AngleDimensionType, textSize) == 192 && offsetof(API_AngleDimensionType, radius) == 808,
              "angle dimension record offsets");
