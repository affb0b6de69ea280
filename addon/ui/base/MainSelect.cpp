/*
 * Follows the element references of the selected pieces, sorts their targets into sets by
 * reference kind, and uses those sets both to enable the page's buttons and to make new
 * selections. Selection and window changes end in UpdateButtons, while a command builds its sets
 * again and so acts on the selection of that moment. LoadSettings must run before OperationChosen,
 * which needs the entry count and automation list kept there to interpret a popup position. The
 * edit field has three uses: it shows a piece's usage, supplies the patterns for selecting by
 * usage and takes the GUID for selecting by GUID.
 */
#include "ui/base/MainSelect.h"

#include <cmath>
#include <cstdio>
#include <strings.h>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "ApiGoodies.h"
#include "ApiLibPart.h"
#include "ApiNotify.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "geometry/PolyShape.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/ParamPolygons.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "scripting/Multiply.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlBase.h"
#include "shell/host/ElemList.h"
#include "shell/host/ElemSelect.h"
#include "shell/host/HostUtils.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"

namespace {

constexpr int32_t kSelectSelectTargetsText = 3;
// A comma-separated list; UpdateButtons picks one of its first three parts as the label of the
// same-kind button.
constexpr int32_t kSelectKindLabelsText = 79;
constexpr int32_t kSelectPopupTitleText = 122;
// A comma-separated list of the names of the four diagnostics, in the order OperationChosen tests
// them.
constexpr int32_t kSelectDiagnosticsText = 151;
// Reference kinds the page files besides the ones of ElemRefs.h.
constexpr int32_t kSelectRefCoverGroupObject = 4000;
constexpr int32_t kSelectRefElemObject = 4002;
constexpr int32_t kSelectRefCoverObject = 4004;
constexpr uint8_t kSelectRefFlagHidden = 0x02;
// Option flags of the selections: shown in the floor plan; of the pieces selected by kind.
constexpr int32_t kSelectSetFlags = 141;
constexpr int32_t kSelectKindFlags = 4;
constexpr int32_t kSelectLuaErrorMax = 511;

// Null means the target is not filed, though CollectRelated may still follow it. The hidden flag
// counts just for the kinds that test shown: a kSelectRefCoverObject reference with flags 0x02
// gives null, while a kRefMaster reference with the same flags still goes to the floor plan set.
std::set<API_Guid>* SetOfKind(RelatedSets& sets, const CWoxElemRef& ref)
{
    const bool shown = (ref.flags & kSelectRefFlagHidden) == 0;
    switch (ref.kind) {
    case kRefMaster:
    case kRefCoverGroup:
        return &sets.floorPlan;
    case kSelectRefCoverGroupObject:
    case kSelectRefCoverObject:
        return shown ? &sets.floorPlan : nullptr;
    case kRefProjection:
        return &sets.elemDrawing;
    case kRefProjGroup:
    case kSelectRefElemObject:
        return &sets.elemObject;
    case kRefElemLayer:
        return shown ? &sets.elemObject : nullptr;
    case kRefCopy:
        return &sets.dimDrawing;
    default:
        return nullptr;
    }
}

// Below the references of the selected elements themselves, CollectRelated ignores kinds that fail
// this test: they are neither filed nor followed. The drawn range starts one past kRefDrawnFirst.
bool FollowedRecursively(int32_t kind)
{
    return kind == kRefCopy || kind == kRefProjection || kind == kRefDrawing ||
           (kind >= kRefDrawnFirst + 1 && kind <= kRefDrawnLast);
}

// List items count from 0 but popup values from 1, so texts[i] is reached as value i + 1. Entry 1
// is preselected.
void FillPopupEntries(UC::UC257& popup, const std::vector<std::string>& texts)
{
    UC257ItemList list;
    list.Resize(int32_t(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        list.SetItem(int32_t(i), texts[i].c_str(), 0, 0);
    list.Apply(popup);
    UC257SelectOrFirst(popup, 1, int32_t(texts.size()));
}

// The named automations of the main settings file, in document order.
std::vector<XmlNode> NamedAutomations()
{
    std::vector<XmlNode> nodes;
    XmlNode parent = XmlFindPath(WoxSettings().BlocksXml().Tree(), "settings/selautomations");
    XmlChildIter it(parent);
    for (XmlNode child; it.Get(child); it.Next()) {
        std::string name;
        // A node without a name is left out here, before the popup is filled, so the list and the
        // popup entries stay in step.
        if (GetLangAttr(child, "name", name))
            nodes.push_back(child);
    }
    return nodes;
}

std::string SelectLower(std::string text)
{
    // The cast keeps characters above 127 from reaching AnsiToLower as negative numbers where char
    // is signed.
    for (char& c : text)
        c = char(AnsiToLower(static_cast<unsigned char>(c)));
    return text;
}

// The last element of the collected selection is the one the page describes. The count is tested
// first because subtracting 1 from an empty count would wrap around. False means nothing is
// selected or the element could not be read.
bool LastSelected(API_Element& elem)
{
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ZombieElemID, false, false, false, true);
    return selected.GetCount() > 0 && selected.GetElem(selected.GetCount() - 1, elem) == NoError;
}

}  // namespace

bool RunSelectionAutomation(const XmlNode& node)
{
    // 1.
    CWoxLuaHandler lua(false, true);
    CWoxOpEnv env;
    WaitCursor wait;
    bool ran = true;
    // 2. and 3.
    RunUndoableCommand([&] {
        // Just the exact value 1 begins the environment before the script; otherwise it is handed
        // to CloseCommandEnv without a Begin from here.
        if (std::strcmp(node.Raw().attribute("openundo").value(), "1") == 0)
            env.Begin(false);
        const char* text = XmlGetText(node, nullptr, true);
        if (text == nullptr || text[0] == '\0') {
            // The return leaves the lambda alone, so the result travels out through ran, which is
            // captured by reference.
            ran = false;
            return;
        }
        // The Lua side has to be open before the script text is loaded into it.
        lua.OpenLuaCom();
        char err[kSelectLuaErrorMax + 1] = "";
        // A failing script raises an exception that carries the Lua message, and CloseCommandEnv
        // below is then not reached.
        if (!lua.LoadString("DoAutomation", text, err, sizeof err, true))
            ThrowXmlException(node, "pScript failed:\n%s", err);
        CloseCommandEnv(env);
    });
    return ran;
}

CWoxMainSelect::CWoxMainSelect(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, nullptr),
      floorPlan_(*this, kFloorPlan),
      in3D_(*this, k3D),
      elemDrawing_(*this, kElemDrawing),
      elemObject_(*this, kElemObject),
      dimDrawing_(*this, kDimDrawing),
      sameKind_(*this, kSameKind),
      sameUsage_(*this, kSameUsage),
      usage_(*this, kUsage),
      multiply_(*this, kMultiply),
      operations_(*this, kOperations)
{
    // The usage field gets no observer; its text is read at the moment a command needs it.
    for (DG::Button* b :
         {&floorPlan_, &in3D_, &elemDrawing_, &elemObject_, &dimDrawing_, &sameKind_, &sameUsage_, &multiply_})
        b->Attach(*this);
    operations_.Attach(*this);
}

// The observers are detached in the body because the item members are still alive here and are
// destroyed right after it. An item attached in the constructor has to be detached here too.
CWoxMainSelect::~CWoxMainSelect()
{
    for (DG::Button* b :
         {&floorPlan_, &in3D_, &elemDrawing_, &elemObject_, &dimDrawing_, &sameKind_, &sameUsage_, &multiply_})
        b->Detach(*this);
    operations_.Detach(*this);
}

void CWoxMainSelect::ShowHelp() { WoxSettings().OpenHelp("qppalselect"); }

// Builds the popup as title, automations, one blank entry and four diagnostics. With two
// automations that makes 1 + 2 + 1 + 4 = 8 entries: the automations have values 2 and 3, the blank
// 4 and the diagnostics 5 to 8. OperationChosen relies on this layout, so both must change
// together.
void CWoxMainSelect::LoadSettings()
{
    UpdateFromSelection();
    std::vector<std::string> entries = {WoxSettings().GetResStdString(kSelectPopupTitleText)};
    automations_ = NamedAutomations();
    for (const XmlNode& node : automations_)
        entries.push_back(GetLangAttrText(node, "name"));
    entries.push_back("");
    const std::string diagnostics = WoxSettings().GetResStdString(kSelectDiagnosticsText);
    for (int i = 0; i < 4; ++i) {
        // A new terminated copy is made for each name, so nothing GetTokenN does to its writable
        // buffer can affect the next one.
        std::vector<char> text(diagnostics.begin(), diagnostics.end());
        text.push_back('\0');
        const char* token = GetTokenN(text.data(), i, ',');
        // A missing name still adds an empty entry, because the diagnostics are found by counting
        // back from the end.
        entries.push_back(token != nullptr ? token : "");
    }
    FillPopupEntries(operations_, entries);
    entryCount_ = int32_t(entries.size());
}

// For callers that are handed no element: looks up the last selected one and passes null when
// there is none.
void CWoxMainSelect::UpdateFromSelection()
{
    API_Element elem{};
    UpdateButtons(LastSelected(elem) ? &elem : nullptr);
}

void CWoxMainSelect::BuildRelatedSets(RelatedSets& sets)
{
    // Held in this scope so that an environment created here lasts until the whole walk is done.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    // 1.
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ZombieElemID, false, false, false, true);
    // 2.
    for (size_t i = 0; i < selected.GetCount(); ++i) {
        API_Element elem{};
        if (selected.GetElem(i, elem) != NoError)
            continue;
        CWoxElemRefList refs;
        refs.Parse(elem, false);
        // An element without a master reference stands for itself in the floor plan set. One that
        // has a master is represented by that master, which CollectRelated files through
        // SetOfKind.
        if (refs.Refs().FindByKind(kRefMaster) == nullptr)
            sets.floorPlan.insert(elem.header.guid);
        CollectRelated(refs.Refs().Refs(), false, sets);
    }
}

