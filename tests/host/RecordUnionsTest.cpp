// The host's unions of records: an empty brace zeroes the whole record, whichever member is
// the largest and whichever compiler builds it (clang zeroes only a union's first member when
// a class member is initialised with an empty brace). A record read back from the model with a field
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

// A record held as a member with an empty brace as its initialiser, as the host's element
// store and the add-on's wrappers hold them.
template <typename T>
struct Holder {
    int before = 1;
    T record{};
};

// Builds a holder of T in memory that held 0xA5 everywhere and answers whether every byte of
// the record is zero.
template <typename T>
bool BraceZeroesAll()
{
    alignas(Holder<T>) unsigned char memory[sizeof(Holder<T>)];
    std::memset(memory, 0xA5, sizeof memory);
    const Holder<T>* holder = new (memory) Holder<T>;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&holder->record);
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
