#pragma once
// Element memos: the variable-size parts of an element that travel beside its record.
// The handles and the string inside a memo belong to whoever received the memo; release
// them with ACAPI_DisposeElemMemoHdls.

#include <cstdint>

#include "ApiTypes.h"

namespace GS {
class UniString;  // UniString.h of the host library gsroot
}

// --- library-part parameters ---

// Parameter type codes. Every code other than text, separator and title holds a number.
enum API_AddParID : int32_t {
    APIParT_Undef = 0,
    APIParT_Integer = 1,
    APIParT_Length = 2,
    APIParT_Angle = 3,
    APIParT_RealNum = 4,
    APIParT_LightSw = 5,
    APIParT_ColRGB = 6,
    APIParT_Intens = 7,
    APIParT_LineTyp = 8,
    APIParT_Mater = 9,
    APIParT_FillPat = 10,
    APIParT_PenCol = 11,
    APIParT_CString = 12,
    APIParT_Boolean = 13,
    APIParT_Separator = 14,
    APIParT_Title = 15,
};

// typeMod of a parameter.
constexpr int16_t API_ParSimple = 0;
constexpr int16_t API_ParArray = 2;

// Units of a text value, terminator included.
constexpr int32_t API_UAddParStrLen = 256;
constexpr int32_t API_NameLen = 32;

// One parameter. Arrays hold dim1 rows of dim2 columns (dim2 0 counts as one column) in
// value.array: doubles row by row, or for texts zero-terminated UTF-16 strings packed one
// after another in the same order.
struct API_AddParType {
    API_AddParID typeID;
    int16_t typeMod;  // API_ParSimple or API_ParArray
    int16_t index;    // 1-based position in the part's list
    char name[API_NameLen];
    char16_t uDescname[128];
    int32_t flags;
    int32_t dim1;
    int32_t dim2;
    int32_t filler0;
    union {
        double real;
        char16_t uStr[API_UAddParStrLen];
        GSHandle array;
    } value;
    void* hostPtr;  // the host's own bookkeeping: never copied, copies have it null
    uint8_t filler[768];
};
static_assert(sizeof(API_AddParType) == 1600, "parameter record size");

using API_AddParHandle = API_AddParType**;

// Memo parts (the mask of ACAPI_Element_GetMemo and ACAPI_Element_Change).
constexpr uint64_t APIMemoMask_Polygon = 0x0000000001ull;
constexpr uint64_t APIMemoMask_AddPars = 0x0000000004ull;
constexpr uint64_t APIMemoMask_WallWindows = 0x0000001000ull;
constexpr uint64_t APIMemoMask_WallDoors = 0x0000002000ull;
constexpr uint64_t APIMemoMask_ElemInfoString = 0x0100000000ull;
constexpr uint64_t APIMemoMask_Profile = 0x0000040000ull;  // a beam's profile drawing
constexpr uint64_t APIMemoMask_All = 0x1EFFFFFFFull;

// The polygon handles (slabs, fills, zones...), each a host handle:
//   coords     (nCoords + 1) API_Coord, 1-based, each contour closed by repeating its first
//   pends      (nSubPolys + 1) int32_t, entry k the closing coordinate of contour k
//   parcs      nArcs API_PolyArc (ApiElemGeometry.h)
//   vertexIDs  (nCoords + 1) uint32_t, entry 0 the highest id
// Walls also list their windows and doors (host memory, BMAllocatePtr; counts beside).
// The profile drawing of a beam comes from its profile attribute: a change may pass it
// back unchanged, and refuses another drawing (change the attribute instead).
struct API_ElementMemo {
    GSHandle coords;
    GSHandle pends;
    GSHandle parcs;
    GSHandle vertexIDs;
    API_AddParHandle params;        // library-part objects, windows, doors, lamps, zones
    GS::UniString* elemInfoString;  // the element's ID text; allocate with new
    API_Guid* wallWindows;
    int32_t nWallWindows;
    int32_t filler1;
    API_Guid* wallDoors;
    int32_t nWallDoors;
    int32_t filler2;
    // A beam of the profile structure: the drawing of its profile attribute, unscaled, as
    // drawing data of the host's vector images (vi::VectorImage::ImportHandle, host handle).
    GSHandle profileDrawing;
};
