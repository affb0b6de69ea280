#pragma once
// Menus, project events and the current window: records and codes of the host's
// notification and menu area.

#include <cstdint>

#include "ApiTypes.h"

// Handed to a menu handler when the user chooses one of its items.
struct API_MenuParams {
    int32_t menuResID;  // the menu's string-list id (its registration)
    int32_t itemIndex;  // 1-based item of the menu
    int32_t filler[2];
};

using APIMenuCommandProc = GSErrCode (*)(const API_MenuParams* params);
// Project events: the event code and its parameter.
using APIProjectEventHandlerProc = GSErrCode (*)(int32_t notifID, int32_t param);

// Project event codes (a mask of them selects which ones a handler gets).
constexpr int32_t APINotify_New = 0x00000001;
constexpr int32_t APINotify_NewAndReset = 0x00000002;
constexpr int32_t APINotify_Open = 0x00000004;
constexpr int32_t APINotify_PreSave = 0x00000008;
constexpr int32_t APINotify_Save = 0x00000010;
constexpr int32_t APINotify_Close = 0x00000020;
constexpr int32_t APINotify_Quit = 0x00000040;
constexpr int32_t APINotify_ChangeWindow = 0x00080000;
constexpr int32_t APINotify_ChangeLibrary = 0x00200000;
constexpr int32_t APINotify_AllInputFinished = 0x00400000;
constexpr int32_t APINotify_All = 0x7FFFFFFF;

// Menu position code of a menu in the host's add-on menus.
constexpr int32_t MenuCode_UserDef = 5;

// Window (database) types.
constexpr int32_t APIWind_FloorPlanID = 1;
constexpr int32_t APIWind_SectionID = 2;
constexpr int32_t APIWind_3DModelID = 4;
constexpr int32_t APIWind_ElevationID = 10;
constexpr int32_t APIWind_InteriorElevationID = 11;

struct API_WindowInfo {
    int32_t typeID;
    int32_t index;
    API_Guid databaseUnId;
    int32_t filler[4];
};

// A database of the project (the floor plan, a section, the 3D window...).
struct API_DatabaseInfo {
    int32_t typeID;  // a window type above
    int32_t index;
    API_Guid databaseUnId;
    API_Guid linkedElement;  // section and elevation databases: their section element; else null
};

// ACAPI_Database: par1 API_DatabaseInfo* out, the current database.
constexpr uint32_t APIDb_GetCurrentDatabaseID = WoxFourCC("GDAT");
// ACAPI_Database: par1 const API_DatabaseInfo*, makes that database current.
constexpr uint32_t APIDb_ChangeCurrentDatabaseID = WoxFourCC("CDAT");
// ACAPI_Database: par1 API_WindowInfo* out, the current window.
constexpr uint32_t APIDb_GetCurrentWindowID = WoxFourCC("GCWI");
// ACAPI_Automate: rebuild the current view; par1 const int32_t* window type (may be null).
constexpr uint32_t APIDo_RebuildID = WoxFourCC("RBLD");

// --- element and selection notifications ---

// Element event codes the host reports.
constexpr int32_t APINotifyElement_BeginEvents = -1;
constexpr int32_t APINotifyElement_EndEvents = -2;
constexpr int32_t APINotifyElement_New = 1;
constexpr int32_t APINotifyElement_Copy = 2;
constexpr int32_t APINotifyElement_Change = 3;
constexpr int32_t APINotifyElement_Edit = 4;        // dragged, rotated, mirrored
constexpr int32_t APINotifyElement_Delete = 5;
constexpr int32_t APINotifyElement_Undo_Created = 11;   // undo brought the element back
constexpr int32_t APINotifyElement_Undo_Modified = 12;
constexpr int32_t APINotifyElement_Undo_Deleted = 13;   // undo removed the element
constexpr int32_t APINotifyElement_Redo_Created = 14;
constexpr int32_t APINotifyElement_Redo_Modified = 15;
constexpr int32_t APINotifyElement_Redo_Deleted = 16;
constexpr int32_t APINotifyElement_ChangeParameters = 17;

// What the element handler receives; the head is zeroed for -1 and -2.
struct API_NotifyElementType {
    int32_t notifID;
    int32_t filler;
    API_Elem_Head elemHead;
};

using APIElementEventHandlerProc = GSErrCode (*)(const API_NotifyElementType* elemType);
// The selection changed; selElemNeig names the element last selected (null or a null GUID
// when nothing is).
struct API_Neig;
using APISelectionChangeHandlerProc = GSErrCode (*)(const API_Neig* selElemNeig);
using APIViewEventHandlerProc = GSErrCode (*)(int32_t eventKind);
using APIToolChangeHandlerProc = GSErrCode (*)(int32_t toolTypeID);
using APIDefaultsChangeHandlerProc = GSErrCode (*)(int32_t typeID);

// The transformation of the running edit.
constexpr int32_t APIEdit_Drag = WoxFourCC("DRAG");
constexpr int32_t APIEdit_Rotate = WoxFourCC("ROTZ");
constexpr int32_t APIEdit_Mirror = WoxFourCC("MIRR");

struct API_ActTranPars {
    int32_t typeID;           // 0 when no edit is running
    int32_t filler1;
    API_Coord3D theDisp;      // drag
    API_Coord theOrigo;       // rotate: the centre
    double theAngle;          // rotate: radians, counter-clockwise
    API_Coord theMirrorBeg;   // mirror: the mirror line
    API_Coord theMirrorEnd;
    int32_t filler2[8];
};

// An undoable command: runs as one undo step.
using APIUndoableCommandProc = GSErrCode (*)(void* userData);

// ACAPI_Database: par1 const API_WindowInfo*, makes that window current.
constexpr uint32_t APIDb_ChangeWindowID = WoxFourCC("CHWD");
