/*
 * Edits the groups of a CWoxCustomLayerOffsets object in a modal dialog, with one row of ticks and
 * lengths for each layer item of the chosen group. FillGroupPopup rebuilds the popup and hands the
 * chosen group to SelectGroup, which rebuilds the rows; changes in a row go through RowItem
 * straight into the live group. Cancelling therefore cannot just drop a copy: RunDialog writes the
 * list to text beforehand and reads it back. Ids must be unique among the named user groups, and
 * OK is disabled while a duplicate is being reported.
 */
#include "elements/CustomLayerOffsetsDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "ApiWindows.h"
#include "elements/ElemParent.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "shell/host/UC257ItemList.h"
#include "ui/base/ToolChild.h"

namespace {

constexpr int32_t kOffsetsIdUsedText = 171;
constexpr int32_t kOffsetsOpenTitle = 172;
constexpr int32_t kOffsetsFilter = 174;
constexpr int32_t kOffsetsSaveTitle = 50;
constexpr int32_t kOffsetsWriteFailed = 14;
constexpr int32_t kOffsetsReadFailed = 65;
constexpr int32_t kOffsetsEmpty = 16;
constexpr int32_t kOffsetsStatusText = 182;
constexpr int32_t kOffsetsDeletedAsk = 183;
// Columns in the order of the Side enum, as the letters below are, because one index serves both
// arrays and item.sides. Each column holds a 50 wide tick and a 50 wide edit, so the first covers
// 5 to 105 and the next starts at 115.
constexpr int kOffsetsSideX[4] = {5, 115, 225, 335};
const char* const kOffsetsSideLetters[4] = {"L", "R", "B", "T"};

// These items hang on the bottom edge because SelectGroup changes the dialog's height with the
// number of rows. The zero entry ends the table.
const DlgItemAnchor kOffsetsDlgAnchors[] = {
    {CWoxCustomLayerOffsetsDlg::kOk, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {CWoxCustomLayerOffsetsDlg::kCancel, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {CWoxCustomLayerOffsetsDlg::kStatus, DlgItemAnchors::kBottom, DlgItemAnchors::kBottom},
    {0, 0, 0},
};

}  // namespace

CWoxCustomLayerOffsetsDlg::CWoxCustomLayerOffsetsDlg(CWoxCustomLayerOffsets& offsets, const std::string& initialId)
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgelemlayeroff"),
      offsets_(offsets),
      initialId_(initialId),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      popup_(*this, kGroupPopup),
      projectOnly_(*this, kProjectOnly),
      new_(*this, kNew),
      duplicate_(*this, kDuplicate),
      delete_(*this, kDelete),
      loadTypes_(*this, kLoadTypes),
      addTypes_(*this, kAddTypes),
      saveAs_(*this, kSaveAs),
      idText_(*this, kIdText),
      status_(*this, kStatus)
{
    for (DG::Button* b : {&ok_, &cancel_, &new_, &duplicate_, &delete_, &loadTypes_, &addTypes_, &saveAs_})
        b->Attach(*this);
    popup_.Attach(*this);
    idText_.Attach(*this);
    SetItemTextA(status_, WoxSettings().GetResStdString(kOffsetsStatusText).c_str());
    projectOnly_.Disable();
    new_.Disable();
    anchors_.Init(kOffsetsDlgAnchors, *this, 0, 0);
}

CWoxCustomLayerOffsetsDlg::~CWoxCustomLayerOffsetsDlg()
{
    // The row controls are observed by this object too, so they are detached and freed while the
    // dialog still exists.
    DestroyRows();
    for (DG::Button* b : {&ok_, &cancel_, &new_, &duplicate_, &delete_, &loadTypes_, &addTypes_, &saveAs_})
        b->Detach(*this);
    popup_.Detach(*this);
    idText_.Detach(*this);
}

void CWoxCustomLayerOffsetsDlg::SetStatus(const std::string& text) { SetItemTextA(status_, text.c_str()); }

// --- the popup and the rows

void CWoxCustomLayerOffsetsDlg::FillGroupPopup(const char* id, bool select)
{
    // Popup value and list index differ by one: group k is entry k + 1. With select false only the
    // entries are renewed and the rows stay, which lets TextEditChanged call this at each
    // keystroke without rebuilding them.
    const auto& groups = offsets_.Groups();
    const int32_t n = int32_t(groups.size());
    // 1.
    UC257ItemList list;
    // An empty list still gets one entry with a placeholder text; UserControlChanged ignores it
    // because its value 1 is above the group count 0.
    if (n == 0) {
        list.Resize(1);
        list.SetItem(0, WoxSettings().GetResStdString(kOffsetsEmpty).c_str(), 0, 0);
    } else {
        list.Resize(n);
        for (int32_t k = 0; k < n; ++k)
            list.SetItem(k, groups[size_t(k)]->id.c_str(), 0, 0);
    }
    list.Apply(popup_);
    // 2.
    int32_t chosen = -1;
    // There is no break, so the last group with the id is chosen, as in the page popup.
    if (id != nullptr)
        for (int32_t k = 0; k < n; ++k)
            if (groups[size_t(k)]->id == id)
                chosen = k;
    // 3.
    if (chosen < 0 && select && n > 0)
        chosen = 0;
    UC257SelectOrFirst(popup_, chosen + 1, std::max<int32_t>(n, 1));
    // 4.
    if (select && chosen >= 0)
        SelectGroup(groups[size_t(chosen)]);
}

// Each control is detached before clear() destroys it, so the dialog does not stay registered with
// a control that is gone.
void CWoxCustomLayerOffsetsDlg::DestroyRows()
{
    for (auto& row : rows_)
        for (CSideUI& side : row->sides) {
            side.check->Detach(*this);
            side.edit->Detach(*this);
        }
    rows_.clear();
}

void CWoxCustomLayerOffsetsDlg::SelectGroup(const CWoxCustomLayerOffsets::COffsetGroupPtr& group)
{
    // 1., 2.
    DestroyRows();
    // A shared pointer, so the group stays alive for the caller of RunDialog even if it leaves the
    // list.
    current_ = group;
    SetItemTextA(idText_, group ? group->id.c_str() : "");
    // 3.
    const size_t count = group ? group->items.size() : 0;
    SetClientSize(440, kBaseHeight + kRowHeight * int(count));
    // 4.
    for (size_t k = 0; k < count; ++k) {
        const CWoxCustomLayerOffsets::COffsetItem& item = group->items[k];
        const int y = kFirstRowTop + kRowHeight * int(k);
        auto row = std::make_unique<CSingleLayerUI>();
        // The row remembers a position instead of a pointer into the items vector, whose elements
        // could move; RowItem looks the item up again for each event.
        row->itemIndex = k;
        row->label = std::make_unique<DG::StaticText>(*this, DG::Rect(5, y, 440, y + 20));
        row->label->SetTextFontStyle(16);
        // A long layer type is cut to fit the buffer; a usual label reads "Layer number -1 (int)".
        char label[128];
        std::snprintf(label, sizeof label, "Layer number %d (%s)", int(item.layerIndex), item.layerType.c_str());
        SetItemTextA(*row->label, label);
        for (int s = 0; s < 4; ++s) {
            const int x = kOffsetsSideX[s];
            CSideUI& side = row->sides[s];
            side.check = std::make_unique<DG::CheckBox>(*this, DG::Rect(x, y + 24, x + 50, y + 42));
            SetItemTextA(*side.check, kOffsetsSideLetters[s]);
            side.check->SetState(item.sides[s].active);
            side.edit = std::make_unique<DG::LengthEdit>(*this, DG::Rect(x + 50, y + 22, x + 100, y + 44));
            side.edit->SetValue(item.sides[s].offset);
            side.check->Attach(*this);
            side.edit->Attach(*this);
        }
        rows_.push_back(std::move(row));
    }
    // 5.
    anchors_.Apply(*this, nullptr, false);
}

CWoxCustomLayerOffsets::COffsetItem* CWoxCustomLayerOffsetsDlg::RowItem(const CSingleLayerUI& row) const
{
    // Null when there is no group or the row's position is past its items; the event handlers then
    // change nothing.
    if (!current_ || row.itemIndex >= current_->items.size())
        return nullptr;
    return &current_->items[row.itemIndex];
}

// --- ids

bool CWoxCustomLayerOffsetsDlg::ShowDuplicateIds()
{
    // Looks through the whole list, not just the current group, and stops at the second group with
    // an id. Unnamed groups are never written and built-in ones are added anew after a load, so
    // neither counts. It disables OK but never enables it: that is left to the callers.
    std::map<std::string, int> seen;
    for (const auto& g : offsets_.Groups()) {
        if (g->id.empty() || g->builtIn)
            continue;
        if (++seen[g->id] == 2) {
            SetStatus(WoxSettings().FormatResStdString(kOffsetsIdUsedText, g->id.c_str()));
            ok_.Disable();
            return true;
        }
    }
    return false;
}

void CWoxCustomLayerOffsetsDlg::CheckIdUnique()
{
    if (!current_)
        return;
    // 1.
    char text[64];
    // The buffer holds 64 bytes, so at most 63 characters of the id are compared, the same limit
    // TextEditChanged uses when it stores the id.
    GetItemTextA(idText_, text, sizeof text);
    // 2.
    if (text[0] != 0)
        for (const auto& g : offsets_.Groups())
            if (g != current_ && g->id == text) {
                // Compares with each other group in the list, built-in ones too, which is stricter
                // than ShowDuplicateIds.
                SetStatus(WoxSettings().FormatResStdString(kOffsetsIdUsedText, text));
                ok_.Disable();
                return;
            }
    // 3. Two other groups sharing an id would lose one at the next load as well.
    if (ShowDuplicateIds())
        return;
    ok_.Enable();
    SetStatus("");
}

// --- events

void CWoxCustomLayerOffsetsDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    // The title resource may hold two lines, the first for edges and the second for openings:
    // "A\nB" shows "A" or "B" depending on the kind. A title without a line break is used for
    // both.
    const std::string title = GetTitle().ToCP1252();
    const size_t br = title.find('\n');
    const std::string line = br == std::string::npos ? title
                             : offsets_.IsOpening() ? title.substr(br + 1)
                                                    : title.substr(0, br);
    SetTitle(GS::UniString::FromCP1252(line.c_str()));
    FillGroupPopup(initialId_.c_str(), true);
    OnDlgOpened(*this);
}

void CWoxCustomLayerOffsetsDlg::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted)
{
    // Only an accepted close is questioned; cancelling goes through, since RunDialog then restores
    // the list.
    if (!ev.IsAccepted() || accepted == nullptr || !*accepted)
        return;
    // Deleted groups vanish from the user file once OK saves the list, so this is the last point
    // to turn back. Refusing sets accepted to false and leaves the dialog open.
    if (deleted_) {
        const std::string ask = WoxSettings().GetResStdString(kOffsetsDeletedAsk);
        if (ShowMessageBoxV(MB_OKCANCEL, ask.c_str(), nullptr) != IDOK) {
            *accepted = false;
            return;
        }
    }
    ClearFocus();
}

