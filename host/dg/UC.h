#pragma once
// The host's user controls: the UC257 popup, the roll-down header of palette sections and
// the attribute popup.

#include <cstdint>

#include "DGItems.h"

namespace UC {

// A popup whose items come from the host's UC257 data block: a 352-byte header (int32
// 100, 1, item count, the rest zero), then 3488 bytes per item (UTF-16 text at 0, flags
// at 3396, icon modules at 3400 and 3408, small and large icon ids (16 bits) at 3448 and
// 3450, the item's value at 3466). The popup's value is the chosen item, from 1.
class UC257 : public DG::UserControl {
public:
    static constexpr int32_t HeaderSize = 352;
    static constexpr int32_t ItemSize = 3488;
    // Where an item keeps its data, from the item's start.
    static constexpr int32_t ItemFlagsAt = 3396;
    static constexpr int32_t ItemSmallModuleAt = 3400;
    static constexpr int32_t ItemLargeModuleAt = 3408;
    static constexpr int32_t ItemSmallIconAt = 3448;
    static constexpr int32_t ItemLargeIconAt = 3450;
    static constexpr int32_t ItemValueAt = 3466;
    static constexpr int32_t ItemValue2At = 3468;

    using DG::UserControl::UserControl;
    // Takes the items of the block; a malformed block is reported and leaves the popup empty.
    void SetData(const void* data, int32_t reserved, int32_t size);
    int32_t GetItemCount() const;
    // Of the item at this position (from 1); empty, 0 or an empty icon past the items.
    GS::UniString GetItemText(int32_t item) const;
    uint32_t GetItemFlags(int32_t item) const;
    int32_t GetItemValue(int32_t item) const;
    DG::Icon GetItemSmallIcon(int32_t item) const;
    DG::Icon GetItemLargeIcon(int32_t item) const;
};

// The header of a collapsible palette section, made at run time in a panel. Clicking it
// reports UserControlChanged; the observer expands or collapses it.
class RollDown : public DG::UserControl {
public:
    RollDown(const DG::Panel& panel, const DG::Rect& rect);
    ~RollDown() override;

    void Expand();
    void Collapse();
    bool IsExpanded() const;
    void SetSizeFlag(int32_t flag);
    void SetFontStyle(int32_t style);
};

// The host's attribute popup (line types, pens, fills); its value is an attribute index.
class UC261 : public DG::UserControl {
public:
    using DG::UserControl::UserControl;
    void SetAttributeType(int32_t attrType);
    int32_t GetAttributeType() const;
};

}  // namespace UC
