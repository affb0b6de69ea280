/*
 * Drives the palette page that adds planks and edits the selected ones. The items and a stored
 * settings record mirror each other: item events save the items into the record, and an edit reads
 * the record back and applies the fields named by a bit mask to the selected planks in one
 * undoable command. A selection change flows the other way, from the last selected object into the
 * items. While code fills items, a shared counter is above zero and the change handlers ignore the
 * events this causes. Levels are measured from the drawing plane if one is usable, else from the
 * chosen reference level.
 */
#include "ui/plank/AddEditPage.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "ApiDialogs.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "elements/ElemLua.h"
#include "elements/ElemParentLua.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankList.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "scripting/Renumber.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlBase.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/Units.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/base/ToolPaletteBase.h"
#include "ui/machining/McCommands.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr int32_t kNoSelectionText = 24;
constexpr int32_t kSelectionText = 25;
constexpr int32_t kOnlyPlanksEditedText = 26;
constexpr int32_t kSwappedText = 59;
constexpr int32_t kNothingDoneText = 68;
constexpr int32_t kPlaneLevelText = 92;
constexpr int32_t kSidesText = 93;
constexpr int32_t kPresetSelectText = 122;
constexpr int32_t kMcToolsText = 124;
constexpr int32_t kMcToolsSelectText = 125;
constexpr int32_t kPlaneClickText = 135;
constexpr int32_t kPresetSaveText = 163;
// The host's attribute kind of layers for its chooser control.
constexpr int32_t kLayerAttrType = 18;
// Swapping takes planks, logs and boards, a projection standing for its master.
constexpr uint32_t kSwapMask = 0x2005;
// Editing takes any selected piece, a projection standing for its master.
constexpr uint32_t kEditMask = 0x2002;

const CWoxHotKeyDef kAddEditPageHotKeys[] = {
    {CWoxAddEditTool::kAdd, '3', DG::Key::Option, 0, 0},
    {CWoxAddEditTool::kSwap, '4', DG::Key::Option, 0, 0},
    {CWoxAddEditTool::kDumpParams, '7', DG::Key::Option, 0, 0},
    {CWoxAddEditTool::kDumpRefs, '8', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// Null as long as there is no add-on environment, so callers test the result before they use it.
vx::CAcadElemNotify* Notifier()
{
    CWoxEnv* env = GetWoxEnv();
    return env != nullptr ? env->GetNotifier() : nullptr;
}

std::string ItemText(const DG::Item& item)
{
    char buffer[512] = "";
    GetItemTextA(item, buffer, sizeof buffer);
    return buffer;
}

// Fills the popup with the texts and selects the item (1 when out of range).
void FillPopup(UC::UC257& popup, const std::vector<std::string>& texts, int32_t select)
{
    UC257ItemList list;
    list.Resize(int32_t(texts.size()));
    // List slots count from 0 and popup items from 1: texts[0] becomes item 1. Code that turns a
    // choice back into an index therefore subtracts 1.
    for (size_t i = 0; i < texts.size(); ++i)
        list.SetItem(int32_t(i), texts[i].c_str(), 0, 0);
    list.Apply(popup);
    UC257SelectOrFirst(popup, select, int32_t(texts.size()));
}

// The plank handler of a selected element when it is a plank of the plank part.
// Whether the element is a library-part object of the plank part.
bool IsPlankPartObject(const API_Element& elem)
{
    return elem.header.typeID == API_ObjectID &&
           GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(elem), WoxSettings().PlankSubtype());
}

// Null for an element that is not an object and for a piece whose handler is of another class,
// which the dynamic_cast filters out. Callers must test the result.
CWoxPlankHandlerPlank* PlankOf(const API_Element& elem)
{
    if (elem.header.typeID != API_ObjectID)
        return nullptr;
    return dynamic_cast<CWoxPlankHandlerPlank*>(WoxSettings().FindPlankHandler(elem.header.guid, true));
}

// Whether nothing is selected in the host.
bool HostSelectionEmpty()
{
    API_SelectionInfo info{};
    GSHandle neigs = nullptr;
    // A failed query counts as an empty selection. The answer is kept in a local because both
    // handles, which belong to the caller after the query, still have to be released before
    // returning.
    const bool empty = ACAPI_Selection_Get(&info, &neigs, false) != NoError || info.sel_nElem == 0;
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.coords));
    BMKillHandle(&neigs);
    return empty;
}

// Counts the filling of items, whose change events are then not the user's.
struct Filling {
    // A count and not a flag, because fillings nest: LoadSettings holds one while FillFromSettings
    // and UpdateItems add their own. The handlers stay muted until the outermost one ends, and the
    // destructor lowers the count even when an exception leaves the scope.
    int32_t& count;
    explicit Filling(int32_t& c) : count(c) { ++count; }
    ~Filling() { --count; }
};

}  // namespace

CWoxAddEditTool::CWoxAddEditTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kAddEditPageHotKeys),
      add_(*this, kAdd),
      plankType_(*this, kPlankType),
      width_(*this, kWidth),
      height_(*this, kHeight),
      maxLen_(*this, kMaxLen),
      anchor_(*this, kAnchor),
      level_(*this, kLevel),
      length_(*this, kLength),
      levelLabel_(*this, kLevelLabel),
      levelRef_(*this, kLevelRef),
      tilt_(*this, kTilt),
      rotation_(*this, kRotation),
      layer_(*this, kLayer),
      usage_(*this, kUsage),
      typeText_(*this, kTypeText),
      targets_(*this, kTargets),
      swap_(*this, kSwap),
      status_(*this, kStatus),
      giveIds_(*this, kGiveIds),
      pick_(*this, kPick),
      planeChoice_(*this, kPlaneChoice),
      reset_(*this, kReset),
      mcTools_(*this, kMcTools),
      levelPoint_(*this, kLevelPoint),
      force_(*this, kForce),
      forcedId_(*this, kForcedId),
      presets_(*this, kPresets),
      levelUI_(levelRef_, level_)
{
    AttachItems(true);
    if (vx::CAcadElemNotify* notifier = Notifier())
        notifier->AddListener(this, 0);
    // Registers the layer chooser with the host: the attribute kind it lists, the page it sits on
    // and its item number.
    API_UCCallbackType chooser{};
    chooser.type = kLayerAttrType;
    chooser.dialogID = DG::TabPage::GetId();
    chooser.itemID = kLayer;
    ACAPI_Interface(APIIo_SetUserControlCallbackID, &chooser, nullptr, nullptr);
}