// Walks depth first. The outer call, with recursive false, accepts every kind of reference, and
// the calls it makes accept just those passing FollowedRecursively. The visited set is shared by
// all selected elements, so a target reached from two of them is loaded once.
void CWoxMainSelect::CollectRelated(const std::vector<CWoxElemRef>& refs, bool recursive, RelatedSets& sets)
{
    for (const CWoxElemRef& ref : refs) {
        if (recursive && !FollowedRecursively(ref.kind))
            continue;
        // Filing comes before the visited test, so a target reached through references of two
        // kinds can land in two sets although it is followed once.
        if (std::set<API_Guid>* set = SetOfKind(sets, ref))
            set->insert(ref.guid);
        // This ends circular references: if A refers to B and B back to A, both are entered once
        // and the next reference to B stops here.
        if (!sets.visited.insert(ref.guid).second)
            continue;
        CWoxElemRefList target;
        if (target.Load(ref.guid, false))
            CollectRelated(target.Refs().Refs(), true, sets);
    }
}

// A null element means nothing is selected. The related sets are read from the current selection
// in any case, while the element decides the label, the usage text and the multiply button.
void CWoxMainSelect::UpdateButtons(const API_Element* elem)
{
    // 1. and 2.
    RelatedSets sets;
    BuildRelatedSets(sets);
    floorPlan_.SetStatus(!sets.floorPlan.empty());
    in3D_.SetStatus(!sets.floorPlan.empty());
    elemDrawing_.SetStatus(!sets.elemDrawing.empty());
    elemObject_.SetStatus(!sets.elemObject.empty());
    dimDrawing_.SetStatus(!sets.dimDrawing.empty());
    // 3.
    const int entry = elem != nullptr ? 0 : GetCurrentWindowType() == APIWind_FloorPlanID ? 1 : 2;
    // Part 0 is the label with an element selected; without one, part 1 serves the floor plan and
    // part 2 other windows.
    std::string labels = WoxSettings().GetResStdString(kSelectKindLabelsText);
    std::vector<char> text(labels.begin(), labels.end());
    text.push_back('\0');
    const char* label = GetTokenN(text.data(), entry, ',');
    SetItemTextA(sameKind_, label != nullptr ? label : "");
    // 4.
    if (elem != nullptr) {
        std::unique_ptr<CWoxOpEnv> env;
        CreateOpEnvIfNone(env);
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(elem->header.guid, false);
        // The field is filled when another piece becomes current. Repeated calls for the same
        // piece leave it alone, so patterns or a GUID typed by the user are not overwritten.
        if (piece != nullptr && elem->header.guid != usageOf_) {
            usageOf_ = elem->header.guid;
            char usage[256] = "";
            // Property 3 is the text SelectByKind later matches for the same-usage button.
            piece->GetTextProp(3, usage, sizeof usage);
            SetItemTextA(usage_, usage);
        }
    } else {
        // Forgetting the piece lets its usage be filled in again when it is selected once more
        // after an empty selection.
        usageOf_ = APINULLGuid;
    }
    // 5.
    multiply_.SetStatus(elem != nullptr);
}

