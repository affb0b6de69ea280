/*
 * Gathers elements into lists from the selection, by type, from GUIDs or from another list, and
 * then finds, sorts, deletes or filters them. The ways of filling CElemListHolder end in AddElem,
 * which resolves section elements, refuses duplicates and asks AcceptElem. The holder owns its
 * entries through raw pointers and the optional guard_ map points at the same entries, so both
 * must change together. CAcadFilterElemList keeps only GUIDs and fetches elements on demand.
 * MarqueeArea holds a marquee as the host's record and as a polygon to test against.
 */
#include "shell/host/ElemList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "GSRoot.h"
#include "shell/Messages.h"
#include "shell/ApiForward.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/WaitCursor.h"

namespace vx {

namespace {

// Puts the remembered database back on every exit.
class DatabaseGuard {
public:
    explicit DatabaseGuard(bool switchToPlan) { SaveDatabase(saved_, switchToPlan); }
    ~DatabaseGuard() { RestoreDatabaseAndClear(saved_); }
    DatabaseGuard(const DatabaseGuard&) = delete;
    DatabaseGuard& operator=(const DatabaseGuard&) = delete;

private:
    API_DatabaseInfo saved_;
};

// The record is the host's answer only when it answers one (the host then writes all of it),
// so only the head it is asked by is cleared.
GSErrCode FetchAny(const API_Guid& guid, API_Element& elem)
{
    std::memset(&elem.header, 0, sizeof elem.header);
    elem.header.guid = guid;
    return ACAPI_Element_Get(&elem);
}

}  // namespace

int32_t ElemLibPartIndex(const API_Element& elem)
{
    switch (elem.header.typeID) {
    case API_WindowID:
        return elem.window.openingBase.libInd;
    case API_DoorID:
        return elem.door.openingBase.libInd;
    case API_ObjectID:
        return elem.object.libInd;
    default:
        // 0 means no library part, and CAcadObjListHolder::AcceptElem refuses an element on it.
        return 0;
    }
}

namespace {

// The GUIDs of a host handle, which is released.
std::vector<API_Guid> TakeGuids(GSHandle& h)
{
    std::vector<API_Guid> r;
    // A null handle gives an empty vector; otherwise the handle's size in bytes tells how many
    // GUIDs it holds.
    if (h != nullptr) {
        size_t n = size_t(BMGetHandleSize(h)) / sizeof(API_Guid);
        r.resize(n);
        if (n > 0)
            std::memcpy(r.data(), *h, n * sizeof(API_Guid));
    }
    BMKillHandle(&h);
    return r;
}

}  // namespace

// SortByGuid and the binary search in FindEntry both use this order and must keep using the same
// one.
int CElemListHolder::CElem::CompareByGuid(const CElem& other) const
{
    if (guid < other.guid)
        return -1;
    return other.guid < guid ? 1 : 0;
}

CElemListHolder::CElemListHolder(bool noDuplicates)
{
    // The map exists only when duplicates are refused, so the other methods test the pointer
    // itself as the setting.
    if (noDuplicates)
        guard_ = std::make_unique<std::unordered_map<API_Guid, CElem*, ApiGuidHash>>();
}

CElemListHolder::~CElemListHolder()
{
    if (deleteOnDestroy_)
        DeleteElems();
    // DeleteElems clears the list only on success; this frees the entries when it failed or was
    // not asked for.
    Clear();
}

// The default takes every element. A version that refuses one can leave the error at NoError to
// skip it quietly, or set it to make AddElem return that error.
bool CElemListHolder::AcceptElem(const API_Element&, GSErrCode*) { return true; }

GSErrCode CElemListHolder::StoreRecord(CElem& entry, const API_Element& elem)
{
    entry.type = elem.header.typeID;
    entry.guid = elem.header.guid;
    // Without a kept record only type and GUID remain, and GetElem asks the host each time.
    if (keepRecords_) {
        if (!entry.record)
            entry.record = std::make_unique<API_Element>();
        *entry.record = elem;
    }
    return NoError;
}

CElemListHolder::CElem* CElemListHolder::NewEntry() { return new CElem(); }

// NoError does not prove that an entry was added: duplicates, refused and cancelled elements
// return it too. entryOut is written only for a new entry, so callers that read it should set it
// to null first.
GSErrCode CElemListHolder::AddElem(const API_Element& given, CElem** entryOut)
{
    // The section branch below changes the current database; this puts it back on every return.
    DatabaseGuard db(false);
    const API_Element* elem = &given;
    API_Element parent;
    bool fromSection = false;
    if (sectionAsParent_ && given.header.typeID == API_SectElemID) {
        // A section element stands for the model element it shows.
        API_DatabaseInfo plan;
        std::memset(&plan, 0, sizeof plan);
        plan.typeID = APIWind_FloorPlanID;
        if (GSErrCode err = ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &plan, nullptr, nullptr))
            return err;
        std::memset(&parent, 0, sizeof parent);
        parent.header.typeID = given.sectElem.parentID;
        parent.header.guid = given.sectElem.parentGuid;
        if (GSErrCode err = ACAPI_Element_Get(&parent))
            return err;
        elem = &parent;
        fromSection = true;
    }
    // The test uses the resolved GUID, so two section elements showing the same wall give one
    // entry.
    if (guard_ && guard_->count(elem->header.guid) != 0)
        return NoError;
    GSErrCode result = NoError;
    if (!AcceptElem(*elem, &result))
        return result;
    CElem* entry = nullptr;
    try {
        entry = NewEntry();
        entry->fromSection = fromSection;
        if (fromSection)
            entry->sectionGuid = given.header.guid;
        // A section element gets here as itself when sectionAsParent_ is off; its parent is then
        // only noted.
        if (elem->header.typeID == API_SectElemID)
            entry->parentGuid = elem->sectElem.parentGuid;
        entry->libInd = ElemLibPartIndex(*elem);
        GSErrCode err = StoreRecord(*entry, *elem);
        if (err != NoError) {
            delete entry;
            // APIERR_CANCEL from StoreRecord drops this element without stopping the fill; other
            // errors are passed on.
            return err == APIERR_CANCEL ? NoError : err;
        }
        entries_.push_back(entry);
        if (guard_)
            (*guard_)[entry->guid] = entry;
    } catch (const std::bad_alloc&) {
        // If push_back threw, nothing owns the entry and it is freed here. If only the guard_
        // insertion threw, the entry is already last in the list and Clear will free it; deleting
        // it here would free it twice.
        if (entry != nullptr && (entries_.empty() || entries_.back() != entry))
            delete entry;
        return APIERR_MEMFULL;
    }
    if (entryOut != nullptr)
        *entryOut = entry;
    return NoError;
}

