/*
 * Turns the edit-step state and an element's layer flags into the error an add-on's edit gets
 * back, the step being tested before the layer.
 */
#include "EditRules.h"

#include "ApiAttributes.h"
#include "HostEdits.h"
#include "LayerState.h"

namespace hostapp {

GSErrCode CheckEditStep() { return HostEdits::Get().EditsAllowed() ? NoError : APIERR_REFUSEDCMD; }

GSErrCode CheckEditLayer(int16_t layer)
{
    const int32_t flags = LayerFlagsOf(layer);
    // A layer with several flags reports the first match: locked, then not mine, then hidden.
    if ((flags & APILay_Locked) != 0)
        return APIERR_LOCKEDLAY;
    if ((flags & APILay_NotMine) != 0)
        return APIERR_NOTMINE;
    if ((flags & APILay_Hidden) != 0)
        return APIERR_HIDDENLAY;
    return NoError;
}

GSErrCode CheckElemEdit(const ElementRec& e)
{
    if (GSErrCode err = CheckEditStep())
        return err;
    return CheckEditLayer(e.rec.header.layer);
}

}  // namespace hostapp
