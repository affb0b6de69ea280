#pragma once
// The custom layer offsets dialog: picks, names, copies, deletes, loads, adds and saves the
// groups of one CWoxCustomLayerOffsets object and edits the current group's items, one row
// per layer (a label, and a check box and a length edit per side). Every change goes straight
// into the group objects; CWoxCustomLayerOffsets::RunDialog saves or restores the list.

#include <memory>
#include <string>
#include <vector>

#include "DG.h"
#include "UC.h"
#include "elements/CustomLayerOffsets.h"
#include "shell/host/DlgItemAnchors.h"
#include "ui/base/HotKeyObserver.h"

class CWoxCustomLayerOffsetsDlg : public DG::ModalDialog,
                                  public CWoxModalDlgHelp,
                                  public DG::ButtonItemObserver,
                                  public DG::UserControlObserver,
                                  public DG::TextEditBaseObserver,
                                  public DG::CheckItemObserver,
                                  public DG::RealEditObserver {
public:
    static constexpr int32_t kResource = 54;
    static constexpr int kBaseHeight = 211;
    static constexpr int kRowHeight = 50;
    static constexpr int kFirstRowTop = 155;
    enum Item : short {
        kOk = 1,
        kCancel = 2,
        kGroupPopup = 3,
        kProjectOnly = 4,
        kNew = 5,
        kDuplicate = 6,
        kDelete = 7,
        kLoadTypes = 8,
        kAddTypes = 9,
        kSaveAs = 10,
        kIdText = 13,
        kStatus = 14,
    };

    // One side of a row: its check box and length edit.
    struct CSideUI {
        std::unique_ptr<DG::CheckBox> check;
        std::unique_ptr<DG::LengthEdit> edit;
    };
    // One row: the label and the four sides of the current group's item at its index.
    struct CSingleLayerUI {
        size_t itemIndex = 0;
        std::unique_ptr<DG::StaticText> label;
        CSideUI sides[4];
    };

    CWoxCustomLayerOffsetsDlg(CWoxCustomLayerOffsets& offsets, const std::string& initialId);
    ~CWoxCustomLayerOffsetsDlg() override;

    // The group shown when the dialog closed (may be none).
    const CWoxCustomLayerOffsets::COffsetGroupPtr& Current() const { return current_; }

    void FillGroupPopup(const char* id, bool select);
    void SelectGroup(const CWoxCustomLayerOffsets::COffsetGroupPtr& group);
    void CheckIdUnique();

    // A button: the status cleared, then its work; a standard exception goes to the log
    // window and the dialog stays open.
    void OnButtonClicked(const DG::Item* button);
    // A row's check box: the tick into its item's side; with Shift held, every row's.
    void OnCheckItemChanged(const DG::Item* check);
    // A row's length edit: the value into its item's side.
    void OnRealEditChanged(const DG::Item* edit);

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;

private:
    void OnDuplicate();
    void OnDelete();
    void OnLoadTypes(bool replace);
    void OnSaveAs();
    void DestroyRows();
    // The current group's item of a row; null once no group is current or the row's item
    // is gone.
    CWoxCustomLayerOffsets::COffsetItem* RowItem(const CSingleLayerUI& row) const;
    // OK is refused while two groups that a save writes share an id; the id is shown.
    bool ShowDuplicateIds();
    void SetStatus(const std::string& text);

    CWoxCustomLayerOffsets& offsets_;
    std::string initialId_;
    DG::Button ok_, cancel_;
    UC::UC257 popup_;
    DG::CheckBox projectOnly_;
    DG::Button new_, duplicate_, delete_, loadTypes_, addTypes_, saveAs_;
    DG::TextEdit idText_;
    DG::StaticText status_;
    std::vector<std::unique_ptr<CSingleLayerUI>> rows_;
    DlgItemAnchors anchors_;
    CWoxCustomLayerOffsets::COffsetGroupPtr current_;
    bool deleted_ = false;
};
