/*
 * Builds a page of option rows from the "elem/options" part of the element settings tree and
 * applies the options to the selected elements. Each row owns a scripted option, its controls and
 * change flags that record whether its state or its settings text was altered. A check or a
 * settings button sets flags, and ApplyToSelection carries out only flagged rows, at once if
 * automatic applying is on, otherwise on the Apply button. The current choice is also stored as
 * the defaults, while LoadFromSelection replaces what is shown by the state of the last selected
 * element and drops the flags.
 */
#include "ui/elements/ElemSettingTool.h"

#include <cstring>
#include <exception>
#include <set>
#include <stdexcept>

#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentList.h"
#include "elements/ElemParentLua.h"
#include "elements/ElemPlanks.h"
#include "pieces/OpEnv.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/ElemList.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemSources.h"

extern "C" {
#include <lua.h>
}

namespace {

constexpr int32_t kOptionsWorkedOnText = 72;
constexpr int32_t kOptionButtonsText = 154;
// Rows start here; the resource's fixed items stand where one plain row ends.
constexpr int kFirstRowTop = 30;
constexpr int kResourceRowsEnd = 70;
constexpr int32_t kBoldStyle = 16;
constexpr int32_t kRowFontSize = 4;

// Option with 3 acts as the Apply button; the all-zero entry closes the table.
const CWoxHotKeyDef kElemSettingHotKeys[] = {
    {CWoxElemSettingTool::kApply, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// Check boxes switched off for "autoreset" raise further check events.
bool g_optionCheckRunning = false;

vx::CAcadElemNotify* OptionsPageNotifier()
{
    CWoxEnv* env = GetWoxEnv();
    return env != nullptr ? env->GetNotifier() : nullptr;
}

// The guid may name anything selected, so the element is fetched and its library part checked
// against the element subtype before the page opens it.
bool IsOptionsElemLayer(const API_Guid& guid)
{
    API_Element elem{};
    elem.header.guid = guid;
    return ACAPI_Element_Get(&elem) == NoError && elem.header.typeID == API_ObjectID &&
           GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(elem), WoxSettings().ElemSubtype());
}

std::string OptionAttr(const XmlNode& node, const char* name) { return XmlFindAttr(node, name); }

std::string OptionNodeText(const XmlNode& entry)
{
    if (entry.IsEmpty())
        return std::string();
    const char* raw = XmlGetText(entry, nullptr, true);
    return raw != nullptr ? raw : "";
}

std::string OptionUnescaped(const std::string& raw)
{
    // The first call only measures. The buffer gets one more byte for the terminator, which the
    // final resize cuts off again: "a&amp;b" measures 3, is written into 4 bytes and ends as 3.
    const size_t size = XmlUnescape(raw.c_str(), nullptr, 0);
    std::string out(size + 1, '\0');
    XmlUnescape(raw.c_str(), &out[0], out.size());
    out.resize(size);
    return out;
}

void SetOptionNodeText(XmlNode& entry, const std::string& text) { entry.Raw().text().set(text.c_str()); }

std::string CutText(std::string text, size_t size)
{
    if (text.size() > size)
        text.resize(size);
    return text;
}

// The token list of "autoreset".
std::set<std::string> OptionIdList(const std::string& text)
{
    std::set<std::string> ids;
    size_t begin = 0;
    // The comparison includes the end of the text, so an empty text or a trailing comma still
    // gives one last, empty token. Blank tokens are dropped: "a, ,b" gives a and b.
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string id = text.substr(begin, end - begin);
        const size_t a = id.find_first_not_of(" \t");
        const size_t b = id.find_last_not_of(" \t");
        if (a != std::string::npos)
            ids.insert(id.substr(a, b - a + 1));
        begin = end + 1;
    }
    return ids;
}

XmlNode ReadDefaultOptions()
{
    ElemXmlPair docs;
    ReadElemXmlBlocks(docs, nullptr);
    return docs.first;
}

// The selected element layers, each once, in the order of their first selected layer: an
// element with several selected layers (one host group) is worked on once.
void OpenSelectedElems(CWoxElemParentList& list)
{
    std::vector<API_Guid> guids;
    CollectSourceElements(guids, API_ObjectID, 0, false, 1);
    for (const API_Guid& guid : guids)
        list.AddParent(guid, true, 0, false);
}

}  // namespace

