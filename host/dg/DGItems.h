#pragma once
// Items of a panel. An item object is a handle on the item of that id in its panel's
// resource; several handles of one item share its state, and the observers attached to
// any of them receive its events.

#include <cstdint>
#include <memory>
#include <vector>

#include "DGPanel.h"

namespace hostdg {
struct ItemState;
}

namespace DG {

class Item;

class ItemEvent {
public:
    explicit ItemEvent(Item* source) : source_(source) {}
    Item* GetSource() const { return source_; }

private:
    Item* source_;
};

class Item : public GS::EventSource {
public:
    // A handle on the resource item itemId of the panel. An id the panel does not have is
    // reported as a failure of the scenario and gives a handle that does nothing.
    Item(const Panel& panel, short itemId);
    ~Item() override;

    short GetId() const { return id_; }
    Panel* GetPanel() const;
    bool IsValid() const;

    void Enable();
    void Disable();
    void SetStatus(bool enabled);
    bool IsEnabled() const;
    void Show();
    void Hide();
    void SetVisibility(bool visible);
    bool IsVisible() const;

    void Move(int dx, int dy);
    void Resize(int dWidth, int dHeight);
    void MoveAndResize(int dx, int dy, int dWidth, int dHeight);
    void SetPosition(int x, int y);
    void SetSize(int width, int height);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetRect(const Rect& rect);
    Rect GetRect() const;
    int GetWidth() const;
    int GetHeight() const;

    void SetTooltip(const GS::UniString& text);
    GS::UniString GetTooltip() const;
    void SetFocus();
    bool IsFocused() const;
    void Redraw() {}
    void Invalidate() {}

    // The item's text: a button's or a static text's caption, an edit's content.
    void SetText(const GS::UniString& text);
    GS::UniString GetText() const;
    // The font of the item's text: style 0 plain, 16 bold; size 0 the panel's default, 4
    // small. Kept for any item; only bold shows in the panel's text.
    void SetFontStyle(int32_t style);
    int32_t GetFontStyle() const;
    void SetFontSize(int32_t size);
    int32_t GetFontSize() const;

    // The host's side of the item; null once the item is gone.
    hostdg::ItemState* State() const;
    const std::shared_ptr<hostdg::PanelState>& PanelStatePtr() const { return panel_; }

protected:
    // An item made at run time (a roll-down header, a row of a dialog), given a fresh id in
    // the panel; it goes when this object is destroyed.
    Item(const Panel& panel, const Rect& rect, const char* kind);

