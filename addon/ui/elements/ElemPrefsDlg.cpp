/*
 * Edits one settings record in a modal dialog and carries the result to the selected elements. The
 * caller fills the record first, PanelOpened copies it into the controls, and PanelCloseRequested
 * copies the controls back only when the dialog is accepted. RunSettingsDialog is that caller: it
 * combines the page's values with those of the last selected element, runs the dialog, stores the
 * accepted record as a preference and applies it to the selection. UpdateEnabling derives the
 * enabled state of dependent controls from the check boxes and radio buttons after each change.
 */
#include "ui/elements/ElemPrefsDlg.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <exception>
#include <string>

#include "ApiDialogs.h"
#include "ApiStories.h"
#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/host/LayerStates.h"
#include "shell/host/UC257ItemList.h"
#include "ui/base/ToolChild.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentList.h"
#include "elements/Elem.h"
#include "pieces/OpEnv.h"
#include "shell/host/WaitCursor.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemSources.h"

namespace {

// The host's attribute kind of layers for its chooser control.
constexpr int32_t kPrefsLayerAttrType = 18;

// The cut plane's reference code as stored: a code outside 1..4 means project zero.
int32_t PrefsCutRefCode(int32_t code) { return code >= 1 && code <= 4 ? code : 1; }

}  // namespace

CWoxElemPrefsDlg::CWoxElemPrefsDlg()
    : DG::ModalDialog(0, LanguageResId(kResource), 0),
      CWoxModalDlgHelp(*this, "qpdlgelemprefs"),
      ok_(*this, kOk),
      cancel_(*this, kCancel),
      roofRaise_(*this, kRoofRaise),
      forceOversizes_(*this, kForceOversizes),
      bottomOversize_(*this, kBottomOversize),
      topOversize_(*this, kTopOversize),
      sideOversize_(*this, kSideOversize),
      currentStory_(*this, kCurrentStory),
      storyChosen_(*this, kStoryChosen),
      story_(*this, kStory),
      plankLayer_(*this, kPlankLayer),
      planCutUse_(*this, kPlanCutUse),
      planCutStory_(*this, kPlanCutStory),
      planCutForce_(*this, kPlanCutForce),
      planCutHeight_(*this, kPlanCutHeight),
      planCutRef_(*this, kPlanCutRef),
      projCutUse_(*this, kProjCutUse),
      projCutStory_(*this, kProjCutStory),
      projCutForce_(*this, kProjCutForce),
      projCutHeight_(*this, kProjCutHeight),
      projCutRef_(*this, kProjCutRef),
      manualIds_(*this, kManualIds),
      planCutLevel_(planCutRef_, planCutHeight_),
      projCutLevel_(projCutRef_, projCutHeight_)
{
    // Gives the record defined contents before the caller fills it through Record().
    record_.Reset();
    AttachItems(true);
    // Makes the plain user control a layer chooser of the host, which finds it by the dialog's id
    // and the item number.
    API_UCCallbackType chooser{};
    chooser.type = kPrefsLayerAttrType;
    chooser.dialogID = GetId();
    chooser.itemID = kPlankLayer;
    ACAPI_Interface(APIIo_SetUserControlCallbackID, &chooser, nullptr, nullptr);
}

CWoxElemPrefsDlg::~CWoxElemPrefsDlg() { AttachItems(false); }

// The constructor and the destructor share these lists, so each observer attached is also
// detached; a new control with events needs only an entry here. The casts pick the one observer
// base meant, since the dialog has several.
void CWoxElemPrefsDlg::AttachItems(bool attach)
{
    for (DG::Button* b : {&ok_, &cancel_})
        attach ? b->Attach(static_cast<DG::ButtonItemObserver&>(*this))
               : b->Detach(static_cast<DG::ButtonItemObserver&>(*this));
    for (DG::CheckBox* c : {&forceOversizes_, &planCutUse_, &projCutUse_})
        attach ? c->Attach(static_cast<DG::CheckItemObserver&>(*this))
               : c->Detach(static_cast<DG::CheckItemObserver&>(*this));
    for (DG::RadioButton* r :
         {&currentStory_, &storyChosen_, &planCutStory_, &planCutForce_, &projCutStory_, &projCutForce_})
        attach ? r->Attach(static_cast<DG::RadioItemObserver&>(*this))
               : r->Detach(static_cast<DG::RadioItemObserver&>(*this));
}

