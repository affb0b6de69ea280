#pragma once
// The script options dialog whose remembered values live in the preference store of the
// main configuration file (written back when the add-on unloads).

#include "shell/script/AcadLuaOptDlg.h"

class CWoxLuaOptDlg : public vx::CAcadLuaOptDlg {
public:
    // The options dialog of the interface language.
    CWoxLuaOptDlg();

    void StoreBlock(const char tag[4], int32_t size, int32_t version, const void* data) override;
    const char* FindBlock(const char tag[4], const DataBlockHeader** header) override;
};
