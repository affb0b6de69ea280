/*
 * Shows and edits the preference record on a working copy. The constructor copies the global
 * record into record_, and PanelOpened fills the items from it. Each folder edit or browse runs
 * UpdatePathCheck, which writes both folder texts back into record_ and refreshes the warning
 * line. An accepted close adds the radio and language choices, or refuses to close when a folder
 * text does not fit. Run installs the record in the settings only after Invoke succeeds, so a
 * cancelled dialog leaves the settings as they were.
 */
#include "ui/base/PrefsDlg.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "ApiWinServices.h"
#include "shell/FileUtils.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/host/HostUtils.h"
#include "shell/host/UC257ItemList.h"
#include "ui/base/ToolChild.h"

namespace {

// The order must match the list that fills the language popup in PanelOpened: entry i here is
// popup value i + 1. Codes must stay three letters long, since the close handler copies exactly
// three bytes.
const char* const kPrefsLanguages[] = {"Eng", "Fin", "Nor", "Swe", "Ger"};
constexpr int32_t kPrefsLanguageCount = 5;

std::string PrefsFormatWarning(const std::string& format, const std::string& text)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format.c_str(), text.c_str());
    return buffer;
}

// The read is bounded by the field size, so a field filled to its last byte without a terminator
// is still read correctly.
std::string PrefsFolderText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

void CWoxPrefsDlg::Run()
{
    CWoxPrefsDlg dlg;
    if (!dlg.Invoke())
        return;
    CWoxSettings& settings = WoxSettings();
    // Copied before the assignment below overwrites the global record, because ApplyPrefsChange
    // needs the old values.
    const CWoxPrefsRecord previous = settings.Prefs();
    settings.Prefs() = dlg.Record();
    settings.ApplyPrefsChange(previous);
}

CWoxPrefsDlg::CWoxPrefsDlg()
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgprefs"),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      defaultRadio_(*this, kDefaultFolderRadio),
      selectedRadio_(*this, kSelectedFolderRadio),
      dataFolder_(*this, kDataFolder),
      browseData_(*this, kBrowseData),
      defaultFolder_(*this, kDefaultFolder),
      warning_(*this, kWarning),
      language_(*this, kLanguage),
      version_(*this, kVersion),
      ownFolder_(*this, kOwnFolder),
      browseOwn_(*this, kBrowseOwn),
      record_(WoxSettings().Prefs())
{
    for (DG::Button* b : {&ok_, &cancel_, &browseData_, &browseOwn_})
        b->Attach(*this);
    defaultRadio_.Attach(*this);
    selectedRadio_.Attach(*this);
    dataFolder_.Attach(*this);
    ownFolder_.Attach(*this);
    // The item's own resource text is the format for the build date. With one %s, a format of 255
    // characters grows to 264 with the 11-character date, which fits the 300 bytes.
    char format[256];
    GetItemTextA(version_, format, sizeof format);
    char text[300];
    std::snprintf(text, sizeof text, format, __DATE__);
    SetItemTextA(version_, text);
}

CWoxPrefsDlg::~CWoxPrefsDlg()
{
    for (DG::Button* b : {&ok_, &cancel_, &browseData_, &browseOwn_})
        b->Detach(*this);
    defaultRadio_.Detach(*this);
    selectedRadio_.Detach(*this);
    dataFolder_.Detach(*this);
    ownFolder_.Detach(*this);
}

void CWoxPrefsDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    const CWoxSettings& settings = WoxSettings();
    // 1.
    char format[512];
    // Read before the first UpdatePathCheck, which replaces the item's text with a finished
    // warning or with nothing.
    warningFormat_ = GetItemTextA(warning_, format, sizeof format);
    // 2.
    (record_.useDataFolder != 0 ? selectedRadio_ : defaultRadio_).Select();
    // 3.
    std::string folder;
    SetItemTextA(defaultFolder_, settings.GetDefaultDataPath(nullptr, folder) ? folder.c_str() : "");
    // 4.
    settings.GetPrefDataPath(nullptr, folder, &record_);
    // Both folder edits must be filled before UpdatePathCheck runs: it copies their texts into
    // record_, so an edit still empty would wipe the stored folder.
    SetItemTextA(dataFolder_, folder.c_str());
    char own[kWinMaxPath];
    record_.GetUserFilePath(own, sizeof own, nullptr);
    SetItemTextA(ownFolder_, own);
    // 5.
    UpdatePathCheck();
    // 6.
    UC257FillFromCsv("Eng,Fin,Nor,Swe,Ger", language_, 0);
    // Without an override the popup shows the host's language.
    const std::string code = record_.langOverride[0] != '\0'
                                 ? PrefsFolderText(record_.langOverride, sizeof record_.langOverride)
                                 : std::string(GetHostLanguageCode());
    // An unknown code falls back to value 1, Eng. The comparison ignores case: "swe" matches index
    // 3 and gives value 4.
    languageAtOpening_ = 1;
    for (int32_t i = 0; i < kPrefsLanguageCount; ++i)
        if (strcasecmp(code.c_str(), kPrefsLanguages[i]) == 0)
            languageAtOpening_ = i + 1;
    language_.SetValue(languageAtOpening_);
    // 7.
    OnDlgOpened(*this);
}

