/*
 * Runs the modal dialog that picks one layer type and edits its id, base template, tag values and
 * options. PanelOpened has the store fill two popups along with layerTypes_ and templates_; a
 * popup value minus one is the index into its vector. ShowLayerType then carries the chosen
 * instance into the controls: it rebases it, binds it to tags_, fills the option list and
 * validates. Edits change that instance directly and then run UpdateStates, which refreshes the
 * status text and what is enabled. options_ matches the option list row for row, so code that
 * changes one has to change the other.
 */
#include "elements/templates/ElemLayerDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include <lua.hpp>

#include "elements/ElemDoc.h"
#include "elements/ElemOptions.h"
#include "elements/ElemParentLua.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "ui/base/ToolChild.h"

namespace {

// The tag list is the one item here with different values in its two fields, 0 and kBottom. The
// closing row of zeros is not a control, so new items go above it.
const DlgItemAnchor kLayerDlgAnchors[] = {
    {CWoxElemLayerDlg::kOk, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {CWoxElemLayerDlg::kCancel, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {19, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {CWoxElemLayerDlg::kSettings, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {CWoxElemLayerDlg::kReset, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {23, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {CWoxElemLayerDlg::kOptions, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {CWoxElemLayerDlg::kStatus, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {CWoxElemLayerDlg::kTags, 0, DlgItemAnchors::kBottom},
    {0, 0, 0},
};

GS::UniString LayerDlgUni(const std::string& text) { return GS::UniString::FromCP1252(text); }

// Decodes in two passes: the first call, without a buffer, gives the length, and the second writes
// into a buffer one byte longer for the terminator. The final resize cuts that byte off again. For
// "a&amp;b" the length is 3, the buffer 4 and the result "a&b".
std::string LayerDlgDecoded(const std::string& text)
{
    std::string out(XmlUnescape(text.c_str(), nullptr, 0) + 1, '\0');
    out.resize(XmlUnescape(text.c_str(), &out[0], out.size()));
    return out;
}

// The settings text of an option element: its text, references decoded.
std::string OptionElemText(const XmlNode& elem)
{
    return elem.IsEmpty() ? std::string() : LayerDlgDecoded(elem.Raw().text().get());
}

// A missing element counts as off, and so does one whose state is any text but 1. Callers can
// therefore pass on the empty node that FindOptionElem leaves when it finds nothing.
bool OptionElemOn(const XmlNode& elem) { return !elem.IsEmpty() && XmlFindAttr(elem, "state") == "1"; }

// The off mark is two spaces, so four or five characters go in front of the name.
std::string OptionRowText(bool on, const std::string& name)
{
    return std::string("[") + (on ? "X" : "  ") + "] " + name;
}

}  // namespace

// tags_ gets this as its observer before the controls are built, so its constructor may store the
// pointer but must not call back. The value editors are handed to it in PanelOpened; the dialog
// does not attach itself to them, and their changes arrive through OnTagValueChanged.
CWoxElemLayerDlg::CWoxElemLayerDlg(CWoxElemTemplates& store)
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgelemlayer"),
      store_(&store),
      tags_(this),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      layerTypesPopup_(*this, kLayerTypes),
      new_(*this, kNew),
      duplicate_(*this, kDuplicate),
      delete_(*this, kDelete),
      basedOn_(*this, kBasedOn),
      id_(*this, kId),
      textEditor_(*this, kTextEditor),
      lengthEditor_(*this, kLengthEditor),
      realEditor_(*this, kRealEditor),
      popupEditor_(*this, kPopupEditor),
      tagList_(*this, kTags),
      settings_(*this, kSettings),
      reset_(*this, kReset),
      optionCheck_(*this, kOptionCheck),
      optionList_(*this, kOptions),
      status_(*this, kStatus),
      local_(*this, kLocal),
      enableEditing_(*this, kEnableEditing)
{
    // The casts name the observer base that is meant, since the dialog inherits several. An Attach
    // added here needs its Detach in the destructor.
    for (DG::Button* b : {&ok_, &cancel_, &new_, &duplicate_, &delete_, &settings_, &reset_})
        b->Attach(static_cast<DG::ButtonItemObserver&>(*this));
    layerTypesPopup_.Attach(static_cast<DG::UserControlObserver&>(*this));
    basedOn_.Attach(static_cast<DG::UserControlObserver&>(*this));
    for (DG::CheckBox* c : {&optionCheck_, &local_, &enableEditing_})
        c->Attach(static_cast<DG::CheckItemObserver&>(*this));
    id_.Attach(static_cast<DG::TextEditBaseObserver&>(*this));
    tagList_.Attach(static_cast<DG::ListBoxObserver&>(*this));
    optionList_.Attach(static_cast<DG::ListBoxObserver&>(*this));
    anchors_.Init(kLayerDlgAnchors, *this, 0, 0);
    SetupOptionList();
}

CWoxElemLayerDlg::~CWoxElemLayerDlg()
{
    // Has to happen here: tags_ is declared before the controls and so is destroyed after them.
    // Its own destructor detaches too, but by then the editors would be gone; after this call it
    // finds null pointers and does nothing.
    tags_.DetachItems();
    for (DG::Button* b : {&ok_, &cancel_, &new_, &duplicate_, &delete_, &settings_, &reset_})
        b->Detach(static_cast<DG::ButtonItemObserver&>(*this));
    layerTypesPopup_.Detach(static_cast<DG::UserControlObserver&>(*this));
    basedOn_.Detach(static_cast<DG::UserControlObserver&>(*this));
    for (DG::CheckBox* c : {&optionCheck_, &local_, &enableEditing_})
        c->Detach(static_cast<DG::CheckItemObserver&>(*this));
    id_.Detach(static_cast<DG::TextEditBaseObserver&>(*this));
    tagList_.Detach(static_cast<DG::ListBoxObserver&>(*this));
    optionList_.Detach(static_cast<DG::ListBoxObserver&>(*this));
}

void CWoxElemLayerDlg::SetupOptionList()
{
    // The check box is later laid over the selected row, so both get the larger of the two heights
    // and the full list width. With heights 18 and 15 the rows become 18.
    const short rowHeight = short(std::max<int>(optionCheck_.GetHeight(), optionList_.GetItemHeight()));
    optionList_.SetItemHeight(rowHeight);
    optionList_.SetTabFieldCount(1);
    optionList_.SetTabFieldProperties(1, 0, short(optionList_.GetWidth()), DG::ListBox::Left,
                                      DG::ListBox::EndTruncate);
    optionCheck_.SetWidth(optionList_.GetWidth());
    optionCheck_.SetHeight(rowHeight);
    // Hidden until ShowOptionRow places it on a row.
    optionCheck_.Hide();
}

CWoxElemTemplates::CParsedInstancePtr CWoxElemLayerDlg::GetCurrentInstance() const
{
    // The popup counts from 1, so value 3 is layerTypes_[2]. Nothing chosen, or a value past the
    // end of the vector, gives a null pointer, which callers have to test.
    const int32_t value = layerTypesPopup_.GetValue();
    if (value < 1 || size_t(value) > layerTypes_.size())
        return CWoxElemTemplates::CParsedInstancePtr();
    return layerTypes_[size_t(value) - 1];
}

CWoxElemTemplates::CParsedTemplatePtr CWoxElemLayerDlg::SelectedTemplate() const
{
    const int32_t value = basedOn_.GetValue();
    if (value < 1 || size_t(value) > templates_.size())
        return CWoxElemTemplates::CParsedTemplatePtr();
    return templates_[size_t(value) - 1];
}

void CWoxElemLayerDlg::SetStatus(const std::string& text) { status_.SetText(LayerDlgUni(text)); }

void CWoxElemLayerDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    try {
        // Must come before ShowLayerType: without an attached list, tags_.Bind keeps the instance
        // but makes no rows.
        tags_.AttachItems(tagList_, textEditor_, lengthEditor_, realEditor_, popupEditor_);
        store_->FillInstancePopup(currentId_.c_str(), layerTypes_, kClassMask, layerTypesPopup_);
        store_->FillTemplatePopup(nullptr, templates_, kClassMask, basedOn_);
        ShowLayerType();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e, "CWoxElemLayerDlg::PanelOpened");
    }
    // Outside the try block, so it also runs after a failed fill has been logged.
    OnDlgOpened(*this);
}

void CWoxElemLayerDlg::PanelResized(const DG::PanelResizeEvent&) { anchors_.Apply(*this, nullptr, true); }

void CWoxElemLayerDlg::ShowLayerType()
{
    // 1.
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentInstance();
    // Binding the null pointer empties the tag rows and drops the earlier instance, so a tag
    // editor cannot go on writing to a layer type that is no longer chosen.
    if (!current) {
        id_.SetText(GS::UniString());
        tags_.Bind(current, *store_);
        return;
    }
    // 2.
    currentId_ = current->Id();
    // 3.
    std::string missing;
    // A nonzero result is the template's item in basedOn_; zero leaves the popup as it is. The
    // rebase has to come before tags_.Bind, which records positions in the instance's values that
    // a later rebase could shift.
    if (const int32_t item = current->RebaseOnNamedTemplate(templates_, missing))
        basedOn_.SetValue(item);
    // 4.
    local_.SetState(current->IsLocal());
    id_.SetText(LayerDlgUni(currentId_));  // as parsed, so as the user typed it
    // 5.
    tags_.Bind(current, *store_);
    // 6. The missing template stays named above what the validation finds.
    FillOptionList();
    UpdateStates(true);
    if (!missing.empty()) {
        // Read back after UpdateStates, because that call replaces the status text; setting the
        // missing text before it would lose it.
        const std::string validation = status_.GetText().ToCP1252();
        SetStatus(validation.empty() ? missing : missing + "\n" + validation);
    }
}

void CWoxElemLayerDlg::UpdateStates(bool validate)
{
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentInstance();
    // With validate false the status text is left alone, which lets a message set by a button
    // handler stay visible.
    if (current && validate) {
        std::string message;
        const bool valid = current->Validate(*store_, message);
        SetStatus(message);
        ok_.SetStatus(valid);
    } else {
        ok_.Enable();
    }
    // The editing box gates the controls that change the layer type. Those for choosing, creating,
    // deleting and cancelling stay enabled, as does the box itself, or editing could not be
    // switched on again.
    const bool editing = enableEditing_.IsChecked();
    for (DG::Item* item : std::initializer_list<DG::Item*>{&local_, &basedOn_, &id_, &settings_, &reset_, &optionCheck_,
                                                          &tagList_, &optionList_, &textEditor_, &lengthEditor_,
                                                          &realEditor_, &popupEditor_})
        item->SetStatus(editing);
    for (DG::Item* item : std::initializer_list<DG::Item*>{&cancel_, &layerTypesPopup_, &new_, &duplicate_, &delete_,
                                                          &status_, &enableEditing_})
        item->Enable();
}

void CWoxElemLayerDlg::NewLayerType(const CWoxElemTemplates::CParsedInstancePtr& source)
{
    // A new layer type needs a template, also when it duplicates source, so without a chosen one
    // nothing happens. A null source stands for a new layer type that copies no other.
    const CWoxElemTemplates::CParsedTemplatePtr tpl = SelectedTemplate();
    if (!tpl)
        return;
    const CWoxElemTemplates::CParsedInstancePtr made = store_->NewInstance(source, tpl);
    const std::string id = made->Id();
    // Refilling with the new id makes it the choice that ShowLayerType then reads through
    // GetCurrentInstance.
    store_->FillInstancePopup(id.c_str(), layerTypes_, kClassMask, layerTypesPopup_);
    store_->FillTemplatePopup(nullptr, templates_, kClassMask, basedOn_);
    // Ticked before ShowLayerType, whose UpdateStates reads the box to decide whether the fields
    // are open.
    enableEditing_.Check();
    ShowLayerType();
}

void CWoxElemLayerDlg::DeleteLayerType()
{
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentInstance();
    if (!current)
        return;
    std::string message;
    // On refusal the popups stay as they are and the store's message goes to the status.
    // ButtonClicked then sees a text there and skips the validation that would overwrite it.
    if (!store_->DeleteInstance(current, message)) {
        SetStatus(message);
        return;
    }
    // The deleted id can't be looked up any more, so no id is passed and the popup's new choice
    // decides what is shown.
    store_->FillInstancePopup(nullptr, layerTypes_, kClassMask, layerTypesPopup_);
    store_->FillTemplatePopup(nullptr, templates_, kClassMask, basedOn_);
    ShowLayerType();
}

bool CWoxElemLayerDlg::FindOptionElem(const XmlNode& definition, bool create, XmlNode& out) const
{
    // Emptied first, so on failure the caller holds an empty node and not one from an earlier
    // lookup.
    out = XmlNode();
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentInstance();
    if (!current || definition.IsEmpty())
        return false;
    const std::string id = XmlFindAttr(definition, "id");
    // Either a true result or a node left in out counts as found. The method is const, yet with
    // create set it can add an element to the layer type's options.
    return FindOrCreateElemOption(current->options, id.c_str(), out, create) || !out.IsEmpty();
}

XmlNode CWoxElemLayerDlg::SelectedOption() const
{
    const short row = optionList_.GetSelectedItem();
    if (row < 1 || size_t(row) > options_.size())
        return XmlNode();
    // Indexes options_, not the children of the options element, because FillOptionList leaves
    // some children out.
    return options_[size_t(row) - 1];
}

void CWoxElemLayerDlg::FillOptionList()
{
    try {
        // 1.
        short keep = optionList_.GetSelectedItem();
        // The row number is kept, not the option itself; with no selection the first row is taken.
        if (keep < 1)
            keep = 1;
        options_.clear();
        optionList_.DisableDraw();
        // The check box is taken off its row before the rows are deleted.
        optionList_.RemoveOnTabItem(1);
        optionList_.DeleteItem(DG::ListBox::AllItems);
        const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentInstance();
        // 2.
        XmlChildIter it(XmlFindPath(GetElemDoc().Tree(), "elem/options"));
        try {
            for (XmlNode child; it.Get(child); it.Next()) {
                COptionBase option = COptionBase::InitOption();
                option.SetNode(child);
                // A skipped child gets neither a row nor an entry in options_. With a button as
                // the second of three children, row 2 stands for the third child.
                if (IsOptionButton(child))
                    continue;
                // 3.
                lua_State* L = option.GetLua().State();
                // Set ahead of GetName, so that Lua code run by that call finds the global as
                // true.
                lua_pushboolean(L, 1);
                lua_setglobal(L, "gAdjustElems");
                XmlNode elem;
                if (current)
                    FindOptionElem(child, false, elem);
                // The name can depend on the stored settings, so they are decoded and passed to
                // GetName. Without a layer type or element the text is empty and the row shows as
                // off.
                const std::string text = OptionElemText(elem);
                std::string name = option.GetName(text.c_str());
                // The cut is made before the mark is added: a name of 300 characters becomes 252,
                // and the row at most 257.
                if (name.size() > 252)
                    name.resize(252);
                optionList_.AppendItem();
                optionList_.SetTabItemText(optionList_.GetItemCount(), 1,
                                           LayerDlgUni(OptionRowText(OptionElemOn(elem), name)));
                options_.push_back(child);
            }
        } catch (...) {
            // Drawing has to be switched on again before the exception goes on to the outer
            // handler, or the list would stay frozen.
            optionList_.EnableDraw();
            throw;
        }
        // 4.
        optionList_.EnableDraw();
        // When the new list is shorter than the kept row number, no row is selected.
        if (keep <= optionList_.GetItemCount())
            optionList_.SelectItem(keep);
        ShowOptionRow();
        // ShowOptionRow returns early when no row is selected and then leaves the buttons
        // untouched, so they are updated here as well.
        UpdateOptionButtons();
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
}

void CWoxElemLayerDlg::ShowOptionRow()
{
    try {
        // The box is lifted off the row it was on first; if there is no valid selection now, it
        // stays off.
        optionList_.RemoveOnTabItem(1);
        const short row = optionList_.GetSelectedItem();
        const XmlNode definition = SelectedOption();
        if (definition.IsEmpty())
            return;
        XmlNode elem;
        FindOptionElem(definition, false, elem);
        const bool on = OptionElemOn(elem);
        COptionBase option = COptionBase::InitOption();
        option.SetNode(definition);
        std::string name = option.GetName(OptionElemText(elem).c_str());
        if (name.size() > 255)
            name.resize(255);
        optionCheck_.SetState(on);
        optionCheck_.SetText(LayerDlgUni(name));
        // The text under the box is rewritten too, so that the row shows the right mark and name
        // once the selection moves on and the box leaves it.
        optionList_.SetTabItemText(row, 1, LayerDlgUni(OptionRowText(on, name)));
        optionList_.SetOnTabItem(1, optionCheck_);
        UpdateOptionButtons();
    } catch (...) {
        // The row keeps what it showed.
    }
}

void CWoxElemLayerDlg::UpdateOptionButtons()
{
    // Both start as false, so no selection, no layer type or an option that is off leaves them so.
    bool canSettings = false, canReset = false;
    try {
        const XmlNode definition = SelectedOption();
        XmlNode elem;
        if (!definition.IsEmpty() && GetCurrentInstance() && FindOptionElem(definition, false, elem) &&
            OptionElemOn(elem)) {
            // Reset needs stored text to clear, while settings depend on the option's definition.
            // Reset is worked out first, so its result survives an exception from the option code
            // below.
            canReset = !OptionElemText(elem).empty();
            COptionBase option = COptionBase::InitOption();
            option.SetNode(definition);
            canSettings = option.HasSettings();
        }
    } catch (...) {
        // The states found so far.
    }
    settings_.SetStatus(canSettings);
    reset_.SetStatus(canReset);
}

void CWoxElemLayerDlg::SetOptionState(bool on)
{
    const XmlNode definition = SelectedOption();
    XmlNode elem;
    // Creates the element if the layer type has none yet, so switching an option on or off stores
    // an explicit state of 1 or 0.
    if (definition.IsEmpty() || !GetCurrentInstance() || !FindOptionElem(definition, true, elem))
        return;
    pugi::xml_node raw = elem.Raw();
    pugi::xml_attribute state = raw.attribute("state");
    if (!state)
        state = raw.append_attribute("state");
    state.set_value(on ? "1" : "0");
    // Rebuilds the whole list, not just this row; the selection comes back through the kept row
    // number.
    FillOptionList();
}

void CWoxElemLayerDlg::RunOptionSettings()
{
    const XmlNode definition = SelectedOption();
    if (definition.IsEmpty() || !GetCurrentInstance())
        return;
    COptionBase option = COptionBase::InitOption();
    option.SetNode(definition);
    XmlNode elem;
    // The element is made before the settings run, because RunSettings is given it to work on.
    if (!FindOptionElem(definition, true, elem))
        return;
    option.RunSettings(elem);
    UpdateOptionButtons();
}

void CWoxElemLayerDlg::ResetOptionSettings()
{
    const XmlNode definition = SelectedOption();
    XmlNode elem;
    if (!definition.IsEmpty() && GetCurrentInstance() && FindOptionElem(definition, false, elem)) {
        // Just the text is emptied. The state attribute stays, so an option that was on remains on
        // with no stored settings.
        elem.Raw().text().set("");
        UpdateOptionButtons();
    }
    // The name is worked out from the settings text, so the row has to be drawn anew after a
    // reset.
    ShowOptionRow();
}

void CWoxElemLayerDlg::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    try {
        // 1.
        SetStatus("");
        // 2.
        const DG::Item* source = ev.GetSource();
        if (source == &ok_)
            PostCloseRequest(Accept);
        else if (source == &cancel_)
            PostCloseRequest(Cancel);
        else if (source == &new_)
            NewLayerType(CWoxElemTemplates::CParsedInstancePtr());
        else if (source == &duplicate_)
            NewLayerType(GetCurrentInstance());
        else if (source == &delete_)
            DeleteLayerType();
        else if (source == &settings_)
            RunOptionSettings();
        else if (source == &reset_)
            ResetOptionSettings();
        // 3.
        UpdateStates(status_.GetText().IsEmpty());
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

void CWoxElemLayerDlg::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    if (ev.GetSource() == &layerTypesPopup_) {
        ShowLayerType();
    } else if (ev.GetSource() == &basedOn_) {
        const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentInstance();
        const CWoxElemTemplates::CParsedTemplatePtr tpl = SelectedTemplate();
        if (current && tpl) {
            // The rebase works on the instance itself, so ShowLayerType has to follow to bind the
            // tag rows to its values again.
            current->RebaseOnTemplate(*tpl, true);
            ShowLayerType();
        }
    } else {
        return;
    }
    UpdateStates(true);
}

void CWoxElemLayerDlg::TextEditChanged(const DG::TextEditChangeEvent& ev)
{
    if (ev.GetSource() != &id_)
        return;
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentInstance();
    if (!current)
        return;
    // A copy is taken because TrimChars gets a writable buffer. Just the trimmed text is stored, "
    // Wall 1 " as "Wall 1", while the field keeps what was typed.
    std::string typed = id_.GetText().ToCP1252();
    const std::string text = TrimChars(&typed[0], " \t\r\n");
    current->SetId(text);
    store_->FillInstancePopup(text.c_str(), layerTypes_, kClassMask, layerTypesPopup_);
    // An id in use by a layer type listed earlier chose that one: the renamed one stays
    // chosen, so that the next keystroke renames it and no other.
    const auto at = std::find(layerTypes_.begin(), layerTypes_.end(), current);
    if (at != layerTypes_.end())
        layerTypesPopup_.SetValue(int32_t(at - layerTypes_.begin()) + 1);
    currentId_ = text;
    UpdateStates(true);
}

void CWoxElemLayerDlg::ListBoxSelectionChanged(const DG::ListBoxSelectionEvent& ev)
{
    if (ev.GetSource() == &tagList_) {
        if (GetCurrentInstance()) {
            // tags_ does not observe the list itself, so the dialog has to pass the selection on.
            // UpdateStates comes after it, once the right editor is in place.
            tags_.OnRowSelected();
            UpdateStates(true);
        }
    } else if (ev.GetSource() == &optionList_) {
        ShowOptionRow();
    }
}

void CWoxElemLayerDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    try {
        const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentInstance();
        if (ev.GetSource() == &local_) {
            if (current)
                current->SetLocal(local_.IsChecked());
        } else if (ev.GetSource() == &optionCheck_) {
            SetOptionState(optionCheck_.IsChecked());
        }
        // The editing box has no branch of its own: this call reads its new state and opens or
        // closes the fields.
        UpdateStates(true);
    } catch (...) {
        // As the user left it.
    }
}

// tags_ calls this after the new value is stored, so the validation already sees it.
void CWoxElemLayerDlg::OnTagValueChanged() { UpdateStates(true); }
