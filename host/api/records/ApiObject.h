#pragma once
// The record of a placed library-part object (element type API_ObjectID). Part of
// ApiTypes.h, which includes it after the element head; include ApiTypes.h instead.

#include <cstddef>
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

// The host's own object settings (useObj..., fixedSize) are stored, copied and kept in
// project files; the simulated host gives them no other effect. They sit in what was
// padding, so records saved before they had names read as all settings off.
// The object's attributes are the seven 16-bit fields pen, ltypeInd, mat, sectFill,
// sectFillPen, sectBGPen and sectContPen.
struct API_ObjectType {
    API_Elem_Head head;
    int32_t libInd;     // index of the library part in the loaded library
    bool useObjPens;        // the object's own pens instead of its parameters'
    bool useObjMaterials;   // its own surface materials
    bool useObjSectAttrs;   // its own cut fill and cut pens
    bool filler0;
    API_Coord pos;      // position in plan
    double level;       // above its story
    double angle;       // radians
    double xRatio;      // A: size along the object's x
    double yRatio;      // B: size along its y
    int16_t pen;
    int16_t mat;        // material attribute index
    bool isMirrored;
    bool fixedSize;     // A and B stay as given when the part would resize the object
    bool filler1[2];
    API_StoryVisibility visibility;
    int32_t flags;
    int16_t ltypeInd;     // line type attribute index
    int16_t sectFill;     // cut fill; negative: a composite's index negated
    int16_t sectFillPen;
    int16_t sectBGPen;
    int16_t sectContPen;  // cut line pen
    bool useObjLtype;     // the object's own line type instead of its parameters'
    bool filler3;
    int32_t filler2[6];
};

// Project files keep the record's bytes: the named fields stay where they were.
static_assert(offsetof(API_ObjectType, useObjPens) == 116 && offsetof(API_ObjectType, pen) == 168 &&
                  offsetof(API_ObjectType, mat) == 170 && offsetof(API_ObjectType, isMirrored) == 172 &&
                  offsetof(API_ObjectType, fixedSize) == 173 && offsetof(API_ObjectType, visibility) == 176 &&
                  offsetof(API_ObjectType, ltypeInd) == 192 && offsetof(API_ObjectType, sectFill) == 194 &&
                  offsetof(API_ObjectType, sectFillPen) == 196 && offsetof(API_ObjectType, sectBGPen) == 198 &&
                  offsetof(API_ObjectType, sectContPen) == 200,
              "object record layout");
