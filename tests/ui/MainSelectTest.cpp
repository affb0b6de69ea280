// The selection page of the main palette against the simulated host: the related sets of a
// fixture plank's references (projections, element drawings, dimension drawings, a
// projection standing for its master, a reference cycle), each button selecting its set and
// disabled while it is empty; selecting by usage patterns and by material and size; the
// automations of the operations popup; the diagnostic entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "GSGuid.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "TestScenario.h"
#include "UiTestSupport.h"
#include "UndoStep.h"
#include "pieces/ElemRefs.h"
#include "shell/BlocksXml.h"
#include "ui/base/MainSelect.h"
#include "ui/base/ToolPaletteMain.h"

namespace {

using hostapp::HostEdits;

const char* const kSelectBlocks =
    "<woxbuilder><materials>"
    "<material id=\"M50\" name=\"m\" type=\"plank\" shape=\"rect\" thickness=\"0.05\" height=\"0.2\"/>"
    "<material id=\"M70\" name=\"n\" type=\"plank\" shape=\"rect\" thickness=\"0.07\" height=\"0.2\"/>"
    "</materials><settings><selautomations>"
    "<auto name=\"Say hello\">ac_msgbox('hello from the automation')</auto>"
    "<auto>unnamed = 1</auto>"
    "<auto name=\"Broken\">error('no such thing')</auto>"
    "</selautomations></settings></woxbuilder>";

class MainSelect : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        ASSERT_GT(woxtest::LoadDataLibrary(), 0);
        WoxSettings().UpdateLibraryKinds();
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kSelectBlocks);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    }
    void TearDown() override
    {
        scenario_.reset();
        UiFixture::TearDown();
    }
    API_Guid Plank(double y, const std::string& extra = "")
    {
        return scenario_->Guid("wox.place_object('Woxbuilder Plank', {pos = {0, " + std::to_string(y) +
                               "}, params = {iEndX = 2" + extra + "}})");
    }
    static void Refer(const API_Guid& from, std::vector<std::pair<int32_t, API_Guid>> refs, uint8_t flags = 0)
    {
        CWoxElemRefList list;
        list.Load(from, false);
        for (const auto& r : refs)
            list.Refs().Add(r.first, r.second, 0, flags);
        woxtest::InUndoStep([&] { ASSERT_EQ(list.Save(false), NoError); });
    }
    CWoxMainSelect& Page()
    {
        if (GetOpenPalette(0) == nullptr) {
            EXPECT_TRUE(PaletteToggle(0, true));
        }
        auto* palette = dynamic_cast<CWoxToolPaletteMain*>(GetOpenPalette(0));
        palette->SwitchPage(1);
        palette->SwitchPage(2);
        return *dynamic_cast<CWoxMainSelect*>(palette->CurrentPage());
    }
    static bool Enabled(DG::Panel& page, short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(page, item, info));
        return info.enabled;
    }
    static std::set<API_Guid> Selected()
    {
        const auto& s = HostEdits::Get().Selection();
        return std::set<API_Guid>(s.begin(), s.end());
    }
    static void Select(const std::vector<API_Guid>& guids)
    {
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select(guids, true);
    }
    static std::string LogText()
    {
        std::string all;
        for (const std::string& line : hostapp::HostUi::Get().ReportLines())
            all += line + "\n";
        return all;
    }
    std::unique_ptr<woxtest::TestScenario> scenario_;
};

