#pragma once
// "Ending shapes": the ends of sloping planks such as rafter tails shaped by an angled cut
// from the underside, a level cut with a plumb cut, or an angled cut with a plumb cut, with
// an optional drip groove on the underside near the end. The modal dialog takes the values,
// computed for the first selected plank; one undoable command applies them to every selected
// plank of the same vertical size.

#include <cstddef>
#include <cstdint>

#include "DG.h"
#include "DGItems.h"
#include "pieces/body/PlankBody.h"
#include "ui/base/HotKeyObserver.h"
#include "ui/machining/McCommands.h"

class IWoxPlankHandler;

// The dialog's settings in the main configuration file ("WORF", version 0), byte for byte;
// lengths in metres, angles in radians.
struct EndingShapeSettings {
    uint8_t removeExisting = 0;  // "Remove all existing machinings at the end"
    uint8_t addBegin = 1;        // "Add to plank's begin"
    uint8_t addEnd = 0;          // "Add to plank's end"
    uint8_t dripGroove = 0;      // "Drip groove"
    uint8_t dripBegin = 0;
    uint8_t dripEnd = 0;
    uint8_t zero6[2] = {};
    int32_t type = 0;            // 0 angled cut, 1 level and plumb cut, 2 angled and plumb cut
    uint8_t zero12[4] = {};
    double a = 0.05;
    double b = 0.05;
    double c = 0.0;              // set to 30 degrees by the constructor
    double plankSize = 0.0;      // the vertical size of the plank the values were set for
    double d = 0.0;              // drip groove distance (0: shown as 0.1)
    double e = 0.0;              // drip groove angle (0: shown as 45 degrees)
    double f = 0.0;              // drip groove size (0: shown as 0.015)

    static constexpr char kTag[4] = {'W', 'O', 'R', 'F'};
    static constexpr int32_t kSize = 72;

    EndingShapeSettings();
    // The defaults with the stored block over them (as much of it as there is); a block of
    // another version is ignored, a stored real that is not finite keeps its default.
    void Read();
    void Write() const;
};
static_assert(sizeof(EndingShapeSettings) == EndingShapeSettings::kSize, "the record is 72 bytes");

// The three value edits the computation updates; all null when it runs without a dialog.
struct EndingEdits {
    DG::LengthEdit* a = nullptr;
    DG::LengthEdit* b = nullptr;
    DG::AngleEdit* c = nullptr;
};

enum EndingChanged { kEndingChangedA = 0, kEndingChangedB = 1, kEndingChangedC = 2 };

// The dependent values of the shape type from the changed one, written back to the record,
// for a plank of vertical size h and slope s; with edits, their ranges, states and values.
void ComputeEndingValues(EndingShapeSettings& record, int changed, double h, double s, const EndingEdits* edits);

// The vertical size and slope of the piece as the dialog and the command see them.
void GetEndingPlankSize(const CWoxPlankBody& body, double& h, double& s);

// The record's shapes on one plank (inside the command's environment). False, after the log
// line, when the plank's vertical size is not the one the values were set for.
bool ApplyEndingShapes(const EndingShapeSettings& record, IWoxPlankHandler* plank);

class CWoxOpRafterDlg : public DG::ModalDialog,
                        public CWoxModalDlgHelp,
                        public DG::ButtonItemObserver,
                        public DG::CheckItemObserver,
                        public DG::RealEditObserver {
public:
    static constexpr int32_t kResource = 80;
    enum Item : short {
        kOk = 1,
        kCancel = 2,
        kRemoveExisting = 3,
        kAddBegin = 4,
        kAddEnd = 5,
        kType0 = 7,
        kType1 = 8,
        kEditA = 11,
        kEditB = 13,
        kEditC = 15,
        kType2 = 16,
        kDrip = 17,
        kTextD = 18,
        kEditD = 19,
        kTextF = 20,
        kEditF = 21,
        kTextE = 22,
        kEditE = 23,
        kDripBegin = 25,
        kDripEnd = 26,
    };

    explicit CWoxOpRafterDlg(IWoxPlankHandler* plank);
    ~CWoxOpRafterDlg() override;

    const EndingShapeSettings& Record() const { return record_; }

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;

    void StoreEndingSettings();
    void EnableDripGrooveItems();

private:
    void Compute(int changed);

    DG::Button ok_, cancel_;
    DG::CheckBox removeExisting_, addBegin_, addEnd_;
    DG::IconPushCheck types_[3];
    DG::LengthEdit editA_, editB_;
    DG::AngleEdit editC_;
    DG::CheckBox drip_;
    DG::LeftText textD_, textF_, textE_;
    DG::LengthEdit editD_, editF_;
    DG::AngleEdit editE_;
    DG::CheckBox dripBegin_, dripEnd_;

    CWoxPlankBody body_;
    EndingShapeSettings record_;
    double h_ = 0.0;
    double s_ = 0.0;
};
