/*
 * Unpacks the popup's data block into the item state behind the control and answers item queries
 * from it; the roll-down and the attribute popup keep their settings in such a state too. SetData
 * fills two lists in step, entries for texts and popupInfo for the rest, and the getters look
 * items up by a position counted from 1. State() may give null: setters then do nothing and
 * getters answer empty, 0 or false.
 */
#include "UC.h"

#include <cstring>

#include "DGState.h"

namespace UC {

namespace {

// Copies the bytes rather than casting the pointer, since a field in the block need not be aligned
// for T. The caller must have checked that sizeof(T) bytes are there.
template <class T>
T Get(const unsigned char* at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

const hostdg::PopupItemInfo* InfoOf(const hostdg::ItemState* st, int32_t item)
{
    // Position 0 must be refused: it would pass the size test and index before the first element.
    if (st == nullptr || item < 1 || size_t(item) > st->popupInfo.size())
        return nullptr;
    return &st->popupInfo[size_t(item) - 1];
}

}  // namespace

void UC257::SetData(const void* data, int32_t, int32_t size)
{
    hostdg::ItemState* st = State();
    if (st == nullptr)
        return;
    // Cleared before the block is checked, so that a refused block leaves no items of an earlier
    // one.
    st->entries.clear();
    st->popupInfo.clear();
    const auto* bytes = static_cast<const unsigned char*>(data);
    int32_t header[3] = {0, 0, 0};
    if (bytes == nullptr || size < HeaderSize) {
        hostdg::ReportFailure("UC257 data of item " + std::to_string(GetId()) + " is shorter than its header");
        return;
    }
    std::memcpy(header, bytes, sizeof header);
    int32_t count = header[2];
    // Computed in 64 bits, as 700000 items of 3488 bytes would overflow int32. Two items need 352
    // + 2 * 3488 = 7328 bytes; bytes beyond that are ignored.
    if (count < 0 || int64_t(count) * ItemSize + HeaderSize > size) {
        hostdg::ReportFailure("UC257 data of item " + std::to_string(GetId()) + " holds " + std::to_string(size) +
                              " bytes, too few for " + std::to_string(count) + " items");
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char* item = bytes + HeaderSize + int64_t(i) * ItemSize;
        std::u16string text;
        // The text ends at the first zero or after 1024 units, so an unterminated one cannot run
        // on into the fields behind it.
        for (int k = 0; k < 1024; ++k) {
            char16_t c;
            std::memcpy(&c, item + 2 * k, 2);
            if (c == 0)
                break;
            text += c;
        }
        st->entries.push_back(GS::UniString(text));
        hostdg::PopupItemInfo info;
        info.flags = Get<uint32_t>(item + ItemFlagsAt);
        // The module is kept whole, as the block gives it (64 bits); icon ids are 16-bit.
        info.smallIcon = DG::Icon(GSResModule(Get<int64_t>(item + ItemSmallModuleAt)), Get<uint16_t>(item + ItemSmallIconAt));
        info.largeIcon = DG::Icon(GSResModule(Get<int64_t>(item + ItemLargeModuleAt)), Get<uint16_t>(item + ItemLargeIconAt));
        info.value = Get<int16_t>(item + ItemValueAt);
        st->popupInfo.push_back(info);
    }
}

int32_t UC257::GetItemCount() const
{
    hostdg::ItemState* st = State();
    return st != nullptr ? int32_t(st->entries.size()) : 0;
}

GS::UniString UC257::GetItemText(int32_t item) const
{
    hostdg::ItemState* st = State();
    if (st == nullptr || item < 1 || size_t(item) > st->entries.size())
        return GS::UniString();
    return st->entries[size_t(item) - 1];
}

uint32_t UC257::GetItemFlags(int32_t item) const
{
    const hostdg::PopupItemInfo* info = InfoOf(State(), item);
    return info != nullptr ? info->flags : 0;
}

int32_t UC257::GetItemValue(int32_t item) const
{
    const hostdg::PopupItemInfo* info = InfoOf(State(), item);
    return info != nullptr ? info->value : 0;
}

DG::Icon UC257::GetItemSmallIcon(int32_t item) const
{
    const hostdg::PopupItemInfo* info = InfoOf(State(), item);
    return info != nullptr ? info->smallIcon : DG::Icon();
}

DG::Icon UC257::GetItemLargeIcon(int32_t item) const
{
    const hostdg::PopupItemInfo* info = InfoOf(State(), item);
    return info != nullptr ? info->largeIcon : DG::Icon();
}

// A section starts expanded: value is 1 when expanded and 0 when collapsed.
RollDown::RollDown(const DG::Panel& panel, const DG::Rect& rect) : DG::UserControl(panel, rect, "rolldown")
{
    if (hostdg::ItemState* st = State())
        st->value = 1;
}

RollDown::~RollDown() = default;

void RollDown::Expand()
{
    if (hostdg::ItemState* st = State())
        st->value = 1;
}

void RollDown::Collapse()
{
    if (hostdg::ItemState* st = State())
        st->value = 0;
}

bool RollDown::IsExpanded() const
{
    hostdg::ItemState* st = State();
    return st != nullptr && st->value != 0;
}

void RollDown::SetSizeFlag(int32_t flag)
{
    if (hostdg::ItemState* st = State())
        st->sizeFlag = flag;
}

void RollDown::SetFontStyle(int32_t style)
{
    if (hostdg::ItemState* st = State())
        st->fontStyle = style;
}

// Also switches the item's kind, so the control counts as an attribute popup only after this call.
void UC261::SetAttributeType(int32_t attrType)
{
    if (hostdg::ItemState* st = State()) {
        st->kind = hostdg::ItemKind::AttributePopup;
        st->attrType = attrType;
    }
}

int32_t UC261::GetAttributeType() const
{
    hostdg::ItemState* st = State();
    return st != nullptr ? st->attrType : 0;
}

}  // namespace UC
