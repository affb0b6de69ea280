#include "scripting/WoxLuaOptDlg.h"

#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

int32_t OptionsDialogResId()
{
    CWoxEnv* env = GetWoxEnv();
    int32_t base = env != nullptr ? env->GetLangRecord().resBase : WoxEnvOwn().ConfigRecord().resBase;
    if (base == 0)
        base = 31200;
    return base + 11;
}

}  // namespace

CWoxLuaOptDlg::CWoxLuaOptDlg() : vx::CAcadLuaOptDlg(OptionsDialogResId()) {}

void CWoxLuaOptDlg::StoreBlock(const char tag[4], int32_t size, int32_t version, const void* data)
{
    WoxSettings().PrefStore().SetBlock(tag, size, version, data);
}

const char* CWoxLuaOptDlg::FindBlock(const char tag[4], const DataBlockHeader** header)
{
    return WoxSettings().PrefStore().Find(tag, header);
}
