#pragma once
// Operations on whole elements and their layers: turning an element inside out, deleting a
// layer with its pieces, checking the host layers before writing.

#include <vector>

#include "elements/ElemFlatFills.h"
#include "shell/host/ElemList.h"

class CWoxElem;
class CWoxElemParent;
class CWoxBoardPanel;

// The outlines of every layer of the elements and of the boards laid out in one plane and
// placed as fills at a point the user picks (PlaceFlatFills): the plane is the first board's
// (of its model board), else the first element's first layer's own outline plane, with the
// floor plan's axes when the collection asks for them; a record per layer polygon (kind 0,
// its "iElemTypeId") and per board (kind 1, its element id); the plane's origin moved so
// that no coordinate of any record is negative. False with nothing to collect, while an
// earlier pick still runs, or when the pick placed nothing.
bool CollectFlatOutlines(CWoxFlatFillCollection& fills, const std::vector<CWoxElemParent*>& parents,
                         const std::vector<CWoxBoardPanel*>& boards, std::vector<API_Guid>& selection);

// Rebuilds the opened element as one of the type: the master object (its GUID), story, place
// and host group stay; layers the new type lacks go with their own pieces (on the root
// environment's delete list), layers it adds are made where the type puts them relative to
// the master. An element of more than one layer (before or after) is saved. std::runtime_error
// "GetMasterElemX() - no element" without layers or for a type that gives none. Needs an
// operation environment.
void ChangeElemType(CWoxElemParent& parent, const char* typeId);

// Puts the layer object, its own planks and boards (references 4000 and 4004 without flag
// bits 0 and 1) and what goes with each of them (projection copies, drawing items) on the
// delete list. Needs an operation environment.
void DeleteLayerObjects(CWoxElem& layer, vx::CElemListHolderNoDup& deleteList);
