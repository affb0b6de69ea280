#pragma once
// Stories and the user origin: records and selector codes.

#include <cstdint>

#include "ApiTypes.h"

// One story of the project.
struct API_StoryType {
    int16_t index;
    int16_t filler0;
    int32_t filler1;
    double level;    // metres above project zero
    char name[128];  // host code page
};

// The project's stories: entries for firstStory..lastStory, lowest first. The caller
// frees the handle with BMKillHandle.
struct API_StoryInfo {
    int16_t firstStory;
    int16_t lastStory;
    int16_t actStory;  // the current story
    int16_t filler0;
    API_StoryType** data;
    int32_t filler1[8];
};

// ACAPI_Environment: par1 API_StoryInfo* out.
constexpr uint32_t APIEnv_GetStorySettingsID = WoxFourCC("GSTO");

// Story commands of 'CSTO'.
enum API_StoryCmdID : int32_t {
    APIStory_GoTo = 1,       // make the story of index current
    APIStory_SetLevel = 2,   // its level becomes elevation
    APIStory_Rename = 3,     // its name becomes name
};

struct API_StoryCmdType {
    API_StoryCmdID action;
    int16_t index;
    int16_t filler0;
    double elevation;
    char name[128];
};

// ACAPI_Environment: par1 const API_StoryCmdType*.
constexpr uint32_t APIEnv_ChangeStorySettingsID = WoxFourCC("CSTO");

// The construction grid: ApiGrid.h.
// ACAPI_Database: par1 API_Coord3D* out, the user origin of the current database.
constexpr uint32_t APIDb_GetLocOrigoID = WoxFourCC("GLCO");
