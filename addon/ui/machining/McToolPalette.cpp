/*
 * Keeps a list of the selected pieces' machinings in step with the host and lets its tree
 * selection steer the operation and raw dialogs. A selection change, or a batch of element events
 * touching a listed piece, leads to RefreshFromSelection, which refills the list and calls
 * OnMcTreeSelChanged to sum up the selected entries for the dialogs. Entries name machinings and
 * operations by index, so ApplyEditedOperation calls EnsureListCurrent first and
 * RefreshAfterChange at the end. Both dialogs change through ReplaceDialog, and g_mcPalette points
 * to the open palette.
 */
#include "ui/machining/McToolPalette.h"

#include <cstring>
#include <string>
#include <vector>

#include "ApiInput.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "ui/base/HotKeyObserver.h"
#include "ui/base/ToolChild.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/McChildDlg.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McRawTopDlg.h"
#include "ui/machining/OpDlgBase.h"
#include "shell/host/WaitCursor.h"

namespace {

constexpr int32_t kSectionTitlesText = 98;
constexpr uint32_t kListTargetFlags = 0x76004;
constexpr short kHiddenText = 1;

// Under it the host keeps the palette's place on screen.
const API_Guid kMcPaletteGuid = {0xC4FF974A, 0x895D, 0x4d81, 0x9C, 0x3E, {0x6E, 0x11, 0x40, 0x38, 0xDE, 0x11}};

// Set by ToggleMcToolPalette and cleared when the panel closes or the palette is destroyed, in
// both places after a check that it still points to that palette.
CWoxMcToolPalette* g_mcPalette = nullptr;

// Splits one resource text at its commas into exactly kSections titles. Missing titles become
// empty and text after a third comma is dropped.
std::vector<std::string> SectionTitles()
{
    std::vector<std::string> titles;
    const std::string text = WoxSettings().GetResStdString(kSectionTitlesText);
    size_t b = 0;
    while (titles.size() < CWoxMcToolPalette::kSections) {
        size_t e = text.find(',', b);
        // The test on b matters because substr throws when it starts past the end. For "A,B" the
        // second round finds no comma and sets b to 4, one past the size of 3, so the third title
        // is empty. For "A,B," b equals the size, which substr accepts, and the third title is
        // empty as well.
        titles.push_back(b <= text.size() ? text.substr(b, e == std::string::npos ? std::string::npos : e - b) : "");
        b = e == std::string::npos ? text.size() + 1 : e + 1;
    }
    return titles;
}

// The operation page of an operation type: cut 1, tenon 4, lap 7, side cut 5, groove 6;
// 0 for the others.
int32_t PageOfOpType(int32_t type)
{
    switch (type) {
    case CWoxOpBase::kTypeCut:
        return 1;
    case CWoxOpBase::kTypeTenon:
        return 4;
    case CWoxOpBase::kTypeLap:
        return 7;
    case CWoxOpBase::kTypeSideCut:
        return 5;
    case CWoxOpBase::kTypeGro:
        return 6;
    default:
        return 0;
    }
}

void CancelInput() { ACAPI_Interface(APIIo_CancelInputID, nullptr, nullptr, nullptr); }

// A tab control holding one page, as high as the page.
void FitTabsTo(DG::TabControl& tabs, int width, int top, int height)
{
    tabs.SetRect(DG::Rect(0, top, width, top + height));
}

}  // namespace

