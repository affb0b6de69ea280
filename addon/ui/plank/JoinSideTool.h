#pragma once
// Page 5 of the plank palette ("Adjust planks"): cuts or lengthens the ends of the target
// planks to the sides of operator pieces, to a plane, or to whatever piece of the model they
// meet, and can mark the operators where the targets meet them with lines and a text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "DGItems.h"
#include "Geom3D.h"
#include "UC.h"
#include "shell/host/ElemList.h"
#include "ui/base/SelectionFollower.h"
#include "ui/base/ToolChild.h"

// The page's settings in the main configuration file ("TBAD"), byte for byte. Choices of
// popups are kept counted from 0.
struct AdjustSettings {
    double gap;               // the joint gap
    int32_t cutOperation;     // what happens when a target passes through an operator
    int32_t endShape;         // the target's end shape
    uint8_t adjust;           // the targets' ends are cut or lengthened (0/1)
    uint8_t mark;             // the operators are marked (0/1)
    uint8_t textAlongLine;    // the marking text runs along its line (0/1)
    uint8_t zero19[5];
    int32_t lines;            // 0 lines at the target's sides, 1 one centre line
    int32_t surface;          // 0 automatic, 1 top, 2 front, 3 bottom, 4 back of the target
    char text[64];            // the marking text, NUL-terminated
    int32_t posX;             // along the operator: begin, centre, end
    int32_t posY;             // across: bottom, centre, top
    double fontSize;          // 0 the default size

    static constexpr char kTag[4] = {'T', 'B', 'A', 'D'};
    static constexpr int32_t kSize = 112;

    // Everything zero but adjusting on and both text positions in the centre.
    AdjustSettings();
    // The stored record copied over the defaults (as much of it as there is, at most the
    // record's size); false when none of version 0 is stored. The text always ends inside
    // its field, however the stored bytes were damaged, and a real stored not finite
    // keeps its default.
    bool Read();
    void Write() const;
    // The text cut to its field, with its terminator and the rest of the field zeroed.
    void SetText(const std::string& value);
};
static_assert(sizeof(AdjustSettings) == AdjustSettings::kSize, "the record is 112 bytes");
static_assert(offsetof(AdjustSettings, gap) == 0 && offsetof(AdjustSettings, cutOperation) == 8 &&
                  offsetof(AdjustSettings, endShape) == 12 && offsetof(AdjustSettings, adjust) == 16 &&
                  offsetof(AdjustSettings, mark) == 17 && offsetof(AdjustSettings, textAlongLine) == 18 &&
                  offsetof(AdjustSettings, zero19) == 19 && offsetof(AdjustSettings, lines) == 24 &&
                  offsetof(AdjustSettings, surface) == 28 && offsetof(AdjustSettings, text) == 32 &&
                  offsetof(AdjustSettings, posX) == 96 && offsetof(AdjustSettings, posY) == 100 &&
                  offsetof(AdjustSettings, fontSize) == 104,
              "the record's stored offsets");

class CWoxJoinSideTool : public CWoxToolChild,
                         public DG::ButtonItemObserver,
                         public DG::CheckItemObserver,
                         public CWoxSelectionFollower {
public:
    static constexpr int32_t kPageNumber = 2;
    enum Item : short {
        kStatus = 1,
        kGetOperators = 2,
        kSelect = 3,
        kOperators = 4,
        kGetMarquee = 5,
        kShow = 6,
        kDo = 9,
        kResult = 10,
        kAdjust = 11,
        kGapText = 12,
        kGap = 13,
        kCutText = 14,
        kCut = 15,
        kMark = 16,
        kLinesText = 17,
        kLines = 18,
        kTextText = 19,
        kText = 20,
        kTextHint = 21,
        kPosXText = 22,
        kPosX = 23,
        kPosYText = 24,
        kPosY = 25,
        kFontSizeText = 26,
        kFontSize = 27,
        kEndShapeText = 28,
        kEndShape = 29,
        kTextAlongLine = 30,
        kPickPlane = 31,
        kSurfaceText = 32,
        kSurface = 33,
    };

    CWoxJoinSideTool(DG::Palette& palette, const DG::TabControl& tabs);
    // Keeps the settings in the configuration ("TBAD").
    ~CWoxJoinSideTool() override;

    void LoadSettings() override;
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;

    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

    // The status line, the operator line and the choices of the cut popup, which name the
    // drawing plane while the page cuts by it.
    void UpdateStatus();
    // The record from the items, written to the configuration.
    AdjustSettings SaveSettings();
    // The adjusting items follow "Adjust to operators", the marking items "Mark operators".
    void EnableGroups();
    // Lets the user click a plane in the 3D window, which replaces the operators. False when
    // no plane was taken (another pick runs, another window is current, the user cancelled).
    bool PickPlane();

    // Whether the page cuts by a plane: one whose normal is not next to nothing.
    bool HasOperatorPlane() const;

private:
    // The adjust command through the command wrapper.
    void AdjustPlanksCommand();
    // UpdateStatus inside an operation environment of its own when none is open.
    void RefreshStatus();

    DG::LeftText status_;
    DG::Button getOperators_;
    DG::Button select_;
    DG::LeftText operatorText_;
    DG::Button getMarquee_;
    DG::Button show_;
    DG::Button do_;
    DG::LeftText result_;
    DG::CheckBox adjust_;
    DG::LengthEdit gap_;
    UC::UC257 cut_;
    UC::UC257 endShape_;
    DG::CheckBox mark_;
    UC::UC257 surface_;
    UC::UC257 lines_;
    DG::TextEdit text_;
    UC::UC257 posX_;
    UC::UC257 posY_;
    DG::RealEdit fontSize_;
    DG::CheckBox textAlongLine_;
    DG::Button pickPlane_;

    vx::CElemListHolderNoDup operators_;
    MarqueeArea marquee_;
    // Unit normal and constant; all zero for none.
    PlaneEq plane_{0, 0, 0, 0};
    int32_t adjusted_ = 0;
    int32_t markings_ = 0;
};
