/*
 * Keeps the program-wide state of a simulated dialog host and the behaviour of its panels, cursor
 * and modal dialogs. Building a Panel turns a dialog resource into a PanelState with its
 * ItemStates and enters it in the list of live panels, which the DG functions search by dialog id
 * until the Panel is destroyed. Opening, closing and close requests go to a panel's observers
 * through DispatchPanel. A modal dialog has no user: Invoke takes the next answer the scenario
 * queued beforehand and then posts a close request with its result. Problems met on the way are
 * collected as failure texts for the caller to take.
 */
#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>

#include "DGState.h"
#include "GSDisposable.h"
#include "GSGuid.h"

namespace hostdg {

namespace {

// Shared by the functions of this file through H(). The panels are shared pointers, so an entry
// keeps its state alive until the Panel's destructor removes it.
struct HostState {
    std::vector<std::shared_ptr<PanelState>> panels;
    short nextDialId = 1;
    std::vector<std::string> failures;
    // Number of EventScope objects alive; collected objects are deleted only while it is 0.
    int scopeDepth = 0;
    int64_t events = 0;
    struct Answer {
        DialogAnswer fn;
        std::string label;
        // The resource id or title of the dialog this answer is meant for; empty accepts the next
        // dialog, whichever it is.
        std::string expect;
    };
    // First in, first out: answers have to be queued in the order in which the dialogs will open.
    std::deque<Answer> answers;
    short cursor = DG_CURSOR_ARROW;
    int32_t waitCount = 0;
    short nextMoveGrow = 1;
};

// A local static is built on first use, so static objects elsewhere can reach the host state
// whatever their initialization order.
HostState& H()
{
    static HostState h;
    return h;
}

const double kPanelPi = 3.14159265358979323846;

// Several resource names may share one kind: "static" and "boldstatic" both become LeftText, and
// MakeItemState keeps the difference as the bold flag. The match is case-sensitive, and Unknown is
// left for the Panel constructor to report.
ItemKind KindOf(const std::string& k)
{
    static const std::map<std::string, ItemKind> m = {
        {"button", ItemKind::Button},         {"iconbutton", ItemKind::IconButton},
        {"splitbutton", ItemKind::SplitButton}, {"checkbox", ItemKind::CheckBox},
        {"pushcheck", ItemKind::PushCheck},   {"iconpushcheck", ItemKind::IconPushCheck},
        {"radio", ItemKind::Radio},           {"lefttext", ItemKind::LeftText},
        {"static", ItemKind::LeftText},       {"boldstatic", ItemKind::LeftText},
        {"centertext", ItemKind::CenterText},
        {"righttext", ItemKind::RightText},   {"groupbox", ItemKind::GroupBox},
        {"separator", ItemKind::Separator},   {"picture", ItemKind::Picture},
        {"icon", ItemKind::Picture},          {"textedit", ItemKind::TextEdit},
        {"realedit", ItemKind::RealEdit},     {"lengthedit", ItemKind::LengthEdit},
        {"angleedit", ItemKind::AngleEdit},   {"posintedit", ItemKind::PosIntEdit},
        {"intedit", ItemKind::PosIntEdit},
        {"listbox", ItemKind::ListBox},       {"multilistbox", ItemKind::MultiListBox},
        {"treeview", ItemKind::TreeView},     {"multitreeview", ItemKind::MultiTreeView},
        {"popup", ItemKind::Popup},           {"usercontrol", ItemKind::UserControl},
        {"rolldown", ItemKind::RollDown},     {"richedit", ItemKind::RichEdit},
        {"tabcontrol", ItemKind::TabControl},
    };
    auto it = m.find(k);
    return it == m.end() ? ItemKind::Unknown : it->second;
}

// Empty parts are kept: "A||B" gives "A", "" and "B", and an empty string gives one empty part.
// The result therefore has one element more than the string has bars.
std::vector<std::string> SplitBars(const std::string& s)
{
    std::vector<std::string> r;
    size_t b = 0;
    for (;;) {
        size_t e = s.find('|', b);
        r.push_back(s.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos)
            return r;
        b = e + 1;
    }
}

}  // namespace

// Translates one resource item into its run-time state. The general fields are filled first, then
// the switch adjusts limits and contents by kind, since the resource's minimum and maximum mean
// different things for different kinds.
std::unique_ptr<ItemState> MakeItemState(const GS::DialogItemResource& r)
{
    auto it = std::make_unique<ItemState>();
    it->id = short(r.id);
    it->kindName = r.kind;
    it->kind = KindOf(r.kind);
    it->text = GS::UniString::FromCP1252(r.text);
    it->tooltip = GS::UniString::FromCP1252(r.tooltip);
    // The resource gives position and size, the state keeps edges: x 10, y 20, width 100, height
    // 22 becomes left 10, top 20, right 110, bottom 42.
    it->rect = DG::Rect(r.x, r.y, r.x + r.width, r.y + r.height);
    it->bold = (r.flags & GS::DialogItemBold) != 0 || r.kind == "boldstatic";
    it->enabled = (r.flags & GS::DialogItemDisabled) == 0;
    it->visible = (r.flags & GS::DialogItemHidden) == 0;
    it->icon = r.icon;
    it->group = r.group;
    // Both limits at 0 mean that the resource sets none. This is decided on the raw numbers,
    // before the switch converts or replaces them.
    it->hasLimits = r.minValue != 0.0 || r.maxValue != 0.0;
    it->minValue = r.minValue;
    it->maxValue = r.maxValue;
    switch (it->kind) {
    case ItemKind::AngleEdit:
        // Resources give angle limits in degrees, as the edit shows them; values are radians.
        it->minValue *= kPanelPi / 180.0;
        it->maxValue *= kPanelPi / 180.0;
        break;
    case ItemKind::PosIntEdit:
        // Without limits in the resource the range is still bounded, to zero and the positive
        // 32-bit integers, so the value always fits the int32_t of PosIntEdit.
        if (!it->hasLimits) {
            it->hasLimits = true;
            it->minValue = 0;
            it->maxValue = double(std::numeric_limits<int32_t>::max());
        }
        break;
    case ItemKind::Popup:
    case ItemKind::UserControl:
        // The default range is that of a 16-bit signed integer.
        if (!it->hasLimits) {
            it->hasLimits = true;
            it->minValue = -32768;
            it->maxValue = 32767;
        }
        break;
    case ItemKind::TextEdit:
        // A text edit's resource limit is the most characters it takes.
        it->hasLimits = false;
        // The limit is moved to maxLength, where 0 means no limit, and the numeric limits are
        // cleared so that they are not taken for a value range.
        it->maxLength = r.maxValue > 0 ? int32_t(r.maxValue) : 0;
        it->minValue = it->maxValue = 0.0;
        break;
    case ItemKind::TabControl:
        // The item's text holds the captions of all tabs, separated by bars: "General|Details"
        // makes two tab items.
        for (const auto& t : SplitBars(r.text))
            it->entries.push_back(GS::UniString::FromCP1252(t));
        // Tab items count from 1, so the first one starts selected.
        it->value = 1;
        break;
    default:
        break;
    }
    return it;
}

PanelState::~PanelState()
{
    // The handles given out by GetItem go first, while the items they unregister from exist.
    lookups.clear();
}

// A linear search that returns a pointer owned by the items list, or null when the id is absent.
// Callers must not keep it beyond the item's life.
ItemState* PanelState::Find(short id) const
{
    for (const auto& it : items)
        if (it->id == id)
            return it.get();
    return nullptr;
}

// Accepts the resource id in decimal, the present title or the title from the resource, so an
// expectation still matches after the program has renamed the dialog.
bool PanelState::IsNamed(const std::string& name) const
{
    return name == std::to_string(resId) || name == title.ToUTF8() || name == resourceTitle.ToUTF8();
}

std::string PanelState::Describe() const
{
    const char* k = kind == PanelKind::Palette ? "palette" : kind == PanelKind::Modal ? "dialog" : "tab page";
    return std::string(k) + " " + std::to_string(resId) + " \"" + title.ToUTF8() + "\"";
}

std::vector<std::shared_ptr<PanelState>>& LivePanels() { return H().panels; }

// Returns a shared pointer, so the state stays valid for the caller even if the Panel is destroyed
// meanwhile; null when no live panel has the id.
std::shared_ptr<PanelState> FindLive(short dialId)
{
    for (const auto& p : H().panels)
        if (p->dialId == dialId)
            return p;
    return nullptr;
}

// Palettes and dialogs count as shown while they are open. A tab page has no open state of its own
// and follows its parent, through several levels if pages are nested; once the parent's state is
// gone, it is not shown.
bool IsShown(const PanelState& p)
{
    if (p.kind != PanelKind::TabPage)
        return p.open;
    auto parent = p.parent.lock();
    return parent != nullptr && IsShown(*parent);
}

void CountEvent() { ++H().events; }

namespace {

std::string Demangled(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates the name with malloc, so it is copied into a string and released
    // with free. On failure the pointer is null, which free accepts, and the raw type name is
    // used.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string r = status == 0 && name != nullptr ? name : type.name();
    std::free(name);
    return r;
}

}  // namespace

// typeid on a reference to a polymorphic class gives the dynamic type, so a std::runtime_error
// passed as std::exception is still named as such.
std::string TypeName(const std::exception& e) { return Demangled(typeid(e)); }

// Meant to be called inside a handler, where it can name even an exception that does not derive
// from std::exception. When the runtime knows no current type, the general wording is returned.
std::string CurrentExceptionTypeName()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? "an exception of type " + Demangled(*type) : std::string("an exception");
}

