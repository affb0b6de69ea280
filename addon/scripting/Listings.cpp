/*
 * Turns planks of the model into input for a Lua listing or CNC script and drives that script.
 * Init finds the script and builds the definitions, one of the collecting methods fills the rows,
 * and RunScript sorts and checks them, passes them on as Lua globals and calls the script's start
 * and writing callbacks. The rows and the set of guids beside them are the state these steps
 * share, so collecting has to come before a run. Init has to come first too: a run takes its
 * script path from the handler made there, then loads the script again into a handler of its own.
 */
#include "scripting/Listings.h"
#include "scripting/ListingTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "ApiGroups.h"
#include "ApiSelection.h"
#include "GSGuid.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/ElemBase.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/AttributeLookups.h"
#include "shell/host/ElemList.h"
#include "shell/host/ElemSelect.h"
#include "shell/host/HostUtils.h"
#include "shell/host/WaitCursor.h"

namespace {

constexpr int32_t kDefaultNameText = 80;  // "Default"
constexpr int32_t kSameIdText = 49;
constexpr int32_t kSaveAsText = 50;
constexpr int32_t kFilterText = 51;
constexpr int32_t kScriptCallError = int32_t(0x81060001);
constexpr int32_t kCncErrSelectFlags = 141;
// Sizes closer than this sort as equal, so rounding noise in the model doesn't split a group:
// 0.1000 and 0.1004 are the same, 0.1000 and 0.1006 are not.
constexpr double kSizeTolerance = 5e-4;
// Larger than kBoxOverlap on purpose of the box test: a plank that just touches a grown one
// overlaps its box by about 0.001, passes BoxesMeet, and is left for the clipping in DoubleCheck
// to decide.
constexpr double kDoubleGrow = 0.001;
constexpr double kBoxOverlap = 1e-5;
constexpr double kParallelTolerance = 0.001;
constexpr size_t kMaxPath = 260;

// --- Lua globals

void SetGlobalString(lua_State* L, const char* name, const std::string& value)
{
    lua_pushlstring(L, value.data(), value.size());
    lua_setglobal(L, name);
}

// The folder part of a path, with its last backslash; empty without one.
std::string FolderOf(const std::string& path)
{
    // Only a backslash counts as a separator. For C:\data\a.lua the last one is at 7, so the first
    // 8 characters are kept.
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// --- comparisons of rows

int CompareIds(const CWoxListingRow& a, const CWoxListingRow& b, bool numeric)
{
    // The caller decides numeric once for the whole list. Choosing it per pair would mix two
    // orders in one sort.
    if (numeric)
        return CompareDigitIds(a.id, b.id);
    const int c = StrCmpNoCase(a.id.c_str(), b.id.c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareWithin(double a, double b)
{
    if (std::fabs(a - b) <= kSizeTolerance)
        return 0;
    return a < b ? -1 : 1;
}

// Material first, ignoring case, then height, then width. A difference at one step ends the
// comparison, so a later size matters only between rows equal so far.
int CompareGroup(const CWoxListingRow& a, const CWoxListingRow& b)
{
    const int m = StrCmpNoCase(a.material, b.material);
    if (m != 0)
        return m < 0 ? -1 : 1;
    if (int h = CompareWithin(a.geometry.height, b.geometry.height))
        return h;
    return CompareWithin(a.geometry.width, b.geometry.width);
}

// The longer row first.
int CompareLength(const CWoxListingRow& a, const CWoxListingRow& b)
{
    // The sign is turned to put long pieces first: for 3.0 against 2.0 CompareWithin gives 1, and
    // the result is -1.
    return -CompareWithin(a.geometry.length, b.geometry.length);
}

// The boxes must share more than kBoxOverlap on all three axes. One ending at x = 1.0 and one
// starting there share 0 and don't meet, while 0 to 1 and 0.99 to 2 share 0.01 and do.
bool BoxesMeet(const API_Box3D& a, const API_Box3D& b)
{
    return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > kBoxOverlap &&
           std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > kBoxOverlap &&
           std::min(a.zMax, b.zMax) - std::max(a.zMin, b.zMin) > kBoxOverlap;
}

// Opposite directions count as parallel: for (1,0,0) and (-1,0,0) the first sum is 2 but the
// second is 0. Both vectors need the same length, since (1,0,0) and (2,0,0) fail both tests.
bool Parallel(const Vector3D& a, const Vector3D& b)
{
    const double same = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
    const double opposite = std::fabs(a.x + b.x) + std::fabs(a.y + b.y) + std::fabs(a.z + b.z);
    return same <= kParallelTolerance || opposite <= kParallelTolerance;
}

// The enlarged bodies' boxes in a plan grid, so that a row meets only the rows whose boxes
// may overlap its own: the count and the selection stay those of every pair tested.
class BoxGrid {
public:
    BoxGrid(const std::vector<API_Box3D>& boxes, const std::vector<bool>& usable)
    {
        double sumX = 0, sumY = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
        size_t n = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!usable[i])
                continue;
            const API_Box3D& b = boxes[i];
            sumX += b.xMax - b.xMin;
            sumY += b.yMax - b.yMin;
            // The first usable box sets the extent. Starting from the zeros above would stretch
            // the grid to the model origin when the pieces lie far from it.
            minX = n == 0 ? b.xMin : std::min(minX, b.xMin);
            minY = n == 0 ? b.yMin : std::min(minY, b.yMin);
            maxX = n == 0 ? b.xMax : std::max(maxX, b.xMax);
            maxY = n == 0 ? b.yMax : std::max(maxY, b.yMax);
            ++n;
        }
        // Without a usable box the division by n below must not run. cells_ stays empty, which
        // Candidates takes as no candidates.
        if (n == 0)
            return;
        originX_ = minX;
        originY_ = minY;
        // Cells about the size of a box, at most 1024 along a side.
        cell_ = std::max({sumX / double(n), sumY / double(n), 0.01});
        // Widens the cells for a large plan: boxes averaging 0.1 over an extent of 2000 get cells
        // of about 1.95, not 20000 cells along a side. The lower bound of 0.01 above keeps Cell
        // from dividing by zero.
        cell_ = std::max({cell_, (maxX - minX) / 1024.0, (maxY - minY) / 1024.0});
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!usable[i])
                continue;
            const API_Box3D& b = boxes[i];
            // A box is entered in each cell it touches, so two overlapping boxes share at least
            // one cell. With cells of 1 and the origin at 0, a box from x 0.5 to 2.2 goes into
            // columns 0, 1 and 2.
            for (int64_t cx = Cell(b.xMin, originX_); cx <= Cell(b.xMax, originX_); ++cx)
                for (int64_t cy = Cell(b.yMin, originY_); cy <= Cell(b.yMax, originY_); ++cy)
                    cells_[Key(cx, cy)].push_back(i);
        }
    }