void CWoxCustomLayerOffsetsDlg::ButtonClicked(const DG::ButtonClickEvent& ev) { OnButtonClicked(ev.GetSource()); }

void CWoxCustomLayerOffsetsDlg::OnButtonClicked(const DG::Item* source)
{
    // The old message goes before the handler runs, so a message set by the handler stays visible
    // afterwards.
    SetStatus("");
    try {
        if (source == &ok_)
            PostCloseRequest(Accept);
        else if (source == &cancel_)
            PostCloseRequest(Cancel);
        else if (source == &duplicate_)
            OnDuplicate();
        else if (source == &delete_)
            OnDelete();
        else if (source == &loadTypes_)
            OnLoadTypes(true);
        else if (source == &addTypes_)
            OnLoadTypes(false);
        else if (source == &saveAs_)
            OnSaveAs();
    } catch (const std::exception& e) {
        // An error in a button's work is logged here and the dialog stays open, with whatever the
        // handler had changed up to then.
        WoxSettings().LogException(e);
    }
}

void CWoxCustomLayerOffsetsDlg::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    if (ev.GetSource() != &popup_)
        return;
    const int32_t v = popup_.GetValue();
    const auto& groups = offsets_.Groups();
    if (v >= 1 && v <= int32_t(groups.size()))
        SelectGroup(groups[size_t(v - 1)]);
}

