// The convert page's stored record (read safely whatever the configuration holds, written
// byte for byte with its texts cut to their fields) and the runs a scenario cannot set up:
// a plank type whose material has gone, sources that are deleted, a back-link the host
// refuses.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostEdits.h"
#include "PlankObjects.h"
#include "TestScenario.h"
#include "UiTestSupport.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/DataBlockStore.h"
#include "shell/host/LayerStates.h"
#include "ui/base/ToolPalette.h"
#include "ui/plank/ConvertPage.h"

namespace {

using hostapp::HostEdits;

const char* const kTwoMaterials =
    "<woxbuilder><materials>"
    "<material id=\"M50\" name=\"m\" type=\"plank\" shape=\"rect\" thickness=\"0.05\" height=\"0.1\"/>"
    "<material id=\"M45\" name=\"n\" type=\"plank\" shape=\"rect\" thickness=\"0.045\" height=\"0.2\"/>"
    "</materials></woxbuilder>";

class ConvertPageTest : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        ASSERT_GT(woxtest::LoadDataLibrary(), 0);
        WoxSettings().UpdateLibraryKinds();
        UseMaterials(kTwoMaterials);
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    }
    void TearDown() override
    {
        scenario_.reset();
        UiFixture::TearDown();
    }
    void UseMaterials(const char* xml)
    {
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", xml);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }
    // The plank palette on the convert page, made anew (reading the stored record).
    static CWoxConvertTool& OpenPage() { return OpenPlankPage<CWoxConvertTool>(2, 3); }
    static hostdg::ItemInfo Item(CWoxConvertTool& page, short id)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(page, id, info));
        return info;
    }
    static void Store(const std::string& bytes, int32_t version = 0)
    {
        WoxSettings().WritePref(ConvertSettings::kTag, int32_t(bytes.size()), version, bytes.data(), 1);
    }
    static std::string Stored()
    {
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().ReadPref(ConvertSettings::kTag, &header, 1);
        return data != nullptr ? std::string(data, size_t(header->size)) : std::string();
    }
    static void SelectOnly(const std::vector<API_Guid>& guids)
    {
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select(guids, true);
    }
    static int16_t LayerIndex(const std::string& name)
    {
        API_Attribute layer;
        EXPECT_TRUE(FindLayerByName(name.c_str(), &layer)) << name;
        return layer.header.index;
    }
    static size_t ElementCount() { return hostapp::Application::Get().ElementGuids().size(); }
    static bool Alive(const API_Guid& guid)
    {
        API_Element elem{};
        elem.header.guid = guid;
        return ACAPI_Element_Get(&elem) == NoError;
    }

    std::unique_ptr<woxtest::TestScenario> scenario_;
};

// A record of 304 bytes: the texts, the four choices, the layer name, zeros.
std::string Record(const std::string& type, int32_t height, int32_t del, int32_t chosen, int32_t greater,
                   const std::string& layer)
{
    std::string r(304, '\0');
    r.replace(0, type.size(), type);
    const int32_t values[4] = {height, del, chosen, greater};
    std::memcpy(&r[32], values, sizeof values);
    r.replace(48, layer.size(), layer);
    return r;
}

// Whatever the configuration holds, the page shows values it can show: a record too short
// is ignored, so is a block of another version,
// and texts without their terminator end in their field.
TEST_F(ConvertPageTest, StoredRecordsAreReadSafely)
{
    const int16_t timber = LayerIndex("Timber");
    const std::string full = Record("m45", 2, 1, 0, 0, "Timber");
    const struct {
        const char* name;
        bool stored;
        std::string bytes;
        int32_t version;
        // what the page shows: plank type entry, height entry, delete, own layer, smaller, layer
        int type, height;
        bool del, own, smaller;
        bool timberLayer;
    } rows[] = {
        {"nothing stored", false, "", 0, 1, 1, false, false, false, false},
        {"a whole record (the type found without regard to case)", true, full, 0, 2, 2, true, true, true, true},
        {"one byte short", true, full.substr(0, 303), 0, 1, 1, false, false, false, false},
        {"another version", true, full, 1, 1, 1, false, false, false, false},
        {"a longer record", true, full + "extra", 0, 2, 2, true, true, true, true},
        {"texts without terminators", true, Record("M45" + std::string(29, 'x'), 3, 0, 1, 1, "Timber" + std::string(122, 'y')),
         0, 1, 3, false, false, false, false},
        {"every byte damaged", true, std::string(304, 'A'), 0, 1, 1, true, false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.stored)
            Store(r.bytes, r.version);
        CWoxConvertTool& page = OpenPage();
        EXPECT_EQ(Item(page, CWoxConvertTool::kPlankType).value, r.type);
        EXPECT_EQ(Item(page, CWoxConvertTool::kHeightAdjust).value, r.height);
        EXPECT_EQ(Item(page, CWoxConvertTool::kDeleteSources).value != 0, r.del);
        EXPECT_EQ(Item(page, CWoxConvertTool::kOwnLayer).value != 0, r.own);
        EXPECT_EQ(Item(page, CWoxConvertTool::kChosenLayer).value != 0, !r.own);
        EXPECT_EQ(Item(page, CWoxConvertTool::kSmallerToWidth).value != 0, r.smaller);
        EXPECT_EQ(Item(page, CWoxConvertTool::kLayer).value == timber, r.timberLayer);
        ConvertSettings read;
        if (read.Read()) {
            EXPECT_LT(std::strlen(read.plankType), sizeof read.plankType);
            EXPECT_LT(std::strlen(read.layerName), sizeof read.layerName);
        }
    }
}

