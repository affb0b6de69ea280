#pragma once
// Element references: typed links from one host element to another (a projection piece to
// its master, a master to its copies and projections, a plank to its element layer, a
// drawing item to the pieces it describes, a wall to its cover boards), kept by the element
// that holds them in its add-on data as the block "WXRE".
//
// Block "WXRE", version 1, little-endian:
//   0       uint32  count n
//   4       int32   format (written as 1, never read)
//   8       36*n    the references in set order, each as CWoxElemRef below
//   8+36*n  rest    a string list (count, total size, 8 zero bytes, length-prefixed
//                   strings, zero padding to a multiple of 8; 16 bytes when empty)
// Version 0 has 24-byte entries: a reference without its three values.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "shell/DataBlockStore.h"

class CWoxElemBase;

// Reference kinds.
enum : int32_t {
    kRefCopy = 1000,          // master -> a copy that follows it
    kRefUpdated = 1001,       // master -> a further element updated with it
    kRefProjection = 1002,    // master -> a projection piece that follows it
    kRefElemLayer = 1003,     // plank -> the element layer it belongs to
    kRefMaster = 2000,        // projection piece or copy -> its master (value: projection number)
    kRefDrawing = 2001,       // projection piece or drawing -> the drawing it belongs to
    kRefProjGroup = 2002,     // projection piece or drawing -> its projection group
    kRefDrawnFirst = 3000,    // drawing items -> the pieces they describe: 3000 to 3009
    kRefDrawnLast = 3009,
    kRefCoverGroup = 5100,    // cover pieces and covered elements -> cover groups
    kRefCoverPiece = 5101,    // cover plank, or covered wall, window or door -> its group's head
    kRefCovered = 5102,       // cover piece -> the element it covers
};

// Whether a kind is one of the cover kinds, which may stand beside another reference to the
// same target.
inline bool IsCoverRefKind(int32_t kind) { return kind >= kRefCoverGroup && kind <= kRefCovered; }

// One reference, stored as it is in the block.
struct CWoxElemRef {
    int32_t kind = 0;
    uint8_t value = 0;  // meaning per kind, e.g. a projection number + 1
    uint8_t flags = 0;  // bit 0 read by the related-element collection; other bits per kind
    uint8_t zero[2] = {0, 0};
    API_Guid guid = APINULLGuid;   // the target
    int32_t values[3] = {0, 0, 0};  // 0 unless the kind's writer sets them

    // <0, 0, >0. By target GUID; for one target, every kind that is not a cover kind counts
    // as one and comes before the cover kinds, which are ordered by number. So an element
    // holds one reference per target besides its cover references.
    static int Compare(const CWoxElemRef& a, const CWoxElemRef& b);
    struct Less {
        bool operator()(const CWoxElemRef& a, const CWoxElemRef& b) const { return Compare(a, b) < 0; }
    };
};
static_assert(sizeof(CWoxElemRef) == 36 && offsetof(CWoxElemRef, value) == 4 && offsetof(CWoxElemRef, flags) == 5 &&
                  offsetof(CWoxElemRef, guid) == 8 && offsetof(CWoxElemRef, values) == 24,
              "a reference is stored as 36 bytes");

constexpr char kElemRefsTag[4] = {'W', 'X', 'R', 'E'};

// The references of one element, in reference order, with the strings carried after them.
class CWoxElemRefSet {
public:
    CWoxElemRefSet() = default;

    // Empties the set and the strings, then reads a payload of the block version: false for
    // a payload too short for its count or of another version (the set stays empty). An
    // entry equal to one read before it is dropped. Unless keep-missing is set, references
    // to elements that no longer exist are dropped.
    bool Parse(const char* payload, int64_t size, int32_t version);
    // Parses the store's "WXRE"; false, empty, without one.
    bool Load(const DataBlockStore& store);
    // Purges, then the payload size (0 for an empty set); with a buffer of that size the
    // payload is written into it.
    int32_t Serialize(char* buffer);
    // Purges and sets the store's "WXRE" (version 1), or removes it when the set is empty.
    void WriteBlock(DataBlockStore& store);
    // Drops every reference whose target the host no longer has.
    void Purge();
    // Whether Load would give a set holding a reference of the kind, read from the store's
    // "WXRE" without making the set: only the entries of the kind are looked at, and only
    // their targets asked of the host.
    static bool StoreHoldsKind(const DataBlockStore& store, int32_t kind);

