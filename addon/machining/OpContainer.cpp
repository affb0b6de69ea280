#include "machining/OpContainer.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpServices.h"
#include "pieces/ElemBase.h"
#include "pieces/PlankHandler.h"
#include "shell/DataBlockStore.h"
#include "shell/MemBuffers.h"

namespace {

constexpr int32_t kBlockWriteChunk = 4064;
constexpr int32_t kHeadSize = 24;    // an operation's head, and a target
constexpr int32_t kFlagsEndings = 0x25;            // partners, by the operation, keep a tenon's length
constexpr int32_t kFlagsEndingsUnreferenced = 0x35;  // the same, only when no machining refers to it
constexpr int32_t kFlagsMirrorKeepMc = 0x09;
constexpr int32_t kFlagsMirrorWithMc = 0x05;

int32_t ContainerOpIdOf(const CWoxMcBase& mc) { return McValueToInt(mc.par[15]); }

// Whether the piece's machining list holds a machining of the operation.
bool PieceHasMcOf(CWoxElemBase* piece, int32_t opId)
{
    IWoxPlankHandler* plank = piece != nullptr ? piece->ToPlank() : nullptr;
    return plank != nullptr && opId > 0 && plank->GetMcList().FindByOp(opId) != nullptr;
}

}  // namespace

CWoxOpContainer::CWoxOpContainer(CWoxElemBase* owner) : owner_(owner) {}

CWoxOpContainer::~CWoxOpContainer() { Clear(); }

void CWoxOpContainer::GiveBackId(int32_t id)
{
    if (id == nextId_)
        --nextId_;
}

void CWoxOpContainer::Clear()
{
    ops_.clear();
    nextId_ = 0;
    reserved_ = 0;
}

void CWoxOpContainer::Append(CWoxOpBase* op)
{
    std::unique_ptr<CWoxOpBase> owned(op);
    ops_.push_back(std::move(owned));
}

CWoxOpBase* CWoxOpContainer::FindById(int32_t id, size_t* index) const
{
    for (size_t i = 0; i < ops_.size(); ++i)
        if (ops_[i]->id == id) {
            if (index != nullptr)
                *index = i;
            return ops_[i].get();
        }
    if (index != nullptr)
        *index = ops_.size();
    return nullptr;
}

size_t CWoxOpContainer::IndexOf(const CWoxOpBase* op) const
{
    for (size_t i = 0; i < ops_.size(); ++i)
        if (ops_[i].get() == op)
            return i;
    return ops_.size();
}

void CWoxOpContainer::RemoveAt(size_t index)
{
    if (index < ops_.size())
        ops_.erase(ops_.begin() + long(index));
}

bool CWoxOpContainer::OwnerHasMcOf(int32_t opId) const { return PieceHasMcOf(owner_, opId); }