void ReportFailure(const std::string& message) { H().failures.push_back(message); }

// Swapping with an empty vector hands over the texts and clears the list in one step, so each
// failure is taken once.
std::vector<std::string> TakeFailures()
{
    std::vector<std::string> r;
    r.swap(H().failures);
    return r;
}

bool HasFailures() { return !H().failures.empty(); }

EventScope::EventScope() { ++H().scopeDepth; }

// Scopes nest: with two open, closing the inner one takes the depth from 2 to 1 and deletes
// nothing. Only the outermost deletes the collected objects, because code further up the stack may
// still be using them.
EventScope::~EventScope()
{
    if (--H().scopeDepth == 0)
        GS::GetDefaultGarbageCollector().DeleteCollected();
}

// Does nothing inside an EventScope; the outermost scope will do the deletion when it ends.
void DeleteCollected()
{
    if (H().scopeDepth == 0)
        GS::GetDefaultGarbageCollector().DeleteCollected();
}

int64_t EventCount() { return H().events; }

void QueueDialogAnswer(DialogAnswer answer, const std::string& label, const std::string& expect)
{
    H().answers.push_back({std::move(answer), label, expect});
}

std::size_t PendingDialogAnswers() { return H().answers.size(); }

// Turns each answer left over into a message and empties the queue, so a second call returns
// nothing.
std::vector<std::string> TakeUnusedDialogAnswers()
{
    std::vector<std::string> r;
    for (const auto& a : H().answers)
        r.push_back("an answer to a modal dialog was not used (" + a.label + ")");
    H().answers.clear();
    return r;
}

