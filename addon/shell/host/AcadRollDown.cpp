/*
 * Stacks the sections of a palette from top to bottom and gives the palette the height that
 * results. Items are added to a section first, then Init turns their positions into offsets in a
 * content box. From then on Relayout hands each section its top and reads back the box that
 * PlaceItems leaves in top_ and bottom_. A header click arrives in UserControlChanged, which
 * toggles the section and lays out again.
 */
#include "shell/host/AcadRollDown.h"

#include <algorithm>

#include "UniString.h"
#include "shell/host/DialogHelpers.h"

namespace vx {

CAcadRollDownHandler::CAcadRollDownHandler(bool useClientOrigin) : useClientOrigin_(useClientOrigin) {}

CAcadRollDownHandler::~CAcadRollDownHandler() = default;

// The pointer is kept but not owned, so the section must stay alive while the manager lays out;
// the order of the calls is the order on screen.
void CAcadRollDownHandler::AddSection(CAcadRollDownChild* section) { sections_.push_back(section); }

void CAcadRollDownHandler::Relayout(CAcadRollDownChild* section, bool keepHeight)
{
    // A nested call, for instance from a SetClientRect override, would move sections while the
    // loop below is still placing them.
    if (busy_ != 0)
        return;
    ScopedIntGuard guard(&busy_, 1);

    if (section != nullptr && section->header_ != nullptr && section->IsExpanded()) {
        // Erasing before appending keeps one entry per section, with the one last laid out as open
        // at the end.
        openOrder_.erase(std::remove(openOrder_.begin(), openOrder_.end(), section), openOrder_.end());
        openOrder_.push_back(section);
    }
    DG::Rect r;
    GetClientRect(r);
    int32_t y = topMargin, x = sideMargin, c = 0;
    // c keeps the client's own offset in y, so that the height test below can take it out again.
    if (useClientOrigin_) {
        y += r.top;
        x += r.left;
        c = r.top;
    }
    int32_t w = r.GetWidth();
    bool first = true;
    for (CAcadRollDownChild* s : sections_) {
        if (!first)
            y += spacing;
        first = false;
        if (s->header_ != nullptr) {
            DG::Rect hr(x, y, x + w - 2 * sideMargin, y + headerHeight);
            if (s->header_->GetRect() != hr)
                s->header_->SetRect(hr);
            y += spacing + headerHeight;
        }
        bool expanded = s->IsExpanded();
        s->PlaceItems(expanded, y);
        if (expanded)
            y += s->bottom_ - s->top_;
    }
    // With zero margins, one header of 14, spacing 5 and 100 of open content, y - c ends at 119,
    // which becomes the client height.
    if (!keepHeight && y + bottomMargin - c != r.GetHeight()) {
        r.bottom = y + bottomMargin + r.top - c;
        SetClientRect(r);
    }
    if (DG::Panel* panel = GetPanel())
        panel->RedrawItems();
}

int32_t CAcadRollDownHandler::GetTotalHeight() const
{
    int32_t total = 0;
    bool first = true;
    for (const CAcadRollDownChild* s : sections_) {
        if (!first)
            total += spacing;
        first = false;
        total += headerHeight;
        if (s->IsExpanded())
            total += s->bottom_ + spacing - s->top_;
    }
    return total;
}

void CAcadRollDownHandler::FitHeight()
{
    DG::Rect r;
    GetClientRect(r);
    r.bottom = r.top + GetTotalHeight() + bottomMargin + topMargin;
    SetClientRect(r);
}

CAcadRollDownChild::CAcadRollDownChild(CAcadRollDownHandler& manager) : manager_(manager) {}

CAcadRollDownChild::~CAcadRollDownChild()
{
    // The header still has this section attached as its observer and is destroyed after this body,
    // so detach first.
    if (header_ != nullptr)
        header_->Detach(*this);
}

void CAcadRollDownChild::AddItem(DG::Item& item)
{
    DG::Rect r = item.GetRect();
    if (manager_.useClientOrigin_) {
        DG::Rect client;
        manager_.GetClientRect(client);
        r = DG::Rect(r.left - client.left, r.top - client.top, r.right - client.left, r.bottom - client.top);
    }
    if (items_.empty()) {
        left_ = r.left;
        top_ = r.top;
        right_ = r.right;
        bottom_ = r.bottom;
    } else {
        left_ = std::min(left_, r.left);
        top_ = std::min(top_, r.top);
        right_ = std::max(right_, r.right);
        bottom_ = std::max(bottom_, r.bottom);
    }
    items_.push_back({&item, r.left, r.top, r.GetHeight()});
}

void CAcadRollDownChild::Init(const char* title)
{
    if (title != nullptr && manager_.GetPanel() != nullptr) {
        header_.reset(new UC::RollDown(*manager_.GetPanel(), DG::Rect(0, 0, 200, 200)));
        header_->Attach(*this);
        header_->SetSizeFlag(1);
        header_->Show();
        header_->SetText(GS::UniString::FromCP1252(title));
        header_->SetFontStyle(16);
    }
    // Run this once, after the last AddItem: items at y 40 and 70, each 20 high, get offsets 0 and
    // 30 and a content height of 50.
    for (PlacedItem& p : items_) {
        p.x -= left_;
        p.y -= top_;
    }
    contentHeight_ = bottom_ - top_;
}

void CAcadRollDownChild::PlaceItems(bool expanded, int32_t top)
{
    int32_t grown = 0;
    if (expanded) {
        int32_t clientLeft = 0;
        if (manager_.useClientOrigin_) {
            DG::Rect client;
            manager_.GetClientRect(client);
            clientLeft = client.left;
        }
        for (PlacedItem& p : items_) {
            DG::Rect cur = p.item->GetRect();
            // grown follows the order of AddItem, not the position: after an item recorded 20 high
            // and now 50, those added later sit 30 lower.
            int32_t l = p.x + left_ + clientLeft, t = top + p.y + grown;
            DG::Rect r(l, t, l + cur.GetWidth(), t + cur.GetHeight());
            if (r != cur)
                p.item->SetRect(r);
            if (!p.item->IsVisible())
                p.item->Show();
            // Items that grew push the later ones down.
            grown += cur.GetHeight() - p.height;
        }
    } else {
        for (PlacedItem& p : items_)
            p.item->Hide();
    }
    // From here on the two hold the placed box, no longer the original bounds; Relayout adds its
    // height to y.
    top_ = top;
    bottom_ = top + contentHeight_ + grown;
}

void CAcadRollDownChild::Expand()
{
    if (header_ != nullptr)
        header_->Expand();
    manager_.OnToggled(this);
}

void CAcadRollDownChild::Collapse()
{
    if (header_ != nullptr)
        header_->Collapse();
    manager_.OnToggled(this);
}

bool CAcadRollDownChild::IsExpanded() const { return header_ == nullptr || header_->IsExpanded(); }

void CAcadRollDownChild::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    if (header_ == nullptr || ev.GetSource() != header_.get())
        return;
    if (header_->IsExpanded())
        header_->Collapse();
    else
        header_->Expand();
    // OnToggled runs before the items move, OnUserToggled after the layout.
    manager_.OnToggled(this);
    manager_.Relayout(this, false);
    manager_.OnUserToggled(this);
}

}  // namespace vx
