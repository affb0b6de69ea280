#include "shell/DataBlockStore.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <stdexcept>

#include "GSRoot.h"
#include "IOFiles.h"
#include "shell/ApiForward.h"
#include "shell/host/ElemGuidIndex.h"

namespace {

constexpr int64_t kHeaderSize = int64_t(sizeof(DataBlockHeader));
constexpr int64_t kStoreHeadSize = 32;
constexpr int64_t kOldStoreHeadSize = 8;
constexpr int64_t kFileHeadSize = 16;
constexpr char kStoreMagic[8] = {'c', 'A', 'c', 'A', 'd', 'E', 'd', '\0'};
// The largest payload whose padded size still fits the header's int32.
constexpr int32_t kMaxBlockSize = std::numeric_limits<int32_t>::max() - 7;

int64_t PaddedSize(int64_t size) { return (size + 7) & ~int64_t(7); }

int32_t ReadInt32(const char* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void WriteInt32(char* p, int32_t v) { std::memcpy(p, &v, sizeof v); }

char* PayloadOf(DataBlockHeader* block) { return reinterpret_cast<char*>(block) + kHeaderSize; }

bool TagHasZero(const char* tag) { return std::memchr(tag, 0, 4) != nullptr; }

uint32_t TagKey(const char* tag)
{
    uint32_t key;
    std::memcpy(&key, tag, sizeof key);
    return key;
}

// The tag as text for messages; bytes that are not printable appear as \xNN.
std::string TagText(const char* tag)
{
    static const char* digits = "0123456789ABCDEF";
    std::string r;
    for (int i = 0; i < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(tag[i]);
        if (c >= 0x20 && c < 0x7F) {
            r += char(c);
        } else {
            r += "\\x";
            r += digits[c >> 4];
            r += digits[c & 15];
        }
    }
    return r;
}

// The sign a file's platform field names. A big-endian writer's int32 sign reads with its
// two halves' bytes in the other order, so its 16-bit sign lands in the high half.
int16_t PlatformOfField(int32_t field)
{
    if (field == GS_WIN_PLATFORM_SIGN)
        return GS_WIN_PLATFORM_SIGN;
    uint32_t swapped = __builtin_bswap32(uint32_t(field));
    if (swapped <= 0xFFFF)
        return int16_t(uint16_t(swapped));
    return int16_t(uint16_t(uint32_t(field)));
}

// A block header read from stored bytes, its numbers in this platform's order.
DataBlockHeader ConvertedHeader(const char* p, int16_t platform)
{
    DataBlockHeader h;
    std::memcpy(&h, p, sizeof h);
    IVLong(platform, &h.size);
    IVLong(platform, &h.version);
    IVLong(platform, &h.paddedSize);
    return h;
}

// A block is sound when its tag has four non-zero bytes, its reserved fields are zero, its
// padded size is its size rounded up to 8 and it ends within the data.
bool IsSoundBlock(const DataBlockHeader& h, int64_t offset, int64_t length)
{
    if (TagHasZero(h.tag) || h.reserved1 != 0 || h.reserved2 != 0)
        return false;
    if (h.size < 0 || h.size > kMaxBlockSize || int64_t(h.paddedSize) != PaddedSize(h.size))
        return false;
    return offset + kHeaderSize + h.paddedSize <= length;
}

}  // namespace

void DataBlockStore::BlockDeleter::operator()(DataBlockHeader* block) const { ::operator delete(block); }

DataBlockStore::Block DataBlockStore::AllocateBlock(int32_t paddedSize)
{
    void* mem = ::operator new(size_t(kHeaderSize) + size_t(paddedSize));
    return Block(new (mem) DataBlockHeader());
}

DataBlockStore::DataBlockStore() = default;
DataBlockStore::~DataBlockStore() = default;

void DataBlockStore::Clear()
{
    blocks_.clear();
    changed_ = false;
}

const char* DataBlockStore::Find(const char tag[4], const DataBlockHeader** header) const
{
    if (header != nullptr)
        *header = nullptr;
    if (tag == nullptr)
        return nullptr;
    for (const Block& b : blocks_) {
        if (std::memcmp(b->tag, tag, 4) == 0) {
            if (header != nullptr)
                *header = b.get();
            return PayloadOf(b.get());
        }
    }
    return nullptr;
}

void DataBlockStore::SetBlock(const char tag[4], int32_t size, int32_t version, const void* data)
{
    if (tag == nullptr)
        throw std::invalid_argument("DataBlockStore::SetBlock: no tag");
    // Parse treats a tag with a zero byte as damage and would drop the whole store.
    if (TagHasZero(tag))
        throw std::invalid_argument("DataBlockStore::SetBlock: tag \"" + TagText(tag) + "\" contains a zero byte");
    if (data != nullptr && (size < 0 || size > kMaxBlockSize))
        throw std::invalid_argument("DataBlockStore::SetBlock: block \"" + TagText(tag) + "\" has the bad size " +
                                    std::to_string(size));
    const int32_t padded = data != nullptr ? int32_t(PaddedSize(size)) : 0;

    size_t found = blocks_.size();
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (std::memcmp(blocks_[i]->tag, tag, 4) == 0) {
            found = i;
            break;
        }
    }

