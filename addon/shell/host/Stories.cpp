/*
 * Looks up stories in the host's story settings by index or by name and derives heights and levels
 * from them. The lookups share the caller's API_StoryInfo: one that finds the handle empty loads
 * it, and later ones reuse it. Pointers and references returned from here point into that handle
 * and die with it.
 */
#include "shell/host/Stories.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/TextUtils.h"

namespace {

size_t EntryCount(API_StoryInfo& info)
{
    if (info.data == nullptr && ACAPI_Environment(APIEnv_GetStorySettingsID, &info, nullptr, nullptr) != NoError)
        return 0;
    // The entry count comes from the handle's byte size, not from firstStory and lastStory.
    return size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(info.data))) / sizeof(API_StoryType);
}

}  // namespace

const API_StoryType* FindStory(API_StoryInfo& info, int16_t index)
{
    const size_t n = EntryCount(info);
    for (size_t i = 0; i < n; ++i)
        if ((*info.data)[i].index == index)
            return &(*info.data)[i];
    return nullptr;
}

const API_StoryType& GetStoryTypeX(API_StoryInfo& info, int16_t index)
{
    const API_StoryType* s = FindStory(info, index);
    if (s == nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "GetStoryTypeX(%d)", int(index));
        throw std::out_of_range(text);
    }
    return *s;
}

double GetStoryHeight(API_StoryInfo& info, int16_t index)
{
    const API_StoryType* s = FindStory(info, index);
    const API_StoryType* next = FindStory(info, int16_t(index + 1));
    return s != nullptr && next != nullptr ? next->level - s->level : 0.0;
}

bool FindStoryByName(API_StoryInfo& info, const char* name, int16_t* index, bool patterns)
{
    if (index != nullptr)
        *index = 0;
    const size_t n = EntryCount(info);
    for (size_t i = 0; i < n; ++i) {
        const API_StoryType& s = (*info.data)[i];
        // Entries outside firstStory..lastStory are passed over here, although FindStory would
        // still return them.
        if (s.index < info.firstStory || s.index > info.lastStory)
            continue;
        // The extra zero byte ends a name that fills its whole field.
        char storyName[sizeof s.name + 1] = {};
        std::memcpy(storyName, s.name, sizeof s.name);
        const bool match = patterns ? CompareWildcardList(name, storyName, '|') == 0
                                    : StrCmpNoCase(storyName, name) == 0;
        if (match) {
            if (index != nullptr)
                *index = s.index;
            return true;
        }
    }
    return false;
}

double GetCurrentStoryLevel()
{
    API_StoryInfo info{};
    // Frees the handle also when GetStoryTypeX throws.
    struct Release {
        API_StoryInfo& info;
        ~Release()
        {
            GSHandle h = reinterpret_cast<GSHandle>(info.data);
            BMKillHandle(&h);
        }
    } release{info};
    // info.actStory is copied into the call below before GetStoryTypeX could load anything, so
    // without this read it would still be 0.
    FindStory(info, 0);  // reads the information
    return GetStoryTypeX(info, info.actStory).level;
}
