#pragma once
// The drill tool dialog of the machining palette's Tools section (icon 8): drill holes
// (machinings of type 302) added to the selected pieces, either where the user clicks, on the
// chosen side of every piece the hole fits, or where the middle planes of two selected planks
// cross. The holes are plain machinings: the dialog makes no joint operation and has no edit
// mode. Its settings are the record "WODR".

#include <cstdint>

#include "ApiInput.h"
#include "DGItems.h"
#include "UC.h"
#include "geometry/Vector3D.h"
#include "ui/machining/McChildDlg.h"
#include "ui/machining/OpDrillRecord.h"

class CWoxMcDrill;
class CWoxPlankBody;
class CWoxPlankList;

// What the drill functions work on: the command's pieces and the record read at launch.
struct DrillContext {
    CWoxPlankList* planks = nullptr;
    WoxDrillSettings record{};
};

// The context of the running point input of the click mode, for the feedback; null when no
// such input runs.
const DrillContext* ActiveDrillContext();

// Asks for the position ("Click the position") in the window the command was started in, the
// hole following the cursor on every piece, and drills every piece there. The number of
// pieces drilled; 0 when the input was cancelled.
int32_t DrillAtClickedPoint(DrillContext& context);
// The feedback at the cursor position: nothing without a running drill input or for a
// position beyond 1e24; never throws.
void DrillFeedbackCallback(const API_RubberLineInfo* info);
// For every piece where the hole fits: its axis and a square of the diameter around its
// start, as five rubber lines.
void DrawDrillFeedback(const DrillContext& context, const Vector3D& point);
// Adds a drill at the point to every piece of the context where it fits (as a new
// machining); the number of pieces drilled.
int32_t DrillAtPoint(DrillContext& context, const Vector3D& point);
// Fills the drill for the body at the clicked point (world coordinates in the floor plan, the
// window's in a section or elevation); false when the side is none of the six or the hole's
// centre lies more than half the diameter outside the side. With axis: the hole's axis from
// its start on the side to the depth (the whole piece for depth 0), in the view's axes with
// z = 0 when the click came from a section or elevation (then section is set).
bool PlaceDrill(const DrillContext& context, const Vector3D& point, const CWoxPlankBody& body, CWoxMcDrill& drill,
                Sector3D* axis, bool* section);
// Mode 1: one hole through each of exactly two listed planks where their middle planes cross
// in a line square to a face of each, strictly inside both faces. 2 drilled, 0 no such
// line, -1 (the status item told "Please select two planks") for another number of pieces.
int32_t DrillBetweenTwoPlanks(DrillContext& context, DG::Item* status);

class CWoxOpDrillDlg : public CWoxMcChildDlg,
                       public DG::ButtonItemObserver,
                       public DG::UserControlObserver,
                       public DG::CheckItemObserver,
                       public DG::RealEditObserver,
                       public DG::RadioItemObserver {
public:
    static constexpr int32_t kPageNumber = 46;
    enum Item : short {
        kClickPosition = 2,
        kIntersection = 3,
        kX = 6,
        kY = 8,
        kDepth = 10,
        kDiameter = 12,
        kSide = 14,
        kDoNew = 16,
        kStatus = 17,
    };

    CWoxOpDrillDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs);
    ~CWoxOpDrillDlg() override;

    // 16 runs the drill command; a failure is reported.
    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    // The stored record in the items (none: the click mode, zeros, Top).
    void LoadSettings() override;
    void OnSelectionChanged(const API_Element*, const API_Neig*) override { UpdateItems(); }

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;

    // The items as a record, stored as "WODR", and copied to out when given.
    WoxDrillSettings ReadRecord(WoxDrillSettings* out = nullptr);
    // Stores the record; X, Y and the side are enabled exactly in the click mode.
    void UpdateItems();

private:
    void LaunchOpDrill();

    DG::RadioButton click_;
    DG::RadioButton intersection_;
    DG::LengthEdit x_;
    DG::LengthEdit y_;
    DG::LengthEdit depth_;
    DG::LengthEdit diameter_;
    UC::UC257 side_;
    DG::Button doNew_;
    DG::LeftText status_;
};
