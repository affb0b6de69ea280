#include "ui/base/RendererExport.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ApiGoodies.h"
#include "ApiNotify.h"
#include "ApiWinServices.h"
#include "ApiWindows.h"
#include "shell/ApiForward.h"
#include "IOFiles.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/AttributeLookups.h"
#include "shell/host/HostUtils.h"
#include "shell/host/WaitCursor.h"

namespace {

constexpr int32_t kRendererNot3DText = 159;
constexpr int32_t kRendererNotFoundText = 160;
constexpr int32_t kRendererSaveProjectText = 161;
constexpr int32_t kRendererLaunchFailedText = 162;
constexpr const char* kRendererDefaultExe = "C:\\3D Render\\Glowcaster\\bin\\x64\\GwPower.exe";
// The renderer's information page, opened when the user does not point to the program.
constexpr const char* kRendererInfoPage = "https://www.glowcaster.com/woxbuilder";
constexpr uint32_t kDaeExportDeveloper = 0x47732F64;
constexpr uint32_t kDaeExportLocal = 0x6678960C;
constexpr size_t kCommandParamMax = 1023;
constexpr int32_t kShiftKey = 0;
constexpr int32_t kCtrlKey = 2;

// The path with its file name's extension (from its last dot after the last backslash)
// replaced by the suffix; appended when the name has none.
std::string ReplaceExtension(const std::string& path, const char* suffix)
{
    const size_t slash = path.rfind('\\');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + suffix;
    return path.substr(0, dot) + suffix;
}

// Whether the path names an existing file.
bool RendererFileExists(const char* path) { return path[0] != '\0' && IO::FileExists(path); }

}  // namespace

namespace {

// The host's answer to adding the parameter, so that a refusal reaches the user by the
// host's own error name; an empty text is not added and counts as a bad parameter.
GSErrCode AddCommandStringParamErr(GSHandle params, const char* name, const char* text, int index)
{
    if (text == nullptr || text[0] == '\0')
        return APIERR_BADPARS;
    const std::string value(text, strnlen(text, kCommandParamMax));
    API_MDCLParameter par{};
    par.index = index;
    par.type = MDCLPar_string;
    par.name = name;
    par.string_par = value.c_str();
    return ACAPI_Goodies(APIAny_AddMDCLParameterID, params, &par, nullptr);
}

}  // namespace

bool AddCommandStringParam(GSHandle params, const char* name, const char* text, int index)
{
    return AddCommandStringParamErr(params, name, text, index) == NoError;
}

bool FindRendererExe(char* buffer, size_t length)
{
    if (buffer == nullptr || length == 0)
        return false;
    CWoxPrefsRecord& prefs = WoxSettings().Prefs();
    const std::string stored(prefs.rendererPath, strnlen(prefs.rendererPath, sizeof prefs.rendererPath));
    // 1.
    if (!IsModifierKeyDown(kCtrlKey)) {
        if (RendererFileExists(stored.c_str())) {
            std::snprintf(buffer, length, "%s", stored.c_str());
            return true;
        }
        if (RendererFileExists(kRendererDefaultExe)) {
            std::snprintf(buffer, length, "%s", kRendererDefaultExe);
            return true;
        }
    }
    // 2. and 3.
    const int32_t answer =
        ShowMessageBoxV(MB_YESNOCANCEL, WoxSettings().GetResStdString(kRendererNotFoundText).c_str(), nullptr);
    if (answer == IDNO) {
        ShellOpen(kRendererInfoPage);
        return false;
    }
    if (answer != IDYES)
        return false;
    char chosen[kWinMaxPath] = "";
    if (!BrowseFile(false, chosen, sizeof chosen, "Find GwPower.exe", "GwPower.exe|*.exe|", "exe"))
        return false;
    // A path too long for the record would be stored cut and name another file: it serves
    // this export and is not stored.
    const size_t chosenLength = std::strlen(chosen);
    if (chosenLength < sizeof prefs.rendererPath) {
        std::memset(prefs.rendererPath, 0, sizeof prefs.rendererPath);
        std::memcpy(prefs.rendererPath, chosen, chosenLength);
    }
    std::snprintf(buffer, length, "%s", chosen);
    return true;
}

void ExportToRenderer()
{
    CWoxSettings& settings = WoxSettings();
    // 1.
    if (GetCurrentWindowType() != APIWind_3DModelID) {
        settings.ResMessageBox(kRendererNot3DText);
        return;
    }
    // 2.
    const bool saveOnly = IsModifierKeyDown(kShiftKey);
    char project[kWinMaxPath] = "";
    const bool titled = GetProjectFilePath(project, sizeof project);
    std::string dae;
    char exe[kWinMaxPath] = "";
    if (saveOnly) {
        // 3.
        char chosen[kWinMaxPath] = "";
        if (titled)
            std::snprintf(chosen, sizeof chosen, "%s", ReplaceExtension(project, ".dae").c_str());
        if (!BrowseFile(true, chosen, sizeof chosen, "Save as DAE", "*.dae|*.dae|", "dae"))
            return;
        dae = chosen;
    } else {
        // 4.
        if (!titled) {
            settings.ResMessageBox(kRendererSaveProjectText);
            return;
        }
        if (!FindRendererExe(exe, sizeof exe))
            return;
        dae = ReplaceExtension(project, ".dae");
    }
    // 5.
    const std::string textures = ReplaceExtension(dae, "_dae_textures");
    // 6. A list that cannot be made or filled is a failed save: the renderer must not start
    //    on a file that was not written.
    GSErrCode err = NoError;
    {
        WaitCursor wait;
        GSHandle params = nullptr;
        err = ACAPI_Goodies(APIAny_InitMDCLParameterListID, &params, nullptr, nullptr);
        if (err == NoError) {
            err = AddCommandStringParamErr(params, "path", dae.c_str(), 1);
            if (err == NoError)
                err = AddCommandStringParamErr(params, "textureDir", textures.c_str(), 2);
            if (err == NoError) {
                const API_ModulID module{kDaeExportDeveloper, kDaeExportLocal};
                err = ACAPI_Command_Call(&module, WoxFourCC("SAVE"), 1, params, nullptr, true);
            }
            ACAPI_Goodies(APIAny_FreeMDCLParameterListID, &params, nullptr, nullptr);
        }
    }
    // 7.
    if (err != NoError) {
        MessageBoxF(MB_OK, "Saving file %s failed: %s\n\nSaving is supported from ArchiCAD 18 build 4006", dae.c_str(),
                    ApiErrName(err));
        return;
    }
    // 8.
    if (saveOnly)
        return;
    std::string folder = exe;
    folder.erase(folder.rfind('\\') + 1);
    const std::string command = std::string("\"") + exe + "\" \"" + dae + "\"";
    uint32_t exitCode = 0;
    if (CreateProcessA(command.c_str(), folder.c_str(), 'n', &exitCode) != NoError)
        settings.ResMessageBox(kRendererLaunchFailedText, command.c_str());
}
