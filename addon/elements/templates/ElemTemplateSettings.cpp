/*
 * Shows the tag values of one instance as rows of prompt and value, and lays a fitting editor over
 * the selected row. The owner calls AttachItems, then Bind for each instance, and passes on list
 * selections through OnRowSelected, which picks the editor by tag type. Editor events turn the
 * input back into stored text, SetValue writes it to the instance and its row, and Tell informs
 * the observer. rowMap_ and selectedRow_ link a row to its value, while angle_ and popupItems_
 * describe the editor now shown and must be set before its events are handled.
 */
#include "elements/templates/ElemTemplateSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "GSRoot.h"
#include "elements/ElemDoc.h"
#include "shell/ApiForward.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/Units.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The format must take exactly one double. Results longer than 63 characters are cut to fit the
// buffer.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

GS::UniString Uni(const std::string& text) { return GS::UniString::FromCP1252(text); }

// The names of the host's layers from index 2 on (1 is not offered), sorted as the host
// sorts texts.
std::vector<std::string> HostLayerNames()
{
    std::vector<std::string> names;
    int32_t count = 0;
    // When the host can't give a count, the list stays empty and the popup offers just its two
    // added entries.
    if (ACAPI_Attribute_GetNum(API_LayerID, &count) != NoError)
        return names;
    for (int32_t i = 2; i <= count; ++i) {
        API_Attribute layer{};
        layer.header.typeID = API_LayerID;
        layer.header.index = int16_t(i);
        // An index that can't be read is left out. With a count of 5 and index 3 failing, the
        // names of 2, 4 and 5 remain.
        if (ACAPI_Attribute_Get(&layer) == NoError)
            names.push_back(layer.header.name);
    }
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CHCompareTexts(a.c_str(), b.c_str(), 0, CC_Default) < 0;
    });
    return names;
}

}  // namespace

CWoxElemTemplateSettings::CWoxElemTemplateSettings(IWoxElemTemplateSettingsObserver* observer) : observer_(observer)
{
}

CWoxElemTemplateSettings::~CWoxElemTemplateSettings() { DetachItems(); }

void CWoxElemTemplateSettings::AttachItems(DG::ListBox& list, DG::TextEdit& textEdit, DG::LengthEdit& lengthEdit,
                                           DG::RealEdit& realEdit, UC::UC257& popup)
{
    // Lets the method be called again with other controls without leaving this object attached to
    // the earlier ones.
    DetachItems();
    list_ = &list;
    textEdit_ = &textEdit;
    lengthEdit_ = &lengthEdit;
    realEdit_ = &realEdit;
    popup_ = &popup;
    textEdit.Attach(*this);
    lengthEdit.Attach(*this);
    realEdit.Attach(*this);
    popup.Attach(*this);
    RemoveEditors();
    // The value column takes the odd pixel: a width of 301 gives columns of 150 and 151, and the
    // editors are made 151 wide to cover the second.
    const short half = short(list.GetWidth() / 2);
    list.SetTabFieldCount(2);
    list.SetTabFieldProperties(1, 0, half, DG::ListBox::Left, DG::ListBox::EndTruncate);
    list.SetTabFieldProperties(2, half, short(list.GetWidth()), DG::ListBox::Left, DG::ListBox::EndTruncate);
    // Rows take the text editor's height, so that an editor laid over one fits.
    list.SetItemHeight(short(textEdit.GetHeight()));
    for (DG::Item* editor : std::initializer_list<DG::Item*>{&textEdit, &lengthEdit, &realEdit, &popup}) {
        editor->Hide();
        editor->SetWidth(list.GetWidth() - half);
    }
}

