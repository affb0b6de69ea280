#pragma once
// The stud wall of the element plank tests and benchmark: a wall element 10 m long and 2.7 m
// high with a door (1.0 to 1.9, 0.2 to 2.1) and two windows (3.0 to 4.2 and 6.5 to 7.7, 0.9 to
// 2.1). Its core layer gets plates along the bottom and top, studs at 0.6, rows beside and
// over and under the openings and a nogging row 0.45 under the top; its outer layer takes its
// studs from the core.

#include <string>

#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/OpEnv.h"

namespace woxtest {

inline const char* StudWallMaterials()
{
    return "<woxbuilder><materials>"
           "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
           "<material id='BOT' name='sill' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
           "<material id='TOP' name='header' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
           "<material id='NOG' name='nogging' type='plank' shape='rect' thickness='0.045' height='0.095'/>"
           "<material id='BATTEN' name='batten' type='plank' shape='rect' thickness='0.045' height='0.045'/>"
           "</materials></woxbuilder>";
}

inline const char* StudWallElements()
{
    return "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='yx'/></plank><newelemplank/></settings>"
           "<elemtypes>\n"
           "<elemtype id='SW'><layers>"
           "<layer type='core' thickness='0.145'>"
           "<planks axis='x' group='P' extend='0'><material id='STUD'/></planks>"
           "<planks axis='y' group='S' spacing='0.6' opening_parallel='1' opening_normal='1'><material id='STUD'/>"
           "<opening_bot><material id='BOT'/></opening_bot><opening_top><material id='TOP'/></opening_top>"
           "<force><material id='NOG'/><normal x1off='0.45'/></force></planks>"
           "</layer>"
           "<layer type='outer' thickness='0.045' spacepre='0.0' studs='core'>"
           "<planks axis='y' group='B' skipaxis='1' spacing='0'><material id='BATTEN'/></planks>"
           "</layer>"
           "</layers></elemtype>\n"
           "</elemtypes></elem></woxbuilder>\n";
}

inline PolyShape StudWallOutline()
{
    PolyShape p;
    const double outer[4][2] = {{0, 0}, {10, 0}, {10, 2.7}, {0, 2.7}};
    for (const auto& v : outer)
        p.AddVertex(v[0], v[1]);
    p.CloseContour();
    const double holes[3][4] = {{1.0, 0.2, 1.9, 2.1}, {3.0, 0.9, 4.2, 2.1}, {6.5, 0.9, 7.7, 2.1}};
    for (const auto& h : holes) {
        p.AddVertex(h[0], h[1]);
        p.AddVertex(h[0], h[3]);
        p.AddVertex(h[2], h[3]);
        p.AddVertex(h[2], h[1]);
        p.CloseContour();
    }
    p.Finish();
    return p;
}

// A new stud wall element along (x0, y0)-(x0 + 10, y0) with the id; its master layer's GUID.
// Runs inside the caller's undo step.
inline API_Guid MakeStudWallInStep(double x0, double y0, const char* id)
{
    CWoxElemSettings record;
    record.bottomSet = true;
    record.topSet = true;
    record.bottomLevel = 0.0;
    record.topLevel = 2.7;
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    parent.CreateFromType("SW", record);
    const PolyShape outline = StudWallOutline();
    for (auto& l : parent.Layers()) {
        l->Outline().SetFromLine(record, {x0, y0}, {x0 + 10, y0}, 1.5707963267948966);
        l->Outline().SetSinglePoly(outline);
    }
    parent.GetMasterElemX().Params().SetElemIdText(id);
    parent.SaveAll();
    const API_Guid guid = parent.GetMasterElemX().Guid();
    env.Close();
    return guid;
}

// Generates the planks of every layer of the wall, core first, writes and saves them and
// closes the environment; with doubles, the planks lying in one place are counted last. Runs inside the
// caller's undo step; false when the environment's close reports a failure.
inline bool GenerateStudWallInStep(const API_Guid& guid, size_t* doubles = nullptr)
{
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    if (!parent.Open(guid, true, nullptr, 0))
        return false;
    parent.LoadPlanks(false, false);
    for (const char* type : {"core", "outer"})
        for (const auto& l : parent.Layers())
            if (std::string(l->Settings().layerType) == type)
                l->Planks()->RecreatePlanks(nullptr);
    for (const auto& l : parent.Layers()) {
        l->Planks()->WritePlanks();
        l->Save();
    }
    if (doubles != nullptr) {
        parent.CheckDoubles();
        *doubles = env.Doubles().Elems().size();
    }
    return env.Close();
}

}  // namespace woxtest