void CWoxCustomLayerOffsetsDlg::TextEditChanged(const DG::TextEditChangeEvent& ev)
{
    if (ev.GetSource() != &idText_ || !current_)
        return;
    char text[64];
    GetItemTextA(idText_, text, sizeof text);
    // An emptied field does not rename the group: an unnamed group is not written, and RunDialog
    // removes one after the dialog. The last non-empty id is kept instead.
    if (text[0] != 0)
        current_->id = text;
    FillGroupPopup(current_->id.c_str(), false);
    CheckIdUnique();
}

void CWoxCustomLayerOffsetsDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    OnCheckItemChanged(ev.GetSource());
}

void CWoxCustomLayerOffsetsDlg::OnCheckItemChanged(const DG::Item* check)
{
    for (auto& row : rows_)
        for (int s = 0; s < 4; ++s) {
            if (check != row->sides[s].check.get())
                continue;
            const bool ticked = row->sides[s].check->IsChecked();
            if (auto* item = RowItem(*row))
                item->sides[s].active = ticked;
            // With the modifier held, the tick is copied to the same side of all rows. Each item
            // is updated here directly along with its tick, so the result does not depend on
            // further events.
            if (IsModifierKeyDown(0))
                for (auto& other : rows_) {
                    other->sides[s].check->SetState(ticked);
                    if (auto* item = RowItem(*other))
                        item->sides[s].active = ticked;
                }
            return;
        }
}

