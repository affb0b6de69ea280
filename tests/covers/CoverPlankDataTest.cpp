// The cover record as it is read back: the block's size checked against its line count
// (without wrapping), the lines taken as stored, and a group's record found from any of its
// planks through the reference to the head.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "covers/CoverPlankData.h"
#include "pieces/ElemRefs.h"
#include "shell/DataBlockStore.h"

namespace {

using hostapp::Application;

// A block of the header with the count n, then `lines` line entries and `extra` bytes.
std::vector<char> Block(uint32_t n, uint32_t lines, size_t extra = 0)
{
    // The count n goes into the header alone, while the entries written and the block's size
    // follow `lines` and `extra`. Passing different values gives a block that contradicts itself:
    // Block(2, 1) claims two lines and holds one.
    WoxCoverRecordHeader h;
    std::memset(&h, 0, sizeof h);
    std::strcpy(h.coverTypeId, "trim");
    h.lineCount = n;
    // A nonzero mark: the checks further down tell a header that was read (-2.5) from a cleared
    // one (0.0) by it.
    h.plane[3] = -2.5;
    std::vector<char> bytes(sizeof h + sizeof(WoxCoverLineEntry) * lines + extra, 0);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (uint32_t i = 0; i < lines; ++i) {
        WoxCoverLineEntry line;
        std::memset(&line, 0, sizeof line);
        line.begX = i;
        line.endY = 10.0 + i;
        line.kind = int8_t(i % 3);
        line.jambDepth = 0.1 * (i + 1);
        std::memcpy(bytes.data() + sizeof h + sizeof line * i, &line, sizeof line);
    }
    return bytes;
}

TEST(CoverPlankData, TheBlockSizeMustMatchItsLines)
{
    // `lines` is the number of lines expected after the load, so it is 0 in every refused row,
    // even where the block holds entries. With 64-byte entries, the largest count would come to
    // -64 in 32 bits.
    const struct {
        const char* name;
        std::vector<char> bytes;
        int32_t version;
        bool valid;
        size_t lines;
    } cases[] = {
        {"no lines", Block(0, 0), 0, true, 0},
        {"two lines", Block(2, 2), 0, true, 2},
        {"eight bytes too many", Block(2, 2, 8), 0, false, 0},
        {"a line short", Block(2, 1), 0, false, 0},
        {"shorter than the header", std::vector<char>(303, 0), 0, false, 0},
        {"another version", Block(0, 0), 1, false, 0},
        // 64 * 2^26 wraps to 0 in 32 bits: the count is no match for a bare header.
        {"a count that wraps", Block(0x4000000u, 0), 0, false, 0},
        {"the largest count", Block(0xFFFFFFFFu, 1), 0, false, 0},
    };
    for (const auto& c : cases) {
        DataBlockStore store;
        store.SetBlock(kCoverRecordTag, int32_t(c.bytes.size()), c.version, c.bytes.data());
        CWoxCoverPlankData data;
        // A new guid per case shows that Load sets data.guid even when it refuses the block.
        const API_Guid g = GS::NewGuid();
        EXPECT_EQ(data.Load(g, store), c.valid) << c.name;
        EXPECT_EQ(data.lines.size(), c.lines) << c.name;
        EXPECT_EQ(data.guid, g) << c.name;
    }
    // The lines as stored; a failed read keeps the header it read.
    DataBlockStore store;
    std::vector<char> two = Block(2, 2);
    store.SetBlock(kCoverRecordTag, int32_t(two.size()), 0, two.data());
    CWoxCoverPlankData data;
    ASSERT_TRUE(data.Load(APINULLGuid, store));
    EXPECT_STREQ(data.header.coverTypeId, "trim");
    EXPECT_EQ(data.lines[1].begX, 1.0);
    EXPECT_EQ(data.lines[1].endY, 11.0);
    EXPECT_EQ(data.lines[1].kind, 1);
    EXPECT_DOUBLE_EQ(data.lines[1].jambDepth, 0.2);
    // Three lines claimed, two stored. It is loaded into the same object as the good block, so the
    // two lines from that load must be gone afterwards.
    std::vector<char> bad = Block(3, 2);
    store.SetBlock(kCoverRecordTag, int32_t(bad.size()), 0, bad.data());
    EXPECT_FALSE(data.Load(APINULLGuid, store));
    EXPECT_EQ(data.header.plane[3], -2.5);
    EXPECT_TRUE(data.lines.empty());
    // With no block stored there is no header to read, so the -2.5 left by the previous load must
    // give way to 0.0.
    DataBlockStore empty;
    EXPECT_FALSE(data.Load(APINULLGuid, empty));
    EXPECT_EQ(data.header.plane[3], 0.0) << "cleared first";
}

// Puts planks in the host and writes their cover record and references directly, so that a test
// can build groups that are incomplete or broken.
class CoverInfo : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
    }
    API_Guid Plank() { return woxtest::PlacePlankObject(part_, {}, {}).guid; }
    // Saves the references, and the record unless it is null, to the element g in one undo step.
    // The element must be in the host, as the result of the lookup is used unchecked.
    static void Store(const API_Guid& g, const std::vector<char>* record, const std::vector<CWoxElemRef>& refs)
    {
        DataBlockStore store;
        if (record != nullptr)
            store.SetBlock(kCoverRecordTag, int32_t(record->size()), 0, record->data());
        CWoxElemRefSet set;
        for (const CWoxElemRef& r : refs)
            set.Set(r);
        set.WriteBlock(store);
        const API_Elem_Head head = Application::Get().FindElement(g)->rec.header;
        // ASSERT_EQ returns from the lambda alone: a failed save is reported, but Store and the
        // test carry on.
        woxtest::InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&head, false), NoError); });
    }
    static CWoxElemRef Ref(int32_t kind, const API_Guid& target)
    {
        CWoxElemRef r;
        r.kind = kind;
        r.guid = target;
        return r;
    }
    int32_t part_ = 0;
};

