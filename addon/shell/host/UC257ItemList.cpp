/*
 * Builds the memory block behind a popup: a fixed header followed by fixed-size item records whose
 * fields are written at byte offsets. Resize allocates the block and writes the header, SetItem
 * converts the text and passes it to FillItem, and Apply fills the gaps and hands the block to the
 * popup. A new list has no block, so Resize has to come before the first SetItem. UC257FillFromCsv
 * runs this whole sequence.
 */
#include "shell/host/UC257ItemList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "DG.h"
#include "shell/TextUtils.h"

namespace {

constexpr int32_t kMaxTextUnits = 1024;

// FillItem sets this bit on every record, so zero flags mark a record not written yet; Apply
// relies on that.
constexpr uint32_t kAlways = 0x80000000u;
constexpr uint32_t kHasText = 0x10000u;
constexpr uint32_t kHasIcon = 0x20000u;

// The module of the add-on's own icons as the dialog library addresses it.
constexpr int64_t kOwnResModule = 0;

class BadAllocation : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

// Copies bytes, so the target address needs no alignment for T.
template <class T>
void Put(uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

}  // namespace

int32_t UC257ItemList::Count() const
{
    if (block_ == nullptr)
        return 0;
    int32_t n;
    std::memcpy(&n, block_ + 8, sizeof n);
    return n;
}

void UC257ItemList::Resize(int32_t count)
{
    if (count < 0)
        count = 0;
    // The popup takes the block's size as an int32, so a larger block cannot be had either.
    const size_t wanted = size_t(count) * size_t(kItemSize) + size_t(kHeaderSize);
    // With 352 header bytes and 3488 per item, 615677 items are the most that fit.
    if (wanted > size_t(std::numeric_limits<int32_t>::max()))
        throw BadAllocation();
    if (int32_t(wanted) != size_ || block_ == nullptr) {
        // A failed realloc leaves the old block valid, and block_ is assigned only after the
        // check, so the throw leaves the list intact.
        auto* grown = static_cast<uint8_t*>(std::realloc(block_, wanted));
        if (grown == nullptr)
            throw BadAllocation();
        const size_t old = block_ != nullptr ? size_t(size_) : 0;
        // Only the added tail is cleared: existing items stay, and new records start with zero
        // flags.
        if (wanted > old)
            std::memset(grown + old, 0, wanted - old);
        block_ = grown;
        size_ = int32_t(wanted);
    }
    Put<int32_t>(block_, 100);
    Put<int32_t>(block_ + 4, 1);
    Put<int32_t>(block_ + 8, count);
}

void UC257ItemList::FillItem(int32_t index, const char16_t* text, uint16_t iconId, int32_t itemFlags)
{
    uint8_t* item = block_ + kHeaderSize + int64_t(index) * kItemSize;
    std::memset(item, 0, kItemSize);
    uint32_t flags = uint32_t(itemFlags) | kAlways;
    if (text != nullptr) {
        size_t n = std::char_traits<char16_t>::length(text);
        // Cutting at 1023 units leaves one zeroed unit as the terminator.
        if (n > kMaxTextUnits - 1)
            n = kMaxTextUnits - 1;
        std::memcpy(item, text, n * sizeof(char16_t));
        flags |= kHasText;
    }
    if (iconId != 0)
        flags |= kHasIcon;
    Put<uint32_t>(item + UC::UC257::ItemFlagsAt, flags);
    // Item values count from 1, matching the range 1..n that Apply sets.
    Put<int16_t>(item + UC::UC257::ItemValueAt, int16_t(index + 1));
    Put<int16_t>(item + UC::UC257::ItemValue2At, int16_t(index + 1));
    if (listFlags_ & kSmallIcons) {
        Put<uint16_t>(item + UC::UC257::ItemSmallIconAt, iconId);
        Put<int64_t>(item + UC::UC257::ItemSmallModuleAt, kOwnResModule);
    }
    if (listFlags_ & kLargeIcons) {
        Put<uint16_t>(item + UC::UC257::ItemLargeIconAt, iconId);
        Put<int64_t>(item + UC::UC257::ItemLargeModuleAt, kOwnResModule);
    }
}

void UC257ItemList::SetItem(int32_t index, const char* text, uint16_t iconId, int32_t itemFlags)
{
    if (block_ == nullptr || index < 0)
        return;
    // index + 1 would overflow below.
    if (index == std::numeric_limits<int32_t>::max())
        throw BadAllocation();
    if (index >= Count())
        Resize(index + 1);
    std::u16string u;
    if (text != nullptr)
        u = AnsiToU16(text);
    FillItem(index, text != nullptr ? u.c_str() : nullptr, iconId, itemFlags);
}

void UC257ItemList::Apply(UC::UC257& popup)
{
    int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        uint32_t flags;
        std::memcpy(&flags, block_ + kHeaderSize + int64_t(i) * kItemSize + UC::UC257::ItemFlagsAt, sizeof flags);
        if (flags == 0)
            FillItem(i, u"Unintialized item!!!", 0, 0);
    }
    popup.SetData(block_, 0, size_);
    popup.SetMin(1);
    popup.SetMax(n);
}

void UC257ItemList::Free()
{
    std::free(block_);
    block_ = nullptr;
    size_ = 0;
}

void UC257SelectOrFirst(UC::UC257& popup, int32_t item, int32_t count)
{
    if (count < 0) {
        int32_t mn = popup.GetMin(), mx = popup.GetMax();
        // A range end at an int16 limit, or an inverted range, gives no usable count, so every
        // positive item is let through. A range of 1..5 gives 5.
        count = (mn == -32768 || mx == 32767 || mx < mn) ? 0x7fffffff : mx - mn + 1;
    }
    if (item <= 0 || item > count)
        item = 1;
    popup.SetValue(item);
    // Reading back 0 means the selection did not take, so item 1 is tried instead.
    if (popup.GetValue() == 0)
        popup.SetValue(1);
}

int32_t UC257FillFromCsv(const char* text, UC::UC257& popup, int32_t maximum)
{
    char buf[4096];
    // At most 4095 bytes are used; longer text is cut, possibly inside a token.
    std::snprintf(buf, sizeof buf, "%s", text != nullptr ? text : "");
    std::vector<std::string> tokens;
    char* rest = buf;
    // The limit counts stored tokens, so skipped empty ones do not use it up; a maximum of 0 or
    // below means no limit.
    while (*rest != '\0' && (maximum <= 0 || int32_t(tokens.size()) < maximum)) {
        char* token = nullptr;
        rest = NextToken(rest, &token, ',');
        if (*token != '\0')
            tokens.push_back(token);
    }
    UC257ItemList list(UC257ItemList::kSmallIcons);
    list.Resize(int32_t(tokens.size()));
    for (size_t i = 0; i < tokens.size(); ++i)
        list.SetItem(int32_t(i), tokens[i].c_str(), 0, 0);
    list.Apply(popup);
    popup.SetValue(1);
    return int32_t(tokens.size());
}
