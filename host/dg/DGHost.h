#pragma once
// The host's side of the dialog library: what the scenario and the tests use to see the
// open panels as a user would and to play the user (values, clicks, hot keys, closing,
// answers to modal dialogs). Not for the add-on.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "DGPanel.h"

namespace hostdg {

// --- failures: exceptions that escaped observers, prompts nobody expected, resource
// errors. The library keeps running; the scenario fails with these messages.
void ReportFailure(const std::string& message);
std::vector<std::string> TakeFailures();
bool HasFailures();
// For reports: the type of an exception, and of the one being handled when it is no
// std::exception.
std::string TypeName(const std::exception& e);
std::string CurrentExceptionTypeName();

// --- host events. A palette that disposed of itself is deleted when the host gets
// control back: when the outermost event scope ends (every function below that plays the
// user opens one), or when the host calls DeleteCollected after a call into the add-on
// (a menu command, a notification) has returned. Never inside the add-on's own calls.
class EventScope {
public:
    EventScope();
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
};
void DeleteCollected();  // deletes disposed objects unless an event is being delivered
int64_t EventCount();    // calls into observers so far

// --- modal dialogs: answers in the order they were queued. An answer may drive the
// dialog's items; it returns true to close the dialog with OK, false with Cancel (a dialog
// its own buttons closed keeps that result).
using DialogAnswer = std::function<bool(DG::ModalDialog&)>;
// label names the answer in the report of unused answers; expect, when not empty, is the
// resource id or the title (now or in its resource) the dialog must have.
void QueueDialogAnswer(DialogAnswer answer, const std::string& label, const std::string& expect = "");
std::size_t PendingDialogAnswers();
// Forgets the answers left and describes each.
std::vector<std::string> TakeUnusedDialogAnswers();

// --- panels. A panel is named by its resource id or its title (UTF-8; the title it has
// now or the one its resource gives); the most recently opened of several wins.
struct PanelInfo {
    short dialId = 0;
    int32_t resId = 0;
    std::string kind;   // "palette", "modal", "tabpage"
    std::string title;  // UTF-8
    int width = 0, height = 0;
    short parentDialId = 0;  // of a tab page
};
std::vector<PanelInfo> OpenPanels();
DG::Panel* FindOpenPanel(int32_t resId);
DG::Panel* FindOpenPanelByTitle(const std::string& titleUtf8);
// The panel as text (UTF-8): title, size, hot keys, every item with its kind, text, value,
// enabled and visible state; tab pages nested under their tab control.
std::string PanelText(const DG::Panel& panel);

struct ItemInfo {
    std::string kind;
    std::string text;  // UTF-8
    double value = 0.0;
    bool enabled = true, visible = true;
    int32_t count = 0;  // rows, tree items, popup entries
    bool bold = false;
    int32_t fontSize = 0;
    int x = 0, y = 0, width = 0, height = 0;  // the item's rectangle in its panel
    std::vector<int32_t> selectedRows;        // list boxes: the selected rows, from 1
};
bool GetItemInfo(const DG::Panel& panel, short item, ItemInfo& out);
// The id of the one visible item of the panel whose text is textUtf8; 0 with why in error
// when none or several show it.
short FindItemByText(const DG::Panel& panel, const std::string& textUtf8, std::string& error);

// --- playing the user. Each answers "" when done, else why the user could not do it
// (no such item, disabled, hidden, no value of that kind, ...).
std::string SetItemValue(DG::Panel& panel, short item, double value);
std::string SetItemText(DG::Panel& panel, short item, const std::string& textUtf8);
// A drag over the text of a text or rich edit: the edit gets the focus and the characters
// [begin, end) are selected (begin == end: the caret there); no text changes, and then the
// panels that asked for idle events get one. begin and end must lie within the text.
std::string SelectText(DG::Panel& panel, short item, int begin, int end);
// Buttons click, check items toggle, radio buttons select, user controls report a click;
// popupItem > 0 chooses that item of a split button's popup.
std::string PressItem(DG::Panel& panel, short item, int popupItem = 0);
// A click selects the row; in a multi-selection list it selects the row alone, and with
// toggle (the user holds Ctrl) it adds the row to the selection or takes it out.
std::string ClickListRow(DG::Panel& panel, short item, short row, short column, bool doubleClick,
                         bool toggle = false);
std::string ClickListHeader(DG::Panel& panel, short item, short field);
// A list that asked for mouse moves first hears of the pointer over row `from` at the
// horizontal offset x (x < 0: the middle of its first field); when it then allows no
// dragging, nothing moves and no drag is reported (the user's drag does nothing).
std::string DragListRow(DG::Panel& panel, short item, short from, short to, short x = -1);
std::string SelectTreeItems(DG::Panel& panel, short item, const std::vector<int32_t>& treeItems);
// keys: "Alt+3", "Alt+Shift+F1", "Ctrl+2". processed gets the observers' answer.
std::string PressHotKey(DG::Panel& panel, const std::string& keys, bool& processed);
// Idle events to every open panel that asked for them.
void SendIdle();
// The close box of a palette (Cancel of a modal dialog); closed tells whether it closed.
std::string RequestClose(DG::Panel& panel, bool& closed);
std::string ResizePanel(DG::Panel& panel, int width, int height);

// --- the cursor: how often the wait cursor was set, and whether it is shown now.
int32_t WaitCursorCount();
bool WaitCursorShown();

// --- user controls the host turns into attribute choosers (layers 18, materials 16,
// pens 1, line types 21, fills 22). False when there is no such panel or item.
bool SetUpAttributeControl(short dialId, short item, int32_t attrType);
// How a chooser knows what it offers: whether the project has an attribute of the chooser's
// type (as above) with that index. Set by the host application; without it every index in
// the chooser's range is offered.
using AttributeExistsFn = bool (*)(int32_t attrType, int32_t index);
void SetAttributeExists(AttributeExistsFn fn);

// Forgets failures, answers and the cursor count (a fresh scenario).
void ResetHostState();

}  // namespace hostdg
