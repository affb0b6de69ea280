/*
 * Passes the host's project, element and selection events on to the registered listeners. The host
 * calls plain functions, which forward to the one notifier in g_notify. An element event is turned
 * into new, changed or deleted, the element is read, and CallListeners hands it out; a selection
 * event can first be compared with the last one seen. Each round walks a copy of the listener
 * list, and exceptions derived from std::exception end in OnListenerException instead of reaching
 * the host. Install must succeed before the host sends anything here.
 */
#include "AcadElemNotify.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/ModuleState.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"

namespace vx {

namespace {

// Set by the constructor and cleared by the destructor; the callbacks do nothing while it is null.
CAcadElemNotify* g_notify = nullptr;

// Selections larger than this are not read element by element: they always notify.
constexpr int32_t kMaxComparedSelection = 1000;

GSErrCode ProjectEventCallback(int32_t code, int32_t param)
{
    if (g_notify != nullptr)
        g_notify->DispatchProjectEvent(code, param);
    return NoError;
}

GSErrCode ElementEventCallback(const API_NotifyElementType* ev)
{
    if (g_notify != nullptr && ev != nullptr)
        g_notify->DispatchElementEvent(ev->notifID, ev->elemHead);
    return NoError;
}

// An item without a guid is passed on with a null element. When the element cannot be read, the
// error goes back to the host, no listener is called and the stored selection stays as it was.
GSErrCode SelectionChangeCallback(const API_Neig* item)
{
    if (g_notify == nullptr)
        return NoError;
    if (item == nullptr || item->guid == APINULLGuid) {
        g_notify->CheckSelectionChange(nullptr, item);
        return NoError;
    }
    API_Element elem;
    std::memset(&elem, 0, sizeof elem);
    elem.header.guid = item->guid;
    if (GSErrCode err = ACAPI_Element_Get(&elem))
        return err;
    g_notify->CheckSelectionChange(&elem, item);
    return NoError;
}

GSErrCode IgnoreViewEvent(int32_t) { return NoError; }
GSErrCode IgnoreToolChange(int32_t) { return NoError; }
GSErrCode IgnoreDefaultsChange(int32_t) { return NoError; }

bool IsUndoRedo(int32_t code) { return code >= 11 && code <= 16; }

// Events on these types end before the element is read, so listeners do not get them, not even as
// OnUndoLostElem.
bool PassedOver(API_ElemTypeID type)
{
    return type == API_CutPlaneID || type == API_CameraID || (type >= 32 && type <= 45);
}

// Keeps the current database for a scope, switching to the floor plan when asked.
class DatabaseKeeper {
public:
    // Zeroed because the destructor hands the record to RestoreDatabaseAndClear even when
    // SwitchToPlan was never called.
    DatabaseKeeper() { std::memset(&saved_, 0, sizeof saved_); }
    ~DatabaseKeeper() { RestoreDatabaseAndClear(saved_); }
    DatabaseKeeper(const DatabaseKeeper&) = delete;
    DatabaseKeeper& operator=(const DatabaseKeeper&) = delete;
    void SwitchToPlan() { SaveDatabase(saved_, true); }

private:
    API_DatabaseInfo saved_;
};

}  // namespace

CAcadElemNotify::CAcadElemNotify(int32_t options) : options_(options) { g_notify = this; }

CAcadElemNotify::~CAcadElemNotify()
{
    // A notifier made later may have taken over g_notify; the older one must not clear it then.
    if (g_notify == this)
        g_notify = nullptr;
}

CAcadElemNotify* CAcadElemNotify::GetGlobal() { return g_notify; }

// Stops at the first error and leaves installed_ false, so a later call goes through all the
// registrations again from the first.
GSErrCode CAcadElemNotify::Install()
{
    if (installed_)
        return NoError;
    GSErrCode err = ACAPI_Notify_CatchProjectEvent(APINotify_All, &ProjectEventCallback);
    if (err == NoError)
        err = ACAPI_Notify_CatchNewElement(API_ZombieElemID, &ElementEventCallback);
    if (err == NoError)
        err = ACAPI_Notify_InstallElementObserver(&ElementEventCallback);
    if (err == NoError)
        err = ACAPI_Notify_CatchSelectionChange(&SelectionChangeCallback);
    if (err == NoError)
        err = ACAPI_Notify_CatchViewEvent(255, 3, &IgnoreViewEvent);
    if (err == NoError)
        err = ACAPI_Notify_CatchToolChange(&IgnoreToolChange);
    if (err == NoError)
        err = ACAPI_Notify_CatchChangeDefaults(&IgnoreDefaultsChange);
    if (err != NoError)
        return err;
    installed_ = true;
    return NoError;
}

// A listener already in the list keeps its first flags and the new ones are dropped; to change
// them, remove it first.
void CAcadElemNotify::AddListener(IAcadElemNotifyEvents* listener, int32_t flags)
{
    for (const auto& l : listeners_)
        if (l.listener == listener)
            return;
    listeners_.push_back({listener, flags});
}

void CAcadElemNotify::RemoveListener(IAcadElemNotifyEvents* listener)
{
    // The destructor clears g_notify, so a listener that unregisters late, at exit, does not touch
    // a list that is gone.
    if (g_notify == nullptr)
        return;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const Listener& l) { return l.listener == listener; }),
                     listeners_.end());
}

