#pragma once
// The operation environment: the unit of work of one command. While it is open every host
// element the command touches is wrapped once, in the handler cache of the outermost (root)
// environment; when the root closes it commits: saves every wrapper, deletes what was
// queued, lets the change tracker bring projections, copies and covers up to date, saves
// again, redraws the section views concerned, reports and regroups. Environments nest;
// only the root commits, and never while an exception passes. The environment also carries
// the per-command services: the saved window, group suspension, the layer check, the cut
// planes, the CNC limits, the doubles selection and the roof lifting of element operations.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ApiAttributes.h"
#include "ApiNotify.h"
#include "ApiStories.h"
#include "elements/ElemPlankMisc.h"
#include "geometry/PolyShape.h"
#include "pieces/Container.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/ElemList.h"
#include "shell/host/ElemSelect.h"
#include "shell/host/LayerStates.h"
#include "shell/host/LiftRoof.h"
#include "shell/host/WallHelpers.h"

class CWoxCopiedElemMap;
class IWoxPlankHandler;
struct API_ActTranPars;

// The element operations' state of a root environment: the roofs they lifted. The rest of
// their state is theirs (kept as bytes until they use it).
struct ElemOutlineSnapshot;

class CWoxElemOpEnvData {
public:
    // Every problem the roof handler meets is a line of the log window.
    class COwnRoofHandler : public vx::CAcadLiftRoofHandler {
    public:
        int32_t ReportError(int32_t errCode, const char* text) override;
    };

    CWoxElemOpEnvData();
    ~CWoxElemOpEnvData();
    CWoxElemOpEnvData(const CWoxElemOpEnvData&) = delete;
    CWoxElemOpEnvData& operator=(const CWoxElemOpEnvData&) = delete;

    // Lifts the roofs by the height; a host error raises vx::CAcadException "Lifting roofs
    // failed" naming the roof. Answers 0.
    int32_t LiftRoofsX(double level, const std::vector<API_Guid>* elements = nullptr);
    // Puts the lifted roofs back and forgets them.
    void RestoreRoofs();

    std::string text;
    COwnRoofHandler roofs;
    // The elements document's plank numbering settings, read once per command.
    ElemPlankMisc plankMisc;
    // Set when a spacing of the command was laid out along the construction grid; the element
    // tools say "MATCHED TO GRID." then.
    bool matchedToGrid = false;
    // The element tool's marquee in the plan, which outlines from source elements are clipped
    // to; no vertices when there is none.
    PolyShape limitPlan;
    // The element relation cache of the command (CWoxElemRelationCache), built on first use.
    std::shared_ptr<void> relationCache;
    // The outline register a command sets for its run (ElemOutlineSnapshot.h): while set, an
    // element layer opened for the first time records its outline there.
    std::shared_ptr<ElemOutlineSnapshot> outlineSnapshot;

private:
    bool lifted_ = false;
};

// The host pens as the environment hands them out: colour in 0 to 255 and the pen's index.
struct WoxPenColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    int16_t index;
};

// The host pens, one entry per pen that could be read.
using PenColorTable = std::vector<WoxPenColor>;
// Reads the pens 1 to the host's count in the floor plan's database (restored after):
// channels times 255, truncated; pens that cannot be read left out.
PenColorTable CollectPenColors();

// The CNC limits of the main settings document.
struct WoxCncLimits {
    uint8_t loaded = 0;
    uint8_t elemGeoOff = 0;  // geometry by element off ("elemgeo" 0)
    double grooveMaxDepth = 0.16;
    double nailMinDistPlank = 0.024;
    double nailMinDistBoard = 0.01;
};

// The limits as the main settings document gives them now.
void ReadCncLimits(WoxCncLimits& out);
// The current environment's limits, read once per environment; without an environment
// the settings document is read at each call, so an edit of it counts at once.
WoxCncLimits CurrentCncLimits();

// The floor-plan cut plane a piece asks for: whether it uses one, and whether it forces the
// height given.
struct WoxCutPlaneSettings {
    bool use = false;
    bool force = false;
    double height = 0.0;
};

class CWoxOpEnv {
public:
    // Makes the environment current; with pauseTracker the change tracker records nothing
    // while it lives.
    explicit CWoxOpEnv(bool pauseTracker = false);
    ~CWoxOpEnv();
    CWoxOpEnv(const CWoxOpEnv&) = delete;
    CWoxOpEnv& operator=(const CWoxOpEnv&) = delete;

    // --- life
    void Start();
    // At the start of a command's undoable work: starts an ended environment, loads the
    // selection with preload, and suspends groups.
    void Begin(bool preload);
    // Commits (the root only) and ends. Never throws; false when an error was logged while
    // closing or a wrapper was left unwritten (its layer refused it), so that the command
    // does not report success.
    bool Close(CWoxCopiedElemMap* copies = nullptr, bool applyTracker = true);
    // Pops the environment and gives back what it changed; once per start.
    void End();
    bool Started() const { return started_ != 0; }

