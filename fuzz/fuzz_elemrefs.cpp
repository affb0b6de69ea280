// Element references (block "WXRE") on arbitrary bytes: the set reads any payload of any
// version without stopping, and a payload it refuses leaves it empty; what it reads is in
// reference order with no two equal; it writes out as version 1, which reads again to the
// same references and strings and writes the same bytes. Read through a data-block store
// the block gives the same set as its payload read alone. With no host table every filter
// of missing elements answers an error, which keeps the references.
//
// Input: a byte whose low bits choose the version (0, 1, or a version no reader knows) and
// whose bit 7 sets keep-missing, then the payload.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pieces/ElemRefs.h"
#include "shell/DataBlockStore.h"

namespace {

void Check(bool cond)
{
    if (!cond)
        std::abort();
}

bool SameRefs(const CWoxElemRefSet& a, const CWoxElemRefSet& b)
{
    if (a.Count() != b.Count())
        return false;
    for (size_t i = 0; i < a.Count(); ++i)
        if (std::memcmp(&a.Refs()[i], &b.Refs()[i], sizeof(CWoxElemRef)) != 0)
            return false;
    return true;
}

std::string Serialized(CWoxElemRefSet& set)
{
    const int32_t size = set.Serialize(nullptr);
    Check(size >= 0);
    std::string bytes(size_t(size), '\0');
    if (size > 0)
        Check(set.Serialize(bytes.data()) == size);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const int32_t versions[4] = {0, 1, 2, -1};
    const int32_t version = versions[data[0] & 3];
    const bool keepMissing = (data[0] & 0x80) != 0;
    const std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);

    CWoxElemRefSet set;
    set.KeepMissing() = keepMissing;
    set.Add(kRefCopy, APINULLGuid);
    const bool read = set.Parse(payload.data(), int64_t(payload.size()), version);
    if (!read) {
        Check(set.Count() == 0 && set.Strings().empty());
        return 0;
    }
    for (size_t i = 1; i < set.Count(); ++i)
        Check(CWoxElemRef::Compare(set.Refs()[i - 1], set.Refs()[i]) < 0);

    // The same block through a store.
    DataBlockStore store;
    store.SetBlock(kElemRefsTag, int32_t(payload.size()), version, payload.data());
    CWoxElemRefSet viaStore;
    viaStore.KeepMissing() = keepMissing;
    Check(viaStore.Load(store) == read);
    Check(SameRefs(viaStore, set) && viaStore.Strings() == set.Strings());

    // Written out and read again.
    const std::string first = Serialized(set);
    if (set.Count() == 0) {
        Check(first.empty());
        return 0;
    }
    CWoxElemRefSet again;
    again.KeepMissing() = true;
    Check(again.Parse(first.data(), int64_t(first.size()), 1));
    Check(SameRefs(again, set) && again.Strings() == set.Strings());
    Check(Serialized(again) == first);

    // Every reference found by its own look-up and removed by it, one at a time.
    const std::vector<CWoxElemRef> refs = set.Refs();
    for (const CWoxElemRef& r : refs) {
        const CWoxElemRef* found = set.FindByKind(r.kind);
        Check(found != nullptr && found->kind == r.kind);
        const size_t before = set.Count();
        set.Remove(r);
        Check(set.Count() == before - 1);
    }
    return 0;
}
