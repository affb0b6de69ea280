/*
 * Runs a palette page where a corner type and a check mark are chosen for the left, right, bottom
 * and top corner of an element, and writes those choices to the selected elements. LoadSettings
 * fills the popups from the corner definitions, then shows the stored defaults and, over them, the
 * corners of the last selected element. A user's change to a control goes straight back into the
 * defaults, while filling_ keeps the page's own changes from doing the same. ApplyCorners works in
 * two phases inside one undo step: it first runs the chosen corner scripts, then writes the corner
 * connections gathered from them, element by element.
 */
#include "ui/elements/ElemCornerTool.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <set>

#include "GSRoot.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemOutlineSnapshot.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentList.h"
#include "elements/ElemParentLua.h"
#include "pieces/OpEnv.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/ElemList.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/UC257ItemList.h"
#include "shell/host/WaitCursor.h"
#include "ui/base/ToolCommand.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemSources.h"

extern "C" {
#include <lua.h>
}

namespace {

constexpr int32_t kRemoveCornerText = 156;
constexpr int32_t kCornerBoldStyle = 16;
constexpr size_t kCornerTypeIdMax = 31;

const CWoxHotKeyDef kElemCornerHotKeys[] = {
    {CWoxElemCornerTool::kApply, '3', DG::Key::Option, 0, 0},
    {0, 0, 0, 0, 0},
};

// The corner type ids stored on an element, corners 1 to 4 (empty: none stored).
std::array<std::string, 4> StoredCornerTypeIds(const ElemXmlPair& given)
{
    // The search helper works on this local pair. A corner it doesn't find leaves its string
    // empty, so two results can be compared with != to see whether a stored type changed.
    ElemXmlPair docs = given;
    std::array<std::string, 4> ids;
    for (int32_t n = 1; n <= 4; ++n) {
        XmlNode child;
        if (FindOrCreateElemCorner(docs, n, child, false))
            ids[size_t(n - 1)] = XmlFindAttr(child, "id");
    }
    return ids;
}

vx::CAcadElemNotify* CornerPageNotifier()
{
    CWoxEnv* env = GetWoxEnv();
    return env != nullptr ? env->GetNotifier() : nullptr;
}

bool IsCornerElemLayer(const API_Guid& guid)
{
    // The element is filled in only when the Get call succeeds, so the && chain must test that
    // result first, then the type, and only then derive the library part index.
    API_Element elem{};
    elem.header.guid = guid;
    return ACAPI_Element_Get(&elem) == NoError && elem.header.typeID == API_ObjectID &&
           GetLibPartGuidMap().HasIndex(vx::ElemLibPartIndex(elem), WoxSettings().ElemSubtype());
}

// Marks the page as filling its own controls for as long as the object lives, including when an
// exception leaves the scope. It counts instead of setting a flag because the fills nest:
// LoadSettings raises the count to 1, ShowCorner to 2, and its return to 1 still keeps the change
// handlers quiet.
struct CornerPageFilling {
    int32_t& count;
    explicit CornerPageFilling(int32_t& c) : count(c) { ++count; }
    ~CornerPageFilling() { --count; }
};

std::string CutCornerName(std::string text)
{
    // The limit is in bytes: a name of 200 bytes keeps its first 127, and one of exactly 127 stays
    // whole.
    if (text.size() > 127)
        text.resize(127);
    return text;
}

// Host order of GUIDs: as their bytes compare.
bool CornerGuidLess(const CornerConnection& a, const CornerConnection& b) { return a.layer < b.layer; }

}  // namespace

CWoxElemCornerTool::CWoxElemCornerTool(DG::Palette& palette, const DG::TabControl& tabs)
    : CWoxToolChild(palette, tabs, kPageNumber, kElemCornerHotKeys),
      left_(*this, kLeftCheck),
      right_(*this, kRightCheck),
      replank_(*this, kReplank),
      top_(*this, kTopCheck),
      bottom_(*this, kBottomCheck),
      leftPopup_(*this, kLeftPopup),
      rightPopup_(*this, kRightPopup),
      topPopup_(*this, kTopPopup),
      bottomPopup_(*this, kBottomPopup),
      status_(*this, kStatus),
      apply_(*this, kApply)
{
    // These starting states are set before AttachItems, so they can't reach CheckItemChanged and
    // overwrite the stored defaults.
    left_.Check();
    right_.Check();
    replank_.Check();
    top_.Uncheck();
    bottom_.Uncheck();
    AttachItems(true);
    if (vx::CAcadElemNotify* notifier = CornerPageNotifier())
        notifier->AddListener(this, 0);
}