    std::shared_ptr<hostdg::PanelState> panel_;
    short id_ = 0;
    bool dynamic_ = false;
};

// ---------------------------------------------------------------------------------------
// Buttons

class ButtonClickEvent : public ItemEvent {
public:
    using ItemEvent::ItemEvent;
};

class ButtonItemObserver : public GS::EventObserver {
public:
    virtual void ButtonClicked(const ButtonClickEvent&) {}
};

class Button : public Item {
public:
    using Item::Item;
    // A push button made at run time on the open panel, with a fresh id.
    Button(const Panel& panel, const Rect& rect) : Item(panel, rect, "button") {}
    void Attach(ButtonItemObserver& o) { AttachObserver(&o); }
    void Detach(ButtonItemObserver& o) { DetachObserver(&o); }
};

class IconButton : public Button {
public:
    using Button::Button;
    void SetIcon(const Icon& icon);
    Icon GetIcon() const;
};

class SplitButtonChangeEvent : public ItemEvent {
public:
    SplitButtonChangeEvent(Item* source, short selected) : ItemEvent(source), selected_(selected) {}
    // The popup item chosen, from 1.
    short GetSelectedItem() const { return selected_; }

private:
    short selected_;
};

class SplitButtonObserver : public GS::EventObserver {
public:
    virtual void SplitButtonClicked(const ButtonClickEvent&) {}
    virtual void SplitButtonPopupChanged(const SplitButtonChangeEvent&) {}
};

class SplitButton : public Item {
public:
    using Item::Item;
    void Attach(SplitButtonObserver& o) { AttachObserver(&o); }
    void Detach(SplitButtonObserver& o) { DetachObserver(&o); }
    void AppendItem(const GS::UniString& text, const Icon& icon = Icon());
    void DeleteItem(short index);  // from 1
    void DeleteAllItems();
    short GetItemCount() const;
    GS::UniString GetItemText(short index) const;
};

// ---------------------------------------------------------------------------------------
// Check items and radio buttons

class CheckItemChangeEvent : public ItemEvent {
public:
    using ItemEvent::ItemEvent;
};

class CheckItemObserver : public GS::EventObserver {
public:
    virtual void CheckItemChanged(const CheckItemChangeEvent&) {}
};

class CheckItem : public Item {
public:
    using Item::Item;
    void Attach(CheckItemObserver& o) { AttachObserver(&o); }
    void Detach(CheckItemObserver& o) { DetachObserver(&o); }
    void Check() { SetState(true); }
    void Uncheck() { SetState(false); }
    void SetState(bool checked);
    bool IsChecked() const;
};

class CheckBox : public CheckItem {
public:
    using CheckItem::CheckItem;
    // A check box made at run time on the open panel, with a fresh id.
    CheckBox(const Panel& panel, const Rect& rect) : CheckItem(panel, rect, "checkbox") {}
};

class PushCheck : public CheckItem {
public:
    using CheckItem::CheckItem;
};

class IconPushCheck : public CheckItem {
public:
    using CheckItem::CheckItem;
    void SetIcon(const Icon& icon);
    Icon GetIcon() const;
};

class RadioItemChangeEvent : public ItemEvent {
public:
    using ItemEvent::ItemEvent;
};

class RadioItemObserver : public GS::EventObserver {
public:
    virtual void RadioItemChanged(const RadioItemChangeEvent&) {}
};

class RadioButton : public Item {
public:
    using Item::Item;
    void Attach(RadioItemObserver& o) { AttachObserver(&o); }
    void Detach(RadioItemObserver& o) { DetachObserver(&o); }
    // Selecting one radio button clears the others of its group.
    void Select();
    bool IsSelected() const;
};

// ---------------------------------------------------------------------------------------
// Static items

class StaticText : public Item {
public:
    using Item::Item;
    // A static text made at run time on the open panel, with a fresh id.
    StaticText(const Panel& panel, const Rect& rect) : Item(panel, rect, "lefttext") {}
    void SetBold(bool bold);
    bool IsBold() const;
    // Font styles of the text: 0 plain, 16 bold (DG::TreeView's values).
    void SetTextFontStyle(int32_t style) { SetBold((style & 16) != 0); }
};

class LeftText : public StaticText {
public:
    using StaticText::StaticText;
};

class CenterText : public StaticText {
public:
    using StaticText::StaticText;
};

class RightText : public StaticText {
public:
    using StaticText::StaticText;
};

class GroupBox : public Item {
public:
    using Item::Item;
};

class Separator : public Item {
public:
    using Item::Item;
};

class IconItem : public Item {
public:
    using Item::Item;
    void SetIcon(const Icon& icon);
    Icon GetIcon() const;
};

using PictureItem = IconItem;

// ---------------------------------------------------------------------------------------
// Edits

class TextEditChangeEvent : public ItemEvent {
public:
    using ItemEvent::ItemEvent;
};

class TextEditBaseObserver : public GS::EventObserver {
public:
    virtual void TextEditChanged(const TextEditChangeEvent&) {}
};

// A text selection in character positions: the characters from begin up to (not including)
// end; begin == end is the caret alone.
struct CharRange {
    int begin = 0, end = 0;
};

// An edit keeps a selection the user drags or the program sets. Typing leaves the caret
// after the text; the program's SetText puts it before the text.
class TextEditBase : public Item {
public:
    using Item::Item;
    void Attach(TextEditBaseObserver& o) { AttachObserver(&o); }
    void Detach(TextEditBaseObserver& o) { DetachObserver(&o); }
    int GetLength() const { return int(GetText().GetLength()); }
    // Kept within the text, end not before begin.
    void SetSelection(int begin, int end);
    // Within the text as it is now.
    CharRange GetSelection() const;
};

// A single-line edit; what the user types is cut to its maximum length (from the resource's
// limit, or SetMaxLength; 0: none).
class TextEdit : public TextEditBase {
public:
    using TextEditBase::TextEditBase;
    void SetMaxLength(int32_t length);
    int32_t GetMaxLength() const;
};

// The rich edit of the log window: plain text with a selection that can be replaced.
class RichEdit : public TextEditBase {
public:
    using TextEditBase::TextEditBase;
    void ReplaceSelection(const GS::UniString& text);
};

class RealEditChangeEvent : public ItemEvent {
public:
    RealEditChangeEvent(Item* source, double previous) : ItemEvent(source), previous_(previous) {}
    double GetPreviousValue() const { return previous_; }

private:
    double previous_;
};

class RealEditObserver : public GS::EventObserver {
public:
    virtual void RealEditChanged(const RealEditChangeEvent&) {}
};

// Values are kept within the limits (none when both are 0 in the resource).
class RealEdit : public Item {
public:
    using Item::Item;
    void Attach(RealEditObserver& o) { AttachObserver(&o); }
    void Detach(RealEditObserver& o) { DetachObserver(&o); }
    void SetValue(double value);
    double GetValue() const;
    void SetMin(double value);
    void SetMax(double value);
    double GetMin() const;
    double GetMax() const;
};

// Lengths in metres.
class LengthEdit : public RealEdit {
public:
    using RealEdit::RealEdit;
    // A length edit made at run time on the open panel, with a fresh id and no limits.
    LengthEdit(const Panel& panel, const Rect& rect) : RealEdit(panel, rect, "lengthedit") {}
};

// Radians stored, degrees shown.
class AngleEdit : public RealEdit {
public:
    using RealEdit::RealEdit;
};

class PosIntEditChangeEvent : public ItemEvent {
public:
    PosIntEditChangeEvent(Item* source, int32_t previous) : ItemEvent(source), previous_(previous) {}
    int32_t GetPreviousValue() const { return previous_; }

private:
    int32_t previous_;
};

class PosIntEditObserver : public GS::EventObserver {
public:
    virtual void PosIntEditChanged(const PosIntEditChangeEvent&) {}
};

class PosIntEdit : public Item {
public:
    using Item::Item;
    void Attach(PosIntEditObserver& o) { AttachObserver(&o); }
    void Detach(PosIntEditObserver& o) { DetachObserver(&o); }
    void SetValue(int32_t value);
    int32_t GetValue() const;
    void SetMin(int32_t value);
    void SetMax(int32_t value);
    int32_t GetMin() const;
    int32_t GetMax() const;
};

// ---------------------------------------------------------------------------------------
// List boxes (rows and tab fields counted from 1)

class ListBoxSelectionEvent : public ItemEvent {
public:
    using ItemEvent::ItemEvent;
};

class ListBoxClickEvent : public ItemEvent {
public:
    ListBoxClickEvent(Item* source, short listItem, short tabItem)
        : ItemEvent(source), listItem_(listItem), tabItem_(tabItem)
    {
    }
    short GetListItem() const { return listItem_; }
    short GetTabItem() const { return tabItem_; }

private:
    short listItem_, tabItem_;
};

using ListBoxDoubleClickEvent = ListBoxClickEvent;

class ListBoxHeaderItemClickEvent : public ItemEvent {
public:
    ListBoxHeaderItemClickEvent(Item* source, short headerItem) : ItemEvent(source), headerItem_(headerItem) {}
    short GetHeaderItem() const { return headerItem_; }

private:
    short headerItem_;
};

class ListBoxDragEvent : public ItemEvent {
public:
    ListBoxDragEvent(Item* source, short previous, short next) : ItemEvent(source), previous_(previous), new_(next) {}
    short GetPreviousIndex() const { return previous_; }
    short GetNewIndex() const { return new_; }

private:
    short previous_, new_;
};

// The pointer moved over a list that asked for mouse moves: the row under it (0: none) and
// its horizontal offset from the list's left edge.
class ListBoxMouseMoveEvent : public ItemEvent {
public:
    ListBoxMouseMoveEvent(Item* source, short listItem, short xPos)
        : ItemEvent(source), listItem_(listItem), xPos_(xPos)
    {
    }
    short GetListItem() const { return listItem_; }
    short GetXPos() const { return xPos_; }

private:
    short listItem_, xPos_;
};

class ListBoxObserver : public GS::EventObserver {
public:
    virtual void ListBoxSelectionChanged(const ListBoxSelectionEvent&) {}
    virtual void ListBoxClicked(const ListBoxClickEvent&) {}
    virtual void ListBoxDoubleClicked(const ListBoxDoubleClickEvent&) {}
    virtual void ListBoxHeaderItemClicked(const ListBoxHeaderItemClickEvent&) {}
    // A row the user dragged to another place; the list has moved it already.
    virtual void ListBoxItemDragged(const ListBoxDragEvent&) {}
    // Only to lists whose mouse-move events are on; the observer may switch row dragging
    // on or off for what the user does next.
    virtual void ListBoxMouseMoved(const ListBoxMouseMoveEvent&) {}
};

class ListBox : public Item {
public:
    static constexpr short NoItem = 0;
    static constexpr short BottomItem = -1;
    static constexpr short AllItems = -2;
    enum Justification { Left, Center, Right };
    enum Truncation { NoTruncate, EndTruncate, MiddleTruncate };

