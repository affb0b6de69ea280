/*
 * Keeps the planks of one element layer as entries, each with its handler, link flags, and
 * footprint and bottom line in the layer's plane. Bind or Load comes first, as the work takes
 * outline and settings from the owner. CreatePlank and AddExistingPlank then test a plank against
 * change areas, minimum length, clip polygon and earlier entries before keeping it. WritePlanks
 * saves the planks, links them with the layer and groups them; Save renumbers them, and
 * RemoveGenerated clears them out again. Trial planks are reused within a PreparedPlanksScope, so
 * that many can be made from one material node.
 */
#include "elements/ElemPlanks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "drawings/PlankProjection.h"
#include "elements/Elem.h"
#include "elements/ElemCreate.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlankMisc.h"
#include "elements/ElemRenum.h"
#include "machining/McList.h"
#include "machining/RemapOps.h"
#include "pieces/Container.h"
#include "pieces/ElemToPlank.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "scripting/Renumber.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/ElemList.h"
#include "shell/script/AcadXmlToElem.h"

namespace {

// Two lines count as parallel within 1 degree.
constexpr double kElemPlankParallelCos = 0.9998476951563913;
constexpr const char* kPlankTwiceText =
    "Plank ID=%s was already in the plank list - skipped. Probably the element type is not available in the "
    "data-folder.";

double PlankLinesAbsCos(const Line2D& a, const Line2D& b)
{
    // A line without length answers 0, the value of a right angle, so it is parallel to nothing.
    // The absolute value below makes opposite directions count as parallel.
    if (a.length <= 0.0 || b.length <= 0.0)
        return 0.0;
    return std::fabs((a.dx * b.dx + a.dy * b.dy) / (a.length * b.length));
}

double PlankFootprintArea(const PolyShape& p)
{
    double area = 0.0, second = 0.0;
    if (!p.HasSize() || !p.GetArea(area, second))
        return 0.0;
    return std::fabs(area);
}

double PlankBodyVolume(const CWoxPlankBody& body)
{
    // The box spanned by the bottom line's measures, with cuts in the body not deducted.
    // CreatePlank uses it for ratios between a plank and its clipped copy.
    return body.bottomLine.length * body.bottomLine.width * body.bottomLine.height;
}

// The plank in the root environment's delete list, marked for deletion.
void QueuePlankForDeletion(IWoxPlankHandler* plank)
{
    // A null GUID means that the host does not hold the plank, so there is nothing to delete
    // there.
    if (plank->Guid() == APINULLGuid)
        return;
    plank->MarkForDelete(true);
    if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
        env->GetRoot()->DeleteList().AddByGuid(plank->Elem().header.typeID, plank->Guid(), nullptr);
}

// v turned about the unit axis by the angle.
Vector3D TurnPlankUpAbout(const Vector3D& v, const Vector3D& axis, double angle)
{
    // Rodrigues' rotation formula. The axis must have length 1, else the result is scaled. For a
    // quarter turn c is 0 and s is 1, and a vector square to the axis becomes axis x v.
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + axis.Cross(v) * s + axis * (axis.Dot(v) * (1 - c));
}

std::string PlankParamText(IWoxPlankHandler* plank, const char* name, size_t maxLength)
{
    if (!plank->HasParams())
        return std::string();
    char buffer[512] = "";
    // maxLength counts characters without the closing zero, hence the added byte; whatever the
    // caller asks for, 511 characters are the limit.
    plank->GetParams().GetStr(name, buffer, int32_t(std::min(sizeof buffer, maxLength + 1)));
    return buffer;
}

}  // namespace

// --- entries

bool CWoxElemPlankDef::IsMarkedForDeletion() const { return plank == nullptr || plank->DeleteState() != 0; }

void CWoxElemPlankDef::Measure(CWoxElem& layer)
{
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    // Emptied before the plank is looked at, so an entry without one keeps no old measures.
    // CoversEdge and the clip test of CreatePlank take an empty footprint as nothing to compare.
    footprint.Clear();
    line = Line2D();
    if (plank == nullptr)
        return;
    CWoxPlankBody body(plank);
    // The body seen along the layer's normal: for a plank of the layer its section with the
    // plane, also when the plank lies on one side of the plane.
    body.GetOutlineInPlane(outline.placement, footprint, false, nullptr, nullptr);
    // The line is put into the same local coordinates as the footprint, so both can be compared
    // directly with edges, change areas and other entries.
    double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    outline.placement.ToLocal(body.bottomLine.p0, u1, v1);
    outline.placement.ToLocal(body.bottomLine.p1, u2, v2);
    line.SetXY(u1, v1, u2, v2);
}

