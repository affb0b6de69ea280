/*
 * Reads each object afresh by its GUID, so the callback sees its current data, and attaches the
 * observer only after the callback has run.
 */
#include "ElemObservers.h"

#include "shell/ApiForward.h"
#include "shell/host/ElemList.h"
#include "shell/host/WaitCursor.h"

void AttachObserversByLibPart(const std::set<int32_t>& libIndices, AttachObserverCallback callback)
{
    WaitCursor wait;
    vx::CAcadFilterElemList objects(false);
    objects.Fill(API_ObjectID, 0, APIVarId_Generic);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        API_Element elem;
        // An object that cannot be read is passed over, and the rest still get their observer.
        if (objects.GetElem(i, elem) != NoError)
            continue;
        int32_t libIndex = vx::ElemLibPartIndex(elem);
        if (libIndices.count(libIndex) == 0)
            continue;
        if (callback != nullptr)
            callback(elem, libIndex);
        ACAPI_Element_AttachObserver(&elem.header, 0);
    }
}
