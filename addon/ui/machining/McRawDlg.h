#pragma once
// The raw machining dialogs of the Manual edit section: one page per machining class, one
// item per shown parameter. They share one table-driven implementation, CWoxMcRawDlg:
// each row of a dialog's table names an item, its kind, the parameter it shows and how the
// value passes between item and parameter.
//
// A raw dialog is in "Add" mode (its apply button adds a copy of its machining to every
// selected piece) or in "Edit" mode (the apply button copies into every machining selected
// in the list only the values touched since the last load: the changed mask).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DG.h"
#include "DGItems.h"
#include "UC.h"
#include "machining/McBase.h"
#include "ui/machining/McChildDlg.h"
#include "ui/machining/McRawPresets.h"

struct CWoxBottomLine3D;
class CWoxOpEnv;

namespace mcraw {

enum class Kind : uint8_t {
    Length,    // a length edit, metres
    Angle,     // an angle edit: the parameter in degrees as stored
    Number,    // a plain real edit
    Integer,   // a positive-integer edit: the parameter with its fraction cut off
    Text,      // a text edit: the machining's text
    Popup,     // a popup, values from 1
    Check,     // a check box
    MaterialCheck,    // the reinforcement's "Material:" box: par9 is the chooser's value while checked, else 0
    MaterialChooser,  // the host's material chooser beside it: par9 while not 0
};

enum class Conv : uint8_t {
    Plain,     // the value as it is (a popup: its value; a stored value it lacks shows item 1)
    Minus1,    // a popup: the parameter is the value less 1, shown as the parameter + 1
    LowBits3,  // a popup: the low three bits of the parameter are the value less 1
    Preset,    // the reinforcement's type popup (the text)
};

// Where a popup's entries come from: tokens first .. first + count - 1 of a string of the
// main list (count 0: all of them).
struct PopupSource {
    int32_t text = 0;
    int32_t first = 0;
    int32_t count = 0;
};

// One row of a dialog's table.
struct Field {
    short item;
    Kind kind;
    int8_t par;          // 0..15, 16 the text, -1 none
    int32_t bit = 0;     // a check box standing for one bit of the parameter (0: the whole parameter, 1 or 0)
    bool inverted = false;  // the box is checked when the bit is clear
    Conv conv = Conv::Plain;
    PopupSource popup{};
    int8_t alsoPar = -1;    // another mask entry the item implies, ORed with alsoBits
    int32_t alsoBits = 0;
    // A popup that cannot show the template's value writes that value back until the user
    // chooses an entry.
    bool keepUnshown = false;
};

// The popup sources the dialogs share.
constexpr PopupSource kSide4{93, 0, 4};
constexpr PopupSource kSide6{93, 0, 6};

struct DialogDef {
    int32_t page;            // the resource, language base + page
    int32_t codes[2];        // the codes accepted (a single one repeated)
    bool ending;             // begin and end code: a template takes the requested code
    std::vector<Field> fields;
    double defaults[16];     // par1..par15 of a new machining (par0 is the code)
    // Replaces defaults from the first selected piece's bottom line; null when none do.
    void (*fromPiece)(CWoxMcBase& m, const CWoxBottomLine3D& line);
    // The dialog shows no text: the machining an apply builds has none.
    bool noText = false;
};

}  // namespace mcraw

class CWoxMcRawDlg : public CWoxMcChildDlg,
                     public DG::ButtonItemObserver,
                     public DG::RealEditObserver,
                     public DG::PosIntEditObserver,
                     public DG::TextEditBaseObserver,
                     public DG::CheckItemObserver,
                     public DG::UserControlObserver {
public:
    enum : short { kApply = 1, kCancel = 2 };

    CWoxMcRawDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs, const mcraw::DialogDef& def);
    ~CWoxMcRawDlg() override;

    // --- the page
    void OnCommand(int32_t id) override;
    void LoadSettings() override {}
    bool AcceptsMcType(int32_t code) override;
    bool NewMcOfType(int32_t code) override;
    void LoadFromSelection(const McSelectionInfo& info) override;
    bool HoldsNewMachining() const override { return new_ != 0; }

    // --- what every raw dialog shares
    // Shows the machining: every item, the mask cleared, a copy kept as the template.
    void LoadFromMc(const CWoxMcBase& m);
    // Builds the edited machining from a copy of the template and applies it.
    void ApplyFields(CWoxOpEnv& env);
    // The apply button's caption and the Cancel button's state.
    void UpdateAddEditButtons();

    const double* Mask() const { return mask_; }
    // The value item of the table's row with that item id, or null.
    DG::Item* ItemOf(short id) const;
    bool IsNew() const { return new_ != 0; }
    const CWoxMcBase* Template() const { return template_.get(); }

    // --- the items' observers
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void PosIntEditChanged(const DG::PosIntEditChangeEvent& ev) override;
    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;

