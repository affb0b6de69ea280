#include "HostUtils.h"

#include <cstring>

#include "shell/ApiForward.h"

API_DatabaseInfo& SaveDatabase(API_DatabaseInfo& record, bool switchToPlan)
{
    std::memset(&record, 0, sizeof record);
    if (ACAPI_Database(APIDb_GetCurrentDatabaseID, &record, nullptr, nullptr) != NoError)
        std::memset(&record, 0, sizeof record);
    if (switchToPlan) {
        API_DatabaseInfo plan;
        std::memset(&plan, 0, sizeof plan);
        plan.typeID = APIWind_FloorPlanID;
        ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &plan, nullptr, nullptr);
    }
    return record;
}

void RestoreDatabaseAndClear(API_DatabaseInfo& record)
{
    if (record.typeID != 0)
        ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &record, nullptr, nullptr);
    std::memset(&record, 0, sizeof record);
}
