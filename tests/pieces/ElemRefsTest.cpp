// Element references: the block "WXRE" read and written, the reference order, purging, the
// references of a wrapped element through its saves, and following references to related
// elements.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "HostApp.h"
#include "PieceTestSupport.h"
#include "machining/OpContainer.h"
#include "shell/ApiForward.h"

using woxtest::InUndoStep;
using woxtest::TestElem;
using woxtest::TestPiece;

namespace {

using Bytes = std::vector<char>;

// Appends the four bytes in the machine's own memory order, so the hand-built blocks match fields
// that are copied in and out with memcpy.
void Put32(Bytes& b, uint32_t v)
{
    const char* p = reinterpret_cast<const char*>(&v);
    b.insert(b.end(), p, p + 4);
}

// A stored entry: kind, value, flags, two zero bytes, the GUID and (version 1) three values.
void PutRef(Bytes& b, int32_t kind, const API_Guid& g, bool wide, uint8_t value = 0, int32_t extra = 0)
{
    // The fixed part comes to 4 + 1 + 3 + 16 = 24 bytes, which is a whole version 0 entry. With
    // `wide` set, three more 32-bit values bring it to 36, the version 1 size. The tests' size
    // sums rest on these two numbers.
    Put32(b, uint32_t(kind));
    b.push_back(char(value));
    b.push_back(0);
    b.push_back(0);
    b.push_back(0);
    const char* p = reinterpret_cast<const char*>(&g);
    b.insert(b.end(), p, p + 16);
    if (wide)
        for (int32_t v : {extra, extra, extra})
            Put32(b, uint32_t(v));
}

// Keeps the set's own order, so a comparison with a list of kinds checks the sorting as well as
// the content.
std::vector<int32_t> Kinds(const CWoxElemRefSet& s)
{
    std::vector<int32_t> k;
    for (const CWoxElemRef& r : s.Refs())
        k.push_back(r.kind);
    return k;
}

class ElemRefsTest : public woxtest::PieceFixture {
protected:
    // Stores the blocks on the element as its add-on data, through the host.
    void StoreBlocks(const API_Guid& g, const std::vector<std::pair<const char*, Bytes>>& blocks, int32_t version = 1)
    {
        DataBlockStore store;
        for (const auto& [tag, bytes] : blocks)
            store.SetBlock(tag, int32_t(bytes.size()), version, bytes.data());
        const API_Element e = Fetch(g);
        InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&e.header, false), NoError); });
    }
    std::string StoredBytes(const API_Guid& g) { return Model(g).userData.bytes; }
    // Reads the block from the host afresh, so a test sees what was stored and not what a wrapper
    // holds in memory. A missing block and a block of size zero both give an empty string. The
    // payload is copied out because the store is local.
    std::string BlockBytes(const API_Guid& g, const char tag[4])
    {
        DataBlockStore store;
        const API_Element e = Fetch(g);
        store.LoadFromElem(&e.header, true, nullptr);
        const DataBlockHeader* h = nullptr;
        const char* p = store.Find(tag, &h);
        return p != nullptr ? std::string(p, size_t(h->size)) : std::string();
    }
};

// --- the block

