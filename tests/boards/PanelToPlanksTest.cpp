// A paneled board turned into planks: one plank per panel strip and piece of the outline,
// each with its panel's sizes, profile and id; nothing of the board changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "GeometryTestUtils.h"
#include "DG.h"
#include "DGHost.h"
#include "HostApp.h"
#include "UndoStep.h"
#include "boards/BoardPanel.h"
#include "elements/ElemDoc.h"
#include "geometry/BottomLine3D.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadLogWnd.h"
#include "shell/XmlAccess.h"
#include "shell/host/ElemGroup.h"
#include "shell/host/ParamHandler.h"

namespace {

using woxtest::BoardFixture;
using woxtest::kPi;

std::string PanelLog()
{
    const DG::Panel* p = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
    hostdg::ItemInfo info;
    if (p == nullptr || !hostdg::GetItemInfo(*p, vx::CAcadLogWnd::kEditItem, info))
        return "";
    return info.text;
}

// A panel x1..x2 across the period, y1..y2 deep, its profile the rectangle from across lo to
// hi (lo below x1 gives a tongue: the profile's offset b is x1 - lo).
std::string PanelXml(const char* id, double x1, double x2, double y1, double y2, double lo, double hi)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "<panel id=\"%s\" thickness=\"%.4f\" height=\"%.4f\" x1=\"%.4f\" x2=\"%.4f\" y1=\"%.4f\" "
                  "y2=\"%.4f\"><profile>"
                  "<point xym=\"%.6f %.6f 15\"/><point xym=\"%.6f %.6f 15\"/>"
                  "<point xym=\"%.6f %.6f 15\"/><point xym=\"%.6f %.6f 15\"/>"
                  "<point xym=\"%.6f %.6f -1\"/></profile></panel>",
                  id, y2 - y1, x2 - x1, x1, x2, y1, y2, lo, y1, hi, y1, hi, y2, lo, y2, lo, y1);
    return text;
}

std::string PanelingXml(double period, double rotDegrees, const std::string& panels)
{
    char head[256];
    std::snprintf(head, sizeof head, "<paneling thickness=\"0.0220\" height=\"%.4f\" rot=\"%.1f\" id=\"P-1\">",
                  period, rotDegrees);
    return std::string(head) + panels + "</paneling>";
}

XmlNode ParsePaneling(const std::string& text)
{
    XmlParseError error;
    XmlNode node = XmlParseText(text, "paneling", &error);
    EXPECT_FALSE(node.IsEmpty()) << error.Message();
    return node;
}

struct MadePlank {
    double width, height, length;
    Vector3D begin, up;
    std::string matId, matIdBase;
    double profY1, profY2;
    std::vector<std::pair<double, double>> profile;  // its vertices, each once
    std::vector<std::pair<int, double>> saws;          // face and depth of each saw (305)
    size_t grooves = 0;                                // grooves (301)
    double sideArea = 0.0;                             // its right side as its machinings leave it
};

