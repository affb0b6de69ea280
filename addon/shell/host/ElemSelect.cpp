/*
 * Collects elements together with the sets of their stories and layers, then makes them visible
 * before selecting them. Run settles hidden layers first, then, in the floor plan, the story, and
 * calls Select last; a cancelled question ends it before Select. A question may drop elements
 * through DropIf, which rebuilds both sets, so each step works on what the one before left.
 * ShowIn3D takes a temporary instance through the same steps without questions, then uses it again
 * to bring back the earlier selection.
 */
#include "shell/host/ElemSelect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ApiAttributes.h"
#include "ApiStories.h"
#include "ApiWindows.h"
#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/HostLookups.h"
#include "shell/Messages.h"
#include "shell/host/ElemList.h"
#include "shell/host/HostUtils.h"
#include "shell/host/WaitCursor.h"

namespace vx {

namespace {

// The user asked to see the elements, so a failure to show them is told to the user.
void ReportSelectError(GSErrCode err, const char* what) { ShowApiError(err, "%s", what); }

bool ReadCurrentStory(int16_t& story)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Environment(APIEnv_GetStorySettingsID, &info, nullptr, nullptr) != NoError)
        return false;
    story = info.actStory;
    // The story query hands over a handle with the story data; only actStory is needed, so the
    // handle is released here or it would leak.
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.data));
    return true;
}

void GoToStory(int16_t story)
{
    API_StoryCmdType cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.action = APIStory_GoTo;
    cmd.index = story;
    ACAPI_Environment(APIEnv_ChangeStorySettingsID, &cmd, nullptr, nullptr);
}

}  // namespace

GSErrCode CAcadElemSelect::GetElemBounds(const API_Elem_Head& head, API_Box3D& box)
{
    // The host call takes a pointer it could write through, so it gets a copy and the const header
    // stays untouched.
    API_Guid guid = head.guid;
    return ACAPI_Database(APIDb_CalcBoundsID, &guid, &box, nullptr);
}

bool CAcadElemSelect::AddElemByGuid(const API_Guid& guid)
{
    API_Element elem;
    if (GetElemOfType(API_ZombieElemID, guid, elem) != NoError)
        return false;
    AddElem(elem);
    return true;
}

// Finds duplicates by a linear search over the GUIDs. The answered pointer points into elems_, so
// it holds only until the list next grows or is cleared.
const API_Element* CAcadElemSelect::AddElem(const API_Element& elem)
{
    for (const auto& e : elems_)
        if (e.header.guid == elem.header.guid)
            return &e;
    // The hook runs before the element is listed and gets the list itself; what it pushes there
    // directly does not enter stories_ or layers_.
    OnAddElem(elem, elems_);
    stories_.insert(elem.header.floorInd);
    layers_.insert(elem.header.layer);
    elems_.push_back(elem);
    return &elems_.back();
}

void CAcadElemSelect::Clear()
{
    elems_.clear();
    stories_.clear();
    layers_.clear();
}

// The list text is itself the printf format, so it may take one string and nothing else; the text
// of AskNumber takes one int instead. A box that cannot be shown counts as cancelled, so no step
// goes ahead on a question the user never saw.
int32_t CAcadElemSelect::Ask(int32_t index, uint32_t type, const char* arg) const
{
    char format[2048], text[8192];
    GetIndString(format, sizeof format, textList_, index);
    std::snprintf(text, sizeof text, format, arg);
    int32_t answer = IDCANCEL;
    if (MessageBoxA(text, GetMessageBoxTitle(), type, &answer) != NoError)
        return IDCANCEL;
    return answer;
}

int32_t CAcadElemSelect::AskNumber(int32_t index, uint32_t type, int number) const
{
    char format[2048], text[8192];
    GetIndString(format, sizeof format, textList_, index);
    std::snprintf(text, sizeof text, format, number);
    int32_t answer = IDCANCEL;
    if (MessageBoxA(text, GetMessageBoxTitle(), type, &answer) != NoError)
        return IDCANCEL;
    return answer;
}

// Both sets are rebuilt from the kept elements, because a story or layer may go only when no
// remaining element uses it. Elements are put back directly, so OnAddElem does not run for them a
// second time. The test is a plain function pointer without captures; its data arrives through the
// void pointer and must be of the type the test casts to.
void CAcadElemSelect::DropIf(bool (*drop)(const API_Element&, const void*), const void* data)
{
    std::vector<API_Element> kept;
    for (const auto& e : elems_)
        if (!drop(e, data))
            kept.push_back(e);
    Clear();
    for (const auto& e : kept) {
        stories_.insert(e.header.floorInd);
        layers_.insert(e.header.layer);
        elems_.push_back(e);
    }
}

