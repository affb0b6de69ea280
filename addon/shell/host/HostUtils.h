#pragma once
// Host utilities: keeping and restoring the current database.

#include "ApiNotify.h"

// Stores the current database in the record (zeroed when the query fails); with the flag
// the floor plan is made current.
API_DatabaseInfo& SaveDatabase(API_DatabaseInfo& record, bool switchToPlan);
// Makes the stored database current again (when one was stored) and clears the record.
void RestoreDatabaseAndClear(API_DatabaseInfo& record);

// Saves the current database, switches to the floor plan, and restores it on every exit.
class CFloorPlanScope {
public:
    CFloorPlanScope() { SaveDatabase(saved_, true); }
    ~CFloorPlanScope() { RestoreDatabaseAndClear(saved_); }
    CFloorPlanScope(const CFloorPlanScope&) = delete;
    CFloorPlanScope& operator=(const CFloorPlanScope&) = delete;

private:
    API_DatabaseInfo saved_;
};
