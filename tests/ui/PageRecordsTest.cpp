// The plank palette's page records and the machining palette's joint record, read from the
// configuration file: a real stored not finite takes its default, every other byte is read
// as stored. One table over every record, each real of it damaged in turn.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "machining/JointSettings.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"
#include "ui/machining/JointRecord.h"
#include "ui/plank/ConvertPage.h"
#include "ui/plank/GroTool.h"
#include "ui/plank/JoinBalkTool.h"
#include "ui/plank/JoinSideTool.h"
#include "ui/plank/PageRecords.h"
#include "ui/plank/PlankDef.h"

namespace {

class PageRecords : public woxtest::HostFixture {};

template <class T>
std::string BytesOf(const T& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

double RealAt(const std::string& bytes, size_t offset)
{
    double v = 0.0;
    std::memcpy(&v, &bytes[offset], sizeof v);
    return v;
}

void PutReal(std::string& bytes, size_t offset, double v) { std::memcpy(&bytes[offset], &v, sizeof v); }

struct RecordRow {
    const char* tag;
    std::string defaults;          // the record as the page starts it
    std::vector<size_t> reals;     // offsets of its float64 fields
    // The record read from the configuration; false when the reader took nothing.
    std::function<bool(std::string&)> read;
};

// Offsets of the I-beam oversizes' reals in the groove record, and of the presets' in TBAE.
std::vector<size_t> GrooveReals()
{
    std::vector<size_t> r{8, 16, 24, 32, 40, 48, 56, 64, 72, 80};
    for (size_t part = 0; part < 3; ++part)
        for (size_t field = 0; field < 4; ++field)
            r.push_back(152 + 40 * part + 8 * field);
    return r;
}

std::vector<size_t> PlankDefReals()
{
    std::vector<size_t> r{32, 40, 56, 64, 72, 80, 216};
    for (size_t preset = 0; preset < 20; ++preset)
        for (size_t field = 0; field < 3; ++field)
            r.push_back(344 + 120 * preset + 64 + 8 * field);
    return r;
}

template <class T>
std::function<bool(std::string&)> ReadBy()
{
    return [](std::string& out) {
        T r;
        const bool taken = r.Read();
        out = BytesOf(r);
        return taken;
    };
}

std::function<bool(std::string&)> ReadJoint(const char* tag)
{
    return [tag](std::string& out) {
        CWoxJointSettings r;
        const bool taken = ReadJointRecord(tag, r);
        out = BytesOf(r);
        return taken;
    };
}

TEST_F(PageRecords, RealsThatAreNotFiniteTakeTheirDefaults)
{
    AddEditSettings plankDef;
    plankDef.SetDefaults();
    const std::vector<size_t> joint{8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  96,  104,
                                    112, 152, 168, 184, 192, 200, 208, 224, 232, 240, 248, 256};
    const RecordRow records[] = {
        {"TBAD", BytesOf(AdjustSettings()), {0, 104}, ReadBy<AdjustSettings>()},
        {"TBBA", BytesOf(BalkSettings()), {8, 16, 24, 32, 40, 48, 56, 72, 104}, ReadBy<BalkSettings>()},
        {"TBGR", BytesOf(GrooveSettings()), GrooveReals(), ReadBy<GrooveSettings>()},
        {"TBCO", BytesOf(ConvertSettings()), {}, ReadBy<ConvertSettings>()},
        {"TBAE", BytesOf(plankDef), PlankDefReals(),
         [](std::string& out) {
             AddEditSettings r;
             r.Read();
             out = BytesOf(r);
             return true;
         }},
        {"TBJE", std::string(8, '\0'), {0},
         [](std::string& out) {
             double gap = 0.0;
             const bool taken = ReadJoinEndGap(gap);
             out.assign(reinterpret_cast<const char*>(&gap), sizeof gap);
             return taken;
         }},
        {"TBSI", BytesOf(CWoxJointSettings()), joint, ReadJoint("TBSI")},
        {"WOJS", BytesOf(CWoxJointSettings()), joint, ReadJoint("WOJS")},
    };
    const double kBad[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                           HUGE_VAL, -HUGE_VAL};
    for (const RecordRow& rec : records) {
        SCOPED_TRACE(rec.tag);
        // A whole record of the defaults, every real a finite value of its own.
        std::string good = rec.defaults;
        for (size_t i = 0; i < rec.reals.size(); ++i)
            PutReal(good, rec.reals[i], 0.001 * double(i + 1));
        WoxSettings().WritePref(rec.tag, int32_t(good.size()), 0, good.data(), 1);
        std::string read;
        ASSERT_TRUE(rec.read(read));
        EXPECT_EQ(read, good) << "a sound record is read as stored";
        for (size_t at : rec.reals) {
            for (double bad : kBad) {
                SCOPED_TRACE(testing::Message() << "the real at " << at << " stored as " << bad);
                std::string damaged = good;
                PutReal(damaged, at, bad);
                WoxSettings().WritePref(rec.tag, int32_t(damaged.size()), 0, damaged.data(), 1);
                rec.read(read);
                ASSERT_EQ(read.size(), good.size());
                EXPECT_EQ(RealAt(read, at), RealAt(rec.defaults, at));
                std::string expected = good;
                PutReal(expected, at, RealAt(rec.defaults, at));
                EXPECT_EQ(read, expected) << "every other byte as stored";
            }
        }
        WoxSettings().WritePref(rec.tag, 0, 0, nullptr, 0);
    }
}

// The convert page's back-link: the plank's GUID from a block of version 0 at least a GUID
// long; written as 32 bytes, the GUID then zeros.
TEST_F(PageRecords, ConvertBackLink)
{
    const API_Guid plank{0x11223344, 0x5566, 0x7788, 1, 2, {3, 4, 5, 6, 7, 8}};
    DataBlockStore written;
    WriteConvertLink(written, plank);
    const DataBlockHeader* header = nullptr;
    const char* block = written.Find(kConvertLinkTag, &header);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(header->size, 32);
    EXPECT_EQ(header->version, 0);
    EXPECT_EQ(std::memcmp(block, &plank, sizeof plank), 0);
    EXPECT_EQ(std::string(block + 16, 16), std::string(16, '\0'));
    const std::string guid(reinterpret_cast<const char*>(&plank), sizeof plank);
    const struct {
        const char* name;
        std::string bytes;  // empty: no block
        int32_t version;
        bool taken;
    } rows[] = {
        {"none", "", 0, false},
        {"the GUID alone", guid, 0, true},
        {"32 bytes", guid + std::string(16, 'z'), 0, true},
        {"shorter than a GUID", guid.substr(0, 15), 0, false},
        {"another version", guid, 1, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        DataBlockStore store;
        if (!r.bytes.empty())
            store.SetBlock(kConvertLinkTag, int32_t(r.bytes.size()), r.version, r.bytes.data());
        API_Guid got{1, 1, 1, 1, 1, {1, 1, 1, 1, 1, 1}};
        EXPECT_EQ(ReadConvertLink(store, got), r.taken);
        EXPECT_EQ(got, r.taken ? plank : APINULLGuid);
    }
}

}  // namespace
