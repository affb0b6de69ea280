/*
 * Implements the dialog items an add-on works with: an item object is a thin handle that stores a
 * panel state and an item id, and looks its ItemState up again whenever it is used. Setters write
 * that state and getters read it back; nothing here calls an observer. When the id finds no state,
 * setters do nothing and getters answer an empty or default value. One double, value, serves as
 * the number of an edit or user control, the checked flag and the selected tab item. Rows, fields,
 * tab items and popup items count from 1, so vector accesses subtract 1.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "DGState.h"

using hostdg::ItemKind;
using hostdg::ItemState;

namespace DG {

namespace {
// Moves v into the item's limits, or returns it unchanged when the item has none. The upper limit
// is applied last, so it wins while the limits are crossed: with minimum 10 and maximum 8 every
// number becomes 8. std::clamp would be undefined in that state, which can arise between a SetMin
// and the SetMax after it.
double Clamp(const ItemState& it, double v)
{
    if (!it.hasLimits)
        return v;
    return std::min(std::max(v, it.minValue), it.maxValue);
}

// Tells the tree kind that holds one selected node at a time from the kind that holds several;
// SelectItem depends on it.
bool IsTreeSingle(const ItemState& it) { return it.kind == ItemKind::TreeView; }
}  // namespace

// Binds to an item the panel already has. A wrong id is reported as a failure but the object is
// still constructed, and its later calls then find no state. Several handles may name the same
// item, so the state lists them all.
Item::Item(const Panel& panel, short itemId) : panel_(panel.State()), id_(itemId)
{
    if (ItemState* st = State())
        st->handles.push_back(this);
    else
        hostdg::ReportFailure(panel_->Describe() + " has no item " + std::to_string(itemId));
}

// Creates a new item in the panel instead of binding to an existing one. The state is built from a
// resource record filled in here, so it takes the same route through MakeItemState as any other
// record, and it is marked dynamic because this object will remove it again.
Item::Item(const Panel& panel, const Rect& rect, const char* kind) : panel_(panel.State()), dynamic_(true)
{
    short id = 1;
    // The new id is one above the highest in use, or 1 in an empty panel: with items 1, 2 and 7 it
    // becomes 8. Gaps are not filled.
    for (const auto& it : panel_->items)
        id = std::max<short>(id, short(it->id + 1));
    GS::DialogItemResource r;
    r.id = id;
    r.kind = kind;
    r.x = rect.left;
    r.y = rect.top;
    r.width = rect.GetWidth();
    r.height = rect.GetHeight();
    auto st = hostdg::MakeItemState(r);
    st->dynamic = true;
    st->handles.push_back(this);
    id_ = id;
    // The panel's list takes over the state here, so st is empty afterwards; the flag and the
    // handle have to be set before this line.
    panel_->items.push_back(std::move(st));
}

// Unregisters this handle, so that the state keeps no pointer to a destroyed object. The state
// itself goes only when this object created it; a handle to an existing item leaves the item in
// the panel for other handles.
Item::~Item()
{
    if (ItemState* st = State()) {
        auto& h = st->handles;
        h.erase(std::remove(h.begin(), h.end(), this), h.end());
        if (dynamic_) {
            auto& v = panel_->items;
            // The state is destroyed by this erase, which makes both st and h dangle. Nothing may
            // use them after it.
            v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == st; }), v.end());
        }
    }
}

// The lookup goes by id each time and no ItemState pointer is kept in the handle, because a
// dynamic item's state can disappear while other handles still name it. The result may be null and
// has to be tested.
ItemState* Item::State() const { return panel_ != nullptr ? panel_->Find(id_) : nullptr; }
Panel* Item::GetPanel() const { return panel_->panel; }
bool Item::IsValid() const { return State() != nullptr; }

void Item::Enable() { SetStatus(true); }
void Item::Disable() { SetStatus(false); }
void Item::SetStatus(bool enabled)
{
    if (ItemState* st = State())
        st->enabled = enabled;
}
bool Item::IsEnabled() const
{
    ItemState* st = State();
    return st != nullptr && st->enabled;
}
void Item::Show() { SetVisibility(true); }
void Item::Hide() { SetVisibility(false); }
void Item::SetVisibility(bool visible)
{
    if (ItemState* st = State())
        st->visible = visible;
}
bool Item::IsVisible() const
{
    ItemState* st = State();
    return st != nullptr && st->visible;
}

void Item::Move(int dx, int dy) { MoveAndResize(dx, dy, 0, 0); }
void Item::Resize(int dWidth, int dHeight) { MoveAndResize(0, 0, dWidth, dHeight); }
// Moving shifts all four edges, while growing shifts only the right and bottom ones. With left 10
// and right 60, dx 5 and dWidth 20 give left 15 and right 85, so the width goes from 50 to 70.
void Item::MoveAndResize(int dx, int dy, int dWidth, int dHeight)
{
    Rect r = GetRect();
    SetRect(Rect(r.left + dx, r.top + dy, r.right + dx + dWidth, r.bottom + dy + dHeight));
}
void Item::SetPosition(int x, int y)
{
    Rect r = GetRect();
    SetRect(Rect(x, y, x + r.GetWidth(), y + r.GetHeight()));
}
void Item::SetSize(int width, int height)
{
    Rect r = GetRect();
    SetRect(Rect(r.left, r.top, r.left + width, r.top + height));
}
void Item::SetWidth(int width) { SetSize(width, GetHeight()); }
void Item::SetHeight(int height) { SetSize(GetWidth(), height); }
void Item::SetRect(const Rect& rect)
{
    if (ItemState* st = State())
        st->rect = rect;
}
Rect Item::GetRect() const
{
    ItemState* st = State();
    return st != nullptr ? st->rect : Rect();
}
int Item::GetWidth() const { return GetRect().GetWidth(); }
int Item::GetHeight() const { return GetRect().GetHeight(); }

void Item::SetTooltip(const GS::UniString& text)
{
    if (ItemState* st = State())
        st->tooltip = text;
}
GS::UniString Item::GetTooltip() const
{
    ItemState* st = State();
    return st != nullptr ? st->tooltip : GS::UniString();
}
// Focus is a single id held by the panel, so giving it to one item takes it from the item that had
// it.
void Item::SetFocus()
{
    if (State() != nullptr)
        panel_->focused = id_;
}
bool Item::IsFocused() const { return State() != nullptr && panel_->focused == id_; }

void Item::SetText(const GS::UniString& text)
{
    if (ItemState* st = State()) {
        st->text = text;
        // Positions in the old text mean nothing in the new one, so the caret goes back to the
        // start.
        st->selBegin = st->selEnd = 0;
    }
}
GS::UniString Item::GetText() const
{
    ItemState* st = State();
    if (st == nullptr)
        return GS::UniString();
    // A split button's resource text carries its popup items after '|'; what the item
    // reads is that text until the add-on sets its title.
    return st->text;
}

// --- buttons ---

void IconButton::SetIcon(const Icon& icon)
{
    // Only the icon's id is stored, so GetIcon builds a fresh Icon from that id with 0 as its
    // first argument.
    if (ItemState* st = State())
        st->icon = icon.id;
}
Icon IconButton::GetIcon() const
{
    ItemState* st = State();
    return Icon(0, st != nullptr ? st->icon : 0);
}

// The icon argument is ignored; a popup entry is kept as its text alone.
void SplitButton::AppendItem(const GS::UniString& text, const Icon&)
{
    if (ItemState* st = State())
        st->entries.push_back(text);
}
// Later entries move up by one, so an index remembered from before the call names a different
// entry afterwards. An index out of range changes nothing.
void SplitButton::DeleteItem(short index)
{
    ItemState* st = State();
    if (st != nullptr && index >= 1 && size_t(index) <= st->entries.size())
        st->entries.erase(st->entries.begin() + (index - 1));
}
void SplitButton::DeleteAllItems()
{
    if (ItemState* st = State())
        st->entries.clear();
}
short SplitButton::GetItemCount() const
{
    ItemState* st = State();
    return st != nullptr ? short(st->entries.size()) : 0;
}
GS::UniString SplitButton::GetItemText(short index) const
{
    ItemState* st = State();
    if (st == nullptr || index < 1 || size_t(index) > st->entries.size())
        return GS::UniString();
    return st->entries[size_t(index) - 1];
}

// --- check items and radio buttons ---

void CheckItem::SetState(bool checked)
{
    if (ItemState* st = State())
        st->value = checked ? 1 : 0;
}
bool CheckItem::IsChecked() const
{
    ItemState* st = State();
    return st != nullptr && st->value != 0;
}
void IconPushCheck::SetIcon(const Icon& icon)
{
    if (ItemState* st = State())
        st->icon = icon.id;
}
Icon IconPushCheck::GetIcon() const
{
    ItemState* st = State();
    return Icon(0, st != nullptr ? st->icon : 0);
}

// Makes this the only selected button among the panel's radio buttons with the same group number.
// Buttons of other groups keep their state.
void RadioButton::Select()
{
    ItemState* st = State();
    if (st == nullptr)
        return;
    for (auto& other : panel_->items)
        if (other->kind == ItemKind::Radio && other->group == st->group)
            other->value = 0;
    // Has to follow the loop, which also clears this button because it belongs to its own group.
    st->value = 1;
}
bool RadioButton::IsSelected() const
{
    ItemState* st = State();
    return st != nullptr && st->value != 0;
}

// Of the style bits only 16, bold, is kept: a style of 17 is stored as bold and GetFontStyle then
// answers 16.
void Item::SetFontStyle(int32_t style)
{
    if (ItemState* st = State())
        st->bold = (style & 16) != 0;
}
int32_t Item::GetFontStyle() const
{
    ItemState* st = State();
    return st != nullptr && st->bold ? 16 : 0;
}
void Item::SetFontSize(int32_t size)
{
    if (ItemState* st = State())
        st->textFontSize = size;
}
int32_t Item::GetFontSize() const
{
    ItemState* st = State();
    return st != nullptr ? st->textFontSize : 0;
}

// --- static items ---

void StaticText::SetBold(bool bold)
{
    if (ItemState* st = State())
        st->bold = bold;
}
bool StaticText::IsBold() const
{
    ItemState* st = State();
    return st != nullptr && st->bold;
}
void IconItem::SetIcon(const Icon& icon)
{
    if (ItemState* st = State())
        st->icon = icon.id;
}
Icon IconItem::GetIcon() const
{
    ItemState* st = State();
    return Icon(0, st != nullptr ? st->icon : 0);
}

// --- edits ---

void TextEdit::SetMaxLength(int32_t length)
{
    if (ItemState* st = State())
        st->maxLength = std::max(length, 0);
}
int32_t TextEdit::GetMaxLength() const
{
    ItemState* st = State();
    return st != nullptr ? st->maxLength : 0;
}

// Forces the range into the text and never lets the end precede the beginning. In a text of 10
// characters, (-2, 50) becomes 0 to 10 and (8, 3) becomes a caret at 8.
void TextEditBase::SetSelection(int begin, int end)
{
    ItemState* st = State();
    if (st == nullptr)
        return;
    int n = int(st->text.GetLength());
    st->selBegin = std::min(std::max(begin, 0), n);
    st->selEnd = std::min(std::max(end, st->selBegin), n);
}
CharRange TextEditBase::GetSelection() const
{
    ItemState* st = State();
    if (st == nullptr)
        return CharRange();
    // The text may have become shorter since the selection was made.
    int n = int(st->text.GetLength());
    CharRange r;
    r.begin = std::min(std::max(st->selBegin, 0), n);
    r.end = std::min(std::max(st->selEnd, r.begin), n);
    return r;
}
// Replaces the selected characters, or inserts at the caret when nothing is selected, and leaves
// the caret behind the new text. With "abcdef" and the selection 2 to 4, the text "XYZ" gives
// "abXYZef" and a caret at 5.
void RichEdit::ReplaceSelection(const GS::UniString& text)
{
    ItemState* st = State();
    if (st == nullptr)
        return;
    std::u16string s = st->text.Str();
    int n = int(s.size());
    // The stored positions are limited to the present length first, since std::u16string::replace
    // throws when its start lies beyond the end.
    int b = std::min(st->selBegin, n), e = std::min(std::max(st->selEnd, b), n);
    s.replace(size_t(b), size_t(e - b), text.Str());
    st->text = GS::UniString(s);
    st->selBegin = st->selEnd = b + int(text.GetLength());
}

void RealEdit::SetValue(double value)
{
    if (ItemState* st = State())
        st->value = Clamp(*st, value);
}
double RealEdit::GetValue() const
{
    ItemState* st = State();
    return st != nullptr ? st->value : 0.0;
}
// Sets the lower limit and at once moves the present value into the range: a value of 2 becomes 5
// after SetMin(5).
void RealEdit::SetMin(double value)
{
    if (ItemState* st = State()) {
        // The first limit to be set switches both on, so the other end is opened to the widest
        // double. Otherwise Clamp would apply whatever maxValue happened to hold. SetMax does the
        // same for the lower end.
        if (!st->hasLimits)
            st->maxValue = std::numeric_limits<double>::max();
        st->hasLimits = true;
        st->minValue = value;
        st->value = Clamp(*st, st->value);
    }
}
void RealEdit::SetMax(double value)
{
    if (ItemState* st = State()) {
        if (!st->hasLimits)
            st->minValue = std::numeric_limits<double>::lowest();
        st->hasLimits = true;
        st->maxValue = value;
        st->value = Clamp(*st, st->value);
    }
}
// Without limits the answer is the lowest double, not the minValue field, which has no meaning
// until hasLimits is set.
double RealEdit::GetMin() const
{
    ItemState* st = State();
    return st != nullptr && st->hasLimits ? st->minValue : std::numeric_limits<double>::lowest();
}
double RealEdit::GetMax() const
{
    ItemState* st = State();
    return st != nullptr && st->hasLimits ? st->maxValue : std::numeric_limits<double>::max();
}

void PosIntEdit::SetValue(int32_t value)
{
    if (ItemState* st = State())
        st->value = Clamp(*st, value);
}
int32_t PosIntEdit::GetValue() const
{
    ItemState* st = State();
    return st != nullptr ? int32_t(st->value) : 0;
}
void PosIntEdit::SetMin(int32_t value)
{
    if (ItemState* st = State()) {
        // A negative minimum is stored as 0, so this edit's lower limit set here never goes below
        // zero.
        st->minValue = std::max(value, 0);
        st->value = Clamp(*st, st->value);
    }
}
void PosIntEdit::SetMax(int32_t value)
{
    if (ItemState* st = State()) {
        st->maxValue = value;
        st->value = Clamp(*st, st->value);
    }
}
int32_t PosIntEdit::GetMin() const
{
    ItemState* st = State();
    return st != nullptr ? int32_t(st->minValue) : 0;
}
int32_t PosIntEdit::GetMax() const
{
    ItemState* st = State();
    return st != nullptr ? int32_t(st->maxValue) : 0;
}

// --- list boxes ---

namespace {
// Turns a row number into its ListRow, or null when the list is missing or the number lies outside
// 1 to the row count. The pointer leads into the rows vector, so inserting or deleting rows
// invalidates it.
hostdg::ListRow* Row(ItemState* st, short listItem)
{
    if (st == nullptr || listItem < 1 || size_t(listItem) > st->rows.size())
        return nullptr;
    return &st->rows[size_t(listItem) - 1];
}
}  // namespace

// Inserts an empty row before listItem, or at the end for BottomItem and for any number that names
// no row. With 3 rows, 2 puts the new row between the first and second, and 4 appends. Selection
// is a flag in the row itself, so selected rows stay selected as their numbers shift.
void ListBox::InsertItem(short listItem)
{
    ItemState* st = State();
    if (st == nullptr)
        return;
    if (listItem == BottomItem || listItem < 1 || size_t(listItem) > st->rows.size())
        st->rows.emplace_back();
    else
        st->rows.insert(st->rows.begin() + (listItem - 1), hostdg::ListRow());
}
void ListBox::DeleteItem(short listItem)
{
    ItemState* st = State();
    if (st == nullptr)
        return;
    // AllItems is a marker and not a row number, so it is tested before Row gets to judge the
    // number.
    if (listItem == AllItems)
        st->rows.clear();
    else if (Row(st, listItem) != nullptr)
        st->rows.erase(st->rows.begin() + (listItem - 1));
}
short ListBox::GetItemCount() const
{
    ItemState* st = State();
    return st != nullptr ? short(st->rows.size()) : 0;
}
// Changes only the field positions. Cells, icons and headers have vectors of their own and keep
// their contents when the count shrinks.
void ListBox::SetTabFieldCount(short count)
{
    if (ItemState* st = State())
        st->fields.resize(size_t(std::max<short>(count, 0)));
}
short ListBox::GetTabFieldCount() const
{
    ItemState* st = State();
    return st != nullptr ? short(st->fields.size()) : 0;
}
// Keeps the begin and end positions and ignores the remaining arguments. A field past the present
// count extends the count, so fields may be described without calling SetTabFieldCount first.
void ListBox::SetTabFieldProperties(short field, short begPos, short endPos, Justification, Truncation, bool, bool)
{
    ItemState* st = State();
    if (st == nullptr || field < 1)
        return;
    if (size_t(field) > st->fields.size())
        st->fields.resize(size_t(field));
    st->fields[size_t(field) - 1] = {begPos, endPos};
}
short ListBox::GetTabFieldBeginPosition(short field) const
{
    ItemState* st = State();
    return st != nullptr && field >= 1 && size_t(field) <= st->fields.size() ? st->fields[size_t(field) - 1].begin : 0;
}
short ListBox::GetTabFieldEndPosition(short field) const
{
    ItemState* st = State();
    return st != nullptr && field >= 1 && size_t(field) <= st->fields.size() ? st->fields[size_t(field) - 1].end : 0;
}
void ListBox::SetTabItemText(short listItem, short field, const GS::UniString& text)
{
    hostdg::ListRow* r = Row(State(), listItem);
    if (r == nullptr || field < 1)
        return;
    // Rows start without cells and grow on demand: a text for field 3 of a fresh row makes three
    // cells, the first two empty. Icons and headers grow in the same way.
    if (r->cells.size() < size_t(field))
        r->cells.resize(size_t(field));
    r->cells[size_t(field) - 1] = text;
}
GS::UniString ListBox::GetTabItemText(short listItem, short field) const
{
    hostdg::ListRow* r = Row(State(), listItem);
    if (r == nullptr || field < 1 || size_t(field) > r->cells.size())
        return GS::UniString();
    return r->cells[size_t(field) - 1];
}
void ListBox::SetTabItemIcon(short listItem, short field, const Icon& icon)
{
    hostdg::ListRow* r = Row(State(), listItem);
    if (r == nullptr || field < 1)
        return;
    if (r->icons.size() < size_t(field))
        r->icons.resize(size_t(field));
    r->icons[size_t(field) - 1] = icon.id;
}
Icon ListBox::GetTabItemIcon(short listItem, short field) const
{
    hostdg::ListRow* r = Row(State(), listItem);
    if (r == nullptr || field < 1 || size_t(field) > r->icons.size())
        return Icon();
    return Icon(0, r->icons[size_t(field) - 1]);
}
void ListBox::SetHeaderItemText(short field, const GS::UniString& text)
{
    ItemState* st = State();
    if (st == nullptr || field < 1)
        return;
    if (st->headers.size() < size_t(field))
        st->headers.resize(size_t(field));
    st->headers[size_t(field) - 1] = text;
}
GS::UniString ListBox::GetHeaderItemText(short field) const
{
    ItemState* st = State();
    if (st == nullptr || field < 1 || size_t(field) > st->headers.size())
        return GS::UniString();
    return st->headers[size_t(field) - 1];
}
void ListBox::EnableMouseMoveEvent()
{
    if (ItemState* st = State())
        st->mouseMoveEvents = true;
}
void ListBox::EnableDrag()
{
    if (ItemState* st = State())
        st->dragEnabled = true;
}
void ListBox::DisableDrag()
{
    if (ItemState* st = State())
        st->dragEnabled = false;
}
bool ListBox::IsDragEnabled() const
{
    ItemState* st = State();
    return st != nullptr && st->dragEnabled;
}
void ListBox::SetItemHeight(short height)
{
    if (ItemState* st = State())
        st->rowHeight = height;
}
short ListBox::GetItemHeight() const
{
    ItemState* st = State();
    return st != nullptr ? st->rowHeight : 0;
}
namespace {
// Takes the item out of the list field it stands in, and hides it.
void TakeOffTab(hostdg::PanelState& panel, ItemState& item)
{
    if (item.inList != 0)
        if (ItemState* list = panel.Find(item.inList))
            list->onTab.erase(item.inField);
    item.inList = 0;
    item.inField = 0;
    item.visible = false;
}
}  // namespace

// Places another item of the same panel into a field of this list. The list itself and items of
// other panels are refused, because the link is stored as an id that is only looked up in this
// panel.
void ListBox::SetOnTabItem(short field, const Item& item)
{
    ItemState* st = State();
    ItemState* placed = item.State();
    if (st == nullptr || placed == nullptr || field < 1 || item.PanelStatePtr() != panel_ || placed == st)
        return;
    // Empties the field first, then frees the item from the list or field it stood in before, so
    // that a field holds one item and an item stands in one field. Both steps can hide the item
    // being placed, which is why it is made visible only at the end.
    RemoveOnTabItem(field);
    TakeOffTab(*panel_, *placed);
    st->onTab[field] = placed->id;
    placed->inList = st->id;
    placed->inField = field;
    placed->visible = true;
}
void ListBox::RemoveOnTabItem(short field)
{
    ItemState* st = State();
    if (st == nullptr)
        return;
    auto it = st->onTab.find(field);
    if (it == st->onTab.end())
        return;
    if (ItemState* placed = panel_->Find(it->second))
        TakeOffTab(*panel_, *placed);
    // Erases by key and not through the iterator, because TakeOffTab may already have removed this
    // entry and invalidated it. The erase is still needed when the placed item no longer exists,
    // as TakeOffTab is not called then.
    st->onTab.erase(field);
}
short ListBox::GetOnTabItem(short field) const
{
    ItemState* st = State();
    if (st == nullptr)
        return 0;
    auto it = st->onTab.find(field);
    return it != st->onTab.end() ? it->second : 0;
}

void ListBox::SelectItem(short listItem)
{
    ItemState* st = State();
    hostdg::ListRow* r = Row(st, listItem);
    if (r == nullptr)
        return;
    // A multi-selection list adds the row to those already selected; other lists drop the old
    // selection first. An invalid row number has returned by now, so it does not clear anything.
    if (st->kind != ItemKind::MultiListBox)
        for (auto& row : st->rows)
            row.selected = false;
    r->selected = true;
}
void ListBox::DeselectItem(short listItem)
{
    ItemState* st = State();
    if (st == nullptr)
        return;
    if (listItem == AllItems) {
        for (auto& row : st->rows)
            row.selected = false;
    } else if (hostdg::ListRow* r = Row(st, listItem)) {
        r->selected = false;
    }
}
std::vector<short> ListBox::GetSelectedItems() const
{
    std::vector<short> r;
    if (ItemState* st = State())
        for (size_t i = 0; i < st->rows.size(); ++i)
            if (st->rows[i].selected)
                r.push_back(short(i + 1));
    return r;
}
// With several rows selected this is the topmost one, not the one selected last; 0 means none.
short ListBox::GetSelectedItem() const
{
    auto v = GetSelectedItems();
    return v.empty() ? 0 : v.front();
}
short ListBox::GetSelectedCount() const { return short(GetSelectedItems().size()); }

// --- tree views ---

namespace {
// Finds a node by its id with a linear search, since ids are not positions in the vector. The
// pointer becomes invalid when nodes are added or removed.
hostdg::TreeNode* Node(ItemState* st, int32_t id)
{
    if (st == nullptr)
        return nullptr;
    for (auto& n : st->nodes)
        if (n.id == id)
            return &n;
    return nullptr;
}
}  // namespace

// Adds a node as the last child of parent, which must be RootItem or an existing node; otherwise
// the answer is NoItem and nothing is added.
int32_t TreeView::AppendItem(int32_t parent)
{
    ItemState* st = State();
    if (st == nullptr || (parent != RootItem && Node(st, parent) == nullptr))
        return NoItem;
    hostdg::TreeNode n;
    // Ids come from a counter that neither DeleteItem nor DeleteAllItems turns back, so an id kept
    // from a deleted node does not come to name a new one.
    n.id = st->nextNode++;
    n.parent = parent;
    st->nodes.push_back(n);
    return n.id;
}
void TreeView::DeleteItem(int32_t treeItem)
{
    ItemState* st = State();
    if (st == nullptr || Node(st, treeItem) == nullptr)
        return;
    // Collects the node and all its descendants before removing anything. If 1 has the children 2
    // and 3, and 2 has the child 4, the list grows from 1 to 1, 2, 3 and then 4. The outer loop
    // uses an index because push_back may move the vector's storage, which would break iterators.
    std::vector<int32_t> doomed{treeItem};
    for (size_t i = 0; i < doomed.size(); ++i)
        for (const auto& n : st->nodes)
            if (n.parent == doomed[i])
                doomed.push_back(n.id);
    auto& v = st->nodes;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const hostdg::TreeNode& n) {
                               return std::find(doomed.begin(), doomed.end(), n.id) != doomed.end();
                           }),
            v.end());
}
void TreeView::DeleteAllItems()
{
    if (ItemState* st = State())
        st->nodes.clear();
}
int32_t TreeView::GetItemCount() const
{
    ItemState* st = State();
    return st != nullptr ? int32_t(st->nodes.size()) : 0;
}
// Answers direct children only, in the order they were appended, as nodes are stored in that
// order.
std::vector<int32_t> TreeView::GetChildItems(int32_t parent) const
{
    std::vector<int32_t> r;
    if (ItemState* st = State())
        for (const auto& n : st->nodes)
            if (n.parent == parent)
                r.push_back(n.id);
    return r;
}
int32_t TreeView::GetParentItem(int32_t treeItem) const
{
    hostdg::TreeNode* n = Node(State(), treeItem);
    return n != nullptr ? n->parent : NoItem;
}
void TreeView::SetItemText(int32_t treeItem, const GS::UniString& text)
{
    if (hostdg::TreeNode* n = Node(State(), treeItem))
        n->text = text;
}
GS::UniString TreeView::GetItemText(int32_t treeItem) const
{
    hostdg::TreeNode* n = Node(State(), treeItem);
    return n != nullptr ? n->text : GS::UniString();
}
void TreeView::SetItemIcon(int32_t treeItem, const Icon& icon)
{
    if (hostdg::TreeNode* n = Node(State(), treeItem))
        n->icon = icon.id;
}
void TreeView::SetItemValue(int32_t treeItem, int64_t value)
{
    if (hostdg::TreeNode* n = Node(State(), treeItem))
        n->value = value;
}
int64_t TreeView::GetItemValue(int32_t treeItem) const
{
    hostdg::TreeNode* n = Node(State(), treeItem);
    return n != nullptr ? n->value : 0;
}
void TreeView::SetItemFontStyle(int32_t treeItem, int32_t style)
{
    // Bits other than bold and italic are dropped, so GetItemFontStyle may answer less than was
    // set.
    if (hostdg::TreeNode* n = Node(State(), treeItem))
        n->fontStyle = style & (BoldStyle | ItalicStyle);
}
int32_t TreeView::GetItemFontStyle(int32_t treeItem) const
{
    hostdg::TreeNode* n = Node(State(), treeItem);
    return n != nullptr ? n->fontStyle : PlainStyle;
}
void TreeView::ExpandItem(int32_t treeItem)
{
    if (hostdg::TreeNode* n = Node(State(), treeItem))
        n->expanded = true;
}
void TreeView::CollapseItem(int32_t treeItem)
{
    if (hostdg::TreeNode* n = Node(State(), treeItem))
        n->expanded = false;
}
bool TreeView::IsItemExpanded(int32_t treeItem) const
{
    hostdg::TreeNode* n = Node(State(), treeItem);
    return n != nullptr && n->expanded;
}
void TreeView::SelectItem(int32_t treeItem)
{
    ItemState* st = State();
    hostdg::TreeNode* n = Node(st, treeItem);
    if (n == nullptr)
        return;
    // The old selection is cleared only in a single-selection tree; the other kind collects nodes
    // until they are deselected.
    if (IsTreeSingle(*st))
        for (auto& other : st->nodes)
            other.selected = false;
    n->selected = true;
}
void TreeView::DeselectItem(int32_t treeItem)
{
    if (hostdg::TreeNode* n = Node(State(), treeItem))
        n->selected = false;
}
void TreeView::DeselectAll()
{
    if (ItemState* st = State())
        for (auto& n : st->nodes)
            n.selected = false;
}
std::vector<int32_t> TreeView::GetSelectedItems() const
{
    std::vector<int32_t> r;
    if (ItemState* st = State())
        for (const auto& n : st->nodes)
            if (n.selected)
                r.push_back(n.id);
    return r;
}
// Answers the selected node that was appended first, which need not be the topmost on display nor
// the latest selected.
int32_t TreeView::GetSelectedItem() const
{
    auto v = GetSelectedItems();
    return v.empty() ? NoItem : v.front();
}
int32_t TreeView::GetSelectedCount() const { return int32_t(GetSelectedItems().size()); }

// --- tab controls ---

TabControl::TabControl(const Panel& panel, const Rect& rect) : Item(panel, rect, "tabcontrol")
{
    if (ItemState* st = State()) {
        st->entries.clear();
        st->value = 0;
    }
}

short TabControl::GetTabItemCount() const
{
    ItemState* st = State();
    return st != nullptr ? short(st->entries.size()) : 0;
}
void TabControl::SetTabItemCount(short count)
{
    if (ItemState* st = State())
        st->entries.resize(size_t(std::max<short>(count, 0)));
}
// The largest short lies past any possible end, and InsertItem limits it to the place behind the
// last tab item.
void TabControl::AppendItem() { InsertItem(std::numeric_limits<short>::max()); }
// Inserts an empty tab item and renumbers whatever refers to the later ones, so that pages and the
// selection stay with their tab items. With 3 tab items and the second selected, inserting at 2
// moves the pages of 2 and 3 to 3 and 4, and the selection to 3.
void TabControl::InsertItem(short tabItem)
{
    ItemState* st = State();
    // Stops at the largest short, because counts and tab item numbers are passed as short.
    if (st == nullptr || st->entries.size() >= size_t(std::numeric_limits<short>::max()))
        return;
    // Brings the position into 1 to count + 1, so 0 or a negative number inserts at the front.
    const short at = short(std::min<size_t>(size_t(std::max<short>(tabItem, 1)), st->entries.size() + 1));
    st->entries.insert(st->entries.begin() + (at - 1), GS::UniString());
    // Pages are panels of their own that point back to their control, so they have to be searched
    // for among the live panels. Parent and control id are both compared, since another panel may
    // use the same item id.
    for (const auto& page : hostdg::LivePanels())
        if (page->parent.lock() == panel_ && page->tabControl == id_ && page->tabItem >= at)
            ++page->tabItem;
    if (st->value >= at)
        ++st->value;
}
// Removes a tab item and closes the gap in the numbers held by the pages and the selection. An
// invalid number changes nothing.
void TabControl::DeleteItem(short tabItem)
{
    ItemState* st = State();
    if (st == nullptr || tabItem < 1 || size_t(tabItem) > st->entries.size())
        return;
    st->entries.erase(st->entries.begin() + (tabItem - 1));
    for (const auto& page : hostdg::LivePanels()) {
        if (page->parent.lock() != panel_ || page->tabControl != id_)
            continue;
        // The page of the removed tab item is not closed here; its number becomes 0, which matches
        // no tab item.
        if (page->tabItem == tabItem)
            page->tabItem = 0;
        else if (page->tabItem > tabItem)
            --page->tabItem;
    }
    // The selection stays on its tab item, or moves to the one before it when it went.
    if (st->value >= tabItem)
        st->value = std::max(st->value - 1, 1.0);
    // Covers the removal of the last remaining tab item, where the step above gives 1 but no
    // entries are left, so the selection becomes 0. With 3 tab items and the first one selected
    // and deleted, the selection stays 1 and so names the former second.
    st->value = std::min(st->value, double(st->entries.size()));
}
void TabControl::SetTabItemText(short tabItem, const GS::UniString& text)
{
    ItemState* st = State();
    if (st != nullptr && tabItem >= 1 && size_t(tabItem) <= st->entries.size())
        st->entries[size_t(tabItem) - 1] = text;
}
GS::UniString TabControl::GetTabItemText(short tabItem) const
{
    ItemState* st = State();
    if (st == nullptr || tabItem < 1 || size_t(tabItem) > st->entries.size())
        return GS::UniString();
    return st->entries[size_t(tabItem) - 1];
}
void TabControl::SelectItem(short tabItem)
{
    ItemState* st = State();
    if (st != nullptr && tabItem >= 1 && size_t(tabItem) <= st->entries.size())
        st->value = tabItem;
}
short TabControl::GetSelectedItem() const
{
    ItemState* st = State();
    return st != nullptr ? short(st->value) : 0;
}

// --- user controls ---

void UserControl::SetValue(int32_t value)
{
    if (ItemState* st = State())
        st->value = Clamp(*st, value);
}
int32_t UserControl::GetValue() const
{
    ItemState* st = State();
    return st != nullptr ? int32_t(st->value) : 0;
}
// A control's value never lies outside its range: changing the range moves the value into
// it (a popup refilled with fewer items answers its last item, not one past it).
void UserControl::SetMin(int32_t value)
{
    if (ItemState* st = State()) {
        if (!st->hasLimits)
            st->maxValue = 32767;
        st->hasLimits = true;
        st->minValue = value;
        st->value = Clamp(*st, st->value);
    }
}
void UserControl::SetMax(int32_t value)
{
    if (ItemState* st = State()) {
        if (!st->hasLimits)
            st->minValue = -32768;
        st->hasLimits = true;
        st->maxValue = value;
        st->value = Clamp(*st, st->value);
    }
}
int32_t UserControl::GetMin() const
{
    ItemState* st = State();
    return st != nullptr && st->hasLimits ? int32_t(st->minValue) : -32768;
}
int32_t UserControl::GetMax() const
{
    ItemState* st = State();
    return st != nullptr && st->hasLimits ? int32_t(st->maxValue) : 32767;
}

}  // namespace DG
