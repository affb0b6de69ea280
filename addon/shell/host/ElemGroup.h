#pragma once
// Element groups: pieces made from a grouped element join that element's group. A group
// that receives elements is dissolved and made again with its old and new members under
// its old parent group (the host gives it a new GUID); one member alone forms no group.

#include <map>
#include <set>

#include "ApiTypes.h"

class ElemGroup {
public:
    ElemGroup() { Reset(); }
    void Reset();

    // Adds the element unless the builder extends a group the element is in already.
    void AddElem(const API_Elem_Head& head);
    // Makes the group; with merge, the members of the group the builder extends join it.
    // Element fetches that fail throw vx::CAcadException naming the element.
    GSErrCode CreateGroup(bool merge);

    API_Guid groupGuid;            // the group to extend, null for a new one; the new group after
    std::set<API_Guid> members;
};

void GetElemGroupGuid(API_Guid& groupGuid, const API_Elem_Head& head);
void SetElemGroupGuid(const API_Guid& groupGuid, API_Elem_Head& head);

// Elements waiting to join groups: group GUID -> element GUIDs, for one command.
class GuidSetMap : public std::map<API_Guid, std::set<API_Guid>> {
public:
    // Nothing when either GUID is null.
    void Add(const API_Guid& groupGuid, const API_Guid& elemGuid);
    // Every group of the map takes its waiting elements (merging); the map is emptied.
    void RegroupPending();
};
