#pragma once
// Page 1 of the plank palette. With nothing selected it adds new planks: the user sets the
// plank type, sizes, level, tilt, rotation and layer and clicks the plank in. With planks
// selected it shows the last one's values and writes every field the user changes into all
// of them, one undo step a change. It also swaps plank directions, gives IDs, sets and
// clears the drawing plane, keeps a list of presets and offers the machining tools.

#include <memory>
#include <string>
#include <vector>

#include "DGItems.h"
#include "UC.h"
#include "pieces/PieceUtils.h"
#include "shell/XmlAccess.h"
#include "shell/host/AcadElemNotify.h"
#include "ui/base/ToolChild.h"
#include "ui/plank/PlankDef.h"

class CWoxPlankHandlerPlank;

// Which fields an edit writes into the selected planks.
enum AddEditMask : uint32_t {
    kEditPlankType = 0x001,
    kEditForceTypeId = 0x002,
    kEditWidth = 0x004,
    kEditHeight = 0x008,
    kEditMaxLen = 0x010,
    kEditTypeText = 0x020,
    kEditLength = 0x040,
    kEditLevel = 0x080,
    kEditTilt = 0x100,
    kEditRotation = 0x200,
    kEditLayer = 0x400,
    // The material as a whole: forced id, sizes, maximum length and type text.
    kEditMaterial = 0x03E,
};

class CWoxAddEditTool : public CWoxToolChild,
                        public IWoxAddEditPage,
                        public DG::ButtonItemObserver,
                        public DG::RealEditObserver,
                        public DG::TextEditBaseObserver,
                        public DG::CheckItemObserver,
                        public DG::UserControlObserver,
                        public vx::IAcadElemNotifyEvents {
public:
    static constexpr int32_t kPageNumber = 9;
    enum Item : short {
        kAdd = 1, kPlankType = 3, kWidth = 5, kHeight = 7, kMaxLen = 9, kAnchor = 11, kLevel = 13, kLength = 15,
        kLevelLabel = 16, kLevelRef = 17, kTilt = 19, kRotation = 21, kLayer = 23, kUsage = 26, kTypeText = 28,
        kTargets = 30, kSwap = 31, kStatus = 32, kGiveIds = 33, kPick = 36, kPlaneChoice = 37, kReset = 39,
        kMcTools = 41, kLevelPoint = 42, kForce = 43, kForcedId = 44, kPresets = 45,
    };
    enum Command : int32_t { kDumpParams = 998, kDumpRefs = 999 };

    CWoxAddEditTool(DG::Palette& palette, const DG::TabControl& tabs);
    // Keeps the page's values in the configuration ("TBAE").
    ~CWoxAddEditTool() override;

    void LoadSettings() override;
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    bool GetNoSelectionHint(char* buffer, size_t length) override;
    bool GetSelectionHint(char* buffer, size_t length) override;

    // --- what the plank tools ask of the page
    void SaveSettings() override;
    PlaneEq GetLevelPlane() override;
    void SetLevelValue(double level) override { level_.SetValue(level); }
    DG::Item* StatusItem() override { return &status_; }
    void UpdateItems(bool copySizes) override;

    // Reads the record and saves the page; when the main settings document changed on
    // disk it is read again and the page filled anew (then true).
    bool ReloadIfChanged();

    // --- item events
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;

    // --- host notifications
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;
    void OnElemNew(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemChanged(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemDeleted(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnBeginEvents(const vx::AcadEventInfo&) override {}
    void OnEndEvents(const vx::AcadEventInfo&) override {}
    void OnUndoLostElem(vx::CAcadElemNotify&) override {}
    void OnProjectEvent(int32_t code, int32_t param) override;

private:
    // Attaches the page to its items' events, or detaches it.
    void AttachItems(bool attach);
    void FillFromSettings();
    void FillPresetPopup(const AddEditSettings& record);
    void LoadFromSelection();
    void LoadFromPlank(const API_Element& elem);
    void ShowPlankLevel(const API_Element* elem);
    // Writes the masked fields into the selected planks as one undo step; false when it
    // stopped (the layer could not be had) or failed (the user was told).
    bool EditSelected(uint32_t mask);
    bool EditSelectedSafe(uint32_t mask);
    void ApplyMask(CWoxPlankHandlerPlank& plank, uint32_t mask, const AddEditSettings& record);
    void AddPlank();
    void SwapDirection();
    void ChoosePreset(int32_t entry);
    void RunMcToolMenu(int32_t entry);
    void RunMcTool(const XmlNode& node);
    void DumpSelectedParams();
    void DumpPlankRefs();
    bool SomethingSelected() const;
    // The record's level reference code of the popup's entry.
    int32_t LevelRefCode() const;

    DG::Button add_;
    UC::UC257 plankType_;
    DG::LengthEdit width_;
    DG::LengthEdit height_;
    DG::LengthEdit maxLen_;
    UC::UC257 anchor_;
    DG::LengthEdit level_;
    DG::LengthEdit length_;
    DG::LeftText levelLabel_;
    UC::UC257 levelRef_;
    DG::AngleEdit tilt_;
    DG::AngleEdit rotation_;
    DG::UserControl layer_;
    UC::UC257 usage_;
    DG::TextEdit typeText_;
    DG::LeftText targets_;
    DG::Button swap_;
    DG::LeftText status_;
    DG::Button giveIds_;
    DG::Button pick_;
    UC::UC257 planeChoice_;
    DG::Button reset_;
    UC::UC257 mcTools_;
    UC::UC257 levelPoint_;
    DG::CheckBox force_;
    DG::TextEdit forcedId_;
    UC::UC257 presets_;
    CWoxLevelUI levelUI_;

    std::vector<std::string> usageIds_;
    std::vector<XmlNode> mcToolNodes_;
    int32_t firstMcToolEntry_ = 0;
    bool labelsSaved_ = false;
    std::string addText_;
    std::string levelLabelText_;
    short levelLabelHeight_ = 0;
    bool selectionEmpty_ = true;
    // Filling items fires their change events: those are not the user's.
    int32_t filling_ = 0;
};