GSErrCode CElemListHolder::AddByGuid(API_ElemTypeID type, const API_Guid& guid, CElem** entry)
{
    API_Element elem;
    std::memset(&elem, 0, sizeof elem);
    elem.header.typeID = type;
    elem.header.guid = guid;
    // An element that cannot be fetched is skipped and is no error; only what AddElem reports
    // reaches the caller.
    if (ACAPI_Element_Get(&elem) != NoError)
        return NoError;
    return AddElem(elem, entry);
}

void CElemListHolder::AddFromGuidSet(const std::set<API_Guid>& guids)
{
    entries_.reserve(entries_.size() + guids.size());
    API_Element elem;
    // Elements that cannot be fetched or added are passed over, so the list may grow by less than
    // the set's size.
    for (const auto& g : guids)
        if (FetchAny(g, elem) == NoError)
            AddElem(elem, nullptr);
}

void CElemListHolder::AddFromGuidVector(const std::vector<API_Guid>& guids)
{
    entries_.reserve(entries_.size() + guids.size());
    API_Element elem;
    // Entries follow the order of the vector, and a repeated GUID gives repeated entries unless
    // the holder refuses duplicates.
    for (const auto& g : guids)
        if (FetchAny(g, elem) == NoError)
            AddElem(elem, nullptr);
}

