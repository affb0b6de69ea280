// The data-block store's readers on arbitrary bytes: the serialised store (Parse) and the
// configuration file (the byte-level entry ReadFile uses), with the string-list payload of
// every block read. No host table: element look-ups answer "not supported".

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GSRoot.h"
#include "shell/DataBlockStore.h"

namespace {

void Check(bool cond)
{
    if (!cond)
        std::abort();
}

std::string Bytes(GSHandle h)
{
    std::string s = h != nullptr ? std::string(*h, size_t(BMGetHandleSize(h))) : std::string();
    BMKillHandle(&h);
    return s;
}

// Reads every block's payload (and its string list, as the readers of such blocks do), so
// that a block claiming more than its memory holds is caught.
void Touch(const DataBlockStore& store)
{
    for (const std::string& tag : store.Tags()) {
        const DataBlockHeader* h = nullptr;
        const char* p = store.Find(tag.data(), &h);
        Check(p != nullptr && h != nullptr && h->size >= 0 && h->paddedSize >= h->size && h->paddedSize % 8 == 0);
        volatile char sink = 0;
        for (int32_t i = 0; i < h->paddedSize; ++i)
            sink = char(sink ^ p[i]);

        std::vector<std::string> strings;
        const int32_t total = StringListFromBlock(strings, p, h->size);
        Check(total == 0 || (total >= 16 && total <= h->size));
        if (total == 0)
            continue;
        std::vector<char> again(size_t(SerializeStringList(strings, nullptr, 0)));
        Check(SerializeStringList(strings, again.data(), int32_t(again.size())) == int32_t(again.size()));
        std::vector<std::string> back;
        Check(StringListFromBlock(back, again.data(), int32_t(again.size())) == int32_t(again.size()));
        Check(back == strings);
    }
}

// What the store serialises reads back as the same bytes, but for an empty last block,
// which the reader does not read.
void CheckRoundTrip(const DataBlockStore& store)
{
    Touch(store);
    const std::string first = Bytes(store.Serialize(nullptr));
    Check(first.empty() == (store.BlockCount() == 0));
    if (first.empty())
        return;
    DataBlockStore again;
    Check(again.Parse(first.data(), int64_t(first.size()), GS_WIN_PLATFORM_SIGN, nullptr, nullptr) == NoError);
    const std::string second = Bytes(again.Serialize(nullptr));
    if (second == first)
        return;
    int32_t lastSize, lastPadded;
    std::memcpy(&lastSize, first.data() + first.size() - 20, 4);
    std::memcpy(&lastPadded, first.data() + first.size() - 8, 4);
    Check(lastSize == 0 && lastPadded == 0);
    if (second.empty())
        Check(first.size() == 32 + 24);
    else
        Check(second == first.substr(0, first.size() - 24));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);

    {
        DataBlockStore store;
        bool damaged = false;
        const bool read = store.ReadFileBytes(bytes, size, &damaged);
        Check(read || store.BlockCount() == 0);
        Check(damaged || read);
        if (!damaged)
            CheckRoundTrip(store);
        else
            Touch(store);
    }

    for (int16_t platform : {GS_WIN_PLATFORM_SIGN, GS_MAC_PLATFORM_SIGN}) {
        DataBlockStore store;
        API_Guid owner;
        const GSErrCode err = store.Parse(bytes, int64_t(size), platform, nullptr, &owner);
        Check(err == NoError || err == APIERR_GENERAL);
        if (err == NoError && platform == GS_WIN_PLATFORM_SIGN)
            CheckRoundTrip(store);
        else
            Touch(store);

        API_Elem_Head head{};
        DataBlockStore owned;
        owned.Parse(bytes, int64_t(size), platform, &head, nullptr);
        Touch(owned);
    }
    return 0;
}