class PanelToPlanksTest : public BoardFixture {
protected:
    // The elements file holds the paneling so that the panel ids come along.
    void UseElementsPaneling(const std::string& paneling)
    {
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                               "<woxbuilder><elem><panelings>" + paneling + "</panelings></elem></woxbuilder>");
        GetElemDoc().Reset();
    }

    static MadePlank Describe(IWoxPlankHandler* piece)
    {
        MadePlank m{};
        CWoxBottomLine3D line;
        piece->GetBottomLine3D(line, 0);
        m.width = line.width;
        m.height = line.height;
        m.length = line.length;
        m.begin = line.p0;
        m.up = line.zDir;
        char text[256] = "";
        piece->GetParams().GetStr("iMatId", text, int32_t(sizeof text));
        m.matId = text;
        piece->GetParams().GetStr("iMatIdBase", text, int32_t(sizeof text));
        m.matIdBase = text;
        m.profY1 = m.profY2 = -1;
        piece->GetParams().GetNum("iProfY1", m.profY1);
        piece->GetParams().GetNum("iProfY2", m.profY2);
        PolyShape profile;
        if (auto* plank = dynamic_cast<CWoxPlankHandlerPlank*>(piece); plank != nullptr && plank->GetProfilePoly(profile))
            for (const PolyVertex& v : profile.vertices) {
                if ((v.flags & PV_ENDMARK) != 0)
                    break;
                const std::pair<double, double> xy{std::round(v.x * 1e6) / 1e6, std::round(v.y * 1e6) / 1e6};
                if (std::find(m.profile.begin(), m.profile.end(), xy) == m.profile.end())
                    m.profile.push_back(xy);
            }
        std::sort(m.profile.begin(), m.profile.end());
        CWoxMcList& list = piece->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i) {
            const CWoxMcBase& mc = list.At(i);
            if (mc.GetCode() == 305)
                m.saws.emplace_back(int(mc.par[1]), mc.par[4]);
            else if (mc.GetCode() == 301)
                ++m.grooves;
        }
        std::vector<PlankSidePolygons> sides;
        CWoxPlankBody(piece).GetSidePolygons(sides, true);
        double area = 0.0, second = 0.0;
        if (sides.size() > 1 && sides[1].polygons.GetAreas(area, second))
            m.sideArea = std::fabs(area);
        return m;
    }

    // Places the board, reads the paneling into it and converts it with the flag set; the
    // planks described, and whether the conversion answered true.
    bool Convert(const std::vector<double>& outline, const std::string& paneling, std::vector<MadePlank>& planks,
                 const woxtest::BoardParams& params = {})
    {
        const API_Guid g = PlaceBoard({}, outline, params).guid;
        bool result = false;
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            auto* board = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(g, kElemKindBoard));
            ASSERT_NE(board, nullptr);
            if (!paneling.empty())
                board->ReadPaneling(ParsePaneling(paneling));
            std::vector<IWoxPlankHandler*> out;
            result = CWoxBoardPanel::PanelToPlanks(*board, true, out);
            for (IWoxPlankHandler* p : out) {
                EXPECT_EQ(p->Guid(), APINULLGuid) << "kept unsaved";
                planks.push_back(Describe(p));
            }
            hostCountAfter_ = HostCount();
            env.Close();
        });
        return result;
    }

    static size_t HostCount() { return hostapp::Application::Get().AllElements().size(); }
    size_t hostCountAfter_ = 0;
};

