#pragma once
// Page 2 of the plank palette: turns the selected walls, columns, beams and library-part
// objects into planks of one plank type, one plank per element, in one undo step. A source
// element keeps a back-link to its plank ("WXCO"), so that converting it again replaces
// that plank instead of adding a second one; with "Delete original elements" the sources
// go instead. The planks of one run form one host group.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DGItems.h"
#include "UC.h"
#include "ui/base/SelectionFollower.h"
#include "ui/base/ToolChild.h"

class CWoxMaterial;
class ElemGroup;
namespace vx {
class CElemListHolderNoDup;
}

// The page's settings in the main configuration file ("TBCO"), byte for byte.
struct ConvertSettings {
    char plankType[32];        // material id of the plank type
    int32_t heightAdjust;      // 1 top, 2 middle, 3 bottom
    int32_t deleteSources;     // 0 or 1
    int32_t ontoChosenLayer;   // 1 the chosen layer, 0 each source's own layer
    int32_t greaterToWidth;    // 1 the greater section measure becomes the width, 0 the smaller
    char layerName[128];       // the chosen layer, host code page
    uint8_t reserved[128];

    static constexpr char kTag[4] = {'T', 'B', 'C', 'O'};
    static constexpr int32_t kSize = 304;

    // Zeroed, with the height adjustment "Top", onto the chosen layer, the greater measure
    // to width.
    ConvertSettings();
    // The stored record, when there is one of the full length; its texts are
    // cut to their fields, so that a damaged record cannot run past them.
    bool Read();
    void Write() const;
    // The texts go in cut to their fields, each with its terminator.
    void SetPlankType(const std::string& id);
    void SetLayerName(const std::string& name);
};
static_assert(sizeof(ConvertSettings) == ConvertSettings::kSize, "the record is 304 bytes");

// The back-link on a converted element ("WXCO", 32 bytes): the plank made from it, then
// zeros.
constexpr char kConvertLinkTag[4] = {'W', 'X', 'C', 'O'};
constexpr int32_t kConvertLinkSize = 32;

class CWoxConvertTool : public CWoxToolChild,
                        public DG::ButtonItemObserver,
                        public DG::CheckItemObserver,
                        public DG::RadioItemObserver,
                        public DG::UserControlObserver,
                        public CWoxSelectionFollower {
public:
    static constexpr int32_t kPageNumber = 4;
    enum Item : short {
        kDo = 1,
        kPlankType = 3,
        kHeightAdjust = 5,
        kDeleteSources = 6,
        kOwnLayer = 7,
        kChosenLayer = 8,
        kLayer = 9,
        kSmallerToWidth = 10,
        kGreaterToWidth = 11,
        kTargets = 13,
        kStatus = 14,
    };

    CWoxConvertTool(DG::Palette& palette, const DG::TabControl& tabs);
    ~CWoxConvertTool() override;

    void LoadSettings() override;
    void OnCommand(int32_t id) override;
    void ShowHelp() override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;

    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;

    // The conversion of the selected elements (the "Do" button and Alt+3).
    void Convert();
    // The items that depend on others: the layer choice follows "Delete original elements",
    // the layer popup the layer choice; the targets line.
    void UpdateItems();
    // The record from the items, written to the configuration.
    ConvertSettings SaveSettings();

private:
    // What one run hands each element.
    struct Run {
        const ConvertSettings* settings;
        int16_t layer;  // 0: each source's own
        const CWoxMaterial* material;
        ElemGroup* group;
        vx::CElemListHolderNoDup* made;
        int32_t saveResult;
    };
    // One source element into one plank; false when it cannot be converted.
    bool ConvertElement(const API_Element& source, Run& run);
    void RefreshStatus();
    // The check box or a radio button changed: the items that depend on it follow, and the
    // record is kept.
    void ChoiceChanged();
    // The popup of the plank types: one entry per material id, or the "missing" text.
    void FillPlankTypes(const char* selectedId);

    DG::Button do_;
    UC::UC257 plankType_;
    UC::UC257 heightAdjust_;
    DG::CheckBox deleteSources_;
    DG::RadioButton ownLayer_;
    DG::RadioButton chosenLayer_;
    DG::UserControl layer_;
    DG::RadioButton smallerToWidth_;
    DG::RadioButton greaterToWidth_;
    DG::LeftText targets_;
    DG::LeftText status_;
    // The material ids the plank type popup shows, in its order.
    std::vector<std::string> plankTypeIds_;
};
