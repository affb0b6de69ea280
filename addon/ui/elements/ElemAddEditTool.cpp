/*
 * Drives the page that creates and edits composite elements: it shows the stored settings, follows
 * the selection, and turns item events into commands or into changes of the selected elements.
 * Commands pass through DoCommand, which saves the page, reloads what has changed and then calls
 * RunCommand; value changes go through SaveAndApply, which writes the settings record and applies
 * one kind of change. Stored levels are absolute while the fields show them relative to the
 * reference level. Methods that write to items raise the filling_ counter, so that the events this
 * causes are not taken for user input.
 */
#include "ui/elements/ElemAddEditTool.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "ApiDialogs.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemTypeInfo.h"
#include "elements/templates/ElemTemplates.h"
#include "geometry/ElemModelCut.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUiHelpers.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/XmlBase.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LayerStates.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/Units.h"
#include "ui/base/ToolPaletteBase.h"
#include "ui/elements/ElemSources.h"

namespace {

// Entries of the main string list.
constexpr int32_t kEmptyText = 16;
constexpr int32_t kShowText = 37;
// This entry holds one line for each source kind, with the choices of a line separated by tabs;
// UpdateAnchorTexts takes it apart.
constexpr int32_t kSourceAnchorsText = 67;
constexpr int32_t kWorkedOnText = 72;
constexpr int32_t kUpdateOpeningsText = 120;
constexpr int32_t kRecreateBoardingText = 155;
constexpr int32_t kOwnTypesText = 165;
constexpr int32_t kUnknownTypeText = 169;
// The host's attribute kind of layers for its chooser control.
constexpr int32_t kElemLayerAttrType = 18;
// Anchor positions closer than this are the same place.
constexpr double kAnchorEps = 0.0005;
const char* const kAnchorChangedText = "Anchor offset changed - please check";

// The table goes to the base class without a count and closes with a row of zeros. kAutomation has
// no item among those the constructor sets up; its key switches the update automation.
const CWoxHotKeyDef kElemAddEditHotKeys[] = {
    {CWoxElemAddEditTool::kGetMarquee, '2', DG::Key::Option, 0, 0},
    {CWoxElemAddEditTool::kCreate, '3', DG::Key::Option, 0, 0},
    {CWoxElemAddEditTool::kPlaceWithLine, '4', DG::Key::Option, 0, 0},
    {CWoxElemAddEditTool::kCreatePlanks, '5', DG::Key::Option, 0, 0},
    {CWoxElemAddEditTool::kUpdate, '6', DG::Key::Option, 0, 0},
    {CWoxElemAddEditTool::kAutomation, '0', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// Null when there is no environment; constructor and destructor both test for it, as the
// environment may be gone before the page is.
vx::CAcadElemNotify* ElemPageNotifier()
{
    CWoxEnv* env = GetWoxEnv();
    return env != nullptr ? env->GetNotifier() : nullptr;
}

std::string ElemPageItemText(const DG::Item& item)
{
    char buffer[512] = "";
    GetItemTextA(item, buffer, sizeof buffer);
    return buffer;
}

// Part n (from 0) of a text split at the separator; "" past the parts.
std::string TextPart(const std::string& text, char separator, size_t n)
{
    size_t begin = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t at = text.find(separator, begin);
        if (at == std::string::npos)
            return "";
        begin = at + 1;
    }
    // With "ab;cd" and n = 1 the loop leaves begin at 3 and no further separator is found, so the
    // rest, "cd", is the part.
    size_t end = text.find(separator, begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Empty parts are kept, so positions stay true to the text: "a;;b" gives three parts, and an empty
// text gives one empty part.
std::vector<std::string> SplitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    for (;;) {
        size_t at = text.find(separator, begin);
        parts.push_back(text.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
        if (at == std::string::npos)
            return parts;
        begin = at + 1;
    }
}

// Replaces the popup's whole list. Items are set from 0, while select, like the popup's value,
// counts from 1.
void FillElemPagePopup(UC::UC257& popup, const std::vector<std::string>& texts, int32_t select)
{
    UC257ItemList list;
    list.Resize(int32_t(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        list.SetItem(int32_t(i), texts[i].c_str(), 0, 0);
    list.Apply(popup);
    UC257SelectOrFirst(popup, select, int32_t(texts.size()));
}

bool SameIdNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which accented characters have where char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The GUID of the last selected element (references not followed), or null.
API_Guid LastSelectedGuid()
{
    API_SelectionInfo info{};
    GSHandle neigs = nullptr;
    API_Guid guid = APINULLGuid;
    if (ACAPI_Selection_Get(&info, &neigs, false) == NoError && neigs != nullptr) {
        // The host gives no separate count here; the number of selected elements follows from the
        // size of the handle.
        size_t count = size_t(BMGetHandleSize(neigs)) / sizeof(API_Neig);
        if (count > 0)
            guid = reinterpret_cast<const API_Neig*>(*neigs)[count - 1].guid;
    }
    // Both handles belong to the caller after the call and are freed on every path, also when
    // nothing is selected.
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.coords));
    BMKillHandle(&neigs);
    return guid;
}

// An object counts as an element layer when its library part is registered under the element
// subtype; the type test comes first because only objects are meant.
bool IsElemLayerObject(const API_Element& elem)
{
    return elem.header.typeID == API_ObjectID &&
           GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(elem), WoxSettings().ElemSubtype());
}

// A layer attribute of a language variant first, then of the entry or its referenced entry.
std::string LayerLangAttr(const CWoxElemLayerRef& layer, const char* name)
{
    std::string text = GetLangAttrText(layer.layerNode, name);
    if (text.empty() && !layer.refNode.IsEmpty())
        text = GetLangAttrText(layer.refNode, name);
    return text;
}

// Marks a stretch in which the code itself writes to the items. It is a counter and not a flag
// because the stretches nest: LoadSettings calls FillElemTypePopup and FillAnchorPopup, which open
// their own, and the end of an inner one must not let events through while the outer one is still
// running. The destructor lowers it on exceptions too.
struct ElemPageFilling {
    int32_t& count;
    explicit ElemPageFilling(int32_t& c) : count(c) { ++count; }
    ~ElemPageFilling() { --count; }
};

}  // namespace

// Fills the record from the stored block, or with defaults when there is none or it is empty, and
// then fits it to the open project.
void LoadElemToolSettings(CWoxElemSettings& record)
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kElemPageSettingsTag, &header, 1);
    if (data != nullptr && header != nullptr && header->size > 0)
        record.Read(data, size_t(header->size));
    else
        record.Reset();
    API_StoryInfo stories{};
    if (ACAPI_Environment(APIEnv_GetStorySettingsID, &stories, nullptr, nullptr) == NoError) {
        // The block may stem from a project with other stories. With stories -1 to 3 and story 0
        // active, a stored 5 becomes 0.
        if (record.elevationStory < stories.firstStory || record.elevationStory > stories.lastStory)
            record.elevationStory = stories.actStory;
        BMKillHandle(reinterpret_cast<GSHandle*>(&stories.data));
    }
}

