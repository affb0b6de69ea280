// The data-block store: blocks, the serialised store and its three homes (element user
// data, project data, the configuration file), damaged input and the string-list payload.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GSRoot.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "HostPaths.h"
#include "IOFiles.h"
#include "UndoStep.h"
#include "shell/DataBlockStore.h"

namespace {

using hostapp::Application;

// One block as a test describes it. BlockBytes turns it into expected bytes, Fill feeds it to a
// store and ExpectBlocks compares it with what a store holds, so one list serves both directions.
// The tag must have at least four characters, because BlockBytes copies exactly four without
// looking at the length.
struct BlockSpec {
    std::string tag;
    std::string payload;
    int32_t version;
};

// The offset need not be a multiple of four: the string-list tests patch a length at offset 22,
// hence memcpy instead of a cast pointer.
void PutInt32(std::string& s, size_t at, int32_t v) { std::memcpy(&s[at], &v, 4); }
int32_t GetInt32(const std::string& s, size_t at)
{
    int32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// Builds the 24-byte block header and the payload without using the store, so a mistake in the
// store's own writer cannot hide in the expected value. Header offsets: tag 0, size 4, version 8,
// 16-bit platform sign 12, padded size 16. Bytes 14-15 and 20-23 stay zero, and
// DamagedFilesAreReported shows that a reader rejects a store where they are set.
std::string BlockBytes(const BlockSpec& b)
{
    // Rounds up to a multiple of 8: 15 bytes take 16, 8 take 8 and 0 take 0, so an empty block is
    // a bare header.
    const size_t padded = (b.payload.size() + 7) / 8 * 8;
    std::string s(24 + padded, '\0');
    std::memcpy(&s[0], b.tag.data(), 4);
    PutInt32(s, 4, int32_t(b.payload.size()));
    PutInt32(s, 8, b.version);
    const int16_t platform = GS_WIN_PLATFORM_SIGN;
    std::memcpy(&s[12], &platform, 2);
    PutInt32(s, 16, int32_t(padded));
    std::memcpy(&s[24], b.payload.data(), b.payload.size());
    return s;
}

// A serialised store written by hand: format 1 (with the magic) or format 0.
std::string StoreBytes(int32_t format, int32_t elemIndex, const std::vector<BlockSpec>& blocks)
{
    // A format 0 head is just the format and the element index. Format 1 goes on to 32 bytes: the
    // owner's GUID in bytes 8 to 23, left zero here and patched in by tests that need it, and the
    // magic in bytes 24 to 31.
    std::string s(format == 0 ? 8 : 32, '\0');
    PutInt32(s, 0, format);
    PutInt32(s, 4, elemIndex);
    // Eight bytes are copied from a seven-letter literal, so the closing NUL is part of the magic.
    if (format != 0)
        std::memcpy(&s[24], "cAcAdEd", 8);
    for (const auto& b : blocks)
        s += BlockBytes(b);
    return s;
}

// Puts the 16-byte file head in front of a store: magic at 0, platform sign at 4, zero at 8 and
// the store's length at 12. That length leaves out the head itself, so a 104-byte store makes a
// 120-byte file.
std::string FileBytes(const std::string& store)
{
    std::string s(16, '\0');
    PutInt32(s, 0, int32_t(DataBlockStore::kFileMagic));
    PutInt32(s, 4, GS_WIN_PLATFORM_SIGN);
    PutInt32(s, 12, int32_t(store.size()));
    return s + store;
}

// Takes ownership: the bytes are copied out before the handle is killed, and the caller must not
// use the handle afterwards. A null handle, which is what an empty store serialises to, gives an
// empty string.
std::string TakeHandle(GSHandle h)
{
    std::string s = h != nullptr ? std::string(*h, size_t(BMGetHandleSize(h))) : std::string();
    BMKillHandle(&h);
    return s;
}

std::string Payload(const DataBlockStore& store, const char* tag)
{
    const DataBlockHeader* h = nullptr;
    const char* p = store.Find(tag, &h);
    return p != nullptr ? std::string(p, size_t(h->size)) : std::string("<none>");
}

// Blocks go in by SetBlock in list order, which becomes the store's order as long as the tags are
// new to it. Afterwards the store counts as changed.
void Fill(DataBlockStore& store, const std::vector<BlockSpec>& blocks)
{
    for (const auto& b : blocks)
        store.SetBlock(b.tag.data(), int32_t(b.payload.size()), b.version, b.payload.data());
}

// Checks contents and order, and that the store has no further blocks, since the whole tag list is
// compared at the end. The ASSERT inside leaves this helper but not the calling test, which
// carries on after a failure here.
void ExpectBlocks(const DataBlockStore& store, const std::vector<BlockSpec>& blocks)
{
    std::vector<std::string> tags;
    for (const auto& b : blocks) {
        tags.push_back(b.tag);
        const DataBlockHeader* h = nullptr;
        ASSERT_NE(store.Find(b.tag.data(), &h), nullptr) << b.tag;
        EXPECT_EQ(Payload(store, b.tag.data()), b.payload) << b.tag;
        EXPECT_EQ(h->version, b.version) << b.tag;
        EXPECT_EQ(h->platform, GS_WIN_PLATFORM_SIGN) << b.tag;
        EXPECT_EQ(h->paddedSize % 8, 0) << b.tag;
    }
    EXPECT_EQ(store.Tags(), tags);
}

// Three payload shapes: 15 bytes with a zero inside (padded to 16), empty, and exactly 8 bytes (no
// padding). The empty block must not come last, because a trailing empty block is not read back;
// see EmptyLastBlockIsNotReadAndNoDamage.
const std::vector<BlockSpec> kBlocks = {
    {"WXS1", std::string("prefs\0with zero", 15), 3},
    {"WXEU", "", 1},
    {"TB01", "eight by", 7},
};

// The same file under two names: this Windows-form path is what the store is given, while CfgReal
// is where the test finds the bytes on the real disk.
const std::string kCfgPath = std::string(hostapp::kUserFolderWin) + "WoxbuilderMain.cfg";

class DataBlockStoreTest : public woxtest::HostFixture {
protected:
    std::string CfgReal() const { return configDir_ + "/WoxbuilderMain.cfg"; }

    // Returns a copy of the header, so it keeps the state from before a save or a deletion. The
    // element must still exist when this is called, as the result of the lookup is dereferenced at
    // once.
    API_Elem_Head Head(const API_Guid& guid) { return Application::Get().FindElement(guid)->rec.header; }
};

// --- blocks in memory ---

TEST_F(DataBlockStoreTest, SerializeAndParseRoundTrip)
{
    DataBlockStore store;
    Fill(store, kBlocks);
    EXPECT_TRUE(store.IsChanged());
    const std::string bytes = TakeHandle(store.Serialize(nullptr));
    EXPECT_EQ(bytes, StoreBytes(1, 0, kBlocks));

    DataBlockStore back;
    // Starts with a non-null GUID, so the check at the end proves that Parse overwrites it. The
    // store was serialised without an element, hence the null owner.
    API_Guid owner = {1, 2, 3, 4, 5, {6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(back.Parse(bytes.data(), int64_t(bytes.size()), GS_WIN_PLATFORM_SIGN, nullptr, &owner), NoError);
    ExpectBlocks(back, kBlocks);
    EXPECT_FALSE(back.IsChanged());
    EXPECT_EQ(owner, APINULLGuid);
}

TEST_F(DataBlockStoreTest, EmptyStoreSerializesToNothing)
{
    DataBlockStore store;
    EXPECT_EQ(store.Serialize(nullptr), nullptr);
}

TEST_F(DataBlockStoreTest, SetBlockKeepsOrMovesBlocks)
{
    struct Case {
        const char* name;
        const char* tag;
        std::string payload;
        int32_t version;
        bool remove;
        std::vector<std::string> tags;
        bool changed;
    };
    // In-place rewriting depends on the room the block already has. WXS1 holds 15 bytes padded to
    // 16: "short" fits and keeps first place, whereas 40 bytes do not fit and the block is dropped
    // and appended. Callers therefore cannot count on a stable block order after an update.
    const std::vector<Case> cases = {
        {"same bytes change nothing", "TB01", "eight by", 7, false, {"WXS1", "WXEU", "TB01"}, false},
        {"new version rewrites in place", "TB01", "eight by", 8, false, {"WXS1", "WXEU", "TB01"}, true},
        {"smaller payload keeps its place", "WXS1", "short", 3, false, {"WXS1", "WXEU", "TB01"}, true},
        {"larger payload moves to the end", "WXS1", std::string(40, 'x'), 3, false, {"WXEU", "TB01", "WXS1"}, true},
        {"new tag goes to the end", "WCxx", "new", 1, false, {"WXS1", "WXEU", "TB01", "WCxx"}, true},
        {"removing keeps the others' order", "WXEU", "", 0, true, {"WXS1", "TB01"}, true},
        {"removing a missing tag changes nothing", "ZZZZ", "", 0, true, {"WXS1", "WXEU", "TB01"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataBlockStore store;
        Fill(store, kBlocks);
        // Filling has set the flag, so it is cleared here; what IsChanged answers below then comes
        // from the one SetBlock call under test.
        store.SetChanged(false);
        // A null data pointer means removal. An empty payload is something else: it comes with a
        // valid pointer and size 0, and stores an empty block.
        store.SetBlock(c.tag, int32_t(c.payload.size()), c.version, c.remove ? nullptr : c.payload.data());
        EXPECT_EQ(store.Tags(), c.tags);
        EXPECT_EQ(store.IsChanged(), c.changed);
        if (!c.remove) {
            EXPECT_EQ(Payload(store, c.tag), c.payload);
        }
        // A block rewritten in place is serialised with its new size and zero padding.
        const std::string bytes = TakeHandle(store.Serialize(nullptr));
        // The in-memory view alone would not show a stale padded size after shrinking. Parsing
        // walks from block to block by that size, so a wrong one would misplace the blocks that
        // follow.
        DataBlockStore back;
        ASSERT_EQ(back.Parse(bytes.data(), int64_t(bytes.size()), GS_WIN_PLATFORM_SIGN, nullptr, nullptr), NoError);
        EXPECT_EQ(back.Tags(), c.tags);
        if (!c.remove) {
            const DataBlockHeader* h = nullptr;
            EXPECT_EQ(Payload(back, c.tag), c.payload);
            back.Find(c.tag, &h);
            EXPECT_EQ(h->version, c.version);
        }
    }
}

TEST_F(DataBlockStoreTest, SetBlockRefusesBadTagsAndSizes)
{
    DataBlockStore store;
    // The tag is given as four raw bytes and not as a C string, so a zero at the third place has
    // to be noticed, and the message has to spell it out as \x00 instead of ending there.
    try {
        store.SetBlock("WX\0S", 4, 1, "abcd");
        FAIL() << "a tag with a zero byte was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("WX\\x00S"), std::string::npos) << e.what();
    }
    EXPECT_THROW(store.SetBlock("WXS1", -1, 1, "abcd"), std::invalid_argument);
    // Both refusals happen before anything is stored: no block is added and the changed flag stays
    // clear.
    EXPECT_EQ(store.BlockCount(), 0u);
    EXPECT_FALSE(store.IsChanged());
}

// --- element user data ---

TEST_F(DataBlockStoreTest, ElementUserDataRoundTrip)
{
    Application& app = Application::Get();
    // The slab goes in first so that the wall is not the first element added here, which makes the
    // index comparison below say more.
    app.AddElement(API_SlabID);
    const API_Guid wall = app.AddElement(API_WallID);
    const API_Elem_Head head = Head(wall);

    DataBlockStore store;
    Fill(store, kBlocks);
    // Saving to an existing element is wrapped in an undo step throughout these tests. A
    // successful save also clears the changed flag.
    ASSERT_EQ(woxtest::InUndoStep([&] { return store.SaveToElem(&head, false); }), NoError);
    EXPECT_FALSE(store.IsChanged());

    const hostapp::ElementRec* e = app.FindElement(wall);
    ASSERT_TRUE(e->hasUserData);
    EXPECT_EQ(e->userData.version, 0);
    EXPECT_EQ(e->userData.platformSign, GS_WIN_PLATFORM_SIGN);
    // The saved head names its owner twice: the index at offset 4 and the GUID at offset 8.
    // LoadFromElem compares this owner with the element it is asked about.
    EXPECT_EQ(GetInt32(e->userData.bytes, 4), e->index);
    EXPECT_EQ(std::memcmp(e->userData.bytes.data() + 8, &wall, 16), 0);

    DataBlockStore back;
    API_Guid owner = APINULLGuid;
    ASSERT_EQ(back.LoadFromElem(&head, true, &owner), NoError);
    ExpectBlocks(back, kBlocks);
    EXPECT_EQ(owner, wall);
}

TEST_F(DataBlockStoreTest, ElementWithoutUserDataLoadsEmpty)
{
    const API_Guid wall = Application::Get().AddElement(API_WallID);
    const API_Elem_Head head = Head(wall);
    DataBlockStore store;
    // The store holds a block beforehand, to show that loading replaces the contents: no user data
    // is no error, but the old block must be gone.
    store.SetBlock("WXS1", 1, 1, "x");
    EXPECT_EQ(store.LoadFromElem(&head, true, nullptr), NoError);
    EXPECT_EQ(store.BlockCount(), 0u);
}

TEST_F(DataBlockStoreTest, CopiedUserDataLoadsEmptyForTheCopy)
{
    Application& app = Application::Get();
    const API_Guid original = app.AddElement(API_WallID);
    const API_Elem_Head head = Head(original);
    DataBlockStore store;
    Fill(store, kBlocks);
    ASSERT_EQ(woxtest::InUndoStep([&] { return store.SaveToElem(&head, false); }), NoError);

    // The host copies the user data along with the element, so the copy carries a store whose head
    // still names the original.
    const API_Guid copy = app.CopyElement(original);
    const API_Elem_Head copyHead = Head(copy);
    ASSERT_TRUE(app.FindElement(copy)->hasUserData);

    DataBlockStore checked;
    API_Guid owner = APINULLGuid;
    // With the check on, data owned by another element counts as none: the call succeeds, the
    // store is empty, and the owner tells the caller whose data it was. With the check off, the
    // same bytes load in full.
    EXPECT_EQ(checked.LoadFromElem(&copyHead, true, &owner), NoError);
    EXPECT_EQ(checked.BlockCount(), 0u);
    EXPECT_EQ(owner, original);

    DataBlockStore unchecked;
    EXPECT_EQ(unchecked.LoadFromElem(&copyHead, false, &owner), NoError);
    ExpectBlocks(unchecked, kBlocks);
}

TEST_F(DataBlockStoreTest, TouchChangesTheModificationStamp)
{
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "no touch");
        const API_Guid wall = Application::Get().AddElement(API_WallID);
        const API_Elem_Head head = Head(wall);
        DataBlockStore store;
        store.SetBlock("WXES", 3, 1, "abc");
        ASSERT_EQ(woxtest::InUndoStep([&] { return store.SaveToElem(&head, touch); }), NoError);
        const hostapp::ElementRec* e = Application::Get().FindElement(wall);
        // The head was taken before the save, so a differing stamp means that the save touched the
        // element. Layer and floor must stay as they were in both cases: touching must not alter
        // the element otherwise.
        EXPECT_EQ(e->rec.header.modiStamp != head.modiStamp, touch);
        EXPECT_EQ(e->rec.header.layer, head.layer);
        EXPECT_EQ(e->rec.header.floorInd, head.floorInd);
    }
}

TEST_F(DataBlockStoreTest, SavingAnEmptyStoreRemovesUserData)
{
    const API_Guid wall = Application::Get().AddElement(API_WallID);
    const API_Elem_Head head = Head(wall);
    DataBlockStore store;
    Fill(store, kBlocks);
    ASSERT_EQ(woxtest::InUndoStep([&] { return store.SaveToElem(&head, false); }), NoError);
    // Saving with no blocks left deletes the user data from the element instead of writing a store
    // head without blocks.
    store.Clear();
    ASSERT_EQ(woxtest::InUndoStep([&] { return store.SaveToElem(&head, false); }), NoError);
    EXPECT_FALSE(Application::Get().FindElement(wall)->hasUserData);
}

TEST_F(DataBlockStoreTest, DeletedElementAnswersTheHostError)
{
    const API_Guid wall = Application::Get().AddElement(API_WallID);
    const API_Elem_Head head = Head(wall);
    Application::Get().DeleteElement(wall);
    DataBlockStore store;
    store.SetBlock("WXES", 3, 1, "abc");
    EXPECT_EQ(store.SaveToElem(&head, true), APIERR_DELETED);
    EXPECT_EQ(store.SaveToElem(&head, false), APIERR_DELETED);
    // A failed save must leave the flag set, otherwise the unsaved blocks would look as if they
    // had been written.
    EXPECT_TRUE(store.IsChanged());
    EXPECT_EQ(store.LoadFromElem(&head, true, nullptr), APIERR_DELETED);
}

// A deleted element's own last data is still read (the host answers it, saying the element
// is gone), so that what followed the element can be found; another element's data stays out.
TEST_F(DataBlockStoreTest, DeletedElementsOwnDataIsStillRead)
{
    const API_Guid wall = Application::Get().AddElement(API_WallID);
    const API_Guid other = Application::Get().AddElement(API_WallID);
    const API_Elem_Head head = Head(wall), otherHead = Head(other);
    DataBlockStore store;
    store.SetBlock("WXRE", 3, 1, "abc");
    ASSERT_TRUE(woxtest::InUndoStep([&] { return store.SaveToElem(&head, false) == NoError; }));
    Application::Get().DeleteElement(wall);
    DataBlockStore read;
    // The error code and the contents both count here: the store is filled although the call
    // answers APIERR_DELETED. A caller that drops the store on any error would lose this data.
    EXPECT_EQ(read.LoadFromElem(&head, true, nullptr), APIERR_DELETED);
    ASSERT_NE(read.Find("WXRE"), nullptr);
    EXPECT_EQ(std::string(read.Find("WXRE"), 3), "abc");
    DataBlockStore foreign;
    EXPECT_EQ(foreign.LoadFromElem(&otherHead, true, nullptr), NoError);
    EXPECT_EQ(foreign.BlockCount(), 0u);
}

TEST_F(DataBlockStoreTest, FormatZeroStoresAreReadAndWrittenBackAsFormatOne)
{
    Application& app = Application::Get();
    const API_Guid wall = app.AddElement(API_WallID);
    const API_Guid other = app.AddElement(API_WallID);
    const API_Elem_Head head = Head(wall);
    // Format 0 has no GUID in its head, so this index is the one thing that ties the data to its
    // element.
    const int32_t index = app.FindElement(wall)->index;

    struct Case {
        const char* name;
        int32_t storedIndex;
        GSErrCode result;
        size_t blocks;
    };
    // The stored index decides. The wall's own index loads the blocks, that of another live
    // element or 0 gives an empty store without an error, and an index that no element has is an
    // error.
    const std::vector<Case> cases = {
        {"own index", index, NoError, kBlocks.size()},
        {"another element's index", app.FindElement(other)->index, NoError, 0},
        {"index of no element", 999, APIERR_GENERAL, 0},
        {"index 0", 0, NoError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hostapp::ElementRec* e = app.FindElement(wall);
        e->hasUserData = true;
        // The bytes are planted directly in the host's record, since Serialize writes format 1.
        // They are set anew for each case because the first one ends with a save that replaces
        // them.
        e->userData.bytes = StoreBytes(0, c.storedIndex, kBlocks);
        DataBlockStore store;
        EXPECT_EQ(store.LoadFromElem(&head, true, nullptr), c.result);
        EXPECT_EQ(store.BlockCount(), c.blocks);
        // Old-format data marks the store as changed as soon as blocks are read, so that a later
        // save brings the element up to format 1.
        EXPECT_EQ(store.IsChanged(), c.blocks > 0);
        if (c.blocks == 0)
            continue;
        ExpectBlocks(store, kBlocks);
        ASSERT_EQ(woxtest::InUndoStep([&] { return store.SaveToElem(&head, false); }), NoError);
        std::string expected = StoreBytes(1, index, kBlocks);
        // The upgraded head gains the owner's GUID, which format 0 did not have; StoreBytes leaves
        // those 16 bytes zero.
        std::memcpy(&expected[8], &wall, 16);
        EXPECT_EQ(app.FindElement(wall)->userData.bytes, expected);
    }
}

TEST_F(DataBlockStoreTest, StaleElementIndexIsAnError)
{
    Application& app = Application::Get();
    const API_Guid wall = app.AddElement(API_WallID);
    const API_Guid gone = app.AddElement(API_WallID);
    // The index has to be fetched while the element still exists.
    const int32_t goneIndex = app.FindElement(gone)->index;
    app.DeleteElement(gone);
    const API_Elem_Head head = Head(wall);
    for (int32_t format : {0, 1}) {
        SCOPED_TRACE(format);
        // The format 1 bytes carry a zero GUID here, so in both formats the index is what leads to
        // the error.
        const std::string bytes = StoreBytes(format, goneIndex, kBlocks);
        DataBlockStore store;
        EXPECT_EQ(store.Parse(bytes.data(), int64_t(bytes.size()), GS_WIN_PLATFORM_SIGN, &head, nullptr), APIERR_GENERAL);
        EXPECT_EQ(store.BlockCount(), 0u);
    }
}

TEST_F(DataBlockStoreTest, BigEndianStoreIsConverted)
{
    std::string bytes = StoreBytes(1, 0, {{"WXS1", "abc", 5}});
    auto swap = [&](size_t at) { std::swap(bytes[at], bytes[at + 3]); std::swap(bytes[at + 1], bytes[at + 2]); };
    // Reverses the integers of a one-block store: the format at 0, then size, version and padded
    // size of the block whose header starts at 32. The tag and the magic are byte sequences and
    // have no byte order, and the element index is 0, which reads the same either way.
    for (size_t at : {0u, 32u + 4u, 32u + 8u, 32u + 16u})
        swap(at);
    DataBlockStore store;
    // The platform sign passed in tells Parse that the integers need swapping. Unswapped, format 1
    // would read as 0x01000000.
    ASSERT_EQ(store.Parse(bytes.data(), int64_t(bytes.size()), GS_MAC_PLATFORM_SIGN, nullptr, nullptr), NoError);
    const DataBlockHeader* h = nullptr;
    store.Find("WXS1", &h);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->version, 5);
    EXPECT_EQ(Payload(store, "WXS1"), "abc");
}

// --- project data ---

TEST_F(DataBlockStoreTest, ProjectDataRoundTrip)
{
    DataBlockStore store;
    // A project that never had data answers an error of its own, unlike an element without user
    // data, which loads empty with NoError.
    EXPECT_EQ(store.LoadFromProject(), APIERR_NOMODULEDATA);
    Fill(store, kBlocks);
    ASSERT_EQ(store.SaveToProject(), NoError);
    const hostapp::StoredData& d = Application::Get().ModuleData().at("");
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.platformSign, GS_WIN_PLATFORM_SIGN);
    EXPECT_EQ(d.bytes, StoreBytes(1, 0, kBlocks));

    DataBlockStore back;
    ASSERT_EQ(back.LoadFromProject(), NoError);
    ExpectBlocks(back, kBlocks);

    back.Clear();
    ASSERT_EQ(back.SaveToProject(), NoError);
    // Saving an empty store leaves the project entry in place with no bytes in it. Loading that
    // entry then succeeds and clears the blocks filled in just before.
    EXPECT_EQ(Application::Get().ModuleData().at("").bytes, "");
    Fill(back, kBlocks);
    ASSERT_EQ(back.LoadFromProject(), NoError);
    EXPECT_EQ(back.BlockCount(), 0u);
}

// --- the configuration file ---

TEST_F(DataBlockStoreTest, FileRoundTrip)
{
    DataBlockStore store;
    Fill(store, kBlocks);
    ASSERT_TRUE(store.WriteFile(kCfgPath.c_str()));
    EXPECT_EQ(woxtest::ReadRealFile(CfgReal()), FileBytes(StoreBytes(1, 0, kBlocks)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(configDir_), {}), 1);  // no temporary file left

    DataBlockStore back;
    bool damaged = true;
    ASSERT_TRUE(back.ReadFile(kCfgPath.c_str(), &damaged));
    EXPECT_FALSE(damaged);
    ExpectBlocks(back, kBlocks);

    back.Clear();
    ASSERT_TRUE(back.WriteFile(kCfgPath.c_str()));
    // Writing a store without blocks succeeds by deleting the file. Reading afterwards answers
    // false with no damage, the same as for a file that never existed.
    EXPECT_FALSE(std::filesystem::exists(CfgReal()));
    EXPECT_FALSE(back.ReadFile(kCfgPath.c_str(), &damaged));
    EXPECT_FALSE(damaged);
}

TEST_F(DataBlockStoreTest, DamagedFilesAreReported)
{
    const std::string good = FileBytes(StoreBytes(1, 0, {{"WXS1", "abc", 1}, {"TB01", "0123456789", 2}}));
    // 16 bytes of file head, 32 of store head, 24 of the first block's header and 8 for its padded
    // "abc" make 80. The second block's 10 bytes are padded to 16, so the file is 80 + 24 + 16 =
    // 120 bytes long and the length field says 104.
    const size_t block2 = 16 + 32 + 24 + 8;  // the second block's header in the file
    using Edit = std::function<void(std::string&)>;
    struct Case {
        const char* name;
        Edit edit;
        bool read;  // the store head was valid, so ReadFile answers true
        size_t blocks;
    };
    // One bad block empties the whole store, the sound first block included; leftover bytes too
    // few for a header keep both blocks. The 0x7FFFFFF0 case is a multiple of 8 and equals its
    // size, so nothing but the check against the end can catch it, and adding the 24-byte header
    // to it would overflow 32 bits. Cutting the length by 8 leaves 8 of the 16 payload bytes.
    // Where ReadFile answers false, the file head or the length was unusable.
    const std::vector<Case> cases = {
        {"negative padded size", [&](std::string& f) { PutInt32(f, block2 + 16, -8); }, true, 0},
        {"odd padded size", [&](std::string& f) { PutInt32(f, block2 + 16, 11); }, true, 0},
        {"size above padded size", [&](std::string& f) { PutInt32(f, block2 + 4, 17); }, true, 0},
        {"negative size", [&](std::string& f) { PutInt32(f, block2 + 4, -1); }, true, 0},
        {"padded size past the end", [&](std::string& f) { PutInt32(f, block2 + 4, 0x7FFFFFF0); PutInt32(f, block2 + 16, 0x7FFFFFF0); }, true, 0},
        {"zero byte in a tag", [&](std::string& f) { f[block2 + 2] = '\0'; }, true, 0},
        {"reserved 16-bit field set", [&](std::string& f) { f[block2 + 14] = 1; }, true, 0},
        {"reserved 32-bit field set", [&](std::string& f) { f[block2 + 21] = 1; }, true, 0},
        {"length cuts a block short", [&](std::string& f) { PutInt32(f, 12, GetInt32(f, 12) - 8); }, true, 0},
        {"half a block header at the end", [&](std::string& f) { f += std::string(10, '\0'); PutInt32(f, 12, GetInt32(f, 12) + 10); }, true, 2},
        {"bad store magic", [&](std::string& f) { f[16 + 24] = 'C'; }, true, 0},
        {"unknown store format", [&](std::string& f) { PutInt32(f, 16, 2); }, true, 0},
        {"format 0 store in the file", [&](std::string& f) { PutInt32(f, 16, 0); }, true, 0},
        {"length beyond the file", [&](std::string& f) { PutInt32(f, 12, GetInt32(f, 12) + 1); }, false, 0},
        {"huge length", [&](std::string& f) { PutInt32(f, 12, 0x7FFFFFFF); }, false, 0},
        {"negative length", [&](std::string& f) { PutInt32(f, 12, -16); }, false, 0},
        {"file cut short", [&](std::string& f) { f.resize(f.size() - 3); }, false, 0},
        {"shorter than its header", [&](std::string& f) { f.resize(15); }, false, 0},
        {"empty file", [&](std::string& f) { f.clear(); }, false, 0},
        {"foreign magic", [&](std::string& f) { f[0] ^= 0x40; }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.edit(bytes);
        woxtest::WriteRealFile(CfgReal(), bytes);
        DataBlockStore store;
        // A block from before the read, which must be gone whatever the damage: the counts below
        // leave no room for it.
        store.SetBlock("OLD_", 1, 1, "x");
        bool damaged = false;
        EXPECT_EQ(store.ReadFile(kCfgPath.c_str(), &damaged), c.read);
        EXPECT_TRUE(damaged);
        EXPECT_EQ(store.BlockCount(), c.blocks);
        EXPECT_EQ(woxtest::ReadRealFile(CfgReal()), bytes);  // reading never touches the file
    }

    woxtest::WriteRealFile(CfgReal(), good);
    DataBlockStore store;
    // Preset to true, so a sound file has to clear the flag.
    bool damaged = true;
    EXPECT_TRUE(store.ReadFile(kCfgPath.c_str(), &damaged));
    EXPECT_FALSE(damaged);
    EXPECT_EQ(store.Tags(), (std::vector<std::string>{"WXS1", "TB01"}));
}

TEST_F(DataBlockStoreTest, FileThatCannotBeOpenedIsDamagedNotMissing)
{
    woxtest::WriteRealFile(CfgReal(), FileBytes(StoreBytes(1, 0, kBlocks)));
    // The file is sound but cannot be opened. Reporting damage lets a caller tell this from a
    // missing file and avoid taking the settings for absent.
    IO::InjectLockedFile(kCfgPath);
    DataBlockStore store;
    bool damaged = false;
    EXPECT_FALSE(store.ReadFile(kCfgPath.c_str(), &damaged));
    EXPECT_TRUE(damaged);
    EXPECT_EQ(store.BlockCount(), 0u);
    IO::InjectLockedFile("");
    EXPECT_TRUE(store.ReadFile(kCfgPath.c_str(), &damaged));
    EXPECT_FALSE(damaged);
}

// Parse adds to what the store holds instead of clearing it first. A tag already there wins over
// the parsed one, and of two parsed copies the earlier wins. Dropping a copy marks the store as
// changed even though the flag was clear before.
TEST_F(DataBlockStoreTest, RepeatedTagKeepsItsFirstCopy)
{
    DataBlockStore store;
    store.SetBlock("TB01", 3, 1, "old");
    store.SetChanged(false);
    const std::string bytes =
        StoreBytes(1, 0, {{"WXS1", "first", 1}, {"TB01", "parsed", 2}, {"WXS1", "second copy", 1}});
    ASSERT_EQ(store.Parse(bytes.data(), int64_t(bytes.size()), GS_WIN_PLATFORM_SIGN, nullptr, nullptr), NoError);
    EXPECT_EQ(store.Tags(), (std::vector<std::string>{"TB01", "WXS1"}));
    EXPECT_EQ(Payload(store, "TB01"), "old") << "a tag the store holds keeps its block";
    EXPECT_EQ(Payload(store, "WXS1"), "first");
    EXPECT_TRUE(store.IsChanged()) << "to be written back with one copy";
}

TEST_F(DataBlockStoreTest, RepeatedRecordInTheFileOverThreeStarts)
{
    // The record written at unload is larger than the first copy, so it moves to the end of
    // the list: behind the second copy, if that were still there.
    woxtest::WriteRealFile(CfgReal(), FileBytes(StoreBytes(1, 0, {{"WXS1", "short", 0}, {"TB01", "tool", 1},
                                                                  {"WXS1", std::string(40, 'o'), 0}})));
    std::string expected = "short";
    // Each round stands for one program start: read, check what the previous round wrote, replace
    // it, write. The first round must find "short" and the second forty times '1'. If a stale copy
    // survived the first write, the next read would pick it up instead of the new record.
    for (char start = '1'; start <= '3'; ++start) {
        SCOPED_TRACE(start);
        DataBlockStore store;
        bool damaged = true;
        ASSERT_TRUE(store.ReadFile(kCfgPath.c_str(), &damaged));
        EXPECT_FALSE(damaged);
        EXPECT_EQ(Payload(store, "WXS1"), expected);
        expected = std::string(40, start);
        store.SetBlock("WXS1", 40, 0, expected.data());
        ASSERT_TRUE(store.WriteFile(kCfgPath.c_str()));
        const std::string file = woxtest::ReadRealFile(CfgReal());
        EXPECT_EQ(file.find("WXS1"), file.rfind("WXS1")) << "one copy is written";
        EXPECT_NE(file.find("TB01"), std::string::npos);
    }
}

// A bare 24-byte header at the very end is passed over silently, whereas 10 stray bytes count as
// damage. An empty block that is written last is therefore lost on the next read, which callers
// must not mistake for a broken file.
TEST_F(DataBlockStoreTest, EmptyLastBlockIsNotReadAndNoDamage)
{
    const std::string bytes = FileBytes(StoreBytes(1, 0, {{"WXS1", "abc", 1}, {"WXEU", "", 1}}));
    woxtest::WriteRealFile(CfgReal(), bytes);
    DataBlockStore store;
    bool damaged = true;
    EXPECT_TRUE(store.ReadFile(kCfgPath.c_str(), &damaged));
    EXPECT_FALSE(damaged);
    EXPECT_EQ(store.Tags(), (std::vector<std::string>{"WXS1"}));
}

TEST_F(DataBlockStoreTest, FailedWriteLeavesTheOldFileWhole)
{
    DataBlockStore store;
    Fill(store, kBlocks);
    ASSERT_TRUE(store.WriteFile(kCfgPath.c_str()));
    const std::string before = woxtest::ReadRealFile(CfgReal());

    // The temporary string is gone after this statement, so the final check also relies on the
    // store having copied the payload.
    store.SetBlock("WXS1", 100, 4, std::string(100, 'n').data());
    // The new file would take 232 bytes: 16 for the file head, 32 for the store head, then blocks
    // of 24, 32 and 128. The three budgets all run out well before that, at the very start or
    // within the heads.
    for (int64_t budget : {0, 10, 40}) {
        SCOPED_TRACE(budget);
        IO::InjectWriteFailure(budget);
        EXPECT_FALSE(store.WriteFile(kCfgPath.c_str()));
        // The injected limit outlives the call, so it is lifted before the next round and before
        // the final write, which has to succeed.
        IO::InjectWriteFailure(-1);
        EXPECT_EQ(woxtest::ReadRealFile(CfgReal()), before);
        EXPECT_FALSE(std::filesystem::exists(CfgReal() + ".tmp"));
    }
    EXPECT_TRUE(store.WriteFile(kCfgPath.c_str()));
    DataBlockStore back;
    ASSERT_TRUE(back.ReadFile(kCfgPath.c_str()));
    EXPECT_EQ(Payload(back, "WXS1"), std::string(100, 'n'));
}

TEST_F(DataBlockStoreTest, UnmappedPathIsNoFile)
{
    DataBlockStore store;
    Fill(store, kBlocks);
    EXPECT_FALSE(store.WriteFile("q:\\nowhere\\WoxbuilderMain.cfg"));
    bool damaged = true;
    // A path that leads nowhere is treated like a missing file: no result, but no damage reported
    // either.
    EXPECT_FALSE(store.ReadFile("q:\\nowhere\\WoxbuilderMain.cfg", &damaged));
    EXPECT_FALSE(damaged);
}

// --- string lists ---

TEST_F(DataBlockStoreTest, StringListRoundTrip)
{
    const std::vector<std::vector<std::string>> lists = {
        {}, {""}, {"a"}, {"four", "", "seven!!", std::string("nul\0inside", 10)}, {std::string(300, 'z'), "b"},
    };
    for (const auto& list : lists) {
        // A call without a buffer answers the size needed. A buffer even one byte short gets 0, so
        // callers can measure first, allocate, then write.
        const int32_t size = SerializeStringList(list, nullptr, 0);
        EXPECT_EQ(size % 8, 0);
        // Filled with a non-zero byte, so that reading back cannot depend on memory that happened
        // to be zero.
        std::string buffer(size_t(size), '\x55');
        std::string tooSmall(size_t(size), '\0');
        EXPECT_EQ(SerializeStringList(list, tooSmall.data(), size - 1), 0);
        ASSERT_EQ(SerializeStringList(list, buffer.data(), size), size);
        // The old entry must vanish: reading replaces the list, also when the block holds no
        // strings.
        std::vector<std::string> back = {"old"};
        EXPECT_EQ(StringListFromBlock(back, buffer.data(), size), size);
        EXPECT_EQ(back, list);
    }
}

TEST_F(DataBlockStoreTest, StringListFromDamagedBlocks)
{
    std::string good(64, '\0');
    // The layout follows from the size: a 16-byte head with the count at 0 and the total at 4,
    // then a 4-byte length and the bare characters for each string. That is 16 + 4 + 2 + 4 + 3 =
    // 29, padded to 32. The second length thus sits at offset 22, where the cases below patch it.
    ASSERT_EQ(SerializeStringList({"ab", "cde"}, good.data(), 64), 32);
    good.resize(32);
    struct Case {
        const char* name;
        std::function<void(std::string&)> edit;
        int32_t available;  // -1: the block's size
        int32_t result;
        std::vector<std::string> strings;
    };
    // Where the bytes run out, strings come back empty: after "cde" 3 bytes remain, too few for
    // another length. A huge count is capped at (32 - 16) / 4 = 4 strings. A length past the total
    // leaves its string empty and still answers 32, but a negative count or length, or a total
    // that is under 16 or above the available bytes, rejects the block with 0 and no strings.
    const std::vector<Case> cases = {
        {"more strings claimed than held", [](std::string& b) { PutInt32(b, 0, 3); }, -1, 32, {"ab", "cde", ""}},
        {"huge count is capped by the bytes", [](std::string& b) { PutInt32(b, 0, 0x7FFFFFFF); }, -1, 32, {"ab", "cde", "", ""}},
        {"negative count", [](std::string& b) { PutInt32(b, 0, -1); }, -1, 0, {}},
        {"negative length", [](std::string& b) { PutInt32(b, 22, -5); }, -1, 0, {}},
        {"length past the total", [](std::string& b) { PutInt32(b, 22, 1000); }, -1, 32, {"ab", ""}},
        {"total below the head", [](std::string& b) { PutInt32(b, 4, 8); }, -1, 0, {}},
        {"total beyond what is there", [](std::string& b) { PutInt32(b, 4, 40); }, -1, 0, {}},
        {"fewer than 16 bytes", [](std::string&) {}, 15, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string block = good;
        c.edit(block);
        std::vector<std::string> strings = {"old"};
        const int32_t available = c.available < 0 ? int32_t(block.size()) : c.available;
        EXPECT_EQ(StringListFromBlock(strings, block.data(), available), c.result);
        EXPECT_EQ(strings, c.strings);
    }
    std::vector<std::string> strings = {"old"};
    // A null block is refused whatever size is claimed, and the list is still emptied.
    EXPECT_EQ(StringListFromBlock(strings, nullptr, 100), 0);
    EXPECT_TRUE(strings.empty());
}

}  // namespace
