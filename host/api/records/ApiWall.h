#pragma once
// The wall-relation record. Part of ApiTypes.h, which includes it after the element head;
// include ApiTypes.h instead.

// One connection of a wall relation: the other wall and which of its ends meets.
struct API_WallPart {
    API_Guid guid;
    int32_t endFlag;
    int32_t filler;
};
static_assert(sizeof(API_WallPart) == 24, "connection items are 24 bytes");

// How one wall meets the others; handles released with ACAPI_DisposeWallRelationHdls.
struct API_WallRelation {
    API_WallPart** conBeg;    // walls connected at this wall's start point
    int32_t nConBeg;
    int32_t filler1;
    API_WallPart** conEnd;    // walls connected at this wall's end point
    int32_t nConEnd;
    int32_t filler2;
    API_WallPart** conRef;    // this wall's end on another wall's reference line
    int32_t nConRef;
    int32_t filler3;
    API_WallPart** conOnRef;  // another wall's end on this wall's reference line
    int32_t nConOnRef;
    int32_t filler4;
    API_WallPart** conCross;  // crossing walls
    int32_t nConCross;
    int32_t filler5;
    int32_t filler6[16];
};