// Tells whether the plank runs along the edge and covers it. Without best, the cover must reach
// the whole length less 0.002: an edge of 3.0 needs more than 2.998. With best, the planks
// compete, and *best holds the longest cover so far, so the caller must give it a start value.
bool CWoxElemPlankDef::CoversEdge(const Point2D& p1In, const Point2D& p2In, int32_t side, double* best) const
{
    // 1.
    if (IsMarkedForDeletion() || !footprint.HasSize())
        return false;
    // 2. Moved across into the material.
    Point2D p1 = p1In, p2 = p2In;
    double ux = 0, uy = 0;
    const double edgeLength = Normalize2D(p2.x - p1.x, p2.y - p1.y, ux, uy);
    if (edgeLength <= 0.0)
        return false;
    if (side != 0) {
        // The right of the direction (ux, uy) is (uy, -ux).
        const double d = 0.001 * (side > 0 ? 1.0 : -1.0);
        // For an edge along x, (ux, uy) is (1, 0): side 1 moves it to y - 0.001 and side -1 to y +
        // 0.001. An edge lying exactly on the footprint's border thus falls clearly to one side of
        // it.
        p1 = {p1.x + uy * d, p1.y - ux * d};
        p2 = {p2.x + uy * d, p2.y - ux * d};
    }
    // 3.
    Line2D edge;
    edge.Set(p1, p2);
    if (PlankLinesAbsCos(edge, line) < kElemPlankParallelCos)
        return false;
    // 4.
    double inside = 0.0;
    footprint.SegmentInsideLength(0.0, p1, p2, true, nullptr, &inside);
    if (inside < 0.0001)
        return false;
    // 5.
    if (best == nullptr)
        return inside > edgeLength - 0.002;
    // Equal cover passes, so of two planks that cover the same length the one asked last wins.
    if (inside < *best)
        return false;
    *best = inside;
    return true;
}

// --- the set

CWoxElemPlanks::CWoxElemPlanks() = default;

CWoxElemPlanks::~CWoxElemPlanks() = default;

// Starts the set afresh for the layer. The group GUID is cleared with the entries, so that
// TakeGroupGuid looks for it among the planks that come next.
void CWoxElemPlanks::Bind(CWoxElem& layer)
{
    owner_ = &layer;
    entries_.clear();
    groupGuid_ = APINULLGuid;
    elemTypeId_ = layer.GetElemTypeIdText();
    layer.GetLayerRef(nodes_);
}

void CWoxElemPlanks::Load(CWoxElem& layer, bool newPieceFlag, bool ownOnly)
{
    // 1.
    Bind(layer);
    // Kept for CreatePlank, which flags the planks it adds later; the planks loaded below are not
    // touched by it.
    newPieceFlag_ = newPieceFlag;
    // 2. The links are copied first: opening a plank may not disturb the layer's set.
    const std::vector<CWoxElemRef> links = layer.Refs().Refs().Refs();
    for (const CWoxElemRef& link : links) {
        if (link.kind != kRefLayerPlank || (ownOnly && (link.flags & kPlankLinkNotOwn) != 0))
            continue;
        IWoxPlankHandler* plank = WoxSettings().FindPlankHandler(link.guid, false);
        if (plank == nullptr || plank->DeleteState() != 0)
            continue;
        // A plank reached by two links gets one entry, otherwise WritePlanks would save it twice
        // and Save would number it twice.
        if (FindEntry(plank) != nullptr) {
            WoxSettings().LogElemPrintf(nullptr, kPlankTwiceText, plank->GetElemId().c_str());
            continue;
        }
        auto entry = std::make_unique<CWoxElemPlankDef>();
        entry->plank = plank;
        entry->groupText = PlankParamText(plank, "iElemGroup", 256);
        entry->Measure(layer);
        // These two decide in CreatePlank's overlap test: a loaded plank with a lock code is not
        // pushed out by a new one.
        entry->loaded = true;
        entry->lockCode = GetElemLockCode(plank);
        entry->link = link;
        entry->owner = &layer;
        entry->linkFlags = link.flags;
        entries_.push_back(std::move(entry));
    }
}

bool CWoxElemPlanks::InChangeAreas(const Line2D& line) const
{
    // No areas means no limit, while an empty list of areas lets nothing through. A line has to
    // run more than 0.001 inside a single area, so one that only touches a border stays out.
    if (areas_ == nullptr)
        return true;
    for (const PolyShape& area : areas_->items) {
        double inside = 0.0;
        area.SegmentInsideLength(0.0, line.P1, line.P2, false, nullptr, &inside);
        if (inside > 0.001)
            return true;
    }
    return false;
}

CWoxElemPlankDef* CWoxElemPlanks::FindEntry(const IWoxPlankHandler* plank) const
{
    for (const auto& e : entries_)
        if (e->plank == plank)
            return e.get();
    return nullptr;
}

// An entry with any bit of the mask in its link flags is left out. A mask of 0 gives all entries,
// those marked for deletion included.
void CWoxElemPlanks::CollectPlanks(std::vector<CWoxElemPlankDef*>& out, uint8_t mask) const
{
    for (const auto& e : entries_)
        if ((e->linkFlags & mask) == 0)
            out.push_back(e.get());
}

// The first own plank that has a group decides, and the GUID then stays until Bind clears it.
// Planks that are not own are passed over, so the set does not join the group of a plank that is
// merely linked.
void CWoxElemPlanks::TakeGroupGuid()
{
    if (groupGuid_ != APINULLGuid)
        return;
    for (const auto& e : entries_) {
        if (!e->IsOwn() || e->plank == nullptr)
            continue;
        API_Guid group = APINULLGuid;
        GetElemGroupGuid(group, e->plank->Elem().header);
        if (group != APINULLGuid) {
            groupGuid_ = group;
            return;
        }
    }
}

// The entry is destroyed and those behind it move up, so the pointer is dead afterwards and no
// loop over entries_ may go on across this call. A pointer that is not in the set changes nothing.
void CWoxElemPlanks::DiscardEntry(CWoxElemPlankDef* entry)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const std::unique_ptr<CWoxElemPlankDef>& e) { return e.get() == entry; }),
                   entries_.end());
}

