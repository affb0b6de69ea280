// Interface selectors of the dialog area.
#include "ApiDialogs.h"
#include "DGHost.h"
#include "Selectors.h"

namespace {

GSErrCode SetUpUserControl(void* par1, void*, void*)
{
    const auto* cb = static_cast<const API_UCCallbackType*>(par1);
    if (cb == nullptr)
        return APIERR_BADPARS;
    if (!hostdg::SetUpAttributeControl(cb->dialogID, cb->itemID, cb->type))
        return APIERR_BADID;
    return NoError;
}

const bool kDialogSelectorsRegistered =
    hostapp::RegisterSelector(hostapp::SelectorOp::Interface, APIIo_SetUserControlCallbackID, &SetUpUserControl);

}  // namespace
