// The host's unions of records: an empty brace zeroes the whole record, whichever member is
// the largest and whichever compiler builds it. A record read back from the model with a field
// the caller never set (a flag of a wall, a pen of a layer) must read as zero, not as what the
// memory held before.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "ApiAttributes.h"
#include "ApiDrawing.h"
#include "ApiModel3D.h"
#include "ApiTypes.h"

namespace {

// Builds T with `T{}` in memory that held 0xA5 everywhere and answers whether every byte of
// the record is zero.
template <typename T>
bool BraceZeroesAll()
{
    alignas(T) unsigned char memory[sizeof(T)];
    std::memset(memory, 0xA5, sizeof memory);
    T* record = new (memory) T{};
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(record);
    for (size_t i = 0; i < sizeof(T); ++i)
        if (bytes[i] != 0) return false;
    return true;
}

TEST(RecordUnions, AnEmptyBraceZeroesTheWholeRecord)
{
    EXPECT_TRUE(BraceZeroesAll<API_Element>());
    EXPECT_TRUE(BraceZeroesAll<API_Attribute>());
    EXPECT_TRUE(BraceZeroesAll<API_PrimElement>());
    EXPECT_TRUE(BraceZeroesAll<API_Component3D>());
}

}  // namespace
