// Hotspots of elements and of placed library parts, and where a hotspot lies in 3D.
//
// Library parts here carry no drawing script, so an object's hotspots are the corners of
// its A × B box at its level (turned and mirrored with it). Other elements have a hotspot
// at every vertex of their plan outline (or of their placement points) at their bottom.
#include <cmath>
#include <cstring>
#include <vector>

#include "ElemRecords.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostOpsImpl.h"
#include "Model3D.h"
#include "Selectors.h"

using hostapp::Application;
using hostapp::ElementRec;

namespace {

// Gives the corners in the fixed order (0,0), (A,0), (A,B), (0,B), which hotspot indexes rely on.
// Mirroring negates u before the turn. With A = 2, a mirrored object at (5,5) turned by 90 degrees
// has its second corner at u = -2, v = 0, which lands on (5,3).
std::vector<API_Coord3D> ObjectCorners(const ElementRec& e)
{
    const API_ObjectType& o = e.rec.object;
    double c = std::cos(o.angle), s = std::sin(o.angle);
    double z = hostapp::StoryLevelOf(e) + o.level;
    std::vector<API_Coord3D> out;
    double a = 1.0, b = 1.0;
    hostapp::ObjectSize(e, a, b);
    for (auto [u, v] : {std::pair{0.0, 0.0}, {a, 0.0}, {a, b}, {0.0, b}}) {
        if (o.isMirrored)
            u = -u;
        out.push_back({o.pos.x + u * c - v * s, o.pos.y + u * s + v * c, z});
    }
    return out;
}

std::vector<API_Coord3D> ElementPoints(const ElementRec& e)
{
    if (e.rec.header.typeID == API_ObjectID)
        return ObjectCorners(e);
    std::vector<API_Coord> plan;
    // The placement points are used only when the element has no plan outline. All points then
    // share one height: the bottom of the bounding box, or the story's level if there is no box.
    if (!hostapp::ElemOutline(e, plan))
        for (const auto& p : e.geometry.points)
            plan.push_back({p[0], p[1]});
    API_Box3D box{};
    // The box lies in the model already, the story's level included.
    const double z = hostapp::ElemBounds(e, box) ? box.zMin : hostapp::StoryLevelOf(e);
    std::vector<API_Coord3D> out;
    for (const auto& p : plan)
        out.push_back({p.x, p.y, z});
    return out;
}

// Copies the items byte by byte into a new handle, so T must be trivially copyable. An empty list
// is a success with count 0 and a null handle, and a failed allocation leaves the same outputs
// with APIERR_MEMFULL. The handle is not released here; it passes to the caller.
template <typename T>
GSErrCode ToHandleArray(const std::vector<T>& items, int32_t* count, T*** out)
{
    *count = 0;
    *out = nullptr;
    if (items.empty())
        return NoError;
    GSHandle h = BMAllocateHandle(GSSize(items.size() * sizeof(T)), 0, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    std::memcpy(*h, items.data(), items.size() * sizeof(T));
    *out = reinterpret_cast<T**>(h);
    *count = int32_t(items.size());
    return NoError;
}

GSErrCode AnyNeigToCoord3D(void* par1, void* par2, void*)
{
    if (par1 == nullptr || par2 == nullptr)
        return APIERR_BADPARS;
    const API_Neig& neig = *static_cast<const API_Neig*>(par1);
    const ElementRec* e = Application::View().FindElement(neig.guid);
    if (e == nullptr)
        return APIERR_BADID;
    bool objectHotspot = neig.neigID == APINeig_Hot && e->rec.header.typeID == API_ObjectID;
    // A type without a hotspot kind yields 0, so the test against 0 keeps an unset neigID from
    // matching it. Objects are also accepted under APINeig_Hot, the id that
    // Host_ACAPI_LibPart_GetHotspots gives out.
    bool elemHotspot = neig.neigID != 0 && neig.neigID == hostapp::NeigKindOfType(e->rec.header.typeID);
    if (!objectHotspot && !elemHotspot)
        return APIERR_BADPARS;
    std::vector<API_Coord3D> points = ElementPoints(*e);
    // Indexes start at 1 and follow the order of ElementPoints, the same list the hotspot
    // operations number. For an object's four corners, 4 reads points[3], while 0 and 5 are
    // refused.
    if (neig.inIndex < 1 || size_t(neig.inIndex) > points.size())
        return APIERR_BADPARS;
    *static_cast<API_Coord3D*>(par2) = points[size_t(neig.inIndex) - 1];
    return NoError;
}

[[maybe_unused]] const bool kHotspotOpsRegistered =
    hostapp::RegisterSelector(hostapp::SelectorOp::Goodies, APIAny_NeigToCoord3DID, &AnyNeigToCoord3D);

}  // namespace

GSErrCode Host_ACAPI_LibPart_GetHotspots(int32_t libInd, const API_Guid* elemGuid, int32_t* count,
                                         API_PrimHotspot*** hotspots)
{
    if (elemGuid == nullptr || count == nullptr || hotspots == nullptr)
        return APIERR_BADPARS;
    *count = 0;
    *hotspots = nullptr;
    const ElementRec* e = Application::View().FindElement(*elemGuid);
    if (e == nullptr)
        return APIERR_BADID;
    // The caller's library index must be the one the object was placed with, and 0 is refused even
    // if the element holds 0 as well.
    if (e->rec.header.typeID != API_ObjectID || e->libInd != libInd || libInd == 0)
        return APIERR_BADPARS;
    std::vector<API_PrimHotspot> items;
    for (const API_Coord3D& c : ObjectCorners(*e)) {
        API_PrimHotspot h{};
        h.kind = 1;
        h.loc = {c.x, c.y};
        h.neig.neigID = APINeig_Hot;
        // The size is read before the push, so the first item gets index 1, as AnyNeigToCoord3D
        // expects.
        h.neig.inIndex = int32_t(items.size()) + 1;
        h.neig.guid = *elemGuid;
        items.push_back(h);
    }
    return ToHandleArray(items, count, hotspots);
}

GSErrCode Host_ACAPI_Element_GetHotspots(const API_Guid* guid, int32_t* count, API_ElemHotspot*** hotspots)
{
    if (guid == nullptr || count == nullptr || hotspots == nullptr)
        return APIERR_BADPARS;
    *count = 0;
    *hotspots = nullptr;
    const ElementRec* e = Application::View().FindElement(*guid);
    if (e == nullptr)
        return APIERR_BADID;
    int32_t kind = hostapp::NeigKindOfType(e->rec.header.typeID);
    std::vector<API_ElemHotspot> items;
    // An element type without a hotspot kind is no error: the list stays empty and the caller gets
    // NoError with count 0.
    if (kind != 0) {
        for (const API_Coord3D& c : ElementPoints(*e)) {
            API_ElemHotspot h{};
            h.neig.neigID = kind;
            h.neig.inIndex = int32_t(items.size()) + 1;
            h.neig.guid = *guid;
            h.coord = c;
            items.push_back(h);
        }
    }
    return ToHandleArray(items, count, hotspots);
}
