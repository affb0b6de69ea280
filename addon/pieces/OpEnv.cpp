/*
 * Gives a command a scope in which changed pieces are collected, committed together, and the
 * host's state is put back. Environments nest through parent_; only the root commits, and it also
 * holds what the nested ones share, such as doubles, roof data, part sizes and pen colours. A
 * command works through the cache and the services and then calls Close, which commits and calls
 * End. The destructor calls End alone, so an environment that is destroyed without Close gives
 * back the host's state but commits nothing.
 */
#include "pieces/OpEnv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "ApiGroups.h"
#include "ApiPreferences.h"
#include "GSRoot.h"
#include "machining/RemapOps.h"
#include "pieces/ChangeHandler.h"
#include "pieces/ElemBase.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "scripting/CopiedElemMap.h"
#include "shell/ApiForward.h"
#include "shell/HostLookups.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/AcadElemNotify.h"
#include "shell/host/HostUtils.h"
#include "shell/host/Stories.h"
#include "shell/host/WaitCursor.h"
#include "shell/script/AcadXmlToElem.h"

namespace {

// The string list of the layer texts: the language's base + 2.
constexpr int32_t kLayerTextList = 2;
constexpr int32_t kLayerNotMineText = 1;
constexpr int32_t kLayerLockedText = 3;
constexpr int32_t kCutPlaneText = 164;
constexpr int32_t kDoublesSelectFlags = 141;

// In these windows the database holds section elements that stand for model elements, which is why
// they need the view map and the redraw.
bool IsViewWindow(int32_t type)
{
    return type == APIWind_SectionID || type == APIWind_ElevationID || type == APIWind_InteriorElevationID;
}

int32_t SelectionTextList()
{
    CWoxEnv* env = GetWoxEnv();
    return env != nullptr ? env->GetLangRecord().selTextBlock : WoxEnvOwn().ConfigRecord().selTextBlock;
}

// Null when there is no environment or it has no notifier, so callers test the answer.
vx::CAcadElemNotify* Notifier()
{
    CWoxEnv* env = GetWoxEnv();
    return env != nullptr ? env->GetNotifier() : nullptr;
}

}  // namespace

// --- element operation data

int32_t CWoxElemOpEnvData::COwnRoofHandler::ReportError(int32_t errCode, const char* text)
{
    // The error is only logged and handed back unchanged. A null text is replaced, because %s must
    // not be given one.
    WoxSettings().LogElemPrintf(nullptr, "%s %s", ApiErrName(errCode), text != nullptr ? text : "");
    return errCode;
}

CWoxElemOpEnvData::CWoxElemOpEnvData() = default;

CWoxElemOpEnvData::~CWoxElemOpEnvData() = default;

int32_t CWoxElemOpEnvData::LiftRoofsX(double level, const std::vector<API_Guid>* elements)
{
    API_Guid failing = APINULLGuid;
    // Set before lifting, so that roofs already raised when the call fails are still put back by
    // RestoreRoofs.
    lifted_ = true;
    if (int32_t err = roofs.LiftRoofs(level, &failing, elements))
        ThrowAcadErrorElem(err, failing, "Lifting roofs failed");
    return 0;
}

void CWoxElemOpEnvData::RestoreRoofs()
{
    if (lifted_)
        roofs.RestoreLevels();
    lifted_ = false;
}

// --- life

CWoxOpEnv::CWoxOpEnv(bool pauseTracker) : doubles_(SelectionTextList(), kDoublesSelectFlags)
{
    // Start leads to FreeStories, which hands stories_.data to the host. Without this it would
    // pass on an uninitialised handle.
    std::memset(&stories_, 0, sizeof stories_);
    std::memset(&savedDb_, 0, sizeof savedDb_);
    SaveDatabase(savedDb_, false);
    // The flag records that this environment suspended the selection notices, so LowerNotifyCount
    // resumes them exactly once.
    if (vx::CAcadElemNotify* notifier = Notifier()) {
        notifier->SuspendSelection();
        suspendedNotify_ = 1;
    }
    CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    // Pause gives a reference into the tracker. The old value is kept whether or not it is changed
    // here, and End writes it back, so nested environments leave the pause as they found it.
    savedPause_ = tracker.Pause();
    if (pauseTracker)
        tracker.Pause() = 1;
    Start();
}

