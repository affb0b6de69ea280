#pragma once
// The machining palette: three collapsible sections (the machining list, the tools with the
// current operation dialog, the manual edit with the current raw machining dialog). It
// follows the host selection, rebuilds its list from the selected pieces and hands the
// list's tree selection to the other two sections.

#include <cstdint>
#include <memory>
#include <set>

#include "shell/host/AcadElemNotify.h"
#include "shell/host/AcadRollDown.h"
#include "ui/base/ToolPaletteBase.h"
#include "ui/machining/McListDlg.h"

class CWoxMcChildDlg;
class CWoxOpEditBase;
class CWoxOpEnv;
class CWoxToolChild;

class CWoxMcToolPalette : public CWoxToolPaletteBase,
                          public vx::CAcadRollDownHandler,
                          public vx::IAcadElemNotifyEvents {
public:
    static constexpr int32_t kResNumber = 40;
    static constexpr int32_t kSections = 3;

    CWoxMcToolPalette();
    ~CWoxMcToolPalette() override;

    // --- the palette
    void RecreatePage(const void* context) override;
    void Detach() override;
    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelClosed(const DG::PanelCloseEvent& ev) override;

    // --- the sections
    void GetClientRect(DG::Rect& rect) override;
    void SetClientRect(const DG::Rect& rect) override;
    DG::Panel* GetPanel() override;
    void OnToggled(vx::CAcadRollDownChild* section) override;
    void OnUserToggled(vx::CAcadRollDownChild* section) override;
    // The hot keys of the pages in expanded sections are registered, the others' not.
    void UpdatePageHotKeys();
    vx::CAcadRollDownChild& Section(int32_t index) { return *sections_[index]; }

    // --- the host's notifications
    void OnElemNew(const API_Element& elem, const vx::AcadEventInfo& info) override;
    void OnElemChanged(const API_Element& elem, const vx::AcadEventInfo& info) override;
    void OnElemDeleted(const API_Element& elem, const vx::AcadEventInfo& info) override;
    void OnBeginEvents(const vx::AcadEventInfo&) override {}
    void OnEndEvents(const vx::AcadEventInfo& info) override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;
    void OnUndoLostElem(vx::CAcadElemNotify&) override;
    void OnProjectEvent(int32_t, int32_t) override {}

    // --- the list
    // Lists the selected pieces anew, then tells every page.
    void RefreshFromSelection();
    // The same after pieces changed (a command of the list, the host's events, another
    // page's command): the tree loses its selection as on any refresh, but a raw dialog
    // holding a new machining keeps it, enabled.
    void RefreshAfterChange();
    // The list's tree selection drives the tools and manual edit sections.
    void OnMcTreeSelChanged();
    // False, after listing the pieces anew, when a listed piece changed since it was listed
    // (by a command of another page, say): the list's indexes no longer hold.
    bool EnsureListCurrent();
    McListData& ListData() { return list_; }
    // Re-applies every operation selected in the list with the edit data, as one undoable
    // command in the environment; the machinings selected with them are passed over, and a
    // piece that can no longer be opened is skipped. Nothing at all (no undo step) when no
    // entry is selected. The list is made anew afterwards, also after a failure, which comes
    // out after the undo step has ended.
    void ApplyEditedOperation(const CWoxOpEditBase& edit, CWoxOpEnv& env);

    // --- the pages
    CWoxMcListDlg* ListPage() const { return listPage_.get(); }
    CWoxToolChild* ToolsPage() const { return toolsPage_.get(); }
    CWoxToolChild* RawTopPage() const { return rawTopPage_.get(); }
    CWoxMcChildDlg* OperationDialog() const { return opDialog_.get(); }
    CWoxMcChildDlg* RawDialog() const { return rawDialog_.get(); }
    // The tab controls below the tools page and the manual edit page, where the current
    // operation dialog and raw dialog are shown.
    DG::TabControl& OperationTabs() { return *tabs_[2]; }
    DG::TabControl& RawTabs() { return *tabs_[4]; }
    // The dialog becomes the current one (owned by the palette), replacing the one before
    // after cancelling any running input; null removes it.
    void SetOperationDialog(CWoxMcChildDlg* dialog);
    void SetRawDialog(CWoxMcChildDlg* dialog);
    // The raw dialog is deleted, any running input cancelled first.
    void DeleteRawDialog() { SetRawDialog(nullptr); }

private:
    void BuildSection(int32_t index, DG::TabControl& upper, DG::TabControl* lower, const char* title);
    void StoreSectionStates();
    void ForwardSelectionToOperationDialog(const API_Element* elem, const API_Neig* item);
    void NoteListedChange(const API_Guid& guid);
    void ReplaceDialog(std::unique_ptr<CWoxMcChildDlg>& slot, CWoxMcChildDlg* dialog, DG::TabControl& tabs);

    DG::StaticText hidden_;
    std::unique_ptr<vx::CAcadRollDownChild> sections_[kSections];
    // 0 the list page's; 1, 2 the tools page's and the operation dialog's; 3, 4 the manual
    // edit page's and the raw dialog's.
    std::unique_ptr<DG::TabControl> tabs_[5];
    McListData list_;
    std::unique_ptr<CWoxMcListDlg> listPage_;
    std::unique_ptr<CWoxToolChild> toolsPage_;
    std::unique_ptr<CWoxMcChildDlg> opDialog_;
    std::unique_ptr<CWoxToolChild> rawTopPage_;
    std::unique_ptr<CWoxMcChildDlg> rawDialog_;
    bool listening_ = false;
    // A listed piece was changed, deleted or brought back by the host's events of this batch.
    bool listedChanged_ = false;
    bool rebuildingAfterChange_ = false;
};

// true opens the machining palette, or asks it to close when it is open (then false);
// false answers true when it is closed.
bool ToggleMcToolPalette(int32_t action);
// The open machining palette, or null; the manager updates its title, rebuilds its page and
// closes it through it.
CWoxToolPaletteBase* GetMcToolPalette();
CWoxMcToolPalette* GetOpenMcToolPalette();
