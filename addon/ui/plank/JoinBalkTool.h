#pragma once
// Page 7 of the plank palette: balk joints. Target planks (balks) are jointed into the
// operator planks crossing them by grooves, either narrowing the balk at the joint, with
// borders left around it and a balk joint machining, or leaving the balk intact and
// cutting the operator. The values come from the page or, with "Use material specific
// defaults", from the settings file's node of the selected plank's material.

#include <cstddef>
#include <cstdint>

#include "DG.h"
#include "DGItems.h"
#include "UC.h"
#include "shell/host/ElemList.h"
#include "ui/base/SelectionFollower.h"
#include "ui/base/ToolChild.h"

struct CWoxGroCutSettings;

// The page's settings in the main configuration file ("TBBA", 168 bytes), byte for byte.
// The bytes between the fields stay zero: the page stores no length margin of the
// expansion, no forced depth, no square groove and no target side.
struct BalkSettings {
    enum Kind : int32_t { kNarrowBalk = 1, kBalkIntact = 2 };

    int32_t kind;
    uint8_t zero4[4];
    double extendmaxlen;  // 50, not shown
    double bordertop;
    double borderbot;
    double borderside;
    double overtop;
    double overbot;
    double overleft;  // the oversize of the sides
    uint8_t zero64[8];
    double overlen;  // narrowing the balk: added at each end of the balk joint's length
    uint8_t zero80;
    uint8_t usematerial;
    uint8_t searchfemale;
    uint8_t zero83[21];
    double overright;  // the oversize of the sides again
    uint8_t zero112[56];

    static constexpr char kTag[4] = {'T', 'B', 'B', 'A'};
    static constexpr int32_t kSize = 168;

    // Zeros, with the extend length 50.
    BalkSettings();
    // The stored record; false, leaving this one as it was, when none of the full length and
    // of version 0 is stored. A real stored not finite keeps what this one held.
    bool Read();
    void Write() const;
    // The groove run's settings: the record's fields, the length oversize at both ends.
    void ToCutSettings(CWoxGroCutSettings& settings) const;
    // The fields the page shows, from a settings node read into the run's settings.
    void FromCutSettings(const CWoxGroCutSettings& settings);
};
static_assert(sizeof(BalkSettings) == BalkSettings::kSize, "the record is 168 bytes");

class CWoxJoinBalkTool : public CWoxToolChild,
                         public DG::ButtonItemObserver,
                         public DG::CheckItemObserver,
                         public DG::UserControlObserver,
                         public CWoxSelectionFollower {
public:
    static constexpr int32_t kPageNumber = 5;
    enum Item : short {
        kTargets = 1,
        kGetOperators = 2,
        kSelect = 3,
        kOperators = 4,
        kGetMarquee = 5,
        kShow = 6,
        kDo = 8,
        kType = 10,
        kCutTop = 12,
        kCutBottom = 14,
        kCutSides = 16,
        kOversizeLength = 18,
        kOversizeTop = 20,
        kOversizeBottom = 22,
        kOversizeSides = 24,
        kUseMaterial = 25,
        kStatus = 26,
        kSearchFemale = 28,
    };

    CWoxJoinBalkTool(DG::Palette& palette, const DG::TabControl& tabs);
    ~CWoxJoinBalkTool() override;

    void LoadSettings() override;
    void OnCommand(int32_t id) override;
    void ShowHelp() override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

    // The balk joints of the selected targets ("Do (Alt+3)").
    void MakeBalkJoints();
    // The material's values when they are asked for, and which items take input.
    void UpdateItems();
    // The record from the items, written to the configuration.
    BalkSettings SaveSettings();

private:
    void RefreshStatus();
    // UpdateItems in an operation environment of its own when none is open, for the item
    // and selection changes; what fails is shown to the user.
    void UpdateItemsInEnv();
    // The record's fields into the items.
    void ShowRecord(const BalkSettings& record);
    // The node of the chosen kind ("balkborder", "balkcut") of the last selected object's
    // material, else of the settings file, into the items; nothing without one.
    void LoadMaterialDefaults();

    DG::LeftText targets_;
    DG::Button getOperators_;
    DG::Button select_;
    DG::LeftText operatorsText_;
    DG::Button getMarquee_;
    DG::Button show_;
    DG::Button do_;
    UC::UC257 type_;
    DG::LengthEdit cutTop_, cutBottom_, cutSides_, oversizeLength_, oversizeTop_, oversizeBottom_, oversizeSides_;
    DG::CheckBox useMaterial_;
    DG::LeftText status_;
    DG::CheckBox searchFemale_;

    vx::CElemListHolderNoDup operators_;
    MarqueeArea marquee_;
};
