#include "HostEdits.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "ElemRecords.h"
#include "GroupOps.h"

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
    struct Delivering {
        int32_t& depth;
        explicit Delivering(int32_t& d) : depth(d) { ++depth; }
        ~Delivering() { --depth; }
    } delivering(delivering_);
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

API_Guid HostEdits::Place(const API_Guid& placed)
{
    Application& app = Application::Get();
    ElementRec* e = app.FindElement(placed);
    if (e == nullptr)
        return APINULLGuid;
    RecordFromGeometry(*e);
    // The element is already in the model: the step starts from the model without it.
    if (commandDepth_ == 0) {
        ModelState before = TakeModelState();
        before.elements.erase(std::remove_if(before.elements.begin(), before.elements.end(),
                                             [&](const ElementRec& r) { return r.rec.header.guid == placed; }),
                              before.elements.end());
        PushStep("Place", std::move(before));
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
    if (commandDepth_ == 0) {
        ModelState prior = TakeModelState();
        for (auto& r : prior.elements)
            if (r.rec.header.guid == guid) {
                r.rec = before;
                GeometryFromRecord(r);
            }
        PushStep("Change", std::move(prior));
    }
    ElemEvent ev;
    ev.code = APINotifyElement_Change;
    ev.guid = guid;
    ev.hasParent = true;
    ev.parent = before;
    Deliver({ev});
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
                events.push_back({deleted, g, false, {}, {}});
                now->deleted = true;
            }
            continue;
        }
        const ElementRec& t = *it->second;
        if (!t.deleted && !liveNow)
            events.push_back({created, g, false, {}, {}});
        else if (!t.deleted && liveNow && now->rec.header.modiStamp != t.rec.header.modiStamp)
            events.push_back({modified, g, true, now->rec, {}});
        else if (t.deleted && liveNow)
            events.push_back({deleted, g, false, {}, {}});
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
