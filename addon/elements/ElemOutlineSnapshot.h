#pragma once
// The outlines element layers had when a command first opened them. A command that may
// reshape elements (the corners command) registers one in the root environment's element
// data for its run; every layer opened meanwhile records its rotated outline there once, so
// that the command can tell afterwards which elements changed shape.

#include <map>

#include "ApiTypes.h"
#include "elements/ElemOutline.h"

struct ElemOutlineSnapshot {
    std::map<API_Guid, CWoxElemOutline> outlines;

    // Keeps the first outline recorded for the layer; a later one is ignored.
    void Record(const API_Guid& layer, const CWoxElemOutline& outline) { outlines.emplace(layer, outline); }
    const CWoxElemOutline* Find(const API_Guid& layer) const
    {
        auto it = outlines.find(layer);
        return it != outlines.end() ? &it->second : nullptr;
    }
};

// Reference points within this distance are the same place.
constexpr double kElemOutlineMoveEps = 0.0001;

// Both outlines have polygons and either their reference points (origins) lie more than
// 0.0001 apart or their first polygons are not the same area. Without polygons on either
// side nothing counts as changed.
bool ElemOutlineChanged(const CWoxElemOutline& before, const CWoxElemOutline& now);
