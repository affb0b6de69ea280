/*
 * Carries an edit of one piece over to the pieces linked to it: copies, projections and the
 * master. Collect follows the references of a changed element and fills records_ with the targets,
 * the earlier state and the piece the edit came through; Run then works through these records, so
 * it has to come after the collecting. visited_ stops Collect from going in circles, while flags
 * on the shared handlers, above all kUpdFlagApplied, stop an edit from being applied twice. When
 * result_ is set, it gathers the masters touched and the copies made along the way.
 */
#include "pieces/UpdateBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "drawings/PlankProjection.h"
#include "elements/ElemParent.h"
#include "machining/McList.h"
#include "pieces/ChangeHandler.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "scripting/CopiedElemMap.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/WaitCursor.h"

namespace {

// Finds only kinds in the editable mask. Null means no such handler or an element that is no
// piece, so callers test the result before using it.
IWoxPlankHandler* CachedPiece(const API_Guid& guid)
{
    CWoxElemBase* w = WoxSettings().FindElemHandler(guid, kPieceMaskEditable);
    return w != nullptr ? w->ToPlank() : nullptr;
}

// A piece that does not know property 1 counts as real, the same as one that answers 0.
bool IsRealPiece(IWoxPlankHandler& piece)
{
    double projection = 0.0;
    return !piece.GetNumProp(1, projection) || projection == 0.0;
}

// Any error from the host counts as not existing. The record is zeroed first so that the GUID
// alone names the element.
bool ElemExists(const API_Guid& guid)
{
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    return ACAPI_Element_Get(&elem) == NoError;
}

// Whether the handler holds a state of the element: a snapshot of it, or a duplicate taken
// of it before a change.
bool IsStateOf(const WoxPieceRef& state, IWoxPlankHandler* piece)
{
    // A piece without a GUID is turned away first, because its null GUID would equal that of any
    // duplicate not saved yet. Such a duplicate is recognised by its source GUID instead.
    if (state == nullptr || piece == nullptr || piece->Guid() == APINULLGuid)
        return false;
    return state->Guid() == piece->Guid() || (state->Guid() == APINULLGuid && state->SourceGuid() == piece->Guid());
}

// A duplicate owned by the caller (not cached); null when the kind makes none.
WoxPieceRef DuplicateOf(IWoxPlankHandler& piece)
{
    CWoxElemBase* copy = piece.DuplicateElem();
    if (copy == nullptr)
        return nullptr;
    IWoxPlankHandler* plank = copy->ToPlank();
    // A duplicate that is no piece cannot go into the returned reference, so it is deleted here.
    if (plank == nullptr) {
        delete copy;
        return nullptr;
    }
    return WoxPieceRef(plank);
}

// The links whose handling below reads the changed piece's earlier state.
bool ReadsEarlierState(int32_t kind) { return kind == kRefCopy || kind == kRefProjection || kind == kRefMaster; }

const CWoxElemRef* MasterRef(IWoxPlankHandler& piece) { return piece.GetElemRefs().FindByKind(kRefMaster); }

// Sets a field of the piece's working record and marks it for the next save.
template <typename T>
void SetMarked(IWoxPlankHandler& piece, T& field, const T& value)
{
    // The field must lie inside the piece's own record, since its distance from the record's start
    // is used as the place in the mask. A 4-byte field at offset 40 sets mask bytes 40 to 43; a
    // reference into another record would mark the wrong bytes or write outside the mask.
    field = value;
    API_Element& elem = piece.Elem();
    const size_t offset = size_t(reinterpret_cast<const uint8_t*>(&field) - elem.bytes);
    std::memset(piece.GetElemMask()->bytes + offset, 0xFF, sizeof field);
}

}  // namespace

CWoxUpdateBase::~CWoxUpdateBase() = default;

// The first caller decides: flags are taken only when the record is made, and the via piece and
// the snapshot only while they are still empty. Later calls for the same GUID add targets, so a
// master reached along several links keeps the edit that reached it first.
WoxUpdateRecord& CWoxUpdateBase::GetRecord(const API_Guid& guid, const std::pair<API_Guid, int32_t>* target,
                                           const WoxUpdateVia& via)
{
    auto [it, made] = records_.try_emplace(guid);
    WoxUpdateRecord& record = it->second;
    if (made)
        record.flags = via.flags;
    if (target != nullptr)
        record.targets.insert(*target);
    if (record.via == nullptr) {
        record.via = via.via;
        record.viaKind = via.kind;
    }
    if (record.snapshot == nullptr)
        record.snapshot = via.snapshot;
    return record;
}

