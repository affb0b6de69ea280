/*
 * Runs the palette page that cuts balk joints: it turns the page's values into a groove run and
 * shows how many grooves came of it. Values reach the items through ShowRecord, either from the
 * stored record or from a settings node of the material, and go back through SaveSettings when the
 * joints are made. UpdateItems is the hub of the page: loading, a change of type or check box and
 * a new host selection lead to it. It decides which edits take input, loads the material's values
 * when they are asked for and then refreshes the status, so the check box and the type have to be
 * set before it runs.
 */
#include "ui/plank/JoinBalkTool.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "ApiSelection.h"
#include "GSRoot.h"
#include "machining/CreateOps.h"
#include "machining/GrooveJoint.h"
#include "machining/JointSettings.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/UC257ItemList.h"
#include "ui/base/ToolCommand.h"
#include "ui/plank/GroovePages.h"
#include "ui/plank/PageRecords.h"

// The record is stored byte for byte, so a field that moved would misread records already in a
// configuration. The size check alone would not notice two fields of one size changing places.
static_assert(offsetof(BalkSettings, extendmaxlen) == 8 && offsetof(BalkSettings, bordertop) == 16 &&
                  offsetof(BalkSettings, borderbot) == 24 && offsetof(BalkSettings, borderside) == 32 &&
                  offsetof(BalkSettings, overtop) == 40 && offsetof(BalkSettings, overbot) == 48 &&
                  offsetof(BalkSettings, overleft) == 56 && offsetof(BalkSettings, zero64) == 64 &&
                  offsetof(BalkSettings, overlen) == 72 && offsetof(BalkSettings, usematerial) == 81 &&
                  offsetof(BalkSettings, searchfemale) == 82 && offsetof(BalkSettings, zero83) == 83 &&
                  offsetof(BalkSettings, overright) == 104 && offsetof(BalkSettings, zero112) == 112,
              "TBBA layout");

namespace {

// Fills the type popup: entry 1 narrows the balk, entry 2 leaves it intact. The code tests the
// entry's number, so the text's order counts.
constexpr int32_t kTypesText = 17;
// Targets: any piece with a handler; operators: planks, logs and boards. A projection
// stands for its master in both.
constexpr uint32_t kBalkTargetMask = 0x2001;
constexpr uint32_t kBalkOperatorMask = 0x2006;
// The type popup (10) and the material check box (25) lie just outside this range, so both stay
// usable while the material supplies the values.
constexpr short kFirstValueItem = 11, kLastValueItem = 24;

const CWoxHotKeyDef kJoinBalkToolHotKeys[] = {
    {CWoxJoinBalkTool::kGetOperators, '1', DG::Key::Option, 0, 0},
    {CWoxJoinBalkTool::kGetMarquee, '2', DG::Key::Option, 0, 0},
    {CWoxJoinBalkTool::kDo, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// The last element of the host selection, when it is a library-part object.
bool LastSelectedObject(API_Element& elem)
{
    // The guid is copied out of the handle before both handles are freed, and they are freed on
    // success and failure alike. A new early return would have to come after that.
    API_SelectionInfo info{};
    GSHandle neigs = nullptr;
    const GSErrCode err = ACAPI_Selection_Get(&info, &neigs, false);
    const size_t count = neigs != nullptr ? size_t(BMGetHandleSize(neigs)) / sizeof(API_Neig) : 0;
    // Zeroed first, so that a failed call or an empty selection leaves the null guid, which the
    // final test turns into false.
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    if (err == NoError && count > 0)
        elem.header.guid = reinterpret_cast<const API_Neig*>(*neigs)[count - 1].guid;
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.coords));
    BMKillHandle(&neigs);
    return elem.header.guid != APINULLGuid && ACAPI_Element_Get(&elem) == NoError &&
           elem.header.typeID == API_ObjectID;
}

}  // namespace

// --- the record

void BalkSettings::ToCutSettings(CWoxGroCutSettings& s) const
{
    // Starts from a fresh object, so that settings the record has no field for keep their defaults
    // instead of values left by an earlier use.
    s = CWoxGroCutSettings();
    s.kind = kind;
    s.extendmaxlen = extendmaxlen;
    s.bordertop = bordertop;
    s.borderbot = borderbot;
    s.borderside = borderside;
    s.overtop = overtop;
    s.overbot = overbot;
    s.overleft = overleft;
    s.overright = overright;
    s.overlen[0] = s.overlen[1] = overlen;
}

void BalkSettings::FromCutSettings(const CWoxGroCutSettings& s)
{
    // Fields without an edit or popup of their own, such as extendmaxlen, usematerial and
    // searchfemale, are left as they are; the caller sets those it needs.
    kind = s.kind;
    bordertop = s.bordertop;
    borderbot = s.borderbot;
    borderside = s.borderside;
    overtop = s.overtop;
    overbot = s.overbot;
    overleft = s.overleft;
    overright = s.overright;
    // The record holds one length oversize, so the first end's value speaks for both: 10 and 20 in
    // the settings become 10 here, and ToCutSettings would give back 10 and 10.
    overlen = s.overlen[0];
}

