// A paneling read back from a drawing in the floor plan: hotspots, lines and fills made in the
// simulated host, grouped with the host's groups, read as the boards page's "Pick profile"
// reads the selection. And the nailing dialog's rows of element layers made in the host.

#include <cstring>
#include <string>
#include <vector>

#include "ApiDrawing.h"
#include "ApiElemGeometry.h"
#include "UiTestSupport.h"
#include "UndoStep.h"
#include "HostApp.h"
#include "LibraryParts.h"
#include "PlankObjects.h"
#include "boards/NailingJob.h"
#include "boards/PanelingDrawing.h"
#include "elements/ElemDoc.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/Container.h"
#include "pieces/ElemBase.h"
#include "pieces/PlankHandler.h"
#include "ui/elements/ElemBoardNailingDlg.h"
#include "geometry/PolyShape.h"
#include "shell/ApiForward.h"
#include "shell/AcadException.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/ElemList.h"

namespace {

using uitest::UiFixture;

// Frees the handles that GetDefaults and ToMemo put in the memo, on each way out of the scope. The
// memo starts zeroed, so the destructor is right even before any handle exists. Do not copy it:
// both copies would free the same handles.
struct DrawnMemo {
    API_ElementMemo memo{};
    ~DrawnMemo() { ACAPI_DisposeElemMemoHdls(&memo); }
};

// The makers below add elements to the host's database, so the tests call them inside
// woxtest::InUndoStep. Each drawing test then passes the guids to Read and checks either the node
// or the error text.
class PanelingDrawingTest : public UiFixture {
protected:
    static API_Guid Hotspot(double x, double y)
    {
        // The type has to be set before GetDefaults, which fills the element for that type, and
        // the position after it, or the defaults would overwrite it. Create writes the new guid
        // into the header. Line and Fill follow the same order.
        API_Element e{};
        e.header.typeID = API_HotspotID;
        EXPECT_EQ(ACAPI_Element_GetDefaults(&e, nullptr), NoError);
        reinterpret_cast<API_HotspotType*>(&e)->pos = {x, y};
        EXPECT_EQ(ACAPI_Element_Create(&e, nullptr), NoError);
        return e.header.guid;
    }
    static API_Guid Line(double x, double y1, double y2)
    {
        API_Element e{};
        e.header.typeID = API_LineID;
        EXPECT_EQ(ACAPI_Element_GetDefaults(&e, nullptr), NoError);
        reinterpret_cast<API_LineType*>(&e)->begC = {x, y1};
        reinterpret_cast<API_LineType*>(&e)->endC = {x, y2};
        EXPECT_EQ(ACAPI_Element_Create(&e, nullptr), NoError);
        return e.header.guid;
    }
    static API_Guid Fill(double x1, double y1, double x2, double y2)
    {
        API_Element e{};
        e.header.typeID = API_HatchID;
        DrawnMemo memo;
        EXPECT_EQ(ACAPI_Element_GetDefaults(&e, &memo.memo), NoError);
        PolyShape p;
        p.AddVertex(x1, y1);
        p.AddVertex(x2, y1);
        p.AddVertex(x2, y2);
        p.AddVertex(x1, y2);
        p.CloseContour();
        EXPECT_TRUE(p.Finish());
        // Fills both the memo's coordinates and the polygon's counts in the element, so it comes
        // after the contour is closed and finished and before Create, which needs the two to
        // agree.
        EXPECT_TRUE(p.ToMemo(&memo.memo, &reinterpret_cast<API_HatchType*>(&e)->poly, false));
        EXPECT_EQ(ACAPI_Element_Create(&e, &memo.memo), NoError);
        return e.header.guid;
    }
    static void Group(const std::vector<API_Guid>& guids)
    {
        ElemGroup group;
        for (const API_Guid& g : guids) {
            // The guid alone is enough for ACAPI_Element_Get to fill in the rest of the header
            // that AddElem takes. A failed assertion here leaves Group only, not the test that
            // called it.
            API_Element e{};
            e.header.guid = g;
            ASSERT_EQ(ACAPI_Element_Get(&e), NoError);
            group.AddElem(e.header);
        }
        ASSERT_EQ(group.CreateGroup(false), NoError);
    }
    // One panel: a fill from (x1, y1) to (x2, y2) and lines at x1 and x2, grouped.
    static std::vector<API_Guid> Panel(double x1, double y1, double x2, double y2)
    {
        std::vector<API_Guid> g = {Fill(x1, y1, x2, y2), Line(x1, y1 - 0.1, y2 + 0.1), Line(x2, y1 - 0.1, y2 + 0.1)};
        Group(g);
        return g;
    }
    // The node read from the elements; "" with the error text in error when it throws.
    static XmlNode Read(const std::vector<API_Guid>& guids, std::string& error)
    {
        vx::CElemListHolderNoDup list;
        list.AddFromGuidVector(guids);
        XmlNode out;
        error.clear();
        // A drawing that cannot be read is reported by an exception, not by false; its text goes
        // to error, so a test for a good drawing first asserts that error is empty.
        try {
            EXPECT_TRUE(PanelingFromDrawing(out, list));
        } catch (const std::exception& e) {
            error = e.what();
        }
        return out;
    }
    static std::string Attr(const XmlNode& node, const char* path, const char* name)
    {
        return XmlFindAttr(XmlFindPath(node, path), name);
    }
};

const char* const kHotspotMessage = "Please place two hotspots";

TEST_F(PanelingDrawingTest, Hotspots)
{
    struct Case {
        const char* name;
        int hotspots;
    };
    // Exactly two hotspots are needed, so the table has counts on both sides. The panel is
    // complete in each case, and only the number of hotspots can fail.
    const Case cases[] = {{"none", 0}, {"one", 1}, {"three", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<API_Guid> guids;
        woxtest::InUndoStep([&] {
            for (int i = 0; i < c.hotspots; ++i)
                guids.push_back(Hotspot(0.1 * i, 0));
            const std::vector<API_Guid> panel = Panel(0, 0, 0.12, 0.02);
            guids.insert(guids.end(), panel.begin(), panel.end());
        });
        std::string error;
        Read(guids, error);
        EXPECT_NE(error.find(kHotspotMessage), std::string::npos) << error;
    }
}

TEST_F(PanelingDrawingTest, TheTwelveByTwoExample)
{
    std::vector<API_Guid> guids;
    woxtest::InUndoStep([&] {
        // All five go in one group. The fill's top at y = 0.02 gives the thickness and the span
        // from x = 0 to 0.12 the height; the second hotspot's y of 0.3 shows up in neither.
        std::vector<API_Guid> panel = {Fill(0, 0, 0.12, 0.02), Line(0, -0.1, 0.12), Line(0.12, -0.1, 0.12),
                                       Hotspot(0, 0), Hotspot(0.12, 0.3)};
        Group(panel);
        guids = panel;
    });
    std::string error;
    const XmlNode node = Read(guids, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(XmlFindAttr(node, "thickness"), "0.0200");
    EXPECT_EQ(XmlFindAttr(node, "height"), "0.120");
    EXPECT_EQ(Attr(node, "panel", "thickness"), "0.020");
    EXPECT_EQ(Attr(node, "panel", "height"), "0.120");
    EXPECT_EQ(Attr(node, "panel", "y1"), "0.000");
    EXPECT_EQ(Attr(node, "panel", "y2"), "0.020");
    EXPECT_EQ(Attr(node, "panel", "x1"), "0.000");
    EXPECT_EQ(Attr(node, "panel", "x2"), "0.120");
    EXPECT_EQ(XmlFindPath(node, "panel/profile").ChildCount(), 5) << "four corners and the closing point";
}

TEST_F(PanelingDrawingTest, Failures)
{
    struct Case {
        const char* name;
        int layout;
        const char* message;
    };
    const Case cases[] = {
        {"ungrouped hotspots, grouped panels", 0, "Missing polygon definition for the panel"},
        {"three lines", 1, "Must have two lines grouped with the polygon element"},
        {"two outlines in one group", 2, "Only one polygon per panel allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<API_Guid> guids;
        woxtest::InUndoStep([&] {
            // Two hotspots in each case, so the count check passes and the panel's own fault is
            // reported.
            guids = {Hotspot(0, 0), Hotspot(0.1, 0)};
            std::vector<API_Guid> g = {Fill(0, 0, 0.1, 0.02), Line(0, -0.1, 0.1), Line(0.1, -0.1, 0.1)};
            if (c.layout == 1)
                g.push_back(Line(0.05, -0.1, 0.1));
            if (c.layout == 2)
                g.push_back(Fill(0.2, 0, 0.3, 0.02));
            // Beyond the first case the hotspots are in the panel's group: only its own fault
            // remains.
            if (c.layout != 0)
                g.insert(g.end(), guids.begin(), guids.end());
            Group(g);
            // In the second and third case the hotspots are already in g and now come twice in
            // guids. Read must still count two, or the hotspot message would come instead of the
            // expected one.
            guids.insert(guids.end(), g.begin(), g.end());
        });
        std::string error;
        Read(guids, error);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(PanelingDrawingTest, PanelsLeftToRightWhateverTheOrder)
{
    std::vector<API_Guid> guids;
    woxtest::InUndoStep([&] {
        const std::vector<API_Guid> right = Panel(0.05, 0, 0.1, 0.02);
        const std::vector<API_Guid> left = {Fill(0, 0, 0.05, 0.02), Line(0, -0.1, 0.1), Line(0.05, -0.1, 0.1),
                                            Hotspot(0.1, 0), Hotspot(0, 0)};
        Group(left);
        // The right panel goes first, and the hotspots run from 0.1 to 0, so the order of drawing
        // disagrees with the order in x. One pair of hotspots in the left panel's group serves
        // both panels.
        guids = right;
        guids.insert(guids.end(), left.begin(), left.end());
    });
    std::string error;
    const XmlNode node = Read(guids, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(Attr(node, "panel", "x1"), "0.000");
    EXPECT_EQ(Attr(node, "panel[2]", "x1"), "0.050");
    EXPECT_EQ(XmlFindAttr(node, "height"), "0.100");
}

TEST_F(PanelingDrawingTest, OutlineBelowTheOrigin)
{
    std::vector<API_Guid> guids;
    woxtest::InUndoStep([&] {
        guids = {Fill(0, -0.05, 0.1, -0.03), Line(0, -0.2, 0), Line(0.1, -0.2, 0), Hotspot(0, 0), Hotspot(0.1, 0)};
        Group(guids);
    });
    std::string error;
    const XmlNode node = Read(guids, error);
    ASSERT_EQ(error, "");
    // The fill is 0.02 thick but lies from -0.05 to -0.03, wholly below the origin. The node's
    // thickness counts only what rises above it and is 0, while the panel keeps its negative y
    // values.
    EXPECT_EQ(XmlFindAttr(node, "thickness"), "0.0000");
    EXPECT_EQ(Attr(node, "panel", "y1"), "-0.050");
    EXPECT_EQ(Attr(node, "panel", "y2"), "-0.030");
}

// --- the nailing dialog's targets

// 131 element layers of the types T000 to T130, a framing plank on each; the dialog closed
// with OK and the first 130 rows selected (Ctrl held from the second on).
class NailingDialogTest : public PanelingDrawingTest {};

TEST_F(NailingDialogTest, TakesEverySelectedRow)
{
    std::string types = "<woxbuilder><elem><elemtypes>";
    char id[16];
    for (int i = 0; i < 131; ++i) {
        // Three digits with leading zeros make the order by name the same as the order of making,
        // so type i stands in row i + 1.
        std::snprintf(id, sizeof id, "T%03d", i);
        types += std::string("<elemtype id='") + id + "'><layers><layer type='core' thickness='0.1'/></layers></elemtype>";
    }
    types += "</elemtypes></elem></woxbuilder>";
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", types);
    // Comes after the file is written, so the types are read from it and not from a document
    // loaded earlier.
    GetElemDoc().Reset();
    const int32_t plankPart = woxtest::LoadDataLibrary();
    WoxSettings().UpdateLibraryKinds();
    const int32_t layerPart = hostapp::Library::Get().IndexOfName("WoxElement");
    ASSERT_GT(layerPart, 0);
    std::vector<API_Guid> layers, planks;
    for (int i = 0; i < 131; ++i) {
        woxtest::Placement at;
        at.y = 3.0 * i;
        const API_Guid layer = woxtest::PlacePlankObject(layerPart, at, {}).guid;
        std::snprintf(id, sizeof id, "T%03d", i);
        for (hostapp::LibParam& p : hostapp::Application::Get().FindElement(layer)->params)
            if (p.name == "iElemTypeId")
                p.strings = {id};
        layers.push_back(layer);
        planks.push_back(woxtest::PlacePlankObject(plankPart, at, {}).guid);
    }
    CWoxOpEnv env;
    CWoxNailingJob job;
    for (size_t i = 0; i < planks.size(); ++i) {
        CWoxElemBase* handler = env.Container().FindOrCreate(planks[i], kElemKindPlank);
        ASSERT_NE(handler, nullptr);
        NailingPiece* entry = job.AddPiece(handler->ToPlank());
        ASSERT_NE(entry, nullptr);
        // Ties plank i to layer i by hand; this guid is how the last loop finds the plank of the
        // one unselected layer.
        entry->layerGuid = layers[i];
    }
    CWoxNailingPrefsDlg dialog(job);
    // The first character of an entry is a flag: 1T007 preselects its row, 0T009 does not, so of
    // the four entries just two take effect, on rows 6 and 8.
    dialog.Settings() = job.Settings();
    // A stored entry preselects its row without regard to case; a name no row has is passed over.
    std::snprintf(dialog.Settings().target_layers, sizeof dialog.Settings().target_layers, "%s",
                  "1t005\t1T007\t1NONE\t0T009");
    size_t rows = 0;
    std::vector<int32_t> preselected;
    hostdg::QueueDialogAnswer(
        [&](DG::ModalDialog& d) {
            // Runs while Invoke has the dialog open. The preselection is copied before the first
            // click, which comes without Ctrl and replaces it.
            hostdg::ItemInfo info;
            hostdg::GetItemInfo(d, CWoxNailingPrefsDlg::kTargets, info);
            rows = size_t(info.count);
            preselected = info.selectedRows;
            for (short r = 1; r <= 130; ++r)
                EXPECT_EQ(hostdg::ClickListRow(d, CWoxNailingPrefsDlg::kTargets, r, 1, false, r > 1), "");
            return true;
        },
        "ok", "Board nailings");
    ASSERT_TRUE(dialog.Invoke());
    EXPECT_EQ(rows, 131u);
    EXPECT_EQ(preselected, (std::vector<int32_t>{6, 8})) << "rows sorted by name: T005 is row 6";
    size_t targets = 0;
    // The check runs over the job's planks, not the stored text: the text holds 42 entries, while
    // all 130 targets must be set.
    for (const NailingPiece& p : job.Planks()) {
        if (p.layerGuid == layers[130])
            EXPECT_EQ(p.target, 0) << "the unselected layer's plank stays framing";
        else
            targets += p.target != 0 ? 1 : 0;
    }
    EXPECT_EQ(targets, 130u) << "every selected row is a target";
    const std::string text = dialog.Settings().target_layers;
    // A 43rd entry would need 43 * 5 + 42 = 257 characters, over the limit; 42 take 251. Entries
    // start at T000, so the last is T041.
    EXPECT_LE(text.size(), 255u);
    // Entries "1Tnnn" of five characters and a tab: 42 whole entries in 255 characters.
    EXPECT_EQ(text.size(), 42u * 5u + 41u);
    EXPECT_EQ(text.substr(text.size() - 5), "1T041");
    env.End();
}

}  // namespace