    using Item::Item;
    void Attach(ListBoxObserver& o) { AttachObserver(&o); }
    void Detach(ListBoxObserver& o) { DetachObserver(&o); }

    // Inserts an empty row before listItem (BottomItem: at the end).
    void InsertItem(short listItem);
    void AppendItem() { InsertItem(BottomItem); }
    void DeleteItem(short listItem);  // AllItems empties the list
    short GetItemCount() const;

    void SetTabFieldCount(short count);
    short GetTabFieldCount() const;
    void SetTabFieldProperties(short field, short begPos, short endPos, Justification just = Left,
                               Truncation trunc = NoTruncate, bool hasSeparator = false, bool status = true);
    short GetTabFieldBeginPosition(short field) const;
    short GetTabFieldEndPosition(short field) const;
    void SetTabItemText(short listItem, short field, const GS::UniString& text);
    GS::UniString GetTabItemText(short listItem, short field) const;
    void SetTabItemIcon(short listItem, short field, const Icon& icon);
    Icon GetTabItemIcon(short listItem, short field) const;

    void SetHeaderItemText(short field, const GS::UniString& text);
    GS::UniString GetHeaderItemText(short field) const;
    void SetItemHeight(short height);
    short GetItemHeight() const;

    // Places an item of the same panel in a field of the selected row (it is shown there, over
    // the field's text, and moves with the selection); an item already in that field, or the
    // item in another field or list, is taken out first. RemoveOnTabItem takes the field's
    // item out and hides it.
    void SetOnTabItem(short field, const Item& item);
    void RemoveOnTabItem(short field);
    // The id of the item in the field, 0 for none.
    short GetOnTabItem(short field) const;

