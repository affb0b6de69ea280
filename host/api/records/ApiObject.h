#pragma once
// The record of a placed library-part object (element type API_ObjectID). Part of
// ApiTypes.h, which includes it after the element head; include ApiTypes.h instead.

#include <cstdint>

// Which stories besides its own show the object.
struct API_StoryVisibility {
    bool showOnHome;
    bool showAllAbove;
    bool showAllBelow;
    bool filler0;
    int16_t showRelAbove;  // that many stories above
    int16_t showRelBelow;
    int32_t filler1;
};

struct API_ObjectType {
    API_Elem_Head head;
    int32_t libInd;     // index of the library part in the loaded library
    int32_t filler0;
    API_Coord pos;      // position in plan
    double level;       // above its story
    double angle;       // radians
    double xRatio;      // A: size along the object's x
    double yRatio;      // B: size along its y
    int16_t pen;
    int16_t mat;        // material attribute index
    bool isMirrored;
    bool filler1[3];
    API_StoryVisibility visibility;
    int32_t flags;
    int16_t ltypeInd;     // line type attribute index
    int16_t sectFill;     // cut fill; negative: a composite's index negated
    int16_t sectFillPen;
    int16_t sectBGPen;
    int16_t sectContPen;  // cut line pen
    bool useObjLtype;     // the object's own line type instead of its parameters'
    bool useObjPens;      // the object draws with the pens of this record instead of its parameters'
    int32_t filler2[6];
};
