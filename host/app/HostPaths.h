#pragma once
// The Windows-form folders the host knows, and the real folders the driver maps them to.

#include <string>

namespace hostapp {

constexpr const char* kDataFolderWin = "c:\\woxbuilder\\data\\";
// The per-user special folder 5, where the configuration file lives.
constexpr const char* kUserFolderWin = "c:\\users\\woxuser\\documents\\";
constexpr const char* kAddOnFolderWin = "c:\\program files\\host\\add-ons\\woxbuilder\\";
constexpr const char* kProgramFolderWin = "c:\\program files\\host\\";
constexpr const char* kOutFolderWin = "c:\\woxout\\";
// The folder for temporary files (GetTempPathA).
constexpr const char* kTempFolderWin = "c:\\users\\woxuser\\appdata\\local\\temp\\";

struct HostPaths {
    std::string dataDir;
    std::string configDir;
    std::string outDir;
    std::string addOnDir;
    std::string programDir;
    std::string tempDir;
};

// Sets the host's path mapping (host/io) and remembers the folders.
void ApplyHostPaths(const HostPaths& paths);
const HostPaths& CurrentHostPaths();

}  // namespace hostapp
