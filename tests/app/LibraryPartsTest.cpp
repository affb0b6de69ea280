// Library parts from part files, as the add-on sees them through the host.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "shell/host/LibPartGuidMap.h"

namespace {

// Loads part files into the host's library and checks what comes out: the parts and their 1-based
// indices, the map from a main GUID to those indices, the text of a load error, and the parameters
// of the plank part. The library tests write JSON files to the fixture's folder or point at the
// source tree, call LoadFolder on the one shared Library, then read it back by index or name. The
// GUID map is a second shared object, built after the load. The last test needs no library and
// only parses GUID text.
const char* kPlank = R"({"name": "Plank", "mainGuid": "B42736C9-1A6B-4166-BC7C-6F3634E90C73",
  "revisionGuid": "00000000-0000-4000-8000-000000000001",
  "parameters": [{"name": "iMc", "kind": "real", "dims": [1, 2], "value": [0, 1.5]}]})";

class LibraryParts : public woxtest::HostFixture {
protected:
    // An existing folder is no error to create_directories, so a test can call this at any point
    // and write its files straight after.
    std::string Folder()
    {
        std::string dir = dataDir_ + "/library";
        std::filesystem::create_directories(dir);
        return dir;
    }
};

// Two files with the same mainGuid but different revisionGuids stay two parts, at indices 1 and 2;
// the second does not replace the first.
TEST_F(LibraryParts, RevisionsOfOnePartShareItsMainGuid)
{
    std::string dir = Folder();
    woxtest::WriteRealFile(dir + "/01-plank.json", kPlank);
    std::string second = kPlank;
    // The twelve digits first occur at the end of revisionGuid, so the replacement leaves mainGuid
    // as it was.
    second.replace(second.find("000000000001"), 12, "000000000002");
    woxtest::WriteRealFile(dir + "/02-plank.json", second);
    std::string error;
    ASSERT_TRUE(hostapp::Library::Get().LoadFolder(dir, error)) << error;
    ASSERT_EQ(hostapp::Library::Get().Count(), 2);
    // The second cell of the 1 x 2 array, which shows that the values keep their order in the
    // file.
    EXPECT_EQ(hostapp::Library::Get().ByIndex(1)->params[0].numbers[1], 1.5);

    GetLibPartGuidMap().Build();
    API_Guid plank;
    GS::StringToGuid("B42736C9-1A6B-4166-BC7C-6F3634E90C73", plank);
    EXPECT_TRUE(GetLibPartGuidMap().HasIndex(1, plank));
    EXPECT_TRUE(GetLibPartGuidMap().HasIndex(2, plank));
    std::set<int32_t> indices;
    // The result is 1 although the set receives two indices, so it must not be read as the size of
    // the set.
    EXPECT_EQ(GetLibPartGuidMap().GetIndices(plank, &indices), 1);
    EXPECT_EQ(indices, (std::set<int32_t>{1, 2}));
}

TEST_F(LibraryParts, BrokenPartFileNamesFileAndFieldAndKeepsTheLibrary)
{
    std::string dir = Folder();
    woxtest::WriteRealFile(dir + "/01-plank.json", kPlank);
    std::string error;
    ASSERT_TRUE(hostapp::Library::Get().LoadFolder(dir, error));
    std::string broken = kPlank;
    // The dims stay [1, 2], which call for two values, while the array now holds one; the JSON
    // itself remains well formed, so the error has to come from the check of the field.
    broken.replace(broken.find("[0, 1.5]"), 8, "[0]");
    woxtest::WriteRealFile(dir + "/02-broken.json", broken);
    EXPECT_FALSE(hostapp::Library::Get().LoadFolder(dir, error));
    EXPECT_NE(error.find("02-broken.json"), std::string::npos) << error;
    EXPECT_NE(error.find("parameters[0].value must be an array of 2 values"), std::string::npos) << error;
    // One part is left from the first load. A count of 0 would mean the failed load had emptied
    // the library, and 2 that it had let the broken part in.
    EXPECT_EQ(hostapp::Library::Get().Count(), 1);
}

