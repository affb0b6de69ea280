#include "ToolBox.h"

#include "ApiInput.h"
#include "HostOpsImpl.h"
#include "Selectors.h"

namespace hostapp {

namespace {

API_ElemTypeID& ChosenTool()
{
    static API_ElemTypeID type = API_ZombieElemID;
    return type;
}

GSErrCode EnvSetToolBoxMode(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    const API_ToolBoxItem& item = *static_cast<const API_ToolBoxItem*>(par1);
    if (!HasToolFor(item.typeID) || item.variationID != 0)
        return APIERR_BADPARS;
    ChosenTool() = item.typeID;
    return NoError;
}

const bool kToolBoxRegistered =
    RegisterSelector(SelectorOp::Environment, APIEnv_SetToolBoxModeID, &EnvSetToolBoxMode);

}  // namespace

API_ElemTypeID ToolBoxType() { return ChosenTool(); }

bool HasToolFor(int32_t type)
{
    // Groups and the markers of section windows are made by other commands, never by a tool.
    return type >= API_ZombieElemID && type <= API_LastElemType && type != API_GroupID && type != API_SectElemID &&
           type != API_CamSetID;
}

}  // namespace hostapp