    // The rows whose boxes may meet the box, ascending.
    void Candidates(const API_Box3D& b, std::vector<size_t>& out, std::vector<size_t>& stamp, size_t mark) const
    {
        out.clear();
        if (cells_.empty())
            return;
        for (int64_t cx = Cell(b.xMin, originX_); cx <= Cell(b.xMax, originX_); ++cx)
            for (int64_t cy = Cell(b.yMin, originY_); cy <= Cell(b.yMax, originY_); ++cy) {
                auto it = cells_.find(Key(cx, cy));
                if (it == cells_.end())
                    continue;
                // A row can turn up in several cells. stamp holds the mark of the last query that
                // took it, so repeats are dropped without clearing an array per query. The caller
                // must give each query a new mark and stamp an entry for each row.
                for (size_t j : it->second)
                    if (stamp[j] != mark) {
                        stamp[j] = mark;
                        out.push_back(j);
                    }
            }
        // Cells yield rows in grid order. Sorting them restores row order, so DoubleCheck visits
        // its pairs, and adds to the selection, in the order a plain double loop would.
        std::sort(out.begin(), out.end());
    }

private:
    int64_t Cell(double v, double origin) const
    {
        // Rounding down, not toward zero, keeps the columns left of the origin apart from column
        // 0: -0.5 cells becomes -1, not 0.
        const double c = std::floor((v - origin) / cell_);
        // Stored boxes lie at about 0 to 1024, so the limits don't touch them. A query box far
        // outside is held at the edge, which bounds the loops in Candidates and keeps the
        // conversion to an integer in range. The limiting must therefore come before the cast.
        return int64_t(std::max(-2048.0, std::min(c, 2048.0)));
    }
    // The offset makes both numbers positive, so each fits its own 32 bits: x = 1, y = -1 gives
    // 4097 above and 4095 below. A negative y cast as it is would fill the upper half and
    // overwrite x.
    static uint64_t Key(int64_t x, int64_t y) { return (uint64_t(x + 4096) << 32) | uint64_t(y + 4096); }

