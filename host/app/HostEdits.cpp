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
    stepBefore_ = ModelState();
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
        const ElementRec* e = app.FindAnyElement(ev->guid);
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

ModelState TakeModelState()
{
    Application& app = Application::Get();
    return ModelState{app.AllElements(), app.Groups(), Attributes(), app.ModuleData()};
}

void HostEdits::BeginStep()
{
    if (commandDepth_++ == 0)
        stepBefore_ = TakeModelState();
}

void HostEdits::BeginStepFrom(ModelState before)
{
    if (commandDepth_++ == 0)
        stepBefore_ = std::move(before);
}

void HostEdits::EndStep(const std::string& name)
{
    if (--commandDepth_ > 0)
        return;
    ModelState before = std::move(stepBefore_);
    stepBefore_ = ModelState();
    PushStep(name, std::move(before));
}

void HostEdits::PushStep(const std::string& name, ModelState before)
{
    undo_.push_back({name, std::move(before), TakeModelState()});
    redo_.clear();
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
        if (Application::Get().FindElement(g) != nullptr && seen.insert(g).second)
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
    // A group is copied whole when none of the live elements under it was left behind.
    // The group and every group it is nested in.
    auto groupsAround = [&](API_Guid g) {
        std::vector<API_Guid> chain;
        for (auto it = app.Groups().find(g); it != app.Groups().end(); it = app.Groups().find(it->second.parent))
            chain.push_back(it->first);
        return chain;
    };
    for (const auto& [source, copy] : copyOf)
        app.FindElement(copy)->rec.header.groupGuid = APINULLGuid;
    std::set<API_Guid> leftBehind;
    for (const API_Guid& g : app.ElementGuids()) {
        const ElementRec* e = app.FindElement(g);
        if (copyOf.count(g) == 0 && e->rec.header.groupGuid != APINULLGuid)
            for (const API_Guid& group : groupsAround(e->rec.header.groupGuid))
                leftBehind.insert(group);
    }
    std::map<API_Guid, API_Guid> groupCopy;
    std::function<API_Guid(const API_Guid&)> copyGroup = [&](const API_Guid& group) -> API_Guid {
        if (group == APINULLGuid || leftBehind.count(group) != 0 || app.Groups().count(group) == 0)
            return APINULLGuid;
        auto found = groupCopy.find(group);
        if (found != groupCopy.end())
            return found->second;
        const API_Guid parent = copyGroup(app.Groups()[group].parent);
        const API_Guid made = FreshGroupGuid();
        app.Groups()[made].parent = parent;
        groupCopy[group] = made;
        return made;
    };
    for (const auto& [source, copy] : copyOf)
        app.FindElement(copy)->rec.header.groupGuid = copyGroup(app.FindElement(source)->rec.header.groupGuid);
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
    ModelState before;
    if (commandDepth_ == 0) {
        before = TakeModelState();
        before.elements.erase(std::remove_if(before.elements.begin(), before.elements.end(),
                                             [&](const ElementRec& r) { return r.rec.header.guid == placed; }),
                              before.elements.end());
    }
    BeginStepFrom(std::move(before));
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
        ev.parent = *app.FindElement(g);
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
        ElementRec* e = app.FindElement(g);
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
    if (app.FindElement(guid) == nullptr)
        return;
    // The model already holds the change: the step starts from the element as it was.
    ModelState prior;
    if (commandDepth_ == 0) {
        prior = TakeModelState();
        for (auto& r : prior.elements)
            if (r.rec.header.guid == guid)
                r = before;
    }
    BeginStepFrom(std::move(prior));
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
        const ElementRec& e = *app.FindElement(g);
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
    ModelState before = TakeModelState();
    GSErrCode err = GroupElements(guids, APINULLGuid, group);
    // A refused grouping changed nothing and is no step.
    if (err == NoError && commandDepth_ == 0)
        PushStep("Group", std::move(before));
    return err;
}

GSErrCode HostEdits::Ungroup(const API_Guid& guid)
{
    const ElementRec* e = Application::Get().FindElement(guid);
    if (e == nullptr)
        return APIERR_BADID;
    if (e->rec.header.groupGuid == APINULLGuid)
        return NoError;  // nothing to dissolve: no step
    ModelState before = TakeModelState();
    GSErrCode err = UngroupElements({guid});
    if (err == NoError && commandDepth_ == 0)
        PushStep("Ungroup", std::move(before));
    return err;
}

namespace {

bool SameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

template <typename T>
bool SamePlain(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || SameBytes(a.data(), b.data(), a.size() * sizeof(T)));
}

bool SameData(const StoredData& a, const StoredData& b)
{
    return a.version == b.version && a.platformSign == b.platformSign && a.bytes == b.bytes;
}