// Records what has to follow from a change of elem. entry is the tracking entry of an element the
// command changed and is null when a projection leads here to its master; via then carries the
// projection and its snapshot. excluded names that projection. Without an entry the walk ends
// after the links, with no host edit followed and no clean-up run.
void CWoxUpdateBase::Collect(const API_Element& elem, WoxTrackedElem* entry, WoxUpdateVia via,
                             vx::CElemListHolder& deleted, const API_Guid* excluded)
{
    const API_Guid guid = elem.header.guid;
    // 1.
    if (!visited_.insert(guid).second)
        return;
    // 2. The element's earlier state is opened as a handler only when a record or a
    //    comparison takes it: most elements a command changes have no links.
    bool snapshotOpen = entry == nullptr || !entry->HasSnapshot();
    // Without an entry, or with an entry that has no snapshot, via keeps the snapshot the caller
    // passed in.
    auto withSnapshot = [&]() -> WoxUpdateVia& {
        if (!snapshotOpen) {
            via.snapshot = MakeSnapshotHandler(*entry);
            snapshotOpen = true;
        }
        return via;
    };
    if (entry != nullptr) {
        via.flags = entry->flags;
        // A new element is recorded without targets and its links are not followed here; RunRecord
        // sends it to ApplyNew.
        if ((entry->flags & kTrackCreated) != 0) {
            GetRecord(guid, nullptr, withSnapshot());
            return;
        }
    }
    // 3.
    IWoxPlankHandler* piece = CachedPiece(guid);
    if (piece == nullptr)
        return;
    piece->Flags() |= kUpdFlagLinked;
    // 4. The references are copied: loading other handlers may not disturb them. Only the
    //    links to copies, projections and a master read the earlier state; a piece that
    //    links to its element layers alone (every framed plank and board) opens none.
    bool dependent = false;
    const std::vector<CWoxElemRef> refs = piece->GetElemRefs().Refs();
    if (std::any_of(refs.begin(), refs.end(), [](const CWoxElemRef& r) { return ReadsEarlierState(r.kind); }))
        withSnapshot();
    for (const CWoxElemRef& r : refs) {
        // Elements already visited are skipped, except the projection the walk came from. If
        // projection P is edited, Collect(P) calls Collect(M) for its master, and M still lists P
        // as a target although P is visited. RunRecord needs that target when the master's begin
        // moves and P has to be rebuilt.
        if (visited_.count(r.guid) != 0 && !(excluded != nullptr && r.guid == *excluded))
            continue;
        try {
            if (r.kind == kRefCopy || r.kind == kRefProjection) {
                const std::pair<API_Guid, int32_t> target{r.guid, r.kind};
                GetRecord(guid, &target, via);
            } else if (r.kind == kRefMaster) {
                dependent = true;
                // A master that is gone, or an edit already applied to this piece, leaves nothing
                // to carry over. dependent stays set, so the piece is still not listed as a
                // master.
                if ((piece->Flags() & kUpdFlagApplied) != 0 || !ElemExists(r.guid))
                    continue;
                IWoxPlankHandler* master = CachedPiece(r.guid);
                if (master == nullptr)
                    continue;
                // Here via goes on as it came, without naming this piece as the one the edit came
                // through.
                if ((master->Flags() & kUpdFlagOpsRemapped) != 0) {
                    Collect(master->Elem(), nullptr, via, deleted, &guid);
                } else if (via.snapshot == nullptr || Differs(*via.snapshot, *master) != 0) {
                    // The projection was made from a state the master has left: the edit
                    // cannot be carried over.
                    WoxSettings().LogElemMessage(&guid,
                                                 "Original element does not match the projection - update manually");
                } else {
                    // A copy of via, so that the remaining links of this piece are not recorded as
                    // coming through it.
                    WoxUpdateVia through = via;
                    through.via = piece;
                    through.kind = kRefMaster;
                    Collect(master->Elem(), nullptr, through, deleted, &guid);
                }
            }
        } catch (const std::exception&) {
            // Reading the ID can throw as well. The inner try keeps that from escaping, so the
            // message is still logged, with an empty ID, and the loop goes on to the next link.
            std::string id;
            try {
                id = piece->GetElemId();
            } catch (const std::exception&) {
            }
            WoxSettings().LogElemPrintf(&guid, "Updating related element(s) failed (%s) - update manually",
                                        id.c_str());
        }
    }
    // 5.
    if (!dependent && result_ != nullptr)
        result_->masters.insert(guid);
    // Reached for a master found through its projection; marking it collected keeps a later call
    // with an entry from running its clean-up.
    if (entry == nullptr) {
        piece->Flags() |= kUpdFlagCollected;
        return;
    }
    if ((entry->flags & kTrackHost) != 0 && entry->HasSnapshot()) {
        if (dependent)
            FollowHostEditDependent(piece, *entry);
        else
            FollowHostEdit(piece, *entry);
    }
    // 6. A piece the user's edit leaves to be deleted takes its dependents with it.
    if ((entry->flags & kTrackOwn) == 0 && (piece->Flags() & (kUpdFlagMirroredProjection | kUpdFlagCollected)) == 0 &&
        piece->UpdateDependents() == 3)
        DeleteWithDependents(guid, deleted);
    // 7.
    piece->Flags() |= kUpdFlagCollected;
}

