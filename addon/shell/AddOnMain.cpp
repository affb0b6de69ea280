/*
 * Runs the add-on's life from registration to unloading. Initialize sets up the environment, the
 * notifications and the menu handler, and project events drive what follows: opening a project
 * only sets a flag, while palettes, templates and library kinds are handled once input has
 * finished or the window changes. The quit event and FreeData lead to the same unload step, which
 * g_unloadDone lets through once. ResetModuleState puts these flags and the other module state
 * back to the start.
 */
#include "AddOnMain.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ExportTable.h"
#include "elements/ElemDoc.h"
#include "elements/templates/ElemTemplates.h"
#include "geometry/ElemModelCut.h"
#include "scripting/AddOnData.h"
#include "scripting/Multiply.h"
#include "shell/AddOnExports.h"
#include "shell/ApiForward.h"
#include "shell/HostLookups.h"
#include "shell/Messages.h"
#include "shell/ModuleState.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/AcadElemNotify.h"
#include "ui/PaletteManager.h"
#include "ui/machining/McClipboard.h"

namespace {

constexpr const char* kCfgFileName = "WoxbuilderMain.cfg";

bool g_unloadDone = false;
bool g_startupPending = false;
bool g_palettesRestored = false;

std::string CfgFilePath()
{
    char path[260];
    return GetCfgFilePath(path, sizeof path, kCfgFileName);
}

// The work after a project was opened, once the host has finished its input.
void CompleteStartupWork()
{
    g_startupPending = false;
    CWoxSettings& settings = WoxSettings();
    if (!g_palettesRestored) {
        // Palettes are restored once per module life, while the steps below run again for every
        // project opened. The flag is set first, so an event arriving during the restoring does
        // not start it again.
        g_palettesRestored = true;
        settings.RestorePalettes();
    }
    GetElemTemplates().Load();
    settings.UpdateLibraryKinds();
    RefreshAllPalettes();
}

}  // namespace

int32_t CheckEnvironment(API_EnvirParams* envir)
{
    if (envir != nullptr) {
        GetIndString(envir->name, sizeof envir->name, 32400, 1);
        GetIndString(envir->description, sizeof envir->description, 32400, 2);
    }
    return APIAddon_Normal;
}

GSErrCode RegisterInterface()
{
    LoadPrefsFile(CfgFilePath().c_str());
    InitConfigRecord(WoxEnvOwn().ConfigRecord());
    int32_t menuBlock = GetMenuResBase();
    return ACAPI_Register_Menu(uint16_t(menuBlock), uint16_t(menuBlock + 1), MenuCode_UserDef, 0);
}

GSErrCode Initialize()
{
    // Must come first, as GetWoxEnv() is used further down to reach the notifier.
    SetWoxEnv(&WoxEnvOwn());
    InitAddOnData(CfgFilePath().c_str());
    InitConfigRecord(WoxEnvOwn().ConfigRecord());
    SetMessageBoxTitle("Woxbuilder");
    if (vx::CAcadElemNotify* notifier = GetWoxEnv()->GetNotifier()) {
        GSErrCode err = notifier->Install();
        // A failed installation is only logged; the add-on still loads, and the answer to the host
        // is the menu handler's result alone.
        if (err != NoError)
            LogPrintf("Installing the host notifications failed: %08X\n", unsigned(err));
    }
    GSErrCode result = ACAPI_Install_MenuHandler(uint16_t(GetMenuResBase()), &MenuCommandHandler, wox::HostContext());
    LogConfigFileDamage();
    return result;
}

GSErrCode FreeData()
{
    // Unloading stores the palette flags and writes the configuration file, so it has to precede
    // the freeing of the add-on's data.
    OnAddOnUnload();
    FreeAddOnData();
    return NoError;
}

GSErrCode MenuCommandHandler(const API_MenuParams*)
{
    // Standard exceptions end here as a message and do not travel into the host, which gets
    // NoError either way.
    try {
        PaletteToggle(0, true);
    } catch (const std::exception& e) {
        ShowExceptionAndSelect(WoxEnvOwn().ConfigRecord().selTextBlock, e, nullptr);
    }
    return NoError;
}

