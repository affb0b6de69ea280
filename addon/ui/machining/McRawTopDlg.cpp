/*
 * Starts a machining of the type chosen in the popup and writes a raw dialog's values into the
 * model. A choice goes to StartNewMachining, which has ShowRawDialogForType supply a dialog for
 * the code and then asks that dialog for a new machining. ApplyRawMachining is the way back: it
 * adds copies to the selected pieces or edits the machinings selected in the list. The palette
 * owns the dialog, so it is fetched from there again after a step that may replace it.
 */
#include "ui/machining/McRawTopDlg.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machining/McList.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/AcadRollDown.h"
#include "shell/host/UC257ItemList.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/McListDlg.h"
#include "ui/machining/McRawDlg.h"
#include "ui/machining/McToolPalette.h"

namespace {

constexpr int32_t kSelectText = 122;
constexpr uint32_t kAddTargetFlags = 0x76005;
constexpr int32_t kMergeLevel = 3;

}  // namespace

// --- the manual edit page

CWoxMcRawTopDlg::CWoxMcRawTopDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxMcChildDlg(palette, tabs, kPageNumber), popup_(*this, kTypePopup)
{
    // 1.
    popup_.Attach(*this);
    // 2.
    const std::map<int32_t, std::string> names = LoadMcTypeNames();
    // The prompt comes first and the codes follow it, so 19 codes give 20 entries. SetItem counts
    // from 0 while the popup's value counts from 1: code 101 is item 1 here and value 2 in
    // UserControlChanged.
    UC257ItemList list;
    list.Resize(int32_t(std::size(kRawPopupCodes)) + 1);
    list.SetItem(0, WoxSettings().GetResStdString(kSelectText).c_str(), 0, 0);
    for (size_t i = 0; i < std::size(kRawPopupCodes); ++i) {
        char name[256];
        GetMcTypeName(names, kRawPopupCodes[i], name, sizeof name, true);
        list.SetItem(int32_t(i) + 1, name, 0, 0);
    }
    list.Apply(popup_);
    popup_.SetValue(1);
}

CWoxMcRawTopDlg::~CWoxMcRawTopDlg() { popup_.Detach(*this); }

void CWoxMcRawTopDlg::UserControlChanged(const DG::UserControlChangeEvent&)
{
    // The value is read before the popup goes back to the prompt, which lets the same type be
    // chosen twice running. Value 1 is the prompt and starts nothing; value 2 gives code 101 and
    // value 20 gives kRawPopupCodes[18], code 401.
    const int32_t v = popup_.GetValue();
    popup_.SetValue(1);
    if (v >= 2 && size_t(v - 2) < std::size(kRawPopupCodes)) {
        const int32_t code = kRawPopupCodes[v - 2];
        ReportCallbackErrors([&] { StartNewMachining(McPalette(), code); });
    }
}