TEST_F(ElemRefsTest, BlockSizesAndVersions)
{
    const API_Guid a = PlacePlank(0, 0, 0, 1), b = PlacePlank(1, 0, 0, 1);
    Bytes two;
    Put32(two, 2);
    Put32(two, 1);
    PutRef(two, kRefCopy, a, true, 3, 7);
    PutRef(two, kRefProjection, b, true);
    // Count and format take 8 bytes and two wide entries 72. No string list follows, and the first
    // row below still expects this block to be read, so the list may be absent on reading.
    ASSERT_EQ(two.size(), 80u);
    // The count still says two entries, but the second lacks its last byte. The row expects the
    // whole block to be refused, not the first entry to be kept.
    Bytes short79(two.begin(), two.end() - 1);
    Bytes otherFormat = two;  // the format field is written as 1 and never read
    // Byte 4 is the first byte of the format field, right behind the 4-byte count.
    otherFormat[4] = 7;

    Bytes old;
    Put32(old, 1);
    Put32(old, 0);
    PutRef(old, kRefMaster, a, false, 4);

    // Worked out in 32 bits, 0x80000000 * 36 is 18 * 2^32 and wraps to 0, as does the product with
    // 24. The size needed would then seem to be the 8 header bytes alone, and this 16-byte block
    // would pass.
    Bytes huge;  // a count of 0x80000000 entries wraps a 32-bit size check
    Put32(huge, 0x80000000u);
    Put32(huge, 1);
    Put32(huge, 0);
    Put32(huge, 0);

    // `kinds` is compared only for the rows that reach the last branch of the loop. The two
    // readable blocks with two entries leave it empty, because they have checks of their own
    // there.
    struct Row {
        const char* name;
        const Bytes* block;
        int32_t version;
        bool read;
        std::vector<int32_t> kinds;
    } rows[] = {
        {"version 1 with two entries in 80 bytes", &two, 1, true, {}},
        {"one byte short", &short79, 1, false, {}},
        {"another format", &otherFormat, 1, true, {}},
        {"version 0 entries of 24 bytes", &old, 0, true, {kRefMaster}},
        {"a count that would wrap the size", &huge, 1, false, {}},
        {"another version", &two, 2, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemRefSet set;
        // Planted before the parse to show that old strings are dropped in every row, also when
        // the block is refused.
        set.Strings() = {"left over"};
        EXPECT_EQ(set.Parse(r.block->data(), int64_t(r.block->size()), r.version), r.read);
        EXPECT_TRUE(set.Strings().empty());
        // The block `two` also serves the row with version 2, which must fail, so the address
        // alone doesn't pick the right row and `read` is needed as well.
        if (r.block == &two && r.read) {
            ASSERT_EQ(set.Count(), 2u);
            // Both kinds are ordinary ones, so the entries sort by target and not by stored
            // position. The GUIDs are not known beforehand, so the place of the entry to `a` is
            // worked out from a < b.
            const CWoxElemRef& first = set.Refs()[a < b ? 0 : 1];
            EXPECT_EQ(first.kind, kRefCopy);
            EXPECT_EQ(first.value, 3);
            EXPECT_EQ(first.values[2], 7);
        } else if (r.block == &otherFormat) {
            EXPECT_EQ(set.Count(), 2u);
        } else {
            EXPECT_EQ(Kinds(set), r.kinds);
        }
    }

    // A version 0 entry is widened, and written back as version 1.
    CWoxElemRefSet widened;
    ASSERT_TRUE(widened.Parse(old.data(), int64_t(old.size()), 0));
    EXPECT_EQ(widened.Refs()[0].value, 4);
    // The three values are joined with OR, so the result is 0 only if each of them is 0. A 24-byte
    // entry has no such values, and widening must fill them with zeros.
    EXPECT_EQ(widened.Refs()[0].values[0] | widened.Refs()[0].values[1] | widened.Refs()[0].values[2], 0);
    DataBlockStore store;
    widened.WriteBlock(store);
    const DataBlockHeader* h = nullptr;
    const char* payload = store.Find(kElemRefsTag, &h);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(h->version, 1);
    // 8 bytes of count and format, 36 for the one entry and 16 for the string list, which takes
    // room even when it holds no strings. The same sum gives the 60 in the purge test.
    EXPECT_EQ(h->size, 8 + 36 + 16);
    uint32_t count = 0, format = 0;
    std::memcpy(&count, payload, 4);
    std::memcpy(&format, payload + 4, 4);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(format, 1u);
    Bytes expected;
    PutRef(expected, kRefMaster, a, true, 4);
    // Only the 36 bytes of the entry are compared. Size and version were checked above, and the
    // string list behind the entry has no part in the expected bytes.
    EXPECT_EQ(std::memcmp(payload + 8, expected.data(), 36), 0);
}

TEST_F(ElemRefsTest, StringsTravelWithTheReferences)
{
    const API_Guid a = PlacePlank(0, 0, 0, 1);
    CWoxElemRefSet set;
    set.Add(kRefElemLayer, a);
    // The empty string in the middle must come back in its place, so a reader may not take an
    // empty string for the end of the list or skip it.
    set.Strings() = {"first", "", "third one"};
    DataBlockStore store;
    set.WriteBlock(store);
    CWoxElemRefSet back;
    ASSERT_TRUE(back.Load(store));
    EXPECT_EQ(back.Strings(), (std::vector<std::string>{"first", "", "third one"}));
    EXPECT_EQ(Kinds(back), std::vector<int32_t>{kRefElemLayer});

    // Without references there is no block, and the strings go with it.
    back.RemoveByGuid(a);
    // The store still holds the block from the first write, so this shows that writing an empty
    // set removes an existing block and doesn't merely refrain from adding one.
    back.WriteBlock(store);
    EXPECT_EQ(store.Find(kElemRefsTag), nullptr);
    EXPECT_FALSE(back.Load(store));
    EXPECT_TRUE(back.Strings().empty());
}

// Written at every save: the block holds what Serialize gives, for a set of a few references
// as for one far larger than the usual.
TEST_F(ElemRefsTest, WrittenBlockIsTheSerializedSet)
{
    const API_Guid gone = PlacePlank(0, 0, 0, 1);
    std::vector<API_Guid> kept;
    for (int i = 0; i < 30; ++i)
        kept.push_back(PlacePlank(1 + i, 0, 0, 1));
    hostapp::Application::Get().DeleteElement(gone);
    struct Row {
        const char* name;
        size_t refs;
        std::vector<std::string> strings;
    } rows[] = {
        {"one reference", 1, {}},
        {"three references with strings", 3, {"a", "bc"}},
        {"thirty references", 30, {}},
        {"thirty references with strings", 30, {std::string(300, 'x')}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemRefSet set;
        // The flag keeps missing targets during a parse, but it doesn't hold back the write: the
        // reference to `gone` must still disappear in WriteBlock below.
        set.KeepMissing() = true;
        set.Add(kRefElemLayer, gone);
        for (size_t i = 0; i < r.refs; ++i)
            set.Add(kRefCopy, kept[i], uint8_t(i));
        set.Strings() = r.strings;
        DataBlockStore store;
        set.WriteBlock(store);
        // The deleted target went at the write.
        EXPECT_EQ(set.Count(), r.refs);
        const DataBlockHeader* h = nullptr;
        const char* payload = store.Find(kElemRefsTag, &h);
        ASSERT_NE(payload, nullptr);
        // With a null buffer Serialize only reports the size, and a second call fills a buffer of
        // that size. Both calls come after WriteBlock, when the deleted target is already out of
        // the set, so the sizes can agree.
        const int32_t size = set.Serialize(nullptr);
        // For the row with three references the entries end at 8 + 3 * 36 = 116 bytes, and the
        // string list makes up the rest.
        EXPECT_EQ(size, 8 + 36 * int32_t(r.refs) + SerializeStringList(r.strings, nullptr, 0));
        ASSERT_EQ(h->size, size);
        EXPECT_EQ(h->version, 1);
        Bytes expected(static_cast<size_t>(size));
        ASSERT_EQ(set.Serialize(expected.data()), size);
        EXPECT_EQ(std::memcmp(payload, expected.data(), size_t(size)), 0);
        // Written again unchanged, the store stays as it is.
        store.SetChanged(false);
        // The second write has the same bytes to store, so it must leave the changed flag alone.
        // The flag was cleared just before, because the first write had set a new block.
        set.WriteBlock(store);
        EXPECT_FALSE(store.IsChanged());
    }
}

// The look at a store's references without making the set answers as Load and FindByKind.
TEST_F(ElemRefsTest, StoreHoldsKindAnswersAsTheLoadedSet)
{
    // The quick look has to follow the rules of a full load: entries to deleted targets don't
    // count, nor do later ordinary entries to a target already named, and a block of wrong size or
    // unknown version holds nothing.
    const API_Guid live = PlacePlank(0, 0, 0, 1), other = PlacePlank(1, 0, 0, 1), gone = PlacePlank(2, 0, 0, 1);
    hostapp::Application::Get().DeleteElement(gone);
    struct Entry {
        int32_t kind;
        API_Guid target;
    };
    struct Row {
        const char* name;
        std::vector<Entry> entries;
        int32_t version;
        int cut;  // bytes cut off the end
        bool holds;
    } rows[] = {
        {"no references", {}, 1, 0, false},
        {"a projection to an element that exists", {{kRefElemLayer, other}, {kRefProjection, live}}, 1, 0, true},
        {"a projection to a deleted element", {{kRefElemLayer, other}, {kRefProjection, gone}}, 1, 0, false},
        {"a projection after an earlier entry to its target", {{kRefCopy, live}, {kRefProjection, live}}, 1, 0, false},
        {"a projection before a cover entry to its target", {{kRefCoverPiece, live}, {kRefProjection, live}}, 1, 0, true},
        {"a projection of version 0", {{kRefProjection, live}}, 0, 0, true},
        {"a payload one byte short", {{kRefProjection, live}}, 1, 1, false},
        {"another version", {{kRefProjection, live}}, 2, 0, false},
        {"other kinds only", {{kRefElemLayer, live}, {kRefMaster, other}}, 1, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Bytes b;
        Put32(b, uint32_t(r.entries.size()));
        Put32(b, 1);
        for (const Entry& e : r.entries)
            PutRef(b, e.kind, e.target, r.version == 1);
        // For the short row this leaves 8 + 36 - 1 = 43 bytes while the count still says one
        // entry. The other rows cut nothing.
        b.resize(b.size() - size_t(r.cut));
        DataBlockStore store;
        // The row without entries sets no block at all, so it tests a store that lacks the tag and
        // not a block with a count of 0.
        if (!r.entries.empty())
            store.SetBlock(kElemRefsTag, int32_t(b.size()), r.version, b.data());
        CWoxElemRefSet loaded;
        loaded.Load(store);
        // The loaded set and the quick look are held against the same expected flag, so a row
        // fails if either of them strays, even when the two agree with each other.
        EXPECT_EQ(loaded.FindByKind(kRefProjection) != nullptr, r.holds);
        EXPECT_EQ(CWoxElemRefSet::StoreHoldsKind(store, kRefProjection), r.holds);
    }
}

// --- order and identity

TEST(ElemRefOrder, OneReferencePerTargetBesidesTheCoverKinds)
{
    const API_Guid t = GS::NewGuid();
    struct Row {
        const char* name;
        std::vector<int32_t> added;
        std::vector<int32_t> kept;
    } rows[] = {
        {"a second ordinary kind replaces the first", {kRefCopy, kRefProjection}, {kRefProjection}},
        {"a cover kind stands beside it", {kRefCoverPiece, kRefProjection}, {kRefProjection, kRefCoverPiece}},
        {"cover kinds in their number order", {kRefCovered, kRefCoverGroup, kRefCoverPiece},
         {kRefCoverGroup, kRefCoverPiece, kRefCovered}},
        {"a kind above the cover kinds counts as ordinary", {kRefCopy, 6000, kRefCoverPiece}, {6000, kRefCoverPiece}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemRefSet set;
        set.KeepMissing() = true;
        for (int32_t k : r.added)
            set.Add(k, t);
        EXPECT_EQ(Kinds(set), r.kept);
    }
}

// Add and Parse settle a clash in opposite ways. Of 1000 and then 1002 to one target, Add leaves
// 1002 because the later one replaces the earlier, while Parse leaves 1000 because the first one
// stored stays.
TEST(ElemRefOrder, StoredDuplicatesKeepTheFirstAndTheOrderStaysStrict)
{
    const API_Guid t = GS::NewGuid(), u = GS::NewGuid();
    struct Row {
        const char* name;
        std::vector<int32_t> stored;
        std::vector<int32_t> read;
    } rows[] = {
        {"1000 then 1002: the first stays", {kRefCopy, kRefProjection}, {kRefCopy}},
        {"1002 and 5101 both stay, 1002 first", {kRefCoverPiece, kRefProjection}, {kRefProjection, kRefCoverPiece}},
        {"1000, 5101 and 6000", {kRefCopy, kRefCoverPiece, 6000}, {kRefCopy, kRefCoverPiece}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Bytes b;
        Put32(b, uint32_t(r.stored.size()));
        Put32(b, 1);
        for (int32_t k : r.stored)
            PutRef(b, k, t, true);
        CWoxElemRefSet set;
        // The targets are fresh GUIDs that belong to no element. Without this flag the parse would
        // purge them, and the sets would come out empty.
        set.KeepMissing() = true;
        ASSERT_TRUE(set.Parse(b.data(), int64_t(b.size()), 1));
        EXPECT_EQ(Kinds(set), r.read);
    }

    // The order is a strict weak order over every kind a block can hold: irreflexive,
    // antisymmetric, and equivalence and order transitive, on two targets.
    std::vector<CWoxElemRef> refs;
    // Seven kinds on two targets give 14 references. The ordinary kinds to one target compare as
    // equal, whatever their numbers, so the kinds 6000 and -1 are there to show that numbers
    // outside the usual range don't upset this.
    for (const API_Guid& g : {t, u})
        for (int32_t k : std::vector<int32_t>{kRefCopy, kRefMaster, kRefCoverGroup, kRefCoverPiece, kRefCovered, 6000, -1}) {
            CWoxElemRef r;
            r.kind = k;
            r.guid = g;
            refs.push_back(r);
        }
    auto cmp = [](const CWoxElemRef& a, const CWoxElemRef& b) { return CWoxElemRef::Compare(a, b); };
    for (const auto& a : refs)
        for (const auto& b : refs) {
            // For a reference compared with itself this can hold only if the result is 0, so the
            // one check covers both irreflexivity and antisymmetry.
            EXPECT_EQ(cmp(a, b) < 0, cmp(b, a) > 0);
            for (const auto& c : refs) {
                if (cmp(a, b) < 0 && cmp(b, c) < 0) {
                    EXPECT_LT(cmp(a, c), 0) << a.kind << " " << b.kind << " " << c.kind;
                }
                // Equality must carry over too. If a cover kind equalled one ordinary kind but not
                // another to the same target, a sorted set would find or lose entries depending on
                // the order in which they were added.
                if (cmp(a, b) == 0 && cmp(b, c) == 0) {
                    EXPECT_EQ(cmp(a, c), 0) << a.kind << " " << b.kind << " " << c.kind;
                }
            }
        }
}

TEST_F(ElemRefsTest, FindAndRemove)
{
    const API_Guid a = PlacePlank(0, 0, 0, 1), b = PlacePlank(1, 0, 0, 1);
    CWoxElemRefSet set;
    set.Add(kRefCopy, a);
    set.Add(kRefCoverPiece, a);
    CWoxElemRef& master = set.Add(kRefMaster, b, 2, 1);
    EXPECT_EQ(master.value, 2);
    EXPECT_EQ(master.flags, 1);
    ASSERT_NE(set.FindByKind(kRefMaster), nullptr);
    EXPECT_TRUE(set.FindByKind(kRefMaster)->guid == b);
    EXPECT_EQ(set.FindByKind(kRefProjection), nullptr);

    CWoxElemRefSet other;
    other.Add(kRefProjection, a);  // equal to the 1000 to the same target
    // RemoveAll matches by the set's order and not by the kind number. The 1002 to `a` therefore
    // takes out the 1000 to `a`, while the cover entry to `a` stays, which leaves two of the three
    // references.
    set.RemoveAll(other);
    EXPECT_EQ(set.Count(), 2u);
    EXPECT_EQ(set.FindByKind(kRefCopy), nullptr);
    set.RemoveByKind(kRefCoverPiece);
    EXPECT_EQ(Kinds(set), std::vector<int32_t>{kRefMaster});
    set.Add(kRefCoverGroup, b);
    // `b` has an ordinary and a cover entry at this point. Removal by GUID takes both, where
    // removal by kind above took just the one.
    set.RemoveByGuid(b);
    EXPECT_EQ(set.Count(), 0u);
}

// --- purging

TEST_F(ElemRefsTest, PurgeDropsOnlyTargetsThatNoLongerExist)
{
    hostapp::Application& app = hostapp::Application::Get();
    // The row with a target on another story sets floor index 1, so that story has to exist first.
    app.Stories().push_back({1, 3.0, "Upper floor"});
    const int16_t hidden = AddLayer("Hidden", 1), locked = AddLayer("Locked", 2);
    struct Row {
        const char* name;
        API_Guid target;
        bool kept;
    } rows[] = {
        {"a target on a hidden layer", PlacePlank(0, 0, 0, 1, 0.1, 0.2, {}, hidden), true},
        {"a target on a locked layer", PlacePlank(1, 0, 0, 1, 0.1, 0.2, {}, locked), true},
        {"a target on another story", [&] {
             const API_Guid g = PlacePlank(2, 0, 0, 1);
             Model(g).rec.header.floorInd = 1;
             return g;
         }(),
         true},
        {"a deleted target", [&] {
             const API_Guid g = PlacePlank(3, 0, 0, 1);
             app.DeleteElement(g);
             return g;
         }(),
         false},
        {"a target that never existed", GS::NewGuid(), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemRefSet set;
        // An explicit Purge drops missing targets even with this flag on. Being hidden, locked or
        // on another story doesn't make a target missing.
        set.KeepMissing() = true;
        set.Add(kRefCopy, r.target);
        set.Purge();
        EXPECT_EQ(set.Count(), r.kept ? 1u : 0u);

        // A parse purges too, unless missing targets are kept.
        set.Add(kRefCopy, r.target);
        DataBlockStore store;
        set.KeepMissing() = true;
        const int32_t size = set.Serialize(nullptr);
        // A kept target gives 8 + 36 + 16 = 60 bytes. With a missing one no reference is left to
        // write, and the size is 0, not the 24 bytes of an empty header and string list.
        EXPECT_EQ(size, r.kept ? 60 : 0);
    }
}

// --- through a wrapper

TEST_F(ElemRefsTest, WrapperReadsAndWritesItsReferences)
{
    const API_Guid g = PlacePlank(0, 0, 0, 1), master = PlacePlank(1, 0, 0, 1), gone = PlacePlank(2, 0, 0, 1);
    Bytes b;
    Put32(b, 2);
    Put32(b, 1);
    PutRef(b, kRefMaster, master, true, 1);
    PutRef(b, kRefCopy, gone, true);
    // One groove operation without a record or targets: header {0, 1, 1, 0}, head {7, 1, 0, 0, 0, 0}.
    Bytes ops;
    for (int32_t v : {0, 1, 1, 0, 7, 1, 0, 0, 0, 0})
        Put32(ops, v);
    {
        DataBlockStore store;
        store.SetBlock(kElemRefsTag, int32_t(b.size()), 1, b.data());
        store.SetBlock(kOpContainerTag, int32_t(ops.size()), 0, ops.data());
        const API_Element e = Fetch(g);
        InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&e.header, false), NoError); });
    }
    // The element is deleted only after the block naming it was stored, so the stored bytes still
    // hold its reference and it is up to the wrapper's reading to drop it.
    InUndoStep([&] { hostapp::Application::Get().DeleteElement(gone); });

    TestPiece piece(g);
    ASSERT_EQ(Kinds(piece.GetElemRefs()), std::vector<int32_t>{kRefMaster}) << "the deleted target is dropped";
    EXPECT_EQ(piece.GetOpContainer().Elem(), &piece);
    piece.GetElemRefs().Add(kRefProjection, gone);  // a deleted target is dropped again before writing
    InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });
    EXPECT_EQ(BlockBytes(g, kOpContainerTag), std::string(ops.begin(), ops.end())) << "stored operations stay";
    // A separate list reads the references back from the host, so the check doesn't depend on what
    // the wrapper still has in memory.
    CWoxElemRefList stored;
    ASSERT_TRUE(stored.Load(g, false));
    EXPECT_EQ(Kinds(stored.Refs()), std::vector<int32_t>{kRefMaster});

    // The last reference removed: the block goes at the next save, the operations stay.
    piece.GetElemRefs().RemoveByKind(kRefMaster);
    InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });
    EXPECT_EQ(BlockBytes(g, kElemRefsTag), "");
    EXPECT_EQ(BlockBytes(g, kOpContainerTag), std::string(ops.begin(), ops.end()));

    // The last operation removed: its block goes at the next save.
    TestPiece plain(master);
    // RemoveById returns how many operations went. The wrapper of `master` has none and gives 0,
    // while the one stored on `g` gives 1.
    EXPECT_EQ(plain.GetOpContainer().RemoveById(1, 0), 0);
    EXPECT_EQ(piece.GetOpContainer().RemoveById(1, 0), 1);
    InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });
    EXPECT_EQ(BlockBytes(g, kOpContainerTag), "");
}

