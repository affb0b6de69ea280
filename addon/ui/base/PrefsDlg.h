#pragma once
// The preferences dialog: where the data folder is, where the user's own files live, and the
// interface language. It edits a copy of the preference record; OK installs the copy and lets
// the settings apply it.

#include <cstdint>
#include <string>

#include "DG.h"
#include "DGItems.h"
#include "UC.h"
#include "shell/WoxSettings.h"
#include "ui/base/HotKeyObserver.h"

class CWoxPrefsDlg : public DG::ModalDialog,
                     public CWoxModalDlgHelp,
                     public DG::ButtonItemObserver,
                     public DG::RadioItemObserver,
                     public DG::TextEditBaseObserver {
public:
    static constexpr int32_t kResource = 12;
    enum Item : short {
        kOk = 1,
        kCancel = 2,
        kDefaultFolderRadio = 4,
        kSelectedFolderRadio = 5,
        kDataFolder = 6,
        kBrowseData = 7,
        kDefaultFolder = 8,
        kWarning = 9,
        kLanguage = 10,
        kVersion = 11,
        kOwnFolder = 15,
        kBrowseOwn = 16,
    };

    // Runs the dialog; after OK the edited record becomes the global one and the settings
    // apply the change (new data folder, new language).
    static void Run();

    CWoxPrefsDlg();
    ~CWoxPrefsDlg() override;

    const CWoxPrefsRecord& Record() const { return record_; }

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;

    void OnButton(short id);
    void UpdatePathCheck();

private:
    // Copies the edit's text into the record's folder field. A text that does not fit the
    // field whole would name another folder: false, and the field keeps what it held.
    bool CopyFolderText(const DG::TextEdit& edit, char* field, size_t size, std::string& text);

    DG::Button ok_, cancel_;
    DG::RadioButton defaultRadio_, selectedRadio_;
    DG::TextEdit dataFolder_;
    DG::Button browseData_;
    DG::LeftText defaultFolder_, warning_;
    UC::UC257 language_;
    DG::LeftText version_;
    DG::TextEdit ownFolder_;
    DG::Button browseOwn_;

    CWoxPrefsRecord record_;
    std::string warningFormat_;
    int32_t languageAtOpening_ = 0;
};
