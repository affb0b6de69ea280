#pragma once
// The wrapper of one host element during a command: a private working copy of the element
// (record, change mask, library-part parameters as they are and as they were opened, the ID
// text), and, read on first need, its add-on data blocks with its references ("WXRE") and
// its stored joint operations ("WXOD"). Code edits only the copy; SaveElem takes it to the
// host. The piece handlers carry a wrapper as their second base.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "UniString.h"
#include "geometry/Line2D.h"
#include "geometry/Vector3D.h"
#include "machining/OpContainer.h"
#include "pieces/ElemRefs.h"
#include "shell/DataBlockStore.h"
#include "shell/host/ParamHandler.h"

class IWoxPlankHandler;
struct WoxCutPlaneSettings;

// Constructs a wrapper that its constructor opens with a record before anything reads it:
// Open writes the whole record and mask, so they are not cleared first.
struct WoxOpensAtOnce {};

// The working copy of one element.
class CEditData : private vx::IParamOriginalKeeper {
public:
    CEditData();
    // Record and mask left for CWoxElemBase::Open to write; the rest as Reset leaves it.
    explicit CEditData(WoxOpensAtOnce);
    ~CEditData();
    CEditData(const CEditData&) = delete;
    CEditData& operator=(const CEditData&) = delete;

    // Zero record and mask, the pointers at the own buffers, the parameters and the ID text
    // closed, the baseline dropped.
    void Reset();
    // Once per element: with the parameters open on a library-part object, keeps them (when
    // kept) and the record's head, level and position as the baseline; then the ID text as
    // it stands. The wrapper's own parameters are not copied whole: only each record's first
    // change is, and the whole list as opened is put together when it is asked for or
    // before the list goes.
    void KeepOriginal();
    // The parameters as first opened (closed when none are kept).
    vx::CParamHandler& BaselineParams();
    // Whether the parameters as first opened are kept and were read from the element itself.
    bool KeepsHostParams() const
    {
        return baselineFromHost_ && (baselinePending_ || baselineParams_.GetOpenMode() != vx::kParamClosed);
    }
    // The memo of the current parameters; std::runtime_error without parameters.
    const API_ElementMemo& GetMemo() const;

    // The bytes of the record kept as its baseline head: the head, the level and the
    // position of an object.
    static constexpr size_t kBaselineHeadSize = offsetof(API_ObjectType, level) + sizeof(double);

    API_Element element;
    API_Element mask;  // a changed field has its bytes set
    vx::CParamHandlerDiscard params;
    GS::UniString baselineId;
    uint8_t baselineHead[kBaselineHeadSize];
    // Off for a handler of an earlier state that is only read: it keeps no copy of its
    // parameters as opened (the ID text still is kept).
    bool keepBaselineParams = true;
    // Set by the opening when the own parameters were read from the element itself.
    bool paramsFromHost = false;
    // What the wrapper works on: the own buffers, or the caller's (OpenShared).
    API_Element* elemPtr = nullptr;
    API_Element* maskPtr = nullptr;
    vx::CParamHandler* paramsPtr = nullptr;
    // The own mask is known to be all clear: set where the wrapper clears it, dropped by every
    // mark. A write to the mask that does not go through the wrapper's MarkField drops it
    // too. Once the mask was handed out (GetElemMask), whoever holds it may write it at any
    // time, and it is read whole at every save again.
    bool maskClear = false;
    bool maskHandedOut = false;

private:
    // A record of the list as opened, taken before its first change; owns its array.
    struct KeptRecord {
        KeptRecord(int32_t i, const API_AddParType& r) : index(i), rec(r) {}
        int32_t index;
        API_AddParType rec;
    };
    // The value of a record of the list as opened, taken before its first change when that
    // change touches the value alone: the rest of the record is still as opened in the list.
    // An array's value owns its cells.
    struct KeptValue {
        int32_t index;
        bool array;
        int32_t dim1;      // an array's row count
        double number;     // a simple record's number
        GSHandle cells;    // an array's cells, or null
    };
    static constexpr size_t kKeptRecordsAtFirst = 16;

    void BeforeRecordChanges(const vx::CParamHandler& from, int32_t index) override;
    void BeforeValueChanges(const vx::CParamHandler& from, int32_t index) override;
    void BeforeListGoes(const vx::CParamHandler& from) override;
    // The baseline from the list as it is now with the kept records put back.
    void BuildBaseline(const vx::CParamHandler& from);
    void StopKeeping();
    // Reset but for the record and the mask.
    void ResetAllButRecords();

    vx::CParamHandlerDiscard baselineParams_;
    // While the own parameters are watched instead of copied.
    bool baselinePending_ = false;
    bool baselineFromHost_ = false;
    std::vector<KeptRecord> kept_;
    std::vector<KeptValue> keptValues_;
    bool keptHasId_ = false;
    GS::UniString keptId_;
};

