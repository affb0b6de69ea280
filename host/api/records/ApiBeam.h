#pragma once
// Beam record. Included by ApiTypes.h (include that).

struct API_BeamType {
    API_Elem_Head head;
    API_Coord begC;
    API_Coord endC;
    double width;
    double height;
    double level;  // top above its story's level
    int32_t filler[8];
};