bool SameElement(const ElementRec& a, const ElementRec& b)
{
    if (!(SameBytes(&a.rec, &b.rec, sizeof a.rec) && a.index == b.index && a.deleted == b.deleted &&
          a.hasUserData == b.hasUserData && SameData(a.userData, b.userData) && a.geometry == b.geometry &&
          a.libPartGuid == b.libPartGuid && a.libInd == b.libInd && a.params == b.params &&
          SamePlain(a.polyCoords, b.polyCoords) && SamePlain(a.polyEnds, b.polyEnds) &&
          SamePlain(a.polyArcs, b.polyArcs) && a.idText == b.idText && a.links == b.links &&
          a.drawingContent.size() == b.drawingContent.size()))
        return false;
    for (size_t i = 0; i < a.drawingContent.size(); ++i)
        if (!SameElement(a.drawingContent[i], b.drawingContent[i]))
            return false;
    return true;
}

bool SameAttribute(const AttrEntry& a, const AttrEntry& b)
{
    return SameBytes(&a.rec, &b.rec, sizeof a.rec) && SamePlain(a.skins, b.skins);
}

// Puts back the attributes of one kind that differ between `from` and `to`: changed ones
// take their state in `to`, ones made within the step go or come back.
void RestoreAttributes(API_AttrTypeID type, const std::vector<AttrEntry>& from, const std::vector<AttrEntry>& to)
{
    std::vector<AttrEntry> now = Attributes().Entries(type);
    for (size_t i = 0; i < std::min({from.size(), to.size(), now.size()}); ++i)
        if (!SameAttribute(from[i], to[i]))
            now[i] = to[i];
    if (now.size() >= from.size()) {
        if (to.size() < from.size())
            now.erase(now.begin() + std::ptrdiff_t(to.size()), now.begin() + std::ptrdiff_t(from.size()));
        else
            now.insert(now.begin() + std::ptrdiff_t(from.size()), to.begin() + std::ptrdiff_t(from.size()), to.end());
    }
    Attributes().SetEntries(type, now);
}

// The keys of two maps whose values differ, or that only one of them has.
template <typename K, typename V, typename Same>
std::vector<K> ChangedKeys(const std::map<K, V>& a, const std::map<K, V>& b, Same same)
{
    std::vector<K> keys;
    for (const auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end() || !same(v, it->second))
            keys.push_back(k);
    }
    for (const auto& [k, v] : b)
        if (a.count(k) == 0)
            keys.push_back(k);
    return keys;
}

}  // namespace

void HostEdits::Restore(const ModelState& from, const ModelState& to, int32_t created, int32_t modified,
                        int32_t deleted)
{
    // Only what the step changed goes back: everything else stays as it is now.
    Application& app = Application::Get();
    std::map<API_Guid, const ElementRec*> was, target;
    for (const auto& e : from.elements)
        was[e.rec.header.guid] = &e;
    for (const auto& e : to.elements)
        target[e.rec.header.guid] = &e;
    const auto changed = ChangedKeys(was, target, [](const ElementRec* a, const ElementRec* b) { return SameElement(*a, *b); });
    std::vector<ElemEvent> events;
    for (const API_Guid& g : changed) {
        ElementRec* now = app.FindAnyElement(g);
        const bool liveNow = now != nullptr && !now->deleted;
        auto it = target.find(g);
        if (it == target.end()) {
            // Made within the step: it leaves the model as a deleted element (indices are
            // never reused).
            if (liveNow) {
                events.push_back({deleted, g, false, {}});
                now->deleted = true;
            }
            continue;
        }
        const ElementRec& t = *it->second;
        if (!t.deleted && !liveNow)
            events.push_back({created, g, false, {}});
        else if (!t.deleted && liveNow && now->rec.header.modiStamp != t.rec.header.modiStamp)
            events.push_back({modified, g, true, *now});
        else if (t.deleted && liveNow)
            events.push_back({deleted, g, false, {}});
        if (now != nullptr)
            *now = t;
        else
            app.InsertElement(t);
    }
    for (const API_Guid& g : ChangedKeys(from.groups, to.groups,
                                         [](const hostapp::Group& a, const hostapp::Group& b) { return a.parent == b.parent; })) {
        auto it = to.groups.find(g);
        if (it == to.groups.end())
            app.Groups().erase(g);
        else
            app.Groups()[g] = it->second;
    }
    for (int32_t kind = 0; kind <= API_LastAttributeID; ++kind) {
        const auto type = static_cast<API_AttrTypeID>(kind);
        if (AttributeStore::IsKnownType(type))
            RestoreAttributes(type, from.attributes.Entries(type), to.attributes.Entries(type));
    }
    for (const std::string& name : ChangedKeys(from.moduleData, to.moduleData, SameData)) {
        auto it = to.moduleData.find(name);
        if (it == to.moduleData.end())
            app.ModuleData().erase(name);
        else
            app.ModuleData()[name] = it->second;
    }
    Selection();
    Deliver(events);
}

bool HostEdits::Undo()
{
    if (undo_.empty() || commandDepth_ > 0)
        return false;
    Step s = std::move(undo_.back());
    undo_.pop_back();
    Restore(s.after, s.before, APINotifyElement_Undo_Created, APINotifyElement_Undo_Modified,
            APINotifyElement_Undo_Deleted);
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
    Restore(s.before, s.after, APINotifyElement_Redo_Created, APINotifyElement_Redo_Modified,
            APINotifyElement_Redo_Deleted);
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
