#pragma once
// The renumber dialog ("Woxbuilder renumber"): the starting ID, with the part of it the user
// selected as the part to count, the unique choice and the order, kept per target kind in
// the main configuration file.

#include <cstdint>
#include <string>

#include "DG.h"
#include "DGItems.h"
#include "scripting/RenumberSettings.h"
#include "ui/base/HotKeyObserver.h"

class CWoxRenumElems;
namespace vx {
class CElemListHolder;
}

// Target kinds: they fix the unique choice (elements always, trusses never, planks as the
// user chooses).
enum : int32_t { kRenumKindPlanks = 0, kRenumKindElems = 1, kRenumKindTrusses = 2 };
// Where the targets came from: the host selection, the active storey, all storeys.
enum : int32_t { kRenumFromSelection = 0, kRenumFromStorey = 1, kRenumFromAllStoreys = 2 };

// Shows the dialog for the targets of the holder, starting from the block stored under the
// tag. resIdx is the main string list's entry of the target count texts (active storey, then
// after a tab all storeys), used for source modes 1 and 2. True when the user confirmed: the
// record then holds the choices and is stored, and the runner holds the parsed template and
// the unique choice. Cancelled: false, the block and the runner as they were.
bool RunRenumberDlg(CWoxRenumElems& runner, const char tag[4], int32_t kind, const vx::CElemListHolder& targets,
                    int32_t resIdx, int32_t sourceMode, CWoxRenumSettings& record);

class CWoxRenumDlg : public DG::ModalDialog, public CWoxModalDlgHelp, public DG::ButtonItemObserver {
public:
    static constexpr int32_t kResource = 13;
    enum Item : short {
        kOk = 1,
        kCancel = 2,
        kInfo = 4,
        kStartId = 6,
        kUnique = 7,
        kOrderY = 9,
        kOrderX = 10,
        kOrderCentre = 11,
        kOrderOrigin = 12,
        kReverse = 13,
    };

    // The dialog's state from the record (an empty start ID shown as "001"); the template is
    // parsed into the runner when the user confirms.
    CWoxRenumDlg(CWoxRenumElems& runner, int32_t kind, const std::string& info, const CWoxRenumSettings& record);
    ~CWoxRenumDlg() override;

    // True after OK.
    bool Run();
    const std::string& StartId() const { return startId_; }
    uint8_t Unique() const { return unique_; }
    uint8_t Order() const { return order_; }
    uint8_t Reverse() const { return reverse_; }
    // The part of the start ID the user last selected while the field had the focus.
    int32_t SelectionBegin() const { return selBegin_; }
    int32_t SelectionEnd() const { return selEnd_; }

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelIdle(const DG::PanelIdleEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;

private:
    std::string startId_;
    int32_t selBegin_ = 0;
    int32_t selEnd_ = 0;
    uint8_t unique_ = 0;
    uint8_t order_ = 0;
    uint8_t reverse_ = 0;
    int32_t kind_;
    std::string info_;
    CWoxRenumElems& runner_;

    DG::Button ok_;
    DG::Button cancel_;
    DG::StaticText infoText_;
    DG::TextEdit startIdEdit_;
    DG::CheckBox uniqueCheck_;
    DG::RadioButton orderY_;
    DG::RadioButton orderX_;
    DG::RadioButton orderCentre_;
    DG::RadioButton orderOrigin_;
    DG::CheckBox reverseCheck_;
};
