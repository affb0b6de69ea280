/*
 * Keeps the machinings of one piece as an owned sequence and changes it as joints, cuts, moves and
 * mirrors are made. New machinings enter through Add or AddMerged, where one may be absorbed by an
 * entry or overwrite it. Apart from Clear, the removals here go through Take, which on request
 * tells the owner's operation container. The container can take further entries out during that
 * call, so the reporting loops run from last to first and test their index again. Removals that
 * depend on a plane compare distances along the piece's four long edges.
 */
#include "machining/McList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"
#include "machining/McEndings.h"
#include "machining/McTenonSide.h"
#include "machining/OpContainer.h"
#include "machining/PlankEnds.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"

namespace {

int32_t OpIdOf(const CWoxMcBase& mc) { return McValueToInt(mc.par[15]); }
bool MadeByHand(const CWoxMcBase& mc) { return OpIdOf(mc) == 0; }
// Reduces the answers of GetEndPlane and GetEndFacePlane to an end: -1 for the begin, 1 for the
// end, 0 for neither.
int32_t SignOf(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The four long edges of the piece, each from its corner at one end to the same corner at
// the other: from the end to the begin with fromEnd, else from the begin to the end.
void LongEdges(const CWoxBottomLine3D& bl, bool fromEnd, Sector3D edges[4])
{
    for (int k = 0; k < 4; ++k) {
        Vector3D a, b;
        bl.CornerPoint(bl.p0, k, a);
        bl.CornerPoint(bl.p1, k, b);
        edges[k] = fromEnd ? SectorOf(b, a) : SectorOf(a, b);
    }
}

}  // namespace

CWoxMcList::~CWoxMcList() = default;

void CWoxMcList::Report(const CWoxMcBase& mc)
{
    if (owner_ != nullptr)
        owner_->GetOpContainer().OnMachiningRemoved(*this, mc);
}

// The index must be below Size(), which RemoveAt checks before calling. The entry is moved out and
// its empty slot erased before the report, so the container meets a list without it while the
// machining is still alive in mc.
McOwned CWoxMcList::Take(size_t index, bool report)
{
    McOwned mc = std::move(items_[index]);
    items_.erase(items_.begin() + long(index));
    if (report)
        Report(*mc);
    return mc;
}

void CWoxMcList::RemoveAt(size_t index, bool report)
{
    if (index < items_.size())
        Take(index, report);
}

long CWoxMcList::FindAbsorber(const CWoxMcBase& mc, size_t skip, bool loadedOnly) const
{
    // A damaged row neither absorbs nor is absorbed.
    if (McIsDamaged(mc))
        return -1;
    for (size_t j = 0; j < items_.size(); ++j) {
        if (j == skip)
            continue;
        CWoxMcBase& other = *items_[j];
        if (McIsDamaged(other))
            continue;
        if (loadedOnly && (other.state != 0 || !MadeByHand(other)))
            continue;
        // Merge does the absorbing itself, so after a true answer the caller has to remove the
        // absorbed entry, or its work would stand in the list twice.
        if (other.Merge(mc))
            return long(j);
    }
    return -1;
}

void CWoxMcList::Add(McOwned mc, int32_t state)
{
    mc->state = state;
    // Read before the move below empties mc. State 2 is what the nail classes pass for the pieces
    // of a split group or line, so those are not tried for merging here.
    const bool merge = state != 0 && state != 2 && MadeByHand(*mc);
    items_.push_back(std::move(mc));
    if (merge)
        MergeEntry(items_.size() - 1, false);
}

CWoxMcBase* CWoxMcList::MergeEntry(size_t index, bool loadedOnly)
{
    if (index >= items_.size())
        return nullptr;
    const long j = FindAbsorber(*items_[index], index, loadedOnly);
    if (j < 0)
        return nullptr;
    // Fetched before the removal, which shifts the indexes: with index 2 and j 5 the absorbing
    // entry ends up at 4, while its address does not change.
    CWoxMcBase* absorbing = items_[size_t(j)].get();
    RemoveAt(index, true);
    return absorbing;
}

CWoxMcBase* CWoxMcList::AddMerged(McOwned mc, int32_t level)
{
    // 1. An operation made the same machining again: the old one stays.
    if (!MadeByHand(*mc))
        for (auto& x : items_)
            if (CompareMcValues(*x, *mc) == 0) {
                // mc still owns the new machining here, so that one is destroyed on return and
                // only the old entry's state changes.
                x->state = 4;
                return x.get();
            }
    // 2. A machining of the same operation that the new one overwrites.
    CWoxMcBase* found = nullptr;
    for (auto& x : items_) {
        if (x->GetCode() != mc->GetCode() || OpIdOf(*x) != OpIdOf(*mc) || McIsDamaged(*x) || McIsDamaged(*mc))
            continue;
        const bool covers = level == 3 ? mc->Compare(*x) == 2 || x->Compare(*mc) == 2 : mc->Compare(*x) >= level;
        if (covers) {
            found = x.get();
            break;
        }
    }
    // 3. None: the new one is appended, and merged when made by hand.
    if (found == nullptr) {
        mc->state = 1;
        items_.push_back(std::move(mc));
        if (!MadeByHand(*items_.back()))
            return items_.back().get();
        // When nothing absorbs the entry nothing was removed either, so back() is still the new
        // machining.
        CWoxMcBase* absorbing = MergeEntry(items_.size() - 1, false);
        return absorbing != nullptr ? absorbing : items_.back().get();
    }
    // 4. The old one takes the new one's values; then it may merge into another one.
    *found = *mc;
    // Assigning into the old object keeps its address and its place in the list. The state is set
    // afterwards, so it is 3 whatever the assignment copied.
    found->state = 3;
    // MergeEntry needs an index; the search succeeds because nothing has left the list since the
    // loop above.
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const McOwned& p) { return p.get() == found; });
    const size_t at = size_t(it - items_.begin());
    CWoxMcBase* absorbing = MergeEntry(at, false);
    return absorbing != nullptr ? absorbing : found;
}