CWoxElemSettingTool::CWoxElemSettingTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kElemSettingHotKeys),
      optionsLabel_(*this, kOptionsLabel),
      applyAuto_(*this, kApplyAuto),
      apply_(*this, kApply),
      status_(*this, kStatus),
      separator_(*this, kSeparator)
{
    // 1.
    GetElemDoc().LoadElemTypes(false);
    if (vx::CAcadElemNotify* notifier = OptionsPageNotifier())
        notifier->AddListener(this, 0);
    applyAuto_.Attach(static_cast<DG::CheckItemObserver&>(*this));
    apply_.Attach(static_cast<DG::ButtonItemObserver&>(*this));
    // The height from the resource is the base to which BuildRows adds the shift of the lower
    // items, so it has to be read first.
    pageHeight = int16_t(GetClientHeight());
    // 2. to 4.
    BuildRows();
    // 5.
    applyAuto_.Check();
}

CWoxElemSettingTool::~CWoxElemSettingTool()
{
    // The notifier holds a plain pointer to this page, so it has to forget the page before the
    // members go.
    if (vx::CAcadElemNotify* notifier = OptionsPageNotifier())
        notifier->RemoveListener(this);
    applyAuto_.Detach(static_cast<DG::CheckItemObserver&>(*this));
    apply_.Detach(static_cast<DG::ButtonItemObserver&>(*this));
    // The row controls are detached while they still exist; clearing the rows afterwards destroys
    // them.
    for (OptionRow& row : optionRows) {
        if (row.checkBox)
            row.checkBox->Detach(static_cast<DG::CheckItemObserver&>(*this));
        for (DG::Button* b : {row.button.get(), row.settingsButton.get(), row.resetButton.get()})
            if (b != nullptr)
                b->Detach(static_cast<DG::ButtonItemObserver&>(*this));
    }
    optionRows.clear();
}

