/*
 * Keeps the page's items, the stored joint record and the parameters of a run in step.
 * LoadSettings fills the items from the record and hands over to UpdateJointType, which shows or
 * hides items, may take in the material's defaults, writes the items back and refreshes the
 * status; changes of type, check box and selection go through the same method. The join command
 * gathers targets and operators, saves the items into both the record and its own parameters,
 * applies the adjustments meant for that run alone and then cuts. The shoe popup is filled once,
 * in the constructor, and shoeIds_ turns its position into an id.
 */
#include "ui/plank/JoinToSideTool.h"

#include <cstring>
#include <memory>

#include "machining/JoinTo.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankList.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"
#include "shell/host/UC257ItemList.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/JoinToSideShared.h"
#include "ui/machining/JointRecord.h"
#include "ui/plank/PageRecords.h"

namespace {

constexpr int32_t kToSideTypesText = 8;       // "Tenon&Mortise,Dovetail,Hidden shoe,Balk wedge"
constexpr int32_t kSidesTexts = 9;      // "Border sides:,Dovetail width:"
constexpr int32_t kJointsText = 38;     // "Male joints %d, female joints %d"

// The table goes to the base class without a count; the row of zeros closes it.
const CWoxHotKeyDef kJoinToSideToolHotKeys[] = {
    {CWoxJoinToSideTool::kGetOperators, '1', DG::Key::Option, 0, 0},
    {CWoxJoinToSideTool::kGetMarquee, '2', DG::Key::Option, 0, 0},
    {CWoxJoinToSideTool::kDo, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// Decides whether the shared borderSides_ edit stands for bottomwidth or borderside. SetItems and
// SaveSettings must both ask here, or a width would be stored as a border.
bool GivesWidth(int32_t type)
{
    return type == CWoxJointSettings::kKindDovetail || type == CWoxJointSettings::kKindBalkWedge;
}

// A record of zeros but its flag: what the items show before anything is stored.
CWoxJointSettings ZeroRecord()
{
    CWoxJointSettings record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.recordFlag = 1;
    return record;
}

}  // namespace

// Works on the parameters' copy of the joint after SaveSettings has written the record, so nothing
// changed here reaches the stored settings.
void AdjustJoinToSideRun(CWoxJointSettings& joint)
{
    joint.fixedwidth = GivesWidth(joint.kind) ? 1 : 0;
    AdjustBalkWedgeRun(joint);
}

CWoxJoinToSideTool::CWoxJoinToSideTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kJoinToSideToolHotKeys),
      status_(*this, kStatus),
      getOperators_(*this, kGetOperators),
      select_(*this, kSelect),
      operatorText_(*this, kOperatorText),
      getMarquee_(*this, kGetMarquee),
      show_(*this, kShow),
      do_(*this, kDo),
      type_(*this, kType),
      tenonLength_(*this, kTenonLength),
      borderTop_(*this, kBorderTop),
      borderBot_(*this, kBorderBot),
      borderSidesText_(*this, kBorderSidesText),
      borderSides_(*this, kBorderSides),
      rounding_(*this, kRounding),
      botGap_(*this, kBotGap),
      sideGap_(*this, kSideGap),
      topGap_(*this, kTopGap),
      angle_(*this, kAngle),
      useMaterial_(*this, kUseMaterial),
      shoe_(*this, kShoe),
      result_(*this, kResult)
{
    for (DG::Button* b : {&getOperators_, &select_, &getMarquee_, &show_, &do_})
        b->Attach(*this);
    // The page has several observer bases; the cast names the one through which the popups report.
    type_.Attach(static_cast<DG::UserControlObserver&>(*this));
    shoe_.Attach(static_cast<DG::UserControlObserver&>(*this));
    useMaterial_.Attach(*this);
    WXMISC_FillPopupFromRes(kToSideTypesText, type_, 0);
    // If nothing is stored, the zero record supplies the id. The shoe has to be chosen here
    // because SetItems does not touch the shoe popup.
    CWoxJointSettings stored = ZeroRecord();
    ReadJointRecord(kJoinToSideRecordTag, stored);
    FillShoes(stored.shoeId);
}

// Undoes each Attach of the constructor while the items still exist, then frees the marquee the
// page has held between commands.
CWoxJoinToSideTool::~CWoxJoinToSideTool()
{
    for (DG::Button* b : {&getOperators_, &select_, &getMarquee_, &show_, &do_})
        b->Detach(*this);
    type_.Detach(static_cast<DG::UserControlObserver&>(*this));
    shoe_.Detach(static_cast<DG::UserControlObserver&>(*this));
    useMaterial_.Detach(*this);
    marquee_.Free();
}

void CWoxJoinToSideTool::FillShoes(const char* storedId) { FillShoePopup(shoe_, shoeIds_, storedId); }

// An environment is created only when none is open, so a call from UpdateJointType works inside
// the one that method already holds.
void CWoxJoinToSideTool::RefreshStatus()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    UpdateStatus(&status_, true, &operators_, &operatorText_, &select_, &marquee_, &show_);
}