// The plank part that ships with the add-on holds every parameter the plank handler reads
// or writes, each once, with defaults that make one plank 1 long with a 0.1 x 0.2 section
// in the converted, normalised form.
TEST_F(LibraryParts, ShippedPlankPartHoldsEveryPlankParameter)
{
    std::string error;
    ASSERT_TRUE(hostapp::Library::Get().LoadFolder(WOX_SOURCE_DIR "/data/library", error)) << error;
    // The part is looked up by name because its index depends on the other files in the folder.
    // The pointer is checked before the loops below use it.
    const hostapp::LibraryPart* part =
        hostapp::Library::Get().ByIndex(hostapp::Library::Get().IndexOfName("Woxbuilder Plank"));
    ASSERT_NE(part, nullptr);

    // Kinds: "length", "angle", "number" (real, integer or boolean), "numberOrLength", "pen",
    // "string". Arrays give their dimensions; a single value has {0, 0}.
    struct Want {
        std::vector<const char*> names;
        const char* kind;
        double value;  // every cell of a number parameter; ignored for texts
        // Rows for single values leave these out and get 0 and 0. Text rows still give a value of
        // 0, since the dimensions come after it.
        int32_t dim1 = 0, dim2 = 0;
    };
    const std::vector<Want> table = {
        {{"iBegX", "iBegY", "iBegZ", "iEndY", "iEndZ"}, "length", 0},
        {{"iEndX", "zzyzx", "iLen"}, "length", 1},
        {{"iTiltAngle", "iRotAngle"}, "angle", 0},
        {{"iTiltAngleConverted"}, "number", 1},
        {{"iWidth"}, "length", 0.1},
        {{"iHeight"}, "length", 0.2},
        {{"A"}, "length", 1},
        {{"B"}, "length", 0.2},
        {{"iMatShape", "iMaxLen", "iMatFixLen", "iProfBlock", "iProfY1", "iProfY2"}, "numberOrLength", 0},
        {{"iPriority", "iElemLocked", "iIsProjOnly", "iForceUpdateProj", "iProjDelRelated",
          "iUseCutPlane2D", "iUseCutPlaneProj", "iDragHs"},
         "number",
         0},
        {{"iCnc", "iShowIn2D"}, "number", 1},
        {{"iCutPlaneGlobZ"}, "length", -999},
        {{"iProjBegX", "iProjBegY", "iProjEndX", "iProjEndY", "iProjLevelOff"}, "length", 0},
        {{"iMatId", "iMatIdBase", "iUsageId", "iQuality", "iShow2dStrList", "iFontName", "iElemGroup"}, "string", 0},
        {{"iMatProfileTbl", "iMatProfileXzBeg", "iMatProfileXzMid", "iMatProfileXzEnd"}, "number", 0, 1, 1},
        {{"iProjTbl"}, "number", 0, 1, 6},
        {{"iMc"}, "number", 0, 1, 16},
        {{"iMcStr"}, "string", 0, 1, 0},
        // The display parameters not named above.
        {{"iShowID", "iIDPlace", "iShowID3D", "iShowLen", "iFill", "iFontSizeBase", "iFlagsCustom", "iShowIDSep"},
         "number",
         0},
        {{"iFillPen", "iPenID", "iPenErr", "iPenNoCnc", "iPenMc", "iPenLocked"}, "pen", 1},
        {{"iXoffID", "iYoffID"}, "numberOrLength", 0},
    };
    // The two wide kinds accept several stored kinds: "number" takes an integer but not a length,
    // "numberOrLength" takes both. Other kinds must match exactly.
    auto kindFits = [](const std::string& want, const std::string& kind) {
        const bool number = kind == "real" || kind == "integer" || kind == "boolean";
        if (want == "number")
            return number;
        if (want == "numberOrLength")
            return number || kind == "length";
        return kind == want;
    };
    std::set<std::string> named;
    for (const Want& w : table) {
        for (const char* name : w.names) {
            SCOPED_TRACE(name);
            named.insert(name);
            // Counting the matches instead of stopping at the first is what catches a parameter
            // held twice; the set comparison at the end cannot see duplicates.
            size_t found = 0;
            for (const hostapp::LibParam& p : part->params) {
                if (p.name != name)
                    continue;
                ++found;
                EXPECT_TRUE(kindFits(w.kind, p.kind)) << p.kind;
                EXPECT_EQ(p.dim1, w.dim1);
                EXPECT_EQ(p.dim2, w.dim2);
                if (p.IsString()) {
                    EXPECT_EQ(p.strings, std::vector<std::string>(1, ""));
                    continue;
                }
                // A zero dimension counts as one: {0, 0} gives 1 cell, {1, 6} gives 6 and {1, 16}
                // gives 16.
                const size_t cells = w.dim1 == 0 ? 1 : size_t(w.dim1) * size_t(std::max(w.dim2, 1));
                EXPECT_EQ(p.numbers, std::vector<double>(cells, w.value));
            }
            EXPECT_EQ(found, 1u) << "held once";
        }
    }
    // And nothing else.
    std::set<std::string> held;
    for (const hostapp::LibParam& p : part->params)
        held.insert(p.name);
    EXPECT_EQ(held, named);
}

// Only the first braces count, and the GUID comes back without them. Empty text and a malformed
// first GUID both answer false.
TEST(LibPartUnID, MainGuidIsTheFirstBracedGuid)
{
    API_Guid g;
    ASSERT_TRUE(MainGuidOfUnID("{F6FAB810-3A56-4C74-8EB8-B58738A9EE9B}-{00000000-0000-0000-0000-000000000000}", g));
    EXPECT_EQ(GS::GuidToString(g), "F6FAB810-3A56-4C74-8EB8-B58738A9EE9B");
    EXPECT_FALSE(MainGuidOfUnID("", g));
    EXPECT_FALSE(MainGuidOfUnID("{not a guid}-{}", g));
}

}  // namespace
