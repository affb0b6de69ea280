// The host's own cost of one user edit and its undo as the model grows: a parameter change of
// one plank as `wox.set_params` applies it (one undo step with its change event), then
// `wox.undo()`, in models of 1,000 to 100,000 planks. Each model is placed as one undoable
// command, and its resident memory per plank is reported beside the cost.
//
// Goal, read from one run of this program (printed at the end): the median cost of the edit
// with its undo at 100,000 planks within 1.5 times that at 1,000.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "LibraryParts.h"
#include "PlankObjects.h"
#include "Scenario.h"
#include "UndoStep.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;

// The process's resident memory, in bytes.
double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// The heap's bytes in use.
double HeapBytes() { return double(mallinfo2().uordblks); }

// A plank object as the element track makes them: the plank part with its parameters and
// four machining rows.
std::vector<double> MachiningRows()
{
    std::vector<double> rows(4 * 16);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = double(i % 16);
    return rows;
}

struct Model {
    int planks = 0;
    API_Guid edited = APINULLGuid;
    double residentPerPlank = 0, heapPerPlank = 0;
};

// A new project of n planks in a grid, placed in one undoable command.
Model Build(int n)
{
    woxbench::Host();  // the host with the shipped library parts
    Application::Get().NewProject();
    malloc_trim(0);
    const int32_t part = hostapp::Library::Get().IndexOfName("Woxbuilder Plank");
    const std::vector<double> rows = MachiningRows();
    Model m;
    m.planks = n;
    const double resident = ResidentBytes(), heap = HeapBytes();
    woxtest::InUndoStep([&] {
        for (int i = 0; i < n; ++i) {
            const API_Guid g = woxtest::PlacePlankObject(part, {3.0 * (i % 300), 3.0 * (i / 300), 0, 0},
                                                         {{"iEndX", {woxbench::kPlankLength}}, {"iMc", rows}})
                                   .guid;
            if (i == n / 2)
                m.edited = g;
        }
    });
    m.residentPerPlank = (ResidentBytes() - resident) / n;
    m.heapPerPlank = (HeapBytes() - heap) / n;
    return m;
}

hostapp::Scenario& Scenario()
{
    static std::string root = [] {
        char tmpl[] = "/tmp/woxbench-undo-XXXXXX";
        return std::string(mkdtemp(tmpl) != nullptr ? tmpl : "/tmp");
    }();
    static hostapp::Scenario scenario(hostapp::ScenarioContext{root, root, root, nullptr});
    return scenario;
}

// The user's edit and its undo; false when either failed.
bool EditAndUndo()
{
    return Scenario().RunString("wox.set_params(g, {iEndX = 2.5})") && Scenario().RunString("assert(wox.undo())");
}

void ParamEditAndUndo(benchmark::State& state)
{
    static Model model;
    const int n = int(state.range(0));
    if (model.planks != n) {
        model = Build(n);
        if (!Scenario().RunString("g = '" + GS::GuidToString(model.edited) + "'")) {
            state.SkipWithError("the scenario did not take the plank");
            return;
        }
    }
    for (int i = 0; i < 20; ++i)
        if (!EditAndUndo()) {
            state.SkipWithError(Scenario().Error().c_str());
            return;
        }
    for (auto _ : state)
        if (!EditAndUndo()) {
            state.SkipWithError(Scenario().Error().c_str());
            break;
        }
    state.counters["resident_per_plank"] = model.residentPerPlank;
    state.counters["heap_per_plank"] = model.heapPerPlank;
}

BENCHMARK(ParamEditAndUndo)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

// Shows the runs as usual and keeps the median cost of each size, in microseconds.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median[r.run_name.args] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> median;
};

}  // namespace

int main(int argc, char** argv)
{
    // As the other benchmarks of the host: freed memory stays in the process, so that no run
    // pays for the kernel's first touch of memory another run gave back. Build trims the heap
    // itself before it measures the resident memory of a model.
    woxbench::KeepHeapLikeAHost();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& m = reporter.median;
    if (m.count("1000") != 0 && m.count("100000") != 0) {
        const double ratio = m.at("100000") / m.at("1000");
        std::printf("edit with its undo, median: %.1f us at 1,000 planks, %.1f us at 100,000: %.2f times (goal: at most "
                    "1.5) %s\n",
                    m.at("1000"), m.at("100000"), ratio, ratio <= 1.5 ? "met" : "NOT MET");
    }
    if (m.count("1000") != 0 && m.count("4000") != 0)
        std::printf("at 4,000 planks: %.2f times the cost at 1,000\n", m.at("4000") / m.at("1000"));
    return 0;
}
