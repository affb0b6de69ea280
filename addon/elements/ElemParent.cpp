/*
 * Holds the layers of one element together and runs operations across them. Open reads one layer,
 * follows its links to the others, looks up the element type, sorts the layers by distance from
 * the master's plane and pairs them with the type's entries. The other methods work on that sorted
 * list, and many go through the master, whose choice depends on the type info loaded by then.
 * Planks and boards are loaded at most once until Clear, and SaveAll writes the layers, grouping
 * new ones and renewing the links.
 */
#include "elements/ElemParent.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "boards/BoardingJob.h"
#include "elements/ElemDoc.h"
#include "elements/ElemPlankMisc.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemRenum.h"
#include "scripting/Renumber.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace {

// Layers whose origins lie closer than this along the normal lie in one plane.
constexpr double kParentOnePlaneTol = 1e-6;

// Whether the layer was made from the entry as the layer records it: its settings hold the
// entry's own type (cut as creation cuts it), and a layer of an entry with a ref has that
// ref as its type id.
bool ParentLayerMadeFromEntry(CWoxElem& layer, const CWoxElemLayerRef& entry)
{
    char type[sizeof layer.Settings().layerType];
    CWoxElemSettings::SetText(type, XmlFindAttr(entry.layerNode, "type").c_str());
    // Both texts were cut to the same field size, so a type name too long for the field still
    // matches.
    if (std::strncmp(type, layer.Settings().layerType, sizeof type) != 0)
        return false;
    // An entry without a ref is matched by its type alone.
    return entry.refId[0] == 0 || layer.GetElemTypeIdText() == entry.refId;
}

// The layers sorted by their distance from the master's plane, where several lie in one plane
// (a layer split in parts, layers of no thickness), are in the order they happened to be
// opened in. Within such a group each layer takes the place of the entry it was made from;
// the layers that name no entry of the group's places fill the places left, in their order.
void ParentOrderLayersInOnePlane(std::vector<std::unique_ptr<CWoxElem>>& layers, const CWoxElemTypeInfo& type)
{
    // Needs the layers sorted by SortKey and as many type entries as layers, since the positions
    // in the list also index the entries. With entries A, B and layers opened as B, A, layer B
    // passes over the first slot and takes the second, then A takes the first.
    for (size_t from = 0; from < layers.size();) {
        size_t to = from + 1;
        // Neighbours are compared, not the ends of the group: keys 0, 0.8e-6 and 1.6e-6 form one
        // group although the outer two are further apart than the tolerance.
        while (to < layers.size() && layers[to]->SortKey() - layers[to - 1]->SortKey() <= kParentOnePlaneTol)
            ++to;
        if (to - from >= 2) {
            std::vector<std::unique_ptr<CWoxElem>> placed(to - from), rest;
            for (size_t i = from; i < to; ++i) {
                size_t slot = 0;
                // Slots already filled are skipped, so two layers made from equal entries take
                // those entries' places one after the other.
                while (slot < placed.size() &&
                       (placed[slot] != nullptr || !ParentLayerMadeFromEntry(*layers[i], type.GetLayer(from + slot))))
                    ++slot;
                if (slot < placed.size())
                    placed[slot] = std::move(layers[i]);
                else
                    rest.push_back(std::move(layers[i]));
            }
            size_t next = 0;
            // Each layer of the group went either into a slot or into rest, so there are exactly
            // as many left over as there are empty slots and next cannot run past the end.
            for (size_t slot = 0; slot < placed.size(); ++slot)
                layers[from + slot] = placed[slot] != nullptr ? std::move(placed[slot]) : std::move(rest[next++]);
        }
        from = to;
    }
}

}  // namespace

CWoxElemParent::CWoxElemParent() = default;

// The layers are released before the sets commit. Clear empties the first set only, so the second
// still has its content when it commits.
CWoxElemParent::~CWoxElemParent()
{
    Clear();
    for (CWoxPlankUpdateSet& set : updateSets_)
        set.Commit();
}