int32_t CWoxMcList::RemoveByOp(int32_t opId)
{
    int32_t count = 0;
    // Last to first, so that an erase shifts only entries already tested.
    for (size_t i = items_.size(); i-- > 0;)
        if (opId == -1 || OpIdOf(*items_[i]) == opId) {
            RemoveAt(i, false);
            ++count;
        }
    return count;
}

// Removes nothing itself; RemoveMarked does that later. Unlike in RemoveByOp, -1 has no special
// meaning here.
int32_t CWoxMcList::MarkByOp(int32_t opId)
{
    int32_t count = 0;
    for (auto& mc : items_)
        if (OpIdOf(*mc) == opId) {
            mc->removeMark = 1;
            ++count;
        }
    return count;
}

CWoxMcBase* CWoxMcList::FindByOp(int32_t opId) const
{
    for (const auto& mc : items_)
        if (OpIdOf(*mc) == opId)
            return mc.get();
    return nullptr;
}

int32_t CWoxMcList::RemoveMarked(bool report)
{
    // Counts the removals made by this loop, not the entries the container takes along during a
    // report.
    int32_t count = 0;
    for (size_t i = items_.size(); i-- > 0;)
        if (i < items_.size() && items_[i]->removeMark != 0) {
            RemoveAt(i, report);
            ++count;
        }
    return count;
}

void CWoxMcList::RemoveEndMachinings(bool atBegin)
{
    if (owner_ != nullptr)
        owner_->ResetEndShape(atBegin);
    const int32_t side = atBegin ? 5 : 6;
    for (size_t i = items_.size(); i-- > 0;)
        if (items_[i]->GetSide() == side)
            RemoveAt(i, false);
    if (owner_ != nullptr)
        owner_->GetOpContainer().OnEndingsRemoved(atBegin, false);
}

void CWoxMcList::RemoveTypeRange(int32_t lowCode, int32_t highCode)
{
    // Going down misses nothing when a report takes more entries along: those not yet tested only
    // slide to lower indexes, and one already tested may at worst be tested again.
    for (size_t i = items_.size(); i-- > 0;) {
        // A reported removal can take the operation's other machinings along.
        if (i >= items_.size())
            continue;
        const int32_t code = items_[i]->GetCode();
        if (code >= lowCode && code <= highCode)
            RemoveAt(i, true);
    }
}

void CWoxMcList::RemoveJointEndings(bool atBegin)
{
    const int32_t base = atBegin ? 100 : 200;
    // One pass per code, so the reports go out by code and only within a code by list position.
    // With base 200 the passes are 211, 210, 212, 213, 214.
    for (int32_t code : {11, 10, 12, 13, 14})
        RemoveTypeRange(base + code, base + code);
}