// Works with nothing attached and may be called twice, since the pointers are cleared at the end.
// An owner whose controls die before this object must call it first, because the destructor calls
// it again.
void CWoxElemTemplateSettings::DetachItems()
{
    if (textEdit_ != nullptr)
        textEdit_->Detach(*this);
    if (lengthEdit_ != nullptr)
        lengthEdit_->Detach(*this);
    if (realEdit_ != nullptr)
        realEdit_->Detach(*this);
    if (popup_ != nullptr)
        popup_->Detach(*this);
    textEdit_ = nullptr;
    lengthEdit_ = nullptr;
    realEdit_ = nullptr;
    popup_ = nullptr;
}

void CWoxElemTemplateSettings::RemoveEditors()
{
    if (list_ == nullptr)
        return;
    list_->RemoveOnTabItem(1);
    list_->RemoveOnTabItem(2);
}

void CWoxElemTemplateSettings::Bind(const CWoxElemTemplates::CParsedInstancePtr& instance, CWoxElemTemplates& store)
{
    // 1.
    instance_ = instance;
    store_ = &store;
    // Old row numbers mean nothing for the new instance, so the map and the selection are dropped
    // even when no list is attached.
    rowMap_.clear();
    selectedRow_ = 0;
    if (list_ == nullptr)
        return;
    list_->DisableDraw();
    // An editor is shown only while a row of this instance is selected.
    RemoveEditors();
    list_->DeleteItem(DG::ListBox::AllItems);
    // 2.
    if (instance_) {
        for (size_t i = 0; i < instance_->values.size(); ++i) {
            const CWoxTemplateTag& entry = instance_->values[i];
            // These two get no row, so row numbers and value indexes differ and rowMap_ bridges
            // them. For values id, width, idstamp, height the map is {1, 3}, and row 2 leads to
            // index 3.
            if (entry.name == "id" || entry.name == "idstamp")
                continue;
            rowMap_.push_back(int32_t(i));
            list_->AppendItem();
            std::string prompt, value;
            FormatRow(entry, prompt, value);
            const short row = list_->GetItemCount();
            list_->SetTabItemText(row, 1, Uni(prompt));
            list_->SetTabItemText(row, 2, Uni(value));
        }
    }
    // 3.
    list_->EnableDraw();
}

// The tag definition in the instance's template is preferred over the source kept with the entry,
// which serves when the template or the tag isn't found. An empty prompt falls back to the default
// for the name, then to the name itself.
void CWoxElemTemplateSettings::TagOf(const CWoxTemplateTag& entry, std::string& type, std::string& prompt) const
{
    std::string source = entry.source;
    if (instance_ && store_ != nullptr) {
        const std::string based = XmlFindAttr(instance_->node, "based");
        if (const auto tpl = store_->FindTemplate(based.c_str(), false))
            if (const CWoxTemplateTag* tag = CWoxElemTemplates::CParsedTemplate::FindTag(tpl->tags, entry.name))
                source = tag->source;
    }
    std::string name, def;
    ParseElemTemplateTag(source, name, type, def, prompt, nullptr);
    if (prompt.empty())
        prompt = GetDefaultTagPrompt(name);
    if (prompt.empty())
        prompt = name;
}

void CWoxElemTemplateSettings::FormatRow(const CWoxTemplateTag& entry, std::string& prompt,
                                         std::string& valueText) const
{
    std::string type;
    TagOf(entry, type, prompt);
    valueText = entry.value;
    // A reference is shown as written.
    if (!entry.value.empty() && entry.value[0] == '@')
        return;
    // Text that isn't a number reads as 0. It matters just for the three types below; others show
    // their text unchanged.
    const double value = std::atof(entry.value.c_str());
    if (type == "length") {
        char number[64] = "";
        const char* unit = FormatValueInUnits(value, kUnitLength, number, sizeof number, kUnitPrefsWorking, nullptr);
        valueText = std::string(number) + " " + (unit != nullptr ? unit : "");
    } else if (type == "real") {
        valueText = Format("%.4f", value);
    } else if (type == "angle") {
        // Angles are stored in radians and shown in degrees: 1.5708 becomes 90.00.
        valueText = Format("%.2f", value * 180.0 / kPi);
    }
}

