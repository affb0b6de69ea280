// The listings page's stored choices read from damaged and odd records: every name stays
// within its field, and a written name is cut with its terminator.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drawings/pages/ListingRecord.h"
#include "shell/WoxSettings.h"

namespace {

// Two fixed-size records are tested through their accessors. Reading starts from raw bytes whose
// length and terminators vary by table row. Writing goes through the setters, then checks both
// what the getters return and the bytes left in and after the name field.
std::string Bytes(size_t n, char fill) { return std::string(n, fill); }

TEST(ListingRecord, ReadsNamesWithinTheirFields)
{
    std::string full(72, '\0');
    full[0] = 1;
    // The names start at bytes 8 and 40, each in a field of 32. The copies carry no terminator;
    // the zeros already in the string supply it.
    std::memcpy(&full[8], "Material list", 13);
    std::memcpy(&full[40], "Woxbuilder CNC", 14);
    std::string unterminated(72, 'x');
    unterminated[0] = 0;
    // The short record ends inside the first name: 17 bytes less the 8 before it leave nine
    // characters, "Material " with its space.
    const struct {
        const char* name;
        std::string bytes;
        uint8_t whole;
        std::string listing;
        std::string writer;
    } cases[] = {
        {"a record as written", full, 1, "Material list", "Woxbuilder CNC"},
        {"no record: zeros", "", 0, "", ""},
        {"a short record: the rest zeros", full.substr(0, 17), 1, "Material ", ""},
        {"names without terminators", unterminated, 0, Bytes(32, 'x'), Bytes(32, 'x')},
        {"a longer record is cut to 72 bytes", unterminated + "tail", 0, Bytes(32, 'x'), Bytes(32, 'x')},
    };
    for (const auto& c : cases) {
        const ListingToolSettings s = ListingToolSettings::FromBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(s.wholeModel, c.whole) << c.name;
        EXPECT_EQ(s.Listing(), c.listing) << c.name;
        EXPECT_EQ(s.CncWriter(), c.writer) << c.name;
    }
}

TEST(ListingRecord, WritesNamesCutWithATerminator)
{
    ListingToolSettings s;
    s.SetListing(Bytes(40, 'a'));
    s.SetCncWriter("Saw");
    EXPECT_EQ(s.Listing(), Bytes(31, 'a'));
    EXPECT_EQ(s.listing[31], '\0');
    EXPECT_EQ(s.CncWriter(), "Saw");
    // A shorter name over a longer one: any 'a' left from the first call would show after the "B".
    s.SetListing("B");
    EXPECT_EQ(std::string(s.listing, 32), "B" + std::string(31, '\0')) << "the rest of the field cleared";

    CWoxPrefsRecord prefs;
    // 'y' is 0x79, so the name has no terminator and printScale reads 0x79797979 until something
    // overwrites it.
    std::memset(&prefs, 'y', sizeof prefs);
    EXPECT_EQ(GetCncScriptName(prefs), Bytes(64, 'y')) << "an unterminated name stops at its field";
    SetCncScriptName(prefs, "WoxbuilderCncSaw.lua");
    EXPECT_EQ(GetCncScriptName(prefs), "WoxbuilderCncSaw.lua");
    EXPECT_EQ(prefs.printScale, int32_t(0x79797979)) << "the next field untouched";
    SetCncScriptName(prefs, Bytes(100, 'z'));
    EXPECT_EQ(GetCncScriptName(prefs), Bytes(63, 'z'));
}

}  // namespace