CWoxAddEditTool::~CWoxAddEditTool()
{
    // Saved while the items can still be read. An exception must not leave a destructor, so a
    // failure is logged and the teardown goes on.
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
    // The notifier was given this object's address; without the removal it would go on calling a
    // page that no longer exists.
    if (vx::CAcadElemNotify* notifier = Notifier())
        notifier->RemoveListener(this);
    AttachItems(false);
}

// One list serves both attaching and detaching, so the two cannot drift apart: an item added here
// is handled in the constructor and the destructor alike. Texts that are written but send no
// events used here, such as the status line, are left out.
void CWoxAddEditTool::AttachItems(bool attach)
{
    auto both = [&](auto& item) {
        if (attach)
            item.Attach(*this);
        else
            item.Detach(*this);
    };
    for (DG::Button* b : {&add_, &swap_, &giveIds_, &pick_, &reset_})
        both(*b);
    for (DG::LengthEdit* e : {&width_, &height_, &maxLen_, &level_, &length_})
        both(*e);
    both(tilt_);
    both(rotation_);
    both(typeText_);
    both(forcedId_);
    both(force_);
    for (UC::UC257* u : {&plankType_, &anchor_, &levelRef_, &usage_, &planeChoice_, &mcTools_, &levelPoint_, &presets_})
        both(*u);
    both(layer_);
}

// --- settings

void CWoxAddEditTool::LoadSettings()
{
    Filling filling(filling_);
    CWoxSettings& settings = WoxSettings();
    // 1. and 2.
    settings.BlocksXml().ReloadIfChanged();
    // Taken once, from the untouched items. UpdateItems later swaps the level label's text and
    // doubles its height while a drawing plane is in use, so saving again on a later load could
    // keep the altered label as the original.
    if (!labelsSaved_) {
        addText_ = ItemText(add_);
        levelLabelText_ = ItemText(levelLabel_);
        levelLabelHeight_ = short(levelLabel_.GetHeight());
        labelsSaved_ = true;
    }
    // 3.
    UC257FillFromCsv((settings.GetResStdString(kSidesText) + "," + settings.GetResStdString(kPlaneClickText)).c_str(),
                     planeChoice_, 0);
    // 4. The machining tools: the two commands, then the script tools of the settings.
    std::vector<std::string> tools{settings.GetResStdString(kMcToolsSelectText)};
    const std::string commands = settings.GetResStdString(kMcToolsText);
    for (int32_t i = 0; i < 2; ++i) {
        // A new writable copy is made for each pass, so whatever the tokenizer does to its buffer
        // cannot spoil the search for the second command.
        std::vector<char> text(commands.begin(), commands.end());
        text.push_back('\0');
        const char* token = GetTokenN(text.data(), i, ',');
        if (token != nullptr && token[0] != '\0')
            tools.push_back(token);
    }
    mcToolNodes_.clear();
    // With the heading and both commands present, tools holds 3 texts, so the first script tool is
    // entry 4 and entry 5 is mcToolNodes_[1]. RunMcToolMenu undoes the same sum, which is why
    // nodes and texts must be added in step.
    firstMcToolEntry_ = int32_t(tools.size()) + 1;
    XmlNode node = XmlFindPath(settings.BlocksXml().Tree(), "settings/mctools");
    XmlChildIter it(node);
    for (XmlNode tool; it.Get(tool); it.Next()) {
        if (std::strcmp(tool.Name(), "mctool") != 0)
            continue;
        mcToolNodes_.push_back(tool);
        tools.push_back(GetLangAttrText(tool, "name"));
    }
    FillPopup(mcTools_, tools, 1);
    // The anchor grid and the level point, by number.
    FillPopup(anchor_, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 8);
    FillPopup(levelPoint_, {"1", "2", "3"}, 3);
    // 5.
    FillFromSettings();
    // Comes last, so that the values of a selected plank replace the stored ones just shown.
    LoadFromSelection();
}

// Shows the stored record and rebuilds the popups that depend on the settings file, so it serves
// the first load and a later reload. It ends in UpdateItems, which saves the items again: a value
// not yet shown by then would have its stored copy overwritten by the item's old content.
void CWoxAddEditTool::FillFromSettings()
{
    Filling filling(filling_);
    CWoxSettings& settings = WoxSettings();
    AddEditSettings record;
    record.Read();
    // 1.
    settings.BlocksXml().FillMaterialPopup(plankType_, record.plankType);
    force_.SetState(record.forceTypeId != 0);
    SetItemTextA(forcedId_, record.forcedTypeId);
    // 2.
    FillPresetPopup(record);
    // 3. The usage types: entry k of the popup stands for id k of the list.
    usageIds_.clear();
    std::vector<std::string> names;
    XmlNode types = XmlFindPath(settings.BlocksXml().Tree(), "settings/usagetypes");
    XmlChildIter it(types);
    for (XmlNode type; it.Get(type); it.Next()) {
        if (std::strcmp(type.Name(), "usagetype") != 0)
            continue;
        const std::string id = XmlFindAttr(type, "id"), name = XmlFindAttr(type, "name");
        if (id.empty() || name.empty())
            continue;
        // Both lists grow together, and a type lacking an id or a name enters neither; otherwise
        // the popup entry would point at the wrong id.
        usageIds_.push_back(id);
        names.push_back(name);
    }
    // Keeps the popup from being empty. This blank entry has no id behind it, and the range check
    // against usageIds_ in UserControlChanged makes choosing it do nothing.
    if (names.empty())
        names.push_back("");
    FillPopup(usage_, names, 1);
    // 4.
    levelUI_.Init(record.levelRef, record.level, false);
    // 5.
    width_.SetValue(record.width);
    height_.SetValue(record.height);
    // A stored 0 is read as no maximum length set, and the configured default is shown in its
    // place.
    maxLen_.SetValue(record.maxLen != 0.0 ? record.maxLen : WoxEnvOwn().ConfigRecord().defPlankValue);
    // The numbers in these two popups start at 1, so a stored 0 means that no choice was kept. The
    // fallbacks 8 and 3 are the entries LoadSettings selects when it fills the popups.
    UC257SelectOrFirst(anchor_, record.anchor != 0 ? record.anchor : 8, -1);
    UC257SelectOrFirst(levelPoint_, record.levelPoint != 0 ? record.levelPoint : 3, -1);
    length_.SetValue(record.length);
    tilt_.SetValue(record.tilt);
    rotation_.SetValue(record.rotation);
    SetItemTextA(typeText_, record.typeText);
    char name[256] = "";
    Utf8ToAnsi(record.layerName, name, int(sizeof name));
    API_Attr_Head head{};
    head.typeID = API_LayerID;
    std::snprintf(head.name, sizeof head.name, "%s", name);
    // The record keeps the layer by name, since an attribute's index can differ from one project
    // to another. A blank name, or one this project does not have, selects layer 1.
    layer_.SetValue(name[0] != '\0' && ACAPI_Attribute_Search(&head) == NoError ? head.index : 1);
    UC257SelectOrFirst(planeChoice_, record.planeChoice + 1, -1);
    // 6.
    UpdateItems(true);
}

