/*
 * Builds the in-memory layers of an element from an element type. CreateFromType looks the type
 * up, adds one CWoxElem per layer entry and hands each to ApplyNewElemSettings with its own copy
 * of the record, shifted by the depth of the layers before it. ApplyNewElemSettings mixes host
 * defaults, record and presets, where the later step overrides the earlier one, so the order of
 * its steps matters. ApplyMasterSlaveSettings runs last, because it needs the complete list of
 * layers to tell the master from the others.
 */
#include "elements/ElemCreate.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ApiErrors.h"
#include "drawings/ProjBaseSettings.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemOptions.h"
#include "elements/ElemParent.h"
#include "pieces/OpEnv.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/host/HostMemo.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/LayerStates.h"
#include "shell/host/ParamHandler.h"
#include "shell/script/AcadXmlToElem.h"

namespace {

void ApplyNode(const XmlNode& node, CWoxElem& layer)
{
    if (!node.IsEmpty())
        vx::ApplyXmlToElem(node, &layer.Elem(), &layer.Params(), false);
}

}  // namespace

void ApplyNewElemSettings(CWoxElem& layer, const char* typeId, const CWoxElemSettings& record)
{
    // Taken as a copy before InitNew and set again after it, so the layer keeps its type entry
    // whatever InitNew does to the object.
    const CWoxElemLayerRef entry = layer.LayerRef();
    // 2.
    const int32_t libIndex = FindElemLibPart();
    // 1., 3. The object tool's defaults, the part's default parameters.
    API_Element defaults{};
    defaults.header.typeID = API_ObjectID;
    API_ElementMemo memo{};
    const GSErrCode err = ACAPI_Element_GetDefaults(&defaults, &memo);
    // Disposed before the error test, so the memo is freed on the throwing path too.
    HostDisposeElemMemo(&memo);
    if (err != NoError)
        ThrowAcadError(err, "ApplyNewElemSettings");
    int16_t story = 0;
    if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
        story = env->GetRoot()->Stories().actStory;
    int16_t hostLayer = defaults.header.layer;
    // One byte longer than the record's field and zeroed, so a name that fills the whole field is
    // still terminated.
    char name[sizeof record.hostLayer + 1] = {};
    std::memcpy(name, record.hostLayer, sizeof record.hostLayer);
    API_Attribute found{};
    // An empty or unknown name leaves the layer of the object tool's defaults in place.
    if (name[0] != '\0' && FindLayerByUniName(name, &found))
        hostLayer = found.header.index;
    layer.InitNew(libIndex, story, hostLayer);
    API_Element& e = layer.Elem();
    const API_Guid none = APINULLGuid;
    // Copies the whole object part of the defaults over the element, library index, position and
    // angle included, so those fields must be set after this line and not before.
    std::memcpy(static_cast<void*>(&e.object), &defaults.object, sizeof e.object);
    e.header.guid = none;
    e.header.typeID = API_ObjectID;
    e.header.floorInd = story;
    e.header.layer = hostLayer;
    e.object.libInd = libIndex;
    e.object.pos = {0.0, 0.0};
    e.object.level = 0.0;
    e.object.angle = 0.0;
    e.object.isMirrored = false;
    layer.SetLayerRef(entry);
    CWoxElemSettings& settings = layer.Settings();
    // Replaces the whole settings block, so anything written to the settings earlier is lost;
    // callers set fields such as layerType after this function returns.
    std::memcpy(static_cast<void*>(&settings), &record, CWoxElemSettings::kSize);
    settings.TerminateTexts();
    // 4.
    layer.SetCutPlane(record.planCut, false);
    // 5.
    vx::CParamHandler& params = layer.Params();
    ApplyProjBaseSettings(&e, &params);
    CWoxElemDoc& doc = GetElemDoc();
    doc.LoadElemTypes(true);
    // The global presets come before the type's own newelem node, so that a type can override
    // them.
    ApplyNode(XmlFindPath(doc.Tree(), "elem/settings/newelem"), layer);
    // 6.
    const XmlNode type = doc.FindElemTypeNode(typeId, nullptr, true);
    layer.SetTypeNode(type);
    ApplyNode(XmlFindPath(type, "settings/newelem"), layer);
    // 7.
    double use = 0.0;
    // Read only after all presets, as any of them may set the parameter. It can switch the cut
    // plane on but never off: zero or a missing parameter keeps the record's value.
    if (params.GetNum("iUseCutPlane2D", use) && use != 0.0)
        settings.planCut.use = 1;
    // 8.
    params.SetStr("iElemTypeId", typeId);
    params.SetNum("iProjAsElem", 1.0);
    // 9.
    XmlChildIter it(XmlFindPath(type, "options"));
    for (XmlNode option; it.Get(option); it.Next()) {
        if (std::strcmp(option.Name(), "option") != 0 || !option.Raw().attribute("id"))
            continue;
        XmlNode made;
        FindOrCreateElemOption(layer.XmlDocs().first, XmlFindAttr(option, "id").c_str(), made, true);
        const char* text = XmlGetText(option, nullptr, true);
        made.Raw().text().set(text != nullptr ? text : "");
        pugi::xml_attribute state = made.Raw().attribute("state");
        // An existing state attribute is reused, since appending without the test would give the
        // option a second one.
        if (!state)
            state = made.Raw().append_attribute("state");
        state.set_value("1");
    }
    // 10.
    layer.MakeBoarding();
}

