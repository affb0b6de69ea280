#pragma once
// The project's stories: look-ups by index and name. Each function reads the story
// information from the host when its handle is empty; the caller frees info.data.

#include <cstdint>

#include "ApiStories.h"

const API_StoryType* FindStory(API_StoryInfo& info, int16_t index);
// std::out_of_range "GetStoryTypeX(<index>)" when there is no such story.
const API_StoryType& GetStoryTypeX(API_StoryInfo& info, int16_t index);
// The next story's level minus this one's; 0 when either is missing.
double GetStoryHeight(API_StoryInfo& info, int16_t index);
// The first story named so (without regard to case), or with patterns matching any of the
// '|'-separated wildcard patterns of name.
bool FindStoryByName(API_StoryInfo& info, const char* name, int16_t* index, bool patterns);
// The level of the current story; std::out_of_range as GetStoryTypeX when the host cannot
// name it.
double GetCurrentStoryLevel();