CWoxElemAddEditTool::CWoxElemAddEditTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kElemAddEditHotKeys),
      getMarquee_(*this, kGetMarquee),
      showMarquee_(*this, kShowMarquee),
      elemType_(*this, kElemType),
      continuous_(*this, kContinuous),
      topSet_(*this, kTopSet),
      top_(*this, kTop),
      bottomSet_(*this, kBottomSet),
      bottom_(*this, kBottom),
      levelRef_(*this, kLevelRef),
      edgeOffsets_(*this, kEdgeOffsets),
      openingOffsets_(*this, kOpeningOffsets),
      elemAnchor_(*this, kElemAnchor),
      sourceAnchorLabel_(*this, kSourceAnchorLabel),
      sourceAnchor_(*this, kSourceAnchor),
      moveLabel_(*this, kMoveLabel),
      move_(*this, kMove),
      toFill_(*this, kToFill),
      pickFromFill_(*this, kPickFromFill),
      swapView_(*this, kSwapView),
      moreSettings_(*this, kMoreSettings),
      layer_(*this, kLayer),
      create_(*this, kCreate),
      placeWithLine_(*this, kPlaceWithLine),
      createPlanks_(*this, kCreatePlanks),
      useGrid_(*this, kUseGrid),
      update_(*this, kUpdate),
      giveIds_(*this, kGiveIds),
      updateDims_(*this, kUpdateDims),
      status_(*this, kStatus),
      levelUI_(levelRef_, bottom_),
      edgeOffsetList_(false),
      openingOffsetList_(true)
{
    AttachItems(true);
    if (vx::CAcadElemNotify* notifier = ElemPageNotifier())
        notifier->AddListener(this, 0);
    // Registers the layer control with the host as an attribute chooser; the host finds it by the
    // tab page's dialog id and the item id.
    API_UCCallbackType chooser{};
    chooser.type = kElemLayerAttrType;
    chooser.dialogID = DG::TabPage::GetId();
    chooser.itemID = kLayer;
    ACAPI_Interface(APIIo_SetUserControlCallbackID, &chooser, nullptr, nullptr);
    edgeOffsetList_.Load();
    openingOffsetList_.Load();
}

CWoxElemAddEditTool::~CWoxElemAddEditTool()
{
    // Must happen before the page is gone, or the notifier would call a deleted listener at the
    // next selection change.
    if (vx::CAcadElemNotify* notifier = ElemPageNotifier())
        notifier->RemoveListener(this);
    AttachItems(false);
    createPlanks_.DeleteAllItems();
    update_.DeleteAllItems();
}

// One list serves both directions, so that what the constructor attaches the destructor detaches.
// The element anchor, source anchor and move items are not in it: changing them raises no handler
// here, and their values are read at the next save.
void CWoxElemAddEditTool::AttachItems(bool attach)
{
    auto both = [&](auto& item) {
        if (attach)
            item.Attach(*this);
        else
            item.Detach(*this);
    };
    for (DG::Button* b : {&getMarquee_, &showMarquee_, &toFill_, &pickFromFill_, &swapView_, &moreSettings_, &create_,
                          &placeWithLine_, &giveIds_})
        both(*b);
    both(createPlanks_);
    both(update_);
    for (DG::CheckBox* c : {&continuous_, &topSet_, &bottomSet_, &useGrid_, &updateDims_})
        both(*c);
    both(top_);
    both(bottom_);
    for (UC::UC257* u : {&elemType_, &levelRef_, &edgeOffsets_, &openingOffsets_})
        both(*u);
    both(layer_);
}

