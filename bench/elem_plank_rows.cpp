// Generating the planks of element walls at house scale: the stud wall of the element tests
// (tests/elements/StudWall.h: 10 m by 2.7 m, a door and two windows, a core layer with
// plates, studs at 0.6, rows around the openings and a nogging row, and an outer layer taking
// its studs from the core), regenerated as one command over 100 and 1,000 such walls, each its
// own element: RecreatePlanks of every layer, WritePlanks, the layers saved, the environment
// closed. Beside it, the host's bare creation of the same plank objects (the plank part with
// the same numeric parameters at the same places) in one command.
//
// Goal, read from one run of this program (printed at the end): the cost per wall at 1,000
// walls within 1.5 times that at 100. Each run's counter "per_plank" holds its cost per wall.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "HostApp.h"
#include "HostPaths.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "elements/ElemDoc.h"
#include "shell/WoxSettings.h"
#include "../tests/elements/StudWall.h"

namespace {

// The walls 3 m apart across: no wall's planks reach another.
constexpr double kWallPitch = 3.0;

struct Walls {
    int count = 0;
    std::vector<API_Guid> guids;
    // The plank objects of all walls as the generation left them.
    std::vector<std::pair<woxtest::Placement, woxtest::Params>> planks;
};

void WriteFile(const std::string& path, const char* text)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

// A fresh project of n stud walls, generated once; false when a step failed.
// The parameter names the kept planks refer to.
std::set<std::string>& ParamNames()
{
    static std::set<std::string> names;
    return names;
}

bool Build(int n, Walls& walls)
{
    hostapp::Application::Get().NewProject();
    woxbench::Host();
    const std::string data = hostapp::CurrentHostPaths().dataDir;
    WriteFile(data + "/WoxbuilderBlocks.xml", woxtest::StudWallMaterials());
    WriteFile(data + "/WoxbuilderElements.xml", woxtest::StudWallElements());
    if (WoxSettings().BlocksXml().Load(true, nullptr) != 0)
        return false;
    GetElemDoc().Reset();
    walls = Walls();
    walls.count = n;
    woxtest::InUndoStep([&] {
        for (int k = 0; k < n; ++k)
            walls.guids.push_back(woxtest::MakeStudWallInStep(0.0, kWallPitch * k, "W12"));
    });
    bool ok = true;
    woxtest::InUndoStep([&] {
        for (const API_Guid& g : walls.guids)
            ok = woxtest::GenerateStudWallInStep(g) && ok;
    });
    const hostapp::Application& app = hostapp::Application::Get();
    for (const hostapp::ElementRec& e : app.AllElements()) {
        if (e.deleted || e.rec.header.typeID != API_ObjectID || e.libInd == 0)
            continue;
        bool plank = false;
        woxtest::Params params;
        for (const hostapp::LibParam& p : e.params) {
            if (p.name == "iElemGroup")
                plank = true;
            // The names are kept for the run: the element's own go when the next size's
            // project replaces it, and the bare creation reads them after that.
            if (!p.IsString() && p.dim1 == 0 && p.numbers.size() == 1)
                params.push_back({ParamNames().insert(p.name).first->c_str(), p.numbers});
        }
        if (!plank)
            continue;
        woxtest::Placement at;
        at.x = e.rec.object.pos.x;
        at.y = e.rec.object.pos.y;
        at.level = e.rec.object.level;
        at.angle = e.rec.object.angle;
        walls.planks.push_back({at, params});
    }
    return ok;
}

// The planks each size's generation left.
std::map<int, Walls>& KeptPlanks()
{
    static std::map<int, Walls> kept;
    return kept;
}

Walls& Model(int n, bool& ok)
{
    static Walls walls;
    ok = true;
    if (walls.count != n) {
        ok = Build(n, walls);
        KeptPlanks()[n] = walls;
    }
    return walls;
}

bool Regenerate(const Walls& walls)
{
    bool ok = true;
    woxtest::InUndoStep([&] {
        for (const API_Guid& g : walls.guids)
            ok = woxtest::GenerateStudWallInStep(g) && ok;
    });
    return ok;
}

void GenerateStudWalls(benchmark::State& state)
{
    const int n = int(state.range(0));
    bool ok = false;
    Walls& walls = Model(n, ok);
    // One untimed pass: a pass over 1,000 walls takes minutes, and the memory a command
    // needs is in place after one.
    if (!ok || !Regenerate(walls)) {
        state.SkipWithError("the generation failed");
        return;
    }
    for (auto _ : state)
        if (!Regenerate(walls)) {
            state.SkipWithError("the generation failed");
            break;
        }
    state.counters["per_plank"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
    state.counters["planks_per_wall"] = double(walls.planks.size()) / n;
}

// The host alone: the same plank objects placed as one command, then undone.
void BareCreation(benchmark::State& state)
{
    const int n = int(state.range(0));
    // The planks the generation of n walls left, kept from its run when there was one.
    bool ok = true;
    if (KeptPlanks().count(n) == 0)
        Model(n, ok);
    const Walls& walls = KeptPlanks()[n];
    const int32_t part = woxtest::LoadDataLibrary();
    if (!ok || walls.planks.empty()) {
        state.SkipWithError("no planks to place");
        return;
    }
    auto place = [&] {
        woxtest::InUndoStep([&] {
            for (const auto& p : walls.planks)
                woxtest::PlacePlankObject(part, p.first, p.second);
        });
        return true;
    };
    place();
    for (auto _ : state)
        place();
    state.counters["per_plank"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

BENCHMARK(GenerateStudWalls)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BareCreation)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    std::map<std::string, double> perWall;
    if (!woxbench::RunPerPlank(argc, argv, perWall))
        return 1;
    auto show = [&](const char* name) {
        const auto it = perWall.find(name);
        return it == perWall.end() ? -1.0 : it->second * 1e3;
    };
    const double g100 = show("GenerateStudWalls/100"), g1000 = show("GenerateStudWalls/1000");
    const double b100 = show("BareCreation/100"), b1000 = show("BareCreation/1000");
    std::printf("per wall: generation %.3f ms at 100, %.3f ms at 1000 (ratio %.2f, goal <= 1.5); "
                "bare creation %.3f ms at 100, %.3f ms at 1000\n",
                g100, g1000, g1000 / g100, b100, b1000);
    return 0;
}
