#pragma once
// Plain records exchanged between the host and the add-on. No logic lives here.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "ApiErrors.h"

using GSPtr = char*;
using GSConstPtr = const char*;
using GSHandle = char**;
using GSSize = int64_t;
using GSType = uint32_t;

// Four-character codes as the host writes them: 'GSTO' and friends.
constexpr uint32_t WoxFourCC(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// Host GUID layout: uint32, uint16, uint16, 8 bytes.
struct API_Guid {
    uint32_t time_low;
    uint16_t time_mid;
    uint16_t time_hi_and_version;
    uint8_t clock_seq_hi_and_reserved;
    uint8_t clock_seq_low;
    uint8_t node[6];
};
static_assert(sizeof(API_Guid) == 16, "host GUID layout");

inline bool operator==(const API_Guid& a, const API_Guid& b) { return std::memcmp(&a, &b, sizeof(API_Guid)) == 0; }
inline bool operator!=(const API_Guid& a, const API_Guid& b) { return !(a == b); }
inline bool operator<(const API_Guid& a, const API_Guid& b) { return std::memcmp(&a, &b, sizeof(API_Guid)) < 0; }
constexpr API_Guid APINULLGuid = {0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}};

// The host's platform sign for data written on Windows ('WW').
constexpr int16_t GS_WIN_PLATFORM_SIGN = 22359;
constexpr int16_t GS_MAC_PLATFORM_SIGN = 19789;  // 'MM': big-endian writers

// A point in plan, metres.
struct API_Coord {
    double x;
    double y;
};

struct API_Coord3D {
    double x;
    double y;
    double z;
};

// Element types known to the host.
enum API_ElemTypeID : int32_t {
    API_ZombieElemID = 0,
    API_WallID,
    API_ColumnID,
    API_BeamID,
    API_WindowID,
    API_DoorID,
    API_ObjectID,
    API_LampID,
    API_SlabID,
    API_RoofID,
    API_MeshID,
    API_DimensionID,
    API_RadialDimensionID,
    API_LevelDimensionID,
    API_AngleDimensionID,
    API_TextID,
    API_LabelID,
    API_ZoneID,
    API_HatchID,
    API_LineID,
    API_PolyLineID,
    API_ArcID,
    API_CircleID,
    API_SplineID,
    API_HotspotID,
    API_CutPlaneID,
    API_CameraID,
    API_CamSetID,
    API_GroupID,
    API_SectElemID,
    API_DrawingID,
    API_PictureID,
    API_DetailID,
    API_ElevationID,
    API_InteriorElevationID,
    API_WorksheetID,
    API_HotlinkID,
    API_LastElemType = API_HotlinkID
};

// How the floor plan draws an element (API_Elem_Head::planDisplay).
enum API_PlanDisplayID : int64_t {
    APIPlanDisplay_AsKind = 0,      // as its kind draws it: cut fills and outlines
    APIPlanDisplay_OutlineOnly = 1  // its outline only, without fill
};

// How an element came about (API_Elem_Head::origin).
enum API_ElemOriginID : int32_t {
    APIOrigin_User = 0,        // placed, copied or edited by the user
    APIOrigin_AddOn = 1,       // made by an add-on as part of the model
    APIOrigin_AddOnCopy = 2    // made by an add-on from another element's record, for its own use
};

// Teamwork reservation of an element (API_Elem_Head::reservation).
constexpr uint32_t APIReserved_ByMe = 0x4;
constexpr uint32_t APIReserved_ByOther = 0x8;

// The part every element record starts with.
//
// The fields from `origin` on say how the host shows an element and where it came from. An
// add-on that draws an element's outline on a layer of its own sets planDisplay to outline
// only and clears storyMask and intersectPriority; a copy it makes for that purpose from
// the element's record also clears the reservation, takes the origin APIOrigin_AddOnCopy
// and no marker. The host checks them when an element is created or changed: a value
// outside the ranges below is refused with APIERR_BADPARS and changes nothing.
struct API_Elem_Head {
    API_ElemTypeID typeID;
    int32_t variationID;
    API_Guid guid;
    uint64_t modiStamp;
    int16_t floorInd;
    int16_t layer;
    int32_t hasMemo;
    API_Guid groupGuid;
    API_Guid hotlinkGuid;
    int32_t drwIndex;
    // API_ElemOriginID. Kept with the element; nothing else in this host depends on it.
    int32_t origin;
    // API_PlanDisplayID. With APIPlanDisplay_OutlineOnly this host draws an object's plan
    // primitives (the only model elements it draws in plan) without their fill.
    int64_t planDisplay;
    // The stories above its own on which the floor plan shows the element too (bit k: the
    // story k + 1 above); 0: its own story only. Kept; this host lists and draws elements by
    // their own story alone.
    uint64_t storyMask;
    // The element's rank where its body meets others' (higher trims lower), 0 to 255; 0
    // trims nothing. Kept; this host's bodies never trim one another.
    int32_t intersectPriority;
    // APIReserved_ bits; no other bit may be set. A new element is nobody's yet: creating
    // one with either bit is refused. Kept; this host has no teamwork.
    uint32_t reservation;
    // The marker the plan shows with the element (an ID tag), 0 none or 1 to 255. Kept;
    // this host draws no markers.
    int16_t marker;
    int16_t filler1;
    int32_t filler2;
};
static_assert(sizeof(API_Elem_Head) == 112, "element head size");