void CWoxMainSelect::SelectSet(const std::set<API_Guid>& set, int32_t id)
{
    // With nothing to select, the user gets a message and the present selection stays as it is.
    if (set.empty()) {
        WoxSettings().ResMessageBox(kSelectSelectTargetsText);
        return;
    }
    vx::CAcadElemSelect select(WoxEnvOwn().ConfigRecord().selTextBlock, kSelectSetFlags);
    // The database is switched to the floor plan before elements are added, except for the element
    // objects and the 3D display.
    if (id != kElemObject && id != k3D) {
        API_WindowInfo plan{};
        plan.typeID = APIWind_FloorPlanID;
        ACAPI_Database(APIDb_ChangeWindowID, &plan, nullptr, nullptr);
    }
    for (const API_Guid& guid : set)
        select.AddElemByGuid(guid);
    if (id == k3D) {
        select.ShowIn3D();
        // Set after the 3D display has been requested; the other branch leaves the flag untouched.
        WoxSettings().RebuildPending() = true;
    } else {
        select.Run();
    }
}

// The sets are built anew for each command instead of being kept from UpdateButtons. Exceptions
// stop here and are shown to the user.
void CWoxMainSelect::OnCommand(int32_t id)
{
    try {
        RelatedSets sets;
        switch (id) {
        case kFloorPlan:
        // Both buttons use the floor plan set; the id passed on makes SelectSet choose between a
        // selection and the 3D display.
        case k3D:
            BuildRelatedSets(sets);
            SelectSet(sets.floorPlan, id);
            break;
        case kElemDrawing:
            BuildRelatedSets(sets);
            SelectSet(sets.elemDrawing, id);
            break;
        case kElemObject:
            BuildRelatedSets(sets);
            SelectSet(sets.elemObject, id);
            break;
        case kDimDrawing:
            BuildRelatedSets(sets);
            SelectSet(sets.dimDrawing, id);
            break;
        case kSameKind:
        case kSameUsage:
            SelectByKind(id);
            break;
        case kMultiply:
            MultiplyElems();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
}

// Selects pieces in five steps: find the reference piece, derive the filters, collect candidate
// objects, test each one and run the selection. Same kind with a plank as reference compares
// material and size; with no such reference it takes all planks that pass the story and marquee
// tests. Same usage compares the usage text and needs no reference.
void CWoxMainSelect::SelectByKind(int32_t id)
{
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    CWoxSettings& settings = WoxSettings();
    // 1.
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ObjectID, false, false, false, true);
    IWoxPlankHandler* reference = nullptr;
    if (selected.GetCount() > 0) {
        API_Element last{};
        if (selected.GetElem(selected.GetCount() - 1, last) == NoError)
            reference = settings.FindPlankHandler(last.header.guid, false);
    }
    // 2.
    std::string material, patterns;
    bool sizeFilter = false;
    double width = 0.0, height = 0.0;
    auto* refPlank = dynamic_cast<CWoxPlankHandlerPlank*>(reference);
    if (id == kSameKind && refPlank != nullptr) {
        // Property 1 is the material text. If it is empty the material test is dropped, but width
        // and height are still compared.
        char text[256] = "";
        refPlank->GetTextProp(1, text, sizeof text);
        material = text;
        sizeFilter = true;
        width = refPlank->GetWidth();
        height = refPlank->GetHeight();
    } else if (id == kSameUsage) {
        // The patterns come from the edit field, so the user can change them first. They are
        // lowered here and each piece's usage below, which makes the match ignore case.
        char text[1024] = "";
        GetItemTextA(usage_, text, sizeof text);
        patterns = SelectLower(text);
    }
    // An empty pattern text still counts as a filter for same usage. Without this, pieces that are
    // not planks would be skipped there too.
    const bool filtered = !material.empty() || sizeFilter || id == kSameUsage;
    // 3.
    const bool inPlan = GetCurrentWindowType() == APIWind_FloorPlanID;
    MarqueeArea marquee;
    bool withMarquee = false;
    vx::CElemListHolderNoDup objects;
    if (inPlan) {
        // A marquee limits the selection in the floor plan; in other windows withMarquee stays
        // false.
        withMarquee = marquee.ReadCurrent(false);
        objects.CollectByTypeInPlan(API_ObjectID, 6, true);
    } else {
        objects.CollectByType(API_ObjectID, 2, true);
    }
    const int16_t story = WoxSettings().GetOpEnvX()->GetRoot()->Stories().actStory;
    // 4.
    vx::CAcadElemSelect select(WoxEnvOwn().ConfigRecord().selTextBlock, kSelectKindFlags);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        API_Element elem{};
        if (objects.GetElem(i, elem) != NoError)
            continue;
        IWoxPlankHandler* piece = settings.FindPlankHandler(elem.header.guid, false);
        if (piece == nullptr)
            continue;
        auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(piece);
        // With no filter, same kind means any plank, so other pieces drop out here.
        if (plank == nullptr && !filtered)
            continue;
        // The story test applies to planks in the floor plan; other pieces pass it unchecked.
        if (inPlan && plank != nullptr && !plank->IsShownOnStory(story))
            continue;
        if (withMarquee) {
            CWoxBottomLine3D line;
            piece->GetBottomLine3D(line, 0);
            const Point2D b{line.p0.x, line.p0.y}, e{line.p1.x, line.p1.y};
            std::vector<Segment2D> inside;
            // The piece's bottom line is tested in plan, without heights. It is kept if its start
            // lies inside the marquee or if clipping leaves some part inside, so a piece that
            // merely crosses the area counts.
            if (!marquee.ContainsPoint(b.x, b.y, true) &&
                marquee.Polygon().ClipSegment(b, e, inside, false, true, true, 0.0) <= 0)
                continue;
        }
        if (!material.empty()) {
            char text[256] = "";
            piece->GetTextProp(1, text, sizeof text);
            if (strcasecmp(text, material.c_str()) != 0)
                continue;
        }
        if (sizeFilter) {
            // Sizes are compared with a tolerance of 1e-5: widths of 0.1 and 0.100005 match, 0.1
            // and 0.10002 do not. A piece that is not a plank has no size to compare and is
            // dropped.
            if (plank == nullptr || std::fabs(plank->GetWidth() - width) > 1e-5 ||
                std::fabs(plank->GetHeight() - height) > 1e-5)
                continue;
        }
        if (id == kSameUsage) {
            char text[256] = "";
            piece->GetTextProp(3, text, sizeof text);
            // A result of 0 is a match. Typing Rafter|Stud gives the list rafter|stud, which a
            // piece with the usage STUD meets through its second entry.
            if (CompareWildcardList(patterns.c_str(), SelectLower(text).c_str(), '|') != 0)
                continue;
        }
        select.AddElem(elem);
    }
    // 5.
    select.Run();
}

