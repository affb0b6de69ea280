/*
 * Indexes the loaded library parts by main GUID and finds single parts by name or unique ID. The
 * map is built on the first call of GetLibPartGuidMap and then kept until ResetLibPartGuidMapState
 * drops it, so a change of the loaded parts shows up only after a reset or a new Build.
 * FindLibPart does not use the map but asks the host each time.
 */
#include "LibPartGuidMap.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ApiLibPart.h"
#include "GSGuid.h"
#include "shell/TextUtils.h"
#include "shell/ApiForward.h"
#include "shell/ModuleState.h"

namespace {
LibPartGuidMap g_map;
bool g_built = false;
}  // namespace

// Takes the text between the first character and the first '}', so "{A}-{B}" gives "A" and the
// revision is ignored. A text that starts with '}' is refused, because the length close - 1 would
// wrap around.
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
    // Library indices start at 1, which leaves 0 free to mean "none" in Entry::first and in
    // GetIndices.
    for (int32_t i = 1; i <= count; ++i) {
        API_LibPart part;
        std::memset(&part, 0, sizeof part);
        part.index = i;
        if (ACAPI_LibPart_Get(&part) != NoError)
            continue;
        API_Guid g;
        if (!MainGuidOfUnID(part.ownUnID, g))
            continue;
        // Creates the entry with first 0 when the GUID is new. As i rises, first holds the lowest
        // index: parts 3 and 7 with one GUID give first 3 and further {7}.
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
        // Set before building, so a library with no usable parts is not read again on each call.
        g_built = true;
        g_map.Build();
    }
    return g_map;
}

// The outputs are filled at the very end, so each failure leaves them zeroed.
GSErrCode FindLibPart(const char* name, int32_t* index, API_LibPart* part, int32_t partType)
{
    if (index != nullptr)
        *index = 0;
    if (part != nullptr)
        std::memset(part, 0, sizeof *part);
    if (name == nullptr)
        return APIERR_BADPARS;
    API_LibPart search{};
    search.typeID = partType;
    const bool byUnID = name[0] == '{';
    if (byUnID)
        std::snprintf(search.ownUnID, sizeof search.ownUnID, "%s", name);
    else
        AnsiToUnicode(search.docu_UName, name, int(sizeof search.docu_UName / sizeof(char16_t)));
    GSErrCode err = ACAPI_LibPart_Search(&search);
    if (err != NoError)
        return err;
    // A unique ID names one exact part, so only a part found by name is exchanged for a placeable
    // one.
    if (!byUnID && search.isPlaceable == 0) {
        int32_t count = 0;
        if (ACAPI_LibPart_GetNum(&count) != NoError)
            return APIERR_BADNAME;
        bool found = false;
        for (int32_t i = 1; i <= count && !found; ++i) {
            API_LibPart candidate{};
            candidate.index = i;
            if (ACAPI_LibPart_Get(&candidate) != NoError || candidate.isPlaceable == 0)
                continue;
            char candidateName[256];
            char16_t uname[129] = {};
            std::memcpy(uname, candidate.docu_UName, sizeof candidate.docu_UName);
            UnicodeToAnsi(candidateName, uname, sizeof candidateName);
            if (StrCmpNoCase(candidateName, name) == 0) {
                // Replaces the whole record, so that the index and the data returned belong to the
                // same part.
                search = candidate;
                found = true;
            }
        }
        if (!found)
            return APIERR_BADNAME;
    }
    if (index != nullptr)
        *index = search.index;
    if (part != nullptr)
        *part = search;
    return NoError;
}

void ResetLibPartGuidMapState()
{
    // Assigns in place, so references from GetLibPartGuidMap stay valid but see an empty map until
    // the next call of that function rebuilds it.
    g_map = LibPartGuidMap();
    g_built = false;
}
