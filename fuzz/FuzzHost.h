#pragma once
// The simulated host started for a fuzz target that runs the add-on inside it: fresh
// temporary data, configuration, output and temp folders, a new project, the add-on's
// function table, the shipped library parts, and the settings files the target gives.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "DGHost.h"
#include "HostApp.h"
#include "HostPaths.h"
#include "LibraryParts.h"
#include "shell/AddOnExports.h"
#include "shell/BlocksXml.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

#ifndef WOX_SOURCE_DIR
#error "WOX_SOURCE_DIR names the repository"
#endif

namespace fuzzhost {

[[noreturn]] inline void Fail(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// Starts the host and writes the blocks settings file (and the elements settings file when
// elementsXml is not empty) into the data folder before the settings are loaded. langCode,
// when given, is the interface language of the configuration record. At exit, as the
// add-on's unload does, the settings observer's script host (which holds a dialog) goes
// before the dialog library's state does, and the host's folders go with it. Answers the
// host's paths; aborts naming the target when any step fails.
inline hostapp::HostPaths Start(const char* target, const std::string& blocksXml,
                                const std::string& elementsXml = std::string(), const char* langCode = nullptr)
{
    char tmpl[] = "/tmp/woxfuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr)
        Fail(target, "no temporary folder");
    const std::string root = tmpl;
    hostapp::HostPaths paths;
    paths.dataDir = root + "/data";
    paths.configDir = root + "/config";
    paths.outDir = root + "/out";
    paths.tempDir = root + "/temp";
    paths.addOnDir = paths.programDir = root;
    for (const std::string& d : {paths.dataDir, paths.configDir, paths.outDir, paths.tempDir})
        std::filesystem::create_directories(d);
    hostapp::ApplyHostPaths(paths);
    hostapp::Application::Get().NewProject();
    SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
    std::string error;
    if (!hostapp::Library::Get().LoadFolder(WOX_SOURCE_DIR "/data/library", error))
        Fail(target, ("the library does not load: " + error).c_str());
    std::ofstream(paths.dataDir + "/WoxbuilderBlocks.xml", std::ios::binary) << blocksXml;
    if (!elementsXml.empty())
        std::ofstream(paths.dataDir + "/WoxbuilderElements.xml", std::ios::binary) << elementsXml;
    InitConfigRecord(WoxEnvOwn().ConfigRecord());
    if (langCode != nullptr)
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", langCode);
    SetWoxEnv(&WoxEnvOwn());
    WoxSettings().UpdateLibraryKinds();
    if (WoxSettings().BlocksXml().Load(true, nullptr) != 0)
        Fail(target, "the blocks settings do not load");
    static std::string folders;
    folders = root;
    std::atexit([] {
        WoxSettings().BlocksXml().ReleaseObserver();
        hostdg::DeleteCollected();
        std::error_code ec;
        std::filesystem::remove_all(folders, ec);
    });
    return paths;
}

}  // namespace fuzzhost