// A wrapper hands out its blocks as the host's only while they are: read from the element
// or written by its last save, and not changed since.
TEST_F(ElemRefsTest, WrapperBlocksAsInHost)
{
    const API_Guid g = PlacePlank(0, 0, 0, 1), other = PlacePlank(1, 0, 0, 1);
    auto hostBlocks = [&] { return StoredBytes(g); };
    auto wrapperBlocks = [&](const DataBlockStore& store) {
        const API_Element e = Fetch(g);
        // The handle belongs to the caller, so its bytes are copied into a string before it is
        // released. A null handle counts as no bytes.
        GSHandle h = store.Serialize(&e.header);
        std::string bytes = h != nullptr ? std::string(*h, size_t(BMGetHandleSize(h))) : std::string();
        BMKillHandle(&h);
        return bytes;
    };

    TestPiece piece(g);
    EXPECT_EQ(piece.BlocksAsInHost(), nullptr) << "no blocks read yet";
    // Called for its effect: the blocks are read at the first request for the references. The
    // element has none, and from here on the wrapper returns a store with zero blocks, which is
    // not the same as the null pointer for blocks never read.
    piece.GetElemRefs();
    ASSERT_NE(piece.BlocksAsInHost(), nullptr) << "read from the element";
    EXPECT_EQ(piece.BlocksAsInHost()->BlockCount(), 0u);
    EXPECT_FALSE(CWoxElemRefSet::StoreHoldsKind(*piece.BlocksAsInHost(), kRefProjection));

    // Changed in the wrapper and not written: not the host's.
    piece.GetElemRefs().Add(kRefProjection, other);
    // Add changes only the set. WriteBlock carries the change into the wrapper's store, which then
    // differs from the host until the save below.
    piece.GetOpsData().refs.WriteBlock(piece.GetOpsData().store);
    EXPECT_EQ(piece.BlocksAsInHost(), nullptr);

    // Written by a save: the host's again, byte for byte.
    InUndoStep([&] { EXPECT_EQ(piece.SaveElem(true, false), 1); });
    ASSERT_NE(piece.BlocksAsInHost(), nullptr);
    EXPECT_EQ(wrapperBlocks(*piece.BlocksAsInHost()), hostBlocks());
    EXPECT_TRUE(CWoxElemRefSet::StoreHoldsKind(*piece.BlocksAsInHost(), kRefProjection));

    // Opened again, the wrapper has read nothing.
    const API_Element again = Fetch(g);
    piece.Open(&again, nullptr);
    EXPECT_EQ(piece.BlocksAsInHost(), nullptr);
}

