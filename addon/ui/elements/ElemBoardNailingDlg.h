#pragma once
// The modal dialog "Board nailings" of the boards page: the counts of a nailing job, its
// settings (the record "WENA") and the element layers whose planks the selected framing
// planks belong to, from which the user picks the targets of plank nailing. The rows are
// sorted by name in byte order; the stored target text preselects every row of a stored name,
// without regard to case. On OK every selected row becomes a target; the stored text keeps the
// whole entries that fit its 255 characters.

#include <string>
#include <utility>
#include <vector>

#include "DG.h"
#include "boards/NailingJob.h"
#include "ui/base/HotKeyObserver.h"

class CWoxNailingPrefsDlg : public DG::ModalDialog, public CWoxModalDlgHelp, public DG::ButtonItemObserver {
public:
    static constexpr int32_t kResource = 27;
    static constexpr int kWidth = 373;
    static constexpr int kHeight = 630;
    enum Item : short {
        kOk = 1, kCancel = 2, kCounts = 3, kSpacingLines = 5, kSpacingMid = 7, kSpacingEdge = 9, kMinDistBoard = 11,
        kMaxDistBoard = 13, kMinDistPlank = 15, kMinDistNails = 17, kBoardNailing = 18, kPlankNailing = 19,
        kSpacingCross = 21, kSpacingParallel = 23, kTargets = 25, kRemoveExisting = 26, kDistBottom = 28, kDistTop = 30,
    };
    // A listed element layer: its GUID and its name (the element type id).
    using Listed = std::pair<API_Guid, std::string>;

    explicit CWoxNailingPrefsDlg(CWoxNailingJob& job);
    ~CWoxNailingPrefsDlg() override;

    // The copy the dialog edits; the caller copies it in before Invoke and back after OK.
    NailingSettings& Settings() { return settings_; }
    const std::vector<Listed>& ListedElements() const { return listed_; }

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;

private:
    void ListElements();
    DG::LengthEdit& Edit(short id);

    CWoxNailingJob& job_;
    NailingSettings settings_;
    std::vector<Listed> listed_;
    DG::Button ok_;
    DG::Button cancel_;
    DG::LeftText counts_;
    DG::CheckBox removeExisting_;
    DG::CheckBox boardNailing_;
    DG::CheckBox plankNailing_;
    DG::MultiSelListBox targets_;
    std::vector<std::unique_ptr<DG::LengthEdit>> edits_;
};

// The target text of the selected names: "1" before each name, tab-separated, only the whole
// entries that fit within the limit of characters.
std::string NailingTargetText(const std::vector<std::string>& names, size_t limit);
