#pragma once
// Page 2 of the main palette: the selection page. From the selected pieces it follows the
// add-on's element references and selects the related masters, element drawings, element
// objects or dimension drawings; it selects pieces like the last selected one or by usage,
// runs the selection automations (Lua scripts of the main settings file) and offers four
// diagnostic operations that write to the log window.

#include <cstdint>
#include <set>
#include <vector>

#include "DG.h"
#include "DGItems.h"
#include "UC.h"
#include "shell/XmlAccess.h"
#include "ui/base/SelectionFollower.h"
#include "ui/base/ToolChild.h"

struct CWoxElemRef;

// The sets of elements related to the selection.
struct RelatedSets {
    std::set<API_Guid> floorPlan;
    std::set<API_Guid> elemDrawing;
    std::set<API_Guid> elemObject;
    std::set<API_Guid> dimDrawing;
    std::set<API_Guid> visited;
};

// Runs one selection automation inside an undoable command; false when the node has no
// script text.
bool RunSelectionAutomation(const XmlNode& node);

class CWoxMainSelect : public CWoxToolChild,
                       public DG::ButtonItemObserver,
                       public DG::UserControlObserver,
                       public CWoxSelectionFollower {
public:
    static constexpr int32_t kPageNumber = 37;
    enum Item : short {
        kFloorPlan = 2,
        k3D = 3,
        kElemDrawing = 4,
        kElemObject = 5,
        kDimDrawing = 6,
        kSameKind = 7,
        kSameUsage = 8,
        kUsage = 9,
        kMultiply = 11,
        kOperations = 12,
    };

    CWoxMainSelect(DG::Palette& palette, const DG::TabControl& tabs);
    ~CWoxMainSelect() override;

    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    void LoadSettings() override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;
    void OnProjectEvent(int32_t code, int32_t param) override;

    // The related sets of the current selection.
    static void BuildRelatedSets(RelatedSets& sets);
    // Files the targets of the references into the sets and follows each new target once.
    static void CollectRelated(const std::vector<CWoxElemRef>& refs, bool recursive, RelatedSets& sets);
    void UpdateButtons(const API_Element* elem);
    void SelectByKind(int32_t id);
    void OperationChosen();
    void DumpLibPartGuid();
    void DumpAutoTexts();
    void SelectByGuid();

private:
    void UpdateFromSelection();
    void SelectSet(const std::set<API_Guid>& set, int32_t id);

    DG::Button floorPlan_, in3D_, elemDrawing_, elemObject_, dimDrawing_, sameKind_, sameUsage_;
    DG::TextEdit usage_;
    DG::Button multiply_;
    UC::UC257 operations_;

    API_Guid usageOf_ = APINULLGuid;
    int32_t entryCount_ = 0;
    std::vector<XmlNode> automations_;
};