// Stacks the rows from top to bottom with b as the top of the next one, then moves the fixed items
// below the last row. An error ends the loop, but the rows built so far stay and the fixed items
// are still placed under them.
void CWoxElemSettingTool::BuildRows()
{
    int b = kFirstRowTop;
    try {
        XmlChildIter it(XmlFindPath(GetElemDoc().Tree(), "elem/options"));
        const std::string buttons = WoxSettings().GetResStdString(kOptionButtonsText);
        // One resource text holds both button labels, parted by a comma. Without a comma the whole
        // text labels the settings button and the reset button stays blank.
        const size_t comma = buttons.find(',');
        const std::string settingsText = buttons.substr(0, comma);
        const std::string resetText = comma != std::string::npos ? buttons.substr(comma + 1) : std::string();
        for (XmlNode child; it.Get(child); it.Next()) {
            OptionRow row;
            // 2.1
            row.option = COptionBase::InitOption();
            row.option.SetNode(child);
            lua_State* L = row.option.GetLua().State();
            // Set before the option is asked for its name, so the script can see the global from
            // then on.
            lua_pushboolean(L, 1);
            lua_setglobal(L, "gAdjustElems");
            // 2.2
            const std::string label = CutText(row.option.GetName(nullptr), 63);
            const DG::Rect rect(10, b + 2, 245, b + 20);
            DG::Item* item = nullptr;
            // A row gets either a button or a check box, never both; the other methods tell the
            // two kinds apart by which pointer is set.
            if (IsOptionButton(child)) {
                row.button = std::make_unique<DG::Button>(*this, rect);
                row.button->Attach(static_cast<DG::ButtonItemObserver&>(*this));
                item = row.button.get();
            } else {
                row.checkBox = std::make_unique<DG::CheckBox>(*this, rect);
                row.checkBox->Attach(static_cast<DG::CheckItemObserver&>(*this));
                item = row.checkBox.get();
            }
            SetItemTextA(*item, label.c_str());
            item->SetFontSize(kRowFontSize);
            // 2.3
            if (row.option.HasSettings() && OptionAttr(child, "idsettings").empty()) {
                row.settingsButton = std::make_unique<DG::Button>(*this, DG::Rect(5, b + 23, 122, b + 43));
                row.resetButton = std::make_unique<DG::Button>(*this, DG::Rect(128, b + 23, 245, b + 43));
                SetItemTextA(*row.settingsButton, settingsText.c_str());
                SetItemTextA(*row.resetButton, resetText.c_str());
                row.settingsButton->Attach(static_cast<DG::ButtonItemObserver&>(*this));
                row.resetButton->Attach(static_cast<DG::ButtonItemObserver&>(*this));
                // The two buttons end at b + 43, which leaves a gap of 8 before the next row; a
                // row without them takes 28.
                b += 51;
            } else {
                b += 28;
            }
            // Moving the row keeps its controls at their addresses, because it holds them by
            // pointer. The event handlers rely on this when they compare the source of an event
            // with them.
            optionRows.push_back(std::move(row));
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // 3.
    if (b != kResourceRowsEnd) {
        // Two plain rows and one with settings buttons give b = 30 + 28 + 28 + 51 = 137, so the
        // items move down by 67 and the page grows by the same amount.
        for (DG::Item* item : {static_cast<DG::Item*>(&applyAuto_), static_cast<DG::Item*>(&apply_),
                               static_cast<DG::Item*>(&status_), static_cast<DG::Item*>(&separator_)})
            item->Move(0, b - kResourceRowsEnd);
        pageHeight = int16_t(pageHeight + (b - kResourceRowsEnd));
    }
}

int16_t CWoxElemSettingTool::GetHeight() { return pageHeight; }

void CWoxElemSettingTool::ShowHelp() { WoxSettings().OpenHelp("qppalelemoptions"); }

void CWoxElemSettingTool::SetStatus(const std::string& text) { SetItemTextA(status_, text.c_str()); }

// Both blocks are read first and only the options are replaced, so the other block is written back
// as it was.
void CWoxElemSettingTool::StoreDefaults(const XmlNode& options)
{
    ElemXmlPair docs;
    ReadElemXmlBlocks(docs, nullptr);
    docs.first = options;
    WriteElemXmlBlocks(docs, nullptr);
}

// The stored defaults are shown first; a selected element then overrides them. With no element
// selected the defaults remain on the page.
void CWoxElemSettingTool::LoadSettings()
{
    try {
        ShowOptionsXml(ReadDefaultOptions());
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    LoadFromSelection();
    UpdateFonts();
    SetClientHeight(pageHeight);
}

void CWoxElemSettingTool::OnCommand(int32_t id)
{
    try {
        // The page is stored before the types are loaded, because LoadSettings shows the stored
        // defaults and would otherwise bring back older ones.
        XmlNode options;
        BuildOptionsXml(options);
        StoreDefaults(options);
        if (GetElemDoc().LoadElemTypes(false))
            LoadSettings();
        SetStatus("");
        if (id == kApply)
            ApplyToSelection();
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    UpdateFonts();
}

void CWoxElemSettingTool::BuildOptionsXml(XmlNode& options)
{
    // Starting from the stored options keeps the settings texts and the entries of options that
    // have no row here. Only the state is taken from the page, and a row with a button instead of
    // a check box gets "0".
    options = ReadDefaultOptions();
    for (OptionRow& row : optionRows) {
        const std::string id = OptionAttr(row.option.Node(), "id");
        if (id.empty())
            continue;
        XmlNode entry;
        FindOrCreateElemOption(options, id.c_str(), entry, true);
        const bool on = row.checkBox && row.checkBox->IsChecked();
        // Removed before it is appended, so that the entry does not collect a second state
        // attribute.
        entry.Raw().remove_attribute("state");
        entry.Raw().append_attribute("state").set_value(on ? "1" : "0");
    }
}

void CWoxElemSettingTool::ShowOptionsXml(const XmlNode& given)
{
    XmlNode options = given;
    for (OptionRow& row : optionRows) {
        const XmlNode& node = row.option.Node();
        const std::string id = OptionAttr(node, "id");
        if (id.empty())
            continue;
        XmlNode own;
        FindOrCreateElemOption(options, id.c_str(), own, false);
        // Only an explicit "0" clears the box: an option without an entry, or without a state,
        // shows as checked.
        if (row.checkBox)
            row.checkBox->SetState(own.IsEmpty() || OptionAttr(own, "state") != "0");
        const std::string settingsId = OptionAttr(node, "idsettings");
        // The label may depend on the settings text, which for a row with "idsettings" stands in
        // the other option's entry. The state above still comes from the row's own entry.
        XmlNode textEntry = own;
        if (!settingsId.empty())
            FindOrCreateElemOption(options, settingsId.c_str(), textEntry, false);
        const std::string raw = OptionNodeText(textEntry);
        if (row.resetButton)
            row.resetButton->SetStatus(!raw.empty());
        // The script gets the unescaped text and may build the label from it, so the label is set
        // anew each time the options are shown.
        const std::string label = CutText(row.option.GetName(OptionUnescaped(raw).c_str()), 127);
        DG::Item* item = row.checkBox ? static_cast<DG::Item*>(row.checkBox.get()) : row.button.get();
        if (item != nullptr)
            SetItemTextA(*item, label.c_str());
    }
}

// Bold marks changes not yet applied: the check box for the state, the settings and reset buttons
// for the text. The Apply button is enabled only while automatic applying is off.
void CWoxElemSettingTool::UpdateFonts()
{
    for (OptionRow& row : optionRows) {
        if (row.checkBox)
            row.checkBox->SetFontStyle((row.changeFlags & kStateChanged) != 0 ? kBoldStyle : 0);
        for (DG::Button* b : {row.settingsButton.get(), row.resetButton.get()})
            if (b != nullptr)
                b->SetFontStyle((row.changeFlags & kTextChanged) != 0 ? kBoldStyle : 0);
    }
    apply_.SetStatus(!applyAuto_.IsChecked());
}

void CWoxElemSettingTool::LoadFromSelection()
{
    try {
        // 1. and 2.
        std::unique_ptr<CWoxOpEnv> temporary;
        CreateOpEnvIfNone(temporary);
        std::vector<API_Guid> guids;
        CollectSourceElements(guids, API_ObjectID, 0, false, 1);
        if (CWoxOpEnv* root = WoxSettings().GetOpEnvX()->GetRoot())
            root->PreloadSelection();
        // 3.
        if (!guids.empty() && IsOptionsElemLayer(guids.back())) {
            CWoxElemParent parent;
            parent.Open(guids.back(), true, nullptr, 0);
            CWoxElem& master = parent.GetMasterElemX();
            const XmlNode options = master.XmlDocs().first;
            ShowOptionsXml(options);
            for (OptionRow& row : optionRows) {
                // The page now shows the element's own options, so changes still pending from
                // before are dropped.
                row.changeFlags = 0;
                row.option.GetLua().SetCurElem(&master);
                if (row.checkBox) {
                    int32_t value = 0;
                    // The script's answer about the actual element comes before the stored state.
                    // If the call fails or gives a negative value, the state stored on the element
                    // decides.
                    if (!row.option.CallHas(master, value) || value < 0)
                        value = GetElemOptionState(options, OptionAttr(row.option.Node(), "id").c_str());
                    row.checkBox->SetState(value == 1);
                }
                // The element belongs to the local parent, so the script must not keep it beyond
                // this block.
                row.option.GetLua().SetCurElem(nullptr);
            }
        }
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
    UpdateFonts();
}

void CWoxElemSettingTool::OnSelectionChanged(const API_Element*, const API_Neig*) { LoadFromSelection(); }

void CWoxElemSettingTool::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    if (ev.GetSource() == &applyAuto_) {
        // Switching automatic applying on carries out at once what was left pending.
        if (applyAuto_.IsChecked())
            ApplyToSelection();
        UpdateFonts();
        return;
    }
    for (OptionRow& row : optionRows)
        if (row.checkBox && ev.GetSource() == row.checkBox.get()) {
            OnCheck(row);
            return;
        }
}

void CWoxElemSettingTool::OnCheck(OptionRow& changed)
{
    // Uncheck below comes back here through CheckItemChanged. The guard ends those nested calls,
    // so the whole group is applied once; the local object clears it on every way out, exceptions
    // included.
    if (g_optionCheckRunning)
        return;
    g_optionCheckRunning = true;
    struct Restore {
        ~Restore() { g_optionCheckRunning = false; }
    } restore;
    // 1.
    changed.changeFlags |= kStateChanged;
    const std::string autoreset = OptionAttr(changed.option.Node(), "autoreset");
    // Checking an option whose "autoreset" is "a,b" clears the checked boxes of a and b and flags
    // them too, so the next apply resets them on the elements. Clearing the option itself leaves
    // the others alone.
    if (!autoreset.empty() && changed.checkBox->IsChecked()) {
        const std::set<std::string> ids = OptionIdList(autoreset);
        for (OptionRow& row : optionRows)
            if (row.checkBox && row.checkBox->IsChecked() && ids.count(OptionAttr(row.option.Node(), "id")) != 0) {
                row.changeFlags |= kStateChanged;
                row.checkBox->Uncheck();
            }
    }
    // 2.
    if (applyAuto_.IsChecked())
        ApplyToSelection();
    // 3.
    UpdateFonts();
}

void CWoxElemSettingTool::ButtonClicked(const DG::ButtonClickEvent& ev) { OnButton(*ev.GetSource()); }

// Finds the row by comparing the source with each row's controls. A button that belongs to no row,
// such as Apply, falls through to OnCommand.
void CWoxElemSettingTool::OnButton(const DG::Item& source)
{
    SetStatus("");
    for (OptionRow& row : optionRows) {
        if (row.button && &source == row.button.get()) {
            try {
                RunOptionButton(row);
            } catch (const std::exception& e) {
                WoxSettings().LogException(e);
            }
            UpdateFonts();
            return;
        }
        const bool settings = row.settingsButton && &source == row.settingsButton.get();
        const bool reset = row.resetButton && &source == row.resetButton.get();
        if (!settings && !reset)
            continue;
        try {
            if (settings) {
                RunSettings(row);
                if ((row.changeFlags & kTextChanged) == 0)
                    return;  // cancelled: nothing stored, nothing shown anew
            } else {
                ResetSettings(row);
            }
            if (applyAuto_.IsChecked())
                ApplyToSelection();
        } catch (const std::exception& e) {
            WoxSettings().LogException(e);
        }
        UpdateFonts();
        return;
    }
    OnCommand(source.GetId());
}

void CWoxElemSettingTool::RunSettings(OptionRow& row)
{
    const std::string id = OptionAttr(row.option.Node(), "id");
    std::unique_ptr<CWoxOpEnv> temporary;
    CreateOpEnvIfNone(temporary);
    XmlNode defaults;
    // The page's check states are stored even if the settings dialog is cancelled afterwards; a
    // changed text is stored only once it is accepted.
    BuildOptionsXml(defaults);
    StoreDefaults(defaults);
    XmlNode entry;
    FindOrCreateElemOption(defaults, id.c_str(), entry, true);
    std::vector<API_Guid> guids;
    CollectSourceElements(guids, API_ObjectID, 0, false, 1);
    CWoxElemParent parent;
    CWoxElem* master = nullptr;
    // The last selected element's text replaces the default text in the working copy, so the
    // dialog starts from what the element uses. Without an element it starts from the default.
    if (!guids.empty() && parent.Open(guids.back(), true, nullptr, 0)) {
        master = &parent.GetMasterElemX();
        XmlNode own;
        XmlNode options = master->XmlDocs().first;
        FindOrCreateElemOption(options, id.c_str(), own, false);
        SetOptionNodeText(entry, OptionNodeText(own));
        row.option.GetLua().SetCurElem(master);
    }
    // Declared after the parent and so destroyed before it: the script lets go of the element
    // while it still exists, on the cancelled return as well.
    struct Clear {
        CWoxElemParentLua& lua;
        ~Clear() { lua.SetCurElem(nullptr); }
    } clear{row.option.GetLua()};
    if (!row.option.RunSettings(entry))
        return;
    StoreDefaults(defaults);
    ShowOptionsXml(defaults);
    row.changeFlags |= kTextChanged;
    // Options that borrow this text are flagged too, so the next apply runs them again with the
    // new settings.
    for (OptionRow& other : optionRows)
        if (OptionAttr(other.option.Node(), "idsettings") == id && !id.empty())
            other.changeFlags |= kTextChanged;
}

void CWoxElemSettingTool::ResetSettings(OptionRow& row)
{
    const std::string id = OptionAttr(row.option.Node(), "id");
    XmlNode defaults;
    BuildOptionsXml(defaults);
    XmlNode entry;
    FindOrCreateElemOption(defaults, id.c_str(), entry, true);
    // Empties the text but keeps the entry and its state. The flag set below makes the next apply
    // write the empty text to the selected elements as well.
    SetOptionNodeText(entry, "");
    StoreDefaults(defaults);
    ShowOptionsXml(defaults);
    row.changeFlags |= kTextChanged;
}

// Runs a button option on the selected elements as one undo step. The script's OnPreSet is called
// once before the first element, then Set for each of them.
void CWoxElemSettingTool::RunOptionButton(OptionRow& row)
{
    WaitCursor wait;
    CWoxOpEnv env;
    CWoxElemParentList list;
    OpenSelectedElems(list);
    int32_t count = 0;
    RunElemUndoStep([&] {
        // 1.
        env.Begin(true);
        char err[256] = "";
        row.option.GetLua().CallFunction(true, err, int(sizeof err), "OnPreSet", "");
        // 2.
        for (auto& parent : list.Parents()) {
            CWoxElem& master = parent->GetMasterElemX();
            row.option.Set(master);
            // The script can stop the run through this global. The element at hand is then neither
            // saved nor counted, while those before it stay done and the status shows their
            // number.
            if (row.option.GetLua().GetGlobalBool("gbCancel"))
                break;
            if (CWoxElemPlanks* planks = master.Planks())
                planks->WritePlanks();
            parent->SaveAll();
            ++count;
        }
        // 3.
        SetStatus(WoxSettings().FormatResStdString(kOptionsWorkedOnText, int(count)));
        CloseCommandEnv(env);
    });
}

// Stores the page as the defaults, then brings the flagged rows to each selected element within
// one undo step. Unflagged rows are skipped, so options the user did not touch keep their own
// state on each element.
void CWoxElemSettingTool::ApplyToSelection()
{
    int32_t count = 0;
    try {
        // 1.
        SetStatus("");
        WaitCursor wait;
        CWoxOpEnv env;
        XmlNode defaults;
        BuildOptionsXml(defaults);
        StoreDefaults(defaults);
        CWoxElemParentList list;
        OpenSelectedElems(list);
        // With nothing selected the changes live on in the defaults alone, so nothing stays
        // pending.
        if (list.Parents().empty()) {
            for (OptionRow& row : optionRows)
                row.changeFlags = 0;
            return;
        }
        // 2.
        RunElemUndoStep([&] {
            env.Begin(true);
            for (auto& parent : list.Parents()) {
                CWoxElem& master = parent->GetMasterElemX();
                bool ran = false;
                // Options with their own text come first, those with "idsettings" second. If B
                // borrows the text of A, A's new text is already on the element when B runs.
                for (int pass = 0; pass < 2; ++pass)
                    for (OptionRow& row : optionRows) {
                        const XmlNode& node = row.option.Node();
                        const bool withSettingsOf = !OptionAttr(node, "idsettings").empty();
                        if (withSettingsOf != (pass == 1) || row.changeFlags == 0)
                            continue;
                        const std::string id = OptionAttr(node, "id");
                        XmlNode own, fallback;
                        FindOrCreateElemOption(master.XmlDocs().first, id.c_str(), own, true);
                        FindOrCreateElemOption(defaults, id.c_str(), fallback, false);
                        const bool on = row.checkBox && row.checkBox->IsChecked();
                        if ((row.changeFlags & kStateChanged) != 0) {
                            own.Raw().remove_attribute("state");
                            own.Raw().append_attribute("state").set_value(on ? "1" : "0");
                        }
                        // A borrowing option keeps its own text empty, since the text it uses
                        // belongs to the other entry.
                        if ((row.changeFlags & kTextChanged) != 0)
                            SetOptionNodeText(own, withSettingsOf ? std::string() : OptionNodeText(fallback));
                        if ((row.changeFlags & kStateChanged) != 0) {
                            if (on)
                                row.option.Set(master);
                            else
                                row.option.Reset(master);
                            ran = true;
                        } else if (on) {
                            int32_t has = 0;
                            // Only the text changed on an option that is on: it is reset and set
                            // again to take up the new text. This is done if the script finds it
                            // on the element or can't tell; an element reported without it is left
                            // as it is.
                            if (!row.option.CallHas(master, has) || has == 1) {
                                row.option.Reset(master);
                                // Brings the plank entries up to date after the reset, before Set
                                // works on them again.
                                if (CWoxElemPlanks* planks = master.Planks())
                                    planks->UpdateEntries();
                                row.option.Set(master);
                                ran = true;
                            }
                        }
                    }
                // Planks are written only if an option ran, but the element is saved in any case,
                // because its stored state or text may have changed.
                if (ran)
                    if (CWoxElemPlanks* planks = master.Planks())
                        planks->WritePlanks();
                parent->SaveAll();
                ++count;
            }
            // Cleared after the last element, since each of them reads the same flags. An
            // exception before this point leaves them set, so the rows stay bold and a later apply
            // takes them up again.
            for (OptionRow& row : optionRows)
                row.changeFlags = 0;
            CloseCommandEnv(env);
        });
    } catch (const std::exception& e) {
        // The host took the step back: nothing was worked on.
        count = 0;
        WoxSettings().LogException(e);
    }
    // With a count of 0 the status stays empty, as set at the start.
    if (count != 0)
        SetStatus(WoxSettings().FormatResStdString(kOptionsWorkedOnText, int(count)));
}
