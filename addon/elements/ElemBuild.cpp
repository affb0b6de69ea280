// Generating all layers of an element: the pieces of every layer in the order of the layers'
// dependencies, the other layers' planks attached to the master layer, numbering, saving and
// the element drawing; and the same after the layers were read again from their source walls.

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <strings.h>

#include "UniString.h"
#include "boards/BoardingJob.h"
#include "drawings/ProjContext.h"
#include "drawings/ProjHandler.h"
#include "elements/Elem.h"
#include "elements/ElemMarkings.h"
#include "elements/ElemOptions.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemUpdate.h"
#include "pieces/OpEnv.h"
#include "shell/Messages.h"
#include "shell/XmlAccess.h"
#include "shell/host/LayerStates.h"

namespace {

// A node that is there and holds something.
bool BuildNodeHasContent(const XmlNode& node)
{
    if (node.IsEmpty())
        return false;
    XmlChildIter it(node);
    XmlNode child;
    return it.Get(child);
}

// The layer's type as its settings record holds it.
std::string BuildLayerType(CWoxElem& layer)
{
    const auto& type = layer.Settings().layerType;
    return std::string(type, strnlen(type, sizeof type));
}

bool BuildLayerHasBoards(CWoxElem& layer)
{
    return layer.Boarding() != nullptr && !layer.Boarding()->BoardList().Boards().empty();
}

bool BuildInSelection(const std::set<API_Guid>* selection, CWoxElem& layer)
{
    return selection == nullptr || selection->count(layer.Guid()) != 0;
}

WoxCutPlaneSettings BuildCutPlane(CWoxElem& layer)
{
    WoxCutPlaneSettings cut;
    cut.use = layer.Settings().planCut.use != 0;
    cut.force = layer.Settings().planCut.absolute != 0;
    cut.height = layer.Settings().planCut.height;
    return cut;
}

// The context refers to the layer's cut plane while the layer is built.
class BuildCutPlaneScope {
public:
    BuildCutPlaneScope(CWoxProjContext& context, CWoxElem& layer)
        : context_(context), previous_(context.layerCutPlane)
    {
        context.layerCutPlane = &layer.Settings().planCut;
    }
    ~BuildCutPlaneScope() { context_.layerCutPlane = previous_; }
    BuildCutPlaneScope(const BuildCutPlaneScope&) = delete;
    BuildCutPlaneScope& operator=(const BuildCutPlaneScope&) = delete;

private:
    CWoxProjContext& context_;
    const ElemCutPlane* previous_;
};

// The boards of a boarding layer from its boarding entry: with regenerate made and attached;
// then every board gets the layer's cut plane.
void BuildLayerBoards(CWoxElem& layer, const XmlNode& entry, bool regenerate)
{
    const WoxCutPlaneSettings cut = BuildCutPlane(layer);
    if (regenerate) {
        layer.RunBoarding(entry);
        CWoxBoardingJob* job = layer.Boarding();
        if (job != nullptr && !job->BoardList().Boards().empty())
            job->BoardList().AttachToElement(layer, layer.Refs().Refs());
    }
    if (CWoxBoardingJob* job = layer.Boarding())
        for (CWoxBoardPanel* board : job->BoardList().Boards())
            board->SetCutPlane(cut, false);
}

// Whether the master is a boarding layer whose boards lie on the studs of another layer of the
// element (the layer CWoxElem::RunBoarding lays them on); its boarding entry.
bool BuildMasterWaitsForStuds(CWoxElemParent& parent, CWoxElem& master, XmlNode& entry)
{
    if (master.GetBoardingKind(&entry) == 0)
        return false;
    const std::string studs = XmlFindAttr(entry, "studs");
    if (studs.empty())
        return false;
    for (const auto& l : parent.Layers()) {
        CWoxElemLayerRef ref;
        l->GetLayerRef(ref);
        if (strcasecmp(ref.GetAttrText("type").c_str(), studs.c_str()) == 0)
            return l.get() != &master;
    }
    return false;
}

}  // namespace