bool CAcadElemNotify::IsListening(const IAcadElemNotifyEvents* listener) const
{
    for (const auto& l : listeners_)
        if (l.listener == listener)
            return true;
    return false;
}

void CAcadElemNotify::DispatchProjectEvent(int32_t code, int32_t param)
{
    try {
        // A listener may add or remove listeners while it runs: walk a copy and skip the
        // ones removed meanwhile.
        std::vector<Listener> listeners = listeners_;
        // The try block encloses the whole loop: when one listener throws, those after it do not
        // hear of this event.
        for (const auto& l : listeners)
            if (IsListening(l.listener))
                l.listener->OnProjectEvent(code, param);
    } catch (const std::exception& e) {
        OnListenerException(e);
    }
}

void CAcadElemNotify::DispatchElementEvent(int32_t code, const API_Elem_Head& head)
{
    try {
        DispatchElementGuarded(code, head);
    } catch (const std::exception& e) {
        OnListenerException(e);
    }
}

void CAcadElemNotify::CallListeners(Op op, const API_Element& elem, const AcadEventInfo& info)
{
    API_DatabaseInfo db;
    std::memset(&db, 0, sizeof db);
    // The flag test below needs the database kind, so nobody is called when it cannot be read.
    if (ACAPI_Database(APIDb_GetCurrentDatabaseID, &db, nullptr, nullptr) != NoError)
        return;
    std::vector<Listener> listeners = listeners_;
    for (const auto& l : listeners) {
        if (!IsListening(l.listener))
            continue;
        if ((l.flags & kNotifyFloorPlanOnly) != 0 && db.typeID != APIWind_FloorPlanID)
            continue;
        switch (op) {
        case Op::New:
            l.listener->OnElemNew(elem, info);
            break;
        case Op::Changed:
            l.listener->OnElemChanged(elem, info);
            break;
        case Op::Deleted:
            l.listener->OnElemDeleted(elem, info);
            break;
        }
    }
}

