// woxhost: the simulated host. Loads the add-on module through the loading protocol and
// plays a scenario, or probes the protocol itself.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AddOnLoader.h"
#include "HostApp.h"
#include "HostPaths.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "Prompts.h"
#include "Scenario.h"

namespace fs = std::filesystem;
using namespace hostapp;

namespace {

const char* kUsage =
    "usage:\n"
    "  woxhost run SCENARIO.lua [--out DIR] [--data DIR] [--config DIR] [--addon PATH]\n"
    "  woxhost probe [--no-table] [--empty-slot NAME] [--addon PATH]\n"
    "  woxhost --help\n"
    "\n"
    "run    loads the add-on module and the library (DATA/library), runs the scenario\n"
    "       (which starts the add-on with wox.start_addon), frees the add-on; exit 0\n"
    "       when the scenario passed, 1 when a step failed, 2 for a usage error\n"
    "probe  loads the add-on, runs the loading protocol and prints the export table\n"
    "       and each entry point's answer\n";

// Prints the optional problem line, then the usage text, to stderr. The result is always 2, so
// callers write return Usage(...) and the value becomes the exit code; null prints the usage
// alone.
int Usage(const char* problem)
{
    if (problem != nullptr)
        std::fprintf(stderr, "woxhost: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// Resolves the running binary through /proc/self/exe, so the result does not depend on the working
// directory or argv[0]. Falls back to "." when the link cannot be read.
std::string SelfFolder()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    // readlink does not terminate the string; reading at most sizeof buf - 1 bytes keeps this
    // index inside the buffer.
    buf[n] = '\0';
    return fs::path(buf).parent_path().string();
}

// Looks beside the program first, then in the sibling lib folder. If neither file exists it still
// returns the first candidate, so the failure surfaces later, when the module is loaded.
std::string DefaultAddOnPath()
{
    fs::path self = SelfFolder();
    for (const fs::path& p : {self / "libwoxbuilder.so", self / ".." / "lib" / "libwoxbuilder.so"})
        if (fs::exists(p))
            return p.string();
    return (self / "libwoxbuilder.so").string();
}

// Filled by main. noTable and emptySlots are set only for probe, addOn for both commands, the rest
// only for run. Paths left empty get their defaults in Run.
struct Options {
    std::string scenario;
    std::string out;
    std::string data;
    std::string config;
    std::string addOn;
    bool noTable = false;
    std::vector<std::string> emptySlots;
};

// Advances the caller's index onto the value, so the loop's own ++i then steps past it. The next
// argument is taken whatever it looks like: "--out --data" makes "--data" the output folder.
// Returns false, with i unchanged, at the end of the line.
bool TakeValue(int argc, char** argv, int& i, std::string& value)
{
    if (i + 1 >= argc)
        return false;
    value = argv[++i];
    return true;
}

// Returns non-zero only when the module does not load (1) or a slot name is unknown (2). Whatever
// the entry points answer is printed and the exit code stays 0.
int Probe(const Options& opt)
{
    AddOnModule mod;
    if (!mod.Load(opt.addOn)) {
        std::fprintf(stderr, "woxhost: %s\n", mod.Error().c_str());
        return 1;
    }
    Application& app = Application::Get();
    // Slots are cleared before SetImported hands the table over, so the add-on is given the table
    // with the gaps already in it.
    for (const auto& name : opt.emptySlots) {
        if (!app.ClearSlot(name)) {
            std::fprintf(stderr, "woxhost: no host operation named %s\n", name.c_str());
            return 2;
        }
    }
    std::printf("SetImportedFuncAddrs: %d\n", mod.SetImported(opt.noTable ? nullptr : &app.FuncTable()));
    std::printf("GetExportedFuncAddrs: %d\n", mod.GetExported());
    std::printf("export table:");
    // Eight bytes to a row: i = 0, 8, 16 start a new line, the others get a space.
    for (int i = 0; i < kExportTableSize; ++i)
        std::printf("%s%02X", i % 8 == 0 ? "\n  " : " ", mod.ExportTable()[i]);
    std::printf("\n");
    for (int off : {kExportOffsetCheckEnvironment, kExportOffsetRegisterInterface, kExportOffsetInitialize,
                    kExportOffsetFreeData}) {
        void* p;
        // The export table is read as raw bytes at an offset; memcpy extracts the pointer without
        // assuming alignment.
        std::memcpy(&p, mod.ExportTable() + off, sizeof p);
        std::printf("entry at %d: %s\n", off, p != nullptr ? "set" : "null");
    }
    // Zeroed first, so fields the add-on leaves untouched do not print as garbage.
    API_EnvirParams envir{};
    int32_t type = mod.CheckEnvironment(&envir);
    std::printf("CheckEnvironment: %d name=\"%s\" description=\"%s\"\n", type, envir.name, envir.description);
    std::printf("RegisterInterface: 0x%08X\n", uint32_t(mod.RegisterInterface()));
    int context = 0;
    std::printf("Initialize: 0x%08X\n", uint32_t(mod.Initialize(&context)));
    std::printf("FreeData: 0x%08X\n", uint32_t(mod.FreeData()));
    return 0;
}

// Takes the options by value because it fills in the missing folders. Setup problems found before
// anything is loaded go through Usage and give 2; load and scenario failures give 1.
int Run(Options opt)
{
    std::error_code ec;
    if (opt.out.empty()) {
        // mkdtemp replaces the X characters in place, so this must be a writable array, not a
        // pointer to a literal.
        char tmpl[] = "/tmp/woxhost-XXXXXX";
        if (mkdtemp(tmpl) == nullptr)
            return Usage("cannot make a temporary output folder");
        opt.out = tmpl;
    }
    fs::create_directories(opt.out, ec);
    // Depends on opt.out being settled above: with --out /tmp/a the default is /tmp/a/config.
    if (opt.config.empty())
        opt.config = (fs::path(opt.out) / "config").string();
    fs::create_directories(opt.config, ec);
    if (opt.data.empty())
        opt.data = WOX_DEFAULT_DATA_DIR;
    if (!fs::is_directory(opt.data))
        return Usage(("data folder does not exist: " + opt.data).c_str());
    if (!fs::exists(opt.scenario))
        return Usage(("scenario does not exist: " + opt.scenario).c_str());

    HostPaths paths;
    paths.dataDir = opt.data;
    paths.configDir = opt.config;
    paths.outDir = opt.out;
    paths.addOnDir = fs::path(opt.addOn).parent_path().string();
    paths.programDir = SelfFolder();
    // Temporary files of the add-on and its scripts stay inside the run's output folder.
    paths.tempDir = (fs::path(opt.out) / "temp").string();
    fs::create_directories(paths.tempDir, ec);
    ApplyHostPaths(paths);

    std::string libError;
    if (!Library::Get().LoadFolder((fs::path(opt.data) / "library").string(), libError)) {
        std::fprintf(stderr, "woxhost: %s\n", libError.c_str());
        return 1;
    }
    HostUi::Get().SetEchoReport(true);

    AddOnModule mod;
    if (!mod.Load(opt.addOn)) {
        std::fprintf(stderr, "woxhost: %s\n", mod.Error().c_str());
        return 1;
    }

    // The scenario starts the add-on (wox.start_addon), so that it can set up the host
    // first; it is freed here, as the host frees it at unload.
    ScenarioContext ctx{opt.out, opt.data, opt.config, &mod};
    bool ok;
    std::string error;
    std::vector<std::string> problems;
    {
        // The inner block destroys the scenario before mod.Stop() runs, while mod, which ctx
        // points to, outlives it. The outcome and error text are copied out for use after the
        // block.
        Scenario scenario(ctx);
        ok = scenario.RunFile(opt.scenario);
        error = scenario.Error();
        // While the scenario's state lives: queued answers hold its functions.
        problems = FinishPrompts();
    }
    // Runs even after a failed scenario. The result is kept until the scenario's own problems have
    // been reported, and a free error is printed only when there were none.
    GSErrCode freeErr = mod.Stop();
    // Second collection, for anything that turns up while the add-on is being freed.
    for (auto& p : FinishPrompts())
        problems.push_back(p);
    if (!ok)
        std::fprintf(stderr, "woxhost: scenario failed: %s\n", error.c_str());
    for (const auto& p : problems)
        std::fprintf(stderr, "woxhost: %s\n", p.c_str());
    if (!ok || !problems.empty())
        return 1;
    if (freeErr != NoError) {
        std::fprintf(stderr, "woxhost: free data failed: 0x%08X\n", uint32_t(freeErr));
        return 1;
    }
    std::printf("scenario passed: %s\n", opt.scenario.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage(nullptr);
    std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options opt;
    opt.addOn = DefaultAddOnPath();
    int i = 2;
    if (cmd == "run") {
        // The argc test must come first, since it guards argv[2]. A leading dash is rejected, so
        // the scenario has to precede the options.
        if (argc < 3 || argv[2][0] == '-')
            return Usage("run needs a scenario file");
        opt.scenario = argv[2];
        i = 3;
    } else if (cmd != "probe") {
        return Usage(("unknown command: " + cmd).c_str());
    }
    // Starts at 2 for probe and at 3 for run, past the scenario. Each option is matched together
    // with its command, so "probe --out x" ends as an unknown option.
    for (; i < argc; ++i) {
        std::string a = argv[i];
        bool ok = true;
        if (a == "--out" && cmd == "run")
            ok = TakeValue(argc, argv, i, opt.out);
        else if (a == "--data" && cmd == "run")
            ok = TakeValue(argc, argv, i, opt.data);
        else if (a == "--config" && cmd == "run")
            ok = TakeValue(argc, argv, i, opt.config);
        else if (a == "--addon")
            ok = TakeValue(argc, argv, i, opt.addOn);
        else if (a == "--no-table" && cmd == "probe")
            opt.noTable = true;
        else if (a == "--empty-slot" && cmd == "probe") {
            std::string name;
            ok = TakeValue(argc, argv, i, name);
            // The option may be repeated, each use adding a name. Without a value an empty name is
            // added, but the check below returns before Probe sees it.
            opt.emptySlots.push_back(name);
        } else
            return Usage(("unknown option: " + a).c_str());
        if (!ok)
            return Usage((a + " needs a value").c_str());
    }
    return cmd == "probe" ? Probe(opt) : Run(opt);
}
