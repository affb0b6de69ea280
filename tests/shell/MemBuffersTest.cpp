// Memory buffers: the growable text, the chunked writer and the bounds-checked reader.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "shell/MemBuffers.h"

namespace {

// Exercises the three buffer types through their public calls and compares each result with a
// plain string or value built beside it. The writer's tests flatten its chunks and also pass one
// writer's content into another. The reader's test reads back the bytes a writer produced, so the
// two must agree on layout. ToBuffer hands over memory that the caller releases with std::free,
// hence the unique_ptr deleters.
TEST(MemBuffers, TextBufferGrowsInSteps)
{
    TextBuffer b;
    b.Init();
    ASSERT_EQ(b.capacity, 16384u);
    EXPECT_STREQ(b.text, "");
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        ASSERT_NE(b.AppendFLong("line %d;", i), nullptr);
        expected += "line " + std::to_string(i) + ";";
    }
    EXPECT_EQ(b.length, expected.size());
    EXPECT_EQ(std::string(b.text), expected);
    // The 3000 pieces add up to 28890 characters, more than the first 16384, so the buffer has
    // grown here and must still be a multiple of the step.
    EXPECT_EQ(b.capacity % 16384, 0u);
    EXPECT_GT(b.capacity, b.length);
    // The count limits the copy: "xyz" with 2 adds just "xy", which the next character completes
    // to "xy!".
    b.Append("xyz", 2);
    b.AppendChar('!');
    EXPECT_EQ(std::string(b.text + b.length - 3), "xy!");
    b.Reset();
    EXPECT_EQ(b.length, 0u);
    EXPECT_STREQ(b.text, "");
    b.Free();
    EXPECT_EQ(b.text, nullptr);
    // Appending to a freed buffer starts a new one.
    b.Append("a");
    EXPECT_STREQ(b.text, "a");
}

TEST(MemBuffers, TextBufferLongLineIsCut)
{
    TextBuffer b;
    b.Init();
    std::string big(40000, 'x');
    b.AppendFLong("%s", big.c_str());
    EXPECT_EQ(b.length, 31999u);
}

TEST(MemBuffers, WriterKeepsOrderAcrossChunks)
{
    const struct {
        const char* name;
        int32_t chunkSize;
        std::vector<int32_t> writes;
    } cases[] = {
        {"fits one chunk", 64, {10, 20}},
        {"spills into next chunks", 8, {5, 5, 20, 1}},
        {"write bigger than a chunk", 4, {100}},
        {"exact chunk fills", 4, {4, 4, 4}},
    };
    for (const auto& c : cases) {
        CMemWriter w(c.chunkSize);
        std::string expected;
        char next = 'a';
        for (int32_t n : c.writes) {
            std::string piece;
            for (int32_t i = 0; i < n; ++i)
                piece += char('a' + (next++ - 'a') % 26);
            w.Write(piece.data(), n);
            expected += piece;
        }
        EXPECT_EQ(w.Total(), int32_t(expected.size())) << c.name;
        std::unique_ptr<char, decltype(&std::free)> flat(w.ToBuffer(), &std::free);
        EXPECT_EQ(std::string(flat.get(), expected.size()), expected) << c.name;

        // A chunk size of 3 and the leading "<" shift the copied content against the chunk borders
        // of the source, so order must survive a different split.
        CMemWriter joined(3);
        joined.Write("<", 1);
        joined.AppendWriter(w);
        joined.Write(">", 1);
        std::string all(size_t(joined.Total()), '\0');
        joined.Flatten(all.data());
        EXPECT_EQ(all, "<" + expected + ">") << c.name;
    }
    CMemWriter empty(16);
    std::unique_ptr<char, decltype(&std::free)> none(empty.ToBuffer(), &std::free);
    EXPECT_NE(none.get(), nullptr);
    EXPECT_EQ(empty.Total(), 0);
}

TEST(MemBuffers, ReaderStopsAtItsEnd)
{
    CMemWriter w(8);
    int32_t i = 0x01020304;
    int16_t s = -2;
    double d = 2.5;
    w.Write(&i, 4);
    w.Write(&s, 2);
    w.Write(&d, 8);
    std::unique_ptr<char, decltype(&std::free)> bytes(w.ToBuffer(), &std::free);

    CMemReader r(bytes.get(), w.Total());
    EXPECT_EQ(r.ReadInt32(), 0x01020304);
    EXPECT_EQ(r.ReadInt16(), -2);
    // 14 bytes were written, 4 + 2 + 8; after the first two reads the position is 6 and 8 remain,
    // one fewer than the Skip below asks for.
    EXPECT_EQ(r.Remaining(), 8);
    EXPECT_THROW(r.Skip(9), std::runtime_error);
    EXPECT_EQ(r.Position(), 6);  // a refused read consumes nothing
    EXPECT_DOUBLE_EQ(r.ReadDouble(), 2.5);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_NO_THROW(r.Require(0));
    try {
        r.ReadInt8();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CMemReader eof");
    }
    // A negative count is refused too, although it is smaller than what remains.
    EXPECT_THROW(r.Require(-1), std::runtime_error);
}

}  // namespace
