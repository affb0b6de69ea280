#pragma once
// The script options dialog whose remembered values live in the preference store of the
// main configuration file (written back when the add-on unloads). A script that sets the
// global "gHelpAnchor" gives the dialog a help anchor: the help key then opens the help at
// it, and the title shows the key.

#include "shell/script/AcadLuaOptDlg.h"
#include "ui/base/HotKeyObserver.h"

class CWoxLuaOptDlg : public vx::CAcadLuaOptDlg {
public:
    // The options dialog of the interface language.
    CWoxLuaOptDlg();

    void StoreBlock(const char tag[4], int32_t size, int32_t version, const void* data) override;
    const char* FindBlock(const char tag[4], const DataBlockHeader** header) override;
    void PanelOpened(const DG::PanelOpenEvent& ev) override;

    // Empty until a script's "gHelpAnchor" was taken when the dialog opened.
    const char* HelpAnchor() const { return helpAnchor_; }

private:
    char helpAnchor_[256] = {};
    // The help part observes the same panel on its own: as a second base its PanelOpened
    // would be this class's too and run twice.
    CWoxModalDlgHelp help_;
};