// Strips follow the period from the first multiple at or below the outline's start; each
// panel of a period gives its own plank with its own sizes and id.
TEST_F(PanelToPlanksTest, StripsPerPeriodAndPanel)
{
    const std::string one = PanelingXml(0.1, 90, PanelXml("A", 0, 0.1, 0, 0.022, 0, 0.1));
    const std::string two =
        PanelingXml(0.2, 90, PanelXml("A", 0, 0.12, 0, 0.022, 0, 0.12) + PanelXml("B", 0.12, 0.2, 0.002, 0.02, 0.12, 0.2));
    struct Case {
        const char* name;
        std::string paneling;
        std::vector<double> outline;
        std::vector<double> widths, heights;
        std::vector<std::string> ids;
    } cases[] = {
        {"on a multiple", one, woxtest::Rectangle(0, 0, 0.3, 0.5), {0.022, 0.022, 0.022}, {0.1, 0.1, 0.1}, {"A", "A", "A"}},
        {"within the snap of a multiple", one, woxtest::Rectangle(0.10005, 0, 0.2, 0.5), {0.022, 0.022},
         {0.1, 0.1}, {"A", "A"}},
        {"two panels a period", two, woxtest::Rectangle(0, 0, 0.4, 0.5), {0.022, 0.018, 0.022, 0.018},
         {0.12, 0.08, 0.12, 0.08}, {"A", "B", "A", "B"}},
        {"narrower than 0.01", one, woxtest::Rectangle(0, 0, 0.005, 0.5), {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseElementsPaneling(c.paneling);
        const size_t before = HostCount();
        std::vector<MadePlank> planks;
        EXPECT_TRUE(Convert(c.outline, c.paneling, planks));
        EXPECT_EQ(hostCountAfter_, before + 1) << "the call writes nothing; only the board is there";
        ASSERT_EQ(planks.size(), c.widths.size());
        for (size_t i = 0; i < planks.size(); ++i) {
            EXPECT_NEAR(planks[i].width, c.widths[i], 1e-9);
            EXPECT_NEAR(planks[i].height, c.heights[i], 1e-9);
            EXPECT_NEAR(planks[i].length, 0.5, 1e-9);
            EXPECT_EQ(planks[i].matId, c.ids[i]);
            EXPECT_EQ(planks[i].matIdBase, "block");
        }
    }
}


// Where the planks lie: along the strip from the outline's start, their height toward
// increasing across; a plank that would hang upside down is turned a half turn with its
// profile. The board stands at the origin, its face's x along the world's x and its y up the
// world's z, 0.022 thick toward the world's y (the planks' middle at y 0.011).
TEST_F(PanelToPlanksTest, PlacesAndTurnsThePlanks)
{
    // A profile without symmetry: the corner at depth 0.011 and across 0 is cut back to 0.02.
    const std::string panel =
        "<panel id=\"C\" thickness=\"0.0220\" height=\"0.1000\" x1=\"0.0000\" x2=\"0.1000\" y1=\"0.0000\" "
        "y2=\"0.0220\"><profile><point xym=\"0 0 15\"/><point xym=\"0.1 0 15\"/><point xym=\"0.1 0.022 15\"/>"
        "<point xym=\"0.02 0.022 15\"/><point xym=\"0 0 -1\"/><point xym=\"0.05 0.05 15\"/></profile></panel>";
    const std::vector<std::pair<double, double>> asDrawn = {{-0.011, 0}, {-0.011, 0.1}, {0.011, 0.02}, {0.011, 0.1}};
    const std::vector<std::pair<double, double>> turned = {{-0.011, 0}, {-0.011, 0.08}, {0.011, 0}, {0.011, 0.1}};
    struct Case {
        const char* name;
        double rot;
        std::vector<Vector3D> begins;
        Vector3D up;
        double length;
        std::vector<std::pair<double, double>> profile;
    } cases[] = {
        // Across runs along the face's x: strips at x 0, 0.1, 0.2, rising along z.
        {"upright strips", 90, {{0, 0.011, 0}, {0.1, 0.011, 0}, {0.2, 0.011, 0}}, {1, 0, 0}, 0.5, asDrawn},
        // Across runs down the face's y from its top: strips from z 0.5 down, each turned to
        // stand on its lower edge.
        {"lying strips turned", 0,
         {{0, 0.011, 0.4}, {0, 0.011, 0.3}, {0, 0.011, 0.2}, {0, 0.011, 0.1}, {0, 0.011, 0}}, {0, 0, 1}, 0.3, turned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string paneling = PanelingXml(0.1, c.rot, panel);
        UseElementsPaneling(paneling);
        std::vector<MadePlank> planks;
        EXPECT_TRUE(Convert(woxtest::Rectangle(0, 0, 0.3, 0.5), paneling, planks));
        ASSERT_EQ(planks.size(), c.begins.size());
        for (size_t i = 0; i < planks.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR((planks[i].begin - c.begins[i]).Length(), 0, 1e-9);
            EXPECT_NEAR((planks[i].up - c.up).Length(), 0, 1e-9);
            EXPECT_NEAR(planks[i].length, c.length, 1e-9);
            EXPECT_NEAR(planks[i].height, 0.1, 1e-9);
            EXPECT_EQ(planks[i].profile, c.profile);
            EXPECT_DOUBLE_EQ(planks[i].profY1, 0);
            EXPECT_DOUBLE_EQ(planks[i].profY2, 0.1);
        }
    }
}

// A panel whose profile reaches 0.01 below its range (a tongue) starts each strip 0.01 lower;
// the first strip's piece of an outline starting at 0.0895 lies wholly in the second strip
// and makes no plank, so that no area is converted twice.
TEST_F(PanelToPlanksTest, APieceInsideTheNextStripMakesNoPlank)
{
    const std::string paneling = PanelingXml(0.1, 90, PanelXml("T", 0, 0.1, 0, 0.022, -0.01, 0.1));
    UseElementsPaneling(paneling);
    std::vector<MadePlank> planks;
    EXPECT_TRUE(Convert(woxtest::Rectangle(0.0895, 0, 0.2105, 0.5), paneling, planks));
    ASSERT_EQ(planks.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(planks[i].begin.x, 0.09 + 0.1 * double(i), 1e-9);
        EXPECT_NEAR(planks[i].height, 0.11, 1e-9);
        EXPECT_NEAR(planks[i].profY1, 0.01, 1e-9);
        EXPECT_NEAR(planks[i].profY2, 0.11, 1e-9);
    }
}

// No paneling, and a projection board without its model board, give false and no plank;
// only the projection writes the log line.
TEST_F(PanelToPlanksTest, RefusedBoards)
{
    const std::string paneling = PanelingXml(0.1, 90, PanelXml("A", 0, 0.1, 0, 0.022, 0, 0.1));
    std::vector<MadePlank> planks;
    EXPECT_FALSE(Convert(woxtest::Rectangle(0, 0, 0.3, 0.5), "", planks));
    EXPECT_EQ(PanelLog().find("Cannot convert orphan projection panel into planks"), std::string::npos);
    EXPECT_FALSE(Convert(woxtest::Rectangle(0, 0, 0.3, 0.5), paneling, planks, {{"iProjCode", {10}}}));
    EXPECT_NE(PanelLog().find("Cannot convert orphan projection panel into planks"), std::string::npos);
    EXPECT_TRUE(planks.empty());
}

// Outlines that are not whole strips: each plank is cut to its piece. An outline starting
// half a period off a multiple and ending half a period short of one saws the first plank's
// lower half and the last plank's upper half away (saw faces 3 and 1, 0.05 deep); a notch
// 0.04 x 0.1 in the board's edge is a groove in the last plank; a tongue 0.01 below each
// panel is sawn off where the board's edge starts the panel; lying strips turned a half turn
// keep the cut on the side that the outline leaves out (here the plank's top).
TEST_F(PanelToPlanksTest, PlanksCutToTheOutline)
{
    const std::string plain = PanelingXml(0.1, 90, PanelXml("A", 0, 0.1, 0, 0.022, 0, 0.1));
    const std::string tongue = PanelingXml(0.1, 90, PanelXml("T", 0, 0.1, 0, 0.022, -0.01, 0.1));
    const std::string lying = PanelingXml(0.1, 0, PanelXml("A", 0, 0.1, 0, 0.022, 0, 0.1));
    using Saw = std::pair<int, double>;  // saw face, depth; (0, 0) none
    struct Case {
        const char* name;
        std::string paneling;
        std::vector<double> outline;
        std::vector<Saw> saws;
        std::vector<double> sideAreas;  // of each plank's right side after its cuts
        std::vector<size_t> grooves;
    } cases[] = {
        {"edge strips", plain, woxtest::Rectangle(0.05, 0, 0.3, 0.5), {{3, 0.05}, {0, 0}, {0, 0}, {1, 0.05}},
         {0.05, 0.05, 0.05, 0.05}, {0, 0, 0, 0}},
        {"a notch",
         plain,
         woxtest::OutlineRows({{{0, 0}, {0.3, 0}, {0.3, 0.2}, {0.26, 0.2}, {0.26, 0.3}, {0.3, 0.3}, {0.3, 0.5}, {0, 0.5}}}),
         {{0, 0}, {0, 0}, {0, 0}},
         {0.05, 0.05, 0.05 - 0.1 * 0.04},
         {0, 0, 1}},
        {"a tongue at the edge", tongue, woxtest::Rectangle(0, 0, 0.25, 0.5), {{3, 0.01}, {0, 0}, {1, 0.05}},
         {0.055, 0.055, 0.055}, {0, 0, 0}},
        {"lying strips turned", lying, woxtest::Rectangle(0, 0, 0.3, 0.45),
         {{1, 0.05}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {0.03, 0.03, 0.03, 0.03, 0.03}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseElementsPaneling(c.paneling);
        std::vector<MadePlank> planks;
        EXPECT_TRUE(Convert(c.outline, c.paneling, planks));
        ASSERT_EQ(planks.size(), c.saws.size());
        for (size_t i = 0; i < planks.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(planks[i].saws.size(), c.saws[i].first == 0 ? 0u : 1u);
            if (!planks[i].saws.empty()) {
                EXPECT_EQ(planks[i].saws[0].first, c.saws[i].first);
                EXPECT_NEAR(planks[i].saws[0].second, c.saws[i].second, 1e-9);
            }
            EXPECT_EQ(planks[i].grooves, c.grooves[i]);
            EXPECT_NEAR(planks[i].sideArea, c.sideAreas[i], 1e-9);
        }
    }
}

// A piece the cut cannot follow (a V cut into the board's edge) stops the conversion, naming
// the cut, before any plank is made.
TEST_F(PanelToPlanksTest, APieceTheCutCannotFollowStopsBeforeAnyPlank)
{
    const std::string paneling = PanelingXml(0.1, 90, PanelXml("A", 0, 0.1, 0, 0.022, 0, 0.1));
    UseElementsPaneling(paneling);
    const API_Guid g =
        PlaceBoard({}, woxtest::OutlineRows({{{0, 0}, {0.3, 0}, {0.3, 0.2}, {0.25, 0.25}, {0.3, 0.3}, {0.3, 0.5}, {0, 0.5}}}),
                   {})
            .guid;
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* board = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(g, kElemKindBoard));
        ASSERT_NE(board, nullptr);
        board->ReadPaneling(ParsePaneling(paneling));
        const size_t cached = env.Container().Count();
        std::vector<IWoxPlankHandler*> out;
        try {
            CWoxBoardPanel::PanelToPlanks(*board, true, out);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CWoxPlankBody::CutToOutline: a recess of the outline is not rectangular");
        }
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(env.Container().Count(), cached);
        env.Close();
    });
}

// With the flag clear the planks are in the host when the call returns, as one group.
TEST_F(PanelToPlanksTest, SavedAndGroupedWithTheFlagClear)
{
    const std::string paneling = PanelingXml(0.1, 90, PanelXml("A", 0, 0.1, 0, 0.022, 0, 0.1));
    UseElementsPaneling(paneling);
    const API_Guid g = PlaceBoard({}, woxtest::Rectangle(0, 0, 0.3, 0.5), {}).guid;
    std::vector<API_Guid> made;
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* board = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(g, kElemKindBoard));
        ASSERT_NE(board, nullptr);
        board->ReadPaneling(ParsePaneling(paneling));
        board->SaveElem(true, false);
        const size_t before = HostCount();
        std::vector<IWoxPlankHandler*> out;
        EXPECT_TRUE(CWoxBoardPanel::PanelToPlanks(*board, false, out));
        EXPECT_EQ(HostCount(), before + out.size());
        for (IWoxPlankHandler* p : out)
            made.push_back(p->Guid());
        env.Close();
    });
    ASSERT_EQ(made.size(), 3u);
    API_Guid group = APINULLGuid;
    for (const API_Guid& guid : made) {
        ASSERT_NE(guid, APINULLGuid);
        API_Element elem = Fetch(guid);
        API_Guid own = APINULLGuid;
        GetElemGroupGuid(own, elem.header);
        EXPECT_NE(own, APINULLGuid);
        if (group == APINULLGuid)
            group = own;
        EXPECT_EQ(own, group) << "one group";
    }
}