int32_t WaitCursorCount() { return H().waitCount; }
bool WaitCursorShown() { return H().cursor == DG_CURSOR_WAIT; }

// Clears what one run leaves behind: failures, answers and cursor. Live panels, the id counters,
// the event count and the scope depth carry on, since panels may still exist.
void ResetHostState()
{
    H().failures.clear();
    H().answers.clear();
    H().waitCount = 0;
    H().cursor = DG_CURSOR_ARROW;
}

// Turns a user control into an attribute chooser for the given type. It may be called again on the
// same item to change the type; an unknown dialog or item, or another kind of item, gives false
// and changes nothing.
bool SetUpAttributeControl(short dialId, short item, int32_t attrType)
{
    auto p = FindLive(dialId);
    ItemState* it = p != nullptr ? p->Find(item) : nullptr;
    if (it == nullptr || (it->kind != ItemKind::UserControl && it->kind != ItemKind::AttributePopup))
        return false;
    it->kind = ItemKind::AttributePopup;
    it->attrType = attrType;
    it->minValue = 1;
    it->maxValue = 32767;
    // The minimum has just risen to 1, so a value such as the 0 of a new control has to be lifted
    // into the range.
    if (it->value < 1)
        it->value = 1;
    return true;
}

// Runs the scenario's answer to a dialog that has just opened; false when nobody
// expected it.
bool AnswerDialog(DG::ModalDialog& dialog, bool& accepted)
{
    PanelState& st = *dialog.State();
    if (H().answers.empty()) {
        ReportFailure("unexpected modal " + st.Describe() + ": the scenario queued no answer");
        return false;
    }
    // The answer leaves the queue before it runs, because it may open another modal dialog, which
    // must find the next answer at the front. An answer whose expectation does not match is used
    // up as well.
    HostState::Answer a = std::move(H().answers.front());
    H().answers.pop_front();
    if (!a.expect.empty() && !st.IsNamed(a.expect)) {
        ReportFailure("unexpected modal " + st.Describe() + ": the scenario's answer (" + a.label + ") expects \"" +
                      a.expect + "\"");
        return false;
    }
    CountEvent();
    // A failing answer is recorded and treated as Cancel, and the result is still true because an
    // answer did exist. Only exceptions derived from std::exception are handled here.
    try {
        accepted = a.fn(dialog);
    } catch (const std::exception& e) {
        ReportFailure("the answer to " + st.Describe() + " failed: " + e.what());
        accepted = false;
    }
    return true;
}