void CWoxMcList::RemoveEndingsInZone(const CWoxPlankBody& body, bool atBegin, const PlaneEq* nearPlane,
                                     const PlaneEq* farPlane)
{
    // 1. The long edges, each running towards this end.
    Sector3D edges[4];
    // Distances grow outwards, towards the end in question, so the smaller distance lies further
    // inside the piece.
    LongEdges(body.bottomLine, atBegin, edges);
    const int32_t wanted = atBegin ? -1 : 1;
    // Whether on some edge both planes meet it and the test holds for their distances.
    auto onSomeEdge = [&](const PlaneEq& zone, const PlaneEq& ending, bool zoneNearer) {
        for (const Sector3D& edge : edges) {
            double dz = 0.0, de = 0.0;
            if (DistAlongToPlane(edge, zone, dz) && DistAlongToPlane(edge, ending, de) &&
                (zoneNearer ? dz < de : dz > de))
                return true;
        }
        return false;
    };
    // 2. to 5. The endings of this end, last to first.
    for (size_t i = items_.size(); i-- > 0;) {
        // A reported removal can take the operation's other machinings along.
        if (i >= items_.size())
            continue;
        PlaneEq plane{};
        if (McIsDamaged(*items_[i]) || SignOf(items_[i]->GetEndPlane(body, plane, true)) != wanted)
            continue;
        // With near at 2.5 and far at 3.0 on all edges, an ending at 2.7 stays, one at 2.4 fails
        // the near test and one at 3.2 the far test, so both go. The comparisons are strict: an
        // ending exactly on a plane goes too. For a slanted ending one passing edge per test is
        // enough, and it need not be the same edge.
        bool remove = nearPlane != nullptr && !onSomeEdge(*nearPlane, plane, true);
        if (!remove && farPlane != nullptr)
            remove = !onSomeEdge(*farPlane, plane, false);
        if (remove)
            RemoveAt(i, true);
    }
}

void CWoxMcList::RemoveCoveredMortises(const CWoxPlankBody& body, int32_t faceIndex, const PlanePolygon& facePolygon,
                                       const PolyShape& coverPolygon)
{
    for (size_t i = items_.size(); i-- > 0;) {
        // A reported removal can take the operation's other machinings along.
        if (i >= items_.size())
            continue;
        const CWoxMcBase& mc = *items_[i];
        // faceIndex counts from 0, GetSide from 1.
        if (mc.GetSide() != faceIndex + 1 || McIsDamaged(mc))
            continue;
        PolyShape outline;
        const int32_t code = mc.GetCode();
        if (code == 112 || code == 212) {
            const int32_t kind = McValueToInt(mc.par[7]);
            if (kind == 3 || kind == 4)
                static_cast<const CWoxMcEndingTenonMort&>(mc).GetMortiseOutline(body, facePolygon, outline);
        } else if (code == 400) {
            static_cast<const CWoxMcTenonSide&>(mc).GetOutline(body, facePolygon, outline);
        }
        // Other codes, and 112 or 212 with another par[7], leave the outline empty and are passed
        // over here.
        if (!outline.HasSize())
            continue;
        // The outline is first cut to the face, so a mortise reaching past the face edge is judged
        // only by its part on the face.
        if (outline.ApplyBoolOp(facePolygon, &PolyIntersect) && coverPolygon.Contains(outline))
            RemoveAt(i, true);
    }
}

void CWoxMcList::RemoveCutOffEndMachinings(bool atBegin, const PlaneEq& plane)
{
    // 1. and 2. Where the new end plane meets each long edge, from this end. The body the
    // piece keeps is read in its place, and copied before a removal could change the piece.
    if (owner_ == nullptr)
        return;
    CWoxPlankBody copy;
    const CWoxPlankBody* body = &owner_->PlainBodyOr(copy);
    if (body->bottomLine.length < 1e-4)
        return;
    Sector3D edges[4];
    // Here the edges start at this end and run into the piece, the reverse of RemoveEndingsInZone,
    // so a limit is the length cut off along that edge.
    LongEdges(body->bottomLine, !atBegin, edges);
    double limit[4];
    // A plane that misses even one long edge gives no complete set of limits, and nothing is
    // removed.
    for (int k = 0; k < 4; ++k)
        if (!DistAlongToPlane(edges[k], plane, limit[k]))
            return;
    // 3. A machining of this end face that lies wholly within the part cut away.
    const int32_t wanted = atBegin ? -1 : 1;
    for (size_t i = items_.size(); i-- > 0;) {
        // A reported removal can take the operation's other machinings along.
        if (i >= items_.size())
            continue;
        PlaneEq own{};
        if (McIsDamaged(*items_[i]) || SignOf(items_[i]->GetEndFacePlane(*body, own)) != wanted)
            continue;
        // With limits of 0.05 on all edges, a machining whose plane lies at 0.03 goes and one at
        // 0.08 stays. One at 0.05 goes as well, thanks to the tolerance. A single edge where it
        // reaches deeper keeps it.
        bool cutAway = true;
        for (int k = 0; k < 4 && cutAway; ++k) {
            double d = 0.0;
            cutAway = DistAlongToPlane(edges[k], own, d) && d <= limit[k] + 1e-4;
        }
        if (!cutAway)
            continue;
        // Happens at most once, at the first removal, and not at all when PlainBodyOr already
        // returned the copy.
        if (body != &copy) {
            copy = *body;
            body = &copy;
        }
        RemoveAt(i, true);
    }
}

