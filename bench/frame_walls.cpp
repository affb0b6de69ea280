// Framing wall elements as a user frames them: N walls of a three-layer wall type (inner
// boarding, a stud layer with plates, studs every 0.6 and trimmers, headers and sills at the
// opening, outer boarding), each 6 m long and 2.7 m high with one window, all selected and
// framed by the element page's "Create planks" button (the planks, the boarding of both
// boarding layers, numbering, the commit), then their boards nailed onto the studs as the
// board page's nailing command runs it; each one undoable command. N = 10, 100 and 1,000.
//
// Against it, the host's bare creation of the same pieces: every plank and board the framing
// left (its record, parameters and data block, nails included), recorded from one framing and
// created again through the host's element creation in one undoable command, in the same
// project as the framing starts from.
//
// Goals, read from one run of this program (printed at the end): the cost per wall at 1,000
// walls within 1.5 times that at 10, and at most 4 times the bare creation's at 1,000. Each
// run's counter "per_plank" holds its cost per wall; the "Create planks" command's part of it
// is printed too, from each size's last timed framing. The model's memory per wall at 1,000
// walls is printed too: the heap in use and the resident set right after one framing (the
// framed walls with the two undo steps of the framing) against the same project before its
// walls were made, and the run's peak resident set. The resident set keeps what the commands
// freed (freed memory is not handed back during the run), so it is the larger figure.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "DGHost.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostPaths.h"
#include "HostUi.h"
#include "UndoStep.h"
#include "boards/BoardPanel.h"
#include "boards/NailingJob.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemSettings.h"
#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "shell/ApiForward.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "ui/PaletteManager.h"
#include "ui/base/ToolCommand.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemPalette.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;

constexpr short kElemPageRes = 31216;
constexpr double kWallLength = 6.0;
constexpr double kWallHeight = 2.7;
// The walls 3 m apart across: no wall's pieces reach another's.
constexpr double kWallPitch = 3.0;

const char* const kFrameMaterials =
    "<woxbuilder><materials>"
    "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='PLATE' name='plate' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='SILL' name='sill' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "<material id='HEADER' name='header' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
    "</materials></woxbuilder>";

// Inner boarding, the stud layer (plates along the outline, studs every 0.6, trimmers beside
// the opening, a header over it and a sill under it), outer boarding; boards 1.2 x 2.7 on the
// studs.
const char* const kFrameElements =
    "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' boardidstr='%s#01' sort='yx'/>"
    "</plank><newelemplank/>"
    "<boardpens><pen r='0.9' g='0.1' b='0.1' rpen='1'/><pen r='0.1' g='0.9' b='0.1' gpen='1'/>"
    "<pen r='0.1' g='0.1' b='0.9' bpen='1'/></boardpens></settings><elemtypes>\n"
    "<elemtype id='FW3' name='Frame wall, boarded both sides'><layers>"
    "<boarding type='inner' thickness='0.012' studs='core'><board width='1.2' height='2.7' id='G27'/></boarding>"
    "<layer type='core' thickness='0.145'>"
    "<planks axis='x' group='P' extend='0'><material id='PLATE'/></planks>"
    "<planks axis='y' group='S' spacing='0.6' opening_parallel='1' opening_normal='1'><material id='STUD'/>"
    "<opening_bot><material id='SILL'/></opening_bot><opening_top><material id='HEADER'/></opening_top>"
    "</planks></layer>"
    "<boarding type='outer' thickness='0.012' studs='core'><board width='1.2' height='2.7' id='G27'/></boarding>"
    "</layers></elemtype>\n"
    "</elemtypes></elem></woxbuilder>\n";

void WriteFile(const std::string& path, const char* text)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

// Says which step failed, for the run's error.
bool Failed(const std::string& what)
{
    std::fprintf(stderr, "frame_walls: %s\n", what.c_str());
    for (const std::string& line : hostapp::HostUi::Get().ReportLines())
        std::fprintf(stderr, "  the host's report: %s\n", line.c_str());
    return false;
}

// The wall's outline in its layers' plane: 6 x 2.7 with a window 1.2 x 1.2 from 2.0 along
// and 0.9 up.
PolyShape FrameOutline()
{
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddVertex(kWallLength, 0);
    p.AddVertex(kWallLength, kWallHeight);
    p.AddVertex(0, kWallHeight);
    p.CloseContour();
    p.AddVertex(2.0, 0.9);
    p.AddVertex(2.0, 2.1);
    p.AddVertex(3.2, 2.1);
    p.AddVertex(3.2, 0.9);
    p.CloseContour();
    p.Finish();
    return p;
}

