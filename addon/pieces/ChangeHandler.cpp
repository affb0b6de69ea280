/*
 * Keeps one entry per changed element, keyed by type, library index and GUID, with the element's
 * state before the batch touched it. AddElem, AddOwnChange, AddOwnNew and AddDeleted fill the
 * entries; Apply then reads the elements again from the host, hands them to the updaters by kind,
 * saves the followers and drops the entries. A snapshot's memo may stay with the wrapper that
 * opened the element until Memo() copies it, so such a wrapper has to report through WrapperGoes
 * before it dies. While pause_ is not 0, neither recording nor Apply does anything.
 */
#include "pieces/ChangeHandler.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <set>
#include <vector>

#include "boards/UpdateBoard.h"
#include "covers/CoverChanges.h"
#include "drawings/PlankProjection.h"
#include "elements/ElemLayerSync.h"
#include "pieces/Container.h"
#include "pieces/ElemBase.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/PlankHandler.h"
#include "pieces/handlers/UpdatePlank.h"
#include "scripting/CopiedElemMap.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/AcadElemNotify.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostMemo.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/ParamHandler.h"

namespace {

// An index of 0 or less names no library part and is answered without asking the map.
bool HasPart(int32_t libInd, const API_Guid& subtype)
{
    return libInd > 0 && GetLibPartGuidMap().HasIndex(libInd, subtype);
}

// The element's record from the host (a deleted one answers APIERR_DELETED with its last
// record). The host writes the whole record when it answers one, and the record is read
// only then: only the head it is asked by is cleared.
GSErrCode ReadElem(const API_Guid& guid, API_Element& elem)
{
    std::memset(static_cast<void*>(&elem.header), 0, sizeof elem.header);
    elem.header.guid = guid;
    return ACAPI_Element_Get(&elem);
}

}  // namespace

// --- entries

WoxTrackedElem::WoxTrackedElem()
{
    // A zeroed memo holds no handles, so it can be disposed before its first filling, as the
    // recorders and the destructor do.
    std::memset(static_cast<void*>(&memo), 0, sizeof memo);
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
}

WoxTrackedElem::~WoxTrackedElem() { HostDisposeElemMemo(&memo); }

API_ElementMemo& WoxTrackedElem::Memo() const
{
    // keptBy is cleared before the copy, so the copy is tried once: later calls return the memo as
    // it is, empty if the wrapper's parameters were closed or the copy failed.
    if (keptBy != nullptr) {
        CWoxElemBase* wrapper = keptBy;
        keptBy = nullptr;
        HostDisposeElemMemo(&memo);
        vx::CParamHandler& kept = wrapper->EditData().BaselineParams();
        if (kept.GetOpenMode() != vx::kParamClosed && CopyMemoParamsAndInfo(&memo, &kept.GetMemo()) != NoError)
            HostDisposeElemMemo(&memo);
    }
    return memo;
}

WoxTrackEvent::WoxTrackEvent(const vx::AcadEventInfo& info) : code(info.code), parent(info.parent)
{
    std::memset(static_cast<void*>(&memo), 0, sizeof memo);
}

WoxTrackEvent::~WoxTrackEvent() { HostDisposeElemMemo(&memo); }

bool CWoxChangeHandler::Key::operator<(const Key& o) const
{
    // Type decides first, then library index, then GUID, so type 5 with index 9 comes before type
    // 6 with index 1, and objects of one library part follow each other in the walk.
    if (type != o.type)
        return type < o.type;
    if (libInd != o.libInd)
        return libInd < o.libInd;
    return guid < o.guid;
}

CWoxChangeHandler::Key CWoxChangeHandler::KeyOf(const API_Element& elem)
{
    Key key;
    key.type = int32_t(elem.header.typeID);
    // libInd belongs to the object record. For another type those bytes mean something else, so 0
    // keeps the key of one element the same from call to call.
    key.libInd = elem.header.typeID == API_ObjectID ? elem.object.libInd : 0;
    key.guid = elem.header.guid;
    return key;
}

CWoxChangeHandler::~CWoxChangeHandler() = default;

