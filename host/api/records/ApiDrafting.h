#pragma once
// Library-part objects and the drafting elements (text, label). Part of ApiTypes.h,
// which includes it after the element head; include ApiTypes.h instead.

// Lengths in metres, angles in radians.
struct API_ObjectType {
    API_Elem_Head head;
    int16_t pen;
    int16_t ltypeInd;
    int16_t mat;
    int16_t sectFill;
    int16_t sectFillPen;
    int16_t sectBGPen;
    int16_t sectContPen;
    int16_t filler1;
    int32_t libInd;
    int32_t filler2;
    API_Coord pos;
    double level;
    double angle;
    double xRatio;  // A
    double yRatio;  // B
    bool useObjLtype;
    bool reflected;
};

// Face bits: 1 bold, 2 italic, 4 underline. Justification: 0 left, 1 centre, 2 right, 3 full.
struct API_TextType {
    API_Elem_Head head;
    int16_t pen;
    int16_t faceBits;
    int16_t font;
    int16_t filler1;
    int32_t just;
    int32_t filler2;
    double size;  // mm on paper
    double angle;
    API_Coord loc;
    uint8_t fixedSize;  // 1: the size is on paper whatever the scale
};

// A label: its text's own settings, those of its frame text and the pens of text, leader
// and arrow.
struct API_LabelType {
    API_Elem_Head head;
    int16_t textPen;
    int16_t faceBits;
    int16_t font;
    int16_t filler1;
    int32_t just;
    int32_t filler2;
    double size;
    int16_t frameFont;
    int16_t frameFaceBits;
    int16_t leaderPen;
    int16_t arrowPen;
    double frameSize;
    API_Guid parent;
    API_Coord begC;
};