// The records of the element kinds; each starts with the head.
#include "records/ApiObject.h"

// An attribute index that an element side may override (surface materials): the index and,
// two bytes after it, the overridden flag.
struct API_OverriddenAttribute {
    int16_t attributeIndex;
    bool overridden;
    uint8_t filler[5];
};
static_assert(offsetof(API_OverriddenAttribute, overridden) == 2, "the flag sits two bytes after the index");
static_assert(sizeof(API_OverriddenAttribute) == 8, "an overridden attribute fills an 8-byte field");

enum API_ModelElemStructureType : int32_t {
    API_BasicStructure = 0,      // one building material
    API_CompositeStructure = 1,  // the skins of a composite
    API_ProfileStructure = 2     // a complex profile
};

// A beam's structure: beams have no composites, so the profile comes second.
enum API_BeamStructureType : int32_t {
    API_BeamBasicStructure = 0,   // a rectangle of width x height
    API_BeamProfileStructure = 1  // the drawing of its profile attribute
};

// Lengths in metres, angles in radians. A wall stands on its reference line from begC to
// endC, from bottomOffset above its story up by its height. Its reference face (side 0) lies
// `offset` to the left of the line, seen from begC towards endC, and the wall reaches
// `thickness` from that face to the right, so that the opposite face lies thickness - offset
// to the right of the line; a flipped wall is its mirror image in the line (its reference face
// `offset` to the right). offset 0 puts the line on the reference face, thickness / 2 in the
// middle, thickness on the opposite face; other values put it outside the wall. The plan
// outline and the 3D body (and so every cut of it) follow this.
struct API_WallType {
    API_Elem_Head head;
    int16_t contPen;
    int16_t contLtype;
    int16_t buildingMaterial;  // basic structure
    int16_t composite;         // composite structure
    API_ModelElemStructureType modelElemStructureType;
    int32_t filler;
    API_OverriddenAttribute refMat;  // side 0: reference side
    API_OverriddenAttribute oppMat;  // side 1: opposite side
    API_OverriddenAttribute sidMat;  // side 2: the ends
    API_Coord begC;
    API_Coord endC;
    double height;
    double bottomOffset;
    double thickness;
    double thickness1;  // at the end of a trapezoid wall
    double offset;
    bool flipped;
    bool filler2[7];
    // Which ends of the wall join the walls they meet in the plan drawing (bit 0 its begin,
    // bit 1 its end); 0: its outline is its own band. Kept; this host draws and builds every
    // wall as its own band.
    uint64_t joinMask;
};

// A column stands on its origin from its bottom offset up by its height. Its section is the
// core, coreDepth along the axis direction (axisRotationAngle in plan) and coreWidth across
// it, with the veneer around both; a round column is a circle of the depth (and veneer) as
// diameter. A slanted column leans: its axis rises from the origin at slantAngle above the
// floor plane (pi/2 stands upright) towards the plan direction axisRotationAngle +
// slantDirectionAngle, its section square to the axis and turned with it, its bottom and
// top cut level at the bottom offset and the bottom offset + height. An upright column
// keeps slantDirectionAngle 0 (readers take the sum of both angles as its plan direction).
struct API_ColumnType {
    API_Elem_Head head;
    int16_t contPen;
    int16_t contLtype;
    int16_t buildingMaterial;        // core
    int16_t veneerBuildingMaterial;  // veneer
    API_OverriddenAttribute material;  // the whole column; when overridden its index counts even if 0
    API_Coord origoPos;
    double height;
    double bottomOffset;
    double coreWidth;
    double coreDepth;
    double veneerThickness;
    double axisRotationAngle;
    double slantAngle;           // of the axis above the floor plane, radians; used when isSlanted
    double slantDirectionAngle;  // from the axis rotation, radians; used when isSlanted
    bool isSlanted;
    bool circleBased;  // round column: coreDepth is the diameter
};

