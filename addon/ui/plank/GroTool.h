#pragma once
// Page 8 of the plank palette: grooves cut into target planks where operator planks cross
// them, sized by oversizes around the operator or by forced dimensions. "Do I-beam" first
// asks for the oversizes of an I-beam's three parts, splits each target I-beam into them
// (new planks beside it) and grooves those instead.

#include <cstddef>
#include <cstdint>

#include "DG.h"
#include "DGItems.h"
#include "UC.h"
#include "machining/JointSettings.h"
#include "shell/host/ElemList.h"
#include "ui/base/HotKeyObserver.h"
#include "ui/base/SelectionFollower.h"
#include "ui/base/ToolChild.h"
#include "ui/plank/IBeamSplit.h"

// The page's settings in the main configuration file ("TBGR"), byte for byte: the groove
// tool's values, as a stored groove operation keeps them, then the I-beam oversizes.
struct GrooveSettings {
    WoxGroToolValues values;
    IBeamOversizes ibeam;

    static constexpr char kTag[4] = {'T', 'B', 'G', 'R'};
    static constexpr int32_t kSize = 272;

    // Every byte zero.
    GrooveSettings();
    // The stored record over zeros, as much of it as there is (at most the record); false
    // when none of version 0 is stored. A real stored not finite stays 0.
    bool Read();
    void Write() const;
};
static_assert(sizeof(GrooveSettings) == GrooveSettings::kSize, "the record is 272 bytes");

// The modal dialog of the I-beam oversizes ("I-Beam grooves"): works on one value, which
// OK changes and Cancel leaves as it was.
class CWoxToolIGro : public DG::ModalDialog,
                     public CWoxModalDlgHelp,
                     public DG::ButtonItemObserver,
                     public DG::CheckItemObserver,
                     public DG::RealEditObserver {
public:
    static constexpr int32_t kResource = 82;
    enum Item : short { kOk = 1, kCancel = 2 };

    explicit CWoxToolIGro(IBeamOversizes& value);
    ~CWoxToolIGro() override;

    // True after OK, the value then holding the dialog's items.
    bool Run();

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;

private:
    // The items of one part: top, bottom, left, "R:" and right.
    struct PartItems {
        DG::LengthEdit top, bottom, left;
        DG::CheckBox rightGiven;
        DG::LengthEdit right;
        PartItems(DG::Panel& panel, short first);
    };
    // While "R:" is not ticked the right edit is disabled and shows the left value.
    void UpdateRightEdits();

    IBeamOversizes& value_;
    DG::Button ok_;
    DG::Button cancel_;
    PartItems parts_[3];
};

class CWoxGroTool : public CWoxToolChild,
                    public DG::ButtonItemObserver,
                    public DG::CheckItemObserver,
                    public DG::RadioItemObserver,
                    public DG::RealEditObserver,
                    public CWoxSelectionFollower {
public:
    static constexpr int32_t kPageNumber = 6;
    enum Item : short {
        kTargets = 1,
        kGetOperators = 2,
        kSelect = 3,
        kOperators = 4,
        kGetMarquee = 5,
        kShow = 6,
        kByOversize = 8,
        kTop = 10,
        kBottom = 12,
        kLeft = 14,
        kForced = 15,
        kWidth = 17,
        kHeight = 19,
        kMoveZ = 21,
        kMoveY = 23,
        kDo = 25,
        kStatus = 29,
        kSearchFemale = 30,
        kForceDepth = 32,
        kPerpendicular = 33,
        kOversizeEnds = 35,
        kRightGiven = 36,
        kRight = 37,
        kTargetSurface = 39,
        kGrooveType = 41,
        kDoIBeam = 42,
    };

    CWoxGroTool(DG::Palette& palette, const DG::TabControl& tabs);
    ~CWoxGroTool() override;

    void LoadSettings() override;
    void OnCommand(int32_t id) override;
    void ShowHelp() override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

    // The grooves of the selected targets (Do), or of the parts of the target I-beams.
    void MakeGrooves(bool iBeams);
    // Which items take input follows the dimensioning choice and "R:".
    void UpdateItems();
    // The record from the items (the I-beam oversizes as the page holds them), written to
    // the configuration.
    const GrooveSettings& SaveSettings();
    const GrooveSettings& Record() const { return record_; }

private:
    void RefreshStatus();

    DG::LeftText targets_;
    DG::Button getOperators_;
    DG::Button select_;
    DG::LeftText operatorsText_;
    DG::Button getMarquee_;
    DG::Button show_;
    DG::RadioButton byOversize_;
    DG::LengthEdit top_, bottom_, left_;
    DG::CheckBox rightGiven_;
    DG::LengthEdit right_;
    DG::CheckBox searchFemale_;
    DG::RadioButton forced_;
    DG::LengthEdit width_, height_, moveZ_, moveY_, forceDepth_;
    DG::CheckBox perpendicular_;
    DG::LengthEdit oversizeEnds_;
    UC::UC257 targetSurface_;
    UC::UC257 grooveType_;
    DG::Button do_;
    DG::Button doIBeam_;
    DG::LeftText status_;

    vx::CElemListHolderNoDup operators_;
    MarqueeArea marquee_;
    GrooveSettings record_;
};