// The sections and tab controls are all made first, because UpdatePageHotKeys dereferences the
// sections and is also called whenever a dialog is replaced. The operation dialog is chosen before
// its section is built, since BuildSection takes the lower tab control's height from it. The raw
// dialog's tab control starts with height 0 and without a tab item; ShowRawDialogForType appends
// one when it is first needed.
CWoxMcToolPalette::CWoxMcToolPalette()
    : CWoxToolPaletteBase(LanguageResId(kResNumber), kMcPaletteGuid), vx::CAcadRollDownHandler(false),
      hidden_(*this, kHiddenText)
{
    // 1.
    for (auto& section : sections_)
        section = std::make_unique<vx::CAcadRollDownChild>(*this);
    for (auto& tabs : tabs_)
        tabs = std::make_unique<DG::TabControl>(*this, DG::Rect(0, 0, GetClientWidth(), 0));
    // 2.
    hidden_.Hide();
    const std::vector<std::string> titles = SectionTitles();
    // 3.
    tabs_[0]->AppendItem();
    listPage_.reset(new CWoxMcListDlg(*this, *tabs_[0]));
    BuildSection(0, *tabs_[0], nullptr, titles[0].c_str());
    // 4.
    tabs_[1]->AppendItem();
    toolsPage_.reset(CreateMcOpTopPage(*this, *tabs_[1]));
    SwitchOperationDialog(*this, int32_t(WoxSettings().Prefs().mcPage));
    BuildSection(1, *tabs_[1], tabs_[2].get(), titles[1].c_str());
    // 5.
    tabs_[3]->AppendItem();
    rawTopPage_.reset(CreateMcRawTopPage(*this, *tabs_[3]));
    BuildSection(2, *tabs_[3], tabs_[4].get(), titles[2].c_str());
    // 6. The stored states are read before the first toggle stores them again.
    FitHeight();
    uint8_t collapsed[kSections];
    // A copy is needed because StoreSectionStates writes the states of all three sections:
    // toggling the first would also overwrite the stored values of the two not yet restored.
    std::memcpy(collapsed, WoxSettings().Prefs().mcRollDown, sizeof collapsed);
    for (int32_t i = 0; i < kSections; ++i) {
        if (collapsed[i] != 0)
            sections_[i]->Collapse();
        else
            sections_[i]->Expand();
    }
    // 7.
    if (vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal()) {
        // listening_ records that a notifier existed and took the listener, so Detach and the
        // destructor remove it once between them.
        notify->AddListener(this, vx::kNotifyFloorPlanOnly);
        listening_ = true;
    }
    UpdatePageHotKeys();
}

CWoxMcToolPalette::~CWoxMcToolPalette()
{
    if (g_mcPalette == this)
        g_mcPalette = nullptr;
    if (listening_)
        if (vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal())
            notify->RemoveListener(this);
}

// Stacks the section's tab controls without a gap and hands them to the section. With a page 60
// high and a dialog 200 high, upper covers 0 to 60 and lower 60 to 260; without a dialog lower has
// height 0 until ReplaceDialog sizes it. The page must exist before the call, as its height is
// read here.
void CWoxMcToolPalette::BuildSection(int32_t index, DG::TabControl& upper, DG::TabControl* lower, const char* title)
{
    const int width = GetClientWidth();
    CWoxToolChild* page = index == 0 ? static_cast<CWoxToolChild*>(listPage_.get())
                          : index == 1 ? toolsPage_.get()
                                       : rawTopPage_.get();
    const int upperHeight = page != nullptr ? page->GetHeight() : 0;
    FitTabsTo(upper, width, 0, upperHeight);
    upper.SelectItem(1);
    vx::CAcadRollDownChild& section = *sections_[index];
    section.AddItem(upper);
    if (lower != nullptr) {
        CWoxMcChildDlg* dialog = index == 1 ? opDialog_.get() : rawDialog_.get();
        FitTabsTo(*lower, width, upperHeight, dialog != nullptr ? dialog->GetHeight() : 0);
        section.AddItem(*lower);
    }
    section.Init(title);
    AddSection(&section);
}

// --- the palette

void CWoxMcToolPalette::RecreatePage(const void*)
{
    // The current dialog is deleted before the switch, so the stored page is not built beside the
    // old one.
    SetOperationDialog(nullptr);
    SwitchOperationDialog(*this, int32_t(WoxSettings().Prefs().mcPage));
}

