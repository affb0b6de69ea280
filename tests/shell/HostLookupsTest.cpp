// Host lookups: resource strings, the add-on's folder, special folders, file times and
// the small vector and sort helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ApiAttributes.h"
#include "ApiWinServices.h"
#include "HostFixture.h"
#include "HostPaths.h"
#include "HostUi.h"
#include "shell/ApiForward.h"
#include "shell/HostLookups.h"

namespace {

// Exercises the lookup helpers against a simulated host whose folders and resource strings are
// known, and the geometry helpers on small local structs. The host-backed cases go through the
// fixture and compare Windows-style paths with the host's constants. The plain cases need no host,
// since those helpers are templates over any record with the right member names. The last test
// changes host attributes step by step, so its calls depend on their order.
class ShellLookupsTest : public woxtest::HostFixture {};

TEST_F(ShellLookupsTest, FormatIndStringFormatsOrNamesTheMissingString)
{
    char buf[128];
    EXPECT_STREQ(FormatIndString(buf, sizeof buf, 31200, 5, 7), "7 elements");
    EXPECT_STREQ(FormatIndString(buf, sizeof buf, 32590, 9), "string #32590/9 not found");
    // The size includes the terminating null: 6 bytes keep five characters, so "12345 elements" is
    // cut to "12345".
    EXPECT_STREQ(FormatIndString(buf, 6, 31200, 5, 12345), "12345");

    EXPECT_EQ(GetIndString(buf, sizeof buf, 32590, 9), nullptr);
    // A failed lookup still leaves a terminated, empty buffer, so callers may print it without
    // checking the result.
    EXPECT_STREQ(buf, "");
}

TEST_F(ShellLookupsTest, AddOnPathWithAndWithoutFileName)
{
    char buf[260];
    EXPECT_STREQ(GetAddOnPath(buf, sizeof buf, true), hostapp::kAddOnModuleWin);
    EXPECT_STREQ(GetAddOnPath(buf, sizeof buf, false), hostapp::kAddOnFolderWin);
}

TEST_F(ShellLookupsTest, SpecialFolderGetsOneTrailingBackslash)
{
    char buf[260];
    ASSERT_EQ(GetSpecialFolder(CSIDL_PERSONAL, buf, sizeof buf), NoError);
    EXPECT_STREQ(buf, hostapp::kUserFolderWin);

    std::string folder = hostapp::kUserFolderWin;
    char exact[260];
    ASSERT_LT(folder.size(), sizeof exact);
    // No room for the backslash: the path stays as the host gave it.
    ASSERT_EQ(GetSpecialFolder(CSIDL_PERSONAL, exact, folder.size()), NoError);
    // The constant ends in a backslash. A buffer of its exact length holds one character less plus
    // the null, which is the path without that backslash.
    EXPECT_EQ(std::string(exact), folder.substr(0, folder.size() - 1));

    EXPECT_NE(GetSpecialFolder(12345, buf, sizeof buf), NoError);
    EXPECT_STREQ(buf, "");
}

TEST_F(ShellLookupsTest, FileModTimeIsZeroForAMissingFile)
{
    woxtest::WriteRealFile(dataDir_ + "/t.xml", "x");
    // Written as t.xml but asked for as T.XML: the lookup must ignore case, as Windows paths do.
    EXPECT_NE(GetFileModTime((std::string(hostapp::kDataFolderWin) + "T.XML").c_str()), 0);
    EXPECT_EQ(GetFileModTime((std::string(hostapp::kDataFolderWin) + "none.xml").c_str()), 0);
}

struct V3 {
    double x, y, z;
};

TEST(ShellLookups, IsSameOrOpposite)
{
    struct Case {
        V3 a, b;
        int32_t expected;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 1}, 1},
        {{0, 0, 1}, {0, 0, -1}, -1},
        {{1, 0, 0}, {0, 1, 0}, 0},
        {{0, 0, 1}, {0, 0.00005, 1}, 1},
        {{0, 0, 1}, {0, 0.0002, 1}, 0},
    };
    // With the tolerance 1e-4, a deviation of 0.00005 still counts as the same direction and
    // 0.0002 no longer does.
    for (const Case& c : cases)
        EXPECT_EQ(IsSameOrOpposite(c.a, c.b, 1e-4), c.expected) << c.b.y << " " << c.b.z;
}

TEST(ShellLookups, AddScaledAndBoxUnion)
{
    V3 p{1, 2, 3};
    AddScaled(p, V3{1, 0, -1}, 2.0);
    EXPECT_EQ(p.x, 3.0);
    EXPECT_EQ(p.z, 1.0);

    struct Box {
        double xMin, yMin, xMax, yMax;
    } box{0, 0, 1, 1};
    // Each side takes the outer value: xMin from the second box, xMax 1 from the first, as 0.5
    // lies inside it.
    BoxUnion(box, Box{-1, 0.5, 0.5, 3});
    EXPECT_EQ(box.xMin, -1.0);
    EXPECT_EQ(box.yMin, 0.0);
    EXPECT_EQ(box.xMax, 1.0);
    EXPECT_EQ(box.yMax, 3.0);
}

TEST(ShellLookups, ByXThenYOrdersNearlyEqualPointsByTag)
{
    struct P {
        double x, y;
        int tag;
    };
    // The x of tags 3, 1 and 9 differ by at most 0.000005 and count as equal, so y puts 9 first.
    // The y of 1 and 3 differ by 0.000004, also equal, which leaves the tag to decide.
    std::vector<P> points = {{1.0, 0.0, 3}, {0.999995, 0.000004, 1}, {0.5, 9.0, 7}, {1.0, -1.0, 9}};
    std::sort(points.begin(), points.end(), ByXThenY<P>);
    std::vector<int> tags;
    for (const P& p : points)
        tags.push_back(p.tag);
    EXPECT_EQ(tags, (std::vector<int>{7, 9, 1, 3}));
}

TEST(ShellLookups, ClearSelectionInfoZeroesTheRecord)
{
    struct Sel {
        int32_t typeID;
        double box[4];
    } sel{3, {1, 2, 3, 4}};
    ClearSelectionInfo(sel);
    EXPECT_EQ(sel.typeID, 0);
    EXPECT_EQ(sel.box[3], 0.0);
}

// The pen tables of a new project: the model uses the second.
TEST_F(ShellLookupsTest, FirstSetAttributeOfKind12ScansThePenTables)
{
    EXPECT_EQ(FirstSetAttributeOfKind12(), 2);
    // Reads the attribute before modifying it, so that only the inModel flag changes.
    auto use = [](int16_t index, bool inModel) {
        API_Attribute t{};
        t.header.typeID = API_PenTableID;
        t.header.index = index;
        ASSERT_EQ(ACAPI_Attribute_Get(&t), NoError);
        t.penTable.inModel = inModel;
        ASSERT_EQ(ACAPI_Attribute_Modify(&t, nullptr), NoError);
    };
    use(3, true);  // takes the model over from the second
    EXPECT_EQ(FirstSetAttributeOfKind12(), 3);
    use(1, true);
    EXPECT_EQ(FirstSetAttributeOfKind12(), 1);
    // The answer 0 also proves that table 3 lost its flag when table 1 took over.
    use(1, false);
    EXPECT_EQ(FirstSetAttributeOfKind12(), 0) << "no pen table draws the model";
}

}  // namespace
