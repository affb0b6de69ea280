#pragma once
// Page 1 of the element palette: the settings new elements are made with (element type,
// levels, anchor, layer, layer offsets, continuity, grid) and the buttons of the element
// commands. The settings are kept as the preference block "WEAE" (an element settings
// record, the layout every element layer stores as "WXES"). When an element (or one of its
// planks or drawings) is selected, the page shows that element's type, offsets, layer,
// continuity and levels.

#include <memory>
#include <string>
#include <vector>

#include <functional>

#include "ApiInput.h"
#include "DGItems.h"
#include "UC.h"
#include "elements/CustomLayerOffsets.h"
#include "elements/ElemSettings.h"
#include "pieces/PieceUtils.h"
#include "shell/host/AcadElemNotify.h"
#include "shell/host/ElemList.h"
#include "ui/base/ToolChild.h"
#include "ui/elements/ElemShapeLink.h"

class CWoxElemFromLinesCollect;
class CWoxElemParent;
class CWoxElemParentList;
class CWoxElemTypeInfo;
class CWoxOpEnv;
class CWoxElemAddEditTool;
struct Point2D;

// Runs the body of an element command as one undoable command named after the add-on. A
// body that fails answers an error, so that the host takes back everything the command
// changed; its exception (one outside the standard hierarchy as std::runtime_error "Unknown
// exception inside Undo") is raised again after the call. A host that refuses the command
// is noted in the log window.
void RunElemUndoStep(const std::function<void()>& body);

// Brings the listed elements up to date inside the running command. Mode 0 update, 1 update
// from sources counting into counters {updated, unchanged}, 2 create planks; choice bits: 1
// regenerate, 2 allow repositioning, 4 recreate the selected layers only.
void ReplankElements(CWoxElemAddEditTool& page, CWoxOpEnv& env, int32_t mode, int32_t choice,
                     CWoxElemParentList& list, int32_t* counters);

// While the line of a new element is dragged: the footprint edges of the collected walls
// that lie on the line from the start to the cursor, as rubber lines.
void ElemLineRubberBand(const API_RubberLineInfo* info);
class ElemLineRubberBandScope {
public:
    ElemLineRubberBandScope(CWoxElemFromLinesCollect& walls, const Point2D& start);
    ~ElemLineRubberBandScope();
    ElemLineRubberBandScope(const ElemLineRubberBandScope&) = delete;
    ElemLineRubberBandScope& operator=(const ElemLineRubberBandScope&) = delete;

private:
    void* saved_;
};

// The stored page record ("WEAE"), or a new one; a story index outside the host's stories
// becomes the current story.
void LoadElemToolSettings(CWoxElemSettings& record);

