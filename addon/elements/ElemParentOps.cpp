/*
 * Turns elements over, converts them to another type, checks their host layers and gathers what
 * must be deleted with a layer. The geometric operations work on outline origins measured along
 * the master's normal: the distances are taken first, then outlines are changed, and each layer is
 * put back at its distance. Whoever moves an outline here also clears the rotated one, since the
 * other code measures against that. ChangeElemType builds the new type in a temporary parent and
 * moves layers out of it, while layers that go pass through DeleteLayerObjects to the root
 * environment's delete list.
 */
#include "elements/ElemParentOps.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "shell/WoxSettings.h"

bool CWoxElem::GetZRange(double& bottom, double& top) { return GetRotatedOutline().GetZRange(bottom, top); }

void CWoxElemParent::Flip(bool flipNormal)
{
    int32_t masterIndex = 0;
    CWoxElem& master = GetMasterElemX(masterIndex);
    // 1. Each layer's distance from the master's plane.
    const Vector3D origin0 = master.Outline().origin;
    const Vector3D normal0 = master.Outline().normal;
    // Taken before anything turns, because the master's own flip can change the normal they are
    // measured along.
    std::vector<double> distances;
    for (const auto& l : layers_)
        distances.push_back((l->Outline().origin - origin0).Dot(normal0));
    // 2., 3.
    auto mirror = [flipNormal](CWoxElem& layer) {
        layer.Outline().Flip(flipNormal, flipNormal ? layer.Params().GetNumX("iThickness") : 0.0);
        layer.ClearRotatedOutline();
    };
    mirror(master);
    const CWoxElemOutline& m = master.Outline();
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (int32_t(i) == masterIndex)
            continue;
        CWoxElem& layer = *layers_[i];
        mirror(layer);
        CWoxElemOutline& o = layer.Outline();
        // Only the offset along the normal is corrected; the place within the plane stays as the
        // flip left it. With a wanted distance of 0.10 and -0.04 after the flip, the origin moves
        // by 0.14.
        const double off = (o.origin - m.origin).Dot(m.normal);
        o.origin = o.origin + m.normal * (distances[i] - off);
        o.plane = MakePlane(o.origin, o.normal);
        o.SetPlacement(o.placement.width, o.placement.height);
        layer.ClearRotatedOutline();
    }
}

bool CWoxElemParent::CheckLayers()
{
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env == nullptr)
        throw std::runtime_error("CWoxElemParent::CheckLayers: no operation environment");
    bool ok = true;
    // Runs on after a refusal, so CheckLayer sees the host layer of each element layer and not
    // just the first bad one.
    for (const auto& l : layers_)
        if (!env->GetRoot()->CheckLayer(l->Elem().header.layer))
            ok = false;
    return ok;
}

void DeleteLayerObjects(CWoxElem& layer, vx::CElemListHolderNoDup& deleteList)
{
    std::set<API_Guid> guids;
    for (const CWoxElemRef& r : layer.Refs().Refs().Refs())
        if ((r.kind == kRefLayerPlank || r.kind == kRefLayerBoard) && (r.flags & 3) == 0)
            guids.insert(r.guid);
    ExpandWithRelatedElems(guids);
    // The layer's own object leads the list; the check in the loop keeps it from coming in twice
    // when the expansion returns it too.
    std::vector<API_Guid> all{layer.Guid()};
    for (const API_Guid& g : guids)
        if (g != layer.Guid())
            all.push_back(g);
    deleteList.AddFromGuidVector(all);
}

void CWoxElemPlanks::UpdateEntries()
{
    // Entries without a plank count as marked and go as well. This is done even without an owner,
    // whereas measuring needs the owner's outline.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<CWoxElemPlankDef>& e) { return e->IsMarkedForDeletion(); }),
                   entries_.end());
    if (owner_ == nullptr)
        return;
    for (const auto& e : entries_)
        e->Measure(*owner_);
}

namespace {

constexpr double kOpsHalfPi = 1.5707963267948966;

// The outline's origin moved to the point, its plane and placement with it.
void OpsMoveOrigin(CWoxElem& layer, const Vector3D& origin)
{
    CWoxElemOutline& o = layer.Outline();
    o.origin = origin;
    o.plane = MakePlane(o.origin, o.normal);
    o.SetPlacement(o.placement.width, o.placement.height);
    layer.ClearRotatedOutline();
}

}  // namespace

