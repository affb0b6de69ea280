#pragma once
// What the add-on asked of the shell: files and addresses opened with their programs,
// programs started. The scenario and the tests read them, and set which program opens
// which file type.

#include <cstdint>
#include <string>
#include <vector>

namespace hostapp {

struct ShellOpening {
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int32_t show = 0;
    bool opened = false;
};

// A program start (CreateProcessA): recorded, never run.
struct ProgramStart {
    std::string commandLine;
    std::string directory;
    int32_t pipe = 0;  // 0, 'r' or 'w'; 'n' for a start that does not wait
};

const std::vector<ShellOpening>& ShellOpenings();
const std::vector<ProgramStart>& ProgramStarts();
// Associates a file type (".pdf"; the case does not matter) with a program (Windows-form
// path; empty removes the association). A present program counts as installed: starting it
// is recorded as a success (it is never run); one that is not present fails to start, as a
// program that was uninstalled after its association was registered.
void SetFileProgram(const std::string& extension, const std::string& program, bool present = true);
void ResetShellServices();

}  // namespace hostapp