// Ids are short: after the last one they start again at 1, skipping ids in use.
short NextDialId()
{
    for (;;) {
        short id = H().nextDialId;
        // The counter moves on before the id is checked, so an id in use is passed over on the
        // next turn. 32000 is the last id given out; 1 follows it.
        H().nextDialId = id >= 32000 ? 1 : short(id + 1);
        if (FindLive(id) == nullptr)
            return id;
    }
}

}  // namespace hostdg

// ---------------------------------------------------------------------------------------
// Cursor and move-grow functions

short DGGetCursor() { return hostdg::H().cursor; }

// Each request for the wait cursor counts, even when it is already showing; WaitCursorCount reads
// the total.
void DGSetCursor(short cursor)
{
    if (cursor == DG_CURSOR_WAIT)
        ++hostdg::H().waitCount;
    hostdg::H().cursor = cursor;
}

// Returns false and leaves the outputs untouched when the dialog or item does not exist. A null
// output pointer means that the caller does not need that edge.
bool DGGetItemRect(short dialId, short item, short* left, short* top, short* right, short* bottom)
{
    auto p = hostdg::FindLive(dialId);
    hostdg::ItemState* it = p != nullptr ? p->Find(item) : nullptr;
    if (it == nullptr)
        return false;
    if (left != nullptr)
        *left = short(it->rect.left);
    if (top != nullptr)
        *top = short(it->rect.top);
    if (right != nullptr)
        *right = short(it->rect.right);
    if (bottom != nullptr)
        *bottom = short(it->rect.bottom);
    return true;
}

// The displacement moves all four edges and the growth only the right and bottom ones. With left
// 10, right 110, hDisp 5 and hGrow 20 the item ends at 15 and 135, so its width goes from 100 to
// 120.
void DGMoveGrowItem(short dialId, short item, short hDisp, short vDisp, short hGrow, short vGrow)
{
    auto p = hostdg::FindLive(dialId);
    if (hostdg::ItemState* it = p != nullptr ? p->Find(item) : nullptr) {
        it->rect.left += hDisp;
        it->rect.top += vDisp;
        it->rect.right += hDisp + hGrow;
        it->rect.bottom += vDisp + vGrow;
    }
}

// Only a fresh number is handed out. DGMoveGrowItem changes the rectangles at once, so nothing
// waits for the matching end call.
short DGBeginMoveGrowItems(short) { return hostdg::H().nextMoveGrow++; }
void DGEndMoveGrowItems(short) {}

// ---------------------------------------------------------------------------------------
// Panels

