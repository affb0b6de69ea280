#pragma once
// The update engine: when the change tracker applies a batch, the pieces linked to a changed
// piece follow it. For each changed piece the engine collects the elements it must update
// (projections and copies of a master, the master of an edited projection or copy), then
// applies the changes record by record through the six operations of the piece kind's
// updater. One engine per piece kind and per apply; every element is handled once.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "ApiNotify.h"
#include "ApiTypes.h"

class CWoxCopiedElemMap;
class IWoxPlankHandler;
struct WoxProjRecord;
struct WoxTrackedElem;
namespace vx {
class CElemListHolder;
}

// A handler of an element's state before a change, shared by the records that use it.
using WoxPieceRef = std::shared_ptr<IWoxPlankHandler>;

// How a change reaches an element: the link kind it came through (2000 from a projection or
// copy to its master), the tracker flags, the element it came through and that element's
// state before the change.
struct WoxUpdateVia {
    int32_t kind = 0;
    uint32_t flags = 0;
    IWoxPlankHandler* via = nullptr;
    WoxPieceRef snapshot;
};

// One element that changed or that passes a change on.
struct WoxUpdateRecord {
    uint32_t flags = 0;
    int32_t viaKind = 0;
    std::set<std::pair<API_Guid, int32_t>> targets;  // followers and their link kinds
    WoxPieceRef snapshot;
    IWoxPlankHandler* via = nullptr;
    WoxPieceRef previousVia;
};

// Handler flags the engine sets and reads.
enum : uint32_t {
    kUpdFlagCollected = 0x2,
    kUpdFlagApplied = 0x4,
    kUpdFlagBeginMoved = 0x10,
    // Not 0x20000: that bit of the same flag word makes nail clipping drop every nail line
    // that does not end inside the face areas, and a linked piece would lose its lines.
    kUpdFlagLinked = 0x20000000,
    kUpdFlagMirroredProjection = 0x80000,
    kUpdFlagOpsRemapped = 0x400000,
    kUpdFlagDeleting = 0x10000,
};

class CWoxUpdateBase {
public:
    // result: the tracker's copy map, which collects the real pieces that changed and the new
    // copies with their sources; or null.
    explicit CWoxUpdateBase(CWoxCopiedElemMap* result) : result_(result) {}
    virtual ~CWoxUpdateBase();
    CWoxUpdateBase(const CWoxUpdateBase&) = delete;
    CWoxUpdateBase& operator=(const CWoxUpdateBase&) = delete;

    // --- what the piece kind supplies, in slot order
    virtual WoxPieceRef MakeSnapshotHandler(WoxTrackedElem& entry) = 0;
    // The element itself (a master), or an element that follows a master, was edited in the
    // host.
    virtual void FollowHostEdit(IWoxPlankHandler* piece, WoxTrackedElem& entry) = 0;
    virtual void FollowHostEditDependent(IWoxPlankHandler* piece, WoxTrackedElem& entry) = 0;
    // Not 0 when the master no longer matches the state its projection was made from.
    virtual int32_t Differs(IWoxPlankHandler& snapshot, IWoxPlankHandler& current) = 0;
    virtual bool MirrorMaster(IWoxPlankHandler* master, IWoxPlankHandler* projection,
                              IWoxPlankHandler* projectionSnapshot, const API_ActTranPars& tran) = 0;
    virtual void ApplyToRelated(IWoxPlankHandler* related, int32_t kind, IWoxPlankHandler* changed,
                                IWoxPlankHandler* previousChanged, IWoxPlankHandler* previousRelated) = 0;

    // --- the engine
    // Gathers the records of one changed element (with its tracker entry, or reached through
    // a link); deleted: the tracker's list of elements to delete.
    void Collect(const API_Element& elem, WoxTrackedElem* entry, WoxUpdateVia via, vx::CElemListHolder& deleted,
                 const API_Guid* excluded);
    // Applies every record.
    void Run();
    // A deleted or to-be-deleted piece takes its dependents with it.
    void DeleteWithDependents(const API_Guid& guid, vx::CElemListHolder& deleted);
    // The record of the element, made when missing.
    WoxUpdateRecord& GetRecord(const API_Guid& guid, const std::pair<API_Guid, int32_t>* target,
                               const WoxUpdateVia& via);
    // A piece the user copied in the host.
    void ApplyNew(IWoxPlankHandler* piece, WoxUpdateRecord& record);
    // A copied projection mirrored in the host: a mirrored copy of its master replaces it.
    bool MirrorFromProjection(IWoxPlankHandler* projection, IWoxPlankHandler* sourceSnapshot,
                              const API_ActTranPars& tran);
    // A copied projection: a copy of its master, moved by the copy's offset in the view.
    void MakeMasterForProjCopy(IWoxPlankHandler* projection, IWoxPlankHandler* sourceSnapshot);
    // A new piece joins the group and the element layers of its source.
    void AttachLike(IWoxPlankHandler* piece, IWoxPlankHandler* source, const WoxProjRecord* request);

    const std::map<API_Guid, WoxUpdateRecord>& Records() const { return records_; }

protected:
    CWoxCopiedElemMap* Result() const { return result_; }

private:
    void RunRecord(const API_Guid& guid, WoxUpdateRecord& record);
    // Attaches the piece to the element layers the source's references 1003 name; the
    // projection copy given becomes the piece's copy in the drawing where it lies. A reference
    // naming an object that does not open as a layer is passed over.
    void AttachToLayersLike(IWoxPlankHandler* piece, IWoxPlankHandler* source, IWoxPlankHandler* reuseCopy);

    std::set<API_Guid> visited_;
    std::map<API_Guid, WoxUpdateRecord> records_;
    CWoxCopiedElemMap* result_ = nullptr;
};
