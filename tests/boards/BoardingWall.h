#pragma once
// Boarded walls for the boarding tests and benchmark, made with the add-on's own code: a
// wall element of type "BW" whose core layer holds plates and studs every 0.6 and whose
// boarding layer takes its studs from the core; the boarding node is the test's.

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "boards/BoardPanel.h"
#include "boards/BoardingJob.h"
#include "drawings/ProjContext.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/ElemBase.h"
#include "pieces/OpEnv.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

inline const char* BoardingWallMaterials()
{
    return "<woxbuilder><materials>"
           "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
           "</materials></woxbuilder>";
}

// The elements document: type BW with the core layer's plank nodes, the boarding layer's
// node attributes and its children (board sizes), the further layers and settings nodes.
inline std::string BoardingWallElements(const std::string& boardingAttrs, const std::string& boards,
                                        const std::string& moreLayers = "", const std::string& settings = "",
                                        const std::string& coreAttrs = "")
{
    return "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='yx'/></plank>"
           "<newelemplank/>" +
           settings +
           "</settings><elemtypes>\n"
           "<elemtype id='BW'><layers>"
           "<layer type='core' thickness='0.145'" +
           coreAttrs +
           ">"
           "<planks axis='x' group='P' extend='0'><material id='STUD'/></planks>"
           "<planks axis='y' group='S' spacing='0.6'><material id='STUD'/></planks>"
           "</layer>"
           "<boarding type='board' thickness='0.012' " +
           boardingAttrs + ">" + boards + "</boarding>" + moreLayers +
           "</layers></elemtype>\n"
           "</elemtypes></elem></woxbuilder>\n";
}

// The elements file with BW's boarding moved before its core: the boarding is the type's
// first layer and, the core having no ref, the element's master.
inline std::string BoardingFirst(std::string xml)
{
    const size_t from = xml.find("<boarding "), to = xml.find("</boarding>") + 11;
    const std::string boarding = xml.substr(from, to - from);
    xml.erase(from, to - from);
    xml.insert(xml.find("<layer type='core'"), boarding);
    return xml;
}

// A new BW wall along (x0, y0)-(x0 + length, y0), height 2.7, with the outline polygon (in
// the layers' plane, normalised by the add-on); its master layer's GUID. Inside the caller's
// undo step. Every layer is laid in one plane from the wall's record, unless stacked: then
// each layer lies where its own settings put it, as the type stacks them. `closed`, when
// given, tells whether the add-on's environment closed without a fault.
inline API_Guid MakeBoardingWallInStep(double x0, double y0, double length, const PolyShape& outline,
                                       bool stacked = false, bool* closed = nullptr)
{
    CWoxElemSettings record;
    record.bottomSet = true;
    record.topSet = true;
    record.bottomLevel = 0.0;
    record.topLevel = 2.7;
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    parent.CreateFromType("BW", record);
    for (auto& l : parent.Layers()) {
        l->Outline().SetFromLine(stacked ? l->Settings() : record, {x0, y0}, {x0 + length, y0},
                                 1.5707963267948966);
        l->Outline().SetSinglePoly(outline);
    }
    parent.GetMasterElemX().Params().SetElemIdText("W1");
    parent.SaveAll();
    const API_Guid guid = parent.GetMasterElemX().Guid();
    const bool ok = env.Close();
    if (closed != nullptr)
        *closed = ok;
    return guid;
}

// The layer of the parent whose layer type is the text.
inline CWoxElem* LayerOfType(CWoxElemParent& parent, const char* type)
{
    for (const auto& l : parent.Layers())
        if (std::string(l->Settings().layerType) == type)
            return l.get();
    return nullptr;
}

// The studs (and plates) of the core layer made, written and saved. Inside the caller's
// undo step; false when the environment's close reports a failure.
inline bool MakeCorePlanksInStep(const API_Guid& guid)
{
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    if (!parent.Open(guid, true, nullptr, 0))
        return false;
    parent.LoadPlanks(false, false);
    CWoxElem* core = LayerOfType(parent, "core");
    core->Planks()->RecreatePlanks(nullptr);
    for (const auto& l : parent.Layers()) {
        l->Planks()->WritePlanks();
        l->Save();
    }
    return env.Close();
}

// One generation of the element as "Create planks" runs it: of every layer, or of the
// selected layers only. Inside the caller's undo step; false when the element does not open,
// the generation fails or the environment's close reports a failure.
inline bool GenerateElementInStep(const API_Guid& guid, const std::set<API_Guid>* selection = nullptr)
{
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    if (!parent.Open(guid, true, nullptr, 0))
        return false;
    CWoxProjContext context;
    const bool built = parent.BuildProjections(nullptr, context, true, selection, nullptr);
    return env.Close() && built;
}

// The boarding of every boarding layer as the element code runs it: RunBoarding, then the
// board list attached to the layer and the layer's cut plane given to every board. Inside
// the caller's undo step; false when the environment's close reports a failure.
inline bool BoardWallInStep(const API_Guid& guid)
{
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    if (!parent.Open(guid, true, nullptr, 0))
        return false;
    parent.LoadPlanks(false, false);
    for (const auto& l : parent.Layers()) {
        XmlNode entry;
        if (l->GetBoardingKind(&entry) == 0)
            continue;
        l->RunBoarding(entry);
        CWoxBoardingJob* job = l->Boarding();
        if (!job->BoardList().Boards().empty())
            job->BoardList().AttachToElement(*l, l->Refs().Refs());
        WoxCutPlaneSettings cut;
        cut.use = l->Settings().planCut.use != 0;
        cut.force = l->Settings().planCut.absolute != 0;
        cut.height = l->Settings().planCut.height;
        for (CWoxBoardPanel* b : job->BoardList().Boards())
            b->SetCutPlane(cut, false);
        l->Save();
    }
    return env.Close();
}

}  // namespace woxtest