    // Mouse moves over the list reach its observers (off for a new list).
    void EnableMouseMoveEvent();
    // Whether the user can drag a row now (on for a new list).
    void EnableDrag();
    void DisableDrag();
    bool IsDragEnabled() const;

    void SelectItem(short listItem);
    void DeselectItem(short listItem);
    short GetSelectedItem() const;  // the first selected row, 0 when none
    short GetSelectedCount() const;
    std::vector<short> GetSelectedItems() const;

    void DisableDraw() {}
    void EnableDraw() {}
    void RedrawItem(short) {}
    void RedrawTabItem(short, short) {}
    void EnsureVisible(short) {}
};

class SingleSelListBox : public ListBox {
public:
    using ListBox::ListBox;
};

class MultiSelListBox : public ListBox {
public:
    using ListBox::ListBox;
};

// ---------------------------------------------------------------------------------------
// Tree views (tree items are ids given by the tree; RootItem is the invisible root)

class TreeViewSelectionEvent : public ItemEvent {
public:
    using ItemEvent::ItemEvent;
};

class TreeViewDoubleClickEvent : public ItemEvent {
public:
    TreeViewDoubleClickEvent(Item* source, int32_t treeItem) : ItemEvent(source), treeItem_(treeItem) {}
    int32_t GetTreeItem() const { return treeItem_; }

private:
    int32_t treeItem_;
};

class TreeViewObserver : public GS::EventObserver {
public:
    virtual void TreeViewSelectionChanged(const TreeViewSelectionEvent&) {}
    virtual void TreeViewDoubleClicked(const TreeViewDoubleClickEvent&) {}
};

class TreeView : public Item {
public:
    static constexpr int32_t RootItem = 0;
    static constexpr int32_t NoItem = 0;

