/*
 * Makes a plank or board part of an element layer and gives it projection copies in the layer's
 * drawings. The drawings are derived, not looked up: CollectProjRecords reads them off the copies
 * that the layer's pieces have now or had before, as view axes, a flat origin and a box.
 * AttachPiece first settles links, ownership and group, then collects those records and places
 * copies relative to their origins. CWoxElemParent::AttachPlank sits above it and spreads a list
 * of layer references over the single layers and the master layer. The order counts, since
 * collecting walks the layer's own references and a piece can link only to a copy that has a GUID.
 */
#include "elements/ElemAttach.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "ApiMemo.h"
#include "boards/BoardPanel.h"
#include "boards/BoardingJob.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/ChangeHandler.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemGroup.h"

namespace {

// Reference kinds of an element's drawings.
constexpr int32_t kRefCopyDrawing = 2002;  // projection copy -> the layer whose drawing it is in
// Serves two tests: each origin and axis component of two drawing records, and the summed x and y
// distance between a user's copy and the computed place.
constexpr double kSameDrawingTol = 5e-4;

// Told by the wrapper's dynamic type, so a class derived from the panel counts as a board too, and
// a null pointer gives false.
bool AttachIsBoard(IWoxPlankHandler* piece) { return dynamic_cast<CWoxBoardPanel*>(piece) != nullptr; }
bool AttachIsPlank(IWoxPlankHandler* piece) { return dynamic_cast<CWoxPlankHandlerPlank*>(piece) != nullptr; }

// A temporary piece as it was before the current changes: the change tracker's snapshot, else
// the element as the host still holds it. Null when there is neither.
class PreviousPieceState {
public:
    // The wrapper returned belongs to this object and dies with it, so the object must outlive
    // every use of the wrapper.
    IWoxPlankHandler* Open(IWoxPlankHandler& piece)
    {
        const bool board = AttachIsBoard(&piece);
        if (const WoxTrackedElem* entry = WoxSettings().ChangeHandler().FindElem(piece.Elem()))
            if (entry->HasSnapshot()) {
                // This memo stays the tracker's: haveMemo_ remains false on this path, so the
                // destructor does not dispose of it.
                API_ElementMemo* memo = entry->HasParams() ? &entry->Memo() : nullptr;
                return Make(board, entry->elem, memo);
            }
        // A piece without a GUID is not in the host yet and so has no earlier state there.
        if (piece.Guid() == APINULLGuid)
            return nullptr;
        std::memset(&elem_, 0, sizeof elem_);
        elem_.header.guid = piece.Guid();
        if (ACAPI_Element_Get(&elem_) != NoError)
            return nullptr;
        // A failed memo read is not fatal: the wrapper is then made from the element record alone.
        std::memset(&memo_, 0, sizeof memo_);
        haveMemo_ = ACAPI_Element_GetMemo(&elem_.header.guid, &memo_, kSnapshotMemoMask) == NoError;
        return Make(board, elem_, haveMemo_ ? &memo_ : nullptr);
    }
    ~PreviousPieceState()
    {
        // The wrapper was made with a pointer to memo_, so it goes before the memo's handles are
        // freed.
        made_.reset();
        if (haveMemo_)
            ACAPI_DisposeElemMemoHdls(&memo_);
    }

private:
    IWoxPlankHandler* Make(bool board, const API_Element& elem, API_ElementMemo* memo)
    {
        // The kind comes from the current wrapper, not from the record, because a piece stays a
        // plank or a board across its changes.
        if (board)
            made_ = std::make_unique<CWoxBoardPanel>(elem, memo, true);
        else
            made_ = std::make_unique<CWoxPlankHandlerPlank>(elem, memo, true);
        return made_.get();
    }

