#pragma once
// What the add-on asked of the shell and of the interactive input: files and addresses
// opened with their programs, programs started, rubber lines drawn. The scenario and the
// tests read them.

#include <string>
#include <vector>

#include "ApiInput.h"

namespace hostapp {

struct ShellOpening {
    std::string verb;
    std::string file;
    std::string directory;
    int32_t show = 0;
    bool opened = false;
};

// A program start (CreateProcessA): recorded, never run.
struct ProgramStart {
    std::string commandLine;
    std::string directory;
    int32_t pipe = 0;  // 0, 'r' or 'w'
};

const std::vector<ShellOpening>& ShellOpenings();
const std::vector<ProgramStart>& ProgramStarts();
const std::vector<API_RubberLineType>& RubberLines();
void ResetShellServices();

}  // namespace hostapp
