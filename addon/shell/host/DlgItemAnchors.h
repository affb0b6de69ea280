#pragma once
// Anchoring of dialog items to the edges of their panel: distances recorded once, applied
// whenever the panel is resized.

#include <cstdint>
#include <vector>

#include "DG.h"

// One entry of an anchor table; the table ends with item id 0.
struct DlgItemAnchor {
    uint16_t itemId;
    uint8_t nearFlags;  // the item's left-top corner
    uint8_t farFlags;   // its right-bottom corner
};

class DlgItemAnchors {
public:
    static constexpr uint8_t kRight = 0x02;
    static constexpr uint8_t kCenterX = 0x10;
    static constexpr uint8_t kBottom = 0x08;

    // Records each item's distances from the panel's rectangle moved by (dx, dy).
    void Init(const DlgItemAnchor* table, DG::Panel& panel, int dx, int dy);
    // Moves and resizes the items to keep their distances from the panel's rectangle (or
    // the given one); with wrap the moves form one move-grow block.
    void Apply(DG::Panel& panel, const DG::Rect* rect, bool wrap);

private:
    const DlgItemAnchor* table_ = nullptr;
    std::vector<int32_t> distances_;  // left, top, right, bottom per entry
};