CWoxElemCornerTool::~CWoxElemCornerTool()
{
    if (vx::CAcadElemNotify* notifier = CornerPageNotifier())
        notifier->RemoveListener(this);
    AttachItems(false);
}

// Registers or unregisters this object with its controls. One method does both so that the
// destructor detaches exactly the controls the constructor attached. The casts pick the observer
// base that fits the kind of control.
void CWoxElemCornerTool::AttachItems(bool attach)
{
    for (DG::CheckBox* c : {&left_, &right_, &replank_, &top_, &bottom_})
        attach ? c->Attach(static_cast<DG::CheckItemObserver&>(*this))
               : c->Detach(static_cast<DG::CheckItemObserver&>(*this));
    for (UC::UC257* p : {&leftPopup_, &rightPopup_, &topPopup_, &bottomPopup_})
        attach ? p->Attach(static_cast<DG::UserControlObserver&>(*this))
               : p->Detach(static_cast<DG::UserControlObserver&>(*this));
    attach ? apply_.Attach(static_cast<DG::ButtonItemObserver&>(*this))
           : apply_.Detach(static_cast<DG::ButtonItemObserver&>(*this));
}

// Corner numbers are 1 left, 2 right, 3 bottom, 4 top, and PopupOf and Candidates must follow the
// same numbering. Any other number falls through to top.
DG::CheckBox& CWoxElemCornerTool::CheckOf(int32_t n)
{
    switch (n) {
    case 1: return left_;
    case 2: return right_;
    case 3: return bottom_;
    default: return top_;
    }
}

UC::UC257& CWoxElemCornerTool::PopupOf(int32_t n)
{
    switch (n) {
    case 1: return leftPopup_;
    case 2: return rightPopup_;
    case 3: return bottomPopup_;
    default: return topPopup_;
    }
}

// Positions in refs_ of the definitions offered for a corner. Left and right share one list.
const std::vector<size_t>& CWoxElemCornerTool::Candidates(int32_t n) const
{
    return n == 3 ? bottomCorners_ : n == 4 ? topCorners_ : sideCorners_;
}

// Popup entries count from 1 and entry 1 is the remove text, so candidates begin at entry 2. With
// a list of {0, 2, 5}, entry 3 gives list[1], which is refs_[2]. Entry 1 or a value past the end
// gives null. The pointer refers into refs_ and is good only until LoadSettings rebuilds that
// vector.
const COptionBase* CWoxElemCornerTool::ChosenCandidate(int32_t n)
{
    const std::vector<size_t>& list = Candidates(n);
    const int32_t entry = PopupOf(n).GetValue();
    if (entry < 2 || size_t(entry - 2) >= list.size())
        return nullptr;
    return &refs_[list[size_t(entry - 2)]];
}

void CWoxElemCornerTool::ShowHelp() { WoxSettings().OpenHelp("qppalelemcorner"); }

// --- settings

