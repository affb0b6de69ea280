/*
 * Keeps the unit preferences, reference levels and cut height in one shared record and copies them
 * out through the preferences selector. The accessors hand out pointers and references into that
 * record, so what is written through them is what the next query answers. A reset assigns over the
 * same record, so pointers taken earlier stay valid and then show the defaults.
 */
#include "Preferences.h"

#include <cstring>

#include "HostOpsImpl.h"
#include "Selectors.h"

namespace hostapp {

namespace {

struct UnitState {
    API_UnitPrefs working;
    API_UnitPrefs dimension;
    API_UnitPrefs calc;
    API_WorkingLevelPrefs levels;
    double cutHeight = kDefaultFloorPlanCutHeight;
};

API_WorkingLevelPrefs DefaultLevels()
{
    API_WorkingLevelPrefs l;
    std::memset(&l, 0, sizeof l);
    std::strcpy(l.name1, "Sea level");
    std::strcpy(l.name2, "Reference level");
    return l;
}

API_UnitPrefs DefaultUnits(int32_t codeBase)
{
    API_UnitPrefs u;
    std::memset(&u, 0, sizeof u);
    // Length and angle codes are shifted by codeBase, the area code is not: the dimension record,
    // built with 1, holds APIUnit_Meter + 1 where the other two hold APIUnit_Meter.
    u.lengthUnit = APIUnit_Meter + codeBase;
    u.angleUnit = APIAngle_DecimalDegree + codeBase;
    u.areaUnit = APIArea_SquareMeter;
    u.lengthDecimals = 3;
    u.angleDecimals = 2;
    return u;
}

UnitState& State()
{
    static UnitState s{DefaultUnits(0), DefaultUnits(1), DefaultUnits(0), DefaultLevels(), kDefaultFloorPlanCutHeight};
    return s;
}

GSErrCode GetPreferences(void* par1, void* par2, void*)
{
    if (par1 == nullptr || par2 == nullptr)
        return APIERR_BADPARS;
    // The kind in par2 decides which record is copied, so par1 must have room for that record's
    // full size.
    if (*static_cast<const int32_t*>(par2) == APIPrefs_WorkingLevelsID) {
        std::memcpy(par1, &State().levels, sizeof State().levels);
        return NoError;
    }
    if (*static_cast<const int32_t*>(par2) == APIPrefs_FloorPlanCutPlaneID) {
        API_FloorPlanCutPlaneDef def;
        std::memset(&def, 0, sizeof def);
        def.currCutLevel = State().cutHeight;
        // The upper limit follows the cut height and the lower one is fixed: the default 1.1 gives
        // 3.1 and -1.0.
        def.topCutLevel = State().cutHeight + 2.0;
        def.bottomCutLevel = -1.0;
        std::memcpy(par1, &def, sizeof def);
        return NoError;
    }
    const API_UnitPrefs* prefs = UnitPrefs(*static_cast<const int32_t*>(par2));
    if (prefs == nullptr)
        return APIERR_BADPARS;
    std::memcpy(par1, prefs, sizeof *prefs);
    return NoError;
}

const bool kPreferencesRegistered = RegisterSelector(SelectorOp::Environment, APIEnv_GetPreferencesID, &GetPreferences);

}  // namespace

API_UnitPrefs* UnitPrefs(int32_t kind)
{
    switch (kind) {
    case APIPrefs_WorkingUnitsID:
        return &State().working;
    case APIPrefs_DimensionID:
        return &State().dimension;
    case APIPrefs_CalcUnitsID:
        return &State().calc;
    default:
        return nullptr;
    }
}

API_WorkingLevelPrefs& WorkingLevelPrefs() { return State().levels; }

double& FloorPlanCutHeight() { return State().cutHeight; }

void ResetUnitPrefs() { State() = UnitState{DefaultUnits(0), DefaultUnits(1), DefaultUnits(0), DefaultLevels(), kDefaultFloorPlanCutHeight}; }

}  // namespace hostapp