// Load returns whether references were read, but it also ties the list to its element. That is why
// Save works here after a Load that returned false.
TEST_F(ElemRefsTest, StandAloneListOfAnElementWithoutWrapper)
{
    const API_Guid g = PlacePlank(0, 0, 0, 1), target = PlacePlank(1, 0, 0, 1);
    CWoxElemRefList list;
    EXPECT_FALSE(list.Load(g, false));
    list.Refs().Add(kRefElemLayer, target);
    InUndoStep([&] { EXPECT_EQ(list.Save(false), NoError); });

    CWoxElemRefList again;
    EXPECT_TRUE(again.Load(g, false));
    EXPECT_FALSE(again.Load(g, true)) << "the references skipped";
    // A deleted element's last record still serves; an element the host never had is not
    // read at all.
    InUndoStep([&] { hostapp::Application::Get().DeleteElement(g); });
    CWoxElemRefList deleted;
    deleted.Load(g, false);
    EXPECT_TRUE(deleted.Elem().header.guid == g);
    EXPECT_EQ(deleted.Elem().header.typeID, API_ObjectID);
    CWoxElemRefList unknown;
    EXPECT_FALSE(unknown.Load(GS::NewGuid(), false));
    EXPECT_EQ(unknown.Elem().header.typeID, API_ZombieElemID);
}

