#include "HostEdits.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "DGHost.h"
#include "ElemRecords.h"
#include "GroupOps.h"
#include "HostUi.h"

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
    open_ = StepRecord();
    selection_.clear();
    marquee_ = Marquee();
    shownIn3D_ = 0;
    zoom_ = {-10, -10, 30, 20};
    redraws_ = 0;
    commandFailure_ = CommandFailure();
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

void HostEdits::Deliver(const std::vector<ElemEvent>& events, const API_ActTranPars& tran)
{
    Application& app = Application::Get();
    // New, copied, undone and redone elements reach the new-element handler; changes and
    // deletions reach the observer handler of observed elements.
    std::vector<std::pair<APIElementEventHandlerProc, const ElemEvent*>> calls;
    for (const auto& ev : events) {
        const ElementRec* e = app.View().FindAnyElement(ev.guid);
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
    // The add-on's own writes start no batch, but keep whatever runs around this one.
    struct Running {
        HostEdits& edits;
        const ElemEvent* event;
        const API_ActTranPars* tran;
        Running(HostEdits& e, const API_ActTranPars& t) : edits(e), event(e.current_), tran(e.batchTran_)
        {
            edits.batchTran_ = &t;
        }
        ~Running()
        {
            edits.current_ = event;
            edits.batchTran_ = tran;
        }
    } running(*this, tran);
    API_NotifyElementType n{};
    n.notifID = APINotifyElement_BeginEvents;
    current_ = nullptr;
    batch(&n);
    for (const auto& [handler, ev] : calls) {
        const ElementRec* e = app.View().FindAnyElement(ev->guid);
        n = API_NotifyElementType{};
        n.notifID = ev->code;
        n.elemHead = e->rec.header;
        current_ = ev;
        handler(&n);
        current_ = nullptr;
    }
    n = API_NotifyElementType{};
    n.notifID = APINotifyElement_EndEvents;
    batch(&n);
}

void HostEdits::BeginStep()
{
    if (commandDepth_++ > 0)
        return;
    open_ = StepRecord();
    SetOpenStepRecord(&open_);
}

void HostEdits::EndStep(const std::string& name, bool keep)
{
    if (--commandDepth_ > 0)
        return;
    SetOpenStepRecord(nullptr);
    open_.Settle();
    if (keep || !open_.Empty()) {
        undo_.push_back({name, std::move(open_)});
        redo_.clear();
    }
    open_ = StepRecord();
}

size_t HostEdits::StepBytes(size_t fromTop) const
{
    return fromTop < undo_.size() ? undo_[undo_.size() - 1 - fromTop].record.Bytes() : 0;
}

void HostEdits::FinishEdit(const std::string& name, const std::vector<ElemEvent>& events, const API_ActTranPars& tran)
{
    // The add-on's handlers bring dependent elements up to date while the events are
    // delivered: their edits belong to the user's step, so undo and redo take them along.
    const bool ownStep = commandDepth_ == 1;
    try {
        Deliver(events, tran);
    } catch (...) {
        EndStep(name);
        throw;
    }
    EndStep(name);
    if (ownStep)
        HostUi::Get().DeliverProjectEvent(APINotify_AllInputFinished, 0);
}

namespace {

bool IsOpening(const ElementRec& e)
{
    return e.rec.header.typeID == API_WindowID || e.rec.header.typeID == API_DoorID;
}

// An opening whose wall is among the elements: it goes with the wall, keeping its place in it.
bool GoesWithItsWall(const ElementRec& e, const std::set<API_Guid>& elems)
{
    return IsOpening(e) && elems.count(e.rec.window.owner) != 0;
}

// The elements once each, live ones only, in the order given.
std::vector<API_Guid> LiveOnce(const std::vector<API_Guid>& guids)
{
    std::vector<API_Guid> r;
    std::set<API_Guid> seen;
    for (const auto& g : guids)
        if (Application::View().FindElement(g) != nullptr && seen.insert(g).second)
            r.push_back(g);
    return r;
}

// Copies that come with their originals (source -> copy) take part in groups as their
// originals do only where a whole group was copied: each such group gets a new group of
// the copies, nested as the original was when its parent group was copied whole too. Any
// other copy belongs to no group.
void GroupCopies(const std::map<API_Guid, API_Guid>& copyOf)
{
    Application& app = Application::Get();
    const Application& view = Application::View();
    const std::map<API_Guid, hostapp::Group>& groups = view.Groups();
    // A group is copied whole when none of the live elements under it was left behind.
    // The group and every group it is nested in.
    auto groupsAround = [&](API_Guid g) {
        std::vector<API_Guid> chain;
        for (auto it = groups.find(g); it != groups.end(); it = groups.find(it->second.parent))
            chain.push_back(it->first);
        return chain;
    };
    for (const auto& [source, copy] : copyOf)
        app.FindElement(copy)->rec.header.groupGuid = APINULLGuid;
    std::set<API_Guid> leftBehind;
    for (const API_Guid& g : view.ElementGuids()) {
        const ElementRec* e = view.FindElement(g);
        if (copyOf.count(g) == 0 && e->rec.header.groupGuid != APINULLGuid)
            for (const API_Guid& group : groupsAround(e->rec.header.groupGuid))
                leftBehind.insert(group);
    }
    std::map<API_Guid, API_Guid> groupCopy;
    std::function<API_Guid(const API_Guid&)> copyGroup = [&](const API_Guid& group) -> API_Guid {
        if (group == APINULLGuid || leftBehind.count(group) != 0 || groups.count(group) == 0)
            return APINULLGuid;
        auto found = groupCopy.find(group);
        if (found != groupCopy.end())
            return found->second;
        const API_Guid parent = copyGroup(groups.at(group).parent);
        const API_Guid made = FreshGroupGuid();
        app.SetGroup(made, hostapp::Group{parent});
        groupCopy[group] = made;
        return made;
    };
    for (const auto& [source, copy] : copyOf)
        app.FindElement(copy)->rec.header.groupGuid = copyGroup(view.FindElement(source)->rec.header.groupGuid);
}

}  // namespace

API_Guid HostEdits::Place(const API_Guid& placed)
{
    Application& app = Application::Get();
    ElementRec* e = app.FindElement(placed);
    if (e == nullptr)
        return APINULLGuid;
    RecordFromGeometry(*e);
    // The element is already in the model: the step starts from the model without it.
    const bool ownStep = commandDepth_ == 0;
    BeginStep();
    if (ownStep)
        open_.NoteNewElement(placed);
    ElemEvent ev;
    ev.code = APINotifyElement_New;
    ev.guid = placed;
    FinishEdit("Place", {ev}, {});
    return placed;
}

std::vector<API_Guid> HostEdits::Copy(const std::vector<API_Guid>& guids, const API_ActTranPars& tran)
{
    Application& app = Application::Get();
    const std::vector<API_Guid> sources = LiveOnce(guids);
    const std::set<API_Guid> copied(sources.begin(), sources.end());
    std::vector<API_Guid> copies;
    std::map<API_Guid, API_Guid> copyOf;
    std::vector<ElemEvent> events;
    BeginStep();
    for (const auto& g : sources) {
        const API_Guid c = app.CopyElement(g);
        copies.push_back(c);
        copyOf[g] = c;
        ElemEvent ev;
        ev.code = APINotifyElement_Copy;
        ev.guid = c;
        ev.hasParent = true;
        ev.parent = *app.View().FindElement(g);
        events.push_back(std::move(ev));
    }
    for (const auto& [source, copy] : copyOf) {
        ElementRec& e = *app.FindElement(copy);
        if (GoesWithItsWall(e, copied))
            e.rec.window.owner = copyOf[e.rec.window.owner];
        else if (tran.typeID != 0)
            TransformElement(e, tran);
    }
    GroupCopies(copyOf);
    FinishEdit("Copy", events, tran);
    return copies;
}

void HostEdits::Delete(const std::vector<API_Guid>& guids)
{
    Application& app = Application::Get();
    std::vector<ElemEvent> events;
    BeginStep();
    for (const auto& g : guids) {
        const ElementRec* e = app.View().FindElement(g);
        if (e == nullptr)
            continue;
        // A wall takes its windows and doors with it.
        std::vector<API_Guid> gone{g};
        if (e->rec.header.typeID == API_WallID)
            for (const auto& o : app.AllElements())
                if (!o.deleted && IsOpening(o) && o.rec.window.owner == g)
                    gone.push_back(o.rec.header.guid);
        for (const auto& d : gone)
            if (app.DeleteElement(d)) {
                ElemEvent ev;
                ev.code = APINotifyElement_Delete;
                ev.guid = d;
                events.push_back(std::move(ev));
            }
    }
    Selection();
    FinishEdit("Delete", events, {});
}

void HostEdits::Transform(const std::vector<API_Guid>& guids, const API_ActTranPars& tran)
{
    Application& app = Application::Get();
    const std::vector<API_Guid> edited = LiveOnce(guids);
    const std::set<API_Guid> moved(edited.begin(), edited.end());
    std::vector<ElemEvent> events;
    BeginStep();
    for (const auto& g : edited) {
        ElementRec* e = app.FindElement(g);
        ElemEvent ev;
        ev.code = APINotifyElement_Edit;
        ev.guid = g;
        ev.hasParent = true;
        ev.parent = *e;
        if (!GoesWithItsWall(*e, moved))
            TransformElement(*e, tran);
        app.TouchElement(*e);
        events.push_back(std::move(ev));
    }
    FinishEdit(tran.typeID == APIEdit_Mirror ? "Mirror" : tran.typeID == APIEdit_Rotate ? "Rotate" : "Drag", events,
               tran);
}

void HostEdits::Changed(const ElementRec& before)
{
    Application& app = Application::Get();
    const API_Guid guid = before.rec.header.guid;
    if (app.View().FindElement(guid) == nullptr)
        return;
    // The model already holds the change: the step starts from the element as it was
    // (a step already open keeps what it noted first).
    BeginStep();
    open_.NoteElementAsItWas(before);
    ElemEvent ev;
    ev.code = APINotifyElement_Change;
    ev.guid = guid;
    ev.hasParent = true;
    ev.parent = before;
    FinishEdit("Change", {ev}, {});
}

bool HostEdits::ClipboardCopy(const std::vector<API_Guid>& guids)
{
    Application& app = Application::Get();
    const std::vector<API_Guid> copied = LiveOnce(guids);
    const std::set<API_Guid> set(copied.begin(), copied.end());
    std::vector<ElementRec> kept;
    for (const auto& g : copied) {
        const ElementRec& e = *app.View().FindElement(g);
        if (IsOpening(e) && set.count(e.rec.window.owner) == 0)
            return false;
        kept.push_back(e);
    }
    clipboard_ = std::move(kept);
    return true;
}

std::vector<API_Guid> HostEdits::Paste(const API_Coord& offset)
{
    if (clipboard_.empty())
        return {};
    Application& app = Application::Get();
    std::vector<API_Guid> pasted;
    std::map<API_Guid, API_Guid> newOf;
    std::vector<ElemEvent> events;
    API_ActTranPars drag{};
    drag.typeID = APIEdit_Drag;
    drag.theDisp = {offset.x, offset.y, 0.0};
    BeginStep();
    for (const ElementRec& kept : clipboard_) {
        const API_Guid g = app.AddElement(kept.rec.header.typeID, kept.rec.header.floorInd, kept.rec.header.layer);
        ElementRec& e = *app.FindElement(g);
        const API_Elem_Head head = e.rec.header;
        const int32_t index = e.index;
        e = kept;
        e.rec.header.guid = head.guid;
        e.rec.header.modiStamp = head.modiStamp;
        e.rec.header.groupGuid = APINULLGuid;
        e.index = index;
        e.links.clear();  // a new element links to nothing until the add-on links it
        newOf[kept.rec.header.guid] = g;
        pasted.push_back(g);
        ElemEvent ev;
        ev.code = APINotifyElement_New;
        ev.guid = g;
        events.push_back(std::move(ev));
    }
    for (const API_Guid& g : pasted) {
        ElementRec& e = *app.FindElement(g);
        if (IsOpening(e))
            e.rec.window.owner = newOf[e.rec.window.owner];  // the clipboard holds its wall
        else
            TransformElement(e, drag);
    }
    FinishEdit("Paste", events, {});
    return pasted;
}

GSErrCode HostEdits::Group(const std::vector<API_Guid>& guids, API_Guid& group)
{
    BeginStep();
    GSErrCode err = GroupElements(guids, APINULLGuid, group);
    // A refused grouping changed nothing and is no step.
    EndStep("Group", err == NoError);
    return err;
}

GSErrCode HostEdits::Ungroup(const API_Guid& guid)
{
    const ElementRec* e = Application::View().FindElement(guid);
    if (e == nullptr)
        return APIERR_BADID;
    if (e->rec.header.groupGuid == APINULLGuid)
        return NoError;  // nothing to dissolve: no step
    BeginStep();
    GSErrCode err = UngroupElements({guid});
    EndStep("Ungroup", err == NoError);
    return err;
}

void HostEdits::Restore(Step& step, bool toBefore, int32_t created, int32_t modified, int32_t deleted)
{
    // Only what the step changed goes back: everything else stays as it is now.
    std::vector<ElemEvent> events = step.record.Exchange(toBefore, created, modified, deleted);
    Selection();
    Deliver(events);
}

bool HostEdits::Undo()
{
    if (undo_.empty() || commandDepth_ > 0)
        return false;
    Step s = std::move(undo_.back());
    undo_.pop_back();
    Restore(s, true, APINotifyElement_Undo_Created, APINotifyElement_Undo_Modified, APINotifyElement_Undo_Deleted);
    redo_.push_back(std::move(s));
    HostUi::Get().DeliverProjectEvent(APINotify_AllInputFinished, 0);
    return true;
}

bool HostEdits::Redo()
{
    if (redo_.empty() || commandDepth_ > 0)
        return false;
    Step s = std::move(redo_.back());
    redo_.pop_back();
    Restore(s, false, APINotifyElement_Redo_Created, APINotifyElement_Redo_Modified, APINotifyElement_Redo_Deleted);
    undo_.push_back(std::move(s));
    HostUi::Get().DeliverProjectEvent(APINotify_AllInputFinished, 0);
    return true;
}

GSErrCode HostEdits::RunUndoable(const char* name, APIUndoableCommandProc command, void* data)
{
    if (command == nullptr)
        return APIERR_BADPARS;
    const std::string undoName = name != nullptr ? name : "";
    BeginStep();
    GSErrCode err = NoError;
    // An exception must not unwind through the host: it is caught, the step is closed (what
    // the command did stays one undoable whole) and the failure is reported, as for an
    // exception escaping an observer.
    CommandFailure failure;
    try {
        err = command(data);
    } catch (const std::exception& e) {
        failure = {std::current_exception(), hostdg::TypeName(e) + " escaped the undoable command (" + undoName +
                                                 "): " + e.what()};
    } catch (...) {
        failure = {std::current_exception(),
                   hostdg::CurrentExceptionTypeName() + " escaped the undoable command (" + undoName + ")"};
    }
    if (!failure.exception && err != NoError && commandDepth_ == 1) {
        // A command that answers an error failed as a whole: the model goes back to what it
        // was before, no step is kept and nobody is told of the changes taken back.
        --commandDepth_;
        SetOpenStepRecord(nullptr);
        open_.Settle();
        open_.Exchange(true, APINotifyElement_Undo_Created, APINotifyElement_Undo_Modified,
                       APINotifyElement_Undo_Deleted);
        open_ = StepRecord();
        Selection();
        return err;
    }
    EndStep(undoName);
    if (!failure.exception)
        return err;
    hostdg::ReportFailure(failure.report);
    commandFailure_ = std::move(failure);
    return APIERR_GENERAL;
}

HostEdits::CommandFailure HostEdits::TakeCommandFailure()
{
    CommandFailure f = std::move(commandFailure_);
    commandFailure_ = CommandFailure();
    return f;
}

const std::vector<API_Guid>& HostEdits::Selection()
{
    Application& app = Application::Get();
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(),
                                    [&](const API_Guid& g) { return app.View().FindElement(g) == nullptr; }),
                     selection_.end());
    return selection_;
}

void HostEdits::Select(const std::vector<API_Guid>& guids, bool add)
{
    for (const auto& g : guids) {
        auto it = std::find(selection_.begin(), selection_.end(), g);
        if (add && it == selection_.end() && Application::View().FindElement(g) != nullptr)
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
        const ElementRec* e = Application::View().FindElement(sel.back());
        neig.neigID = NeigKindOfType(e->rec.header.typeID);
        neig.guid = sel.back();
    }
    selectionHandler_(&neig);
}

}  // namespace hostapp
