/*
 * Shows the settings of a nailing job in a modal dialog and takes them back when it is accepted.
 * The constructor copies the job's settings, opening fills the controls from that copy and lists
 * the planks' layers, and an accepted close reads the controls into the copy and hands the chosen
 * layers to the job. One table drives the creation, filling and reading of the length edits, so
 * edits_ must keep the table's order. List rows match listed_ by position, which is why listed_
 * must not be reordered once the rows exist.
 */
#include "ui/elements/ElemBoardNailingDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "elements/ElemParent.h"
#include "shell/WoxSettings.h"
#include "ui/base/ToolChild.h"

namespace {

// Each length edit and the field it shows.
struct NailingEditField {
    short item;
    // The pointer to member lets the same loops copy every value in both directions, so a further
    // length edit needs only its item id and a row in the table.
    double NailingSettings::*field;
};
const NailingEditField kNailingEdits[] = {
    {CWoxNailingPrefsDlg::kSpacingLines, &NailingSettings::spacing_lines},
    {CWoxNailingPrefsDlg::kSpacingMid, &NailingSettings::spacing_mid},
    {CWoxNailingPrefsDlg::kSpacingEdge, &NailingSettings::spacing_edge},
    {CWoxNailingPrefsDlg::kMinDistBoard, &NailingSettings::mindist_board},
    {CWoxNailingPrefsDlg::kMaxDistBoard, &NailingSettings::maxdist_board},
    {CWoxNailingPrefsDlg::kMinDistPlank, &NailingSettings::mindist_plank},
    {CWoxNailingPrefsDlg::kMinDistNails, &NailingSettings::mindist_nails},
    {CWoxNailingPrefsDlg::kSpacingCross, &NailingSettings::spacing_plank_cross},
    {CWoxNailingPrefsDlg::kSpacingParallel, &NailingSettings::spacing_plank_parallel},
    {CWoxNailingPrefsDlg::kDistBottom, &NailingSettings::dist_bottom_crossing},
    {CWoxNailingPrefsDlg::kDistTop, &NailingSettings::dist_top_crossing},
};

constexpr size_t kNailingTargetTextMax = 255;
constexpr size_t kNailingNameMax = 127;

bool SameNameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The cast matters for accented letters of the code page: std::tolower is undefined for
    // negative char values other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Keeps empty parts, so an empty text gives one empty string, which the reader of the stored
// targets has to skip.
std::vector<std::string> SplitAtTabs(const std::string& text)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    for (;;) {
        const size_t at = text.find('\t', begin);
        parts.push_back(text.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
        if (at == std::string::npos)
            return parts;
        begin = at + 1;
    }
}

}  // namespace

// Stops at the first entry that does not fit and tries no later one. With limit 6 the names ab,
// cd, e give only "1ab": the tab and "1cd" would make 7, and e is not reached although it would
// fit.
std::string NailingTargetText(const std::vector<std::string>& names, size_t limit)
{
    std::string text;
    for (const std::string& name : names) {
        const std::string entry = (text.empty() ? "" : "\t") + std::string("1") + name;
        if (text.size() + entry.size() > limit)
            break;
        text += entry;
    }
    return text;
}

CWoxNailingPrefsDlg::CWoxNailingPrefsDlg(CWoxNailingJob& job)
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgnailings"),
      job_(job),
      settings_(job.Settings()),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      counts_(*this, kCounts),
      removeExisting_(*this, kRemoveExisting),
      boardNailing_(*this, kBoardNailing),
      plankNailing_(*this, kPlankNailing),
      targets_(*this, kTargets)
{
    // Built in table order, since the other methods pair edits_[i] with kNailingEdits[i].
    for (const NailingEditField& e : kNailingEdits)
        edits_.push_back(std::make_unique<DG::LengthEdit>(*this, e.item));
    ok_.Attach(*this);
    cancel_.Attach(*this);
}

CWoxNailingPrefsDlg::~CWoxNailingPrefsDlg()
{
    // The observers are detached while the button members still exist; they are destroyed after
    // this body.
    ok_.Detach(*this);
    cancel_.Detach(*this);
}

DG::LengthEdit& CWoxNailingPrefsDlg::Edit(short id)
{
    for (size_t i = 0; i < edits_.size(); ++i)
        if (kNailingEdits[i].item == id)
            return *edits_[i];
    throw std::runtime_error("CWoxNailingPrefsDlg::Edit: no such item");
}

