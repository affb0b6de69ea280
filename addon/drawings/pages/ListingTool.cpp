/*
 * Runs listing scripts, CNC writers, drawing output and the double check from one palette page.
 * LoadSettings fills the popups from the definitions of two long-lived runners, and a popup item
 * is later turned back into a definition by its position, so a popup and its runner must be
 * refilled together. The listing, CNC and double check commands first save the current choices and
 * then work from the record just saved. Changing the CNC script stores its file name, reloads the
 * CNC runner and rebuilds the writer popup.
 */
#include "drawings/pages/ListingTool.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "ApiNotify.h"
#include "drawings/PrintDrawings.h"
#include "pieces/OpEnv.h"
#include "shell/FileUtils.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostUtils.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/WaitCursor.h"

namespace {

constexpr int32_t kWorkedOnText = 72;
constexpr int32_t kDefaultText = 80;
constexpr int32_t kDoublesText = 186;
// A CNC script file's item text is its name after the stem "WoxbuilderCnc".
constexpr size_t kCncStemLength = 13;
// The listing runner's kind masks: planks, and planks with logs and log columns.
constexpr int32_t kPlanksOnly = 1;
constexpr int32_t kPlanksAndLogs = 3;

// Fills the popup with the names and selects the one equal to the wanted name, else item 1.
void FillNames(UC::UC257& popup, const std::vector<std::string>& names, const std::string& wanted)
{
    UC257ItemList list;
    list.Resize(int32_t(names.size()));
    int32_t selected = 1;
    for (size_t i = 0; i < names.size(); ++i) {
        list.SetItem(int32_t(i), names[i].c_str(), 0, 0);
        if (selected == 1 && names[i] == wanted)
            selected = int32_t(i) + 1;
    }
    list.Apply(popup);
    // An empty popup has no item to select.
    if (!names.empty())
        UC257SelectOrFirst(popup, selected, int32_t(names.size()));
}

// Keeps the runner's order, because ChosenDefinition finds a definition again by its popup
// position alone.
std::vector<std::string> DefinitionNames(const CWoxListings& runner)
{
    std::vector<std::string> names;
    for (const CWoxListingDef& d : runner.Definitions())
        names.push_back(d.strName);
    return names;
}

// The definition the popup names, or null when it has none.
const CWoxListingDef* ChosenDefinition(const UC::UC257& popup, const CWoxListings& runner)
{
    const int32_t item = popup.GetValue();
    // Popup items count from 1 and definitions from 0, so item 3 is Definitions()[2]. The range
    // check covers a popup without a choice and one that is longer than the runner's list.
    if (popup.GetItemCount() == 0 || item < 1 || size_t(item) > runner.Definitions().size())
        return nullptr;
    // Points into the runner's own list, so use it before the runner is initialised again.
    return &runner.Definitions()[size_t(item) - 1];
}

}  // namespace

CWoxListingTool::CWoxListingTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, nullptr),
      status_(*this, kStatus),
      quantities_(*this, kQuantities),
      cnc_(*this, kCnc),
      listings_(*this, kListings),
      activeStorey_(*this, kActiveStorey),
      wholeModel_(*this, kWholeModel),
      cncScripts_(*this, kCncScripts),
      printing_(*this, kPrinting),
      cncWriters_(*this, kCncWriters),
      checkDoubles_(*this, kCheckDoubles),
      listingRunner_(true),
      cncRunner_(true)
{
    for (DG::Button* b : {&quantities_, &cnc_, &printing_, &checkDoubles_})
        b->Attach(*this);
    // The cast picks one of the page's several observer bases; the destructor has to detach
    // through the same one.
    for (UC::UC257* p : {&listings_, &cncScripts_, &cncWriters_})
        p->Attach(static_cast<DG::UserControlObserver&>(*this));
    activeStorey_.Attach(*this);
    wholeModel_.Attach(*this);
}

// Mirrors the constructor: an item attached there must be detached here, while the member items
// still exist, or it would keep a reference to a destroyed page.
CWoxListingTool::~CWoxListingTool()
{
    for (DG::Button* b : {&quantities_, &cnc_, &printing_, &checkDoubles_})
        b->Detach(*this);
    for (UC::UC257* p : {&listings_, &cncScripts_, &cncWriters_})
        p->Detach(static_cast<DG::UserControlObserver&>(*this));
    activeStorey_.Detach(*this);
    wholeModel_.Detach(*this);
}

void CWoxListingTool::ShowHelp() { WoxSettings().OpenHelp("qppalplanklist"); }

void CWoxListingTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