void ApplyMasterSlaveSettings(CWoxElemParent& parent, const char* typeId)
{
    // 1.
    CWoxElem* master = parent.GetMasterElem();
    // Without a master no layer compares equal below, so every layer gets the slaveelem presets
    // and an empty iElemTypeIdShow.
    if (master != nullptr)
        CWoxElemSettings::SetText(master->Settings().wholeTypeId, typeId);
    const XmlNode& type = parent.TypeInfo().TypeNode();
    // 2.
    for (auto& l : parent.Layers()) {
        CWoxElem& layer = *l;
        if (layer.Guid() == APINULLGuid)
            SetElemGroupGuid(parent.Group().groupGuid, layer.Elem().header);
        else
            GetElemGroupGuid(parent.Group().groupGuid, layer.Elem().header);
        const bool isMaster = &layer == master;
        ApplyNode(XmlFindPath(type, isMaster ? "settings/masterelem" : "settings/slaveelem"), layer);
        layer.Params().SetStr("iElemTypeIdShow", isMaster ? XmlFindAttr(type, "id").c_str() : "");
    }
}

void ApplyNewPlankPresets(CWoxElem& layer, API_Element* element, vx::CParamHandler* params, int32_t kind)
{
    CWoxElemLayerRef entry;
    layer.GetLayerRef(entry);
    ApplyNewPlankPresets(entry, element, params, kind);
}

void CWoxElemParent::CreateFromType(const char* typeId, const CWoxElemSettings& record)
{
    // 1.
    Clear();
    // 2.
    bool fromTemplate = false;
    GetElemDoc().LoadElemTypes(true);
    GetElemDoc().FindElemTypeNode(typeId, &typeInfo_, true, &fromTemplate);
    if (typeInfo_.IsEmpty())
        return;
    // 3.
    double sum = 0.0;
    std::vector<std::string> seen;
    // The sum is the depth from the element's start to the current layer. With spacepre 0 and
    // thickness 0.1, then spacepre 0.02 and thickness 0.2, the first layer's normalOffset is
    // lowered by 0 and the second's by 0.12, and the sum ends at 0.32.
    for (const CWoxElemLayerRef& entry : typeInfo_.Layers()) {
        // 3.1
        layers_.push_back(std::make_unique<CWoxElem>(this));
        CWoxElem& layer = *layers_.back();
        layer.SetLayerRef(entry);
        // 3.2 The entry's own spacepre only.
        sum += std::atof(XmlFindAttr(entry.layerNode, "spacepre").c_str());
        // 3.3
        CWoxElemSettings working;
        // A fresh copy for each layer: subtracting from a shared record would add up the offsets
        // of all layers before.
        std::memcpy(static_cast<void*>(&working), &record, CWoxElemSettings::kSize);
        working.normalOffset -= sum;
        // 3.4
        const std::string ref = XmlFindAttr(entry.layerNode, "ref");
        // An entry with a ref is created as the type it refers to, so that type's presets and
        // options apply, not those of the enclosing type.
        ApplyNewElemSettings(layer, ref.empty() ? typeId : ref.c_str(), working);
        // 3.5
        CWoxElemSettings::SetText(layer.Settings().layerType, XmlFindAttr(entry.layerNode, "type").c_str());
        // 3.6
        sum += std::atof(entry.GetAttrText("thickness").c_str());
        // 3.7
        const std::string kind = entry.GetAttrText("type");
        const std::string text = "[" + kind + "]";
        for (const std::string& s : seen)
            if (s == text) {
                // A duplicate is only reported; the layer stays in the element and the loop goes
                // on.
                WoxSettings().LogElemPrintf(nullptr,
                                            "ERROR: Multi layer element type %s: Element layers must have unique "
                                            "type=\"xxx\" attributes. Duplicate=%s\n",
                                            typeId, kind.c_str());
                break;
            }
        seen.push_back(text);
    }
    // 4.
    if (typeInfo_.GetLayerCount() > 1 || fromTemplate)
        ApplyMasterSlaveSettings(*this, typeId);
}
