// Joint operation records: the classes of the type codes, targets, the stored layouts read
// and written byte for byte, the older tenon layout, mirroring, and the damaged blocks the
// container discards.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "HostApp.h"
#include "HostUi.h"
#include "McPlankFixture.h"
#include "OpTestSupport.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/body/PlankBody.h"
#include "shell/DataBlockStore.h"
#include "shell/MemBuffers.h"

namespace woxtest {
namespace {

using OpPtr = std::unique_ptr<CWoxOpBase>;

// Runs while the constants below are initialised, before a test's SetUp, so it may not rely on the
// fixture.
API_Guid GuidOf(const char* text)
{
    API_Guid g;
    GS::StringToGuid(text, g);
    return g;
}

// Two different GUIDs that no test here makes a piece for. The operations only store, compare and
// write them, so a test can name a partner without having one in the host.
const API_Guid kG1 = GuidOf("11111111-2222-3333-4444-555555555555");
const API_Guid kG2 = GuidOf("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");

// The record of the operation as written.
std::string Written(CWoxOpBase& op)
{
    // Flatten copies to a bare pointer and cannot enlarge the string, so the string takes its size
    // from Total first. An operation that holds no record gives an empty string.
    CMemWriter w(64);
    op.WriteData(w);
    std::string out(size_t(w.Total()), '\0');
    w.Flatten(out.data());
    return out;
}

// An operation of the type read from a record of that many bytes.
OpPtr ReadOp(int32_t type, const std::string& record)
{
    OpPtr op(CWoxOpBase::CreateInstance(type));
    // The record does not say what kind it is, so dataSize has to be set before LoadOpData: a cut,
    // for instance, takes 112 bytes as its main record and 8 as its linked one. In a stored block
    // this number comes from the operation's head.
    op->dataSize = int32_t(record.size());
    CMemReader r(record.data(), int32_t(record.size()));
    // A refused size throws from here. The operation already belongs to the unique_ptr, so it is
    // freed on the way out.
    op->LoadOpData(r);
    return op;
}

// The host fixture is needed for the report log and for the planks some tests create. The block
// helpers work on a store of their own, so they also serve a container that has no piece.
class OpRecords : public McPlankFixture {
protected:
    static size_t LogLinesWith(const std::string& text)
    {
        const auto& lines = hostapp::HostUi::Get().ReportLines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // The container of a piece over a block of these bytes and version.
    static void LoadBlock(CWoxOpContainer& ops, const std::string& bytes, int32_t version = 0)
    {
        // The store lives for this call only, while the tests go on reading and saving the
        // operations afterwards, so what the container keeps has to be its own.
        DataBlockStore store;
        store.SetBlock(kOpContainerTag, int32_t(bytes.size()), version, bytes.data());
        ops.Load(store);
    }
    static std::string SavedBlock(CWoxOpContainer& ops)
    {
        DataBlockStore store;
        ops.Save(store);
        const DataBlockHeader* h = nullptr;
        const char* p = store.Find(kOpContainerTag, &h);
        // A missing block comes back as an empty string, and the header is read only when Find
        // gave a block. The bytes are copied out before the store goes.
        return p != nullptr ? std::string(p, size_t(h->size)) : std::string();
    }
};

TEST_F(OpRecords, CreateInstanceKnowsFiveTypeCodes)
{
    // In order these are cut, tenon, lap, side cut and groove. A new instance holds no record and
    // no target until LoadOpData or one of the setters fills it.
    for (int32_t type : {1, 4, 5, 6, 7}) {
        OpPtr op(CWoxOpBase::CreateInstance(type));
        EXPECT_EQ(op->type, type);
        EXPECT_FALSE(op->HasMainRecord());
        EXPECT_TRUE(op->targets.empty());
    }
    // The gap between 1 and 4, and the values just outside the range, must throw rather than give
    // a null pointer. ADD_FAILURE is reached only when nothing was thrown.
    for (int32_t type : {0, 2, 3, 8, -1}) {
        try {
            OpPtr op(CWoxOpBase::CreateInstance(type));
            ADD_FAILURE() << type;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CWoxOpBase::CreateInstance - bad type");
        }
    }
}

TEST_F(OpRecords, AddTargetSkipsAListedPairAndMakeLinkedDoesNot)
{
    // A target is the pair of GUID and partner id. Of the four calls only the second repeats both,
    // so three targets remain.
    CWoxOpCut cut;
    ASSERT_NE(cut.AddTarget(kG1, 3), nullptr);
    EXPECT_EQ(cut.AddTarget(kG1, 3), nullptr) << "the same GUID and id";
    EXPECT_NE(cut.AddTarget(kG1, 4), nullptr) << "another id";
    EXPECT_NE(cut.AddTarget(kG2, 3), nullptr) << "another GUID";
    EXPECT_EQ(cut.targets.size(), 3u);

    CWoxOpTenon tenon;
    // A main record is set first so that the test can see MakeLinked drop it. The two equal calls
    // then show that it appends without looking for a listed pair.
    tenon.SetData(1, CWoxJointSettings());
    tenon.MakeLinked(kG1, 2);
    tenon.MakeLinked(kG1, 2);
    EXPECT_EQ(tenon.data, nullptr) << "the main record went";
    EXPECT_EQ(tenon.targets.size(), 2u);
}

// Every record as stored comes back byte for byte, and reading sizes the class does not
// take fails with the class's text.
struct SizeCase {
    int32_t type;
    // The first size is the main record, the shorter ones belong to linked operations, and 0 means
    // that no record is stored. A cut does not accept 0.
    std::vector<int32_t> accepted;
    // Sizes close to a valid one or belonging to another class, such as 183, one byte short of the
    // older tenon record, or 112, the cut's size offered to a lap.
    std::vector<int32_t> refused;
    const char* text;
};

TEST_F(OpRecords, RecordSizesEachClassTakes)
{
    // The tenon also takes 184 bytes, but that older layout is written back as 272 and so cannot
    // come back unchanged. It has its own test below.
    const SizeCase cases[] = {
        {1, {112, 8}, {0, 16, 111, 272}, "CWoxOpCut::LoadOpData"},
        {4, {272, 0}, {8, 183, 264}, "CWoxOpTenon::LoadOpData"},
        {5, {72, 16, 0}, {8, 56, 112}, "CWoxOpLap::LoadOpData"},
        {6, {160, 0}, {8, 152}, "CWoxOpSideCut::LoadOpData"},
        {7, {152, 0}, {8, 160}, "CWoxOpGro::LoadOpData"},
    };
    for (const SizeCase& c : cases) {
        for (int32_t size : c.accepted) {
            std::string record(size_t(size), '\0');
            // Byte i holds i * 7 + 1 cut to a char: 1, 8, 15 and so on. Values repeat only after
            // 256 bytes, so a field that is shifted or left out shows in the comparison.
            for (size_t i = 0; i < record.size(); ++i)
                record[i] = char(i * 7 + 1);
            // Without the mark, loading would copy the height switch over the width switch and the
            // bytes would no longer match.
            if (c.type == 4 && size == 272)
                record[1] = 1;  // the current layout: read as it stands
            // A main lap is written with 0 in its first byte and 56 at byte 4, whatever was read.
            // The input gets these values beforehand so that it can match; 16 bytes before the
            // settings and 56 of settings make the 72.
            if (c.type == 5 && size == 72) {
                record[0] = 0;
                const int32_t lapSize = 56;
                std::memcpy(&record[4], &lapSize, 4);
            }
            OpPtr op = ReadOp(c.type, record);
            // This is patched after reading on purpose: the loader gets pattern bytes in the size
            // field and must not mind, while the writer puts 264 there, the 272 bytes less the 8
            // in front of the settings.
            if (c.type == 4 && size == 272) {
                const int32_t settingsSize = 264;
                std::memcpy(&record[4], &settingsSize, 4);
            }
            EXPECT_EQ(Written(*op), record) << c.type << " size " << size;
        }
        for (int32_t size : c.refused) {
            try {
                // The refused records are all zeros, so the size alone has to cause the exception.
                ReadOp(c.type, std::string(size_t(size), '\0'));
                ADD_FAILURE() << c.type << " size " << size;
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.text) << size;
            }
        }
    }
}

// The older tenon record: the joint settings' first 176 bytes, the side at 176.
struct OlderTenonCase {
    const char* name;
    // The kind goes into the stored record; the width and its switch below are what is expected
    // after reading.
    int32_t kind;
    double bottomwidth;
    uint8_t fixedwidth;
};

TEST_F(OpRecords, OlderTenonRecordIsConvertedAndWrittenInTheCurrentLayout)
{
    const OlderTenonCase cases[] = {
        {"dovetail takes the side border as its width", 2, 0.012, 1},
        {"balk wedge likewise", 4, 0.012, 1},
        {"tenon keeps no width", 1, 0.0, 0},
        {"hidden shoe keeps no width", 3, 0.0, 0},
    };
    for (const OlderTenonCase& c : cases) {
        // The border and the find value lie within the first 176 bytes and must survive. The
        // anchor lies behind them, so its 5 must not come through.
        CWoxJointSettings s;
        s.kind = c.kind;
        s.len = 0.06;
        s.borderside = 0.012;
        s.follow = 1;
        s.expandopfind = 0.25;
        s.anchor = 5;
        // 176 bytes of settings and 8 more make the 184 of the older layout. The filler 0x5A would
        // show up in the settings if the loader took more than the side byte from the tail.
        std::string record = BytesOf(&s, 176) + std::string(8, '\x5A');
        record[176] = 1;  // at the begin
        OpPtr op = ReadOp(4, record);
        auto& tenon = static_cast<CWoxOpTenon&>(*op);
        ASSERT_NE(tenon.data, nullptr) << c.name;
        EXPECT_EQ(tenon.data->side, 1) << c.name;
        EXPECT_EQ(tenon.data->settings.bottomwidth, c.bottomwidth) << c.name;
        EXPECT_EQ(tenon.data->settings.fixedwidth, c.fixedwidth) << c.name;
        EXPECT_EQ(tenon.data->settings.expandopfind, 0.25) << "bytes up to 175 are kept";
        EXPECT_EQ(tenon.data->settings.anchor, 0) << "the rest starts at 0";
        // Side 1 is the begin, which Direction gives as -1.
        EXPECT_EQ(tenon.Direction(nullptr), -1);
        const std::string out = Written(tenon);
        ASSERT_EQ(out.size(), 272u);
        EXPECT_EQ(out[0], 1);
        EXPECT_EQ(out[1], 1) << "the layout mark";
        int32_t size = 0;
        std::memcpy(&size, &out[4], 4);
        EXPECT_EQ(size, 264);
        // The settings now start at byte 8 instead of 0. Their first 176 bytes are unchanged even
        // for a dovetail, because the converted width lies behind them.
        EXPECT_EQ(out.substr(8, 176), record.substr(0, 176)) << c.name;
    }
}

TEST_F(OpRecords, CurrentTenonWithoutLayoutMarkTakesTheHeightSwitchForTheWidth)
{
    // The zeroed record has layout 0, so the height switch is copied to the width switch on
    // reading. The same record with layout 1 keeps its width switch at 0.
    WoxOpTenonRecord r = Zeroed<WoxOpTenonRecord>();
    r.settingsSize = 264;
    r.settings.kind = 1;
    r.settings.fixedheight = 1;
    OpPtr op = ReadOp(4, BytesOf(&r, sizeof r));
    EXPECT_EQ(static_cast<CWoxOpTenon&>(*op).data->settings.fixedwidth, 1);
    r.layout = 1;
    op = ReadOp(4, BytesOf(&r, sizeof r));
    EXPECT_EQ(static_cast<CWoxOpTenon&>(*op).data->settings.fixedwidth, 0) << "a marked record is read as it is";
}

TEST_F(OpRecords, LapWrittenFromMemoryHasAZeroFirstByteAndItsSize)
{
    CWoxOpLap lap;
    WoxLapSettings s = Patterned<WoxLapSettings>(3);
    lap.SetData(1, s);
    // Wrong values are put in memory on purpose: the writer must store its own 0 and 56 and not
    // what the record holds.
    lap.data->zero0 = 0x77;
    lap.data->settingsSize = 12345;
    const std::string out = Written(lap);
    ASSERT_EQ(out.size(), 72u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1);
    int32_t size = 0;
    std::memcpy(&size, &out[4], 4);
    EXPECT_EQ(size, 56);
    EXPECT_EQ(out.substr(16), BytesOf(&s, sizeof s));

    CWoxOpLap linked;
    linked.SetLinked(-1, kG1, 4);
    // A linked lap has its direction in byte 0, where -1 is stored as 0xFF; a main lap has it in
    // byte 1. The length 16 is passed because the literal contains zero bytes and would otherwise
    // end at the first.
    EXPECT_EQ(Written(linked), std::string("\xFF\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(linked.Direction(nullptr), -1);
}

TEST_F(OpRecords, CutWithoutRecordsLiesAtTheBegin)
{
    CWoxOpCut cut;
    // With neither record to ask, the cut falls back to the begin. The list shows that as -1000,
    // and the end as 1000.
    EXPECT_EQ(cut.Direction(nullptr), -1);
    WoxOpListInfo entry;
    cut.GetListInfo(nullptr, entry);
    EXPECT_EQ(entry.pos, -1000.0);
    EXPECT_STREQ(entry.name, "Joint");
    EXPECT_EQ(Written(cut), "");
}

TEST_F(OpRecords, MirrorAndUnmirror)
{
    CWoxOpCut cut;
    cut.SetLinked(1, kG1, 2);
    // The main record is attached directly so that the cut holds both records with opposite sides.
    // One Mirror call then has to turn both: 0 becomes 1 in the main record and 1 becomes 0 in the
    // linked one.
    cut.data = new WoxOpCutRecord(Zeroed<WoxOpCutRecord>());
    EXPECT_EQ(cut.Mirror(nullptr), 0);
    EXPECT_EQ(cut.data->side, 1);
    EXPECT_EQ(cut.linkData->side, 0);
    EXPECT_EQ(cut.Mirror(nullptr), 0);
    EXPECT_EQ(cut.linkData->side, 1) << "turned back";
    // The return value 1 asks for the operation's removal, while 0 lets it stay. The side is left
    // as it was.
    EXPECT_EQ(cut.Unmirror(nullptr), 1) << "removed, its machinings kept";
    EXPECT_EQ(cut.linkData->side, 1);
    EXPECT_EQ(LogLinesWith("CWoxOpCut: Unmirror not supported - operations removed"), 1u);

    CWoxOpTenon tenon;
    tenon.SetData(0, CWoxJointSettings());
    // For a tenon both calls turn the side over, so the second undoes the first. For the lap below
    // only Mirror changes the end.
    EXPECT_EQ(tenon.Unmirror(nullptr), 0);
    EXPECT_EQ(tenon.data->side, 1);
    EXPECT_EQ(tenon.Mirror(nullptr), 0);
    EXPECT_EQ(tenon.data->side, 0);

    // A lap's turn 2 and 4 are each other's mirror image, and so are its margins D and E.
    for (const auto& [cutside, mirrored] : {std::pair<int32_t, int32_t>{2, 4}, {4, 2}, {1, 1}, {3, 3}}) {
        WoxLapSettings s = Zeroed<WoxLapSettings>();
        s.cutside = cutside;
        // Without adjust the lap would report direction 0 and the last check of this loop could
        // not see the turn.
        s.adjust = 1;
        s.d = 0.01;
        s.e = 0.02;
        CWoxOpLap lap;
        lap.SetData(1, s);
        EXPECT_EQ(lap.Unmirror(nullptr), 0);
        EXPECT_EQ(lap.data->lap.cutside, mirrored);
        // For turn 2 or 4 the margins change places, so d goes from 0.01 to 0.02. Turns 1 and 3
        // are their own mirror image and keep both margins.
        EXPECT_EQ(lap.data->lap.d, cutside == mirrored ? 0.01 : 0.02) << cutside;
        EXPECT_EQ(lap.data->direction, 1) << "across, the end stays";
        EXPECT_EQ(lap.Mirror(nullptr), 0);
        EXPECT_EQ(lap.Direction(nullptr), -1) << "end for end";
    }
    CWoxOpSideCut side;
    CWoxOpGro groove;
    // The sum is 0 when none of the four calls asks for removal.
    EXPECT_EQ(side.Mirror(nullptr) + side.Unmirror(nullptr) + groove.Mirror(nullptr) + groove.Unmirror(nullptr), 0);
}

TEST_F(OpRecords, DirectionsOfMainAndLinkedOperations)
{
    WoxLapSettings s = Zeroed<WoxLapSettings>();
    CWoxOpLap lap;
    lap.SetData(1, s);
    // The stored direction is 1, yet 0 is reported until adjust is set.
    EXPECT_EQ(lap.Direction(nullptr), 0) << "without adjusting ends the direction is not valid";
    lap.data->lap.adjust = 1;
    EXPECT_EQ(lap.Direction(nullptr), 1);
    CWoxOpTenon tenon;
    // A linked tenon holds no record with a side of its own, so it reports neither end.
    tenon.MakeLinked(kG1, 1);
    EXPECT_EQ(tenon.Direction(nullptr), 0);

    // A cut's side byte and a lap's direction byte as stored, the values out of range
    // coming from damaged blocks: such an operation lies at neither end, in the list too.
    const struct {
        int32_t stored;
        int32_t cutDirection, lapDirection;
        double cutPos, lapPos;  // the linked lap's list position is 0.5
    } rows[] = {
        {1, -1, 1, -1000.0, 1000.0},
        {0, 1, 0, 1000.0, 0.5},
        {2, 0, 2, 0.0, 0.5},
        {255, 0, -1, 0.0, -1000.0},
        {5, 0, 5, 0.0, 0.5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stored);
        CWoxOpCut cut;
        // The cut reads the byte as unsigned and knows only 0, the end, and 1, the begin; 255
        // stays 255 and counts as neither.
        cut.SetLinked(uint8_t(r.stored), kG1, 1);
        EXPECT_EQ(cut.Direction(nullptr), r.cutDirection);
        WoxOpListInfo entry;
        cut.GetListInfo(nullptr, entry);
        EXPECT_EQ(entry.pos, r.cutPos);
        // Turning an operation that lies at neither end must not move it to one: for the stored 2,
        // 5 and 255 the direction is 0 before and after.
        cut.Mirror(nullptr);
        EXPECT_EQ(cut.Direction(nullptr), -r.cutDirection) << "end for end";
        CWoxOpLap linked;
        // The lap reads the same byte as signed, so 255 becomes -1, a valid begin. Other values
        // such as 5 are passed on as they are, and the list then shows the record's own position
        // of 0.5.
        linked.SetLinked(int8_t(r.stored), kG1, 1);
        linked.linkData->listPos = 0.5;
        EXPECT_EQ(linked.Direction(nullptr), r.lapDirection);
        linked.GetListInfo(nullptr, entry);
        EXPECT_EQ(entry.pos, r.lapPos);
    }
}

// The cutting plane's normal in the axes of the piece's bottom line, hand-computed: along a
// plank turned 90 degrees in plan X is +y and Y (to the left) is -x; a plank rising by 30
// degrees along x has X (cos 30, 0, sin 30), Y +y and Z (-sin 30, 0, cos 30).
TEST_F(OpRecords, CutDataHoldsThePlaneInThePieceAxes)
{
    const double kPi = 3.14159265358979323846;
    // Each expected value is the dot product of the normal with one piece axis. In the first row X
    // is (0, 1, 0), giving 0.8, and Y is (-1, 0, 0), giving -0.6. In the second the normal points
    // straight up, giving sin 30 = 0.5 along X and cos 30 = 0.866 along Z.
    const struct {
        double angle, tilt;
        Vector3D normal;
        double expected[3];
    } rows[] = {
        {kPi / 2, 0.0, {0.6, 0.8, 0.0}, {0.8, -0.6, 0.0}},
        {0.0, kPi / 6, {0.0, 0.0, 1.0}, {0.5, 0.0, 0.8660254037844386}},
        {0.0, 0.0, {1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},
    };
    for (const auto& r : rows) {
        McPlank piece(Plank(2.0, kPartMcPlank, 0.1, 0.2, r.angle, 0.0, 0.0, r.tilt));
        const CWoxPlankBody body(&piece);
        WoxCutJoinSettings settings = Patterned<WoxCutJoinSettings>(3);
        CWoxOpCut cut;
        // The cut starts as a linked one so that SetData has a record to free and a target already
        // listed.
        cut.SetLinked(0, kG2, 9);
        cut.SetData(body, 1, settings, MakePlane({1.0, 0.5, 0.0}, r.normal), kG1, 4);
        ASSERT_NE(cut.data, nullptr);
        EXPECT_EQ(cut.linkData, nullptr) << "both records freed first";
        EXPECT_EQ(cut.data->side, 1);
        EXPECT_EQ(BytesOf(&cut.data->settings, sizeof settings), BytesOf(&settings, sizeof settings));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(cut.data->normal[i], r.expected[i], 1e-12) << r.angle << " " << r.tilt << " axis " << i;
        // SetData adds its partner behind the targets already there: kG2 with 9 stays first and
        // kG1 with 4 follows.
        ASSERT_EQ(cut.targets.size(), 2u);
        EXPECT_EQ(cut.targets[1].guid, kG1);
        EXPECT_EQ(cut.targets[1].partnerId, 4);
    }
}

// The block as stored comes back byte for byte, reserved fields and all, with the
// relinked mark written as 0.
TEST_F(OpRecords, BlockWrittenAsItWasRead)
{
    const WoxOpCutRecord cut = Patterned<WoxOpCutRecord>(1);
    WoxOpTenonRecord tenon = Patterned<WoxOpTenonRecord>(2);
    // The layout mark, the two sizes and the lap's first byte are set by the writer, so the input
    // has to hold the written values already. All other bytes keep their pattern.
    tenon.layout = 1;
    tenon.settingsSize = 264;
    WoxOpLapRecord lap = Patterned<WoxOpLapRecord>(3);
    lap.zero0 = 0;
    lap.settingsSize = 56;
    const auto side = Patterned<WoxSideCutRecord>(4);
    const auto gro = Patterned<WoxGroToolValues>(5);
    OpBlockBytes b;
    // The header gives the next id 41, six operations and the reserved -7. Each head gives type,
    // id, number of targets and record size, then the reserved fields. Id 40 is the highest in
    // use, and the last operation is a linked cut with its 8 byte record.
    b.Header(41, 6, -7)
        .Head(1, 3, 1, 112, 11, 12).Record(cut).Target(kG1, 9)
        .Head(4, 5, 1, 272, 13, 14).Record(tenon).Target(kG2, 2)
        .Head(5, 8, 2, 72).Record(lap).Target(kG1, 1).Target(kG2, 1)
        .Head(6, 9, 0, 160).Record(side)
        .Head(7, 10, 1, 152).Record(gro).Target(kG2, 4)
        .Head(1, 40, 1, 8).Raw(std::string("\0\0\0\0\0\0\0\0", 8)).Target(kG1, 7);
    // Loading and saving need no piece, so the container is made without an owner.
    CWoxOpContainer ops(nullptr);
    LoadBlock(ops, b.Str());
    ASSERT_EQ(ops.Count(), 6u);
    EXPECT_EQ(ops.NextId(), 41);
    EXPECT_EQ(ops.Reserved(), -7);
    EXPECT_EQ(ops.At(1)->reserved1, 13);
    EXPECT_EQ(SavedBlock(ops), b.Str());

    // A relinked target is written with 0 in its last field.
    ops.At(0)->targets[0].relinked = 1;
    EXPECT_EQ(SavedBlock(ops), b.Str());
    // Reading the mark back as stored; the header's first field is not looked at, and
    // written as 0.
    OpBlockBytes marked;
    // The four numbers are the header written out by hand: 99 in the ignored first field, next id
    // 2, one operation, reserved 0.
    marked.I32(99).I32(2).I32(1).I32(0).Head(1, 1, 1, 8).Raw(std::string(8, '\0')).Target(kG1, 7, 1);
    // The container still holds the six operations from before; loading replaces them, which the
    // count of 1 shows.
    LoadBlock(ops, marked.Str());
    ASSERT_EQ(ops.Count(), 1u);
    EXPECT_EQ(ops.At(0)->targets[0].relinked, 1);
    OpBlockBytes zeroed;
    zeroed.Header(2, 1).Head(1, 1, 1, 8).Raw(std::string(8, '\0')).Target(kG1, 7, 0);
    EXPECT_EQ(SavedBlock(ops), zeroed.Str());

    // No operations, no block.
    ops.RemoveAt(0);
    DataBlockStore store;
    // The store already has a block when the empty container is saved. Save must take it out and
    // not just skip writing, or the removed operations would be back at the next load.
    store.SetBlock(kOpContainerTag, int32_t(b.Str().size()), 0, b.Str().data());
    ops.Save(store);
    EXPECT_EQ(store.Find(kOpContainerTag), nullptr);
}

// Damaged blocks: the piece opens without operations, with one log line, and nothing is
// reserved or read beyond the block.
struct DamagedCase {
    const char* name;
    std::string bytes;
    // Version 0 is the one that is read. A block of version 1 leaves the piece without operations
    // too, but is not reported as an error.
    int32_t version;
    const char* error;  // the exception's text in the log line; null: no log line
};

std::vector<DamagedCase> DamagedCases()
{
    const std::string cut8(8, '\0');
    // Writes one intact linked cut, whatever number of operations the header claims.
    auto oneCut = [&](int32_t count) { return OpBlockBytes().Header(1, count).Head(1, 1, 0, 8).Raw(cut8).Str(); };
    const char* eof = "CMemReader eof";
    // A block with one cut has 16 bytes of header, 24 of head and 8 of record, so the second case
    // stops after 47 of 48. Wrong counts and sizes must end in the reader's own error, while a bad
    // type or a refused size carries the text of the class that threw.
    return {
        {"a count past the end", oneCut(2), 0, eof},
        {"a count past the end, by one byte", oneCut(1).substr(0, 16 + 24 + 7), 0, eof},
        {"a cut record shorter than its size", OpBlockBytes().Header(1, 1).Head(1, 1, 0, 112).Raw(cut8).Str(), 0, eof},
        {"a huge count", oneCut(0x7FFFFFFF), 0, eof},
        {"a negative count", oneCut(-1), 0, eof},
        {"a huge target count", OpBlockBytes().Header(1, 1).Head(1, 1, 0x7FFFFFFF, 8).Raw(cut8).Str(), 0, eof},
        {"a negative target count", OpBlockBytes().Header(1, 1).Head(1, 1, -1, 8).Raw(cut8).Str(), 0, eof},
        {"a huge data size", OpBlockBytes().Header(1, 1).Head(1, 1, 0, 0x7FFFFFFF).Raw(cut8).Str(), 0, eof},
        {"a negative data size", OpBlockBytes().Header(1, 1).Head(1, 1, 0, -8).Raw(cut8).Str(), 0, eof},
        {"targets past the end", OpBlockBytes().Header(1, 1).Head(1, 1, 2, 8).Raw(cut8).Target(kG1, 1).Str(), 0, eof},
        {"a bad type code", OpBlockBytes().Header(1, 1).Head(3, 1, 0, 8).Raw(cut8).Str(), 0,
         "CWoxOpBase::CreateInstance - bad type"},
        {"a size the class does not take", OpBlockBytes().Header(1, 1).Head(4, 1, 0, 8).Raw(cut8).Str(), 0,
         "CWoxOpTenon::LoadOpData"},
        {"a cut of no size", OpBlockBytes().Header(1, 1).Head(1, 1, 0, 0).Str(), 0, "CWoxOpCut::LoadOpData"},
        {"a short header", std::string("\0\0\0\0\1\0\0\0", 8), 0, eof},
        {"version 1", oneCut(1), 1, nullptr},
    };
}

TEST_F(OpRecords, DamagedBlocksLeaveThePieceWithoutOperations)
{
    const std::string discarded = "CWoxOpContainer::Load failed - plank operations discarded";
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        // A piece of the host whose element holds the block and one machining; its
        // operations are read the first time its operation data is asked for.
        const API_Guid g = Plank(2.0);
        // The machining gives the piece something that must survive when its operations are
        // discarded.
        StoreRows(g, {{302, 0.5, 0.05, 0.01, 0, 1}}, {});
        DataBlockStore store;
        store.SetBlock(kOpContainerTag, int32_t(c.bytes.size()), c.version, c.bytes.data());
        const API_Element e = Fetch(g);
        // The ASSERT leaves only the lambda, so the test body goes on after a failed save.
        InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&e.header, false), NoError); });
        // Without an expected error this is just the prefix, and the count for it is not used.
        const std::string error = std::string("Woxbuilder exception std::runtime_error: ") + (c.error ? c.error : "");
        // The log keeps its lines from case to case, so each case compares with the counts taken
        // before its piece is opened.
        const size_t before = LogLinesWith(discarded), errorsBefore = LogLinesWith(error);
        McPlank piece(g);
        CWoxOpContainer* ops = nullptr;
        // The block is read inside this call, so an exception from the loader would surface here.
        // It has to be caught and logged further down.
        EXPECT_NO_THROW(ops = &piece.GetOpContainer());
        ASSERT_NE(ops, nullptr);
        EXPECT_EQ(ops->Count(), 0u);
        // The next id from the header is dropped as well, even where the header itself could be
        // read.
        EXPECT_EQ(ops->NextId(), 0);
        EXPECT_EQ(piece.GetMcList().Size(), 1u) << "the piece opens as it is";
        EXPECT_EQ(LogLinesWith(discarded) - before, c.error ? 1u : 0u);
        if (c.error != nullptr) {
            EXPECT_EQ(LogLinesWith(error) - errorsBefore, 1u);
        }
    }
}

}  // namespace
}  // namespace woxtest
