#pragma once
// Slab record. Included by ApiTypes.h (include that). The outline is in the memo.

struct API_SlabType {
    API_Elem_Head head;
    double thickness;
    double level;  // top above its story's level
    int32_t nCoords;
    int32_t filler[9];
};