// Works from the flags passed in, not from flags_, so that it can call itself with changed ones.
// Showing goes before asking when both flags are set. False means the user cancelled.
bool CAcadElemSelect::CheckLayers(int32_t flags)
{
    std::string lines;
    std::set<int16_t> hidden;
    auto addLine = [&](int32_t index, const char* name) {
        char format[512], line[1024];
        GetIndString(format, sizeof format, textList_, index);
        std::snprintf(line, sizeof line, format, name);
        if (!lines.empty())
            lines += "\r\n";
        lines += line;
    };
    for (int16_t layer : layers_) {
        API_Attribute a;
        std::memset(&a, 0, sizeof a);
        a.header.typeID = API_LayerID;
        a.header.index = layer;
        // A layer that cannot be read is treated like a visible one: its elements stay and no line
        // is written for it.
        if (ACAPI_Attribute_Get(&a) != NoError || (a.header.flags & APILay_Hidden) == 0)
            continue;
        hidden.insert(layer);
        if ((flags & kSelShowHiddenLayers) != 0) {
            a.header.flags = int16_t(a.header.flags & ~APILay_Hidden);
            if (ACAPI_Attribute_Modify(&a, nullptr) != NoError)
                addLine(6, a.header.name);
        } else if ((flags & kSelAskHiddenLayers) != 0) {
            addLine(1, a.header.name);
        }
    }
    // Without questions the elements stay listed even if their layers could not be shown.
    if (lines.empty() || (flags & kSelNoQuestions) != 0)
        return true;
    if ((flags & kSelAskHiddenLayers) != 0) {
        switch (Ask(4, MB_YESNOCANCEL | MB_ICONWARNING, lines.c_str())) {
        case IDNO:
            DropIf([](const API_Element& e, const void* d) {
                return static_cast<const std::set<int16_t>*>(d)->count(e.header.layer) != 0;
            }, &hidden);
            return true;
        case IDYES:
            // The second pass shows the layers instead of asking, and only layers that could not
            // be changed are listed then. As the asking flag is gone, it cannot come back here.
            return CheckLayers((flags & ~kSelAskHiddenLayers) | kSelShowHiddenLayers);
        default:
            return false;
        }
    }
    return Ask(5, MB_OKCANCEL, lines.c_str()) != IDCANCEL;
}

bool CAcadElemSelect::CheckStories()
{
    if (elems_.empty())
        return true;
    // Copied by value, because DropIf rebuilds stories_ and this number is still needed
    // afterwards.
    const int16_t lowest = *stories_.begin();
    int16_t current = 0;
    if ((flags_ & (kSelGoToStory | kSelNoQuestions)) != 0) {
        // Any story that holds a listed element will do. With elements on stories 1 and 3, the
        // view stays on 3 but moves from 0 to 1. If the current story cannot be read, nothing
        // moves.
        if (!ReadCurrentStory(current) || stories_.count(current) != 0)
            return true;
        GoToStory(lowest);
        return true;
    }
    if (stories_.size() > 1) {
        // With elements on stories 1 and 3, Yes drops those on 3 and No keeps both; either way the
        // view ends on story 1.
        switch (AskNumber(2, MB_YESNOCANCEL | MB_ICONQUESTION, int(stories_.size()))) {
        case IDCANCEL:
            return false;
        case IDYES:
            DropIf([](const API_Element& e, const void* d) {
                return e.header.floorInd != *static_cast<const int16_t*>(d);
            }, &lowest);
            break;
        default:
            break;
        }
    }
    if (stories_.size() == 1 && ReadCurrentStory(current) && current == lowest)
        return true;
    GoToStory(lowest);
    return true;
}

bool CAcadElemSelect::Run()
{
    API_WindowInfo win;
    std::memset(&win, 0, sizeof win);
    if (ACAPI_Database(APIDb_GetCurrentWindowID, &win, nullptr, nullptr) != NoError)
        return false;
    // Stories are settled for the floor plan only; the 3D window and the others need just the
    // layers.
    if (win.typeID == APIWind_FloorPlanID)
        return CheckLayers(flags_) && CheckStories() && Select(0);
    if (!CheckLayers(flags_))
        return false;
    return Select(win.typeID == APIWind_3DModelID ? 1 : 2);
}