GSErrCode CElemListHolder::CollectSelection(API_ElemTypeID type, bool onlyEditable, bool switchToPlan,
                                            bool elemSelectionOnly, bool clearFirst)
{
    if (clearFirst)
        Clear();
    API_SelectionInfo info;
    std::memset(&info, 0, sizeof info);
    GSHandle neigs = nullptr;
    GSErrCode err = ACAPI_Selection_Get(&info, &neigs, onlyEditable);
    // Only the kind of selection is used from here on, so the marquee's coordinates are released
    // at once.
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.coords));
    // Holds a reference to the handle, so the selection items are released on each of the returns
    // below.
    struct Release {
        GSHandle& h;
        ~Release() { BMKillHandle(&h); }
    } release{neigs};
    // A marquee then counts as nothing to collect and gives an empty result, not an error.
    if (elemSelectionOnly && info.typeID != API_SelElems && info.typeID != API_SelEmpty)
        return NoError;
    size_t count = neigs != nullptr ? size_t(BMGetHandleSize(neigs)) / sizeof(API_Neig) : 0;
    if (err != NoError || count == 0)
        return err;
    // Held by pointer so that the switch is optional and yet lasts until the method returns,
    // covering the fetches in the loop.
    std::unique_ptr<DatabaseGuard> plan;
    if (switchToPlan)
        plan = std::make_unique<DatabaseGuard>(true);
    entries_.reserve(entries_.size() + count);
    collectedType_ = type;
    const auto* items = reinterpret_cast<const API_Neig*>(*neigs);
    for (size_t i = 0; i < count; ++i) {
        if (items[i].guid == APINULLGuid)
            continue;
        API_Element elem;
        if (FetchAny(items[i].guid, elem) != NoError)
            continue;
        // API_ZombieElemID asks for every type. With sectionAsParent_ a section element counts by
        // its parent: a search for API_WallID also takes a section element whose parentID is
        // API_WallID.
        bool wanted = type == API_ZombieElemID || elem.header.typeID == type ||
                      (sectionAsParent_ && elem.header.typeID == API_SectElemID && elem.sectElem.parentID == type);
        if (!wanted)
            continue;
        if (GSErrCode e = AddElem(elem, nullptr))
            return e;
    }
    return NoError;
}

// The GUIDs are listed first and then fetched one by one. Unlike in AddFromGuidSet, the first
// element that fails ends the fill with its error, and the entries added before it stay.
GSErrCode CElemListHolder::AddOneByType(API_ElemTypeID type, int32_t filterBits)
{
    CAcadFilterElemList list(false);
    list.Fill(type, filterBits, APIVarId_Generic);
    entries_.reserve(entries_.size() + list.GetCount());
    for (size_t i = 0; i < list.GetCount(); ++i) {
        API_Element elem;
        if (GSErrCode err = list.GetElem(i, elem))
            return err;
        if (GSErrCode err = AddElem(elem, nullptr))
            return err;
    }
    return NoError;
}

GSErrCode CElemListHolder::CollectByType(API_ElemTypeID type, int32_t filterBits, bool clearFirst)
{
    if (clearFirst)
        Clear();
    GSErrCode err = NoError;
    if (type != API_ZombieElemID) {
        err = AddOneByType(type, filterBits);
    } else {
        // No single type stands for all in this path, so the types are run one after the other
        // until one fails.
        for (int t = 1; t <= 32 && err == NoError; ++t)
            err = AddOneByType(API_ElemTypeID(t), filterBits);
    }
    collectedType_ = type;
    filledByType_ = 1;
    return err;
}

GSErrCode CElemListHolder::CollectByTypeInPlan(API_ElemTypeID type, int32_t filterBits, bool clearFirst)
{
    // The guard must live through the whole call, since both the listing and the fetches work on
    // the current database.
    DatabaseGuard plan(true);
    return CollectByType(type, filterBits, clearFirst);
}

