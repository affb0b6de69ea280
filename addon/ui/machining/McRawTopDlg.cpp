#include "ui/machining/McRawTopDlg.h"

#include <stdexcept>

#include "ui/base/PendingPage.h"
#include "ui/machining/McToolPalette.h"

namespace {

constexpr int32_t kManualEditPage = 43;

}  // namespace

CWoxToolChild* CreateMcRawTopPage(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
{
    return new CWoxPendingPage(palette, tabs, kManualEditPage);
}

void ShowRawDialogForType(CWoxMcToolPalette&, int32_t) {}

void StartNewMachining(CWoxMcToolPalette&, int32_t)
{
    throw std::runtime_error("StartNewMachining: the manual machining dialogs are not available yet");
}