// Restores the listing, the CNC script and the writer by name. The stored wholeModel is not
// restored, since the scope is taken from the current window in the last step.
void CWoxListingTool::LoadSettings()
{
    // 1.
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(ListingToolSettings::kTag, &header, 1);
    // A missing block or a size of zero or less is passed on as size 0, which leaves the record at
    // its defaults.
    const ListingToolSettings record = ListingToolSettings::FromBytes(
        data, data != nullptr && header != nullptr && header->size > 0 ? size_t(header->size) : 0);
    // 2.
    listingRunner_.Init(CWoxListings::kListingMode, nullptr);
    FillNames(listings_, DefinitionNames(listingRunner_), record.Listing());
    // 3.
    FillCncLists();
    // 4.
    FollowWindow();
}

void CWoxListingTool::FollowWindow()
{
    (GetCurrentWindowType() == APIWind_3DModelID ? wholeModel_ : activeStorey_).Select();
}

void CWoxListingTool::FillCncLists()
{
    // 1.
    std::string probe;
    // The file is looked up only to learn the data folder: everything up to and including the last
    // backslash is kept. Without a backslash the folder stays empty and no files are listed.
    WoxSettings().FindDataFile("WoxbuilderCnc.lua", probe);
    const size_t slash = probe.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : probe.substr(0, slash + 1);
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "%s*.lua", CWoxListings::StemOf(CWoxListings::kCncMode));
    FolderFileList files;
    cncFiles_.clear();
    std::vector<std::string> texts;
    // 2.
    const std::string stored = GetCncScriptName(WoxSettings().Prefs());
    // Counts from 1 like the popup items; 0 means that no listed file has the stored name.
    int32_t selected = 0;
    if (!folder.empty() && files.List(folder.c_str(), pattern)) {
        for (bool more = true; more; more = files.Next()) {
            const std::string name = files.Current();
            // Shorter names would make the substr below throw; a name of exactly 13 characters
            // passes and gives an empty text.
            if (name.size() <= kCncStemLength - 1)
                continue;
            // "WoxbuilderCncRoof.lua" becomes "Roof.lua" and then "Roof". "WoxbuilderCnc.lua"
            // leaves ".lua", which is cut to nothing and replaced by the default text.
            std::string text = name.substr(kCncStemLength);
            const size_t dot = text.rfind('.');
            if (dot != std::string::npos)
                text.resize(dot);
            if (text.empty())
                text = WoxSettings().GetResStdString(kDefaultText);
            // Both lists grow together, so that popup item n stands for cncFiles_[n - 1];
            // UserControlChanged depends on this.
            cncFiles_.push_back(name);
            texts.push_back(text);
            // Compared without regard to case, as Windows treats file names; the first match is
            // kept.
            if (selected == 0 && StrCmpNoCase(name.c_str(), stored.c_str()) == 0)
                selected = int32_t(cncFiles_.size());
        }
    }
    UC257ItemList list;
    list.Resize(int32_t(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        list.SetItem(int32_t(i), texts[i].c_str(), 0, 0);
    list.Apply(cncScripts_);
    if (!texts.empty())
        UC257SelectOrFirst(cncScripts_, selected != 0 ? selected : 1, int32_t(texts.size()));
    // 3.
    const DataBlockHeader* header = nullptr;
    // Read again here because UserControlChanged saves the record just before it calls this
    // method. A writer of the same name in the newly chosen script therefore stays selected.
    const char* data = WoxSettings().ReadPref(ListingToolSettings::kTag, &header, 1);
    const ListingToolSettings record = ListingToolSettings::FromBytes(
        data, data != nullptr && header != nullptr && header->size > 0 ? size_t(header->size) : 0);
    cncRunner_.Init(CWoxListings::kCncMode, selected != 0 ? cncFiles_[size_t(selected) - 1].c_str() : nullptr);
    FillNames(cncWriters_, DefinitionNames(cncRunner_), record.CncWriter());
}

// Stores the names of the chosen definitions rather than their positions, so a choice survives a
// reordered script. A popup without a valid choice leaves its name empty. The record is returned
// so that a run uses exactly what was saved.
ListingToolSettings CWoxListingTool::SaveSettings()
{
    ListingToolSettings record;
    record.wholeModel = wholeModel_.IsSelected() ? 1 : 0;
    if (const CWoxListingDef* def = ChosenDefinition(listings_, listingRunner_))
        record.SetListing(def->strName);
    if (const CWoxListingDef* def = ChosenDefinition(cncWriters_, cncRunner_))
        record.SetCncWriter(def->strName);
    WoxSettings().WritePref(ListingToolSettings::kTag, ListingToolSettings::kSize, 0, &record, 1);
    return record;
}

void CWoxListingTool::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        // Saved before the refill below, which reads the writer's name back from the stored
        // record.
        SaveSettings();
        if (ev.GetSource() != &cncScripts_)
            return;
        const int32_t item = cncScripts_.GetValue();
        // An item outside the file list leaves the stored script as it is, but the lists are still
        // rebuilt.
        if (item >= 1 && size_t(item) <= cncFiles_.size()) {
            CWoxPrefsRecord& prefs = WoxSettings().Prefs();
            // The name must be in the preference record before FillCncLists runs, since that
            // method selects the script from there; SetBlock then hands the whole record to the
            // store.
            SetCncScriptName(prefs, cncFiles_[size_t(item) - 1]);
            WoxSettings().PrefStore().SetBlock(kPrefsTag, int32_t(sizeof prefs), 0, &prefs);
        }
        FillCncLists();
        // The new script may lack the former writer, in which case its first one is now selected;
        // this second save records that.
        SaveSettings();
    });
}

