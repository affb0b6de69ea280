#pragma once
// The host's wait cursor for the duration of a scope.

#include "DGTypes.h"

class WaitCursor {
public:
    WaitCursor() : saved_(DGGetCursor())
    {
        if (saved_ != DG_CURSOR_WAIT) {
            DGSetCursor(DG_CURSOR_WAIT);
            changed_ = true;
        }
    }
    ~WaitCursor() { Restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Ends the scope early: the cursor the scope found comes back (once).
    void Restore()
    {
        if (!active_)
            return;
        active_ = false;
        if (changed_)
            DGSetCursor(saved_);
    }

private:
    bool active_ = true;
    bool changed_ = false;
    short saved_;
};