GSErrCode CElemListHolder::CollectFromHolder(const CElemListHolder& other, API_ElemTypeID type, int32_t filterBits,
                                             bool clearFirst)
{
    if (clearFirst)
        Clear();
    // The outer loop runs over types, so the result is grouped by type: entries of types 5, 1 and
    // 5 arrive as 1, 5 and 5. A given type makes the loop run once.
    int first = type != API_ZombieElemID ? int(type) : 1, last = type != API_ZombieElemID ? int(type) : 32;
    for (int t = first; t <= last; ++t) {
        for (const CElem* e : other.entries_) {
            if (e == nullptr || e->type != API_ElemTypeID(t))
                continue;
            bool passes = false;
            // An element that the host cannot filter is skipped like one that does not pass.
            if (ACAPI_Element_Filter(&e->guid, filterBits, APIVarId_Generic, &passes) != NoError || !passes)
                continue;
            API_Element elem;
            // A kept record saves the host call; without one, a failed fetch ends the collection.
            if (e->record) {
                elem = *e->record;
            } else {
                std::memset(&elem, 0, sizeof elem);
                elem.header.typeID = e->type;
                elem.header.guid = e->guid;
                if (GSErrCode err = ACAPI_Element_Get(&elem))
                    return err;
            }
            if (GSErrCode err = AddElem(elem, nullptr))
                return err;
        }
    }
    collectedType_ = type;
    filledByType_ = 1;
    return NoError;
}

void CElemListHolder::Clear()
{
    // Pointers handed out by AddElem, GetElemPtr or FindEntry are invalid after this, and so are
    // those in guard_, which is emptied below.
    for (CElem* e : entries_)
        delete e;
    entries_.clear();
    filledByType_ = 0;
    marqueeFiltered_ = false;
    if (guard_)
        guard_->clear();
    paramHandlers_.clear();  // each handler's destructor drops or writes back
}

CElemListHolder::CElem* CElemListHolder::GetElemPtr(size_t index) const
{
    return index < entries_.size() ? entries_[index] : nullptr;
}

CElemListHolder::CElem* CElemListHolder::GetElemPtrX(size_t index) const
{
    CElem* e = GetElemPtr(index);
    if (e == nullptr)
        throw std::out_of_range("CElemListHolder::GetElemPtrX");
    return e;
}

GSErrCode CElemListHolder::GetElem(size_t index, API_Element& elem) const
{
    const CElem* e = GetElemPtr(index);
    if (e == nullptr)
        return APIERR_BADINDEX;
    if (e->record) {
        // This is the state at the time the element was added; the host call below gives the
        // present one.
        elem = *e->record;
        return NoError;
    }
    std::memset(&elem, 0, sizeof elem);
    elem.header.typeID = e->type;
    elem.header.guid = e->guid;
    return ACAPI_Element_Get(&elem);
}

void CElemListHolder::GetElemX(size_t index, API_Element& elem) const
{
    // Runs first so that a bad index throws std::out_of_range, and only a failed fetch reaches
    // ThrowAcadErrorElem.
    const CElem* e = GetElemPtrX(index);
    if (GSErrCode err = GetElem(index, elem))
        ThrowAcadErrorElem(err, e->guid, nullptr);
}

CElemListHolder::CElem* CElemListHolder::FindEntry(const API_Guid& guid, bool entriesSorted) const
{
    // Pass entriesSorted only while the list is still in the order SortByGuid left; AddElem
    // appends at the end and breaks that order.
    if (entriesSorted) {
        // The search compares entries with entries, so the GUID is wrapped in a temporary one.
        CElem key;
        key.guid = guid;
        auto it = std::lower_bound(entries_.begin(), entries_.end(), &key,
                                   [](const CElem* a, const CElem* b) { return a->CompareByGuid(*b) < 0; });
        return it != entries_.end() && (*it)->guid == guid ? *it : nullptr;
    }
    if (guard_) {
        auto it = guard_->find(guid);
        return it != guard_->end() ? it->second : nullptr;
    }
    for (CElem* e : entries_)
        if (e->guid == guid)
            return e;
    return nullptr;
}