bool CreateLayerPieces(CWoxElem& layer, CWoxProjContext& context, bool regenerate, const ElemChangeRecord* source)
{
    // 1.
    BuildCutPlaneScope scope(context, layer);
    CWoxElemLayerRef ref;
    layer.GetLayerRef(ref);
    const WoxCutPlaneSettings cut = BuildCutPlane(layer);
    // 2.
    XmlNode entry;
    if (layer.GetBoardingKind(&entry) != 0) {
        if (regenerate)
            layer.EnsurePlanks().RemoveGenerated(3);
        BuildLayerBoards(layer, entry, regenerate);
        return true;
    }
    // 3.
    const std::string plankLayer = context.prefs.LayerName();
    API_Attribute found;
    if (!plankLayer.empty() && !FindLayerByUniName(plankLayer.c_str(), &found))
        ThrowAcadErrorElem(int32_t(0x81060065), layer.Guid(), "Plank layer %s is missing",
                           GS::UniString::FromUTF8(plankLayer).ToCP1252().c_str());
    // 4.
    CWoxElemPlanks& planks = layer.EnsurePlanks();
    bool changed = false;
    if (regenerate) {
        planks.RecreatePlanks(source != nullptr ? &source->regions : nullptr);
        planks.WritePlanks();
        changed = true;
    }
    // 5. The layer's own planks; those attached from other layers keep their own layer's.
    for (const auto& e : planks.Entries())
        if (e->plank != nullptr && e->IsOwn() && !e->IsMarkedForDeletion())
            e->plank->SetCutPlane(cut, false);
    // 6.
    const XmlNode markings = XmlFindPath(layer.GetElemTypeNodeX(), "markings");
    if (BuildNodeHasContent(markings))
        DoLayerMarkings(layer, markings);
    // 7.
    if (!regenerate)
        ApplyOptions(layer.XmlDocs().first, layer, 2);
    return changed;
}

bool CWoxElemParent::BuildProjections(CWoxProjHandler* updater, CWoxProjContext& context, bool regenerate,
                                      const std::set<API_Guid>* selection, const std::vector<ElemChangeRecord>* sources)
{
    size_t masterIndex = 0;
    CWoxElem* master = GetMasterElem(&masterIndex);
    if (master == nullptr)
        throw std::runtime_error("GetMasterElemX() - no element");
    auto sourceOf = [&](size_t i) -> const ElemChangeRecord* {
        return sources != nullptr && i < sources->size() ? &(*sources)[i] : nullptr;
    };
    // 1.
    LoadPlanks(false, false);
    // 2.
    if (regenerate)
        for (const auto& l : layers_)
            if (BuildLayerHasBoards(*l) && BuildInSelection(selection, *l))
                UnlinkUnlockedBoards(*l->Boarding(), *l, 3);
    // 3. A boarding master whose boards lie on another layer's studs waits for that layer as
    // the other layers wait for theirs: boarded first, its joints would follow the studs of
    // the run before (none in the first), which the run then makes anew. Its earlier pieces
    // are released now, before the other layers' planks are attached to it.
    XmlNode masterBoarding;
    const bool masterWaits = BuildMasterWaitsForStuds(*this, *master, masterBoarding);
    if (BuildInSelection(selection, *master)) {
        if (!masterWaits)
            CreateLayerPieces(*master, context, regenerate, sourceOf(masterIndex));
        else if (regenerate)
            master->EnsurePlanks().RemoveGenerated(3);
    }
    // 4. The generated types as exact names.
    std::set<std::string> processed;
    if (!masterWaits)
        processed.insert(BuildLayerType(*master));
    std::set<API_Guid> held;
    for (const auto& e : master->EnsurePlanks().Entries())
        if (e->plank != nullptr && e->plank->Guid() != APINULLGuid)
            held.insert(e->plank->Guid());
    // 5. Outward from the master: the lower indexes, then the higher ones; a waiting master
    // first in every pass.
    std::vector<size_t> order;
    if (masterWaits)
        order.push_back(masterIndex);
    for (size_t i = masterIndex; i-- > 0;)
        order.push_back(i);
    for (size_t i = masterIndex + 1; i < layers_.size(); ++i)
        order.push_back(i);
    std::set<size_t> generated;
    for (int32_t pass = 0; pass < 10; ++pass) {
        for (size_t i : order) {
            CWoxElem& layer = *layers_[i];
            if (generated.count(i) != 0)
                continue;
            const std::string type = BuildLayerType(layer);
            CWoxElemLayerRef ref;
            layer.GetLayerRef(ref);
            const std::string studs = ref.GetAttrText("studs");
            if (pass < 9 && !studs.empty() && processed.count(studs) == 0)
                continue;
            // A layer is generated once. Testing its type against the generated ones
            // would also pass over a second layer of the same type that waited.
            processed.insert(type);
            generated.insert(i);
            if (!BuildInSelection(selection, layer))
                continue;
            if (&layer == master) {
                // Its pieces were released at the start; its boards are laid now.
                BuildCutPlaneScope scope(context, layer);
                BuildLayerBoards(layer, masterBoarding, regenerate);
                continue;
            }
            CreateLayerPieces(layer, context, regenerate, sourceOf(i));
            CWoxElemPlanks* planks = layer.Planks();
            if (planks == nullptr)
                continue;
            std::vector<IWoxPlankHandler*> attach;
            for (const auto& e : planks->Entries())
                if (e->plank != nullptr && !e->IsMarkedForDeletion() && e->plank->Guid() != APINULLGuid &&
                    held.count(e->plank->Guid()) == 0 && e->plank->GetProjInfo(nullptr) == 0)
                    attach.push_back(e->plank);
            for (IWoxPlankHandler* piece : attach) {
                master->AttachPiece(piece, layer.Guid(), nullptr, kPlankLinkThroughLayer, nullptr, nullptr);
                held.insert(piece->Guid());
            }
        }
    }
    // 6.
    master->EnsurePlanks().Save(true);
    RenumBoards();
    // 7.
    const XmlNode own = XmlFindPath(typeInfo_.TypeNode(), "projections");
    master->BuildDrawing(updater, context, BuildNodeHasContent(own) ? &own : nullptr);
    // 8.
    for (const auto& l : layers_)
        if (BuildLayerHasBoards(*l))
            l->Boarding()->AssignBoardPens(*l);
    updateSets_[0].Commit();
    for (const auto& l : layers_) {
        if (l->Planks() != nullptr)
            for (const auto& e : l->Planks()->Entries())
                if (e->plank != nullptr && !e->IsMarkedForDeletion()) {
                    const int32_t saved = e->plank->SaveElem(true, true);
                    e->plank->HighestSaveResult() = std::max(e->plank->HighestSaveResult(), saved);
                }
        // The layer's links to its pieces as they now are.
        l->Save();
    }
    // 9.
    return true;
}

