/*
 * Runs a modal dialog whose handlers write each change straight into the parsed composite and then
 * rebuild the controls from it. Popup values are 1-based positions in composites_, templates_ and
 * layerTypes_, so a list and its popup have to be refilled together whenever the store's instances
 * change. A layer change goes through RenumberLayerTypes, FillLayerList and ShowSelectedLayer to
 * UpdateStates, which validates the composite, rewrites the status line and sets OK. ShowComposite
 * starts the same chain for a whole composite. Operations that may have to be undone first write
 * the instances to a text snapshot and read it back on cancel or failure.
 */
#include "elements/templates/ElemCompositeDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>

#include "elements/templates/ElemLayerDlg.h"
#include "elements/templates/TemplatePathRecord.h"
#include "pieces/PieceUiHelpers.h"
#include "shell/DataBlockStore.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "shell/host/UC257ItemList.h"
#include "ui/base/ToolChild.h"

namespace {

// Key of the preference that holds the last path; loading and saving share it, so each starts from
// the path the other used. It has no terminating zero and must not be handled as a C string.
constexpr char kCompositePathTag[4] = {'W', 'E', 'C', 'C'};
constexpr int32_t kCompositeClassMask = kTemplateClassComposite;
// Two classes can serve as layers, which is why a layer entry records layerClass next to ref.
constexpr int32_t kLayerTypeClassMask = kTemplateClassLayer | kTemplateClassBoarding;
// These numbers are ids of resource strings. The write and open failure texts are formatted with
// the path as their argument.
constexpr int32_t kWriteFailedText = 14;
constexpr int32_t kSaveAsText = 50;
constexpr int32_t kOpenFailedText = 65;
constexpr int32_t kNoneText = 76;
constexpr int32_t kOpenFileText = 172;
constexpr int32_t kXmlFilterText = 174;
// The plain numbers are item ids from the header's enum or static items beside them, so they must
// change together with it: 26 is kLayers and 43 is kStatus.
const DlgItemAnchor kCompositeDlgAnchors[] = {
    {CWoxElemCompositeDlg::kOk, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {CWoxElemCompositeDlg::kCancel, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {25, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {26, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {27, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {28, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {29, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {30, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {31, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {32, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {33, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {34, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {35, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {36, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {37, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {38, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {39, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {40, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {41, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {42, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {43, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {CWoxElemCompositeDlg::kTags, 0, DlgItemAnchors::kBottom},
    {0, 0, 0},
};

GS::UniString CompositeDlgUni(const std::string& text) { return GS::UniString::FromCP1252(text); }

std::string TrimmedText(const DG::TextEdit& edit)
{
    // A local copy gives TrimChars a writable buffer. With an empty field typed[0] is the
    // terminator, so the pointer is still valid.
    std::string typed = edit.GetText().ToCP1252();
    return TrimChars(&typed[0], " \t\r\n");
}

// The element kind of an instance as a layer entry holds it: its `type` attribute.
int32_t LayerKindOf(const CWoxElemTemplates::CParsedInstance& instance)
{
    return GetTemplateClass(XmlFindAttr(instance.node, "type").c_str());
}

// Text i becomes popup value i + 1, which is why readers of these popups subtract one and writers
// add one.
void FillPopupTexts(UC::UC257& popup, const std::vector<std::string>& texts)
{
    UC257ItemList items;
    items.Resize(int32_t(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        items.SetItem(int32_t(i), texts[i].c_str(), 0, 0);
    items.Apply(popup);
}

}  // namespace

// --- the runner

bool CWoxElemTemplates::RunCompositeDlg(std::string& id)
{
    // 1.
    CWoxElemCompositeDlg dialog(*this);
    // 2.
    std::string snapshot;
    // Taken before Load(), so a cancelled dialog brings back the instances held in memory on
    // entry, whatever Load() or the user changed since.
    WriteInstances(snapshot, true, true);
    // 3.
    Load();
    // 4.
    dialog.CurrentId() = id;
    if (dialog.Invoke()) {
        // 5.
        Save();
        // The dialog may have renamed or switched the composite, so the id is read back. After
        // Cancel the caller's id stays as it was.
        id = dialog.CurrentId();
        // The last id may belong to a composite that was deleted before OK; the caller then gets
        // an empty id instead of one that leads nowhere.
        if (!FindInstance(id.c_str(), false))
            id.clear();
        return true;
    }
    // 6.
    ReplaceInstancesFromText(snapshot.c_str(), true, nullptr);
    return false;
}

// --- the dialog

CWoxElemCompositeDlg::CWoxElemCompositeDlg(CWoxElemTemplates& store)
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgelemcomp"),
      store_(&store),
      tags_(this),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      compositesPopup_(*this, kComposites),
      new_(*this, kNew),
      duplicate_(*this, kDuplicate),
      delete_(*this, kDelete),
      loadTypes_(*this, kLoadTypes),
      addTypes_(*this, kAddTypes),
      saveAs_(*this, kSaveAs),
      basedOn_(*this, kBasedOn),
      id_(*this, kId),
      stamp_(*this, kStamp),
      textEditor_(*this, kTextEditor),
      lengthEditor_(*this, kLengthEditor),
      realEditor_(*this, kRealEditor),
      popupEditor_(*this, kPopupEditor),
      tagList_(*this, kTags),
      layerType_(*this, kLayerType),
      layerList_(*this, kLayers),
      addBefore_(*this, kAddBefore),
      addAfter_(*this, kAddAfter),
      editLayer_(*this, kEditLayer),
      deleteLayer_(*this, kDeleteLayer),
      total_(*this, kTotal),
      anchorFront_(*this, kAnchorFront),
      anchorBack_(*this, kAnchorBack),
      slot_(*this, kSlot),
      follow_(*this, kFollow),
      spaceBefore_(*this, kSpaceBefore),
      status_(*this, kStatus),
      local_(*this, kLocal),
      enableEditing_(*this, kEnableEditing)
{
    // 2.
    for (DG::Button* b : {&ok_, &cancel_, &new_, &duplicate_, &loadTypes_, &addTypes_, &saveAs_, &addBefore_,
                          &addAfter_, &editLayer_, &deleteLayer_})
        b->Attach(static_cast<DG::ButtonItemObserver&>(*this));
    // Attached through the split button observer, so its clicks arrive in SplitButtonClicked and
    // not in ButtonClicked. Both end in OnButton.
    delete_.Attach(static_cast<DG::SplitButtonObserver&>(*this));
    for (UC::UC257* p : {&compositesPopup_, &basedOn_, &layerType_, &slot_, &follow_})
        p->Attach(static_cast<DG::UserControlObserver&>(*this));
    for (DG::TextEdit* e : {&id_, &stamp_, &anchorFront_, &anchorBack_})
        e->Attach(static_cast<DG::TextEditBaseObserver&>(*this));
    // A length edit reports its changes as a real edit, hence RealEditChanged handles it.
    spaceBefore_.Attach(static_cast<DG::RealEditObserver&>(*this));
    tagList_.Attach(static_cast<DG::ListBoxObserver&>(*this));
    layerList_.Attach(static_cast<DG::ListBoxObserver&>(*this));
    // ListBoxMouseMoved depends on these events to switch row dragging on and off.
    layerList_.EnableMouseMoveEvent();
    local_.Attach(static_cast<DG::CheckItemObserver&>(*this));
    enableEditing_.Attach(static_cast<DG::CheckItemObserver&>(*this));
    total_.SetText(GS::UniString());
    // The slot names do not depend on the store, so this popup is filled once here, while the
    // others are refilled as the store or the composite changes.
    std::vector<std::string> slots;
    for (int32_t i = 0; i < kCompositeSlotCount; ++i)
        slots.push_back(GetCompositeSlotDisplayName(i));
    FillPopupTexts(slot_, slots);
    WXMISC_SetupSplitButton(delete_, nullptr);
    anchors_.Init(kCompositeDlgAnchors, *this, 0, 0);
}

// Undoes the constructor's Attach calls one by one, with the same observer base for each item.
CWoxElemCompositeDlg::~CWoxElemCompositeDlg()
{
    // tags_ is declared before the dialog items and so is destroyed after them. It has to let go
    // of them here, while they still exist.
    tags_.DetachItems();
    for (DG::Button* b : {&ok_, &cancel_, &new_, &duplicate_, &loadTypes_, &addTypes_, &saveAs_, &addBefore_,
                          &addAfter_, &editLayer_, &deleteLayer_})
        b->Detach(static_cast<DG::ButtonItemObserver&>(*this));
    delete_.Detach(static_cast<DG::SplitButtonObserver&>(*this));
    for (UC::UC257* p : {&compositesPopup_, &basedOn_, &layerType_, &slot_, &follow_})
        p->Detach(static_cast<DG::UserControlObserver&>(*this));
    for (DG::TextEdit* e : {&id_, &stamp_, &anchorFront_, &anchorBack_})
        e->Detach(static_cast<DG::TextEditBaseObserver&>(*this));
    spaceBefore_.Detach(static_cast<DG::RealEditObserver&>(*this));
    tagList_.Detach(static_cast<DG::ListBoxObserver&>(*this));
    layerList_.Detach(static_cast<DG::ListBoxObserver&>(*this));
    local_.Detach(static_cast<DG::CheckItemObserver&>(*this));
    enableEditing_.Detach(static_cast<DG::CheckItemObserver&>(*this));
}

// Turns the popup value into the instance at that position: value 1 is composites_[0]. Value 0 or
// one past the end gives a null pointer, which callers have to test.
CWoxElemTemplates::CParsedInstancePtr CWoxElemCompositeDlg::GetCurrentComposite() const
{
    const int32_t value = compositesPopup_.GetValue();
    if (value < 1 || size_t(value) > composites_.size())
        return CWoxElemTemplates::CParsedInstancePtr();
    return composites_[size_t(value) - 1];
}

CWoxElemTemplates::CParsedTemplatePtr CWoxElemCompositeDlg::SelectedTemplate() const
{
    const int32_t value = basedOn_.GetValue();
    if (value < 1 || size_t(value) > templates_.size())
        return CWoxElemTemplates::CParsedTemplatePtr();
    return templates_[size_t(value) - 1];
}

// The pointer leads into the composite's layers vector. Inserting or erasing a layer invalidates
// it, so fetch it again after such a change.
CWoxCompositeLayer* CWoxElemCompositeDlg::GetSelectedLayer(short& row) const
{
    row = 0;
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    const short selected = layerList_.GetSelectedItem();
    if (!current || selected < 1 || size_t(selected) > current->layers.size())
        return nullptr;
    row = selected;
    return &current->layers[size_t(selected) - 1];
}

// Writes the message line. It is unrelated to the SetStatus(bool) of the dialog items, which
// enables or disables an item.
void CWoxElemCompositeDlg::SetStatus(const std::string& text) { status_.SetText(CompositeDlgUni(text)); }

// Must run before the first FillLayerList, since it sets up the two columns and fills layerTypes_,
// where ShowSelectedLayer looks up a layer's ref.
void CWoxElemCompositeDlg::SetupLayerList()
{
    // The layer type popup is later laid over the second column of the selected row, so its height
    // sets the row height. The same number makes the handle column square: with a height of 20 and
    // a width of 200, the columns run 0 to 20 and 20 to 200.
    const short rowHeight = short(layerType_.GetHeight());
    const short width = short(layerList_.GetWidth());
    layerList_.SetTabFieldCount(2);
    layerList_.SetTabFieldProperties(1, 0, rowHeight, DG::ListBox::Center, DG::ListBox::NoTruncate);
    layerList_.SetTabFieldProperties(2, rowHeight, width, DG::ListBox::Left, DG::ListBox::EndTruncate);
    layerList_.SetItemHeight(rowHeight);
    // Stays hidden until ShowSelectedLayer puts it on a row.
    layerType_.Hide();
    layerType_.SetWidth(width - rowHeight);
    store_->FillInstancePopup(nullptr, layerTypes_, kLayerTypeClassMask, layerType_);
}

void CWoxElemCompositeDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    // An exception while filling is logged here, and the item states are still set and the dialog
    // still reported as opened afterwards.
    try {
        // 1. to 6.
        tags_.AttachItems(tagList_, textEditor_, lengthEditor_, realEditor_, popupEditor_);
        SetupLayerList();
        store_->FillInstancePopup(currentId_.c_str(), composites_, kCompositeClassMask, compositesPopup_);
        FillLayerList(1);
        // The templates have to be listed before ShowComposite, which looks up the composite's
        // template in templates_.
        store_->FillTemplatePopup(nullptr, templates_, kCompositeClassMask, basedOn_);
        ShowComposite();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e, "CWoxElemCompositeDlg::PanelOpened");
    }
    UpdateStates();
    OnDlgOpened(*this);
}

void CWoxElemCompositeDlg::PanelResized(const DG::PanelResizeEvent&) { anchors_.Apply(*this, nullptr, true); }

// Brings the controls in line with the chosen composite. It also changes the instance, through the
// rebase on its template and the renumbering of its layers, so it is more than a display refresh.
void CWoxElemCompositeDlg::ShowComposite()
{
    // 1.
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    // Read before the list is rebuilt, so that the same row can be selected again at the end.
    const short row = layerList_.GetSelectedItem();
    // 2.
    if (!current) {
        // Without a composite the fields are emptied and the tag list is bound to a null instance,
        // so it no longer refers to the previous one.
        id_.SetText(GS::UniString());
        stamp_.SetText(GS::UniString());
        tags_.Bind(current, *store_);
        UpdateStates();
        return;
    }
    // 3.
    currentId_ = current->Id();
    // 4.
    std::string missing;
    // A non-zero result is the popup value of the template. On zero the popup keeps its value.
    // This runs before the tags are bound, so that the tag list gets the rebased instance.
    if (const int32_t item = current->RebaseOnNamedTemplate(templates_, missing))
        basedOn_.SetValue(item);
    // 5.
    local_.SetState(current->IsLocal());
    // The id and the stamp as parsed (their references decoded), so as the user typed them.
    id_.SetText(CompositeDlgUni(currentId_));
    stamp_.SetText(CompositeDlgUni(XmlFindAttr(current->node, "idstamp")));
    // 6.
    tags_.Bind(current, *store_);
    // 7. The missing template stays named above what the validation finds.
    RenumberLayerTypes(row);
    UpdateStates();
    if (!missing.empty()) {
        // UpdateStates has just replaced the status text, so the missing template can be added
        // only now, in front of that text.
        const std::string validation = status_.GetText().ToCP1252();
        SetStatus(validation.empty() ? missing : missing + "\n" + validation);
    }
}

// Sets OK, the status line and the item states from the current composite and the editing box.
// Handlers call it last, after the data has changed. Passing false skips the validation and so
// keeps a message already in the status line.
void CWoxElemCompositeDlg::UpdateStates(bool validate)
{
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    duplicate_.SetStatus(bool(current));
    delete_.SetStatus(bool(current));
    if (current && validate) {
        std::string message;
        const bool valid = current->Validate(*store_, message);
        SetStatus(message);
        ok_.SetStatus(valid);
    } else {
        // With no composite to check, or with validation skipped, OK is available and the status
        // line is left alone.
        ok_.Enable();
    }
    // With the box off the composite can be viewed but not changed through these items, the tag
    // editors included.
    const bool editing = enableEditing_.IsChecked();
    for (DG::Item* item : std::initializer_list<DG::Item*>{
             &local_, &basedOn_, &id_, &stamp_, &tagList_, &layerList_, &addBefore_, &addAfter_, &editLayer_,
             &deleteLayer_, &anchorFront_, &anchorBack_, &follow_, &slot_, &spaceBefore_, &textEditor_,
             &lengthEditor_, &realEditor_, &popupEditor_, &layerType_})
        item->SetStatus(editing);
    // These work without editing: choosing, creating, loading and saving composites, leaving the
    // dialog, and the editing box itself.
    for (DG::Item* item : std::initializer_list<DG::Item*>{&cancel_, &compositesPopup_, &new_, &loadTypes_, &addTypes_,
                                                          &saveAs_, &enableEditing_})
        item->Enable();
}

// Rebuilds the rows and the follow popup from the current composite. Row 0 means keep the present
// selection; another row is cut to the number of layers, so row 5 with three layers selects row 3.
void CWoxElemCompositeDlg::FillLayerList(short row)
{
    // 1.
    if (row == 0)
        row = layerList_.GetSelectedItem();
    layerList_.DisableDraw();
    // The popup lies on a row, so it is taken off before the rows are deleted.
    layerList_.RemoveOnTabItem(2);
    layerList_.DeleteItem(DG::ListBox::AllItems);
    // 2.
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    // The none text takes value 1, so layer index i gets value i + 2. ShowSelectedLayer and
    // UserControlChanged rely on this offset.
    std::vector<std::string> follow{WoxSettings().GetResStdString(kNoneText)};
    if (current) {
        for (const CWoxCompositeLayer& layer : current->layers) {
            follow.push_back(layer.ref + " (" + layer.type + ")");
            layerList_.AppendItem();
            const short at = layerList_.GetItemCount();
            layerList_.SetTabItemIcon(at, 1, DG::Icon(0, kDragIcon));
            layerList_.SetTabItemText(at, 2, CompositeDlgUni(layer.ref));
        }
        const short count = short(current->layers.size());
        // An empty composite gets no selection, and ShowSelectedLayer then clears the layer
        // fields.
        if (row > 0 && count > 0)
            layerList_.SelectItem(std::min(row, count));
    }
    FillPopupTexts(follow_, follow);
    ShowSelectedLayer();
    // 3.
    layerList_.EnableDraw();
}

// Copies the selected entry into the layer fields and moves the type popup onto its row. It reads
// layerTypes_, so that list has to be current.
void CWoxElemCompositeDlg::ShowSelectedLayer()
{
    short row = 0;
    const CWoxCompositeLayer* layer = GetSelectedLayer(row);
    // 1.
    if (layer == nullptr) {
        layerList_.RemoveOnTabItem(2);
        anchorFront_.SetText(GS::UniString());
        anchorBack_.SetText(GS::UniString());
        spaceBefore_.SetValue(0.0);
        return;
    }
    // 2.
    anchorFront_.SetText(CompositeDlgUni(layer->anchorname1));
    anchorBack_.SetText(CompositeDlgUni(layer->anchorname2));
    // The distance is kept as text; strtod gives 0 for an empty one.
    spaceBefore_.SetValue(std::strtod(layer->spacepre.c_str(), nullptr));
    // 3.
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    int32_t followValue = 1;
    // studs names the slot of another layer. An empty name skips the search and leaves value 1,
    // the none entry; a match at index 1 gives value 3.
    for (size_t i = 0; i < current->layers.size() && !layer->studs.empty(); ++i)
        if (current->layers[i].type == layer->studs) {
            followValue = int32_t(i) + 2;
            break;
        }
    follow_.SetValue(followValue);
    // 4.
    slot_.SetValue(GetCompositeSlot(layer->type.c_str()) + 1);
    // 5.
    for (size_t j = 0; j < layerTypes_.size(); ++j)
        if (layerTypes_[j]->Id() == layer->ref) {
            layerType_.SetValue(int32_t(j) + 1);
            break;
        }
    layerList_.SetOnTabItem(2, layerType_);
    UpdateStates();
}

// Run after a change to the order, number or slot of layers. The types are assigned first because
// the follow popup shows them as part of its texts. Row has the same meaning as in FillLayerList.
void CWoxElemCompositeDlg::RenumberLayerTypes(short row)
{
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    if (!current)
        return;
    current->AssignLayerTypes();
    FillLayerList(row);
    UpdateStates();
}

// Serves both New, with a null source, and Duplicate, with the current composite. Both need a
// template chosen in the based-on popup; without one nothing happens.
void CWoxElemCompositeDlg::NewComposite(const CWoxElemTemplates::CParsedInstancePtr& source)
{
    const CWoxElemTemplates::CParsedTemplatePtr tpl = SelectedTemplate();
    if (!tpl)
        return;
    const CWoxElemTemplates::CParsedInstancePtr made = store_->NewInstance(source, tpl);
    // The id of the new instance makes it the chosen one, so the calls below already work on it.
    store_->FillInstancePopup(made->Id().c_str(), composites_, kCompositeClassMask,
                              compositesPopup_);
    FillLayerList(1);
    store_->FillTemplatePopup(XmlFindAttr(made->node, "based").c_str(), templates_, kCompositeClassMask, basedOn_);
    ShowComposite();
    // Lets the user edit the new composite at once. UpdateStates reads this box, so it has to
    // follow.
    enableEditing_.Check();
    UpdateStates();
}

// Refills the lists whether or not the store agreed to delete. The refusal is written last, since
// ShowComposite replaces the status text.
void CWoxElemCompositeDlg::DeleteComposite()
{
    std::string message;
    const bool deleted = store_->DeleteInstance(GetCurrentComposite(), message);
    store_->FillInstancePopup(nullptr, composites_, kCompositeClassMask, compositesPopup_);
    FillLayerList(1);
    store_->FillTemplatePopup(nullptr, templates_, kCompositeClassMask, basedOn_);
    ShowComposite();
    if (deleted) {
        UpdateStates();
    } else {
        // The refusal stays in the status line and OK stays enabled.
        SetStatus(message);
        UpdateStates(false);
    }
}

// Needed after the store's instances were replaced, because composites_ and layerTypes_ still hold
// the earlier ones and edits would go to those. Layer types come before FillLayerList and
// templates before ShowComposite, as each reads the list filled just before it.
void CWoxElemCompositeDlg::RefillAfterStoreChange(const std::string& compositeId, short row)
{
    store_->FillInstancePopup(nullptr, layerTypes_, kLayerTypeClassMask, layerType_);
    // An empty id is passed on as null, meaning no particular composite is asked for.
    store_->FillInstancePopup(compositeId.empty() ? nullptr : compositeId.c_str(), composites_,
                              kCompositeClassMask, compositesPopup_);
    FillLayerList(row);
    store_->FillTemplatePopup(nullptr, templates_, kCompositeClassMask, basedOn_);
    ShowComposite();
}

void CWoxElemCompositeDlg::DeleteAll()
{
    // The replacement has no class filter, so the layer types go together with the composites.
    // That is why the refill covers both lists.
    store_->ReplaceInstancesFromText("", true, nullptr);
    RefillAfterStoreChange(std::string(), 1);
    UpdateStates();
}

void CWoxElemCompositeDlg::ReadPathPref(char (&path)[kPathSize]) const
{
    const DataBlockHeader* header = nullptr;
    const char* stored = WoxSettings().ReadPref(kCompositePathTag, &header, 1);
    // With no stored record the size passed is 0, so the length never comes from a missing header.
    TemplatePathFromRecord(stored, header != nullptr ? header->size : 0, path);
}

// Replaces the store's instances with those of a file, or adds the file's instances to them when
// replace is false. Leaving the file dialog without a choice changes neither the store nor the
// stored path.
void CWoxElemCompositeDlg::LoadTypes(bool replace)
{
    CWoxSettings& settings = WoxSettings();
    // 1., 2.
    char path[kPathSize];
    ReadPathPref(path);
    if (!BrowseFile(false, path, sizeof path, settings.GetResStdString(kOpenFileText).c_str(),
                    settings.GetResStdString(kXmlFilterText).c_str(), "xml"))
        return;
    // 3.
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    // The id is copied because the instance may be gone after the import; the refill uses it to
    // choose the composite of that name again.
    const std::string currentId = current ? current->Id() : std::string();
    // Stored before the file is read, so the path is remembered even if reading fails.
    settings.WritePref(kCompositePathTag, kPathSize, 0, path, 1);
    SetStatus("");
    // 4. A file that cannot be read leaves every instance in the store.
    std::string before;
    if (replace) {
        store_->WriteInstances(before, true, true);
        store_->ReplaceInstancesFromText("", true, nullptr);
    }
    std::string summary;
    const bool read = store_->ImportFromFile(path, summary);
    // Only the replacing case emptied the store, so only it has a snapshot to put back.
    if (!read && replace)
        store_->ReplaceInstancesFromText(before.c_str(), true, nullptr);
    // 5.
    RefillAfterStoreChange(currentId, 1);
    UpdateStates();
    // Comes last because the refill and UpdateStates write validation text to the same line.
    SetStatus(read ? summary : settings.FormatResStdString(kOpenFailedText, path));
}

void CWoxElemCompositeDlg::SaveAs()
{
    CWoxSettings& settings = WoxSettings();
    // 1., 2.
    char path[kPathSize];
    ReadPathPref(path);
    if (!BrowseFile(true, path, sizeof path, settings.GetResStdString(kSaveAsText).c_str(),
                    settings.GetResStdString(kXmlFilterText).c_str(), "xml"))
        return;
    // 3.
    settings.WritePref(kCompositePathTag, kPathSize, 0, path, 1);
    // Clears an earlier message, so that text left here after saving tells of a failed write.
    SetStatus("");
    // 4. Written beside the file and put in its place only when all of it was written.
    std::string text;
    store_->WriteInstances(text, true, true);
    if (!WriteTemplateFileWhole(path, text))
        SetStatus(settings.FormatResStdString(kWriteFailedText, path));
}

// Adds a layer before the selected row when where is negative, otherwise after it. The new entry
// takes the selected layer's type, or the first known layer type when no row is selected.
void CWoxElemCompositeDlg::AddLayer(int where)
{
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    if (!current)
        return;
    // 1.
    short row = 0;
    const CWoxCompositeLayer* selected = GetSelectedLayer(row);
    CWoxElemTemplates::CParsedInstancePtr type;
    if (selected != nullptr)
        type = store_->FindInstance(selected->ref.c_str(), true);
    else if (!layerTypes_.empty())
        type = layerTypes_.front();
    // 2.
    CWoxCompositeLayer entry;
    if (type) {
        // If no type is found, the entry is still added, with its class and ref left as they were
        // created.
        entry.layerClass = LayerKindOf(*type);
        entry.ref = type->Id();
    }
    // 3.
    size_t at = 0;
    // With row 2 selected, before gives index 1 and after gives index 2, so the new layer becomes
    // row 2 or row 3. Without a selection it goes to the front.
    if (row > 0)
        at = where < 0 ? size_t(row) - 1 : size_t(row);
    // The insertion may move the vector's storage, so the selected pointer must not be used from
    // here on.
    current->layers.insert(current->layers.begin() + std::ptrdiff_t(at), entry);
    // 4.
    ShowComposite();
    // ShowComposite selected the old row number again; this moves the selection to the new layer.
    RenumberLayerTypes(short(at + 1));
    UpdateStates();
}

void CWoxElemCompositeDlg::DeleteLayer()
{
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    short row = 0;
    if (!current || GetSelectedLayer(row) == nullptr)
        return;
    // Determined before the erase. Deleting row 3 of 3 selects row 2, while deleting row 2 of 3
    // keeps row 2, now the former third layer. Deleting the sole layer leaves no selection.
    const bool last = size_t(row) == current->layers.size();
    current->layers.erase(current->layers.begin() + (row - 1));
    RenumberLayerTypes(last ? short(row - 1) : row);
    UpdateStates();
}

// Both numbers are 1-based rows, and to is the row the layer has at the end. Moving 1 to 3 in A,
// B, C first leaves B, C and then gives B, C, A; the insert position needs no correction for the
// erased entry.
void CWoxElemCompositeDlg::MoveLayer(short from, short to)
{
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    if (!current)
        return;
    const size_t count = current->layers.size();
    // Checked before the erase, so a row outside the list leaves the layers untouched.
    if (from < 1 || to < 1 || size_t(from) > count || size_t(to) > count)
        return;
    const CWoxCompositeLayer moved = current->layers[size_t(from) - 1];
    current->layers.erase(current->layers.begin() + (from - 1));
    current->layers.insert(current->layers.begin() + (to - 1), moved);
    RenumberLayerTypes(to);
}

// Opens the layer dialog on the same store. After OK the chosen type goes into the selected entry;
// after Cancel the store is put back from the snapshot.
void CWoxElemCompositeDlg::EditLayer()
{
    // 1.
    short row = 0;
    const CWoxCompositeLayer* selected = GetSelectedLayer(row);
    const CWoxElemTemplates::CParsedInstancePtr composite = GetCurrentComposite();
    // Ids and row numbers survive the restoring of the store, pointers to instances do not, so
    // these are what the refill gets after Cancel.
    const std::string compositeId = composite ? composite->Id() : std::string();
    // 2.
    CWoxElemLayerDlg dialog(*store_);
    std::string snapshot;
    store_->WriteInstances(snapshot, true, true);
    dialog.CurrentId() = selected != nullptr ? selected->ref : std::string();
    if (dialog.Invoke()) {
        // 3.
        const std::string id = dialog.CurrentId();
        const CWoxElemTemplates::CParsedInstancePtr chosen =
            id.empty() ? CWoxElemTemplates::CParsedInstancePtr() : store_->FindInstance(id.c_str(), false);
        if (chosen) {
            short again = 0;
            // Without a selected row the dialog serves just to edit the layer types. With one, the
            // entry is fetched again rather than taken from the pointer read before the dialog
            // ran.
            if (row > 0)
                if (CWoxCompositeLayer* layer = GetSelectedLayer(again)) {
                    layer->layerClass = LayerKindOf(*chosen);
                    layer->ref = id;
                }
            store_->FillInstancePopup(nullptr, layerTypes_, kLayerTypeClassMask, layerType_);
            RenumberLayerTypes(0);
            UpdateStates();
        } else {
            // No type was chosen, but the dialog may still have changed the layer types, so their
            // popup is refilled.
            store_->FillInstancePopup(nullptr, layerTypes_, kLayerTypeClassMask, layerType_);
        }
        return;
    }
    // 4. Every list holds the instances as they were before the layer dialog.
    store_->ReplaceInstancesFromText(snapshot.c_str(), true, nullptr);
    RefillAfterStoreChange(compositeId, row);
}

// Shared by the plain buttons and the main part of the split button, so exceptions from either are
// caught and logged in one place.
void CWoxElemCompositeDlg::OnButton(const DG::Item* source)
{
    try {
        if (source == &ok_)
            PostCloseRequest(Accept);
        else if (source == &cancel_)
            PostCloseRequest(Cancel);
        else if (source == &new_)
            NewComposite(CWoxElemTemplates::CParsedInstancePtr());
        else if (source == &duplicate_)
            NewComposite(GetCurrentComposite());
        else if (source == &delete_)
            DeleteComposite();
        else if (source == &loadTypes_)
            LoadTypes(true);
        else if (source == &addTypes_)
            LoadTypes(false);
        else if (source == &saveAs_)
            SaveAs();
        else if (source == &addBefore_)
            AddLayer(-1);
        else if (source == &addAfter_)
            AddLayer(1);
        else if (source == &editLayer_)
            EditLayer();
        else if (source == &deleteLayer_)
            DeleteLayer();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

void CWoxElemCompositeDlg::ButtonClicked(const DG::ButtonClickEvent& ev) { OnButton(ev.GetSource()); }

void CWoxElemCompositeDlg::SplitButtonClicked(const DG::ButtonClickEvent& ev) { OnButton(ev.GetSource()); }

void CWoxElemCompositeDlg::SplitButtonPopupChanged(const DG::SplitButtonChangeEvent& ev)
{
    // Entry 1 of the delete button's menu deletes every instance; the button itself deletes the
    // current composite.
    if (ev.GetSource() != &delete_ || ev.GetSelectedItem() != 1)
        return;
    try {
        DeleteAll();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

void CWoxElemCompositeDlg::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    short row = 0;
    // A non-null layer implies a non-null composite, so the layer branches below use current
    // without testing it.
    CWoxCompositeLayer* layer = GetSelectedLayer(row);
    if (ev.GetSource() == &compositesPopup_) {
        ShowComposite();
    } else if (ev.GetSource() == &basedOn_) {
        const CWoxElemTemplates::CParsedTemplatePtr tpl = SelectedTemplate();
        if (current && tpl) {
            // The template decides which tags the composite has, so everything is shown again
            // after the switch.
            current->RebaseOnTemplate(*tpl, true);
            ShowComposite();
        }
    } else if (ev.GetSource() == &follow_) {
        if (layer != nullptr) {
            const int32_t v = follow_.GetValue();
            layer->studs.clear();
            // Value 1 is the none entry and leaves studs empty; value 3 takes the type of
            // layers[1]. The link is kept as a slot name and not as an index.
            if (v >= 2 && size_t(v - 2) < current->layers.size())
                layer->studs = current->layers[size_t(v - 2)].type;
        }
    } else if (ev.GetSource() == &slot_) {
        const int32_t v = slot_.GetValue();
        if (layer != nullptr && v >= 1 && v <= kCompositeSlotCount) {
            layer->type = GetCompositeSlotName(v - 1);
            RenumberLayerTypes(0);
        }
    } else if (ev.GetSource() == &layerType_) {
        const int32_t v = layerType_.GetValue();
        if (layer != nullptr && v >= 1 && size_t(v) <= layerTypes_.size()) {
            const CWoxElemTemplates::CParsedInstancePtr& type = layerTypes_[size_t(v) - 1];
            layer->layerClass = LayerKindOf(*type);
            layer->ref = type->Id();
            RenumberLayerTypes(0);
            // The list was rebuilt, so the row is selected again and the type popup placed on it.
            layerList_.SelectItem(row);
            ShowSelectedLayer();
        }
    } else {
        return;
    }
    UpdateStates();
}

// Stores the field's text on each change. Without a composite the input is ignored.
void CWoxElemCompositeDlg::TextEditChanged(const DG::TextEditChangeEvent& ev)
{
    const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite();
    if (!current)
        return;
    short row = 0;
    CWoxCompositeLayer* layer = GetSelectedLayer(row);
    if (ev.GetSource() == &id_) {
        const std::string text = TrimmedText(id_);
        // The trimmed id goes to the instance, while the field keeps what was typed. ShowComposite
        // is not called here, as it would write the trimmed id back and remove a space typed at
        // the end.
        current->SetId(text);
        store_->FillInstancePopup(text.c_str(), composites_, kCompositeClassMask, compositesPopup_);
        // An id in use by a composite listed earlier chose that one: the renamed one stays
        // chosen, so that the next keystroke renames it and no other.
        const auto at = std::find(composites_.begin(), composites_.end(), current);
        if (at != composites_.end())
            compositesPopup_.SetValue(int32_t(at - composites_.begin()) + 1);
        FillLayerList(0);
        // Keeps the id handed back after OK in step with the rename.
        currentId_ = text;
    } else if (ev.GetSource() == &stamp_) {
        current->SetIdStamp(stamp_.GetText().ToCP1252());
    } else if (ev.GetSource() == &anchorFront_) {
        if (layer != nullptr)
            layer->anchorname1 = anchorFront_.GetText().ToCP1252();
    } else if (ev.GetSource() == &anchorBack_) {
        if (layer != nullptr)
            layer->anchorname2 = anchorBack_.GetText().ToCP1252();
    } else {
        return;
    }
    UpdateStates();
}

void CWoxElemCompositeDlg::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    if (ev.GetSource() != &spaceBefore_)
        return;
    short row = 0;
    if (CWoxCompositeLayer* layer = GetSelectedLayer(row)) {
        char text[64];
        // Fixed notation with eight decimals: 0.05 is stored as 0.05000000, which
        // ShowSelectedLayer reads back with strtod.
        std::snprintf(text, sizeof text, "%.8f", spaceBefore_.GetValue());
        layer->spacepre = text;
    }
    UpdateStates();
}

void CWoxElemCompositeDlg::ListBoxSelectionChanged(const DG::ListBoxSelectionEvent& ev)
{
    if (ev.GetSource() == &tagList_) {
        if (GetCurrentComposite())
            tags_.OnRowSelected();
        UpdateStates();
    } else if (ev.GetSource() == &layerList_) {
        // Returns early when no layer is selected, without reaching UpdateStates, hence the call
        // that follows.
        ShowSelectedLayer();
        UpdateStates();
    }
}

void CWoxElemCompositeDlg::ListBoxMouseMoved(const DG::ListBoxMouseMoveEvent& ev)
{
    if (ev.GetSource() != &layerList_)
        return;
    // Rows are dragged by their handle in the first column only.
    const short x = ev.GetXPos();
    if (ev.GetListItem() >= 1 && x >= layerList_.GetTabFieldBeginPosition(1) &&
        x <= layerList_.GetTabFieldEndPosition(1))
        layerList_.EnableDrag();
    else
        layerList_.DisableDrag();
}

// Receives the old and new row once a drag ends. MoveLayer reorders the entries and rebuilds the
// list from them.
void CWoxElemCompositeDlg::ListBoxItemDragged(const DG::ListBoxDragEvent& ev)
{
    if (ev.GetSource() == &layerList_)
        MoveLayer(ev.GetPreviousIndex(), ev.GetNewIndex());
}

void CWoxElemCompositeDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    if (ev.GetSource() == &local_)
        if (const CWoxElemTemplates::CParsedInstancePtr current = GetCurrentComposite())
            current->SetLocal(local_.IsChecked());
    // Also covers the editing box, which needs no branch of its own because UpdateStates reads it.
    UpdateStates();
}

// Called by tags_, which got this dialog as its observer; validating again lets OK follow the
// edited tag values.
void CWoxElemCompositeDlg::OnTagValueChanged() { UpdateStates(); }