void CWoxCustomLayerOffsetsDlg::RealEditChanged(const DG::RealEditChangeEvent& ev) { OnRealEditChanged(ev.GetSource()); }

void CWoxCustomLayerOffsetsDlg::OnRealEditChanged(const DG::Item* edit)
{
    for (auto& row : rows_)
        for (int s = 0; s < 4; ++s)
            if (edit == row->sides[s].edit.get()) {
                if (auto* item = RowItem(*row))
                    item->sides[s].offset = row->sides[s].edit->GetValue();
                return;
            }
}

// --- the buttons

void CWoxCustomLayerOffsetsDlg::OnDuplicate()
{
    if (!current_)
        return;
    // The copy is found again through its id, and FillGroupPopup shows it and makes it the current
    // group.
    const auto copy = offsets_.DuplicateGroup(*current_);
    FillGroupPopup(copy->id.c_str(), true);
}

void CWoxCustomLayerOffsetsDlg::OnDelete()
{
    if (!current_)
        return;
    size_t position = 0;
    // 1.
    if (!offsets_.RemoveGroup(current_, &position))
        return;
    current_.reset();
    // 2.
    const auto& groups = offsets_.Groups();
    if (!groups.empty()) {
        // The group that moved into the freed position is shown, or the last one if the end was
        // deleted: removing position 2 of three leaves two groups and picks index 1. The id is
        // copied because the popup and the current group are rebuilt from it.
        const std::string id = groups[std::min(position, groups.size() - 1)]->id;
        FillGroupPopup(id.c_str(), true);
    } else {
        FillGroupPopup(nullptr, true);
    }
    // 3.
    deleted_ = true;
    // Deleting may have removed one of two equal ids, so OK is enabled unless another pair
    // remains.
    if (!ShowDuplicateIds())
        ok_.Enable();
}