// The record is written byte for byte, each text cut to its field with a terminator.
TEST_F(ConvertPageTest, RecordIsWrittenByteForByteWithItsTextsCut)
{
    // A layer name in the host's 8-bit code page ('\xE4' is a-umlaut), longer than the field.
    const std::string longName(200, '\xE4');
    scenario_->Run("wox.create_attribute('layer', {name = string.rep('\\228', 200)})");
    CWoxConvertTool& page = OpenPage();
    ASSERT_EQ(hostdg::SetItemValue(page, CWoxConvertTool::kPlankType, 2), "");
    ASSERT_EQ(hostdg::SetItemValue(page, CWoxConvertTool::kHeightAdjust, 3), "");
    ASSERT_EQ(hostdg::SetItemValue(page, CWoxConvertTool::kSmallerToWidth, 1), "");
    ASSERT_EQ(hostdg::SetItemValue(page, CWoxConvertTool::kLayer, LayerIndex(longName)), "");
    ASSERT_EQ(hostdg::PressItem(page, CWoxConvertTool::kDeleteSources), "");
    EXPECT_EQ(Stored(), Record("M45", 3, 1, 1, 0, longName.substr(0, 127))) << "each change is kept at once";
    ASSERT_EQ(hostdg::PressItem(page, CWoxConvertTool::kOwnLayer), "");
    EXPECT_EQ(Stored(), Record("M45", 3, 1, 0, 0, longName.substr(0, 127)));
    // Unticking forces the chosen layer, and the record says so.
    ASSERT_EQ(hostdg::PressItem(page, CWoxConvertTool::kDeleteSources), "");
    EXPECT_EQ(Stored(), Record("M45", 3, 0, 1, 0, longName.substr(0, 127)));
    // The cut name finds its layer again once the project has one of that name.
    scenario_->Run("wox.create_attribute('layer', {name = string.rep('\\228', 127)})");
    EXPECT_EQ(Item(OpenPage(), CWoxConvertTool::kLayer).value, LayerIndex(longName.substr(0, 127)));
}

// The height choice places the plank's body in the wall's height, and the width rule names
// the section's measures without moving the body: the host's box of the plank is the oracle.
TEST_F(ConvertPageTest, PlankBodyLiesWhereTheHeightChoicePutsIt)
{
    // M45: 0.045 across, 0.2 up, on a wall 2.5 high reaching from its reference line at y = 1
    // to y = 0.8: the plank runs along the wall's middle, y = 0.9.
    const struct {
        int height;
        bool greater;
        double zMin, zMax;
    } rows[] = {
        {1, true, 2.3, 2.5}, {2, true, 1.15, 1.35}, {3, true, 0.0, 0.2},
        {1, false, 2.3, 2.5}, {2, false, 1.15, 1.35}, {3, false, 0.0, 0.2},
    };
    CWoxConvertTool& page = OpenPage();
    ASSERT_EQ(hostdg::SetItemValue(page, CWoxConvertTool::kPlankType, 2), "");
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "height " << r.height << (r.greater ? " greater" : " smaller"));
        const API_Guid wall =
            scenario_->Guid("wox.place_wall{from = {0, 1}, to = {4, 1}, thickness = 0.2, height = 2.5}");
        ASSERT_EQ(hostdg::SetItemValue(page, CWoxConvertTool::kHeightAdjust, r.height), "");
        ASSERT_EQ(hostdg::SetItemValue(page, r.greater ? CWoxConvertTool::kGreaterToWidth : CWoxConvertTool::kSmallerToWidth, 1), "");
        SelectOnly({wall});
        page.Convert();
        ASSERT_EQ(HostEdits::Get().Selection().size(), 1u);
        API_Guid plank = HostEdits::Get().Selection()[0];
        API_Box3D box{};
        ASSERT_EQ(ACAPI_Database(APIDb_CalcBoundsID, &plank, &box, nullptr), NoError);
        EXPECT_NEAR(box.zMin, r.zMin, 1e-6);
        EXPECT_NEAR(box.zMax, r.zMax, 1e-6);
        EXPECT_NEAR(box.yMin, 0.9 - 0.0225, 1e-6);
        EXPECT_NEAR(box.yMax, 0.9 + 0.0225, 1e-6);
        EXPECT_NEAR(box.xMin, 0.0, 1e-6);
        EXPECT_NEAR(box.xMax, 4.0, 1e-6);
    }
}