protected:
    // The dialog's own rule, run wherever the buttons are updated (after construction,
    // every load, every change and every command): a label, an enabling rule.
    virtual void OwnRule() {}
    // What the dialog shows of the machining beyond its table, and writes back.
    virtual void ShowExtra(const CWoxMcBase&) {}
    virtual void WriteExtra(CWoxMcBase&) {}
    // A popup of the Preset kind changed by the user; the check box or chooser of the
    // Material kind likewise.
    virtual void PresetChanged() {}

    const mcraw::DialogDef& Def() const { return def_; }
    const mcraw::Field* FieldOf(short id) const;
    // Sets an item by program (no change is noted).
    void SetReal(short id, double value);
    void SetCheck(short id, bool checked);
    void SetPopup(short id, int32_t value);
    double GetReal(short id) const;
    bool GetCheck(short id) const;
    int32_t GetPopup(short id) const;
    // The item changed by the user: its mask entries, the buttons, the own rule.
    void NoteChanged(short id);
    void MarkMask(int par, double value, bool orBits);

    double mask_[kMcEditMaskSize] = {};
    std::unique_ptr<CWoxMcBase> template_;
    uint8_t new_ = 0;
    bool loading_ = false;

private:
    void Observe(mcraw::Kind kind, DG::Item* item, bool attach);
    void Updated();
    void ShowField(const mcraw::Field& f, const CWoxMcBase& m);
    void WriteField(const mcraw::Field& f, CWoxMcBase& m) const;

    const mcraw::DialogDef& def_;
    DG::Button apply_;
    DG::Button cancel_;
    std::vector<std::unique_ptr<DG::Item>> items_;
    // Angle edits: the degrees last shown and the radians they became, so that an untouched
    // edit gives back exactly what it showed.
    struct ShownAngle {
        short item;
        double degrees, radians;
    };
    std::vector<ShownAngle> angles_;
};

// --- the sixteen raw dialogs (resources language base + 60 to 75)
#define WOX_RAW_DIALOG(Name)                                                  \
    class Name : public CWoxMcRawDlg {                                        \
    public:                                                                   \
        Name(CWoxMcToolPalette& palette, const DG::TabControl& tabs);         \
    };
WOX_RAW_DIALOG(CWoxMcRawCutOldDlg)
WOX_RAW_DIALOG(CWoxMcRawCutDlg)
WOX_RAW_DIALOG(CWoxMcRawHiddenShoeDlg)
WOX_RAW_DIALOG(CWoxMcRawJointDlg)
WOX_RAW_DIALOG(CWoxMcRawVCutDlg)
WOX_RAW_DIALOG(CWoxMcRawGroDlg)
WOX_RAW_DIALOG(CWoxMcRawDrillDlg)
WOX_RAW_DIALOG(CWoxMcRawMarkingDlg)
WOX_RAW_DIALOG(CWoxMcRawSawDlg)
WOX_RAW_DIALOG(CWoxMcRawNailGroupDlg)
WOX_RAW_DIALOG(CWoxMcRawNailLineDlg)
WOX_RAW_DIALOG(CWoxMcRawNarrowDlg)
#undef WOX_RAW_DIALOG

// The tenon or mortise ending: types 5 and 6 only with the configuration's variant flag 1
// when the dialog is built.
class CWoxMcRawTenonMortEndDlg : public CWoxMcRawDlg {
public:
    CWoxMcRawTenonMortEndDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
};

// The old tenon ending: item 15 names what par4 is for the chosen type.
class CWoxMcRawOldTenonEndDlg : public CWoxMcRawDlg {
public:
    CWoxMcRawOldTenonEndDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);

protected:
    void OwnRule() override;

private:
    DG::LeftText label_;
};

// The tenon to a side: shows an older-form machining in the current form's terms and
// writes the current form.
class CWoxMcRawTenonSideDlg : public CWoxMcRawDlg {
public:
    CWoxMcRawTenonSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);

protected:
    void ShowExtra(const CWoxMcBase& m) override;
    void WriteExtra(CWoxMcBase& m) override;
};

// The reinforcement: presets from the main settings document and the material chooser.
class CWoxMcRawReinforceDlg : public CWoxMcRawDlg {
public:
    using Preset = McReinforcePreset;
    CWoxMcRawReinforceDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
    const std::vector<Preset>& Presets() const { return presets_; }

protected:
    void OwnRule() override;
    void ShowExtra(const CWoxMcBase& m) override;
    void WriteExtra(CWoxMcBase& m) override;
    void PresetChanged() override;

private:
    const Preset* Chosen() const;
    std::vector<Preset> presets_;
};

// The dialog of the code, or null when no dialog takes it.
CWoxMcRawDlg* CreateRawDialog(CWoxMcToolPalette& palette, const DG::TabControl& tabs, int32_t code);

// Fills the side popup of four (Top, Front, Bottom, Back: values 1 to 4) and selects Top.
void FillSidePopup(UC::UC257& popup);

// The popup tokens of a string of the main list, from first, at most count (0: all).
std::vector<std::string> ResTokens(int32_t text, int32_t first, int32_t count);
