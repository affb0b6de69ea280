#pragma once
// The stored joint operations of one element, kept in its add-on data as the block "WXOD".
// The operations themselves are not read, so the block stays in the element's data exactly
// as it was stored.

#include <cstdint>

class CWoxElemBase;
class CWoxMcBase;
class CWoxMcList;
class CWoxPlankBody;
class DataBlockStore;

constexpr char kOpContainerTag[4] = {'W', 'X', 'O', 'D'};

class CWoxOpContainer {
public:
    explicit CWoxOpContainer(CWoxElemBase* elem) : elem_(elem) {}

    // Notes whether the element has stored operations; the block stays in the store.
    void Load(const DataBlockStore& store);
    // Leaves the store's "WXOD" as it is, byte for byte: writing an empty container would
    // remove the block and lose the element's stored operations.
    void Save(DataBlockStore& store);
    // Nothing for a source without stored operations; std::runtime_error otherwise.
    void CopyFrom(const CWoxOpContainer& source);
    // False for an element without stored operations; std::runtime_error otherwise.
    bool RemoveById(int32_t id, int32_t flags);

    // What the element's machining list tells the container. Without stored operations no
    // operation can be affected, and a machining made by hand (par15 0) belongs to none:
    // nothing happens then. Otherwise each throws std::runtime_error naming itself, since
    // the stored operations cannot be read.
    // A machining has left the list; it is deleted after this call.
    void OnMachiningRemoved(CWoxMcList& list, const CWoxMcBase& machining);
    // The endings of one end were removed or replaced.
    void OnEndingsRemoved(bool atBegin, bool onlyUnreferenced);
    // The machinings were mirrored end for end, or across the width.
    void OnMirrorLength(const CWoxPlankBody& body);
    void OnMirrorAcross(const CWoxPlankBody& body);

    CWoxElemBase* Elem() const { return elem_; }

private:
    CWoxElemBase* elem_;
    bool stored_ = false;
};