std::vector<CWoxChangeHandler::Key> CWoxChangeHandler::SortedKeys() const
{
    // The keys are copied, so a walk over them survives entries being added and the map rehashing.
    std::vector<Key> keys;
    keys.reserve(entries_.size());
    for (const auto& [key, entry] : entries_)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

WoxTrackedElem& CWoxChangeHandler::Entry(const API_Element& elem)
{
    // The entry lives behind a unique_ptr, so its address holds when the map grows; keptBy_ and
    // callers holding the reference depend on that.
    std::unique_ptr<WoxTrackedElem>& slot = entries_[KeyOf(elem)];
    if (slot == nullptr)
        slot = std::make_unique<WoxTrackedElem>();
    return *slot;
}

const WoxTrackedElem* CWoxChangeHandler::FindElem(const API_Element& elem) const
{
    // The key comes from the record passed in: an object whose library index changed since it was
    // recorded is not found by its new record.
    auto it = entries_.find(KeyOf(elem));
    return it != entries_.end() ? it->second.get() : nullptr;
}

bool CWoxChangeHandler::HoldsType(int32_t type) const
{
    for (const auto& [key, entry] : entries_)
        if (key.type == type)
            return true;
    return false;
}

void CWoxChangeHandler::Clear()
{
    // keptBy_ points into entries_, so it is emptied first. A wrapper that goes later finds
    // nothing here and WrapperGoes returns at once.
    keptBy_.clear();
    entries_.clear();
}

void CWoxChangeHandler::WrapperGoes(CWoxElemBase* wrapper)
{
    auto it = keptBy_.find(wrapper);
    if (it == keptBy_.end())
        return;
    // Memo() clears only the entry's own keptBy, not the map, so the wrapper can still be listed
    // after its parameters were copied. The test below skips that case; otherwise Memo() is called
    // just for its copying.
    WoxTrackedElem* entry = it->second;
    keptBy_.erase(it);
    if (entry->keptBy == wrapper)
        entry->Memo();
}

// --- recording

API_ElementMemo* CWoxChangeHandler::AddElem(const API_Element& elem, WoxTrackEvent& event, uint32_t flags)
{
    // 1.
    if (event.code > 10)
        flags |= kTrackIgnore;
    // Leaves before Entry(), so an ignored or paused event neither makes an entry nor changes the
    // flags of an existing one.
    if (pause_ != 0 || (flags & kTrackIgnore) != 0)
        return nullptr;
    // 2. and 3.
    WoxTrackedElem& entry = Entry(elem);
    // Flags add up over the batch: created (0x2) from the host (0x2000), then changed (0x4), gives
    // 0x2006.
    entry.flags |= flags;
    // 4. The first source of the earlier state is kept for the whole batch.
    if (event.parent != nullptr && !entry.HasSnapshot()) {
        // Copying the parent record makes HasSnapshot() true when its GUID is set, which stops
        // later events from replacing the state.
        entry.elem = *event.parent;
        HostDisposeElemMemo(&entry.memo);
        if (event.memo.params != nullptr) {
            // The handles move to the entry by a plain copy. The event's memo is zeroed so that
            // its destructor does not free what the entry now owns.
            entry.memo = event.memo;
            std::memset(static_cast<void*>(&event.memo), 0, sizeof event.memo);
        } else {
            // The call needs a record to fill, but only its memo is used; the snapshot's record
            // stays the one from the event.
            API_Element parent;
            std::memset(static_cast<void*>(&parent), 0, sizeof parent);
            if (ACAPI_Notify_GetParentElement(&parent, &entry.memo, kSnapshotMemoMask) != NoError)
                HostDisposeElemMemo(&entry.memo);
            const API_ElemTypeID type = entry.elem.header.typeID;
            if (entry.memo.params == nullptr &&
                (type == API_WindowID || type == API_DoorID || type == API_ObjectID)) {
                // Windows, doors and objects carry parameters. When the notification gave none,
                // the memo is read from the changed element itself.
                HostDisposeElemMemo(&entry.memo);
                if (HostGetElementMemo(elem.header.guid, &entry.memo, kSnapshotMemoMask) != NoError)
                    HostDisposeElemMemo(&entry.memo);
            }
        }
    }
    // 5.
    return &entry.memo;
}

void CWoxChangeHandler::AddOwnChange(CWoxElemBase* wrapper)
{
    if (pause_ != 0 || wrapper == nullptr || wrapper->GetProjInfo(nullptr) != 0)
        return;
    WoxTrackedElem& entry = Entry(wrapper->Elem());
    // OR-ed, so a piece made earlier in the batch keeps its mark: 0x1002 becomes 0x1006, and the
    // test for kTrackCreated below still sees it.
    entry.flags |= kTrackOwn | kTrackChanged;
    if (entry.HasSnapshot())
        return;
    // A piece made in this batch was nothing before it: its state after the making is no
    // earlier state (nor a source it was copied from), and reading it back costs a whole
    // parameter list.
    if ((entry.flags & kTrackCreated) != 0 && wrapper->ToPlank() != nullptr)
        return;
    // The element is still as it was: the save has not written it yet.
    API_Element present;
    // On failure the entry stays with its flags but without a snapshot.
    if (ReadElem(wrapper->Guid(), present) != NoError)
        return;
    entry.elem = present;
    HostDisposeElemMemo(&entry.memo);
    // Unchanged since the wrapper opened it (same element, same modification stamp): the
    // wrapper's parameters as opened are what the host would answer, and are copied only
    // when somebody asks.
    if (wrapper->KeepsHostStateOf(present.header)) {
        // The link is needed both ways: Memo() reaches the wrapper through keptBy, and WrapperGoes
        // reaches the entry through keptBy_. Until one of them runs, entry.memo is empty, so
        // readers must go through Memo().
        entry.keptBy = wrapper;
        keptBy_[wrapper] = &entry;
        wrapper->TellTrackerWhenGoing();
        return;
    }
    if (HostGetElementMemo(wrapper->Guid(), &entry.memo, kSnapshotMemoMask) != NoError)
        HostDisposeElemMemo(&entry.memo);
}

void CWoxChangeHandler::AddOwnNew(CWoxElemBase* wrapper, const API_Guid& source)
{
    if (pause_ != 0 || wrapper == nullptr || wrapper->GetProjInfo(nullptr) != 0)
        return;
    WoxTrackedElem& entry = Entry(wrapper->Elem());
    // Assigned, not OR-ed: a changed or deleted mark from earlier in the batch is dropped, so
    // 0x1004 becomes 0x1002.
    entry.flags = kTrackOwn | kTrackCreated;
    if (entry.HasSnapshot() || source == APINULLGuid)
        return;
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    CWoxElemBase* cached = env != nullptr ? env->GetRootContainer().Find(source) : nullptr;
    // A source plank already open in the root container gives its state as the wrapper holds it
    // now, without a host read. The memo is copied because the wrapper keeps its own.
    if (cached != nullptr && cached->ToPlank() != nullptr) {
        entry.elem = cached->Elem();
        HostDisposeElemMemo(&entry.memo);
        if (cached->HasParams() && CopyMemoParamsAndInfo(&entry.memo, &cached->GetMemoRef()) != NoError)
            HostDisposeElemMemo(&entry.memo);
        return;
    }
    API_Element from;
    if (ReadElem(source, from) != NoError)
        return;
    entry.elem = from;
    HostDisposeElemMemo(&entry.memo);
    if (HostGetElementMemo(source, &entry.memo, kSnapshotMemoMask) != NoError)
        HostDisposeElemMemo(&entry.memo);
}

void CWoxChangeHandler::AddDeleted(const API_Guid& guid)
{
    if (pause_ != 0)
        return;
    API_Element elem;
    const GSErrCode err = ReadElem(guid, elem);
    // A deleted element still answers with its last record, so its type and library index can be
    // tested. Only objects of the add-on's own library parts are recorded.
    if ((err != NoError && err != APIERR_DELETED) || elem.header.typeID != API_ObjectID ||
        WoxSettings().AddOnLibIndices().count(elem.object.libInd) == 0)
        return;
    // Replaces earlier flags, so an element made and deleted in one batch is handled as deleted
    // only.
    Entry(elem).flags = kTrackDeleted;
    // Its references are needed once it is gone from the host.
    WoxSettings().FindElemHandler(guid, kPieceMaskAll);
}

// --- running

void CWoxChangeHandler::Apply(CWoxOpEnv* env, CWoxCopiedElemMap* copies)
{
    // 1.
    if (pause_ != 0 || entries_.empty())
        return;
    // 2. The delete list deletes its elements from the host when it goes, whatever happens.
    vx::CElemListHolderNoDup deleted;
    deleted.SetDeleteOnDestroy(true);
    // RunStages changes this through the reference, so the log names the stage that threw.
    const char* stage = "WOX_CoverApplyChanges";
    {
        CFloorPlanScope plan;
        try {
            RunStages(env, copies, deleted, stage);
        } catch (const std::exception& e) {
            // 7. Logged and kept from the host's event or the commit that runs this.
            try {
                // What was gathered before the failure is still deleted, so its wrappers are
                // marked here too. A second exception is swallowed so that the first gets logged
                // and Clear() still runs.
                WoxSettings().GetContainerX().MarkListForDelete(deleted, true);
            } catch (const std::exception&) {
            }
            WoxSettings().LogException(e, "CWoxChangeHandler::Apply/%s", stage);
        }
        // 8.
        Clear();
    }
}

void CWoxChangeHandler::RunStages(CWoxOpEnv* env, CWoxCopiedElemMap* copies, vx::CElemListHolder& deleted,
                                  const char*& stage)
{
    CWoxSettings& settings = WoxSettings();
    // Both updaters only collect during the walk and do their work in Run().
    CWoxUpdatePlank planks(copies);
    CWoxUpdateBoard boards(copies);
    // 3.
    stage = "WOX_CoverApplyChanges";
    ApplyCoverChanges();
    // 4. The entries are walked by their keys, in order: the work below may record the
    //    add-on's own saves, which the end of the apply drops.
    stage = "internal";
    const std::vector<Key> keys = SortedKeys();
    for (const Key& key : keys) {
        // Looked up afresh because the work on earlier keys may change the map. Entries added
        // during the walk are not in keys and are not visited.
        auto it = entries_.find(key);
        if (it == entries_.end())
            continue;
        WoxTrackedElem& entry = *it->second;
        if ((entry.flags & kTrackIgnore) != 0)
            continue;
        const bool plank = key.type == API_ObjectID && HasPart(key.libInd, settings.PlankSubtype());
        // Asked only of objects that are no plank: below, a plank is taken before either.
        const bool board = !plank && key.type == API_ObjectID && HasPart(key.libInd, settings.BoardSubtype());
        const bool log = !plank && key.type == API_ObjectID &&
                         (HasPart(key.libInd, settings.LogSubtype()) || HasPart(key.libInd, settings.LogColSubtype()));
        // a.
        API_Element present;
        const GSErrCode err = ReadElem(key.guid, present);
        // b.
        if (err != NoError || (entry.flags & kTrackDeleted) != 0) {
            if (plank) {
                planks.DeleteWithDependents(key.guid, deleted);
            } else if (board) {
                boards.DeleteWithDependents(key.guid, deleted);
            } else if (log && (entry.flags & kTrackDeleted) != 0) {
                IWoxPlankHandler* piece = settings.FindPlankHandler(key.guid, true);
                if (piece != nullptr) {
                    piece->MarkForDelete(false);
                    std::set<API_Guid> linked;
                    UpdatePlankProjection(piece, &linked);
                    deleted.AddFromGuidSet(linked);
                }
            }
            continue;
        }
        // c.
        if ((entry.flags & kTrackCreated) != 0) {
            settings.AttachObserver(present.header);
            // A copy is noted as new GUID to source GUID, and only when both elements have a plank
            // handler.
            if (copies != nullptr && entry.HasSnapshot() && settings.FindPlankHandler(key.guid, true) != nullptr &&
                settings.FindPlankHandler(entry.elem.header.guid, true) != nullptr)
                copies->AddCopy(key.guid, entry.elem.header.guid);
        }
        if (plank) {
            planks.Collect(present, &entry, WoxUpdateVia(), deleted, nullptr);
        } else if (key.type == API_ObjectID && HasPart(key.libInd, settings.ElemSubtype())) {
            // Memo() rather than the field, since the parameters may still be with the wrapper.
            ResyncElemLayer(entry.Memo(), present, entry.elem);
        } else if (board) {
            boards.Collect(present, &entry, WoxUpdateVia(), deleted, nullptr);
        } else if (log) {
            if (IWoxPlankHandler* piece = settings.FindPlankHandler(key.guid, true))
                UpdatePlankProjection(piece, nullptr);
        }
    }
    // 5.
    planks.Run();
    boards.Run();
    // 6.
    WoxSettings().GetContainerX().MarkListForDelete(deleted, true);
    (env != nullptr ? env->Container() : WoxSettings().GetContainerX()).SaveAll();
}
