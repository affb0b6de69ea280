#pragma once
// Window and door records. Included by ApiTypes.h (include that).

// What windows and doors share: their library part and size.
struct API_OpeningBaseType {
    int32_t libInd;
    int32_t filler1;
    double width;
    double height;
    bool reflected;
    bool oSide;
    bool useObjLtype;  // the opening's own line type instead of its parameters'
    bool filler2;
    int16_t ltypeInd;  // line type attribute index
    uint8_t filler3[2];
};

// A window or door sits in its owner wall at objLoc (distance of its centre from the wall's
// start point along the reference line) with its sill `lower` above the wall's bottom.
struct API_WindowType {
    API_Elem_Head head;
    API_OpeningBaseType openingBase;
    API_Guid owner;
    double objLoc;
    double lower;
    int32_t filler[8];
};

struct API_DoorType {
    API_Elem_Head head;
    API_OpeningBaseType openingBase;
    API_Guid owner;
    double objLoc;
    double lower;
    int32_t filler[8];
};

// Element variation of a window that closes a wall end.
constexpr int32_t APIVarId_WallEnd = WoxFourCC("WAEN");