size_t CWoxOpContainer::RemoveOp(size_t index, int32_t flags)
{
    // 1. and 2.
    if (index >= ops_.size())
        return ops_.size();
    CWoxOpBase* op = ops_[index].get();
    if (op->applyDepth != 0)
        return ops_.size();
    // 3.
    if ((flags & kOpRemoveUnreferenced) != 0 && OwnerHasMcOf(op->id))
        return ops_.size();
    // While its partners and machinings go, the pieces change (a tenon gives its length
    // back, a partner's removal asks its own partners, machinings leaving the list notify
    // this container), which can reach this operation again: it counts as busy meanwhile,
    // the same mark an operation carries while it applies itself, so that nothing removes it
    // under its feet and it is deleted exactly once, here.
    ++op->applyDepth;
    struct Restore {
        CWoxOpBase* op;
        ~Restore()
        {
            if (op != nullptr)
                --op->applyDepth;
        }
    } restore{op};
    // 4. The partners let go of this operation.
    if ((flags & kOpRemovePartners) != 0 && owner_ != nullptr) {
        const API_Guid ownerGuid = owner_->Guid();
        const std::vector<CWoxOpTarget> targets = op->targets;
        for (const CWoxOpTarget& target : targets) {
            IWoxPlankHandler* piece = FindOpPiece(target.guid);
            if (piece == nullptr)
                continue;
            CWoxOpContainer& other = piece->GetOpContainer();
            for (size_t j = other.ops_.size(); j-- > 0;) {
                if (j >= other.ops_.size() || other.ops_[j]->id != target.partnerId)
                    continue;
                CWoxOpBase* partner = other.ops_[j].get();
                if (partner == op)
                    continue;
                // What was detached so far stays detached.
                if ((flags & kOpRemoveUnreferenced) != 0 && PieceHasMcOf(piece, partner->id))
                    return ops_.size();
                bool gone = false;
                for (size_t k = partner->targets.size(); k-- > 0;) {
                    if (partner->targets[k].guid != ownerGuid)
                        continue;
                    if (partner->targets.size() == 1) {
                        other.RemoveOp(j, flags & ~kOpRemovePartners);
                        gone = other.IndexOf(partner) == other.ops_.size();
                        break;
                    }
                    partner->targets.erase(partner->targets.begin() + long(k));
                }
                if (!gone && partner->targets.empty())
                    other.RemoveOp(other.IndexOf(partner), flags & ~kOpRemovePartners);
            }
        }
    }
    // 5.
    if ((flags & kOpRemoveKeepMc) == 0) {
        IWoxPlankHandler* plank = owner_ != nullptr ? owner_->ToPlank() : nullptr;
        if (plank != nullptr && (flags & kOpRemoveMcById) != 0)
            RemoveOpMachinings(plank->GetMcList(), op->id);
        else if (plank != nullptr && (flags & kOpRemoveMcByOp) != 0)
            op->RemoveMachinings(owner_, plank->GetMcList(), flags);
    }
    // 6. Other removals meanwhile may have moved it.
    restore.op = nullptr;
    --op->applyDepth;
    RemoveAt(IndexOf(op));
    return ops_.size();
}

int32_t CWoxOpContainer::RemoveById(int32_t id, int32_t flags)
{
    size_t index = 0;
    if (FindById(id, &index) == nullptr)
        return 0;
    RemoveOp(index, flags);
    return 1;
}

void CWoxOpContainer::Save(DataBlockStore& store)
{
    // The machining-id counter must survive a piece without operations: ids handed out
    // once are never handed out again.
    if (ops_.empty() && reserved_ == 0) {
        store.SetBlock(kOpContainerTag, 0, 0, nullptr);
        return;
    }
    CMemWriter writer(kBlockWriteChunk);
    const int32_t header[4] = {0, nextId_, int32_t(ops_.size()), reserved_};
    writer.Write(header, int32_t(sizeof header));
    for (auto& op : ops_)
        op->Write(writer);
    std::unique_ptr<char, decltype(&std::free)> bytes(writer.ToBuffer(), &std::free);
    store.SetBlock(kOpContainerTag, writer.Total(), 0, bytes.get());
}

void CWoxOpContainer::Load(const DataBlockStore& store)
{
    // 1. and 2.
    Clear();
    const DataBlockHeader* header = nullptr;
    const char* bytes = store.Find(kOpContainerTag, &header);
    if (bytes == nullptr || header->version != 0)
        return;
    std::unique_ptr<CWoxOpBase> reading;
    try {
        // 3. A count the bytes cannot hold is a damaged block, like a short one: nothing is
        // reserved or read beyond what is there.
        CMemReader reader(bytes, header->size);
        reader.ReadInt32();
        nextId_ = reader.ReadInt32();
        const int32_t count = reader.ReadInt32();
        reserved_ = reader.ReadInt32();
        if (count < 0 || int64_t(count) * kHeadSize > reader.Remaining())
            throw std::runtime_error("CMemReader eof");
        ops_.reserve(size_t(count));
        // 4.
        for (int32_t i = 0; i < count; ++i) {
            int32_t head[6];
            reader.Read(head, int32_t(sizeof head));
            const int64_t needs = int64_t(head[3]) + int64_t(head[2]) * kHeadSize;
            if (head[2] < 0 || head[3] < 0 || needs > reader.Remaining())
                throw std::runtime_error("CMemReader eof");
            reading.reset(CWoxOpBase::CreateInstance(head[0]));
            reading->Read(reader, head);
            ops_.push_back(std::move(reading));
        }
    } catch (const std::exception& e) {
        // 5. The piece opens without its operations.
        reading.reset();
        LogOpException(e, "CWoxOpContainer::Load failed - plank operations discarded");
        Clear();
    }
}

