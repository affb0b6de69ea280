// A planks node of an element type as the layer's plank generation reads it: its rows along
// edges and openings, contour planks, forced planks with their strips, studs from another
// layer and spacing planks (CWoxElemPlanks::CreateFromPlanksNode), in the simulated host on
// a small model of wall elements: a rectangle, a gable, a notch, a rectangle with an
// opening, a triangle, a wall with planks the user locked, and a stud wall with a door whose
// core layer holds its generated planks (the outer layer takes its studs from it). The input becomes
// one planks node: known attributes with values from a list of texts that matter (spacings
// of zero, negative, tiny, huge and not finite; texts that read as numbers in part), any
// number or any text; a material child with an id the materials list has or not; the
// opening materials; a force node with parallel and normal rules, their offsets as
// expressions, strips and strip spacings; and now and then a child of another name. The node
// runs on every piece of the chosen layer in an operation environment that is then dropped,
// as a command that fails drops it: nothing is written. No crash, no sanitizer report, no
// hang; a node the generation refuses raises its exception, and every input starts from the
// same model (checked).

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "DGHost.h"
#include "FuzzHost.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostPaths.h"
#include "LibraryParts.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemSettings.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "shell/AddOnExports.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

#ifndef WOX_SOURCE_DIR
#error "WOX_SOURCE_DIR names the repository"
#endif

namespace {

// A broken property names its line and stops the run.
#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_planks: the property at line %d does not hold\n", line);
        std::abort();
    }
}

const char* const kMaterials =
    "<woxbuilder><materials>"
    "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='BOT' name='sill' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='TOP' name='header' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='NOG' name='nogging' type='plank' shape='rect' thickness='0.045' height='0.095'/>"
    "<material id='BATTEN' name='batten' type='plank' shape='rect' thickness='0.045' height='0.045'/>"
    "<material id='THIN' name='thin' type='plank' shape='rect' thickness='0.0001' height='0.0001'/>"
    "</materials></woxbuilder>";

// The element type: a core layer whose planks the stud wall generates once, and an outer
// layer taking its studs from it.
const char* const kElements =
    "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='yx'/></plank><newelemplank/>"
    "</settings><elemtypes>\n"
    "<elemtype id='F'><layers>"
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

// Attribute names of planks nodes and their children; values come from the list below or
// from the input.
const char* const kPlanksAttrs[] = {"axis", "group", "spacing", "spacingtolerance", "extend", "skipaxis",
                                    "opening_parallel", "opening_normal", "gablehipsplit", "create",
                                    "contour_unused", "opening_unused"};
const char* const kMaterialAttrs[] = {"rotangle", "thickness", "height", "zoff", "side", "profile_xz"};
const char* const kRuleAttrs[] = {"x1off", "x2off", "zoff", "extend"};
const char* const kStripAttrs[] = {"spacing", "axis", "group", "spacingtolerance"};
const char* const kMaterialIds[] = {"STUD", "BOT", "TOP", "NOG", "BATTEN", "THIN", "NOPE", ""};

const char* const kValues[] = {
    "0", "0.6", "0.3", "1.2", "1", "2", "-0.6", "0.001", "0.0009", "0.0005", "1e-300", "-1e-300", "1e300",
    "-1e300", "nan", "inf", "-inf", "abc", "", "x", "y", "unused", "90", "45", "0.01", "-0", "0x10", " 0.6",
    "0.6m", "0.45", "-0.9", "0.9", "mat_height*10", "mat_width", "1/0", "0/0", "(", "2*", "99999999999999999999"};

struct Model {
    std::vector<API_Guid> walls;        // one per outline
    std::vector<API_Guid> elements;     // the host's elements, in its order
    size_t undoDepth = 0;
};

GSErrCode RunBody(void* data)
{
    (*static_cast<const std::function<void()>*>(data))();
    return NoError;
}

// Runs the body as one undoable command, as the add-on's commands do.
void InCommand(const std::function<void()>& body)
{
    ACAPI_CallUndoableCommand("fuzz", &RunBody, const_cast<std::function<void()>*>(&body));
    const hostapp::HostEdits::CommandFailure failure = hostapp::HostEdits::Get().TakeCommandFailure();
    if (failure.exception != nullptr || !failure.report.empty())
        std::fprintf(stderr, "fuzz_planks: the model's command failed: %s\n", failure.report.c_str());
    Check(failure.exception == nullptr);
    (void)hostdg::TakeFailures();
}

PolyShape Polygon(const std::vector<std::vector<Point2D>>& contours)
{
    PolyShape p;
    for (const auto& c : contours) {
        for (const Point2D& v : c)
            p.AddVertex(v.x, v.y);
        p.CloseContour();
    }
    p.Finish();
    return p;
}