void CAcadElemNotify::DispatchElementGuarded(int32_t code, const API_Elem_Head& head)
{
    AcadEventInfo info;
    info.code = code;
    // These two codes bracket a batch and carry no element, so they are handled before anything is
    // read, and without the floor-plan filter.
    if (code == APINotifyElement_BeginEvents || code == APINotifyElement_EndEvents) {
        std::vector<Listener> listeners = listeners_;
        for (const auto& l : listeners) {
            if (!IsListening(l.listener))
                continue;
            if (code == APINotifyElement_BeginEvents)
                l.listener->OnBeginEvents(info);
            else
                l.listener->OnEndEvents(info);
        }
        return;
    }
    Op op;
    switch (code) {
    case APINotifyElement_New:
    case APINotifyElement_Copy:
        op = Op::New;
        break;
    case APINotifyElement_Change:
    case APINotifyElement_Edit:
    case APINotifyElement_ChangeParameters:
        op = Op::Changed;
        break;
    case APINotifyElement_Delete:
        op = Op::Deleted;
        break;
    default:
        if (!IsUndoRedo(code))
            return;
        op = Op::Changed;  // decided below
        break;
    }

    // The destructor restores the database on every way out, also when a listener throws. Because
    // the switch comes before CallListeners reads the current database, floor-plan-only listeners
    // hear of events from the 3D model window too.
    DatabaseKeeper keeper;
    API_DatabaseInfo db;
    std::memset(&db, 0, sizeof db);
    if (ACAPI_Database(APIDb_GetCurrentDatabaseID, &db, nullptr, nullptr) == NoError &&
        db.typeID == APIWind_3DModelID)
        keeper.SwitchToPlan();

    if (PassedOver(head.typeID))
        return;
    API_Element elem;
    std::memset(&elem, 0, sizeof elem);
    elem.header = head;
    GSErrCode err = ACAPI_Element_Get(&elem);
    // APIERR_DELETED is let through, or the deletion of an element that is already gone would not
    // reach OnElemDeleted. Other errors drop the event, except that undo and redo tell the
    // listeners that an element was lost.
    if (err != NoError && err != APIERR_DELETED) {
        if (IsUndoRedo(code)) {
            std::vector<Listener> listeners = listeners_;
            for (const auto& l : listeners)
                if (IsListening(l.listener))
                    l.listener->OnUndoLostElem(*this);
        }
        return;
    }

    API_Element parent;
    std::memset(&parent, 0, sizeof parent);
    // Points to a local variable: listeners may use info.parent during the call but must not keep
    // it.
    if (ACAPI_Notify_GetParentElement(&parent, nullptr, 0) == NoError && parent.header.typeID != API_ZombieElemID)
        info.parent = &parent;

    // A parent decides first: Undo_Created gives Changed for an element with a parent, but New for
    // one without. Codes other than the four named here are dropped when there is no parent.
    if (IsUndoRedo(code)) {
        if (info.parent != nullptr && parent.header.guid != APINULLGuid)
            op = Op::Changed;
        else if (code == APINotifyElement_Undo_Created || code == APINotifyElement_Redo_Created)
            op = Op::New;
        else if (code == APINotifyElement_Undo_Deleted || code == APINotifyElement_Redo_Deleted)
            op = Op::Deleted;
        else
            return;
    }

    CallListeners(op, elem, info);

    // Listeners that follow walls hear of their openings' changes as the wall's.
    if (elem.header.typeID == API_WindowID || elem.header.typeID == API_DoorID) {
        const API_Guid& owner = elem.header.typeID == API_WindowID ? elem.window.owner : elem.door.owner;
        // An opening without an owner, as when elem could not be filled in, has no wall to report.
        if (owner == APINULLGuid)
            return;
        API_Element wall;
        std::memset(&wall, 0, sizeof wall);
        wall.header.guid = owner;
        GSErrCode werr = ACAPI_Element_Get(&wall);
        if (werr != NoError && werr != APIERR_DELETED)
            return;
        CallListeners(op, wall, info);
    }
}

