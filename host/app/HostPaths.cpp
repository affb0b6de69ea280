/*
 * Remembers the folders last applied and maps the fixed Windows-form folders to those that are not
 * empty.
 */
#include "HostPaths.h"

#include "IOFiles.h"

namespace hostapp {

namespace {
HostPaths g_paths;
}

void ApplyHostPaths(const HostPaths& paths)
{
    g_paths = paths;
    // The mappings are rebuilt from nothing, so a folder that is empty this time loses the mapping
    // an earlier call gave it.
    IO::ClearPathMappings();
    if (!paths.dataDir.empty())
        IO::SetPathMapping(kDataFolderWin, paths.dataDir);
    if (!paths.configDir.empty())
        IO::SetPathMapping(kUserFolderWin, paths.configDir);
    if (!paths.outDir.empty())
        IO::SetPathMapping(kOutFolderWin, paths.outDir);
    if (!paths.addOnDir.empty())
        IO::SetPathMapping(kAddOnFolderWin, paths.addOnDir);
    if (!paths.programDir.empty())
        IO::SetPathMapping(kProgramFolderWin, paths.programDir);
    if (!paths.tempDir.empty())
        IO::SetPathMapping(kTempFolderWin, paths.tempDir);
}

const HostPaths& CurrentHostPaths() { return g_paths; }

}  // namespace hostapp