void CElemListHolder::SortByGuid()
{
    // guard_ stays valid because it holds pointers and not positions, but indices taken before the
    // sort now mean other entries.
    std::sort(entries_.begin(), entries_.end(),
              [](const CElem* a, const CElem* b) { return a->CompareByGuid(*b) < 0; });
}

void CElemListHolder::CollectGuids(std::set<API_Guid>& guids) const
{
    for (const CElem* e : entries_)
        guids.insert(e->guid);
}

GSErrCode CElemListHolder::DeleteElems()
{
    WaitCursor wait;
    std::vector<API_Elem_Head> heads;
    for (const CElem* e : entries_) {
        API_Element elem;
        std::memset(&elem, 0, sizeof elem);
        elem.header.guid = e->guid;
        // Elements the host no longer finds are left out of the request. If none is left, the host
        // is not asked and the list is simply cleared.
        if (ACAPI_Element_Get(&elem) == NoError)
            heads.push_back(elem.header);
    }
    GSErrCode err = NoError;
    if (!heads.empty()) {
        GSHandle h = BMAllocateHandle(GSSize(heads.size() * sizeof(API_Elem_Head)), 0, 0);
        if (h == nullptr)
            return APIERR_MEMFULL;
        std::memcpy(*h, heads.data(), heads.size() * sizeof(API_Elem_Head));
        err = ACAPI_Element_Delete(reinterpret_cast<API_Elem_Head**>(h), int32_t(heads.size()));
        BMKillHandle(&h);
    }
    // After a failed deletion the entries stay, so the caller can still see what was to be
    // deleted.
    if (err == NoError)
        Clear();
    return err;
}

bool CElemListHolder::KeepInMarquee()
{
    MarqueeArea marquee;
    // False means that there was no marquee to filter by, and the list is unchanged.
    if (!marquee.ReadCurrent(false))
        return false;
    std::vector<CElem*> kept;
    for (CElem* e : entries_) {
        API_Element elem;
        // Starts as true so that an element that cannot be fetched stays in the list.
        bool inside = true;
        if (e->record) {
            inside = marquee.Contains(*e->record);
        } else {
            std::memset(&elem, 0, sizeof elem);
            elem.header.typeID = e->type;
            elem.header.guid = e->guid;
            if (ACAPI_Element_Get(&elem) == NoError)
                inside = marquee.Contains(elem);
        }
        if (inside) {
            kept.push_back(e);
        } else {
            // The map entry goes first: its key is read from the entry, and it would otherwise
            // point at freed memory.
            if (guard_)
                guard_->erase(e->guid);
            delete e;
        }
    }
    entries_ = std::move(kept);
    marqueeFiltered_ = true;
    return true;
}

CAcadObjListHolder::CAcadObjListHolder(const API_Guid& mainGuid)
{
    // AcceptElem compares against both the index returned here and the set filled by the same
    // call.
    firstIndex_ = GetLibPartGuidMap().GetIndices(mainGuid, &indices_);
}

bool CAcadObjListHolder::AcceptElem(const API_Element& elem, GSErrCode*)
{
    API_ElemTypeID t = elem.header.typeID;
    if (t != API_WindowID && t != API_DoorID && t != API_ObjectID)
        return false;
    int32_t ind = ElemLibPartIndex(elem);
    // Index 0 is refused before the comparison, as firstIndex_ may be 0 too and would then match
    // elements without a library part.
    return ind != 0 && (ind == firstIndex_ || indices_.count(ind) != 0);
}