void CWoxJoinToSideTool::LoadSettings()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    CWoxJointSettings record = ZeroRecord();
    ReadJointRecord(kJoinToSideRecordTag, record);
    SetItems(record);
    // Passing false keeps the values just loaded, unless "Use material specific defaults" is set;
    // the material's values then replace them.
    UpdateJointType(false);
}

void CWoxJoinToSideTool::SetItems(const CWoxJointSettings& record)
{
    UC257SelectOrFirst(type_, record.kind, -1);
    tenonLength_.SetValue(record.len);
    borderTop_.SetValue(record.bordertop);
    borderBot_.SetValue(record.borderbot);
    // The edit shows whichever field the kind uses: bottomwidth for a dovetail or balk wedge,
    // borderside for the others.
    borderSides_.SetValue(GivesWidth(record.kind) ? record.bottomwidth : record.borderside);
    rounding_.SetValue(record.roundingr);
    botGap_.SetValue(record.endgap);
    sideGap_.SetValue(record.sidegap);
    topGap_.SetValue(record.topgap);
    // The edit shows degrees of the radians it holds.
    angle_.SetValue(record.angle);
    useMaterial_.SetState(record.usematerial != 0);
}

void CWoxJoinToSideTool::SaveSettings(CWoxJoinToParams* params)
{
    CWoxJoinToParams fresh(false);
    CWoxJointSettings& r = fresh.joint;
    // Reading the stored record first preserves what the items do not supply, such as the border
    // of a tenon while a dovetail's width is being saved.
    ReadJointRecord(kJoinToSideRecordTag, r);
    r.kind = type_.GetValue();
    SetJointReferencePointX(r, "CWoxJoinToSideTool::SaveSettings");
    r.len = tenonLength_.GetValue();
    r.bordertop = borderTop_.GetValue();
    r.borderbot = borderBot_.GetValue();
    // One edit serves as the border at the sides and as the width of a dovetail or wedge.
    if (GivesWidth(r.kind))
        r.bottomwidth = borderSides_.GetValue();
    else
        r.borderside = borderSides_.GetValue();
    r.roundingr = rounding_.GetValue();
    r.endgap = botGap_.GetValue();
    r.sidegap = sideGap_.GetValue();
    r.topgap = topGap_.GetValue();
    r.angle = angle_.GetValue();
    r.recordFlag = 1;
    r.usematerial = useMaterial_.IsChecked() ? 1 : 0;
    const int32_t shoe = shoe_.GetValue();
    // Popup positions count from 1 and shoeIds_ from 0, so position 3 takes shoeIds_[2]. A
    // position outside the list leaves the stored shoe id as it was.
    if (shoe >= 1 && size_t(shoe) <= shoeIds_.size())
        SetJointShoeId(r, shoeIds_[size_t(shoe) - 1]);
    WriteJointRecord(kJoinToSideRecordTag, r);
    if (params != nullptr)
        params->joint = r;
}

void CWoxJoinToSideTool::LoadMaterialDefaults(int32_t type)
{
    CWoxJointSettings record = ZeroRecord();
    if (!ReadMaterialJointDefaults(type, record))
        return;
    // The check box belongs to the user, not to the material: without this line SetItems would set
    // it from the loaded record.
    record.usematerial = useMaterial_.IsChecked() ? 1 : 0;
    SetItems(record);
}