CWoxTemplateTag* CWoxElemTemplateSettings::SelectedEntry()
{
    // Row 0 means no selection. The index is checked against values again further down because the
    // list can have changed since Bind. The returned pointer goes straight into that vector, so it
    // must not be kept across a change to it.
    if (!instance_ || selectedRow_ < 1 || size_t(selectedRow_) > rowMap_.size())
        return nullptr;
    const int32_t index = rowMap_[size_t(selectedRow_) - 1];
    if (index < 0 || size_t(index) >= instance_->values.size())
        return nullptr;
    return &instance_->values[size_t(index)];
}

void CWoxElemTemplateSettings::OnRowSelected()
{
    if (list_ == nullptr)
        return;
    // 1.
    RemoveEditors();
    selectedRow_ = list_->GetSelectedItem();
    CWoxTemplateTag* entry = SelectedEntry();
    if (entry == nullptr) {
        selectedRow_ = 0;
        return;
    }
    // 2.
    std::string type, prompt;
    TagOf(*entry, type, prompt);
    std::string value = entry->value;
    // The editor starts with the value a reference points to, though the row shows the reference:
    // with "@width" and a width of 0.3 it shows 0.3. One step is followed, and an unknown name
    // leaves the text as it is. Editing then replaces the reference with a plain value.
    if (!value.empty() && value[0] == '@')
        if (const CWoxTemplateTag* target = CWoxElemTemplates::CParsedTemplate::FindTag(instance_->values, value.substr(1)))
            value = target->value;
    // 3.
    angle_ = false;
    // Both are reset for each row: the text editor is shared by angles and plain text, and a
    // leftover angle_ would convert ordinary text as degrees.
    popupItems_.clear();
    if (type == "length" && lengthEdit_ != nullptr) {
        lengthEdit_->SetValue(std::atof(value.c_str()));
        list_->SetOnTabItem(2, *lengthEdit_);
    } else if (type == "real" && realEdit_ != nullptr) {
        realEdit_->SetValue(std::atof(value.c_str()));
        list_->SetOnTabItem(2, *realEdit_);
    } else if (type == "matid") {
        // Materials with a thickness or height of 0 are not offered.
        for (const CWoxMaterialPtr& m : WoxSettings().BlocksXml().Materials())
            if (m->Thickness() != 0 && m->Height() != 0)
                popupItems_.push_back(m->Id());
        ShowValuePopup(value);
    } else if (type == "panelid") {
        XmlChildIter it(XmlFindPath(GetElemDoc().Tree(), "elem/panelings"));
        for (XmlNode child; it.Get(child); it.Next()) {
            const std::string id = XmlFindAttr(child, "id");
            if (std::strcmp(child.Name(), "paneling") == 0 && !id.empty())
                popupItems_.push_back(id);
        }
        ShowValuePopup(value);
    } else if (type == "layer") {
        popupItems_ = HostLayerNames();
        ShowValuePopup(value);
    } else if (textEdit_ != nullptr) {
        // The whole value: a longer one than the editor lets the user type is still shown.
        if (type == "angle") {
            angle_ = true;
            value = Format("%.2f", std::atof(value.c_str()) * 180.0 / kPi);
        }
        textEdit_->SetText(Uni(value));
        list_->SetOnTabItem(2, *textEdit_);
    }
}

