// Element scripts over a small model: a wall element 3 m long and 2.7 m high with an opening
// (1, 1)-(2, 2), one core layer whose type lays a plate along x, its plank set generated once.
// The input becomes a script of at most eight calls, each inside pcall, run by an
// element-parent script host in an operation environment as a command runs a script: the
// element opened by its layer's GUID (or by another text) and its layer made current, or not;
// then element requests with up to five arguments (nil, booleans, numbers among them not
// finite and far out of range, the model's GUIDs and other texts, tables), gtblCreate filled
// with up to four entries keyed as createPlanksFromLua reads them (sizes, angles, extensions,
// material ids, XML texts, script nodes) followed by elem_createplanks, gxmlOperations,
// qp_hasedgex, the plank list by "#n" with "#qp_elemdata", editplank with element data,
// elem_closelayer and elem_closeparent, and corner connections left in gtblConn (entries of
// any values, some whose fields raise), read back raw as the corners page reads them. One input
// in 64 also writes back what the script changed, in an undoable command the host then
// undoes; the others drop their environment.
// No crash, no sanitizer report, no hang: a request answers or raises its Lua error, and
// every input starts from the same model.

#include <fuzzer/FuzzedDataProvider.h>
#include <lua.hpp>
#include <stdlib.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "DGHost.h"
#include "FuzzHost.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostPaths.h"
#include "LibraryParts.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentLua.h"
#include "elements/ElemPlanks.h"
#include "pieces/OpEnv.h"
#include "shell/AddOnExports.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

#ifndef WOX_SOURCE_DIR
#error "WOX_SOURCE_DIR names the repository"
#endif

namespace {

#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_elemscript: the property at line %d does not hold\n", line);
        std::abort();
    }
}

const char* const kSelectors[] = {
    "elem_openparent", "elem_closeparent", "elem_openlayer", "elem_closelayer", "elemcorethickness",
    "elem_getpolyscount", "elem_getpoly", "elem_getinfo", "elem_createplanks", "elem_getstudmat", "elem_moveside",
    "elem_marknoplanks", "elem_domarkings", "ELEM_GETPOLY", "elem_quantities", "editplank", "cutplank",
    "joinplanks", "plankinfo", "unknown", "lintels", "elem_lintels", "elem_getrelations"};

const char* const kCreateKeys[] = {
    "group", "x1", "y1", "x2", "y2", "lineside", "guidsettings", "copyops", "id", "thickness", "height",
    "rotangle", "zoff", "mayturn", "extendtoelem", "force", "fixlen", "xmlsettings", "postlua",
    // the rows of a lintel table
    "minwidth", "mat", "front", "back", "delorg", "studs", "cutabove", "extorg", "totop"};

const char* const kTexts[] = {
    "STUD", "NOG", "nope", "", "vertical", "<x><objparam name='iPriority'>3</objparam></x>", "<x>", "<a><b></a>",
    "<s>gtblCreate = {{x1=0.2, y1=0.3, x2=0.2, y2=2.5, id='STUD'}} qp_request('elem_createplanks')</s>",
    "<s>error('post')</s>", "<s>qp_request('elem_closeparent')</s>", "<operations/>",
    "<operations><jointo target='*' operator='*'><cut/></jointo></operations>", "#1", "#2", "#0", "#99",
    "@0x1", "{00000000-0000-0000-0000-000000000000}"};

const double kNumbers[] = {0.0, 1.0, -1.0, 2.0, 3.0, 0.5, 1.5, 2.7, 0.045, 1e-9, 0.0001, 1e9, 1e300, -1e300,
                           2147483648.0, -2147483649.0, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL,
                           -HUGE_VAL, 30.0, 90.0};

struct Model {
    std::vector<std::string> guids;  // the layer, a plank, a GUID no element has
    std::vector<API_Guid> elements;
    size_t undoDepth = 0;
};

GSErrCode RunBody(void* data)
{
    (*static_cast<const std::function<void()>*>(data))();
    return NoError;
}

void InCommand(const std::function<void()>& body)
{
    ACAPI_CallUndoableCommand("fuzz", &RunBody, const_cast<std::function<void()>*>(&body));
    (void)hostapp::HostEdits::Get().TakeCommandFailure();
    (void)hostdg::TakeFailures();
}

