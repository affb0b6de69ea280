#pragma once
// Operations on whole elements and their layers: turning an element inside out, deleting a
// layer with its pieces, checking the host layers before writing.

#include "shell/host/ElemList.h"

class CWoxElem;

// Puts the layer object, its own planks and boards (references 4000 and 4004 without flag
// bits 0 and 1) and what goes with each of them (projection copies, drawing items) on the
// delete list. Needs an operation environment.
void DeleteLayerObjects(CWoxElem& layer, vx::CElemListHolderNoDup& deleteList);
