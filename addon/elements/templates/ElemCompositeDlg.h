#pragma once
// The composite element types dialog ("Custom Elements"): the composites of the template
// store with their template's tag values, id, stamp text, project-only flag and layers (each
// a layer type in a slot), the layer dialog for the layer types, and loading, merging and
// saving the store's instances as a file. It edits the store in place; its runner
// (CWoxElemTemplates::RunCompositeDlg) saves the store after OK and puts it back after Cancel.

#include <string>
#include <vector>

#include "DG.h"
#include "DGItems.h"
#include "UC.h"
#include "elements/templates/ElemTemplateSettings.h"
#include "elements/templates/ElemTemplates.h"
#include "shell/host/DlgItemAnchors.h"
#include "ui/base/HotKeyObserver.h"

class CWoxElemCompositeDlg : public DG::ModalDialog,
                             public CWoxModalDlgHelp,
                             public DG::SplitButtonObserver,
                             public DG::ButtonItemObserver,
                             public DG::UserControlObserver,
                             public DG::TextEditBaseObserver,
                             public DG::RealEditObserver,
                             public DG::ListBoxObserver,
                             public DG::CheckItemObserver,
                             public IWoxElemTemplateSettingsObserver {
public:
    static constexpr int32_t kResource = 52;
    static constexpr int32_t kDragIcon = 32673;
    static constexpr int32_t kPathSize = 260;  // kTemplatePathRecordSize
    enum Item : short {
        kOk = 1,
        kCancel = 2,
        kComposites = 3,
        kNew = 4,
        kDuplicate = 5,
        kDelete = 6,
        kLoadTypes = 7,
        kAddTypes = 8,
        kSaveAs = 9,
        kBasedOn = 13,
        kId = 15,
        kStamp = 17,
        kTextEditor = 18,
        kLengthEditor = 19,
        kRealEditor = 20,
        kPopupEditor = 21,
        kTags = 23,
        kLayerType = 24,
        kLayers = 26,
        kAddBefore = 27,
        kAddAfter = 28,
        kEditLayer = 29,
        kDeleteLayer = 30,
        kTotal = 31,
        kAnchorFront = 34,
        kAnchorBack = 36,
        kSlot = 38,
        kFollow = 40,
        kSpaceBefore = 42,
        kStatus = 43,
        kLocal = 44,
        kEnableEditing = 45,
    };

    explicit CWoxElemCompositeDlg(CWoxElemTemplates& store);
    ~CWoxElemCompositeDlg() override;

    // Set before Invoke; after OK the composite current at that moment.
    std::string& CurrentId() { return currentId_; }

    CWoxElemTemplates::CParsedInstancePtr GetCurrentComposite() const;
    CWoxElemTemplates::CParsedTemplatePtr SelectedTemplate() const;
    // The layer entry of the selected row of list 26 in the current composite and the row;
    // null (row 0 when there is no valid row) without one.
    CWoxCompositeLayer* GetSelectedLayer(short& row) const;
    void ShowComposite();
    void ShowSelectedLayer();
    void FillLayerList(short row);
    void RenumberLayerTypes(short row);
    void UpdateStates(bool validate = true);
    void NewComposite(const CWoxElemTemplates::CParsedInstancePtr& source);
    void DeleteComposite();
    void DeleteAll();
    void LoadTypes(bool replace);
    void SaveAs();
    void AddLayer(int where);
    void DeleteLayer();
    void MoveLayer(short from, short to);
    void EditLayer();
    void SetupLayerList();

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelResized(const DG::PanelResizeEvent& ev) override;
    void SplitButtonClicked(const DG::ButtonClickEvent& ev) override;
    void SplitButtonPopupChanged(const DG::SplitButtonChangeEvent& ev) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void ListBoxSelectionChanged(const DG::ListBoxSelectionEvent& ev) override;
    void ListBoxMouseMoved(const DG::ListBoxMouseMoveEvent& ev) override;
    void ListBoxItemDragged(const DG::ListBoxDragEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void OnTagValueChanged() override;

private:
    void OnButton(const DG::Item* source);
    void SetStatus(const std::string& text);
    // The last import or export path ("WECC"), always terminated.
    void ReadPathPref(char (&path)[kPathSize]) const;
    void RefillAfterStoreChange(const std::string& compositeId, short row);

    CWoxElemTemplates* store_;
    std::string currentId_;
    std::vector<CWoxElemTemplates::CParsedInstancePtr> composites_;
    std::vector<CWoxElemTemplates::CParsedInstancePtr> layerTypes_;
    std::vector<CWoxElemTemplates::CParsedTemplatePtr> templates_;
    CWoxElemTemplateSettings tags_;
    DlgItemAnchors anchors_;

    DG::Button ok_;
    DG::Button cancel_;
    UC::UC257 compositesPopup_;
    DG::Button new_;
    DG::Button duplicate_;
    DG::SplitButton delete_;
    DG::Button loadTypes_;
    DG::Button addTypes_;
    DG::Button saveAs_;
    UC::UC257 basedOn_;
    DG::TextEdit id_;
    DG::TextEdit stamp_;
    DG::TextEdit textEditor_;
    DG::LengthEdit lengthEditor_;
    DG::RealEdit realEditor_;
    UC::UC257 popupEditor_;
    DG::SingleSelListBox tagList_;
    UC::UC257 layerType_;
    DG::SingleSelListBox layerList_;
    DG::Button addBefore_;
    DG::Button addAfter_;
    DG::Button editLayer_;
    DG::Button deleteLayer_;
    DG::LeftText total_;
    DG::TextEdit anchorFront_;
    DG::TextEdit anchorBack_;
    UC::UC257 slot_;
    UC::UC257 follow_;
    DG::LengthEdit spaceBefore_;
    DG::LeftText status_;
    DG::CheckBox local_;
    DG::CheckBox enableEditing_;
};