size_t CAcadFilterElemList::Fill(API_ElemTypeID type, int32_t filterBits, int32_t variation)
{
    guids_.clear();
    type_ = type;
    GSHandle h = nullptr;
    if (ACAPI_Element_GetElemList(type, &h, filterBits, variation) != NoError) {
        BMKillHandle(&h);
        return 0;
    }
    guids_ = TakeGuids(h);
    size_t kept = 0;
    for (size_t i = 0; i < guids_.size(); ++i) {
        bool passes = false;
        // AcceptElem needs the whole element, so each one is fetched; otherwise the host filters
        // by GUID alone.
        if (acceptCallback_) {
            API_Element elem;
            std::memset(&elem, 0, sizeof elem);
            elem.header.typeID = type;
            elem.header.guid = guids_[i];
            passes = ACAPI_Element_Get(&elem) == NoError && AcceptElem(elem);
        } else {
            // passes is both the host's output and the result; && makes sure that it is read only
            // after the call has succeeded.
            passes = ACAPI_Element_Filter(&guids_[i], filterBits, variation, &passes) == NoError && passes;
        }
        // Compacts in place. kept never passes i, so no unread GUID is overwritten: from A, B, C
        // with B refused, C moves to the second slot and the resize cuts the rest.
        if (passes)
            guids_[kept++] = guids_[i];
    }
    guids_.resize(kept);
    // Gives memory back when at most a quarter is in use: 20 kept in a capacity of 100 asks for a
    // shrink and then for room for 40.
    if (kept * 4 <= guids_.capacity() && guids_.capacity() > 0)
        guids_.shrink_to_fit(), guids_.reserve(kept * 2);
    return kept;
}

GSErrCode CAcadFilterElemList::GetElem(size_t index, API_Element& elem) const
{
    if (index >= guids_.size())
        return APIERR_BADINDEX;
    std::memset(&elem, 0, sizeof elem);
    elem.header.typeID = type_;
    elem.header.guid = guids_[index];
    return ACAPI_Element_Get(&elem);
}

GSErrCode GetElemOfType(API_ElemTypeID type, const API_Guid& guid, API_Element& elem)
{
    std::memset(&elem, 0, sizeof elem);
    elem.header.typeID = type;
    elem.header.guid = guid;
    if (GSErrCode err = ACAPI_Element_Get(&elem))
        return err;
    // The element found under the GUID may be of another type than asked for; only
    // API_ZombieElemID accepts any.
    if (type != API_ZombieElemID && elem.header.typeID != type)
        return APIERR_BADINDEX;
    return NoError;
}

void GetElemOfTypeX(API_ElemTypeID type, const API_Guid& guid, API_Element& elem)
{
    if (GSErrCode err = GetElemOfType(type, guid, elem))
        ThrowAcadErrorElem(err, guid, nullptr);
}

namespace {

// For ElemToNeig: kind goes into neigID and index into inIndex.
struct NeigKind {
    API_ElemTypeID type;
    int32_t kind;
    int32_t index;
};

// Each type appears once, as the search stops at the first match. A type not listed here cannot be
// turned into a selection item.
constexpr NeigKind kNeigKinds[] = {
    {API_WallID, 1, 1},          {API_ColumnID, 5, 0},           {API_BeamID, 6, 1},
    {API_WindowID, 10, 0},       {API_DoorID, 12, 0},            {API_ObjectID, 13, 1},
    {API_LampID, 14, 1},         {API_SlabID, 15, 1},            {API_RoofID, 17, 1},
    {API_MeshID, 21, 1},         {API_DimensionID, 27, 1},       {API_RadialDimensionID, 28, 1},
    {API_LevelDimensionID, 29, 1}, {API_AngleDimensionID, 31, 1}, {API_TextID, 32, 1},
    {API_LabelID, 33, 1},        {API_ZoneID, 34, 1},            {API_HatchID, 38, 1},
    {API_LineID, 40, 1},         {API_PolyLineID, 42, 1},        {API_ArcID, 44, 1},
    {API_CircleID, 46, 1},       {API_SplineID, 48, 1},          {API_HotspotID, 50, 1},
    {API_CutPlaneID, 51, 1},     {API_CameraID, 53, 1},          {API_PictureID, 57, 1},
    {API_DetailID, 58, 1},
};

}  // namespace

