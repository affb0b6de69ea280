// The records of a parameter list the host hands out: every byte of a record is the host's
// (nothing left over from memory used before), a part's defaults handed out from their
// prepared form equal the records made from the part's list, and a new object takes a given
// list whatever the order and the case of its names.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "ParamMemo.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::LibParam;

// The count follows from the handle's size, since a list stores none.
size_t RecordCount(API_AddParType** h) { return size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(h))) / sizeof(API_AddParType); }

// Leaves freed blocks of the list's size full of a pattern, where the next list is likely
// to be placed.
void DirtyFreedMemory(size_t bytes)
{
    // The eight blocks are held together and freed afterwards. Freed one by one, the allocator
    // could hand out the same block each time and just one would be dirtied.
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) {
        void* b = std::malloc(bytes);
        std::memset(b, 0xA5, bytes);
        blocks.push_back(b);
    }
    for (void* b : blocks)
        std::free(b);
}

// True for a length of zero too, which occurs when a value uses the whole of its field.
bool AllZero(const void* at, size_t n)
{
    const auto* b = static_cast<const unsigned char*>(at);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

// The bytes of a record that no field of its parameter uses are zero.
void ExpectUnusedBytesZero(const API_AddParType& r)
{
    SCOPED_TRACE(std::string(r.name, strnlen(r.name, sizeof r.name)));
    const size_t nameLen = strnlen(r.name, sizeof r.name);
    // The terminator has to lie inside the field. Past this line the range from the terminator to
    // the field's end has at least one byte.
    ASSERT_LT(nameLen, sizeof r.name);
    EXPECT_TRUE(AllZero(r.name + nameLen, sizeof r.name - nameLen));
    EXPECT_TRUE(AllZero(r.uDescname, sizeof r.uDescname));
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.filler0, 0);
    EXPECT_EQ(r.hostPtr, nullptr);
    EXPECT_TRUE(AllZero(r.filler, sizeof r.filler));
    const auto* value = reinterpret_cast<const char*>(&r.value);
    size_t used = sizeof(double);
    // Asked before the type, because an array of texts has the text type as well but holds a
    // handle in its value, not characters.
    if (r.typeMod == API_ParArray) {
        used = sizeof(GSHandle);
    } else if (r.typeID == APIParT_CString) {
        used = 0;
        // Counts units up to the terminator or the end of the field, and the line after the loop
        // turns them into bytes. A text "abc" gives 3 and then 6, so the terminator itself already
        // counts among the bytes that must be zero.
        while (used < sizeof r.value / 2 && r.value.uStr[used] != 0)
            ++used;
        used *= sizeof(char16_t);
    } else {
        EXPECT_EQ(r.dim1, 0);
        EXPECT_EQ(r.dim2, 0);
    }
    EXPECT_TRUE(AllZero(value + used, sizeof r.value - used));
}

// Gives the tests a library part and a plank placed from it, so that the part's defaults and an
// element's list can be checked against the same number of records.
class ParamRecords : public woxtest::HostFixture {
public:
    void SetUp() override
    {
        HostFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        plank_ = woxtest::PlacePlankObject(part_, {1, 2, 0, 0}, {{"iEndX", {2.0}}}).guid;
    }
    int32_t part_ = 0;
    API_Guid plank_{};
};

TEST_F(ParamRecords, EveryByteOfAHandedOutRecordIsTheHosts)
{
    // A reference to the library's own list, which stays loaded through the test. Its length is
    // also what the list of the placed plank must have.
    const std::vector<LibParam>& defaults = hostapp::Library::Get().ByIndex(part_)->params;
    // The plank part has numbers, texts and arrays of both.
    bool text = false, numberArray = false, textArray = false;
    for (const LibParam& p : defaults) {
        text = text || (p.dim1 == 0 && p.IsString());
        numberArray = numberArray || (p.dim1 != 0 && !p.IsString());
        textArray = textArray || (p.dim1 != 0 && p.IsString());
    }
    // Guards the test's reach: without a text and arrays of both kinds in the part, some branches
    // of ExpectUnusedBytesZero would not run and the test would pass without having checked them.
    ASSERT_TRUE(text && numberArray && textArray);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Whatever list a
        // case puts into the out parameter is the caller's to dispose.
        GSErrCode (*get)(ParamRecords&, API_AddParType***);
    };
    const Case cases[] = {
        {"an element's list",
         [](ParamRecords& t, API_AddParType*** out) {
             // The mask asks for the parameters alone, so params is the one handle to hand on and
             // the rest of the memo can be dropped.
             API_ElementMemo memo{};
             GSErrCode err = ACAPI_Element_GetMemo(&t.plank_, &memo, APIMemoMask_AddPars);
             *out = memo.params;
             return err;
         }},
        {"a part's defaults",
         [](ParamRecords& t, API_AddParType*** out) {
             return ACAPI_LibPart_GetParams(t.part_, nullptr, nullptr, nullptr, out);
         }},
        {"a list made from the model's",
         [](ParamRecords& t, API_AddParType*** out) {
             // Goes to the host's conversion directly, past the API call, so a fault in the
             // records can be told from one in the way they are handed out.
             return hostapp::ParamsToHandle(Application::View().FindElement(t.plank_)->params, out);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 3; ++round) {
            // Done before each round with blocks of exactly the list's size, since the list
            // disposed in the round before has changed what the allocator has free.
            DirtyFreedMemory(defaults.size() * sizeof(API_AddParType));
            API_AddParType** h = nullptr;
            ASSERT_EQ(c.get(*this, &h), NoError);
            // Checked before the loop, so that an empty list cannot pass by having no record to
            // look at.
            ASSERT_EQ(RecordCount(h), defaults.size());
            for (size_t i = 0; i < RecordCount(h); ++i) {
                EXPECT_EQ((*h)[i].index, int16_t(i + 1));
                ExpectUnusedBytesZero((*h)[i]);
            }
            hostapp::DisposeParamsHandle(&h);
        }
    }
}

