#include "ui/plank/ConvertPage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "ApiAttributes.h"
#include "ApiDialogs.h"
#include "pieces/ElemToPlank.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LayerStates.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/plank/PageRecords.h"

static_assert(offsetof(ConvertSettings, heightAdjust) == 32, "TBCO layout");
static_assert(offsetof(ConvertSettings, deleteSources) == 36, "TBCO layout");
static_assert(offsetof(ConvertSettings, ontoChosenLayer) == 40, "TBCO layout");
static_assert(offsetof(ConvertSettings, greaterToWidth) == 44, "TBCO layout");
static_assert(offsetof(ConvertSettings, layerName) == 48, "TBCO layout");
static_assert(offsetof(ConvertSettings, reserved) == 176, "TBCO layout");

namespace {

constexpr int32_t kHeightChoicesText = 15;
constexpr int32_t kCreatedText = 39;
constexpr int32_t kLayerTexts = 2;  // the layer questions, language base + 2
constexpr int32_t kConvertLayerAttrType = 18;

const CWoxHotKeyDef kConvertPageHotKeys[] = {
    {CWoxConvertTool::kDo, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// The page's height choice (1 top, 2 middle, 3 bottom) as the conversion aligns the plank
// in the element's height (0 bottom, 1 top, 2 centre).
int32_t VerticalAlign(int32_t heightAdjust)
{
    switch (heightAdjust) {
    case 1:
        return 1;
    case 2:
        return 2;
    default:
        return 0;
    }
}

// The layer of that name, when the project has one.
bool LayerIndexOf(const std::string& name, int16_t& index)
{
    if (name.empty())
        return false;
    API_Attribute layer;
    if (!FindLayerByName(name.c_str(), &layer))
        return false;
    index = layer.header.index;
    return true;
}

// The plank an earlier conversion made, named by the source's back-link: only a live
// library-part object of the plank part. A back-link copied along with its element, or one
// left from a plank since replaced by another element, must not delete what it names.
bool IsPlankObject(const API_Guid& guid)
{
    if (guid == APINULLGuid)
        return false;
    API_Element elem{};
    if (vx::GetElemOfType(API_ObjectID, guid, elem) != NoError)
        return false;
    return GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(elem), WoxSettings().PlankSubtype());
}

}  // namespace

// --- the page

CWoxConvertTool::CWoxConvertTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kConvertPageHotKeys),
      do_(*this, kDo),
      plankType_(*this, kPlankType),
      heightAdjust_(*this, kHeightAdjust),
      deleteSources_(*this, kDeleteSources),
      ownLayer_(*this, kOwnLayer),
      chosenLayer_(*this, kChosenLayer),
      layer_(*this, kLayer),
      smallerToWidth_(*this, kSmallerToWidth),
      greaterToWidth_(*this, kGreaterToWidth),
      targets_(*this, kTargets),
      status_(*this, kStatus)
{
    API_UCCallbackType layers{};
    layers.type = kConvertLayerAttrType;
    layers.dialogID = GetId();
    layers.itemID = kLayer;
    ACAPI_Interface(APIIo_SetUserControlCallbackID, &layers, nullptr, nullptr);

    do_.Attach(*this);
    plankType_.Attach(static_cast<DG::UserControlObserver&>(*this));
    heightAdjust_.Attach(static_cast<DG::UserControlObserver&>(*this));
    layer_.Attach(static_cast<DG::UserControlObserver&>(*this));
    deleteSources_.Attach(*this);
    for (DG::RadioButton* radio : {&ownLayer_, &chosenLayer_, &smallerToWidth_, &greaterToWidth_})
        radio->Attach(*this);
}

CWoxConvertTool::~CWoxConvertTool()
{
    do_.Detach(*this);
    plankType_.Detach(static_cast<DG::UserControlObserver&>(*this));
    heightAdjust_.Detach(static_cast<DG::UserControlObserver&>(*this));
    layer_.Detach(static_cast<DG::UserControlObserver&>(*this));
    deleteSources_.Detach(*this);
    for (DG::RadioButton* radio : {&ownLayer_, &chosenLayer_, &smallerToWidth_, &greaterToWidth_})
        radio->Detach(*this);
}