TEST_F(CoverInfo, TheHeadsRecordFromAnyPlankOfTheGroup)
{
    // `plain` gets no Store call, so it has neither record nor references from this test.
    const API_Guid head = Plank(), member = Plank(), lost = Plank(), plain = Plank(), broken = Plank();
    const std::vector<char> record = Block(1, 1);
    const std::vector<char> bad = Block(1, 0);
    Store(head, &record, {Ref(kRefCoverPiece, head)});
    // The member has no record of its own, so a record found for it must have come through its
    // references to the head.
    Store(member, nullptr, {Ref(kRefCoverGroup, head), Ref(kRefCoverPiece, head)});
    // The head is deleted: its record cannot be read.
    const API_Guid gone = Plank();
    // Stored before the deletion below, so that `lost` points to a plank that did have a valid
    // record.
    Store(gone, &record, {});
    Store(lost, nullptr, {Ref(kRefCoverPiece, gone)});
    Application::Get().FindElement(gone)->deleted = true;
    // One line claimed, none stored, and no references: the lookup has just this refused record to
    // go by.
    Store(broken, &bad, {});
    const struct {
        const char* name;
        API_Guid elem;
        bool found;
        API_Guid readFor;
    } cases[] = {
        {"the head itself", head, true, head},
        {"a plank of the group", member, true, head},
        {"a head that is gone", lost, false, APINULLGuid},
        {"no cover data", plain, false, APINULLGuid},
        {"a broken record", broken, false, APINULLGuid},
    };
    for (const auto& c : cases) {
        CWoxCoverPlankData data;
        EXPECT_EQ(GetElemCoverInfo(data, Application::Get().FindElement(c.elem)->rec), c.found) << c.name;
        if (c.found) {
            // The guid is that of the plank holding the record: asking for `member` gives `head`.
            EXPECT_EQ(data.guid, c.readFor) << c.name;
            EXPECT_EQ(data.lines.size(), 1u) << c.name;
        }
    }
}

}  // namespace