void CWoxMcToolPalette::Detach()
{
    if (listening_) {
        if (vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal())
            notify->RemoveListener(this);
        listening_ = false;
    }
    // The dialogs go first, through their setters, while the pages and sections that
    // UpdatePageHotKeys looks at still exist. This also cancels an input still running for a
    // dialog.
    SetOperationDialog(nullptr);
    SetRawDialog(nullptr);
    CWoxToolPaletteBase::Detach();
    listPage_.reset();
    toolsPage_.reset();
    rawTopPage_.reset();
}

void CWoxMcToolPalette::PanelOpened(const DG::PanelOpenEvent& ev)
{
    CWoxToolPaletteBase::PanelOpened(ev);
    ReportCallbackErrors([&] {
        CWoxOpEnv env;
        Relayout(nullptr, false);
        RefreshFromSelection();
    });
}

void CWoxMcToolPalette::PanelClosed(const DG::PanelCloseEvent& ev)
{
    if (g_mcPalette == this)
        g_mcPalette = nullptr;
    CWoxToolPaletteBase::PanelClosed(ev);
}

// Puts the dialog into the slot, which owns it from then on, and gives the tab control its size
// while keeping the top left corner. Null empties the slot and leaves the rectangle as it was.
// Input is cancelled before the old dialog is deleted, so that it does not run on for a dialog
// that is gone.
void CWoxMcToolPalette::ReplaceDialog(std::unique_ptr<CWoxMcChildDlg>& slot, CWoxMcChildDlg* dialog,
                                      DG::TabControl& tabs)
{
    if (slot != nullptr && slot.get() != dialog) {
        CancelInput();
        slot.reset();
    }
    slot.reset(dialog);
    if (dialog != nullptr) {
        DG::Rect r = tabs.GetRect();
        tabs.SetRect(DG::Rect(r.left, r.top, r.left + dialog->GetWidth(), r.top + dialog->GetHeight()));
        tabs.SelectItem(1);
    }
    // The new dialog's keys follow its section.
    UpdatePageHotKeys();
}

void CWoxMcToolPalette::SetOperationDialog(CWoxMcChildDlg* dialog) { ReplaceDialog(opDialog_, dialog, OperationTabs()); }

void CWoxMcToolPalette::SetRawDialog(CWoxMcChildDlg* dialog) { ReplaceDialog(rawDialog_, dialog, RawTabs()); }

// --- the sections

void CWoxMcToolPalette::GetClientRect(DG::Rect& rect) { rect = DG::Rect(0, 0, GetClientWidth(), GetClientHeight()); }

// The height alone is taken over; the palette's width does not follow the sections.
void CWoxMcToolPalette::SetClientRect(const DG::Rect& rect) { SetClientHeight(rect.GetHeight()); }

DG::Panel* CWoxMcToolPalette::GetPanel() { return this; }

void CWoxMcToolPalette::OnToggled(vx::CAcadRollDownChild*) { StoreSectionStates(); }

void CWoxMcToolPalette::OnUserToggled(vx::CAcadRollDownChild*) { UpdatePageHotKeys(); }

void CWoxMcToolPalette::StoreSectionStates()
{
    // Stores 1 for a collapsed section and 0 for an expanded or missing one, the same coding the
    // constructor reads.
    uint8_t* stored = WoxSettings().Prefs().mcRollDown;
    for (int32_t i = 0; i < kSections; ++i)
        stored[i] = sections_[i] != nullptr && !sections_[i]->IsExpanded() ? 1 : 0;
}

void CWoxMcToolPalette::UpdatePageHotKeys()
{
    // Empty slots are passed over: there is no raw dialog until a type calls for one, and
    // ReplaceDialog comes here right after removing a dialog.
    auto follow = [](CWoxHotKeyObserver* page, bool expanded) {
        if (page == nullptr)
            return;
        if (expanded)
            page->ReRegisterHotKeys();
        else
            page->UnregisterHotKeys();
    };
    follow(listPage_.get(), sections_[0]->IsExpanded());
    follow(toolsPage_.get(), sections_[1]->IsExpanded());
    follow(opDialog_.get(), sections_[1]->IsExpanded());
    follow(rawTopPage_.get(), sections_[2]->IsExpanded());
    follow(rawDialog_.get(), sections_[2]->IsExpanded());
}

