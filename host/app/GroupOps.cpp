// Element groups, group suspension and the element tool.
#include <cstring>
#include <set>
#include <vector>

#include "ApiGroups.h"
#include "EditRules.h"
#include "GroupOps.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostOpsImpl.h"
#include "Selectors.h"

using hostapp::Application;
using hostapp::ElementRec;

namespace {

GSErrCode IsSuspendGroupOn(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    *static_cast<bool*>(par1) = Application::Get().GroupsSuspended();
    return NoError;
}

// The constant is there for its initialiser, which registers the selector while the program's
// static objects are set up.
const bool kGroupOpsRegistered =
    hostapp::RegisterSelector(hostapp::SelectorOp::Environment, APIEnv_IsSuspendGroupOnID, &IsSuspendGroupOn);

// The group of the chain from g upwards whose parent is `below` (or the top of the chain).
API_Guid TopGroupBelow(API_Guid g, const API_Guid& below)
{
    // With A inside B inside P, a start at A and `below` P moves to B and stops, because B's
    // parent is P. If `below` is not in the chain, the climb ends at the group with no parent; a
    // GUID that is no group comes back unchanged. The chain must not loop, or the climb would not
    // end.
    const auto& groups = Application::View().Groups();
    for (auto it = groups.find(g); it != groups.end() && it->second.parent != APINULLGuid && it->second.parent != below;
         it = groups.find(it->second.parent))
        g = it->second.parent;
    return g;
}

void Dissolve(const API_Guid& group)
{
    Application& app = Application::Get();
    const Application& view = Application::View();
    auto it = view.Groups().find(group);
    if (it == view.Groups().end())
        return;
    // Copied out because the entry is erased at the end, while the parent is needed for both the
    // members and the nested groups.
    const API_Guid parent = it->second.parent;
    // The walk reads through the view and asks for write access to the direct members alone, so
    // the open step does not record every element of the project.
    for (const ElementRec& member : view.AllElements()) {
        if (member.deleted || member.rec.header.groupGuid != group)
            continue;
        ElementRec* e = app.FindElement(member.rec.header.guid);
        e->rec.header.groupGuid = parent;
        app.TouchElement(*e);
    }
    // The nested groups are gathered before any is changed, so the walk over the map is over when
    // SetGroup writes to it.
    std::vector<API_Guid> nested;
    for (const auto& [g, other] : view.Groups())
        if (other.parent == group)
            nested.push_back(g);
    for (const API_Guid& g : nested)
        app.SetGroup(g, hostapp::Group{parent});
    // The group goes last, when its live members and nested groups already point to the parent.
    app.EraseGroup(group);
}

}  // namespace

namespace hostapp {

API_Guid FreshGroupGuid()
{
    Application& app = Application::Get();
    API_Guid g = GS::NewGuid();
    // FindAnyElement also sees deleted elements, so their GUIDs are not taken for a group either.
    while (app.View().Groups().count(g) != 0 || app.View().FindAnyElement(g) != nullptr)
        g = GS::NewGuid();
    return g;
}

GSErrCode UngroupElements(const std::vector<API_Guid>& elems)
{
    Application& app = Application::Get();
    // A set, so that several elements of one group dissolve it once. Elements in no group are
    // passed over, and an unknown GUID returns before anything has changed.
    std::set<API_Guid> groups;
    for (const API_Guid& g : elems) {
        const ElementRec* e = app.View().FindElement(g);
        if (e == nullptr)
            return APIERR_BADID;
        if (e->rec.header.groupGuid != APINULLGuid)
            groups.insert(e->rec.header.groupGuid);
    }
    // The order does not matter. With A inside B inside P and both listed, A first sends its
    // members to B and then on to P; B first hangs A under P, and A's members follow.
    for (const API_Guid& g : groups)
        Dissolve(g);
    return NoError;
}

GSErrCode GroupElements(const std::vector<API_Guid>& elems, const API_Guid& parent, API_Guid& group)
{
    if (elems.size() < 2)
        return APIERR_BADPARS;
    Application& app = Application::Get();
    if (parent != APINULLGuid && app.View().Groups().count(parent) == 0)
        return APIERR_BADID;
    // The elements are checked through the view before any is fetched for writing, so an unknown
    // one leaves the model and the open step as they were.
    for (const API_Guid& g : elems)
        if (app.View().FindElement(g) == nullptr)
            return APIERR_BADID;
    std::vector<ElementRec*> members;
    for (const API_Guid& g : elems)
        members.push_back(app.FindElement(g));
    const API_Guid g = FreshGroupGuid();
    // The new group must be in the map before the loop, because TopGroupBelow climbs through it
    // for members whose group has already been moved.
    app.SetGroup(g, Group{parent});
    // A member directly in the parent (or in no group) moves into the new group; a member
    // of a group inside the parent brings that group along, nested in the new one.
    for (ElementRec* e : members) {
        const API_Guid own = e->rec.header.groupGuid;
        if (own == parent || own == APINULLGuid) {
            e->rec.header.groupGuid = g;
        } else {
            // Take two members of N, a group directly in the parent. The first hangs N under g;
            // for the second the climb goes from N to g, and the test below keeps g from becoming
            // its own parent. An element listed twice ends at g in the same way.
            const API_Guid top = TopGroupBelow(own, parent);
            if (top != g)
                app.SetGroup(top, Group{g});
        }
        app.TouchElement(*e);
    }
    // Written last, so a failed call leaves the caller's variable alone, and parent is no longer
    // needed if both refer to the same variable.
    group = g;
    return NoError;
}

}  // namespace hostapp