bool CWoxElemParent::UpdateFromSources(int32_t mode, CWoxProjHandler* updater, CWoxProjContext& context,
                                       bool regenerate, const std::set<API_Guid>* selection)
{
    LoadPlanks(false, false);
    std::vector<ElemChangeRecord> sources(layers_.size());
    bool changed = false, withPieces = false;
    for (size_t i = 0; i < layers_.size(); ++i) {
        CWoxElem& layer = *layers_[i];
        if (!layer.UpdateFromSourceWalls(mode, sources[i]))
            continue;
        changed = true;
        if ((layer.Planks() != nullptr && !layer.Planks()->Entries().empty()) || BuildLayerHasBoards(layer))
            withPieces = true;
    }
    if (changed && withPieces)
        BuildProjections(updater, context, regenerate, selection, &sources);
    else if (changed)
        // The new outlines are kept even when no piece follows them.
        for (const auto& l : layers_)
            l->Save();
    return changed;
}

bool CWoxElem::BuildDrawing(CWoxProjHandler* updater, CWoxProjContext& context, const XmlNode* projections)
{
    (void)updater;
    (void)context;
    // 1.
    const bool withPlanks = planks_ != nullptr && !planks_->Entries().empty();
    if (!withPlanks && !BuildLayerHasBoards(*this))
        return false;
    // 2., 3. A drawing is asked for or exists.
    XmlNode node;
    if (projections != nullptr)
        node = *projections;
    else
        node = XmlFindPath(GetElemTypeNodeX(), "projections");
    std::vector<ElemDrawingRecord> records;
    if (parent_ != nullptr)
        parent_->CollectProjItems(records);
    else
        CollectProjRecords(records);
    if (BuildNodeHasContent(node) || !records.empty() || refs_.Refs().FindByKind(kRefLayerBorder) != nullptr)
        throw std::runtime_error("CWoxElem::BuildDrawing: element drawings are not built yet");
    // 4. No drawing and none to make.
    return false;
}
