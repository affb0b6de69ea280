// qp_request as scripts call it, over a small model: two planks joined end to end by a cut
// (each with the machinings of their operations), a plank crossing them with a groove, a
// plank with an I-shaped profile and one with nothing. The input becomes a script of at most
// eight calls, each inside pcall, run by a piece script host in an operation environment as
// a command runs a script: qp_request with a selector (one the add-on knows, in any case, or
// any text) and up to five arguments (nil, booleans, numbers among them not finite and far
// out of range, texts among them the model's GUIDs, and tables of up to two levels whose keys
// are the ones the requests read), and ac_objectopen and ac_objectclose on the model's
// pieces. One input in 64 also writes back what the requests changed, in an undoable
// command the host then undoes; the others drop their environment. Every input starts from
// the same model, which the target checks (all but the host's next element index). No
// crash, no sanitizer report, no hang: a request answers or raises its Lua error.

#include <fuzzer/FuzzedDataProvider.h>
#include <lua.hpp>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DGHost.h"
#include "FuzzHost.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostPaths.h"
#include "LibraryParts.h"
#include "ProjectFile.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/AddOnExports.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

#ifndef WOX_SOURCE_DIR
#error "WOX_SOURCE_DIR names the repository"
#endif

namespace {

// A broken property names its line and stops the run.
#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_qprequest: the property at line %d does not hold\n", line);
        std::abort();
    }
}

const char* const kSelectors[] = {
    "matlist", "singlemat", "plankinfo", "getpoly", "mc_swapgroref", "mc_rotgro", "mc_getgroinfo",
    "mc_gettenoninfo", "mc_getcutinfo", "mc_getnewmcid", "mc_findtextpos", "op_get", "op_del", "getselplanks",
    "getsellisting", "mc_reinforcecalcsupport", "mc_nailings", "getbegendplane", "adjustbegend", "cutplank",
    "joinplanks", "adjusttoside", "delplank", "editplank", "MC_GetGroInfo", "unknown", "mc_reinforce2planks",
    "mc_reinforce2tbl", "mc_explodepanel"};

const char* const kKeys[] = {
    "guid", "x1", "y1", "x2", "y2", "depth", "width", "height", "groAngleRad", "groTiltAngleRad", "face",
    "vCutToCurrent", "isBeg", "angleTopDeg", "angleSideDeg", "x", "y", "z", "side", "side1", "type",
    "rotAngleDeg", "tenonLen", "tenonWidth", "tenonHeight", "id", "opid", "mcindex", "mat", "len", "thickness",
    "beg", "end", "begc", "endc", "begoff", "origc", "gap", "endshape", "cutop", "fullcut", "keeporig",
    "doadjust", "domark", "marklines", "marktext", "markdir", "markposx", "markposy", "markfontsize",
    "cuttoendplane", "cutlineside", "cutfromobj", "expandopfind", "skipopsides", "overbegin", "overendin",
    "poly", "polynum", "holes", "expand", "tooldia", "fromboard", "board", "del", "givelist", "elemdata",
    "pa", "pb", "pc", "pd", "vecx", "vecy", "vecz", "xoff", "yoff", "typenum", "tbllinks", "tblSides",
    "tblWeather", "iPolygon", "ptr", "ownerelemguid", "ownerelemid", "btl_p06", "btl_p11", "xmid", "ymid",
    "bothsides", "begend", "spacing_edge", "mindist_nails"};

const double kNumbers[] = {0.0, 1.0, -1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 0.5, 0.02, 0.1, 90.0, 45.0, 1e-9,
                           1e9, 1e300, -1e300, 2147483648.0, -2147483649.0, std::numeric_limits<double>::quiet_NaN(),
                           HUGE_VAL, -HUGE_VAL, 1.5707963267948966};