TEST_F(MainSelect, RelatedSetsAndTheirButtons)
{
    // M the master; P its projection, D a copy (a dimension drawing), O its element object,
    // E an element drawing item; D refers back to M as a copy: a cycle.
    const API_Guid m = Plank(0), p = Plank(1), d = Plank(2), o = Plank(3), e = Plank(4), alone = Plank(5);
    Refer(m, {{kRefProjection, p}, {kRefCopy, d}, {kRefProjGroup, o}});
    Refer(p, {{kRefMaster, m}});
    Refer(d, {{kRefCopy, m}});
    Refer(e, {{kRefProjection, p}});

    struct Row {
        const char* name;
        std::vector<API_Guid> selection;
        std::set<API_Guid> floorPlan, elemDrawing, elemObject, dimDrawing;
    };
    // The copies are followed from every target they lead to, so the cycle files M as D's
    // copy too; each target is followed once.
    const Row rows[] = {
        {"the master", {m}, {m}, {p}, {o}, {d, m}},
        {"the projection stands for its master", {p}, {m}, {p}, {}, {d, m}},
        {"the copy", {d}, {d}, {p}, {}, {d, m}},
        {"a plank without references", {alone}, {alone}, {}, {}, {}},
    };
    const short buttons[] = {CWoxMainSelect::kFloorPlan, CWoxMainSelect::kElemDrawing, CWoxMainSelect::kElemObject,
                             CWoxMainSelect::kDimDrawing};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Select(row.selection);
        RelatedSets sets;
        CWoxMainSelect::BuildRelatedSets(sets);
        EXPECT_EQ(sets.floorPlan, row.floorPlan);
        EXPECT_EQ(sets.elemDrawing, row.elemDrawing);
        EXPECT_EQ(sets.elemObject, row.elemObject);
        EXPECT_EQ(sets.dimDrawing, row.dimDrawing);
        CWoxMainSelect& page = Page();
        const std::set<API_Guid>* expected[] = {&row.floorPlan, &row.elemDrawing, &row.elemObject, &row.dimDrawing};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(buttons[i]);
            EXPECT_EQ(Enabled(page, buttons[i]), !expected[i]->empty());
            if (expected[i]->empty())
                continue;
            Select(row.selection);
            EXPECT_EQ(hostdg::PressItem(page, buttons[i]), "");
            EXPECT_EQ(Selected(), *expected[i]);
        }
    }
    // "3D" shows the floor-plan set in the 3D window (the user's selection then comes back);
    // the floor plan is rebuilt when the user returns to it.
    Select({p});
    WoxSettings().RebuildPending() = false;
    const int32_t shown = HostEdits::Get().ShownIn3DCount();
    EXPECT_EQ(hostdg::PressItem(Page(), CWoxMainSelect::k3D), "");
    EXPECT_EQ(HostEdits::Get().ShownIn3DCount(), shown + 1);
    EXPECT_EQ(Selected(), std::set<API_Guid>{p});
    EXPECT_TRUE(WoxSettings().RebuildPending());
    // An empty set asked for all the same (a disabled button cannot be pressed): the user is told.
    Select({alone});
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets with ArchiCAD selection tool", "empty set");
    Page().OnCommand(CWoxMainSelect::kElemDrawing);
    EXPECT_EQ(Selected(), std::set<API_Guid>{alone});
}

TEST_F(MainSelect, SameUsageAndSameMaterial)
{
    const API_Guid weather = Plank(0, ", iUsageId = 'Weatherboard', iMatId = 'M50', iWidth = 0.05, iHeight = 0.2");
    const API_Guid stud = Plank(1, ", iUsageId = 'stud', iMatId = 'M50', iWidth = 0.05, iHeight = 0.2");
    const API_Guid joist = Plank(2, ", iUsageId = 'joist', iMatId = 'M50', iWidth = 0.05, iHeight = 0.25");
    const API_Guid other = Plank(3, ", iUsageId = 'STUD', iMatId = 'M70', iWidth = 0.05, iHeight = 0.2");
    CWoxMainSelect& page = Page();
    // Same usage: patterns joined by "|", case ignored; the selection is added to.
    Select({joist});
    EXPECT_EQ(hostdg::SetItemText(page, CWoxMainSelect::kUsage, "weather*|STUD"), "");
    EXPECT_EQ(hostdg::PressItem(page, CWoxMainSelect::kSameUsage), "");
    EXPECT_EQ(Selected(), (std::set<API_Guid>{joist, weather, stud, other}));
    // Same material with the reference plank's size: the other height and material are left.
    Select({stud});
    EXPECT_EQ(hostdg::PressItem(page, CWoxMainSelect::kSameKind), "");
    EXPECT_EQ(Selected(), (std::set<API_Guid>{weather, stud}));
    // Item 9 takes the usage of the newly selected piece.
    Select({joist});
    hostdg::ItemInfo usage;
    ASSERT_TRUE(hostdg::GetItemInfo(Page(), CWoxMainSelect::kUsage, usage));
    EXPECT_EQ(usage.text, "joist");
}