// Scopes may nest: they are counted, and the prepared planks live until the outermost one ends.
CWoxElemPlanks::PreparedPlanksScope::PreparedPlanksScope(CWoxElemPlanks& set) : set_(set) { ++set_.preparedScopes_; }

CWoxElemPlanks::PreparedPlanksScope::~PreparedPlanksScope()
{
    if (--set_.preparedScopes_ == 0) {
        // The renewed planks go first, because they were built from the prepared ones. The last
        // lookup holds a bare pointer into prepared_ and would dangle if it were kept.
        set_.renewed_.clear();
        set_.prepared_.clear();
        set_.lastPrepared_ = PreparedLookup();
    }
}

// Gives a plank already set up for the node's material, story and layer, made at the first request
// and owned by the set. Null outside a scope or for an unknown material; the caller must then do
// the full setup.
CWoxPlankHandlerPlank* CWoxElemPlanks::PreparedPlank(const XmlNode& materialNode, int16_t story, int16_t layer)
{
    if (preparedScopes_ == 0)
        return nullptr;
    // Runs ask for the plank of one node over and over.
    if (lastPrepared_.plank != nullptr && lastPrepared_.node == materialNode && lastPrepared_.story == story &&
        lastPrepared_.layer == layer)
        return lastPrepared_.plank;
    const std::string id = XmlFindAttr(materialNode, "id");
    // The plank as WXMISC_PlankFromMaterial would set it up: the node's material, which
    // must exist (else that function reports the missing id).
    const CWoxMaterialPtr material = WoxSettings().BlocksXml().FindMaterial(id.c_str());
    if (material == nullptr)
        return nullptr;
    // The line feeds keep the parts apart: without them, story 1 with layer 12 and story 11 with
    // layer 2 would both end in 112.
    const std::string key = id + '\n' + std::to_string(story) + '\n' + std::to_string(layer);
    // The slot is filled only after InitNewElem has succeeded. If that throws, it stays null and
    // the next request tries again.
    std::unique_ptr<CWoxPlankHandlerPlank>& slot = prepared_[key];
    if (slot == nullptr) {
        auto plank = std::make_unique<CWoxPlankHandlerPlank>();
        plank->InitNewElem(story, layer, material.get());
        slot = std::move(plank);
    }
    lastPrepared_.node = materialNode;
    lastPrepared_.story = story;
    lastPrepared_.layer = layer;
    lastPrepared_.plank = slot.get();
    return slot.get();
}

// Makes a plank for trying out a line, without an entry and outside the container. Outside a scope
// it lives in own, which the caller must keep. Inside one it belongs to the set and is renewed by
// the next call for the same material, story and layer, so two such trial planks cannot be used
// side by side.
CWoxPlankHandlerPlank& CWoxElemPlanks::TrialPlank(const Line2D& line, const XmlNode& materialNode,
                                                  std::unique_ptr<CWoxPlankHandlerPlank>& own)
{
    const API_Elem_Head& head = owner_->Elem().header;
    CWoxPlankHandlerPlank* prepared = PreparedPlank(materialNode, head.floorInd, head.layer);
    CWoxMaterialPtr material;
    bool turned = false;
    if (prepared == nullptr) {
        own = std::make_unique<CWoxPlankHandlerPlank>();
        CreateFromMaterialNode(*own, line, materialNode, 0.0, 0, material, turned);
        return *own;
    }
    std::unique_ptr<CWoxRenewedPlank>& slot = renewed_[prepared];
    if (slot == nullptr)
        slot = std::make_unique<CWoxRenewedPlank>(*prepared);
    CWoxPlankHandlerPlank& plank = slot->Renew();
    CreateFromMaterialNode(plank, line, materialNode, 0.0, 0, material, turned, true);
    return plank;
}

void CWoxElemPlanks::CreateFromMaterialNode(CWoxPlankHandlerPlank& plank, const Line2D& line,
                                            const XmlNode& materialNode, double zOffset, int32_t side,
                                            CWoxMaterialPtr& material, bool& turned, bool renewed)
{
    CWoxElem& layer = *owner_;
    const CWoxElemOutline& outline = layer.GetRotatedOutline();
    const API_Elem_Head& head = layer.Elem().header;
    // 1.
    WoxPlaneLine planeLine{line.P1.x, line.P1.y, line.P2.x, line.P2.y};
    // The last argument is a plank that already has the material's setup: the plank itself when it
    // was renewed from a prepared one, else the prepared plank, or null outside a scope.
    WXMISC_PlankFromMaterial(plank, head.floorInd, head.layer, &materialNode, outline.placement, planeLine, zOffset,
                             side, material, turned, nullptr, false,
                             renewed ? &plank : PreparedPlank(materialNode, head.floorInd, head.layer));
    // 2.
    plank.SetElemId("");
    ApplyNewPlankPresets(layer, &plank.Elem(), &plank.GetParams(), 0);
    ApplyXmlToElem(materialNode, &plank.Elem(), &plank.GetParams(), false);
    // 3. The height direction up, the plank where it was.
    CWoxPlankBody body(&plank);
    const CWoxBottomLine3D& b = body.bottomLine;
    // A plank whose height points down is described from its opposite face instead. With height
    // 0.05 straight down from level 2.70, the bottom line moves to 2.65 and the height runs up to
    // 2.70, the same space as before. The small limit leaves horizontal height directions alone.
    if (b.zDir.z < -0.001) {
        const Vector3D shift = b.zDir * b.height;
        plank.SetGeometry(b.p0 + shift, b.p1 + shift, -b.zDir, WoxSettings().GetOpEnvX()->GetRoot()->Stories(), false);
    }
}