void CWoxJoinToSideTool::UpdateJointType(bool fromTypeChange)
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // 1.
    const int32_t type = type_.GetValue();
    char texts[256] = "";
    WoxSettings().GetResString(texts, sizeof texts, kSidesTexts);
    // Token 0 labels the border of a tenon, token 1 the width for every other type. A hidden shoe
    // gets token 1 too, but its label is hidden below.
    SetItemTextA(borderSidesText_, GetTokenN(texts, type == CWoxJointSettings::kKindTenon ? 0 : 1, ','));
    // 2. A hidden shoe takes its dimensions from the catalogue; a wedge has no gaps or
    //    broadening of its own.
    const bool shoe = type == CWoxJointSettings::kKindHiddenShoe;
    for (short id : {kShoeText, kShoe})
        DG::Item(*this, id).SetVisibility(shoe);
    // Goes by item number, so the order of the Item enumerators matters, and numbers without an
    // enumerator, such as 13, are covered as well. A hidden shoe hides 11 to 29; a balk wedge
    // hides only 21 to 28, the range that wedgeOnly marks.
    for (short id = kTenonLengthText; id <= kUseMaterial; ++id) {
        const bool wedgeOnly = id >= kBotGapText && id <= kAngle;
        DG::Item(*this, id).SetVisibility(!shoe && !(wedgeOnly && type == CWoxJointSettings::kKindBalkWedge));
    }
    // 3. With the material's defaults the values are not the user's to edit.
    const bool useMaterial = useMaterial_.IsChecked();
    // Stops before kUseMaterial, which must stay enabled so that the user can switch the
    // material's defaults off again.
    for (short id = kTenonLengthText; id <= kAngle; ++id)
        DG::Item(*this, id).SetStatus(!useMaterial);
    // 4.
    if ((useMaterial || fromTypeChange) && !shoe)
        LoadMaterialDefaults(type);
    // 5. and 6.
    SaveSettings(nullptr);
    // Comes after the save and still inside the environment opened at the top.
    RefreshStatus();
}

void CWoxJoinToSideTool::JoinToSideCommand()
{
    // 2. Shift held keeps the joint's ends from being checked for size.
    CWoxJoinToParams params(!IsModifierKeyDown(0));
    // The three steps share params by reference: the second fills its joint settings and passes it
    // to JoinPlankTo, the last shows its counts. It must therefore outlive the whole Run call.
    CWoxToolCommand::Run(
        [&](CWoxPlankList& planks) {
            return ToolGatherTargets(planks, kToolTargetMask, &status_, &operators_, kToolJoinOperatorMask,
                                     &operatorText_, &marquee_);
        },
        [&](CWoxPlankList& planks) {
            // Only the joint settings are copied into params, so the choice made with Shift
            // survives. The run-only adjustment has to follow, since this call would overwrite it.
            SaveSettings(&params);
            AdjustJoinToSideRun(params.joint);
            JoinPlankTo(planks, params);
        },
        [&] {
            SetItemTextA(result_,
                         WoxSettings().FormatResStdString(kJointsText, int(params.cutCount), int(params.markCount)).c_str());
        });
}

void CWoxJoinToSideTool::OnCommand(int32_t id)
{
    // A standard exception from a command is reported here and goes no further.
    try {
        switch (id) {
        case kGetOperators:
            CollectSelectedPlanks(operators_, kToolPickMask);
            break;
        case kSelect:
            SelectElemsOfList(operators_);
            break;
        case kGetMarquee:
            marquee_.ReadCurrent(true);
            break;
        case kShow:
            marquee_.Restore();
            break;
        case kDo:
            JoinToSideCommand();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // Also reached after a reported failure, so the status line reflects whatever the command
    // managed to change.
    RefreshStatus();
}

void CWoxJoinToSideTool::ShowHelp() { WoxSettings().OpenHelp("qppalplankdove"); }

void CWoxJoinToSideTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxJoinToSideTool::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    // A shoe chosen is read when the record is next written.
    if (ev.GetSource() != &type_)
        return;
    // True asks for the new type's material defaults even when the check box is off; a hidden shoe
    // is exempt.
    ReportCallbackErrors([&] { UpdateJointType(true); });
}

// Clearing the box leaves the material's values in the edits and makes them editable; setting it
// loads them again.
void CWoxJoinToSideTool::CheckItemChanged(const DG::CheckItemChangeEvent&)
{
    ReportCallbackErrors([&] { UpdateJointType(false); });
}

// Another selection can mean another material. With the check box off the values typed by the user
// stay, and only the record and the status are renewed.
void CWoxJoinToSideTool::OnSelectionChanged(const API_Element*, const API_Neig*)
{
    ReportCallbackErrors([&] { UpdateJointType(false); });
}