void CWoxAddEditTool::SaveSettings()
{
    AddEditSettings record;
    // Read before the items are copied in, because the record also holds what no item shows, such
    // as the presets; writing a blank record would lose them.
    record.Read();
    const auto& materials = WoxSettings().BlocksXml().ListedMaterials();
    const int32_t m = plankType_.GetValue();
    // With no valid material chosen, the stored plank type is kept instead of being blanked.
    if (m >= 1 && m <= int32_t(materials.size()))
        SetTextField(record.plankType, sizeof record.plankType, materials[size_t(m - 1)]->Id().c_str());
    record.forceTypeId = force_.IsChecked() ? 1 : 0;
    SetTextField(record.forcedTypeId, sizeof record.forcedTypeId, ItemText(forcedId_).c_str());
    record.width = width_.GetValue();
    record.height = height_.GetValue();
    record.maxLen = maxLen_.GetValue();
    SetTextField(record.typeText, sizeof record.typeText, ItemText(typeText_).c_str());
    record.anchor = uint8_t(anchor_.GetValue());
    record.levelPoint = uint8_t(levelPoint_.GetValue());
    record.levelRef = LevelRefCode();
    record.level = level_.GetValue();
    record.length = length_.GetValue();
    record.tilt = tilt_.GetValue();
    record.rotation = rotation_.GetValue();
    // Stored counting from 0, while the popup counts from 1: item 3 is saved as 2, and
    // FillFromSettings adds the 1 back. The max matters when nothing is chosen: 0 - 1 would become
    // 255 in the byte.
    record.planeChoice = uint8_t(std::max(0, planeChoice_.GetValue() - 1));
    // The layer's name comes as UTF-8, as the record keeps it.
    char layerName[512] = "";
    // If the name cannot be had, the record keeps the layer name it was read with.
    GSErrCode e = WXMISC_GetLayerName(int16_t(layer_.GetValue()), layerName, int(sizeof layerName));
    if (e == NoError)
        SetUtf8Field(record.layerName, sizeof record.layerName, layerName);
    record.Write();
}

int32_t CWoxAddEditTool::LevelRefCode() const
{
    int32_t entry = levelRef_.GetValue();
    // The popup may hold no valid choice; the first entry's code is then used.
    if (entry < 1 || entry > 16)
        entry = 1;
    return levelUI_.ChoiceCode(entry);
}

bool CWoxAddEditTool::ReloadIfChanged()
{
    // Saved before the refill, because FillFromSettings shows the record: values typed since the
    // last save would otherwise be replaced by older ones. The result tells whether the items were
    // refilled.
    SaveSettings();
    if (!WoxSettings().BlocksXml().ReloadIfChanged())
        return false;
    FillFromSettings();
    return true;
}

PlaneEq CWoxAddEditTool::GetLevelPlane()
{
    PlaneEq plane{0, 0, 1, 0};
    if (GetUsableDrawingPlane(plane))
        return plane;
    // A level surface written as z + d = 0: a reference level of 3 gives d = -3, the horizontal
    // plane at z = 3.
    plane.d = -levelUI_.GetRefLevel(0);
    return plane;
}

void CWoxAddEditTool::FillPresetPopup(const AddEditSettings& record)
{
    CWoxSettings& settings = WoxSettings();
    // The popup holds a heading, the presets and a closing save entry. With three presets, entry 1
    // is the heading, 2 to 4 are the presets and 5 saves; ChoosePreset relies on this order.
    std::vector<std::string> texts{settings.GetResStdString(kPresetSelectText)};
    for (int32_t i = 0; i < record.PresetCount(); ++i)
        texts.push_back(record.presets[i].name);
    texts.push_back(settings.GetResStdString(kPresetSaveText));
    FillPopup(presets_, texts, 1);
}

// Answers from the state UpdateItems last recorded and does not ask the host, so UpdateItems has
// to run first wherever the selection may have changed.
bool CWoxAddEditTool::SomethingSelected() const { return !selectionEmpty_; }