void CWoxOpContainer::RepointPartners(CWoxOpBase& copy, const CWoxElemBase* sourceOwner, int32_t oldId, bool move)
{
    const API_Guid ownerGuid = owner_->Guid();
    for (size_t t = copy.targets.size(); t-- > 0;) {
        CWoxOpTarget& target = copy.targets[t];
        // 1.
        IWoxPlankHandler* piece = FindOpPiece(target.guid);
        CWoxOpBase* partner = piece != nullptr ? piece->GetOpContainer().FindById(target.partnerId) : nullptr;
        if (partner == nullptr) {
            copy.targets.erase(copy.targets.begin() + long(t));
            continue;
        }
        if (move) {
            // 2.
            for (CWoxOpTarget& back : partner->targets)
                if (sourceOwner != nullptr && back.guid == sourceOwner->Guid() && back.partnerId == oldId) {
                    back.guid = ownerGuid;
                    back.partnerId = copy.id;
                }
        } else {
            // 3. The partner piece gets a partner of its own for the copy.
            CWoxOpContainer& other = piece->GetOpContainer();
            std::unique_ptr<CWoxOpBase> twin(partner->CloneWhole());
            twin->id = other.NewId();
            target.partnerId = twin->id;
            target.relinked = 1;
            twin->targets.clear();
            twin->targets.push_back({ownerGuid, copy.id, 1});
            other.Append(twin.release());
        }
    }
}

void CWoxOpContainer::CopyFrom(const CWoxOpContainer& source)
{
    // 1. The copies' partners name this piece by its GUID.
    if (owner_ == nullptr || owner_->Guid() == APINULLGuid)
        return;
    // 2. and 3.
    nextId_ = source.nextId_;
    reserved_ = source.reserved_;
    // Re-pointing appends partner copies to the partners' containers; a damaged block can
    // name the source piece itself as a partner, so the source may grow meanwhile. Only the
    // operations it held at the start are copied, each reached by its index.
    const size_t count = source.ops_.size();
    ops_.reserve(ops_.size() + count);
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<CWoxOpBase> copy(source.ops_[i]->CloneWhole());
        const int32_t oldId = copy->id;
        RepointPartners(*copy, source.owner_, oldId, false);
        Append(copy.release());
    }
}

int32_t CWoxOpContainer::CopyOpAt(const CWoxOpContainer& source, size_t index, bool renumber)
{
    const CWoxOpBase& original = *source.ops_.at(index);
    std::unique_ptr<CWoxOpBase> copy(original.CloneWhole());
    if (renumber)
        copy->id = NewId();
    RepointPartners(*copy, source.owner_, original.id, renumber);
    const int32_t id = copy->id;
    Append(copy.release());
    return id;
}

void CWoxOpContainer::StartCopyOf(const CWoxOpContainer& source)
{
    if (owner_ == nullptr || owner_->Guid() == APINULLGuid || &source == this)
        return;
    Clear();
    nextId_ = source.nextId_;
    reserved_ = source.reserved_;
}