// Returns the new entry, or null when the plank is refused or dropped. The plank comes from the
// first of these that is given: material node, existing plank, copy of the source, else a new one
// of args.material. Mode 0 lets the new plank give way to any older one it notably overlaps, and
// from mode 2 on the clip polygon is not tested. force overrides the minimum length and the drop
// tests, but not the change areas.
CWoxElemPlankDef* CWoxElemPlanks::CreatePlank(double x1, double y1, double x2, double y2,
                                              const std::string& groupText, int32_t side, CWoxElemPlankArgs& args)
{
    if (owner_ == nullptr)
        throw std::runtime_error("CWoxElemPlanks::CreatePlank: the plank set has no layer");
    CWoxElem& layer = *owner_;
    Line2D line;
    line.SetXY(x1, y1, x2, y2);
    // 1.
    if (!InChangeAreas(line))
        return nullptr;
    // 2.
    const ElemPlankMisc& misc = GetEnvElemPlankMisc();
    // The 0.0001 absorbs rounding: with minlen 0.1, a line of 0.09995 still passes and one of
    // 0.0995 does not.
    if (misc.minlen > line.length + 0.0001 && args.force == 0)
        return nullptr;
    // 3.
    entries_.push_back(std::make_unique<CWoxElemPlankDef>());
    // The entry is held by a unique_ptr, so this pointer stays good when the vector grows. The
    // overlap test below relies on the entry being the last one and stops there.
    CWoxElemPlankDef* entry = entries_.back().get();
    entry->groupText = groupText;
    entry->owner = &layer;

    // 4. The plank.
    CWoxContainerBase& container = WoxSettings().GetContainerX();
    CWoxOpEnv& root = *WoxSettings().GetOpEnvX()->GetRoot();
    bool made = false;
    try {
        if (!args.materialNode.IsEmpty()) {
            IWoxPlankHandler* piece = container.NewPlank(true);
            made = true;
            entry->plank = piece;
            auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(piece);
            if (plank == nullptr)
                throw std::runtime_error("CWoxElemPlanks::CreatePlank: a new plank is no plank");
            CreateFromMaterialNode(*plank, line, args.materialNode, args.zOffset, side, entry->material,
                                   entry->turned);
        } else if (args.existing != nullptr) {
            entry->plank = args.existing;
        } else {
            CWoxPlankHandlerPlank* plank = nullptr;
            if (args.source != nullptr) {
                // Until the container accepts the copy it belongs to this function, hence the
                // deletes on both failures. Once made is set, the catch block takes it out of the
                // container instead.
                CWoxElemBase* copy = args.source->Duplicate(nullptr, 0);
                plank = dynamic_cast<CWoxPlankHandlerPlank*>(copy);
                if (plank == nullptr) {
                    delete copy;
                    throw std::runtime_error("CWoxElemPlanks::CreatePlank: the source cannot be duplicated as a plank");
                }
                if (!container.Add(plank)) {
                    delete plank;
                    throw std::runtime_error("CWoxElemPlanks::CreatePlank: the duplicate cannot be cached");
                }
                made = true;
                entry->plank = plank;
                plank->SetElemId("");
                // The copy starts with an empty list; step 10 brings operations over only for a
                // plank that is kept, and only when bit 0 of args.flags asks for them.
                plank->GetMcList().Clear();
                if (args.material != nullptr)
                    args.material->SetProfileParams(*plank);
            } else {
                IWoxPlankHandler* piece = container.NewPlank(true);
                made = true;
                entry->plank = piece;
                plank = dynamic_cast<CWoxPlankHandlerPlank*>(piece);
                if (plank == nullptr)
                    throw std::runtime_error("CWoxElemPlanks::CreatePlank: a new plank is no plank");
                int16_t story = layer.Elem().header.floorInd, hostLayer = layer.Elem().header.layer;
                // With the layer on host layer 0, story and host layer come from the first other
                // entry that has a plank; without one, the layer's own values stand.
                if (hostLayer == 0)
                    for (const auto& e : entries_)
                        if (e.get() != entry && e->plank != nullptr) {
                            story = e->plank->Elem().header.floorInd;
                            hostLayer = e->plank->Elem().header.layer;
                            break;
                        }
                plank->InitNewElem(story, hostLayer, args.material.get());
                plank->SetElemId("");
            }
            entry->material = args.material;
            const CWoxElemOutline& outline = layer.GetRotatedOutline();
            Vector3D begin, end;
            outline.placement.ToWorld(x1, y1, begin);
            outline.placement.ToWorld(x2, y2, end);
            const Vector3D normal = outline.normal;
            begin = begin + normal * args.zOffset;
            end = end + normal * args.zOffset;
            Vector3D up = normal;
            // The height direction turns about the plank's own axis, which must be normalized for
            // the formula. A rotation of half pi turns it from the layer's normal into the layer's
            // plane.
            if (args.rotation != 0.0) {
                Vector3D axis = end - begin;
                axis.Normalize();
                up = TurnPlankUpAbout(normal, axis, args.rotation);
            }
            plank->SetGeometry(begin, end, up, root.Stories(), true);
        }
    } catch (const std::exception&) {
        // A plank half made is not left in the command.
        IWoxPlankHandler* plank = entry->plank;
        DiscardEntry(entry);
        // Only a plank made in this call and not yet held by the host is removed. The caller's
        // existing plank is left alone, as made is false for it.
        if (made && plank != nullptr && plank->Guid() == APINULLGuid && container.Contains(plank))
            container.Remove(plank);
        throw;
    }
    IWoxPlankHandler* plank = entry->plank;
    // 5.
    if (newPieceFlag_)
        plank->Flags() |= 4;
    // 6.
    if (plank->HasParams())
        plank->GetParams().SetStrIfChanged("iElemGroup", groupText.c_str());
    // 7.
    entry->Measure(layer);
    const double newArea = PlankFootprintArea(entry->footprint);

    bool dropped = false;
    // 8. Protrusion out of the clip polygon.
    if (args.clipPolygon != nullptr && args.mode < 2 && entry->footprint.HasSize()) {
        PolyShapePtrList rest;
        uint16_t status = 0;
        const bool cut = PolyDifference(entry->footprint, *args.clipPolygon, rest, status, nullptr, true);
        // A footprint apart from the clip polygon leaves no difference behind, yet it lies
        // outside along its whole length.
        if (!cut && status == 0 && rest.Size() == 0 && !entry->footprint.Overlaps(*args.clipPolygon)) {
            dropped = true;
        } else if (rest.Size() >= 2) {
            // Two or more pieces outside the polygon drop the plank whatever their size. A single
            // piece does so only when it runs along at least nine tenths of the length: for a
            // plank of 3.0, a strip of 2.8 drops it and an end of 0.5 does not.
            dropped = true;
        } else if (rest.Size() == 1) {
            Box2DData along;
            // x: distances across the line, y: positions along it.
            rest.Front()->GetExtentAlongLine(entry->line.P1, entry->line.P2, along, true);
            if (along.yMax - along.yMin >= 0.9 * entry->line.length)
                dropped = true;
        }
    }
    // 9. Overlap with the planks before it.
    if (!dropped) {
        std::unique_ptr<CWoxPlankBody> newBody;
        for (const auto& old : entries_) {
            CWoxElemPlankDef* o = old.get();
            if (o == entry)
                break;
            if (o->IsMarkedForDeletion() || !o->IsOwn() || o->plank == plank)
                continue;
            // 9.1
            if (PlankLinesAbsCos(o->line, entry->line) <= kElemPlankParallelCos)
                continue;
            // Footprints whose boxes do not meet have no common part.
            const Box2DData& nb = entry->footprint.Box();
            const Box2DData& ob = o->footprint.Box();
            if (nb.xMax < ob.xMin || ob.xMax < nb.xMin || nb.yMax < ob.yMin || ob.yMax < nb.yMin)
                continue;
            PolyShapePtrList common;
            uint16_t status = 0;
            PolyIntersect(entry->footprint, o->footprint, common, status, nullptr, true);
            double commonArea = 0.0, second = 0.0;
            // A common part below a tenth of the new footprint is ignored. With a new area of
            // 0.30, a common area of 0.02 is passed over, and one of 0.05 goes on to the bodies.
            if (common.Empty() || !common.GetAreas(commonArea, second) || std::fabs(commonArea) <= 0.0 ||
                newArea > 10 * std::fabs(commonArea))
                continue;
            // 9.2
            if (newBody == nullptr)
                newBody = std::make_unique<CWoxPlankBody>(plank);
            const CWoxPlankBody oldBody(o->plank);
            CWoxPlankBody oldClipped = oldBody;
            // Footprints also overlap when one plank lies behind the other along the normal. The
            // bodies tell these cases apart, and a result of 0 lets both planks stay.
            if (oldClipped.ClipToBody(*newBody) == 0)
                continue;
            // Small means that the common part is less than a tenth of the plank: with a volume of
            // 0.02 and 0.001 in common, 0.02 exceeds 0.01 and the overlap is small for that plank.
            // Each plank is measured against its own volume, so a short piece across a long one
            // can be small for one and large for the other.
            const bool smallForOld = PlankBodyVolume(oldBody) > 10 * PlankBodyVolume(oldClipped);
            CWoxPlankBody newClipped = *newBody;
            newClipped.ClipToBody(oldBody);
            const bool smallForNew = PlankBodyVolume(*newBody) > 10 * PlankBodyVolume(newClipped);
            // 9.3
            if (smallForOld && smallForNew)
                continue;
            // 9.4
            if ((o->loaded && o->lockCode != 0) || args.mode == 0) {
                // The new plank gives way and the search ends. Otherwise the old plank is marked
                // for deletion, but only if the overlap is not small for it; when it is small for
                // the old one alone, both stay.
                dropped = true;
                break;
            }
            // 9.5
            if (!smallForOld)
                o->plank->MarkForDelete(false);
        }
    }

    if (!dropped || args.force != 0) {
        // 10. Kept.
        if (args.source != nullptr)
            for (const CWoxElemRef& r : layer.Refs().Refs().Refs())
                if (r.kind == kRefLayerPlank && r.guid == args.source->Guid()) {
                    // A copy takes over the link flags its source has in this layer, so whether it
                    // counts as own follows the source.
                    entry->linkFlags = r.flags;
                    break;
                }
        // Only planks the host does not hold yet join the group here; WritePlanks brings the
        // others into line.
        if (plank->Guid() == APINULLGuid) {
            TakeGroupGuid();
            if (groupGuid_ != APINULLGuid)
                SetElemGroupGuid(groupGuid_, plank->Elem().header);
        }
        if (args.materialNode.IsEmpty() && (args.flags & 1) != 0 && args.source != nullptr)
            plank->CopyOpsFrom(*args.source);
        return entry;
    }
    // 11. Dropped: a plank the host does not hold yet goes at once; one it holds stays for
    // the caller (AddExistingPlank marks it for deletion).
    if (plank->Guid() == APINULLGuid && container.Contains(plank)) {
        plank->Open(nullptr, nullptr);
        container.Remove(plank);
        // Tells AddExistingPlank that the handler has left the container and must not be touched
        // again.
        args.removed = 1;
    }
    DiscardEntry(entry);
    return nullptr;
}

