#pragma once
// The handler cache of an operation environment: every host element a command touches is
// wrapped once and kept here, keyed by its GUID, so that all code of the command edits the
// same working copy. The cache owns its wrappers. A new element (null GUID) is only in the
// order of addition until its save creates it and keys it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "ApiTypes.h"
#include "shell/host/GuidHash.h"

class CWoxElemBase;
class IWoxPlankHandler;
namespace vx {
class CElemListHolder;
}

class CWoxContainerBase {
public:
    CWoxContainerBase() = default;
    ~CWoxContainerBase() { Clear(); }
    CWoxContainerBase(const CWoxContainerBase&) = delete;
    CWoxContainerBase& operator=(const CWoxContainerBase&) = delete;

    CWoxElemBase* Find(const API_Guid& guid) const;
    // False, and nothing added, when another wrapper has the GUID already (the caller keeps
    // the wrapper); otherwise the cache owns it.
    bool Add(CWoxElemBase* wrapper);
    // Keys a cached wrapper whose element was just created; std::out_of_range
    // "CWoxContainerBase::OnPlankCreatedAc" when its GUID is keyed already.
    void OnPlankCreatedAc(CWoxElemBase* wrapper);
    // Drops the wrapper from the cache and deletes it.
    void Remove(CWoxElemBase* wrapper);
    void Clear();
    bool Contains(const CWoxElemBase* wrapper) const;
    // The held wrapper whose address is the number, or null: scripts name pieces by their
    // addresses, and only the cache's own wrappers are ever answered.
    CWoxElemBase* FindByAddress(uintptr_t address) const;

    // The cached wrapper of the record's element when the mask takes its kind, else a new
    // one made for the mask and cached; null when none is made.
    CWoxElemBase* FindOrCreateForElem(const API_Element& elem, int32_t kindMask);
    // The same by GUID: the element is read from the host (a deleted one still counts; any
    // other read error answers null). created tells whether the cache did not hold it.
    CWoxElemBase* FindOrCreate(const API_Guid& guid, int32_t kindMask, bool* created = nullptr);
    // The two above with the mask 7 (editableOnly) or 15, as piece handlers.
    IWoxPlankHandler* FindOrCreatePlankForElem(const API_Element& elem, bool editableOnly);
    IWoxPlankHandler* FindOrCreatePlank(const API_Guid& guid, bool editableOnly);
    // A new unbound plank handler, cached when add is set.
    IWoxPlankHandler* NewPlank(bool add);

    // Saves every wrapper (those added on the way too); the number that count as changed.
    // Wrappers to be deleted are queued in the root environment's delete list.
    int32_t SaveAll();
    // Marks every cached wrapper of a listed element for deletion; the list's size.
    size_t MarkListForDelete(const vx::CElemListHolder& list, bool queued);

    const std::vector<CWoxElemBase*>& Wrappers() const { return wrappers_; }
    size_t Count() const { return wrappers_.size(); }

private:
    // The wrapper when the mask takes its kind.
    static CWoxElemBase* Filtered(CWoxElemBase* wrapper, int32_t kindMask);
    CWoxElemBase* AddMade(CWoxElemBase* made);

    std::vector<CWoxElemBase*> wrappers_;
    std::unordered_map<API_Guid, CWoxElemBase*, ApiGuidHash> byGuid_;
    std::unordered_map<uintptr_t, CWoxElemBase*> byAddress_;
};