void CWoxOpContainer::CopyFromOriginal(IWoxPlankHandler* sourcePiece, CWoxOpApplyContext& context)
{
    // 1. The partners name the copy by its GUID.
    IWoxPlankHandler* copy = owner_ != nullptr ? owner_->ToPlank() : nullptr;
    if (copy == nullptr || owner_->Guid() == APINULLGuid || sourcePiece == nullptr)
        return;
    // 2. The counters go on from the source's, past any id a partner linked here already
    //    took, so that no id is held twice.
    const CWoxOpContainer& source = sourcePiece->GetOpContainer();
    nextId_ = std::max(nextId_, source.nextId_);
    reserved_ = std::max(reserved_, source.reserved_);
    // 3. Relinking may add partners to other pieces' containers; only the operations the
    //    source held at the start are copied.
    const size_t count = source.ops_.size();
    ops_.reserve(ops_.size() + count);
    for (size_t i = 0; i < count && i < source.ops_.size(); ++i) {
        std::unique_ptr<CWoxOpBase> clone(source.ops_[i]->CloneWhole());
        const int32_t kept = clone->Relink(copy, sourcePiece, context);
        // An operation kept on the copy is made again with it when it follows changes, and
        // makes its machinings anew then; one that does not follow is never made again, so
        // the copy keeps what it has of it.
        if ((kept & 1) == 0 && ((kept & 2) == 0 || clone->TestFollow()))
            RemoveOpMachinings(copy->GetMcList(), clone->id);
        if ((kept & 2) != 0) {
            // The copy's joints were set up again: this command's processing marks no longer
            // hold for it.
            owner_->Flags() &= ~uint32_t(0xE);
            Append(clone.release());
        }
    }
}

void CWoxOpContainer::FreezeOpOf(const CWoxMcBase& machining)
{
    const int32_t id = ContainerOpIdOf(machining);
    if (id == 0)
        return;
    for (auto& op : ops_)
        if (op->id == id)
            op->ClearFollow();
}

void CWoxOpContainer::OnMachiningRemoved(CWoxMcList& list, const CWoxMcBase& machining)
{
    const int32_t id = ContainerOpIdOf(machining);
    size_t index = 0;
    if (id == 0 || FindById(id, &index) == nullptr)
        return;
    const CWoxOpBase& op = *ops_[index];
    // The operation stays while a machining of it remains that the removed one does not
    // take along.
    for (size_t i = 0; i < list.Size(); ++i) {
        const CWoxMcBase& other = list.At(i);
        if (ContainerOpIdOf(other) == id && !op.OwnsMcPair(machining, other))
            return;
    }
    RemoveOp(index, kFlagsEndings);
}

void CWoxOpContainer::OnEndingsRemoved(bool atBegin, bool onlyUnreferenced)
{
    const int32_t wanted = atBegin ? -1 : 1;
    // A removal can take other operations with it: positions past the end are passed over.
    for (size_t i = ops_.size(); i-- > 0;) {
        if (i >= ops_.size() || ops_[i]->Direction(owner_) != wanted)
            continue;
        RemoveOp(i, onlyUnreferenced ? kFlagsEndingsUnreferenced : kFlagsEndings);
    }
}

void CWoxOpContainer::MirrorAll(bool across)
{
    for (size_t i = ops_.size(); i-- > 0;) {
        if (i >= ops_.size())
            continue;
        CWoxOpBase& op = *ops_[i];
        const int32_t r = across ? op.Unmirror(owner_) : op.Mirror(owner_);
        if (r == 1)
            RemoveOp(i, kFlagsMirrorKeepMc);
        else if (r == 2)
            RemoveOp(i, kFlagsMirrorWithMc);
    }
}

// Turning end for end keeps every joint; a mirror image across the piece cannot keep those
// that have no mirrored form.
void CWoxOpContainer::OnMirrorLength(const CWoxPlankBody&) { MirrorAll(false); }

void CWoxOpContainer::OnMirrorAcross(const CWoxPlankBody&) { MirrorAll(true); }