// --- the host's notifications

void CWoxMcToolPalette::NoteListedChange(const API_Guid& guid)
{
    // Sets a flag and leaves the rebuild to OnEndEvents, so a batch that changes many listed
    // pieces rebuilds the list once. Elements that are not listed have no stamp and are ignored.
    if (list_.stamps.count(guid) != 0)
        listedChanged_ = true;
}

void CWoxMcToolPalette::OnElemNew(const API_Element& elem, const vx::AcadEventInfo&)
{
    NoteListedChange(elem.header.guid);
}

void CWoxMcToolPalette::OnElemChanged(const API_Element& elem, const vx::AcadEventInfo&)
{
    NoteListedChange(elem.header.guid);
}

void CWoxMcToolPalette::OnElemDeleted(const API_Element& elem, const vx::AcadEventInfo&)
{
    NoteListedChange(elem.header.guid);
}

void CWoxMcToolPalette::OnUndoLostElem(vx::CAcadElemNotify&)
{
    // No element is named here, so a list with any piece in it counts as changed.
    if (!list_.stamps.empty())
        listedChanged_ = true;
}

// The host's events changed, deleted or brought back a listed piece (an undo, a redo, the
// user's edit and the add-on's follow-ups): the list's indexes no longer hold.
void CWoxMcToolPalette::OnEndEvents(const vx::AcadEventInfo&)
{
    if (!listedChanged_)
        return;
    // Cleared before the rebuild, so a change noted while it runs is kept for the next end of
    // events.
    listedChanged_ = false;
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    RefreshAfterChange();
}

void CWoxMcToolPalette::RefreshAfterChange()
{
    // The earlier value is put back instead of false, so a nested call does not end the outer
    // one's rebuild state.
    const bool was = rebuildingAfterChange_;
    rebuildingAfterChange_ = true;
    RefreshFromSelection();
    rebuildingAfterChange_ = was;
}

void CWoxMcToolPalette::OnSelectionChanged(const API_Element* elem, const API_Neig* item)
{
    // The environment outlives both calls, so the forwarding below still finds a current one and
    // can switch to its root's database.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    RefreshFromSelection();
    ForwardSelectionToOperationDialog(elem, item);
}

void CWoxMcToolPalette::ForwardSelectionToOperationDialog(const API_Element* elem, const API_Neig* item)
{
    if (opDialog_ == nullptr)
        return;
    API_DatabaseInfo saved;
    std::memset(static_cast<void*>(&saved), 0, sizeof saved);
    // Tells whether the current database was read into saved, not whether the switch below took
    // place. The restore at the end depends on it, since without a successful read there is
    // nothing to go back to.
    const bool switched = ACAPI_Database(APIDb_GetCurrentDatabaseID, &saved, nullptr, nullptr) == NoError;
    if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv()) {
        API_DatabaseInfo root = env->GetRoot()->SavedDatabase();
        ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &root, nullptr, nullptr);
    }
    // The exception is logged here so that the database is restored after a failing dialog too.
    try {
        opDialog_->OnSelectionChanged(elem, item);
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
    if (switched)
        ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &saved, nullptr, nullptr);
}

// --- the list

void CWoxMcToolPalette::RefreshFromSelection()
{
    try {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        // 1.
        CWoxPlankList planks;
        planks.AddSelected(API_ObjectID, kListTargetFlags);
        // 2.
        std::set<API_Guid> guids;
        // These are the pieces whose machinings the tree will show; the pages get the same set
        // further down.
        planks.CollectGuids(guids);
        WoxSettings().GetCurOpEnv()->PreloadSelection();
        // 3.
        if (listPage_ != nullptr) {
            FillMachiningTree(list_, guids, listPage_->Tree());
            listPage_->RefreshMachiningList();
        }
        // Runs after the tree is refilled, because it reads the new entries, and before the pages
        // are told, because it may replace the dialogs. The loop below therefore takes its
        // pointers afterwards.
        OnMcTreeSelChanged();
        // 4.
        if (listPage_ != nullptr)
            listPage_->SetSelectionInfo(planks, guids);
        for (CWoxToolChild* page : {toolsPage_.get(), static_cast<CWoxToolChild*>(opDialog_.get()),
                                    rawTopPage_.get(), static_cast<CWoxToolChild*>(rawDialog_.get())})
            if (auto* mcPage = dynamic_cast<CWoxMcChildDlg*>(page))
                mcPage->SetSelectionInfo(planks, guids);
    } catch (const std::exception& e) {
        // 5.
        WoxSettings().LogException(e);
    }
}

