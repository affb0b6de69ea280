#pragma once
// The tag list of the composite and layer dialogs: a two-column list (prompt, value) of the
// tag values of one template instance, with one editor at a time standing in the value
// field of the selected row: a text editor, a length editor, a real-number editor or a
// popup of choices. Every change goes into the instance at once and is told to the observer;
// nothing is saved here.

#include <cstdint>
#include <string>
#include <vector>

#include "DG.h"
#include "UC.h"
#include "elements/templates/ElemTemplates.h"

class IWoxElemTemplateSettingsObserver {
public:
    virtual ~IWoxElemTemplateSettingsObserver() = default;
    // A tag value changed.
    virtual void OnTagValueChanged() = 0;
};

class CWoxElemTemplateSettings : public DG::TextEditBaseObserver,
                                 public DG::RealEditObserver,
                                 public DG::UserControlObserver {
public:
    explicit CWoxElemTemplateSettings(IWoxElemTemplateSettingsObserver* observer = nullptr);
    ~CWoxElemTemplateSettings() override;
    CWoxElemTemplateSettings(const CWoxElemTemplateSettings&) = delete;
    CWoxElemTemplateSettings& operator=(const CWoxElemTemplateSettings&) = delete;

    void SetObserver(IWoxElemTemplateSettingsObserver* observer) { observer_ = observer; }
    // Remembers the list and the four editors and observes the editors: the list gets two
    // columns of half its width and rows as high as the text editor; the editors are hidden
    // and as wide as the second column.
    void AttachItems(DG::ListBox& list, DG::TextEdit& textEdit, DG::LengthEdit& lengthEdit, DG::RealEdit& realEdit,
                     UC::UC257& popup);
    void DetachItems();

    // Shows the instance's values (not "id" and "idstamp"), one row each; no row selected.
    void Bind(const CWoxElemTemplates::CParsedInstancePtr& instance, CWoxElemTemplates& store);
    // The prompt and the value text of a value entry.
    void FormatRow(const CWoxTemplateTag& entry, std::string& prompt, std::string& valueText) const;
    // The list's selection changed: the editor that suits the selected row's tag stands in
    // its value field.
    void OnRowSelected();
    // The popup's items followed by "Custom: %s" and "Edit custom value", the item of the
    // current value selected (the custom one when no item matches), placed in the row.
    void ShowValuePopup(const std::string& current);
    // The selected row's value becomes the text; its value field is written again.
    void SetValue(const std::string& text);

    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;

    const CWoxElemTemplates::CParsedInstancePtr& Instance() const { return instance_; }
    const std::vector<int32_t>& RowMap() const { return rowMap_; }
    const std::vector<std::string>& PopupItems() const { return popupItems_; }
    int16_t SelectedRow() const { return selectedRow_; }

private:
    // The tag's type and prompt for a value entry: its template's tag of that name, else the
    // entry's own source.
    void TagOf(const CWoxTemplateTag& entry, std::string& type, std::string& prompt) const;
    CWoxTemplateTag* SelectedEntry();
    void RemoveEditors();
    void Tell();
    void OnTextEditChanged();
    void OnRealEditChanged(const DG::RealEdit& edit);
    void OnPopupChanged();

    CWoxElemTemplates::CParsedInstancePtr instance_;
    std::vector<int32_t> rowMap_;
    std::vector<std::string> popupItems_;
    DG::ListBox* list_ = nullptr;
    DG::TextEdit* textEdit_ = nullptr;
    DG::LengthEdit* lengthEdit_ = nullptr;
    DG::RealEdit* realEdit_ = nullptr;
    UC::UC257* popup_ = nullptr;
    bool angle_ = false;
    IWoxElemTemplateSettingsObserver* observer_ = nullptr;
    CWoxElemTemplates* store_ = nullptr;
    int16_t selectedRow_ = 0;
};
