#pragma once
// Small types of the dialog library: rectangles, keys, icons, the cursor, and the
// move-and-grow functions that address items by panel id and item id.

#include <cstdint>

#include "GSResources.h"

namespace DG {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    Rect() = default;
    Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    int GetLeft() const { return left; }
    int GetTop() const { return top; }
    int GetRight() const { return right; }
    int GetBottom() const { return bottom; }
    int GetWidth() const { return right - left; }
    int GetHeight() const { return bottom - top; }
    friend bool operator==(const Rect& a, const Rect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

struct Key {
    // Character keys are their character ('1' to '9', 'A' to 'Z'); special keys are negative.
    enum Special : short { F1 = -16, F2 = -17, F3 = -18, F4 = -19, F5 = -20, F6 = -21, F7 = -22, F8 = -23,
                           F9 = -24, F10 = -25, F11 = -26, F12 = -27 };
    // Command is Ctrl on Windows; Option is Alt.
    enum Modifier : short { NoModifier = 0, Command = 1, Option = 2, Shift = 4 };
};

// An icon of a module's resources.
struct Icon {
    GSResModule module = 0;
    int32_t id = 0;
    Icon() = default;
    Icon(GSResModule m, int32_t i) : module(m), id(i) {}
    int32_t GetResourceId() const { return id; }
    bool IsEmpty() const { return id == 0; }
};

}  // namespace DG

// The cursor of the host's windows.
constexpr short DG_CURSOR_ARROW = 1;
constexpr short DG_CURSOR_WAIT = 2;
short DGGetCursor();
void DGSetCursor(short cursor);

// Items addressed by panel id (DG::Panel::GetId) and item id. False for an unknown item.
bool DGGetItemRect(short dialId, short item, short* left, short* top, short* right, short* bottom);
void DGMoveGrowItem(short dialId, short item, short hDisp, short vDisp, short hGrow, short vGrow);
// Moves between Begin and End are applied at once; the pair only brackets them.
short DGBeginMoveGrowItems(short dialId);
void DGEndMoveGrowItems(short handle);
