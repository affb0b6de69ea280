#pragma once
// Records of the 2D elements made from drawing primitives (texts, polylines, fills,
// hotspots, drawings), the drawing primitives themselves and the enumeration of an element's
// primitives. Lines and arcs are in ApiElemGeometry.h. An element record of one of these
// kinds is read from and written to an API_Element through its bytes (ElemRecordAs).

#include <cstdint>
#include <cstring>

#include "ApiElemGeometry.h"
#include "ApiTypes.h"

struct API_DrawingBox {
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};

// The text element (API_TextType) is in records/ApiDrafting.h.

// Polyline element (API_PolyLineID): its points and parts in the memo polygon.
struct API_PolyLineType {
    API_Elem_Head head;
    int16_t pen;
    int16_t ltypeInd;
    int32_t filler;
    API_Polygon poly;
};

// Fill element (API_HatchID): its contours and arcs in the memo polygon.
struct API_HatchType {
    API_Elem_Head head;
    int16_t contPen;
    int16_t ltypeInd;
    int16_t fillInd;
    int16_t fillPen;
    int16_t bkgPen;
    int16_t filler;
    API_Polygon poly;
};

// Hotspot element (API_HotspotID): a point of the floor plan.
struct API_HotspotType {
    API_Elem_Head head;
    int16_t pen;
    int16_t filler1[3];
    API_Coord pos;
};

// Drawing element (API_DrawingID): the picture of other elements, kept in its drawing data.
struct API_DrawingType {
    API_Elem_Head head;
    double drawingScale;  // the scale the content was drawn at (100: 1:100)
    double magnification; // placed size / drawn size
    int32_t sizing;       // 1 fit to the frame, 2 keep the drawn size
    int32_t anchorPoint;  // 0 none, 1..9 as API_AnchorID
    int32_t frameKind;    // 0 no frame
    int32_t colorMode;    // 0 as drawn
    bool isCutWithFrame;
    bool filler1[3];
    int16_t penTableInd;  // the pen table of the drawing, 0 the model's pens
    int16_t filler2;
    API_Coord pos;
    API_DrawingBox bounds;
    GSHandle drawingData;  // from APIDb_StopDrawingDataID; the host takes it at creation
    char name[256];
};

template <class T>
T ElemRecordAs(const API_Element& element)
{
    static_assert(sizeof(T) <= sizeof(API_Element), "an element record fits the element");
    T rec;
    std::memcpy(static_cast<void*>(&rec), &element, sizeof(T));
    return rec;
}

template <class T>
void SetElemRecord(API_Element& element, const T& rec)
{
    static_assert(sizeof(T) <= sizeof(API_Element), "an element record fits the element");
    std::memcpy(static_cast<void*>(&element), &rec, sizeof(T));
}

// ---- Drawing primitives --------------------------------------------------------------------

enum API_PrimTypeID : int32_t {
    API_PrimPointID = 1,
    API_PrimLineID = 2,
    API_PrimArcID = 3,
    API_PrimTextID = 4,
    API_PrimPLineID = 5,
    API_PrimTriID = 6,
    API_PrimPolyID = 7,
    API_PrimPictID = 8,
    API_PrimCtrl_BegID = 9,
    API_PrimCtrl_HatchBorderBegID = 10,  // fill control: the fill of the polygons that follow
    API_PrimCtrl_HatchBorderEndID = 11,
    API_PrimCtrl_HatchLinesBegID = 12,   // fill control: the same for the fill's lines
    API_PrimCtrl_HatchLinesEndID = 13,
    API_PrimCtrl_EndID = 14
};

struct API_Prim_Head {
    API_PrimTypeID typeID;
    int16_t pen;
    int16_t layer;
    int32_t drwIndex;
    int16_t ltypeInd;
    int16_t filler;
};

struct API_PrimLine {
    API_Prim_Head head;
    API_Coord c1;
    API_Coord c2;
};

struct API_PrimArc {
    API_Prim_Head head;
    API_Coord origC;
    double r;
    double mainAxisDir;
    double ratio;
    double begAng;
    double endAng;
    bool whole;
    bool reflected;
};

// Text primitive: its 8-bit text comes as par1, its UTF-16 text (or null) as par2.
struct API_PrimText {
    API_Prim_Head head;
    int16_t textPen;  // below 1: the head's pen
    int16_t font;
    int16_t faceBits;
    int16_t filler1;
    API_AnchorID anchor;
    int32_t filler2;
    API_Coord loc;
    double angle;
    double size;  // millimetres on paper
};

// Polyline primitive: nCoords points (0-based API_Coord array as par1).
struct API_PrimPLine {
    API_Prim_Head head;
    int32_t nCoords;
    int32_t filler;
};

// Polygon primitive: par1 the coordinates (1-based, nCoords + 1 entries, each contour closed),
// par2 the contour ends (nSubPolys + 1 entries), par3 the arcs (nArcs API_PolyArc).
struct API_PrimPoly {
    API_Prim_Head head;
    int32_t nCoords;
    int32_t nSubPolys;
    int32_t nArcs;
    bool fill;
    bool filler[3];
};

// Fill control: the fill of the polygons and lines that follow (hasFill false: none).
struct API_PrimHatchBorder {
    API_Prim_Head head;
    bool hasFill;
    bool filler[1];
    int16_t fillInd;
    int16_t fillPen;
    int16_t bkgPen;
};

union API_PrimElement {
    uint8_t bytes[LargestOf<API_Prim_Head, API_PrimLine, API_PrimArc, API_PrimText, API_PrimPLine,
                            API_PrimPoly, API_PrimHatchBorder>()];
    API_Prim_Head header;
    API_PrimLine line;
    API_PrimArc arc;
    API_PrimText text;
    API_PrimPLine pline;
    API_PrimPoly poly;
    API_PrimHatchBorder hatchBorder;
};

// Called once per primitive of an element; par1..par3 as the primitive's kind says.
using ShapePrimsProc = GSErrCode (*)(const API_PrimElement* prim, const void* par1, const void* par2,
                                     const void* par3);

// Database selectors of the drawing data: while the collection runs, every created element
// goes into the drawing's data instead of the model.
// 'BIDF' par1: const double* drawing scale.
constexpr uint32_t APIDb_StartDrawingDataID = WoxFourCC("BIDF");
// 'EIDF' par1: GSHandle* the drawing's data (to be handed to the drawing's record),
// par2: API_DrawingBox* its bounds.
constexpr uint32_t APIDb_StopDrawingDataID = WoxFourCC("EIDF");
// 'GSCL' par1: double* the scale of the current database (100: 1:100).
constexpr uint32_t APIDb_GetDrawingScaleID = WoxFourCC("GSCL");