// Puts a plank through the same tests as a new one, with its line worked out from the present body
// and not taken from the caller. A plank already in the set, or a piece of another kind, is
// refused and left as it is.
CWoxElemPlankDef* CWoxElemPlanks::AddExistingPlank(IWoxPlankHandler* plank, bool force)
{
    if (owner_ == nullptr || plank == nullptr)
        return nullptr;
    // 1.
    if (FindEntry(plank) != nullptr) {
        WoxSettings().LogElemPrintf(nullptr, kPlankTwiceText, plank->GetElemId().c_str());
        return nullptr;
    }
    if ((plank->KindFlags() & kElemKindPlank) == 0)
        return nullptr;
    // 2.
    CWoxElemPlankArgs args;
    args.existing = plank;
    args.force = force ? 1 : 0;
    const std::string group = PlankParamText(plank, "iElemGroup", 128);
    const CWoxElemOutline& outline = owner_->GetRotatedOutline();
    CWoxPlankBody body(plank);
    double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    outline.placement.ToLocal(body.bottomLine.p0, u1, v1);
    outline.placement.ToLocal(body.bottomLine.p1, u2, v2);
    // 3.
    CWoxElemPlankDef* entry = CreatePlank(u1, v1, u2, v2, group, 0, args);
    // Also reached when the line lies outside the change areas or is too short, so the plank is
    // marked for deletion in those cases too, not only after an overlap.
    if (entry == nullptr && args.removed == 0)
        plank->MarkForDelete(false);
    return entry;
}