// A new wall element of the type along (0, y)-(6, y) with the id; its master layer's GUID.
// Inside the caller's undo step.
API_Guid MakeWallInStep(double y, const std::string& id)
{
    CWoxElemSettings record;
    record.bottomSet = true;
    record.topSet = true;
    record.bottomLevel = 0.0;
    record.topLevel = kWallHeight;
    CWoxOpEnv env;
    env.Begin(false);
    CWoxElemParent parent;
    parent.CreateFromType("FW3", record);
    const PolyShape outline = FrameOutline();
    for (auto& l : parent.Layers()) {
        l->Outline().SetFromLine(l->Settings(), {0, y}, {kWallLength, y}, 1.5707963267948966);
        l->Outline().SetSinglePoly(outline);
    }
    parent.GetMasterElemX().Params().SetElemIdText(id.c_str());
    parent.SaveAll();
    const API_Guid guid = parent.GetMasterElemX().Guid();
    env.Close();
    return guid;
}

// A piece as the host holds it after the framing: record, parameters and data block.
struct Recorded {
    API_Element elem{};
    API_ElementMemo memo{};
    API_ElementUserData data{};
};

struct Pieces {
    size_t planks = 0, boards = 0, nailRows = 0;
    // Of every piece's place and machinings, to tell that two builds frame alike.
    uint64_t digest = 1469598103934665603ull;
    void Add(double v)
    {
        const int64_t q = int64_t(std::llround(v * 1e6));
        for (int i = 0; i < 8; ++i) {
            digest ^= uint64_t(q >> (8 * i)) & 0xFF;
            digest *= 1099511628211ull;
        }
    }
};

struct Model {
    int walls = 0;
    std::vector<API_Guid> masters;
    std::set<API_Guid> layerObjects;
    // What one framing left, for the bare creation.
    std::vector<Recorded> recorded;
    Pieces pieces;
    // Heap in use and resident set of the project before its walls were made, and after one
    // framing of them (the undo state of the framing included).
    size_t heapBefore = 0, rssBefore = 0, heapFramed = 0, rssFramed = 0;
    // The bare creation warmed up once for each size (its repetitions do not warm up again).
    bool bareWarm = false;
    // The last framing's "Create planks" command and its nailing command, each alone, in seconds.
    double createPlanksSeconds = 0.0;
    double nailingSeconds = 0.0;
};

// By number of walls: the last timed framing's "Create planks" in seconds a wall.
std::map<int, double>& CreatePlanksPerWall()
{
    static std::map<int, double> perWall;
    return perWall;
}

// The same for the nailing: from collecting the selection to the closed command.
std::map<int, double>& NailingPerWall()
{
    static std::map<int, double> perWall;
    return perWall;
}

Model& TheModel()
{
    static Model model;
    return model;
}

size_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// The heap's chunks in use, those the C library mapped on their own included.
size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void ReleaseRecorded(Model& model)
{
    for (Recorded& r : model.recorded) {
        ACAPI_DisposeElemMemoHdls(&r.memo);
        BMKillHandle(&r.data.dataHdl);
    }
    model.recorded.clear();
}

// The element page, opened on first use with the page's record naming the type.
CWoxElemAddEditTool& Page()
{
    if (GetElemPalette() == nullptr || hostdg::FindOpenPanel(kElemPageRes) == nullptr) {
        CWoxElemSettings record;
        CWoxElemSettings::SetText(record.typeId, "FW3");
        record.wallAnchor = 2;
        WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, record.Bytes(), 1);
        if (!PaletteToggle(2, true))
            throw std::runtime_error("the element palette did not open");
    }
    auto* page = dynamic_cast<CWoxElemAddEditTool*>(GetElemPalette()->CurrentPage());
    if (page == nullptr)
        throw std::runtime_error("no element page");
    page->LoadSettings();
    return *page;
}

std::string PageStatus()
{
    hostdg::ItemInfo info;
    hostdg::GetItemInfo(*hostdg::FindOpenPanel(kElemPageRes), CWoxElemAddEditTool::kStatus, info);
    return info.text;
}

// The pieces of the framed walls: every object that is no element layer.
std::vector<API_Guid> FramedPieces(const Model& model)
{
    std::vector<API_Guid> out;
    for (const API_Guid& g : Application::Get().ElementGuids()) {
        if (model.layerObjects.count(g) != 0)
            continue;
        API_Element e{};
        e.header.guid = g;
        if (ACAPI_Element_Get(&e) == NoError && e.header.typeID == API_ObjectID)
            out.push_back(g);
    }
    return out;
}