    std::unique_ptr<IWoxPlankHandler> made_;
    API_Element elem_{};
    API_ElementMemo memo_{};
    // True only when the host filled memo_, which is when its handles must be disposed of.
    bool haveMemo_ = false;
};

// Whether the host's data of the piece names a projection: the references a wrapper of its
// previous state reads (a wrapper made anew reads them from the host's data of its GUID). A
// piece without any has no drawings to collect, and its previous state need not be made.
bool StoredRefsNameProjection(IWoxPlankHandler& piece)
{
    // Without a GUID the host holds no data to ask.
    if (piece.Guid() == APINULLGuid)
        return false;
    // The wrapper's own blocks, when they are the host's, spare reading them again: every
    // piece of the layer is asked at every attach.
    if (const DataBlockStore* asInHost = piece.BlocksAsInHost())
        return CWoxElemRefSet::StoreHoldsKind(*asInHost, kRefProjection);
    DataBlockStore store;
    store.LoadFromElem(&piece.Elem().header, true, nullptr);
    return CWoxElemRefSet::StoreHoldsKind(store, kRefProjection);
}

// What saving the piece would do now, or the save recorded on it, whichever is larger.
int32_t PieceSaveState(IWoxPlankHandler& piece)
{
    // CollectProjRecords compares this value between a piece and its copy, to pair only those in
    // the same state.
    return std::max(piece.SaveElem(false, false), piece.HighestSaveResult());
}

// The copy's drawing axes against the master piece's body; its projection kind.
int32_t DrawingAxesOfCopy(IWoxPlankHandler& copy, IWoxPlankHandler& master, Vector3D& x, Vector3D& y, Vector3D& z)
{
    // A plank's axes depend on the master, whose body is built here; a board's come from the
    // copy's own projected face and leave the master unused.
    if (auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(&copy)) {
        CWoxPlankBody body(&master);
        plank->GetProjAxes(body, x, y, z);
        return plank->GetProjInfo(nullptr);
    }
    // The caller must pass a plank or a board, as the cast is not tested; CollectProjRecords
    // passes over other types beforehand.
    auto* board = dynamic_cast<CWoxBoardPanel*>(&copy);
    PlanePolygon face;
    board->GetProjFace(face);
    x = face.XDir();
    y = face.YDir();
    z = PlaneNormal(face.plane);
    return board->GetProjInfo(nullptr);
}

// The box is ordered x min, y min, x max, y max and only grows: {2, 3, 2, 3} widened by (1, 4, 5,
// 6) becomes {1, 3, 5, 6}.
void WidenDrawingBox(double box[4], double x1, double y1, double x2, double y2)
{
    box[0] = std::min(box[0], x1);
    box[1] = std::min(box[1], y1);
    box[2] = std::max(box[2], x2);
    box[3] = std::max(box[3], y2);
}

// The field must lie inside the piece's own element record, because its offset there picks the
// mask bytes. A 4-byte field at offset 40 sets mask bytes 40 to 43, which marks just that field as
// changed for the host.
template <typename T>
void SetAttachField(IWoxPlankHandler& piece, T& field, const T& value)
{
    field = value;
    API_Element& elem = piece.Elem();
    const size_t offset = size_t(reinterpret_cast<const uint8_t*>(&field) - elem.bytes);
    std::memset(piece.GetElemMask()->bytes + offset, 0xFF, sizeof field);
}

WoxCutPlaneSettings AttachProjCut(const ElemCutPlane& c)
{
    WoxCutPlaneSettings out;
    out.use = c.use != 0;
    out.force = c.absolute != 0;
    out.height = c.height;
    return out;
}

// Every reference of the piece dropped: a duplicate carries its source's blocks.
void ClearCopyRefs(IWoxPlankHandler& piece)
{
    // The loop walks a copy of the list, since Remove alters the original.
    CWoxElemRefSet& refs = piece.GetElemRefs();
    const std::vector<CWoxElemRef> all = refs.Refs();
    for (const CWoxElemRef& r : all)
        refs.Remove(r);
}

}  // namespace

// Orders by the first component that differs by more than the tolerance: origin first, then the x
// and y rows. Origins 1.0000 and 1.0004 count as equal and the next component decides. Kind,
// index, z row and box play no part.
int CompareDrawingRecords(const ElemDrawingRecord& a, const ElemDrawingRecord& b)
{
    const double va[8] = {a.originX, a.originY, a.xRow[0], a.xRow[1], a.xRow[2], a.yRow[0], a.yRow[1], a.yRow[2]};
    const double vb[8] = {b.originX, b.originY, b.xRow[0], b.xRow[1], b.xRow[2], b.yRow[0], b.yRow[1], b.yRow[2]};
    for (int i = 0; i < 8; ++i)
        if (std::fabs(va[i] - vb[i]) > kSameDrawingTol)
            return va[i] < vb[i] ? -1 : 1;
    return 0;
}

bool SameDrawing(const ElemDrawingRecord& existing, const ElemDrawingRecord& added)
{
    if (existing.kind != added.kind)
        return false;
    // Index 0 never matches by index, only by place. Two records of one kind with index 3 are the
    // same drawing even when their origins lie 2.0 apart.
    return (existing.index != 0 && existing.index == added.index) || CompareDrawingRecords(existing, added) == 0;
}