// --- writing

bool CWoxElemPlanks::WritePlanks()
{
    if (owner_ == nullptr)
        return false;
    CWoxElem& layer = *owner_;
    // 1.
    TakeGroupGuid();
    // 2.
    ElemGroup builder;
    builder.groupGuid = groupGuid_;
    bool changed = false;
    for (const auto& e : entries_) {
        IWoxPlankHandler* plank = e->plank;
        if (plank == nullptr)
            continue;
        API_Guid group = APINULLGuid;
        GetElemGroupGuid(group, plank->Elem().header);
        if (groupGuid_ != APINULLGuid && group != groupGuid_) {
            SetElemGroupGuid(groupGuid_, plank->Elem().header);
            // All bits set mark the group GUID as a changed field, so this must come before the
            // save below.
            if (API_Element* mask = plank->GetElemMask())
                std::memset(static_cast<void*>(&mask->header.groupGuid), 0xff, sizeof mask->header.groupGuid);
        }
        // A layer not yet in the host cannot be named; its planks are linked when it is.
        if (layer.Guid() != APINULLGuid)
            plank->GetElemRefs().Add(kRefElemLayer, layer.Guid(), 0, e->linkFlags);
        // The reference to the layer is added before the save so that it is stored with the plank.
        // The layer's link back must wait, as a new plank has no GUID until it is saved. Results 1
        // and 2 link the plank, 3 queues it for deletion and keeps it out of the group, and 0
        // counts as no change.
        const int32_t result = plank->SaveElem(true, true);
        if (plank->Guid() != APINULLGuid && result != 3)
            builder.AddElem(plank->Elem().header);
        if (result == 1 || result == 2)
            layer.Refs().Refs().Add(kRefLayerPlank, plank->Guid(), 0, e->linkFlags);
        else if (result == 3)
            QueuePlankForDeletion(plank);
        if (result != 0)
            changed = true;
    }
    // 3.
    if (!builder.members.empty()) {
        if (GSErrCode err = builder.CreateGroup(true))
            ThrowAcadErrorElem(err, layer.Guid(), "CWoxElemPlanks::WritePlanks: the planks could not be grouped");
        // A newly made group hands its GUID to the set, so planks added later join the same group.
        if (groupGuid_ == APINULLGuid)
            groupGuid_ = builder.groupGuid;
    }
    return changed;
}

// Saves the planks alone: unlike WritePlanks it sets no group, adds no links and queues nothing
// for deletion.
bool CWoxElemPlanks::SaveAll()
{
    bool changed = false;
    for (const auto& e : entries_)
        if (e->plank != nullptr && e->plank->SaveElem(true, true) != 0)
            changed = true;
    return changed;
}