// "Create planks" over every wall, then the nailing of their boards: two undo steps. False
// when the page did not report every wall worked on.
bool Frame(Model& model)
{
    CWoxElemAddEditTool& page = Page();
    // Every layer object of the walls, as a click on an element's group selects them.
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select(std::vector<API_Guid>(model.layerObjects.begin(), model.layerObjects.end()), true);
    page.SetStatus("");
    const auto pressedAt = std::chrono::steady_clock::now();
    const std::string pressed =
        hostdg::PressItem(*hostdg::FindOpenPanel(kElemPageRes), CWoxElemAddEditTool::kCreatePlanks, 0);
    model.createPlanksSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressedAt).count();
    if (!pressed.empty())
        return Failed("Create planks: " + pressed);
    if (PageStatus() != "Worked on " + std::to_string(model.walls) + " element(s).")
        return Failed("Create planks: " + PageStatus());
    // The board page's nailing: the pieces selected, the dialog's settings (boards nailed
    // onto their framing), one command.
    const auto nailingFrom = std::chrono::steady_clock::now();
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select(FramedPieces(model), true);
    CWoxOpEnv env;
    CWoxNailingJob job;
    if (!job.CollectSelection())
        return Failed("nailing: no piece selected");
    job.Settings().board_nailing = 1;
    job.Settings().plank_nailing = 0;
    bool ran = false;
    RunElemUndoStep([&] {
        env.Begin(true);
        try {
            job.RemoveAutoNails();
            job.Run();
            CloseCommandEnv(env);
            ran = true;
        } catch (...) {
            env.End();
            throw;
        }
    });
    HostEdits::Get().ClearSelection();
    model.nailingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - nailingFrom).count();
    return ran;
}

// The framing taken back: the elements without pieces again.
bool Unframe()
{
    return HostEdits::Get().Undo() && HostEdits::Get().Undo();
}

// The pieces the framing left, counted and recorded.
void Record(Model& model)
{
    ReleaseRecorded(model);
    model.pieces = Pieces();
    for (const API_Guid& g : FramedPieces(model)) {
        Recorded r;
        r.elem.header.guid = g;
        ACAPI_Element_Get(&r.elem);
        ACAPI_Element_GetMemo(&g, &r.memo, APIMemoMask_AddPars);
        ACAPI_Element_GetUserData(&r.elem.header, &r.data);
        model.recorded.push_back(r);
        CWoxOpEnv env;
        if (IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false)) {
            if (dynamic_cast<CWoxBoardPanel*>(piece) != nullptr)
                ++model.pieces.boards;
            else
                ++model.pieces.planks;
            model.pieces.Add(r.elem.object.pos.x);
            model.pieces.Add(r.elem.object.pos.y);
            model.pieces.Add(r.elem.object.level);
            model.pieces.Add(r.elem.object.angle);
            const CWoxMcList& list = piece->GetMcList();
            for (size_t i = 0; i < list.Size(); ++i) {
                model.pieces.nailRows += int(list.At(i).par[0]) == 307 ? 1 : 0;
                for (double v : list.At(i).par)
                    model.pieces.Add(v);
            }
        }
        env.End();
    }
}

// A fresh project of n walls without pieces, framed once and taken back; false when a step
// failed.
bool Build(int n, Model& model)
{
    woxbench::Host();
    Application::Get().NewProject();
    ReleaseRecorded(model);
    model = Model();
    model.heapBefore = HeapInUse();
    model.rssBefore = ResidentBytes();
    const std::string data = hostapp::CurrentHostPaths().dataDir;
    WriteFile(data + "/WoxbuilderBlocks.xml", kFrameMaterials);
    WriteFile(data + "/WoxbuilderElements.xml", kFrameElements);
    if (WoxSettings().BlocksXml().Load(true, nullptr) != 0)
        return Failed("the materials");
    GetElemDoc().Reset();
    model.walls = n;
    woxtest::InUndoStep([&] {
        for (int k = 0; k < n; ++k)
            model.masters.push_back(MakeWallInStep(kWallPitch * k, "W" + std::to_string(k + 1)));
    });
    for (const API_Guid& g : model.masters) {
        CWoxOpEnv env;
        CWoxElemParent parent;
        if (!parent.Open(g, true, nullptr, 0))
            return Failed("a wall did not open");
        for (const auto& l : parent.Layers())
            model.layerObjects.insert(l->Guid());
        env.End();
    }
    if (!Frame(model))
        return false;
    model.heapFramed = HeapInUse();
    model.rssFramed = ResidentBytes();
    Record(model);
    if (!Unframe())
        return Failed("the framing was not undone");
    if (model.pieces.boards == 0 || model.pieces.nailRows == 0)
        return Failed("no boards or no nails: " + std::to_string(model.layerObjects.size()) + " layers, " + std::to_string(model.recorded.size()) + " pieces, " + std::to_string(model.pieces.planks) + " planks, " +
                      std::to_string(model.pieces.boards) + " boards, " + std::to_string(model.pieces.nailRows) +
                      " nail rows");
    return true;
}

