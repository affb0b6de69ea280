#pragma once
// What the add-on asked of the shell and of the interactive input: files and addresses
// opened with their programs, rubber lines drawn. The scenario and the tests read them.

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

const std::vector<ShellOpening>& ShellOpenings();
const std::vector<API_RubberLineType>& RubberLines();
void ResetShellServices();

}  // namespace hostapp
