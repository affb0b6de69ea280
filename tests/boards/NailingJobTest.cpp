// The nailing job's settings record "WENA": its bytes, its defaults, how a stored record is
// read over them and how it is written; the job's set-up and the parts not made yet.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "boards/NailingJob.h"
#include "pieces/PlankList.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Goes through memcpy so that the offset needs no alignment; the buffer must already reach offset
// + 8, as nothing here grows it.
void PutDouble(Bytes& b, size_t offset, double v) { std::memcpy(b.data() + offset, &v, sizeof v); }

double GetDouble(const Bytes& b, size_t offset)
{
    double v = 0;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// The defaults, laid out by hand from the record's table of offsets.
Bytes DefaultBytes()
{
    // What is not set below stays zero, the target list from byte 80 included, so comparing whole
    // records also checks the gaps between fields.
    Bytes b(376, 0);
    const std::pair<size_t, double> reals[] = {
        {8, 0.1},    {16, 0.2},  {24, 0.2},  {32, 0.01}, {40, 0.025}, {48, 0.01},
        {56, 0.025}, {64, 0.05}, {72, 0.2},  {344, 0.0}, {352, 0.0},  {360, 0.02}, {368, 0.05},
    };
    for (const auto& r : reals)
        PutDouble(b, r.first, r.second);
    b[336] = 1;
    return b;
}

// Copies the record's raw memory, padding included; a match with DefaultBytes therefore also fixes
// sizeof at 376.
Bytes BytesOf(const NailingSettings& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&s);
    return Bytes(p, p + sizeof s);
}

// Every byte its own value, with the reals at their offsets set to plain lengths, so that
// a byte out of place shows.
Bytes PatternBytes(size_t size)
{
    Bytes b(size);
    // The filler runs through 'A' to 'Z' and is never zero, so the target list in bytes 80 to 335
    // has no terminator unless the caller puts one in.
    for (size_t i = 0; i < size; ++i)
        b[i] = static_cast<unsigned char>(0x41 + i % 26);
    // Only reals that fit whole are written: at size 12 the one at 8 would end at 16, so bytes 8
    // to 11 keep their letters.
    for (size_t off = 8; off < 80 && off + 8 <= size; off += 8)
        PutDouble(b, off, 0.3 + double(off) / 1000);
    for (size_t off = 344; off + 8 <= std::min<size_t>(size, 376); off += 8)
        PutDouble(b, off, 0.4 + double(off) / 1000);
    return b;
}

class NailingJobTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Writing null with length 0 leaves no stored record, so a test that stores nothing loads
        // the plain defaults.
        WoxSettings().WritePref(NailingSettings::kTag, 0, 0, nullptr, 0);
    }
    static void Store(const Bytes& b)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(WoxSettings().WritePref(NailingSettings::kTag, int32_t(b.size()), 0, b.data(), 1));
    }
    static Bytes Stored()
    {
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().ReadPref(NailingSettings::kTag, &header, 1);
        // No record gives an empty vector, which a comparison with expected bytes reports as a
        // mismatch.
        if (data == nullptr)
            return {};
        return Bytes(data, data + header->size);
    }
    static Bytes Loaded()
    {
        NailingSettings s;
        std::memset(static_cast<void*>(&s), 0xEE, sizeof s);  // nothing of this may survive
        CWoxNailingJob::LoadSettings(s);
        return BytesOf(s);
    }
};

TEST_F(NailingJobTest, DefaultsAreTheRecordsBytes)
{
    EXPECT_EQ(BytesOf(NailingSettings()), DefaultBytes());
    EXPECT_EQ(Loaded(), DefaultBytes()) << "no stored record: exactly the defaults";
}