// Prefers the first piece of exactly the same class and falls back to the first one found of any
// class; null when the layer has no other piece. References with flag bit 1 and the piece itself
// are passed over.
IWoxPlankHandler* FindSiblingPiece(IWoxPlankHandler& piece, CWoxElem& layer)
{
    IWoxPlankHandler* any = nullptr;
    const std::vector<CWoxElemRef> refs = layer.Refs().Refs().Refs();
    for (const CWoxElemRef& r : refs) {
        if ((r.kind != kRefLayerPlank && r.kind != kRefLayerBoard) || (r.flags & 2) != 0 || r.guid == piece.Guid())
            continue;
        IWoxPlankHandler* found = WoxSettings().FindPlankHandler(r.guid, false);
        if (found == nullptr)
            continue;
        if (typeid(*found) == typeid(piece))
            return found;
        if (any == nullptr)
            any = found;
    }
    return any;
}

// Pass 0 reads the pieces as they are now, pass 1 as they were before the current changes, so a
// drawing whose copies have just been removed can still be found. Both passes feed one list, where
// records of the same drawing are merged.
bool CWoxElem::CollectProjRecords(std::vector<ElemDrawingRecord>& records, CWoxElem* other)
{
    // 1.
    records.reserve(records.size() + 4);
    // Records of several layers can be merged only when their origins refer to one common point,
    // hence the other layer's origin.
    const Vector3D origin = (other != nullptr ? other : this)->Outline().origin;
    const std::vector<CWoxElemRef> layerRefs = refs_.Refs().Refs();
    // The layer's pieces as the first pass finds them, for the second: the cache keeps a
    // wrapper once made.
    std::vector<IWoxPlankHandler*> pieces;
    pieces.reserve(layerRefs.size());
    // Only a piece with projections gives records: the others are passed over before their
    // body is built or their save is tried (an element's layer holds every piece of the
    // element, and each piece attached collects again).
    auto namesProjection = [](IWoxPlankHandler& p) {
        const std::vector<CWoxElemRef>& links = p.GetElemRefs().Refs();
        return std::any_of(links.begin(), links.end(),
                           [](const CWoxElemRef& link) { return link.kind == kRefProjection; });
    };
    for (int pass = 0; pass < 2; ++pass) {
        // 2.
        const size_t count = pass == 0 ? layerRefs.size() : pieces.size();
        for (size_t i = 0; i < count; ++i) {
            IWoxPlankHandler* found = nullptr;
            if (pass == 0) {
                const CWoxElemRef& ref = layerRefs[i];
                if (ref.kind != kRefLayerPlank && ref.kind != kRefLayerBoard)
                    continue;
                found = WoxSettings().FindPlankHandler(ref.guid, false);
                if (found == nullptr || (ref.kind == kRefLayerPlank ? !AttachIsPlank(found) : !AttachIsBoard(found)))
                    continue;
                // Kept before the projection test below, because a piece that has lost its
                // projections may still have had some in its previous state.
                pieces.push_back(found);
            } else {
                found = pieces[i];
            }
            // Made only for a piece whose earlier state is read: it holds a whole record.
            std::unique_ptr<PreviousPieceState> previousPiece;
            IWoxPlankHandler* piece = found;
            int32_t state = 0;
            if (pass == 0) {
                if (!namesProjection(*found))
                    continue;
                state = PieceSaveState(*found);
            } else {
                // Cheap test first: opening the previous state means reading a whole element and
                // its memo.
                if (!StoredRefsNameProjection(*found))
                    continue;
                previousPiece = std::make_unique<PreviousPieceState>();
                if ((piece = previousPiece->Open(*found)) == nullptr)
                    continue;
            }
            // Needed again in pass 1, where the tracker's snapshot may hold other references than
            // the host's data just tested.
            if (!namesProjection(*piece))
                continue;
            const std::vector<CWoxElemRef> pieceRefs = piece->GetElemRefs().Refs();
            Vector3D at;
            if (!piece->GetRefPoint(at))
                continue;
            const Vector3D rel = at - origin;
            // True when the piece itself links back to this layer; its copies are then accepted
            // whatever layer their drawing link names.
            const bool pieceNamesLayer = [&] {
                const CWoxElemRef* back = piece->GetElemRefs().FindByTarget(Guid());
                return back != nullptr && back->kind == kRefElemLayer;
            }();
            for (const CWoxElemRef& link : pieceRefs) {
                if (link.kind != kRefProjection)
                    continue;
                IWoxPlankHandler* copyFound = WoxSettings().FindPlankHandler(link.guid, false);
                if (copyFound == nullptr || (!AttachIsPlank(copyFound) && !AttachIsBoard(copyFound)))
                    continue;
                std::unique_ptr<PreviousPieceState> previousCopy;
                IWoxPlankHandler* copy = copyFound;
                int32_t copyState = 0;
                if (pass == 0) {
                    copyState = PieceSaveState(*copyFound);
                } else {
                    previousCopy = std::make_unique<PreviousPieceState>();
                    if ((copy = previousCopy->Open(*copyFound)) == nullptr)
                        continue;
                }
                // In pass 0 a copy counts only when its save state equals its piece's, since
                // position and axes are read from both together. In pass 1 both values stay 0 and
                // the test always passes.
                if (copyState != state)
                    continue;
                const CWoxElemRef* drawing = copy->GetElemRefs().FindByKind(kRefCopyDrawing);
                if (!((drawing != nullptr && drawing->guid == Guid()) || pieceNamesLayer))
                    continue;
                ElemDrawingRecord rec;
                rec.head = copy->Elem().header;
                Vector3D x, y, z;
                rec.kind = DrawingAxesOfCopy(*copy, *piece, x, y, z);
                // The index comes from the piece's link to the copy, not from the copy's own
                // drawing link.
                rec.index = link.value;
                const double xr[3] = {x.x, x.y, x.z}, yr[3] = {y.x, y.y, y.z}, zr[3] = {z.x, z.y, z.z};
                std::copy(xr, xr + 3, rec.xRow);
                std::copy(yr, yr + 3, rec.yRow);
                std::copy(zr, zr + 3, rec.zRow);
                const API_Coord pos = copy->Elem().object.pos;
                // Takes the piece's offset, seen along the view axes, off the copy's position,
                // leaving the place where the layer's origin would be drawn. With the copy at (10,
                // 5), rel (2, 0, 3), x (1, 0, 0) and y (0, 0, 1), the origin is (8, 2). Copies of
                // one drawing thus give the same origin wherever their pieces lie.
                rec.originX = pos.x - x.Dot(rel);
                rec.originY = pos.y - y.Dot(rel);
                // The box starts as the origin point, so it is valid even for a copy without an
                // extent.
                rec.box[0] = rec.box[2] = rec.originX;
                rec.box[1] = rec.box[3] = rec.originY;
                API_Box3D extent{};
                copy->GetBox(extent, 0);
                // An extent empty in both directions is left out; a zeroed one would pull the box
                // to (0, 0).
                if (extent.xMax > extent.xMin || extent.yMax > extent.yMin)
                    WidenDrawingBox(rec.box, extent.xMin, extent.yMin, extent.xMax, extent.yMax);
                // The first record found keeps its header, axes and index, and later ones only
                // widen its box. As pass 0 runs first, the present state wins over the earlier
                // one.
                auto same = std::find_if(records.begin(), records.end(),
                                         [&](const ElemDrawingRecord& e) { return SameDrawing(e, rec); });
                if (same != records.end())
                    WidenDrawingBox(same->box, rec.box[0], rec.box[1], rec.box[2], rec.box[3]);
                else
                    records.push_back(rec);
            }
        }
    }
    // 3.
    return !records.empty();
}