CWoxOpEnv::~CWoxOpEnv()
{
    // Must come first: End still needs the doubles, the hidden layers and the saved database that
    // the lines below clear.
    End();
    cache_.Clear();
    viewRedraw_.clear();
    viewMap_.clear();
    doubles_.Clear();
    reportedLayers_.clear();
    // Does nothing when ResumeNotify has already given back the groups, as the flag is clear by
    // then.
    SwitchGroupsOff();
    LowerNotifyCount();
    deleteList_.Clear();
    cutPlanes_.clear();
    regroup_.clear();
    layerKeeper_.RestoreAll();
    RestoreDatabaseAndClear(savedDb_);
    FreeStories();
}

void CWoxOpEnv::Start()
{
    // Ends a scope that is still running. Without it this environment could still be the current
    // one, parent_ would point to itself and GetRoot would never finish.
    Close(nullptr, false);
    cache_.Clear();
    ReloadStories();
    counterCopy_ = WoxSettings().LogLineCount();
    started_ = 1;
    parent_ = WoxSettings().GetCurOpEnv();
    WoxSettings().SetCurOpEnv(this);
}

// Can be called again after Close: a finished environment is started anew first. Groups are
// suspended last, after the optional preload has settled which database is current.
void CWoxOpEnv::Begin(bool preload)
{
    if (started_ == 0)
        Start();
    if (preload)
        PreloadSelection();
    SuspendGroups();
}

void CWoxOpEnv::End()
{
    if (started_ == 0)
        return;
    // Each step gives back its own part even when one before it failed: a roof that cannot
    // be put back must not leave the tracker paused, layers shown or another database
    // current. The first failure is logged once all have run; ending never stops the
    // command that ends.
    std::exception_ptr firstFailure;
    auto step = [&firstFailure](auto&& work) {
        try {
            work();
        } catch (const std::exception&) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    };
    // 1.
    if (WoxSettings().GetCurOpEnv() == this)
        WoxSettings().SetCurOpEnv(parent_);
    // 2.
    step([&] {
        if (elemOpData_ != nullptr)
            elemOpData_->RestoreRoofs();
    });
    // Dropped even when restoring the roofs failed, so the next use starts with fresh data.
    elemOpData_.reset();
    // Cleared early, so a second End, such as the destructor's after Close, returns at once.
    started_ = 0;
    // 3.
    if (!doubles_.Elems().empty()) {
        // Makes the next SuspendGroups ask the host again instead of relying on the earlier
        // attempt.
        groupsAttempted_ = 0;
        step([&] {
            WoxSettings().LogElemPrintf(nullptr, "WARNING: FOUND %d PLANKS FROM SAME POSITION. CHECK FOR DOUBLES!!",
                                        int(doubles_.Elems().size()));
            doubles_.Run();
        });
        doubles_.Clear();
    }
    // 4.
    WoxSettings().ChangeHandler().Pause() = savedPause_;
    // 5.
    step([&] {
        // Hides the layers CheckLayer has shown. It follows the doubles' run, which may still need
        // them visible.
        if (hiddenLayers_ != nullptr)
            hiddenLayers_->RestoreAll();
    });
    // These lists were built on demand from the host's state during this scope. A restarted
    // environment collects them again.
    hiddenLayers_.reset();
    allObjects_.reset();
    penColors_.reset();
    // 6.
    step([&] { RestoreDatabase(savedDb_); });
    std::memset(&savedDb_, 0, sizeof savedDb_);

    if (firstFailure) {
        try {
            std::rethrow_exception(firstFailure);
        } catch (const std::exception& e) {
            WoxSettings().LogException(e, "CWoxOpEnv::End");
        }
    }
}

CWoxOpEnv* CWoxOpEnv::GetRoot()
{
    CWoxOpEnv* env = this;
    while (env->parent_ != nullptr)
        env = env->parent_;
    return env;
}

// The old handle is released before the host fills in a new one. After a failed call the record is
// zeroed, so later code finds an empty story list and not a half-filled one.
void CWoxOpEnv::ReloadStories()
{
    FreeStories();
    if (ACAPI_Environment(APIEnv_GetStorySettingsID, &stories_, nullptr, nullptr) != NoError)
        std::memset(&stories_, 0, sizeof stories_);
}

void CWoxOpEnv::FreeStories()
{
    BMKillHandle(reinterpret_cast<GSHandle*>(&stories_.data));
    std::memset(&stories_, 0, sizeof stories_);
}

// --- the commit

