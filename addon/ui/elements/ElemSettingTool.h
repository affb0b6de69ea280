#pragma once
// Page 3 of the element palette: the element options of the elements settings file
// ("elem/options"), one row each, made when the page is built: a check box (a push button
// for an option of type "button") and, when the option's script offers settings, the
// buttons "Settings..." and "Reset". The page shows the options the selected element
// carries, keeps the user's choice as the default options of new elements (the options half
// of the preference "WESE") and applies changed options to the selected elements, on
// "Apply (Alt+3)" or at once while "Apply automatically" is on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DGItems.h"
#include "elements/ElemOptions.h"
#include "shell/host/AcadElemNotify.h"
#include "ui/base/ToolChild.h"

class CWoxElemSettingTool : public CWoxToolChild,
                            public DG::ButtonItemObserver,
                            public DG::CheckItemObserver,
                            public vx::IAcadElemNotifyEvents {
public:
    static constexpr int32_t kPageNumber = 24;
    enum Item : short { kOptionsLabel = 1, kApplyAuto = 2, kApply = 3, kStatus = 4, kSeparator = 5 };
    // changeFlags bits.
    enum : int32_t { kStateChanged = 1, kTextChanged = 2 };

    struct OptionRow {
        COptionBase option;
        std::unique_ptr<DG::CheckBox> checkBox;
        std::unique_ptr<DG::Button> button;
        std::unique_ptr<DG::Button> settingsButton;
        std::unique_ptr<DG::Button> resetButton;
        int32_t changeFlags = 0;
    };

    CWoxElemSettingTool(DG::Palette& palette, const DG::TabControl& tabs);
    ~CWoxElemSettingTool() override;

    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    void LoadSettings() override;
    int16_t GetHeight() override;

    // The stored defaults with every row's check state written in.
    void BuildOptionsXml(XmlNode& options);
    void ShowOptionsXml(const XmlNode& options);
    void UpdateFonts();
    void LoadFromSelection();
    void OnCheck(OptionRow& row);
    void OnButton(const DG::Item& source);
    void ApplyToSelection();

    std::vector<OptionRow>& Rows() { return optionRows; }

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;

    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;
    void OnElemNew(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemChanged(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnElemDeleted(const API_Element&, const vx::AcadEventInfo&) override {}
    void OnBeginEvents(const vx::AcadEventInfo&) override {}
    void OnEndEvents(const vx::AcadEventInfo&) override {}
    void OnUndoLostElem(vx::CAcadElemNotify&) override {}
    void OnProjectEvent(int32_t, int32_t) override {}

private:
    void BuildRows();
    void SetStatus(const std::string& text);
    void StoreDefaults(const XmlNode& options);
    void RunOptionButton(OptionRow& row);
    void RunSettings(OptionRow& row);
    void ResetSettings(OptionRow& row);

    DG::LeftText optionsLabel_;
    DG::CheckBox applyAuto_;
    DG::Button apply_;
    DG::LeftText status_;
    DG::Separator separator_;
    std::vector<OptionRow> optionRows;
    int16_t pageHeight = 0;
};
