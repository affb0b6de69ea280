/*
 * Asks the change tracker for walls, windows and doors, and throws if it holds one; otherwise it
 * returns without changes.
 */
#include "covers/CoverChanges.h"

#include <stdexcept>

#include "ApiTypes.h"
#include "shell/WoxSettings.h"

void ApplyCoverChanges()
{
    const CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    if (!tracker.HoldsType(API_WallID) && !tracker.HoldsType(API_WindowID) && !tracker.HoldsType(API_DoorID))
        return;
    throw std::runtime_error("ApplyCoverChanges: covering boards cannot be re-applied yet");
}