class CWoxElemAddEditTool : public CWoxToolChild,
                            public DG::ButtonItemObserver,
                            public DG::SplitButtonObserver,
                            public DG::CheckItemObserver,
                            public DG::RealEditObserver,
                            public DG::UserControlObserver,
                            public vx::IAcadElemNotifyEvents {
public:
    static constexpr int32_t kPageNumber = 16;
    enum Item : short {
        kGetMarquee = 2, kShowMarquee = 3, kElemType = 5, kContinuous = 6, kTopSet = 9, kTop = 10, kBottomSet = 11,
        kBottom = 12, kLevelRef = 14, kToFill = 16, kPickFromFill = 17, kSwapView = 18, kMoreSettings = 19,
        kCreate = 20, kCreatePlanks = 21, kUpdate = 22, kStatus = 23, kPlaceWithLine = 24, kElemAnchor = 28,
        kSourceAnchorLabel = 29, kSourceAnchor = 30, kMoveLabel = 31, kMove = 32, kLayer = 33, kGiveIds = 34,
        kUseGrid = 35, kUpdateDims = 36, kEdgeOffsets = 38, kOpeningOffsets = 41,
    };
    enum Command : int32_t { kAutomation = 1000 };
    // Codes of the type popup's entries besides the type indices (0 and up) and the recent
    // ids (-1 - i).
    enum TypeCode : int32_t { kOwnTypesCode = -99, kSeparatorCode = -98, kUnknownCode = -97 };

    CWoxElemAddEditTool(DG::Palette& palette, const DG::TabControl& tabs);
    // Leaves the notifications and detaches its items; nothing is saved.
    ~CWoxElemAddEditTool() override;

    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    void LoadSettings() override;

    // Runs one command; choice is the split button's popup choice (0: the button itself).
    void DoCommand(int32_t id, int32_t choice);
    // The record as the page shows it, starting from the stored one.
    void GetSettingsFromPage(CWoxElemSettings& record);
    // GetSettingsFromPage, then stored as "WEAE" (and preference byte 269).
    void SaveSettings(CWoxElemSettings* record = nullptr);
    // SaveSettings into a fresh record, then ApplyToSelection; a failure in a message box.
    void SaveAndApply(int32_t kind);
    // Writes one setting of the record (the change kind) into the selected elements in one
    // undoable command.
    void ApplyToSelection(const CWoxElemSettings& record, int32_t kind);
    // The selection-change handler: true when a selected element's settings were shown.
    bool SyncFromSelection();
    // The source kind of the first selected source (0 wall or none, 1 roof, 2 slab); the
    // labels and the source anchor popup follow it, and with a record its values are shown.
    int32_t UpdateAnchorTexts(const CWoxElemSettings* record);
    void ShowElemLevels(CWoxElemParent* parent);
    void FillAnchorPopup(double position);
    void FillElemTypePopup(const char* id);
    // The code of entry n (0: the shown entry); 0 outside the list. With info, the entry's
    // element type.
    int32_t GetElemTypeEntry(int32_t n, CWoxElemTypeInfo* info = nullptr);
    // Whether element objects are selected (a piece counts as its element); allBoarding is
    // set when every selected layer is a boarding layer. With edit the selected elements are
    // updated from their sources ("Updated %d, no change %d").
    bool EditSelectedElems(bool edit, bool* allBoarding);
    static bool IsSelectionEmpty();

    // The page's commands (ElemCommands.cpp).
    void CreateFromSources();
    void PlaceWithLine();
    void Replank(int32_t mode, int32_t choice);
    void SwapViewingDirection();
    void ToFill();
    void PickFromFill();
    void GiveIds();
    // "More settings...": the element settings dialog (ElemPrefsDlg.cpp); OK stores the
    // record and gives the selected elements its plank settings.
    void RunSettingsDialog();

    const MarqueeArea& Marquee() const { return marquee_; }
    // The element outlines "To fill" made, which "Pick from fill" writes back.
    const CWoxElemShapeLink& ShapeLink() const { return shapeLink_; }
    void SetStatus(const std::string& text);
    const std::vector<int32_t>& TypeCodes() const { return typeCodes_; }
    const std::vector<double>& AnchorPositions() const { return anchorPositions_; }

    // --- item events
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void SplitButtonClicked(const DG::ButtonClickEvent& ev) override;
    void SplitButtonPopupChanged(const DG::SplitButtonChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;

    // --- host notifications
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;
    void OnElemNew(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemChanged(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemDeleted(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnBeginEvents(const vx::AcadEventInfo&) override {}
    void OnEndEvents(const vx::AcadEventInfo&) override {}
    void OnUndoLostElem(vx::CAcadElemNotify&) override {}
    void OnProjectEvent(int32_t, int32_t) override {}

private:
    void AttachItems(bool attach);
    void RunCommand(int32_t id, int32_t choice);
    void OnTypeChosen();
    void OnOwnTypes();
    void ShowMarqueeButton();
    // The type popup's entry whose type has the id (case-insensitive; the later match
    // wins), else the last entry.
    int32_t FindTypeEntry(const std::string& id, bool firstMatch);
    std::string EntryTypeId(int32_t entry);
    // The levels' reference level of the popup's choice.
    double RefLevel();

    DG::Button getMarquee_;
    DG::Button showMarquee_;
    UC::UC257 elemType_;
    DG::CheckBox continuous_;
    DG::CheckBox topSet_;
    DG::LengthEdit top_;
    DG::CheckBox bottomSet_;
    DG::LengthEdit bottom_;
    UC::UC257 levelRef_;
    UC::UC257 edgeOffsets_;
    UC::UC257 openingOffsets_;
    UC::UC257 elemAnchor_;
    DG::LeftText sourceAnchorLabel_;
    UC::UC257 sourceAnchor_;
    DG::LeftText moveLabel_;
    DG::LengthEdit move_;
    DG::Button toFill_;
    DG::Button pickFromFill_;
    DG::Button swapView_;
    DG::Button moreSettings_;
    DG::UserControl layer_;
    DG::Button create_;
    DG::Button placeWithLine_;
    DG::SplitButton createPlanks_;
    DG::CheckBox useGrid_;
    DG::SplitButton update_;
    DG::Button giveIds_;
    DG::CheckBox updateDims_;
    DG::LeftText status_;
    CWoxLevelUI levelUI_;

    MarqueeArea marquee_;
    CWoxElemShapeLink shapeLink_;
    CWoxCustomLayerOffsets edgeOffsetList_;
    CWoxCustomLayerOffsets openingOffsetList_;
    std::vector<int32_t> typeCodes_;
    int32_t lastTypeEntry_ = 0;
    std::vector<double> anchorPositions_;
    int32_t sourceKindPlusOne_ = 0;
    bool textsStored_ = false;
    std::string createText_;
    std::string createPlanksTitle_;
    std::string sourceLabelText_;
    std::string moveLabelText_;
    // Filling items fires their change events: those are not the user's.
    int32_t filling_ = 0;
};