// Orders by address, which std::less guarantees to be a consistent order even for unrelated
// objects. It says nothing about where the elements stand and can differ from run to run.
int32_t CWoxElemParent::CompareForRenum(IWoxRenumElem& other)
{
    const std::less<const void*> less;
    const void* a = this;
    const void* b = &other;
    return less(a, b) ? -1 : less(b, a) ? 1 : 0;
}

void CWoxElemParent::GetRenumInfo(WoxRenumInfo& info)
{
    info = WoxRenumInfo{};
    bool first = true;
    for (const auto& layer : layers_) {
        // Thickness 0 takes the outlines alone, without the layers' depth.
        const API_Box3D b = layer->Outline().GetBox3D(0.0);
        info.head = layer->Elem().header;
        // The first box is copied, because a union with the zeroed one would pull the result to
        // the world origin.
        if (first) {
            info.box = b;
            first = false;
            continue;
        }
        info.box.xMin = std::min(info.box.xMin, b.xMin), info.box.xMax = std::max(info.box.xMax, b.xMax);
        info.box.yMin = std::min(info.box.yMin, b.yMin), info.box.yMax = std::max(info.box.yMax, b.yMax);
        info.box.zMin = std::min(info.box.zMin, b.zMin), info.box.zMax = std::max(info.box.zMax, b.zMax);
    }
}

bool CWoxElemParent::SetElemId(const CWoxRenumInfo&, const char* text)
{
    for (const auto& layer : layers_) {
        vx::CParamHandler& params = layer->Params();
        // Layers are written one by one, so when one refuses the text the layers before it have
        // already been saved.
        if (!params.SetElemIdText(text))
            ThrowAcadErrorElem(params.GetErrCode(), layer->Guid(), "CWoxElemParent::SetElemId");
        layer->Save();
    }
    return true;
}

void CWoxElemParent::Clear()
{
    typeInfo_.Clear();
    layers_.clear();
    updateSets_[0].Clear();
    group_.Reset();
    // With the flag left up, LoadPlanks would return at once for the next element opened in this
    // parent.
    planksLoaded_ = false;
}

bool CWoxElemParent::Open(const API_Guid& guid, bool withLinked, std::set<API_Guid>* guids, int32_t loadFlags)
{
    return OpenLayers(guid, withLinked, guids, nullptr, nullptr, loadFlags);
}

bool CWoxElemParent::Open(const API_Guid& guid, bool withLinked, CWoxElemGuidFilter filter, int32_t loadFlags,
                          void* filterData)
{
    return OpenLayers(guid, withLinked, nullptr, filter, filterData, loadFlags);
}

