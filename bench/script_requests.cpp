// A script reading ten fields of every plank of a project through qp_request, as a listing
// or a check script does: the planks from "getsellisting" (with nothing selected, all of
// them), and for each the begin point (x, y, z), the length, width and height and the kind
// from "plankinfo", the ID from the listing, the material and the number of machinings from
// the piece's parameters. Against it, a C++ loop reading the same fields of the same planks
// through their piece handlers. Both run inside a fresh operation environment each time, as
// a command runs them, so both pay for loading the pieces.
//
// Goals, read from one run of this program (printed at the end): the script at most 5
// times the C++ loop, and its cost per plank at 10,000 planks within 1.5 times that at
// 1,000 (no request searches through all pieces).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "UndoStep.h"
#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "geometry/BottomLine3D.h"
#include "pieces/PlankHandler.h"
#include "scripting/WoxLuaHandler.h"

namespace {

using woxbench::Host;

const char* kScript = R"(
local sum, chars = 0, 0
planks = 0
for _, e in pairs(qp_request("getsellisting")) do
  -- The listing's reference opens the environment's piece itself: its fields are read
  -- there, without asking the host for the element again.
  ac_objectopen(e.ptr)
  local t = qp_request("plankinfo")
  local mat = ac_objectget("iMatId")
  -- The machinings are the rows of iMc up to the first whose type code is 0.
  local count = 0
  while (ac_objectget("iMc", count + 1, 1) or 0) ~= 0 do count = count + 1 end
  ac_objectclose()
  sum = sum + t.begc.x + t.begc.y + t.begc.z + t.len + t.width + t.height + t.type + count
  chars = chars + #e.id + #mat
  planks = planks + 1
end
)";

// What both readers add up, so that neither reading can be left out.
struct Fields {
    double sum = 0;
    size_t chars = 0;
};

void ReadByScript(benchmark::State& state)
{
    const int n = int(state.range(0));
    Host().Corners(n);
    CWoxLuaHandler lua(false, false);
    char err[2048] = {};
    const auto read = [&] {
        bool ok = false;
        woxtest::RunInUndoStep([&] {
            CWoxOpEnv env;
            ok = lua.LoadString("read", kScript, err, sizeof err, true);
            env.End();
        });
        double planks = 0;
        return ok && lua.GetGlobalNum("planks", planks) && int(planks) == n;
    };
    // One run before timing: the first run of a process pays for the memory it touches first.
    read();
    for (auto _ : state) {
        if (!read()) {
            state.SkipWithError(err[0] != 0 ? err : "the script did not see every plank");
            break;
        }
    }
    state.counters["per_plank"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ReadByHandlers(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<API_Guid> guids = Host().Corners(n);
    const auto read = [&] {
        Fields f;
        int count = 0;
        woxtest::RunInUndoStep([&] {
            CWoxOpEnv env;
            for (const API_Guid& g : guids) {
                IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(g, false);
                if (piece == nullptr)
                    continue;
                CWoxBottomLine3D line;
                piece->GetBottomLine3D(line, 0);
                char mat[64] = {};
                piece->GetParams().GetStr("iMatId", mat, sizeof mat);
                CWoxMcList mcs(piece);
                piece->GetMcTbl(mcs);
                f.sum += line.p0.x + line.p0.y + line.p0.z + line.length + line.width + line.height +
                         double(piece->KindFlags() & 0xF) + double(mcs.Size());
                f.chars += piece->GetElemId().size() + std::strlen(mat);
                ++count;
            }
            env.End();
        });
        benchmark::DoNotOptimize(f);
        return count == n;
    };
    read();
    for (auto _ : state) {
        if (!read()) {
            state.SkipWithError("a plank was not found");
            break;
        }
    }
    state.counters["per_plank"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(ReadByScript)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(ReadByHandlers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

int main(int argc, char** argv)
{
    std::map<std::string, double> p;
    if (!woxbench::RunPerPlank(argc, argv, p))
        return 1;
    for (int n : {1000, 10000}) {
        const std::string script = "ReadByScript/" + std::to_string(n), cpp = "ReadByHandlers/" + std::to_string(n);
        if (p.count(script) && p.count(cpp))
            std::printf("%6d planks: script %.2f us a plank, C++ %.2f us a plank, ratio %.2f (goal at most 5)\n", n,
                        p[script] * 1e6, p[cpp] * 1e6, p[script] / p[cpp]);
    }
    if (p.count("ReadByScript/1000") && p.count("ReadByScript/10000"))
        std::printf("script cost a plank at 10,000 against 1,000: %.2f (goal at most 1.5)\n",
                    p["ReadByScript/10000"] / p["ReadByScript/1000"]);
    return 0;
}