bool CWoxOpEnv::Close(CWoxCopiedElemMap* copies, bool applyTracker)
{
    // Closing an environment that is not running counts as success. This makes the call at the
    // head of Start harmless on first use, and a second Close too.
    if (started_ == 0)
        return true;
    bool ok = true;
    try {
        // Only the root commits; while an exception passes, the queued deletions still run
        // (their elements are already dropped from the model's sense) but nothing is saved.
        if (parent_ == nullptr) {
            if (std::uncaught_exceptions() > 0)
                DeleteQueued(false);
            else
                Commit(copies, applyTracker);
        }
        RedrawViews();
        std::string failed;
        // The failed library parts are gathered into one text, so the command reports them in a
        // single message.
        overSize_.GetFailedPartsText(failed);
        if (!failed.empty())
            WoxSettings().LogElemPrintf(nullptr, "Failed to set oversizes for library parts:\n%s\n", failed.c_str());
        regroup_.RegroupPending();
    } catch (const std::exception& e) {
        WoxSettings().LogException(e, "CWoxOpEnv::Close");
        // The failure reaches the caller only as the answer false. End below still runs, so the
        // host's state is given back either way.
        ok = false;
    } catch (...) {
        WoxSettings().LogElemPrintf(nullptr, "CWoxOpEnv::Close - unknown exception");
        ok = false;
    }
    // A wrapper its layer refused was not written: the command did not do all of its work.
    if (parent_ == nullptr && skippedWrites_ != 0)
        ok = false;
    End();
    return ok;
}

// Follows the user's changes, applies stored operations again, then saves and deletes. Saving and
// deleting can bring the tracker new work, so it is applied a second time and another save and
// delete follow. The tracker is cleared only when all of that has succeeded.
void CWoxOpEnv::Commit(CWoxCopiedElemMap* copies, bool applyTracker)
{
    WaitCursor wait;
    CWoxChangeHandler& tracker = WoxSettings().ChangeHandler();
    // a. What the user changed in the host is followed first; the copies the tracker met
    //    replace the caller's.
    CWoxCopiedElemMap tracked;
    if (applyTracker) {
        tracker.Apply(this, &tracked);
        // From here on copies points to a local map, which lives until the end of the commit.
        copies = &tracked;
        for (CWoxElemBase* w : cache_.Wrappers())
            w->Flags() &= ~kElemFlagScopeMarks;
    }
    // b.
    cache_.MarkListForDelete(deleteList_, false);
    // c. The masters whose stored operations are applied again; those the scan finds are
    //    gathered first and go into the set in order.
    std::set<API_Guid> changed;
    if (copies != nullptr)
        changed = copies->masters;
    std::vector<API_Guid> scanned;
    // Runs by index and asks for the size each time, so the loop stays valid if SaveElem adds
    // wrappers to the cache.
    for (size_t i = 0; i < cache_.Wrappers().size(); ++i) {
        CWoxElemBase* w = cache_.Wrappers()[i];
        IWoxPlankHandler* piece = w->ToPlank();
        if (piece == nullptr || (w->Flags() & kElemFlagReadOnly) != 0 || w->Guid() == APINULLGuid)
            continue;
        // A piece with no save result so far is saved now. If that also answers 0, it is not among
        // the changed masters.
        if (w->HighestSaveResult() == 0 && w->SaveElem(false, false) == 0)
            continue;
        double projType = 0.0;
        // The value starts at 0, so a piece that does not supply the property counts as one to
        // apply again.
        piece->GetNumProp(1, projType);
        if (projType == 0.0)
            scanned.push_back(w->Guid());
    }
    std::sort(scanned.begin(), scanned.end());
    changed.insert(scanned.begin(), scanned.end());
    // d.
    RemapAndReapplyOps(changed, copies);
    // e. to i.
    cache_.SaveAll();
    DeleteQueued(true);
    tracker.Apply(this, nullptr);
    cache_.SaveAll();
    cache_.MarkListForDelete(deleteList_, true);
    GetRootContainer().MarkListForDelete(deleteList_, true);
    // An error here leaves by exception before the tracker is cleared, so its records are kept.
    // Close logs the error and answers false.
    if (GSErrCode err = deleteList_.DeleteElems())
        ThrowAcadError(err, "CWoxOpEnv::Close: deleting elements");
    // j.
    tracker.Clear();
}