// The GUID set and the filter are alternatives: each public Open passes null for the one it does
// not use.
bool CWoxElemParent::OpenLayers(const API_Guid& guid, bool withLinked, std::set<API_Guid>* guids,
                                CWoxElemGuidFilter filter, void* filterData, int32_t loadFlags)
{
    // 1.
    auto layer = std::make_unique<CWoxElem>(this);
    // The old content goes before the host is read. If the read fails, layers_ is still empty, so
    // that call needs no cleanup and stands outside the try block.
    Clear();
    layer->Open(guid);
    try {
        // 2. A layer met before is set aside.
        CWoxElem* first = layer.get();
        // Keeps a layer that is not taken alive to the end of the block, because its references
        // are still read through first.
        std::unique_ptr<CWoxElem> aside;
        if (guids == nullptr || guids->insert(guid).second)
            layers_.push_back(std::move(layer));
        else
            aside = std::move(layer);
        // 3.
        if (withLinked) {
            // Only the first layer's links are followed, not those of the layers they lead to.
            // That is enough because LinkLayers gives each layer a link to all the others.
            std::vector<API_Guid> linked;
            for (const CWoxElemRef& r : first->Refs().Refs().Refs())
                if (r.kind == kRefLayerLink)
                    linked.push_back(r.guid);
            for (const API_Guid& target : linked) {
                if (guids != nullptr && !guids->insert(target).second)
                    continue;
                if (filter != nullptr && !filter(target, filterData))
                    continue;
                auto other = std::make_unique<CWoxElem>(this);
                other->Open(target);
                layers_.push_back(std::move(other));
            }
        }
    } catch (...) {
        Clear();
        throw;
    }
    // 4.
    if (layers_.empty())
        return false;
    // 5. The whole element's type: a layer's text at 440, else the first text at 0.
    std::string id;
    // A whole-element text replaces anything found so far, while a plain type id counts only as
    // long as nothing was found. Layers giving type id A, whole text W and type id B in turn end
    // with W.
    for (const auto& l : layers_) {
        const CWoxElemSettings& s = l->Settings();
        if (s.wholeTypeId[0] != 0)
            id = s.wholeTypeId;
        else if (id.empty())
            id = s.typeId;
    }
    // The type has to be loaded before GetMasterElem is asked below, since the master is found
    // through the type's core entry.
    if (!id.empty())
        GetElemDoc().FindElemTypeInfoLogged(id.c_str(), typeInfo_);
    // 6. The layers in order of their distance from the master's plane.
    if (CWoxElem* master = GetMasterElem()) {
        // Copied once, so that all distances are measured from the same plane.
        const PlaneEq plane = master->Outline().plane;
        for (const auto& l : layers_)
            l->SortKey() = PlaneDist(plane, l->Outline().origin);
        // Stable, so layers at equal distance stay in the order they were opened in.
        std::stable_sort(layers_.begin(), layers_.end(),
                         [](const std::unique_ptr<CWoxElem>& a, const std::unique_ptr<CWoxElem>& b) {
                             return a->SortKey() < b->SortKey();
                         });
    }
    // Entries are handed out by position, which makes sense only when both counts agree; otherwise
    // the layers get no entry here.
    if (!typeInfo_.IsEmpty() && typeInfo_.GetLayerCount() >= 1 && typeInfo_.GetLayerCount() == layers_.size()) {
        // Layers in one plane are told apart by the entries they record, not by the order in
        // which the links happened to name them.
        ParentOrderLayersInOnePlane(layers_, typeInfo_);
        for (size_t i = 0; i < layers_.size(); ++i)
            layers_[i]->SetLayerRef(typeInfo_.GetLayer(i));
    }
    // 7.
    loadFlags_ = loadFlags;
    // LoadPlanks stores the flags again with the planks bit added, so a request of 2 ends up as 3.
    if (loadFlags != 0)
        LoadPlanks((loadFlags & kElemLoadNewPieces) != 0, (loadFlags & kElemLoadOwnPlanksOnly) != 0);
    // 8.
    return true;
}

// Links need GUIDs, and a new layer has one only after its first save. Existing layers are
// therefore linked first and saved once, whereas a list with a new layer is saved, linked and
// saved again. Only a list made up wholly of new layers is grouped; a mixed one is linked but gets
// no group.
void CWoxElemParent::SaveAll()
{
    // 1.
    bool allNew = true, allExisting = true;
    for (const auto& l : layers_) {
        if (l->Guid() == APINULLGuid)
            allExisting = false;
        else
            allNew = false;
    }
    // 2.
    if (allExisting && layers_.size() >= 2)
        LinkLayers();
    // 3.
    for (const auto& l : layers_) {
        l->Save();
        // Judged after the save, when the header describes the object that was created.
        if (allNew && l->Guid() != APINULLGuid)
            group_.AddElem(l->Elem().header);
    }
    // 4.
    if (!group_.members.empty())
        if (GSErrCode err = group_.CreateGroup(true))
            ThrowAcadError(err, "CWoxElemParent::SaveAll: the layers could not be grouped");
    // Emptied so that a later SaveAll does not group the same members again.
    group_.Reset();
    // 5. The new objects now have GUIDs to link to.
    if (!allExisting && layers_.size() >= 2) {
        LinkLayers();
        for (const auto& l : layers_)
            l->Save();
    }
}