void CWoxConvertTool::RefreshStatus()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    UpdateStatus(&targets_, false, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void CWoxConvertTool::FillPlankTypes(const char* selectedId)
{
    plankTypeIds_.clear();
    for (const CWoxMaterialPtr& m : WoxSettings().BlocksXml().Materials())
        plankTypeIds_.push_back(m->Id());
    UC257ItemList list;
    int32_t selected = 1;
    if (plankTypeIds_.empty()) {
        list.Resize(1);
        list.SetItem(0, WoxSettings().GetResStdString(19).c_str(), 0, 0);
    } else {
        list.Resize(int32_t(plankTypeIds_.size()));
        for (size_t i = 0; i < plankTypeIds_.size(); ++i) {
            list.SetItem(int32_t(i), plankTypeIds_[i].c_str(), 0, 0);
            if (selected == 1 && StrCmpNoCase(plankTypeIds_[i].c_str(), selectedId) == 0)
                selected = int32_t(i) + 1;
        }
    }
    list.Apply(plankType_);
    UC257SelectOrFirst(plankType_, selected, -1);
}

void CWoxConvertTool::LoadSettings()
{
    // 1.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    ConvertSettings record;
    const bool stored = record.Read();
    // 2.
    FillPlankTypes(stored ? record.plankType : "");
    WXMISC_FillPopupFromRes(kHeightChoicesText, heightAdjust_, 0);
    // 3.
    chosenLayer_.Select();
    greaterToWidth_.Select();
    int16_t layer = 1;
    const XmlNode defaults = WoxSettings().BlocksXml().GetElemSettings("plankdefaults", false, nullptr);
    LayerIndexOf(XmlFindAttr(defaults, "defaultlayer"), layer);
    // 4.
    if (stored) {
        (record.ontoChosenLayer != 0 ? chosenLayer_ : ownLayer_).Select();
        (record.greaterToWidth != 0 ? greaterToWidth_ : smallerToWidth_).Select();
        UC257SelectOrFirst(heightAdjust_, record.heightAdjust, -1);
        deleteSources_.SetState(record.deleteSources != 0);
        LayerIndexOf(record.layerName, layer);
    }
    layer_.SetValue(layer);
    // 5.
    UpdateItems();
}

void CWoxConvertTool::UpdateItems()
{
    RefreshStatus();
    // Planks go onto their source's layer only when the sources go: a source that stays
    // would share its layer with its own plank.
    const bool deleting = deleteSources_.IsChecked();
    if (!deleting)
        chosenLayer_.Select();
    ownLayer_.SetStatus(deleting);
    layer_.SetStatus(chosenLayer_.IsSelected());
}

ConvertSettings CWoxConvertTool::SaveSettings()
{
    ConvertSettings record;
    const int32_t type = plankType_.GetValue();
    if (type >= 1 && size_t(type) <= plankTypeIds_.size())
        record.SetPlankType(plankTypeIds_[size_t(type) - 1]);
    record.heightAdjust = heightAdjust_.GetValue();
    record.deleteSources = deleteSources_.IsChecked() ? 1 : 0;
    record.ontoChosenLayer = chosenLayer_.IsSelected() ? 1 : 0;
    record.greaterToWidth = greaterToWidth_.IsSelected() ? 1 : 0;
    // The name as the host keeps it (its 8-bit code page), so that it is found again by
    // FindLayerByName whatever characters it holds.
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    layer.header.index = int16_t(layer_.GetValue());
    if (ACAPI_Attribute_Get(&layer) == NoError)
        record.SetLayerName(layer.header.name);
    record.Write();
    return record;
}

void CWoxConvertTool::Convert()
{
    // A count left from an earlier run would tell of planks this run did not make.
    SetItemTextA(status_, "");
    // 1.
    CWoxOpEnv env;
    WaitCursor wait;
    vx::CElemListHolderNoDup made;
    ElemGroup group;
    // 2.
    GetLibPartIndexX(WoxSettings().PlankSubtype());
    const ConvertSettings settings = SaveSettings();
    // 3.
    int16_t layer = 0;
    if (settings.ontoChosenLayer != 0) {
        layer = int16_t(layer_.GetValue());
        if (!EnsureLayer(layer, nullptr, LanguageResId(kLayerTexts), true, nullptr, kLayerMayShow | kLayerMayUnlock))
            return;
    }
    // 4.
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ZombieElemID, false, false, false, true);
    // 5.
    bool withoutEffect = false;
    RunUndoableCommand([&] {
        env.Begin(false);
        const CWoxMaterialPtr material = WoxSettings().BlocksXml().FindMaterial(settings.plankType);
        if (material == nullptr) {
            withoutEffect = true;
            return;
        }
        Run run{&settings, layer, material.get(), &group, &made, 0};
        int32_t count = 0;
        for (size_t i = 0; i < selected.GetCount(); ++i) {
            API_Element source{};
            if (selected.GetElem(i, source) == NoError && ConvertElement(source, run))
                ++count;
        }
        // The planks are made and linked by now; a host that will not group them leaves them
        // ungrouped. Stopping here would skip the close, which deletes the planks the sources
        // named before, and leave those beside their replacements.
        group.CreateGroup(true);
        SetItemTextA(status_, WoxSettings().FormatResStdString(kCreatedText, int(count)).c_str());
        if (!env.Close())
            throw std::runtime_error("CWoxOpEnv::Close: not every change was written, see the log");
    });
    // 6.
    if (!withoutEffect)
        SelectElemsOfList(made);
}