void CWoxElemAddEditTool::ShowHelp() { WoxSettings().OpenHelp("qppalelemedit"); }

void CWoxElemAddEditTool::OnCommand(int32_t id) { DoCommand(id, 0); }

void CWoxElemAddEditTool::SetStatus(const std::string& text) { SetItemTextA(status_, text.c_str()); }

void CWoxElemAddEditTool::ShowMarqueeButton() { WXMISC_SetShowEmptyText(marquee_.Polygon(), showMarquee_); }

double CWoxElemAddEditTool::RefLevel() { return levelUI_.GetRefLevel(0); }

// --- settings

void CWoxElemAddEditTool::LoadSettings()
{
    ElemPageFilling filling(filling_);
    CWoxSettings& settings = WoxSettings();
    // 1. and 2.
    GetElemDoc().LoadElemTypes(false);
    CWoxElemSettings record;
    LoadElemToolSettings(record);
    // 3. and 9.
    if (!textsStored_) {
        // Taken only once, because SyncFromSelection and UpdateAnchorTexts later overwrite these
        // captions. Reading them again at a second load could store an altered caption as the
        // original.
        createText_ = ElemPageItemText(create_);
        WXMISC_SetupSplitButton(createPlanks_, &createPlanksTitle_);
        WXMISC_SetupSplitButton(update_, nullptr);
        sourceLabelText_ = ElemPageItemText(sourceAnchorLabel_);
        moveLabelText_ = ElemPageItemText(moveLabel_);
        textsStored_ = true;
    }
    // 4.
    FillElemTypePopup(record.typeId);
    // 5. and 6.
    const int32_t code = record.levelReference >= 1 && record.levelReference <= 4 ? record.levelReference : 1;
    levelUI_.Init(code, record.bottomLevel, true);
    // Read after Init has received the stored reference. With a reference level of 3.0 a stored
    // top of 5.5 is shown as 2.5, and GetSettingsFromPage adds the 3.0 again.
    const double r = RefLevel();
    bottomSet_.SetState(record.bottomSet != 0);
    topSet_.SetState(record.topSet != 0);
    top_.SetValue(record.topLevel - r);
    // 7.
    edgeOffsetList_.FillPopup(edgeOffsets_, nullptr);
    openingOffsetList_.FillPopup(openingOffsets_, nullptr);
    // 8.
    move_.SetValue(record.normalOffset);
    char name[256] = "";
    Utf8ToAnsi(record.hostLayer, name, int(sizeof name));
    API_Attribute layer{};
    // A layer name that is empty or unknown in this project falls back to attribute index 1.
    layer_.SetValue(name[0] != '\0' && FindLayerByName(name, &layer) ? layer.header.index : 1);
    continuous_.SetState(record.continuous != 0);
    useGrid_.SetState(record.useGrid != 0);
    // The preference is the reverse of the check box: 0 means checked. GetSettingsFromPage writes
    // it back the same way.
    updateDims_.SetState(settings.Prefs().elemPageOption == 0);
    // 10.
    FillAnchorPopup(record.anchorOffset);
    // Passing the record makes the texts refresh even when the source kind is unchanged, and sets
    // the anchor choice and the move value from it.
    UpdateAnchorTexts(&record);
    // 11.
    ShowMarqueeButton();
    // 12.
    if (!IsSelectionEmpty())
        WXMISC_GetLastSelectedElem(*this);
}

void CWoxElemAddEditTool::GetSettingsFromPage(CWoxElemSettings& record)
{
    // Starting from the stored record keeps the fields that the page does not write, such as the
    // elevation story and the anchor of the source kind not shown at the moment.
    LoadElemToolSettings(record);
    CWoxElemSettings::SetText(record.typeId, EntryTypeId(0).c_str());
    record.continuous = continuous_.IsChecked() ? 1 : 0;
    const double r = RefLevel();
    record.bottomSet = bottomSet_.IsChecked() ? 1 : 0;
    record.bottomLevel = bottom_.GetValue() + r;
    record.topSet = topSet_.IsChecked() ? 1 : 0;
    record.topLevel = top_.GetValue() + r;
    record.levelReference = levelUI_.ChoiceCode(levelRef_.GetValue());
    const int32_t anchor = elemAnchor_.GetValue();
    // The popup's number is turned into an offset through the positions that FillAnchorPopup left.
    // With no valid entry the stored offset remains.
    if (anchor >= 1 && anchor <= int32_t(anchorPositions_.size()))
        record.anchorOffset = anchorPositions_[size_t(anchor - 1)];
    // Called before the source anchor is read, since it may refill that popup for another kind.
    // Null keeps it from setting the move value, which is still to be read from the page.
    const int32_t kind = UpdateAnchorTexts(nullptr);
    (kind != 0 ? record.roofAnchor : record.wallAnchor) = sourceAnchor_.GetValue();
    record.normalOffset = move_.GetValue();
    char layerName[512] = "";
    // When the layer's name cannot be had, the stored name stays in the record.
    if (WXMISC_GetLayerName(int16_t(layer_.GetValue()), layerName, int(sizeof layerName)) == NoError)
        CWoxElemSettings::SetText(record.hostLayer, layerName, true);
    record.useGrid = useGrid_.IsChecked() ? 1 : 0;
    WoxSettings().Prefs().elemPageOption = updateDims_.IsChecked() ? 0 : 1;
}