TEST_F(NailingJobTest, StoredRecordOverTheDefaults)
{
    struct Row {
        const char* name;
        Bytes stored;
        Bytes expected;
    };
    std::vector<Row> rows;
    {
        Bytes whole = PatternBytes(376);
        PutDouble(whole, 360, 0.03);
        // Byte 335 is the last of the target list; with a zero there the loader's own cut changes
        // nothing and the record must come back byte for byte.
        whole[335] = 0;
        rows.push_back({"a whole record is taken as it is", whole, whole});
    }
    {
        Bytes shorter = PatternBytes(344);
        shorter[335] = 0;
        Bytes expected = shorter;
        const Bytes defaults = DefaultBytes();
        // The stored block ends just before the last four reals, so their 32 bytes come from the
        // defaults.
        expected.insert(expected.end(), defaults.begin() + 344, defaults.end());
        rows.push_back({"344 bytes: 344 to 375 keep 0, 0, 0.02, 0.05", shorter, expected});
    }
    {
        Bytes tiny = PatternBytes(12);
        Bytes expected = DefaultBytes();
        // The real at 8 ends up mixed: bytes 8 to 11 from the block, 12 to 15 still from the
        // default 0.1.
        std::memcpy(expected.data(), tiny.data(), tiny.size());
        rows.push_back({"a block ending inside a field overrides only its bytes", tiny, expected});
    }
    {
        Bytes longer = PatternBytes(400);
        longer[335] = 0;
        PutDouble(longer, 360, 0.03);
        rows.push_back({"a longer block gives its first 376 bytes", longer, Bytes(longer.begin(), longer.begin() + 376)});
    }
    {
        Bytes unterminated = PatternBytes(376);
        PutDouble(unterminated, 360, 0.03);
        Bytes expected = unterminated;
        expected[335] = 0;
        rows.push_back({"a target list without terminator is cut at its last byte", unterminated, expected});
    }
    // Pairs of stored and loaded margin: values under 0.001, zero and negative ones included, are
    // raised to it, while 0.001 itself and 0.0011 stay.
    const std::pair<double, double> margins[] = {{0.0005, 0.001}, {0.0, 0.001}, {-1.0, 0.001}, {0.001, 0.001},
                                                 {0.0011, 0.0011}};
    for (const auto& m : margins) {
        Bytes b = DefaultBytes();
        PutDouble(b, 360, m.first);
        Bytes expected = b;
        PutDouble(expected, 360, m.second);
        rows.push_back({"the board margin is at least 0.001", b, expected});
    }
    // Each row is stored over the one before, so the 344-byte block after the 376-byte one also
    // shows that no old tail is read.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Store(r.stored);
        const Bytes loaded = Loaded();
        // The size is checked first because the loop indexes both vectors by it; comparing byte by
        // byte names the offset that differs.
        ASSERT_EQ(loaded.size(), 376u);
        for (size_t i = 0; i < loaded.size(); ++i)
            ASSERT_EQ(loaded[i], r.expected[i]) << "byte " << i;
    }
}

TEST_F(NailingJobTest, UnterminatedListReadsAsOneText)
{
    Bytes b = DefaultBytes();
    // Fills the whole list, bytes 80 to 335, so the 256th 'x' has to give way to the terminator
    // and 255 remain.
    std::memset(b.data() + 80, 'x', 256);
    b[336] = 0;  // a zero right after the field would hide an overrun
    Store(b);
    CWoxNailingJob job;
    EXPECT_EQ(std::string(job.Settings().target_layers), std::string(255, 'x'));
    EXPECT_EQ(job.Settings().remove_existing, 0);
}

TEST_F(NailingJobTest, WrittenRecordStartsWithZero)
{
    NailingSettings s;
    s.reserved0 = 0x1234;
    s.spacing_edge = 0.15;
    s.board_nailing = 1;
    // The literals are split because a hex escape takes every hex digit that follows: "\x01B"
    // would be read as one character.
    std::strcpy(s.target_layers, "\x01" "Studs\t\x01" "Battens");
    s.Write();

    const DataBlockHeader* header = nullptr;
    ASSERT_NE(WoxSettings().ReadPref(NailingSettings::kTag, &header, 1), nullptr);
    EXPECT_EQ(header->size, 376);
    EXPECT_EQ(header->version, 0);
    Bytes expected = BytesOf(s);
    // Only the first four bytes, where reserved0 lies, differ between the caller's record and the
    // stored one.
    std::memset(expected.data(), 0, 4);
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(s.reserved0, 0x1234) << "the caller's record is left as it was";
    // Reads the stored bytes directly, which ties spacing_edge to offset 8 without relying on the
    // struct's layout.
    EXPECT_EQ(GetDouble(Stored(), 8), 0.15);

    CWoxNailingJob job;
    EXPECT_EQ(BytesOf(job.Settings()), expected) << "what is written is read back";
}

TEST_F(NailingJobTest, ConstructedFromTheStoredRecord)
{
    Bytes b = DefaultBytes();
    // Both changed bytes differ from the defaults (0.2 at 16, zero at 338), so a constructor that
    // ignored the stored record would fail here.
    PutDouble(b, 16, 0.35);
    b[338] = 1;
    Store(b);
    CWoxNailingJob job;
    EXPECT_EQ(BytesOf(job.Settings()), b);
    EXPECT_TRUE(job.Boards().empty());
    EXPECT_TRUE(job.Planks().empty());
    EXPECT_TRUE(job.Lines().empty());
    EXPECT_TRUE(job.FreeAreas().empty());
}

// A job without pieces has nothing to remove and nothing to nail: both calls return.
TEST_F(NailingJobTest, AJobWithoutPiecesDoesNothing)
{
    CWoxNailingJob job;
    // Both kinds of nailing are switched on, so that Run has the empty piece lists to cope with
    // and not merely disabled settings.
    job.Settings().board_nailing = 1;
    job.Settings().plank_nailing = 1;
    EXPECT_NO_THROW(job.RemoveAutoNails());
    EXPECT_NO_THROW(job.Run());
    EXPECT_TRUE(job.Boards().empty());
}

}  // namespace