// The four diagnostics are recognised from the end of the popup and the automations from its
// start. With 8 entries and two automations, value 3 runs automations_[1], value 8 selects by
// GUID, and the title at 1 and the blank at 4 do nothing.
void CWoxMainSelect::OperationChosen()
{
    const int32_t v = operations_.GetValue();
    const int32_t c = entryCount_;
    try {
        if (v == c - 3)
            DumpLibPartGuid();
        else if (v == c - 2)
            WriteHotspotsXml();
        else if (v == c - 1)
            DumpAutoTexts();
        else if (v == c)
            SelectByGuid();
        else if (v > 1 && size_t(v - 1) <= automations_.size())
            RunSelectionAutomation(automations_[size_t(v - 2)]);
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    // Returns the popup to its title, also after a reported exception, so the same operation can
    // be chosen again.
    operations_.SetValue(1);
}

void CWoxMainSelect::DumpLibPartGuid()
{
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ZombieElemID, false, false, false, true);
    API_Element elem{};
    // Exactly one readable element is required; an empty or multiple selection gives the message.
    if (selected.GetCount() != 1 || selected.GetElem(0, elem) != NoError) {
        WoxSettings().ResMessageBox(kSelectSelectTargetsText);
        return;
    }
    int32_t libInd = 0;
    // The type decides which member of the element holds the library index; windows and doors keep
    // it in their opening part.
    switch (elem.header.typeID) {
    case API_WindowID:
        libInd = elem.window.openingBase.libInd;
        break;
    case API_DoorID:
        libInd = elem.door.openingBase.libInd;
        break;
    case API_ObjectID:
        libInd = elem.object.libInd;
        break;
    default:
        WoxSettings().LogElemMessage(nullptr, "Unsupported elem type");
        return;
    }
    API_LibPart part{};
    part.index = libInd;
    if (ACAPI_LibPart_Get(&part) != NoError) {
        WoxSettings().LogElemMessage(nullptr, "Getting guid failed");
        return;
    }
    const std::string name = U16ToAnsi(part.docu_UName);
    // A GUID in braces has 38 characters. The bound also stops the read there if no terminator
    // comes earlier.
    const std::string guid(part.ownUnID, strnlen(part.ownUnID, 38));
    WoxSettings().LogElemPrintf(nullptr, "Libpart %s guid=%s", name.c_str(), guid.c_str());
}