namespace {

// The add-on's grouping and ungrouping are element edits: refused outside an undo step and
// for elements on layers it may not edit.
GSErrCode CheckGroupEdit(const std::vector<API_Guid>& elems)
{
    if (GSErrCode err = hostapp::CheckEditStep())
        return err;
    // An unknown GUID is passed over here; GroupElements and UngroupElements, which run after this
    // check, answer it with APIERR_BADID.
    for (const API_Guid& g : elems)
        if (const ElementRec* e = Application::View().FindElement(g))
            if (GSErrCode err = hostapp::CheckEditLayer(e->rec.header.layer))
                return err;
    return NoError;
}

// Brings the elements to the front of the drawing order. Every element is checked first, so
// that a refusal changes nothing.
GSErrCode BringToFront(const std::vector<API_Guid>& elems)
{
    std::vector<ElementRec*> found;
    for (const API_Guid& g : elems) {
        ElementRec* e = Application::Get().FindElement(g);
        if (e == nullptr)
            return APIERR_BADID;
        if (GSErrCode err = hostapp::CheckElemEdit(*e))
            return err;
        found.push_back(e);
    }
    // An element listed twice gets the same drawing index again and one more modification stamp.
    for (ElementRec* e : found) {
        e->rec.header.drwIndex = API_DrawingOrderFront;
        Application::Get().TouchElement(*e);
    }
    return NoError;
}

}  // namespace

GSErrCode Host_ACAPI_Element_Tool(API_Elem_Head** elemHeads, int32_t nItem, uint32_t code, void* par)
{
    Application& app = Application::Get();
    // Group suspension is a switch of the host, not an edit: an add-on may turn it off
    // after its command has ended.
    if (code == APITool_SuspendGroups) {
        if (par == nullptr)
            return APIERR_BADPARS;
        // The parameter is read as a 32-bit integer, and any value but zero suspends the groups.
        app.SetGroupsSuspended(*static_cast<const int32_t*>(par) != 0);
        return NoError;
    }
    if (code != APITool_Ungroup && code != APITool_BringToFront)
        return APIERR_BADPARS;
    // The count comes from the caller, so it is held against the size of the handle: 3 items with
    // room for two heads are refused before the loop reads past the block.
    if (elemHeads == nullptr || nItem < 1 ||
        BMGetHandleSize(reinterpret_cast<GSHandle>(elemHeads)) < GSSize(nItem * sizeof(API_Elem_Head)))
        return APIERR_BADPARS;
    std::vector<API_Guid> elems;
    for (int32_t i = 0; i < nItem; ++i)
        elems.push_back((*elemHeads)[i].guid);
    // Handled before the group check because BringToFront does its own, using the element edit
    // rule instead of the layer rule alone.
    if (code == APITool_BringToFront)
        return BringToFront(elems);
    if (GSErrCode err = CheckGroupEdit(elems))
        return err;
    return hostapp::UngroupElements(elems);
}

GSErrCode Host_ACAPI_ElementGroup_Create(const API_Guid* elems, int32_t nElems, API_Guid* groupGuid,
                                         const API_Guid* parentGroupGuid)
{
    // The count is tested before the vector is built, since a negative one would put the end of
    // the range before its start.
    if (elems == nullptr || nElems < 2 || groupGuid == nullptr)
        return APIERR_BADPARS;
    const std::vector<API_Guid> members(elems, elems + nElems);
    if (GSErrCode err = CheckGroupEdit(members))
        return err;
    // Without a parent pointer the null GUID is passed on, which makes a group at the top level.
    return hostapp::GroupElements(members, parentGroupGuid != nullptr ? *parentGroupGuid : APINULLGuid, *groupGuid);
}

GSErrCode Host_ACAPI_ElementGroup_GetGroupedElems(const API_Guid* groupGuid, API_Guid*** elems, int32_t* count)
{
    if (groupGuid == nullptr || elems == nullptr || count == nullptr)
        return APIERR_BADPARS;
    *elems = nullptr;
    *count = 0;
    const Application& app = Application::View();
    if (app.Groups().count(*groupGuid) == 0)
        return APIERR_BADID;
    // Only direct members are listed. Elements of nested groups are left out, so a group that
    // holds nothing but other groups gives a count of 0.
    std::vector<API_Guid> found;
    for (const ElementRec& e : app.AllElements())
        if (!e.deleted && e.rec.header.groupGuid == *groupGuid)
            found.push_back(e.rec.header.guid);
    GSHandle h = BMAllocateHandle(GSSize(found.size() * sizeof(API_Guid)), 0, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    if (!found.empty())
        std::memcpy(*h, found.data(), found.size() * sizeof(API_Guid));
    *elems = reinterpret_cast<API_Guid**>(h);
    *count = int32_t(found.size());
    return NoError;
}

GSErrCode Host_ACAPI_ElementGroup_GetParent(const API_Guid* groupGuid, API_Guid* parent)
{
    if (groupGuid == nullptr || parent == nullptr)
        return APIERR_BADPARS;
    *parent = APINULLGuid;
    const auto& groups = Application::View().Groups();
    auto it = groups.find(*groupGuid);
    if (it == groups.end())
        return APIERR_BADID;
    *parent = it->second.parent;
    return NoError;
}
