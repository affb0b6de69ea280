#pragma once
// Attribute records of the host: pens, layers, line types, fills, composites, surface
// materials, fonts, pen tables, profiles and building materials. Every kind numbers its attributes from 1 and
// names them uniquely (names compare without regard to case). No logic lives here.

#include <cstdint>

#include "ApiTypes.h"

// Attribute kinds; the numbers are the host's.
enum API_AttrTypeID : int32_t {
    API_ZombieAttrID = 0,
    API_PenID = 1,
    API_LayerID = 2,
    API_LinetypeID = 3,
    API_FilltypeID = 4,
    API_CompWallID = 5,  // composites
    API_MaterialID = 6,  // surface materials
    API_FontID = 10,
    API_PenTableID = 12,
    API_ProfileID = 13,  // complex profiles of beams
    API_BuildingMaterialID = 17,
    API_LastAttributeID = API_BuildingMaterialID
};

// Layer flags in the attribute header.
constexpr int16_t APILay_Hidden = 0x01;
constexpr int16_t APILay_Locked = 0x02;
constexpr int16_t APILay_NotMine = 0x04;  // reserved by another team member

struct API_RGBColor {
    double red;  // 0 to 1
    double green;
    double blue;
};

struct API_Attr_Head {
    API_AttrTypeID typeID;
    int16_t index;  // from 1
    int16_t flags;  // layers: APILay_...
    API_Guid guid;
    char name[256];  // host code page
};

struct API_PenType {
    API_Attr_Head head;
    API_RGBColor rgb;
    double width;  // mm on paper
};

struct API_LayerType {
    API_Attr_Head head;
    int32_t intersectionGroup;  // the 32-bit class field directly after the header; 0 none
};

struct API_LinetypeType {
    API_Attr_Head head;
    int32_t kind;  // 0 solid, 1 dashed, 2 symbol
    double period;
};

struct API_FilltypeType {
    API_Attr_Head head;
    int32_t kind;  // 0 vector, 1 solid, 2 empty
    double spacing;
};

struct API_CompWallType {
    API_Attr_Head head;
    int16_t skinCount;
    int16_t filler;
    double totalThickness;
};

// One skin of a composite, in the definitions (API_AttributeDef::compositeSkins).
struct API_CompositeSkin {
    int16_t buildingMaterial;  // building-material index
    int16_t fillIndex;         // cut fill of the skin
    int16_t flags;
    int16_t filler;
    double thickness;
};

struct API_MaterialType {
    API_Attr_Head head;
    API_RGBColor surfaceRGB;
    double transparency;  // 0 opaque to 1
};

// Font metrics in the font's design units.
struct API_FontType {
    API_Attr_Head head;
    int16_t substituteFont;  // the font whose metrics stand in for this one, 0 none
    int16_t filler1[9];
    int16_t ascent;          // above the base line
    int16_t descent;         // below the base line
    int16_t filler2;
    int16_t lineGap;         // added between lines
};
static_assert(offsetof(API_FontType, ascent) == 300 && offsetof(API_FontType, descent) == 302 &&
                  offsetof(API_FontType, lineGap) == 306,
              "font metrics at the bytes the add-on reads");

// A pen table: a named set of pens the project keeps besides its pens. The model is drawn
// with the pen table whose inModel is set (at most one), layouts with the one whose
// inLayouts is set.
struct API_PenTableType {
    API_Attr_Head head;
    bool inModel;    // the first field after the header
    bool inLayouts;
    int16_t filler[3];
};

// A complex profile: a drawing (in the definitions) whose polygon items make the section
// of the beams that use it. The host fills the counts when it hands the record out.
struct API_ProfileType {
    API_Attr_Head head;
    int32_t itemCount;     // items of its drawing
    int32_t polygonCount;  // of which polygon items
};

struct API_BuildingMaterialType {
    API_Attr_Head head;
    int16_t cutFill;          // fill index
    int16_t cutFillPen;       // pen index
    int16_t cutFillBgPen;     // pen index
    int16_t surfaceMaterial;  // surface-material index shown by elements of this building material
};

union API_Attribute {
    uint8_t bytes[LargestOf<API_Attr_Head, API_PenType, API_LayerType, API_LinetypeType,
                            API_FilltypeType, API_CompWallType, API_MaterialType, API_FontType,
                            API_PenTableType, API_ProfileType, API_BuildingMaterialType>()];
    API_Attr_Head header;
    API_PenType pen;
    API_LayerType layer;
    API_LinetypeType linetype;
    API_FilltypeType filltype;
    API_CompWallType compWall;
    API_MaterialType material;
    API_FontType font;
    API_PenTableType penTable;
    API_ProfileType profile;
    API_BuildingMaterialType buildingMaterial;
};

// Definitions that do not fit the record. The host allocates the handles it hands out;
// the caller frees them with BMKillHandle.
struct API_AttributeDef {
    GSHandle compositeSkins;  // API_CompositeSkin[skinCount]
    // Profiles: the drawing as drawing data of the host's vector images
    // (vi::VectorImage::ExportHandle); it must import and hold at least one polygon item.
    GSHandle profileDrawing;
};

// Environment request 'PROJ' (par1: API_ProjectInfo*): the current project's file.
constexpr uint32_t APIEnv_ProjectID = WoxFourCC("PROJ");

struct API_ProjectInfo {
    bool untitled;       // no file yet
    char location[1024]; // the project file's full path (Windows form), when titled
};