// Compares each listed piece's modification stamp with the one kept at listing. A piece that can
// no longer be read, such as a deleted one, counts as changed. An empty list is current.
bool CWoxMcToolPalette::EnsureListCurrent()
{
    for (const auto& [guid, stamp] : list_.stamps) {
        API_Element elem;
        std::memset(static_cast<void*>(&elem), 0, sizeof elem);
        elem.header.guid = guid;
        if (ACAPI_Element_Get(&elem) != NoError || elem.header.modiStamp != stamp) {
            // The rebuild refills the stamps this loop is walking over, so the function must
            // return at once.
            RefreshAfterChange();
            return false;
        }
    }
    return true;
}

// Sums up the selected entries in info.state: 0 for none, 1 for machinings of one code, 2 for
// operations that are the same by IsSame, 3 for a mixture. State 3 is final. Machinings with codes
// 101, 101, 201 give 1, 1, 3, and a machining followed by an operation gives 1, 3. The first entry
// supplies the values the dialogs load: a clone for a machining, a pointer into the piece's
// container for an operation.
void CWoxMcToolPalette::OnMcTreeSelChanged()
{
    McSelectionInfo info;
    try {
        // 1.
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        if (env != nullptr)
            env->PreloadSelection();
        CWoxSettings& settings = WoxSettings();
        // 2.
        std::vector<const McTreeEntry*> selected;
        if (listPage_ != nullptr)
            CollectSelectedMachinings(list_, listPage_->Tree(), selected, 0);
        for (const McTreeEntry* e : selected) {
            IWoxPlankHandler* piece = settings.FindPlankHandler(e->piece, false);
            if (piece == nullptr)
                continue;
            // Counted before the kinds are compared, so the count goes on rising after the state
            // has become 3. Entries whose piece is not found are left out.
            ++info.count;
            if (e->kind == McTreeEntry::kMachining) {
                if (info.state != 0 && info.state != 1) {
                    info.state = 3;
                    continue;
                }
                CWoxMcList& mcs = piece->GetMcList();
                const CWoxMcBase& mc = mcs.At(CheckedMcIndex(e->index, mcs.Size()));
                if (info.state == 0) {
                    info.machining.reset(mc.Clone());
                    info.state = 1;
                } else if (mc.GetCode() != info.machining->GetCode()) {
                    info.state = 3;
                }
            } else {
                if (info.state != 0 && info.state != 2) {
                    info.state = 3;
                    continue;
                }
                CWoxOpContainer& ops = piece->GetOpContainer();
                const CWoxOpBase* op = ops.At(CheckedMcIndex(e->index, ops.Count()));
                if (info.state == 0) {
                    info.operation = op;
                    info.state = 2;
                } else if (!info.operation->IsSame(*op)) {
                    info.state = 3;
                }
            }
        }
        // A raw dialog holding a new machining keeps it over a rebuild after a change.
        const bool keepRaw = rebuildingAfterChange_ && rawDialog_ != nullptr && rawDialog_->HoldsNewMachining();
        // 3.
        if (info.state == 1) {
            ShowRawDialogForType(*this, info.machining->GetCode());
            if (rawDialog_ != nullptr)
                SetPageItemsEnabled(*rawDialog_, true);
        } else if (rawDialog_ != nullptr && !keepRaw) {
            // The dialog is disabled but not deleted, so a later selection of a type it accepts
            // can use it again.
            SetPageItemsEnabled(*rawDialog_, false);
        }
        // 4.
        if (info.state == 2) {
            const int32_t page = PageOfOpType(info.operation->type);
            // Page 0, for a type without a page, goes through the switch every time. Otherwise the
            // dialog is kept when the page is the stored one: a side cut gives 5, so with mcPage
            // at 5 it is merely enabled and loaded.
            if (page == 0 || uint32_t(page) != settings.Prefs().mcPage)
                SwitchOperationDialog(*this, page);
            if (opDialog_ != nullptr)
                SetPageItemsEnabled(*opDialog_, true);
        }
        // 5.
        if (opDialog_ != nullptr)
            opDialog_->LoadFromSelection(info);
        if (rawDialog_ != nullptr && !keepRaw)
            rawDialog_->LoadFromSelection(info);
    } catch (const std::exception& e) {
        // 6.
        WoxSettings().LogException(e, "OnMcTreeSelChanged");
    }
}