// The host returns one block of zero-terminated UTF-16 strings, three for each auto text, which
// the loop walks with a single pointer.
void CWoxMainSelect::DumpAutoTexts()
{
    CFloorPlanScope plan;
    API_AutoTextList list{};
    if (GSErrCode err = ACAPI_Goodies(APIAny_GetAutoTextsID, &list, nullptr, nullptr))
        throw std::runtime_error(std::string("CWoxMainSelect::DumpAutoTexts: ") + ApiErrName(err));
    // Without a block the pointer is null and the loop does not run.
    const char16_t* p = list.texts != nullptr ? reinterpret_cast<const char16_t*>(*list.texts) : nullptr;
    for (int32_t i = 0; p != nullptr && i < list.count; ++i) {
        std::string texts[3];
        for (std::string& t : texts) {
            std::u16string u(p);
            t = U16ToAnsi(u);
            // Steps over the text and its terminator: a text of two characters moves the pointer
            // by three.
            p += u.size() + 1;
        }
        WoxSettings().LogElemPrintf(nullptr, "AutoText[%03d] \"%s\" <%s> = \"%s\"\n", int(i), texts[0].c_str(),
                                    texts[1].c_str(), texts[2].c_str());
    }
    // The block belongs to the caller once the host has filled it, so it is released here.
    BMKillHandle(&list.texts);
}