CWoxToolChild* CreateMcRawTopPage(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
{
    return new CWoxMcRawTopDlg(palette, tabs);
}

// --- the palette's operations

void StartNewMachining(CWoxMcToolPalette& palette, int32_t code)
{
    // 1.
    std::unique_ptr<CWoxOpEnv> env;
    // env lives to the end of the function, so an environment made here covers all the dialog work
    // below.
    CreateOpEnvIfNone(env);
    // 2.
    ShowRawDialogForType(palette, code);
    // 3.
    if (CWoxMcChildDlg* dialog = palette.RawDialog()) {
        // A dialog kept from before may have been disabled by the list's selection, so it is
        // enabled again before it takes the new machining.
        SetPageItemsEnabled(*dialog, true);
        dialog->NewMcOfType(code);
    }
}

void ShowRawDialogForType(CWoxMcToolPalette& palette, int32_t code)
{
    // 1.
    if (palette.RawDialog() != nullptr && palette.RawDialog()->AcceptsMcType(code))
        return;
    // 2.
    palette.DeleteRawDialog();
    // The old dialog is gone before its successor is built on the same tab control. The tab item
    // is appended once and reused by later dialogs.
    DG::TabControl& tabs = palette.RawTabs();
    if (tabs.GetTabItemCount() < 1)
        tabs.AppendItem();
    CWoxMcRawDlg* dialog = CreateRawDialog(palette, tabs, code);
    if (dialog == nullptr) {
        palette.Relayout(nullptr, false);
        return;
    }
    // 3.
    ShowRawDialog(palette, dialog);
}

void ShowRawDialog(CWoxMcToolPalette& palette, CWoxMcChildDlg* dialog)
{
    DG::TabControl& tabs = palette.RawTabs();
    palette.SetRawDialog(dialog);
    SetPageItemsEnabled(*dialog, true);
    try {
        dialog->LoadSettings();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
    tabs.SelectItem(1);
    palette.Relayout(nullptr, false);
    palette.UpdatePageHotKeys();
}

void ApplyRawMachining(CWoxMcToolPalette& palette, const CWoxMcBase& m, const double mask[kMcEditMaskSize],
                       bool isNew, CWoxOpEnv& env, CWoxMcChildDlg& dialog)
{
    if (isNew) {
        // 1.
        CWoxPlankList planks;
        // The targets are gathered before the command starts. Each piece gets its own clone, so m
        // stays with the caller.
        planks.AddSelected(API_ObjectID, kAddTargetFlags);
        // 2.
        try {
            RunUndoableCommand([&] {
                env.Begin(true);
                for (const CWoxPlankList::Entry& e : planks.Entries()) {
                    if (e.piece == nullptr)
                        continue;
                    e.piece->GetMcList().AddMerged(McOwned(m.Clone()), kMergeLevel);
                    e.piece->UpdateDependents();
                }
                CloseCommandEnv(env);
            });
        } catch (...) {
            palette.RefreshAfterChange();
            throw;
        }
        palette.RefreshAfterChange();
        return;
    }
    // A list older than the model names machinings by places they no longer hold: it is
    // listed anew and nothing is edited.
    if (!palette.EnsureListCurrent())
        return;
    // 1. Only machinings the dialog edits: a selection of other types (kept while the
    // dialog was started from the popup) is passed over.
    std::vector<const McTreeEntry*> selected;
    if (palette.ListPage() != nullptr)
        CollectSelectedMachinings(palette.ListData(), palette.ListPage()->Tree(), selected, 2);
    std::vector<const McTreeEntry*> edited;
    for (const McTreeEntry* e : selected)
        if (e->kind == McTreeEntry::kMachining && dialog.AcceptsMcType(e->type))
            edited.push_back(e);
    // Leaving before the command starts means that a selection with nothing to edit makes no undo
    // step.
    if (edited.empty())
        return;
    // 2.
    try {
        RunUndoableCommand([&] {
            env.Begin(true);
            CWoxSettings& settings = WoxSettings();
            IWoxPlankHandler* piece = nullptr;
            const API_Guid* pieceGuid = nullptr;
            for (const McTreeEntry* e : edited) {
                // Neighbouring entries of one piece share a lookup: for pieces A, A, B the handler
                // is fetched twice. A piece that is not found stays null, and its entries are
                // passed over.
                if (pieceGuid == nullptr || !(*pieceGuid == e->piece)) {
                    pieceGuid = &e->piece;
                    piece = settings.FindPlankHandler(e->piece, false);
                }
                if (piece == nullptr)
                    continue;
                CWoxMcList& mcs = piece->GetMcList();
                CWoxMcBase& target = mcs.At(CheckedMcIndex(e->index, mcs.Size()));
                // The type noted in the list entry was tested above; this tests the code of the
                // machining now at that index, before anything is changed.
                if (!dialog.AcceptsMcType(target.GetCode()))
                    continue;
                piece->GetOpContainer().FreezeOpOf(target);
                target.ApplyEdit(m, mask);
            }
            CloseCommandEnv(env);
        });
    } catch (...) {
        palette.RefreshAfterChange();
        throw;
    }
    palette.RefreshAfterChange();
}