// A beam runs along its reference line, moved `offset` to the left of it (its left normal).
// Its axis starts at `level` above the story at the moved begin point and rises at
// slantAngle when isSlanted (level otherwise) towards the moved end point, whose plan
// position it reaches; the ends are square to the axis. The section is square to the axis:
// with the basic structure the rectangle `width` across, centred on the axis, hanging
// `height` below it; with the profile structure the polygon items of the profile
// attribute's drawing, scaled about the drawing's origin by width / (the width of their
// box) across and height / (its height) up, with the drawing's origin on the axis, its x to
// the right of the beam and its y up (a profile whose attribute is missing is taken as the
// basic rectangle). profileAngle turns the section about the axis (clockwise seen along
// the beam for a positive angle, as the width direction turns down).
struct API_BeamType {
    API_Elem_Head head;
    int16_t contPen;
    int16_t contLtype;
    int16_t buildingMaterial;
    int16_t profileAttr;  // profile attribute (API_ProfileID) of the profile structure, 0 none
    API_BeamStructureType structureType;
    API_OverriddenAttribute sideMaterials[5];  // sides 0 left, 1 right, 2 top, 3 bottom, 4 ends
    API_Coord begC;
    API_Coord endC;
    double width;
    double height;
    double offset;
    double level;
    double profileAngle;  // rotation about the beam's axis, radians
    double slantAngle;    // of the axis above the floor plane, radians; used when isSlanted
    bool isSlanted;
};

struct API_Box {
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};

// The size of the largest of a union's records. The host's unions of records begin with a byte
// array of that size, so that an empty brace initialiser, which may initialise a union's first
// member only (clang does so for a class member `API_Element rec{}`), zeroes the whole record.
template <typename... Records>
constexpr size_t LargestOf() {
    size_t largest = 0;
    for (size_t size : {sizeof(Records)...}) largest = size > largest ? size : largest;
    return largest;
}

// The records of further element kinds; each starts with the head.
#include "records/ApiDimension.h"
#include "records/ApiDrafting.h"
#include "records/ApiOpening.h"
#include "records/ApiRoof.h"
#include "records/ApiSection.h"
#include "records/ApiSlab.h"
#include "records/ApiWall.h"

// One element record; the type-specific records share the head at offset 0. The bytes come
// first, as in the host's other unions of records.
union API_Element {
    uint8_t bytes[3072];
    API_Elem_Head header;
    API_WallType wall;
    API_ColumnType column;
    API_BeamType beam;
    API_ObjectType object;
    API_WindowType window;
    API_DoorType door;
    API_SlabType slab;
    API_RoofType roof;
    API_SectElemType sectElem;
    API_TextType text;
    API_LabelType label;
    API_DimensionType dimension;
    API_AngleDimensionType angleDimension;
};
static_assert(sizeof(API_Element) == 3072, "element records are 3072 bytes");

// Add-on data attached to a single element.
struct API_ElementUserData {
    int32_t dataVersion;
    int16_t platformSign;
    int16_t flags;
    GSHandle dataHdl;
};

// Add-on data kept in the project under a name.
struct API_ModulData {
    int32_t dataVersion;
    int16_t platformSign;
    int16_t filler;
    GSHandle dataHdl;
};

// An add-on module of the host: its developer and local ids.
struct API_ModulID {
    uint32_t developerID;
    uint32_t localID;
};

// Record filled by the add-on's check-environment entry point.
struct API_EnvirParams {
    char name[256];
    char description[256];
    int32_t addOnType;
    int32_t filler;
};

// Entry points the add-on hands back through GetExportedFuncAddrs.
using API_CheckEnvironmentProc = int32_t (*)(API_EnvirParams* envir);
using API_RegisterInterfaceProc = GSErrCode (*)();
using API_InitializeProc = GSErrCode (*)(void* context);
using API_FreeDataProc = GSErrCode (*)();

// Selectors of the database operation (ACAPI_Database).
constexpr uint32_t APIDb_ElemIndexToGuidID = WoxFourCC("IDXG");  // par1: const int32_t* index, par2: API_Guid* out
constexpr uint32_t APIDb_GuidToElemIndexID = WoxFourCC("GIDX");  // par1: const API_Guid*, par2: int32_t* out