TEST_F(MainSelect, OperationsPopup)
{
    CWoxMainSelect& page = Page();
    hostdg::ItemInfo popup;
    ASSERT_TRUE(hostdg::GetItemInfo(page, CWoxMainSelect::kOperations, popup));
    // "Select...", the two named automations, the separator and the four diagnostics.
    EXPECT_EQ(popup.count, 8);
    // A named automation runs; the popup returns to its first entry.
    hostapp::QueueMessageBoxAnswer(IDOK, "hello from the automation", "automation");
    EXPECT_EQ(hostdg::SetItemValue(page, CWoxMainSelect::kOperations, 2), "");
    ASSERT_TRUE(hostdg::GetItemInfo(page, CWoxMainSelect::kOperations, popup));
    EXPECT_EQ(popup.value, 1);
    // The failing one: the message names the script's error.
    hostapp::QueueMessageBoxAnswer(IDOK, "pScript failed:", "broken");
    EXPECT_EQ(hostdg::SetItemValue(page, CWoxMainSelect::kOperations, 3), "");
    // The separator does nothing.
    EXPECT_EQ(hostdg::SetItemValue(page, CWoxMainSelect::kOperations, 4), "");
    // Dump lib part's lib-GUID: one element must be selected.
    const API_Guid a = Plank(0), b = Plank(1);
    Select({a, b});
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets with ArchiCAD selection tool", "two selected");
    EXPECT_EQ(hostdg::SetItemValue(page, CWoxMainSelect::kOperations, 5), "");
    Select({a});
    EXPECT_EQ(hostdg::SetItemValue(page, CWoxMainSelect::kOperations, 5), "");
    // Dump profile from fill: without a fill selected, the box saying how to use it.
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select a fill from floor plan.", "no fill");
    EXPECT_EQ(hostdg::SetItemValue(page, CWoxMainSelect::kOperations, 6), "");
    ASSERT_FALSE(hostapp::ShownMessageBoxes().empty());
    EXPECT_EQ(hostapp::ShownMessageBoxes().back().type & MB_ICONERROR, MB_ICONERROR);
    // Select elem by GUID: a text that is none is told in the log; a GUID selects.
    EXPECT_EQ(hostdg::SetItemText(page, CWoxMainSelect::kUsage, "not a guid"), "");
    EXPECT_EQ(hostdg::SetItemValue(page, CWoxMainSelect::kOperations, 8), "");
    EXPECT_EQ(hostdg::SetItemText(page, CWoxMainSelect::kUsage, GS::GuidToString(b)), "");
    EXPECT_EQ(hostdg::SetItemValue(page, CWoxMainSelect::kOperations, 8), "");
    EXPECT_EQ(Selected(), std::set<API_Guid>{b});
    // A GUID of no element: the host's error is shown and the selection stays.
    EXPECT_EQ(hostdg::SetItemText(page, CWoxMainSelect::kUsage, "C9A252A9-D2B0-4E14-B174-195B8D7DF950"), "");
    hostapp::QueueMessageBoxAnswer(IDOK, "APIERR_BADID", "no such element");
    EXPECT_EQ(hostdg::SetItemValue(page, CWoxMainSelect::kOperations, 8), "");
    ASSERT_FALSE(hostapp::ShownMessageBoxes().empty());
    EXPECT_NE(hostapp::ShownMessageBoxes().back().text.find("APIERR_BADID"), std::string::npos);
    EXPECT_EQ(Selected(), std::set<API_Guid>{b});
    // "Multiply..." reaches the multiply command, whose dialog opens.
    hostdg::QueueDialogAnswer([](DG::ModalDialog&) { return false; }, "multiply", "31214");
    // (The page is made anew, reading the selection.)
    CWoxMainSelect& again = Page();
    EXPECT_EQ(hostdg::PressItem(again, CWoxMainSelect::kMultiply), "");
    EXPECT_EQ(hostdg::PendingDialogAnswers(), 0u);
    // Dump auto texts.
    EXPECT_EQ(hostdg::SetItemValue(again, CWoxMainSelect::kOperations, 7), "");
    const std::string log = LogText();
    EXPECT_NE(log.find("Libpart "), std::string::npos) << log;
    EXPECT_NE(log.find(" guid="), std::string::npos) << log;
    EXPECT_NE(log.find("Please enter the GUID into the edit box in format"), std::string::npos) << log;
}

}  // namespace
