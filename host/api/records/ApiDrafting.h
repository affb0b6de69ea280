#pragma once
// The drafting elements text and label. Part of ApiTypes.h,
// which includes it after the element head; include ApiTypes.h instead.

enum API_AnchorID : int32_t {
    APIAnc_LT = 1, APIAnc_MT, APIAnc_RT,
    APIAnc_LM, APIAnc_MM, APIAnc_RM,
    APIAnc_LB, APIAnc_MB, APIAnc_RB
};

// Text element (API_TextID). Face bits: 1 bold, 2 italic, 4 underline. Justification:
// 0 left, 1 centre, 2 right, 3 full. The content is in the host code page.
struct API_TextType {
    API_Elem_Head head;
    int16_t pen;
    int16_t faceBits;
    int16_t font;
    int16_t filler1;
    int32_t just;
    API_AnchorID anchor;
    double size;  // mm on paper
    double angle;
    API_Coord loc;
    uint8_t fixedSize;  // 1: the size is on paper whatever the scale
    uint8_t filler3[7];
    char content[256];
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
