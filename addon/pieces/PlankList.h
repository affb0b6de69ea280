#pragma once
// The pieces a command works on: the selection, the pieces of an element list, all objects
// of a kind, or those a script names. Each piece is listed once, with a flag word whose low
// bits tell the caller's roles apart; the handlers belong to the root environment's cache.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "ApiTypes.h"
#include "shell/host/ElemList.h"
#include "shell/host/GuidHash.h"

class CLuaHandler;
class IWoxPlankHandler;

// Flags with a meaning to the add operations.
enum : uint32_t {
    kPlankListEditableOnly = 0x4,  // in: no read-only wrappers
    kPlankListProjection = 0x1000, // a projection piece (and, in, projections are allowed)
    kPlankListToMaster = 0x2000,   // in: a projection piece is replaced by its master
    kPlankListByKindMask = 0x4000, // in: look up with the kind mask in the high 16 bits
};

class CWoxPlankList {
public:
    struct Entry {
        IWoxPlankHandler* piece;
        uint32_t flags;
    };
    // Rejects a record when it answers false.
    using Filter = bool (*)(const API_Element& elem, void* data);

    CWoxPlankList() = default;
    CWoxPlankList(const CWoxPlankList&) = delete;
    CWoxPlankList& operator=(const CWoxPlankList&) = delete;

    void Clear();
    // False, nothing added, when the piece's element is listed already; new pieces (null
    // GUID) are always added.
    bool AddOnce(IWoxPlankHandler* piece, uint32_t flags);
    // The piece of the record's element, added; null when there is none, it is listed
    // already, or it is a projection the flags do not allow. A projection replaced by its
    // master puts the master's record into elem.
    IWoxPlankHandler* AddByGuid(API_Element& elem, uint32_t flags);
    // The listed elements read in the floor plan; the window current before stays current.
    void AddFromList(const vx::CElemListHolder& list, bool clearFirst, Filter filter, void* filterData,
                     uint32_t flags);
    void AddSelected(API_ElemTypeID type, uint32_t flags);
    void AddAllOfType(int32_t filterBits, uint32_t flags);
    // The pieces named by the texts of the Lua table at the stack index (a text that names no
    // editable piece, or one deleted or marked for deletion, is skipped; a piece listed
    // already, by its GUID or, not made yet, by its reference, keeps its entry); a Lua error
    // "AddLuaTable: expected table" when the value is no table.
    void AddLuaTable(CLuaHandler& lua, int index, uint32_t flags);
    void CollectGuids(std::set<API_Guid>& guids) const;
    // How many pieces a save would change; with none and report, the user is told
    // "Operation did not affect any element.".
    int32_t CountChanged(bool report);

    const std::vector<Entry>& Entries() const { return entries_; }
    size_t Count() const { return entries_.size(); }
    MarqueeArea& Marquee() { return marquee_; }

private:
    // Whether the piece has an entry: by its GUID, or by itself when it has none.
    bool Lists(const IWoxPlankHandler& piece) const;

    std::vector<Entry> entries_;
    std::unordered_map<API_Guid, size_t, ApiGuidHash> index_;
    MarqueeArea marquee_;
};