void CWoxElemCornerTool::LoadSettings()
{
    CornerPageFilling filling(filling_);
    try {
        // 1. and 2.
        GetElemDoc().LoadElemTypes(false);
        refs_.clear();
        XmlChildIter it(XmlFindPath(GetElemDoc().Tree(), "elem/corners"));
        for (XmlNode child; it.Get(child); it.Next()) {
            if (std::strcmp(child.Name(), "corner") != 0)
                continue;
            COptionBase ref = COptionBase::InitCorner();
            ref.SetNode(child);
            // The global is set in the Lua state of this definition before any of its scripts are
            // called from here. lua_setglobal pops the pushed value, so the stack ends as it
            // began.
            lua_State* L = ref.GetLua().State();
            lua_pushboolean(L, 1);
            lua_setglobal(L, "gAdjustElems");
            refs_.push_back(ref);
        }
        // 3.
        sideCorners_.clear();
        bottomCorners_.clear();
        topCorners_.clear();
        // The remove text is the first entry of every list, which is where the offset of 2 between
        // popup entries and candidate positions comes from.
        const std::string remove = WoxSettings().GetResStdString(kRemoveCornerText);
        std::vector<std::string> sideNames{remove}, bottomNames{remove}, topNames{remove};
        for (size_t i = 0; i < refs_.size(); ++i) {
            const XmlNode& node = refs_[i].Node();
            const std::string name = CutCornerName(refs_[i].GetName(nullptr));
            // Sides are offered unless the attribute is "0", while bottom and top must be "1". One
            // definition can land in several lists. Index and name are pushed together, so that a
            // name's place in the popup still leads to its definition.
            if (XmlFindAttr(node, "sides") != "0") {
                sideCorners_.push_back(i);
                sideNames.push_back(name);
            }
            if (XmlFindAttr(node, "bottom") == "1") {
                bottomCorners_.push_back(i);
                bottomNames.push_back(name);
            }
            if (XmlFindAttr(node, "top") == "1") {
                topCorners_.push_back(i);
                topNames.push_back(name);
            }
        }
        // 4.
        auto fill = [](UC::UC257& popup, const std::vector<std::string>& names) {
            UC257ItemList list;
            list.Resize(int32_t(names.size()));
            for (size_t i = 0; i < names.size(); ++i)
                list.SetItem(int32_t(i), names[i].c_str(), 0, 0);
            list.Apply(popup);
            UC257SelectOrFirst(popup, 1, int32_t(names.size()));
        };
        fill(leftPopup_, sideNames);
        fill(rightPopup_, sideNames);
        fill(bottomPopup_, bottomNames);
        fill(topPopup_, topNames);
        // 5.
        ElemXmlPair docs;
        ReadElemXmlBlocks(docs, nullptr);
        // The defaults go in first, for all four corners and with their check marks.
        // ShowSelectedCorners then replaces the types of those corners that the selected element
        // has stored.
        ShowCorners(docs, true);
        // 6.
        ShowSelectedCorners();
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
}

// Shows the stored type of one corner in its popup, and its check mark too if withState is set.
// The entry stays at 1 when the corner isn't stored, has no id, or has an id that isn't among this
// corner's candidates. A match at k = 2 selects entry 4.
void CWoxElemCornerTool::ShowCorner(int32_t n, const ElemXmlPair& given, bool withState)
{
    CornerPageFilling filling(filling_);
    ElemXmlPair docs = given;
    XmlNode child;
    const bool stored = FindOrCreateElemCorner(docs, n, child, false);
    if (withState)
        CheckOf(n).SetState(stored && XmlFindAttr(child, "state") == "1");
    int32_t entry = 1;
    if (stored && child.Raw().attribute("id")) {
        const std::string id = XmlFindAttr(child, "id");
        const std::vector<size_t>& list = Candidates(n);
        for (size_t k = 0; k < list.size(); ++k) {
            const XmlNode& node = refs_[list[k]].Node();
            if (node.Raw().attribute("id") && XmlFindAttr(node, "id") == id) {
                entry = int32_t(k + 2);
                break;
            }
        }
    }
    PopupOf(n).SetValue(entry);
}

void CWoxElemCornerTool::ShowCorners(const ElemXmlPair& given, bool withState)
{
    ElemXmlPair docs = given;
    for (int32_t n = 1; n <= 4; ++n) {
        XmlNode child;
        // With state, corners that aren't stored are shown too, which resets them to unchecked and
        // entry 1. Without it they keep what the page shows now.
        if (withState || FindOrCreateElemCorner(docs, n, child, false))
            ShowCorner(n, docs, withState);
    }
}

void CWoxElemCornerTool::StoreCorner(int32_t n, ElemXmlPair& docs)
{
    std::string id;
    if (const COptionBase* chosen = ChosenCandidate(n))
        id = XmlFindAttr(chosen->Node(), "id");
    XmlNode child;
    SetElemCornerType(docs, n, id.c_str(), &child);
    // The state is written only if the corner can be found after its type has been set. The old
    // attribute is removed first because append_attribute adds a new one without looking for one
    // of the same name.
    if (FindOrCreateElemCorner(docs, n, child, false)) {
        child.Raw().remove_attribute("state");
        child.Raw().append_attribute("state").set_value(CheckOf(n).IsChecked() ? "1" : "0");
    }
}

void CWoxElemCornerTool::StoreDefaultCorners(ElemXmlPair& docs)
{
    ReadElemXmlBlocks(docs, nullptr);
    // The second document is emptied before the corners are stored, so what it held when read
    // doesn't go back into the defaults.
    docs.second = XmlNode();
    for (int32_t n = 1; n <= 4; ++n)
        StoreCorner(n, docs);
}

void CWoxElemCornerTool::StoreAndWriteDefaults()
{
    ElemXmlPair docs;
    StoreDefaultCorners(docs);
    WriteElemXmlBlocks(docs, nullptr);
}

// Shows the corner types of the last selected element and marks the corners it has stored in bold.
// Check marks stay as they are. The types shown here become defaults at the next store, since
// StoreDefaultCorners reads all four popups.
void CWoxElemCornerTool::ShowSelectedCorners()
{
    // Declared outside the try block so that an environment created here outlives the parent
    // opened below.
    std::unique_ptr<CWoxOpEnv> temporary;
    try {
        // 1.
        CreateOpEnvIfNone(temporary);
        // The bold marks are cleared before the early return, so a selection without a suitable
        // element doesn't keep those of the previous one.
        for (DG::CheckBox* c : {&left_, &right_, &bottom_, &top_})
            c->SetFontStyle(0);
        // 2.
        std::vector<API_Guid> guids;
        CollectSourceElements(guids, API_ObjectID, 0, false, 1);
        if (CWoxOpEnv* root = WoxSettings().GetOpEnvX()->GetRoot())
            root->PreloadSelection();
        // 3.
        if (guids.empty() || !IsCornerElemLayer(guids.back()))
            return;
        // 4.
        CWoxElemParent parent;
        parent.Open(guids.back(), true, nullptr, 0);
        ElemXmlPair docs = parent.GetMasterElemX().XmlDocs();
        for (int32_t n = 1; n <= 4; ++n) {
            XmlNode child;
            if (!FindOrCreateElemCorner(docs, n, child, false))
                continue;
            ShowCorner(n, docs, false);
            CheckOf(n).SetFontStyle(kCornerBoldStyle);
        }
    } catch (const std::exception& e) {
        // 5.
        WoxSettings().LogException(e);
    }
}

// --- events

void CWoxElemCornerTool::OnSelectionChanged(const API_Element*, const API_Neig*) { ShowSelectedCorners(); }

void CWoxElemCornerTool::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

void CWoxElemCornerTool::CheckItemChanged(const DG::CheckItemChangeEvent&)
{
    // Changes made while the page fills itself are ignored. Otherwise the defaults would be
    // rewritten from controls that are only partly filled.
    if (filling_ != 0)
        return;
    try {
        StoreAndWriteDefaults();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

void CWoxElemCornerTool::UserControlChanged(const DG::UserControlChangeEvent&)
{
    if (filling_ != 0)
        return;
    try {
        StoreAndWriteDefaults();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e);
    }
}

void CWoxElemCornerTool::OnCommand(int32_t id)
{
    try {
        // Stored before a possible reload, because LoadSettings sets the controls from the stored
        // defaults and would otherwise lose what they show now.
        StoreAndWriteDefaults();
        if (GetElemDoc().LoadElemTypes(false))
            LoadSettings();
        SetItemTextA(status_, "");
        if (id == kApply)
            ApplyCorners();
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
}

// --- the command

void CWoxElemCornerTool::ApplyCorners()
{
    // 1.
    WaitCursor wait;
    CWoxOpEnv env;
    StoreAndWriteDefaults();
    // 2. Every element once, in the order of its first selected layer.
    std::vector<API_Guid> guids;
    CollectSourceElements(guids, API_ObjectID, 0, false, 1);
    CWoxElemParentList list;
    for (const API_Guid& guid : guids)
        list.AddParent(guid, true, 0, false);
    std::vector<API_Guid> masters;
    for (auto& parent : list.Parents())
        if (CWoxElem* master = parent->GetMasterElem())
            masters.push_back(master->Guid());
    // Only the GUIDs of the masters are carried on. The parents are released here, and both phases
    // open their own.
    list.Clear();
    // 3.
    const auto snapshot = std::make_shared<ElemOutlineSnapshot>();
    env.GetElemOpEnvData().outlineSnapshot = snapshot;
    // Takes the snapshot out of the environment on every way out of the function, exceptions
    // included. It is declared after env and so destroyed before it.
    struct Unregister {
        CWoxOpEnv& env;
        ~Unregister() { env.GetElemOpEnvData().outlineSnapshot.reset(); }
    } unregister{env};
    const bool replank = replank_.IsChecked();
    replanked_.clear();
    // 4.
    RunElemUndoStep([&] {
        env.Begin(true);
        std::vector<CornerConnection> connections;
        // Phase 1 saves what it writes, so phase 2 would find these elements' own corner
        // types unchanged: they are remembered here and count as changed there.
        std::set<API_Guid> ownTypesChanged;
        // Phase 1: each element's checked corners and what their scripts ask of others.
        for (const API_Guid& guid : masters) {
            CWoxElemParent parent;
            parent.Open(guid, false, nullptr, 5);
            CWoxElem& master = parent.GetMasterElemX();
            const std::array<std::string, 4> typesBefore = StoredCornerTypeIds(master.XmlDocs());
            CornerConnection own;
            own.layer = guid;
            for (int32_t n = 1; n <= 4; ++n) {
                // An unchecked corner gets no entry of its own and is left alone. A checked corner
                // with the remove entry skips the script but still pushes an empty type id, which
                // phase 2 then writes.
                if (!CheckOf(n).IsChecked())
                    continue;
                own.corner = n;
                own.typeId.clear();
                if (const COptionBase* chosen = ChosenCandidate(n)) {
                    const std::string id = XmlGetAttr(chosen->Node(), "id");
                    own.typeId = id.substr(0, kCornerTypeIdMax);
                    SetElemCornerType(master.XmlDocs(), n, id.c_str());
                    chosen->SetCorner(master, n);
                    // Read once SetCorner has run the corner. What the script asks for is thus
                    // listed ahead of the element's own entry for the same corner.
                    chosen->GetLua().ReadCornerConnections(connections);
                }
                connections.push_back(own);
            }
            // Compared after all four corners, so changes that the scripts made to the stored
            // types count as well as those made here.
            if (StoredCornerTypeIds(master.XmlDocs()) != typesBefore)
                ownTypesChanged.insert(master.Guid());
            // What the scripts did to the element is kept; phase 2 opens it again.
            parent.SaveAll();
        }
        // Phase 2: the connections written, element by element.
        if (!connections.empty()) {
            // Sorting brings the entries of one layer together, so that its element is opened once
            // per run. It must be stable: if two entries name the same corner of a layer, the one
            // added later is written last and stays. Entries for layers B, A, B become A, B, B,
            // giving the runs 0 to 1 and 1 to 3.
            std::stable_sort(connections.begin(), connections.end(), CornerGuidLess);
            std::set<API_Guid> opened;
            for (size_t run = 0; run < connections.size();) {
                size_t end = run;
                while (end < connections.size() && connections[end].layer == connections[run].layer)
                    ++end;
                CWoxElemParent parent;
                if (parent.Open(connections[run].layer, true, &opened, 2)) {
                    CWoxElem& master = parent.GetMasterElemX();
                    bool typesChanged = ownTypesChanged.count(master.Guid()) != 0;
                    // The call stands left of || on purpose. With typesChanged first, the short
                    // circuit would skip writing the remaining corners as soon as one had changed.
                    for (size_t k = run; k < end; ++k)
                        typesChanged = SetElemCornerType(master.XmlDocs(), connections[k].corner,
                                                         connections[k].typeId.c_str()) ||
                                       typesChanged;
                    bool shapeChanged = false;
                    for (auto& layer : parent.Layers()) {
                        // A layer with no outline in the snapshot doesn't count as reshaped. The
                        // others are compared with their outline as it is after the scripts and
                        // connections.
                        const CWoxElemOutline* before = snapshot->Find(layer->Guid());
                        if (before != nullptr && ElemOutlineChanged(*before, layer->GetRotatedOutline()))
                            shapeChanged = true;
                    }
                    // Replanking needs the check mark and a real change, in shape or in type. The
                    // element is saved below in either case, so its connections are kept even
                    // without replanking.
                    if ((shapeChanged || typesChanged) && replank) {
                        replanked_.push_back(master.Guid());
                        parent.UpdateProjections(true);
                    }
                    parent.SaveAll();
                }
                run = end;
            }
        }
        CloseCommandEnv(env);
    });
    // Run after the undo step, so that popups and bold marks show what the elements now have
    // stored.
    ShowSelectedCorners();
}