// A wall element of type F along (0, y0)-(length, y0) with the outline; its master layer.
API_Guid MakeWall(double y0, double length, const PolyShape& outline, const char* id)
{
    API_Guid guid = APINULLGuid;
    InCommand([&] {
        CWoxElemSettings record;
        record.bottomSet = true;
        record.topSet = true;
        record.bottomLevel = 0.0;
        record.topLevel = 2.7;
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        parent.CreateFromType("F", record);
        for (auto& l : parent.Layers()) {
            l->Outline().SetFromLine(record, {0, y0}, {length, y0}, 1.5707963267948966);
            l->Outline().SetSinglePoly(outline);
        }
        parent.GetMasterElemX().Params().SetElemIdText(id);
        parent.SaveAll();
        guid = parent.GetMasterElemX().Guid();
        Check(env.Close());
    });
    return guid;
}

// Runs the body on the opened element; with write, the planks are written and the
// environment closed, else it is dropped.
void OnWall(const API_Guid& g, bool write, const std::function<void(CWoxElemParent&)>& body)
{
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    Check(parent.Open(g, true, nullptr, 0));
    parent.LoadPlanks(false, false);
    body(parent);
    if (!write)
        return;
    for (const auto& l : parent.Layers()) {
        l->Planks()->WritePlanks();
        l->Save();
    }
    Check(env.Close());
}

CWoxElem* LayerOf(CWoxElemParent& parent, const char* type)
{
    for (const auto& l : parent.Layers())
        if (std::string(l->Settings().layerType) == type)
            return l.get();
    return nullptr;
}

Model BuildModel()
{
    fuzzhost::Start("fuzz_planks", kMaterials, kElements, "eng");
    GetElemDoc().Reset();

    Model m;
    const std::vector<Point2D> rect = {{0, 0}, {3, 0}, {3, 2.7}, {0, 2.7}};
    m.walls.push_back(MakeWall(0, 3, Polygon({rect}), "R"));
    m.walls.push_back(MakeWall(4, 3, Polygon({{{0, 0}, {3, 0}, {3, 2}, {1.5, 2.7}, {0, 2}}}), "G"));
    m.walls.push_back(MakeWall(8, 3,
                               Polygon({{{0, 0}, {3, 0}, {3, 2.7}, {2, 2.7}, {2, 2.2}, {1, 2.2}, {1, 2.7}, {0, 2.7}}}),
                               "N"));
    m.walls.push_back(MakeWall(12, 3, Polygon({rect, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}}), "O"));
    m.walls.push_back(MakeWall(16, 3, Polygon({{{0, 0}, {3, 0}, {1.5, 2}}}), "T"));
    // Planks the user placed and locked (2: forward, 3: backward, 1: fixed), one short.
    const API_Guid locked = MakeWall(20, 3, Polygon({rect}), "L");
    m.walls.push_back(locked);
    std::vector<std::pair<API_Guid, int>> locks;
    InCommand([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        Check(parent.Open(locked, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElem& core = *LayerOf(parent, "core");
        CWoxElemPlanks& set = *core.Planks();
        const XmlNode material = XmlParseText(std::string("<material id='STUD'/>"), "material", nullptr);
        const double planks[][5] = {{0.5, 0, 0.5, 2.7, 2}, {1.7, 0, 1.7, 1.0, 1}, {2.4, 0, 2.4, 2.7, 3}};
        std::vector<std::pair<CWoxElemPlankDef*, int>> made;
        for (const auto& p : planks) {
            CWoxElemPlankArgs args;
            args.materialNode = material;
            args.force = 1;
            CWoxElemPlankDef* e = set.CreatePlank(p[0], p[1], p[2], p[3], "kept", 0, args);
            Check(e != nullptr);
            made.push_back({e, int(p[4])});
        }
        set.WritePlanks();
        core.Save();
        for (const auto& [e, code] : made)
            locks.push_back({e->plank->Guid(), code});
        Check(env.Close());
    });
    for (const auto& [g, code] : locks)
        for (hostapp::LibParam& p : hostapp::Application::Get().FindElement(g)->params)
            if (p.name == "iElemLocked")
                p.numbers = {double(code)};
    // The stud wall: 3 m with a door, its core generated and written. It is small: a node may
    // lay up to 1000 rows across a piece, each candidate of each fixed plank with a
    // temporary plank, and a small wall keeps the fixed planks, and such an input, few.
    const API_Guid studs = MakeWall(24, 3,
                                    Polygon({{{0, 0}, {3, 0}, {3, 2.7}, {0, 2.7}},
                                             {{1.0, 0.2}, {1.0, 2.1}, {1.9, 2.1}, {1.9, 0.2}}}),
                                    "S");
    m.walls.push_back(studs);
    InCommand([&] {
        OnWall(studs, true, [](CWoxElemParent& parent) { LayerOf(parent, "core")->Planks()->RecreatePlanks(nullptr); });
    });
    m.elements = hostapp::Application::Get().ElementGuids();
    m.undoDepth = hostapp::HostEdits::Get().UndoDepth();
    return m;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Control characters other than tab, newline and return are no XML.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                    out += c;
                break;
        }
    }
    return out;
}