// Puts the related elements on the deleted list and marks the piece itself. With a result_ the
// real pieces among them are marked too and entered as masters; related projections are only put
// on the list. A piece already flagged as deleting is left alone.
void CWoxUpdateBase::DeleteWithDependents(const API_Guid& guid, vx::CElemListHolder& deleted)
{
    IWoxPlankHandler* piece = CachedPiece(guid);
    if (piece == nullptr || (piece->Flags() & kUpdFlagDeleting) != 0)
        return;
    std::set<API_Guid> related;
    CollectRelatedElems(piece, related);
    deleted.AddFromGuidSet(related);
    piece->MarkForDelete(false);
    if (result_ == nullptr)
        return;
    if (IsRealPiece(*piece))
        result_->masters.insert(guid);
    for (const API_Guid& g : related) {
        IWoxPlankHandler* other = CachedPiece(g);
        if (other == nullptr || !IsRealPiece(*other))
            continue;
        result_->masters.insert(g);
        other->MarkForDelete(false);
    }
}

void CWoxUpdateBase::Run()
{
    if (records_.empty())
        return;
    // 1.
    WaitCursor wait;
    // 2.
    for (auto& [guid, record] : records_) {
        IWoxPlankHandler* piece = CachedPiece(guid);
        // The handler is looked up anew for each record, and a GUID that yields no editable piece
        // is passed over.
        if (piece == nullptr)
            continue;
        // 3.
        piece->FlushMcList();
        // 4. A piece to be deleted takes its projections along.
        if (piece->DeleteState() != 0) {
            // Given a set, the call hands back the projections' GUIDs; they are deleted in one go
            // and the record's targets are not updated.
            std::set<API_Guid> projections;
            UpdatePlankProjection(piece, &projections);
            vx::CElemListHolderNoDup list;
            list.AddFromGuidSet(projections);
            list.DeleteElems();
            continue;
        }
        // A failure is logged for this piece alone, and the remaining records still run.
        try {
            RunRecord(guid, record);
        } catch (const std::exception&) {
            WoxSettings().LogElemPrintf(&guid, "%s", "Applying changes to related plank(s) failed - update manually");
        }
    }
}