// A caller that needs the values passes its own record and finds it filled as written; with null a
// local one is used.
void CWoxElemAddEditTool::SaveSettings(CWoxElemSettings* given)
{
    CWoxElemSettings own;
    CWoxElemSettings& record = given != nullptr ? *given : own;
    GetSettingsFromPage(record);
    WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, record.Bytes(), 1);
}

// Stores the page and passes one kind of change on to the selected elements. The callers here use
// 0 for the type, 2 and 3 for the bottom and top levels, 4 for the layer, 6 for continuity, 8 and
// 9 for edge offsets, and 10 and 11 for opening offsets. Failures end here with a report to the
// user.
void CWoxElemAddEditTool::SaveAndApply(int32_t kind)
{
    try {
        CWoxElemSettings record;
        SaveSettings(&record);
        ApplyToSelection(record, kind);
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
}

// --- the element type popup

void CWoxElemAddEditTool::FillElemTypePopup(const char* id)
{
    ElemPageFilling filling(filling_);
    CWoxSettings& settings = WoxSettings();
    CWoxElemDoc& doc = GetElemDoc();
    std::vector<std::string> texts;
    // typeCodes_ runs parallel to the texts: entry n of the popup has its code at n - 1. Codes
    // from 0 are indexes into the document's type list, -1 to -96 are recent types, and the
    // own-types, separator and unknown entries have codes of their own. Add to both lists
    // together.
    typeCodes_.clear();
    // 1.
    texts.push_back(settings.GetResStdString(kOwnTypesText));
    typeCodes_.push_back(kOwnTypesCode);
    // 2.
    CWoxElemTemplates& templates = doc.Templates();
    templates.CleanRecentList();
    const std::vector<std::string>& recent = templates.Recent();
    // At most 96 recent types are listed, because their codes must stay within -1 to -96, the
    // range the other methods test: the first gets -1, the last possible one -96.
    for (size_t i = 0; i < recent.size() && i < 96; ++i) {
        texts.push_back(recent[i]);
        typeCodes_.push_back(-1 - int32_t(i));
    }
    // 3.
    texts.emplace_back();
    typeCodes_.push_back(kSeparatorCode);
    // 4.
    const int32_t count = doc.GetElemTypeCount();
    for (int32_t i = 0; i < count; ++i) {
        std::string typeId, name;
        XmlNode node = doc.GetElemTypeAt(i, &typeId, &name);
        // Types marked as not to be listed are skipped, so popup position and document index drift
        // apart; this is why the code stores i and not the position.
        if (node.IsEmpty() || XmlFindAttr(node, "tolist") == "0")
            continue;
        texts.push_back(name.empty() ? typeId : name);
        typeCodes_.push_back(i);
    }
    // 5.
    texts.push_back(settings.GetResStdString(kUnknownTypeText));
    typeCodes_.push_back(kUnknownCode);
    FillElemPagePopup(elemType_, texts, 1);
    // Searches from the end, so a type that is both recent and in the document's list is selected
    // in the latter. Without an id, or when it is not found, the unknown entry at the end is
    // chosen.
    const int32_t entry = FindTypeEntry(id != nullptr ? id : "", false);
    UC257SelectOrFirst(elemType_, entry, int32_t(texts.size()));
    lastTypeEntry_ = entry;
}

std::string CWoxElemAddEditTool::EntryTypeId(int32_t entry)
{
    if (entry == 0)
        entry = elemType_.GetValue();
    // Code -3, for example, leads to index -1 - (-3) = 2, the third recent type. Own types,
    // separator and unknown entries end in an empty id.
    const int32_t code = GetElemTypeEntry(entry);
    if (code <= -1 && code >= -96) {
        const std::vector<std::string>& recent = GetElemDoc().Templates().Recent();
        const size_t i = size_t(-1 - code);
        return i < recent.size() ? recent[i] : std::string();
    }
    if (code >= 0 && entry >= 1 && entry <= int32_t(typeCodes_.size())) {
        std::string id;
        GetElemDoc().GetElemTypeAt(code, &id);
        return id;
    }
    return std::string();
}

int32_t CWoxElemAddEditTool::FindTypeEntry(const std::string& id, bool firstMatch)
{
    const int32_t n = int32_t(typeCodes_.size());
    if (!id.empty())
        for (int32_t k = 1; k <= n; ++k) {
            // Entries count from 1. With n = 8, the forward search visits 1, 2, 3 and so on, the
            // backward one 8, 7, 6.
            const int32_t entry = firstMatch ? k : n + 1 - k;
            const int32_t code = typeCodes_[size_t(entry - 1)];
            if ((code >= 0 || (code <= -1 && code >= -96)) && SameIdNoCase(EntryTypeId(entry), id))
                return entry;
        }
    // The last entry is the one for unknown types, so n doubles as the answer for not found; it is
    // 0 only while the table is still empty.
    return n;
}

int32_t CWoxElemAddEditTool::GetElemTypeEntry(int32_t n, CWoxElemTypeInfo* info)
{
    if (n == 0)
        n = elemType_.GetValue();
    // The answer 0 for an invalid entry is also the code of the document's first type, which is
    // why EntryTypeId tests the entry's range itself.
    if (n < 1 || n > int32_t(typeCodes_.size()))
        return 0;
    const int32_t code = typeCodes_[size_t(n - 1)];
    if (info != nullptr) {
        // Cleared first, so that entries which are not types leave the info empty; callers test
        // for that.
        info->Clear();
        CWoxElemDoc& doc = GetElemDoc();
        if (code <= -1 && code >= -96) {
            const std::string id = EntryTypeId(n);
            if (!id.empty())
                doc.FindElemTypeNode(id.c_str(), info, true);
        } else if (code >= 0) {
            std::string id;
            doc.GetElemTypeAt(code, &id);
            if (!id.empty())
                doc.FindElemTypeNode(id.c_str(), info, false);
        }
    }
    return code;
}

// --- anchors

void CWoxElemAddEditTool::FillAnchorPopup(double x)
{
    ElemPageFilling filling(filling_);
    // 1.
    CWoxElemTypeInfo info;
    // Entry 0 stands for the popup's current choice, so the type popup must be filled before this
    // method is called. A choice without a type leaves anchor popup, positions and status as they
    // are.
    GetElemTypeEntry(0, &info);
    if (info.IsEmpty())
        return;
    // 2.
    std::vector<std::string> texts;
    std::vector<double> positions;
    std::vector<bool> second;
    double s = 0.0;
    // Adds one anchor at the current depth s. The three vectors must grow together, since the
    // selection below and anchorPositions_ rely on equal indexes.
    auto add = [&](const std::string& name, bool isSecond) {
        char value[64] = "";
        FormatValueInUnits(s, kUnitLength, value, sizeof value, kUnitPrefsWorking, nullptr);
        char text[512];
        std::snprintf(text, sizeof text, "%s (%s)", name.c_str(), value);
        texts.push_back(text);
        positions.push_back(s);
        second.push_back(isSecond);
    };
    for (const CWoxElemLayerRef& layer : info.Layers()) {
        // s is the depth reached so far. With a first layer 0.02 thick and a second one with a gap
        // of 0.01 and a thickness of 0.10, the second layer's anchors lie at 0.03 and 0.13. Layers
        // without anchor names still add their gap and thickness.
        const std::string pre = layer.GetAttrText("spacepre");
        if (!pre.empty())
            s += std::atof(pre.c_str());
        const std::string name1 = LayerLangAttr(layer, "anchorname1");
        if (!name1.empty())
            add(name1, false);
        s += std::atof(layer.GetAttrText("thickness").c_str());
        const std::string name2 = LayerLangAttr(layer, "anchorname2");
        if (!name2.empty())
            add(name2, true);
    }
    // 3.
    double best = 1e100;
    // The start value of best exceeds any real distance, so the first anchor is accepted however
    // far it lies from x.
    int32_t chosen = 1;
    for (size_t i = 0; i < positions.size(); ++i) {
        const double d = std::fabs(positions[i] - x);
        // Where two layers touch, both faces have the same position, and the front face of the
        // later layer is to win. A front anchor therefore replaces an equally near one, while a
        // back anchor must be nearer by more than the tolerance. For x = 0.02, the first layer's
        // back anchor at 0.02 is chosen first and then gives way to the second layer's front
        // anchor there.
        if (second[i] ? d < best - kAnchorEps : d < best + kAnchorEps) {
            best = d;
            chosen = int32_t(i) + 1;
        }
    }
    // Kept for GetSettingsFromPage, which looks up the offset of the chosen entry here.
    anchorPositions_ = positions;
    FillElemPagePopup(elemAnchor_, texts, chosen);
    // 4.
    SetStatus(best > kAnchorEps ? kAnchorChangedText : "");
}

int32_t CWoxElemAddEditTool::UpdateAnchorTexts(const CWoxElemSettings* record)
{
    ElemPageFilling filling(filling_);
    // 1.
    int32_t kind = 0;
    // One source element is enough: the first decides the kind, 2 for a slab, 1 for a roof, and 0
    // for anything else or when no source is selected.
    std::vector<API_Guid> sources;
    if (CollectSourceElements(sources, API_ZombieElemID, 0, false, 1)) {
        API_Element first{};
        if (vx::GetElemOfType(API_ZombieElemID, sources.front(), first) == NoError)
            kind = first.header.typeID == API_SlabID ? 2 : first.header.typeID == API_RoofID ? 1 : 0;
    }
    // 2.
    if (kind + 1 != sourceKindPlusOne_ || record != nullptr) {
        // Reached only when the kind has changed or a record is being loaded, so that ordinary
        // selection changes do not rebuild the texts each time.
        sourceKindPlusOne_ = kind + 1;
        // The caption in the resource holds the variants for the three kinds separated by tabs;
        // the kind picks its part.
        SetItemTextA(sourceAnchorLabel_, TextPart(sourceLabelText_, '\t', size_t(kind)).c_str());
        SetItemTextA(moveLabel_, TextPart(moveLabelText_, '\t', size_t(kind)).c_str());
        const std::string all = WoxSettings().GetResStdString(kSourceAnchorsText);
        // Lines may end in LF, CR or both. If there is an LF the text is split there, and a CR
        // left at the end of the line is stripped below.
        const char lineEnd = all.find('\n') != std::string::npos ? '\n' : '\r';
        std::string line = TextPart(all, lineEnd, size_t(kind));
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        const std::vector<std::string> items = SplitText(line, '\t');
        // The user's choice is kept as a number when the new list is long enough; otherwise the
        // first item is selected.
        const int32_t shown = sourceAnchor_.GetValue();
        FillElemPagePopup(sourceAnchor_, items, shown >= 1 && shown <= int32_t(items.size()) ? shown : 1);
    }
    // 3.
    if (record != nullptr) {
        // Roofs and slabs share roofAnchor, the same split that GetSettingsFromPage uses when it
        // writes.
        const int32_t entry = kind != 0 ? record->roofAnchor : record->wallAnchor;
        UC257SelectOrFirst(sourceAnchor_, entry, -1);
        move_.SetValue(record->normalOffset);
    }
    return kind;
}

// --- the selection

bool CWoxElemAddEditTool::IsSelectionEmpty()
{
    API_SelectionInfo info{};
    GSHandle neigs = nullptr;
    // A failing call counts as an empty selection.
    const bool empty = ACAPI_Selection_Get(&info, &neigs, false) != NoError || info.sel_nElem == 0;
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.coords));
    BMKillHandle(&neigs);
    return empty;
}

