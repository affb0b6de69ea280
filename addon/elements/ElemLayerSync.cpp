/*
 * Passes the snapshot's record and memo on to CWoxElem's static Resync.
 */
#include "elements/ElemLayerSync.h"

#include "elements/Elem.h"

void ResyncElemLayer(const API_ElementMemo& snapshotMemo, const API_Element&, const API_Element& snapshot)
{
    CWoxElem::Resync(snapshot, snapshotMemo);
}