// Expects a GUID for which CachedPiece finds a piece, which Run has just checked. First the edit
// is brought into the piece from the projection or copy it came through, then passed on from the
// piece to the targets.
void CWoxUpdateBase::RunRecord(const API_Guid& guid, WoxUpdateRecord& record)
{
    IWoxPlankHandler* piece = CachedPiece(guid);
    // 5.
    if (result_ != nullptr && piece->GetProjInfo(nullptr) == 0)
        result_->masters.insert(guid);
    // 6.
    if ((record.flags & kTrackCreated) != 0) {
        if ((piece->Flags() & (kUpdFlagApplied | 0x8)) == 0)
            ApplyNew(piece, record);
        return;
    }
    // 7. The change came through a projection or copy A.
    IWoxPlankHandler* via = record.via;
    // The piece that step 9 leaves out because it already shows the edit. While this is null, no
    // target is left out.
    IWoxPlankHandler* excluded = nullptr;
    WoxPieceRef before;
    bool mirrored = false;
    if (via != nullptr && (via->Flags() & kUpdFlagApplied) == 0) {
        // Taken before the piece changes. It serves as the earlier state in step 9 and as the
        // measure for step 8; where the kind makes no duplicate, step 8 is skipped.
        before = DuplicateOf(*piece);
        // The snapshot is still the via piece's earlier state here. It is kept aside because the
        // record's snapshot is replaced by the duplicate below.
        if (record.previousVia == nullptr && IsStateOf(record.snapshot, via))
            record.previousVia = record.snapshot;
        const API_ActTranPars* tran = WoxSettings().GetOpEnvX()->TransformParams();
        if ((via->Flags() & kUpdFlagMirroredProjection) != 0 && tran != nullptr && record.snapshot != nullptr) {
            // excluded stays null on this branch, so the mirrored projection, when it is a target,
            // is brought up to date from its master in step 9 like the others.
            MirrorMaster(piece, via, record.snapshot.get(), *tran);
            SetMarked(*via, via->Elem().object.isMirrored, false);
            mirrored = true;
        } else {
            ApplyToRelated(piece, record.viaKind, via, record.snapshot.get(), nullptr);
            excluded = via;
        }
        piece->Flags() |= kUpdFlagApplied;
        // From here on the snapshot is the piece's own state before the edit. IsStateOf accepts it
        // through the source GUID, as an unsaved duplicate has no GUID.
        record.snapshot = before;
    }
    // 8. A master whose begin moved keeps its machinings on the material, and the
    //    projection the edit came through is rebuilt too.
    if (before != nullptr && !mirrored && (piece->KindFlags() & kElemKindPlank) != 0) {
        CWoxPlankBody now(piece);
        CWoxPlankBody was(before.get());
        // Only a moved begin counts; a change at the end alone leaves the machinings where they
        // are. If the begin moves out and the length grows from 4.0 to 4.3, they are moved by 0.3;
        // if it moves in and the length drops to 3.7, by -0.3.
        if ((now.bottomLine.p0 - was.bottomLine.p0).Length() > 1e-5) {
            piece->GetMcList().MoveAll(now.bottomLine.length - was.bottomLine.length, 0.0);
            excluded = nullptr;
            via->Flags() |= kUpdFlagBeginMoved;
        } else {
            // The via piece already shows the result. The flag also keeps the target loop of
            // another record from applying to it again if it is a projection.
            via->Flags() |= kUpdFlagApplied;
        }
    }
    // 9.
    for (const auto& [target, kind] : record.targets) {
        if (excluded != nullptr && target == excluded->Guid())
            continue;
        IWoxPlankHandler* related = CachedPiece(target);
        if (related == nullptr || related->DeleteState() != 0)
            continue;
        // A projection can be a target of more than one record; the first one to reach it does the
        // work.
        if (kind == kRefProjection && (related->Flags() & kUpdFlagApplied) != 0)
            continue;
        // Earlier states are handed over only when they really belong to these two pieces. A
        // snapshot of some other element becomes null instead of being compared with the wrong
        // piece.
        ApplyToRelated(related, kind, piece, IsStateOf(record.snapshot, piece) ? record.snapshot.get() : nullptr,
                       IsStateOf(record.previousVia, related) ? record.previousVia.get() : nullptr);
        if (kind == kRefProjection)
            related->Flags() |= kUpdFlagApplied;
    }
    // 10.
    if ((piece->KindFlags() & kElemKindPlank) != 0)
        UpdatePlankProjection(piece, nullptr);
}

