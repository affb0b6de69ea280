#include "HostFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AddOnCommands.h"
#include "DGHost.h"
#include "GSGuidSeed.h"
#include "shell/AddOnExports.h"
#include "shell/Messages.h"
#include "shell/ModuleState.h"
#include "shell/WoxSettings.h"
#include "ui/PaletteManager.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostPaths.h"
#include "HostUi.h"
#include "Prompts.h"
#include "ShellServices.h"
#include "LibraryParts.h"

namespace fs = std::filesystem;

namespace woxtest {

void HostFixture::SetUp()
{
    char tmpl[] = "/tmp/woxtest-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    tempRoot_ = tmpl;
    dataDir_ = tempRoot_ + "/data";
    configDir_ = tempRoot_ + "/config";
    outDir_ = tempRoot_ + "/out";
    tempDir_ = tempRoot_ + "/temp";
    for (const auto& d : {dataDir_, configDir_, outDir_, tempDir_})
        fs::create_directories(d);
    hostapp::HostPaths paths;
    paths.dataDir = dataDir_;
    paths.configDir = configDir_;
    paths.outDir = outDir_;
    paths.addOnDir = tempRoot_;
    paths.programDir = tempRoot_;
    paths.tempDir = tempDir_;
    hostapp::ApplyHostPaths(paths);
    // Each test meets the host as a freshly started one would be: every operation offered
    // (a test may have emptied a slot), no library part loaded, the same GUIDs
    // made in the same order, the floor plan current, no key held down, no answer
    // to a prompt or dialog queued and nothing shown, no program started, no other
    // add-on's command called.
    hostapp::Application::Get().RestoreSlots();
    hostapp::HostUi::Get().Reset();
    hostapp::ResetPrompts();
    hostapp::ResetShellServices();
    hostapp::ResetAddOnCommands();
    hostapp::Library::Get().Clear();
    GS::RestartGuidSequence();
    hostapp::Application::Get().NewProject();
    SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
    // Each test starts as a fresh start of the add-on would: no preference an earlier test
    // stored stays in memory (the configuration folder is new and empty), no command's
    // state, no unload done.
    ResetModuleState();
}

void HostFixture::TearDown()
{
    // Writes run in steps that end with them (InUndoStep): none stays open across a test.
    EXPECT_FALSE(hostapp::HostEdits::Get().InUndoableCommand()) << "an undo step was left open";
    // The palettes and the log window a test left open close, as at the add-on's unload;
    // then, as the host does when it gets control back, palettes that closed are deleted.
    CloseAllPalettes();
    CloseLogWindow();
    hostdg::DeleteCollected();
    // The settings observer's script host holds a dialog, which goes with the dialog library
    // as the add-on's unload lets it go.
    WoxSettings().BlocksXml().ReleaseObserver();
    std::error_code ec;
    fs::remove_all(tempRoot_, ec);
}

std::string ReadRealFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteRealFile(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

int RunProgram(const std::string& command, std::string& output)
{
    output.clear();
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    const int status = pclose(p);
    return status == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

bool LoadLibraryFolders(const std::vector<std::string>& folders, std::string& error)
{
    hostapp::Library& lib = hostapp::Library::Get();
    std::vector<hostapp::LibraryPart> before, all;
    for (int32_t i = 1; i <= lib.Count(); ++i)
        before.push_back(*lib.ByIndex(i));
    bool ok = true;
    for (const std::string& folder : folders) {
        if (!(ok = lib.LoadFolder(folder, error)))
            break;
        for (int32_t i = 1; i <= lib.Count(); ++i)
            all.push_back(*lib.ByIndex(i));
    }
    lib.Clear();
    for (const hostapp::LibraryPart& p : ok ? all : before)
        lib.Add(p);
    return ok;
}

}  // namespace woxtest