// The element's add-on data, read on first need.
struct CWoxElemOpsData {
    explicit CWoxElemOpsData(CWoxElemBase* owner) : ops(owner) {}

    DataBlockStore store;
    CWoxElemRefSet refs;
    CWoxOpContainer ops;
    // Set where the store was read from the element or written to it; with the store not
    // changed since, the host holds these blocks.
    bool storeAsInHost = false;
};

// What a drawing tool hands to a piece it makes a projection of: the projection type, a byte
// passed through to the piece, whether the projection goes with its master, and the view's x
// axis, y axis and normal.
struct WoxProjRecord {
    int32_t type = 0;
    uint8_t value = 0;
    uint8_t deleteRelated = 0;
    Vector3D a;  // view x axis
    Vector3D b;  // view y axis
    Vector3D c;  // view normal
};

// How a projection piece lies in its drawing: the view axes, the master's line as drawn (from
// the object position along the master's begin-to-end vector in view x and y) and the
// object position.
struct WoxProjInfo {
    Vector3D xAxis;
    Vector3D yAxis;
    Vector3D normal;
    Line2D line;
    API_Coord pos{0.0, 0.0};
};

// Kind flags of wrappers.
enum : uint32_t {
    kElemKindPlank = 1,
    kElemKindLog = 2,  // logs and log columns
    kElemKindBoard = 4,
    kElemKindReadOnly = 8,
};

// State flags of wrappers this class reads; the low twelve bits are update-scope marks of the
// model subsystems.
enum : uint32_t {
    kElemFlagNeverWrite = 0x2000000,
    kElemFlagReadOnly = 0x4000000,
    kElemFlagDuplicatedWithOps = 0x800000,
    kElemFlagBringForward = 0x10000000,
    kElemFlagScopeMarks = 0xfff,
};

class CWoxElemBase {
public:
    CWoxElemBase();
    // For a constructor that opens the wrapper with a record at once.
    explicit CWoxElemBase(WoxOpensAtOnce opens);
    virtual ~CWoxElemBase();
    CWoxElemBase(const CWoxElemBase&) = delete;
    CWoxElemBase& operator=(const CWoxElemBase&) = delete;

    // --- the operations every kind of wrapper answers, in slot order
    virtual API_Element* GetElemMask();
    // At the end of every open; the piece handlers check and normalise their element here.
    virtual void PostOpen() {}
    // False makes SaveElem answer 0 without writing.
    virtual bool BeforeSave(bool write, bool checkDependents) = 0;
    // After every write, with the result 1 or 2.
    virtual void AfterSave(int32_t result) = 0;
    // A new wrapper (not yet saved) copying this one, or null.
    virtual CWoxElemBase* Duplicate(CWoxElemBase* target, int32_t options) = 0;
    // 0, 1, or 3 when this element is to be deleted.
    virtual int32_t UpdateDependents() = 0;
    virtual void GetBox(API_Box3D& box, int32_t options) = 0;
    virtual bool GetRefPoint(Vector3D& point);
    // The 2D extents of the element in the local axes of the two planes.
    virtual void GetSides(const PlanePolygon& planeA, const PlanePolygon& planeB, API_Box& boxA, API_Box& boxB) = 0;
    // Sets the element up as a projection of the master on the story.
    virtual bool ProjInit(const WoxProjRecord& record, CWoxElemBase* master, int16_t story) = 0;
    virtual void AlignLevelToMaster(CWoxElemBase* master);
    // The projection type, 0 for an element that is no projection piece; with a record,
    // fills it.
    virtual int32_t GetProjInfo(WoxProjInfo* info) = 0;
    // Wildcard patterns of parameters a comparison of a copy with its source ignores, ending
    // with null; or null.
    virtual const char* const* GetIgnoredParams() { return nullptr; }

    // --- binding
    // With a record: a copy of it, the parameters from the memo (which stays the caller's)
    // or, for a library-part object, from the element; without: an empty record and no
    // parameters. The ops data is dropped. An object whose parameters cannot be opened
    // raises vx::CAcadException with its GUID.
    void Open(const API_Element* elem, API_ElementMemo* memo);
    // Works on the caller's record, mask (the own one when null) and parameters.
    void OpenShared(API_Element* elem, API_Element* mask, vx::CParamHandler* params);