// --- the page

CWoxJoinBalkTool::CWoxJoinBalkTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kJoinBalkToolHotKeys),
      targets_(*this, kTargets),
      getOperators_(*this, kGetOperators),
      select_(*this, kSelect),
      operatorsText_(*this, kOperators),
      getMarquee_(*this, kGetMarquee),
      show_(*this, kShow),
      do_(*this, kDo),
      type_(*this, kType),
      cutTop_(*this, kCutTop),
      cutBottom_(*this, kCutBottom),
      cutSides_(*this, kCutSides),
      oversizeLength_(*this, kOversizeLength),
      oversizeTop_(*this, kOversizeTop),
      oversizeBottom_(*this, kOversizeBottom),
      oversizeSides_(*this, kOversizeSides),
      useMaterial_(*this, kUseMaterial),
      status_(*this, kStatus),
      searchFemale_(*this, kSearchFemale)
{
    // The popup is filled before the page is attached to it, so the filling cannot call
    // UserControlChanged on a page still being built.
    WXMISC_FillPopupFromRes(kTypesText, type_, 0);
    for (DG::Button* b : {&getOperators_, &select_, &getMarquee_, &show_, &do_})
        b->Attach(*this);
    useMaterial_.Attach(*this);
    type_.Attach(static_cast<DG::UserControlObserver&>(*this));
}

// Closing the page saves nothing: within this class the record is written by SaveSettings when
// joints are made.
CWoxJoinBalkTool::~CWoxJoinBalkTool()
{
    for (DG::Button* b : {&getOperators_, &select_, &getMarquee_, &show_, &do_})
        b->Detach(*this);
    useMaterial_.Detach(*this);
    type_.Detach(static_cast<DG::UserControlObserver&>(*this));
}

void CWoxJoinBalkTool::RefreshStatus()
{
    // Opened only when none is open, and released when this method ends. Callers that already hold
    // an environment, such as LoadSettings, share theirs.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    UpdateStatus(&targets_, true, &operators_, &operatorsText_, &select_, &marquee_, &show_);
}

void CWoxJoinBalkTool::ShowRecord(const BalkSettings& r)
{
    // A kind other than kBalkIntact, even one the enum does not know, shows as entry 1.
    UC257SelectOrFirst(type_, r.kind == BalkSettings::kBalkIntact ? 2 : 1, -1);
    cutTop_.SetValue(r.bordertop);
    cutBottom_.SetValue(r.borderbot);
    cutSides_.SetValue(r.borderside);
    oversizeTop_.SetValue(r.overtop);
    oversizeBottom_.SetValue(r.overbot);
    // One edit serves both sides and shows the left value. With 3 on the left and 5 on the right
    // it shows 3, and the next SaveSettings stores 3 for both.
    oversizeSides_.SetValue(r.overleft);
    oversizeLength_.SetValue(r.overlen);
    useMaterial_.SetState(r.usematerial != 0);
    searchFemale_.SetState(r.searchfemale != 0);
}

void CWoxJoinBalkTool::LoadSettings()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // Checked first, so a page without a stored record starts from the material's values. A record
    // that is read sets the box to its own state.
    useMaterial_.Check();
    BalkSettings record;
    if (record.Read())
        ShowRecord(record);
    // Comes after ShowRecord because it goes by the check box and type just shown. With the box
    // checked, the material's values then replace the record's in the edits.
    UpdateItems();
}

void CWoxJoinBalkTool::LoadMaterialDefaults()
{
    // Entry 2 asks for the "balkcut" node, entry 1 for "balkborder"; a change of type therefore
    // has to load the values again.
    const bool intact = type_.GetValue() == 2;
    API_Element elem;
    vx::CParamHandlerDiscard params;
    const bool object = LastSelectedObject(elem) && params.OpenElem(elem, false);
    const XmlNode node =
        WoxSettings().BlocksXml().GetElemSettings(intact ? "balkcut" : "balkborder", false, object ? &params : nullptr);
    // Without a node for the material the page keeps its values.
    if (node.IsEmpty())
        return;
    CWoxGroCutSettings settings;
    settings.ReadXml(node);
    // The kind is set from the popup, so that ShowRecord selects the same entry again whatever the
    // node left in the settings.
    settings.kind = intact ? BalkSettings::kBalkIntact : BalkSettings::kNarrowBalk;
    BalkSettings record;
    // Does not touch usematerial, which is zero in a new record. It has to be set below, or
    // ShowRecord would clear the very check box that led here.
    record.FromCutSettings(settings);
    // The node does not say whether operators are searched with the oversizes.
    record.usematerial = 1;
    record.searchfemale = 0;
    ShowRecord(record);
}