    if (found < blocks_.size() && data != nullptr && blocks_[found]->size >= size) {
        DataBlockHeader* b = blocks_[found].get();
        char* payload = PayloadOf(b);
        if (b->size == size && b->version == version && std::memcmp(payload, data, size_t(size)) == 0)
            return;
        b->size = size;
        b->version = version;
        b->platform = GS_WIN_PLATFORM_SIGN;
        b->reserved1 = 0;
        b->paddedSize = padded;
        b->reserved2 = 0;
        std::memmove(payload, data, size_t(size));
        std::memset(payload + size, 0, size_t(padded - size));
        changed_ = true;
        return;
    }

    // The new block is made before the old one goes, in case data points into it.
    Block fresh;
    if (data != nullptr) {
        fresh = AllocateBlock(padded);
        std::memcpy(fresh->tag, tag, 4);
        fresh->size = size;
        fresh->version = version;
        fresh->platform = GS_WIN_PLATFORM_SIGN;
        fresh->paddedSize = padded;
        char* payload = PayloadOf(fresh.get());
        std::memcpy(payload, data, size_t(size));
        std::memset(payload + size, 0, size_t(padded - size));
    }
    if (found < blocks_.size()) {
        blocks_.erase(blocks_.begin() + std::ptrdiff_t(found));
        changed_ = true;
    }
    if (fresh) {
        blocks_.push_back(std::move(fresh));
        changed_ = true;
    }
}

std::vector<std::string> DataBlockStore::Tags() const
{
    std::vector<std::string> tags;
    for (const Block& b : blocks_)
        tags.emplace_back(b->tag, 4);
    return tags;
}

GSHandle DataBlockStore::Serialize(const API_Elem_Head* elemHead) const
{
    if (blocks_.empty())
        return nullptr;
    int64_t total = kStoreHeadSize;
    for (const Block& b : blocks_)
        total += kHeaderSize + b->paddedSize;
    GSHandle h = BMAllocateHandle(total, ALLOCATE_CLEAR, 0);
    if (h == nullptr)
        return nullptr;
    char* p = *h;
    WriteInt32(p, 1);
    if (elemHead != nullptr) {
        WriteInt32(p + 4, GuidToElemIndex(elemHead->guid));
        std::memcpy(p + 8, &elemHead->guid, sizeof(API_Guid));
    }
    std::memcpy(p + 24, kStoreMagic, sizeof kStoreMagic);
    int64_t offset = kStoreHeadSize;
    for (const Block& b : blocks_) {
        const int64_t n = kHeaderSize + b->paddedSize;
        std::memcpy(p + offset, b.get(), size_t(n));
        offset += n;
    }
    return h;
}

GSErrCode DataBlockStore::Parse(const char* bytes, int64_t length, int16_t platform, const API_Elem_Head* elemHead,
                                API_Guid* ownerGuid)
{
    bool complete = false;
    return ParseBytes(bytes, length, platform, elemHead, ownerGuid, &complete);
}