bool CAcadElemSelect::Select(int32_t mode)
{
    const bool showOnly = (flags_ & kSelShowOnly) != 0;
    // Done before the empty test, so an empty list with this flag still clears the selection.
    // ShowIn3D relies on it when nothing was selected before.
    if ((flags_ & kSelClearFirst) != 0 && !showOnly)
        ACAPI_Element_Select(nullptr, 0, false);
    if (elems_.empty())
        return true;
    std::vector<API_Neig> neigs;
    {
        WaitCursor wait;
        for (const auto& listed : elems_) {
            API_Element now;
            std::memset(&now, 0, sizeof now);
            now.header.typeID = listed.header.typeID;
            now.header.guid = listed.header.guid;
            // If the element cannot be read any more, the header stored when it was listed is used
            // to build its selection item.
            if (ACAPI_Element_Get(&now) != NoError) {
                std::memset(&now, 0, sizeof now);
                now.header = listed.header;
            }
            API_Neig n;
            if (ElemToNeig(n, now))
                neigs.push_back(n);
        }
    }
    if (!showOnly) {
        if (GSErrCode err = ACAPI_Element_Select(neigs.data(), int32_t(neigs.size()), true)) {
            ReportSelectError(err, "Selecting the elements failed.");
            return false;
        }
    }
    if (mode == 1) {
        API_DatabaseInfo saved;
        SaveDatabase(saved, false);
        API_WindowInfo win3d;
        std::memset(&win3d, 0, sizeof win3d);
        win3d.typeID = APIWind_3DModelID;
        // A failed window change is reported but does not stop the selection. From SaveDatabase
        // on, every way out has to pass RestoreDatabaseAndClear.
        if (GSErrCode err = ACAPI_Database(APIDb_ChangeWindowID, &win3d, nullptr, nullptr))
            ReportSelectError(err, "Changing to the 3D window failed.");
        if ((flags_ & kSelClearFirst) != 0 && !showOnly)
            ACAPI_Element_Select(nullptr, 0, false);
        if (GSErrCode err = ACAPI_Element_Select(neigs.data(), int32_t(neigs.size()), true)) {
            ReportSelectError(err, "Selecting the elements failed.");
            RestoreDatabaseAndClear(saved);
            return false;
        }
        if ((flags_ & kSelRebuild3D) != 0)
            ACAPI_Automate(APIDo_RebuildID, nullptr, nullptr, nullptr);
        RestoreDatabaseAndClear(saved);
    }
    API_Box3D box;
    if (mode == 0 && (flags_ & kSelZoom) != 0 && GetBounds(box))
        Zoom(box);
    return true;
}

void CAcadElemSelect::Zoom(const API_Box3D& b)
{
    API_Box box{b.xMin, b.yMin, b.xMax, b.yMax};
    if (box.xMax - box.xMin < 1e-5) {
        box.xMin -= 0.05;
        box.xMax += 0.05;
    }
    if (box.yMax - box.yMin < 1e-5) {
        box.yMin -= 0.05;
        box.yMax += 0.05;
    }
    API_Box cur;
    if (GSErrCode err = ACAPI_Database(APIDb_GetZoomID, &cur, nullptr, nullptr)) {
        ReportSelectError(err, "Reading the zoom failed.");
        return;
    }
    double w = box.xMax - box.xMin, h = box.yMax - box.yMin;
    double cw = cur.xMax - cur.xMin, ch = cur.yMax - cur.yMin;
    bool inside = box.xMin >= cur.xMin && box.xMax <= cur.xMax && box.yMin >= cur.yMin && box.yMax <= cur.yMax;
    bool needed = false;
    if (!inside) {
        // The elements fit at the present scale, so the box grows to the window's size around
        // their centre and the view only shifts. For a 20 by 10 window and a 4 by 2 box, gx is 8
        // and gy 4, which gives 20 by 10 again. Larger elements become the zoom box themselves.
        if (cw > w && ch > h) {
            double gx = (cw - w) / 2, gy = (ch - h) / 2;
            box = {box.xMin - gx, box.yMin - gy, box.xMax + gx, box.yMax + gy};
        }
        needed = true;
    }
    // Also zooms in when the elements would look tiny. The floor of 5 keeps small ones from
    // forcing it early: at 2 wide and high the window must exceed 50 both ways, at 8 it must
    // exceed 80.
    if (cw > 10 * std::max(w, 5.0) && ch > 10 * std::max(h, 5.0))
        needed = true;
    if (needed) {
        if (GSErrCode err = ACAPI_Database(APIDb_SetZoomID, &box, nullptr, nullptr)) {
            ReportSelectError(err, "Zooming failed.");
            return;
        }
    }
    ACAPI_Automate(APIDo_RebuildDbID, nullptr, nullptr, nullptr);
}

