#pragma once
// Small helpers of the palettes and dialogs: the scoped int guard, the host-error box with
// its description, and snapping a move to the host grid.

#include <cstdint>

#include "shell/host/GridInfo.h"

// A scoped change of an int flag: RestoreGuardedInt writes the saved value back (once).
struct IntGuard {
    int32_t* target = nullptr;
    int32_t saved = 0;
};
void RestoreGuardedInt(IntGuard& guard);

// Sets the int for the scope and restores it on every exit.
class ScopedIntGuard {
public:
    ScopedIntGuard(int32_t* target, int32_t value) : guard_{target, target != nullptr ? *target : 0}
    {
        if (target != nullptr)
            *target = value;
    }
    ~ScopedIntGuard() { RestoreGuardedInt(guard_); }
    ScopedIntGuard(const ScopedIntGuard&) = delete;
    ScopedIntGuard& operator=(const ScopedIntGuard&) = delete;

private:
    IntGuard guard_;
};

// The host's description of an error code; "Unknown error." for a code it does not describe.
const char* HostErrorDescription(int32_t errCode);
// OK box: the caller's text (at most 511 characters) and an empty line, then
// "ArchiCad error [%s]: %s" with the error's name and description.
int32_t HostErrorBox(int32_t errCode, const char* format = nullptr, ...) __attribute__((format(printf, 2, 3)));

// Moves the point (x, y) along the direction (dx, dy) onto the next grid line: 0 nothing
// snapped, 1 snapped, 2 the move runs along a grid axis (step gets that axis's spacing).
int32_t SnapMoveToGrid(const API_GridType& grid, double& x, double& y, double dx, double dy, double* step,
                       double tolerance, bool force);