// Brings the enabling of the items in line with the selection, the material and the drawing plane.
// With copySizes, a material's own width and height replace the shown ones unless the type is
// forced; callers pass false when a size was just typed or came from a plank.
void CWoxAddEditTool::UpdateItems(bool copySizes)
{
    Filling filling(filling_);
    // 1.
    selectionEmpty_ = HostSelectionEmpty();
    UpdateStatus(&targets_, false, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Saved and read back at once, so the decisions below rest on what the items hold now.
    SaveSettings();
    AddEditSettings record;
    record.Read();
    const bool force = record.forceTypeId != 0;
    // 2.
    forcedId_.SetStatus(force);
    // 3. Without a material the rest waits: sizes stay as typed.
    CWoxMaterialPtr material = WoxSettings().BlocksXml().FindMaterial(record.plankType);
    if (material == nullptr)
        return;
    // 4.
    if (!force)
        SetItemTextA(forcedId_, material->Id().c_str());
    // 5.
    auto sizeItem = [&](DG::LengthEdit& item, double size) {
        // A material with a size of its own locks the item unless the type is forced. With a
        // thickness of 0.05 and no forcing, the width is disabled and, with copySizes, shows 0.05;
        // with a thickness of 0 the width stays open and keeps what was typed.
        if (size > 1e-5) {
            item.SetStatus(force);
            if (copySizes && !force)
                item.SetValue(size);
        } else {
            item.Enable();
        }
    };
    sizeItem(width_, material->Thickness());
    sizeItem(height_, material->Height());
    // 6.
    PlaneEq plane{};
    if (!GetUsableDrawingPlane(plane)) {
        reset_.Disable();
        // Whether the reference popup is visible doubles as the record of which label is up, so
        // text and height change just when a plane comes or goes, not on each refresh.
        if (!levelRef_.IsVisible()) {
            SetItemTextA(levelLabel_, levelLabelText_.c_str());
            levelLabel_.SetHeight(levelLabelHeight_);
            levelRef_.Show();
        }
    } else {
        reset_.Enable();
        if (levelRef_.IsVisible()) {
            levelRef_.Hide();
            SetItemTextA(levelLabel_, WoxSettings().GetResStdString(kPlaneLevelText).c_str());
            levelLabel_.SetHeight(levelLabelHeight_ * 2);
        }
    }
    // 7.
    pick_.SetStatus(SomethingSelected() || planeChoice_.GetValue() > 6);
    // Adding needs an empty selection, the condition AddPlank tests again before it asks for
    // points.
    add_.SetStatus(!SomethingSelected());
    // A second save, as the type id and the sizes may have been taken from the material since the
    // first.
    SaveSettings();
}

// --- the selection

void CWoxAddEditTool::LoadFromSelection()
{
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ObjectID, false, false, false, true);
    API_Element elem{};
    // With several objects selected, the last one collected is shown. With none, or one that
    // cannot be read, the items keep their values apart from the material's id and sizes.
    if (selected.GetCount() == 0 || selected.GetElem(selected.GetCount() - 1, elem) != NoError) {
        UpdateItems(true);
        return;
    }
    LoadFromPlank(elem);
}

void CWoxAddEditTool::LoadFromPlank(const API_Element& elem)
{
    // 1.
    UpdateItems(true);
    try {
        Filling filling(filling_);
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        CWoxPlankHandlerPlank* plank = PlankOf(elem);
        if (plank == nullptr)
            return;
        // 2.
        char base[64] = "", id[64] = "";
        // The base id chooses the entry in the material popup, the full id goes into the type
        // field, and the returned flag sets the force box. All three must be in place before
        // UpdateItems below, which decides from them whether the sizes are locked.
        const bool forced = plank->GetMatIdBase(base, sizeof base);
        plank->GetMatId(id, sizeof id);
        WoxSettings().BlocksXml().FillMaterialPopup(plankType_, base);
        SetItemTextA(forcedId_, id);
        force_.SetState(forced);
        width_.SetValue(plank->GetWidth());
        height_.SetValue(plank->GetHeight());
        double maxLen = 0.0;
        // A plank without this parameter leaves the item as it was.
        if (plank->GetParams().GetNum("iMaxLen", maxLen))
            maxLen_.SetValue(maxLen);
        char usage[64] = "";
        plank->GetParams().GetStr("iUsageId", usage, sizeof usage);
        // A usage that matches no listed id leaves the popup at entry 1; the text field below
        // still shows the plank's own text, and that text is what an edit applies.
        int32_t entry = 1;
        for (size_t i = 0; i < usageIds_.size(); ++i)
            if (StrCmpNoCase(usageIds_[i].c_str(), usage) == 0) {
                entry = int32_t(i) + 1;
                break;
            }
        UC257SelectOrFirst(usage_, entry, -1);
        SetItemTextA(typeText_, usage);
        length_.SetValue(plank->GetLength());
        double tilt = 0.0, rotation = 0.0;
        if (PlankAngles(*plank, &tilt, &rotation, false)) {
            tilt_.SetValue(tilt);
            rotation_.SetValue(rotation);
        }
        layer_.SetValue(plank->Elem().header.layer);
        ShowPlankLevel(&elem);
        // False keeps the plank's own width and height on show; true would put the material's
        // sizes over them.
        UpdateItems(false);
    } catch (const std::exception& e) {
        // 3.
        WoxSettings().LogException(e);
    }
}

// Shows how high the plank's anchor lies over the level plane. Without an element it takes the
// last selected object. The items are saved first because the anchor and the level point are taken
// from the record.
void CWoxAddEditTool::ShowPlankLevel(const API_Element* elem)
{
    SaveSettings();
    AddEditSettings record;
    record.Read();
    API_Element last{};
    if (elem == nullptr) {
        vx::CElemListHolderNoDup selected;
        selected.CollectSelection(API_ObjectID, false, false, false, true);
        if (selected.GetCount() == 0 || selected.GetElem(selected.GetCount() - 1, last) != NoError)
            return;
        elem = &last;
    }
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(elem->header.guid, false);
    if (piece == nullptr)
        return;
    Filling filling(filling_);
    // Asked with level 0, AnchorLevelValue gives the move along the normal that would bring the
    // anchor onto the plane. An anchor 2.5 above it gives -2.5, and the negation shows 2.5.
    level_.SetValue(-AnchorLevelValue(*piece, GetLevelPlane(), record.anchor, record.levelPoint, 0.0));
    SaveSettings();
}

void CWoxAddEditTool::OnSelectionChanged(const API_Element*, const API_Neig*)
{
    LogCallbackErrors([&] { LoadFromSelection(); });
}

void CWoxAddEditTool::OnProjectEvent(int32_t, int32_t)
{
    LogCallbackErrors([&] {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        UpdateItems(true);
    });
}

bool CWoxAddEditTool::GetNoSelectionHint(char* buffer, size_t length)
{
    WoxSettings().GetResString(buffer, length, kNoSelectionText);
    return true;
}