namespace DG {

// A missing resource is reported but still leaves a usable, empty panel. The state joins the live
// panels last, when its items are complete.
Panel::Panel(Kind kind, int32_t resId, const std::shared_ptr<hostdg::PanelState>& parent, short tabControlItem)
    : state_(std::make_shared<hostdg::PanelState>())
{
    hostdg::PanelState& st = *state_;
    st.dialId = hostdg::NextDialId();
    st.resId = resId;
    st.kind = kind == Kind::Palette ? hostdg::PanelKind::Palette : kind == Kind::Modal ? hostdg::PanelKind::Modal : hostdg::PanelKind::TabPage;
    st.panel = this;
    st.parent = parent;
    st.tabControl = tabControlItem;
    const GS::DialogResource* res = GS::FindDialog(resId);
    if (res == nullptr) {
        hostdg::ReportFailure("no dialog resource " + std::to_string(resId) + " to build a panel from");
    } else {
        st.title = GS::UniString::FromCP1252(res->title);
        st.resourceTitle = st.title;
        st.width = res->width;
        st.height = res->height;
        for (const auto& r : res->items) {
            // The first item with an id wins. A second one could never be reached through Find, so
            // it is reported and dropped.
            if (st.Find(short(r.id)) != nullptr) {
                hostdg::ReportFailure("dialog resource " + std::to_string(resId) + " has item " + std::to_string(r.id) +
                              " twice");
                continue;
            }
            auto it = hostdg::MakeItemState(r);
            if (it->kind == hostdg::ItemKind::Unknown)
                hostdg::ReportFailure("dialog resource " + std::to_string(resId) + ", item " + std::to_string(r.id) +
                              ": unknown item kind \"" + r.kind + "\"");
            // An item of unknown kind is kept after the report, so lookups by its id still
            // succeed.
            st.items.push_back(std::move(it));
        }
    }
    hostdg::H().panels.push_back(state_);
}

// Item handles elsewhere may keep the state alive after this, so the panel pointer is set to null
// to show that the object is gone.
Panel::~Panel()
{
    state_->panel = nullptr;
    state_->open = false;
    // Each handle holds a shared pointer to the state that owns it through lookups. Without this
    // clearing the two would keep each other alive and the state's destructor would never run.
    state_->lookups.clear();
    auto& v = hostdg::H().panels;
    v.erase(std::remove(v.begin(), v.end(), state_), v.end());
}

short Panel::GetId() const { return state_->dialId; }
int32_t Panel::GetResourceId() const { return state_->resId; }
void Panel::Attach(PanelObserver& observer) { AttachObserver(&observer); }
void Panel::Detach(PanelObserver& observer) { DetachObserver(&observer); }
void Panel::SetTitle(const GS::UniString& title) { state_->title = title; }
GS::UniString Panel::GetTitle() const { return state_->title; }
int Panel::GetClientWidth() const { return state_->width; }
int Panel::GetClientHeight() const { return state_->height; }

void Panel::SetClientSize(int width, int height)
{
    state_->width = width;
    state_->height = height;
}

void Panel::SetClientWidth(int width) { state_->width = width; }
void Panel::SetClientHeight(int height) { state_->height = height; }

short Panel::RegisterHotKey(short keyCode, Key::Modifier mod1, Key::Modifier mod2, Key::Modifier mod3)
{
    if (keyCode == 0)
        return 0;
    hostdg::HotKey k;
    k.id = state_->nextHotKey++;
    // Letter keys are the same key whatever their case.
    k.key = keyCode >= 'a' && keyCode <= 'z' ? short(keyCode - 'a' + 'A') : keyCode;
    k.modifiers = int(mod1) | int(mod2) | int(mod3);
    state_->hotKeys.push_back(k);
    return k.id;
}

void Panel::UnregisterHotKey(short keyId)
{
    auto& v = state_->hotKeys;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const hostdg::HotKey& k) { return k.id == keyId; }), v.end());
}

void Panel::EnableHotKeys() { state_->hotKeysEnabled = true; }
void Panel::DisableHotKeys() { state_->hotKeysEnabled = false; }
void Panel::EnableIdleEvent(bool) { state_->idleEnabled = true; }
void Panel::DisableIdleEvent() { state_->idleEnabled = false; }
void Panel::RedrawItems() {}
short Panel::GetItemCount() const { return short(state_->items.size()); }

// Makes the handle on first request and returns the same one afterwards. The panel's state owns
// it, so the caller must not delete it or use it after the panel is destroyed. The check comes
// first because building an Item with an unknown id would report a failure.
Item* Panel::GetItem(short itemId) const
{
    if (state_->Find(itemId) == nullptr)
        return nullptr;
    auto& slot = state_->lookups[itemId];
    if (slot == nullptr)
        slot = std::make_unique<Item>(*this, itemId);
    return slot.get();
}

void Panel::ClearFocus() { state_->focused = 0; }
short Panel::GetFocusedItemId() const { return state_->focused; }

Palette::Palette(GSResModule, int32_t resId, GSResModule, const API_Guid& guid) : Dialog(Kind::Palette, resId, nullptr, 0)
{
    State()->guid = guid;
}

Palette::~Palette() = default;

void Palette::BeginEventProcessing()
{
    auto st = State();
    if (st->open)
        return;
    // Set before the observers run, so a nested call from PanelOpened returns at once and does not
    // send the event again.
    st->open = true;
    hostdg::DispatchPanel(st, "PanelOpened", [](PanelObserver& o, Panel* p) { o.PanelOpened(PanelOpenEvent(p)); });
}

void Palette::EndEventProcessing()
{
    auto st = State();
    if (!st->open)
        return;
    // Marked closed before the observers hear of it, so closing again from PanelClosed has no
    // effect.
    st->open = false;
    st->visible = false;
    hostdg::DispatchPanel(st, "PanelClosed", [](PanelObserver& o, Panel* p) { o.PanelClosed(PanelCloseEvent(p)); });
}

