/*
 * Runs the palette page that joins target pieces to operator pieces by tenons, dovetails, hidden
 * shoes or balk wedges, and that changes such joints already made. The items are the working
 * state: ShowRecord fills them from a joint record, ItemsRecord reads them back, and ReadRecord
 * also stores the result, which the change handlers do after an edit. The handlers further mark
 * the touched fields in the edit data. The launch command either hands the items' record to the
 * edit apply or gathers the pieces and makes new joints inside one operation environment.
 */
#include "ui/machining/OpJoinToSideDlg.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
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
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/machining/JoinToSideShared.h"
#include "ui/machining/JointRecord.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McRawDlg.h"
#include "ui/machining/McToolPalette.h"
#include "ui/plank/PageRecords.h"

namespace {

constexpr int32_t kJoinDlgTypesText = 8;        // "Tenon&Mortise,Dovetail,Hidden shoe,Balk wedge"
constexpr int32_t kJoinDlgAnchorsText = 137;    // "Upwards,Downwards,Top,Front,Bottom,Back"
constexpr int32_t kJoinDlgJoinToText = 139;     // "Side,End or side,End and join"
constexpr int32_t kJoinDlgSelectTargetsText = 3;
constexpr int32_t kJoinDlgJointsText = 38;      // "Male joints %d, female joints %d"
// These counts match the number of entries in the popup texts above (four types, three join
// choices), so a text that gains an entry needs its count changed as well.
constexpr int32_t kJoinDlgTypes = 4;
constexpr int32_t kJoinDlgJoinTos = 3;
constexpr int32_t kJoinDlgAnchorSides = 4;
constexpr int32_t kJoinDlgAnchors = 6;
constexpr int32_t kJoinDlgShiftKey = 0;
// The bit in a plank list entry's flags by which LaunchOpJoinToSide recognises a target.
constexpr uint32_t kJoinDlgTargetFlag = 1;

// What a hidden shoe shows instead of the tenon's items (5 to 45).
constexpr short kShoeItems[] = {47, 48, 51, 52, 60, 61};
// UpdateTypeItems walks this range by number, so a new item with an id from 5 to 45 is shown and
// hidden together with the tenon's items.
constexpr short kFirstTenonItem = 5;
constexpr short kLastTenonItem = 45;
// A balk wedge has no gaps or broadening of its own.
constexpr short kFirstWedgeHidden = 21;
constexpr short kLastWedgeHidden = 28;

// The table goes to the base without a length, so the row of zeros has to stay last as its end
// mark.
const CWoxHotKeyDef kOpJoinToSideDlgHotKeys[] = {
    {CWoxOpJoinToSideDlg::kGetOperators, '1', DG::Key::Option, 0, 0},
    {CWoxOpJoinToSideDlg::kGetMarquee, '2', DG::Key::Option, 0, 0},
    {CWoxOpJoinToSideDlg::kDoNew, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// The lengths are compared first, so "AB" does not match "ABC". The characters pass through
// unsigned char because tolower is undefined for negative values other than EOF.
bool SameIdIgnoringCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Attaches the items and fills the popups but shows no stored values. LoadSettings does that
// later, and it needs the popup entries in place to select among them.
CWoxOpJoinToSideDlg::CWoxOpJoinToSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxOpDlgBase(palette, tabs, kPageNumber, kOpJoinToSideDlgHotKeys, kDoNew,
                    std::make_unique<CWoxOpTenon::CEditData>()),
      type_(*this, kType),
      anchor_(*this, kAnchor),
      tenonLength_(*this, kTenonLength),
      borderBot_(*this, kBorderBot),
      borderTopRadio_(*this, kBorderTopRadio),
      borderTop_(*this, kBorderTop),
      borderSidesRadio_(*this, kBorderSidesRadio),
      borderSides_(*this, kBorderSides),
      widthRadio_(*this, kWidthRadio),
      width_(*this, kWidth),
      heightRadio_(*this, kHeightRadio),
      height_(*this, kHeight),
      rounding_(*this, kRounding),
      botGap_(*this, kBotGap),
      sideGap_(*this, kSideGap),
      topGap_(*this, kTopGap),
      angle_(*this, kAngle),
      rotation_(*this, kRotation),
      moveRight_(*this, kMoveRight),
      double_(*this, kDouble),
      doubleLength_(*this, kDoubleLength),
      doubleBot_(*this, kDoubleBot),
      doubleTop_(*this, kDoubleTop),
      doubleLeft_(*this, kDoubleLeft),
      doubleRight_(*this, kDoubleRight),
      joinTo_(*this, kJoinTo),
      maintain_(*this, kMaintain),
      shoe_(*this, kShoe),
      doNew_(*this, kDoNew),
      status_(*this, kStatus),
      topmostDrill_(*this, kTopmostDrill),
      getOperators_(*this, kGetOperators),
      select_(*this, kSelect),
      getMarquee_(*this, kGetMarquee),
      show_(*this, kShow),
      operatorText_(*this, kOperatorText),
      targetText_(*this, kTargetText),
      anchorSide_(*this, kAnchorSide)
{
    // The destructor detaches with the same five lists, so a new item has to be added both here
    // and there.
    for (DG::Button* b : {&doNew_, &getOperators_, &select_, &getMarquee_, &show_})
        b->Attach(*this);
    for (UC::UC257* p : {&type_, &anchor_, &joinTo_, &shoe_, &anchorSide_})
        p->Attach(static_cast<DG::UserControlObserver&>(*this));
    for (DG::CheckBox* c : {&double_, &maintain_})
        c->Attach(*this);
    for (DG::RadioButton* r : {&borderTopRadio_, &borderSidesRadio_, &widthRadio_, &heightRadio_})
        r->Attach(*this);
    for (DG::RealEdit* e : std::initializer_list<DG::RealEdit*>{
             &tenonLength_, &borderBot_, &borderTop_, &borderSides_, &width_, &height_, &rounding_, &botGap_,
             &sideGap_, &topGap_, &angle_, &rotation_, &moveRight_, &doubleLength_, &doubleBot_, &doubleTop_,
             &doubleLeft_, &doubleRight_, &topmostDrill_})
        e->Attach(*this);
    // 1.
    WXMISC_FillPopupFromRes(kJoinDlgJoinToText, joinTo_, 0);
    WXMISC_FillPopupFromRes(kJoinDlgTypesText, type_, 0);
    // 2. The base keeps the apply button's first caption.
    // 3.
    CWoxJointSettings stored;
    // The result of the read is not looked at, so the zeroing makes sure that shoeId holds defined
    // bytes whatever is stored. Only that id is used here, for filling the shoe popup.
    std::memset(static_cast<void*>(&stored), 0, sizeof stored);
    ReadJointRecord(kJoinToSideDlgRecordTag, stored);
    // 4.
    FillShoePopup(shoe_, shoeIds_, stored.shoeId);
    // 5.
    FillSidePopup(anchorSide_);
    WXMISC_FillPopupFromRes(kJoinDlgAnchorsText, anchor_, 0);
    UC257SelectOrFirst(anchor_, 1, -1);
    DG::Item(*this, kUseMaterial).SetVisibility(false);
}

CWoxOpJoinToSideDlg::~CWoxOpJoinToSideDlg()
{
    for (DG::Button* b : {&doNew_, &getOperators_, &select_, &getMarquee_, &show_})
        b->Detach(*this);
    for (UC::UC257* p : {&type_, &anchor_, &joinTo_, &shoe_, &anchorSide_})
        p->Detach(static_cast<DG::UserControlObserver&>(*this));
    for (DG::CheckBox* c : {&double_, &maintain_})
        c->Detach(*this);
    for (DG::RadioButton* r : {&borderTopRadio_, &borderSidesRadio_, &widthRadio_, &heightRadio_})
        r->Detach(*this);
    for (DG::RealEdit* e : std::initializer_list<DG::RealEdit*>{
             &tenonLength_, &borderBot_, &borderTop_, &borderSides_, &width_, &height_, &rounding_, &botGap_,
             &sideGap_, &topGap_, &angle_, &rotation_, &moveRight_, &doubleLength_, &doubleBot_, &doubleTop_,
             &doubleLeft_, &doubleRight_, &topmostDrill_})
        e->Detach(*this);
    marquee_.Free();
}

void CWoxOpJoinToSideDlg::ShowHelp() { WoxSettings().OpenHelp("qppalxplankdove"); }

void CWoxOpJoinToSideDlg::LoadSettings()
{
    // The pointer lives as long as the function, so an environment created here stays alive
    // through ShowRecord and the updates it calls, which ask for one in the same way.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    DG::Item(*this, kUseMaterial).SetVisibility(false);
    ShowRecord(ReadJoinToSideDlgSettings());
}

void CWoxOpJoinToSideDlg::OnSelectionChanged(const API_Element*, const API_Neig*)
{
    // The false keeps the material's defaults from replacing the shown values. The update still
    // stores the items' record and refreshes the status texts.
    ReportCallbackErrors([&] { UpdateJoinToSideType(false); });
}

// --- the record and the items

CWoxJointSettings CWoxOpJoinToSideDlg::ItemsRecord()
{
    // 1. The values the dialog writes whatever the user did.
    CWoxJointSettings r;
    // Zeroing gives the fields that no item fills a fixed value in the stored record. It also
    // wipes what the constructor set, which is why extendmaxlen is taken from a fresh object right
    // after.
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.extendmaxlen = CWoxJointSettings().extendmaxlen;
    r.recordFlag = 1;
    r.numbered = 1;
    // 2.
    r.kind = type_.GetValue();
    // The popup counts from 1 and endfaces from 0: "Side" is entry 1 and gives 0, "End and join"
    // is entry 3 and gives 2.
    r.endfaces = int8_t(joinTo_.GetValue() - 1);
    SetJointReferencePointX(r, "CWoxOpJoinToSideDlg::ReadRecord");
    r.len = tenonLength_.GetValue();
    r.bordertop = borderTop_.GetValue();
    r.borderbot = borderBot_.GetValue();
    r.borderside = borderSides_.GetValue();
    r.bottomwidth = width_.GetValue();
    r.height = height_.GetValue();
    r.roundingr = rounding_.GetValue();
    r.endgap = botGap_.GetValue();
    r.sidegap = sideGap_.GetValue();
    r.topgap = topGap_.GetValue();
    r.shift = moveRight_.GetValue();
    // Each pair of radios becomes one flag: 1 for the given height or width, 0 for the border.
    // Both lengths of a pair are recorded either way, so the one not in use is kept.
    r.fixedheight = heightRadio_.IsSelected() ? 1 : 0;
    r.fixedwidth = widthRadio_.IsSelected() ? 1 : 0;
    // The angle edits hold radians and show degrees.
    r.angle = angle_.GetValue();
    r.rotation = rotation_.GetValue();
    // The record holds an anchor code, not the popup position. ShowRecord makes the way back
    // through JoinToSidePopups, so the two translations have to agree.
    r.anchor = AnchorCodeOfIndex(anchor_.GetValue());
    r.doubletenon = double_.IsChecked() ? 1 : 0;
    r.dbllen = doubleLength_.GetValue();
    r.m1 = doubleBot_.GetValue();
    r.m2 = doubleTop_.GetValue();
    r.m3 = doubleLeft_.GetValue();
    r.m4 = doubleRight_.GetValue();
    r.follow = maintain_.IsChecked() ? 1 : 0;
    const int32_t shoe = shoe_.GetValue();
    // Popup entry n stands for shoeIds_[n - 1], so entry 3 takes shoeIds_[2]. A value outside the
    // list leaves the id zeroed.
    if (shoe >= 1 && size_t(shoe) <= shoeIds_.size())
        SetJointShoeId(r, shoeIds_[size_t(shoe) - 1]);
    // Both shoe values are recorded for all types, even while their items are hidden, whereas
    // ShowRecord puts them back only for a hidden shoe.
    r.shoevalue = topmostDrill_.GetValue();
    r.shoeparam = anchorSide_.GetValue();
    return r;
}

// Every call stores the record, so what the items show at that moment becomes the saved setting.
// With params given, the command gets the very record that was stored.
CWoxJointSettings CWoxOpJoinToSideDlg::ReadRecord(CWoxJoinToParams* params)
{
    const CWoxJointSettings r = ItemsRecord();
    // 3.
    WriteJointRecord(kJoinToSideDlgRecordTag, r);
    // 4.
    if (params != nullptr)
        params->joint = r;
    return r;
}

// Serves the loaded settings, the material's defaults and a selected operation alike. It ends with
// UpdateJoinToSideType(false), which fits the items to the type and stores them. The false
// matters: with true, LoadTypeDefaults would call ShowRecord again and the two could recurse
// without end.
void CWoxOpJoinToSideDlg::ShowRecord(const CWoxJointSettings& record)
{
    // 1.
    const JoinToSidePopupItems popups = JoinToSidePopups(record);
    UC257SelectOrFirst(type_, popups.type, kJoinDlgTypes);
    UC257SelectOrFirst(joinTo_, popups.joinTo, kJoinDlgJoinTos);
    // 2.
    tenonLength_.SetValue(record.len);
    borderBot_.SetValue(record.borderbot);
    (record.fixedwidth != 0 ? widthRadio_ : borderSidesRadio_).Select();
    (record.fixedheight != 0 ? heightRadio_ : borderTopRadio_).Select();
    borderTop_.SetValue(record.bordertop);
    borderSides_.SetValue(record.borderside);
    width_.SetValue(record.bottomwidth);
    height_.SetValue(record.height);
    rounding_.SetValue(record.roundingr);
    botGap_.SetValue(record.endgap);
    sideGap_.SetValue(record.sidegap);
    topGap_.SetValue(record.topgap);
    angle_.SetValue(record.angle);
    moveRight_.SetValue(record.shift);
    UC257SelectOrFirst(anchor_, popups.anchor, kJoinDlgAnchors);
    rotation_.SetValue(record.rotation);
    double_.SetState(record.doubletenon != 0);
    doubleLength_.SetValue(record.dbllen);
    doubleBot_.SetValue(record.m1);
    doubleTop_.SetValue(record.m2);
    doubleLeft_.SetValue(record.m3);
    doubleRight_.SetValue(record.m4);
    maintain_.SetState(record.follow != 0);
    // 3.
    if (record.kind == CWoxJointSettings::kKindHiddenShoe) {
        // The id is copied and its last byte forced to zero because a field filled to its end has
        // no terminator, and SameIdIgnoringCase measures it with strlen.
        char id[sizeof record.shoeId];
        std::memcpy(id, record.shoeId, sizeof id);
        id[sizeof id - 1] = '\0';
        // Index i is popup entry i + 1, the reverse of ItemsRecord. An id that is not in the list
        // leaves the popup's selection as it was, and the closing update records that selection.
        for (size_t i = 0; i < shoeIds_.size(); ++i)
            if (SameIdIgnoringCase(shoeIds_[i], id)) {
                UC257SelectOrFirst(shoe_, int32_t(i) + 1, -1);
                break;
            }
        topmostDrill_.SetValue(record.shoevalue);
        UC257SelectOrFirst(anchorSide_, popups.anchorSide, kJoinDlgAnchorSides);
    }
    // 4.
    UpdateJoinToSideType(false);
}

// Visibility depends on the type alone and is set in every mode; the enabling after it also
// depends on the mode, the radios and the double box.
void CWoxOpJoinToSideDlg::UpdateTypeItems()
{
    // 1.
    const int32_t t = type_.GetValue();
    // 2. and 3.
    const bool shoe = t == CWoxJointSettings::kKindHiddenShoe;
    for (short id : kShoeItems)
        DG::Item(*this, id).SetVisibility(shoe);
    // A hidden shoe hides the whole range. A balk wedge hides only 21 to 28 within it, so 20 and
    // 29 stay visible.
    for (short id = kFirstTenonItem; id <= kLastTenonItem; ++id) {
        const bool wedgeHides = t == CWoxJointSettings::kKindBalkWedge && id >= kFirstWedgeHidden && id <= kLastWedgeHidden;
        DG::Item(*this, id).SetVisibility(!shoe && !wedgeHides);
    }
    // The enabling follows the radios and the type only while the items are the user's to
    // change: with the selection's operations not the dialog's, every item stays disabled.
    if (Mode() != kModeNew && Mode() != kModeEdit)
        return;
    // An edit is open only while its own radio is selected, so the top border and the height are
    // alternatives, as are the side border and the width.
    borderTop_.SetStatus(borderTopRadio_.IsSelected());
    height_.SetStatus(heightRadio_.IsSelected());
    borderSides_.SetStatus(borderSidesRadio_.IsSelected());
    width_.SetStatus(widthRadio_.IsSelected());
    const bool tenon = t == CWoxJointSettings::kKindTenon;
    double_.SetStatus(tenon);
    // The second tenon's five edits need both the tenon type and the checked box. For another type
    // they close while the box keeps its state.
    const bool b = tenon && double_.IsChecked();
    for (DG::LengthEdit* e : {&doubleLength_, &doubleBot_, &doubleTop_, &doubleLeft_, &doubleRight_})
        e->SetStatus(b);
    // 4.
    for (DG::Item* e : std::initializer_list<DG::Item*>{&angle_, &botGap_, &sideGap_, &topGap_})
        e->Enable();
}

void CWoxOpJoinToSideDlg::LoadTypeDefaults(int32_t type)
{
    // 5.1 to 5.4
    CWoxJointSettings record;
    // Without defaults for this type the items stay as they are.
    if (!ReadMaterialJointDefaults(type, record))
        return;
    // 5.5 What the dialog decides itself stays as it shows it.
    const CWoxJointSettings shown = ItemsRecord();
    // The shown values were read before ShowRecord overwrites the items. The width and height
    // lengths are kept, but fixedwidth and fixedheight are not copied, so the defaults decide
    // which radios end up selected.
    record.follow = shown.follow;
    record.endfaces = shown.endfaces;
    record.dbllen = shown.dbllen;
    record.m1 = shown.m1;
    record.m2 = shown.m2;
    record.m3 = shown.m3;
    record.m4 = shown.m4;
    record.anchor = shown.anchor;
    record.bottomwidth = shown.bottomwidth;
    record.height = shown.height;
    // 5.6
    ShowRecord(record);
}

// Fits the items to the type, loads defaults if asked, then stores the record and refreshes the
// status. Only a type picked by the user passes true; the other callers want the present values
// kept.
void CWoxOpJoinToSideDlg::UpdateJoinToSideType(bool loadDefaults)
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    UpdateTypeItems();
    // 5.
    const int32_t t = type_.GetValue();
    // A hidden shoe takes no defaults from the material. For the other types the values go through
    // ShowRecord, which runs this function once more with false before the store below.
    if (loadDefaults && t != CWoxJointSettings::kKindHiddenShoe)
        LoadTypeDefaults(t);
    // 6.
    ReadRecord();
    UpdateJoinStatus();
}

void CWoxOpJoinToSideDlg::UpdateJoinStatus()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    UpdateStatus(&targetText_, true, &operators_, &operatorText_, &select_, &marquee_, &show_);
    // With the selection's operations not the dialog's, the buttons stay off as every item.
    if (Mode() != kModeNew && Mode() != kModeEdit) {
        // This has to come after UpdateStatus, which is handed both buttons and may set their
        // state.
        select_.Disable();
        show_.Disable();
    }
}

// Accepts only a tenon operation whose data can be read; otherwise it returns false with the items
// untouched. As ShowRecord also stores what it shows, displaying an operation makes its values the
// page's saved settings.
bool CWoxOpJoinToSideDlg::ShowOperation(const CWoxOpBase& op)
{
    const auto* tenon = dynamic_cast<const CWoxOpTenon*>(&op);
    if (tenon == nullptr)
        return false;
    WoxOpTenonRecord record;
    if (tenon->GetData(record) == nullptr)
        return false;
    ShowRecord(record.settings);
    return true;
}

// --- the items

void CWoxOpJoinToSideDlg::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxOpJoinToSideDlg::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        // The marks have the layout of a joint record, but here a field that is not zero means
        // that the user touched the item. The '*' in shoeId and the 1s are such flags, not
        // settings.
        CWoxJointSettings& marks = Edit().marks;
        const DG::Item* source = ev.GetSource();
        if (source == &type_)
            UpdateJoinToSideType(true);
        else if (source == &shoe_)
            marks.shoeId[0] = '*';
        else if (source == &anchorSide_)
            marks.shoeparam = 1;
        else if (source == &anchor_)
            marks.anchor = 1;
        else if (source == &joinTo_)
            marks.endfaces = 1;
        else
            return;
        ReadRecord();
    });
}

void CWoxOpJoinToSideDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        const DG::Item* source = ev.GetSource();
        if (source != &maintain_ && source != &double_)
            return;
        // The update comes first because the double box opens and closes the second tenon's edits.
        UpdateJoinToSideType(false);
        if (source == &maintain_)
            Edit().marks.follow = 1;
        else
            Edit().marks.doubletenon = 1;
        ReadRecord();
    });
}

void CWoxOpJoinToSideDlg::RadioItemChanged(const DG::RadioItemChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        const DG::Item* source = ev.GetSource();
        // Both radios of a pair set the same mark, since the record keeps their choice in a single
        // flag.
        if (source == &borderTopRadio_ || source == &heightRadio_)
            Edit().marks.fixedheight = 1;
        else if (source == &borderSidesRadio_ || source == &widthRadio_)
            Edit().marks.fixedwidth = 1;
        else
            return;
        UpdateJoinToSideType(false);
        ReadRecord();
    });
}

void CWoxOpJoinToSideDlg::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    ReportCallbackErrors([&] {
        CWoxJointSettings& m = Edit().marks;
        const DG::Item* s = ev.GetSource();
        // Pairs each edit with its field, and the pairs have to match those in ItemsRecord and
        // ShowRecord: moveRight_ goes with shift, doubleBot_ with m1. A new edit needs a line in
        // all three places. A source that is not listed gives null and is ignored.
        double* mark = s == &tenonLength_    ? &m.len
                       : s == &borderBot_    ? &m.borderbot
                       : s == &borderTop_    ? &m.bordertop
                       : s == &borderSides_  ? &m.borderside
                       : s == &width_        ? &m.bottomwidth
                       : s == &height_       ? &m.height
                       : s == &rounding_     ? &m.roundingr
                       : s == &botGap_       ? &m.endgap
                       : s == &sideGap_      ? &m.sidegap
                       : s == &topGap_       ? &m.topgap
                       : s == &angle_        ? &m.angle
                       : s == &rotation_     ? &m.rotation
                       : s == &moveRight_    ? &m.shift
                       : s == &doubleLength_ ? &m.dbllen
                       : s == &doubleBot_    ? &m.m1
                       : s == &doubleTop_    ? &m.m2
                       : s == &doubleLeft_   ? &m.m3
                       : s == &doubleRight_  ? &m.m4
                       : s == &topmostDrill_ ? &m.shoevalue
                                             : nullptr;
        if (mark == nullptr)
            return;
        *mark = 1.0;
        // Storing is enough here, because neither the visibility nor the enabling of the items
        // depends on a typed number.
        ReadRecord();
    });
}

