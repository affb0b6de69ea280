/*
 * Reads the host's working-level preferences once and hands out the parts the caller has room for;
 * each output pointer may be null.
 */
#include "shell/host/HostSeams.h"

#include <cstdio>

#include "ApiPreferences.h"
#include "shell/ApiForward.h"

GSErrCode GetReferenceLevels(char* name1, char* name2, size_t nameSize, double* level1, double* level2)
{
    API_WorkingLevelPrefs prefs{};
    int32_t kind = APIPrefs_WorkingLevelsID;
    const GSErrCode err = ACAPI_Environment(APIEnv_GetPreferencesID, &prefs, &kind, nullptr);
    // A failed query leaves no names and no levels that could pass for the host's.
    if (err != NoError)
        prefs = API_WorkingLevelPrefs{};
    // Ends both names inside their arrays, because the %s copies below read up to a NUL. A name
    // longer than nameSize - 1 is cut.
    prefs.name1[sizeof prefs.name1 - 1] = '\0';
    prefs.name2[sizeof prefs.name2 - 1] = '\0';
    if (name1 != nullptr && nameSize > 0)
        std::snprintf(name1, nameSize, "%s", prefs.name1);
    if (name2 != nullptr && nameSize > 0)
        std::snprintf(name2, nameSize, "%s", prefs.name2);
    if (level1 != nullptr)
        *level1 = prefs.level1;
    if (level2 != nullptr)
        *level2 = prefs.level2;
    return err;
}
