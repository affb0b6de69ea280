#include "ui/machining/McOpTopDlg.h"

// The saw dialog is not built yet: its page (48) shows that it is not available yet.
CWoxMcChildDlg* CreateOpCutSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
{
    return CreateMcPendingOpDlg(palette, tabs, 48);
}
