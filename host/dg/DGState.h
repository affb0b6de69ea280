#pragma once
// The host's side of panels and items (not seen by the add-on): what a window system would
// hold, kept as plain state, and the delivery of events to observers.

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "DGHost.h"
#include "DGItems.h"

namespace hostdg {

enum class ItemKind {
    Button, IconButton, SplitButton, CheckBox, PushCheck, IconPushCheck, Radio, LeftText, CenterText, RightText,
    GroupBox, Separator, Picture, TextEdit, RealEdit, LengthEdit, AngleEdit, PosIntEdit, ListBox, MultiListBox,
    TreeView, MultiTreeView, Popup, UserControl, RollDown, AttributePopup, RichEdit, TabControl, Unknown
};

struct ListRow {
    std::vector<GS::UniString> cells;
    std::vector<int32_t> icons;
    bool selected = false;
};

struct TabField {
    short begin = 0, end = 0;
};

// What a UC257 popup keeps of an item besides its text.
struct PopupItemInfo {
    uint32_t flags = 0;
    DG::Icon smallIcon, largeIcon;
    int32_t value = 0;
};

struct TreeNode {
    int32_t id = 0, parent = 0;
    GS::UniString text;
    int32_t icon = 0;
    int64_t value = 0;
    int32_t fontStyle = 0;  // 16 bold, 32 italic (DG::TreeView's font styles)
    bool selected = false, expanded = false;
};

struct ItemState {
    short id = 0;
    ItemKind kind = ItemKind::Unknown;
    std::string kindName;
    GS::UniString text, tooltip;
    DG::Rect rect;
    bool enabled = true, visible = true, bold = false;
    int32_t textFontSize = 0;  // Item::SetFontSize
    int32_t icon = 0;
    double value = 0.0, minValue = 0.0, maxValue = 0.0;
    bool hasLimits = false;
    int32_t group = 0;
    // list boxes
    std::vector<ListRow> rows;
    std::vector<TabField> fields;
    std::vector<GS::UniString> headers;
    short rowHeight = 0;
    // mouse moves reported to the list's observers, and whether a row may be dragged now
    bool mouseMoveEvents = false, dragEnabled = true;
    // items standing in a field of the selected row (field -> item id)
    std::map<short, short> onTab;
    // of an item standing in a list: the list's id and the field (0: not in a list)
    short inList = 0, inField = 0;
    // tree views
    std::vector<TreeNode> nodes;
    int32_t nextNode = 1;
    // popup, split-button and tab items; a popup's other item data beside them
    std::vector<GS::UniString> entries;
    std::vector<PopupItemInfo> popupInfo;
    // text edits: the most characters the user can type (0: any number)
    int32_t maxLength = 0;
    // user controls
    int32_t attrType = 0;
    int32_t sizeFlag = 0, fontStyle = 0;
    // text and rich edits: the selection, in characters ([selBegin, selEnd))
    int selBegin = 0, selEnd = 0;
    bool dynamic = false;
    std::vector<DG::Item*> handles;
};

struct HotKey {
    short id = 0;
    short key = 0;
    int modifiers = 0;  // DG::Key::Modifier bits
};

enum class PanelKind { Palette, Modal, TabPage };

struct PanelState {
    ~PanelState();

    short dialId = 0;
    int32_t resId = 0;
    PanelKind kind = PanelKind::Palette;
    GS::UniString title;
    GS::UniString resourceTitle;  // as the resource gives it; the add-on may change the title
    int width = 0, height = 0;
    std::vector<std::unique_ptr<ItemState>> items;  // in resource order
    std::map<short, std::unique_ptr<DG::Item>> lookups;  // handles given out by Panel::GetItem
    DG::Panel* panel = nullptr;
    bool open = false, visible = false, idleEnabled = false, hotKeysEnabled = false;
    std::vector<HotKey> hotKeys;
    short nextHotKey = 1;
    std::weak_ptr<PanelState> parent;  // a tab page's panel
    short tabControl = 0, tabItem = 0;
    short focused = 0;
    API_Guid guid = APINULLGuid;
    // a running modal dialog
    bool running = false, ended = false, accepted = false;

    ItemState* Find(short id) const;
    // A scenario names a panel by its resource id, its title or its resource title.
    bool IsNamed(const std::string& name) const;
    std::string Describe() const;  // for messages: kind, resource id and title
};

// Every panel object alive, in creation order.
std::vector<std::shared_ptr<PanelState>>& LivePanels();
std::shared_ptr<PanelState> FindLive(short dialId);
// Panels open now: palettes and dialogs, and the tab pages of open panels.
bool IsShown(const PanelState& p);

// The state of one resource item.
std::unique_ptr<ItemState> MakeItemState(const GS::DialogItemResource& r);

void CountEvent();

// Runs one call into an observer; an exception it lets out, of whatever type, is reported,
// never passed on: it would unwind through the host's own frames.
template <typename F>
void Guarded(const PanelState& panel, const char* what, short item, F&& call)
{
    CountEvent();
    auto report = [&](const std::string& type, const std::string& text) {
        std::string where = panel.Describe();
        if (item != 0)
            where += ", item " + std::to_string(item);
        ReportFailure(type + " escaped " + what + " (" + where + ")" + (text.empty() ? "" : ": " + text));
    };
    try {
        call();
    } catch (const std::exception& e) {
        report(TypeName(e), e.what());
    } catch (...) {
        report(CurrentExceptionTypeName(), "");
    }
}

template <typename Call>
void DispatchPanel(const std::shared_ptr<PanelState>& ps, const char* what, Call call)
{
    if (ps->panel == nullptr)
        return;
    for (GS::EventObserver* o : ps->panel->GetObservers()) {
        if (ps->panel == nullptr || !ps->panel->HasObserver(o))
            continue;
        if (auto* po = dynamic_cast<DG::PanelObserver*>(o))
            Guarded(*ps, what, 0, [&] { call(*po, ps->panel); });
    }
}

// Delivers an item event to the observers of every handle of the item; the event's source
// is the handle the observer is attached to.
template <typename Observer, typename Call>
void DispatchItem(const std::shared_ptr<PanelState>& ps, short id, const char* what, Call call)
{
    ItemState* it = ps->Find(id);
    if (it == nullptr)
        return;
    std::vector<DG::Item*> handles = it->handles;
    for (DG::Item* h : handles) {
        // An observer may have destroyed a handle meanwhile.
        it = ps->Find(id);
        if (it == nullptr || std::find(it->handles.begin(), it->handles.end(), h) == it->handles.end())
            continue;
        for (GS::EventObserver* o : h->GetObservers()) {
            it = ps->Find(id);
            if (it == nullptr || std::find(it->handles.begin(), it->handles.end(), h) == it->handles.end())
                break;
            if (!h->HasObserver(o))
                continue;
            if (auto* t = dynamic_cast<Observer*>(o))
                Guarded(*ps, what, id, [&] { call(*t, h); });
        }
    }
}

}  // namespace hostdg