// --- the commands

void CWoxOpJoinToSideDlg::OnCommand(int32_t id)
{
    // A standard exception is reported here and goes no further, so the status update at the end
    // also runs after a failed command.
    try {
        switch (id) {
        case kDoNew:
            LaunchOpJoinToSide();
            break;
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
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    ReportCallbackErrors([&] { UpdateJoinStatus(); });
}

// Builds the input of one command. ReadRecord stores the settings and copies them into
// params->joint, so the command works with exactly what the items show.
std::unique_ptr<CWoxJoinToParams> CWoxOpJoinToSideDlg::NewCommandParams()
{
    // 2. Shift held leaves the parameters' flag clear.
    auto params = std::make_unique<CWoxJoinToParams>(!IsModifierKeyDown(kJoinDlgShiftKey));
    // 3.
    ReadRecord(params.get());
    return params;
}

// The parameters are read before the mode is looked at because both paths need them. The settings
// are therefore saved even when the command then stops for lack of targets.
void CWoxOpJoinToSideDlg::LaunchOpJoinToSide()
{
    // 1.
    CWoxOpEnv env;
    CWoxPlankList planks;
    WaitCursor wait;
    // 2. and 3.
    const std::unique_ptr<CWoxJoinToParams> params = NewCommandParams();
    // 4.
    if (InEditMode()) {
        // The edit apply gets the new values beside the marks that the handlers have set. This
        // path gathers no pieces, as it works on the edit data.
        Edit().values = params->joint;
        ApplyEdit(env);
        return;
    }
    // 5.
    if (!ToolGatherTargets(planks, kToolTargetMask, &targetText_, &operators_, kToolJoinOperatorMask, &operatorText_,
                           &marquee_))
        return;
    // A successful gathering does not by itself prove that there is a target, so the entries are
    // searched for the flag: flags of 3 contain bit 1 and count, flags of 2 do not. The check
    // comes before env.Begin, so nothing has been started when the message appears.
    bool anyTarget = false;
    for (const CWoxPlankList::Entry& e : planks.Entries())
        anyTarget = anyTarget || (e.flags & kJoinDlgTargetFlag) != 0;
    if (!anyTarget) {
        WoxSettings().ResMessageBox(kJoinDlgSelectTargetsText);
        return;
    }
    // 6.
    try {
        RunOperationCommand([&] {
            env.Begin(true);
            // This works on the command's own copy of the joint, so the items and the stored
            // settings keep their values. It has to precede JoinPlankTo, which takes its values
            // from the same parameters.
            AdjustBalkWedgeRun(params->joint);
            JoinPlankTo(planks, *params);
            // The count is taken before the environment is closed and decides the result: no
            // changed planks return 2, otherwise 0.
            const int32_t changed = planks.CountChanged(true);
            CloseCommandEnv(env);
            // The two counts come from the parameters, so the text can be written only after
            // JoinPlankTo has run.
            SetItemTextA(status_, WoxSettings()
                                      .FormatResStdString(kJoinDlgJointsText, int(params->cutCount),
                                                          int(params->markCount))
                                      .c_str());
            return changed == 0 ? 2 : 0;
        });
    } catch (...) {
        // The palette is refreshed after a failure too; the exception then travels on to
        // OnCommand.
        McPalette().RefreshAfterChange();
        throw;
    }
    McPalette().RefreshAfterChange();
}

CWoxMcChildDlg* CreateOpJoinToSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
{
    // The dialog is created with new and handed out as a plain pointer, so its lifetime is up to
    // the receiver.
    return new CWoxOpJoinToSideDlg(palette, tabs);
}
