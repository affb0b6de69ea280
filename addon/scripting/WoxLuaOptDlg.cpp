/*
 * Connects the script options dialog to the preference store and hands a script's help anchor to
 * the help part when the panel opens.
 */
#include "scripting/WoxLuaOptDlg.h"

#include <cstdio>
#include <string>

#include "shell/WoxEnv.h"
#include "shell/script/LuaHandler.h"
#include "shell/WoxSettings.h"

namespace {

int32_t OptionsDialogResId() { return CurrentLangResBase() + 11; }

}  // namespace

// help_ is given helpAnchor_ while it is still empty; PanelOpened fills it later.
CWoxLuaOptDlg::CWoxLuaOptDlg() : vx::CAcadLuaOptDlg(OptionsDialogResId()), help_(*this, helpAnchor_) {}

void CWoxLuaOptDlg::StoreBlock(const char tag[4], int32_t size, int32_t version, const void* data)
{
    WoxSettings().PrefStore().SetBlock(tag, size, version, data);
}

const char* CWoxLuaOptDlg::FindBlock(const char tag[4], const DataBlockHeader** header)
{
    return WoxSettings().PrefStore().Find(tag, header);
}

void CWoxLuaOptDlg::PanelOpened(const DG::PanelOpenEvent& ev)
{
    vx::CAcadLuaOptDlg::PanelOpened(ev);
    CLuaHandler* handler = AttachedHandler();
    std::string anchor;
    if (handler == nullptr || handler->State() == nullptr || !handler->GetGlobalStr("gHelpAnchor", anchor))
        return;
    // At most 255 characters are kept. The copy comes before OnDlgOpened so that the anchor is in
    // place by then.
    std::snprintf(helpAnchor_, sizeof helpAnchor_, "%s", anchor.c_str());
    help_.OnDlgOpened(*this);
}
