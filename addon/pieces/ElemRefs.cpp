/*
 * Keeps one element's typed links to other elements as a sorted list and moves that list between
 * memory and a block of the element's add-on data. Reading, setting and removing share the order
 * given by Compare, so binary search works and no two equal references are held. Writing first
 * drops targets the host no longer has, then sizes the payload, then fills it. A stand-alone list
 * does the same for an element known only by GUID. The free functions build on both to gather
 * related elements and to follow links from target to target, with a visited set that ends loops.
 */
#include "pieces/ElemRefs.h"

#include <algorithm>
#include <cstring>

#include "drawings/PlankProjection.h"
#include "pieces/ElemBase.h"
#include "pieces/PieceKinds.h"
#include "pieces/PlankHandler.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"

namespace {

constexpr int64_t kHeadSize = 8;
constexpr int64_t kEntrySize = int64_t(sizeof(CWoxElemRef));
// The part of CWoxElemRef before its values, which start at offset 24, so an old entry is a plain
// prefix of a new one.
constexpr int64_t kOldEntrySize = 24;

uint32_t ReadUInt32(const char* p)
{
    // Copied bytewise because a payload pointer need not be aligned for a 32-bit read.
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void WriteInt32(char* p, int32_t v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

// --- a reference

int CWoxElemRef::Compare(const CWoxElemRef& a, const CWoxElemRef& b)
{
    if (a.guid < b.guid)
        return -1;
    if (b.guid < a.guid)
        return 1;
    // A kind above the cover kinds (only stored data can hold one) counts with the
    // ordinary kinds, so that the order stays strict whatever a block holds.
    const bool coverA = IsCoverRefKind(a.kind), coverB = IsCoverRefKind(b.kind);
    if (coverA != coverB)
        return coverA ? 1 : -1;
    if (!coverA)
        return 0;
    // For one target, 1002 and 2000 compare equal, 1002 comes before 5100, and 5100 before 5102.
    return a.kind < b.kind ? -1 : a.kind > b.kind ? 1 : 0;
}

// --- the set

void CWoxElemRefSet::Clear()
{
    refs_.clear();
    strings_.clear();
}

// The set is cleared before any check, so a refused payload never leaves earlier references
// behind.
bool CWoxElemRefSet::Parse(const char* payload, int64_t size, int32_t version)
{
    Clear();
    if (payload == nullptr || size < kHeadSize || (version != 0 && version != 1))
        return false;
    // The count comes from stored data: the check is made in 64 bits, where no count of 32
    // bits can wrap it.
    const int64_t count = int64_t(ReadUInt32(payload));
    const int64_t entrySize = version == 1 ? kEntrySize : kOldEntrySize;
    // With a count of 2, version 1 needs at least 8 + 72 = 80 bytes and version 0 needs 56.
    // Passing this check keeps every entry read below inside the payload.
    if (size < kHeadSize + entrySize * count)
        return false;
    const char* p = payload + kHeadSize;
    for (int64_t i = 0; i < count; ++i, p += entrySize) {
        CWoxElemRef ref;
        // A version 0 entry fills only the first 24 bytes; the three values keep the 0 they were
        // constructed with.
        std::memcpy(static_cast<void*>(&ref), p, size_t(entrySize));
        // Each entry is placed by search, so the set comes out sorted even if the stored entries
        // were not. Of equal entries the first stays, whereas Set lets the last one win.
        auto at = std::lower_bound(refs_.begin(), refs_.end(), ref, CWoxElemRef::Less());
        if (at == refs_.end() || CWoxElemRef::Compare(*at, ref) != 0)
            refs_.insert(at, ref);
    }
    // Never negative, since the size check covers all entries; the cap keeps the conversion to 32
    // bits from overflowing.
    const int64_t rest = payload + size - p;
    StringListFromBlock(strings_, p, int32_t(std::min<int64_t>(rest, INT32_MAX)));
    if (!keepMissing_)
        Purge();
    return true;
}

bool CWoxElemRefSet::Load(const DataBlockStore& store)
{
    const DataBlockHeader* header = nullptr;
    const char* payload = store.Find(kElemRefsTag, &header);
    if (payload == nullptr) {
        Clear();
        return false;
    }
    return Parse(payload, header->size, header->version);
}

// Has to agree with Parse followed by Purge: a change to the size checks, the handling of
// duplicates or the filter there must be repeated here.
bool CWoxElemRefSet::StoreHoldsKind(const DataBlockStore& store, int32_t kind)
{
    const DataBlockHeader* header = nullptr;
    const char* payload = store.Find(kElemRefsTag, &header);
    if (payload == nullptr)
        return false;
    // The checks of Parse, in the same order.
    const int64_t size = header->size;
    const int32_t version = header->version;
    if (size < kHeadSize || (version != 0 && version != 1))
        return false;
    const int64_t count = int64_t(ReadUInt32(payload));
    const int64_t entrySize = version == 1 ? kEntrySize : kOldEntrySize;
    if (size < kHeadSize + entrySize * count)
        return false;
    auto entryAt = [&](int64_t i) {
        CWoxElemRef ref;
        std::memcpy(static_cast<void*>(&ref), payload + kHeadSize + entrySize * i, size_t(entrySize));
        return ref;
    };
    for (int64_t i = 0; i < count; ++i) {
        const CWoxElemRef ref = entryAt(i);
        if (ref.kind != kind)
            continue;
        // Parse keeps the first of the entries equal under the order.
        bool shadowed = false;
        // Entries of one target with kind 1000 and then 1002 show the need: Parse keeps the 1000,
        // so asking for 1002 must answer false.
        for (int64_t j = 0; j < i && !shadowed; ++j)
            shadowed = CWoxElemRef::Compare(entryAt(j), ref) == 0;
        if (shadowed)
            continue;
        // As Purge judges it: a filter the host cannot answer keeps the reference.
        bool passes = true;
        if (ACAPI_Element_Filter(&ref.guid, 0, 0, &passes) != NoError || passes)
            return true;
    }
    return false;
}

// Touches the references only; the strings stay even when the last reference goes.
void CWoxElemRefSet::Purge()
{
    refs_.erase(std::remove_if(refs_.begin(), refs_.end(),
                               [](const CWoxElemRef& r) {
                                   bool passes = true;
                                   // A filter the host cannot answer keeps the reference.
                                   if (ACAPI_Element_Filter(&r.guid, 0, 0, &passes) != NoError)
                                       return false;
                                   return !passes;
                               }),
                refs_.end());
}

int32_t CWoxElemRefSet::PayloadSize() const
{
    // Strings alone do not make a payload: once the set is empty, they are not written either.
    if (refs_.empty())
        return 0;
    // Three references without strings give 8 + 108 + 16 = 132 bytes, the 16 being the empty
    // string list.
    return int32_t(kHeadSize + kEntrySize * int64_t(refs_.size())) + SerializeStringList(strings_, nullptr, 0);
}

void CWoxElemRefSet::WritePayload(char* buffer, int32_t size) const
{
    // WriteBlock hands over uninitialised stack memory, so clearing first keeps stray bytes out of
    // the stored block.
    std::memset(buffer, 0, size_t(size));
    WriteInt32(buffer, int32_t(refs_.size()));
    // Parse skips these four bytes and takes the version from the block's header instead.
    WriteInt32(buffer + 4, 1);
    char* p = buffer + kHeadSize;
    for (const CWoxElemRef& r : refs_) {
        std::memcpy(p, &r, sizeof r);
        p += kEntrySize;
    }
    SerializeStringList(strings_, p, int32_t(buffer + size - p));
}

// A null buffer only asks for the size. Each call purges again, so the size returned by the
// writing call is the one that counts. The buffer's own length is not known here.
int32_t CWoxElemRefSet::Serialize(char* buffer)
{
    Purge();
    const int32_t size = PayloadSize();
    if (buffer != nullptr && size != 0)
        WritePayload(buffer, size);
    return size;
}

void CWoxElemRefSet::WriteBlock(DataBlockStore& store)
{
    // Written at every save of its element: one purge (the host answers the same for every
    // target until something is deleted), and the payload of the usual few references on the
    // stack.
    Purge();
    const int32_t size = PayloadSize();
    if (size == 0) {
        store.SetBlock(kElemRefsTag, 0, 0, nullptr);
        return;
    }
    // Without strings, 13 references take 492 bytes and fit; 14 take 528 and go to the heap.
    constexpr int32_t kOnStack = 512;
    char local[kOnStack];
    // Declared outside the branch so that the memory lives until SetBlock has been called.
    std::vector<char> heap;
    char* payload = local;
    if (size > kOnStack) {
        heap.resize(static_cast<size_t>(size));
        payload = heap.data();
    }
    WritePayload(payload, size);
    store.SetBlock(kElemRefsTag, size, 1, payload);
}

// Replaces the stored reference whole, with its flags and values. The caller may change those
// through the result, but not the kind or GUID, which decide its place in the order.
CWoxElemRef& CWoxElemRefSet::Set(const CWoxElemRef& ref)
{
    auto at = std::lower_bound(refs_.begin(), refs_.end(), ref, CWoxElemRef::Less());
    if (at == refs_.end() || CWoxElemRef::Compare(*at, ref) != 0)
        at = refs_.insert(at, ref);
    else
        *at = ref;  // equal under the order, so the set stays sorted
    return *at;
}

CWoxElemRef& CWoxElemRefSet::Add(int32_t kind, const API_Guid& target, uint8_t value, uint8_t flags)
{
    // Starts from zeros, so adding over an existing reference also resets its three values.
    CWoxElemRef ref;
    ref.kind = kind;
    ref.value = value;
    ref.flags = flags;
    ref.guid = target;
    return Set(ref);
}

const CWoxElemRef* CWoxElemRefSet::FindByKind(int32_t kind) const
{
    // The order is by target first, so a kind can stand anywhere and needs a linear search.
    for (const CWoxElemRef& r : refs_)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

// Matches by the order and not by every field: removing kind 1000 for a target also removes a
// reference stored there as 2000.
void CWoxElemRefSet::Remove(const CWoxElemRef& ref)
{
    auto at = std::lower_bound(refs_.begin(), refs_.end(), ref, CWoxElemRef::Less());
    if (at != refs_.end() && CWoxElemRef::Compare(*at, ref) == 0)
        refs_.erase(at);
}

void CWoxElemRefSet::RemoveAll(const CWoxElemRefSet& other)
{
    // Removing one by one would erase from the very vector being walked.
    if (&other == this) {
        refs_.clear();
        return;
    }
    for (const CWoxElemRef& r : other.refs_)
        Remove(r);
}

void CWoxElemRefSet::RemoveByGuid(const API_Guid& target)
{
    // Takes the ordinary reference and any cover references alike. The remaining ones keep their
    // sequence, so the set stays sorted.
    refs_.erase(std::remove_if(refs_.begin(), refs_.end(), [&](const CWoxElemRef& r) { return r.guid == target; }),
                refs_.end());
}

void CWoxElemRefSet::RemoveByKind(int32_t kind)
{
    refs_.erase(std::remove_if(refs_.begin(), refs_.end(), [&](const CWoxElemRef& r) { return r.kind == kind; }),
                refs_.end());
}

// --- the stand-alone list

CWoxElemRefList::CWoxElemRefList() { std::memset(static_cast<void*>(&elem_), 0, sizeof elem_); }

CWoxElemRefList::~CWoxElemRefList() = default;

bool CWoxElemRefList::Parse(const API_Element& elem, bool skipRefs)
{
    elem_ = elem;
    store_.LoadFromElem(&elem_.header, true, nullptr);
    // The blocks are loaded by now, so false here does not mean failure; the set is left as it
    // was.
    if (skipRefs)
        return false;
    refs_.Load(store_);
    return refs_.Count() != 0;
}

bool CWoxElemRefList::Load(const API_Guid& guid, bool skipRefs)
{
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    const GSErrCode err = ACAPI_Element_Get(&elem);
    // On any other error the list keeps its former record, blocks and references.
    if (err != NoError && err != APIERR_DELETED)
        return false;
    return Parse(elem, skipRefs);
}

// WriteBlock purges whatever keep-missing says. It also removes the block for an empty set, so
// references must have been loaded, not skipped, if they are to survive a save.
GSErrCode CWoxElemRefList::Save(bool touch, const API_Element* elem)
{
    refs_.WriteBlock(store_);
    return store_.SaveToElem(elem != nullptr ? &elem->header : &elem_.header, touch);
}

// --- related elements

void CollectRelatedElems(CWoxElemBase* wrapper, std::set<API_Guid>& guids)
{
    if (wrapper == nullptr)
        return;
    IWoxPlankHandler* piece = wrapper->ToPlank();
    if (piece != nullptr)
        UpdatePlankProjection(piece, &guids);
    // The set is copied: following a master reads through the host, and nothing may change
    // the wrapper's set while it is walked.
    const std::vector<CWoxElemRef> refs = wrapper->GetElemRefs().Refs();
    for (const CWoxElemRef& r : refs) {
        if (r.kind == kRefMaster) {
            bool follow = piece == nullptr;
            if (!follow) {
                double deleteRelated = 0.0;
                follow = piece->GetNumProp(3, deleteRelated) && deleteRelated != 0.0 && (r.flags & 1) == 0;
            }
            if (!follow)
                continue;
            CWoxElemRefList master;
            // The result is not needed: a master that cannot be read has an empty set, the loop
            // does nothing, and the master's own GUID is still added.
            master.Load(r.guid, false);
            IWoxPlankHandler* masterPiece = nullptr;
            for (const CWoxElemRef& m : master.Refs().Refs()) {
                if (m.kind != kRefCopy && m.kind != kRefProjection)
                    continue;
                guids.insert(m.guid);
                // A copy's own projections go too; only the environment's cache knows the
                // master as a piece.
                if (m.kind == kRefCopy && WoxSettings().GetCurOpEnv() != nullptr) {
                    if (masterPiece == nullptr) {
                        CWoxElemBase* found = WoxSettings().FindElemHandler(r.guid, kPieceMaskAll);
                        masterPiece = found != nullptr ? found->ToPlank() : nullptr;
                    }
                    if (masterPiece != nullptr)
                        UpdatePlankProjection(masterPiece, &guids);
                }
            }
            guids.insert(r.guid);
        } else if (r.kind == kRefProjection) {
            guids.insert(r.guid);
        }
    }
}

void CollectRelatedElemsByGuid(const API_Guid& guid, std::set<API_Guid>& guids)
{
    if (CWoxElemBase* wrapper = WoxSettings().FindElemHandler(guid, kPieceMaskAll))
        CollectRelatedElems(wrapper, guids);
}

void ExpandWithRelatedElems(std::set<API_Guid>& guids)
{
    // Collected apart first: the set is not to grow while it is walked.
    std::set<API_Guid> related;
    // Goes one step only: elements found here are not expanded in turn.
    for (const API_Guid& g : guids)
        CollectRelatedElemsByGuid(g, related);
    guids.insert(related.begin(), related.end());
}

namespace {

bool FollowedInClosure(int32_t kind, const int32_t* excluded)
{
    // The lower bound is exclusive: 3000 is not followed, 3001 to 3009 are.
    const bool followed = kind == kRefCopy || kind == kRefProjection || kind == kRefDrawing ||
                          (kind > kRefDrawnFirst && kind <= kRefDrawnLast);
    if (!followed)
        return false;
    for (const int32_t* x = excluded; x != nullptr && *x != 0; ++x)
        if (*x == kind)
            return false;
    return true;
}

void WalkClosure(const CWoxElemRefSet& set, std::set<CWoxElemRef, CWoxElemRef::Less>& visited, const API_Guid* owner,
                 const int32_t* excluded)
{
    // Visited uses the set's order, and no followed kind is a cover kind. A target reached through
    // 1002 therefore counts as visited when a 2001 leads to it again.
    for (const CWoxElemRef& r : set.Refs()) {
        // Each reference is followed once, which also ends the walk round a loop of links.
        if (!FollowedInClosure(r.kind, excluded) || visited.count(r) != 0)
            continue;
        CWoxElemRefList target;
        // False also means a target without references. Such a target has no group link to test,
        // so it is recorded as an end point.
        if (!target.Load(r.guid, false)) {
            visited.insert(r);
            continue;
        }
        if (owner != nullptr && r.kind == kRefProjection) {
            const CWoxElemRef* group = target.Refs().FindByKind(kRefProjGroup);
            // Skipped without being marked, so another link may still reach this target. A
            // projection with no group link is kept.
            if (group != nullptr && group->guid != *owner)
                continue;
        }
        // Must come before the recursion, or two elements linked to each other would recurse
        // without end.
        visited.insert(r);
        WalkClosure(target.Refs(), visited, owner, excluded);
    }
}

}  // namespace

void CollectRefClosure(const CWoxElemRefSet& set, const CWoxElemRef& start, bool addStart,
                       std::set<CWoxElemRef, CWoxElemRef::Less>& visited, const API_Guid* owner,
                       const int32_t* excluded)
{
    if (visited.count(start) != 0)
        return;
    // Without addStart the start is not marked, so a loop leading back to it can still collect it.
    if (addStart)
        visited.insert(start);
    CFloorPlanScope floorPlan;
    WalkClosure(set, visited, owner, excluded);
}

void EditElemRefsRecursive(CWoxElemRefSet& refs, const CWoxElemRef& link, bool remove,
                           std::set<CWoxElemRef, CWoxElemRef::Less>& visited, const API_Guid* elemGuid,
                           const int32_t* excluded)
{
    CWoxElemRefList target;
    if (target.Load(link.guid, false))
        CollectRefClosure(target.Refs(), link, true, visited, elemGuid, excluded);
    else
        visited.insert(link);
    // Done last because the link may refer to an entry of this very set, which the walk above
    // still needs.
    if (remove)
        refs.Remove(link);
}