bool CWoxElemParent::CollectProjItems(std::vector<ElemDrawingRecord>& records)
{
    CWoxElem* master = GetMasterElem();
    if (master == nullptr)
        return false;
    // The master goes first: its origin is the reference for the other layers, and its records are
    // the ones theirs are merged into. The result is true even when no record was found.
    master->CollectProjRecords(records);
    for (auto& layer : layers_)
        if (layer.get() != master)
            layer->CollectProjRecords(records, master);
    return true;
}

// Bits 0 and 1 of flags both clear mean that this layer owns the piece. Only then does the piece
// join the layer's group and do other layers' links lose their ownership.
bool CWoxElem::AttachPiece(IWoxPlankHandler* piece, const API_Guid& elemGuid, ElemReuseRecord* reuse, uint8_t flags,
                           IWoxPlankHandler* sibling, std::vector<IWoxPlankHandler*>* siblingCopies,
                           CWoxElemPlankDef** entry)
{
    CWoxOpEnv* env = WoxSettings().GetOpEnvX();
    CWoxOpEnv* root = env->GetRoot();
    auto* pieceBoard = dynamic_cast<CWoxBoardPanel*>(piece);
    // 1.
    const int32_t kind = pieceBoard != nullptr ? kRefLayerBoard : kRefLayerPlank;
    env->CheckLayer(Elem().header.layer);
    // 2.
    if (pieceBoard == nullptr) {
        // The entry is written only when a plank set is already loaded, so the caller must preset
        // it.
        if (planks_ != nullptr) {
            CWoxElemPlankDef* added = planks_->AddExistingPlank(piece, false);
            if (entry != nullptr)
                *entry = added;
        }
    } else if (boarding_ != nullptr) {
        // The search keeps a board that is attached again from being listed twice.
        std::vector<CWoxBoardPanel*>& boards = boarding_->BoardList().Boards();
        if (std::find(boards.begin(), boards.end(), pieceBoard) == boards.end())
            boards.push_back(pieceBoard);
    }
    // 3.
    std::vector<IWoxPlankHandler*> ownList;
    // ownList is declared outside this block because siblingCopies points to it until the records
    // are worked through.
    if (sibling != nullptr && siblingCopies == nullptr) {
        for (const CWoxElemRef& r : std::vector<CWoxElemRef>(sibling->GetElemRefs().Refs()))
            if (r.kind == kRefProjection)
                if (IWoxPlankHandler* c = WoxSettings().FindPlankHandler(r.guid, false))
                    ownList.push_back(c);
        siblingCopies = &ownList;
    }
    // 4.
    for (const CWoxElemRef& r : std::vector<CWoxElemRef>(piece->GetElemRefs().Refs())) {
        if (r.kind != kRefProjection)
            continue;
        IWoxPlankHandler* c = WoxSettings().FindPlankHandler(r.guid, false);
        if (c == nullptr)
            continue;
        const CWoxElemRef* drawing = c->GetElemRefs().FindByKind(kRefCopyDrawing);
        // Copies of the piece already in this layer's or the target's drawing go, as the records
        // below would give it a second one there. Copies in other drawings stay.
        if (drawing != nullptr && (drawing->guid == Guid() || drawing->guid == elemGuid)) {
            c->MarkForDelete(false);
            piece->GetElemRefs().Remove(r);
        }
    }
    const bool own = (flags & 3) == 0;
    // 5.
    if (own && piece->Guid() != APINULLGuid) {
        // Looks for the first other own piece of the same kind. The piece needs a GUID, since the
        // regroup map lists members by GUID.
        for (const CWoxElemRef& r : refs_.Refs().Refs()) {
            if (r.kind != kind || r.flags != 0 || r.guid == piece->Guid())
                continue;
            IWoxPlankHandler* existing = WoxSettings().FindPlankHandler(r.guid, false);
            const API_Guid group = existing != nullptr ? existing->Elem().header.groupGuid : APINULLGuid;
            if (group != APINULLGuid) {
                SetAttachField(*piece, piece->Elem().header.groupGuid, group);
                root->RegroupMap().Add(group, piece->Guid());
            }
            // Only that first piece is asked, even when it cannot be opened or has no group.
            break;
        }
    }
    // 6.
    uint8_t linkFlags = flags;
    // 7.
    if (own) {
        for (const CWoxElemRef& r : std::vector<CWoxElemRef>(piece->GetElemRefs().Refs())) {
            if (r.kind != kRefElemLayer)
                continue;
            if (r.guid == Guid()) {
                linkFlags &= uint8_t(~1u);
                continue;
            }
            // The other layer's link to the piece: another layer owns it now.
            CWoxElem* open = parent_ != nullptr ? parent_->FindElem(r.guid) : nullptr;
            // An open layer is changed in its list in memory and left to its own save. Bit 0 turns
            // an owning link with flags 0 into 1, so the piece no longer counts among that layer's
            // own.
            if (open != nullptr) {
                const CWoxElemRef* link = open->Refs().Refs().FindByTarget(piece->Guid());
                if (link != nullptr && link->kind == kind) {
                    CWoxElemRef changed = *link;
                    changed.flags |= 1;
                    open->Refs().Refs().Set(changed);
                }
                continue;
            }
            // A layer that is not open has its references loaded, changed and saved at once; a
            // failed save throws.
            CWoxElemRefList other;
            if (!other.Load(r.guid, false))
                continue;
            const CWoxElemRef* link = other.Refs().FindByTarget(piece->Guid());
            if (link != nullptr && link->kind == kind) {
                CWoxElemRef changed = *link;
                changed.flags |= 1;
                other.Refs().Set(changed);
                if (GSErrCode err = other.Save(false))
                    ThrowAcadErrorElem(err, r.guid, "CWoxElem::AttachPiece");
            }
        }
    }
    refs_.Refs().Add(kind, piece->Guid(), 0, linkFlags);
    // 8.
    if ((flags & 1) == 0)
        piece->GetElemRefs().Add(kRefElemLayer, Guid(), 0, flags);
    // 9.
    if (reuse != nullptr && reuse->skip)
        return true;
    // 10.
    Vector3D at;
    // The links in both lists are already made at this point; false says only that no drawing
    // copies could be placed.
    if (!piece->GetRefPoint(at))
        return false;
    const Vector3D rel = at - raw_.origin;
    std::vector<ElemDrawingRecord> records;
    // The piece is linked by now, so it is walked as well, and its previous state can still name a
    // drawing whose copy was marked for deletion above.
    CollectProjRecords(records);
    // A sibling in another layer of the element adds that layer's drawings, measured from this
    // layer's origin to fit the offset rel.
    if (sibling != nullptr && parent_ != nullptr) {
        const CWoxElemRef* siblingLayer = sibling->GetElemRefs().FindByKind(kRefElemLayer);
        if (siblingLayer != nullptr && siblingLayer->guid != Guid())
            if (CWoxElem* other = parent_->FindElem(siblingLayer->guid))
                other->CollectProjRecords(records, this);
    }
    auto namesThisElement = [&](const API_Guid& g) {
        return g == Guid() || (parent_ != nullptr && parent_->FindElem(g) != nullptr);
    };
    auto linksByLayer = [&](const API_Guid& g) {
        const CWoxElemRef* r = refs_.Refs().FindByTarget(g);
        return g == Guid() || (r != nullptr && r->kind == kRefLayerLink);
    };
    // 11.
    for (const ElemDrawingRecord& rec : records) {
        IWoxPlankHandler* templ = nullptr;
        if (siblingCopies != nullptr) {
            // With a list of sibling copies, the piece follows its sibling. For index 3, a sibling
            // copy of this element with index 3 becomes the template. Copies of this element with
            // only 1 and 2 skip the record, and so does an empty list. If only another element has
            // a copy with index 3, the copy is made without a template. Without a list every
            // record is served.
            bool thisElemOtherIndex = false, otherElemSameIndex = false;
            for (IWoxPlankHandler* c : *siblingCopies) {
                const CWoxElemRef* g = c->GetElemRefs().FindByKind(kRefCopyDrawing);
                if (g == nullptr)
                    continue;
                if (namesThisElement(g->guid)) {
                    if (g->value == rec.index) {
                        templ = c;
                        break;
                    }
                    thisElemOtherIndex = true;
                } else if (g->value == rec.index) {
                    otherElemSameIndex = true;
                }
            }
            if (templ == nullptr && (thisElemOtherIndex || !otherElemSameIndex))
                continue;
        }
        if (!AttachIsPlank(piece) && pieceBoard == nullptr) {
            AppendLog("Unsupported type attached, cannot create projection. Please update element manually\n");
            continue;
        }
        // The duplicate belongs to made until the container takes it; on an exception, or when the
        // user's copy is used instead, it is freed here.
        std::unique_ptr<CWoxElemBase> made(piece->Duplicate(nullptr, 0));
        IWoxPlankHandler* copy = made != nullptr ? made->ToPlank() : nullptr;
        if (copy == nullptr)
            throw std::runtime_error("CWoxElem::AttachPiece: the piece could not be copied");
        // Otherwise the copy would carry the piece's layer and projection links as its own.
        ClearCopyRefs(*copy);
        copy->Flags() |= kElemFlagScopeMarks;
        WoxProjRecord view;
        view.type = 10;
        view.a = {rec.xRow[0], rec.xRow[1], rec.xRow[2]};
        view.b = {rec.yRow[0], rec.yRow[1], rec.yRow[2]};
        view.c = {rec.zRow[0], rec.zRow[1], rec.zRow[2]};
        // A record whose source copy has no GUID gives no usable story, so the piece's own is
        // taken.
        const int16_t story = rec.head.guid != APINULLGuid ? rec.head.floorInd : piece->Elem().header.floorInd;
        copy->ProjInit(view, piece, story);
        // The cut plane applies only to a view along the vertical, up or down; 0.999 allows about
        // 2.6 degrees of tilt.
        if (std::fabs(rec.zRow[2]) > 0.999)
            copy->SetCutPlane(AttachProjCut(settings_.projCut), true);
        SetAttachField(*copy, copy->Elem().header.groupGuid, rec.head.groupGuid);
        // The reverse of the step in CollectProjRecords: with origin (8, 2) and the same axes, a
        // piece at rel (4, 0, 3) is drawn at (12, 5).
        const API_Coord pos{rec.originX + view.a.Dot(rel), rec.originY + view.b.Dot(rel)};
        SetAttachField(*copy, copy->Elem().object.pos, pos);
        // The sibling's copy in this drawing lends its display.
        if (sibling != nullptr) {
            for (const CWoxElemRef& r : std::vector<CWoxElemRef>(sibling->GetElemRefs().Refs())) {
                if (r.kind != kRefProjection || r.value != rec.index)
                    continue;
                IWoxPlankHandler* model = WoxSettings().FindPlankHandler(r.guid, false);
                const CWoxElemRef* g = model != nullptr ? model->GetElemRefs().FindByKind(kRefCopyDrawing) : nullptr;
                // The sibling's copy counts only if its drawing belongs to this layer or to one
                // linked with it.
                if (g == nullptr || !linksByLayer(g->guid))
                    continue;
                auto* planks = dynamic_cast<CWoxPlankHandlerPlank*>(copy);
                auto* modelPlank = dynamic_cast<CWoxPlankHandlerPlank*>(model);
                auto* boards = dynamic_cast<CWoxBoardPanel*>(copy);
                auto* modelBoard = dynamic_cast<CWoxBoardPanel*>(model);
                if (planks != nullptr && modelPlank != nullptr) {
                    planks->CopyDisplayFrom(*modelPlank);
                } else if (boards != nullptr && modelBoard != nullptr) {
                    boards->CopyDisplayParams(*modelBoard);
                } else {
                    // A plank and a board share no display settings here, so only story, layer and
                    // group are carried over.
                    SetAttachField(*copy, copy->Elem().header.floorInd, model->Elem().header.floorInd);
                    SetAttachField(*copy, copy->Elem().header.layer, model->Elem().header.layer);
                    SetAttachField(*copy, copy->Elem().header.groupGuid, model->Elem().header.groupGuid);
                }
                break;
            }
        }
        // A copy the user made at this place is taken over.
        IWoxPlankHandler* target = copy;
        if (reuse != nullptr && reuse->copy != nullptr && !reuse->used) {
            const API_Coord at2 = reuse->copy->Elem().object.pos;
            // Offsets of 0.0002 in x and y sum to 0.0004 and match; 0.0003 in each sum to 0.0006
            // and do not. The used flag lets the copy serve one drawing only.
            if (std::fabs(at2.x - pos.x) + std::fabs(at2.y - pos.y) < kSameDrawingTol) {
                IWoxPlankHandler* kept = reuse->copy;
                // The group is read from the new copy beforehand and set again after AssignFrom,
                // so that it is also marked in the mask.
                const API_Guid group = copy->Elem().header.groupGuid;
                kept->AssignFrom(*copy);
                SetAttachField(*kept, kept->Elem().header.groupGuid, group);
                if (group != APINULLGuid && kept->Guid() != APINULLGuid)
                    root->RegroupMap().Add(group, kept->Guid());
                kept->Flags() |= kElemFlagScopeMarks;
                reuse->used = true;
                target = kept;
            }
        }
        // The template comes after the sibling's display and so has the last word on story, layer
        // and group of a new copy.
        if (target == copy && templ != nullptr) {
            SetAttachField(*copy, copy->Elem().header.floorInd, templ->Elem().header.floorInd);
            SetAttachField(*copy, copy->Elem().header.layer, templ->Elem().header.layer);
            SetAttachField(*copy, copy->Elem().header.groupGuid, templ->Elem().header.groupGuid);
        }
        // The copy drawn from the piece.
        if (auto* p = dynamic_cast<CWoxPlankHandlerPlank*>(target))
            CWoxPlankHandlerPlank::MasterToProj(10, *p, dynamic_cast<CWoxPlankHandlerPlank&>(*piece), nullptr,
                                                nullptr);
        else
            dynamic_cast<CWoxBoardPanel&>(*target).UpdateFromMaster(kRefProjection, *pieceBoard, nullptr, nullptr);
        // The link to the master drops flag bit 1 and keeps bit 0.
        target->GetElemRefs().Add(kRefMaster, piece->Guid(), rec.index, uint8_t(flags & ~2u));
        // Names elemGuid, which may be another layer than this one: AttachPlank passes the plank's
        // own layer while the master does the work.
        target->GetElemRefs().Add(kRefCopyDrawing, elemGuid, rec.index, 0);
        if (target == copy) {
            // Added before made lets go, so a refused copy still has an owner when the exception
            // leaves.
            if (!root->Container().Add(copy))
                throw std::runtime_error("CWoxElem::AttachPiece: the copy could not be kept");
            made.release();
            // Saved after both links are set, so they go with it, and before the piece's link
            // below, which needs the copy's GUID.
            const int32_t saved = copy->SaveElem(true, true);
            copy->HighestSaveResult() = std::max(copy->HighestSaveResult(), saved);
        }
        // Only when both are still ungrouped is a new group made of them; an existing group is not
        // touched.
        if (target->Elem().header.groupGuid == APINULLGuid && templ != nullptr &&
            templ->Elem().header.groupGuid == APINULLGuid && target->Guid() != APINULLGuid &&
            templ->Guid() != APINULLGuid) {
            ElemGroup group;
            group.AddElem(target->Elem().header);
            group.AddElem(templ->Elem().header);
            if (group.CreateGroup(false) == NoError && group.groupGuid != APINULLGuid) {
                target->Elem().header.groupGuid = group.groupGuid;
                templ->Elem().header.groupGuid = group.groupGuid;
            }
        }
        if (target->Guid() != APINULLGuid)
            piece->GetElemRefs().Add(kRefProjection, target->Guid(), rec.index, 0);
    }
    // 12.
    if (reuse != nullptr && reuse->copy != nullptr && !reuse->used) {
        // The user's copy matched no drawing, so it is deleted; marking it used keeps a later call
        // with the same record from handling it again.
        reuse->copy->MarkForDelete(false);
        reuse->used = true;
    }
    return true;
}

