// A listing run over every plank of the storey, as "Quantities..." runs it: the rows
// collected (nothing selected), sorted, the same-ID check, the contained-piece check, the
// script's globals and the shipped listing script writing its CSV file (the save dialog
// answered). Against it, a C++ loop over the same planks reading the same fields (ID,
// material, width, height, length) and writing the same CSV. Both run inside a fresh
// operation environment each time, as a command runs them, so both pay for loading the
// pieces. The contained-piece check is also timed on its own, over rows already collected.
//
// Goals, read from one run of this program (printed at the end): the run at most 5 times
// the C++ loop at both sizes, and the contained-piece check's cost per plank at 10,000
// planks within 1.5 times that at 1,000 (it tests only rows whose boxes meet).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "HostFixture.h"
#include "HostPaths.h"
#include "Prompts.h"
#include "UndoStep.h"
#include "geometry/BottomLine3D.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "scripting/Listings.h"
#include "shell/host/ElemList.h"

namespace {

using woxbench::Host;

const char* kListingPath = "c:\\woxout\\bench_list.csv";

// The shipped listing script in the bench host's data folder.
void InstallScript()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    woxtest::WriteRealFile(hostapp::CurrentHostPaths().dataDir + "/WoxbuilderListing.lua",
                           woxtest::ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/WoxbuilderListing.lua"));
}

std::string OutFile() { return hostapp::CurrentHostPaths().outDir + "/bench_list.csv"; }

void ListingRun(benchmark::State& state)
{
    const int n = int(state.range(0));
    Host().Corners(n);
    InstallScript();
    CWoxListings listings(true);
    if (!listings.Init(CWoxListings::kListingMode, nullptr)) {
        state.SkipWithError("the listing script did not load");
        return;
    }
    const CWoxListingDef def = listings.Definitions()[1];  // "Material list"
    const auto run = [&] {
        hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, kListingPath, "bench");
        CWoxOpEnv env;
        listings.CollectSelectedPlanks(false);
        listings.RunScriptInt(def);
        env.End();
        return listings.StatusCount() == n;
    };
    if (!woxbench::WarmUp(n, run)) {
        state.SkipWithError("the listing did not list every plank");
        return;
    }
    for (auto _ : state) {
        if (!run()) {
            state.SkipWithError("the listing did not list every plank");
            break;
        }
    }
    hostapp::FinishPrompts();
    state.counters["per_plank"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ListingByHandlers(benchmark::State& state)
{
    const int n = int(state.range(0));
    Host().Corners(n);
    const std::string path = OutFile();
    const auto run = [&] {
        int count = 0;
        CWoxOpEnv env;
        vx::CElemListHolderNoDup all;
        all.CollectByTypeInPlan(API_ObjectID, APIFilt_OnVisLayer | APIFilt_OnActFloor, true);
        FILE* f = std::fopen(path.c_str(), "w");
        if (f == nullptr)
            return false;
        std::fputs("ID,Material,Width,Height,Length\n", f);
        std::map<std::string, std::pair<int, double>> sums;
        std::vector<std::string> order;
        for (size_t i = 0; i < all.GetCount(); ++i) {
            IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(all.GetElemPtr(i)->guid, false);
            if (piece == nullptr)
                continue;
            CWoxBottomLine3D line;
            piece->GetBottomLine3D(line, 0);
            char mat[64] = {};
            piece->GetParams().GetStr("iMatId", mat, sizeof mat);
            std::fprintf(f, "%s,%s,%.0f,%.0f,%.0f\n", piece->GetElemId().c_str(), mat, line.width * 1000,
                         line.height * 1000, line.length * 1000);
            auto it = sums.find(mat);
            if (it == sums.end()) {
                it = sums.emplace(mat, std::make_pair(0, 0.0)).first;
                order.push_back(mat);
            }
            it->second.first += 1;
            it->second.second += line.length;
            ++count;
        }
        for (const std::string& m : order)
            std::fprintf(f, "SUM,%s,%d,%.0f\n", m.c_str(), sums[m].first, sums[m].second * 1000);
        std::fclose(f);
        env.End();
        return count == n;
    };
    if (!woxbench::WarmUp(n, run)) {
        state.SkipWithError("a plank was not found");
        return;
    }
    for (auto _ : state) {
        if (!run()) {
            state.SkipWithError("a plank was not found");
            break;
        }
    }
    state.counters["per_plank"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void DoubleCheck(benchmark::State& state)
{
    const int n = int(state.range(0));
    Host().Corners(n);
    CWoxOpEnv env;
    CWoxListings listings(true);
    listings.CollectSelectedPlanks(false);
    if (int(listings.Rows().size()) != n) {
        state.SkipWithError("not every plank collected");
        return;
    }
    int32_t doubles = 0;
    listings.DoubleCheck();
    for (auto _ : state)
        doubles += listings.DoubleCheck();
    if (doubles != 0)
        state.SkipWithError("planks of a grid of corners are no doubles");
    env.End();
    state.counters["per_plank"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(ListingRun)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ListingByHandlers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(DoubleCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv)
{
    std::map<std::string, double> p;
    if (!woxbench::RunPerPlank(argc, argv, p))
        return 1;
    for (int n : {1000, 10000}) {
        const std::string run = "ListingRun/" + std::to_string(n), cpp = "ListingByHandlers/" + std::to_string(n);
        if (p.count(run) && p.count(cpp))
            std::printf("%6d planks: listing run %.2f us a plank, C++ %.2f us a plank, ratio %.2f (goal at most 5)\n",
                        n, p[run] * 1e6, p[cpp] * 1e6, p[run] / p[cpp]);
        const std::string dc = "DoubleCheck/" + std::to_string(n);
        if (p.count(dc))
            std::printf("%6d planks: contained-piece check %.2f us a plank\n", n, p[dc] * 1e6);
    }
    if (p.count("DoubleCheck/1000") && p.count("DoubleCheck/10000"))
        std::printf("contained-piece check cost a plank at 10,000 against 1,000: %.2f (goal at most 1.5)\n",
                    p["DoubleCheck/10000"] / p["DoubleCheck/1000"]);
    return 0;
}