// Adds two entries after the choices: one naming the current value and one for typing a custom
// value. OnPopupChanged recognises them by position, so they have to stay last and in this order.
void CWoxElemTemplateSettings::ShowValuePopup(const std::string& current)
{
    if (popup_ == nullptr || list_ == nullptr)
        return;
    // 1.
    popupItems_.push_back(WoxSettings().FormatResStdString(188, current.c_str()));
    popupItems_.push_back(WoxSettings().GetResStdString(189));
    // 2.
    UC257ItemList items;
    items.Resize(int32_t(popupItems_.size()));
    // Popup items count from 1, so size minus one is the current-value entry, used when no choice
    // matches. With three choices the size is 5 and the default 4; a match at index 1 selects 2
    // instead. Case is ignored.
    int32_t selected = int32_t(popupItems_.size()) - 1;
    for (size_t i = 0; i < popupItems_.size(); ++i) {
        items.SetItem(int32_t(i), popupItems_[i].c_str(), 0, 0);
        if (StrCmpNoCase(popupItems_[i].c_str(), current.c_str()) == 0)
            selected = int32_t(i) + 1;
    }
    items.Apply(*popup_);
    UC257SelectOrFirst(*popup_, selected, int32_t(popupItems_.size()));
    // 3.
    list_->SetOnTabItem(2, *popup_);
}

// Stores the text and formats the row from it again, so the cell under the editor is right when
// the editor leaves. The observer isn't told here; callers do that afterwards, when the value is
// in place.
void CWoxElemTemplateSettings::SetValue(const std::string& text)
{
    CWoxTemplateTag* entry = SelectedEntry();
    if (entry == nullptr)
        return;
    entry->value = text;
    std::string prompt, valueText;
    FormatRow(*entry, prompt, valueText);
    list_->SetTabItemText(selectedRow_, 2, Uni(valueText));
}

void CWoxElemTemplateSettings::Tell()
{
    if (observer_ != nullptr)
        observer_->OnTagValueChanged();
}

void CWoxElemTemplateSettings::TextEditChanged(const DG::TextEditChangeEvent& ev)
{
    if (textEdit_ != nullptr && ev.GetSource() == textEdit_)
        OnTextEditChanged();
}

void CWoxElemTemplateSettings::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    // Length and real editors report through the same event, so the source decides which one is
    // read.
    if (lengthEdit_ != nullptr && ev.GetSource() == lengthEdit_)
        OnRealEditChanged(*lengthEdit_);
    else if (realEdit_ != nullptr && ev.GetSource() == realEdit_)
        OnRealEditChanged(*realEdit_);
}

void CWoxElemTemplateSettings::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    if (popup_ != nullptr && ev.GetSource() == popup_)
        OnPopupChanged();
}

void CWoxElemTemplateSettings::OnTextEditChanged()
{
    std::string text = textEdit_->GetText().ToCP1252();
    // Turns degrees back into radians with eight decimals: 90 is stored as 1.57079633. An empty
    // field reads as 0.
    if (angle_)
        text = Format("%.8f", std::atof(text.c_str()) * kPi / 180.0);
    SetValue(text);
    Tell();
}

void CWoxElemTemplateSettings::OnRealEditChanged(const DG::RealEdit& edit)
{
    // Stored with six decimals in the editor's own unit, so 0.125 becomes "0.125000".
    SetValue(Format("%f", edit.GetValue()));
    Tell();
}

void CWoxElemTemplateSettings::OnPopupChanged()
{
    const int32_t count = int32_t(popupItems_.size());
    const int32_t chosen = popup_->GetValue();
    // With five items, 5 opens the text editor, 4 keeps the current value, and 1 to 3 store that
    // choice.
    if (chosen == count) {
        // "Edit custom value": the stored text in the text editor.
        CWoxTemplateTag* entry = SelectedEntry();
        RemoveEditors();
        if (entry == nullptr || textEdit_ == nullptr)
            return;
        // The stored text is edited as it stands, so a reference appears with its @ and nothing is
        // converted. The value hasn't changed yet, so the observer isn't told.
        angle_ = false;
        textEdit_->SetText(Uni(entry->value));
        list_->SetOnTabItem(2, *textEdit_);
        textEdit_->SetFocus();
        return;
    }
    if (chosen == count - 1 || chosen < 1 || chosen > count)
        return;
    SetValue(popupItems_[size_t(chosen) - 1]);
    Tell();
}
