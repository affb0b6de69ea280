// Library parts from part files, as the add-on sees them through the host.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "GSGuid.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "shell/host/LibPartGuidMap.h"

namespace {

const char* kPlank = R"({"name": "Plank", "mainGuid": "B42736C9-1A6B-4166-BC7C-6F3634E90C73",
  "revisionGuid": "00000000-0000-4000-8000-000000000001",
  "parameters": [{"name": "iMc", "kind": "real", "dims": [1, 2], "value": [0, 1.5]}]})";

class LibraryParts : public woxtest::HostFixture {
protected:
    std::string Folder()
    {
        std::string dir = dataDir_ + "/library";
        std::filesystem::create_directories(dir);
        return dir;
    }
};

TEST_F(LibraryParts, RevisionsOfOnePartShareItsMainGuid)
{
    std::string dir = Folder();
    woxtest::WriteRealFile(dir + "/01-plank.json", kPlank);
    std::string second = kPlank;
    second.replace(second.find("000000000001"), 12, "000000000002");
    woxtest::WriteRealFile(dir + "/02-plank.json", second);
    std::string error;
    ASSERT_TRUE(hostapp::Library::Get().LoadFolder(dir, error)) << error;
    ASSERT_EQ(hostapp::Library::Get().Count(), 2);
    EXPECT_EQ(hostapp::Library::Get().ByIndex(1)->params[0].numbers[1], 1.5);

    GetLibPartGuidMap().Build();
    API_Guid plank;
    GS::StringToGuid("B42736C9-1A6B-4166-BC7C-6F3634E90C73", plank);
    EXPECT_TRUE(GetLibPartGuidMap().HasIndex(1, plank));
    EXPECT_TRUE(GetLibPartGuidMap().HasIndex(2, plank));
    std::set<int32_t> indices;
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
    broken.replace(broken.find("[0, 1.5]"), 8, "[0]");
    woxtest::WriteRealFile(dir + "/02-broken.json", broken);
    EXPECT_FALSE(hostapp::Library::Get().LoadFolder(dir, error));
    EXPECT_NE(error.find("02-broken.json"), std::string::npos) << error;
    EXPECT_NE(error.find("parameters[0].value must be an array of 2 values"), std::string::npos) << error;
    EXPECT_EQ(hostapp::Library::Get().Count(), 1);
}

TEST(LibPartUnID, MainGuidIsTheFirstBracedGuid)
{
    API_Guid g;
    ASSERT_TRUE(MainGuidOfUnID("{F6FAB810-3A56-4C74-8EB8-B58738A9EE9B}-{00000000-0000-0000-0000-000000000000}", g));
    EXPECT_EQ(GS::GuidToString(g), "F6FAB810-3A56-4C74-8EB8-B58738A9EE9B");
    EXPECT_FALSE(MainGuidOfUnID("", g));
    EXPECT_FALSE(MainGuidOfUnID("{not a guid}-{}", g));
}

}  // namespace
