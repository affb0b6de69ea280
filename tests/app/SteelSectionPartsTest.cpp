// The steel-section parts of the tests' data folder load beside the shipped parts and offer
// the parameters the add-on reads a steel section by, through the host's library interface.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GSRoot.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "ParamMemo.h"
#include "UniString.h"
#include "shell/ApiForward.h"

namespace {

class SteelSectionParts : public woxtest::HostFixture {};

TEST_F(SteelSectionParts, EachOffersItsSevenParametersByName)
{
    // Beside the shipped parts, which keep their indices: a plank made from a section needs both.
    std::string error;
    // The shipped parts are loaded alone first, to learn their count and first part; the second
    // load is then compared with these.
    ASSERT_TRUE(hostapp::Library::Get().LoadFolder(std::string(WOX_SOURCE_DIR) + "/data/library", error)) << error;
    const int32_t shipped = hostapp::Library::Get().Count();
    // Copied by value, because the next load replaces what the library holds. Part indices start
    // at 1.
    const hostapp::LibraryPart first = *hostapp::Library::Get().ByIndex(1);
    ASSERT_TRUE(woxtest::LoadLibraryFolders(
        {std::string(WOX_SOURCE_DIR) + "/data/library", std::string(WOX_SOURCE_DIR) + "/tests/data/library"}, error))
        << error;
    EXPECT_EQ(hostapp::Library::Get().Count(), shipped + 2);
    EXPECT_EQ(hostapp::Library::Get().ByIndex(1)->mainGuid, first.mainGuid);
    // The two parts offer the same seven values under different names, so each row lists its own
    // spelling with the expected type.
    const struct {
        const char* part;
        std::vector<std::pair<const char*, API_AddParID>> params;  // rotation axis, angle, insertion, sizes
    } rows[] = {
        {"Test Steel Section GS",
         {{"gs_rot_axis", APIParT_CString}, {"ang", APIParT_Angle}, {"gs_stationary", APIParT_CString},
          {"ws", APIParT_RealNum}, {"ds", APIParT_RealNum}, {"wt", APIParT_RealNum}, {"ft", APIParT_RealNum}}},
        {"Test Steel Section ST",
         {{"stRotAxis", APIParT_CString}, {"Angle", APIParT_Angle}, {"stInsertPoint", APIParT_CString},
          {"sectWidth", APIParT_RealNum}, {"sectDepth", APIParT_RealNum}, {"sectThick", APIParT_RealNum},
          {"flangeThick", APIParT_RealNum}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.part);
        API_LibPart part{};
        const std::u16string name = GS::UTF8ToUTF16(r.part);
        // This copy adds no terminating zero; the name ends properly because the record was zeroed
        // above.
        name.copy(part.docu_UName, name.size());
        ASSERT_EQ(ACAPI_LibPart_Search(&part), NoError);
        double a = 0, b = 0;
        int32_t count = 0;
        API_AddParType** params = nullptr;
        ASSERT_EQ(ACAPI_LibPart_GetParams(part.index, &a, &b, &count, &params), NoError);
        EXPECT_GT(a, 1.0) << "its length";
        for (const auto& [want, type] : r.params) {
            bool found = false;
            // The loop doesn't stop at a match, so the type is checked on every parameter of that
            // name; a missing name is caught after the loop.
            for (int32_t i = 0; i < count; ++i)
                if (std::string((*params)[i].name) == want) {
                    found = true;
                    EXPECT_EQ((*params)[i].typeID, type) << want;
                }
            EXPECT_TRUE(found) << want;
        }
        // The parameter list was allocated by the call for its caller, so it is freed here once
        // per part.
        hostapp::DisposeParamsHandle(&params);
    }
}

TEST_F(SteelSectionParts, AFolderThatFailsLeavesTheLoadedPartsAsTheyWere)
{
    std::string error;
    // Starts from the tests' two parts alone, so that any trace of the failed load below would
    // show.
    ASSERT_TRUE(woxtest::LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/tests/data/library"}, error)) << error;
    const std::string bad = tempRoot_ + "/bad-library";
    std::filesystem::create_directories(bad);
    // A lone opening brace is not complete JSON, so reading this part must fail.
    woxtest::WriteRealFile(bad + "/01-broken.json", "{");
    // The good folder comes first, so its parts can be read before the bad one fails. Nothing may
    // be replaced until every folder has loaded.
    EXPECT_FALSE(woxtest::LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library", bad}, error));
    EXPECT_NE(error.find("01-broken.json"), std::string::npos) << error;
    // Fatal if the count is wrong, so the part is not looked up in a library that isn't the
    // expected one.
    ASSERT_EQ(hostapp::Library::Get().Count(), 2);
    EXPECT_EQ(hostapp::Library::Get().ByIndex(1)->name, "Test Steel Section GS");
}

}  // namespace
