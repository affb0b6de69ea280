// Loading the main settings document with 100,000 materials (the file read through the
// host's file access, parsed, and every material read with its attributes) against
// pugixml alone parsing the same file from disk. The goal is at most three times pugixml.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <pugixml.hpp>

#include "IOFiles.h"
#include "shell/BlocksXml.h"

namespace {

constexpr int kMaterials = 100000;
constexpr const char* kFolderWin = "c:\\bench\\";

// A settings file of the shipped kind: materials with the usual attributes, every tenth
// with a profile of five points.
struct SettingsFile {
    std::string folder;
    std::string realPath;
    std::string winPath;

    SettingsFile()
    {
        char tmpl[] = "/tmp/woxbench-XXXXXX";
        folder = mkdtemp(tmpl) != nullptr ? tmpl : "/tmp";
        realPath = folder + "/WoxbuilderBlocks.xml";
        winPath = std::string(kFolderWin) + "WoxbuilderBlocks.xml";
        std::ofstream f(realPath, std::ios::binary);
        f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<woxbuilder>\n  <materials>\n";
        for (int i = 0; i < kMaterials; ++i) {
            f << "    <material id=\"M" << i << "\" name=\"Planed log " << i
              << "\" type=\"log\" shape=\"plane\" thickness=\"0.2\" height=\"0.2\" overlap=\"0.03\""
                 " maxlen=\"12\" m3factor=\"1.0\" density=\"0.46\"";
            if (i % 10 != 0) {
                f << "/>\n";
                continue;
            }
            f << ">\n      <profile>\n";
            for (const char* xym : {"-0.1 0 15", "0.1 0 15", "0.1 0.2 15", "-0.1 0.2 15", "-0.1 0 -1"})
                f << "        <point xym=\"" << xym << "\"></point>\n";
            f << "      </profile>\n    </material>\n";
        }
        f << "  </materials>\n</woxbuilder>\n";
        f.close();
        IO::SetPathMapping(kFolderWin, folder);
    }
    ~SettingsFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const SettingsFile& File()
{
    static SettingsFile file;
    return file;
}

void LoadMaterials(benchmark::State& state)
{
    const SettingsFile& file = File();
    for (auto _ : state) {
        CWoxBlocksXml doc;
        if (doc.Load(false, file.winPath.c_str()) != 0 || doc.Materials().size() != size_t(kMaterials)) {
            state.SkipWithError("the settings file did not load whole");
            break;
        }
        benchmark::DoNotOptimize(doc.Materials().back().get());
    }
    state.SetItemsProcessed(state.iterations() * kMaterials);
}

void PugixmlParse(benchmark::State& state)
{
    const SettingsFile& file = File();
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_file(file.realPath.c_str())) {
            state.SkipWithError("pugixml refused the file");
            break;
        }
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetItemsProcessed(state.iterations() * kMaterials);
}

}  // namespace

BENCHMARK(PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadMaterials)->Unit(benchmark::kMillisecond);