void CWoxCustomLayerOffsetsDlg::OnLoadTypes(bool replace)
{
    // 1., 2.
    char path[260];
    // Starts the file choice at the last used path; snprintf cuts it to 259 characters and always
    // ends the text.
    std::snprintf(path, sizeof path, "%s", offsets_.ReadLastPath().c_str());
    const std::string title = WoxSettings().GetResStdString(kOffsetsOpenTitle);
    const std::string filter = WoxSettings().GetResStdString(kOffsetsFilter);
    if (!BrowseFile(false, path, sizeof path, title.c_str(), filter.c_str(), "xml"))
        return;
    // 3.
    offsets_.WriteLastPath(path);
    SetStatus("");
    // 4. The list is emptied only once the file was read.
    std::string utf8;
    if (!ReadOffsetsFile(path, utf8)) {
        SetStatus(WoxSettings().FormatResStdString(kOffsetsReadFailed, path));
        return;
    }
    // 5.
    const std::string previous = current_ ? current_->id : std::string();
    // Clearing also drops the built-in groups, which is why they are appended again after the
    // import. When types are added instead, the built-in ones are still in the list and must not
    // be appended twice.
    if (replace)
        offsets_.Groups().clear();
    std::string message;
    offsets_.ImportText(utf8, message);
    if (replace)
        offsets_.AddBuiltInGroups();
    // 6.
    FillGroupPopup(previous.c_str(), true);
    // Enabled first because ShowDuplicateIds disables it again on a conflict. In that case its
    // message stays and the import counts are not shown.
    ok_.Enable();
    if (!ShowDuplicateIds())
        SetStatus(message);
}

void CWoxCustomLayerOffsetsDlg::OnSaveAs()
{
    // 1.
    char path[260];
    std::snprintf(path, sizeof path, "%s", offsets_.ReadLastPath().c_str());
    const std::string title = WoxSettings().GetResStdString(kOffsetsSaveTitle);
    const std::string filter = WoxSettings().GetResStdString(kOffsetsFilter);
    if (!BrowseFile(true, path, sizeof path, title.c_str(), filter.c_str(), "xml"))
        return;
    // 2.
    offsets_.WriteLastPath(path);
    SetStatus("");
    // 3. In the list's order.
    std::string text;
    // Exports the list as it stands in the dialog, including edits not yet accepted, and leaves
    // the user file alone. Unlike Save it does not sort, so the popup's positions still fit the
    // list.
    offsets_.WriteXml(text);
    // 4.
    if (!WriteOffsetsFile(path, text))
        SetStatus(WoxSettings().FormatResStdString(kOffsetsWriteFailed, path));
}

// --- running it

bool CWoxCustomLayerOffsets::RunDialog(CWoxElemParent* parent, COffsetGroupPtr& group, UC::UC257* popup)
{
    // 1.
    std::string backup;
    // Taken before the temporary group joins the list. On cancel the list is rebuilt from this
    // text with the built-in groups added, which undoes edits, deletions and imports in one step.
    WriteXml(backup);
    // 2.
    std::string initialId;
    if (parent != nullptr) {
        // The element's present offsets join the list as an unnamed group, so they can be viewed
        // and edited like the others. Typing an id for it in the dialog turns it into a lasting
        // group.
        COffsetGroupPtr fromElement(new COffsetGroup());
        if (opening_)
            fromElement->InitFromOpenings(*parent);
        else
            fromElement->InitFromEdges(*parent, true);
        groups_.push_back(fromElement);
        // Opens on the caller's group if the element still has exactly its offsets, otherwise on
        // the measured group.
        initialId = group && fromElement->IsSameOffsets(*group) ? group->id : fromElement->id;
    } else if (group) {
        initialId = group->id;
    }
    // 3.
    bool accepted = false;
    {
        // The inner block ends the dialog, with its rows and observers, before the list is changed
        // below; the chosen group is taken out first.
        CWoxCustomLayerOffsetsDlg dialog(*this, initialId);
        accepted = dialog.Invoke();
        // 4.
        group = dialog.Current();
    }
    // Removes the measured group if it is still unnamed. One renamed in the dialog stays and is
    // saved with the rest. The loop must end after erase, which invalidates the iterator.
    for (auto it = groups_.begin(); it != groups_.end(); ++it)
        if ((*it)->id.empty()) {
            groups_.erase(it);
            break;
        }
    if (accepted) {
        // 5.
        selected_ = group;
        // Saving sorts the list, so the page popup is filled only afterwards; otherwise its
        // entries would not match the positions of the groups.
        Save();
        if (popup != nullptr)
            FillPopup(*popup, group && !group->id.empty() ? group->id.c_str() : nullptr);
        return true;
    }
    // 6.
    LoadFromText(backup, true);
    return false;
}
