#pragma once
// Element layer objects after the user changed them in the host.

#include "ApiElemGeometry.h"
#include "ApiTypes.h"

// Brings an element layer object up to date from its tracked snapshot (memo and record)
// and its present record (CWoxElem::Resync, which drops every exception).
void ResyncElemLayer(const API_ElementMemo& snapshotMemo, const API_Element& present, const API_Element& snapshot);