// *complete tells whether the data was a store whose every byte was read as blocks.
GSErrCode DataBlockStore::ParseBytes(const char* bytes, int64_t length, int16_t platform,
                                     const API_Elem_Head* elemHead, API_Guid* ownerGuid, bool* complete)
{
    *complete = false;
    if (ownerGuid != nullptr)
        *ownerGuid = APINULLGuid;
    if (bytes == nullptr || length < kOldStoreHeadSize)
        return NoError;

    int32_t format = ReadInt32(bytes);
    int32_t elemIndex = ReadInt32(bytes + 4);
    IVLong(platform, &format);
    IVLong(platform, &elemIndex);

    API_Guid owner = APINULLGuid;
    int64_t offset = 0;
    if (format == 1) {
        if (length < kStoreHeadSize || std::memcmp(bytes + 24, kStoreMagic, sizeof kStoreMagic) != 0)
            return NoError;
        std::memcpy(&owner, bytes + 8, sizeof owner);
        ConvertGuidByPlatform(platform, &owner);
        if (elemIndex != 0) {
            API_Guid byIndex = APINULLGuid;
            ElemIndexToGuid(elemIndex, &byIndex);
            // A deleted element's index answers nothing any more; its own last data still
            // names it by GUID.
            const bool ownOfDeleted = byIndex == APINULLGuid && elemHead != nullptr && owner != APINULLGuid &&
                                      owner == elemHead->guid;
            if (!ownOfDeleted)
                owner = byIndex;
            if (owner == APINULLGuid && elemHead != nullptr)
                return APIERR_GENERAL;
        }
        if (ownerGuid != nullptr)
            *ownerGuid = owner;
        // Data copied along with a duplicated element names the original as its owner.
        if (elemHead != nullptr && owner != elemHead->guid)
            return NoError;
        offset = kStoreHeadSize;
    } else if (format == 0) {
        if (elemIndex == 0)
            return NoError;
        ElemIndexToGuid(elemIndex, &owner);
        if (owner == APINULLGuid)
            return APIERR_GENERAL;
        if (ownerGuid != nullptr)
            *ownerGuid = owner;
        if (elemHead != nullptr && owner != elemHead->guid)
            return NoError;
        changed_ = true;  // to be written back in the current format
        offset = kOldStoreHeadSize;
    } else {
        return NoError;
    }

    // Tags are unique within a store. Of a tag that stored data repeats, the first copy is the
    // one readers have always been given; later copies are dropped, so that the next write
    // keeps one copy and a record written meanwhile cannot end up behind a stale one.
    std::set<uint32_t> tags;
    for (const Block& b : blocks_)
        tags.insert(TagKey(b->tag));
    while (offset + kHeaderSize < length) {
        const DataBlockHeader h = ConvertedHeader(bytes + offset, platform);
        if (!IsSoundBlock(h, offset, length)) {
            Clear();
            return NoError;
        }
        if (tags.insert(TagKey(h.tag)).second) {
            Block b = AllocateBlock(h.paddedSize);
            *b = h;
            std::memcpy(PayloadOf(b.get()), bytes + offset + kHeaderSize, size_t(h.paddedSize));
            blocks_.push_back(std::move(b));
        } else {
            changed_ = true;
        }
        offset += kHeaderSize + h.paddedSize;
    }
    // An empty block ending exactly at the end of the data is not read, yet it is no damage.
    const int64_t rest = length - offset;
    *complete = rest == 0 || (rest == kHeaderSize && IsSoundBlock(ConvertedHeader(bytes + offset, platform), offset, length));
    return NoError;
}

GSErrCode DataBlockStore::ParseHandle(GSHandle handle, int16_t platform, const API_Elem_Head* elemHead,
                                      API_Guid* ownerGuid)
{
    if (handle == nullptr) {
        if (ownerGuid != nullptr)
            *ownerGuid = APINULLGuid;
        return NoError;
    }
    GSErrCode err = NoError;
    try {
        err = Parse(*handle, BMGetHandleSize(handle), platform, elemHead, ownerGuid);
    } catch (...) {
        BMKillHandle(&handle);
        throw;
    }
    BMKillHandle(&handle);
    return err;
}

GSErrCode DataBlockStore::LoadFromElem(const API_Elem_Head* head, bool checkOwner, API_Guid* ownerGuid)
{
    Clear();
    if (ownerGuid != nullptr)
        *ownerGuid = APINULLGuid;
    if (head == nullptr)
        return APIERR_BADPARS;
    API_ElementUserData userData{};
    GSErrCode err = ACAPI_Element_GetUserData(head, &userData);
    if (err == APIERR_NOUSERDATA)
        return NoError;
    // A deleted element's last data is read all the same: what followed it is named there.
    if (err != NoError && !(err == APIERR_DELETED && userData.dataHdl != nullptr)) {
        BMKillHandle(&userData.dataHdl);
        return err;
    }
    if (userData.dataHdl == nullptr)
        return NoError;
    const GSErrCode parsed = ParseHandle(userData.dataHdl, userData.platformSign, checkOwner ? head : nullptr, ownerGuid);
    return parsed != NoError ? parsed : err;
}

