#include "LibPartGuidMap.h"

#include <cstring>
#include <string>

#include "GSGuid.h"
#include "shell/ApiForward.h"

namespace {
LibPartGuidMap g_map;
bool g_built = false;
}  // namespace

bool MainGuidOfUnID(const char* unID, API_Guid& mainGuid)
{
    if (unID == nullptr || unID[0] == '\0')
        return false;
    std::string text = unID;
    size_t close = text.find('}');
    if (close == std::string::npos || close < 1)
        return false;
    return GS::StringToGuid(text.substr(1, close - 1), mainGuid);
}

void LibPartGuidMap::Build()
{
    map_.clear();
    int32_t count = 0;
    if (ACAPI_LibPart_GetNum(&count) != NoError)
        return;
    for (int32_t i = 1; i <= count; ++i) {
        API_LibPart part;
        std::memset(&part, 0, sizeof part);
        part.index = i;
        if (ACAPI_LibPart_Get(&part) != NoError)
            continue;
        API_Guid g;
        if (!MainGuidOfUnID(part.ownUnID, g))
            continue;
        Entry& e = map_[g];
        if (e.first == 0)
            e.first = i;
        else
            e.further.push_back(i);
    }
}

bool LibPartGuidMap::HasIndex(int32_t libIndex, const API_Guid& mainGuid) const
{
    auto it = map_.find(mainGuid);
    if (it == map_.end())
        return false;
    if (it->second.first == libIndex)
        return true;
    for (int32_t i : it->second.further)
        if (i == libIndex)
            return true;
    return false;
}

int32_t LibPartGuidMap::GetIndices(const API_Guid& mainGuid, std::set<int32_t>* indices) const
{
    auto it = map_.find(mainGuid);
    if (it == map_.end())
        return 0;
    if (indices != nullptr) {
        indices->insert(it->second.first);
        indices->insert(it->second.further.begin(), it->second.further.end());
    }
    return it->second.first;
}

LibPartGuidMap& GetLibPartGuidMap()
{
    if (!g_built) {
        g_built = true;
        g_map.Build();
    }
    return g_map;
}