bool ElemToNeig(API_Neig& neig, const API_Element& elem)
{
    for (const auto& k : kNeigKinds) {
        if (k.type != elem.header.typeID)
            continue;
        // Reached only on a match, so the caller's neig is untouched when the result is false.
        std::memset(&neig, 0, sizeof neig);
        neig.neigID = k.kind;
        neig.guid = elem.header.guid;
        neig.inIndex = k.index;
        return true;
    }
    return false;
}

void NeigToElemHead(const API_Neig& neig, API_Elem_Head& head)
{
    std::memset(&head, 0, sizeof head);
    API_ElemTypeID type = API_ZombieElemID;
    int32_t kind = neig.neigID;
    if (ACAPI_Goodies(APIAny_NeigIDToElemTypeID, &kind, &type, nullptr) != NoError)
        type = API_ZombieElemID;
    head.typeID = type;
    head.guid = neig.guid;
}

GSErrCode CopyElemLinks(const API_Guid& target, const API_Guid& source, bool alsoSecond)
{
    GSErrCode first = NoError;
    GSHandle h = nullptr;
    GSErrCode err = ACAPI_Element_GetLinks(&source, &h);
    // Taken before the error test so that the handle is released on failure too.
    std::vector<API_Guid> linked = TakeGuids(h);
    if (err != NoError)
        return err;
    for (const auto& to : linked) {
        uint32_t flags = 0;
        int64_t data = 0;
        err = ACAPI_Element_GetLinkFlags(&source, &to, &flags, &data);
        if (err == NoError)
            err = ACAPI_Element_Link(&target, &to, flags, data);
        // A failed link does not stop the copying; the first error is remembered and returned at
        // the end.
        if (err != NoError && first == NoError)
            first = err;
    }
    if (!alsoSecond)
        return first;
    err = ACAPI_ElementLink_GetLinks(&source, &h);
    linked = TakeGuids(h);
    if (err != NoError)
        return first != NoError ? first : err;
    for (const auto& to : linked) {
        uint32_t flags = 0;
        // A link whose flags cannot be read is left out here without an error, unlike in the first
        // loop.
        if (ACAPI_ElementLink_GetLinkFlags(&source, &to, &flags) != NoError)
            continue;
        err = ACAPI_ElementLink_Create(&target, &to, flags);
        if (err != NoError && first == NoError)
            first = err;
    }
    return first;
}

}  // namespace vx

void MarqueeArea::Init()
{
    // Does not release info_.coords, so this suits only an object that holds no handle yet; Clear
    // is for one in use.
    poly_.Clear();
    std::memset(&info_, 0, sizeof info_);
}

void MarqueeArea::Clear()
{
    BMKillHandle(reinterpret_cast<GSHandle*>(&info_.coords));
    std::memset(&info_, 0, sizeof info_);
    poly_.Clear();
}

void MarqueeArea::Free()
{
    Clear();
    poly_.FreeVertices();
}

