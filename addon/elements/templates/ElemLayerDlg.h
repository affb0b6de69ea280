#pragma once
// The element layer dialog ("Custom Element Layer Settings"): the layer types of the
// template store (instances of class layer or boarding) with their id, their template's tag
// values, the project-only flag and their default options. It edits the store in place; a
// caller that cancels puts the store back itself.

#include <string>
#include <vector>

#include "DG.h"
#include "DGItems.h"
#include "UC.h"
#include "elements/templates/ElemTemplateSettings.h"
#include "elements/templates/ElemTemplates.h"
#include "shell/XmlAccess.h"
#include "shell/host/DlgItemAnchors.h"
#include "ui/base/HotKeyObserver.h"

class CWoxElemLayerDlg : public DG::ModalDialog,
                         public CWoxModalDlgHelp,
                         public DG::ButtonItemObserver,
                         public DG::UserControlObserver,
                         public DG::TextEditBaseObserver,
                         public DG::ListBoxObserver,
                         public DG::CheckItemObserver,
                         public IWoxElemTemplateSettingsObserver {
public:
    static constexpr int32_t kResource = 53;
    static constexpr int32_t kClassMask = kTemplateClassLayer | kTemplateClassBoarding;
    enum Item : short {
        kOk = 1,
        kCancel = 2,
        kLayerTypes = 3,
        kNew = 4,
        kDuplicate = 5,
        kDelete = 6,
        kBasedOn = 10,
        kId = 12,
        kTextEditor = 13,
        kLengthEditor = 14,
        kRealEditor = 15,
        kPopupEditor = 16,
        kTags = 18,
        kSettings = 20,
        kReset = 21,
        kOptionCheck = 22,
        kOptions = 24,
        kStatus = 25,
        kLocal = 26,
        kEnableEditing = 27,
    };

    explicit CWoxElemLayerDlg(CWoxElemTemplates& store);
    ~CWoxElemLayerDlg() override;

    // Set before Invoke; after OK the layer type current at that moment.
    std::string& CurrentId() { return currentId_; }

    // The layer type of popup 3, or none.
    CWoxElemTemplates::CParsedInstancePtr GetCurrentInstance() const;
    // The template of popup 10, or none.
    CWoxElemTemplates::CParsedTemplatePtr SelectedTemplate() const;
    void ShowLayerType();
    void UpdateStates(bool validate);
    void NewLayerType(const CWoxElemTemplates::CParsedInstancePtr& source);
    void DeleteLayerType();
    void FillOptionList();
    void ShowOptionRow();
    void UpdateOptionButtons();
    void RunOptionSettings();
    void ResetOptionSettings();
    void SetOptionState(bool on);

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelResized(const DG::PanelResizeEvent& ev) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;
    void ListBoxSelectionChanged(const DG::ListBoxSelectionEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void OnTagValueChanged() override;

private:
    void SetupOptionList();
    // The option definition of the selected row of list 24, or an empty handle.
    XmlNode SelectedOption() const;
    // The current layer type's option element for the definition (made when create is set).
    bool FindOptionElem(const XmlNode& definition, bool create, XmlNode& out) const;
    void SetStatus(const std::string& text);

    CWoxElemTemplates* store_;
    std::string currentId_;
    std::vector<CWoxElemTemplates::CParsedInstancePtr> layerTypes_;
    std::vector<CWoxElemTemplates::CParsedTemplatePtr> templates_;
    CWoxElemTemplateSettings tags_;
    std::vector<XmlNode> options_;
    DlgItemAnchors anchors_;

    DG::Button ok_;
    DG::Button cancel_;
    UC::UC257 layerTypesPopup_;
    DG::Button new_;
    DG::Button duplicate_;
    DG::Button delete_;
    UC::UC257 basedOn_;
    DG::TextEdit id_;
    DG::TextEdit textEditor_;
    DG::LengthEdit lengthEditor_;
    DG::RealEdit realEditor_;
    UC::UC257 popupEditor_;
    DG::SingleSelListBox tagList_;
    DG::Button settings_;
    DG::Button reset_;
    DG::CheckBox optionCheck_;
    DG::SingleSelListBox optionList_;
    DG::LeftText status_;
    DG::CheckBox local_;
    DG::CheckBox enableEditing_;
};
