#pragma once
// The host's interactive input: a point or a line the user clicks, the feedback drawn while
// the cursor moves, and cancelling a running input.
//
// Coordinates are those of the window the user clicks in: model coordinates in the floor
// plan and the 3D window; in a section or elevation window the window's own (x along the
// window, y up, z = 0). The element-under-cursor callback gets model coordinates.
//
// An input runs until the user clicks or cancels; the host calls the callbacks meanwhile,
// on the same thread. Only one input runs at a time.

#include "ApiTypes.h"

// ACAPI_Interface: point input.
//   par1 API_GetPointType* (in: the prompt; out: the picked point),
//   par2 API_RubberLineInfoProc or null, the feedback called at each cursor position,
//   par3 API_ElemUnderCursorProc or null, told which element's surface is under the cursor.
// Answers APIERR_CANCEL when the user cancels, APIERR_NESTING while another input runs.
constexpr uint32_t APIIo_GetPointID = WoxFourCC("IPOI");
// ACAPI_Interface: line input from a given start point.
//   par1 API_GetLineType* (in: the prompt and the start; out: the start and the end),
//   par2 API_RubberLineInfoProc or null, the feedback called at each cursor position.
// Answers as the point input.
constexpr uint32_t APIIo_GetLineID = WoxFourCC("ILIN");
// ACAPI_Interface: par1 const API_RubberLineType*, one rubber line at the current cursor
// position. Only while an input runs (APIERR_REFUSEDCMD otherwise); each new cursor
// position starts from no lines.
constexpr uint32_t APIIo_DrawRubberLineID = WoxFourCC("DRLI");
// ACAPI_Interface: no parameters. Ends the running point or line input as cancelled; with
// none running it does nothing (and answers NoError).
constexpr uint32_t APIIo_CancelInputID = WoxFourCC("INCA");

constexpr int32_t API_InputPromptLen = 256;

struct API_GetPointType {
    char prompt[API_InputPromptLen];  // 8-bit host code page; read up to its NUL or its end
    API_Coord3D pos;                  // out
    int32_t filler[8];
};

struct API_GetLineType {
    char prompt[API_InputPromptLen];
    API_Coord3D startCoord;  // in, and given back unchanged
    API_Coord3D pos;         // out: the end point
    int32_t filler[8];
};

struct API_RubberLineType {
    API_Coord3D c1;
    API_Coord3D c2;
    int32_t drawMode;  // kept as given
    int32_t filler[3];
};

// What the feedback callback gets: the cursor position and whether the drawing is made
// anew there (set) or repeated as it was.
struct API_RubberLineInfo {
    API_Coord3D actCoord;
    bool drawFlag;
    bool filler1[7];
    int32_t filler2[4];
};

using API_RubberLineInfoProc = void (*)(const API_RubberLineInfo* info);
// elemGuid: the element whose surface is under the cursor, APINULLGuid for none (point and
// normal are then zero); normal: the surface's outward unit normal.
using API_ElemUnderCursorProc = void (*)(const API_Guid* elemGuid, const API_Coord3D* surfacePoint,
                                         const API_Coord3D* normal);

// The tool box: the element type whose tool is chosen (API_ZombieElemID: the arrow).
struct API_ToolBoxItem {
    API_ElemTypeID typeID;
    int32_t variationID;  // 0: the type's own tool
};
// ACAPI_Environment: par1 const API_ToolBoxItem*, the tool to choose. A type the host has no
// tool for answers APIERR_BADPARS and leaves the tool box as it is.
constexpr uint32_t APIEnv_SetToolBoxModeID = WoxFourCC("STBX");