// Handles a piece made during the command. A new projection gets a new master, by mirroring or by
// moving a duplicate of the old one; any other piece joins the group and the element layers of its
// source.
void CWoxUpdateBase::ApplyNew(IWoxPlankHandler* piece, WoxUpdateRecord& record)
{
    if (piece->GetProjInfo(nullptr) != 0) {
        const API_ActTranPars* tran = WoxSettings().GetOpEnvX()->TransformParams();
        if ((piece->Flags() & kUpdFlagMirroredProjection) != 0 && tran != nullptr &&
            uint32_t(tran->typeID) == WoxFourCC("MIRR") && record.snapshot != nullptr &&
            MirrorFromProjection(piece, record.snapshot.get(), *tran))
            return;
        // MirrorFromProjection can fail in two ways. Without a master or a duplicate it leaves the
        // projection alone, and a moved master is made here; after a failed mirroring it has
        // marked the projection for deletion, and nothing more is made.
        if (piece->DeleteState() == 0)
            MakeMasterForProjCopy(piece, record.snapshot.get());
        return;
    }
    IWoxPlankHandler* source = record.snapshot.get();
    // A piece the add-on made and then saved again has its own state after the making as its
    // earlier state: it is no copy of anything, and already in the layers it links to.
    if (source != nullptr && source->Guid() == piece->Guid())
        return;
    if (source != nullptr) {
        // The live handler is preferred to the snapshot, so that the group and layer links are
        // those the source has now.
        if (IWoxPlankHandler* cached = CachedPiece(source->Guid()))
            source = cached;
    }
    AttachLike(piece, source, nullptr);
}

// Duplicates the master of the source projection and mirrors the duplicate. On success the
// duplicate joins the master's layers and the new projection is marked for deletion, as it served
// only to carry the mirroring.
bool CWoxUpdateBase::MirrorFromProjection(IWoxPlankHandler* projection, IWoxPlankHandler* sourceSnapshot,
                                          const API_ActTranPars& tran)
{
    const CWoxElemRef* link = MasterRef(*sourceSnapshot);
    if (link == nullptr)
        return false;
    CWoxElemBase* found = WoxSettings().FindElemHandler(link->guid, kPieceMaskAll);
    IWoxPlankHandler* master = found != nullptr ? found->ToPlank() : nullptr;
    if (master == nullptr)
        return false;
    CWoxElemBase* made = master->DuplicateInEnv(1);
    IWoxPlankHandler* copy = made != nullptr ? made->ToPlank() : nullptr;
    if (copy == nullptr)
        return false;
    if (MirrorMaster(copy, projection, sourceSnapshot, tran)) {
        AttachLike(copy, master, nullptr);
        projection->MarkForDelete(false);
        return true;
    }
    // The half-made duplicate must not remain, so both pieces are marked before the failure is
    // reported.
    copy->MarkForDelete(false);
    projection->MarkForDelete(false);
    return false;
}

// Gives a copied projection a master of its own: the old master is duplicated and moved by as much
// as the projection was moved in the drawing. Without the source's snapshot, its view data or its
// master, nothing is made.
void CWoxUpdateBase::MakeMasterForProjCopy(IWoxPlankHandler* projection, IWoxPlankHandler* sourceSnapshot)
{
    // 1. The copy's blocks are its source's: the view and the master come from the source.
    WoxProjInfo info;
    if (projection->GetProjInfo(&info) != 10 && (sourceSnapshot == nullptr || sourceSnapshot->GetProjInfo(&info) != 10))
        return;
    if (sourceSnapshot == nullptr)
        return;
    const CWoxElemRef* link = MasterRef(*sourceSnapshot);
    IWoxPlankHandler* master = link != nullptr ? CachedPiece(link->guid) : nullptr;
    if (master == nullptr)
        return;
    // 2.
    CWoxElemBase* made = master->Duplicate(nullptr, 0);
    IWoxPlankHandler* copy = made != nullptr ? made->ToPlank() : nullptr;
    if (copy == nullptr) {
        // Something was duplicated that is no piece; it is in no container yet, so it has to be
        // deleted here.
        delete made;
        return;
    }
    // The shift in the drawing is turned into a shift in space along the view's axes. With dx = 2,
    // dy = 0.5, xAxis (0, 1, 0) and yAxis (0, 0, 1), the copy moves by (0, 2, 0.5).
    const double dx = projection->Elem().object.pos.x - sourceSnapshot->Elem().object.pos.x;
    const double dy = projection->Elem().object.pos.y - sourceSnapshot->Elem().object.pos.y;
    const Vector3D move = info.xAxis * dx + info.yAxis * dy;
    copy->MoveBy(move.x, move.y, move.z);
    // Marks the copy as finished, so that ApplyNew and AttachLike are not run on it should it turn
    // up among the new pieces.
    copy->Flags() |= kUpdFlagApplied;
    CWoxOpEnv* root = WoxSettings().GetOpEnvX();
    // The container takes the copy over only when Add succeeds; after a refusal it is still this
    // method's to delete.
    if (!root->Container().Add(copy)) {
        delete made;
        return;
    }
    root->CheckLayer(copy->Elem().header.layer);
    // 3.
    AttachToLayersLike(copy, master, projection);
    // 4.
    const int32_t saved = copy->SaveElem(true, true);
    // Attaching to a layer may have saved the copy already. Keeping the maximum means a later 0
    // does not hide an earlier result.
    copy->HighestSaveResult() = std::max(copy->HighestSaveResult(), saved);
    // Without a GUID the copy never reached the host, so it is not reported.
    if (result_ != nullptr && copy->Guid() != APINULLGuid) {
        result_->masters.insert(copy->Guid());
        result_->AddCopy(copy->Guid(), master->Guid());
    }
}

