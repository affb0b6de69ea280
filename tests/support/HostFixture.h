#pragma once
// A fresh simulated host for each test, with the add-on's API table handed over exactly as
// the loader does it, and Windows-form folders mapped to fresh temporary folders.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiTypes.h"
#include "UndoStep.h"

namespace woxtest {

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Real folders behind the host's data, user (configuration), output and temporary folders.
    std::string dataDir_;
    std::string configDir_;
    std::string outDir_;
    std::string tempDir_;
    std::string tempRoot_;
};

// Reads and writes whole real files.
std::string ReadRealFile(const std::string& path);
void WriteRealFile(const std::string& path, const std::string& bytes);

// Loads the library parts of the real folders as one library, each folder's parts after the
// previous folder's (so the shipped parts keep their indices and test parts come after
// them). False with the host's error naming the file; the loaded parts are then unchanged.
bool LoadLibraryFolders(const std::vector<std::string>& folders, std::string& error);

// Runs a shell command; its exit status (-1 when it could not be run) and its standard
// output.
int RunProgram(const std::string& command, std::string& output);

}  // namespace woxtest
