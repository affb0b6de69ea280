/*
 * Holds the single HostUi state and the host operations that read or change it. The Host_
 * functions and the selector handlers check their pointers, then work on the instance from
 * HostUi::Get, so an add-on's calls and the code driving the host see the same menus, windows,
 * keys and clock. Control goes back into the add-on through the handlers it installed, when a menu
 * is invoked or a project event is delivered. A menu has to be registered before its handler can
 * be installed, and needs that handler before it can be invoked.
 */
#include "HostUi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "ApiWinServices.h"
#include "DGHost.h"
#include "HostApp.h"
#include "HostOpsImpl.h"
#include "HostPaths.h"
#include "Selectors.h"

namespace hostapp {

// The instance is created on first use and stays at one address; Reset assigns over it, so
// references obtained earlier remain valid.
HostUi& HostUi::Get()
{
    static HostUi ui;
    return ui;
}

GSErrCode HostUi::RegisterMenu(uint16_t menuId, uint16_t promptId, int32_t posCode, int32_t flags)
{
    // Menu ids stay unique in the list, since the handler lookup stops at the first match. A
    // repeated id is refused and the existing entry is left as it was.
    for (const auto& m : menus_)
        if (m.menuStrResID == menuId)
            return APIERR_BADID;
    RegisteredMenu m;
    m.menuStrResID = menuId;
    m.promptStrResID = promptId;
    m.posCode = posCode;
    m.flags = flags;
    menus_.push_back(m);
    return NoError;
}

// Installing again for the same menu replaces the handler and context; an id that was not
// registered gives APIERR_BADID.
GSErrCode HostUi::InstallMenuHandler(uint16_t menuId, APIMenuCommandProc handler, void* context)
{
    for (auto& m : menus_) {
        if (m.menuStrResID == menuId) {
            m.handler = handler;
            m.context = context;
            return NoError;
        }
    }
    return APIERR_BADID;
}

GSErrCode HostUi::InvokeMenu(uint16_t menuId, int32_t itemIndex)
{
    for (const auto& m : menus_) {
        // An id of 0 skips nothing, so the first registered menu is taken. The search ends at the
        // first match even when that menu has no handler.
        if (menuId != 0 && m.menuStrResID != menuId)
            continue;
        if (m.handler == nullptr)
            return APIERR_MISSINGCODE;
        API_MenuParams params{};
        params.menuResID = m.menuStrResID;
        params.itemIndex = itemIndex;
        // Palettes the command closed are deleted once it has returned.
        hostdg::EventScope scope;
        return m.handler(&params);
    }
    return APIERR_BADID;
}

GSErrCode HostUi::CatchProjectEvent(int32_t mask, APIProjectEventHandlerProc handler)
{
    projectHandler_ = handler;
    // One handler is held at a time, so a new call replaces the previous one. A null handler also
    // clears the mask, which ends delivery.
    projectMask_ = handler != nullptr ? mask : 0;
    return NoError;
}

bool HostUi::DeliverProjectEvent(int32_t code, int32_t param, GSErrCode* answer)
{
    // Quit is noted before the handler is looked at, so QuitDelivered turns true even when nobody
    // asked for the event.
    if (code == APINotify_Quit)
        quitDelivered_ = true;
    // Codes are bits: one bit shared with the mask is enough for delivery. When this returns
    // false, *answer is left untouched.
    if (projectHandler_ == nullptr || (projectMask_ & code) == 0)
        return false;
    hostdg::EventScope scope;
    GSErrCode err = projectHandler_(code, param);
    if (answer != nullptr)
        *answer = err;
    return true;
}

void HostUi::Report(const std::string& text)
{
    report_.push_back(text);
    if (echoReport_) {
        std::fputs(text.c_str(), stdout);
        // Only the echo gets the missing line end; the stored report line stays exactly as it was
        // passed.
        if (text.empty() || text.back() != '\n')
            std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void HostUi::SetKeyDown(int32_t virtKey, bool down)
{
    // Removing the key first keeps it in the list at most once, so repeated presses are undone by
    // a single release.
    keysDown_.erase(std::remove(keysDown_.begin(), keysDown_.end(), virtKey), keysDown_.end());
    if (down)
        keysDown_.push_back(virtKey);
}

bool HostUi::IsKeyDown(int32_t virtKey) const
{
    return std::find(keysDown_.begin(), keysDown_.end(), virtKey) != keysDown_.end();
}

namespace {

// The host's version information: a marker and the translation value (language id,
// code page), as "\VarFileInfo\Translation" gives it.
struct VersionBlock {
    // The fields take 4 + 2 + 2 = 8 bytes. Language and code page must stay adjacent and in this
    // order, because Host_VerQueryValueA hands out both as one 4-byte value.
    char marker[4];
    uint16_t language;
    uint16_t codePage;
};

bool IsCompanionFile(const char* filename)
{
    return filename != nullptr && strcasecmp(filename, kHostCompanionWin) == 0;
}

GSErrCode DbGetCurrentWindow(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    auto* info = static_cast<API_WindowInfo*>(par1);
    std::memset(info, 0, sizeof *info);
    info->typeID = HostUi::Get().CurrentWindowType();
    return NoError;
}

GSErrCode DbGetCurrentDatabase(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    auto* info = static_cast<API_DatabaseInfo*>(par1);
    std::memset(info, 0, sizeof *info);
    info->typeID = HostUi::Get().CurrentDatabaseType();
    // A section or elevation database is known by its element's GUID.
    info->linkedElement = info->databaseUnId = HostUi::Get().CurrentDatabaseElement();
    return NoError;
}

// Switches the database and leaves the window alone, so the two may differ afterwards. A type
// outside the five listed is refused before anything changes.
GSErrCode DbChangeCurrentDatabase(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    const auto* info = static_cast<const API_DatabaseInfo*>(par1);
    int32_t type = info->typeID;
    if (type != APIWind_FloorPlanID && type != APIWind_SectionID && type != APIWind_3DModelID &&
        type != APIWind_ElevationID && type != APIWind_InteriorElevationID)
        return APIERR_BADDATABASE;
    // For the linked types linkedElement wins and databaseUnId is the fallback.
    // DbGetCurrentDatabase fills both with the same GUID, so passing its record back restores the
    // same database. The floor plan and the 3D model drop any GUID given.
    const bool linked = type == APIWind_SectionID || type == APIWind_ElevationID || type == APIWind_InteriorElevationID;
    HostUi::Get().SetCurrentDatabaseType(type, !linked                             ? APINULLGuid
                                              : info->linkedElement != APINULLGuid ? info->linkedElement
                                                                                   : info->databaseUnId);
    return NoError;
}

GSErrCode DoRebuild(void*, void*, void*)
{
    HostUi::Get().CountRebuild();
    return NoError;
}

// The initializer runs during static initialization, which is what registers these handlers. The
// && chain stops at the first registration that returns false, and the ones after it are then not
// attempted.
const bool kHostUiRegistered = RegisterSelector(SelectorOp::Database, APIDb_GetCurrentWindowID, &DbGetCurrentWindow) &&
                          RegisterSelector(SelectorOp::Automate, APIDo_RebuildID, &DoRebuild) &&
                          RegisterSelector(SelectorOp::Database, APIDb_GetCurrentDatabaseID, &DbGetCurrentDatabase) &&
                          RegisterSelector(SelectorOp::Database, APIDb_ChangeCurrentDatabaseID, &DbChangeCurrentDatabase);

}  // namespace

}  // namespace hostapp

using hostapp::HostUi;

GSErrCode Host_ACAPI_Register_Menu(uint16_t menuStrResID, uint16_t promptStrResID, int32_t menuPosCode, int32_t menuFlags)
{
    return HostUi::Get().RegisterMenu(menuStrResID, promptStrResID, menuPosCode, menuFlags);
}

GSErrCode Host_ACAPI_Install_MenuHandler(uint16_t menuStrResID, APIMenuCommandProc handler, void* context)
{
    if (handler == nullptr)
        return APIERR_BADPARS;
    return HostUi::Get().InstallMenuHandler(menuStrResID, handler, context);
}

GSErrCode Host_ACAPI_Notify_CatchProjectEvent(int32_t eventMask, APIProjectEventHandlerProc handler)
{
    return HostUi::Get().CatchProjectEvent(eventMask, handler);
}

GSErrCode Host_ACAPI_WriteReport(const char* text, bool withDial)
{
    if (text == nullptr)
        return APIERR_BADPARS;
    // The report window shows the line either way; its alert needs no answer.
    (void)withDial;
    HostUi::Get().Report(text);
    return NoError;
}

GSErrCode Host_GetModuleFileNameA(void* module, char* filename, uint32_t size, uint32_t* length)
{
    if (filename == nullptr || size == 0)
        return APIERR_BADPARS;
    int n = std::snprintf(filename, size, "%s", module == nullptr ? hostapp::kHostExeWin : hostapp::kAddOnModuleWin);
    // snprintf returns the full length even when it cuts the text, so the length is capped at what
    // fits. The 30-character path of the executable in a buffer of 10 gives 9 characters, a
    // terminating null and a length of 9.
    if (length != nullptr)
        *length = uint32_t(std::min<int>(n, int(size) - 1));
    return NoError;
}

// First of three steps: the caller allocates this size, fills it with Host_GetFileVersionInfoA and
// reads it with Host_VerQueryValueA. A language of 0 means there is no version information, so
// both file calls answer APIERR_BADNAME.
GSErrCode Host_GetFileVersionInfoSizeA(const char* filename, uint32_t* size)
{
    if (size == nullptr)
        return APIERR_BADPARS;
    *size = 0;
    if (!hostapp::IsCompanionFile(filename) || HostUi::Get().HostLanguage() == 0)
        return APIERR_BADNAME;
    *size = sizeof(hostapp::VersionBlock);
    return NoError;
}

GSErrCode Host_GetFileVersionInfoA(const char* filename, uint32_t size, void* data)
{
    if (data == nullptr)
        return APIERR_BADPARS;
    if (!hostapp::IsCompanionFile(filename) || HostUi::Get().HostLanguage() == 0)
        return APIERR_BADNAME;
    if (size < sizeof(hostapp::VersionBlock))
        return APIERR_BADPARS;
    hostapp::VersionBlock b{{'W', 'V', 'E', 'R'}, uint16_t(HostUi::Get().HostLanguage()), 1252};
    std::memcpy(data, &b, sizeof b);
    return NoError;
}

// The buffer returned points into the caller's block, so it lasts only as long as that block. The
// marker must match first, which rejects blocks that Host_GetFileVersionInfoA did not fill.
GSErrCode Host_VerQueryValueA(const void* block, const char* subBlock, void** buffer, uint32_t* length)
{
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr)
        return APIERR_BADPARS;
    *buffer = nullptr;
    *length = 0;
    auto* b = static_cast<const hostapp::VersionBlock*>(block);
    if (std::memcmp(b->marker, "WVER", 4) != 0 || strcasecmp(subBlock, "\\VarFileInfo\\Translation") != 0)
        return APIERR_BADNAME;
    *buffer = const_cast<uint16_t*>(&b->language);
    *length = 4;
    return NoError;
}

// A key that is down gives 0x8000 - 0x10000 = -32768, the 16-bit value with just its top bit set,
// so callers may test either the sign or that bit.
GSErrCode Host_GetKeyState(int32_t virtKey, int16_t* state)
{
    if (state == nullptr)
        return APIERR_BADPARS;
    *state = HostUi::Get().IsKeyDown(virtKey) ? int16_t(0x8000 - 0x10000) : 0;
    return NoError;
}

GSErrCode Host_SHGetSpecialFolderPathA(char* path, int32_t csidl, bool)
{
    if (path == nullptr)
        return APIERR_BADPARS;
    // The path is emptied before the folder is checked, so a refused csidl leaves an empty string.
    // The caller's buffer is taken to hold kWinMaxPath characters.
    path[0] = '\0';
    if (csidl != CSIDL_PERSONAL)
        return APIERR_BADPARS;
    // Windows gives folders without their trailing backslash.
    std::string folder = hostapp::kUserFolderWin;
    folder.pop_back();
    std::snprintf(path, kWinMaxPath, "%s", folder.c_str());
    return NoError;
}

GSErrCode Host_GetTickCount(uint32_t* ticks)
{
    if (ticks == nullptr)
        return APIERR_BADPARS;
    *ticks = HostUi::Get().TickCount();
    return NoError;
}
