#pragma once
// What the host refuses of an add-on's element edits (creating, changing, changing
// parameters, deleting, setting or deleting add-on data, grouping and ungrouping): an edit
// outside an undo step, and an edit of an element on a locked layer, on a layer reserved
// by another team member or on a hidden layer. A refused edit changes nothing. The user's
// own edits (the scenario's) are not checked here.

#include "ApiTypes.h"
#include "HostApp.h"

namespace hostapp {

// APIERR_REFUSEDCMD unless an undoable command runs or the host is delivering the events
// of an edit.
GSErrCode CheckEditStep();
// APIERR_LOCKEDLAY, APIERR_NOTMINE or APIERR_HIDDENLAY for an element on that layer.
GSErrCode CheckEditLayer(int16_t layer);
// Both checks for an element of the model.
GSErrCode CheckElemEdit(const ElementRec& e);

}  // namespace hostapp