// Does nothing without a source or for a piece already applied. The source's group is taken over
// only when the piece has none, so an existing grouping is not overwritten.
void CWoxUpdateBase::AttachLike(IWoxPlankHandler* piece, IWoxPlankHandler* source, const WoxProjRecord*)
{
    if (source == nullptr || (piece->Flags() & kUpdFlagApplied) != 0)
        return;
    const API_Guid group = source->Elem().header.groupGuid;
    if (piece->Elem().header.groupGuid == APINULLGuid && group != APINULLGuid) {
        SetMarked(*piece, piece->Elem().header.groupGuid, group);
        // The group is entered in the root environment's regroup map as well as in the record.
        WoxSettings().GetOpEnvX()->RegroupMap().Add(group, piece->Guid());
    }
    AttachToLayersLike(piece, source, nullptr);
}

// Attaches the piece to the element layers its source links to. One opened parent may settle
// several links at once, so the loop runs until no link is left or a round settles none. reuseCopy
// may be null; when set, it is passed to the parent in the reuse record.
void CWoxUpdateBase::AttachToLayersLike(IWoxPlankHandler* piece, IWoxPlankHandler* source,
                                        IWoxPlankHandler* reuseCopy)
{
    // The layers with the flags of the source's links: bit 0, another layer owns the piece.
    std::vector<CWoxElemRef> layers;
    for (const CWoxElemRef& r : source->GetElemRefs().Refs())
        if (r.kind == kRefElemLayer)
            layers.push_back(r);
    ElemReuseRecord reuse;
    reuse.copy = reuseCopy;
    // With three links of which the first opens no parent, that one is dropped and two remain; if
    // the next parent settles both, the loop ends after its save.
    while (!layers.empty()) {
        const size_t before = layers.size();
        CWoxElemParent parent;
        bool opened = false;
        try {
            opened = parent.Open(layers.front().guid, true, nullptr, 0);
        } catch (const std::exception&) {
            // An exception while opening is treated like a plain refusal, so one bad link does not
            // stop the others.
            opened = false;
        }
        if (!opened) {
            // A link that names no layer object that opens: the piece still goes to the layers
            // the other links name.
            layers.erase(layers.begin());
            continue;
        }
        // The piece needs a GUID before a parent is asked to attach it. Later rounds find the GUID
        // set and skip this save.
        if (piece->Guid() == APINULLGuid) {
            const int32_t saved = piece->SaveElem(true, true);
            piece->HighestSaveResult() = std::max(piece->HighestSaveResult(), saved);
        }
        parent.AttachPlank(piece, layers, source, nullptr, reuse.copy != nullptr ? &reuse : nullptr, true);
        // The parent keeps what it attached even when the set did not shrink; only the loop
        // ends then, since another round would open the same parent again.
        const bool shrunk = layers.size() < before;
        // Saved before the test below, so that a round that settles no link still keeps what it
        // attached.
        parent.SaveAll();
        if (!shrunk)
            break;
    }
}
