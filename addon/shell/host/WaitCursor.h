#pragma once
// The host's wait cursor for the duration of a scope.

class WaitCursor {
public:
    WaitCursor() = default;
    ~WaitCursor() { Restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // The host shows no cursor here: there is nothing to set or restore.
    void Restore() {}
};