bool CWoxPrefsDlg::CopyFolderText(const DG::TextEdit& edit, char* field, size_t size, std::string& text)
{
    // The text is handed back even when it does not fit, so that the callers can show it in the
    // warning.
    text = edit.GetText().ToCP1252();
    // One byte is kept for the terminator: a field of 256 bytes takes at most 255 characters.
    // Clearing the whole field first leaves no tail of a longer earlier text.
    if (text.size() >= size)
        return false;
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size());
    return true;
}

void CWoxPrefsDlg::UpdatePathCheck()
{
    std::string dataText, ownText;
    const bool dataFits = CopyFolderText(dataFolder_, record_.dataFolder, sizeof record_.dataFolder, dataText);
    const bool ownFits = CopyFolderText(ownFolder_, record_.ownFilesFolder, sizeof record_.ownFilesFolder, ownText);
    std::string folder;
    // There is one warning line, so a data folder problem hides one in the own folder. A data text
    // that did not fit is reported without asking GetPrefDataPath, as record_ still holds the
    // earlier folder.
    if (!dataFits || !WoxSettings().GetPrefDataPath(nullptr, folder, &record_))
        SetItemTextA(warning_, PrefsFormatWarning(warningFormat_, dataText).c_str());
    else if (!ownFits || !IsDirectory(ownText.c_str()))
        SetItemTextA(warning_, PrefsFormatWarning(warningFormat_, ownText).c_str());
    else
        SetItemTextA(warning_, "");
}

void CWoxPrefsDlg::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted)
{
    if (!ev.IsAccepted())
        return;
    ClearFocus();
    // A folder text too long for its field is refused whole: stored cut, it would name
    // another folder.
    std::string dataText, ownText;
    // All changes go into a second copy, so a refused close leaves record_ untouched and the
    // dialog can go on.
    CWoxPrefsRecord copy = record_;
    const bool dataFits = CopyFolderText(dataFolder_, copy.dataFolder, sizeof copy.dataFolder, dataText);
    const bool ownFits = CopyFolderText(ownFolder_, copy.ownFilesFolder, sizeof copy.ownFilesFolder, ownText);
    if (!dataFits || !ownFits) {
        SetItemTextA(warning_, PrefsFormatWarning(warningFormat_, !dataFits ? dataText : ownText).c_str());
        if (accepted != nullptr)
            *accepted = false;
        return;
    }
    copy.useDataFolder = selectedRadio_.IsSelected() ? 1 : 0;
    const int32_t chosen = language_.GetValue();
    // The override is written only when the choice differs from the one at opening. An untouched
    // popup thus keeps an empty override empty, and the language goes on following the host. Value
    // 5 picks index 4, "Ger".
    if (chosen != languageAtOpening_ && chosen >= 1 && chosen <= kPrefsLanguageCount) {
        std::memset(copy.langOverride, 0, sizeof copy.langOverride);
        std::memcpy(copy.langOverride, kPrefsLanguages[chosen - 1], 3);
    }
    record_ = copy;
}

void CWoxPrefsDlg::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() != nullptr)
        OnButton(ev.GetSource()->GetId());
}

void CWoxPrefsDlg::OnButton(short id)
{
    if (id == kOk) {
        // Only asks for the close; the folder and language choices are taken over in
        // PanelCloseRequested, which may still refuse.
        PostCloseRequest(Accept);
    } else if (id == kCancel) {
        PostCloseRequest(Cancel);
    } else if (id == kBrowseData || id == kBrowseOwn) {
        char path[kWinMaxPath] = "";
        if (!BrowseFolder(path, sizeof path, nullptr))
            return;
        SetItemTextA(id == kBrowseData ? dataFolder_ : ownFolder_, path);
        UpdatePathCheck();
    }
}

void CWoxPrefsDlg::TextEditChanged(const DG::TextEditChangeEvent&) { UpdatePathCheck(); }
