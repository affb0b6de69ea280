/*
 * Reads a cover record from an element's stored data block. GetElemCoverInfo tries the element's
 * own block first and, if that fails, follows its kRefCoverPiece reference to another element and
 * tries there once, so out.guid names the element of the last Load.
 */
#include "covers/CoverPlankData.h"

#include <cstring>

#include "pieces/ElemRefs.h"
#include "shell/ApiForward.h"
#include "shell/DataBlockStore.h"

CWoxCoverPlankData::CWoxCoverPlankData() { std::memset(&header, 0, sizeof header); }

bool CWoxCoverPlankData::Load(const API_Guid& elemGuid, const DataBlockStore& store)
{
    std::memset(&header, 0, sizeof header);
    lines.clear();
    guid = elemGuid;
    const DataBlockHeader* block = nullptr;
    const char* data = store.Find(kCoverRecordTag, &block);
    // The header size is cast to signed so that a negative stored size counts as too short instead
    // of comparing as a huge unsigned number.
    if (data == nullptr || block->version != 0 || block->size < int32_t(sizeof header))
        return false;
    std::memcpy(&header, data, sizeof header);
    // The count comes from the file: the size it implies is worked out wide enough that no
    // count can wrap it round to the size stored.
    const uint64_t wanted = uint64_t(sizeof header) + uint64_t(sizeof(WoxCoverLineEntry)) * header.lineCount;
    // Two lines need exactly 304 + 2 * 64 = 432 bytes. The match is required before lines is
    // sized, so the count cannot ask for more than the block holds.
    if (uint64_t(block->size) != wanted)
        return false;
    lines.resize(header.lineCount);
    if (header.lineCount != 0)
        std::memcpy(lines.data(), data + sizeof header, sizeof(WoxCoverLineEntry) * header.lineCount);
    return true;
}

bool GetElemCoverInfo(CWoxCoverPlankData& out, const API_Element& elem)
{
    DataBlockStore store;
    if (store.LoadFromElem(&elem.header, true, nullptr) != NoError)
        return false;
    if (out.Load(elem.header.guid, store))
        return true;
    CWoxElemRefSet refs;
    refs.Load(store);
    const CWoxElemRef* head = refs.FindByKind(kRefCoverPiece);
    if (head == nullptr)
        return false;
    API_Element headElem;
    std::memset(static_cast<void*>(&headElem), 0, sizeof headElem);
    headElem.header.guid = head->guid;
    if (ACAPI_Element_Get(&headElem) != NoError)
        return false;
    DataBlockStore headStore;
    if (headStore.LoadFromElem(&headElem.header, true, nullptr) != NoError)
        return false;
    return out.Load(headElem.header.guid, headStore);
}
