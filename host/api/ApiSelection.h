#pragma once
// Selection, marquee and neighbours (the host's selection items), and element bounds.

#include <cstdint>

#include "ApiElemGeometry.h"
#include "ApiTypes.h"

// Kinds of the current selection.
enum API_SelTypeID : int32_t {
    API_SelEmpty = 0,
    API_SelElems = 1,        // a plain element selection
    API_MarqueePoly = 2,     // polygon marquee
    API_MarqueeHorBox = 3,   // horizontal box marquee
    API_MarqueeRotBox = 4    // rotated box marquee
};

struct API_SelectionInfo {
    API_SelTypeID typeID;
    int32_t sel_nElem;
    int32_t sel_nElemEdit;
    int32_t filler1;
    API_Box marquee;       // horizontal box; for a rotated box, the box before rotation
    double rotAngle;       // rotated box: radians, about the origin
    // Polygon marquee: the vertices without the closing one, host memory (BMAllocateHandle).
    API_Coord** coords;
    int32_t nCoords;
    int32_t filler2[9];
};

// One selection item: an element (or a part of it) as the host addresses it.
struct API_Neig {
    int32_t neigID;  // the kind of item
    int32_t inIndex;
    API_Guid guid;
    int32_t flags;
    int32_t filler[5];
};

// Neighbour kinds of whole elements.
constexpr int32_t APINeig_Wall = 1;
constexpr int32_t APINeig_Colu = 5;
constexpr int32_t APINeig_Beam = 6;
constexpr int32_t APINeig_WindHole = 10;
constexpr int32_t APINeig_DoorHole = 12;
constexpr int32_t APINeig_Symb = 13;
constexpr int32_t APINeig_Light = 14;
constexpr int32_t APINeig_Ceil = 15;
constexpr int32_t APINeig_Roof = 17;
constexpr int32_t APINeig_Mesh = 21;
constexpr int32_t APINeig_Hot = 50;

// Element filter bits (ACAPI_Element_GetElemList, ACAPI_Element_Filter).
constexpr int32_t APIFilt_IsEditable = 0x0001;  // on a layer that is not locked
constexpr int32_t APIFilt_OnVisLayer = 0x0002;  // on a visible layer
constexpr int32_t APIFilt_OnActFloor = 0x0004;  // on the current story
constexpr int32_t APIFilt_In3D = 0x0008;        // shown in the 3D window
constexpr int32_t APIFilt_IsInStructureDisplay = 0x0010;
// Variation 0: any element variation.
constexpr int32_t APIVarId_Generic = 0;

// One hotspot of a placed library part, as the part lists it for that element: its kind,
// its plan position and the selection item that addresses it (kind APINeig_Hot, the
// object's GUID, inIndex the hotspot's number from 1).
struct API_PrimHotspot {
    int32_t kind;  // 1: an ordinary hotspot
    int32_t filler0;
    API_Coord loc;
    API_Neig neig;
    int32_t filler1[4];
};

// One hotspot of an element: the selection item that addresses it and its 3D position
// (the story's level included).
struct API_ElemHotspot {
    API_Neig neig;
    API_Coord3D coord;
};

// ACAPI_Goodies: par1 const API_Neig* hotspot, par2 API_Coord3D* out: where the hotspot
// lies in 3D (story level included). APIERR_BADPARS for an item that is no hotspot.
constexpr uint32_t APIAny_NeigToCoord3DID = WoxFourCC("NTOC");
// ACAPI_Goodies: par1 const int32_t* neighbour kind, par2 API_ElemTypeID* out.
constexpr uint32_t APIAny_NeigIDToElemTypeID = WoxFourCC("NTOE");
// ACAPI_Automate: shows the current selection alone in the 3D window.
constexpr uint32_t APIDo_ShowSelectionIn3DID = WoxFourCC("SS3D");

// ACAPI_Database: par1 API_Box* out, the floor plan's zoom; 'SZOM': par1 const API_Box*.
constexpr uint32_t APIDb_GetZoomID = WoxFourCC("GZOM");
constexpr uint32_t APIDb_SetZoomID = WoxFourCC("SZOM");
// ACAPI_Automate: rebuild the database's drawing ('RBDB'), redraw the window ('RDRW').
constexpr uint32_t APIDo_RebuildDbID = WoxFourCC("RBDB");
constexpr uint32_t APIDo_RedrawID = WoxFourCC("RDRW");