    using Item::Item;
    void Attach(TreeViewObserver& o) { AttachObserver(&o); }
    void Detach(TreeViewObserver& o) { DetachObserver(&o); }

    // A new item as the last child of parent; 0 when the parent does not exist.
    int32_t AppendItem(int32_t parent);
    void DeleteItem(int32_t treeItem);  // with its children
    void DeleteAllItems();
    int32_t GetItemCount() const;
    std::vector<int32_t> GetChildItems(int32_t parent) const;
    int32_t GetParentItem(int32_t treeItem) const;

    void SetItemText(int32_t treeItem, const GS::UniString& text);
    GS::UniString GetItemText(int32_t treeItem) const;
    void SetItemIcon(int32_t treeItem, const Icon& icon);
    void SetItemValue(int32_t treeItem, int64_t value);
    int64_t GetItemValue(int32_t treeItem) const;
    // Font styles of an item's text: 0 plain, 16 bold, 32 italic, or both.
    enum : int32_t { PlainStyle = 0, BoldStyle = 16, ItalicStyle = 32 };
    void SetItemFontStyle(int32_t treeItem, int32_t style);
    int32_t GetItemFontStyle(int32_t treeItem) const;
    void ExpandItem(int32_t treeItem);
    void CollapseItem(int32_t treeItem);
    bool IsItemExpanded(int32_t treeItem) const;

    // A single-selection tree keeps one selected item. A selection the program makes shows as
    // the user's does, and sends no TreeViewSelectionChanged.
    void SelectItem(int32_t treeItem);
    void DeselectItem(int32_t treeItem);
    void DeselectAll();
    int32_t GetSelectedItem() const;  // the first selected, 0 when none
    int32_t GetSelectedCount() const;
    std::vector<int32_t> GetSelectedItems() const;
};

class SingleSelTreeView : public TreeView {
public:
    using TreeView::TreeView;
};

class MultiSelTreeView : public TreeView {
public:
    using TreeView::TreeView;
};

// ---------------------------------------------------------------------------------------
// Tab controls (tab items counted from 1; the pages are DG::TabPage panels)

class TabControl : public Item {
public:
    using Item::Item;
    // A tab control made at run time in the panel, without tab items; it leaves the panel
    // with this object.
    TabControl(const Panel& panel, const Rect& rect);
    short GetTabItemCount() const;
    void SetTabItemCount(short count);
    void AppendItem();
    // A new tab item before tabItem (past the last: at the end).
    void InsertItem(short tabItem);
    // The pages of later tab items move down with them; a page of the deleted one is left
    // without a tab item until its owner deletes it.
    void DeleteItem(short tabItem);
    void SetTabItemText(short tabItem, const GS::UniString& text);
    GS::UniString GetTabItemText(short tabItem) const;
    void SelectItem(short tabItem);
    short GetSelectedItem() const;
};

class SimpleTab : public TabControl {
public:
    using TabControl::TabControl;
};

class NormalTab : public TabControl {
public:
    using TabControl::TabControl;
};

// ---------------------------------------------------------------------------------------
// User controls (the host's own controls: popups, roll-down headers, attribute choosers)

class UserControlChangeEvent : public ItemEvent {
public:
    using ItemEvent::ItemEvent;
};

class UserControlObserver : public GS::EventObserver {
public:
    virtual void UserControlChanged(const UserControlChangeEvent&) {}
};

class UserControl : public Item {
public:
    using Item::Item;
    void Attach(UserControlObserver& o) { AttachObserver(&o); }
    void Detach(UserControlObserver& o) { DetachObserver(&o); }
    // The value is kept within the range.
    void SetValue(int32_t value);
    int32_t GetValue() const;
    void SetMin(int32_t value);
    void SetMax(int32_t value);
    int32_t GetMin() const;
    int32_t GetMax() const;
};

}  // namespace DG
