// Stories, the construction grid and the user origin.
#include <algorithm>
#include <cstring>

#include "ApiGrid.h"
#include "ApiStories.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "Selectors.h"
#include "UniString.h"

using hostapp::Application;
using hostapp::Story;

namespace {

// Works on a sorted copy of the stories, so the model's own order stays as it is. On success the
// handle is left allocated and passes to the caller through `info->data`.
GSErrCode GetStorySettings(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    auto* info = static_cast<API_StoryInfo*>(par1);
    // Cleared before the checks below, so a failure return leaves zeros here and not stale values.
    std::memset(info, 0, sizeof *info);
    std::vector<Story> stories = Application::Get().Stories();
    // The first and last story are read off the ends of this order: indices 1, -1, 0 become -1, 0,
    // 1, giving firstStory -1, lastStory 1 and story -1 in entries[0].
    std::stable_sort(stories.begin(), stories.end(), [](const Story& a, const Story& b) { return a.index < b.index; });
    if (stories.empty())
        return APIERR_GENERAL;
    GSHandle h = BMAllocateHandle(GSSize(stories.size() * sizeof(API_StoryType)), 0, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    auto* entries = reinterpret_cast<API_StoryType*>(*h);
    for (size_t i = 0; i < stories.size(); ++i) {
        std::memset(&entries[i], 0, sizeof entries[i]);
        entries[i].index = stories[i].index;
        entries[i].level = stories[i].level;
        // A name too long for the field is cut and still terminated; in CP1252 a character is one
        // byte, so the cut cannot split one.
        std::snprintf(entries[i].name, sizeof entries[i].name, "%s",
                      GS::UTF16ToCP1252(GS::UTF8ToUTF16(stories[i].name)).c_str());
    }
    info->firstStory = stories.front().index;
    info->lastStory = stories.back().index;
    info->actStory = Application::Get().CurrentStory();
    info->data = reinterpret_cast<API_StoryType**>(h);
    return NoError;
}

// The index is checked before the action, so an unknown story gives APIERR_BADINDEX whatever the
// action is.
GSErrCode ChangeStorySettings(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    const auto* cmd = static_cast<const API_StoryCmdType*>(par1);
    Application& app = Application::Get();
    Story* story = nullptr;
    // Taken by reference, because the level and name are written through this pointer.
    for (auto& s : app.Stories())
        if (s.index == cmd->index)
            story = &s;
    if (story == nullptr)
        return APIERR_BADINDEX;
    switch (cmd->action) {
        case APIStory_GoTo:
            app.SetCurrentStory(cmd->index);
            return NoError;
        case APIStory_SetLevel:
            story->level = cmd->elevation;
            return NoError;
        case APIStory_Rename:
            // The length is bounded by the field, since a name that fills it has no terminator.
            // The conversion reverses the one in GetStorySettings.
            story->name = GS::UTF16ToUTF8(GS::CP1252ToUTF16(std::string(cmd->name, strnlen(cmd->name, sizeof cmd->name))));
            return NoError;
    }
    // Reached only for an action not handled above; nothing has been changed by then.
    return APIERR_BADPARS;
}

GSErrCode GetGridSettings(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    auto* grid = static_cast<API_GridType*>(par1);
    // Fields not filled in below read as zero.
    std::memset(grid, 0, sizeof *grid);
    const hostapp::GridSettings& g = Application::Get().Grid();
    grid->snapSpaceX = g.stepX;
    grid->snapSpaceY = g.stepY;
    grid->angle = g.angle;
    grid->origoX = g.originX;
    grid->origoY = g.originY;
    grid->snapOn = g.snapOn;
    grid->rotated = g.rotated;
    return NoError;
}

GSErrCode GetLocOrigo(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    *static_cast<API_Coord3D*>(par1) = Application::Get().UserOrigin();
    return NoError;
}

// Initialising this constant is what registers the handlers. The && chain stops at the first
// registration that returns false, leaving those after it unregistered.
const bool kStoryOpsRegistered =
    hostapp::RegisterSelector(hostapp::SelectorOp::Environment, APIEnv_GetStorySettingsID, &GetStorySettings) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Environment, APIEnv_ChangeStorySettingsID, &ChangeStorySettings) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Environment, APIEnv_GetGridID, &GetGridSettings) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_GetLocOrigoID, &GetLocOrigo);

}  // namespace