void CWoxElemPrefsDlg::PanelOpened(const DG::PanelOpenEvent&)
{
    try {
        // 1. and 2.
        roofRaise_.SetValue(record_.roofRaise);
        forceOversizes_.SetState(record_.forceOversizes != 0);
        bottomOversize_.SetValue(record_.bottomOversize);
        topOversize_.SetValue(record_.topOversize);
        sideOversize_.SetValue(record_.sideOversize);
        (record_.elevationsInStory != 0 ? storyChosen_ : currentStory_).Select();
        // 3. The stories from the highest down; the stored one, else the current one.
        storyIndices_.clear();
        UC257ItemList list;
        int32_t chosen = 0, current = 0;
        API_StoryInfo stories{};
        if (ACAPI_Environment(APIEnv_GetStorySettingsID, &stories, nullptr, nullptr) == NoError &&
            stories.data != nullptr) {
            // Both ends count: stories -1 to 3 give 3 - (-1) + 1 = 5 entries. The data array
            // starts at 0 with the lowest story, so the loop runs backwards to list the highest
            // first.
            const int32_t count = stories.lastStory - stories.firstStory + 1;
            list.Resize(count > 0 ? count : 0);
            for (int32_t i = count - 1; i >= 0; --i) {
                const API_StoryType& s = (*stories.data)[i];
                char text[128] = "";
                std::snprintf(text, sizeof text, "%3d %.100s", int(s.index), s.name);
                list.SetItem(int32_t(storyIndices_.size()), text, 0, 0);
                storyIndices_.push_back(s.index);
                // The size is read after the push, so it is the 1-based popup entry and 0 stays
                // free for "not found". With stories 3 down to -1 and a stored story 1, the third
                // push matches and chosen becomes 3.
                if (s.index == record_.elevationStory)
                    chosen = int32_t(storyIndices_.size());
                if (s.index == stories.actStory)
                    current = int32_t(storyIndices_.size());
            }
        }
        BMKillHandle(reinterpret_cast<GSHandle*>(&stories.data));
        list.Apply(story_);
        UC257SelectOrFirst(story_, chosen != 0 ? chosen : current, int32_t(storyIndices_.size()));
        // 4.
        char name[256] = "";
        // The record keeps the layer by name while the chooser works with attribute indices. An
        // empty or unknown name shows layer 1.
        Utf8ToAnsi(record_.plankLayer, name, int(sizeof name));
        API_Attribute layer{};
        plankLayer_.SetValue(name[0] != '\0' && FindLayerByName(name, &layer) ? layer.header.index : 1);
        // 5. and 6.
        planCutUse_.SetState(record_.planCut.use != 0);
        (record_.planCut.absolute != 0 ? planCutForce_ : planCutStory_).Select();
        planCutLevel_.Init(PrefsCutRefCode(record_.planCut.mode), record_.planCut.height, true);
        projCutUse_.SetState(record_.projCut.use != 0);
        (record_.projCut.absolute != 0 ? projCutForce_ : projCutStory_).Select();
        projCutLevel_.Init(PrefsCutRefCode(record_.projCut.mode), record_.projCut.height, true);
        // 7.
        manualIds_.SetState(record_.manualPlankIds != 0);
        // 8.
        UpdateEnabling();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
    // Runs after an exception too, since the catch above only logs it.
    OnDlgOpened(*this);
}

void CWoxElemPrefsDlg::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool*)
{
    // A cancelled dialog leaves the record as the caller filled it.
    if (!ev.IsAccepted())
        return;
    // Takes the focus from a field still being edited before the values are read.
    ClearFocus();
    record_.roofRaise = roofRaise_.GetValue();
    record_.forceOversizes = forceOversizes_.IsChecked() ? 1 : 0;
    record_.bottomOversize = bottomOversize_.GetValue();
    record_.topOversize = topOversize_.GetValue();
    record_.sideOversize = sideOversize_.GetValue();
    record_.elevationsInStory = storyChosen_.IsSelected() ? 1 : 0;
    const int32_t entry = story_.GetValue();
    // With no valid entry, as when the story list is empty, the stored story is kept.
    if (entry >= 1 && entry <= int32_t(storyIndices_.size()))
        record_.elevationStory = storyIndices_[size_t(entry - 1)];
    // The name as UTF-8, cut to the field at a character boundary so that it keeps its end.
    char ansi[512] = "";
    // If the host can't name the chosen layer, the record keeps its former layer name.
    if (WXMISC_GetLayerName(int16_t(plankLayer_.GetValue()), ansi, int(sizeof ansi)) == NoError) {
        char utf8[1024] = "";
        AnsiToUtf8(ansi, utf8, int(sizeof utf8));
        CWoxElemSettings::SetText(record_.plankLayer, utf8, true);
    }
    try {
        record_.planCut.use = planCutUse_.IsChecked() ? 1 : 0;
        record_.planCut.absolute = planCutForce_.IsSelected() ? 1 : 0;
        record_.planCut.mode = planCutLevel_.ChoiceCode(planCutRef_.GetValue());
        // The field holds a height above the chosen reference, the record the sum of both: 1.2
        // above a reference at 3.0 is stored as 4.2. The mode has to be set first because the
        // reference level is looked up by it.
        record_.planCut.height = planCutHeight_.GetValue() + planCutLevel_.GetRefLevel(record_.planCut.mode);
        record_.projCut.use = projCutUse_.IsChecked() ? 1 : 0;
        record_.projCut.absolute = projCutForce_.IsSelected() ? 1 : 0;
        record_.projCut.mode = projCutLevel_.ChoiceCode(projCutRef_.GetValue());
        record_.projCut.height = projCutHeight_.GetValue() + projCutLevel_.GetRefLevel(record_.projCut.mode);
    } catch (const std::exception& e) {
        // An error in the level lookups leaves the remaining cut fields at their old values; the
        // plank id setting below is still read.
        WoxSettings().LogException(e);
    }
    record_.manualPlankIds = manualIds_.IsChecked() ? 1 : 0;
}

