#pragma once
// The add-on's container of persistent binary records: tagged data blocks kept on single
// host elements, in the project's add-on data and in the main configuration file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ApiTypes.h"

// Header of one block; the payload follows, padded with zeros to a multiple of 8.
struct DataBlockHeader {
    char tag[4];
    int32_t size;
    int32_t version;
    int16_t platform;
    int16_t reserved1;
    int32_t paddedSize;
    int32_t reserved2;
};
static_assert(sizeof(DataBlockHeader) == 24, "data block header is 24 bytes");

class DataBlockStore {
public:
    DataBlockStore();
    ~DataBlockStore();
    DataBlockStore(const DataBlockStore&) = delete;
    DataBlockStore& operator=(const DataBlockStore&) = delete;

    void Clear();
    // Payload of the block with this tag, or null (and *header null). Valid until the block
    // is replaced or removed or the store cleared.
    const char* Find(const char tag[4], const DataBlockHeader** header = nullptr) const;
    // Adds, replaces or (data null) removes a block. A tag with a zero byte or a negative
    // size is refused with std::invalid_argument.
    void SetBlock(const char tag[4], int32_t size, int32_t version, const void* data);

    // A host handle with the serialised store, or null when there are no blocks (or the
    // host has no memory for it).
    GSHandle Serialize(const API_Elem_Head* elemHead) const;
    // Appends the blocks of a serialised store written on the platform with this sign. A tag
    // met again keeps its first copy; the later ones are dropped and the store marked changed.
    GSErrCode Parse(const char* bytes, int64_t length, int16_t platform, const API_Elem_Head* elemHead,
                    API_Guid* ownerGuid);
    // Parse over a host handle, which it frees.
    GSErrCode ParseHandle(GSHandle handle, int16_t platform, const API_Elem_Head* elemHead, API_Guid* ownerGuid);

    GSErrCode LoadFromElem(const API_Elem_Head* head, bool checkOwner, API_Guid* ownerGuid);
    GSErrCode SaveToElem(const API_Elem_Head* head, bool touch);
    GSErrCode LoadFromProject();
    GSErrCode SaveToProject();

    // Windows-form path through the host's file access. True when a valid file was read;
    // *damaged (when asked) tells whether a file was there but could not be read or trusted.
    bool ReadFile(const char* path, bool* damaged = nullptr);
    // The bytes of a whole configuration file, as ReadFile reads them.
    bool ReadFileBytes(const char* bytes, size_t length, bool* damaged = nullptr);
    // Writes to a temporary name and renames it into place; an empty store deletes the file.
    bool WriteFile(const char* path) const;

    bool IsChanged() const { return changed_; }
    void SetChanged(bool changed) { changed_ = changed; }
    size_t BlockCount() const { return blocks_.size(); }
    // Tags in list order.
    std::vector<std::string> Tags() const;

    static constexpr uint32_t kFileMagic = 0xB86372AF;

private:
    // One block is one allocation: header, payload, zero padding.
    struct BlockDeleter {
        void operator()(DataBlockHeader* block) const;
    };
    using Block = std::unique_ptr<DataBlockHeader, BlockDeleter>;
    static Block AllocateBlock(int32_t paddedSize);

    GSErrCode ParseBytes(const char* bytes, int64_t length, int16_t platform, const API_Elem_Head* elemHead,
                         API_Guid* ownerGuid, bool* complete);

    std::vector<Block> blocks_;
    bool changed_ = false;
};

// String-list payload of several blocks.
int32_t SerializeStringList(const std::vector<std::string>& strings, char* buffer, int32_t capacity);
int32_t StringListFromBlock(std::vector<std::string>& strings, const char* block, int32_t available);
