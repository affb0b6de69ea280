// Interface selectors of the dialog area.
#include "ApiDialogs.h"
#include "Attributes.h"
#include "DGHost.h"
#include "Selectors.h"

namespace {

// Passes the dialog, item and type of the callback record on to hostdg::SetUpAttributeControl; its
// refusal is reported as APIERR_BADID.
GSErrCode SetUpUserControl(void* par1, void*, void*)
{
    const auto* cb = static_cast<const API_UCCallbackType*>(par1);
    if (cb == nullptr)
        return APIERR_BADPARS;
    if (!hostdg::SetUpAttributeControl(cb->dialogID, cb->itemID, cb->type))
        return APIERR_BADID;
    return NoError;
}

// The attribute kind of a chooser's type: 1 pens, 16 materials, 18 layers, 21 line types,
// 22 fills.
bool AttributeExists(int32_t chooserType, int32_t index)
{
    API_AttrTypeID type = API_ZombieAttrID;
    switch (chooserType) {
    case 1: type = API_PenID; break;
    case 16: type = API_MaterialID; break;
    case 18: type = API_LayerID; break;
    case 21: type = API_LinetypeID; break;
    case 22: type = API_FilltypeID; break;
    // A chooser of another type has no attribute kind to look up here, so every index passes, even
    // 0.
    default: return true;
    }
    return index >= 1 && hostapp::Attributes().Find(type, index) != nullptr;
}

// The comma operator runs the call during static initialisation and leaves true as the value; the
// constant exists for that side effect.
const bool kAttributeCheckSet = (hostdg::SetAttributeExists(&AttributeExists), true);

const bool kDialogSelectorsRegistered =
    hostapp::RegisterSelector(hostapp::SelectorOp::Interface, APIIo_SetUserControlCallbackID, &SetUpUserControl);

}  // namespace