// With track, the deleted GUIDs are recorded with the tracker. Close passes false while an
// exception is under way, since no commit follows that could use the records.
void CWoxOpEnv::DeleteQueued(bool track)
{
    cache_.MarkListForDelete(deleteList_, true);
    // The GUIDs are read before DeleteElems works through the list.
    if (track) {
        for (size_t i = 0; i < deleteList_.GetCount(); ++i)
            WoxSettings().ChangeHandler().AddDeleted(deleteList_.GetElemPtr(i)->guid);
    }
    if (WoxSettings().GetCurOpEnv() != nullptr)
        GetRootContainer().MarkListForDelete(deleteList_, true);
    if (GSErrCode err = deleteList_.DeleteElems())
        ThrowAcadError(err, "CWoxOpEnv::DeleteQueued");
}

void CWoxOpEnv::RedrawViews()
{
    if (viewRedraw_.empty())
        return;
    // The section elements live in the window the environment was made in.
    API_DatabaseInfo current;
    SaveDatabase(current, false);
    // Puts the caller's database back on each way out, including the exception thrown inside the
    // loop.
    struct Back {
        API_DatabaseInfo& db;
        ~Back() { RestoreDatabaseAndClear(db); }
    } back{current};
    RestoreDatabase(savedDb_);
    for (const API_Guid& guid : viewRedraw_) {
        API_Element elem;
        std::memset(static_cast<void*>(&elem), 0, sizeof elem);
        elem.header.guid = guid;
        // An element that can no longer be read has no picture to renew and is passed over.
        if (ACAPI_Element_Get(&elem) != NoError)
            continue;
        API_ElementMemo memo{};
        GSErrCode err = ACAPI_Element_GetMemo(&guid, &memo, APIMemoMask_All);
        if (err == NoError) {
            // A change that touches the layer makes the host build the picture again.
            API_Element mask;
            std::memset(static_cast<void*>(&mask), 0, sizeof mask);
            // Only the layer's bytes are set in the mask, so the change names the layer alone and
            // writes back the value it already has.
            std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
            err = ACAPI_Element_Change(&elem, &mask, &memo, APIMemoMask_All, true);
        }
        // Disposed of before the error is examined, so a throw does not leak the memo's handles.
        ACAPI_DisposeElemMemoHdls(&memo);
        if (err != NoError)
            ThrowAcadErrorElem(err, guid, "CWoxOpEnv::Close: redrawing a section element");
    }
    viewRedraw_.clear();
}

// --- services

void CWoxOpEnv::PreloadSelection()
{
    // The root's window decides, because a nested environment may have been made after the switch
    // to the floor plan. The selection is read before the switch below, while the section is still
    // current.
    if (IsViewWindow(GetRoot()->savedDb_.typeID)) {
        CWoxPlankList list;
        list.AddSelected(API_ObjectID, 7);
    }
    const int32_t type = savedDb_.typeID;
    if (IsViewWindow(type) || type == APIWind_3DModelID)
        ChangeDatabase(APIWind_FloorPlanID, nullptr);
}

// Tried once for the whole nest: the attempt is noted at the root before the host is asked, so a
// failing call is not repeated for each nested environment.
void CWoxOpEnv::SuspendGroups()
{
    CWoxOpEnv* root = GetRoot();
    if (root->groupsAttempted_ != 0)
        return;
    root->groupsAttempted_ = 1;
    bool on = false;
    // If group suspension is already on, it is not this command's to switch off. Therefore
    // groupsSwitchedOn_ is set only after a successful switch of its own.
    if (ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &on, nullptr, nullptr) != NoError || on)
        return;
    int32_t one = 1;
    if (ACAPI_Element_Tool(nullptr, 0, APITool_SuspendGroups, &one) == NoError)
        root->groupsSwitchedOn_ = 1;
}

// Gives groups and selection notices back before the environment ends. The flags are cleared on
// the way, so the destructor does not do it a second time.
void CWoxOpEnv::ResumeNotify()
{
    if (groupsAttempted_ != 0) {
        groupsAttempted_ = 0;
        SwitchGroupsOff();
    }
    LowerNotifyCount();
}

void CWoxOpEnv::SwitchGroupsOff()
{
    if (groupsSwitchedOn_ == 0)
        return;
    int32_t off = 0;
    ACAPI_Element_Tool(nullptr, 0, APITool_SuspendGroups, &off);
    groupsSwitchedOn_ = 0;
}

