// Element and selection notifications, the running edit, and undoable commands.
#include <cstring>

#include "HostEdits.h"
#include "HostOpsImpl.h"
#include "ParamMemo.h"

using hostapp::HostEdits;

GSErrCode Host_ACAPI_Notify_CatchNewElement(API_ElemTypeID typeID, APIElementEventHandlerProc handler)
{
    HostEdits::Get().SetNewElementHandler(typeID, handler);
    return NoError;
}

GSErrCode Host_ACAPI_Notify_InstallElementObserver(APIElementEventHandlerProc handler)
{
    HostEdits::Get().SetObserverHandler(handler);
    return NoError;
}

GSErrCode Host_ACAPI_Notify_CatchSelectionChange(APISelectionChangeHandlerProc handler)
{
    HostEdits::Get().SetSelectionHandler(handler);
    return NoError;
}

// Gives a handler the element as it was before the edit that raised the current event. Outside an
// event there is nothing to answer from, hence APIERR_NOTINIT. The mask counts only when a memo is
// passed.
GSErrCode Host_ACAPI_Notify_GetParentElement(API_Element* parent, API_ElementMemo* memo, uint64_t mask)
{
    if (parent == nullptr)
        return APIERR_BADPARS;
    // What an edit changes of an element besides its record, as it was before the edit.
    constexpr uint64_t kParentParts = APIMemoMask_AddPars | APIMemoMask_ElemInfoString;
    if (memo != nullptr && (mask & ~kParentParts) != 0)
        return APIERR_NOTSUPPORTED;
    const hostapp::ElemEvent* ev = HostEdits::Get().CurrentEvent();
    if (ev == nullptr)
        return APIERR_NOTINIT;
    // Zeroed before any part is filled, so that the disposal after a failure meets null pointers
    // for the parts not made yet.
    if (memo != nullptr)
        std::memset(static_cast<void*>(memo), 0, sizeof *memo);
    // An event with no earlier element is no error: the caller tells it by the zeroed record.
    if (!ev->hasParent) {
        std::memset(static_cast<void*>(parent), 0, sizeof *parent);
        return NoError;
    }
    if (memo != nullptr) {
        // parent is written only after the memo is filled, so a failure here leaves it untouched
        // and the memo without parts.
        if (GSErrCode err = hostapp::FillParamMemoParts(ev->parent, *memo, mask)) {
            hostapp::DisposeParamMemoParts(*memo);
            return err;
        }
    }
    *parent = ev->parent.rec;
    return NoError;
}

GSErrCode Host_ACAPI_Notify_GetTranParams(API_ActTranPars* pars)
{
    if (pars == nullptr)
        return APIERR_BADPARS;
    // The transformation is copied out, so the caller's copy does not depend on how long the batch
    // keeps its own.
    const API_ActTranPars* tran = HostEdits::Get().BatchTransformation();
    if (tran == nullptr)
        return APIERR_NOTINIT;
    *pars = *tran;
    return NoError;
}

// View, tool and default changes never happen in this host; the handlers are accepted.
GSErrCode Host_ACAPI_Notify_CatchViewEvent(int32_t, int32_t, APIViewEventHandlerProc) { return NoError; }
GSErrCode Host_ACAPI_Notify_CatchToolChange(APIToolChangeHandlerProc) { return NoError; }
GSErrCode Host_ACAPI_Notify_CatchChangeDefaults(APIDefaultsChangeHandlerProc) { return NoError; }

GSErrCode Host_ACAPI_CallUndoableCommand(const char* undoString, APIUndoableCommandProc command, void* userData)
{
    return HostEdits::Get().RunUndoable(undoString, command, userData);
}