// Records of two lists, to the byte; their arrays compared by what they hold.
void ExpectSameRecords(API_AddParType** a, API_AddParType** b)
{
    ASSERT_EQ(RecordCount(a), RecordCount(b));
    for (size_t i = 0; i < RecordCount(a); ++i) {
        // Copies, so that the handles can be set to null below without touching the lists, which
        // still need them for their disposal.
        API_AddParType ra = (*a)[i], rb = (*b)[i];
        SCOPED_TRACE(ra.name);
        // If just one of the two is an array, this is skipped and the memcmp below reports the
        // difference in typeMod.
        if (ra.typeMod == API_ParArray && rb.typeMod == API_ParArray) {
            const GSSize n = BMGetHandleSize(ra.value.array);
            ASSERT_EQ(n, BMGetHandleSize(rb.value.array));
            EXPECT_EQ(std::memcmp(*ra.value.array, *rb.value.array, size_t(n)), 0);
            // Two separate lists have separate handles even when they hold the same, so the
            // pointers are taken out once their contents are compared.
            ra.value.array = rb.value.array = nullptr;
        }
        EXPECT_EQ(std::memcmp(&ra, &rb, sizeof ra), 0);
    }
}

TEST_F(ParamRecords, APartsDefaultsHandedOutEqualTheRecordsOfItsList)
{
    const hostapp::LibraryPart* part = hostapp::Library::Get().ByIndex(part_);
    // Made once from the part's list and never written, so it serves both rounds as the measure.
    API_AddParType** made = nullptr;
    ASSERT_EQ(hostapp::ParamsToHandle(part->params, &made), NoError);
    // The second round is the one that shows sharing: if the first list's 123.0 or its array bytes
    // had gone into the prepared form, the next list would differ from made.
    for (int round = 0; round < 2; ++round) {
        API_AddParType** given = nullptr;
        ASSERT_EQ(ACAPI_LibPart_GetParams(part_, nullptr, nullptr, nullptr, &given), NoError);
        ExpectSameRecords(given, made);
        // Each list is its own: writing one leaves the next as the part has it.
        (*given)[0].value.real = 123.0;
        // The arrays are written too, because they are blocks of their own and could be shared
        // even where the records are copied. An array with an empty handle has no byte to write.
        for (size_t i = 0; i < RecordCount(given); ++i)
            if ((*given)[i].typeMod == API_ParArray && BMGetHandleSize((*given)[i].value.array) > 0)
                (*(*given)[i].value.array)[0] = 0x5A;
        hostapp::DisposeParamsHandle(&given);
    }
    hostapp::DisposeParamsHandle(&made);
}

TEST_F(ParamRecords, APartsPreparedDefaultsFollowTheLibrary)
{
    // A part replaced under the same index hands out its own defaults.
    auto part = [](const char* name, double v) {
        hostapp::LibraryPart p;
        p.name = name;
        p.mainGuid = GS::NewGuid();
        LibParam a;
        a.name = "A";
        a.kind = "length";
        a.numbers = {v};
        p.params = {a};
        return p;
    };
    // Clearing the library puts each new part at index 1. Defaults kept by index from the first
    // round would give 1.5 where the second expects 2.5.
    for (double v : {1.5, 2.5}) {
        hostapp::Library::Get().Clear();
        hostapp::Library::Get().Add(part("Box", v));
        API_AddParType** h = nullptr;
        ASSERT_EQ(ACAPI_LibPart_GetParams(1, nullptr, nullptr, nullptr, &h), NoError);
        ASSERT_EQ(RecordCount(h), 1u);
        EXPECT_EQ((*h)[0].value.real, v);
        hostapp::DisposeParamsHandle(&h);
    }
}

