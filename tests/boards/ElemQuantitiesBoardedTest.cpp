// The request "elem_quantities" on a boarded stud wall 2.4 long and 2.7 high: the core layer
// (0.145) with its plates and studs, the boarding layer (0.012) with two boards of 1.2 x 2.7.
// Neither type has a density (0.05), the stud material none either (0.46).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BoardingFixture.h"
#include "GSGuid.h"
#include "UndoStep.h"
#include "elements/ElemParentLua.h"
#include "shell/XmlAccess.h"

namespace woxtest {

namespace {

std::string QuantBoardedRun(CWoxElemLua& lua, const std::string& code)
{
    const XmlNode node = XmlParseText("<t><![CDATA[" + code + "]]></t>", nullptr, nullptr);
    try {
        lua.RunFromXml(node);
    } catch (const std::exception& ex) {
        return ex.what();
    }
    return "";
}

}  // namespace

class ElemQuantitiesBoardedTest : public BoardingWallFixture {};

TEST_F(ElemQuantitiesBoardedTest, BoardedWall)
{
    UseElements(BoardingWallElements("studs='core'", "<board width='1.2' height='2.7' id='G27'/>"));
    const API_Guid g = Wall(Rect(0, 0, 2.4, 2.7));
    Board(g);
    // The core's planks as the element holds them: their number and volume.
    size_t planks = 0;
    double volume = 0.0;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(g, true, nullptr, kElemLoadPlanks | kElemLoadOwnPlanksOnly));
        for (const auto& e : LayerOfType(parent, "core")->Planks()->Entries()) {
            CWoxBottomLine3D line;
            e->plank->GetBottomLine3D(line, 0);
            volume += line.length * line.width * line.height;
            ++planks;
        }
        env.End();
    });
    ASSERT_GT(planks, 4u);
    const std::string G = GS::GuidToString(g);
    struct Row {
        const char* code;
        std::string want;
    } rows[] = {
        // Both layers, the core (the master) and the boarding.
        {"local r = qp_request('elem_quantities', G, 1)\n"
         "local c, b = r.tblelems[1], r.tblelems[2]\n"
         "if c.layertypenum ~= 0 then c, b = b, c end\n"
         "out = string.format('%d %s %d %d %s %d %s %.5f %.5f %.4f %.4f', #r.tblelems, tostring(c.guid == G),"
         " c.layertypenum, #c.tblplanks, tostring(c.tblboards), b.layertypenum, tostring(b.tblplanks), c.elemvolume,"
         " b.elemvolume, b.boardpanelvolume, b.boardpanelweight)\n"
         "for _, t in ipairs(b.tblboards) do out = out .. string.format(' [%.3f %.1f %.1f %d]', t.thickness,"
         " t.width, t.height, t.ispanel) end",
         "2 true 0 " + std::to_string(planks) +
             " nil 1 nil 0.93960 0.07776 0.0778 3.8880 [0.012 1.2 2.7 0] [0.012 1.2 2.7 0]"},
        {"local r = qp_request('elem_quantities', G, 1)\n"
         "local q = r.quant\n"
         "out = string.format('%.6f %.6f %.5f %.5f', q.plankvolume, q.plankweight / 460, q.elemvolume,"
         " q.boardpanelvolume)",
         [&] {
             char buf[200];
             std::snprintf(buf, sizeof buf, "%.6f %.6f %.5f %.5f", volume, volume, 0.9396 + 0.07776, 0.07776);
             return std::string(buf);
         }()},
        // The extent: the planks and boards within the wall's length and height, through
        // both layers' thickness.
        {"local r = qp_request('elem_quantities', G, 1)\n"
         "local e = r.geo\n"
         "out = string.format('%.3f %.3f %.3f %.3f %.3f', e.x1, e.x2, e.y1, e.y2, e.z2 - e.z1)",
         "0.000 2.400 0.000 2.700 0.157"},
        // Linked flag 0: the given layer only.
        {"local r = qp_request('elem_quantities', G, 0)\n"
         "out = #r.tblelems .. ' ' .. tostring(r.tblelems[1].guid == G) .. ' ' .. r.quant.boardpanelvolume",
         "1 true 0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParentLua lua;
            lua_pushstring(lua.State(), G.c_str());
            lua_setglobal(lua.State(), "G");
            EXPECT_EQ(QuantBoardedRun(lua, std::string("out = nil\n") + r.code), "");
            lua_getglobal(lua.State(), "out");
            const char* out = lua_tostring(lua.State(), -1);
            EXPECT_EQ(out != nullptr ? out : "nil", r.want);
            lua_pop(lua.State(), 1);
            env.End();
        });
    }
}

}  // namespace woxtest