void CWoxNailingPrefsDlg::ListElements()
{
    listed_.clear();
    std::set<API_Guid> seen;
    for (const NailingPiece& plank : job_.Planks()) {
        // Many planks can share a layer. The insert fails for a GUID already seen, so each layer
        // is opened and listed at most once, and one that cannot be opened is not tried again.
        if (plank.layerGuid == APINULLGuid || !seen.insert(plank.layerGuid).second)
            continue;
        CWoxElemParent parent;
        if (!parent.Open(plank.layerGuid, false, nullptr, 5))
            continue;
        std::string name = parent.GetElemTypeId();
        // The shortened name is the one shown, stored and later compared, so a long name still
        // matches its stored entry.
        if (name.size() > kNailingNameMax)
            name.resize(kNailingNameMax);
        listed_.emplace_back(plank.layerGuid, name);
    }
    // Different layers may carry the same name. They stay separate rows, and the stable sort keeps
    // them in the order of the planks.
    std::stable_sort(listed_.begin(), listed_.end(),
                     [](const Listed& a, const Listed& b) { return a.second < b.second; });
}

void CWoxNailingPrefsDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    // 1. and 2.
    SetClientSize(kWidth, kHeight);
    removeExisting_.SetState(settings_.remove_existing != 0);
    boardNailing_.SetState(settings_.board_nailing != 0);
    plankNailing_.SetState(settings_.plank_nailing != 0);
    for (size_t i = 0; i < edits_.size(); ++i)
        edits_[i]->SetValue(settings_.*kNailingEdits[i].field);
    // 3.
    std::string format = counts_.GetText().ToCP1252();
    // The control's own text is the printf format. Its resource must hold integer conversions in
    // the order boards, planks, lines, free areas.
    if (format.size() > 255)
        format.resize(255);
    char counts[1024];
    std::snprintf(counts, sizeof counts, format.c_str(), int(job_.Boards().size()), int(job_.Planks().size()),
                  int(job_.Lines().size()), int(job_.FreeAreas().size()));
    counts_.SetText(GS::UniString::FromCP1252(counts));
    // 4. and 5.
    ListElements();
    // The text is read up to its terminator below, so one is forced in case the stored record
    // fills the whole array.
    settings_.target_layers[sizeof settings_.target_layers - 1] = '\0';
    const std::vector<std::string> stored = SplitAtTabs(settings_.target_layers);
    targets_.DeleteItem(DG::ListBox::AllItems);
    for (const Listed& l : listed_) {
        targets_.AppendItem();
        // List rows count from 1, and the row just appended is the last, so the item count is its
        // number.
        const short row = targets_.GetItemCount();
        targets_.SetTabItemText(row, 1, GS::UniString::FromCP1252(l.second.c_str()));
        // Only entries flagged with a leading 1 select a row: "1Wall" selects a layer named wall,
        // while an entry without the flag is ignored.
        for (const std::string& entry : stored)
            if (!entry.empty() && entry[0] == '1' && SameNameNoCase(entry.substr(1), l.second)) {
                targets_.SelectItem(row);
                break;
            }
    }
    // 6.
    OnDlgOpened(*this);
}

void CWoxNailingPrefsDlg::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted)
{
    // On a cancel or an already refused close, the settings copy and the job's targets stay as
    // they were.
    if (!ev.IsAccepted() || accepted == nullptr || !*accepted)
        return;
    // 1. and 2.
    ClearFocus();
    settings_.remove_existing = removeExisting_.IsChecked() ? 1 : 0;
    settings_.board_nailing = boardNailing_.IsChecked() ? 1 : 0;
    settings_.plank_nailing = plankNailing_.IsChecked() ? 1 : 0;
    for (size_t i = 0; i < edits_.size(); ++i)
        settings_.*kNailingEdits[i].field = edits_[i]->GetValue();
    // 3. Every selected row is a target; the text keeps the whole entries that fit.
    std::vector<std::string> names;
    std::set<API_Guid> layers;
    for (short row : targets_.GetSelectedItems()) {
        // Row r belongs to listed_[r - 1]; a number outside the list is dropped before it is used
        // as an index.
        if (row < 1 || row > short(listed_.size()))
            continue;
        names.push_back(listed_[size_t(row - 1)].second);
        // Layers are collected by GUID, so two selected rows of the same name both reach the job.
        layers.insert(listed_[size_t(row - 1)].first);
    }
    const std::string text = NailingTargetText(names, kNailingTargetTextMax);
    // The copy below brings no terminator; the zeros set here provide it, so the array must be
    // longer than kNailingTargetTextMax.
    std::memset(settings_.target_layers, 0, sizeof settings_.target_layers);
    std::memcpy(settings_.target_layers, text.data(), text.size());
    // 4.
    job_.SetTargetLayers(layers);
}

// The buttons only post a close request. The values are read in PanelCloseRequested, which treats
// an accepted request as OK.
void CWoxNailingPrefsDlg::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() == &ok_)
        PostCloseRequest(Accept);
    else if (ev.GetSource() == &cancel_)
        PostCloseRequest(Cancel);
}