bool CAcadElemSelect::GetBounds(API_Box3D& box)
{
    API_DatabaseInfo saved;
    SaveDatabase(saved, true);
    WaitCursor wait;
    // Starts inside out, so the first bounds read replace all six values; if none can be read, the
    // box is meaningless and false is answered.
    box = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
    bool any = false;
    for (const auto& e : elems_) {
        API_Box3D b;
        if (GetElemBounds(e.header, b) != NoError)
            continue;
        any = true;
        box.xMin = std::min(box.xMin, b.xMin);
        box.yMin = std::min(box.yMin, b.yMin);
        box.zMin = std::min(box.zMin, b.zMin);
        box.xMax = std::max(box.xMax, b.xMax);
        box.yMax = std::max(box.yMax, b.yMax);
        box.zMax = std::max(box.zMax, b.zMax);
    }
    RestoreDatabaseAndClear(saved);
    if (!any)
        return false;
    // Gives flat or tiny extents a length of 1 around their middle: 3 to 3.2 becomes 2.6 to 3.6.
    auto widen = [](double& lo, double& hi) {
        if (hi - lo < 1) {
            double m = (lo + hi) / 2;
            lo = m - 0.5;
            hi = m + 0.5;
        }
    };
    widen(box.xMin, box.xMax);
    widen(box.yMin, box.yMax);
    widen(box.zMin, box.zMax);
    return true;
}

bool CAcadElemSelect::ShowIn3D()
{
    API_DatabaseInfo saved;
    SaveDatabase(saved, true);
    if (saved.typeID != APIWind_FloorPlanID && saved.typeID != APIWind_SectionID) {
        RestoreDatabaseAndClear(saved);
        return false;
    }
    const int32_t showFlags = kSelNoQuestions | kSelGoToStory | kSelShowHiddenLayers | kSelClearFirst;
    CElemListHolder remembered(false);
    // Must come before the first Select below, which clears the user's selection.
    remembered.CollectSelection(API_ZombieElemID, false, false, false, true);
    // An instance of the base class, so overrides in a derived class do not apply to it. With
    // kSelNoQuestions its two checks always answer true, hence their results are not tested.
    CAcadElemSelect tmp(textList_, showFlags);
    for (const auto& e : elems_) {
        API_Element now;
        if (GetElemOfType(API_ZombieElemID, e.header.guid, now) == NoError)
            tmp.AddElem(now);
    }
    tmp.CheckLayers(showFlags);
    tmp.CheckStories();
    tmp.Select(0);
    API_DatabaseInfo current;
    SaveDatabase(current, false);
    // The steps above may have changed the database; the 3D command has to start from the one the
    // caller was in.
    if (current.typeID != saved.typeID)
        ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &saved, nullptr, nullptr);
    ACAPI_Automate(APIDo_ShowSelectionIn3DID, nullptr, nullptr, nullptr);
    SaveDatabase(current, false);
    if (current.typeID != APIWind_FloorPlanID) {
        API_DatabaseInfo plan;
        std::memset(&plan, 0, sizeof plan);
        plan.typeID = APIWind_FloorPlanID;
        ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &plan, nullptr, nullptr);
    }
    // The same instance now carries the remembered elements; its Select clears the shown ones
    // first.
    tmp.Clear();
    for (size_t i = 0; i < remembered.GetCount(); ++i) {
        API_Element e;
        if (remembered.GetElem(i, e) == NoError)
            tmp.AddElem(e);
    }
    tmp.CheckLayers(showFlags);
    tmp.CheckStories();
    tmp.Select(0);
    ACAPI_Automate(APIDo_RebuildID, nullptr, nullptr, nullptr);
    ACAPI_Automate(APIDo_RedrawID, nullptr, nullptr, nullptr);
    RestoreDatabaseAndClear(saved);
    return true;
}

}  // namespace vx
