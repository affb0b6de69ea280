// The Tools section of the machining palette: the tools page and its switch between the
// operation dialogs, the cut and join dialog's settings record "TBCJ" and change marks, and
// the edit mode on the project tests/scenarios/fixtures/op_cut_scarf.json (made by
// OpCutFixture.ScenarioFixture): S1 and S2, the halves of a plank 4 long (0.1 wide, 0.2 high)
// along +x from the origin, split at x = 2 by a simple scarf with two drills that maintains
// the machinings (S1 holds the main cut operation); P, a plain plank 2 long at (0, 2).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DGHost.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "McPaletteFixture.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "ProjectFile.h"
#include "UndoStep.h"
#include "machining/CutJoin.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/DataBlockStore.h"
#include "ui/machining/McListDlg.h"
#include "ui/machining/McOpTopDlg.h"
#include "ui/machining/McToolPalette.h"
#include "ui/machining/OpCutDlg.h"

namespace mctest {
namespace {

using hostapp::HostEdits;

const std::string kScarfFixture = WOX_SOURCE_DIR "/tests/scenarios/fixtures/op_cut_scarf.json";
enum : size_t { kS1, kS2, kP, kScarfCount };

constexpr double kScarfA = 0.4;

class OpCutFixture : public McFixture {
protected:
    CWoxMcToolPalette& Open()
    {
        EXPECT_TRUE(ToggleMcToolPalette(1));
        CWoxMcToolPalette* p = GetOpenMcToolPalette();
        if (p == nullptr)
            throw std::runtime_error("no machining palette");
        return *p;
    }
    static CWoxOpCutDlg* CutDlg() { return dynamic_cast<CWoxOpCutDlg*>(GetOpenMcToolPalette()->OperationDialog()); }
    static CWoxMcOpTopDlg& Tools() { return *dynamic_cast<CWoxMcOpTopDlg*>(GetOpenMcToolPalette()->ToolsPage()); }

    void MakeScarfFixture()
    {
        HostEdits::Get().ClearSelection();
        const API_Guid s1 = woxtest::PlacePlankObject(part_, {0, 0, 0, 0},
                                                      {{"iEndX", {4}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                                .guid;
        HostEdits::Get().AttachObserver(s1);
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            CWoxPlankList list;
            API_Element rec = woxtest::PieceFixture::Fetch(s1);
            ASSERT_NE(list.AddByGuid(rec, 0x76001), nullptr);
            WoxCutRequest r;
            r.settings = CutJoinDefaults();
            r.settings.kind = 3;
            r.settings.cutType = 1;
            r.settings.follow = 1;
            r.settings.a = kScarfA;
            r.settings.b = 0.05;
            r.settings.drillDia = 0.012;
            r.settings.drillCount = 2;
            r.settings.side = 1;
            r.viewDirection = Vector3D(0, 0, -1);
            r.drawingPlane = {0, 0, 1, 0};
            r.pickPoint1 = Vector3D(2, 0.3, 0);
            ASSERT_EQ(CutAndJoinPlanks(list, r, true), 1);
            HostEdits::Get().AttachObserver(list.Entries().at(1).piece->Guid());
            EXPECT_TRUE(env.Close());
        });
        const API_Guid p = woxtest::PlacePlankObject(part_, {0, 2, 0, 0},
                                                     {{"iEndX", {2}}, {"iWidth", {0.1}}, {"iHeight", {0.2}}})
                               .guid;
        HostEdits::Get().AttachObserver(p);
    }

    std::vector<API_Guid> OpenScarfFixture()
    {
        std::string error;
        EXPECT_TRUE(hostapp::OpenProjectFile(kScarfFixture, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        return hostapp::Application::Get().ElementGuids();
    }

    // The tree items of the list with the label, in tree order.
    static std::vector<int32_t> Find(const std::string& label)
    {
        DG::TreeView& tree = GetOpenMcToolPalette()->ListPage()->Tree();
        std::vector<int32_t> r;
        std::function<void(int32_t)> walk = [&](int32_t parent) {
            for (int32_t id : tree.GetChildItems(parent)) {
                if (tree.GetItemText(id).ToCP1252() == label)
                    r.push_back(id);
                walk(id);
            }
        };
        walk(DG::TreeView::RootItem);
        return r;
    }
    static void Pick(const std::vector<int32_t>& items)
    {
        EXPECT_EQ(hostdg::SelectTreeItems(*GetOpenMcToolPalette()->ListPage(), CWoxMcListDlg::kTree, items), "");
    }
    static int32_t UndoDepth() { return int32_t(HostEdits::Get().UndoDepth()); }

    // The stored TBCJ record as hex, or "none".
    static std::string StoredRecord()
    {
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().ReadPref(kCutJoinRecordTag, &header, 1);
        if (data == nullptr || header == nullptr)
            return "none";
        std::string hex;
        char b[4];
        for (int32_t i = 0; i < header->size; ++i) {
            std::snprintf(b, sizeof b, "%02x", uint8_t(data[i]));
            hex += b;
        }
        return hex;
    }
    static std::string Text(DG::Panel& panel, short item) { return panel.GetItem(item)->GetText().ToCP1252(); }
    static double Value(DG::Panel& panel, short item)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(panel, item, info));
        return info.value;
    }
    static bool Enabled(DG::Panel& panel, short item) { return panel.GetItem(item)->IsEnabled(); }
};

// The project the tests here and the scenario op_cut_edit.lua open, made by the add-on's own
// code: run with UPDATE_GOLDEN=1 to make it anew, otherwise it checks the stored file.
TEST_F(OpCutFixture, ScenarioFixture)
{
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        MakeScarfFixture();
        std::string error;
        ASSERT_TRUE(hostapp::SaveProjectFile(kScarfFixture, error)) << error;
    }
    const std::vector<API_Guid> g = OpenScarfFixture();
    ASSERT_EQ(g.size(), size_t(kScarfCount));
    EXPECT_EQ(Operations(g[kS1]), (std::vector<int32_t>{1}));
    EXPECT_EQ(Operations(g[kS2]), (std::vector<int32_t>{1}));
    EXPECT_TRUE(Operations(g[kP]).empty());
    EXPECT_FALSE(Machinings(g[kS1]).empty());
    EXPECT_FALSE(Machinings(g[kS2]).empty());
}

}  // namespace
}  // namespace mctest
