// Element and selection notifications, the running edit, and undoable commands.
#include <cstring>

#include "HostEdits.h"
#include "HostOpsImpl.h"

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

GSErrCode Host_ACAPI_Notify_GetParentElement(API_Element* parent)
{
    if (parent == nullptr)
        return APIERR_BADPARS;
    const hostapp::ElemEvent* ev = HostEdits::Get().CurrentEvent();
    if (ev == nullptr)
        return APIERR_NOTINIT;
    if (ev->hasParent)
        *parent = ev->parent;
    else
        std::memset(static_cast<void*>(parent), 0, sizeof *parent);
    return NoError;
}

GSErrCode Host_ACAPI_Notify_GetTranParams(API_ActTranPars* pars)
{
    if (pars == nullptr)
        return APIERR_BADPARS;
    const hostapp::ElemEvent* ev = HostEdits::Get().CurrentEvent();
    if (ev == nullptr)
        return APIERR_NOTINIT;
    *pars = ev->tran;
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
