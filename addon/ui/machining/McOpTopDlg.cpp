#include "ui/machining/McOpTopDlg.h"

#include "shell/WoxSettings.h"
#include "ui/base/PendingPage.h"
#include "ui/machining/McToolPalette.h"

namespace {

constexpr int32_t kToolsPage = 42;

}  // namespace

CWoxToolChild* CreateMcOpTopPage(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
{
    return new CWoxPendingPage(palette, tabs, kToolsPage);
}

int32_t SwitchOperationDialog(CWoxMcToolPalette&, int32_t index)
{
    if (index < 1 || index > 8 || index == 2 || index == 3)
        index = 1;
    WoxSettings().Prefs().mcPage = uint32_t(index);
    return index;
}