Model BuildModel()
{
    fuzzhost::Start("fuzz_elemscript",
                    "<woxbuilder><materials>"
                    "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
                    "<material id='NOG' name='nogging' type='plank' shape='rect' thickness='0.045' height='0.095'/>"
                    "</materials></woxbuilder>",
                    "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='yx'/></plank>"
                    "<scripts><script id='s'>gx = 1</script></scripts></settings><elemtypes>\n"
                    "<elemtype id='T'><layers><layer type='core' thickness='0.145'>"
                    "<planks axis='x' group='P'><material id='STUD'/></planks></layer></layers></elemtype>\n"
                    "</elemtypes></elem></woxbuilder>\n");
    GetElemDoc().Reset();

    Model m;
    API_Guid layerGuid = APINULLGuid, plankGuid = APINULLGuid;
    InCommand([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemSettings record;
        record.bottomSet = true;
        record.topSet = true;
        record.bottomLevel = 0.0;
        record.topLevel = 2.7;
        CWoxElemParent parent;
        parent.CreateFromType("T", record);
        Check(parent.Layers().size() == 1);
        PolyShape outline;
        outline.AddVertex(0, 0);
        outline.AddVertex(3, 0);
        outline.AddVertex(3, 2.7);
        outline.AddVertex(0, 2.7);
        outline.CloseContour();
        outline.AddVertex(1, 1);
        outline.AddVertex(1, 2);
        outline.AddVertex(2, 2);
        outline.AddVertex(2, 1);
        outline.CloseContour();
        Check(outline.Finish());
        CWoxElem& layer = *parent.Layers().front();
        layer.Outline().SetFromLine(record, {0, 0}, {3, 0}, 1.5707963267948966);
        layer.Outline().SetSinglePoly(outline);
        parent.GetMasterElemX().Params().SetElemIdText("W1");
        parent.SaveAll();
        layerGuid = layer.Guid();
        Check(env.Close());
    });
    InCommand([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        Check(parent.Open(layerGuid, true, nullptr, kElemLoadPlanks));
        CWoxElem& layer = parent.GetMasterElemX();
        layer.Planks()->RecreatePlanks(nullptr);
        layer.Planks()->WritePlanks();
        layer.Save();
        for (const auto& e : layer.Planks()->Entries())
            if (e->plank != nullptr && plankGuid == APINULLGuid)
                plankGuid = e->plank->Guid();
        Check(env.Close());
    });
    Check(plankGuid != APINULLGuid);
    m.guids = {GS::GuidToString(layerGuid), GS::GuidToString(plankGuid), "00000000-1111-2222-3333-444444444444"};
    m.elements = hostapp::Application::Get().ElementGuids();
    m.undoDepth = hostapp::HostEdits::Get().UndoDepth();
    return m;
}

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == ' ' || c == '#') {
            out += char(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03u", unsigned(c));
            out += esc;
        }
    }
    return out + "\"";
}

std::string Number(double v)
{
    if (std::isnan(v))
        return "(0/0)";
    if (std::isinf(v))
        return v > 0 ? "(1/0)" : "(-1/0)";
    char text[40];
    std::snprintf(text, sizeof text, "(%.17g)", v);
    return text;
}

template <typename T, size_t N>
const T& Pick(FuzzedDataProvider& in, const T (&list)[N])
{
    return list[in.ConsumeIntegralInRange<size_t>(0, N - 1)];
}

std::string Value(FuzzedDataProvider& in, const Model& m, int depth)
{
    switch (in.ConsumeIntegralInRange(0, depth < 1 ? 7 : 6)) {
        case 0: return "nil";
        case 1: return in.ConsumeBool() ? "true" : "false";
        case 2: return Number(Pick(in, kNumbers));
        case 3: return Number(in.ConsumeFloatingPointInRange<double>(-1.0, 4.0));
        case 4: return Quoted(m.guids[in.ConsumeIntegralInRange<size_t>(0, m.guids.size() - 1)]);
        case 5: return Quoted(Pick(in, kTexts));
        case 6: return Quoted(in.ConsumeRandomLengthString(16));
        default: {
            std::string t = "{";
            const int entries = in.ConsumeIntegralInRange(0, 8);
            for (int i = 0; i < entries && in.remaining_bytes() > 0; ++i)
                t += "[" + Quoted(in.ConsumeBool() ? Pick(in, kCreateKeys) : "elemdata") + "] = " + Value(in, m, depth + 1) +
                     ", ";
            return t + "}";
        }
    }
}

