// Join ends through the command wrapper of the tool pages, as the page runs it: the targets
// from the selection, one undoable command, the mitre joints, and the commit writing every
// changed plank. The planks are L corners in a grid, each corner apart from the others, N
// planks of them. Against it, the host's bare cost of writing the same planks' changed
// records and parameters through its element change, in one undoable command.
//
// Goals, read from one run of this program (printed at the end): the cost per plank at
// 10,000 planks within 1.5 times that at 100, and at most 4 times the bare write's of the
// same planks. Read the ratios, which come from one run, rather than the times: on a machine
// that others share, the times of two runs can differ by more than the ratios do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "HostEdits.h"
#include "machining/JoinEnds.h"
#include "pieces/PlankList.h"
#include "shell/ApiForward.h"
#include "ui/base/ToolCommand.h"

namespace {

using hostapp::HostEdits;
using woxbench::Host;

// The page's command: the selected planks, joined without a gap. The number of joints.
int32_t JoinSelected()
{
    int32_t joints = 0;
    CWoxToolCommand::Run(
        [](CWoxPlankList& planks) {
            return ToolGatherTargets(planks, kToolTargetMask, nullptr, nullptr, 0, nullptr, nullptr);
        },
        [&](CWoxPlankList& planks) {
            CWoxJoinEndsParams params;
            joints = JoinPlankEnds(planks, params);
        },
        [] {});
    return joints;
}

void JoinEndsThroughTheWrapper(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<API_Guid> guids = Host().Corners(n);
    // Joins before timing, until the process's memory has stopped growing.
    const bool warm = woxbench::WarmUp(n, [&] {
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select(guids, true);
        const bool joined = JoinSelected() == n / 2;
        HostEdits::Get().Undo();
        return joined;
    });
    if (!warm) {
        state.SkipWithError("not every corner was joined");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select(guids, true);
        state.ResumeTiming();
        const int32_t joints = JoinSelected();
        state.PauseTiming();
        if (joints != n / 2) {
            state.SkipWithError("not every corner was joined");
            break;
        }
        HostEdits::Get().Undo();
        state.ResumeTiming();
    }
    state.counters["per_plank"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

// One plank's write as the host takes it: the record after the join, a mask of the bytes
// that differ from the record before, and the parameters after.
struct PlankWrite {
    API_Element after{};
    API_Element mask{};
    API_ElementMemo memo{};
};

void HostBareWrite(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<API_Guid> guids = Host().Corners(n);
    // What the join writes: the planks before and after one run.
    std::vector<PlankWrite> writes(guids.size());
    for (size_t i = 0; i < guids.size(); ++i) {
        writes[i].after.header.guid = guids[i];
        writes[i].mask.header.guid = guids[i];
        ACAPI_Element_Get(&writes[i].mask);  // the record before, until the mask is made
    }
    HostEdits::Get().Select(guids, true);
    if (JoinSelected() != n / 2) {
        state.SkipWithError("not every corner was joined");
        return;
    }
    for (size_t i = 0; i < guids.size(); ++i) {
        PlankWrite& w = writes[i];
        ACAPI_Element_Get(&w.after);
        ACAPI_Element_GetMemo(&guids[i], &w.memo, APIMemoMask_AddPars | APIMemoMask_ElemInfoString);
        const API_Element before = w.mask;
        for (size_t b = 0; b < sizeof w.mask.bytes; ++b)
            w.mask.bytes[b] = before.bytes[b] != w.after.bytes[b] ? 0xFF : 0;
    }
    HostEdits::Get().Undo();

    struct Call {
        std::vector<PlankWrite>* writes;
        GSErrCode err;
    } call{&writes, NoError};
    const APIUndoableCommandProc body = [](void* data) -> GSErrCode {
        Call& c = *static_cast<Call*>(data);
        for (PlankWrite& w : *c.writes) {
            API_Element elem = w.after;
            if (GSErrCode err = ACAPI_Element_Change(&elem, &w.mask, &w.memo,
                                                     APIMemoMask_AddPars | APIMemoMask_ElemInfoString, true))
                c.err = err;
        }
        return NoError;
    };
    if (!woxbench::WarmUp(n, [&] {
            ACAPI_CallUndoableCommand("bench", body, &call);
            HostEdits::Get().Undo();
            return call.err == NoError;
        })) {
        state.SkipWithError("the host refused a write");
        return;
    }
    for (auto _ : state) {
        ACAPI_CallUndoableCommand("bench", body, &call);
        state.PauseTiming();
        if (call.err != NoError) {
            state.SkipWithError("the host refused a write");
            break;
        }
        HostEdits::Get().Undo();
        state.ResumeTiming();
    }
    for (PlankWrite& w : writes)
        ACAPI_DisposeElemMemoHdls(&w.memo);
    state.counters["per_plank"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

BENCHMARK(JoinEndsThroughTheWrapper)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(HostBareWrite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

int main(int argc, char** argv)
{
    std::map<std::string, double> p;
    if (!woxbench::RunPerPlank(argc, argv, p))
        return 1;
    for (int n : {100, 1000, 10000}) {
        const std::string join = "JoinEndsThroughTheWrapper/" + std::to_string(n);
        const std::string bare = "HostBareWrite/" + std::to_string(n);
        if (p.count(join) && p.count(bare))
            std::printf("%6d planks: join ends %.2f us a plank, bare write %.2f us a plank, ratio %.2f (goal at most 4)\n",
                        n, p[join] * 1e6, p[bare] * 1e6, p[join] / p[bare]);
    }
    const std::string small = "JoinEndsThroughTheWrapper/100", large = "JoinEndsThroughTheWrapper/10000";
    if (p.count(small) && p.count(large))
        std::printf("cost a plank at 10,000 against 100: %.2f (goal at most 1.5)\n", p[large] / p[small]);
    return 0;
}
