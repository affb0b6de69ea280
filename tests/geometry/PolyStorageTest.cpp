#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "geometry/PolyShape.h"
#include "geometry/PolyStorage.h"

namespace {

// Each test starts with nothing kept on its thread.
class PolyStorageTest : public ::testing::Test {
protected:
    void SetUp() override { PolyStorage::Release(); }
    void TearDown() override { PolyStorage::Release(); }
};

TEST_F(PolyStorageTest, ABlockGivenBackServesTheNextRequestOfItsSize)
{
    struct Row {
        const char* name;
        std::size_t given, asked;
        bool reused;
    };
    const Row rows[] = {
        {"same size", 720, 720, true},
        {"smaller of the same power of two", 1000, 600, true},
        {"tiny requests share the smallest size", 8, 40, true},
        {"larger than what was given", 720, 1100, false},
        {"a smaller power of two", 4096, 1000, false},
        {"too large to be kept", std::size_t(1) << 20, std::size_t(1) << 20, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        void* first = PolyStorage::Take(row.given);
        PolyStorage::Give(first, row.given);
        void* second = PolyStorage::Take(row.asked);
        EXPECT_EQ(second == first, row.reused);
        PolyStorage::Give(second, row.asked);
        PolyStorage::Release();
        EXPECT_EQ(PolyStorage::KeptBytes(), 0u);
    }
}

TEST_F(PolyStorageTest, BlocksAreWholeAndWritable)
{
    // Every byte asked for can be written and read back, also in a block used before.
    for (int round = 0; round < 2; ++round)
        for (std::size_t bytes : {1u, 64u, 65u, 1000u, 70000u}) {
            auto* p = static_cast<unsigned char*>(PolyStorage::Take(bytes));
            for (std::size_t i = 0; i < bytes; ++i)
                p[i] = static_cast<unsigned char>(i * 7 + round);
            for (std::size_t i = 0; i < bytes; ++i)
                ASSERT_EQ(p[i], static_cast<unsigned char>(i * 7 + round));
            PolyStorage::Give(p, bytes);
        }
}

TEST_F(PolyStorageTest, WhatAThreadKeepsIsBounded)
{
    // 64 MB given back in 64 KB blocks: most of it goes back to the system.
    std::vector<void*> blocks;
    for (int i = 0; i < 1024; ++i)
        blocks.push_back(PolyStorage::Take(std::size_t(64) << 10));
    for (void* b : blocks)
        PolyStorage::Give(b, std::size_t(64) << 10);
    EXPECT_GT(PolyStorage::KeptBytes(), 0u);
    EXPECT_LE(PolyStorage::KeptBytes(), std::size_t(8) << 20);
}

TEST_F(PolyStorageTest, PolygonsMadeAndDroppedReuseTheirMemory)
{
    // A boolean's results are made and dropped again and again: after the first round the
    // same blocks serve the polygon records and their vertex lists.
    PolyShape a, b;
    ASSERT_TRUE(a.SetRect(0, 0, 10, 2.7));
    ASSERT_TRUE(b.SetRect(4, -1, 5, 3));
    std::set<const void*> first;
    for (int round = 0; round < 3; ++round) {
        PolyShapePtrList out;
        uint16_t st = 0;
        ASSERT_TRUE(PolyDifference(a, b, out, st, nullptr, true));
        ASSERT_EQ(out.Size(), 2u);
        std::set<const void*> now;
        for (const PolyShape* p : out.items) {
            now.insert(p);
            now.insert(p->vertices.data());
        }
        if (round == 0)
            first = now;
        else
            EXPECT_EQ(now, first);
    }
}

TEST_F(PolyStorageTest, VertexListsGoFromThreadToThread)
{
    // A list made on one thread and dropped on another, and a thread that ends with blocks
    // kept (the leak checker of the sanitizer build sees them go back).
    PolyShape made;
    std::thread maker([&made] {
        PolyShape p;
        for (int i = 0; i < 100; ++i)
            p.AddVertex(i, i % 7);
        made = p;
        PolyShape kept;
        kept.AddVertex(1, 2);
    });
    maker.join();
    ASSERT_EQ(made.vertices.size(), 100u);
    EXPECT_EQ(made.vertices[99].x, 99.0);
    std::thread dropper([moved = std::move(made.vertices)]() mutable { moved.clear(); moved.shrink_to_fit(); });
    dropper.join();
}

}  // namespace

// GCC names AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define WOX_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WOX_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(WOX_TEST_ADDRESS_SANITIZER)
namespace {

// Kept memory hides no fault from the sanitizer build: a block given back, and the part of
// a block beyond what was asked for, are nobody's.
TEST(PolyStorageDeathTest, UseAfterGiveAndOverrunAreReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(PolyStorage::Take(100));
            PolyStorage::Give(const_cast<char*>(p), 100);
            p[10] = 1;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(PolyStorage::Take(100));
            p[104] = 1;
        },
        "use-after-poison");
}

}  // namespace
#endif