// One gtblCreate entry: mostly its own keys with plausible values.
std::string CreateEntry(FuzzedDataProvider& in, const Model& m)
{
    if (in.ConsumeIntegralInRange(0, 15) == 0)
        return Value(in, m, 1);
    std::string t = "{";
    const int fields = in.ConsumeIntegralInRange(0, 10);
    for (int i = 0; i < fields && in.remaining_bytes() > 0; ++i)
        t += std::string(Pick(in, kCreateKeys)) + " = " + Value(in, m, 1) + ", ";
    return t + "}";
}

std::string Call(FuzzedDataProvider& in, const Model& m)
{
    switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: {
            std::string s = "gtblCreate = {";
            const int n = in.ConsumeIntegralInRange(0, 4);
            for (int i = 0; i < n; ++i)
                s += CreateEntry(in, m) + ", ";
            return s + "}\npcall(qp_request, \"elem_createplanks\")\n";
        }
        case 1: return "gxmlOperations = " + Value(in, m, 1) + "\npcall(qp_request, \"elem_createplanks\")\n";
        case 2:
            return "pcall(qp_hasedgex, " + Value(in, m, 1) + ", " + Value(in, m, 1) + ", " + Value(in, m, 1) + ")\n";
        case 4: {
            // The corner connections a corner script leaves for the corners page to read.
            std::string s = "gtblConn = {";
            const int n = in.ConsumeIntegralInRange(0, 4);
            for (int i = 0; i < n; ++i) {
                if (in.ConsumeIntegralInRange(0, 7) == 0) {
                    s += Value(in, m, 1) + ", ";
                    continue;
                }
                std::string t = "{guidother = " + Value(in, m, 1) + ", idother = " + Value(in, m, 1) +
                                ", cornerother = " + Value(in, m, 1) + "}";
                if (in.ConsumeIntegralInRange(0, 7) == 0)
                    t = "setmetatable(" + t + ", {__index = function() error('index') end})";
                s += t + ", ";
            }
            return s + "}\n";
        }
        case 3:
            return "if pcall(ac_objectopen, " + Value(in, m, 1) +
                   ") then pcall(ac_objectget, \"#qp_elemdata\") pcall(ac_objectset, \"iPriority\", 2)"
                   " pcall(ac_objectclose) end\n";
        default: break;
    }
    std::string call = "pcall(qp_request, " + Quoted(Pick(in, kSelectors));
    const int args = in.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < args; ++i)
        call += ", " + Value(in, m, 0);
    return call + ")\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Model model = BuildModel();
    if (size > 4096)
        return 0;
    FuzzedDataProvider in(data, size);
    const bool command = in.ConsumeIntegralInRange(0, 63) == 0;
    std::string script;
    if (in.ConsumeIntegralInRange(0, 3) != 0) {
        const std::string g = in.ConsumeIntegralInRange(0, 7) != 0 ? Quoted(model.guids[0]) : Value(in, model, 1);
        script += "pcall(qp_request, \"elem_openparent\", " + g + ")\npcall(qp_request, \"elem_openlayer\", " + g + ")\n";
    }
    for (int i = 0; i < 8 && in.remaining_bytes() > 0; ++i)
        script += Call(in, model);
    // WOX_FUZZ_PRINT=1 shows the script of each input (for reading a crash's input).
    static const bool print = std::getenv("WOX_FUZZ_PRINT") != nullptr;
    if (print)
        std::fprintf(stderr, "--- script\n%s", script.c_str());
    const auto run = [&] {
        CWoxOpEnv env;
        env.Begin(false);
        {
            CWoxElemParentLua lua;
            char err[1024] = "";
            if (!lua.LoadString("fuzz", script.c_str(), err, sizeof err, true))
                std::fprintf(stderr, "%s\n%s", err, script.c_str());
            Check(err[0] == '\0');
            // Read raw: the script's metatables run no code here, so the read never raises.
            std::vector<CornerConnection> connections;
            lua.ReadCornerConnections(connections);
            for (const CornerConnection& c : connections)
                Check(c.corner >= 1 && c.corner <= 4 && c.typeId.size() <= 31);
        }
        if (!command)
            return;
        try {
            env.Close();
        } catch (const std::exception&) {
        }
    };
    if (command)
        InCommand(run);
    else
        run();
    hostapp::HostEdits& edits = hostapp::HostEdits::Get();
    while (edits.UndoDepth() > model.undoDepth)
        Check(edits.Undo());
    Check(hostapp::Application::Get().ElementGuids() == model.elements);
    return 0;
}