void CWoxOpEnv::LowerNotifyCount()
{
    if (suspendedNotify_ == 0)
        return;
    if (vx::CAcadElemNotify* notifier = Notifier())
        notifier->ResumeSelection();
    suspendedNotify_ = 0;
}

// True means the layer may be written to. An ordinary hidden layer is shown for the time being,
// while one that is locked or belongs to someone else is refused even when it is also hidden.
bool CWoxOpEnv::CheckLayer(int16_t layer)
{
    API_Attribute attr;
    std::memset(static_cast<void*>(&attr), 0, sizeof attr);
    attr.header.typeID = API_LayerID;
    attr.header.index = layer;
    // A layer that cannot be read is not held against the piece.
    if (ACAPI_Attribute_Get(&attr) != NoError)
        return true;
    const int16_t flags = attr.header.flags;
    if ((flags & APILay_Hidden) != 0 && (flags & (APILay_Locked | APILay_NotMine)) == 0) {
        // Shown for the command and hidden again when the environment ends.
        if (hiddenLayers_ == nullptr)
            hiddenLayers_ = std::make_unique<LayerStateList>();
        // The state is saved before the hidden flag is removed, because this record is what End
        // restores.
        hiddenLayers_->Save(attr, true);
        attr.header.flags = int16_t(flags & ~APILay_Hidden);
        ACAPI_Attribute_Modify(&attr, nullptr);
        return true;
    }
    if ((flags & APILay_NotMine) != 0) {
        // insert reports true only for a layer not yet in the set, so a command writing a hundred
        // pieces to one refused layer logs a single line.
        if (reportedLayers_.insert(layer).second)
            WoxSettings().LogElemPrintf(nullptr, "%s %s",
                                        LayerText(CurrentLangResBase() + kLayerTextList, kLayerNotMineText).c_str(),
                                        attr.header.name);
        return false;
    }
    if ((flags & APILay_Locked) != 0) {
        if (reportedLayers_.insert(layer).second) {
            WoxSettings().LogElemPrintf(
                nullptr, "%s", LayerText(CurrentLangResBase() + kLayerTextList, kLayerLockedText, attr.header.name).c_str());
        }
        return false;
    }
    return true;
}

// Asks the host once per story and then answers from the map, which is kept until the environment
// is destroyed.
double CWoxOpEnv::GetCutPlaneLevel(int16_t story)
{
    auto it = cutPlanes_.find(story);
    if (it != cutPlanes_.end())
        return it->second.height;
    API_FloorPlanCutPlaneDef def;
    std::memset(&def, 0, sizeof def);
    const int32_t kind = APIPrefs_FloorPlanCutPlaneID;
    if (GSErrCode err = ACAPI_Environment(APIEnv_GetPreferencesID, &def, const_cast<int32_t*>(&kind), nullptr))
        ThrowAcadError(err, "CWoxOpEnv::GetCutPlaneLevel");
    cutPlanes_[story] = CutPlane{def.currCutLevel, false};
    return def.currCutLevel;
}

void CWoxOpEnv::CheckCutPlane(int16_t story, const WoxCutPlaneSettings& settings)
{
    // A forced height of its own keeps the piece clear of the floor plan's cut plane.
    if (!settings.use || settings.height != 0.0)
        return;
    const double level = GetCutPlaneLevel(story);
    CutPlane& entry = cutPlanes_[story];
    // Warns once per story, when the cut plane lies above the story's height. In a story of 2.7 a
    // cut at 2.8 is reported, while one at 1.1 is not.
    if (entry.warned || level < GetStoryHeight(stories_, story) + 0.0001)
        return;
    WoxSettings().LogElemResPrintf(nullptr, kCutPlaneText, int(story));
    entry.warned = true;
}

void CWoxOpEnv::WarnRotatingProjection()
{
    if (rotatingWarned_ != 0)
        return;
    rotatingWarned_ = 1;
    WoxSettings().LogElemPrintf(nullptr, "%s",
                                "Rotating projection is not supported.\nPlease undo and do the operation in floor plan "
                                "or use hotspots to perform the operation in projection.\n");
}