// --- related elements

TEST_F(ElemRefsTest, RelatedElementsOfAProjection)
{
    struct Row {
        const char* name;
        double deleteRelated;
        uint8_t masterFlags;
        bool withMaster;
    } rows[] = {
        {"deleted with its master's family", 1, 0, true},
        {"the projection alone", 0, 0, false},
        {"bit 0 of the master link keeps the family", 1, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid master = PlacePlank(0, 0, 0, 3), copy = PlacePlank(0, 1, 0, 3), other = PlacePlank(0, 2, 0, 3);
        // The first parameter marks the plank as a projection, and the second decides whether its
        // master's family belongs to the related elements.
        const API_Guid proj = PlacePlank(9, 9, 0, 3, 0.1, 0.2, {{"iIsProjOnly", 1}, {"iProjDelRelated", r.deleteRelated}});
        const API_Guid ownProj = PlacePlank(9, 8, 0, 3);
        {
            // These links are saved to the host because the walk reads the master's references
            // from there. They lead back to `proj`, so the starting element itself appears in the
            // result when the family is followed.
            CWoxElemRefList m;
            m.Load(master, false);
            m.Refs().Add(kRefCopy, copy);
            m.Refs().Add(kRefProjection, proj);
            m.Refs().Add(kRefProjection, other);
            m.Refs().Add(kRefElemLayer, ownProj);
            InUndoStep([&] { ASSERT_EQ(m.Save(false), NoError); });
        }
        TestPiece piece(proj);
        // Stays in the wrapper without a save, since the walk starts from the wrapper's own set.
        // The last argument is the flags byte: with bit 0 set, the third row ends at `ownProj`
        // although its parameter asks for the family.
        piece.GetElemRefs().Add(kRefMaster, master, 1, r.masterFlags);
        piece.GetElemRefs().Add(kRefProjection, ownProj);
        std::set<API_Guid> related;
        CollectRelatedElems(&piece, related);
        std::set<API_Guid> expected = {ownProj};
        if (r.withMaster)
            expected.insert({master, copy, proj, other});
        EXPECT_EQ(related, expected);
    }
}

TEST_F(ElemRefsTest, RelatedElementsOfAMasterAndOfOtherWrappers)
{
    const API_Guid master = PlacePlank(0, 0, 0, 3), p1 = PlacePlank(0, 1, 0, 3), p2 = PlacePlank(0, 2, 0, 3);
    TestPiece piece(master);
    piece.GetElemRefs().Add(kRefProjection, p1);
    piece.GetElemRefs().Add(kRefProjection, p2);
    piece.GetElemRefs().Add(kRefCopy, PlacePlank(0, 3, 0, 3));
    std::set<API_Guid> related;
    CollectRelatedElems(&piece, related);
    // The third plank is linked as a copy and is missing here: from a master, only the projection
    // links are followed.
    EXPECT_EQ(related, (std::set<API_Guid>{p1, p2}));

    // A wrapper that is no piece always follows its master.
    TestElem drawing;
    const API_Element rec = Fetch(PlaceElement(API_LineID));
    drawing.Open(&rec, nullptr);
    drawing.GetElemRefs().Add(kRefMaster, master);
    // The references added to `piece` were never saved, so the host's record of the master holds
    // none yet. After this save it holds `p1` alone, and `p2` is therefore not expected for the
    // drawing.
    CWoxElemRefList m;
    m.Load(master, false);
    m.Refs().Add(kRefProjection, p1);
    InUndoStep([&] { ASSERT_EQ(m.Save(false), NoError); });
    related.clear();
    CollectRelatedElems(&drawing, related);
    EXPECT_EQ(related, (std::set<API_Guid>{master, p1}));

    // A piece with projection links of the drawings.
    piece.GetElemRefs().Add(kRefUpdated, p2);
    try {
        CollectRelatedElems(&piece, related);
        FAIL();
    } catch (const std::runtime_error& e) {
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the name.
        EXPECT_EQ(std::string(e.what()).rfind("UpdatePlankProjection", 0), 0u) << e.what();
    }
}

TEST_F(ElemRefsTest, RelatedElementsByGuidNeedTheEnvironmentsCache)
{
    // Wrappers by GUID live in the root environment's cache, and no environment is open.
    const API_Guid g = PlacePlank(0, 0, 0, 3);
    std::set<API_Guid> related;
    // Naming std::function gives both lambdas one type, which the loop over a braced list needs.
    // The second builds its set anew inside, so it isn't empty when the call is made.
    for (auto collect : {std::function<void()>([&] { CollectRelatedElemsByGuid(g, related); }),
                         std::function<void()>([&] {
                             std::set<API_Guid> guids = {g};
                             ExpandWithRelatedElems(guids);
                         })}) {
        woxtest::ExpectNoEnvironment(collect);
    }
    // The failed calls must leave the output set untouched.
    EXPECT_TRUE(related.empty());
    std::set<API_Guid> none;
    ExpandWithRelatedElems(none);
    EXPECT_TRUE(none.empty()) << "an empty set asks for no wrapper";
}

TEST_F(ElemRefsTest, ClosureVisitsEachReferenceOnce)
{
    // start -> a (1000) -> b (1002) -> c (3001) -> a (1000): a loop; b also -> d (2000),
    // a kind the closure does not follow; start -> e (3005), which has no references.
    const API_Guid start = PlacePlank(0, 0, 0, 1), a = PlacePlank(1, 0, 0, 1), b = PlacePlank(2, 0, 0, 1),
                   c = PlacePlank(3, 0, 0, 1), d = PlacePlank(4, 0, 0, 1), e = PlacePlank(5, 0, 0, 1);
    // The element's references become the ones given.
    auto link = [&](const API_Guid& from, std::vector<std::pair<int32_t, API_Guid>> refs) {
        CWoxElemRefList l;
        l.Load(from, false);
        // Load brings in what earlier calls of `link` stored, so the old references go first. The
        // set is passed to its own RemoveAll, which must therefore cope with being its own
        // argument.
        l.Refs().RemoveAll(l.Refs());
        for (const auto& [k, t] : refs)
            l.Refs().Add(k, t);
        InUndoStep([&] { ASSERT_EQ(l.Save(false), NoError); });
    };
    link(a, {{kRefProjection, b}});
    link(b, {{3001, c}, {kRefMaster, d}});
    link(c, {{kRefCopy, a}});
    // Start's references exist only in this set. Those of the elements further on are read from
    // the host, which is why `link` saves them.
    CWoxElemRefSet s;
    s.Add(kRefCopy, a);
    s.Add(3005, e);
    CWoxElemRef self;
    self.kind = kRefCopy;
    self.guid = start;

    auto targets = [](const std::set<CWoxElemRef, CWoxElemRef::Less>& v) {
        std::set<API_Guid> g;
        for (const CWoxElemRef& r : v)
            g.insert(r.guid);
        return g;
    };
    std::set<CWoxElemRef, CWoxElemRef::Less> visited;
    // With true as the third argument the start itself goes into the result; the calls with false
    // below expect it to be missing. `a` is reached from the start and again from `c`, yet it
    // counts once, which gives five entries.
    CollectRefClosure(s, self, true, visited, nullptr, nullptr);
    EXPECT_EQ(targets(visited), (std::set<API_Guid>{start, a, b, c, e}));
    EXPECT_EQ(visited.size(), 5u);

    std::set<CWoxElemRef, CWoxElemRef::Less> again = visited;
    CollectRefClosure(s, self, true, again, nullptr, nullptr);
    EXPECT_EQ(again.size(), visited.size()) << "a start already visited adds nothing";

    // The list is passed as a bare pointer without a length, and the 0 closes it. `b` can be
    // reached only over the 1002 from `a`, so excluding that kind also loses `c` behind it.
    const int32_t excluded[] = {kRefProjection, 0};
    std::set<CWoxElemRef, CWoxElemRef::Less> cut;
    CollectRefClosure(s, self, false, cut, nullptr, excluded);
    EXPECT_EQ(targets(cut), (std::set<API_Guid>{a, e})) << "the excluded kind ends the walk";

    // With an owner, a projection that belongs to another owner's group is left out.
    const API_Guid owner = PlacePlank(7, 0, 0, 1), group = PlacePlank(6, 0, 0, 1);
    // This replaces b's earlier links, so `c` is out of reach in both walks that follow. Here b's
    // group is not the owner given, and `b` is left out although `a` links to it.
    link(b, {{kRefProjGroup, group}});
    std::set<CWoxElemRef, CWoxElemRef::Less> owned;
    CollectRefClosure(s, self, false, owned, &owner, nullptr);
    EXPECT_EQ(targets(owned), (std::set<API_Guid>{a, e}));
    link(b, {{kRefProjGroup, owner}});
    // Emptied so that `a` and `e` from the last walk don't count as visited, which would keep the
    // new walk from going through `a` to `b`.
    owned.clear();
    CollectRefClosure(s, self, false, owned, &owner, nullptr);
    // The owner itself is not in the result: the group link decides whether `b` belongs, but the
    // walk doesn't follow it.
    EXPECT_EQ(targets(owned), (std::set<API_Guid>{a, b, e})) << "b now links only to its group";
}

}  // namespace
