#pragma once
// The simulated application: the project model the add-on works on, and the function
// table through which the add-on reaches it. One instance per process.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ApiElemGeometry.h"
#include "ApiTypes.h"
#include "FuncTable.h"
#include "HostModel.h"

namespace hostapp {

// Add-on data kept by the host: element user data and project module data alike.
struct StoredData {
    int32_t version = 0;
    int16_t platformSign = GS_WIN_PLATFORM_SIGN;
    std::string bytes;
};

// One of the project's autotexts (shown in texts as <KEY>).
struct AutoText {
    std::u16string description;
    std::u16string key;
    std::u16string value;
};

// A link from one element to another: family 0 the element links, 1 the extended links.
struct ElemLink {
    int32_t family = 0;
    API_Guid to = APINULLGuid;
    uint32_t flags = 0;
    int64_t data = 0;

    bool operator==(const ElemLink& o) const
    {
        return family == o.family && to == o.to && flags == o.flags && data == o.data;
    }
};

// A new field is copied and compared in StepRecord.cpp too (CopyApartFromParams,
// SameApartFromParams): an undo step keeps an element's parameters apart from the rest.
struct ElementRec {
    API_Element rec{};
    int32_t index = 0;  // index in its database; never reused, saved with the project
    bool deleted = false;
    bool hasUserData = false;
    StoredData userData;
    ElemGeometry geometry;
    API_Guid libPartGuid = APINULLGuid;  // objects: main GUID of the part, kept when it is not loaded
    int32_t libInd = 0;                  // objects: index of the loaded part, 0 when missing
    std::vector<LibParam> params;
    // Polylines and fills: the memo polygon, coordinates 1-based (entry 0 unused) with each
    // contour closed by repeating its first point, contour ends 1-based (entry 0 is 0), arcs.
    std::vector<API_Coord> polyCoords;
    std::vector<int32_t> polyEnds;
    std::vector<API_PolyArc> polyArcs;
    // Slabs: the holes of the outline (geometry.points), each a contour without its closing
    // repeat.
    std::vector<std::vector<std::array<double, 2>>> slabHoles;
    // Drawings: the elements they show.
    std::vector<ElementRec> drawingContent;
    std::string idText;  // the element's ID as the user typed it (UTF-8)
    std::vector<ElemLink> links;  // in the order they were made
};

// The record's kind fields follow the placement kept beside it, and back (objects; other
// kinds are left alone).
void SyncRecordFromGeometry(ElementRec& e);
void SyncGeometryFromRecord(ElementRec& e);
// An object's size: its parameters A and B. The record keeps them as ratios to the
// library part's default A and B (xRatio, yRatio), as the host does.
void ObjectSize(const ElementRec& e, double& a, double& b);

// The object tool's defaults: the current story, layer 1, not mirrored, shown on its story.
void ObjectDefaults(API_Element& element);
// A new library-part object of the record's library part. The memo (may be null) gives
// parameters that replace the part's defaults by name, and the ID text. APIERR_BADINDEX for
// a library index no loaded part has, APIERR_BADPARS for a memo parameter the part lacks;
// nothing is made then. Fills in the record as made, its GUID among it. The undo step and
// the layer are the caller's to check.
GSErrCode CreateObject(API_Element& element, const API_ElementMemo* memo);

struct Story {
    int16_t index = 0;
    double level = 0.0;
    std::string name;  // UTF-8
};

// Groups are known by GUID; an element names its group in its head.
struct Group {
    API_Guid parent = APINULLGuid;
};

struct GridSettings {
    double originX = 0.0, originY = 0.0;
    double angle = 0.0;  // degrees
    double stepX = 1.0, stepY = 1.0;
    bool snapOn = false;
    bool rotated = false;
};

// Writes and reads: the lookups and accessors that hand out something to write note it in
// the open undo step first (StepRecord.h), even when the caller only reads; code that only
// reads goes through Application::View(), whose lookups note nothing.
class Application {
public:
    static Application& Get();
    // The model for reading.
    static const Application& View() { return Get(); }

    // Forgets the project: a fresh, empty model.
    void NewProject();