// The material of the chosen plank type has left the settings since the page was filled:
// the run ends without effect, and no count of an earlier run stays to tell otherwise.
TEST_F(ConvertPageTest, PlankTypeWithoutMaterialDoesNothing)
{
    const API_Guid wall = scenario_->Guid("wox.place_wall{from = {0, 0}, to = {4, 0}}");
    CWoxConvertTool& page = OpenPage();
    const API_Guid other = scenario_->Guid("wox.place_wall{from = {0, 5}, to = {4, 5}}");
    SelectOnly({other});
    page.Convert();
    ASSERT_EQ(Item(page, CWoxConvertTool::kStatus).text, "Created 1 planks");
    UseMaterials("<woxbuilder><materials>"
                 "<material id=\"M45\" name=\"n\" type=\"plank\" shape=\"rect\" thickness=\"0.045\" height=\"0.2\"/>"
                 "</materials></woxbuilder>");
    SelectOnly({wall});
    const size_t elements = ElementCount();
    page.Convert();
    EXPECT_EQ(ElementCount(), elements);
    EXPECT_EQ(Item(page, CWoxConvertTool::kStatus).text, "");
    API_ElementUserData data{};
    API_Elem_Head head{};
    head.guid = wall;
    EXPECT_EQ(ACAPI_Element_GetUserData(&head, &data), APIERR_NOUSERDATA);
    EXPECT_EQ(HostEdits::Get().Selection(), std::vector<API_Guid>{wall}) << "nothing new is selected";
}

// Deleted sources carry no back-link: their last data, which the host still answers, has
// none.
TEST_F(ConvertPageTest, DeletedSourcesGetNoBackLink)
{
    const API_Guid wall = scenario_->Guid("wox.place_wall{from = {0, 0}, to = {4, 0}}");
    CWoxConvertTool& page = OpenPage();
    ASSERT_EQ(hostdg::PressItem(page, CWoxConvertTool::kDeleteSources), "");
    SelectOnly({wall});
    page.Convert();
    EXPECT_FALSE(Alive(wall));
    API_Elem_Head head{};
    head.guid = wall;
    DataBlockStore store;
    store.LoadFromElem(&head, false, nullptr);
    EXPECT_EQ(store.Find(kConvertLinkTag), nullptr);
    ASSERT_EQ(HostEdits::Get().Selection().size(), 1u) << "the new plank is selected";
    EXPECT_TRUE(Alive(HostEdits::Get().Selection()[0]));
}

// A source the host will not let the add-on write to stops the run with a message naming
// the write; the step stays one step the user can undo.
TEST_F(ConvertPageTest, RefusedBackLinkIsReported)
{
    scenario_->Run("walls = wox.attribute('layer', 'Walls').index");
    const API_Guid wall = scenario_->Guid("wox.place_wall{from = {0, 0}, to = {4, 0}, layer = walls}");
    scenario_->Run("wox.set_attribute('layer', walls, {locked = true})");
    CWoxConvertTool& page = OpenPage();
    SelectOnly({wall});
    const size_t depth = HostEdits::Get().UndoDepth();
    hostapp::QueueMessageBoxAnswer(IDOK, "Saving info to org elem failed", "report");
    hostdg::PressItem(page, CWoxConvertTool::kDo);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), depth + 1);
    API_ElementUserData data{};
    API_Elem_Head head{};
    head.guid = wall;
    EXPECT_EQ(ACAPI_Element_GetUserData(&head, &data), APIERR_NOUSERDATA);
}

// A plank the host refuses to make (its source's own layer is locked) is neither counted
// nor linked, and what the source's back-link names stays: the source keeps its plank.
TEST_F(ConvertPageTest, RefusedPlankLeavesTheSourceAndItsPlank)
{
    scenario_->Run("walls = wox.attribute('layer', 'Walls').index");
    const API_Guid wall = scenario_->Guid("wox.place_wall{from = {0, 0}, to = {4, 0}, layer = walls}");
    CWoxConvertTool& page = OpenPage();
    SelectOnly({wall});
    page.Convert();
    ASSERT_EQ(HostEdits::Get().Selection().size(), 1u);
    const API_Guid earlier = HostEdits::Get().Selection()[0];
    scenario_->Run("wox.set_attribute('layer', walls, {locked = true})");
    ASSERT_EQ(hostdg::PressItem(page, CWoxConvertTool::kDeleteSources), "");
    ASSERT_EQ(hostdg::PressItem(page, CWoxConvertTool::kOwnLayer), "");
    SelectOnly({wall});
    const size_t elements = ElementCount();
    hostapp::QueueMessageBoxAnswer(IDOK, "not every change was written", "report");
    hostdg::PressItem(page, CWoxConvertTool::kDo);
    EXPECT_EQ(Item(page, CWoxConvertTool::kStatus).text, "Created 0 planks");
    EXPECT_EQ(ElementCount(), elements);
    EXPECT_TRUE(Alive(wall));
    EXPECT_TRUE(Alive(earlier));
    API_Elem_Head head{};
    head.guid = wall;
    DataBlockStore store;
    ASSERT_EQ(store.LoadFromElem(&head, true, nullptr), NoError);
    const char* link = store.Find(kConvertLinkTag);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(std::memcmp(link, &earlier, sizeof earlier), 0) << "the back-link still names the earlier plank";
}

}  // namespace
