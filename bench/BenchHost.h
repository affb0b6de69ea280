#pragma once
// The simulated host the add-on's benchmarks run against: a fresh host with the add-on's
// table handed over, folders in a temporary folder, and the shipped library parts.

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "HostApp.h"
#include "HostPaths.h"
#include "PlankObjects.h"
#include "shell/AddOnExports.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxbench {

// Corners this far apart on the grid: the planks of one never reach another's.
constexpr double kCornerStep = 4.0;
constexpr double kPlankLength = 2.0;

class BenchHost {
public:
    BenchHost()
    {
        char tmpl[] = "/tmp/woxbench-XXXXXX";
        root_ = mkdtemp(tmpl) != nullptr ? tmpl : "/tmp/woxbench";
        hostapp::HostPaths paths;
        for (const char* d : {"data", "config", "out", "temp"})
            std::filesystem::create_directories(root_ + "/" + d);
        paths.dataDir = root_ + "/data";
        paths.configDir = root_ + "/config";
        paths.outDir = root_ + "/out";
        paths.tempDir = root_ + "/temp";
        paths.addOnDir = root_;
        paths.programDir = root_;
        hostapp::ApplyHostPaths(paths);
        hostapp::Application::Get().NewProject();
        SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::memset(&WoxSettings().Prefs(), 0, sizeof(CWoxPrefsRecord));
        part_ = woxtest::LoadDataLibrary();
        WoxSettings().UpdateLibraryKinds();
    }
    ~BenchHost()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // A new project of n planks (n even): L corners on a square grid.
    std::vector<API_Guid> Corners(int n)
    {
        hostapp::Application::Get().NewProject();
        std::vector<API_Guid> guids;
        const int corners = n / 2;
        const int side = int(std::ceil(std::sqrt(double(corners))));
        for (int k = 0; k < corners; ++k) {
            const double x = kCornerStep * (k % side), y = kCornerStep * (k / side);
            guids.push_back(woxtest::PlacePlankObject(part_, {x, y, 0, 0}, {{"iEndX", {kPlankLength}}}).guid);
            guids.push_back(
                woxtest::PlacePlankObject(part_, {x + kPlankLength, y, 0, M_PI / 2}, {{"iEndX", {kPlankLength}}}).guid);
        }
        return guids;
    }

private:
    std::string root_;
    int32_t part_ = 0;
};

inline BenchHost& Host()
{
    static BenchHost host;
    return host;
}

// Runs one untimed pass of a benchmark (a command and its undo) until a pass no longer grows
// the process's memory: while the heap still grows, each first touch of a new page is a page
// fault, and on a virtual machine one costs several microseconds. At 10,000 planks the undo
// and redo states of the whole model alternate with the command's own memory, and the heap
// takes several passes to reach its size; a single pass left tens of thousands of faults in
// the timed runs. False when a pass fails.
template <class Pass>
bool WarmUp(int planks, Pass&& pass)
{
    constexpr int kMostPasses = 16;
    for (int i = 0; i < kMostPasses; ++i) {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        if (!pass())
            return false;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // Settled: under one fault for every hundred planks.
        if ((after.ru_minflt - before.ru_minflt) * 100 < planks)
            return true;
    }
    return true;
}

// Shows the runs as usual and keeps each one's counter "per_plank" by run name, for the
// goals a program prints at the end. A run repeated (--benchmark_repetitions) is kept as the
// median of its repetitions: its single repetitions and its other aggregates (mean, standard
// deviation, coefficient of variation) carry the same name and are not times to compare.
class PerPlankReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("per_plank");
            if (it == r.counters.end() || r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Aggregate ? r.aggregate_name != "median" : r.repetitions > 1)
                continue;
            perPlank[RunName(r)] = it->second.value;
        }
    }
    // Named as the program asks for it: "Run/N", without the run's time, repetition or
    // thread settings and without an aggregate's suffix.
    static std::string RunName(const Run& r)
    {
        std::string name = r.run_name.function_name;
        if (!r.run_name.args.empty())
            name += "/" + r.run_name.args;
        return name;
    }
    std::map<std::string, double> perPlank;
};

// The heap kept as a long-running host keeps its own: a building-design program that has
// once held a model of some size keeps the memory it freed and takes it again for the next
// command, rather than handing it to the system after a command and faulting it in again at
// the next. The C library hands memory back whenever more than its trim threshold lies free
// at the top of the heap, and any fixed threshold lies below some benchmark's command: a
// threshold of 1 GB lay just under the 1.07 GB of parameter lists that Join ends holds at
// 10,000 planks, so whether that memory went back at every command hung on how the lists
// lay in the heap. The automatic trim is switched off (-1) instead; a program that measures
// its resident memory trims the heap itself first (malloc_trim). Blocks of 32 MB and more
// are mapped apart, as before: the host's largest tables, which it grows and replaces whole.
inline void KeepHeapLikeAHost()
{
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

// Runs the program's benchmarks as its command line asks; each run's cost per plank by run
// name, or false for a command line it does not take.
inline bool RunPerPlank(int argc, char** argv, std::map<std::string, double>& perPlank)
{
    // Each run works before it is timed (WarmUp), so that the kernel's first touch of fresh
    // memory is not counted; and freed memory stays in the process (KeepHeapLikeAHost), so
    // that a run after another's bigger heap does not look faster than the same run alone.
    KeepHeapLikeAHost();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    PerPlankReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    perPlank = reporter.perPlank;
    return true;
}

}  // namespace woxbench