bool CWoxAddEditTool::GetSelectionHint(char* buffer, size_t length)
{
    std::string value = "?";
    try {
        API_DatabaseInfo saved{};
        SaveDatabase(saved, GetCurrentWindowType() != APIWind_FloorPlanID);
        // Puts the database back on leaving the block, also when an exception does so. The
        // environment declared after it is destroyed first, so it ends before the database is
        // switched back.
        struct Restore {
            API_DatabaseInfo& db;
            ~Restore() { RestoreDatabaseAndClear(db); }
        } restore{saved};
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        vx::CElemListHolderNoDup selected;
        selected.CollectSelection(API_ZombieElemID, false, false, false, true);
        // Runs from the last element to the first, so the hint tells the length of the last piece
        // found. The test comes before the decrement: three elements give 2, 1, 0, and an empty
        // list ends at once without using a wrapped index.
        for (size_t i = selected.GetCount(); i-- > 0;) {
            API_Element elem{};
            if (selected.GetElem(i, elem) != NoError)
                continue;
            if (IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(elem.header.guid, false)) {
                CWoxBottomLine3D line;
                piece->GetBottomLine3D(line, 0);
                char text[64] = "";
                FormatValueInUnits(line.length, kUnitLength, text, sizeof text, kUnitPrefsWorking, nullptr);
                value = text;
                break;
            }
        }
    } catch (const std::exception&) {
        value = "?";
    }
    WoxSettings().FormatResString(buffer, length, kSelectionText, value.c_str());
    return true;
}

// --- commands

