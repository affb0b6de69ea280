/*
 * Holds the registered string lists and dialogs in two maps keyed by id, created on first use.
 */
#include "GSResources.h"

#include <map>

namespace GS {

namespace {
std::map<int32_t, StringListResource>& Lists()
{
    static std::map<int32_t, StringListResource> m;
    return m;
}
std::map<int32_t, DialogResource>& Dialogs()
{
    static std::map<int32_t, DialogResource> m;
    return m;
}
}  // namespace

void RegisterStringList(const StringListResource& list) { Lists()[list.id] = list; }

void RegisterDialog(const DialogResource& dialog) { Dialogs()[dialog.id] = dialog; }

void UnregisterAllResources()
{
    Lists().clear();
    Dialogs().clear();
}

// The pointer leads into the map, so it survives other registrations but not
// UnregisterAllResources; registering the same id again changes the table behind it.
const StringListResource* FindStringList(int32_t id)
{
    auto it = Lists().find(id);
    return it == Lists().end() ? nullptr : &it->second;
}

const DialogResource* FindDialog(int32_t id)
{
    auto it = Dialogs().find(id);
    return it == Dialogs().end() ? nullptr : &it->second;
}

bool GetResourceString(int32_t listId, int32_t index, std::string& out)
{
    const StringListResource* l = FindStringList(listId);
    // With three strings, indexes 1 to 3 pass; 0 and 4 return false and leave the output alone.
    if (l == nullptr || index < 1 || size_t(index) > l->strings.size())
        return false;
    out = l->strings[size_t(index) - 1];
    return true;
}

}  // namespace GS
