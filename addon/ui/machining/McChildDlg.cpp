/*
 * Supplies the neutral behaviour of a machining page: it accepts no type code, adds nothing and
 * ignores the selection, so a page overrides just the calls it serves. The helper at the end
 * switches a page's controls through its dialog resource.
 */
#include "ui/machining/McChildDlg.h"

#include "GSResources.h"
#include "shell/WoxSettings.h"
#include "ui/machining/McToolPalette.h"

CWoxMcChildDlg::CWoxMcChildDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs, int32_t pageNumber,
                               const CWoxHotKeyDef* table)
    : CWoxToolChild(palette, tabs, pageNumber, table), palette_(palette)
{
}

CWoxMcChildDlg::~CWoxMcChildDlg() = default;

void CWoxMcChildDlg::ShowHelp() { WoxSettings().OpenHelp("qppalxplank"); }

bool CWoxMcChildDlg::AcceptsMcType(int32_t) { return false; }

bool CWoxMcChildDlg::NewMcOfType(int32_t) { return false; }

void CWoxMcChildDlg::SetSelectionInfo(CWoxPlankList&, const std::set<API_Guid>&) {}

void CWoxMcChildDlg::LoadFromSelection(const McSelectionInfo&) {}

void SetPageItemsEnabled(DG::Panel& page, bool enabled)
{
    // A page without a resource is left as it is, and ids with no live item are skipped.
    if (const GS::DialogResource* res = GS::FindDialog(page.GetResourceId()))
        for (const GS::DialogItemResource& r : res->items)
            if (DG::Item* item = page.GetItem(short(r.id)))
                item->SetStatus(enabled);
}
