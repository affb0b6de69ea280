#include "ShellServices.h"

#include <cstdio>
#include <cstring>

#include "ApiWinServices.h"
#include "HostOpsImpl.h"
#include "HostPaths.h"
#include "IOFiles.h"
#include "Selectors.h"

namespace hostapp {

namespace {

struct ShellState {
    std::vector<ShellOpening> openings;
    std::vector<ProgramStart> programs;
    std::vector<API_RubberLineType> rubberLines;
};

ShellState& S()
{
    static ShellState s;
    return s;
}

// An address with a scheme ("https://...", "mailto:...") has a program for it; a path
// needs an existing file.
bool IsAddress(const std::string& s)
{
    if (s.compare(0, 7, "mailto:") == 0)
        return true;
    size_t colon = s.find("://");
    return colon != std::string::npos && colon > 1;
}

GSErrCode DrawRubberLine(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    S().rubberLines.push_back(*static_cast<const API_RubberLineType*>(par1));
    return NoError;
}

const bool g_registered = RegisterSelector(SelectorOp::Interface, APIIo_DrawRubberLineID, &DrawRubberLine);

}  // namespace

const std::vector<ShellOpening>& ShellOpenings() { return S().openings; }
const std::vector<ProgramStart>& ProgramStarts() { return S().programs; }
const std::vector<API_RubberLineType>& RubberLines() { return S().rubberLines; }
void ResetShellServices() { S() = ShellState(); }

}  // namespace hostapp

GSErrCode Host_ShellExecuteA(const char* verb, const char* file, const char*, const char* directory, int32_t show,
                             intptr_t* result)
{
    if (file == nullptr || result == nullptr)
        return APIERR_BADPARS;
    hostapp::ShellOpening o;
    o.verb = verb != nullptr ? verb : "";
    o.file = file;
    o.directory = directory != nullptr ? directory : "";
    o.show = show;
    o.opened = (o.verb.empty() || o.verb == "open") && (hostapp::IsAddress(o.file) || IO::FileExists(o.file));
    hostapp::S().openings.push_back(o);
    *result = o.opened ? 42 : SE_ERR_FNF;
    return NoError;
}

GSErrCode Host_CreateProcessA(const char* commandLine, const char* directory, int32_t pipe, uint32_t* exitCode)
{
    if (exitCode != nullptr)
        *exitCode = 0;
    if (pipe != 0 && pipe != 'r' && pipe != 'w')
        return APIERR_BADPARS;
    // No program runs on the simulated platform: nothing here may reach the real machine.
    if (commandLine != nullptr) {
        hostapp::ProgramStart start;
        start.commandLine = commandLine;
        start.directory = directory != nullptr ? directory : "";
        start.pipe = pipe;
        hostapp::S().programs.push_back(start);
    }
    return APIERR_NOTSUPPORTED;
}

GSErrCode Host_GetTempPathA(char* path, uint32_t size)
{
    if (path == nullptr || size == 0)
        return APIERR_BADPARS;
    if (std::strlen(hostapp::kTempFolderWin) >= size) {
        path[0] = '\0';
        return APIERR_BADPARS;
    }
    std::snprintf(path, size, "%s", hostapp::kTempFolderWin);
    return NoError;
}

GSErrCode Host_GetTempFileNameA(const char* folder, const char* prefix, char* tempFileName)
{
    if (folder == nullptr || tempFileName == nullptr)
        return APIERR_BADPARS;
    tempFileName[0] = '\0';
    std::string base = folder;
    if (base.empty() || base.back() != '\\')
        base += '\\';
    base += std::string(prefix != nullptr ? prefix : "").substr(0, 3);
    if (!IO::FolderExists(folder))
        return APIERR_BADNAME;
    for (unsigned unique = 1; unique <= 0xFFFF; ++unique) {
        char number[8];
        std::snprintf(number, sizeof number, "%X", unique);
        const std::string name = base + number + ".tmp";
        if (name.size() >= size_t(kWinMaxPath))
            return APIERR_BADNAME;
        if (IO::FileExists(name) || IO::FolderExists(name))
            continue;
        IO::File file;
        if (file.Open(name, IO::OpenMode::WriteTruncate) != NoError || file.Close() != NoError)
            return APIERR_GENERAL;
        std::snprintf(tempFileName, size_t(kWinMaxPath), "%s", name.c_str());
        return NoError;
    }
    return APIERR_GENERAL;
}
