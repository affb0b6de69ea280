#pragma once
// The hotspots of an element: what the user snaps to, with where they lie in 3D.

#include <cstdint>
#include <vector>

#include "ApiSelection.h"
#include "ApiTypes.h"

struct HotspotItem {
    API_PrimHotspot hotspot;  // kind and plan position
    API_Neig neig;            // the selection item that addresses the hotspot
    API_Coord3D coord;        // story level included
};

// Empties the vector and fills it with the element's hotspots: for an object those its
// library part lists for it, for other elements the host's element hotspots. A failing host
// call leaves the vector empty. Returns the number of items.
int32_t GetElemHotspots(const API_Element& element, std::vector<HotspotItem>& hotspots);