    // Inserts the reference unless an equal one is there, then overwrites the stored one with
    // it: adding a kind to a target that has another non-cover kind replaces that reference.
    // The answer is valid until the set next changes.
    CWoxElemRef& Add(int32_t kind, const API_Guid& target, uint8_t value = 0, uint8_t flags = 0);
    CWoxElemRef& Set(const CWoxElemRef& ref);
    // The first reference of the kind in set order, or null.
    const CWoxElemRef* FindByKind(int32_t kind) const;
    // The first reference to the target in set order, or null.
    const CWoxElemRef* FindByTarget(const API_Guid& target) const;
    void Remove(const CWoxElemRef& ref);
    void RemoveAll(const CWoxElemRefSet& other);
    void RemoveByGuid(const API_Guid& target);
    void RemoveByKind(int32_t kind);

    const std::vector<CWoxElemRef>& Refs() const { return refs_; }
    size_t Count() const { return refs_.size(); }
    std::vector<std::string>& Strings() { return strings_; }
    bool& KeepMissing() { return keepMissing_; }

private:
    void Clear();
    // The payload size of the set as it is (0 when empty), and the payload written into a
    // buffer of that size; neither purges.
    int32_t PayloadSize() const;
    void WritePayload(char* buffer, int32_t size) const;

    std::vector<CWoxElemRef> refs_;  // sorted by CWoxElemRef::Compare, no two equal
    std::vector<std::string> strings_;
    bool keepMissing_ = false;
};

// A reader and writer of the references of an element that has no wrapper: load, change,
// Save.
class CWoxElemRefList {
public:
    CWoxElemRefList();
    ~CWoxElemRefList();
    CWoxElemRefList(const CWoxElemRefList&) = delete;
    CWoxElemRefList& operator=(const CWoxElemRefList&) = delete;

    // Takes the record and reads the element's add-on data (blocks copied along with another
    // element are not its own and are left out); unless skipRefs, its references. Whether
    // the set holds references.
    bool Parse(const API_Element& elem, bool skipRefs);
    // Reads the element first; a deleted element still counts (its last record is used),
    // any other error answers false.
    bool Load(const API_Guid& guid, bool skipRefs);
    // Writes the set into the blocks and stores them on the element of the record given, or
    // of the list's own; the host's error or 0.
    GSErrCode Save(bool touch, const API_Element* elem = nullptr);

    CWoxElemRefSet& Refs() { return refs_; }
    DataBlockStore& Store() { return store_; }
    const API_Element& Elem() const { return elem_; }

private:
    CWoxElemRefSet refs_;
    API_Element elem_;
    DataBlockStore store_;
};

// The elements that go with the wrapper's element when it is deleted, added to the set: the
// projection links of a piece; for a projection piece or copy whose property 3 (delete
// related pieces) is set and whose master link has bit 0 clear, or for a wrapper that is no
// piece, the master with the master's copies and projections; and the element's own
// projections.
void CollectRelatedElems(CWoxElemBase* wrapper, std::set<API_Guid>& guids);
// The same for the element's wrapper in the root environment's cache, when it has one.
// Needs an environment.
void CollectRelatedElemsByGuid(const API_Guid& guid, std::set<API_Guid>& guids);
// Adds the related elements of every element of the set to it. Needs an environment.
void ExpandWithRelatedElems(std::set<API_Guid>& guids);

// Follows the references of the kinds 1000, 1002, 2001 and 3001 to 3009 of set through the
// host, target by target, collecting each reference once into visited. With addStart the
// start reference goes in first; a start already visited adds nothing. With an owner, a
// projection (1002) whose target belongs to a projection group (2002) of another owner is
// left out. excluded: kinds to leave out, ending with 0 (or null).
void CollectRefClosure(const CWoxElemRefSet& set, const CWoxElemRef& start, bool addStart,
                       std::set<CWoxElemRef, CWoxElemRef::Less>& visited, const API_Guid* owner,
                       const int32_t* excluded);

// Edits the references around an element reached by the link from the set's owner and
// follows them: with remove the link leaves the set. The closure of the link's target over
// the kinds 1000, 1002, 2001 and 3001 to 3009 (CollectRefClosure, the start included) is
// collected into visited; with an element GUID, projections of other owners are left out;
// excluded: further kinds not to follow, ending with 0 (or null).
void EditElemRefsRecursive(CWoxElemRefSet& refs, const CWoxElemRef& link, bool remove,
                           std::set<CWoxElemRef, CWoxElemRef::Less>& visited, const API_Guid* elemGuid,
                           const int32_t* excluded);
