#include "ShellServices.h"

#include <cstring>

#include "HostOpsImpl.h"
#include "IOFiles.h"
#include "Selectors.h"

namespace hostapp {

namespace {

struct ShellState {
    std::vector<ShellOpening> openings;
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
