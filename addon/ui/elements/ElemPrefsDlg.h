#pragma once
// "Element's settings": the modal dialog of the element page's "More settings..." button. It
// edits what the page does not show of the page's settings record (roofs and openings of
// new elements, the story of element elevations) and the settings every element layer keeps
// for its planks: the default plank layer, the two cut planes and hand-given plank ids.

#include <cstdint>
#include <vector>

#include "DG.h"
#include "DGItems.h"
#include "UC.h"
#include "elements/ElemSettings.h"
#include "pieces/PieceUtils.h"
#include "ui/base/HotKeyObserver.h"

class CWoxElemPrefsDlg : public DG::ModalDialog,
                         public CWoxModalDlgHelp,
                         public DG::ButtonItemObserver,
                         public DG::RadioItemObserver,
                         public DG::CheckItemObserver {
public:
    static constexpr int32_t kResource = 30;
    enum Item : short {
        kOk = 1, kCancel = 2, kRoofRaise = 5, kForceOversizes = 6, kBottomOversize = 8, kTopOversize = 10,
        kSideOversize = 12, kCurrentStory = 15, kStoryChosen = 16, kStory = 17, kPlankLayer = 20,
        kPlanCutUse = 21, kPlanCutStory = 22, kPlanCutForce = 23, kPlanCutHeight = 24, kPlanCutRef = 26,
        kProjCutUse = 27, kProjCutStory = 28, kProjCutForce = 29, kProjCutHeight = 30, kProjCutRef = 32,
        kManualIds = 33,
    };

    CWoxElemPrefsDlg();
    ~CWoxElemPrefsDlg() override;

    // Filled by the caller before the dialog runs, read back after OK.
    CWoxElemSettings& Record() { return record_; }

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;

    void UpdateEnabling();

private:
    void AttachItems(bool attach);

    CWoxElemSettings record_;
    DG::Button ok_, cancel_;
    DG::LengthEdit roofRaise_;
    DG::CheckBox forceOversizes_;
    DG::LengthEdit bottomOversize_, topOversize_, sideOversize_;
    DG::RadioButton currentStory_, storyChosen_;
    UC::UC257 story_;
    DG::UserControl plankLayer_;
    DG::CheckBox planCutUse_;
    DG::RadioButton planCutStory_, planCutForce_;
    DG::LengthEdit planCutHeight_;
    UC::UC257 planCutRef_;
    DG::CheckBox projCutUse_;
    DG::RadioButton projCutStory_, projCutForce_;
    DG::LengthEdit projCutHeight_;
    UC::UC257 projCutRef_;
    DG::CheckBox manualIds_;
    CWoxLevelUI planCutLevel_;
    CWoxLevelUI projCutLevel_;
    // The story index of each entry of the story popup, in popup order.
    std::vector<int16_t> storyIndices_;
};