    // --- look-ups
    CWoxOpEnv* Parent() const { return parent_; }
    CWoxOpEnv* GetRoot();
    CWoxContainerBase& GetRootContainer() { return GetRoot()->cache_; }
    CWoxContainerBase& Container() { return cache_; }

    // --- services
    void PreloadSelection();
    void SuspendGroups();
    void ResumeNotify();
    // True when the layer may be written: a hidden layer is shown for the command; a locked
    // or not-mine layer is reported once and answers false.
    bool CheckLayer(int16_t layer);
    // A save left a wrapper unwritten; the root's close then answers false.
    void NoteSkippedWrite() { GetRoot()->skippedWrites_++; }
    int32_t SkippedWrites() const { return skippedWrites_; }
    double GetCutPlaneLevel(int16_t story);
    void CheckCutPlane(int16_t story, const WoxCutPlaneSettings& settings);
    void WarnRotatingProjection();
    const WoxCncLimits& GetCncLimits();
    // Notes a piece found at the same position as another; the root environment's end
    // reports and selects them. False when the host has no such element.
    bool AddToSelection(IWoxPlankHandler* piece);
    vx::CElemListHolderNoDup& GetAllObjectsList();
    void SetGuidRemap(const API_Guid& model, const API_Guid& section);
    // After a write: the section element that shows the element, in the window the
    // environment was made in, is redrawn at the close. kind is the save's result.
    void TrackViewElem(int32_t kind, const API_Guid& model);
    void DeleteQueued(bool track);
    CWoxElemOpEnvData& GetElemOpEnvData();
    // The add-on's temporary layer, made visible and usable, created when missing.
    int16_t EnsureTempLayer();
    // The host pens, read once per root.
    const std::vector<WoxPenColor>& GetPenColors();
    // Reads the stories anew.
    void ReloadStories();
    // The default sizes A and B of the object's library part, read once per root and part
    // (library parts do not change inside a command); the host's error when it has none.
    GSErrCode GetPartDefaultSizes(const API_Element& object, double& a, double& b);

    API_StoryInfo& Stories() { return stories_; }
    const API_DatabaseInfo& SavedDatabase() const { return savedDb_; }
    vx::CElemListHolderNoDup& DeleteList() { return deleteList_; }
    GuidSetMap& RegroupMap() { return regroup_; }
    vx::CAcadForceOverSize& OverSize() { return overSize_; }
    vx::CAcadElemSelect& Doubles() { return GetRoot()->doubles_; }
    LayerStateList& LayerKeeper() { return layerKeeper_; }
    const std::map<API_Guid, API_Guid>& ViewMap() const { return viewMap_; }
    const std::set<API_Guid>& ViewRedraw() const { return viewRedraw_; }
    API_ActTranPars*& TransformParams() { return transform_; }
    int32_t CounterCopy() const { return counterCopy_; }

    // Set once a failure of the settings observer script was logged in this command, so
    // that a command over many pieces logs it once.
    bool observerErrorLogged = false;

private:
    void Commit(CWoxCopiedElemMap* copies, bool applyTracker);
    void RedrawViews();
    void FreeStories();
    void BuildViewMap(const API_Guid& model);
    void SwitchGroupsOff();
    void LowerNotifyCount();

    API_StoryInfo stories_;
    API_DatabaseInfo savedDb_;
    LayerStateList layerKeeper_;
    GuidSetMap regroup_;
    struct CutPlane {
        double height;
        bool warned;
    };
    std::map<int16_t, CutPlane> cutPlanes_;
    int32_t savedPause_ = 0;
    vx::CElemListHolderNoDup deleteList_;
    int32_t notifyIndex_ = 0;
    uint8_t groupsAttempted_ = 0;
    uint8_t groupsSwitchedOn_ = 0;
    vx::CAcadForceOverSize overSize_;
    std::set<int16_t> reportedLayers_;
    CWoxContainerBase cache_;
    vx::CAcadElemSelect doubles_;
    std::map<API_Guid, API_Guid> viewMap_;
    std::set<API_Guid> viewRedraw_;
    int32_t counterCopy_ = 0;
    uint8_t started_ = 0;
    int16_t tempLayer_ = 0;
    CWoxOpEnv* parent_ = nullptr;
    std::unique_ptr<CWoxElemOpEnvData> elemOpData_;
    std::unique_ptr<LayerStateList> hiddenLayers_;
    API_ActTranPars* transform_ = nullptr;
    std::unique_ptr<vx::CElemListHolderNoDup> allObjects_;
    uint8_t viewMapBuilt_ = 0;
    std::unique_ptr<std::vector<WoxPenColor>> penColors_;
    std::map<int32_t, std::pair<double, double>> partSizes_;
    WoxCncLimits cnc_;
    uint8_t rotatingWarned_ = 0;
    uint8_t suspendedNotify_ = 0;
    int32_t skippedWrites_ = 0;
};

// When no environment is current, a new one goes into the holder; otherwise the holder
// stays empty and the caller's work joins the current command's.
void CreateOpEnvIfNone(std::unique_ptr<CWoxOpEnv>& holder, bool pauseTracker = false);
void DeleteOpEnv(std::unique_ptr<CWoxOpEnv>& holder);