void CWoxAddEditTool::OnCommand(int32_t id)
{
    try {
        // Done before the command is chosen, so that it works with a settings file changed in the
        // meantime and with the items saved.
        ReloadIfChanged();
        SetItemTextA(status_, "");
        switch (id) {
        case kAdd:
            AddPlank();
            break;
        case kSwap:
            SwapDirection();
            break;
        case kGiveIds:
            RenumberPlanks(&status_);
            break;
        case kPick:
            // The popup counts from 1 and PickPlane takes the choice counting from 0. The
            // selection is loaded afterwards whatever the result, since a new plane changes what
            // the shown level is measured from.
            if (!PickPlane(*this, planeChoice_.GetValue() - 1))
                SetItemTextA(status_, WoxSettings().GetResStdString(kNothingDoneText).c_str());
            LoadFromSelection();
            break;
        case kReset:
            ResetPlane(*this);
            LoadFromSelection();
            break;
        case kDumpParams:
            DumpSelectedParams();
            break;
        case kDumpRefs:
            DumpPlankRefs();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
}

void CWoxAddEditTool::ShowHelp() { WoxSettings().OpenHelp("qppalplankedit"); }

void CWoxAddEditTool::AddPlank()
{
    // 1.
    if (InputInProgress())
        return;
    // The add command holds the add-on's input flag for its whole run.
    CWoxInputInProgressScope flag;
    // 2. A layer the user would not have, or that cannot be made, stops the add before
    // any point is asked for.
    CWoxOpEnv env;
    PlankCreateContext context(this, &env);
    if (!context.Prepare(true))
        return;
    // 3.
    const bool empty = HostSelectionEmpty();
    GetLibPartIndexX(WoxSettings().PlankSubtype());
    // The hot key can reach this point as well as the button, so the selection is tested here too
    // and not left to the button's enabling.
    if (!empty)
        return;
    // 4.
    CWoxPlankHandlerPlank* plank = context.InputPlank();
    if (plank == nullptr)
        return;
    // The input is over before the undoable command opens, so a cancelled input has already
    // returned and leaves no empty undo step.
    RunUndoableCommand([&] {
        env.Begin(false);
        CloseCommandEnv(env);
    });
    // 5. With Alt held the new plank is selected and shown.
    if (IsModifierKeyDown(1)) {
        API_Element elem{};
        elem.header.guid = plank->Guid();
        WXMISC_SelectElemByGuid(elem.header.guid, 0);
        if (vx::CAcadElemNotify* notifier = Notifier())
            notifier->CheckSelectionChange(nullptr, nullptr);
        // The element holds nothing but its guid so far; the rest is read from the host before the
        // page shows it.
        if (ACAPI_Element_Get(&elem) == NoError)
            LoadFromPlank(elem);
    }
}

// Ends an exception here by reporting it, so callers such as ChoosePreset can go on to refresh the
// items after a failed edit.
bool CWoxAddEditTool::EditSelectedSafe(uint32_t mask)
{
    try {
        return EditSelected(mask);
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
        return false;
    }
}

bool CWoxAddEditTool::EditSelected(uint32_t mask)
{
    CWoxSettings& settings = WoxSettings();
    // 1.
    CWoxOpEnv env;
    WaitCursor wait;
    GetLibPartIndexX(WoxSettings().PlankSubtype());
    // 2.
    SaveSettings();
    AddEditSettings record;
    record.Read();
    char layerName[256] = "";
    Utf8ToAnsi(record.layerName, layerName, int(sizeof layerName));
    int16_t layer = 0;
    // Runs before any plank is touched: if the layer cannot be had, the edit ends with nothing
    // changed.
    if (!EnsureLayer(layer, layerName, LanguageResId(2), true, nullptr, kLayerMayShow | kLayerMayUnlock))
        return false;
    // 3.
    vx::CElemListHolderNoDup list;
    list.CollectSelection(API_ZombieElemID, false, false, false, true);
    // Counted before the list may be gathered anew below, so the message at the end compares the
    // edited planks with what the user had selected.
    const int32_t n = int32_t(list.GetCount());
    if (settings.Prefs().autoUpdateOff == 0)
        CollectSelectedPlanks(list, kEditMask);
    // 4.
    int32_t edited = 0;
    API_Guid skipped = APINULLGuid;
    API_Element last{};
    bool any = false;
    const bool done = RunUndoableCommand([&] {
        env.Begin(false);
        for (size_t i = 0; i < list.GetCount(); ++i) {
            WaitCursor itemWait;
            API_Element elem{};
            if (list.GetElem(i, elem) != NoError)
                continue;
            last = elem;
            any = true;
            if (!IsPlankPartObject(elem)) {
                // Remembers the last element that was no plank object, so the log entry can point
                // at it.
                skipped = elem.header.guid;
                continue;
            }
            // A plank object whose handler cannot be had is left out without naming it.
            CWoxPlankHandlerPlank* plank = PlankOf(elem);
            if (plank == nullptr)
                continue;
            ++edited;
            ApplyMask(*plank, mask, record);
        }
        CloseCommandEnv(env);
        // With autoUpdateOff set, three selected elements of which one is no plank object give n =
        // 3 and edited = 2, and the entry names that one. Without such an element, the guid is
        // passed as null.
        if (n != edited)
            settings.LogElemResPrintf(skipped == APINULLGuid ? nullptr : &skipped, kOnlyPlanksEditedText, int(n),
                                      int(edited));
    });
    // 5.
    if (done && edited > 0 && any)
        LoadFromPlank(last);
    // True means the layer check was passed; it does not say that a plank was changed.
    return true;
}

// Applies the fields whose bits are set. The order counts: the level move comes before the anchor
// point is noted, so the correction at the end does not undo it, and the material comes before the
// sizes, so with both bits set the record's width and height have the last word.
void CWoxAddEditTool::ApplyMask(CWoxPlankHandlerPlank& plank, uint32_t mask, const AddEditSettings& record)
{
    // 1.
    if ((mask & kEditLevel) != 0) {
        const PlaneEq plane = GetLevelPlane();
        // The distance to move along the plane's normal to reach the wanted level. On a horizontal
        // plane, an anchor at 1.0 with a level of 2.5 gives t = 1.5 and a move of (0, 0, 1.5).
        const double t = AnchorLevelValue(plank, plane, record.anchor, record.levelPoint, level_.GetValue());
        plank.MoveBy(t * plane.a, t * plane.b, t * plane.c);
    }
    // 2.
    if ((mask & kEditLayer) != 0) {
        plank.Elem().header.layer = int16_t(layer_.GetValue());
        API_Element* m = plank.GetElemMask();
        // The host writes the fields whose mask bits are set, so without this the new layer would
        // stay in memory and not reach the element.
        std::memset(&m->header.layer, 0xFF, sizeof m->header.layer);
    }
    // 3. The anchor point before the edit.
    auto anchorPoint = [&] {
        // The body is built anew on each call; the second call below therefore measures the plank
        // as edited and not the shape it had before.
        CWoxPlankBody body(&plank);
        Vector3D p;
        body.bottomLine.GetAnchorPoint(body.bottomLine.p0, record.anchor, p);
        return p;
    };
    const Vector3D a0 = anchorPoint();
    // 4.
    vx::CParamHandler& params = plank.GetParams();
    if ((mask & kEditPlankType) != 0)
        plank.ChangeMaterial(record.plankType, nullptr);
    // With the force box clear, a null id is passed, so the plank takes the plain material without
    // a forced type id.
    if ((mask & kEditForceTypeId) != 0)
        plank.ChangeMaterial(record.plankType, record.forceTypeId != 0 ? record.forcedTypeId : nullptr);
    if ((mask & kEditWidth) != 0)
        plank.SetWidth(record.width);
    if ((mask & kEditHeight) != 0)
        plank.SetHeight(record.height);
    if ((mask & kEditMaxLen) != 0)
        params.SetNum("iMaxLen", record.maxLen);
    if ((mask & kEditTypeText) != 0)
        params.SetStr("iUsageId", record.typeText);
    if ((mask & kEditLength) != 0)
        plank.SetLength(record.length);
    if ((mask & kEditTilt) != 0) {
        // PlankAngles takes its angles by pointer, and its last argument chooses the direction:
        // true sets them here, false reads them in LoadFromPlank. The null stands for the angle
        // left alone.
        double tilt = record.tilt;
        PlankAngles(plank, &tilt, nullptr, true);
    }
    if ((mask & kEditRotation) != 0) {
        double rotation = record.rotation;
        PlankAngles(plank, nullptr, &rotation, true);
    }
    // 5. The anchor point stays where it was.
    if ((mask & (kEditPlankType | kEditForceTypeId | kEditWidth | kEditHeight | kEditRotation)) != 0) {
        // If the edit carried the anchor point from x = 2.00 to 2.03, the difference is -0.03 and
        // the plank is moved back by it. Length and tilt edits are not in the mask above and get
        // no such correction.
        const Vector3D move = a0 - anchorPoint();
        plank.MoveBy(move.x, move.y, move.z);
    }
}

void CWoxAddEditTool::SwapDirection()
{
    WaitCursor wait;
    int32_t swapped = 0, skipped = 0;
    const bool ran = CWoxToolCommand::Run(
        [&](CWoxPlankList& planks) {
            return ToolGatherTargets(planks, kSwapMask, &targets_, nullptr, 0, nullptr, nullptr);
        },
        [&](CWoxPlankList& planks) {
            for (size_t i = 0; i < planks.Count(); ++i) {
                IWoxPlankHandler* piece = planks.Entries()[i].piece;
                // An entry without a handler counts as skipped, just like a piece that refuses to
                // be reversed, so the two numbers add up to the entries gathered.
                if (piece != nullptr && piece->Reverse())
                    ++swapped;
                else
                    ++skipped;
            }
        },
        [&] {});
    if (ran)
        SetItemTextA(status_, WoxSettings().FormatResStdString(kSwappedText, int(swapped), int(skipped)).c_str());
}

// --- presets and tools

void CWoxAddEditTool::ChoosePreset(int32_t entry)
{
    // Entry 1 is the heading, and a popup without a choice gives less than that.
    if (entry <= 1)
        return;
    SaveSettings();
    AddEditSettings record;
    record.Read();
    // 1.
    AddEditPreset candidate{};
    // Starts as a preset made from the current items, named after the type id. This is what the
    // save entry stores; choosing an existing preset replaces it below.
    SetTextField(candidate.name, sizeof candidate.name, record.forcedTypeId);
    SetTextField(candidate.plankType, sizeof candidate.plankType, record.plankType);
    candidate.width = record.width;
    candidate.height = record.height;
    candidate.maxLen = record.maxLen;
    SetTextField(candidate.typeText, sizeof candidate.typeText, record.typeText);
    // 2. A preset of the list is applied (its plank type is not).
    const int32_t k = entry - 2;
    // With three presets, entry 3 gives k = 1, the second preset, while the save entry 5 gives k =
    // 3, an unused slot with a blank name, so the candidate stays as built. In a full list the
    // save entry gives k equal to the slot count, and the bound is tested first so that no slot
    // past the end is read.
    if (k < kAddEditPresetCount && record.presets[k].name[0] != '\0') {
        candidate = record.presets[k];
        {
            // The braces end the muting as soon as the items are filled, before the edit is sent.
            Filling filling(filling_);
            force_.SetState(true);
            SetItemTextA(forcedId_, candidate.name);
            width_.SetValue(candidate.width);
            height_.SetValue(candidate.height);
            maxLen_.SetValue(candidate.maxLen);
            SetItemTextA(typeText_, candidate.typeText);
        }
        // The muted handlers have not stored the new values, so the record is brought up to date
        // here.
        SaveSettings();
        EditSelectedSafe(kEditMaterial);
        UpdateItems(true);
        // The record was saved again by the calls above; pushing the preset into the earlier copy
        // and writing that would undo their changes.
        record.Read();
    }
    // 3.
    if (candidate.name[0] != '\0') {
        // An applied preset is pushed as well as a new one, so the list may change in both cases
        // and the popup is rebuilt. A blank name stops this, since a blank name marks an unused
        // slot.
        record.PushPreset(candidate);
        record.Write();
        FillPresetPopup(record);
    }
}

void CWoxAddEditTool::RunMcToolMenu(int32_t entry)
{
    // Entries 2 and 3 are the built-in commands and the later ones script tools; the heading,
    // entry 1, matches no branch.
    if (entry == 2) {
        RunEndingShapes();
    } else if (entry == 3) {
        RunHipValleyRafter();
    } else if (entry >= firstMcToolEntry_ && entry - firstMcToolEntry_ < int32_t(mcToolNodes_.size())) {
        SetItemTextA(status_, "");
        RunMcTool(mcToolNodes_[size_t(entry - firstMcToolEntry_)]);
    }
}

void CWoxAddEditTool::RunMcTool(const XmlNode& node)
{
    CWoxElemParentLua lua;
    CWoxOpEnv env;
    std::string status;
    RunUndoableCommand([&] {
        env.Begin(false);
        CWoxElemLua::RunFromXml(lua, node);
        // A script reports back through this global. It is fetched while the command runs and
        // shown once the command has ended.
        lua.GetGlobalStr("gsStatus", status);
        CloseCommandEnv(env);
    });
    SetItemTextA(status_, status.c_str());
}

// --- dumps

void CWoxAddEditTool::DumpSelectedParams()
{
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ZombieElemID, false, false, false, true);
    API_Element elem{};
    // Just the first selected element is dumped.
    if (selected.GetCount() == 0 || selected.GetElem(0, elem) != NoError)
        return;
    vx::CParamHandlerDiscard params;
    if (!params.OpenElem(elem, false))
        return;
    CWoxSettings& settings = WoxSettings();
    // Decides which member of the parameter's value is read, the text or the number; for arrays
    // the same test picks the kind of array to bind. Reading the wrong member would print
    // nonsense.
    auto isText = [](const API_AddParType& p) {
        return p.typeID == APIParT_CString || p.typeID == APIParT_Separator || p.typeID == APIParT_Title ||
               p.typeID == APIParT_Undef;
    };
    char line[1024];
    for (int32_t i = 0; i < params.GetParamCount(); ++i) {
        API_AddParType* p = params.GetParamByIndex(i);
        if (p == nullptr)
            continue;
        std::string text = p->name;
        if (p->typeMod != API_ParArray) {
            if (isText(*p))
                text += "=" + U16ToAnsi(p->value.uStr) + "\n";
            else {
                // Numbers of all kinds are held as reals, so a whole 3 is printed as 3.0000.
                std::snprintf(line, sizeof line, "=%.4f\n", p->value.real);
                text += line;
            }
        } else {
            text += "\n";
            // One row a line with one column, else the row's columns on one line.
            auto rows = [&](const vx::CParamNumArray& array, auto cell) {
                const int32_t n = array.RowCount(), m = array.ColCount();
                // Rows and columns count from 1. A 2 by 1 array gives the lines [1] and [2]; a 2
                // by 2 one puts [1][1] and [1][2] on one line, separated by tabs. A cell too long
                // for the line buffer is cut, not overrun.
                for (int32_t r = 1; r <= n; ++r) {
                    for (int32_t c = 1; c <= m; ++c) {
                        if (m == 1)
                            std::snprintf(line, sizeof line, "  [%d]=%s\n", int(r), cell(r, c).c_str());
                        else
                            std::snprintf(line, sizeof line, "  [%d][%d]=%s\t", int(r), int(c), cell(r, c).c_str());
                        text += line;
                    }
                    if (m > 1)
                        text += "\n";
                }
            };
            if (isText(*p)) {
                vx::CParamStrArray array;
                array.Bind(p, &params);
                rows(array, [&](int32_t r, int32_t c) { return U16ToAnsi(array.GetCell(r, c)); });
            } else {
                vx::CParamNumArray array;
                array.Bind(p, &params);
                rows(array, [&](int32_t r, int32_t c) {
                    char number[64];
                    std::snprintf(number, sizeof number, "%.4f", array.GetCell(r, c));
                    return std::string(number);
                });
            }
        }
        // One log entry for each parameter, tied to the element by its guid.
        settings.LogElemMessage(&elem.header.guid, text.c_str());
    }
}

void CWoxAddEditTool::DumpPlankRefs()
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ZombieElemID, false, false, false, true);
    CWoxSettings& settings = WoxSettings();
    for (size_t i = 0; i < selected.GetCount(); ++i) {
        API_Element elem{};
        if (selected.GetElem(i, elem) != NoError)
            continue;
        IWoxPlankHandler* piece = settings.FindPlankHandler(elem.header.guid, false);
        if (piece == nullptr)
            continue;
        std::string text = "**********************\nPlank guid=" + GS::GuidToString(elem.header.guid) + "\n";
        char line[256];
        const CWoxElemRefSet& refs = piece->GetElemRefs();
        for (const CWoxElemRef& ref : refs.Refs()) {
            std::snprintf(line, sizeof line, "%d:\t%s\tcElemFlags=%02X\n", int(ref.kind),
                          GS::GuidToString(ref.guid).c_str(), unsigned(ref.flags));
            text += line;
        }
        std::snprintf(line, sizeof line, "total %d pcs\n", int(refs.Count()));
        text += line;
        settings.LogElemMessage(nullptr, text.c_str());
        // Ends with the first selected element that has a handler; elements before it without one
        // were passed over.
        return;
    }
}

