// The simulated host's project file reader on arbitrary text: a file that loads writes
// out and loads again to the same text; a file that fails names what is wrong and leaves
// the open project as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HostApp.h"
#include "ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hostapp::Application& app = hostapp::Application::Get();
    static const std::string kEmpty = [&app] {
        app.NewProject();
        return hostapp::ProjectToJson();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!hostapp::ProjectFromJson(text, error)) {
        if (error.empty() || hostapp::ProjectToJson() != kEmpty)
            std::abort();
        return 0;
    }
    const std::string written = hostapp::ProjectToJson();
    if (!hostapp::ProjectFromJson(written, error) || hostapp::ProjectToJson() != written)
        std::abort();
    // Every input starts from the same empty project.
    app.NewProject();
    return 0;
}