void ChangeElemType(CWoxElemParent& parent, const char* typeId)
{
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    if (env == nullptr)
        throw std::runtime_error("ChangeElemType: no operation environment");
    // 1.
    int32_t m = 0;
    CWoxElem& master = parent.GetMasterElemX(m);
    const bool wasMulti = parent.Layers().size() > 1;
    CWoxElemSettings record;
    // The new type is created from a copy of the master's settings with the type id exchanged, so
    // the element is still untouched if CreateFromType throws.
    std::memcpy(static_cast<void*>(&record), &master.Settings(), CWoxElemSettings::kSize);
    CWoxElemSettings::SetText(record.typeId, typeId);
    // 2. The new type's layers on a unit plane tell their places relative to its master.
    CWoxElemParent q;
    q.CreateFromType(typeId, record);
    int32_t mq = 0;
    CWoxElem& newMaster = q.GetMasterElemX(mq);
    for (const auto& l : q.Layers()) {
        CWoxElemSettings unit;
        std::memcpy(static_cast<void*>(&unit), &l->Settings(), CWoxElemSettings::kSize);
        unit.bottomSet = 1;
        unit.topSet = 1;
        unit.bottomLevel = 0.0;
        unit.topLevel = 1.0;
        l->Outline().SetFromLine(unit, {0.0, 0.0}, {1.0, 0.0}, kOpsHalfPi);
        l->ClearRotatedOutline();
    }
    // Taken while q still has its layers, since step 4 moves some out and leaves nulls behind.
    // After that step, distances[i] fits the parent's layer i too.
    std::vector<double> distances;
    for (const auto& l : q.Layers())
        distances.push_back((l->Outline().origin - newMaster.Outline().origin).Dot(newMaster.Outline().normal));
    // 3.
    for (const char* name : {"iElemTypeId", "iElemTypeIdShow", "iShowElemType"})
        master.Params().Copy(name, newMaster.Params());
    // 4. The master keeps its index.
    std::vector<std::unique_ptr<CWoxElem>>& layers = parent.Layers();
    std::vector<std::unique_ptr<CWoxElem>>& offered = q.Layers();
    std::set<CWoxElem*> taken;
    auto dropLayer = [&](size_t index) {
        DeleteLayerObjects(*layers[index], env->GetRoot()->DeleteList());
        layers.erase(layers.begin() + std::ptrdiff_t(index));
    };
    // Lines up the front so that the master lands on index mq. From index 2 to 1, one layer is
    // dropped at the front. From 0 to 2, offered layers 1 and then 0 are inserted at the front,
    // which gives 0, 1, master.
    if (m > mq) {
        for (int32_t k = 0; k < m - mq; ++k)
            dropLayer(0);
    } else if (m < mq) {
        for (int32_t k = mq - m - 1; k >= 0; --k) {
            taken.insert(offered[size_t(k)].get());
            layers.insert(layers.begin(), std::move(offered[size_t(k)]));
        }
    }
    // Moving a layer out leaves a null in offered but not a shorter list, so its size is still the
    // new type's layer count. The master, at index mq, is below that count and is not dropped.
    while (layers.size() > offered.size())
        dropLayer(layers.size() - 1);
    while (layers.size() < offered.size()) {
        const size_t k = layers.size();
        taken.insert(offered[k].get());
        layers.push_back(std::move(offered[k]));
    }
    // 5.
    for (const auto& l : layers) {
        if (taken.count(l.get()) == 0)
            continue;
        l->SetParent(&parent);
        l->Elem().header.groupGuid = master.Elem().header.groupGuid;
        // A layer from q still has the unit plane's outline. It takes over the master's whole
        // record, so its own three type texts are set aside first and written back afterwards.
        CWoxElemSettings& s = l->Settings();
        char ownType[sizeof s.typeId], ownWhole[sizeof s.wholeTypeId], ownLayer[sizeof s.layerType];
        std::memcpy(ownType, s.typeId, sizeof ownType);
        std::memcpy(ownWhole, s.wholeTypeId, sizeof ownWhole);
        std::memcpy(ownLayer, s.layerType, sizeof ownLayer);
        std::memcpy(static_cast<void*>(&s), &master.Settings(), CWoxElemSettings::kSize);
        std::memcpy(s.typeId, ownType, sizeof ownType);
        std::memcpy(s.wholeTypeId, ownWhole, sizeof ownWhole);
        std::memcpy(s.layerType, ownLayer, sizeof ownLayer);
        l->Outline().Assign(master.Outline());
        l->ClearRotatedOutline();
    }
    // 6.
    parent.TypeInfo() = q.TypeInfo();
    for (size_t i = 0; i < layers.size(); ++i) {
        CWoxElem& layer = *layers[i];
        if (taken.count(&layer) != 0)
            continue;
        // Layers that stayed have the same index as their counterpart in the new type.
        CWoxElem& from = offered[i] != nullptr ? *offered[i] : newMaster;
        layer.CopyTypeFrom(from);
    }
    // 7.
    const Vector3D mo = master.Outline().origin, mn = master.Outline().normal;
    for (size_t i = 0; i < layers.size(); ++i) {
        CWoxElem& layer = *layers[i];
        const Vector3D o = layer.Outline().origin;
        // Replaces the distance along the normal: at 0.30 from the master with 0.12 wanted, the
        // origin moves back by 0.18. For the master both are 0, so it stays in place.
        OpsMoveOrigin(layer, o - mn * (o - mo).Dot(mn) + mn * distances[i]);
    }
    // 9. What is left of the new type's parent goes with it.
    offered.erase(std::remove(offered.begin(), offered.end(), nullptr), offered.end());
    // 8.
    if (wasMulti || layers.size() > 1) {
        parent.SaveAll();
        parent.UpdateProjections(false);
    }
}

bool CWoxElemParent::UpdateProjections(bool regenerate)
{
    (void)regenerate;
    std::vector<ElemDrawingRecord> records;
    if (!CollectProjItems(records) || records.empty())
        return false;
    throw std::runtime_error("CWoxElemParent::UpdateProjections: element drawings are not built yet");
}