void CAcadElemNotify::CheckSelectionChange(const API_Element* elem, const API_Neig* item)
{
    // Leaves the stored selection untouched, so the first check after the suspension compares with
    // what was seen before it.
    if (selectionSuspended_ > 0)
        return;
    bool notify = true;
    // Without this option each call notifies. With it, the selection is read and compared, and an
    // event that changes nothing is swallowed.
    if ((options_ & 1) != 0) {
        const API_Guid guid = elem != nullptr ? elem->header.guid : APINULLGuid;
        API_DatabaseInfo saved;
        SaveDatabase(saved, false);
        API_DatabaseInfo db;
        std::memset(&db, 0, sizeof db);
        ACAPI_Database(APIDb_GetCurrentDatabaseID, &db, nullptr, nullptr);

        API_SelectionInfo info;
        std::memset(&info, 0, sizeof info);
        GSHandle neigs = nullptr;
        GSErrCode err = ACAPI_Selection_Get(&info, &neigs, false);
        // The coordinates are not used, but the host's call allocates them along with the list, so
        // both handles must be freed here.
        BMKillHandle(reinterpret_cast<GSHandle*>(&info.coords));
        int32_t count = neigs != nullptr ? int32_t(BMGetHandleSize(neigs) / GSSize(sizeof(API_Neig))) : 0;

        std::vector<SelectedElem> now;
        bool changed = true;
        if (err == NoError) {
            // Cheap tests first: the clicked element, the count, and the kind and id of the
            // database. Any difference notifies, whatever the element list says.
            changed = !(guid == lastSelGuid_ && size_t(count) == lastSelection_.size() &&
                        db.typeID == lastSelDbKind_ && db.databaseUnId == lastSelDbId_);
            if (db.typeID == APIWind_SectionID || db.typeID == APIWind_3DModelID || db.typeID == APIWind_ElevationID ||
                db.typeID == APIWind_InteriorElevationID) {
                API_DatabaseInfo plan;
                std::memset(&plan, 0, sizeof plan);
                plan.typeID = APIWind_FloorPlanID;
                // The elements are read in the floor plan. db still describes the window the user
                // is in, and that is what gets stored for the next comparison.
                ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &plan, nullptr, nullptr);
            }
            if (count <= kMaxComparedSelection) {
                const API_Neig* items = neigs != nullptr ? reinterpret_cast<const API_Neig*>(*neigs) : nullptr;
                for (int32_t i = 0; i < count; ++i) {
                    API_Element e;
                    std::memset(&e, 0, sizeof e);
                    e.header.guid = items[i].guid;
                    // Unreadable elements are left out. If one of 5 fails, 4 are stored, and the
                    // next check finds 5 against 4 and notifies: in doubt, listeners are told.
                    if (ACAPI_Element_Get(&e) == NoError)
                        now.push_back({e.header.guid, e.header.modiStamp});
                }
                // Sorted by guid so that the same elements listed in another order compare as
                // equal. The modification stamp makes an edited element count as a change.
                std::sort(now.begin(), now.end(),
                          [](const SelectedElem& a, const SelectedElem& b) { return a.guid < b.guid; });
            } else {
                // A marker in place of the list. After 1500 selected elements the stored size is
                // 1; if a single element is selected next, the count matches but its guid differs
                // from the null one, so listeners are still told.
                now.push_back({APINULLGuid, 0});
                changed = true;
            }
            notify = changed || now != lastSelection_;
        }
        BMKillHandle(&neigs);
        // Stored, and the database restored, before any listener runs: listeners work in the
        // user's own database, and a check they set off compares with the new selection.
        lastSelGuid_ = guid;
        lastSelDbKind_ = db.typeID;
        lastSelDbId_ = db.databaseUnId;
        lastSelection_ = std::move(now);
        RestoreDatabaseAndClear(saved);
    }
    if (!notify)
        return;
    try {
        std::vector<Listener> listeners = listeners_;
        for (const auto& l : listeners)
            if (IsListening(l.listener))
                l.listener->OnSelectionChanged(elem, item);
    } catch (const std::exception& e) {
        OnListenerException(e);
    }
}

}  // namespace vx

void CLogsNotify::OnListenerException(const std::exception& e)
{
    // Logs and does not rethrow, so the callback that led here still returns NoError to the host.
    WoxSettings().LogException(e, "vx::CAcadElemNotify");
}

namespace {
CLogsNotify g_logsNotify;
}

void ResetElemNotifyState()
{
    // Made again in its place, as a freshly loaded module makes it: not installed with the
    // host, no listener, no selection seen.
    g_logsNotify.~CLogsNotify();
    // Built in the same storage, so the object's address stays the same. The old one must be
    // destroyed first, or its listener list would leak.
    new (&g_logsNotify) CLogsNotify();
}