void CWoxElemParent::LinkLayers()
{
    for (const auto& l : layers_) {
        CWoxElemRefSet& refs = l->Refs().Refs();
        // Old links go first, so repeated calls neither pile up duplicates nor keep links to
        // layers that have left. Other kinds of reference stay. The change reaches the host only
        // when the layer is saved.
        refs.RemoveByKind(kRefLayerLink);
        for (const auto& other : layers_)
            if (other != l && other->Guid() != APINULLGuid)
                refs.Add(kRefLayerLink, other->Guid(), 0, 0);
    }
}

CWoxElem* CWoxElemParent::GetMasterElem(size_t* index)
{
    if (layers_.empty())
        return nullptr;
    bool haveRef = false;
    std::string refId;
    // The loop runs to the end, so the last core entry decides. If that one has no ref, an earlier
    // core entry with a ref no longer counts and the first layer is taken.
    for (const CWoxElemLayerRef& entry : typeInfo_.Layers()) {
        const char* type = entry.GetAttr("type", true);
        if (type != nullptr && std::strcmp(type, "core") == 0) {
            refId = entry.refId;
            haveRef = !refId.empty();
        }
    }
    if (haveRef)
        for (size_t i = 0; i < layers_.size(); ++i)
            if (layers_[i]->GetElemTypeIdText() == refId) {
                if (index != nullptr)
                    *index = i;
                return layers_[i].get();
            }
    // The fallback depends on the present order of layers_: while Open is still sorting it is the
    // layer opened first, afterwards the one with the smallest distance.
    if (index != nullptr)
        *index = 0;
    return layers_.front().get();
}

CWoxElem& CWoxElemParent::GetMasterElemX(int32_t& position)
{
    size_t index = 0;
    CWoxElem* master = GetMasterElem(&index);
    if (master == nullptr)
        throw std::runtime_error("GetMasterElemX() - no element");
    position = int32_t(index);
    return *master;
}

CWoxElem& CWoxElemParent::GetMasterElemX()
{
    int32_t position = 0;
    return GetMasterElemX(position);
}

std::string CWoxElemParent::GetElemTypeId()
{
    CWoxElem* master = GetMasterElem();
    if (master == nullptr)
        return "";
    // A single layer answers with its own type id even if it carries a whole-element text.
    if (layers_.size() >= 2 && master->Settings().wholeTypeId[0] != 0)
        return master->Settings().wholeTypeId;
    return master->GetElemTypeIdText();
}

std::string CWoxElemParent::GetMasterElemId()
{
    CWoxElem* master = GetMasterElem();
    if (master == nullptr)
        return "";
    const API_ElementMemo& memo = master->Params().GetMemo();
    return memo.elemInfoString != nullptr ? memo.elemInfoString->ToCP1252() : std::string();
}

bool CWoxElemParent::IsManualPlankIds()
{
    CWoxElem* master = GetMasterElem();
    double manual = 0.0;
    // A parameter that cannot be read counts as not manual.
    return master != nullptr && master->Params().GetNum("iManualPlankId", manual) && manual != 0.0;
}

bool CWoxElemParent::IsContinuous()
{
    CWoxElem* master = GetMasterElem();
    return master != nullptr && master->Settings().continuous != 0;
}

bool CWoxElemParent::GetLevels(double& bottom, double& top)
{
    CWoxElem* master = GetMasterElem();
    if (master == nullptr)
        return false;
    // A flat layer's range is empty but still its level.
    master->Outline().GetZRange(bottom, top);
    return true;
}

CWoxElem* CWoxElemParent::FindElem(const API_Guid& guid)
{
    for (const auto& l : layers_)
        if (l->Guid() == guid)
            return l.get();
    return nullptr;
}