// Makes a simple length entry with one value, the same form for the part's entries and the given
// ones.
LibParam LengthEntry(const char* name, double v)
{
    LibParam p;
    p.name = name;
    p.kind = "length";
    p.numbers = {v};
    return p;
}

// A new object takes each given entry as the last of the part's entries with its name
// without regard to case, in the part's spelling; of two given entries for one, the later.
class ParamRecordsCreate : public woxtest::HostFixture {};

TEST_F(ParamRecordsCreate, GivenEntriesMeetThePartsWhateverTheirOrderAndCase)
{
    // The part's entries, the entries given at creation, and the names and values the new object
    // must have, in the part's order.
    struct Row {
        const char* name;
        std::vector<LibParam> part;
        std::vector<LibParam> given;
        std::vector<std::pair<std::string, double>> made;
    };
    // Defaults are 1 to 3 and given values start at 4, so a result shows where it came from. With
    // "w" 1 and "W" 2 in the part, the given "w" 4 and "W" 5 both go to "W"; the later leaves 5
    // there, and "w" keeps its 1.
    const std::vector<Row> rows = {
        {"the part's order, its own spelling",
         {LengthEntry("A", 1), LengthEntry("B", 2), LengthEntry("iW", 3)},
         {LengthEntry("A", 4), LengthEntry("B", 5), LengthEntry("iW", 6)},
         {{"A", 4}, {"B", 5}, {"iW", 6}}},
        {"the part's order, another case",
         {LengthEntry("A", 1), LengthEntry("B", 2), LengthEntry("iW", 3)},
         {LengthEntry("a", 4), LengthEntry("b", 5), LengthEntry("IW", 6)},
         {{"A", 4}, {"B", 5}, {"iW", 6}}},
        {"reversed",
         {LengthEntry("A", 1), LengthEntry("B", 2), LengthEntry("iW", 3)},
         {LengthEntry("iw", 6), LengthEntry("B", 5), LengthEntry("A", 4)},
         {{"A", 4}, {"B", 5}, {"iW", 6}}},
        {"some of them, the others keep the defaults",
         {LengthEntry("A", 1), LengthEntry("B", 2), LengthEntry("iW", 3)},
         {LengthEntry("IW", 6)},
         {{"A", 1}, {"B", 2}, {"iW", 6}}},
        {"one name given twice: the later",
         {LengthEntry("A", 1), LengthEntry("B", 2), LengthEntry("iW", 3)},
         {LengthEntry("A", 4), LengthEntry("iw", 7), LengthEntry("iW", 6)},
         {{"A", 4}, {"B", 2}, {"iW", 6}}},
        {"the part has a name twice without regard to case: the last of them takes it",
         {LengthEntry("w", 1), LengthEntry("W", 2), LengthEntry("B", 3)},
         {LengthEntry("w", 4), LengthEntry("W", 5), LengthEntry("B", 6)},
         {{"w", 1}, {"W", 5}, {"B", 6}}},
        {"the part has a name twice, given once in the first one's place",
         {LengthEntry("w", 1), LengthEntry("W", 2), LengthEntry("B", 3)},
         {LengthEntry("W", 4)},
         {{"w", 1}, {"W", 4}, {"B", 3}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        hostapp::LibraryPart part;
        part.name = "Box";
        part.mainGuid = GS::NewGuid();
        part.params = r.part;
        // The part under test becomes the sole one and so has index 1, which libInd names below.
        hostapp::Library::Get().Clear();
        hostapp::Library::Get().Add(part);
        API_Element e{};
        e.header.typeID = API_ObjectID;
        ASSERT_EQ(ACAPI_Element_GetDefaults(&e, nullptr), NoError);
        e.object.libInd = 1;
        API_ElementMemo memo{};
        // The given entries go through the same records an add-on would pass, not straight into
        // the model.
        ASSERT_EQ(hostapp::ParamsToHandle(r.given, &memo.params), NoError);
        ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Create(&e, &memo); }), NoError);
        ACAPI_DisposeElemMemoHdls(&memo);
        // The create call writes the new element's guid into the header, which is how the object
        // is found here. The memo is already disposed, so what is read is the model's own.
        const hostapp::ElementRec* made = Application::View().FindElement(e.header.guid);
        ASSERT_NE(made, nullptr);
        std::vector<std::pair<std::string, double>> got;
        // at() throws on an entry without a number, where plain indexing would read past the end.
        for (const LibParam& p : made->params)
            got.emplace_back(p.name, p.numbers.at(0));
        // Compares order and spelling along with the values, so a name taken over in the given
        // case fails here.
        EXPECT_EQ(got, r.made);
    }
}

}  // namespace
