#include "ShellServices.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "ApiWinServices.h"
#include "ApiWindows.h"
#include "HostOpsImpl.h"
#include "IOFiles.h"

namespace hostapp {

namespace {

struct FileProgram {
    std::string path;
    bool present = true;
};

struct ShellState {
    std::vector<ShellOpening> openings;
    std::map<std::string, FileProgram> programs;  // by lower-case extension with its dot
};

ShellState& S()
{
    static ShellState s;
    return s;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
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

// The file's type: from its last dot after the last backslash, lower case; "" for none.
std::string Extension(const std::string& file)
{
    size_t slash = file.find_last_of("\\/");
    size_t dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return Lower(file.substr(dot));
}

// A program associated with some file type and present: Windows starts it.
bool IsPresentProgram(const std::string& file)
{
    for (const auto& [ext, program] : S().programs)
        if (program.present && Lower(program.path) == Lower(file))
            return true;
    return false;
}

bool IsAbsolute(const std::string& path)
{
    return (path.size() > 1 && path[1] == ':') || path.compare(0, 2, "\\\\") == 0;
}

}  // namespace

const std::vector<ShellOpening>& ShellOpenings() { return S().openings; }
void ResetShellServices() { S() = ShellState(); }

void SetFileProgram(const std::string& extension, const std::string& program, bool present)
{
    std::string ext = Lower(extension);
    if (!ext.empty() && ext[0] != '.')
        ext.insert(ext.begin(), '.');
    if (program.empty())
        S().programs.erase(ext);
    else
        S().programs[ext] = FileProgram{program, present};
}

}  // namespace hostapp

GSErrCode Host_ShellExecuteA(const char* verb, const char* file, const char* parameters, const char* directory,
                             int32_t show, intptr_t* result)
{
    if (file == nullptr || result == nullptr)
        return APIERR_BADPARS;
    hostapp::ShellOpening o;
    o.verb = verb != nullptr ? verb : "";
    o.file = file;
    o.parameters = parameters != nullptr ? parameters : "";
    o.directory = directory != nullptr ? directory : "";
    o.show = show;
    // As on Windows, a document opens only through the program associated with its type.
    intptr_t answer = SE_ERR_FNF;
    if (o.verb.empty() || o.verb == "open") {
        if (hostapp::IsAddress(o.file) || hostapp::IsPresentProgram(o.file))
            answer = 42;
        else if (IO::FileExists(o.file))
            answer = hostapp::S().programs.count(hostapp::Extension(o.file)) != 0 ? 42 : SE_ERR_NOASSOC;
    }
    o.opened = answer == 42;
    hostapp::S().openings.push_back(o);
    *result = answer;
    return NoError;
}

GSErrCode Host_FindExecutableA(const char* file, const char* directory, char* result, intptr_t* answer)
{
    if (file == nullptr || result == nullptr || answer == nullptr)
        return APIERR_BADPARS;
    result[0] = '\0';
    std::string path = file;
    if (!hostapp::IsAbsolute(path) && directory != nullptr && directory[0] != '\0') {
        std::string dir = directory;
        if (dir.back() != '\\')
            dir += '\\';
        path = dir + path;
    }
    if (!IO::FileExists(path)) {
        *answer = SE_ERR_FNF;
        return NoError;
    }
    auto it = hostapp::S().programs.find(hostapp::Extension(path));
    if (it == hostapp::S().programs.end()) {
        *answer = SE_ERR_NOASSOC;
        return NoError;
    }
    std::snprintf(result, kWinMaxPath, "%s", it->second.path.c_str());
    *answer = 42;
    return NoError;
}