    // --- element store ---
    API_Guid AddElement(API_ElemTypeID type, int16_t floor = 0, int16_t layer = 1);
    // The live element, or null (also for a deleted one).
    ElementRec* FindElement(const API_Guid& guid);
    const ElementRec* FindElement(const API_Guid& guid) const;
    // Any element ever made, deleted or not.
    ElementRec* FindAnyElement(const API_Guid& guid);
    const ElementRec* FindAnyElement(const API_Guid& guid) const;
    bool DeleteElement(const API_Guid& guid);
    // A new element with the same record and user data (unchanged) and a new GUID.
    API_Guid CopyElement(const API_Guid& guid);
    void TouchElement(ElementRec& elem);  // a new modification stamp
    // Live elements in the order they were made.
    std::vector<API_Guid> ElementGuids() const;
    ElementRec* FindByIndex(int32_t index);
    const ElementRec* FindByIndex(int32_t index) const;

    // --- project add-on data ---
    // The whole map for writing (the open step keeps every entry), the map for reading, and
    // one entry written or taken away.
    std::map<std::string, StoredData>& ModuleData();
    const std::map<std::string, StoredData>& ModuleData() const { return moduleData_; }
    void StoreModuleData(const std::string& name, const StoredData& data);
    void EraseModuleData(const std::string& name);

    // --- project info: autotexts (none in a new project) ---
    std::vector<AutoText>& AutoTexts() { return autoTexts_; }

    // --- stories (a new project has one, "Ground floor" at level 0), lowest first ---
    std::vector<Story>& Stories() { return stories_; }
    const Story* FindStory(int16_t index) const;
    int16_t CurrentStory() const { return currentStory_; }
    void SetCurrentStory(int16_t index) { currentStory_ = index; }

    // --- groups ---
    // As for the project data: the whole map, the map for reading, one group.
    std::map<API_Guid, Group>& Groups();
    const std::map<API_Guid, Group>& Groups() const { return groups_; }
    void SetGroup(const API_Guid& guid, const Group& group);
    void EraseGroup(const API_Guid& guid);
    bool GroupsSuspended() const { return groupsSuspended_; }
    void SetGroupsSuspended(bool on);
    int32_t GroupSuspendSwitches() const { return groupSuspendSwitches_; }  // how often it was switched

    // --- construction grid and user origin of the floor plan ---
    GridSettings& Grid() { return grid_; }
    API_Coord3D& UserOrigin() { return userOrigin_; }

    // --- the function table handed to add-ons ---
    const API_FuncTable& FuncTable();
    // Empties a slot, so that an add-on meets an operation the host does not offer.
    bool ClearSlot(const std::string& opName);
    // Gives every emptied slot its operation back, as a fresh host offers them all.
    void RestoreSlots() { tableBuilt_ = false; }

    // For the restoration of a saved project.
    int32_t NextIndex() const { return nextIndex_; }
    void SetNextIndex(int32_t next) { nextIndex_ = next; }
    ElementRec& InsertElement(const ElementRec& rec);  // keeps the record's GUID and index

    // Every element ever made, deleted or not, in creation order.
    const std::vector<ElementRec>& AllElements() const { return elements_; }

private:
    Application();
    API_Guid FreshGuid() const;  // a GUID no element of the project has

    std::vector<ElementRec> elements_;  // creation order
    // Elements by GUID: a hash, so that a look-up costs the same in a model of any size. Its
    // slots hold the GUID and the position side by side, so that a look-up in a model of
    // many thousand elements reads one place in memory, not a bucket and then a node.
    class GuidIndex {
    public:
        void Clear();
        void Set(const API_Guid& guid, size_t at);  // adds the GUID or moves it
        const size_t* Find(const API_Guid& guid) const;

    private:
        struct Slot {
            API_Guid guid;
            size_t at;  // kEmpty for a free slot
        };
        static constexpr size_t kEmpty = ~size_t(0);
        size_t SlotOf(const API_Guid& guid) const;  // its slot, or the free slot it would take
        void Grow();
        std::vector<Slot> slots_;  // a power of two, at most half full
        size_t used_ = 0;
    };
    GuidIndex byGuid_;
    // Elements by database index, the first made with an index standing for it.
    std::unordered_map<int32_t, size_t> byIndex_;
    std::map<std::string, StoredData> moduleData_;
    std::vector<AutoText> autoTexts_;
    std::vector<Story> stories_;
    int16_t currentStory_ = 0;
    std::map<API_Guid, Group> groups_;
    bool groupsSuspended_ = false;
    int32_t groupSuspendSwitches_ = 0;
    GridSettings grid_;
    API_Coord3D userOrigin_{};
    int32_t nextIndex_ = 1;
    uint64_t nextStamp_ = 1;
    API_FuncTable table_{};
    bool tableBuilt_ = false;
};

}  // namespace hostapp
