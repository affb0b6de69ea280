/*
 * Puts a mixed set of pieces, whole elements, trusses and other host elements in order and gives
 * them IDs from the runner's template. RenumberElems collects entries from the holder and the
 * caller, fills in what they are sorted by, sorts pointers to them and links identical ones into
 * chains. It then walks the chains, giving each member the current ID and moving the counter on
 * once per chain. Because the sorted lists and chains point into the entry vector, that vector
 * must not grow once sorting has begun. The counter belongs to the runner and goes on into its
 * next run, while the two result figures start from zero.
 */
#include "scripting/Renumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <typeinfo>

#include "ApiElemGeometry.h"
#include "ApiStories.h"
#include "elements/ElemParent.h"
#include "elements/ElemUtils.h"
#include "pieces/ElemBase.h"
#include "pieces/OpEnv.h"
#include "shell/ApiForward.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/WaitCursor.h"
#include "trusses/Truss.h"


namespace {

constexpr int32_t kNoNumberPartString = 18;
constexpr double kRenumPosTol = 5e-4;
// A tenth of a degree in radians.
constexpr double kRenumAngleTol = 3.14159265358979323846 / 1800.0;
// Applied to squared distances, so the slack in plain distance shrinks further out: at distance 1
// it is about 0.005, at distance 10 about 0.0005.
constexpr double kRenumDistTol = 0.01;

// Values no further apart than the tolerance count as equal, which lets the next key decide. With
// 5e-4, 1.0000 and 1.0004 give 0, while 1.0000 and 1.0006 give -1.
int RenumCompareTol(double a, double b, double tol)
{
    if (std::fabs(a - b) <= tol)
        return 0;
    return a < b ? -1 : 1;
}

int RenumCompareNum(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

// --- what the templates ask of the add-on

std::string IdTemplateNoNumberText(const std::string& text)
{
    char format[512];
    WoxSettings().GetResString(format, sizeof format, kNoNumberPartString);
    // The resource text is the format; the template is only ever put in as text.
    const std::string fmt = format;
    // The first "%s" is replaced by hand and the rest is kept literally, so a "%" in the template
    // cannot act as a format. "Bad: %s!" with "A%d" gives "Bad: A%d!". Without "%s" the resource
    // text is returned alone.
    const size_t at = fmt.find("%s");
    if (at == std::string::npos)
        return fmt;
    return fmt.substr(0, at) + text + fmt.substr(at + 2);
}

bool IdTemplateParentId(CWoxElemBase* piece, std::string& id)
{
    // The direct pointer is preferred; the search by GUID in the current environment's root
    // container is the fallback. When neither finds a source, id is left unchanged.
    CWoxElemBase* source = piece->SourceWrapper();
    if (source == nullptr && piece->SourceGuid() != APINULLGuid)
        if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
            source = env->GetRootContainer().Find(piece->SourceGuid());
    if (source == nullptr)
        return false;
    id = source->GetElemId();
    return true;
}

// --- any other host element

CWoxRenumAny::CWoxRenumAny(const API_Element& elem) : elem_(elem) {}

CWoxRenumAny::~CWoxRenumAny() = default;

int32_t CWoxRenumAny::CompareForRenum(IWoxRenumElem& other)
{
    // std::less gives a total order even for pointers to unrelated objects, which a plain < does
    // not promise. The result is 0 only for the object itself, so such an element stays alone in
    // its group.
    const std::less<const void*> less;
    const void* a = this;
    const void* b = &other;
    return less(a, b) ? -1 : less(b, a) ? 1 : 0;
}

void CWoxRenumAny::GetRenumInfo(CWoxRenumInfo& info)
{
    info.head = elem_.header;
    API_Box3D box{};
    API_Guid guid = elem_.header.guid;
    // A failed call resets the box, so whatever it may have left there cannot influence the order;
    // the element then sorts as if it lay at the origin.
    if (ACAPI_Database(APIDb_CalcBoundsID, &guid, &box, nullptr) != NoError)
        box = API_Box3D{};
    info.box = box;
    info.length = 0.0;
}

// --- the run

namespace {

// The element type id of the element a layer object belongs to, once per layer and run.
class RenumOwnerTypeCache {
public:
    // Works on a copy of the runner's map, so neither the cutting nor the types added later reach
    // the caller. Known types are cut to 31 characters just like those read in Get, so both kinds
    // compare alike.
    explicit RenumOwnerTypeCache(const std::map<API_Guid, std::string>& known) : types_(known)
    {
        for (auto& [guid, type] : types_)
            if (type.size() > 31)
                type.resize(31);
    }

    std::string Get(const API_Guid& layerGuid)
    {
        auto found = types_.find(layerGuid);
        if (found != types_.end())
            return found->second;
        std::string type;
        // A layer that cannot be read leaves its pieces outside any element type.
        try {
            CWoxElemParent parent;
            if (parent.Open(layerGuid, true, nullptr, 0) && !parent.Layers().empty())
                type = parent.Layers()[0]->GetElemTypeIdText();
        } catch (const std::exception&) {
            type.clear();
        }
        if (type.size() > 31)
            type.resize(31);
        // An empty type is stored as well, so a layer that could not be read is not opened again
        // in this run.
        types_[layerGuid] = type;
        return type;
    }

private:
    std::map<API_Guid, std::string> types_;
};

// The layer a piece belongs to: its first reference 1003 with state bits 0 and 1 clear.
const CWoxElemRef* RenumOwnerLayerRef(CWoxElemBase& piece)
{
    // The mask 3 covers both state bits: flags 4 passes, flags 5 does not. The pointer returned
    // refers into the piece's own list and is valid only while that list is unchanged.
    for (const CWoxElemRef& r : piece.GetElemRefs().Refs())
        if (r.kind == kRefElemLayer && (r.flags & 3) == 0)
            return &r;
    return nullptr;
}

double RenumCentreX(const CWoxRenumEntry& e) { return (e.info.box.xMin + e.info.box.xMax) / 2; }
double RenumCentreY(const CWoxRenumEntry& e) { return (e.info.box.yMin + e.info.box.yMax) / 2; }

// The order of step 4 without the start element: <0 when a comes first.
int RenumCompareEntries(const CWoxRenumEntry& a, const CWoxRenumEntry& b, int order, bool reverse)
{
    // Pieces of one element type together, those outside elements first; reverse turns
    // every key round, the element types too.
    int c = std::strncmp(a.info.ownerType, b.info.ownerType, sizeof a.info.ownerType);
    // This return bypasses the sign change at the end, so reverse is applied here. An empty type
    // against "W" gives -1 normally and 1 when reversed.
    if (c != 0)
        return (c < 0) != reverse ? -1 : 1;
    const API_Box3D& ba = a.info.box;
    const API_Box3D& bb = b.info.box;
    const int storey = RenumCompareNum(a.info.head.floorInd, b.info.head.floorInd);
    switch (order) {
    case 1:
        // Each key is computed only when all earlier ones came out equal; the comma-free chain of
        // assignments leaves the first difference in c.
        if ((c = storey) == 0 && (c = RenumCompareTol(ba.xMin, bb.xMin, kRenumPosTol)) == 0 &&
            (c = RenumCompareTol(ba.yMin, bb.yMin, kRenumPosTol)) == 0)
            c = RenumCompareTol(ba.zMin, bb.zMin, kRenumPosTol);
        break;
    case 2:
        // The negated sign puts longer pieces first, and the storey matters only among pieces of
        // equal length.
        if ((c = -RenumCompareTol(a.info.length, b.info.length, kRenumPosTol)) == 0 && (c = storey) == 0 &&
            (c = RenumCompareTol(ba.yMin, bb.yMin, kRenumPosTol)) == 0 &&
            (c = RenumCompareTol(ba.xMin, bb.xMin, kRenumPosTol)) == 0)
            c = RenumCompareTol(ba.zMin, bb.zMin, kRenumPosTol);
        break;
    case 3:
    case 4:
        // Angles are measured counterclockwise from the start element, so taking the larger angle
        // first walks clockwise. On the same ray the element further from the centre comes first.
        if ((c = storey) == 0 && (c = -RenumCompareTol(a.angle, b.angle, kRenumAngleTol)) == 0)
            c = -RenumCompareTol(a.dist2, b.dist2, kRenumDistTol);
        break;
    default:
        if ((c = storey) == 0 && (c = RenumCompareTol(ba.yMin, bb.yMin, kRenumPosTol)) == 0 &&
            (c = RenumCompareTol(ba.xMin, bb.xMin, kRenumPosTol)) == 0)
            c = RenumCompareTol(ba.zMin, bb.zMin, kRenumPosTol);
        break;
    }
    return reverse ? -c : c;
}

}  // namespace

// The caller's extra pointers must not be null and must stay valid for the whole run. They are not
// checked against the holder's elements, so one given in both places would get two entries.
bool RenumberElems(CWoxRenumElems& runner, vx::CElemListHolder* holder, std::vector<IWoxRenumElem*>* extra,
                   uint32_t flags)
{
    WaitCursor wait;
    // Cleared before the return for an empty set, so that such a run reports zeros.
    runner.count = 0;
    runner.different = 0;

    // What the run makes, deleted when it ends; pieces stay in the environment's cache.
    std::vector<std::unique_ptr<IWoxRenumElem>> owned;
    std::vector<CWoxRenumEntry> entries;
    std::set<API_Guid> parentGuids;
    std::set<const IWoxRenumElem*> taken;
    std::vector<CWoxTruss*> trusses;

    // 1.1 The holder's elements.
    if (holder != nullptr) {
        for (size_t i = 0; i < holder->GetCount(); ++i) {
            API_Element elem;
            std::memset(static_cast<void*>(&elem), 0, sizeof elem);
            if (holder->GetElem(i, elem) != NoError)
                continue;
            const API_ElemTypeID type = elem.header.typeID;
            IWoxRenumElem* item = nullptr;
            if (type == API_ObjectID) {
                const int32_t libIndex = vx::ElemLibPartIndex(elem);
                if (GetLibPartGuidMap().HasIndex(libIndex, WoxSettings().ElemSubtype())) {
                    auto parent = std::make_unique<CWoxElemParent>();
                    if (!parent->Open(elem.header.guid, true, &parentGuids, 0))
                        continue;
                    // The raw pointer stays valid after the move, because only ownership changes
                    // hands and the object stays where it is.
                    item = parent.get();
                    owned.push_back(std::move(parent));
                } else if (GetLibPartGuidMap().HasIndex(libIndex, WoxSettings().TrussSubtype())) {
                    auto truss = std::make_unique<CWoxTruss>();
                    truss->Open(elem.header.guid);
                    trusses.push_back(truss.get());
                    item = truss.get();
                    owned.push_back(std::move(truss));
                } else if (IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(elem.header.guid, false)) {
                    // A projection is numbered through its master. If the master cannot be found,
                    // the projection itself is taken.
                    if (piece->GetProjInfo(nullptr) != 0)
                        if (const CWoxElemRef* master = piece->GetElemRefs().FindByKind(kRefMaster))
                            if (IWoxPlankHandler* m = WoxSettings().FindPlankHandler(master->guid, false))
                                piece = m;
                    // Selecting a master together with two of its projections leads here three
                    // times with the same piece; one entry is made.
                    if (!taken.insert(piece).second)
                        continue;
                    item = piece;
                }
            }
            // Objects that are neither element layer, truss nor piece, and walls, columns and
            // beams, are taken as plain host elements. Other types leave item null and are
            // skipped.
            if (item == nullptr && (type == API_ObjectID || type == API_WallID || type == API_ColumnID ||
                                    type == API_BeamID)) {
                auto any = std::make_unique<CWoxRenumAny>(elem);
                item = any.get();
                owned.push_back(std::move(any));
            }
            if (item == nullptr)
                continue;
            CWoxRenumEntry e;
            e.elem = item;
            entries.push_back(e);
        }
    }
    // 1.2 The caller's.
    if (extra != nullptr)
        for (IWoxRenumElem* item : *extra) {
            CWoxRenumEntry e;
            e.elem = item;
            entries.push_back(e);
        }
    // 1.3 What each entry is sorted by.
    RenumOwnerTypeCache ownerTypes(runner.ownerTypes);
    // All entries are in place now, so pointers to them taken from here on stay valid. Entries
    // without an owner layer keep the empty type and sort ahead of the others.
    for (CWoxRenumEntry& e : entries) {
        e.info = CWoxRenumInfo{};
        if (auto* piece = dynamic_cast<CWoxElemBase*>(e.elem))
            if (const CWoxElemRef* layer = RenumOwnerLayerRef(*piece)) {
                const std::string type = ownerTypes.Get(layer->guid);
                std::strncpy(e.info.ownerType, type.c_str(), sizeof e.info.ownerType - 1);
            }
        e.elem->GetRenumInfo(e.info);
        // Set again after GetRenumInfo, which was handed the whole record, because the later
        // strncmp and other readers need a terminated text.
        e.info.ownerType[sizeof e.info.ownerType - 1] = '\0';
    }

    // 2. Trusses of the same shape share a geometry group; their shapes are not read yet,
    // so every truss opens its own.
    int32_t group = 0;
    // Zero means no group yet, so numbers begin at 1 and a truss that already has a group keeps
    // it.
    for (CWoxTruss* truss : trusses)
        if (truss->GeometryGroup() == 0)
            truss->GeometryGroup() = ++group;

    // 3.
    if (entries.empty())
        return false;

    // 4. The order.
    const int order = int(flags & kRenumOrderMask) <= 4 ? int(flags & kRenumOrderMask) : 0;
    const bool reverse = (flags & kRenumReverse) != 0;
    CWoxRenumEntry* start = nullptr;
    if (order == 3 || order == 4) {
        // The element added last begins the circle: the caller's last extra one if there are any,
        // otherwise the last usable one of the holder.
        start = &entries.back();
        double cx = 0.0, cy = 0.0;
        // Order 3 turns around the mean of all box centres, order 4 around the host's local
        // origin, or around (0, 0) when the host does not give it.
        if (order == 3) {
            for (const CWoxRenumEntry& e : entries) {
                cx += RenumCentreX(e);
                cy += RenumCentreY(e);
            }
            cx /= double(entries.size());
            cy /= double(entries.size());
        } else {
            API_Coord3D origin{};
            if (ACAPI_Database(APIDb_GetLocOrigoID, &origin, nullptr, nullptr) == NoError) {
                cx = origin.x;
                cy = origin.y;
            }
        }
        const double startDir = std::atan2(RenumCentreY(*start) - cy, RenumCentreX(*start) - cx);
        for (CWoxRenumEntry& e : entries) {
            const double dx = RenumCentreX(e) - cx, dy = RenumCentreY(e) - cy;
            // Turned so that the start element has angle 0. With the centre at (0, 0) and the
            // start at (0, 1), an element at (1, 0) gets 270 degrees and one at (-1, 0) gets 90,
            // so the larger-first order visits (1, 0) first, which is clockwise.
            e.angle = FloatModPositive(std::atan2(dy, dx) - startDir, 2 * 3.14159265358979323846);
            e.dist2 = dx * dx + dy * dy;
        }
    }
    std::vector<CWoxRenumEntry*> sorted;
    for (CWoxRenumEntry& e : entries)
        sorted.push_back(&e);
    StableMergeSort(sorted, [&](const CWoxRenumEntry* a, const CWoxRenumEntry* b) {
        // The start element goes ahead of everything, whatever its type or storey and also under
        // reverse. Comparing it with itself yields false, as a strict order requires.
        if (start != nullptr && (a == start || b == start))
            return a == start && b != start;
        return RenumCompareEntries(*a, *b, order, reverse) < 0;
    });

    // 5. Identical pieces: one group each, the first in numbering order at its head.
    std::vector<CWoxRenumEntry*> heads;
    if (runner.unique) {
        // Each entry is its own head; next is still null, so every chain has one member.
        heads = sorted;
    } else {
        // Sorting a copy brings identical pieces side by side while sorted keeps the numbering
        // order. The class name is compared first, so CompareForRenum is called only between
        // elements of the same class.
        std::vector<CWoxRenumEntry*> byIdentity = sorted;
        auto className = [](CWoxRenumEntry* e) { return std::string(typeid(*e->elem).name()); };
        StableMergeSort(byIdentity, [&](CWoxRenumEntry* a, CWoxRenumEntry* b) {
            const int c = className(a).compare(className(b));
            if (c != 0)
                return c < 0;
            return a->elem->CompareForRenum(*b->elem) < 0;
        });
        // Each entry is compared with the first of its run and marked with that run's index, which
        // serves as the group's key. For identities A, A, B the values are 0, 0, 2.
        size_t runStart = 0;
        for (size_t k = 0; k < byIdentity.size(); ++k) {
            CWoxRenumEntry* first = byIdentity[runStart];
            if (k != runStart && !(className(first) == className(byIdentity[k]) &&
                                   first->elem->CompareForRenum(*byIdentity[k]->elem) == 0))
                runStart = k;
            byIdentity[k]->groupStart = runStart;
        }
        // The last member of each group by its key. Walking in numbering order, the first member
        // met becomes the head and later ones are hung on the tail: A1, B1, A2 gives heads A1 and
        // B1, with A1 linked to A2.
        std::map<size_t, CWoxRenumEntry*> tails;
        for (CWoxRenumEntry* e : sorted) {
            auto found = tails.find(e->groupStart);
            if (found == tails.end()) {
                e->mark = true;
                heads.push_back(e);
                tails[e->groupStart] = e;
            } else {
                found->second->next = e;
                found->second = e;
            }
        }
    }
    // 6.
    runner.OrderGroups(heads);

    // 7. One ID per group.
    bool changed = false;
    // The hook above may have reordered the heads, and their order now decides the numbers. From
    // P-001, a group of three and a single piece give three times P-001 and once P-002, with count
    // 4 and different 2.
    for (CWoxRenumEntry* head : heads) {
        for (CWoxRenumEntry* member = head; member != nullptr; member = member->next) {
            // Asked for per member without advancing, because "[parentid]" can differ between
            // members of one group although the counted part is the same.
            const std::string id = NextIdString(runner, false, dynamic_cast<CWoxElemBase*>(member->elem));
            member->info.noPropagate = (flags & kRenumNoPropagate) != 0 ? 1 : 0;
            // changed notes whether some element reported a new ID; count rises for every member
            // regardless.
            if (member->elem->SetElemId(member->info, id.c_str()))
                changed = true;
            ++runner.count;
        }
        // Moves the counter on once the whole group is served; doing it per member would give
        // identical pieces different numbers.
        NextIdString(runner, true, nullptr);
        ++runner.different;
    }
    // 8. What the run made goes with `owned`.
    return changed;
}

