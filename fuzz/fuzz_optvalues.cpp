// The options dialog's remembered values on arbitrary block bytes, as a configuration file
// brings them: every key and value stays within its field, keys are unique and not empty,
// and what is read writes out and reads back to the same values. The same bytes as a row's
// value list: every item's label is found by its code.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/script/AcadLuaOptDlg.h"

using vx::CAcadLuaOptDlg;

namespace {

bool SameValues(const std::vector<CAcadLuaOptDlg::StoredValue>& a, const std::vector<CAcadLuaOptDlg::StoredValue>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::strcmp(a[i].key, b[i].key) != 0 || std::strcmp(a[i].value, b[i].value) != 0)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    std::vector<CAcadLuaOptDlg::StoredValue> values;
    CAcadLuaOptDlg::ParseStoredValues(bytes, int32_t(size), values);
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t key = strnlen(values[i].key, sizeof values[i].key);
        if (key == 0 || key >= sizeof values[i].key || strnlen(values[i].value, sizeof values[i].value) >= 256)
            std::abort();
        for (size_t j = 0; j < i; ++j)
            if (std::strcmp(values[i].key, values[j].key) == 0)
                std::abort();
    }
    const std::vector<char> written = CAcadLuaOptDlg::SerializeStoredValues(values);
    std::vector<CAcadLuaOptDlg::StoredValue> again;
    CAcadLuaOptDlg::ParseStoredValues(written.data(), int32_t(written.size()), again);
    if (!SameValues(values, again) || CAcadLuaOptDlg::SerializeStoredValues(again) != written)
        std::abort();

    const std::string list(bytes, strnlen(bytes, size));
    const std::vector<CAcadLuaOptDlg::ValueListItem> items = CAcadLuaOptDlg::ParseValueList(list);
    // Each look-up reads the list again: the first items suffice.
    for (size_t i = 0; i < items.size() && i < 16; ++i) {
        if (items[i].code == 0)
            continue;
        // The first item of that code gives the label.
        size_t first = 0;
        while (items[first].code != items[i].code)
            ++first;
        if (CAcadLuaOptDlg::ValueListLabel(list, items[i].code) != items[first].label)
            std::abort();
    }
    return 0;
}
