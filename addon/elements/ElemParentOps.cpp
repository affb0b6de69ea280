#include "elements/ElemParentOps.h"

#include <algorithm>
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
    std::vector<API_Guid> all{layer.Guid()};
    for (const API_Guid& g : guids)
        if (g != layer.Guid())
            all.push_back(g);
    deleteList.AddFromGuidVector(all);
}

void CWoxElemPlanks::UpdateEntries()
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<CWoxElemPlankDef>& e) { return e->IsMarkedForDeletion(); }),
                   entries_.end());
    if (owner_ == nullptr)
        return;
    for (const auto& e : entries_)
        e->Measure(*owner_);
}
