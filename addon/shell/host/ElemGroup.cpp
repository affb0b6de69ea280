/*
 * Collects elements and binds them into host groups. ElemGroup gathers GUIDs in a set, and
 * CreateGroup makes the group from them; groupGuid names the group to extend before the call and
 * the new one after it. GuidSetMap lets elements wait per group until RegroupPending runs one
 * merging builder for each group.
 */
#include "shell/host/ElemGroup.h"

#include <vector>

#include "ApiGroups.h"
#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"

namespace {

API_Element FetchX(const API_Guid& guid)
{
    API_Element elem{};
    GetElemOfTypeX(API_ZombieElemID, guid, &elem);
    return elem;
}

}  // namespace

void ElemGroup::Reset()
{
    groupGuid = APINULLGuid;
    members.clear();
}

void ElemGroup::AddElem(const API_Elem_Head& head)
{
    if (groupGuid != APINULLGuid && head.groupGuid == groupGuid)
        return;
    members.insert(head.guid);
}

GSErrCode ElemGroup::CreateGroup(bool merge)
{
    if (members.empty())
        return NoError;
    GSErrCode result = NoError;
    API_Guid parent = APINULLGuid;
    // The parent has to be read while the old group still exists, because merging dissolves it
    // below.
    if (groupGuid != APINULLGuid)
        result = ACAPI_ElementGroup_GetParent(&groupGuid, &parent);
    if (merge && groupGuid != APINULLGuid) {
        std::vector<API_Guid> ungroup;
        std::set<API_Guid> existing;
        API_Guid** elems = nullptr;
        int32_t count = 0;
        if (ACAPI_ElementGroup_GetGroupedElems(&groupGuid, &elems, &count) == NoError && elems != nullptr) {
            ungroup.assign(*elems, *elems + count);
            existing.insert(ungroup.begin(), ungroup.end());
        }
        GSHandle h = reinterpret_cast<GSHandle>(elems);
        BMKillHandle(&h);
        // New members that sit in some other group must be ungrouped too. Those already in the old
        // group are skipped, so no element is listed twice.
        for (const API_Guid& g : members)
            if (existing.count(g) == 0 && FetchX(g).header.groupGuid != APINULLGuid)
                ungroup.push_back(g);
        GSHandle heads = BMAllocateHandle(GSSize(ungroup.size() * sizeof(API_Elem_Head)), 0, 0);
        if (heads == nullptr)
            return APIERR_GENERAL;
        auto* headArr = reinterpret_cast<API_Elem_Head*>(*heads);
        for (size_t i = 0; i < ungroup.size(); ++i) {
            // The old members join the set here: a group of A and B with B and C waiting ends as
            // A, B and C.
            members.insert(ungroup[i]);
            try {
                headArr[i] = FetchX(ungroup[i]).header;
            } catch (...) {
                // The handle has no owner object, so it is released by hand before the fetch error
                // travels on.
                BMKillHandle(&heads);
                throw;
            }
        }
        if (!ungroup.empty())
            ACAPI_Element_Tool(reinterpret_cast<API_Elem_Head**>(heads), int32_t(ungroup.size()), APITool_Ungroup,
                               nullptr);
        BMKillHandle(&heads);
    }
    const std::vector<API_Guid> all(members.begin(), members.end());
    // A group reported as its own parent counts as having none.
    if (parent == groupGuid)
        parent = APINULLGuid;
    groupGuid = APINULLGuid;
    // With a single member nothing is created and groupGuid stays null.
    if (all.size() > 1)
        result = ACAPI_ElementGroup_Create(all.data(), int32_t(all.size()), &groupGuid,
                                           parent != APINULLGuid ? &parent : nullptr);
    return result;
}

void GetElemGroupGuid(API_Guid& groupGuid, const API_Elem_Head& head) { groupGuid = head.groupGuid; }

void SetElemGroupGuid(const API_Guid& groupGuid, API_Elem_Head& head) { head.groupGuid = groupGuid; }

void GuidSetMap::Add(const API_Guid& groupGuid, const API_Guid& elemGuid)
{
    if (groupGuid == APINULLGuid || elemGuid == APINULLGuid)
        return;
    (*this)[groupGuid].insert(elemGuid);
}

void GuidSetMap::RegroupPending()
{
    // The swap empties the map before the first group is made, so it is empty even when
    // CreateGroup throws.
    GuidSetMap pending;
    pending.swap(*this);
    for (const auto& [group, elems] : pending) {
        ElemGroup builder;
        builder.groupGuid = group;
        builder.members = elems;
        builder.CreateGroup(true);
    }
}