// --- item events

void CWoxAddEditTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxAddEditTool::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    if (filling_ > 0 || ev.GetSource() == nullptr)
        return;
    const short id = ev.GetSource()->GetId();
    ReportCallbackErrors([&] {
        // Refreshes the selection state and the locks before they are asked about below. False is
        // needed here: true would replace a size just typed with the material's.
        UpdateItems(false);
        const bool selected = SomethingSelected();
        switch (id) {
        case kWidth:
            // A disabled width belongs to the material, so it is not sent to the planks as an
            // edit.
            if (width_.IsEnabled() && selected)
                EditSelectedSafe(kEditWidth);
            break;
        case kHeight:
            if (height_.IsEnabled() && selected) {
                ShowPlankLevel(nullptr);
                EditSelectedSafe(kEditHeight);
            }
            break;
        case kMaxLen:
            if (selected)
                EditSelectedSafe(kEditMaxLen);
            break;
        case kLevel:
            if (selected)
                EditSelectedSafe(kEditLevel);
            break;
        case kLength:
            if (length_.IsEnabled() && selected)
                EditSelectedSafe(kEditLength);
            break;
        case kTilt:
            if (selected) {
                ShowPlankLevel(nullptr);
                EditSelectedSafe(kEditTilt);
            }
            break;
        case kRotation:
            if (selected)
                EditSelectedSafe(kEditRotation);
            break;
        default:
            break;
        }
    });
}

