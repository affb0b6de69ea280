#pragma once
// Marks on the plates of a wall element: where each stud stands, where openings are and which
// neighbouring elements meet the element's ends, written as automatic marking machinings into
// the bottom and top plates' machining lists.

#include "shell/XmlAccess.h"

class CWoxElem;

// All marks of one layer from a markings node (an element type's "markings" child or the node
// given to "elem_domarkings").
void DoLayerMarkings(CWoxElem& layer, const XmlNode& markings);
