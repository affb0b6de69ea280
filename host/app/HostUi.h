#pragma once
// The parts of the application an add-on meets outside the model: its menus, the project
// events it asked for, the current window, view rebuilds, the report window and the
// Windows services (version information, key state, special folders). The
// scenario and the tests drive them.

#include <cstdint>
#include <string>
#include <vector>

#include "ApiNotify.h"

namespace hostapp {

struct RegisteredMenu {
    uint16_t menuStrResID = 0;
    uint16_t promptStrResID = 0;
    int32_t posCode = 0;
    int32_t flags = 0;
    APIMenuCommandProc handler = nullptr;
    void* context = nullptr;
};


class HostUi {
public:
    static HostUi& Get();
    // Back to the state of a host just started: no menus, no event handler, the floor plan,
    // no report lines, no key down, the clock at 0.
    void Reset() { *this = HostUi(); }

    // --- menus ---
    const std::vector<RegisteredMenu>& Menus() const { return menus_; }
    GSErrCode RegisterMenu(uint16_t menuId, uint16_t promptId, int32_t posCode, int32_t flags);
    GSErrCode InstallMenuHandler(uint16_t menuId, APIMenuCommandProc handler, void* context);
    // Chooses an item of a registered menu (the first menu when menuId is 0); the
    // handler's answer, or an error when there is no such menu or no handler.
    GSErrCode InvokeMenu(uint16_t menuId, int32_t itemIndex);

    // --- project events ---
    GSErrCode CatchProjectEvent(int32_t mask, APIProjectEventHandlerProc handler);
    // Delivers an event to the installed handler when its mask holds the code. False when
    // nobody asked for it; the handler's answer goes to *answer.
    bool DeliverProjectEvent(int32_t code, int32_t param, GSErrCode* answer = nullptr);
    bool HasProjectEventHandler() const { return projectHandler_ != nullptr; }
    bool QuitDelivered() const { return quitDelivered_; }

    // --- windows and views ---
    int32_t CurrentWindowType() const { return windowType_; }
    // Changing the window also makes its database current.
    void SetCurrentWindowType(int32_t type) { SetCurrentWindow(type, APINULLGuid); }
    // A section or elevation window shows the section element it is linked to.
    void SetCurrentWindow(int32_t type, const API_Guid& element)
    {
        windowType_ = databaseType_ = type;
        windowElement_ = databaseElement_ = element;
    }
    // The section element a section or elevation window shows (null for other windows).
    const API_Guid& CurrentWindowElement() const { return windowElement_; }
    // The current database may differ from the window while an add-on works in another one.
    int32_t CurrentDatabaseType() const { return databaseType_; }
    void SetCurrentDatabaseType(int32_t type, const API_Guid& element = APINULLGuid)
    {
        databaseType_ = type;
        databaseElement_ = element;
    }
    const API_Guid& CurrentDatabaseElement() const { return databaseElement_; }
    int32_t RebuildCount() const { return rebuildCount_; }
    void CountRebuild() { ++rebuildCount_; }

    // --- the report window ---
    void Report(const std::string& text);
    const std::vector<std::string>& ReportLines() const { return report_; }
    // Also print report lines to standard output (the driver does).
    void SetEchoReport(bool on) { echoReport_ = on; }

    // --- Windows services ---
    // The language id in the version information of the host's companion file; 0: the
    // file has no version information.
    void SetHostLanguage(int32_t languageId) { languageId_ = languageId; }
    int32_t HostLanguage() const { return languageId_; }
    void SetKeyDown(int32_t virtKey, bool down);
    bool IsKeyDown(int32_t virtKey) const;
    // The host clock in milliseconds (GetTickCount). It stands still unless advanced, so
    // rules such as "at most once per second" are tested without waiting.
    uint32_t TickCount() const { return ticks_; }
    void AdvanceClock(uint32_t ms) { ticks_ += ms; }
    void SetClock(uint32_t ticks) { ticks_ = ticks; }

private:
    HostUi() = default;

    std::vector<RegisteredMenu> menus_;
    int32_t projectMask_ = 0;
    APIProjectEventHandlerProc projectHandler_ = nullptr;
    bool quitDelivered_ = false;
    int32_t windowType_ = APIWind_FloorPlanID;
    int32_t databaseType_ = APIWind_FloorPlanID;
    API_Guid windowElement_ = APINULLGuid;
    API_Guid databaseElement_ = APINULLGuid;
    int32_t rebuildCount_ = 0;
    std::vector<std::string> report_;
    bool echoReport_ = false;
    uint32_t ticks_ = 0;
    int32_t languageId_ = 0;
    std::vector<int32_t> keysDown_;
};

// The host's executable and its companion file, whose version information carries the
// interface language.
constexpr const char* kHostExeWin = "c:\\program files\\host\\Host.exe";
constexpr const char* kHostCompanionWin = "c:\\program files\\host\\Host.dll";
constexpr const char* kAddOnModuleWin = "c:\\program files\\host\\add-ons\\woxbuilder\\Woxbuilder.apx";

}  // namespace hostapp