void CWoxMcList::Clear() { items_.clear(); }

// Damaged rows stay as they were stored while the piece moves and turns.
void CWoxMcList::MoveAll(double dx, double dy)
{
    for (auto& mc : items_)
        if (!McIsDamaged(*mc))
            mc->Move(dx, dy);
}

// On face 1 of a piece 3 long, a nail line from 0.5 to 1.0 becomes one from 2.5 to 2.0. The
// entries keep their places in the list although their positions are reversed; SortByPos puts them
// in order again.
void CWoxMcList::MirrorLength(const CWoxPlankBody& body)
{
    for (auto& mc : items_)
        if (!McIsDamaged(*mc))
            mc->MirrorLength(body);
    if (owner_ != nullptr)
        owner_->GetOpContainer().OnMirrorLength(body);
}

void CWoxMcList::MirrorAcross(const CWoxPlankBody& body)
{
    for (auto& mc : items_)
        if (!McIsDamaged(*mc))
            mc->MirrorAcross(body);
    if (owner_ != nullptr)
        owner_->GetOpContainer().OnMirrorAcross(body);
}

int32_t CompareMcOrder(const CWoxMcBase& a, const CWoxMcBase& b)
{
    const double pa = a.GetPos(), pb = b.GetPos();
    // Positions 1.00000 and 1.00005 count as equal, and the side then decides.
    if (std::fabs(pa - pb) > 1e-4)
        return pa < pb ? -1 : 1;
    const int32_t keys[3][2] = {{a.GetSide(), b.GetSide()}, {a.GetCode(), b.GetCode()}, {OpIdOf(a), OpIdOf(b)}};
    for (const auto& k : keys)
        if (k[0] != k[1])
            return k[0] < k[1] ? -1 : 1;
    return 0;
}

void CWoxMcList::SortByPos()
{
    if (items_.size() < 2)
        return;
    bool ordered = true;
    for (size_t i = 0; i + 1 < items_.size() && ordered; ++i)
        ordered = CompareMcOrder(*items_[i], *items_[i + 1]) <= 0;
    if (ordered)
        return;
    // Only the owning pointers change places, so references to the machinings stay valid.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const McOwned& a, const McOwned& b) { return CompareMcOrder(*a, *b) < 0; });
}

int32_t RealizeAll(const CWoxPlankBody& source, const CWoxPlankBody& target)
{
    if (source.handler == nullptr)
        return 0;
    CWoxMcList& list = source.handler->GetMcList();
    int32_t count = 0;
    for (size_t i = 0; i < list.Size(); ++i)
        if (!McIsDamaged(list.At(i)) && list.At(i).Realize(source, target) == 1)
            ++count;
    return count;
}

void CWoxMcRowsWritten::TakeRows(const CWoxMcList& list)
{
    rows.resize(list.Size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const CWoxMcBase& mc = list.At(i);
        Row& row = rows[i];
        // A type_info lives until the program ends, so the pointer outlasts the machining it was
        // taken from.
        row.type = &typeid(mc);
        row.state = mc.state;
        row.legacy = mc.legacy;
        row.legacyRow = mc.legacyRow;
        std::memcpy(row.par, mc.par, sizeof row.par);
        row.text = mc.text;
    }
}

bool CWoxMcRowsWritten::SameRows(const CWoxMcList& list) const
{
    if (rows.size() != list.Size())
        return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CWoxMcBase& mc = list.At(i);
        const Row& row = rows[i];
        // memcmp goes by bits: 0.0 and -0.0 differ, while a NaN equals the same NaN. removeMark is
        // not compared.
        if (row.type != &typeid(mc) || row.state != mc.state || row.legacy != mc.legacy ||
            row.legacyRow != mc.legacyRow || std::memcmp(row.par, mc.par, sizeof row.par) != 0 || !(row.text == mc.text))
            return false;
    }
    return true;
}
