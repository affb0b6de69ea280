#include "UC.h"

#include <cstring>

#include "DGState.h"

namespace UC {

void UC257::SetData(const void* data, int32_t, int32_t size)
{
    hostdg::ItemState* st = State();
    if (st == nullptr)
        return;
    st->entries.clear();
    const auto* bytes = static_cast<const unsigned char*>(data);
    int32_t header[3] = {0, 0, 0};
    if (bytes == nullptr || size < HeaderSize) {
        hostdg::ReportFailure("UC257 data of item " + std::to_string(GetId()) + " is shorter than its header");
        return;
    }
    std::memcpy(header, bytes, sizeof header);
    int32_t count = header[2];
    if (count < 0 || int64_t(count) * ItemSize + HeaderSize > size) {
        hostdg::ReportFailure("UC257 data of item " + std::to_string(GetId()) + " holds " + std::to_string(size) +
                              " bytes, too few for " + std::to_string(count) + " items");
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char* item = bytes + HeaderSize + int64_t(i) * ItemSize;
        std::u16string text;
        for (int k = 0; k < 1024; ++k) {
            char16_t c;
            std::memcpy(&c, item + 2 * k, 2);
            if (c == 0)
                break;
            text += c;
        }
        st->entries.push_back(GS::UniString(text));
    }
}

int32_t UC257::GetItemCount() const
{
    hostdg::ItemState* st = State();
    return st != nullptr ? int32_t(st->entries.size()) : 0;
}

GS::UniString UC257::GetItemText(int32_t value) const
{
    hostdg::ItemState* st = State();
    if (st == nullptr || value < 1 || size_t(value) > st->entries.size())
        return GS::UniString();
    return st->entries[size_t(value) - 1];
}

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