struct Model {
    std::vector<std::string> guids;  // of the model's pieces, and one no piece has
    std::string project;             // the project as the model leaves it (ModelProject)
    std::vector<API_Guid> elements;  // the host's elements, in its order
    size_t undoDepth = 0;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

GSErrCode RunBody(void* data)
{
    (*static_cast<const std::function<void()>*>(data))();
    return NoError;
}

// Runs the body as one undoable command, as the add-on's commands do.
void InCommand(const std::function<void()>& body)
{
    ACAPI_CallUndoableCommand("fuzz", &RunBody, const_cast<std::function<void()>*>(&body));
    (void)hostapp::HostEdits::Get().TakeCommandFailure();
    (void)hostdg::TakeFailures();
}

API_Guid PlacePlank(int32_t part, double x, double y, double angle, std::vector<std::pair<std::string, std::vector<double>>> params)
{
    hostapp::Application& app = hostapp::Application::Get();
    hostapp::ElementRec& e = *app.FindElement(app.AddElement(API_ObjectID));
    const hostapp::LibraryPart& lib = *hostapp::Library::Get().ByIndex(part);
    e.libInd = part;
    e.libPartGuid = lib.mainGuid;
    e.params = lib.params;
    for (const auto& [name, values] : params)
        for (hostapp::LibParam& p : e.params)
            if (p.name == name) {
                p.numbers = values;
                if (p.dim1 > 0 && p.dim2 > 0)
                    p.dim1 = int32_t(p.numbers.size() / size_t(p.dim2));
            }
    e.rec.header.floorInd = 0;
    e.geometry.points = {{x, y}};
    e.geometry.level = 0.0;
    e.geometry.angle = angle;
    e.rec.object.isMirrored = false;
    hostapp::SyncRecordFromGeometry(e);
    return e.rec.header.guid;
}

void AddMc(IWoxPlankHandler& piece, int32_t code, std::initializer_list<double> values, int32_t opId)
{
    McOwned mc(McCreate(code));
    int i = 1;
    for (double v : values)
        mc->par[i++] = v;
    mc->par[15] = opId;
    piece.GetMcList().Add(std::move(mc), 2);
}

// The project as the model compares it: without the host's next element index, which an
// undone command that made elements leaves where it was (indices are never used again).
std::string ModelProject(const std::string& text)
{
    nlohmann::ordered_json project = nlohmann::ordered_json::parse(text);
    project.erase("nextIndex");
    return project.dump();
}

Model BuildModel()
{
    fuzzhost::Start("fuzz_qprequest", ReadFile(WOX_SOURCE_DIR "/data/WoxbuilderBlocks.xml"));
    const int32_t part = hostapp::Library::Get().IndexOfName("Woxbuilder Plank");
    Check(part > 0);

    Model m;
    const std::vector<double> iProfile{-0.05, 0, 15, 0.05, 0, 15, 0.05, 0.02, 15, 0.005, 0.02, 15, 0.005, 0.18, 15,
                                       0.05, 0.18, 15, 0.05, 0.2, 15, -0.05, 0.2, 15, -0.05, 0.18, 15, -0.005, 0.18, 15,
                                       -0.005, 0.02, 15, -0.05, 0.02, 15, -0.05, 0, -1};
    const API_Guid a = PlacePlank(part, 0, 0, 0, {{"iEndX", {2}}});
    const API_Guid b = PlacePlank(part, 2, 0, 0, {{"iEndX", {2}}});
    const API_Guid c = PlacePlank(part, 1, -1, 1.5707963267948966, {{"iEndX", {2}}});
    const API_Guid d = PlacePlank(part, 0, 3, 0, {{"iEndX", {3}}, {"iWidth", {0.1}}, {"iHeight", {0.2}},
                                                  {"iMatProfileTbl", iProfile}});
    const API_Guid e = PlacePlank(part, 0, 5, 0.3, {{"iEndX", {1}}});
    for (const API_Guid& g : {a, b, c, d, e})
        m.guids.push_back(GS::GuidToString(g));
    m.guids.push_back("00000000-1111-2222-3333-444444444444");
    // The cut from A's end to B's begin, a groove operation on A and machinings of both.
    InCommand([&] {
        CWoxOpEnv env;
        env.Begin(false);
        IWoxPlankHandler* pa = WoxSettings().FindPlankHandler(a, true);
        IWoxPlankHandler* pb = WoxSettings().FindPlankHandler(b, true);
        Check(pa != nullptr && pb != nullptr);
        CWoxOpContainer& opsA = pa->GetOpContainer();
        auto* main = new CWoxOpCut;
        main->id = opsA.NewId();
        main->data = new WoxOpCutRecord();
        main->targets.push_back({b, 1, 0});
        opsA.Append(main);
        CWoxOpContainer& opsB = pb->GetOpContainer();
        auto* linked = new CWoxOpCut;
        linked->id = opsB.NewId();
        linked->SetLinked(1, a, 1);
        opsB.Append(linked);
        auto* groove = new CWoxOpGro;
        groove->id = opsA.NewId();
        opsA.Append(groove);
        AddMc(*pa, 201, {90, 90, 0, 0, 0}, 1);
        AddMc(*pa, 301, {0.5, 0.02, 1.0, 0.02, 0.01, 0.02, 0, 1, 0}, 2);
        AddMc(*pa, 301, {1.5, 0.02, 1.8, 0.02, 0.01, 0.02, 0, 1, 0}, 0);
        AddMc(*pb, 101, {90, 90, 0, 0, 0}, 1);
        Check(env.Close());
    });
    m.project = ModelProject(hostapp::ProjectToJson());
    m.elements = hostapp::Application::Get().ElementGuids();
    m.undoDepth = hostapp::HostEdits::Get().UndoDepth();
    return m;
}

// A text as a Lua literal: every byte outside plain letters and digits as a decimal escape.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == ' ' || c == '@') {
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

std::string Value(FuzzedDataProvider& in, const Model& m, int depth);

std::string Table(FuzzedDataProvider& in, const Model& m, int depth)
{
    std::string t = "{";
    const int entries = in.ConsumeIntegralInRange(0, 16);
    for (int i = 0; i < entries && in.remaining_bytes() > 0; ++i) {
        if (in.ConsumeBool())
            t += "[\"" + std::string(kKeys[in.ConsumeIntegralInRange<size_t>(0, sizeof kKeys / sizeof kKeys[0] - 1)]) + "\"]";
        else
            t += "[" + std::to_string(in.ConsumeIntegralInRange(1, 8)) + "]";
        t += " = " + Value(in, m, depth + 1) + ", ";
    }
    return t + "}";
}

std::string Value(FuzzedDataProvider& in, const Model& m, int depth)
{
    switch (in.ConsumeIntegralInRange(0, depth < 2 ? 7 : 6)) {
        case 0: return "nil";
        case 1: return in.ConsumeBool() ? "true" : "false";
        case 2: return Number(kNumbers[in.ConsumeIntegralInRange<size_t>(0, sizeof kNumbers / sizeof kNumbers[0] - 1)]);
        case 3: return Number(in.ConsumeIntegralInRange(-2, 40));
        case 4: return Number(in.ConsumeFloatingPoint<double>());
        case 5: return Quoted(m.guids[in.ConsumeIntegralInRange<size_t>(0, m.guids.size() - 1)]);
        case 6: return Quoted(in.ConsumeRandomLengthString(24));
        default: return Table(in, m, depth);
    }
}

// One call as a script makes it, inside pcall: its error stays in the script's hands.
std::string Call(FuzzedDataProvider& in, const Model& m)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: return "pcall(ac_objectopen, " + Quoted(m.guids[in.ConsumeIntegralInRange<size_t>(0, m.guids.size() - 1)]) + ")\n";
        case 1: return "pcall(ac_objectclose)\n";
        default: break;
    }
    std::string call = "pcall(qp_request, ";
    if (in.ConsumeIntegralInRange(0, 15) == 0)
        call += Quoted(in.ConsumeRandomLengthString(20));
    else
        call += Quoted(kSelectors[in.ConsumeIntegralInRange<size_t>(0, sizeof kSelectors / sizeof kSelectors[0] - 1)]);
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
    // One input in 64 runs as a command: in an undoable command, the environment closed
    // (what the requests changed written back), then undone. The others drop their
    // environment unwritten, as a command that fails does: the host's undo steps copy the
    // whole model and would cost far more than the requests.
    const bool command = in.ConsumeIntegralInRange(0, 63) == 0;
    std::string script;
    for (int i = 0; i < 8 && in.remaining_bytes() > 0; ++i)
        script += Call(in, model);
    const auto run = [&] {
        CWoxOpEnv env;
        env.Begin(false);
        {
            CWoxLuaHandler lua(false, false);
            char err[1024] = "";
            // Every call is a pcall: the chunk itself always runs to its end.
            if (!lua.LoadString("fuzz", script.c_str(), err, sizeof err, true))
                std::fprintf(stderr, "%s\n%s", err, script.c_str());
            Check(err[0] == '\0');
        }
        if (!command)
            return;
        try {
            env.Close();
        } catch (const std::exception&) {
            // Writing back what a request left that the host refuses is reported as the
            // command would report it.
        }
    };
    if (command)
        InCommand(run);
    else
        run();
    hostapp::HostEdits& edits = hostapp::HostEdits::Get();
    while (edits.UndoDepth() > model.undoDepth)
        Check(edits.Undo());
    // The model is back: its elements every time, the whole project now and then (writing
    // it out costs more than an input).
    static unsigned inputs = 0;
    Check(hostapp::Application::Get().ElementGuids() == model.elements);
    Check(++inputs % 256 != 0 || ModelProject(hostapp::ProjectToJson()) == model.project);
    return 0;
}