bool CWoxConvertTool::ConvertElement(const API_Element& source, Run& run)
{
    // 1.
    const ConvertSettings& s = *run.settings;
    std::unique_ptr<CWoxPlankHandlerPlank> made(WXMISC_ElemToPlank(
        source, run.layer, run.material, VerticalAlign(s.heightAdjust), s.greaterToWidth != 0));
    if (made == nullptr)
        return false;
    // 2.
    CWoxOpEnv* root = WoxSettings().GetOpEnvX()->GetRoot();
    CWoxPlankHandlerPlank* plank = made.get();
    if (!root->GetRootContainer().Add(plank))
        return false;
    made.release();
    // 3.
    SetElemGroupGuid(run.group->groupGuid, plank->Elem().header);
    run.saveResult = std::max(run.saveResult, plank->SaveElem(true, false));
    // A layer that refused the new element has been reported; nothing links to a plank that
    // was not made, and the close must not try it again.
    if (plank->Guid() == APINULLGuid) {
        root->GetRootContainer().Remove(plank);
        return false;
    }
    run.group->AddElem(plank->Elem().header);
    // 4. Data copied along with a duplicated element is the original's, and counts as none.
    DataBlockStore store;
    if (store.LoadFromElem(&source.header, true, nullptr) != NoError)
        store.Clear();
    API_Guid earlier;
    if (ReadConvertLink(store, earlier) && IsPlankObject(earlier))
        root->DeleteList().AddByGuid(API_ObjectID, earlier, nullptr);
    // 5.
    if (s.deleteSources != 0) {
        root->DeleteList().AddElem(source, nullptr);
    } else {
        WriteConvertLink(store, plank->Guid());
        if (GSErrCode err = store.SaveToElem(&source.header, false))
            ThrowAcadErrorElem(err, source.header.guid, "Saving info to org elem failed");
    }
    // 6.
    run.made->AddElem(plank->Elem(), nullptr);
    return true;
}

void CWoxConvertTool::OnCommand(int32_t id)
{
    try {
        if (id == kDo)
            Convert();
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    RefreshStatus();
}

void CWoxConvertTool::ShowHelp() { WoxSettings().OpenHelp("qppalplankconv"); }

void CWoxConvertTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxConvertTool::ChoiceChanged()
{
    ReportCallbackErrors([&] {
        UpdateItems();
        SaveSettings();
    });
}

void CWoxConvertTool::CheckItemChanged(const DG::CheckItemChangeEvent&) { ChoiceChanged(); }

void CWoxConvertTool::RadioItemChanged(const DG::RadioItemChangeEvent&) { ChoiceChanged(); }

void CWoxConvertTool::UserControlChanged(const DG::UserControlChangeEvent&)
{
    ReportCallbackErrors([&] { SaveSettings(); });
}

void CWoxConvertTool::OnSelectionChanged(const API_Element*, const API_Neig*) { RefreshStatus(); }
