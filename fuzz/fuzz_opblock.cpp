// The stored joint operations of a piece (block "WXOD") on arbitrary bytes: the container
// reads them without throwing; what reads cleanly writes out, reads again cleanly and writes
// the same bytes. The operations' look-ups of other pieces, texts and the log are answered
// here: a block read never reaches a piece, and a damaged one is noted.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "machining/OpContainer.h"
#include "machining/OpServices.h"
#include "shell/DataBlockStore.h"

namespace {

int g_discarded = 0;

void Check(bool cond)
{
    if (!cond)
        std::abort();
}

std::string Saved(CWoxOpContainer& ops)
{
    DataBlockStore store;
    ops.Save(store);
    const DataBlockHeader* h = nullptr;
    const char* p = store.Find(kOpContainerTag, &h);
    return p != nullptr ? std::string(p, size_t(h->size)) : std::string();
}

// Reads the bytes as the piece's block; true when they read cleanly.
bool Load(CWoxOpContainer& ops, const std::string& bytes)
{
    DataBlockStore store;
    store.SetBlock(kOpContainerTag, int32_t(bytes.size()), 0, bytes.data());
    const int before = g_discarded;
    ops.Load(store);
    const bool clean = g_discarded == before;
    Check(clean || ops.Count() == 0);
    return clean;
}

}  // namespace

IWoxPlankHandler* FindOpPiece(const API_Guid&) { return nullptr; }
void GetOpText(char* buffer, size_t size, int32_t) { std::snprintf(buffer, size, "%s", "text"); }
void LogOpMessage(const CWoxElemBase*, const char*) {}
void LogOpException(const std::exception&, const char*) { ++g_discarded; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    CWoxOpContainer ops(nullptr);
    if (!Load(ops, input))
        return 0;
    const std::string first = Saved(ops);
    // A piece without operations keeps its block while its machining-id counter is set.
    Check(first.empty() == (ops.Count() == 0 && ops.Reserved() == 0));
    if (first.empty())
        return 0;
    CWoxOpContainer again(nullptr);
    Check(Load(again, first));
    Check(again.Count() == ops.Count() && again.NextId() == ops.NextId() && again.Reserved() == ops.Reserved());
    Check(Saved(again) == first);
    return 0;
}
