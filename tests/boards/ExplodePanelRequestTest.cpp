// The panel request of scripts: a paneled board named by its reference text becomes the
// planks of its panels, handed back as their reference texts in the order they were made.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

#include "BoardTestSupport.h"
#include "UndoStep.h"
#include "boards/BoardPanel.h"
#include "geometry/BottomLine3D.h"
#include "pieces/Container.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "scripting/WoxLuaHandler.h"
#include "elements/ElemDoc.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace {

class ExplodePanelRequestTest : public woxtest::BoardFixture {};

// A board 0.4 wide and 0.5 long under a paneling of period 0.2 with two panels, A 0.12 and
// B 0.08 across (0.022 and 0.018 deep): two periods, four planks A B A B, each 0.5 long.
TEST_F(ExplodePanelRequestTest, PlanksOfAPaneledBoard)
{
    const std::string paneling =
        "<paneling thickness=\"0.0220\" height=\"0.2000\" rot=\"90.0\" id=\"P-1\">"
        "<panel id=\"A\" thickness=\"0.0220\" height=\"0.1200\" x1=\"0.0000\" x2=\"0.1200\" y1=\"0.0000\" "
        "y2=\"0.0220\"><profile><point xym=\"0 0 15\"/><point xym=\"0.12 0 15\"/><point xym=\"0.12 0.022 15\"/>"
        "<point xym=\"0 0.022 15\"/><point xym=\"0 0 -1\"/></profile></panel>"
        "<panel id=\"B\" thickness=\"0.0180\" height=\"0.0800\" x1=\"0.1200\" x2=\"0.2000\" y1=\"0.0020\" "
        "y2=\"0.0200\"><profile><point xym=\"0.12 0.002 15\"/><point xym=\"0.2 0.002 15\"/>"
        "<point xym=\"0.2 0.02 15\"/><point xym=\"0.12 0.02 15\"/><point xym=\"0.12 0.002 -1\"/></profile></panel>"
        "</paneling>";
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                           "<woxbuilder><elem><panelings>" + paneling + "</panelings></elem></woxbuilder>");
    GetElemDoc().Reset();
    const API_Guid g = PlaceBoard({}, woxtest::Rectangle(0, 0, 0.4, 0.5), {}).guid;
    woxtest::InUndoStep([&] {
        CWoxOpEnv env;
        auto* board = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(g, kElemKindBoard));
        ASSERT_NE(board, nullptr);
        XmlParseError error;
        board->ReadPaneling(XmlParseText(paneling, "paneling", &error));
        CWoxLuaHandler lua(false, false);
        char ref[64];
        lua_pushstring(lua.State(), WXMISC_ElemToRefString(board, ref));
        lua_setglobal(lua.State(), "B");
        char err[1024] = "";
        ASSERT_TRUE(lua.LoadString("script",
                                   "local t = qp_request('mc_explodepanel', B) r = #t .. ' ' .. table.concat(t, ' ')",
                                   err, sizeof err, true))
            << err;
        std::string r;
        lua.GetGlobalStr("r", r);
        // The planks' sizes through their reference texts.
        ASSERT_EQ(r.substr(0, 2), "4 ");
        std::string widths;
        for (size_t at = 2; at < r.size();) {
            const size_t end = std::min(r.find(' ', at), r.size());
            IWoxPlankHandler* plank = WXMISC_ElemFromRefString(r.substr(at, end - at).c_str());
            ASSERT_NE(plank, nullptr) << r;
            CWoxBottomLine3D line;
            plank->GetBottomLine3D(line, 0);
            char text[32];
            std::snprintf(text, sizeof text, "%s%.3f", widths.empty() ? "" : " ", line.width);
            widths += text;
            at = end + 1;
        }
        EXPECT_EQ(widths, "0.022 0.018 0.022 0.018");
        // A board without paneling: no result.
        const API_Guid plain = PlaceBoard({}, woxtest::Rectangle(0, 0, 0.4, 0.5), {}).guid;
        auto* other = dynamic_cast<CWoxBoardPanel*>(env.Container().FindOrCreate(plain, kElemKindBoard));
        ASSERT_NE(other, nullptr);
        lua_pushstring(lua.State(), WXMISC_ElemToRefString(other, ref));
        lua_setglobal(lua.State(), "P");
        ASSERT_TRUE(lua.LoadString("script", "r = select('#', qp_request('mc_explodepanel', P))", err, sizeof err, true))
            << err;
        lua.GetGlobalStr("r", r);
        EXPECT_EQ(r, "0");
    });
}

}  // namespace