void CWoxListingTool::RadioItemChanged(const DG::RadioItemChangeEvent&)
{
    ReportCallbackErrors([&] { SaveSettings(); });
}

void CWoxListingTool::OnProjectEvent(int32_t code, int32_t)
{
    // Other project events leave the scope alone, so a choice made by hand lasts until the window
    // changes.
    if (code == APINotify_ChangeWindow)
        ReportCallbackErrors([&] { FollowWindow(); });
}

void CWoxListingTool::ShowCount(int32_t count)
{
    SetItemTextA(status_, WoxSettings().FormatResStdString(kWorkedOnText, int(count)).c_str());
}

void CWoxListingTool::OnCommand(int32_t id)
{
    // Cleared first, so that the count of an earlier run does not remain when this one fails or
    // finds no definition.
    SetItemTextA(status_, "");
    try {
        switch (id) {
        case kQuantities:
            RunListing();
            break;
        case kCnc:
            RunCnc();
            break;
        case kPrinting:
            // Takes the scope from the radio button directly, without saving the settings.
            ShowCount(PrintElementDrawings(wholeModel_.IsSelected()));
            break;
        case kCheckDoubles:
            CheckDoubles();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        // Exceptions of the commands end here and are reported instead of passing into the caller.
        WoxSettings().ReportException(e);
    }
}

void CWoxListingTool::RunListing()
{
    CWoxOpEnv env;
    // Saving comes first because the run takes its scope from the returned record.
    const ListingToolSettings record = SaveSettings();
    const CWoxListingDef* def = ChosenDefinition(listings_, listingRunner_);
    if (def == nullptr)
        return;
    listingRunner_.CollectPlanks(kPlanksOnly, CWoxListings::kUnsorted, record.wholeModel != 0, def);
    listingRunner_.RunScript(*def);
    const int32_t status = listingRunner_.StatusCount();
    // A status of zero or more is shown as it is, even 0; a negative one is replaced by the number
    // of rows, so -1 with 12 rows shows 12.
    ShowCount(status >= 0 ? status : int32_t(listingRunner_.Rows().size()));
}

void CWoxListingTool::RunCnc()
{
    CWoxOpEnv env;
    const ListingToolSettings record = SaveSettings();
    const CWoxListingDef* def = ChosenDefinition(cncWriters_, cncRunner_);
    if (def == nullptr)
        return;
    bool selection = false;
    {
        // Only the count matters here; the block releases the holder before the planks are
        // collected.
        vx::CElemListHolderNoDup selected;
        selected.CollectSelection(API_ZombieElemID, false, false, false, true);
        selection = selected.GetCount() != 0;
    }
    if (selection)
        cncRunner_.CollectPlanks(kPlanksAndLogs, CWoxListings::kUnsorted, true, nullptr);
    else
        cncRunner_.CollectSelectedPlanks(record.wholeModel != 0);
    cncRunner_.RunScript(*def);
    const int32_t status = cncRunner_.StatusCount();
    // Follows the same rule as RunListing: a negative status gives way to the row count.
    ShowCount(status >= 0 ? status : int32_t(cncRunner_.Rows().size()));
}

void CWoxListingTool::CheckDoubles()
{
    WaitCursor wait;
    CWoxOpEnv env;
    const ListingToolSettings record = SaveSettings();
    // A runner of its own keeps the check's rows out of the two runners behind the popups.
    CWoxListings runner(true);
    runner.CollectSelectedPlanks(record.wholeModel != 0);
    const int32_t doubles = runner.DoubleCheck();
    // The message takes the number of doubles first and then the number of rows, which is read
    // after the check has run.
    SetItemTextA(status_, WoxSettings()
                              .FormatResStdString(kDoublesText, int(doubles), int(runner.Rows().size()))
                              .c_str());
}