bool MarqueeArea::ReadCurrent(bool singleElemFallback)
{
    Clear();
    if (ACAPI_Selection_Get(&info_, nullptr, false) != NoError) {
        // Leaves nothing from the failed call that a later Clear would release or Restore would
        // use.
        std::memset(&info_, 0, sizeof info_);
        return false;
    }
    bool finished = false;
    switch (info_.typeID) {
    case API_MarqueePoly: {
        const API_Coord* c = info_.coords != nullptr ? *info_.coords : nullptr;
        for (int32_t i = 0; c != nullptr && i < info_.nCoords; ++i)
            poly_.AddVertex(c[i].x, c[i].y);
        finished = poly_.Finish();
        break;
    }
    case API_MarqueeHorBox:
        finished = poly_.SetRect(info_.marquee.xMin, info_.marquee.yMin, info_.marquee.xMax, info_.marquee.yMax);
        break;
    case API_MarqueeRotBox: {
        const API_Box& b = info_.marquee;
        // The box is given in the rotated frame, so its corners are turned about the origin: at 90
        // degrees the corner (2, 1) becomes (-1, 2).
        double s = std::sin(info_.rotAngle), co = std::cos(info_.rotAngle);
        const double corners[4][2] = {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}};
        for (const auto& p : corners)
            poly_.AddVertex(p[0] * co - p[1] * s, p[0] * s + p[1] * co);
        finished = poly_.Finish();
        break;
    }
    default: {
        // Without a marquee, the outline of the one selected element can serve as the area, if the
        // caller allows it.
        if (!singleElemFallback)
            return false;
        vx::CElemListHolder sel(false);
        sel.CollectSelection(API_ZombieElemID, false, true, false, true);
        API_Element elem;
        if (sel.GetCount() != 1 || sel.GetElem(0, elem) != NoError)
            return false;
        PolyShape outline;
        PolyShape outer;
        if (!outline.SetFromElement(elem, false, false, nullptr) || !outline.CopyOuterContourTo(outer))
            return false;
        std::vector<API_Coord> pts;
        // Takes one contour only: the vertex flagged as contour end still belongs to it, the end
        // mark does not.
        for (const PolyVertex& v : outer.vertices) {
            if (v.flags & PV_ENDMARK)
                break;
            pts.push_back({v.x, v.y});
            if (v.flags & PV_CONTOUREND)
                break;
        }
        // Drops a closing point that repeats the first, so a square stored with five points gives
        // four.
        if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
            pts.pop_back();
        if (pts.size() <= 1)
            return false;
        GSHandle h = BMAllocateHandle(GSSize(pts.size() * sizeof(API_Coord)), 0, 0);
        if (h == nullptr)
            return false;
        std::memcpy(*h, pts.data(), pts.size() * sizeof(API_Coord));
        // Fills the record as if a polygon marquee had been read, so Restore can set it. info_ now
        // owns the handle and Clear releases it.
        info_.typeID = API_MarqueePoly;
        info_.coords = reinterpret_cast<API_Coord**>(h);
        info_.nCoords = int32_t(pts.size());
        poly_.Clear();
        for (const auto& p : pts)
            poly_.AddVertex(p.x, p.y);
        finished = poly_.Finish();
        break;
    }
    }
    if (!finished) {
        poly_.Clear();
        return false;
    }
    return true;
}

void MarqueeArea::SetPolygon(const PolyShape& polygon)
{
    Clear();
    // Only the polygon is set; info_ stays cleared, so there is no marquee for Restore to put
    // back.
    poly_ = polygon;
}

bool MarqueeArea::Restore()
{
    if (info_.typeID != API_MarqueePoly && info_.typeID != API_MarqueeHorBox && info_.typeID != API_MarqueeRotBox)
        return false;
    return ACAPI_Selection_SetMarquee(&info_) == NoError;
}

bool MarqueeArea::Contains(const API_Element& elem)
{
    // Without an area there is no restriction, and every element counts as inside.
    if (!poly_.HasSize())
        return true;
    PolyShape shape;
    if (!shape.SetFromElement(elem, false, false, nullptr)) {
        // An element without a usable outline is tested by the plan rectangle of its 3D bounds;
        // its height plays no part.
        API_Box3D box{};
        API_Guid guid = elem.header.guid;
        // Callers rely on an element of unknown extent counting as inside.
        if (ACAPI_Database(APIDb_CalcBoundsID, &guid, &box, nullptr) != NoError)
            return true;
        shape.Clear();
        if (!shape.SetRect(box.xMin, box.yMin, box.xMax, box.yMax))
            return true;
    }
    return poly_.Overlaps(shape);
}

bool MarqueeArea::ContainsPoint(double x, double y, bool boundaryCounts) const
{
    // Same rule as in Contains: no area means no restriction.
    if (!poly_.HasSize())
        return true;
    return poly_.ContainsPoint(x, y, boundaryCounts);
}