void CWoxElemPrefsDlg::ButtonClicked(const DG::ButtonClickEvent& ev)
{
    // Both buttons only post a request; the record is filled later, in PanelCloseRequested, where
    // Accept and Cancel are told apart.
    if (ev.GetSource() == &ok_)
        PostCloseRequest(Accept);
    else if (ev.GetSource() == &cancel_)
        PostCloseRequest(Cancel);
}

void CWoxElemPrefsDlg::RadioItemChanged(const DG::RadioItemChangeEvent&) { UpdateEnabling(); }

void CWoxElemPrefsDlg::CheckItemChanged(const DG::CheckItemChangeEvent&) { UpdateEnabling(); }

// A cut's height and reference need both its use box and its "force" choice, while the two radio
// buttons need the use box alone. Disabled controls keep their values and are still read on OK.
void CWoxElemPrefsDlg::UpdateEnabling()
{
    const bool oversizes = forceOversizes_.IsChecked();
    for (DG::Item* item : {static_cast<DG::Item*>(&bottomOversize_), static_cast<DG::Item*>(&topOversize_),
                           static_cast<DG::Item*>(&sideOversize_)})
        item->SetStatus(oversizes);
    story_.SetStatus(storyChosen_.IsSelected());
    const bool plan = planCutUse_.IsChecked();
    planCutStory_.SetStatus(plan);
    planCutForce_.SetStatus(plan);
    planCutHeight_.SetStatus(plan && planCutForce_.IsSelected());
    planCutRef_.SetStatus(plan && planCutForce_.IsSelected());
    const bool proj = projCutUse_.IsChecked();
    projCutStory_.SetStatus(proj);
    projCutForce_.SetStatus(proj);
    projCutHeight_.SetStatus(proj && projCutForce_.IsSelected());
    projCutRef_.SetStatus(proj && projCutForce_.IsSelected());
}

// --- the page's command

void CWoxElemAddEditTool::RunSettingsDialog()
{
    // 1.
    CWoxElemPrefsDlg dialog;
    // Declared before the list, so the list and the elements it opened are destroyed first, while
    // the environment still exists.
    CWoxOpEnv env;
    CWoxElemParentList list;
    SetStatus("");
    // 2.
    {
        WaitCursor wait;
        std::vector<API_Guid> guids;
        CollectSourceElements(guids, API_ObjectID, 0, false, 1);
        for (const API_Guid& guid : guids)
            list.AddParent(guid, false, 0, false);
    }
    // 3.
    CWoxElemSettings& record = dialog.Record();
    // The page's values go in first, because the next step overwrites some of them with the
    // element's own.
    GetSettingsFromPage(record);
    // 4.
    if (!list.Parents().empty()) {
        // With several elements selected, the last one in the list supplies the values, taken from
        // its first layer. Roof, oversize and story values stay those of the page.
        CWoxElemParent& last = *list.Parents().back();
        if (!last.Layers().empty()) {
            const CWoxElemSettings& own = last.Layers().front()->Settings();
            std::memcpy(record.plankLayer, own.plankLayer, sizeof record.plankLayer);
            record.planCut = own.planCut;
            record.projCut = own.projCut;
            record.TerminateTexts();
        }
        record.manualPlankIds = last.IsManualPlankIds() ? 1 : 0;
    }
    // 5.
    if (!dialog.Invoke())
        return;
    // Reached only after OK; a cancelled dialog has returned with nothing stored or applied.
    const CWoxElemSettings chosen = dialog.Record();
    WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, chosen.Bytes(), 1);
    // Lets go of the elements opened for the preview values before ApplyToSelection works on the
    // same selection.
    list.Clear();
    ApplyToSelection(chosen, 7);
}
