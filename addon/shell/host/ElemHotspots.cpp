/*
 * Lists an element's hotspots in one common form, whichever host call supplies them. Objects go
 * through their library part and need a further call per hotspot for the 3D position; other
 * elements get position and selection item directly. The host's handle is held by HostArray, so it
 * is released on every return.
 */
#include "ElemHotspots.h"

#include "GSRoot.h"
#include "shell/ApiForward.h"

namespace {

// Owns a hotspot handle the host handed over.
template <typename T>
struct HostArray {
    T** items = nullptr;
    int32_t count = 0;
    ~HostArray() { BMKillHandle(reinterpret_cast<GSHandle*>(&items)); }
    T& operator[](int32_t i) { return (*items)[i]; }
};

int32_t ObjectHotspots(const API_Element& element, std::vector<HotspotItem>& out)
{
    HostArray<API_PrimHotspot> list;
    if (ACAPI_LibPart_GetHotspots(element.object.libInd, &element.header.guid, &list.count, &list.items) != NoError)
        return 0;
    for (int32_t i = 0; i < list.count; ++i) {
        HotspotItem item{};
        item.hotspot = list[i];
        item.neig = list[i].neig;
        if (ACAPI_Goodies(APIAny_NeigToCoord3DID, &item.neig, &item.coord, nullptr) != NoError) {
            // One failed conversion discards the items already gathered: if the third of five
            // fails, the result is 0 and not 2.
            out.clear();
            return 0;
        }
        out.push_back(item);
    }
    return int32_t(out.size());
}

int32_t OtherHotspots(const API_Element& element, std::vector<HotspotItem>& out)
{
    HostArray<API_ElemHotspot> list;
    if (ACAPI_Element_GetHotspots(&element.header.guid, &list.count, &list.items) != NoError)
        return 0;
    for (int32_t i = 0; i < list.count; ++i) {
        HotspotItem item{};
        item.neig = list[i].neig;
        item.coord = list[i].coord;
        // This source gives no API_PrimHotspot, so only the plan position is filled in, and the
        // rest of it stays zero.
        item.hotspot.loc = {item.coord.x, item.coord.y};
        out.push_back(item);
    }
    return int32_t(out.size());
}

}  // namespace

int32_t GetElemHotspots(const API_Element& element, std::vector<HotspotItem>& hotspots)
{
    hotspots.clear();
    if (element.header.typeID == API_ObjectID)
        return ObjectHotspots(element, hotspots);
    return OtherHotspots(element, hotspots);
}
