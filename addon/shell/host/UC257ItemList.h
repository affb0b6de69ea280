#pragma once
// The item block of the host's UC257 popup: built item by item, then handed to a popup.

#include <cstdint>

namespace UC {
class UC257;
}

class UC257ItemList {
public:
    static constexpr int32_t kHeaderSize = 352;
    static constexpr int32_t kItemSize = 3488;
    static constexpr int32_t kSmallIcons = 1;
    static constexpr int32_t kLargeIcons = 2;

    explicit UC257ItemList(int32_t listFlags = 0) : listFlags_(listFlags) {}
    ~UC257ItemList() { Free(); }
    UC257ItemList(const UC257ItemList&) = delete;
    UC257ItemList& operator=(const UC257ItemList&) = delete;

    // A block for n items (items already set are kept); std::bad_alloc "bad allocation"
    // when it cannot be had, the list then as it was.
    void Resize(int32_t count);
    // Sets item i (from 0), growing the block when i is beyond it; a list without block is
    // left alone. The text is 8-bit (host code page) or null.
    void SetItem(int32_t index, const char* text, uint16_t iconId, int32_t itemFlags);
    // Unset items become "Unintialized item!!!"; the popup gets the block and the range
    // 1..count.
    void Apply(UC::UC257& popup);
    void Free();

    int32_t Count() const;
    const uint8_t* Block() const { return block_; }
    int32_t BlockSize() const { return size_; }

private:
    void FillItem(int32_t index, const char16_t* text, uint16_t iconId, int32_t itemFlags);

    int32_t listFlags_;
    uint8_t* block_ = nullptr;
    int32_t size_ = 0;
};

// Selects item n of the popup, or item 1 when n is outside 1..count (count < 0: taken from
// the popup's range).
void UC257SelectOrFirst(UC::UC257& popup, int32_t item, int32_t count);
// Fills the popup from comma-separated tokens (quotes honoured, blanks trimmed, empty
// tokens skipped, at most maximum when it is not 0), selects item 1 and returns the count.
int32_t UC257FillFromCsv(const char* text, UC::UC257& popup, int32_t maximum);
