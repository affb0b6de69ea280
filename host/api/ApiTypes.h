#pragma once
// Plain records exchanged between the host and the add-on. No logic lives here.

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The part every element record starts with.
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
    int32_t filler[9];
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

// Lengths in metres, angles in radians.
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
};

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
    double slantAngle;
    double slantDirectionAngle;
    bool isSlanted;
    bool circleBased;  // round column: coreDepth is the diameter
};

struct API_BeamType {
    API_Elem_Head head;
    int16_t contPen;
    int16_t contLtype;
    int16_t buildingMaterial;
    int16_t profileAttr;  // complex profile, 0 none
    API_ModelElemStructureType modelElemStructureType;
    API_OverriddenAttribute sideMaterials[5];  // sides 0 left, 1 right, 2 top, 3 bottom, 4 ends
    API_Coord begC;
    API_Coord endC;
    double width;
    double height;
    double offset;
    double level;
    double profileAngle;  // rotation about the beam's axis
    double slantAngle;
    bool isSlanted;
};

struct API_Box {
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};

// The records of further element kinds; each starts with the head.
#include "records/ApiDimension.h"
#include "records/ApiDrafting.h"
#include "records/ApiOpening.h"
#include "records/ApiRoof.h"
#include "records/ApiSection.h"
#include "records/ApiSlab.h"
#include "records/ApiWall.h"

// One element record; the type-specific records share the head at offset 0.
union API_Element {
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
    uint8_t bytes[3072];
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