std::string Value(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", in.ConsumeFloatingPoint<double>());
            return text;
        }
        case 1: {
            char text[40];
            std::snprintf(text, sizeof text, "%.6g", in.ConsumeFloatingPointInRange<double>(-5.0, 5.0));
            return text;
        }
        case 2: return in.ConsumeRandomLengthString(16);
        default: return kValues[in.ConsumeIntegralInRange<size_t>(0, sizeof kValues / sizeof kValues[0] - 1)];
    }
}

template <size_t N>
std::string Attributes(FuzzedDataProvider& in, const char* const (&names)[N])
{
    std::string out;
    for (const char* name : names)
        if (in.remaining_bytes() > 0 && in.ConsumeIntegralInRange(0, 2) == 0)
            out += std::string(" ") + name + "='" + Escaped(Value(in)) + "'";
    return out;
}

std::string Material(FuzzedDataProvider& in)
{
    if (in.ConsumeIntegralInRange(0, 15) == 0)
        return "";
    std::string id = kMaterialIds[in.ConsumeIntegralInRange<size_t>(0, sizeof kMaterialIds / sizeof kMaterialIds[0] - 1)];
    if (in.ConsumeIntegralInRange(0, 15) == 0)
        id = in.ConsumeRandomLengthString(8);
    return "<material id='" + Escaped(id) + "'" + Attributes(in, kMaterialAttrs) + "/>";
}

std::string Rule(FuzzedDataProvider& in)
{
    const char* name = in.ConsumeIntegralInRange(0, 7) == 0 ? "other" : in.ConsumeBool() ? "parallel" : "normal";
    std::string rule = std::string("<") + name + Attributes(in, kRuleAttrs);
    std::string children;
    const int strips = in.ConsumeIntegralInRange(0, 3);
    for (int i = 1; i <= strips; ++i) {
        if (in.ConsumeIntegralInRange(0, 3) != 0)
            rule += " handleto" + std::to_string(i) + "='" + Escaped(Value(in)) + "'";
        if (in.ConsumeBool())
            children += "<planks" + std::to_string(i) + Attributes(in, kStripAttrs) + ">" + Material(in) + "</planks" +
                        std::to_string(i) + ">";
    }
    return rule + ">" + children + "</" + name + ">";
}

// The planks node the input gives.
std::string PlanksNode(FuzzedDataProvider& in)
{
    std::string node = "<planks" + Attributes(in, kPlanksAttrs) + ">";
    node += Material(in);
    if (in.ConsumeIntegralInRange(0, 3) == 0)
        node += "<opening_bot>" + Material(in) + "</opening_bot>";
    if (in.ConsumeIntegralInRange(0, 3) == 0)
        node += "<opening_top>" + Material(in) + "</opening_top>";
    if (in.ConsumeBool()) {
        node += "<force>";
        if (in.ConsumeBool())
            node += Material(in);
        const int rules = in.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < rules && in.remaining_bytes() > 0; ++i)
            node += Rule(in);
        node += "</force>";
    }
    if (in.ConsumeIntegralInRange(0, 15) == 0)
        node += "<" + std::string(in.ConsumeBool() ? "script" : "x") + "/>";
    return node + "</planks>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Model model = BuildModel();
    if (size > 2048)
        return 0;
    FuzzedDataProvider in(data, size);
    const API_Guid& wall = model.walls[in.ConsumeIntegralInRange<size_t>(0, model.walls.size() - 1)];
    const char* layerType = in.ConsumeIntegralInRange(0, 3) == 0 ? "outer" : "core";
    const std::string text = PlanksNode(in);
    // FUZZ_PLANKS_SHOW=1 shows the node an input gives (to turn a finding into a test).
    static const bool show = std::getenv("FUZZ_PLANKS_SHOW") != nullptr;
    if (show)
        std::fprintf(stderr, "wall %d, %s layer: %s\n", int(&wall - model.walls.data()), layerType, text.c_str());
    XmlParseError error{};
    const XmlNode node = XmlParseText(text, "planks", &error);
    if (node.IsEmpty()) {
        std::fprintf(stderr, "not parsed: %s\n", text.c_str());
        Check(false);
    }
    OnWall(wall, false, [&](CWoxElemParent& parent) {
        CWoxElem* layer = LayerOf(parent, layerType);
        Check(layer != nullptr && layer->Planks() != nullptr);
        CWoxElemPlanks& set = *layer->Planks();
        const PolyShapeList pieces = layer->GetRotatedOutline().polys;
        try {
            for (const PolyShape& piece : pieces.items) {
                CWoxElemEdgeTable contourEdges;
                std::vector<CWoxElemEdgeTable> holeEdges;
                set.BuildEdgeTables(piece, contourEdges, holeEdges, true);
                set.CreateFromPlanksNode(node, 0.0, piece, contourEdges, holeEdges);
            }
        } catch (const std::exception&) {
            // A node the generation refuses (a missing material, an expression that does not
            // evaluate, a material the list lacks) ends the run as it ends a command.
        }
    });
    // The model is back: nothing was written.
    Check(hostapp::HostEdits::Get().UndoDepth() == model.undoDepth);
    Check(hostapp::Application::Get().ElementGuids() == model.elements);
    return 0;
}