    // --- the working copy
    API_Element& Elem() { return *edit_.elemPtr; }
    const API_Element& Elem() const { return *edit_.elemPtr; }
    const API_Guid& Guid() const { return edit_.elemPtr->header.guid; }
    CEditData& EditData() { return edit_; }
    // std::runtime_error "CWoxElemBase::GetParams()" without parameters.
    vx::CParamHandler& GetParams();
    const API_ElementMemo& GetMemoRef();
    bool HasParams() const;
    std::string GetElemId();
    void GetElemIdStr(std::string& out);
    void SetElemId(const char* text);
    // Moves a library-part object; a move below 1e-5 in all changes nothing.
    void MoveBy(double dx, double dy, double dz);
    CWoxElemBase* DuplicateElem() { return Duplicate(nullptr, 0); }
    // A copy cached in the root environment (vx::CAcadException 0x81060001 without one), or
    // null. With option bit 1 or 2 the copy takes this element's stored operations (always
    // with bit 1) and this element is marked as duplicated with them.
    CWoxElemBase* DuplicateInEnv(int32_t options);
    // The copy takes the source's stored operations; a copy not yet in the host is saved
    // first (and left alone when that answers 3).
    void CopyOpsFrom(CWoxElemBase& source);
    // Writes the piece's floor-plan cut settings ("iUseCutPlaneProj" for a projection, else
    // "iUseCutPlane2D", and "iCutPlaneGlobZ", -999 unless the height is forced); true when a
    // parameter changed. A projection piece's story is checked against the cut plane.
    bool SetCutPlane(const WoxCutPlaneSettings& settings, bool forProjection);
    // The height at which the piece is cut in the floor plan: the forced one, else
    // "iProjLevelOff" above the story's level plus the story's cut plane. False when the
    // piece uses no cut plane.
    bool GetCutPlaneZ(double& height);

    // Whether the wrapper keeps its parameters as opened from the element in the state the
    // head names (the same GUID and modification stamp).
    bool KeepsHostStateOf(const API_Elem_Head& head) const;
    // The change tracker holds on to the parameters as opened: it is told before the
    // wrapper goes.
    void TellTrackerWhenGoing() { tellTracker_ = true; }

    // --- what the wrapper is
    IWoxPlankHandler* ToPlank();
    IWoxPlankHandler* ToPlankX();
    uint32_t& KindFlags() { return kindFlags_; }
    uint32_t& Flags() { return flags_; }
    int32_t& HighestSaveResult() { return highestSave_; }
    uint8_t& InCache() { return inCache_; }
    uint8_t DeleteState() const { return deleteState_; }
    API_Guid& SourceGuid() { return sourceGuid_; }
    CWoxElemBase*& SourceWrapper() { return sourceWrapper_; }
    uint32_t& RefCount() { return refCount_; }

    // --- the element's add-on data
    CWoxElemOpsData& GetOpsData();
    CWoxElemRefSet& GetElemRefs();
    CWoxOpContainer& GetOpContainer();
    void EnsureOpsData();
    bool HasOpsData() const { return opsData_ != nullptr; }
    // The element's blocks as the host holds them, when the wrapper knows them (read from
    // the element, or written there by its last save, and not changed since); else null.
    const DataBlockStore* BlocksAsInHost() const;

    // Marks the element for deletion (1), or queued in the environment's delete list (2);
    // never back. Its add-on data is read so that it is at hand when it is deleted.
    void MarkForDelete(bool queued);

    // 0 nothing to write, 1 the element changed, 2 a new element, 3 to be deleted. With write
    // the change is made in the host. A failed write raises vx::CAcadException and leaves the
    // working copy as it was.
    int32_t SaveElem(bool write, bool checkDependents);

    // The angles that turn a piece into the record's view: rotation about the vertical,
    // tilt and roll, the roll also answered.
    static double GetProjAngles(const WoxProjRecord& record, double& rotation, double& tilt, double& roll);

protected:
    // The mask's field of the record's field marked.
    void MarkField(const void* field, size_t size);
    template <typename T>
    void MarkField(const T& field)
    {
        MarkField(&field, sizeof field);
    }

private:
    bool CountsAsChanged();
    // Whether the mask marks any field.
    bool MaskMarksAny() const;
    // Asks the current environment's layer check; a refused write is noted for the close.
    bool LayerAllowsWrite();
    bool IdDiffersFromBaseline();
    int32_t SaveExisting(bool write, bool checkDependents, bool storeChanged);
    int32_t SaveNew(bool write, bool checkDependents);
    void BringForward();

    uint32_t refCount_ = 0;
    CEditData edit_;
    std::unique_ptr<CWoxElemOpsData> opsData_;
    API_Guid sourceGuid_ = APINULLGuid;
    CWoxElemBase* sourceWrapper_ = nullptr;
    uint32_t kindFlags_ = 0;
    uint32_t flags_ = 0;
    int32_t highestSave_ = 0;
    uint8_t inCache_ = 0;
    uint8_t deleteState_ = 0;
    bool tellTracker_ = false;
};
