// A paneled board turned into planks: one plank per panel strip and piece of the outline,
// each with its panel's sizes, profile and id; nothing of the board changes.

#include <gtest/gtest.h>

#include <cmath>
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
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/AcadLogWnd.h"
#include "shell/XmlAccess.h"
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

}  // namespace
