/*
 * Answers Windows shell and process calls from a simulated state instead of the real machine.
 * SetFileProgram fills a table of programs by file type; the open and find calls consult it
 * together with the IO file checks. Openings and process starts are appended to lists that tests
 * read back, and ResetShellServices empties the lists and the table together. Temporary file names
 * are the exception to the recording: they create real entries through IO.
 */
#include "ShellServices.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "ApiWinServices.h"
#include "ApiWindows.h"
#include "HostOpsImpl.h"
#include "HostPaths.h"
#include "IOFiles.h"

namespace hostapp {

namespace {

struct FileProgram {
    std::string path;
    // Read by IsPresentProgram alone; the lookups by file type only ask whether an association
    // exists.
    bool present = true;
};

struct ShellState {
    std::vector<ShellOpening> openings;
    std::vector<ProgramStart> starts;
    std::map<std::string, FileProgram> programs;  // by lower-case extension with its dot
};

ShellState& S()
{
    static ShellState s;
    return s;
}

std::string Lower(std::string s)
{
    // Only A to Z change; bytes outside ASCII stay as they are, whatever the locale.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// An address with a scheme ("https://...", "mailto:...") has a program for it; a path
// needs an existing file.
bool IsAddress(const std::string& s)
{
    // compare stops at the end of a shorter string, so a short or empty input is simply unequal.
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
    // A dot before the last separator belongs to a folder: in "C:\a.b\readme" the dot is at 4 and
    // the separator at 6, so the file has no type. A forward slash counts as a separator too.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return Lower(file.substr(dot));
}

// A program associated with some file type and present: Windows starts it.
bool IsPresentProgram(const std::string& file)
{
    // The table is keyed by file type, not by program, hence the scan; paths match without regard
    // to ASCII case.
    for (const auto& [ext, program] : S().programs)
        if (program.present && Lower(program.path) == Lower(file))
            return true;
    return false;
}

bool IsAbsolute(const std::string& path)
{
    // A colon in second place or two leading backslashes are enough; a path with a single leading
    // backslash counts as relative.
    return (path.size() > 1 && path[1] == ':') || path.compare(0, 2, "\\\\") == 0;
}

}  // namespace

const std::vector<ShellOpening>& ShellOpenings() { return S().openings; }
const std::vector<ProgramStart>& ProgramStarts() { return S().starts; }
void ResetShellServices() { S() = ShellState(); }

void SetFileProgram(const std::string& extension, const std::string& program, bool present)
{
    std::string ext = Lower(extension);
    // "PDF" and ".pdf" both end up under ".pdf", the form Extension returns. An empty type stays
    // empty, which is the key of files without an extension.
    if (!ext.empty() && ext[0] != '.')
        ext.insert(ext.begin(), '.');
    if (program.empty())
        S().programs.erase(ext);
    else
        S().programs[ext] = FileProgram{program, present};
}

}  // namespace hostapp

// The return value only reports bad pointers; whether the file opened is told through *result, so
// a caller has to look at both.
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
    // The verb is matched exactly. Any verb other than "open" or none keeps the file-not-found
    // answer but is still recorded.
    if (o.verb.empty() || o.verb == "open") {
        // Addresses and present programs are settled before the disk is consulted, so an
        // associated program needs no file of its own.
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
    // Emptied first, so both failing answers below leave a valid empty string.
    result[0] = '\0';
    std::string path = file;
    // With directory "C:\docs", "a.pdf" becomes "C:\docs\a.pdf"; an absolute path ignores the
    // directory.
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
    // The caller's buffer must hold kWinMaxPath bytes; a longer program path is cut to fit with
    // its terminator.
    std::snprintf(result, kWinMaxPath, "%s", it->second.path.c_str());
    *answer = 42;
    return NoError;
}

GSErrCode Host_CreateProcessA(const char* commandLine, const char* directory, int32_t pipe, uint32_t* exitCode)
{
    // Cleared before the checks, so the caller reads 0 on the failing returns as well.
    if (exitCode != nullptr)
        *exitCode = 0;
    if (pipe != 0 && pipe != 'r' && pipe != 'w' && pipe != 'n')
        return APIERR_BADPARS;
    if (pipe == 'n') {
        // A start without waiting: recorded, and answered as Windows would, by whether the
        // program file is there (it is never run).
        if (commandLine == nullptr)
            return APIERR_BADPARS;
        hostapp::ProgramStart start;
        start.commandLine = commandLine;
        start.directory = directory != nullptr ? directory : "";
        start.pipe = pipe;
        // Recorded before the program is looked for, so a start that fails is listed too.
        hostapp::S().starts.push_back(start);
        std::string program = commandLine;
        if (!program.empty() && program[0] == '"') {
            // A quoted name may contain spaces: "C:\My App\a.exe" /x gives C:\My App\a.exe.
            // Without a closing quote the name is empty and the start answers APIERR_BADNAME.
            const size_t end = program.find('"', 1);
            program = end == std::string::npos ? std::string() : program.substr(1, end - 1);
        } else {
            // With no space, find gives npos and the whole line is the program.
            program = program.substr(0, program.find(' '));
        }
        if (!program.empty() && !hostapp::IsAbsolute(program) && !start.directory.empty())
            program = start.directory + (start.directory.back() == '\\' ? "" : "\\") + program;
        return !program.empty() && IO::FileExists(program) ? NoError : APIERR_BADNAME;
    }
    // No program runs on the simulated platform: nothing here may reach the real machine.
    if (commandLine != nullptr) {
        // A start that would wait is listed as well, although its answer is APIERR_NOTSUPPORTED.
        hostapp::ProgramStart start;
        start.commandLine = commandLine;
        start.directory = directory != nullptr ? directory : "";
        start.pipe = pipe;
        hostapp::S().starts.push_back(start);
    }
    return APIERR_NOTSUPPORTED;
}

GSErrCode Host_GetTempPathA(char* path, uint32_t size)
{
    if (path == nullptr || size == 0)
        return APIERR_BADPARS;
    // Equal length is already too small because of the terminator: a folder of 8 characters needs
    // a size of 9.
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
    // At most three characters of the prefix are used: "report" gives "rep".
    base += std::string(prefix != nullptr ? prefix : "").substr(0, 3);
    if (!IO::FolderExists(folder))
        return APIERR_BADNAME;
    // Numbers are upper-case hexadecimal, so "rep" tries rep1.tmp, rep2.tmp and, tenth, repA.tmp.
    // The four digits of FFFF and a terminator fit in number.
    for (unsigned unique = 1; unique <= 0xFFFF; ++unique) {
        char number[8];
        std::snprintf(number, sizeof number, "%X", unique);
        const std::string name = base + number + ".tmp";
        if (name.size() >= size_t(kWinMaxPath))
            return APIERR_BADNAME;
        if (IO::FileExists(name) || IO::FolderExists(name))
            continue;
        IO::File file;
        // Creating the empty file reserves the name: the next call finds it and moves on to
        // another number.
        if (file.Open(name, IO::OpenMode::WriteTruncate) != NoError || file.Close() != NoError)
            return APIERR_GENERAL;
        std::snprintf(tempFileName, size_t(kWinMaxPath), "%s", name.c_str());
        return NoError;
    }
    return APIERR_GENERAL;
}