GSErrCode DataBlockStore::SaveToElem(const API_Elem_Head* head, bool touch)
{
    if (head == nullptr)
        return APIERR_BADPARS;
    if (touch) {
        // Rewriting one unchanged field makes the host record the element as modified in the
        // current undo step.
        API_Element element{};
        element.header = *head;
        if (GSErrCode err = ACAPI_Element_Get(&element))
            return err;
        API_Element mask{};
        mask.bytes[offsetof(API_Elem_Head, layer)] = 0xFF;
        if (GSErrCode err = ACAPI_Element_Change(&element, &mask, nullptr, 0, false))
            return err;
    }
    if (blocks_.empty()) {
        GSErrCode err = ACAPI_Element_DeleteUserData(head);
        if (err == NoError)
            changed_ = false;
        return err;
    }
    GSHandle handle = Serialize(head);
    // Without this check a store the host has no memory for would delete the element's data.
    if (handle == nullptr)
        return APIERR_MEMFULL;
    API_ElementUserData userData{};
    userData.dataVersion = 0;
    userData.platformSign = GS_WIN_PLATFORM_SIGN;
    userData.dataHdl = handle;
    GSErrCode err = ACAPI_Element_SetUserData(head, &userData);
    BMKillHandle(&handle);
    // A store the host did not take stays changed, so that its owner still sees it unsaved.
    if (err == NoError)
        changed_ = false;
    return err;
}

GSErrCode DataBlockStore::LoadFromProject()
{
    Clear();
    API_ModulData data{};
    if (GSErrCode err = ACAPI_ModulData_Get(&data, "")) {
        BMKillHandle(&data.dataHdl);
        return err;
    }
    return ParseHandle(data.dataHdl, data.platformSign, nullptr, nullptr);
}

GSErrCode DataBlockStore::SaveToProject()
{
    GSHandle handle = Serialize(nullptr);
    if (handle == nullptr && !blocks_.empty())
        return APIERR_MEMFULL;
    API_ModulData data{};
    data.dataVersion = 1;
    data.platformSign = GS_WIN_PLATFORM_SIGN;
    data.dataHdl = handle;
    GSErrCode err = ACAPI_ModulData_Store(&data, "");
    BMKillHandle(&handle);
    return err;
}

bool DataBlockStore::ReadFileBytes(const char* bytes, size_t length, bool* damaged)
{
    Clear();
    bool sound = false;
    bool read = false;
    if (bytes != nullptr && length >= size_t(kFileHeadSize)) {
        uint32_t magic;
        std::memcpy(&magic, bytes, sizeof magic);
        const int16_t platform = PlatformOfField(ReadInt32(bytes + 4));
        int32_t storeLength = ReadInt32(bytes + 12);
        IVULong(platform, &magic);
        IVLong(platform, &storeLength);
        if (magic == kFileMagic && storeLength >= 0 && uint64_t(storeLength) <= length - size_t(kFileHeadSize)) {
            bool complete = false;
            read = ParseBytes(bytes + kFileHeadSize, storeLength, platform, nullptr, nullptr, &complete) == NoError;
            sound = read && complete;
        }
    }
    if (damaged != nullptr)
        *damaged = !sound;
    return read;
}

bool DataBlockStore::ReadFile(const char* path, bool* damaged)
{
    Clear();
    if (damaged != nullptr)
        *damaged = false;
    if (path == nullptr || !IO::FileExists(path))
        return false;
    // A file that is there but cannot be read is no missing file: its records may still be
    // whole, so it counts as damaged and is not replaced by defaults.
    auto unreadable = [damaged]() {
        if (damaged != nullptr)
            *damaged = true;
        return false;
    };
    IO::File file;
    if (file.Open(path, IO::OpenMode::Read) != NoError)
        return unreadable();
    // Read no more than the head says the store takes, so that a wild length costs nothing.
    std::string bytes(size_t(kFileHeadSize), '\0');
    int64_t got = 0;
    if (file.Read(bytes.data(), kFileHeadSize, &got) != NoError)
        return unreadable();
    if (got == kFileHeadSize) {
        const int16_t platform = PlatformOfField(ReadInt32(bytes.data() + 4));
        int32_t storeLength = ReadInt32(bytes.data() + 12);
        IVLong(platform, &storeLength);
        const int64_t available = file.Size() - kFileHeadSize;
        const int64_t wanted = storeLength < 0 ? 0 : std::min<int64_t>(storeLength, std::max<int64_t>(available, 0));
        bytes.resize(size_t(kFileHeadSize + wanted));
        int64_t more = 0;
        if (wanted > 0 && file.Read(bytes.data() + kFileHeadSize, wanted, &more) != NoError)
            return unreadable();
        got += more;
    }
    bytes.resize(size_t(got));
    return ReadFileBytes(bytes.data(), bytes.size(), damaged);
}

