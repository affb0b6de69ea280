/*
 * Keeps dialog items at fixed distances from the edges or the horizontal centre of their panel.
 * Init measures the four sides of each listed item against a reference rectangle and stores them
 * as signed distances; Apply picks the same anchors on a new rectangle and turns the distances
 * back into positions. Both walk the table in the same order, and only its pointer is kept, so the
 * table must outlive the object and stay unchanged between the calls.
 */
#include "shell/host/DlgItemAnchors.h"

#include <algorithm>

namespace {

int Horizontal(const DG::Rect& ref, uint8_t flags)
{
    // kRight wins when kCenterX is set as well.
    if (flags & DlgItemAnchors::kRight)
        return ref.right;
    if (flags & DlgItemAnchors::kCenterX)
        return (ref.left + ref.right) / 2;
    return ref.left;
}

int Vertical(const DG::Rect& ref, uint8_t flags) { return (flags & DlgItemAnchors::kBottom) ? ref.bottom : ref.top; }

// The distance d of a coordinate v from its anchor a, signed so that a - d (right, centre,
// bottom) or a + d (left, top) gives v back.
int Distance(int anchor, int v, bool fromFar) { return fromFar ? anchor - v : v - anchor; }
int Place(int anchor, int d, bool fromFar) { return fromFar ? anchor - d : anchor + d; }

bool HorizontalFromFar(uint8_t flags) { return (flags & (DlgItemAnchors::kRight | DlgItemAnchors::kCenterX)) != 0; }
bool VerticalFromFar(uint8_t flags) { return (flags & DlgItemAnchors::kBottom) != 0; }

}  // namespace

void DlgItemAnchors::Init(const DlgItemAnchor* table, DG::Panel& panel, int dx, int dy)
{
    table_ = table;
    distances_.clear();
    // A shift moves the recorded distances, not the items: with dy 20, Apply without a rectangle
    // places them 20 higher than they stood.
    DG::Rect ref(dx, dy, panel.GetClientWidth() + dx, panel.GetClientHeight() + dy);
    for (const DlgItemAnchor* a = table; a != nullptr && a->itemId != 0; ++a) {
        short l = 0, t = 0, r = 0, b = 0;
        DGGetItemRect(panel.GetId(), short(a->itemId), &l, &t, &r, &b);
        // A right side at 390 anchored with kRight in a 400 wide panel is stored as 10, and a
        // width of 500 later gives 490.
        distances_.push_back(Distance(Horizontal(ref, a->nearFlags), l, HorizontalFromFar(a->nearFlags)));
        distances_.push_back(Distance(Vertical(ref, a->nearFlags), t, VerticalFromFar(a->nearFlags)));
        distances_.push_back(Distance(Horizontal(ref, a->farFlags), r, HorizontalFromFar(a->farFlags)));
        distances_.push_back(Distance(Vertical(ref, a->farFlags), b, VerticalFromFar(a->farFlags)));
    }
}

void DlgItemAnchors::Apply(DG::Panel& panel, const DG::Rect* rect, bool wrap)
{
    if (table_ == nullptr)
        return;
    DG::Rect ref = rect != nullptr ? *rect : DG::Rect(0, 0, panel.GetClientWidth(), panel.GetClientHeight());
    short block = wrap ? DGBeginMoveGrowItems(panel.GetId()) : 0;
    size_t k = 0;
    // k advances in the loop header, so an item skipped by continue still uses up its four
    // distances.
    for (const DlgItemAnchor* a = table_; a->itemId != 0 && k + 3 < distances_.size(); ++a, k += 4) {
        int l = Place(Horizontal(ref, a->nearFlags), distances_[k], HorizontalFromFar(a->nearFlags));
        int t = Place(Vertical(ref, a->nearFlags), distances_[k + 1], VerticalFromFar(a->nearFlags));
        int r = Place(Horizontal(ref, a->farFlags), distances_[k + 2], HorizontalFromFar(a->farFlags));
        int b = Place(Vertical(ref, a->farFlags), distances_[k + 3], VerticalFromFar(a->farFlags));
        // In a panel shrunk too far the sides could cross; the item then gets size zero instead of
        // a negative one.
        r = std::max(r, l);
        b = std::max(b, t);
        short ol = 0, ot = 0, orr = 0, ob = 0;
        if (!DGGetItemRect(panel.GetId(), short(a->itemId), &ol, &ot, &orr, &ob))
            continue;
        DGMoveGrowItem(panel.GetId(), short(a->itemId), short(l - ol), short(t - ot), short((r - l) - (orr - ol)),
                       short((b - t) - (ob - ot)));
    }
    if (wrap)
        DGEndMoveGrowItems(block);
}