// Gives the planks their ids. The template is filled with the element's id and parsed into the
// runner, which also gets the sort order: with the default template, element W5 starts at W5-001.
// A nonzero iManualPlankId ends the call before anything is numbered.
bool CWoxElemPlanks::Save(bool renumberFlag)
{
    if (owner_ == nullptr)
        return false;
    CWoxElem& layer = *owner_;
    // 1.
    double manual = 0.0;
    if (layer.Params().GetNum("iManualPlankId", manual) && manual != 0.0)
        return false;
    // 2.
    const ElemPlankMisc& misc = GetEnvElemPlankMisc();
    std::string elemId;
    GetMemoElemId(layer.Params().GetMemo(), elemId);
    const std::string text = ExpandElemIdTemplate(misc.idstr, elemId.c_str());
    CWoxRenumElemPlanks runner(this, misc.sort);
    std::string error;
    if (!ParseIdTemplate(runner, text.c_str(), error))
        ThrowAcadErrorElem(APIERR_GENERAL, layer.Guid(), "CWoxElemPlanks::Save(): %s", error.c_str());
    // 3.
    std::vector<IWoxRenumElem*> planks;
    // Planks owned elsewhere are left out, so their ids are not set from this element's template.
    for (const auto& e : entries_)
        if ((e->linkFlags & kPlankLinkOwnedElsewhere) == 0 && !e->IsMarkedForDeletion())
            planks.push_back(e->plank);
    if (CWoxElemParent* parent = layer.Parent())
        TellRenumOwnerTypes(*parent, runner);
    return RenumberElems(runner, nullptr, &planks, renumberFlag ? 0u : uint32_t(kRenumNoPropagate));
}

// Clears the layer's planks for making them anew. Bit 1 of mode removes own, unlocked planks, and
// bit 0 edits references and projection copies, so 3 does both. The loop mostly gathers GUIDs and
// references; marking objects, re-applying operations and dropping the layer's links follow in one
// go at the end.
void CWoxElemPlanks::RemoveGenerated(int32_t mode)
{
    if (owner_ == nullptr)
        return;
    CWoxElem& layer = *owner_;
    const API_Guid layerGuid = layer.Guid();
    std::set<API_Guid> collected;   // to leave the update sets and be deleted
    std::set<API_Guid> remap;       // for the operations' re-application
    std::set<IWoxPlankHandler*> removedPlanks;
    CWoxElemRefSet dropRefs;        // the layer's references to go

    // 1. The layer's planks that the set holds, in the areas.
    const std::vector<CWoxElemRef> links = layer.Refs().Refs().Refs();
    for (const CWoxElemRef& link : links) {
        if (link.kind != kRefLayerPlank)
            continue;
        CWoxElemPlankDef* entry = nullptr;
        for (const auto& e : entries_)
            if (e->plank != nullptr && e->plank->Guid() == link.guid)
                entry = e.get();
        // A link whose plank has no entry is passed over too, so planks that Load left out are not
        // removed here.
        if (entry == nullptr || !InChangeAreas(entry->line))
            continue;
        IWoxPlankHandler* plank = entry->plank;
        bool remove = false;
        if ((entry->linkFlags & kPlankLinkNotOwn) != 0) {
            // 2. A linked plank stays, and so does one that reaches this layer through another
            //    (its own layer makes it again, or keeps it when not regenerated); their
            //    projection copies in this layer's drawings go.
            for (const CWoxElemRef& r : plank->GetElemRefs().Refs()) {
                if (r.kind != kRefProjection)
                    continue;
                CWoxElemRefList target;
                if (!target.Load(r.guid, false))
                    continue;
                const CWoxElemRef* back = target.Refs().FindByTarget(layerGuid);
                if (back != nullptr && back->kind == kRefProjGroup)
                    collected.insert(r.guid);
            }
        } else if (entry->lockCode == 0 && GetElemLockCode(plank) == 0) {
            // 3.
            if ((mode & 2) != 0) {
                // Reached only when neither the lock code noted in the entry nor the plank's
                // present one is set, so a lock put on after loading protects the plank as well.
                remove = true;
                if (areas_ != nullptr)
                    remap.insert(plank->Guid());
            }
        }
        // 4.
        if ((mode & 1) != 0) {
            std::set<CWoxElemRef, CWoxElemRef::Less> visited;
            if (remove) {
                EditElemRefsRecursive(layer.Refs().Refs(), link, true, visited, nullptr, nullptr);
                std::set<API_Guid> copies;
                UpdatePlankProjection(plank, &copies);
                collected.insert(copies.begin(), copies.end());
            } else {
                static const int32_t notFollowed[] = {kRefCopy, kRefUpdated, 0};
                EditElemRefsRecursive(layer.Refs().Refs(), link, false, visited, &layerGuid, notFollowed);
            }
        } else if (remove) {
            // Without bit 0 the references are not edited in this turn, so the layer's own link is
            // noted here and taken out after the loop.
            dropRefs.Add(link.kind, link.guid, link.value, link.flags);
        }
        if (remove) {
            // The GUID and handler are noted before DiscardEntry destroys the entry. The loop runs
            // over a copy of the links, so neither that nor the edited references disturb it.
            collected.insert(plank->Guid());
            removedPlanks.insert(plank);
            // 5.
            DiscardEntry(entry);
        }
    }
    // 6.
    if (collected.empty() && remap.empty() && dropRefs.Count() == 0)
        return;
    if (CWoxElemParent* parent = layer.Parent()) {
        parent->UpdateSet(0).RemoveGuids(collected);
        // Other layers may hold entries for the same planks. Those go as well, so that no set
        // later saves or numbers a removed plank.
        for (const auto& other : parent->Layers())
            if (other.get() != &layer)
                if (CWoxElemPlanks* set = other->Planks()) {
                    auto& es = set->Entries();
                    es.erase(std::remove_if(es.begin(), es.end(),
                                            [&](const std::unique_ptr<CWoxElemPlankDef>& e) {
                                                return e->plank != nullptr && removedPlanks.count(e->plank) != 0;
                                            }),
                             es.end());
                }
    }
    vx::CElemListHolderNoDup list;
    for (const API_Guid& guid : collected)
        list.AddByGuid(API_ObjectID, guid, nullptr);
    WoxSettings().MarkElemsChanged(list, 0, 0);
    if (!remap.empty())
        RemapAndReapplyOps(remap, nullptr);
    layer.Refs().Refs().RemoveAll(dropRefs);
}

