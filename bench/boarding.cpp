// Boarding element walls against the simulated host: walls of 4, 16 and 64 stud bays (0.6 m,
// 2.7 m high; tests/boards/BoardingWall.h: plates and studs every 0.6 in the core layer, a
// boarding layer of 1.2 x 2.7 boards carried by them), boarded again as one command: the
// earlier boards released, the layout search, the new boards made, saved, linked and grouped,
// the environment closed. The same walls with one window (1.0 x 1.2) every 2.4 m.
//
// Goal, read from one run of this program: the cost per laid board of the walls without
// windows at 64 bays within 1.5 times that at 4 bays ("per_board"). With windows the figures
// are reported: the search around openings is a branch-and-bound whose columns around each
// window multiply with the windows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "HostApp.h"
#include "HostPaths.h"
#include "UndoStep.h"
#include "elements/ElemDoc.h"
#include "shell/WoxSettings.h"
#include "../tests/boards/BoardingWall.h"

namespace {

struct Wall {
    int bays = 0;
    bool windows = false;
    API_Guid guid = APINULLGuid;
    size_t boards = 0;
};

void WriteFile(const std::string& path, const std::string& text)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

PolyShape Outline(int bays, bool windows)
{
    const double length = 0.6 * bays;
    PolyShape p;
    p.AddVertex(0, 0);
    p.AddVertex(length, 0);
    p.AddVertex(length, 2.7);
    p.AddVertex(0, 2.7);
    p.CloseContour();
    if (windows)
        for (double x = 0.7; x + 1.0 < length - 0.1; x += 2.4) {
            p.AddVertex(x, 0.9);
            p.AddVertex(x, 2.1);
            p.AddVertex(x + 1.0, 2.1);
            p.AddVertex(x + 1.0, 0.9);
            p.CloseContour();
        }
    p.Finish();
    return p;
}

// Boards the wall once as one command; the number of its boards, 0 when a step failed.
size_t BoardOnce(const API_Guid& g)
{
    size_t boards = 0;
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        if (!parent.Open(g, true, nullptr, 0))
            return;
        parent.LoadPlanks(false, false);
        CWoxElem* layer = woxtest::LayerOfType(parent, "board");
        XmlNode entry;
        layer->GetBoardingKind(&entry);
        layer->RunBoarding(entry);
        ElemBoardList& list = layer->Boarding()->BoardList();
        list.AttachToElement(*layer, layer->Refs().Refs());
        WoxCutPlaneSettings cut;
        for (CWoxBoardPanel* b : list.Boards())
            b->SetCutPlane(cut, false);
        layer->Save();
        if (env.Close())
            boards = list.Boards().size();
    });
    return boards;
}

// A fresh project with the one wall, its core planks made and boarded once.
bool Build(int bays, bool windows, Wall& wall)
{
    hostapp::Application::Get().NewProject();
    woxbench::Host();
    const std::string data = hostapp::CurrentHostPaths().dataDir;
    WriteFile(data + "/WoxbuilderBlocks.xml", woxtest::BoardingWallMaterials());
    WriteFile(data + "/WoxbuilderElements.xml",
              woxtest::BoardingWallElements("studs='core'", "<board width='1.2' height='2.7' id='G27'/>"
                                                            "<board width='1.2' height='2.5' id='G25'/>"));
    if (WoxSettings().BlocksXml().Load(true, nullptr) != 0)
        return false;
    GetElemDoc().Reset();
    wall = Wall();
    wall.bays = bays;
    wall.windows = windows;
    const PolyShape outline = Outline(bays, windows);
    woxtest::InUndoStep([&] { wall.guid = woxtest::MakeBoardingWallInStep(0, 0, 0.6 * bays, outline); });
    bool ok = false;
    woxtest::InUndoStep([&] { ok = woxtest::MakeCorePlanksInStep(wall.guid); });
    wall.boards = ok ? BoardOnce(wall.guid) : 0;
    return wall.boards > 0;
}

void BoardWall(benchmark::State& state, bool windows)
{
    const int bays = int(state.range(0));
    static Wall wall;
    if (wall.bays != bays || wall.windows != windows) {
        if (!Build(bays, windows, wall)) {
            wall = Wall();
            state.SkipWithError("the boarding failed");
            return;
        }
    }
    for (auto _ : state)
        if (BoardOnce(wall.guid) != wall.boards) {
            state.SkipWithError("the boarding failed");
            break;
        }
    state.counters["boards"] = double(wall.boards);
    state.counters["per_board"] = benchmark::Counter(double(wall.boards), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}

void BoardPlainWall(benchmark::State& state) { BoardWall(state, false); }
void BoardWallWithWindows(benchmark::State& state) { BoardWall(state, true); }

}  // namespace

BENCHMARK(BoardPlainWall)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
// With windows the search grows much faster than the wall: 64 bays (16 windows) do not end
// within minutes, so the walls stop at 24 bays.
BENCHMARK(BoardWallWithWindows)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(20)->Arg(24)->Unit(benchmark::kMillisecond);