// Starts from the defaults and replaces only what the settings name. The loaded mark is set even
// when the node is missing, so GetCncLimits does not search for it on each call.
void ReadCncLimits(WoxCncLimits& out)
{
    out = WoxCncLimits();
    out.loaded = 1;
    XmlNode node = WoxSettings().BlocksXml().GetMaterialSettings("cnclimits", false, nullptr);
    if (!node.IsEmpty()) {
        out.grooveMaxDepth = XmlFindAttrNum(node, "gromaxdepth", out.grooveMaxDepth);
        out.nailMinDistPlank = XmlFindAttrNum(node, "nailmindistplank", out.nailMinDistPlank);
        out.nailMinDistBoard = XmlFindAttrNum(node, "nailmindistboard", out.nailMinDistBoard);
        const std::string elemGeo = XmlFindAttr(node, "elemgeo");
        // The attribute says on and the field says off, so the value is inverted: "1" gives 0 and
        // "0" gives 1. Text that is no number reads as 0 and therefore switches it off.
        if (!elemGeo.empty())
            out.elemGeoOff = std::atoi(elemGeo.c_str()) == 0 ? 1 : 0;
    }
}

// Outside an environment the settings are read on each call, so callers in a loop should keep the
// result.
WoxCncLimits CurrentCncLimits()
{
    if (CWoxOpEnv* env = WoxSettings().GetCurOpEnv())
        return env->GetCncLimits();
    WoxCncLimits limits;
    ReadCncLimits(limits);
    return limits;
}

const WoxCncLimits& CWoxOpEnv::GetCncLimits()
{
    if (cnc_.loaded == 0)
        ReadCncLimits(cnc_);
    return cnc_;
}

bool CWoxOpEnv::AddToSelection(IWoxPlankHandler* piece)
{
    // The root collects them, so that the command reports its doubles once, at its end.
    return piece != nullptr && GetRoot()->doubles_.AddElemByGuid(piece->Guid());
}

vx::CElemListHolderNoDup& CWoxOpEnv::GetAllObjectsList()
{
    if (allObjects_ == nullptr) {
        WaitCursor wait;
        // Filled as a local list and stored only when complete, so a collection that throws leaves
        // no partial list behind for later calls.
        auto list = std::make_unique<vx::CElemListHolderNoDup>();
        list->CollectByTypeInPlan(API_ObjectID, 0, true);
        allObjects_ = std::move(list);
    }
    return *allObjects_;
}

void CWoxOpEnv::SetGuidRemap(const API_Guid& model, const API_Guid& section) { viewMap_[model] = section; }

// Notes which section elements need a new picture when the command closes. The search through the
// view is made at most once; after that, a model element missing from the map has nothing to
// redraw.
void CWoxOpEnv::TrackViewElem(int32_t kind, const API_Guid& model)
{
    // A new element has no picture in the view yet.
    if (!IsViewWindow(savedDb_.typeID) || kind == 2)
        return;
    auto it = viewMap_.find(model);
    if (it != viewMap_.end()) {
        viewRedraw_.insert(it->second);
        return;
    }
    if (viewMapBuilt_ == 0)
        BuildViewMap(model);
}

void CWoxOpEnv::BuildViewMap(const API_Guid& model)
{
    // Set before the work, so that a failing list is not asked for again with each further
    // element.
    viewMapBuilt_ = 1;
    WaitCursor wait;
    API_DatabaseInfo current;
    SaveDatabase(current, false);
    struct Back {
        API_DatabaseInfo& db;
        ~Back() { RestoreDatabaseAndClear(db); }
    } back{current};
    // The section elements are listed from the window the environment was made in, whichever
    // database is current now.
    RestoreDatabase(savedDb_);
    GSHandle guids = nullptr;
    if (ACAPI_Element_GetElemList(API_SectElemID, &guids, 0, 0) != NoError) {
        BMKillHandle(&guids);
        return;
    }
    const size_t count = guids != nullptr ? size_t(BMGetHandleSize(guids)) / sizeof(API_Guid) : 0;
    for (size_t i = 0; i < count; ++i) {
        API_Element elem;
        std::memset(static_cast<void*>(&elem), 0, sizeof elem);
        elem.header.guid = reinterpret_cast<const API_Guid*>(*guids)[i];
        if (ACAPI_Element_Get(&elem) != NoError)
            continue;
        viewMap_[elem.sectElem.parentGuid] = elem.header.guid;
        if (elem.sectElem.parentGuid == model)
            viewRedraw_.insert(elem.header.guid);
    }
    BMKillHandle(&guids);
}

// Kept at the root, so nested environments share one record of lifted roofs. They come down again
// when the root ends, not with the nested environment that raised them.
CWoxElemOpEnvData& CWoxOpEnv::GetElemOpEnvData()
{
    CWoxOpEnv* root = GetRoot();
    if (root->elemOpData_ == nullptr)
        root->elemOpData_ = std::make_unique<CWoxElemOpEnvData>();
    return *root->elemOpData_;
}