// Selects the planks that occupy the same space, without deleting or changing any. It needs an
// operation environment, as the selection is kept there.
void CWoxElemPlanks::CheckDoubles()
{
    CWoxOpEnv* env = WoxSettings().GetOpEnvX();
    // 1.
    struct Probe {
        IWoxPlankHandler* plank;
        CWoxPlankBody body;
        API_Box3D box;
    };
    // Each probe made where it is kept: a body copies its faces whole.
    std::vector<Probe> probes;
    // Room for every entry is reserved at once, so the vector does not move while it fills: p
    // stays valid and no finished body is copied again.
    probes.reserve(entries_.size());
    PlankBodyOffsets offsets;
    offsets.top = offsets.bottom = offsets.left = offsets.right = 0.001;
    for (const auto& e : entries_) {
        if (e->IsMarkedForDeletion())
            continue;
        Probe& p = probes.emplace_back();
        p.plank = e->plank;
        if (!p.body.SetPlankOffset(e->plank, offsets)) {
            // A plank whose body cannot be made takes no part, so the probe just added is removed.
            probes.pop_back();
            continue;
        }
        p.body.GetBoundingBox(p.box);
    }
    // 2.
    auto overlap = [](double aMin, double aMax, double bMin, double bMax) {
        // Ranges that only touch do not count: 0 to 1 and 1 to 2 share nothing, whereas 0 to 1 and
        // 0.9 to 2 share 0.1.
        return std::min(aMax, bMax) - std::max(aMin, bMin) > 0.00001;
    };
    // Goes through ordered pairs, so each two planks are met both ways round: clipping b to a is a
    // different question from clipping a to b. The box and direction tests come first to spare the
    // copying and clipping of bodies.
    for (size_t i = 0; i < probes.size(); ++i)
        for (size_t j = 0; j < probes.size(); ++j) {
            if (i == j || probes[i].plank == probes[j].plank)
                continue;
            const Probe& a = probes[i];
            const Probe& b = probes[j];
            if (!overlap(a.box.xMin, a.box.xMax, b.box.xMin, b.box.xMax) ||
                !overlap(a.box.yMin, a.box.yMax, b.box.yMin, b.box.yMax) ||
                !overlap(a.box.zMin, a.box.zMax, b.box.zMin, b.box.zMax))
                continue;
            const Vector3D d = a.body.bottomLine.xDir - b.body.bottomLine.xDir;
            if (std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) > 0.001)
                continue;
            CWoxPlankBody clipped = b.body;
            if (clipped.ClipToBody(a.body) != 3)
                continue;
            env->AddToSelection(a.plank);
            env->AddToSelection(b.plank);
        }
}

// --- free functions

int32_t GetElemLockCode(IWoxPlankHandler* plank)
{
    if (plank == nullptr || !plank->HasParams())
        return 0;
    double value = 0.0;
    if (!plank->GetParams().GetNum("iElemLocked", value))
        return 0;
    // A value beyond an integer's range (or no number) locks nothing.
    const int32_t locked = value > -2147483649.0 && value < 2147483648.0 ? int32_t(value) : 0;
    // The values 1 to 3 stand for fixed codes. Any other value counts only with bit 0x1000 set and
    // is then returned whole: 4101 (0x1000 + 5) gives 4101, while 5 gives 0, which callers take as
    // not locked.
    switch (locked) {
    case 1:
        return 15;
    case 2:
        return 5;
    case 3:
        return 10;
    default:
        return (locked & 0x1000) != 0 ? locked : 0;
    }
}

// The list must hold planks only: the first board throws, and the pieces before it have their
// presets by then. Null pieces are skipped, and a set without an owner does nothing.
void ApplyNewPresetsToList(CWoxElemPlanks& set, const std::vector<IWoxPlankHandler*>& pieces, int32_t mode)
{
    if (set.Owner() == nullptr)
        return;
    for (IWoxPlankHandler* piece : pieces) {
        if (piece == nullptr)
            continue;
        if ((piece->KindFlags() & kElemKindBoard) != 0)
            throw std::runtime_error("ApplyNewPresetsToList: presets of new boards are not available");
        ApplyNewPlankPresets(*set.Owner(), &piece->Elem(), &piece->GetParams(), mode);
    }
}