void CWoxElemAddEditTool::ShowElemLevels(CWoxElemParent* given)
{
    // Without this guard, setting the two fields could start SaveAndApply and write the levels
    // just read back into the elements.
    ElemPageFilling filling(filling_);
    std::unique_ptr<CWoxElemParent> own;
    CWoxElemParent* parent = given;
    if (parent == nullptr) {
        std::vector<API_Guid> guids;
        // With no parent given, the last of the selected elements is opened; if none is found or
        // it does not open, the fields keep their values.
        if (!CollectSourceElements(guids, API_ObjectID, 0, false, 1))
            return;
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        own = std::make_unique<CWoxElemParent>();
        if (!own->Open(guids.back(), false, nullptr, 0))
            return;
        parent = own.get();
    }
    double bottom = 0.0, top = 0.0;
    if (!parent->GetLevels(bottom, top))
        return;
    const double r = RefLevel();
    bottom_.SetValue(bottom - r);
    top_.SetValue(top - r);
}

bool CWoxElemAddEditTool::SyncFromSelection()
{
    // Brings the page in line with the selection. The return value tells whether a selected
    // element was found and shown; OnOwnTypes uses it to decide whether the type popup must be put
    // back.
    ElemPageFilling filling(filling_);
    // 1.
    if (InputInProgress())
        return false;
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // 2.
    UpdateAnchorTexts(nullptr);
    // 3.
    bool allBoarding = false;
    // The answers only choose the captions here: create turns into updating openings when elements
    // are selected, and create planks into recreating when they are all boarding.
    const bool elemsSelected = EditSelectedElems(false, &allBoarding);
    // 4.
    SetItemTextA(create_, elemsSelected ? WoxSettings().GetResStdString(kUpdateOpeningsText).c_str()
                                        : createText_.c_str());
    SetItemTextA(createPlanks_, allBoarding ? WoxSettings().GetResStdString(kRecreateBoardingText).c_str()
                                            : createPlanksTitle_.c_str());
    // 5.
    const API_Guid last = LastSelectedGuid();
    // From here on the method may leave early; the button captions and anchor texts are up to date
    // by then, while type, offsets, layer and levels keep their last values.
    if (last == APINULLGuid)
        return false;
    API_Element elem{};
    if (vx::GetElemOfType(API_ZombieElemID, last, elem) != NoError)
        return false;
    API_Element referenced{};
    // When the last selected element only refers to another one, the page shows the element it
    // refers to.
    if (FindReferencedElem(elem, referenced) == 2)
        elem = referenced;
    if (!IsElemLayerObject(elem))
        return false;
    const API_Guid guid = elem.header.guid;
    bool shown = false;
    try {
        // 6.
        CWoxElemParent whole;
        whole.Open(guid, true, nullptr, 0);
        if (whole.GetMasterElem() == nullptr)
            return false;
        // Set before the items are filled, so that a later failure, which is only logged, still
        // answers that an element was found.
        shown = true;
        // 7.
        const std::string id = whole.GetElemTypeId();
        CWoxElemTemplates& templates = GetElemDoc().Templates();
        // Moving a type to the front shifts the codes of the recent entries, so the popup has to
        // be rebuilt before the entry is looked up below.
        if (!id.empty() && templates.FindInstance(id.c_str(), false) && templates.MoveRecentToFront(id.c_str()))
            FillElemTypePopup(id.c_str());
        // 8.
        const int32_t entry = FindTypeEntry(id, true);
        // The lookup went from the front, so a recent type is selected in the recent part, unlike
        // in FillElemTypePopup, which prefers the document's list.
        UC257SelectOrFirst(elemType_, entry, int32_t(typeCodes_.size()));
        lastTypeEntry_ = entry;
        // 9.
        edgeOffsetList_.MarkMatchingGroup(whole, edgeOffsets_);
        edgeOffsetList_.SyncPopup(edgeOffsets_);
        openingOffsetList_.MarkMatchingGroup(whole, openingOffsets_);
        openingOffsetList_.SyncPopup(openingOffsets_);
        // 10.
        CWoxElemParent single;
        // The element is opened a second time with the other setting of the second argument:
        // layer, continuity and levels come from this opening, type and offset groups from the
        // first.
        if (single.Open(guid, false, nullptr, 0) && !single.Layers().empty()) {
            layer_.SetValue(single.Layers().front()->Elem().header.layer);
            continuous_.SetState(single.IsContinuous());
            ShowElemLevels(&single);
        }
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
    // 11.
    return shown;
}

void CWoxElemAddEditTool::OnSelectionChanged(const API_Element*, const API_Neig*)
{
    try {
        // Exceptions are stopped and logged here, so none of them reaches the notifier that calls
        // the listener.
        SyncFromSelection();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

// --- commands

void CWoxElemAddEditTool::DoCommand(int32_t id, int32_t choice)
{
    // 1.
    if (InputInProgress())
        return;
    CWoxSettings& settings = WoxSettings();
    // 2.
    SaveSettings();
    // 3. The reload rebuilt every palette page, this one too: nothing of it is touched.
    if (settings.ReloadMaterialsIfChanged()) {
        // settings refers to the add-on's shared object and not to a member of this page, so it
        // can still be used after the rebuild.
        settings.LogElemMessage(nullptr, "Settings changed - operation canceled\n");
        return;
    }
    // 4.
    if (GetElemDoc().LoadElemTypes(false))
        LoadSettings();
    // 5.
    ClearElemModelCache();
    // The model cache is emptied before the command and again after it, so that neither the
    // command nor what follows works with models computed from an earlier state.
    SetStatus("");
    // 6. and 7.
    try {
        RunCommand(id, choice);
    } catch (const std::exception& e) {
        settings.ReportException(e);
    }
    // 8.
    ClearElemModelCache();
    // Also reached after a failed command, because the exception was caught and reported above.
    ShowMarqueeButton();
}

void CWoxElemAddEditTool::RunCommand(int32_t id, int32_t choice)
{
    CWoxSettings& settings = WoxSettings();
    switch (id) {
    case kGetMarquee: {
        const bool stored = marquee_.ReadCurrent(true);
        SetStatus(settings.FormatResStdString(kWorkedOnText, stored ? 1 : 0));
        break;
    }
    case kShowMarquee:
        marquee_.Restore();
        break;
    case kToFill:
        ToFill();
        break;
    case kPickFromFill:
        PickFromFill();
        break;
    case kSwapView:
        SwapViewingDirection();
        break;
    case kMoreSettings:
        RunSettingsDialog();
        break;
    case kCreate:
        CreateFromSources();
        break;
    case kCreatePlanks:
        // choice is 0 for a click on the button itself; a popup item brings the number set in
        // SplitButtonPopupChanged, 4 here and 1 or 3 for the update.
        Replank(2, choice);
        break;
    case kUpdate:
        Replank(0, choice);
        break;
    case kPlaceWithLine:
        PlaceWithLine();
        break;
    case kGiveIds:
        GiveIds();
        break;
    case kAutomation:
        // Toggles the automation: a stored 0, meaning it is on, passes true and switches it off.
        settings.SetAutoUpdateOff(settings.Prefs().autoUpdateOff == 0);
        break;
    default:
        break;
    }
}


// --- item events

void CWoxElemAddEditTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxElemAddEditTool::SplitButtonClicked(const DG::ButtonClickEvent& ev)
{
    if (ev.GetSource() != nullptr)
        ReportCallbackErrors([&] { DoCommand(ev.GetSource()->GetId(), 0); });
}

void CWoxElemAddEditTool::SplitButtonPopupChanged(const DG::SplitButtonChangeEvent& ev)
{
    if (ev.GetSource() == nullptr)
        return;
    const short id = ev.GetSource()->GetId();
    const short item = ev.GetSelectedItem();
    int32_t choice = 0;
    // Turns the popup position into the command's choice: update items 1 and 2 become 1 and 3,
    // create planks item 1 becomes 4. Any other item gives 0 and starts nothing, since 0 would
    // mean the plain button.
    if (id == kUpdate)
        choice = item == 1 ? 1 : item == 2 ? 3 : 0;
    else if (id == kCreatePlanks)
        choice = item == 1 ? 4 : 0;
    if (choice != 0)
        ReportCallbackErrors([&] { DoCommand(id, choice); });
}

void CWoxElemAddEditTool::CheckItemChanged(const DG::CheckItemChangeEvent& ev)
{
    // Changes made by the page's own filling code are ignored, and so are those that arrive while
    // a pick in the model is running. The two handlers below begin with the same test.
    if (filling_ > 0 || InputInProgress() || ev.GetSource() == nullptr)
        return;
    const short id = ev.GetSource()->GetId();
    ReportCallbackErrors([&] {
        // Continuity is a property of the elements and is applied to the selection; the grid and
        // dimension options are only stored.
        if (id == kContinuous)
            SaveAndApply(6);
        else if (id == kUseGrid || id == kUpdateDims)
            SaveSettings();
    });
}

void CWoxElemAddEditTool::RealEditChanged(const DG::RealEditChangeEvent& ev)
{
    if (filling_ > 0 || InputInProgress() || ev.GetSource() == nullptr)
        return;
    const short id = ev.GetSource()->GetId();
    ReportCallbackErrors([&] {
        if (id == kBottom)
            SaveAndApply(2);
        else if (id == kTop)
            SaveAndApply(3);
    });
}

void CWoxElemAddEditTool::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    if (filling_ > 0 || InputInProgress() || ev.GetSource() == nullptr)
        return;
    const short id = ev.GetSource()->GetId();
    ReportCallbackErrors([&] {
        switch (id) {
        case kElemType:
            OnTypeChosen();
            break;
        // Another reference changes how the levels are shown, not the elements, so nothing is
        // applied; the choice is stored with the next save.
        case kLevelRef:
            if (!IsSelectionEmpty())
                ShowElemLevels(nullptr);
            break;
        case kLayer:
            SaveAndApply(4);
            break;
        case kEdgeOffsets:
        case kOpeningOffsets: {
            const bool edges = id == kEdgeOffsets;
            CWoxCustomLayerOffsets& list = edges ? edgeOffsetList_ : openingOffsetList_;
            // SyncPopup's answer selects the kind of change: 1 gives 9 for edges or 11 for
            // openings, 2 gives 8 or 10, and any other answer changes nothing.
            const int result = list.SyncPopup(edges ? edgeOffsets_ : openingOffsets_);
            if (result == 1)
                SaveAndApply(edges ? 9 : 11);
            else if (result == 2)
                SaveAndApply(edges ? 8 : 10);
            break;
        }
        default:
            break;
        }
    });
}

void CWoxElemAddEditTool::OnTypeChosen()
{
    // This entry is a command and not a type, so it must not be saved or applied as one.
    if (GetElemTypeEntry(0) == kOwnTypesCode) {
        OnOwnTypes();
        return;
    }
    CWoxElemSettings stored;
    // The old offset is read before SaveAndApply overwrites it, to find the nearest anchor of the
    // new type. With 0.12 stored and anchors at 0 and 0.10, the one at 0.10 is chosen, the status
    // line asks the user to check, because 0.02 exceeds the tolerance, and 0.10 is saved.
    LoadElemToolSettings(stored);
    FillAnchorPopup(stored.anchorOffset);
    SaveAndApply(0);
    lastTypeEntry_ = elemType_.GetValue();
}

void CWoxElemAddEditTool::OnOwnTypes()
{
    CWoxElemDoc& doc = GetElemDoc();
    CWoxElemTemplates& templates = doc.Templates();
    try {
        // 1.
        const bool shown = SyncFromSelection();
        {
            // The popup still shows the own-types entry, so the last real type is put back before
            // its id and definition are read. SyncFromSelection may just have changed
            // lastTypeEntry_ to the selected element's type.
            ElemPageFilling filling(filling_);
            UC257SelectOrFirst(elemType_, lastTypeEntry_, int32_t(typeCodes_.size()));
        }
        CWoxElemTypeInfo info;
        GetElemTypeEntry(lastTypeEntry_, &info);
        std::string id = EntryTypeId(lastTypeEntry_);
        // The definition is kept as text because the dialog can alter a type without changing its
        // id; comparing ids alone would miss that.
        const std::string kept = info.IsEmpty() ? std::string() : info.TypeNode().ToXml();
        // 2.
        if (templates.RunCompositeDlg(id)) {
            // 3.
            templates.CleanRecentList();
            if (!id.empty()) {
                templates.MoveRecentToFront(id.c_str());
                FillElemTypePopup(id.c_str());
                CWoxElemTypeInfo now;
                XmlNode node = doc.FindElemTypeNode(id.c_str(), &now, true);
                const std::string text = node.IsEmpty() ? std::string() : node.ToXml();
                // The anchors are refilled and the type applied only when the definition differs
                // from before, so confirming the dialog without a change leaves the selected
                // elements untouched.
                if (text != kept) {
                    CWoxElemSettings stored;
                    LoadElemToolSettings(stored);
                    FillAnchorPopup(stored.anchorOffset);
                    SaveAndApply(0);
                }
            } else {
                // No type is left to show, so the unknown entry at the end is selected.
                FillElemTypePopup(nullptr);
            }
        } else if (!shown) {
            // 4.
            ElemPageFilling filling(filling_);
            // The dialog was cancelled and no selected element supplied a type, so the previous
            // entry is selected again.
            UC257SelectOrFirst(elemType_, lastTypeEntry_, int32_t(typeCodes_.size()));
        }
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
        ElemPageFilling filling(filling_);
        // After a failure the popup goes back to the last known entry, so it does not stay on the
        // own-types command.
        UC257SelectOrFirst(elemType_, lastTypeEntry_, int32_t(typeCodes_.size()));
    }
    // 5.
    lastTypeEntry_ = elemType_.GetValue();
}
