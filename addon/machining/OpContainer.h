#pragma once
// The joint operations one piece holds, main or linked, kept in the piece's add-on data as
// the block "WXOD". The container numbers its operations, removes them with their
// machinings and their partners on other pieces, copies them to other pieces, and hears
// from the piece's machining list when machinings are removed or mirrored.
//
// Block "WXOD" (version 0, int32 little-endian): a header {0, nextId, count, reserved}; per
// operation a head {type, id, targets t, data size s, reserved1, reserved2}, s bytes of the
// class's record and t targets of 24 bytes {GUID, partner id, 0}.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CWoxElemBase;
class IWoxPlankHandler;
struct CWoxOpApplyContext;
class CWoxMcBase;
class CWoxMcList;
class CWoxOpBase;
class CWoxPlankBody;
class DataBlockStore;

constexpr char kOpContainerTag[4] = {'W', 'X', 'O', 'D'};

// Flags of RemoveOp.
enum : int32_t {
    kOpRemovePartners = 0x01,     // detach the partner operations on the other pieces
    kOpRemoveMcById = 0x02,       // remove the operation's machinings from the list by id
    kOpRemoveMcByOp = 0x04,       // without 0x02: the operation removes its machinings itself
    kOpRemoveKeepMc = 0x08,       // keep every machining
    kOpRemoveUnreferenced = 0x10, // only when no machining refers to the operation any more
    kOpRemoveKeepLength = 0x20,   // a tenon does not give its length back
};

class CWoxOpContainer {
public:
    explicit CWoxOpContainer(CWoxElemBase* owner);
    ~CWoxOpContainer();
    CWoxOpContainer(const CWoxOpContainer&) = delete;
    CWoxOpContainer& operator=(const CWoxOpContainer&) = delete;

    CWoxElemBase* Elem() const { return owner_; }
    size_t Count() const { return ops_.size(); }
    CWoxOpBase* At(size_t index) const { return ops_.at(index).get(); }
    int32_t NextId() const { return nextId_; }
    // The machining-id counter (the header's fourth number).
    int32_t Reserved() const { return reserved_; }
    // A fresh machining id for a script; the counter goes with the piece's operations.
    int32_t NewMcId() { return ++reserved_; }

    // A fresh id; ids are never handed out twice while the container lives.
    int32_t NewId() { return ++nextId_; }
    // Gives an id back that made nothing, as long as no later one was handed out.
    void GiveBackId(int32_t id);

    void Clear();
    // Takes the operation; when appending fails it is deleted and the failure passes on.
    void Append(CWoxOpBase* op);
    // The first operation with the id and its index; null (and the count) when none has it.
    CWoxOpBase* FindById(int32_t id, size_t* index = nullptr) const;
    // Deletes the operation at the index; no partner, no machining is touched.
    void RemoveAt(size_t index);
    // Removes the operation at the index as the flags say (kOpRemove...). An index past the
    // end, or an operation being applied, is left alone. The number of operations the
    // container holds afterwards (for an index past the end: the count).
    size_t RemoveOp(size_t index, int32_t flags);
    // 1 when the id was found (and RemoveOp ran), else 0.
    int32_t RemoveById(int32_t id, int32_t flags);

    // With no operations and no machining id handed out the store's block is removed.
    void Save(DataBlockStore& store);
    // A damaged block leaves the container empty with a log line; nothing is thrown.
    void Load(const DataBlockStore& store);

    // Every operation of another piece, each partner given a copy of its partner operation
    // pointing here. Nothing for an owner not yet in the host.
    void CopyFrom(const CWoxOpContainer& source);
    // One operation of another piece: with renumber it gets a new id here and its partners
    // are moved to point here, else they get copies. The copy's id; std::out_of_range for an
    // index past the end.
    int32_t CopyOpAt(const CWoxOpContainer& source, size_t index, bool renumber);
    // The owner is a copy the host made of the source piece, about to receive the source's
    // operations: what the host copied with the element (the source's block as it was
    // stored) goes, and ids count on from the source's. Nothing for an owner not yet in the
    // host.
    void StartCopyOf(const CWoxOpContainer& source);
    // The owner is a copy the host made of the source piece: it receives the source's
    // operations, each re-pointed to the partners the copy belongs with (Relink); an
    // operation that cannot be kept goes, with its machinings on the copy unless it keeps
    // them. What the container holds stays: re-pointing one copy can link another copy of the
    // same command (the copy of a piece that made a groove links the grooved piece's copy),
    // so every copy of a command is started (StartCopyOf) before the first receives anything.
    // Nothing for an owner not yet in the host.
    void CopyFromOriginal(IWoxPlankHandler* sourcePiece, CWoxOpApplyContext& context);
    // The operation's place, or the count when the container does not hold it.
    size_t IndexOf(const CWoxOpBase* op) const;
    // A machining made by an operation was edited by hand: that operation stops following.
    void FreezeOpOf(const CWoxMcBase& machining);

    // What the piece's machining list tells the container.
    // The machining has left the list; it is deleted after this call.
    void OnMachiningRemoved(CWoxMcList& list, const CWoxMcBase& machining);
    // The endings of one end were removed or replaced.
    void OnEndingsRemoved(bool atBegin, bool onlyUnreferenced);
    // The machinings were mirrored end for end, or across the width.
    void OnMirrorLength(const CWoxPlankBody& body);
    void OnMirrorAcross(const CWoxPlankBody& body);

private:
    // The copy's partners pointed at the copy (renumbered from oldId of the source piece).
    void RepointPartners(CWoxOpBase& copy, const CWoxElemBase* sourceOwner, int32_t oldId, bool move);
    bool OwnerHasMcOf(int32_t opId) const;
    void MirrorAll(bool across);

    CWoxElemBase* owner_;
    std::vector<std::unique_ptr<CWoxOpBase>> ops_;
    int32_t nextId_ = 0;
    int32_t reserved_ = 0;
};