bool Ready(benchmark::State& state, Model& model)
{
    const int n = int(state.range(0));
    if (model.walls == n)
        return true;
    bool ok = false;
    try {
        ok = Build(n, model);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    if (!ok) {
        model.walls = 0;
        state.SkipWithError("the framing failed");
    }
    return ok;
}

void SetCounters(benchmark::State& state, const Model& model)
{
    const double n = double(model.walls);
    state.counters["per_plank"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["planks_per_wall"] = double(model.pieces.planks) / n;
    state.counters["boards_per_wall"] = double(model.pieces.boards) / n;
    state.counters["nail_rows_per_wall"] = double(model.pieces.nailRows) / n;
}

void FrameWalls(benchmark::State& state)
{
    Model& model = TheModel();
    if (!Ready(state, model))
        return;
    // The framing that built the model was the untimed pass: one framing of 1,000 walls takes
    // a minute, and the memory a framing needs is in place after one.
    for (auto _ : state) {
        const bool framed = Frame(model);
        state.PauseTiming();
        const bool back = Unframe();
        state.ResumeTiming();
        if (!framed || !back) {
            state.SkipWithError("the framing failed");
            break;
        }
        CreatePlanksPerWall()[model.walls] = model.createPlanksSeconds / model.walls;
        NailingPerWall()[model.walls] = model.nailingSeconds / model.walls;
    }
    SetCounters(state, model);
}

// The host alone: the pieces of one framing created as they were left, in one undoable
// command, then undone.
void BareCreation(benchmark::State& state)
{
    Model& model = TheModel();
    if (!Ready(state, model))
        return;
    GSErrCode failed = NoError;
    auto create = [&] {
        woxtest::InUndoStep([&] {
            for (const Recorded& r : model.recorded) {
                API_Element elem = r.elem;
                API_ElementMemo memo = r.memo;  // the host only reads it
                if (GSErrCode err = ACAPI_Element_Create(&elem, &memo))
                    failed = err;
                else if (GSErrCode err = ACAPI_Element_SetUserData(&elem.header, &r.data))
                    failed = err;
            }
        });
        return failed == NoError;
    };
    if (!model.bareWarm && !woxbench::WarmUp(model.walls * 40, [&] { return create() && HostEdits::Get().Undo(); })) {
        state.SkipWithError("the host refused a piece");
        return;
    }
    model.bareWarm = true;
    for (auto _ : state) {
        const bool made = create();
        state.PauseTiming();
        const bool back = HostEdits::Get().Undo();
        state.ResumeTiming();
        if (!made || !back) {
            state.SkipWithError("the host refused a piece");
            break;
        }
    }
    SetCounters(state, model);
}

}  // namespace

int main(int argc, char** argv)
{
    // Each size's framing, then the bare creation in the same project.
    for (int n : {10, 100, 1000}) {
        benchmark::RegisterBenchmark("FrameWalls", FrameWalls)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark("BareCreation", BareCreation)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    std::map<std::string, double> perWall;
    if (!woxbench::RunPerPlank(argc, argv, perWall))
        return 1;
    auto ms = [&](const std::string& name) {
        const auto it = perWall.find(name);
        return it == perWall.end() ? -1.0 : it->second * 1e3;
    };
    for (int n : {10, 100, 1000}) {
        const double frame = ms("FrameWalls/" + std::to_string(n)), bare = ms("BareCreation/" + std::to_string(n));
        std::printf("%5d walls: framing %.3f ms a wall, bare creation %.3f ms a wall, ratio %.2f (goal at most 4)\n", n,
                    frame, bare, frame / bare);
    }
    for (const auto& [walls, seconds] : CreatePlanksPerWall())
        std::printf("%5d walls: of the framing, Create planks %.3f ms a wall (the last timed run)\n", walls,
                    seconds * 1e3);
    for (const auto& [walls, seconds] : NailingPerWall())
        std::printf("%5d walls: of the framing, the nailing %.3f ms a wall (the last timed run)\n", walls,
                    seconds * 1e3);
    std::printf("cost a wall at 1,000 against 10: %.2f (goal at most 1.5)\n",
                ms("FrameWalls/1000") / ms("FrameWalls/10"));
    const Model& model = TheModel();
    if (model.walls > 0)
        std::printf("pieces of one framing at %d walls: digest %016llx\n", model.walls,
                    (unsigned long long)model.pieces.digest);
    if (model.walls > 0)
        std::printf("memory a wall at %d walls: %.1f kB resident, %.1f kB heap in use\n", model.walls,
                    (double(model.rssFramed) - double(model.rssBefore)) / model.walls / 1024.0,
                    (double(model.heapFramed) - double(model.heapBefore)) / model.walls / 1024.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident set of the run: %.0f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