bool DataBlockStore::WriteFile(const char* path) const
{
    if (path == nullptr)
        return false;
    const std::string target = path;
    if (blocks_.empty()) {
        IO::DeleteFile(target);
        return !IO::FileExists(target);
    }
    GSHandle handle = Serialize(nullptr);
    if (handle == nullptr)
        return false;
    const int64_t storeLength = BMGetHandleSize(handle);
    if (storeLength > std::numeric_limits<int32_t>::max()) {
        BMKillHandle(&handle);
        return false;
    }
    char head[kFileHeadSize] = {};
    const uint32_t magic = kFileMagic;
    std::memcpy(head, &magic, sizeof magic);
    WriteInt32(head + 4, GS_WIN_PLATFORM_SIGN);
    WriteInt32(head + 12, int32_t(storeLength));

    // The old file stays whole until the new one is complete.
    const std::string temp = target + ".tmp";
    bool ok = false;
    {
        IO::File file;
        if (file.Open(temp, IO::OpenMode::WriteTruncate) == NoError) {
            ok = file.Write(head, kFileHeadSize) == NoError;
            ok = ok && file.Write(*handle, storeLength) == NoError;
            ok = file.Close() == NoError && ok;
        }
    }
    BMKillHandle(&handle);
    ok = ok && IO::RenameFile(temp, target) == NoError;
    if (!ok && IO::FileExists(temp))
        IO::DeleteFile(temp);
    return ok;
}

int32_t SerializeStringList(const std::vector<std::string>& strings, char* buffer, int32_t capacity)
{
    int64_t total = 16;
    for (const std::string& s : strings)
        total += 4 + int64_t(s.size());
    total = PaddedSize(total);
    if (total > std::numeric_limits<int32_t>::max() || strings.size() > size_t(std::numeric_limits<int32_t>::max()))
        throw std::length_error("SerializeStringList: the list is too large for a block");
    if (buffer == nullptr)
        return int32_t(total);

    if (capacity < 16)
        return 0;
    WriteInt32(buffer, int32_t(strings.size()));
    std::memset(buffer + 4, 0, 12);
    int64_t offset = 16;
    for (const std::string& s : strings) {
        if (offset + 4 + int64_t(s.size()) > capacity)
            return 0;
        WriteInt32(buffer + offset, int32_t(s.size()));
        std::memcpy(buffer + offset + 4, s.data(), s.size());
        offset += 4 + int64_t(s.size());
    }
    const int64_t padded = PaddedSize(offset);
    if (padded > capacity)
        return 0;
    std::memset(buffer + offset, 0, size_t(padded - offset));
    WriteInt32(buffer + 4, int32_t(padded));
    return int32_t(padded);
}

int32_t StringListFromBlock(std::vector<std::string>& strings, const char* block, int32_t available)
{
    strings.clear();
    if (block == nullptr || available < 16)
        return 0;
    const int32_t count = ReadInt32(block);
    const int32_t total = ReadInt32(block + 4);
    if (count < 0 || total < 16 || total > available)
        return 0;
    // Each entry takes at least its 4-byte length, so a larger count cannot be true.
    const int64_t entries = std::min<int64_t>(count, (int64_t(available) - 16) / 4);
    std::vector<std::string> list(static_cast<size_t>(entries));
    int64_t offset = 16;
    for (int64_t i = 0; i < entries; ++i) {
        if (offset + 4 > total)
            break;
        const int32_t len = ReadInt32(block + offset);
        if (len < 0)
            return 0;
        if (offset + 4 + len > total)
            break;
        list[size_t(i)].assign(block + offset + 4, size_t(len));
        offset += 4 + len;
    }
    strings.swap(list);
    return total;
}