    double originX_ = 0, originY_ = 0, cell_ = 1;
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
};

}  // namespace

// --- IDs

bool IsDigitId(const std::string& id)
{
    // Compares with the plain characters 0 to 9, so signs, spaces and points make an ID textual.
    // One empty ID doesn't stop a list from sorting by number.
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int CompareDigitIds(const std::string& a, const std::string& b)
{
    // For text of zeros alone, or none, the search finds nothing and returns npos; the minimum
    // turns that into the size. So "00" and "" both have 0 digits left and compare as equal.
    const size_t za = std::min(a.find_first_not_of('0'), a.size());
    const size_t zb = std::min(b.find_first_not_of('0'), b.size());
    const size_t la = a.size() - za, lb = b.size() - zb;
    // Without leading zeros the longer number is the larger: 0100 against 99 is 3 digits against
    // 2, so it comes later. Equal lengths compare as text, which then agrees with the value.
    // Nothing is converted, so a long ID can't overflow.
    if (la != lb)
        return la < lb ? -1 : 1;
    const int c = a.compare(za, la, b, zb, lb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// --- the script handler

CWoxListLuaHandler::CWoxListLuaHandler() = default;

void CWoxListLuaHandler::SetExtension(const char* ext)
{
    // A null extension becomes an empty one, and a long one is cut to the 31 characters that fit.
    // The handler keeps its own copy, independent of the string passed in.
    std::snprintf(extension_, sizeof extension_, "%s", ext != nullptr ? ext : "");
}

bool CWoxListLuaHandler::LoadScript(const char* path, std::vector<CWoxListingDef>* defs)
{
    lua_State* L = State();
    // 1. and 2.
    OpenLuaCom();
    // Has to be set before LoadFile, which runs the main chunk: the script may read gsManu there.
    SetGlobalString(L, "gsManu", GetManufacturer(WoxSettings().BlocksXml()));
    // Kept before loading, because ReportScriptError puts this path into its text when the load
    // fails.
    scriptPath_ = path != nullptr ? path : "";
    // 3.
    char err[4096] = "";
    if (!LoadFile(scriptPath_.c_str(), err, sizeof err, true, true)) {
        // The bare error is logged here in any case, while ReportScriptError stays quiet if the
        // script set gbCancel. The load counts as failed either way, so its result isn't used.
        WoxSettings().LogElemMessage(nullptr, err);
        ReportScriptError(err);
        return false;
    }
    // 4.
    if (defs == nullptr)
        return true;
    ReadListingDefs(L, *defs);
    return true;
}

bool CWoxListLuaHandler::ReportScriptError(const char* error)
{
    if (GetGlobalBool("gbCancel"))
        return true;
    std::string logId;
    lua_State* L = State();
    lua_getglobal(L, "gsCurrentLogId");
    // lua_tostring gives null for nil and most other types, and a std::string must not be built
    // from null. The text is copied before the pop, after which Lua may free it.
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        logId = lua_tostring(L, -1);
    lua_pop(L, 1);
    std::string text = logId + ", " + scriptPath_ + ": " + (error != nullptr ? error : "");
    // The text goes in as an argument, not as the format, so a percent sign in a path or a Lua
    // error is printed as it is.
    ErrorBox("%s", text.c_str());
    WoxSettings().LogElemPrintf(nullptr, "%s", text.c_str());
    return false;
}

void CWoxListLuaHandler::ReportCncErrors()
{
    std::string text;
    std::vector<API_Guid> guids;
    ReadCncErrors(State(), text, guids);
    vx::CAcadElemSelect select(WoxEnvOwn().ConfigRecord().selTextBlock, kCncErrSelectFlags);
    for (const API_Guid& guid : guids) {
        // The element is looked up by its guid alone, with the rest of the record zero. One that
        // is no longer in the model fails the call and is left out of the selection.
        API_Element elem{};
        elem.header.guid = guid;
        if (ACAPI_Element_Get(&elem) == NoError)
            select.AddElem(elem);
    }
    // Logged before the return below, so that messages naming no element still reach the log.
    if (!text.empty())
        WoxSettings().LogElemMessage(nullptr, text.c_str());
    if (select.Elems().empty())
        return;
    // Despite its name this receives whether group suspension is on already. Only when it is off,
    // and the query succeeded, is it switched on for Run and off again afterwards, so a user who
    // had suspended groups keeps that setting.
    bool groupsOn = false;
    const bool switchGroups =
        ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &groupsOn, nullptr, nullptr) == NoError && !groupsOn;
    if (switchGroups) {
        int32_t one = 1;
        ACAPI_Element_Tool(nullptr, 0, APITool_SuspendGroups, &one);
    }
    select.Run();
    if (switchGroups) {
        int32_t off = 0;
        ACAPI_Element_Tool(nullptr, 0, APITool_SuspendGroups, &off);
    }
}

// --- the runner

CWoxListings::CWoxListings(bool checkIds) : checkIds_(checkIds) {}

bool CWoxListings::Init(int32_t mode, const char* fileName)
{
    // 1.
    mode_ = mode;
    defaultSortByGroup_ = mode == kListingMode;
    // 2.
    handler_ = boost::make_shared<CWoxListLuaHandler>();
    // 3.
    std::string path;
    char name[kMaxPath + 1];
    if (fileName != nullptr && fileName[0] != '\0') {
        WoxSettings().FindDataFile(fileName, path);
    } else {
        std::snprintf(name, sizeof name, "%s_custom.lua", StemOf(mode));
        // A customised script wins over the standard one: in listing mode
        // WoxbuilderListing_custom.lua is tried first, WoxbuilderListing.lua after it.
        if (!WoxSettings().FindDataFile(name, path)) {
            std::snprintf(name, sizeof name, "%s.lua", StemOf(mode));
            WoxSettings().FindDataFile(name, path);
        }
    }
    if (path.size() > kMaxPath)
        path.resize(kMaxPath);
    // 4.
    definitions_.clear();
    CWoxListingDef def;
    def.strName = WoxSettings().GetResStdString(kDefaultNameText);
    def.strOnInitFunc = "OnInit";
    def.strOnSaveListFunc = "OnSaveList";
    def.nSorting = defaultSortByGroup_ ? 1 : 0;
    // The flag is the reverse of checkIds_: with checking on it is 0, the value at which
    // RunScriptInt calls CheckSameIds.
    def.nAllowSameId = checkIds_ ? 0 : 1;
    // Goes in before the script is loaded, since LoadScript appends to the list. The default
    // definition thus stays at index 0, which the filter lookup below relies on.
    definitions_.push_back(def);
    // 5.
    if (!handler_->LoadScript(path.c_str(), &definitions_))
        return false;
    // 6.
    lua_State* L = handler_->State();
    // The function exists only once the main chunk has run, so it is looked up after the load. It
    // is optional: without it the name stays unset here and the default definition lists its rows
    // unfiltered.
    lua_getglobal(L, "OnFilterDefault");
    if (lua_type(L, -1) == LUA_TFUNCTION)
        definitions_[0].strFilterFunc = "OnFilterDefault";
    lua_pop(L, 1);
    return true;
}

// Passing no definition leaves step 5 out: the result is the chosen pieces or their masters,
// without the other planks of their elements.
bool CWoxListings::CollectSelectedPlanks(bool all) { return CollectPlanks(1, kUnsorted, all, nullptr); }

bool CWoxListings::CollectPlanks(int32_t kindMask, int32_t sortMode, bool all, const CWoxListingDef* def)
{
    // 1.
    WaitCursor wait;
    listAll_ = all;
    rows_.clear();
    // Must be emptied together with rows_. A guid left over from an earlier collection would make
    // AddPlank refuse a piece that no longer has a row.
    guids_.clear();
    planksSelected_ = true;
    CWoxSettings& settings = WoxSettings();
    settings.GetOpEnvX();
    // 2.
    vx::CElemListHolderNoDup holder;
    holder.CollectSelection(API_ZombieElemID, false, false, false, true);
    if (holder.GetCount() == 0) {
        // Records that the rows come from the plan and not from a selection; scripts see it as
        // gbPlanksSel.
        planksSelected_ = false;
        holder.CollectByTypeInPlan(API_ObjectID, APIFilt_OnVisLayer | (all ? 0 : APIFilt_OnActFloor), true);
        holder.KeepInMarquee();
    }
    // 3.
    if (holder.GetCount() == 0)
        return false;
    // Layers already expanded in step 5. With ten planks of one element selected, the element is
    // opened for the first, and the others find their layer here and go on.
    std::set<API_Guid> elemGuids;
    for (size_t i = 0; i < holder.GetCount(); ++i) {
        const vx::CElemListHolder::CElem* item = holder.GetElemPtr(i);
        if (item == nullptr)
            continue;
        // 4.
        CWoxElemBase* wrapper = settings.FindElemHandler(item->guid, kindMask);
        IWoxPlankHandler* piece = wrapper != nullptr ? wrapper->ToPlank() : nullptr;
        if (piece == nullptr)
            continue;
        IWoxPlankHandler* firstMaster = nullptr;
        const std::vector<CWoxElemRef> refs = piece->GetElemRefs().Refs();
        for (const CWoxElemRef& r : refs) {
            if (r.kind != kRefMaster)
                continue;
            CWoxElemBase* m = settings.FindElemHandler(r.guid, kindMask);
            IWoxPlankHandler* master = m != nullptr ? m->ToPlank() : nullptr;
            if (master == nullptr)
                continue;
            // A piece may refer to several masters, and each one found gets a row. The first also
            // stands in for the piece below, so the projection itself isn't listed.
            AddPlank(master);
            if (firstMaster == nullptr)
                firstMaster = master;
        }
        if (firstMaster != nullptr)
            piece = firstMaster;
        // For a projection this is the first master again, which AddPlank refuses by its guid. For
        // a piece without a master this is where its row is made.
        AddPlank(piece);
        // 5.
        if (def == nullptr || def->nCollectElem == 0)
            continue;
        const CWoxElemRef* layerRef = piece->GetElemRefs().FindByKind(kRefElemLayer);
        if (layerRef == nullptr || elemGuids.count(layerRef->guid) != 0)
            continue;
        CWoxElemParent parent;
        if (!parent.Open(layerRef->guid, true, &elemGuids, kElemLoadPlanks))
            continue;
        for (const auto& layer : parent.Layers()) {
            // The layers are noted even when they hold no planks, so a later piece on any layer of
            // this element doesn't open it again.
            elemGuids.insert(layer->Guid());
            CWoxElemPlanks* planks = layer->Planks();
            if (planks == nullptr)
                continue;
            std::vector<CWoxElemPlankDef*> own;
            planks->CollectPlanks(own, kPlankLinkNotOwn);
            for (CWoxElemPlankDef* e : own)
                if (e->plank != nullptr)
                    AddPlank(e->plank);
        }
    }
    // 6.
    if (sortMode != kUnsorted)
        SortRows(sortMode);
    return !rows_.empty();
}

bool CWoxListings::AddPlank(IWoxPlankHandler* piece)
{
    if (piece == nullptr || guids_.count(piece->Guid()) != 0)
        return false;
    double projOnly = 0.0;
    // A piece whose property 1 can't be read is refused just like one marked as projection only.
    if (!piece->GetNumProp(1, projOnly) || projOnly != 0.0)
        return false;
    AddPlankUnchecked(piece);
    return true;
}

void CWoxListings::AddPlankUnchecked(IWoxPlankHandler* piece)
{
    // The guid is noted here too, so a later AddPlank won't list the piece twice. This method
    // itself tests neither for null nor for a duplicate; the caller must.
    guids_.insert(piece->Guid());
    CWoxListingRow row;
    row.piece = piece;
    row.id = piece->GetElemId();
    // Property 1 is the first sort key, so a failed read must leave an empty text, not whatever
    // the call wrote. The last byte is then set to zero, which keeps the comparisons inside the 64
    // bytes.
    if (!piece->GetTextProp(1, row.material, int32_t(sizeof row.material)))
        row.material[0] = '\0';
    row.material[sizeof row.material - 1] = '\0';
    piece->GetBottomLine3D(row.geometry, 0);
    rows_.push_back(std::move(row));
}

void CWoxListings::SortRows(int32_t mode)
{
    // One ID such as A1 makes the whole list compare as text, where 10 comes before 9. With digits
    // alone in all rows, 9 comes before 10.
    const bool numeric =
        std::all_of(rows_.begin(), rows_.end(), [](const CWoxListingRow& r) { return IsDigitId(r.id); });
    auto less = [mode, numeric](const CWoxListingRow& a, const CWoxListingRow& b) {
        int c = 0;
        switch (mode) {
        case 1:
            // Each further key is worked out only while the ones before it are equal, and c keeps
            // the result that decided. Modes 1 and 2 differ just in whether ID or length comes
            // second.
            if ((c = CompareGroup(a, b)) == 0 && (c = CompareIds(a, b, numeric)) == 0)
                c = CompareLength(a, b);
            break;
        case 2:
            if ((c = CompareGroup(a, b)) == 0 && (c = CompareLength(a, b)) == 0)
                c = CompareIds(a, b, numeric);
            break;
        default:
            c = CompareIds(a, b, numeric);
            break;
        }
        return c < 0;
    };
    // Rows equal in all keys keep their present order, so the result also depends on how the rows
    // stood before the call.
    std::stable_sort(rows_.begin(), rows_.end(), less);
}

void CWoxListings::SetScriptGlobals(CWoxListLuaHandler& handler, const char* filterFunc)
{
    SetScriptGlobals(handler, handler.ScriptPath(), filterFunc);
}

void CWoxListings::SetScriptGlobals(CLuaHandler& handler, const std::string& scriptPath, const char* filterFunc)
{
    lua_State* L = handler.State();
    // 1.
    lua_pushboolean(L, planksSelected_ ? 1 : 0);
    lua_setglobal(L, "gbPlanksSel");
    // 2.
    const bool filtered = filterFunc != nullptr && filterFunc[0] != '\0';
    // Gathered here first, so the filter calls run before the table is put on the Lua stack, and
    // the table can be created at its final size.
    std::vector<std::string> listed;
    listed.reserve(rows_.size());
    for (const CWoxListingRow& row : rows_) {
        const std::string guidText = GS::GuidToString(row.piece->Guid());
        // 2.1
        if (filtered) {
            char err[4096] = "";
            bool keep = false;
            // The format stands for one string in and one boolean out. A failing filter ends the
            // whole run by an exception, which RunScript shows, instead of yielding a partial
            // list.
            if (!handler.CallFunction(true, err, sizeof err, filterFunc, "s>b", guidText.c_str(), &keep))
                ThrowAcadError(kScriptCallError, "Script %s: call %s failed: %s", scriptPath.c_str(),
                               filterFunc, err);
            if (!keep)
                continue;
        }
        // 2.2
        if (mode_ != kListingMode) {
            // If the lookup gives no handler, the checks inside are skipped and the row is still
            // listed.
            if (IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(row.piece->Guid(), false)) {
                double cnc = 0.0;
                // Drops the row from gTblPlanks when property 4 is zero or unreadable. It stays in
                // rows_, so the checks of the run still see it.
                if (!piece->GetNumProp(4, cnc) || cnc == 0.0)
                    continue;
                const API_Element& elem = piece->Elem();
                if (elem.header.typeID == API_ObjectID) {
                    // Read only: taking the mask through GetElemMask would count as editing it.
                    // A changed field's mask bytes are all set, so the byte is read as a byte.
                    const API_Element* mask = piece->EditData().maskPtr;
                    uint8_t unmirrored = 0;
                    if (mask != nullptr)
                        std::memcpy(&unmirrored, &mask->object.isMirrored, 1);
                    // Mirroring is only logged; the piece goes to the script all the same.
                    if (elem.object.isMirrored)
                        WoxSettings().LogElemPrintf(&piece->Guid(),
                                                    "ERROR: PLANK [%s] MIRRORED - BAD CNC WILL OCCUR ***",
                                                    row.id.c_str());
                    else if (unmirrored != 0)
                        WoxSettings().LogElemPrintf(&piece->Guid(),
                                                    "WARNING: PLANK [%s] UNMIRRORED TEMPORARILY DURING THE "
                                                    "OPERATION - WRITING CNC FROM MIRRORED PLANKS IS NOT "
                                                    "RECOMMENDED ***",
                                                    row.id.c_str());
                }
            }
        }
        // 2.3
        listed.push_back(guidText);
    }
    lua_createtable(L, int(listed.size()), 0);
    for (size_t i = 0; i < listed.size(); ++i) {
        lua_pushlstring(L, listed[i].data(), listed[i].size());
        // Lua arrays start at 1, so the guid at index 0 goes into slot 1. The call takes the
        // string off the stack, leaving the table on top for the next one.
        lua_rawseti(L, -2, int(i + 1));
    }
    lua_setglobal(L, "gTblPlanks");
    // 3.
    WoxSettings().BlocksXml().PushMaterialsToLua(L, true);
    lua_pop(L, 1);
    SetGlobalString(L, "gsScriptPath", FolderOf(scriptPath));
    // A number, not a boolean: in Lua 0 counts as true, so a script has to compare gnListingAll
    // with 0 rather than just test it.
    lua_pushnumber(L, listAll_ ? 1 : 0);
    lua_setglobal(L, "gnListingAll");
}

void CWoxListings::CheckSameIds()
{
    size_t first = 0;
    while (first < rows_.size()) {
        size_t end = first + 1;
        bool differs = false;
        // The rows from first up to end share one ID, ignoring case, and are measured against the
        // first of them. Once a difference is found, end still moves on to the end of the run but
        // no further pieces are compared.
        while (end < rows_.size() && StrCmpNoCase(rows_[end].id.c_str(), rows_[first].id.c_str()) == 0) {
            if (!differs && rows_[end].piece->CompareTyped(*rows_[first].piece, true) != 0)
                differs = true;
            ++end;
        }
        if (differs && checkIds_)
            WoxSettings().LogElemResPrintf(nullptr, kSameIdText, rows_[first].id.c_str());
        first = end;
    }
}

int32_t CWoxListings::DoubleCheck()
{
    WaitCursor wait;
    CWoxOpEnv* root = WoxSettings().GetOpEnvX()->GetRoot();
    // 1.
    const size_t n = rows_.size();
    std::vector<CWoxPlankBody> grown(n);
    std::vector<API_Box3D> grownBoxes(n);
    std::vector<bool> usable(n, false);
    PlankBodyOffsets offsets;
    offsets.top = offsets.bottom = offsets.left = offsets.right = kDoubleGrow;
    for (size_t j = 0; j < n; ++j) {
        IWoxPlankHandler* piece = rows_[j].piece;
        // Rows can be changed from outside through Rows(), so a missing piece is possible here and
        // ends the check with an exception.
        if (piece == nullptr)
            ThrowAcadErrorElem(kScriptCallError, APINULLGuid, "CWoxListings::DoubleCheck()");
        // A piece without a grown body stays out of the grid, so no other row is tested against
        // it. Its own turn in the outer loop still comes.
        if (!grown[j].SetPlankOffset(piece, offsets))
            continue;
        grown[j].GetBoundingBox(grownBoxes[j]);
        usable[j] = true;
    }
    // 2.
    const BoxGrid grid(grownBoxes, usable);
    std::vector<size_t> candidates;
    // The starting value can't equal a row index, and row indices are the marks used below, so the
    // first query finds nothing marked.
    std::vector<size_t> stamp(n, size_t(-1));
    int32_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        CWoxPlankBody body;
        // The plain body of row i is tested against the grown body of row j, so the two orders of
        // a pair are separate tests.
        body.SetPlank(rows_[i].piece);
        API_Box3D box{};
        body.GetBoundingBox(box);
        grid.Candidates(box, candidates, stamp, i);
        for (size_t j : candidates) {
            // A body lies within its own grown copy, so the row itself has to be left out. The
            // grid only tells that two boxes share a cell; the exact box test follows here.
            if (j == i || !BoxesMeet(box, grownBoxes[j]))
                continue;
            if (!Parallel(body.bottomLine.xDir, grown[j].bottomLine.xDir))
                continue;
            // Clipping works on a copy, because the grown body is needed unchanged for the
            // remaining rows.
            CWoxPlankBody clipped = grown[j];
            if (clipped.ClipToBody(body) < 3)
                continue;
            root->AddToSelection(rows_[i].piece);
            root->AddToSelection(rows_[j].piece);
            ++count;
        }
    }
    // 3.
    return count;
}

void CWoxListings::RunScript(const CWoxListingDef& def)
{
    try {
        RunScriptInt(def);
    } catch (const std::exception& e) {
        ShowExceptionAndSelect(WoxEnvOwn().ConfigRecord().selTextBlock, e, nullptr);
    }
}

void CWoxListings::RunScriptInt(const CWoxListingDef& def)
{
    // 1.
    statusCount_ = -1;
    if (!handler_)
        throw std::runtime_error("RunScriptInt, no handler");
    // 2.
    CWoxListLuaHandler run;
    // No definitions are asked for, as the one to run was passed in. A failed load has been
    // reported by LoadScript already, so the run just ends.
    if (!run.LoadScript(handler_->ScriptPath().c_str(), nullptr))
        return;
    // 3.
    SortRows(def.nSorting);
    // gTblPlanks takes the row order of this moment, so the sort above must come first. Sorting
    // again for the ID check below doesn't alter the table.
    SetScriptGlobals(run, def.strFilterFunc.empty() ? nullptr : def.strFilterFunc.c_str());
    if (def.nAllowSameId == 0) {
        // CheckSameIds compares neighbours and needs the rows by ID. With nSorting 0 they are in
        // that order already; otherwise the definition's order is put back afterwards.
        if (def.nSorting != 0)
            SortRows(0);
        CheckSameIds();
        if (def.nSorting != 0)
            SortRows(def.nSorting);
    }
    // Called for the selection it leaves in the root environment; the number of pairs isn't needed
    // here.
    DoubleCheck();
    lua_State* L = run.State();
    // Cleared before the callbacks, so a gbCancel set by the main chunk or a filter doesn't hide
    // an error in them.
    lua_pushnil(L);
    lua_setglobal(L, "gbCancel");
    char projectPath[kMaxPath + 1] = "";
    GetProjectFilePath(projectPath, int(sizeof projectPath));
    // The script gets the project path without its extension: C:\jobs\house.pln becomes
    // C:\jobs\house.
    if (char* dot = std::strrchr(projectPath, '.'))
        *dot = '\0';
    const std::string initFunc = def.strOnInitFunc.empty() ? "OnInit" : def.strOnInitFunc;
    char err[4096] = "";
    const char* fileResult = nullptr;
    const char* extResult = nullptr;
    if (!run.CallFunction(true, err, sizeof err, initFunc.c_str(), "s>SS", projectPath, &fileResult, &extResult)) {
        run.ReportScriptError(err);
        return;
    }
    run.SetExtension(extResult);
    char fileName[kMaxPath] = "";
    std::snprintf(fileName, sizeof fileName, "%s", fileResult != nullptr ? fileResult : "");
    // 4.
    char outPath[kMaxPath] = "";
    // A leading asterisk means that the script has settled the file itself: *C:\out\list.txt is
    // written to C:\out\list.txt without a dialog. Any other name is just the dialog's suggestion.
    if (fileName[0] == '*') {
        std::snprintf(outPath, sizeof outPath, "%s", fileName + 1);
    } else {
        std::snprintf(outPath, sizeof outPath, "%s", fileName);
        const std::string title = WoxSettings().GetResStdString(kSaveAsText);
        const std::string filter = WoxSettings().FormatResStdString(kFilterText, run.Extension(), run.Extension());
        // Leaving the dialog without a file ends the run quietly: the writing callback isn't
        // called and statusCount_ stays at -1.
        if (!BrowseFile(true, outPath, sizeof outPath, title.c_str(), filter.c_str(), run.Extension()))
            return;
    }
    // 5.
    const std::string saveFunc = def.strOnSaveListFunc.empty() ? "OnSaveList" : def.strOnSaveListFunc;
    bool written = false;
    {
        // The block limits the wait cursor to the writing callback, so it is gone before an error
        // box can open.
        WaitCursor wait;
        written = run.CallFunction(true, err, sizeof err, saveFunc.c_str(), "s>", outPath);
    }
    if (!written) {
        run.ReportScriptError(err);
        return;
    }
    // 6.
    double status = 0.0;
    lua_getglobal(L, "gnStatusCount");
    const bool hasStatus = lua_type(L, -1) == LUA_TNUMBER;
    if (hasStatus)
        status = lua_tonumber(L, -1);
    lua_pop(L, 1);
    // Checked before the cast, since converting a double beyond the range of int32_t is undefined.
    // 12.7 becomes 12, while an infinite value or 3e9 becomes 0. If the script set no number, -1
    // remains.
    if (hasStatus)
        statusCount_ = std::isfinite(status) && std::fabs(status) < 2e9 ? int32_t(status) : 0;
    // 7.
    run.ReportCncErrors();
}