void Palette::Show() { State()->visible = true; }
void Palette::Hide() { State()->visible = false; }
bool Palette::IsVisible() const { return State()->visible; }
bool Palette::IsOpen() const { return State()->open; }
API_Guid Palette::GetGuid() const { return State()->guid; }

void Palette::SendCloseRequest()
{
    auto st = State();
    if (!st->open)
        return;
    // The observers receive a pointer to this one flag and may clear it to refuse; if none touches
    // it, the palette closes.
    bool accepted = true;
    hostdg::DispatchPanel(st, "PanelCloseRequested", [&](PanelObserver& o, Panel* p) {
        o.PanelCloseRequested(PanelCloseRequestEvent(p, true), &accepted);
    });
    // An observer may have destroyed the palette during the request, which leaves the panel
    // pointer null. If it merely closed it, EndEventProcessing finds it closed and returns.
    if (accepted && st->panel != nullptr)
        EndEventProcessing();
}

ModalDialog::ModalDialog(GSResModule, int32_t resId, GSResModule) : Dialog(Kind::Modal, resId, nullptr, 0) {}

ModalDialog::~ModalDialog() = default;

// Runs the dialog from opening to closing within this call and returns whether it ended with
// Accept. The order is PanelOpened, the scenario's answer, the close request, then PanelClosed.
bool ModalDialog::Invoke()
{
    auto st = State();
    if (st->running) {
        hostdg::ReportFailure("the add-on invoked " + st->Describe() + " while it was running");
        return false;
    }
    // Every flag is set afresh, so the result of an earlier run does not leak into this one.
    st->running = true;
    st->ended = false;
    st->accepted = false;
    st->open = true;
    st->visible = true;
    hostdg::DispatchPanel(st, "PanelOpened", [](PanelObserver& o, Panel* p) { o.PanelOpened(PanelOpenEvent(p)); });

    bool answer = false;
    // An observer of PanelOpened may already have ended the dialog. In that case no answer is
    // taken, and the queue stays in step with the dialogs that follow.
    bool expected = !st->ended && hostdg::AnswerDialog(*this, answer);
    // The answer itself may have closed the dialog with PostCloseRequest or destroyed it;
    // otherwise its result is posted here. Without a matching answer the dialog is cancelled.
    if (!st->ended && st->panel != nullptr) {
        PostCloseRequest(answer ? Accept : Cancel);
        // A refusal is reported only if an answer was found, as its absence has been reported
        // already. A refused OK is followed by a try with Cancel.
        if (!st->ended && expected) {
            hostdg::ReportFailure(st->Describe() + " refused to close with " + (answer ? "OK" : "Cancel"));
            if (answer)
                PostCloseRequest(Cancel);
        }
        // A dialog that refuses even Cancel is closed by force: the scenario cannot go on
        // otherwise, and the failure is reported.
        if (!st->ended) {
            st->ended = true;
            st->accepted = false;
        }
    }
    st->open = false;
    st->visible = false;
    st->running = false;
    hostdg::DispatchPanel(st, "PanelClosed", [](PanelObserver& o, Panel* p) { o.PanelClosed(PanelCloseEvent(p)); });
    return st->accepted;
}

// Asks the observers whether the dialog may close and records the result only if none refuses.
// After a refusal the dialog goes on running, and another request can be posted; outside a run, or
// once ended, the call does nothing.
void ModalDialog::PostCloseRequest(ModalResponse response)
{
    auto st = State();
    if (!st->running || st->ended)
        return;
    bool accepted = true;
    bool ok = response == Accept;
    hostdg::DispatchPanel(st, "PanelCloseRequested", [&](PanelObserver& o, Panel* p) {
        o.PanelCloseRequested(PanelCloseRequestEvent(p, ok), &accepted);
    });
    if (accepted) {
        st->ended = true;
        st->accepted = ok;
    }
}

// The page's parent is the panel that holds the tab control, and the control is remembered by its
// item id. IsShown uses that parent to decide whether the page is on show.
TabPage::TabPage(const TabControl& tabControl, short tabItem, GSResModule, int32_t resId, GSResModule)
    : Panel(Kind::TabPage, resId, tabControl.PanelStatePtr(), tabControl.GetId())
{
    State()->tabItem = tabItem;
}

TabPage::~TabPage() = default;

}  // namespace DG
