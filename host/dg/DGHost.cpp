// Playing the user on the open panels, and showing them as text.

#include <algorithm>
#include <cctype>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "DGState.h"

namespace hostdg {

namespace {

// A hook that tells whether an attribute of a given type and index exists. It is null until
// SetAttributeExists is called, and while it is null SetItemValue accepts an attribute chooser's
// value without asking.
AttributeExistsFn g_attributeExists = nullptr;

const double kPi = 3.14159265358979323846;

// Six significant digits with no trailing zeros, so 2.0 prints as 2 and 1234567 as 1.23457e+06.
// Panel text and error messages share this form, which hides tiny rounding noise: 0.1 + 0.2 prints
// as 0.3.
std::string Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Puts the text in double quotes and escapes quotes, backslashes, line breaks and tabs, so that
// one item's text stays on one output line. Working byte by byte does no harm to UTF-8: the bytes
// of a multi-byte character are all 0x80 or above and never equal one of the escaped ASCII
// characters.
std::string Quote(const GS::UniString& s)
{
    std::string r = "\"";
    for (char c : s.ToUTF8()) {
        if (c == '"' || c == '\\')
            r += '\\';
        if (c == '\n')
            r += "\\n";
        else if (c == '\r')
            r += "\\r";
        else if (c == '\t')
            r += "\\t";
        else
            r += c;
    }
    return r + "\"";
}

// For most kinds the returned pointer points into the item's own kindName, so it is valid only
// while the item lives and that name is unchanged. Use it at once or copy it into a std::string,
// as the callers here do.
const char* KindName(const ItemState& it)
{
    switch (it.kind) {
    case ItemKind::AttributePopup:
        return "attribute popup";
    case ItemKind::RollDown:
        return "rolldown";
    default:
        return it.kindName.c_str();
    }
}

// A type without a word of its own is still printed, by number: 30 gives "attribute type 30".
std::string AttrName(int32_t type)
{
    switch (type) {
    case 1: return "pen";
    case 16: return "material";
    case 18: return "layer";
    case 21: return "line type";
    case 22: return "fill";
    default: return "attribute type " + std::to_string(type);
    }
}

// Modifiers come out in a fixed order (Ctrl, Alt, Shift), whatever the order in which a hot key
// was defined. PressHotKey understands these same words, so a hot key copied from the panel text
// can be passed back to it.
std::string ModText(int mods)
{
    std::string r;
    if (mods & DG::Key::Command)
        r += "Ctrl+";
    if (mods & DG::Key::Option)
        r += "Alt+";
    if (mods & DG::Key::Shift)
        r += "Shift+";
    return r;
}

// Function key codes run downwards: F1 has the highest code and F12 the lowest, so the range test
// looks reversed. A key of F1 - 4 gives 4 + 1, "F5". Any other key is taken as a character code.
std::string KeyText(short key)
{
    if (key <= DG::Key::F1 && key >= DG::Key::F12)
        return "F" + std::to_string(DG::Key::F1 - key + 1);
    return std::string(1, char(key));
}

// Declared ahead because the two printers call each other: a panel prints its items, and a tab
// control prints its pages, which are panels.
void PrintPanel(std::ostringstream& out, const PanelState& p, const std::string& indent);

// Writes the item in two parts: one line with id, kind, value and flags, then, indented below it,
// whatever the item contains. It calls itself for items placed in a list's fields, and PrintPanel
// for the pages of a tab control.
void PrintItem(std::ostringstream& out, const PanelState& p, const ItemState& it, const std::string& indent)
{
    out << indent << it.id << " " << KindName(it);
    // The first switch only completes the item's own line. Kinds whose content is printed below,
    // such as lists, trees and rich text, add nothing here; a kind not named falls to the default
    // and shows its text.
    switch (it.kind) {
    case ItemKind::CheckBox:
    case ItemKind::PushCheck:
    case ItemKind::IconPushCheck:
        out << " " << Quote(it.text) << (it.value != 0 ? " checked" : " unchecked");
        break;
    case ItemKind::Radio:
        out << " " << Quote(it.text) << (it.value != 0 ? " selected" : "") << " group " << it.group;
        break;
    case ItemKind::RealEdit:
    case ItemKind::LengthEdit:
        out << " " << Num(it.value);
        break;
    case ItemKind::AngleEdit:
        // The value is kept in radians and shown in degrees: 1.5708 prints as about 90 deg.
        out << " " << Num(it.value * 180.0 / kPi) << " deg";
        break;
    case ItemKind::PosIntEdit:
        out << " " << Num(it.value);
        break;
    case ItemKind::Popup: {
        int32_t v = int32_t(it.value);
        out << " " << v;
        // A popup's value is the 1-based number of the chosen entry. With nothing valid chosen the
        // entry text is left out, so value 0 among three entries prints "0 of 3", and value 2
        // prints "2", the second entry's text and "of 3".
        if (v >= 1 && size_t(v) <= it.entries.size())
            out << " " << Quote(it.entries[size_t(v) - 1]);
        out << " of " << it.entries.size();
        break;
    }
    case ItemKind::UserControl:
        out << " " << Num(it.value);
        break;
    case ItemKind::AttributePopup:
        out << " " << AttrName(it.attrType) << " " << Num(it.value);
        break;
    case ItemKind::RollDown:
        out << " " << Quote(it.text) << (it.value != 0 ? " expanded" : " collapsed");
        break;
    case ItemKind::ListBox:
    case ItemKind::MultiListBox:
    case ItemKind::TreeView:
    case ItemKind::MultiTreeView:
    case ItemKind::Separator:
    case ItemKind::RichEdit:
        break;
    case ItemKind::TabControl:
        out << " tab " << Num(it.value);
        break;
    case ItemKind::Picture:
    case ItemKind::IconButton:
        out << " " << Quote(it.text) << " icon " << it.icon;
        break;
    default:
        out << " " << Quote(it.text);
        break;
    }
    // Only departures from the usual state are written: an item that is plain, enabled and visible
    // gets no flags.
    if (it.bold)
        out << " bold";
    if (!it.enabled)
        out << " disabled";
    if (!it.visible)
        out << " hidden";
    out << "\n";
    std::string sub = indent + "  ";
    // The second switch prints the content under the item's line, one level deeper.
    switch (it.kind) {
    case ItemKind::SplitButton:
    case ItemKind::Popup:
        // A split button's entries are always listed, since its own line shows only its text. A
        // popup's are listed from two entries up; with a single entry, the popup's own line
        // already gives the count and, when chosen, the text.
        if (it.kind == ItemKind::SplitButton || it.entries.size() > 1) {
            for (size_t i = 0; i < it.entries.size(); ++i) {
                out << sub << "item " << i + 1 << " " << Quote(it.entries[i]);
                if (i < it.popupInfo.size()) {
                    const PopupItemInfo& info = it.popupInfo[i];
                    // The small icon is preferred and the large one is the fallback; an id of 0
                    // means there is no icon, and if both are 0 nothing is printed.
                    int32_t icon = info.smallIcon.id != 0 ? info.smallIcon.id : info.largeIcon.id;
                    if (icon != 0)
                        out << " icon " << icon;
                }
                out << "\n";
            }
        }
        break;
    case ItemKind::ListBox:
    case ItemKind::MultiListBox: {
        // The header line is left out when every header text is empty, so a list without headings
        // does not show a row of empty quotes.
        bool anyHeader = false;
        for (const auto& h : it.headers)
            anyHeader = anyHeader || !h.IsEmpty();
        if (anyHeader) {
            out << sub << "header";
            for (const auto& h : it.headers)
                out << " | " << Quote(h);
            out << "\n";
        }
        bool placedShown = false;
        for (size_t r = 0; r < it.rows.size(); ++r) {
            const ListRow& row = it.rows[r];
            out << sub << (row.selected ? "*" : "") << "row " << r + 1;
            // Cells and icons are separate arrays that can differ in length, so the row runs to
            // the longer one. With one cell and two icons, two columns are printed, the second
            // with its icon and an empty text.
            size_t n = std::max(row.cells.size(), row.icons.size());
            for (size_t c = 0; c < n; ++c) {
                out << " | ";
                if (c < row.icons.size() && row.icons[c] != 0)
                    out << "icon " << row.icons[c] << " ";
                out << Quote(c < row.cells.size() ? row.cells[c] : GS::UniString());
            }
            out << "\n";
            // The items standing in the fields of the selected row, under it.
            if (row.selected && !placedShown) {
                // In a list with several selected rows the placed items are printed once, under
                // the first of them; otherwise the same items would be repeated for each selected
                // row.
                placedShown = true;
                for (const auto& field : it.onTab)
                    if (const ItemState* placed = p.Find(field.second)) {
                        out << sub << "  in field " << field.first << ":\n";
                        PrintItem(out, p, *placed, sub + "    ");
                    }
            }
        }
        break;
    }
    case ItemKind::TreeView:
    case ItemKind::MultiTreeView: {
        // Nodes are stored flat, each with its parent's id. The walk scans the whole array for the
        // children of one parent and goes down into each before the next sibling, so the text
        // follows the tree while siblings keep their stored order. Children of collapsed nodes are
        // printed too; the "expanded" mark shows the state.
        std::function<void(int32_t, const std::string&)> walk = [&](int32_t parent, const std::string& ind) {
            for (const auto& n : it.nodes) {
                if (n.parent != parent)
                    continue;
                out << ind << (n.selected ? "*" : "") << "node " << n.id << " " << Quote(n.text);
                if ((n.fontStyle & DG::TreeView::BoldStyle) != 0)
                    out << " bold";
                if ((n.fontStyle & DG::TreeView::ItalicStyle) != 0)
                    out << " italic";
                if (n.expanded)
                    out << " expanded";
                out << "\n";
                walk(n.id, ind + "  ");
            }
        };
        walk(DG::TreeView::RootItem, sub);
        break;
    }
    case ItemKind::RichEdit: {
        // Line by line, as the log window shows it.
        std::string text = it.text.ToUTF8();
        size_t b = 0;
        // Splits at line feeds and drops a carriage return before them. A final line feed ends the
        // last line and does not start an empty one: "a\n" gives one line, while "a\n\nb" gives
        // three, the middle one empty.
        while (b < text.size()) {
            size_t e = text.find('\n', b);
            std::string line = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out << sub << "| " << line << "\n";
            b = e == std::string::npos ? text.size() : e + 1;
        }
        break;
    }
    case ItemKind::TabControl:
        // Tab pages are panels of their own in the live list, tied to this item by their parent
        // panel and the tab control's id. Both must match, because a panel can hold more than one
        // tab control. Every page is printed, not just the current one; the item's line says which
        // tab is chosen.
        for (const auto& page : LivePanels())
            if (page->kind == PanelKind::TabPage && page->parent.lock().get() == &p && page->tabControl == it.id)
                PrintPanel(out, *page, sub);
        break;
    default:
        break;
    }
}

// Prints a heading line, the hot keys if there are any, then the items. It is used for a top-level
// panel by PanelText and for nested tab pages by PrintItem, which passes the deeper indent.
void PrintPanel(std::ostringstream& out, const PanelState& p, const std::string& indent)
{
    const char* k = p.kind == PanelKind::Palette ? "palette" : p.kind == PanelKind::Modal ? "dialog" : "tab page";
    out << indent << k << " " << p.resId << " " << Quote(p.title) << " " << p.width << " x " << p.height;
    // Only a palette is marked hidden here; a dialog or tab page prints no visibility mark.
    if (p.kind == PanelKind::Palette && !p.visible)
        out << " hidden";
    out << "\n";
    std::string sub = indent + "  ";
    if (!p.hotKeys.empty()) {
        out << sub << "hot keys" << (p.hotKeysEnabled ? "" : " (disabled)") << ":";
        for (const auto& h : p.hotKeys)
            out << " " << ModText(h.modifiers) << KeyText(h.key);
        out << "\n";
    }
    std::vector<const ItemState*> items;
    for (const auto& it : p.items)
        items.push_back(it.get());
    // Sorting by id makes the text independent of the order in which the items were created. The
    // sort works on a list of pointers, so the panel's own item order stays as it was.
    std::sort(items.begin(), items.end(), [](const ItemState* a, const ItemState* b) { return a->id < b->id; });
    for (const ItemState* it : items)
        PrintItem(out, p, *it, sub);
}

// The common form of a refusal: the panel, the item's number, then the reason. The functions that
// play the user return such a text on failure and an empty string on success.
std::string Fail(const PanelState& p, short item, const std::string& why)
{
    return p.Describe() + ", item " + std::to_string(item) + ": " + why;
}

// False also when the panel has no item with that id, so an item said to stand in a missing list
// counts as unreachable.
bool ListHasSelection(const PanelState& p, short list)
{
    const ItemState* st = p.Find(list);
    if (st == nullptr)
        return false;
    for (const ListRow& r : st->rows)
        if (r.selected)
            return true;
    return false;
}

// The item the user can reach: it exists, is enabled and visible (an item standing in a list
// only while the list has a selected row).
ItemState* Reachable(const PanelState& p, short item, std::string& error)
{
    // The checks go from general to specific, and the first that fails supplies the message: a
    // disabled item that is also hidden is reported as disabled. On success the error text is left
    // untouched, so callers must test the returned pointer and not the text.
    ItemState* it = p.Find(item);
    if (it == nullptr)
        error = p.Describe() + " has no item " + std::to_string(item);
    else if (!IsShown(p))
        error = p.Describe() + " is not open";
    else if (!it->enabled)
        error = Fail(p, item, std::string(KindName(*it)) + " is disabled");
    else if (!it->visible)
        error = Fail(p, item, std::string(KindName(*it)) + " is hidden");
    else if (it->inList != 0 && !ListHasSelection(p, it->inList))
        error = Fail(p, item, std::string(KindName(*it)) + " stands in list " + std::to_string(it->inList) +
                                  ", which has no selected row");
    else
        return it;
    return nullptr;
}

bool IsCheck(ItemKind k) { return k == ItemKind::CheckBox || k == ItemKind::PushCheck || k == ItemKind::IconPushCheck; }
bool IsReal(ItemKind k) { return k == ItemKind::RealEdit || k == ItemKind::LengthEdit || k == ItemKind::AngleEdit; }
// Kinds that report through UserControlObserver, and so go through NotifyUser when pressed.
bool IsUser(ItemKind k)
{
    return k == ItemKind::Popup || k == ItemKind::UserControl || k == ItemKind::AttributePopup ||
           k == ItemKind::RollDown;
}
bool IsList(ItemKind k) { return k == ItemKind::ListBox || k == ItemKind::MultiListBox; }
bool IsTree(ItemKind k) { return k == ItemKind::TreeView || k == ItemKind::MultiTreeView; }

// Sends the event only; the caller must have stored the new value first, so that a handler reading
// the item sees the state after the click.
void NotifyCheck(const std::shared_ptr<PanelState>& ps, short id)
{
    DispatchItem<DG::CheckItemObserver>(ps, id, "CheckItemChanged", [](DG::CheckItemObserver& o, DG::Item* h) {
        o.CheckItemChanged(DG::CheckItemChangeEvent(h));
    });
}

// As with NotifyCheck, a new value has to be in place before the call. PressItem also uses this
// without changing a value, to report a bare click.
void NotifyUser(const std::shared_ptr<PanelState>& ps, short id)
{
    DispatchItem<DG::UserControlObserver>(ps, id, "UserControlChanged",
                                          [](DG::UserControlObserver& o, DG::Item* h) {
                                              o.UserControlChanged(DG::UserControlChangeEvent(h));
                                          });
}

// Selecting the button that is already selected does nothing and sends no event. Otherwise the
// whole group is cleared before this one is set, which keeps at most one button per group
// selected. Only the newly selected button reports; the one that lost the selection does not.
void SelectRadio(const std::shared_ptr<PanelState>& ps, ItemState& it)
{
    if (it.value != 0)
        return;
    for (auto& other : ps->items)
        if (other->kind == ItemKind::Radio && other->group == it.group)
            other->value = 0;
    it.value = 1;
    DispatchItem<DG::RadioItemObserver>(ps, it.id, "RadioItemChanged", [](DG::RadioItemObserver& o, DG::Item* h) {
        o.RadioItemChanged(DG::RadioItemChangeEvent(h));
    });
}

// Without limits the value passes unchanged. With limits 0 to 10, 25 becomes 10 and -3 becomes 0.
double ClampTo(const ItemState& it, double v)
{
    return it.hasLimits ? std::min(std::max(v, it.minValue), it.maxValue) : v;
}

// The text of a numeric edit, made from its value; angles are converted from radians to degrees,
// the unit SetItemText reads back.
std::string FormatEditText(const ItemState& it)
{
    if (it.kind == ItemKind::AngleEdit)
        return Num(it.value * 180.0 / kPi);
    return Num(it.value);
}

}  // namespace

// Lists the shown panels in the order of the live list. A panel whose parent is gone, or that
// never had one, keeps PanelInfo's default parent id.
std::vector<PanelInfo> OpenPanels()
{
    std::vector<PanelInfo> r;
    for (const auto& p : LivePanels()) {
        if (!IsShown(*p))
            continue;
        PanelInfo i;
        i.dialId = p->dialId;
        i.resId = p->resId;
        i.kind = p->kind == PanelKind::Palette ? "palette" : p->kind == PanelKind::Modal ? "modal" : "tabpage";
        i.title = p->title.ToUTF8();
        i.width = p->width;
        i.height = p->height;
        if (auto parent = p->parent.lock())
            i.parentDialId = parent->dialId;
        r.push_back(i);
    }
    return r;
}

// Searches from the end of the live list, so when several open panels share a resource id the one
// added last is found. A state without a panel object is passed over. Null means no match.
DG::Panel* FindOpenPanel(int32_t resId)
{
    auto& v = LivePanels();
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if ((*it)->resId == resId && IsShown(**it) && (*it)->panel != nullptr)
            return (*it)->panel;
    return nullptr;
}

// The same backward search as FindOpenPanel, with the title matched by the panel state's IsNamed.
DG::Panel* FindOpenPanelByTitle(const std::string& titleUtf8)
{
    auto& v = LivePanels();
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if ((*it)->IsNamed(titleUtf8) && IsShown(**it) && (*it)->panel != nullptr)
            return (*it)->panel;
    return nullptr;
}

// The outermost call of the printers, without indent. It changes nothing in the panel, and it does
// not require the panel to be shown.
std::string PanelText(const DG::Panel& panel)
{
    std::ostringstream out;
    PrintPanel(out, *panel.State(), "");
    return out.str();
}

// Reads an item's state without the reachability checks, so disabled and hidden items can be
// inspected too. On an unknown id it returns false and leaves the output as it was.
bool GetItemInfo(const DG::Panel& panel, short item, ItemInfo& out)
{
    const ItemState* it = panel.State()->Find(item);
    if (it == nullptr)
        return false;
    out.kind = KindName(*it);
    out.text = it->text.ToUTF8();
    out.value = it->value;
    out.enabled = it->enabled;
    out.visible = it->visible;
    out.bold = it->bold;
    out.fontSize = it->textFontSize;
    out.x = it->rect.left;
    out.y = it->rect.top;
    out.width = it->rect.GetWidth();
    out.height = it->rect.GetHeight();
    // What is counted depends on the kind: rows for a list, nodes for a tree, and entries for
    // everything else, which covers popups, split buttons and tabs.
    out.count = IsList(it->kind)   ? int32_t(it->rows.size())
                : IsTree(it->kind) ? int32_t(it->nodes.size())
                                   : int32_t(it->entries.size());
    // A numeric edit shows its value, so the text is made from that. For an angle the two fields
    // differ in unit: a value of about 1.5708 radians goes with the text "90".
    if (IsReal(it->kind) || it->kind == ItemKind::PosIntEdit)
        out.text = FormatEditText(*it);
    // Cleared first because the caller may reuse the same structure for several items. Row numbers
    // are 1-based, as in ClickListRow.
    out.selectedRows.clear();
    if (IsList(it->kind))
        for (size_t r = 0; r < it->rows.size(); ++r)
            if (it->rows[r].selected)
                out.selectedRows.push_back(int32_t(r + 1));
    return true;
}

// Finds a visible item by its exact text and insists on a single match: none or several give 0 and
// an error, so that a caller never acts on an arbitrary one of two equal buttons. Hidden items are
// neither found nor counted.
short FindItemByText(const DG::Panel& panel, const std::string& textUtf8, std::string& error)
{
    short found = 0;
    int count = 0;
    for (const auto& it : panel.State()->items) {
        if (!it->visible || it->text.ToUTF8() != textUtf8)
            continue;
        found = it->id;
        ++count;
    }
    error.clear();
    if (count == 1)
        return found;
    error = (count == 0 ? "no item shows \"" : std::to_string(count) + " items show \"") + textUtf8 + "\"";
    return 0;
}

// Replaces the hook used by SetItemValue; passing null switches the check off.
void SetAttributeExists(AttributeExistsFn fn) { g_attributeExists = fn; }

// Sets a value as the user would: the item must be reachable, the value must suit its kind, and
// the matching observer is told after the new value is stored. Units are those of the stored
// value, so an angle is given in radians. Popup entries, list rows and tabs count from 1.
std::string SetItemValue(DG::Panel& panel, short item, double value)
{
    auto ps = panel.State();
    std::string error;
    ItemState* it = Reachable(*ps, item, error);
    if (it == nullptr)
        return error;
    EventScope scope;
    ps->focused = item;
    if (IsCheck(it->kind)) {
        // Any non-zero number counts as checked, so 5 is stored as 1. The event is sent only if
        // the state really changes.
        double v = value != 0 ? 1 : 0;
        if (it->value != v) {
            it->value = v;
            NotifyCheck(ps, item);
        }
    } else if (it->kind == ItemKind::Radio) {
        if (value == 0)
            return Fail(*ps, item, "a radio button is cleared by selecting another of its group");
        SelectRadio(ps, *it);
    } else if (IsReal(it->kind)) {
        // The old value is taken before the change because the event carries it. With limits 0 to
        // 10 and a present value of 4, setting 25 stores 10 and reports 4 as the previous value.
        // Unlike a check box, an edit reports even when the value stays the same.
        double prev = it->value;
        it->value = ClampTo(*it, value);
        DispatchItem<DG::RealEditObserver>(ps, item, "RealEditChanged", [prev](DG::RealEditObserver& o, DG::Item* h) {
            o.RealEditChanged(DG::RealEditChangeEvent(h, prev));
        });
    } else if (it->kind == ItemKind::PosIntEdit) {
        // A fraction is refused and not rounded; a whole number outside the limits is accepted and
        // clamped.
        if (value != std::floor(value))
            return Fail(*ps, item, "a positive-integer edit takes whole numbers, not " + Num(value));
        int32_t prev = int32_t(it->value);
        it->value = ClampTo(*it, value);
        DispatchItem<DG::PosIntEditObserver>(ps, item, "PosIntEditChanged",
                                             [prev](DG::PosIntEditObserver& o, DG::Item* h) {
                                                 o.PosIntEditChanged(DG::PosIntEditChangeEvent(h, prev));
                                             });
    } else if (it->kind == ItemKind::Popup) {
        if (value < 1 || value > double(it->entries.size()) || value != std::floor(value))
            return Fail(*ps, item, "the popup has " + std::to_string(it->entries.size()) + " items, no item " +
                                       Num(value));
        it->value = value;
        NotifyUser(ps, item);
    } else if (it->kind == ItemKind::AttributePopup && g_attributeExists != nullptr &&
               !g_attributeExists(it->attrType, int32_t(std::floor(value)))) {
        // The chooser lists the project's attributes of its kind and nothing else.
        return Fail(*ps, item, "the " + AttrName(it->attrType) + " chooser offers no " + AttrName(it->attrType) + " " +
                                   Num(value));
    } else if (it->kind == ItemKind::UserControl || it->kind == ItemKind::AttributePopup) {
        // These kinds hold whole numbers, so a fraction is rounded down before clamping: 3.7
        // becomes 3.
        it->value = ClampTo(*it, std::floor(value));
        NotifyUser(ps, item);
    } else if (IsList(it->kind)) {
        // Row 0 is allowed and means no row: the selection is cleared and nothing new is selected.
        // The event is sent in that case too.
        if (value < 0 || value > double(it->rows.size()))
            return Fail(*ps, item, "the list has " + std::to_string(it->rows.size()) + " rows, no row " + Num(value));
        for (auto& r : it->rows)
            r.selected = false;
        if (value >= 1)
            it->rows[size_t(value) - 1].selected = true;
        DispatchItem<DG::ListBoxObserver>(ps, item, "ListBoxSelectionChanged", [](DG::ListBoxObserver& o, DG::Item* h) {
            o.ListBoxSelectionChanged(DG::ListBoxSelectionEvent(h));
        });
    } else if (IsTree(it->kind)) {
        // For a tree the value is a node's id and not its position. SelectTreeItems checks that
        // the id exists and sends the event.
        return SelectTreeItems(panel, item, {int32_t(value)});
    } else if (it->kind == ItemKind::TabControl) {
        if (value < 1 || value > double(it->entries.size()))
            return Fail(*ps, item, "the tab control has " + std::to_string(it->entries.size()) + " tabs");
        // Changes the current tab without sending an event, unlike the other kinds handled here.
        it->value = value;
    } else {
        return Fail(*ps, item, std::string("a ") + KindName(*it) + " has no value to set");
    }
    return "";
}

// Types text into an item. Numeric edits have the text parsed and hand the number to SetItemValue,
// which clamps it and sends the event; text and rich edits store the text themselves. Other kinds
// refuse.
std::string SetItemText(DG::Panel& panel, short item, const std::string& textUtf8)
{
    auto ps = panel.State();
    std::string error;
    ItemState* it = Reachable(*ps, item, error);
    if (it == nullptr)
        return error;
    if (IsReal(it->kind) || it->kind == ItemKind::PosIntEdit) {
        char* end = nullptr;
        double v = std::strtod(textUtf8.c_str(), &end);
        // White space after the number is tolerated, but anything else left over makes the input
        // invalid: "12 " is read as 12, while "12 m" is refused.
        while (end != nullptr && std::isspace(static_cast<unsigned char>(*end)))
            ++end;
        if (textUtf8.empty() || end == nullptr || *end != '\0')
            return Fail(*ps, item, "\"" + textUtf8 + "\" is not a number");
        // The user types degrees and the item keeps radians, so "90" is passed on as about 1.5708.
        // This mirrors FormatEditText.
        if (it->kind == ItemKind::AngleEdit)
            v = v * kPi / 180.0;
        return SetItemValue(panel, item, v);
    }
    if (it->kind != ItemKind::TextEdit && it->kind != ItemKind::RichEdit)
        return Fail(*ps, item, std::string("a ") + KindName(*it) + " takes no typed text");
    EventScope scope;
    ps->focused = item;
    std::u16string typed = GS::UniString::FromUTF8(textUtf8).Str();
    // The limit counts UTF-16 units and applies to text edits only; zero or less means no limit.
    // Text that is too long is cut and not refused, as when a field stops taking characters.
    if (it->kind == ItemKind::TextEdit && it->maxLength > 0 && typed.size() > size_t(it->maxLength)) {
        typed.resize(size_t(it->maxLength));
        // Half a surrogate pair is no character.
        if (typed.back() >= 0xD800 && typed.back() <= 0xDBFF)
            typed.pop_back();
    }
    it->text = GS::UniString(typed);
    // The caret stands after what was typed.
    it->selBegin = it->selEnd = int(typed.size());
    DispatchItem<DG::TextEditBaseObserver>(ps, item, "TextEditChanged", [](DG::TextEditBaseObserver& o, DG::Item* h) {
        o.TextEditChanged(DG::TextEditChangeEvent(h));
    });
    return "";
}

// Selects the characters from begin up to but not including end, counted from 0. In a text of 5
// characters, 0 to 5 selects everything and 2 to 2 only places the caret. A range outside the text
// is refused before the focus or selection changes.
std::string SelectText(DG::Panel& panel, short item, int begin, int end)
{
    auto ps = panel.State();
    std::string error;
    ItemState* it = Reachable(*ps, item, error);
    if (it == nullptr)
        return error;
    if (it->kind != ItemKind::TextEdit && it->kind != ItemKind::RichEdit)
        return Fail(*ps, item, std::string("a ") + KindName(*it) + " has no text to select");
    const int n = int(it->text.GetLength());
    if (begin < 0 || end < begin || end > n)
        return Fail(*ps, item, "the text has " + std::to_string(n) + " characters, no selection from " +
                                   std::to_string(begin) + " to " + std::to_string(end));
    ps->focused = item;
    it->selBegin = begin;
    it->selEnd = end;
    // The user's drag changes no text; the idle time after it lets panels look at it.
    SendIdle();
    return "";
}

// Plays a click. For a split button, popupItem 0 presses the button itself, and 1 or more chooses
// that entry of its menu; other kinds ignore the argument.
std::string PressItem(DG::Panel& panel, short item, int popupItem)
{
    auto ps = panel.State();
    std::string error;
    ItemState* it = Reachable(*ps, item, error);
    if (it == nullptr)
        return error;
    // A click takes the keyboard focus to the item.
    ps->focused = item;
    EventScope scope;
    if (it->kind == ItemKind::Button || it->kind == ItemKind::IconButton) {
        DispatchItem<DG::ButtonItemObserver>(ps, item, "ButtonClicked", [](DG::ButtonItemObserver& o, DG::Item* h) {
            o.ButtonClicked(DG::ButtonClickEvent(h));
        });
    } else if (it->kind == ItemKind::SplitButton) {
        if (popupItem == 0) {
            DispatchItem<DG::SplitButtonObserver>(ps, item, "SplitButtonClicked",
                                                  [](DG::SplitButtonObserver& o, DG::Item* h) {
                                                      o.SplitButtonClicked(DG::ButtonClickEvent(h));
                                                  });
        } else if (popupItem < 1 || size_t(popupItem) > it->entries.size()) {
            return Fail(*ps, item, "the split button has " + std::to_string(it->entries.size()) +
                                       " popup items, no item " + std::to_string(popupItem));
        } else {
            DispatchItem<DG::SplitButtonObserver>(ps, item, "SplitButtonPopupChanged",
                                                  [popupItem](DG::SplitButtonObserver& o, DG::Item* h) {
                                                      o.SplitButtonPopupChanged(
                                                          DG::SplitButtonChangeEvent(h, short(popupItem)));
                                                  });
        }
    } else if (IsCheck(it->kind)) {
        // A check item flips first and reports afterwards, so the handler reads the new state.
        it->value = it->value != 0 ? 0 : 1;
        NotifyCheck(ps, item);
    } else if (it->kind == ItemKind::Radio) {
        SelectRadio(ps, *it);
    } else if (IsUser(it->kind)) {
        // The click is only reported and the value stays as it was; SetItemValue is the way to
        // choose a popup entry or an attribute.
        NotifyUser(ps, item);
    } else {
        return Fail(*ps, item, std::string("a ") + KindName(*it) + " cannot be pressed");
    }
    return "";
}

// Plays a click on a row: the selection is updated first, with an event if it changed, and then
// the click or double click is reported. The second event is sent even when the selection stays
// the same. Rows count from 1, and the column goes to the handler as given.
std::string ClickListRow(DG::Panel& panel, short item, short row, short column, bool doubleClick, bool toggle)
{
    auto ps = panel.State();
    std::string error;
    ItemState* it = Reachable(*ps, item, error);
    if (it == nullptr)
        return error;
    if (!IsList(it->kind))
        return Fail(*ps, item, std::string("a ") + KindName(*it) + " is not a list box");
    if (row < 1 || size_t(row) > it->rows.size())
        return Fail(*ps, item,
                    "the list has " + std::to_string(it->rows.size()) + " rows, no row " + std::to_string(row));
    EventScope scope;
    ListRow& clicked = it->rows[size_t(row) - 1];
    // Toggling works only in a multiple-selection list; elsewhere the flag is ignored and the
    // click selects that row alone.
    const bool toggling = toggle && it->kind == ItemKind::MultiListBox;
    // A plain click changes something if the row was not selected or if another row loses its
    // selection. With rows 1 and 3 selected, clicking row 3 is a change because row 1 is cleared;
    // with only row 3 selected it is not, and no selection event is sent.
    bool change = toggling || !clicked.selected;
    if (!toggling)
        for (auto& r : it->rows)
            change = change || (r.selected && &r != &clicked);
    if (change) {
        if (toggling) {
            clicked.selected = !clicked.selected;
        } else {
            for (auto& r : it->rows)
                r.selected = false;
            clicked.selected = true;
        }
        DispatchItem<DG::ListBoxObserver>(ps, item, "ListBoxSelectionChanged", [](DG::ListBoxObserver& o, DG::Item* h) {
            o.ListBoxSelectionChanged(DG::ListBoxSelectionEvent(h));
        });
    }
    DispatchItem<DG::ListBoxObserver>(ps, item, doubleClick ? "ListBoxDoubleClicked" : "ListBoxClicked",
                                      [&](DG::ListBoxObserver& o, DG::Item* h) {
                                          DG::ListBoxClickEvent ev(h, row, column);
                                          if (doubleClick)
                                              o.ListBoxDoubleClicked(ev);
                                          else
                                              o.ListBoxClicked(ev);
                                      });
    return "";
}

// Reports a click on a column heading and changes nothing itself; any sorting is up to the
// handler.
std::string ClickListHeader(DG::Panel& panel, short item, short field)
{
    auto ps = panel.State();
    std::string error;
    ItemState* it = Reachable(*ps, item, error);
    if (it == nullptr)
        return error;
    if (!IsList(it->kind))
        return Fail(*ps, item, std::string("a ") + KindName(*it) + " is not a list box");
    // A column counts if either a heading text or a field is defined for it, so the longer of the
    // two arrays sets the limit.
    if (field < 1 || size_t(field) > std::max(it->headers.size(), it->fields.size()))
        return Fail(*ps, item, "the list has no header item " + std::to_string(field));
    EventScope scope;
    DispatchItem<DG::ListBoxObserver>(ps, item, "ListBoxHeaderItemClicked",
                                      [field](DG::ListBoxObserver& o, DG::Item* h) {
                                          o.ListBoxHeaderItemClicked(DG::ListBoxHeaderItemClickEvent(h, field));
                                      });
    return "";
}

// Moves row from so that it ends up as row to, both counted from 1, then reports the drag. A list
// that wants mouse moves is told first where the pointer is, and its handler can prevent the drag.
std::string DragListRow(DG::Panel& panel, short item, short from, short to, short x)
{
    auto ps = panel.State();
    std::string error;
    ItemState* it = Reachable(*ps, item, error);
    if (it == nullptr)
        return error;
    if (!IsList(it->kind))
        return Fail(*ps, item, std::string("a ") + KindName(*it) + " is not a list box");
    size_t n = it->rows.size();
    if (from < 1 || to < 1 || size_t(from) > n || size_t(to) > n)
        return Fail(*ps, item, "the list has " + std::to_string(n) + " rows");
    EventScope scope;
    if (it->mouseMoveEvents) {
        // A negative x means the caller does not care where the row is grabbed. The middle of the
        // first field is used, for example 20 for a field from 10 to 30, or the middle of the list
        // when it has no fields.
        if (x < 0)
            x = it->fields.empty() ? short(it->rect.GetWidth() / 2)
                                   : short((it->fields[0].begin + it->fields[0].end) / 2);
        DispatchItem<DG::ListBoxObserver>(ps, item, "ListBoxMouseMoved", [from, x](DG::ListBoxObserver& o, DG::Item* h) {
            o.ListBoxMouseMoved(DG::ListBoxMouseMoveEvent(h, from, x));
        });
        // The handler may have switched dragging off, removed rows or made the list unreachable,
        // so everything is looked up again before rows are touched. Stopping here returns an empty
        // string: a drag the panel does not allow is an ordinary outcome and not an error.
        it = Reachable(*ps, item, error);
        if (it == nullptr || !it->dragEnabled || size_t(from) > it->rows.size() || size_t(to) > it->rows.size())
            return "";
    }
    // The row is copied because erasing destroys the original. After the erase the remaining rows
    // have closed up, so inserting at to - 1 gives the final position in both directions: with A B
    // C D, moving 1 to 3 gives B C A D, and moving 4 to 2 gives A D B C.
    ListRow moved = it->rows[size_t(from) - 1];
    it->rows.erase(it->rows.begin() + (from - 1));
    it->rows.insert(it->rows.begin() + (to - 1), moved);
    DispatchItem<DG::ListBoxObserver>(ps, item, "ListBoxItemDragged", [from, to](DG::ListBoxObserver& o, DG::Item* h) {
        o.ListBoxItemDragged(DG::ListBoxDragEvent(h, from, to));
    });
    return "";
}

// Makes the given node ids the whole selection, so nodes not named lose theirs and an empty list
// clears it. One event is sent however many nodes change.
std::string SelectTreeItems(DG::Panel& panel, short item, const std::vector<int32_t>& treeItems)
{
    auto ps = panel.State();
    std::string error;
    ItemState* it = Reachable(*ps, item, error);
    if (it == nullptr)
        return error;
    if (!IsTree(it->kind))
        return Fail(*ps, item, std::string("a ") + KindName(*it) + " is not a tree view");
    if (it->kind == ItemKind::TreeView && treeItems.size() > 1)
        return Fail(*ps, item, "a single-selection tree view selects one item");
    // Every id is checked before any node is touched, so a refusal leaves the old selection
    // complete.
    for (int32_t id : treeItems) {
        bool found = false;
        for (const auto& n : it->nodes)
            found = found || n.id == id;
        if (!found)
            return Fail(*ps, item, "the tree has no item " + std::to_string(id));
    }
    EventScope scope;
    for (auto& n : it->nodes)
        n.selected = std::find(treeItems.begin(), treeItems.end(), n.id) != treeItems.end();
    DispatchItem<DG::TreeViewObserver>(ps, item, "TreeViewSelectionChanged", [](DG::TreeViewObserver& o, DG::Item* h) {
        o.TreeViewSelectionChanged(DG::TreeViewSelectionEvent(h));
    });
    return "";
}

// Reads a text such as "Ctrl+Shift+A", finds the panel's hot key with exactly that key and those
// modifiers, and reports it. An empty result means the event was sent; whether a handler took the
// key is told by processed.
std::string PressHotKey(DG::Panel& panel, const std::string& keys, bool& processed)
{
    processed = false;
    auto ps = panel.State();
    if (!IsShown(*ps))
        return ps->Describe() + " is not open";
    int mods = 0;
    short key = 0;
    std::string rest = keys;
    // Each round takes the part before the next plus sign. Parts followed by a plus are modifiers,
    // in any order and case; the last part is the key.
    for (;;) {
        size_t plus = rest.find('+');
        std::string part = rest.substr(0, plus);
        std::string lower;
        for (char c : part)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (plus == std::string::npos) {
            if (part.size() == 1)
                key = short(std::toupper(static_cast<unsigned char>(part[0])));
            else if (lower.size() >= 2 && lower[0] == 'f' && std::atoi(lower.c_str() + 1) >= 1 &&
                     std::atoi(lower.c_str() + 1) <= 12)
                key = short(DG::Key::F1 - (std::atoi(lower.c_str() + 1) - 1));
            else
                return "\"" + keys + "\" names no key";
            break;
        }
        if (lower == "alt" || lower == "option")
            mods |= DG::Key::Option;
        else if (lower == "shift")
            mods |= DG::Key::Shift;
        else if (lower == "ctrl" || lower == "command")
            mods |= DG::Key::Command;
        else
            return "\"" + keys + "\": unknown modifier \"" + part + "\"";
        rest = rest.substr(plus + 1);
    }
    const HotKey* hk = nullptr;
    for (const auto& h : ps->hotKeys)
        if (h.key == key && h.modifiers == mods)
            hk = &h;
    if (hk == nullptr)
        return ps->Describe() + " has no hot key " + keys;
    if (!ps->hotKeysEnabled)
        return ps->Describe() + ": its hot keys are not enabled";
    // The id is copied because hk points into the panel's hot key list, which a handler may change
    // while the event is being sent.
    short id = hk->id;
    EventScope scope;
    DispatchPanel(ps, "PanelHotkeyPressed", [&](DG::PanelObserver& o, DG::Panel* p) {
        bool done = false;
        o.PanelHotkeyPressed(DG::PanelHotKeyEvent(p, id), done);
        // With several observers, one that handles the key is enough; a later one that does not
        // cannot undo it.
        processed = processed || done;
    });
    return "";
}

// Gives idle time to the shown panels that asked for it. Tab pages are left out, even if idle is
// enabled on them.
void SendIdle()
{
    EventScope scope;
    // A copy of the list, because a handler may open or close panels and so change the live list
    // during the loop. The shared pointers keep each state alive until its turn, and IsShown is
    // asked then, so a panel closed by an earlier handler is skipped.
    auto panels = LivePanels();
    for (const auto& p : panels)
        if (p->idleEnabled && IsShown(*p) && p->kind != PanelKind::TabPage)
            DispatchPanel(p, "PanelIdle",
                          [](DG::PanelObserver& o, DG::Panel* panel) { o.PanelIdle(DG::PanelIdleEvent(panel)); });
}

// Asks a panel to close as its close box would. The request may be declined, so an empty result
// does not mean it closed; closed tells that. A tab page cannot be closed by itself.
std::string RequestClose(DG::Panel& panel, bool& closed)
{
    auto ps = panel.State();
    closed = false;
    if (!IsShown(*ps))
        return ps->Describe() + " is not open";
    EventScope scope;
    if (ps->kind == PanelKind::Palette) {
        static_cast<DG::Palette&>(panel).SendCloseRequest();
        // Read from the held state after the request, not from the panel object.
        closed = !ps->open;
    } else if (ps->kind == PanelKind::Modal) {
        static_cast<DG::ModalDialog&>(panel).PostCloseRequest(DG::ModalDialog::Cancel);
        closed = ps->ended;
    } else {
        return ps->Describe() + " is a tab page; close its palette";
    }
    return "";
}

// Sets the new size before telling the observers, so a handler that reads the panel's size already
// sees it.
std::string ResizePanel(DG::Panel& panel, int width, int height)
{
    auto ps = panel.State();
    if (!IsShown(*ps))
        return ps->Describe() + " is not open";
    if (ps->kind == PanelKind::TabPage)
        return ps->Describe() + " is a tab page; resize its palette";
    EventScope scope;
    // The event carries the change and not the size: going from 300 x 200 to 340 x 180 reports 40
    // and -20. The differences must be taken before the old size is overwritten.
    int dx = width - ps->width, dy = height - ps->height;
    ps->width = width;
    ps->height = height;
    DispatchPanel(ps, "PanelResized", [dx, dy](DG::PanelObserver& o, DG::Panel* p) {
        o.PanelResized(DG::PanelResizeEvent(p, dx, dy));
    });
    return "";
}

}  // namespace hostdg