void CWoxMcToolPalette::ApplyEditedOperation(const CWoxOpEditBase& edit, CWoxOpEnv& env)
{
    // A list older than the model names operations by places they no longer hold: it is
    // listed anew and nothing is edited.
    if (!EnsureListCurrent())
        return;
    // 1.
    std::vector<const McTreeEntry*> selected;
    if (listPage_ != nullptr)
        CollectSelectedMachinings(list_, listPage_->Tree(), selected, 1);
    if (selected.empty())
        return;
    // 2.
    CWoxOpApplyContext context;
    // The context holds a pointer to the caller's edit data, and its owner is set anew for each
    // piece below.
    context.edit = &edit;
    // 3.
    WaitCursor wait;
    try {
        RunOperationCommand([&] {
            // 4.
            env.Begin(true);
            CWoxSettings& settings = WoxSettings();
            for (size_t i = 0; i < selected.size();) {
                // Entries from i up to but not including end belong to one piece and share its
                // handler and owner. For pieces A, A, B the groups are 0 to 2 and 2 to 3. i moves
                // to end even when the handler is null, so a piece that is not found is skipped as
                // a whole.
                const API_Guid piece = selected[i]->piece;
                size_t end = i;
                while (end < selected.size() && selected[end]->piece == piece)
                    ++end;
                IWoxPlankHandler* handler = settings.FindPlankHandler(piece, false);
                if (handler != nullptr) {
                    context.owner = handler;
                    for (size_t k = i; k < end; ++k) {
                        if (selected[k]->kind != McTreeEntry::kOperation)
                            continue;
                        CWoxOpContainer& ops = handler->GetOpContainer();
                        CWoxOpBase* op = ops.At(CheckedMcIndex(selected[k]->index, ops.Count()));
                        op->ApplyEdit(context);
                    }
                }
                i = end;
            }
            CloseCommandEnv(env);
            return 0;
        });
    } catch (...) {
        RefreshAfterChange();
        throw;
    }
    // 5.
    RefreshAfterChange();
}

// --- the palette manager's entry points

bool ToggleMcToolPalette(int32_t action)
{
    // Action 0 changes nothing and just answers whether the palette is closed.
    if (action == 0)
        return g_mcPalette == nullptr;
    if (g_mcPalette != nullptr) {
        // This is a request: g_mcPalette stays set until PanelClosed or the destructor clears it.
        g_mcPalette->SendCloseRequest();
        return false;
    }
    auto* palette = new CWoxMcToolPalette;
    // Set once construction has succeeded and before the palette is shown, so code that runs
    // during the opening can already find it through the getters.
    g_mcPalette = palette;
    palette->BeginEvents();
    palette->Show();
    SwitchOperationDialog(*palette, int32_t(WoxSettings().Prefs().mcPage));
    return true;
}

CWoxToolPaletteBase* GetMcToolPalette() { return g_mcPalette; }

CWoxMcToolPalette* GetOpenMcToolPalette() { return g_mcPalette; }
