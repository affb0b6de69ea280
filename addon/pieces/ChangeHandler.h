#pragma once
// The change tracker: it records every watched element that changes in a batch of host
// events or in a commit, with a snapshot of its state before the change (record and memo),
// and at the end hands each recorded element to the updaters: covers first, then planks and
// boards, element layers, logs and log columns. The updaters compare an element with its
// snapshot and bring what follows it up to date; the environment saves the followers.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ApiElemGeometry.h"
#include "ApiTypes.h"
#include "shell/host/GuidHash.h"

class CWoxCopiedElemMap;
class CWoxElemBase;
class CWoxOpEnv;
namespace vx {
struct AcadEventInfo;
class CElemListHolder;
}

// Tracker flags of an entry, OR-ed together over the records of a batch.
enum : uint32_t {
    kTrackIgnore = 0x1,  // undo and redo events
    kTrackCreated = 0x2,
    kTrackChanged = 0x4,
    kTrackDeleted = 0x8,
    kTrackOwn = 0x1000,   // changed or made by the add-on itself
    kTrackHost = 0x2000,  // reported by a host notification
};

// The parts of a memo a snapshot keeps: the parameters and the ID text.
constexpr uint64_t kSnapshotMemoMask = 0x100000004ull;

// One tracked element: its state before the change and what happened to it.
struct WoxTrackedElem {
    WoxTrackedElem();
    ~WoxTrackedElem();
    WoxTrackedElem(const WoxTrackedElem&) = delete;
    WoxTrackedElem& operator=(const WoxTrackedElem&) = delete;

    // Empty (type 0, null GUID) until a source of the earlier state is known.
    bool HasSnapshot() const { return elem.header.guid != APINULLGuid; }
    bool HasParams() const { return Memo().params != nullptr; }
    // The earlier state's parameters and ID text. When the entry was made from a wrapper
    // that still held its element's parameters as opened, they are copied from there on
    // first need (most entries never need them).
    API_ElementMemo& Memo() const;

    mutable API_ElementMemo memo;  // owned; see Memo()
    API_Element elem;
    uint32_t flags = 0;
    // The wrapper whose parameters as opened are the memo, until they are copied.
    mutable CWoxElemBase* keptBy = nullptr;
};

// What a listener slot hands to the tracker: the host's event and a memo of the element's
// earlier state, which only the copy detection fills; freed with the record.
struct WoxTrackEvent {
    explicit WoxTrackEvent(const vx::AcadEventInfo& info);
    ~WoxTrackEvent();
    WoxTrackEvent(const WoxTrackEvent&) = delete;
    WoxTrackEvent& operator=(const WoxTrackEvent&) = delete;

    int32_t code = 0;
    const API_Element* parent = nullptr;
    API_ElementMemo memo;
};

class CWoxChangeHandler {
public:
    // Entries are walked in the order element type, library index (objects only), GUID;
    // they are found by a hash of the key, since a command records every plank it saves and
    // looks most of them up again.
    struct Key {
        int32_t type = 0;
        int32_t libInd = 0;
        API_Guid guid = APINULLGuid;
        bool operator<(const Key& o) const;
        bool operator==(const Key& o) const { return type == o.type && libInd == o.libInd && guid == o.guid; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept
        {
            return ApiGuidHash()(k.guid) ^ (size_t(uint32_t(k.type)) * 0x9E3779B97F4A7C15ull) ^ size_t(uint32_t(k.libInd));
        }
    };
    using EntryMap = std::unordered_map<Key, std::unique_ptr<WoxTrackedElem>, KeyHash>;
    static Key KeyOf(const API_Element& elem);

    CWoxChangeHandler() = default;
    ~CWoxChangeHandler();
    CWoxChangeHandler(const CWoxChangeHandler&) = delete;
    CWoxChangeHandler& operator=(const CWoxChangeHandler&) = delete;

    // Records a host event of the element with the flags; the entry's memo, or null when
    // nothing was recorded (undo and redo events, paused).
    API_ElementMemo* AddElem(const API_Element& elem, WoxTrackEvent& event, uint32_t flags);
    // Before a save overwrites a changed element.
    void AddOwnChange(CWoxElemBase* wrapper);
    // After a save made an element; the source is the element it was copied from, if any.
    void AddOwnNew(CWoxElemBase* wrapper, const API_Guid& source);
    // An element the add-on deletes.
    void AddDeleted(const API_Guid& guid);
    // Before a wrapper goes: an entry waiting for its parameters as opened takes them now.
    void WrapperGoes(CWoxElemBase* wrapper);
    // Brings projections, copies, covers and element layers up to date with what was
    // recorded; the copies it meets go into the map, when one is given. Failures are logged,
    // never thrown; the snapshots are dropped either way.
    void Apply(CWoxOpEnv* env, CWoxCopiedElemMap* copies);
    // The tracked snapshot of the element, or null.
    const WoxTrackedElem* FindElem(const API_Element& elem) const;
    // Frees every snapshot.
    void Clear();

    size_t Count() const { return entries_.size(); }
    // Whether an element of the type is tracked.
    bool HoldsType(int32_t type) const;
    // In no order; SortedKeys gives the order of the walk.
    const EntryMap& Entries() const { return entries_; }
    std::vector<Key> SortedKeys() const;

    // While not 0 nothing is recorded.
    int32_t& Pause() { return pause_; }

private:
    WoxTrackedElem& Entry(const API_Element& elem);
    void RunStages(CWoxOpEnv* env, CWoxCopiedElemMap* copies, vx::CElemListHolder& deleted, const char*& stage);

    EntryMap entries_;
    // Entries whose earlier parameters are still their wrapper's, by wrapper.
    std::unordered_map<const CWoxElemBase*, WoxTrackedElem*> keptBy_;
    int32_t pause_ = 0;
};
