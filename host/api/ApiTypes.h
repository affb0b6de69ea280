#pragma once
// Plain records exchanged between the host and the add-on. No logic lives here.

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

// Plan and model coordinates, metres.
struct API_Coord {
    double x;
    double y;
};
struct API_Coord3D {
    double x;
    double y;
    double z;
};
struct API_Box {
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};
struct API_Box3D {
    double xMin;
    double yMin;
    double zMin;
    double xMax;
    double yMax;
    double zMax;
};

// The type-specific records; each begins with the head.
#include "records/ApiWall.h"
#include "records/ApiOpening.h"
#include "records/ApiSlab.h"
#include "records/ApiRoof.h"
#include "records/ApiColumn.h"
#include "records/ApiBeam.h"
#include "records/ApiSection.h"

// One element record; the type-specific records share the head at offset 0.
union API_Element {
    API_Elem_Head header;
    API_WallType wall;
    API_WindowType window;
    API_DoorType door;
    API_SlabType slab;
    API_RoofType roof;
    API_ColumnType column;
    API_BeamType beam;
    API_SectElemType sectElem;
    uint8_t bytes[3072];
};
static_assert(sizeof(API_Element) == 3072, "an element record is 3072 bytes");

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
