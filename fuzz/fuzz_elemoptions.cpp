// The stored option and corner documents of an element layer (block "WXEU", and the defaults
// "WESE" of the same layout). Input: the block's bytes. Reading never throws; a block shorter
// than 16 bytes or stating a size beyond itself gives two empty documents; what is read writes
// out as a block whose head states its size, padded to a multiple of 8, and that block reads
// and writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "elements/ElemOptions.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

int32_t Int(const std::string& bytes, size_t at)
{
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    ElemXmlPair docs;
    std::vector<std::string> errors;
    const bool read = ParseElemXmlBlock(bytes, size, docs, &errors);
    if (!read) {
        Require(docs.first.IsEmpty() && docs.second.IsEmpty() && errors.empty());
        if (size >= 16) {
            int32_t total = 0;
            std::memcpy(&total, bytes + 4, 4);
            Require(total < 16 || size_t(total) > size);
        }
    } else {
        Require(size >= 16);
    }
    const std::string written = FormatElemXmlBlock(docs);
    Require(written.size() >= 24 && written.size() % 8 == 0);
    Require(Int(written, 0) == 2 && Int(written, 4) == int32_t(written.size()));
    ElemXmlPair again;
    std::vector<std::string> againErrors;
    Require(ParseElemXmlBlock(written.data(), written.size(), again, &againErrors));
    Require(againErrors.empty());
    Require(again.first.IsEmpty() == docs.first.IsEmpty() && again.second.IsEmpty() == docs.second.IsEmpty());
    Require(FormatElemXmlBlock(again) == written);
    return 0;
}
