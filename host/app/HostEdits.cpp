#include "HostEdits.h"

#include <algorithm>
#include <map>

#include "ElemRecords.h"

namespace hostapp {

HostEdits& HostEdits::Get()
{
    static HostEdits edits;
    return edits;
}

void ResetEditState() { HostEdits::Get().Reset(); }

void HostEdits::Reset()
{
    observed_.clear();
    undo_.clear();
    redo_.clear();
    stepBefore_.clear();
    selection_.clear();
    marquee_ = Marquee();
    shownIn3D_ = 0;
    zoom_ = {-10, -10, 30, 20};
    redraws_ = 0;
}

namespace {

bool IsCreationKind(int32_t code)
{
    switch (code) {
    case APINotifyElement_New:
    case APINotifyElement_Copy:
    case APINotifyElement_Undo_Created:
    case APINotifyElement_Undo_Deleted:
    case APINotifyElement_Redo_Created:
    case APINotifyElement_Redo_Deleted:
        return true;
    default:
        return false;
    }
}

}  // namespace

void HostEdits::Deliver(const std::vector<ElemEvent>& events)
{
    Application& app = Application::Get();
    // New, copied, undone and redone elements reach the new-element handler; changes and
    // deletions reach the observer handler of observed elements.
    std::vector<std::pair<APIElementEventHandlerProc, const ElemEvent*>> calls;
    for (const auto& ev : events) {
        const ElementRec* e = app.FindAnyElement(ev.guid);
        if (e == nullptr)
            continue;
        if (IsCreationKind(ev.code)) {
            if (newHandler_ != nullptr && (newType_ == 0 || newType_ == e->rec.header.typeID))
                calls.push_back({newHandler_, &ev});
        } else if (observerHandler_ != nullptr && IsObserved(ev.guid)) {
            calls.push_back({observerHandler_, &ev});
        }
    }
    if (calls.empty())
        return;
    APIElementEventHandlerProc batch = newHandler_ != nullptr ? newHandler_ : observerHandler_;
    // A handler may edit the model and so start a batch of its own: keep the outer event.
    const ElemEvent* outer = current_;
    API_NotifyElementType n{};
    n.notifID = APINotifyElement_BeginEvents;
    batch(&n);
    for (const auto& [handler, ev] : calls) {
        const ElementRec* e = app.FindAnyElement(ev->guid);
        n = API_NotifyElementType{};
        n.notifID = ev->code;
        n.elemHead = e->rec.header;
        current_ = ev;
        handler(&n);
        current_ = outer;
    }
    n = API_NotifyElementType{};
    n.notifID = APINotifyElement_EndEvents;
    batch(&n);
}

void HostEdits::BeginStep()
{
    if (commandDepth_++ == 0)
        stepBefore_ = Application::Get().AllElements();
}

void HostEdits::EndStep(const std::string& name)
{
    if (--commandDepth_ > 0)
        return;
    Step s;
    s.name = name;
    s.before = std::move(stepBefore_);
    s.after = Application::Get().AllElements();
    stepBefore_.clear();
    undo_.push_back(std::move(s));
    redo_.clear();
}

API_Guid HostEdits::Place(const API_Guid& placed)
{
    Application& app = Application::Get();
    ElementRec* e = app.FindElement(placed);
    if (e == nullptr)
        return APINULLGuid;
    RecordFromGeometry(*e);
    // The element is already in the model: the step starts from the model without it.
    std::vector<ElementRec> before = app.AllElements();
    before.erase(std::remove_if(before.begin(), before.end(),
                                [&](const ElementRec& r) { return r.rec.header.guid == placed; }),
                 before.end());
    if (commandDepth_ == 0) {
        undo_.push_back({"Place", before, app.AllElements()});
        redo_.clear();
    }
    ElemEvent ev;
    ev.code = APINotifyElement_New;
    ev.guid = placed;
    Deliver({ev});
    return placed;
}

std::vector<API_Guid> HostEdits::Copy(const std::vector<API_Guid>& guids)
{
    Application& app = Application::Get();
    std::vector<API_Guid> copies;
    std::vector<ElemEvent> events;
    BeginStep();
    for (const auto& g : guids) {
        API_Guid c = app.CopyElement(g);
        if (c == APINULLGuid)
            continue;
        copies.push_back(c);
        ElemEvent ev;
        ev.code = APINotifyElement_Copy;
        ev.guid = c;
        ev.hasParent = true;
        ev.parent = app.FindElement(g)->rec;
        events.push_back(ev);
    }
    EndStep("Copy");
    Deliver(events);
    return copies;
}

void HostEdits::Delete(const std::vector<API_Guid>& guids)
{
    Application& app = Application::Get();
    std::vector<ElemEvent> events;
    BeginStep();
    for (const auto& g : guids) {
        ElementRec* e = app.FindElement(g);
        if (e == nullptr)
            continue;
        // A wall takes its windows and doors with it.
        std::vector<API_Guid> gone{g};
        if (e->rec.header.typeID == API_WallID)
            for (const auto& o : app.AllElements())
                if (!o.deleted && (o.rec.header.typeID == API_WindowID || o.rec.header.typeID == API_DoorID) &&
                    o.rec.window.owner == g)
                    gone.push_back(o.rec.header.guid);
        for (const auto& d : gone)
            if (app.DeleteElement(d)) {
                ElemEvent ev;
                ev.code = APINotifyElement_Delete;
                ev.guid = d;
                events.push_back(ev);
            }
    }
    EndStep("Delete");
    Selection();
    Deliver(events);
}

void HostEdits::Transform(const std::vector<API_Guid>& guids, const API_ActTranPars& tran)
{
    Application& app = Application::Get();
    std::vector<ElemEvent> events;
    BeginStep();
    for (const auto& g : guids) {
        ElementRec* e = app.FindElement(g);
        if (e == nullptr)
            continue;
        ElemEvent ev;
        ev.code = APINotifyElement_Edit;
        ev.guid = g;
        ev.hasParent = true;
        ev.parent = e->rec;
        ev.tran = tran;
        TransformElement(*e, tran);
        app.TouchElement(*e);
        events.push_back(ev);
    }
    EndStep(tran.typeID == APIEdit_Mirror ? "Mirror" : tran.typeID == APIEdit_Rotate ? "Rotate" : "Drag");
    Deliver(events);
}

void HostEdits::Changed(const API_Guid& guid, const API_Element& before)
{
    Application& app = Application::Get();
    ElementRec* e = app.FindElement(guid);
    if (e == nullptr)
        return;
    // The model already holds the change: the step starts from the record as it was.
    std::vector<ElementRec> prior = app.AllElements();
    for (auto& r : prior)
        if (r.rec.header.guid == guid) {
            r.rec = before;
            GeometryFromRecord(r);
        }
    if (commandDepth_ == 0) {
        undo_.push_back({"Change", prior, app.AllElements()});
        redo_.clear();
    }
    ElemEvent ev;
    ev.code = APINotifyElement_Change;
    ev.guid = guid;
    ev.hasParent = true;
    ev.parent = before;
    Deliver({ev});
}

void HostEdits::Restore(const std::vector<ElementRec>& target, int32_t created, int32_t modified, int32_t deleted)
{
    Application& app = Application::Get();
    std::map<API_Guid, const ElementRec*> now;
    for (const auto& e : app.AllElements())
        now[e.rec.header.guid] = &e;
    std::vector<ElemEvent> events;
    std::map<API_Guid, const ElementRec*> then;
    for (const auto& e : target)
        then[e.rec.header.guid] = &e;
    std::map<API_Guid, API_Element> parents;
    for (const auto& [g, t] : then) {
        auto it = now.find(g);
        bool liveNow = it != now.end() && !it->second->deleted;
        if (!t->deleted && !liveNow) {
            events.push_back({created, g, false, {}, {}});
        } else if (!t->deleted && liveNow && it->second->rec.header.modiStamp != t->rec.header.modiStamp) {
            ElemEvent ev{modified, g, true, it->second->rec, {}};
            events.push_back(ev);
        } else if (t->deleted && liveNow) {
            events.push_back({deleted, g, false, {}, {}});
        }
    }
    // Elements made after the target state leave the model as deleted ones.
    std::vector<ElementRec> result = target;
    for (const auto& [g, e] : now)
        if (then.count(g) == 0) {
            ElementRec gone = *e;
            if (!gone.deleted)
                events.push_back({deleted, g, false, {}, {}});
            gone.deleted = true;
            result.push_back(gone);
        }
    app.ReplaceAllElements(result);
    Selection();
    Deliver(events);
}

bool HostEdits::Undo()
{
    if (undo_.empty() || commandDepth_ > 0)
        return false;
    Step s = std::move(undo_.back());
    undo_.pop_back();
    Restore(s.before, APINotifyElement_Undo_Created, APINotifyElement_Undo_Modified, APINotifyElement_Undo_Deleted);
    redo_.push_back(std::move(s));
    return true;
}

bool HostEdits::Redo()
{
    if (redo_.empty() || commandDepth_ > 0)
        return false;
    Step s = std::move(redo_.back());
    redo_.pop_back();
    Restore(s.after, APINotifyElement_Redo_Created, APINotifyElement_Redo_Modified, APINotifyElement_Redo_Deleted);
    undo_.push_back(std::move(s));
    return true;
}

GSErrCode HostEdits::RunUndoable(const char* name, APIUndoableCommandProc command, void* data)
{
    if (command == nullptr)
        return APIERR_BADPARS;
    BeginStep();
    GSErrCode err = NoError;
    std::exception_ptr failure;
    try {
        err = command(data);
    } catch (...) {
        // The step is closed first, so that the model stays one undoable whole.
        failure = std::current_exception();
    }
    EndStep(name != nullptr ? name : "");
    if (failure)
        std::rethrow_exception(failure);
    return err;
}

const std::vector<API_Guid>& HostEdits::Selection()
{
    Application& app = Application::Get();
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(),
                                    [&](const API_Guid& g) { return app.FindElement(g) == nullptr; }),
                     selection_.end());
    return selection_;
}

void HostEdits::Select(const std::vector<API_Guid>& guids, bool add)
{
    for (const auto& g : guids) {
        auto it = std::find(selection_.begin(), selection_.end(), g);
        if (add && it == selection_.end() && Application::Get().FindElement(g) != nullptr)
            selection_.push_back(g);
        else if (!add && it != selection_.end())
            selection_.erase(it);
    }
    // A user's click on the elements drops the marquee.
    if (add)
        marquee_ = Marquee();
    NotifySelection();
}

void HostEdits::ClearSelection()
{
    selection_.clear();
    NotifySelection();
}

void HostEdits::NotifySelection()
{
    if (selectionHandler_ == nullptr)
        return;
    API_Neig neig{};
    const auto& sel = Selection();
    if (!sel.empty()) {
        const ElementRec* e = Application::Get().FindElement(sel.back());
        neig.neigID = NeigKindOfType(e->rec.header.typeID);
        neig.guid = sel.back();
    }
    selectionHandler_(&neig);
}

}  // namespace hostapp
