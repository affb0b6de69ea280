#pragma once
// Column record. Included by ApiTypes.h (include that).

struct API_ColumnType {
    API_Elem_Head head;
    API_Coord origoPos;
    double width;   // x extent of the core
    double depth;   // y extent of the core
    double angle;
    double bottomOffset;
    double height;
    int32_t filler[8];
};
