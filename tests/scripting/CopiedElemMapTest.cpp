// The record of the copies a commit met: each copied element's copy is known only while it
// has exactly one, and looking one up changes nothing.

#include <gtest/gtest.h>

#include "GSGuid.h"
#include "scripting/CopiedElemMap.h"

namespace {

TEST(CopiedElemMap, TheCopyOfACopiedElement)
{
    const API_Guid once = GS::NewGuid(), twice = GS::NewGuid(), never = GS::NewGuid();
    const API_Guid a = GS::NewGuid(), b = GS::NewGuid(), c = GS::NewGuid();
    CWoxCopiedElemMap map;
    map.AddCopy(a, once);
    map.AddCopy(b, twice);
    map.AddCopy(c, twice);

    const struct {
        const char* name;
        API_Guid source;
        const API_Guid* copy;  // null: no single copy
        size_t count;
    } rows[] = {
        {"copied once", once, &a, 1},
        {"copied twice: neither copy is the copy", twice, nullptr, 2},
        {"never copied", never, nullptr, 0},
    };
    for (const auto& row : rows) {
        const API_Guid* found = map.CopyOf(row.source);
        EXPECT_EQ(found != nullptr, row.copy != nullptr) << row.name;
        if (found != nullptr && row.copy != nullptr) {
            EXPECT_TRUE(*found == *row.copy) << row.name;
        }
        EXPECT_EQ(map.CopyCount(row.source), row.count) << row.name;
    }
    EXPECT_EQ(map.copiesOf.size(), 2u) << "looking up an element never copied adds nothing";
    // Every copy still knows its own source.
    EXPECT_TRUE(map.sourceOf.at(b) == twice);
    EXPECT_TRUE(map.sourceOf.at(c) == twice);
}

}  // namespace
