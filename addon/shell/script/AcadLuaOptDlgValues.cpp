// The options dialog's remembered values and value lists: plain data, kept apart from the
// dialog so that they can be tested and fuzzed on their own.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/TextUtils.h"
#include "shell/script/AcadLuaOptDlg.h"

namespace vx {

// Copies at most size - 1 bytes, always terminated.
void CAcadLuaOptDlg::CopyText(char* dst, size_t size, const char* src, size_t length)
{
    // size must be at least 1, since size - 1 would wrap around for 0. With size 32 and length 40,
    // 31 bytes are copied and the terminator takes the last place.
    size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

std::vector<CAcadLuaOptDlg::ValueListItem> CAcadLuaOptDlg::ParseValueList(const std::string& list)
{
    std::vector<ValueListItem> items;
    // NextToken gets a writable pointer, so the parsing works on a terminated copy and leaves the
    // row's list as it is.
    std::vector<char> text(list.begin(), list.end());
    text.push_back(0);
    char* rest = text.data();
    while (*SkipSpaces(rest) != 0) {
        char* token = nullptr;
        rest = NextToken(rest, &token, ',');
        if (*token == 0)
            continue;
        ValueListItem item;
        const char* colon = std::strchr(token, ':');
        item.hasColon = colon != nullptr;
        // The code as the leading number, held inside the int range.
        const long code = std::strtol(token, nullptr, 10);
        // A number such as 9999999999 ends at INT32_MAX instead of wrapping. Text without leading
        // digits gives 0.
        item.code = int32_t(code < INT32_MIN ? INT32_MIN : code > INT32_MAX ? INT32_MAX : code);
        // Just the first colon divides: "3:a:b" has code 3 and label "a:b", while "Other" is its
        // own label with code 0.
        item.label = colon != nullptr ? colon + 1 : token;
        items.push_back(item);
    }
    return items;
}

void CAcadLuaOptDlg::ParseStoredValues(const char* data, int32_t size, std::vector<StoredValue>& values)
{
    // Cleared before the checks, so a missing or empty block leaves an empty list and not the
    // caller's old entries.
    values.clear();
    if (data == nullptr || size <= 0)
        return;
    const char* p = data;
    const char* end = data + size;
    // Each text ends at its NUL or at the block's end, whichever comes first.
    auto nextText = [&](const char*& text, size_t& length) {
        text = p;
        const void* nul = std::memchr(p, 0, size_t(end - p));
        length = nul != nullptr ? size_t(static_cast<const char*>(nul) - p) : size_t(end - p);
        p += length;
        if (p < end)
            ++p;
    };
    while (p < end) {
        const char* key = nullptr;
        const char* value = nullptr;
        size_t keyLength = 0, valueLength = 0;
        nextText(key, keyLength);
        // An empty key is the lone NUL that SerializeStoredValues puts last; bytes after it are
        // ignored.
        if (keyLength == 0)
            break;
        nextText(value, valueLength);
        StoredValue entry;
        CopyText(entry.key, sizeof entry.key, key, keyLength);
        CopyText(entry.value, sizeof entry.value, value, valueLength);
        bool replaced = false;
        for (StoredValue& v : values)
            if (std::strcmp(v.key, entry.key) == 0) {
                std::memcpy(v.value, entry.value, sizeof v.value);
                replaced = true;
                break;
            }
        if (!replaced)
            values.push_back(entry);
    }
}

std::vector<char> CAcadLuaOptDlg::SerializeStoredValues(const std::vector<StoredValue>& values)
{
    std::vector<char> bytes;
    for (const StoredValue& v : values) {
        // The + 1 takes the terminator along. Key "w" with value "1.5" gives six bytes, and the
        // closing NUL makes seven.
        bytes.insert(bytes.end(), v.key, v.key + std::strlen(v.key) + 1);
        bytes.insert(bytes.end(), v.value, v.value + std::strlen(v.value) + 1);
    }
    bytes.push_back(0);
    return bytes;
}

std::string CAcadLuaOptDlg::ValueListLabel(const std::string& valueList, double value)
{
    // Code 0 is left out, so a row with the number 0 shows an empty label.
    for (const ValueListItem& item : ParseValueList(valueList))
        if (item.code != 0 && double(item.code) == value)
            return item.label;
    return std::string();
}

const CAcadLuaOptDlg::StoredValue* CAcadLuaOptDlg::FindStoredValue(const std::vector<StoredValue>& stored,
                                                                    const char* key)
{
    // The pointer leads into the vector and holds until the vector changes; RunFromLua uses it
    // before its first SetStoredValue.
    for (const StoredValue& v : stored)
        if (StrCmpNoCase(v.key, key) == 0)
            return &v;
    return nullptr;
}

void CAcadLuaOptDlg::SetStoredValue(std::vector<StoredValue>& stored, const char* key, const char* value)
{
    for (StoredValue& v : stored)
        if (StrCmpNoCase(v.key, key) == 0) {
            // An existing entry keeps its own spelling of the key; only the value changes.
            CopyText(v.value, sizeof v.value, value, std::strlen(value));
            return;
        }
    StoredValue entry;
    CopyText(entry.key, sizeof entry.key, key, std::strlen(key));
    CopyText(entry.value, sizeof entry.value, value, std::strlen(value));
    stored.push_back(entry);
}

}  // namespace vx