// Element plank sets are not available yet: nothing can be loaded, so the load refuses.
void CWoxElemParent::LoadPlanks(bool newPieces, bool ownPlanksOnly)
{
    // 1.
    if (planksLoaded_)
        return;
    // Raised before the work, so any further call returns at once, even one with other options,
    // until Clear.
    planksLoaded_ = true;
    loadFlags_ = kElemLoadPlanks | (newPieces ? kElemLoadNewPieces : 0) | (ownPlanksOnly ? kElemLoadOwnPlanksOnly : 0);
    // 2.
    for (const auto& layer : layers_) {
        // A plank set the layer already has is kept and not read again, but its owners are still
        // assigned below.
        CWoxElemPlanks* set = layer->Planks();
        if (set == nullptr)
            set = &layer->LoadPlanks(newPieces, ownPlanksOnly);
        for (const auto& entry : set->Entries()) {
            if (entry->plank == nullptr)
                continue;
            // The first layer reference whose two low flag bits are clear decides. If it names a
            // layer outside this parent, the owner stays as it was and no later reference is
            // tried.
            for (const CWoxElemRef& r : entry->plank->GetElemRefs().Refs())
                if (r.kind == kRefElemLayer && (r.flags & 3) == 0) {
                    if (CWoxElem* owner = FindElem(r.guid))
                        entry->owner = owner;
                    break;
                }
        }
        // The layer's boards come with its boarding job, which collects them from the layer's
        // board references.
        if (layer->Boarding() == nullptr)
            layer->MakeBoarding();
    }
    // 3. The master's planks' projection copies are registered with the element drawings,
    // which register nothing yet.
}

void CWoxElemParent::CheckDoubles()
{
    // Layers whose planks have not been loaded are passed over, so this has an effect only after a
    // load.
    for (const auto& layer : layers_)
        if (CWoxElemPlanks* set = layer->Planks())
            set->CheckDoubles();
}

bool CWoxElemParent::RenumBoards(CWoxRenumElems* runnerOut)
{
    // 1.
    CWoxElem* master = GetMasterElem();
    if (master == nullptr)
        return false;
    // 2.
    const ElemPlankMisc& misc = GetEnvElemPlankMisc();
    // The master's id is put into the template before parsing, so the parser sees the finished
    // text.
    const std::string text = ExpandElemIdTemplate(misc.boardidstr, GetMasterElemId().c_str());
    CWoxRenumElems runner;
    std::string error;
    if (!ParseIdTemplate(runner, text.c_str(), error))
        ThrowAcadErrorElem(APIERR_GENERAL, master->Guid(), "CWoxElemParent::RenumBoards(): %s", error.c_str());
    // 3.
    std::vector<IWoxRenumElem*> boards;
    // The boards of all layers go into one list and are numbered in a single run. A board for
    // which no handler is found is left out.
    for (const auto& layer : layers_) {
        if (layer->Boarding() == nullptr)
            layer->MakeBoarding();
        for (const API_Guid& guid : layer->Boarding()->Boards())
            if (IWoxPlankHandler* board = WoxSettings().FindPlankHandler(guid, false))
                boards.push_back(board);
    }
    // 4.
    TellRenumOwnerTypes(*this, runner);
    // The runner must know the owner types before this call, hence the order.
    const bool changed = RenumberElems(runner, nullptr, &boards, 0);
    // Copied after the run, so the caller gets the runner as the numbering left it.
    if (runnerOut != nullptr)
        *runnerOut = runner;
    return changed;
}

bool CWoxElemParent::SetCutPlane(const ElemCutPlane& setting)
{
    bool changed = false;
    // Each layer is set even after one has reported a change; the result only collects the
    // answers.
    for (auto& layer : layers_)
        if (layer->SetCutPlane(setting, false))
            changed = true;
    return changed;
}

bool CWoxElemParent::SetProjCutPlane(const ElemCutPlane& setting)
{
    bool changed = false;
    // No early exit here either, or the layers after the first changed one would keep their old
    // setting.
    for (auto& layer : layers_)
        if (layer->SetProjCutPlane(setting))
            changed = true;
    return changed;
}