void CWoxJoinBalkTool::UpdateItems()
{
    // 1. and 2.
    const bool fromMaterial = useMaterial_.IsChecked();
    // Sets the whole range anew on each call, so the edits disabled further down for an intact
    // balk come back once the narrowing type is chosen.
    for (short id = kFirstValueItem; id <= kLastValueItem; ++id)
        DG::Item(*this, id).SetStatus(!fromMaterial);
    if (fromMaterial)
        LoadMaterialDefaults();
    // 3. An intact balk has no borders cut and no balk joint to lengthen.
    if (!fromMaterial && type_.GetValue() == 2)
        for (DG::Item* item : std::initializer_list<DG::Item*>{&cutTop_, &cutBottom_, &cutSides_, &oversizeLength_})
            item->Disable();
    // 4.
    RefreshStatus();
}

BalkSettings CWoxJoinBalkTool::SaveSettings()
{
    // The constructor's extend length of 50 goes into the stored record unchanged, as no item
    // shows it. Disabled edits are read too, so values loaded from the material are saved like
    // typed ones.
    BalkSettings r;
    r.kind = type_.GetValue() == 2 ? BalkSettings::kBalkIntact : BalkSettings::kNarrowBalk;
    r.bordertop = cutTop_.GetValue();
    r.borderbot = cutBottom_.GetValue();
    r.borderside = cutSides_.GetValue();
    r.overtop = oversizeTop_.GetValue();
    r.overbot = oversizeBottom_.GetValue();
    r.overleft = r.overright = oversizeSides_.GetValue();
    r.overlen = oversizeLength_.GetValue();
    r.usematerial = useMaterial_.IsChecked() ? 1 : 0;
    r.searchfemale = searchFemale_.IsChecked() ? 1 : 0;
    r.Write();
    return r;
}

void CWoxJoinBalkTool::MakeBalkJoints()
{
    // Declared outside the steps because the second one fills it and the third one shows it.
    CWoxGrooveJointCounts counts;
    CWoxToolCommand::Run(
        [&](CWoxPlankList& planks) {
            return ToolGatherTargets(planks, kBalkTargetMask, &targets_, &operators_, kBalkOperatorMask,
                                     &operatorsText_, &marquee_);
        },
        [&](CWoxPlankList& planks) {
            // Saved here, after the targets are gathered, so the stored record is the one the
            // joints are made from.
            const BalkSettings record = SaveSettings();
            CWoxGroRun run;
            record.ToCutSettings(run.settings);
            // The groove reaches the target's faces moved out by the oversizes, less the
            // borders left when the balk is narrowed; operators are looked for that far only
            // when the page says so, else within the borders. Neither reaches beyond the
            // target's ends: the length oversize lengthens the balk joint instead.
            PlankBodyOffsets grooveOffsets, searchOffsets;
            // The same settings give two bodies: this one always takes in the oversizes, the
            // search body only when searchfemale is set. With it clear, an operator that only the
            // oversizes reach is not looked for.
            run.settings.GetExpansion(grooveOffsets, true);
            run.settings.GetExpansion(searchOffsets, record.searchfemale != 0);
            for (PlankBodyOffsets* o : {&grooveOffsets, &searchOffsets})
                o->begExt = o->endExt = 0.0;
            // The grooves are tied to stored groove operations holding these oversizes.
            WoxGroLink link;
            // Refers into link, so the assignments below fill the record that run.link hands over.
            // The link lives until this step returns, and run must not be used beyond that.
            WoxGroToolValues& v = link.record;
            v.usemargins = 1;
            v.overtop = record.overtop;
            v.overbot = record.overbot;
            v.overleft = record.overleft;
            v.overright = record.overright;
            v.overlen = record.overlen;
            run.link = &link;
            counts = RunGrooveJoint(planks, run, grooveOffsets, searchOffsets);
        },
        [&] { ShowGrooveJointCounts(status_, counts); });
}

void CWoxJoinBalkTool::OnCommand(int32_t id)
{
    try {
        // GroovePageOperatorCommand gets the first look at the id and returns true for one it has
        // dealt with; kDo is tested only after it declined.
        if (!GroovePageOperatorCommand(id, operators_, marquee_) && id == kDo)
            MakeBalkJoints();
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // Stands outside the try block, so the status is also brought up to date after a command that
    // failed and was reported.
    RefreshStatus();
}

void CWoxJoinBalkTool::ShowHelp() { WoxSettings().OpenHelp("qppalplankbalk"); }

void CWoxJoinBalkTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxJoinBalkTool::UpdateItemsInEnv()
{
    // The environment is opened before UpdateItems, which opens the selected object's parameters
    // and reads the settings; the refresh inside it then finds this one open.
    ReportCallbackErrors([&] {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        UpdateItems();
    });
}

void CWoxJoinBalkTool::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    // The other check box, searchFemale_, changes no item and is simply read when the record is
    // saved.
    if (ev.GetSource() != &useMaterial_)
        return;
    UpdateItemsInEnv();
}

void CWoxJoinBalkTool::UserControlChanged(const DG::UserControlChangeEvent&)
{
    // The type popup is the one user control the page is attached to, so the event's source needs
    // no test.
    UpdateItemsInEnv();
}

void CWoxJoinBalkTool::OnSelectionChanged(const API_Element*, const API_Neig*)
{
    // The material's values come from the last selected object, so a new selection can change the
    // edits as well as the status.
    UpdateItemsInEnv();
}