// Takes the GUID from the usage field. Malformed text and the null GUID are both refused with a
// hint in the log, and the selection is left unchanged.
void CWoxMainSelect::SelectByGuid()
{
    char text[256] = "";
    GetItemTextA(usage_, text, sizeof text);
    API_Guid guid = APINULLGuid;
    if (!GS::StringToGuid(text, guid) || guid == APINULLGuid) {
        WoxSettings().LogElemMessage(
            nullptr, "Please enter the GUID into the edit box in format C9A252A9-D2B0-4E14-B174-195B8D7DF950");
        return;
    }
    API_Element elem{};
    GetElemOfTypeX(API_ZombieElemID, guid, &elem);
    WXMISC_SelectElemByGuid(guid, kSelectSetFlags);
}

void CWoxMainSelect::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxMainSelect::UserControlChanged(const DG::UserControlChangeEvent& ev)
{
    if (ev.GetSource() == &operations_)
        OperationChosen();
}

// The host's element is used as given, but UpdateButtons still reads the whole selection for the
// related sets.
void CWoxMainSelect::OnSelectionChanged(const API_Element* elem, const API_Neig*)
{
    ReportCallbackErrors([&] { UpdateButtons(elem); });
}

// The same-kind label depends on the window type, so a window change needs a refresh even when the
// selection is the same. Other events are ignored.
void CWoxMainSelect::OnProjectEvent(int32_t code, int32_t)
{
    if (code == APINotify_ChangeWindow)
        ReportCallbackErrors([&] { UpdateFromSelection(); });
}
