#pragma once
// The quantities of element layers: volumes and weights of each layer's body, of its planks
// and of its boards (cubic metres and kilograms), and the script request that lists them
// with the pieces and the extent of an element.

struct lua_State;
class CWoxElem;

// Quantities of one layer; the same record sums a whole element.
struct ElemQuantities {
    double elemVolume = 0.0;
    double elemVolumeReduced = 0.0;
    double elemWeight = 0.0;
    double elemWeightReduced = 0.0;
    double plankVolume = 0.0;
    double plankWeight = 0.0;
    double boardPanelVolume = 0.0;
    double boardPanelWeight = 0.0;

    ElemQuantities& operator+=(const ElemQuantities& other);
};

// One quantities table as a new Lua table on the stack: with a layer its GUID, type texts,
// boarding kind, the eight values, and its planks (tblplanks) and boards (tblboards) when it
// has any; without a layer the eight values only.
void PushElemQuantities(lua_State* L, const ElemQuantities& q, CWoxElem* layer);

// The request "elem_quantities" (layer GUID text, linked flag): pushes the result table and
// answers 1. Lua errors "elem_quantities: missing parameters" and "Quantities: bad guid";
// the exceptions of opening the element pass through.
int ElemQuantitiesRequest(lua_State* L, int argCount);