// Finds the layer by its configured name or creates it, then makes it visible with intersection
// group 0. The index is stored only after all steps have succeeded, so an attempt that threw is
// made again on the next call.
int16_t CWoxOpEnv::EnsureTempLayer()
{
    if (tempLayer_ != 0)
        return tempLayer_;
    const char* name = WoxEnvOwn().ConfigRecord().tempLayerName;
    API_Attribute layer;
    GSErrCode err = NoError;
    if (!FindLayerByName(name, &layer, &err)) {
        std::memset(static_cast<void*>(&layer), 0, sizeof layer);
        layer.header.typeID = API_LayerID;
        std::snprintf(layer.header.name, sizeof layer.header.name, "%s", name);
        if (GSErrCode e = ACAPI_Attribute_Create(&layer, nullptr))
            ThrowAcadError(e, "Creating temp layer %s failed", name);
    }
    if ((layer.header.flags & APILay_Hidden) != 0 || layer.layer.intersectionGroup != 0) {
        layer.header.flags = int16_t(layer.header.flags & ~APILay_Hidden);
        layer.layer.intersectionGroup = 0;
        if (GSErrCode e = ACAPI_Attribute_Modify(&layer, nullptr))
            ThrowAcadError(e, "Editing temp layer %s failed", name);
    }
    tempLayer_ = layer.header.index;
    return tempLayer_;
}

// Sizes are read once per library part and shared through the root, so a second object with the
// same libInd costs no host call. A failed read is not stored and is tried again next time.
GSErrCode CWoxOpEnv::GetPartDefaultSizes(const API_Element& object, double& a, double& b)
{
    auto& sizes = GetRoot()->partSizes_;
    const int32_t part = object.object.libInd;
    auto it = sizes.find(part);
    if (it == sizes.end()) {
        if (GSErrCode err = vx::GetObjectDefaultSizes(object, a, b))
            return err;
        it = sizes.emplace(part, std::make_pair(a, b)).first;
    }
    a = it->second.first;
    b = it->second.second;
    return NoError;
}

PenColorTable CollectPenColors()
{
    PenColorTable table;
    CFloorPlanScope floorPlan;
    int32_t count = 0;
    ACAPI_Attribute_GetNum(API_PenID, &count);
    // Pens count from 1. Unreadable ones are left out, so an entry's place in the table does not
    // give its pen number and each entry carries its own.
    for (int32_t i = 1; i <= count; ++i) {
        API_Attribute pen;
        std::memset(static_cast<void*>(&pen), 0, sizeof pen);
        pen.header.typeID = API_PenID;
        pen.header.index = int16_t(i);
        if (ACAPI_Attribute_Get(&pen) != NoError)
            continue;
        // Channels times 255, truncated.
        // A channel that is no number counts as 0.
        auto byte = [](double c) { return uint8_t(!(c > 0.0) ? 0 : c >= 1.0 ? 255 : int(c * 255.0)); };
        // A channel of 0.5 gives 127.5 and becomes 127.
        table.push_back({byte(pen.pen.rgb.red), byte(pen.pen.rgb.green), byte(pen.pen.rgb.blue), int16_t(i)});
    }
    return table;
}

// Collected once for the whole nest. The reference is good until the root's End drops the table.
const std::vector<WoxPenColor>& CWoxOpEnv::GetPenColors()
{
    CWoxOpEnv* root = GetRoot();
    if (root->penColors_ == nullptr)
        root->penColors_ = std::make_unique<PenColorTable>(CollectPenColors());
    return *root->penColors_;
}

// --- holders

void CreateOpEnvIfNone(std::unique_ptr<CWoxOpEnv>& holder, bool pauseTracker)
{
    // The old environment must be gone before the test below. Otherwise it would be found as the
    // current one and no new one would be made.
    holder.reset();
    // The holder stays empty when a command already has an environment. The caller then works
    // inside that one, and DeleteOpEnv has nothing to end.
    if (WoxSettings().GetCurOpEnv() == nullptr)
        holder = std::make_unique<CWoxOpEnv>(pauseTracker);
}

// Destroying commits nothing, so work to be kept needs a Close before this.
void DeleteOpEnv(std::unique_ptr<CWoxOpEnv>& holder) { holder.reset(); }