void OnAddOnUnload()
{
    if (g_unloadDone)
        return;
    // Set before the work begins, so a second call made while the palettes are closing returns at
    // once.
    g_unloadDone = true;
    CWoxSettings& settings = WoxSettings();
    // Stored while the palettes are still open; after CloseAllPalettes there would be no open ones
    // left to record.
    settings.StorePaletteFlags();
    CloseAllPalettes();
    // The machining clipboard lives from loading to unloading; a module loaded again starts empty.
    McClipboardText().clear();
    // So are the multiply command's settings.
    MultiplySettings() = WoxMultiplySettings{};
    CloseLogWindow(true);
    const std::string& path = settings.CfgFilePath();
    if (path.empty())
        return;
    if (!ConfigFileMayBeWritten()) {
        LogPrintf("The configuration file %s is not written: its damaged copy could not be kept.\n", path.c_str());
        return;
    }
    if (!settings.PrefStore().WriteFile(path.c_str()))
        LogPrintf("The configuration file %s could not be written.\n", path.c_str());
}

void ResetModuleState()
{
    // With the flags back at false, a later startup restores the palettes again and a later unload
    // does its work again.
    g_unloadDone = false;
    g_startupPending = false;
    g_palettesRestored = false;
    McClipboardText().clear();
    MultiplySettings() = WoxMultiplySettings{};
    ResetMessagesState();
    ResetAddOnDataState();
    ResetElemNotifyState();
    XmlSetKitOptions(XmlKitOptions{});
    ResetSettingsState();
    ResetLibPartGuidMapState();
    GetElemDoc().Reset();
    ClearElemModelCache();
}

void CWoxSettings::OnProjectEvent(int32_t code, int32_t)
{
    switch (code) {
    case APINotify_Open:
        g_startupPending = true;
        break;
    case APINotify_Quit:
        OnAddOnUnload();
        break;
    case APINotify_ChangeWindow: {
        API_WindowInfo window;
        std::memset(&window, 0, sizeof window);
        if (ACAPI_Database(APIDb_GetCurrentWindowID, &window, nullptr, nullptr) != NoError)
            window.typeID = 0;
        // A pending rebuild waits until the floor plan is the current window; changing to another
        // kind of window leaves it pending.
        if (rebuildPending_ && window.typeID == APIWind_FloorPlanID) {
            rebuildPending_ = false;
            int32_t windowType = APIWind_FloorPlanID;
            ACAPI_Automate(APIDo_RebuildID, &windowType, nullptr, nullptr);
        }
        // Covers a window change that comes between the opening and the end of input.
        // CompleteStartupWork clears the flag, so further window changes do not repeat the work.
        if (g_startupPending)
            CompleteStartupWork();
        break;
    }
    case APINotify_AllInputFinished:
        // Runs without looking at g_startupPending, so the templates and library kinds are
        // refreshed here even if a window change has done it already.
        CompleteStartupWork();
        break;
    case APINotify_ChangeLibrary:
        UpdateLibraryKinds();
        break;
    default:
        break;
    }
}

void CWoxSettings::ApplyPrefsChange(const CWoxPrefsRecord& previous)
{
    // The comparison is bounded by the field's size, so a value that fills it without a terminator
    // is not read past its end.
    bool languageChanged = std::strncmp(prefs_.langOverride, previous.langOverride, sizeof prefs_.langOverride) != 0;
    blocksXml_.Free();
    blocksXml_.ClearPath();
    blocksXml_.Load(true, nullptr);
    GetElemDoc().OnDataFolderChanged(&previous);
    RefreshAllPalettes(&previous);
    if (languageChanged) {
        // A changed language has the palettes closed and opened anew; their flags are stored
        // first, while it is still known which are open.
        StorePaletteFlags();
        CloseAllPalettes();
        RestorePalettes();
    }
}