// A board is attached fully to each named layer. A plank is only linked to its named layers, and
// the master's AttachPiece then makes the copies. True when a reference named a layer of this
// element; references to other elements stay in the list untouched.
bool CWoxElemParent::AttachPlank(IWoxPlankHandler* piece, std::vector<CWoxElemRef>& refs, IWoxPlankHandler* sibling,
                                 std::vector<IWoxPlankHandler*>* siblingCopies, ElemReuseRecord* reuse, bool remove)
{
    // 1.
    CWoxElem& master = GetMasterElemX();
    API_Guid elemGuid = master.Guid();
    CWoxOpEnv* env = WoxSettings().GetOpEnvX();
    const bool board = AttachIsBoard(piece);
    uint8_t bits = 0;
    bool masterNamed = false, took = false;
    // 2.
    for (size_t i = 0; i < refs.size();) {
        CWoxElem* layer = FindElem(refs[i].guid);
        if (layer == nullptr) {
            ++i;
            continue;
        }
        // Read before the entry is erased. After an erase i stays, because the next entry has
        // moved into its place.
        const uint8_t c = refs[i].flags & 1;
        if (remove)
            refs.erase(refs.begin() + std::ptrdiff_t(i));
        else
            ++i;
        env->CheckLayer(layer->Elem().header.layer);
        took = true;
        if (layer == &master) {
            bits |= c;
            masterNamed = true;
            continue;
        }
        IWoxPlankHandler* layerSibling = sibling != nullptr ? sibling : FindSiblingPiece(*piece, *layer);
        // The user's copy is not offered here: the reuse record is reserved for the master's call.
        if (board) {
            layer->AttachPiece(piece, layer->Guid(), nullptr, c, layerSibling, siblingCopies);
        } else {
            layer->Refs().Refs().Add(kRefLayerPlank, piece->Guid(), 0, c);
            piece->GetElemRefs().Add(kRefElemLayer, layer->Guid(), 0, 0);
            elemGuid = layer->Guid();
            // Bit 1 tells the master's AttachPiece that the plank belongs to another layer: c = 0
            // gives 2 and c = 1 gives 3, neither of which counts as own. With several such layers
            // the last one sets both this and the drawing's target.
            bits = uint8_t(c | 2);
        }
    }
    // 3.
    if (took && (masterNamed || !board)) {
        // Reached for a plank whenever a layer took it, but for a board only when the master
        // itself was named.
        IWoxPlankHandler* masterSibling = sibling != nullptr ? sibling : FindSiblingPiece(*piece, master);
        master.AttachPiece(piece, elemGuid, reuse, bits, masterSibling, siblingCopies);
    }
    return took;
}
