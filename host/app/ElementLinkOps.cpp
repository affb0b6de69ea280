// Links between elements, in two families.
#include <cstring>

#include "GSRoot.h"
#include "HostApp.h"
#include "HostOpsImpl.h"

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::ElemLink;

namespace {

// Tells a null pointer, an unknown element and a deleted one apart. For a deleted element e is set
// although an error is returned, so callers have to go by the error and not by the pointer.
GSErrCode Live(const API_Guid* g, const ElementRec*& e)
{
    if (g == nullptr)
        return APIERR_BADPARS;
    e = Application::View().FindAnyElement(*g);
    if (e == nullptr)
        return APIERR_BADID;
    return e->deleted ? APIERR_DELETED : NoError;
}

// The live element for writing.
GSErrCode Live(const API_Guid* g, ElementRec*& e)
{
    // The type of found selects the const overload, which decides the error; the writable element
    // is fetched only when that succeeds, and e is null otherwise.
    const ElementRec* found;
    GSErrCode err = Live(g, found);
    e = err == NoError ? Application::Get().FindElement(*g) : nullptr;
    return err;
}

const ElemLink* FindLink(const ElementRec& e, int32_t family, const API_Guid& to)
{
    for (const auto& l : e.links)
        if (l.family == family && l.to == to)
            return &l;
    return nullptr;
}

GSErrCode Link(int32_t family, const API_Guid* from, const API_Guid* to, uint32_t flags, int64_t data)
{
    const ElementRec *found, *t;
    if (GSErrCode err = Live(from, found))
        return err;
    if (GSErrCode err = Live(to, t))
        return err;
    if (*from == *to)
        return APIERR_BADPARS;
    // One link for each family and target: the same pair can still be linked in the other family
    // or in the opposite direction.
    if (FindLink(*found, family, *to) != nullptr)
        return APIERR_LINKEXIST;
    // Only the source element stores the link; the target's record is not touched.
    Application::Get().FindElement(*from)->links.push_back({family, *to, flags, data});
    return NoError;
}

GSErrCode Unlink(int32_t family, const API_Guid* from, const API_Guid* to)
{
    // Only the source has to be live. The target is matched by GUID alone, so a link to an element
    // deleted since can still be removed.
    ElementRec* f;
    if (GSErrCode err = Live(from, f))
        return err;
    if (to == nullptr)
        return APIERR_BADPARS;
    for (auto it = f->links.begin(); it != f->links.end(); ++it)
        if (it->family == family && it->to == *to) {
            // erase invalidates the iterator, so the function leaves at once; Link refuses
            // duplicates, so no second match is lost.
            f->links.erase(it);
            return NoError;
        }
    return APIERR_LINKNOTEXIST;
}

// The live elements the element links to.
GSErrCode Links(int32_t family, const API_Guid* from, GSHandle* out)
{
    if (out == nullptr)
        return APIERR_BADPARS;
    *out = nullptr;
    const ElementRec* f;
    if (GSErrCode err = Live(from, f))
        return err;
    std::vector<API_Guid> to;
    // A link whose target is gone is skipped here but stays stored in the element.
    for (const auto& l : f->links)
        if (l.family == family && Application::View().FindElement(l.to) != nullptr)
            to.push_back(l.to);
    *out = BMAllocateHandle(GSSize(to.size() * sizeof(API_Guid)), 0, 0);
    if (*out == nullptr)
        return APIERR_MEMFULL;
    // Having no links is not an error: the caller gets a handle of size zero to free.
    if (!to.empty())
        std::memcpy(**out, to.data(), to.size() * sizeof(API_Guid));
    return NoError;
}

GSErrCode Flags(int32_t family, const API_Guid* from, const API_Guid* to, uint32_t* flags, int64_t* data)
{
    const ElementRec* f;
    if (GSErrCode err = Live(from, f))
        return err;
    if (to == nullptr || flags == nullptr)
        return APIERR_BADPARS;
    const ElemLink* l = FindLink(*f, family, *to);
    if (l == nullptr)
        return APIERR_LINKNOTEXIST;
    *flags = l->flags;
    // data is optional; the family 1 entry point passes null for it.
    if (data != nullptr)
        *data = l->data;
    return NoError;
}

}  // namespace

// The Element functions work on family 0 and the ElementLink functions on family 1, so neither
// group sees or removes the other's links.
GSErrCode Host_ACAPI_Element_Link(const API_Guid* from, const API_Guid* to, uint32_t flags, int64_t data)
{
    return Link(0, from, to, flags, data);
}
GSErrCode Host_ACAPI_Element_Unlink(const API_Guid* from, const API_Guid* to) { return Unlink(0, from, to); }
GSErrCode Host_ACAPI_Element_GetLinks(const API_Guid* from, GSHandle* links) { return Links(0, from, links); }
GSErrCode Host_ACAPI_Element_GetLinkFlags(const API_Guid* from, const API_Guid* to, uint32_t* flags, int64_t* data)
{
    return Flags(0, from, to, flags, data);
}
GSErrCode Host_ACAPI_ElementLink_Create(const API_Guid* from, const API_Guid* to, uint32_t flags)
{
    // This family takes no data from the caller, so 0 is stored.
    return Link(1, from, to, flags, 0);
}
GSErrCode Host_ACAPI_ElementLink_Remove(const API_Guid* from, const API_Guid* to) { return Unlink(1, from, to); }
GSErrCode Host_ACAPI_ElementLink_GetLinks(const API_Guid* from, GSHandle* links) { return Links(1, from, links); }
GSErrCode Host_ACAPI_ElementLink_GetLinkFlags(const API_Guid* from, const API_Guid* to, uint32_t* flags)
{
    return Flags(1, from, to, flags, nullptr);
}