void CWoxAddEditTool::TextEditChanged(const DG::TextEditChangeEvent& ev)
{
    if (filling_ > 0 || ev.GetSource() == nullptr)
        return;
    const short id = ev.GetSource()->GetId();
    ReportCallbackErrors([&] {
        SaveSettings();
        // Sent even with nothing selected: the command then changes nothing.
        if (id == kTypeText)
            EditSelectedSafe(kEditTypeText);
        else if (id == kForcedId)
            EditSelectedSafe(kEditMaterial);
    });
}

void CWoxAddEditTool::CheckItemChanged(const DG::CheckItemChangeEvent&)
{
    if (filling_ > 0)
        return;
    ReportCallbackErrors([&] {
        SaveSettings();
        // Ticking the box changes no plank; it just unlocks the items. Clearing it puts the
        // material's id and sizes back, saves them and applies them to the selection.
        if (!force_.IsChecked()) {
            UpdateItems(true);
            SaveSettings();
            EditSelectedSafe(kEditMaterial);
        }
        UpdateItems(false);
    });
}

void CWoxAddEditTool::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    if (filling_ > 0 || ev.GetSource() == nullptr)
        return;
    const short id = ev.GetSource()->GetId();
    ReportCallbackErrors([&] {
        // The choice is taken before a reloaded settings file refills the menus.
        const int32_t presetEntry = presets_.GetValue();
        const int32_t toolEntry = mcTools_.GetValue();
        // Every popup first takes in a changed settings file and the page's state.
        ReloadIfChanged();
        UpdateItems(true);
        if (id == kPresets) {
            const int32_t entry = presetEntry;
            try {
                ChoosePreset(entry);
            } catch (...) {
                // The popup works as a menu, so it returns to its heading even after a failure;
                // otherwise the same entry could not be chosen again.
                UC257SelectOrFirst(presets_, 1, -1);
                throw;
            }
            UC257SelectOrFirst(presets_, 1, -1);
            return;
        }
        if (id == kMcTools) {
            // Goes back to the heading before the tool runs, so a failing tool cannot leave the
            // menu on its entry. The entry to run was read earlier.
            UC257SelectOrFirst(mcTools_, 1, -1);
            RunMcToolMenu(toolEntry);
            return;
        }
        const bool selected = SomethingSelected();
        switch (id) {
        case kPlankType:
            if (!selected) {
                const auto& materials = WoxSettings().BlocksXml().ListedMaterials();
                const int32_t m = plankType_.GetValue();
                if (m >= 1 && m <= int32_t(materials.size())) {
                    // Without a selection, the new material's maximum length is offered for the
                    // next plank. The muting keeps this from being handled as a length typed by
                    // the user.
                    Filling filling(filling_);
                    maxLen_.SetValue(materials[size_t(m - 1)]->MaxLen());
                }
                SaveSettings();
            } else {
                ShowPlankLevel(nullptr);
                EditSelectedSafe(kEditPlankType);
            }
            break;
        case kAnchor:
        case kLevelRef:
        case kLevelPoint:
            // These choices move no plank: they change how the level is measured, so the level
            // shown for the last selected object is worked out anew.
            if (selected)
                ShowPlankLevel(nullptr);
            break;
        case kLayer:
            if (selected)
                EditSelectedSafe(kEditLayer);
            break;
        case kUsage: {
            const int32_t entry = usage_.GetValue();
            if (entry >= 1 && entry <= int32_t(usageIds_.size())) {
                {
                    Filling filling(filling_);
                    // Muted, because TextEditChanged would otherwise send the same edit that
                    // follows below, and the planks would be changed twice.
                    SetItemTextA(typeText_, usageIds_[size_t(entry - 1)].c_str());
                }
                SaveSettings();
                EditSelectedSafe(kEditTypeText);
            }
            break;
        }
        default:
            break;
        }
    });
}