// With the flag clear, planks cut to the outline reach the host with their cuts: read back
// from the host, the first and the last plank of an outline half a period off each end carry
// their saws.
TEST_F(PanelToPlanksTest, CutPlanksSavedWithTheirCuts)
{
    const std::string paneling = PanelingXml(0.1, 90, PanelXml("A", 0, 0.1, 0, 0.022, 0, 0.1));
    UseElementsPaneling(paneling);
    const API_Guid g = PlaceBoard({}, woxtest::Rectangle(0.05, 0, 0.3, 0.5), {}).guid;
    std::vector<API_Guid> made;
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* board = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(g, kElemKindBoard));
        ASSERT_NE(board, nullptr);
        board->ReadPaneling(ParsePaneling(paneling));
        board->SaveElem(true, false);
        std::vector<IWoxPlankHandler*> out;
        EXPECT_TRUE(CWoxBoardPanel::PanelToPlanks(*board, false, out));
        for (IWoxPlankHandler* p : out)
            made.push_back(p->Guid());
        env.Close();
    });
    ASSERT_EQ(made.size(), 4u);
    CWoxOpEnv env;
    const std::vector<std::pair<int, double>> expected[] = {{{3, 0.05}}, {}, {}, {{1, 0.05}}};
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        auto* piece = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(made[i], kElemKindPlank));
        ASSERT_NE(piece, nullptr);
        const MadePlank m = Describe(piece);
        ASSERT_EQ(m.saws.size(), expected[i].size());
        for (size_t k = 0; k < m.saws.size(); ++k) {
            EXPECT_EQ(m.saws[k].first, expected[i][k].first);
            EXPECT_NEAR(m.saws[k].second, expected[i][k].second, 1e-9);
        }
    }
}

}  // namespace
