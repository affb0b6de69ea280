#pragma once
// Operations on whole elements and their layers: turning an element inside out, deleting a
// layer with its pieces, checking the host layers before writing.

#include "shell/host/ElemList.h"

class CWoxElem;
class CWoxElemParent;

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
