// "getpoly" as scripts reach it: Lua chunks in a piece script host inside an operation
// environment against the simulated host, each with the text it leaves in `r` or its exact
// error.
//
// Oracle: a plank of the shipped part lies along the x axis from its placement, its faces'
// local coordinates are those the body documents (faces 1 and 3 of a script, the top and the
// bottom: x along the plank and y from its right side; faces 2 and 4, the sides: x along
// and y up), so every corner of a face trimmed by a plane or notched by a groove is worked
// out by hand below. Polygons are compared contour by contour with each contour's vertices
// sorted, since where a contour starts is the polygon engine's choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "GSGuid.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "PieceScriptFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "machining/CutPlankEnd.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "scripting/GetPolyRequest.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/ParamHandler.h"

namespace {

using Point = std::pair<double, double>;
using Contour = std::vector<Point>;

// A polygon as the chunks' V() writes it: contours in order, each with its vertices sorted
// by x, then y, four decimals.
std::string Polygon(const std::vector<Contour>& contours)
{
    std::string out;
    for (Contour c : contours) {
        std::sort(c.begin(), c.end(), [](const Point& a, const Point& b) {
            return std::fabs(a.first - b.first) > 1e-9 ? a.first < b.first : a.second < b.second;
        });
        if (!out.empty())
            out += " | ";
        for (size_t i = 0; i < c.size(); ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "%s%.4f,%.4f", i == 0 ? "" : " ", c[i].first + 0.0, c[i].second + 0.0);
            out += text;
        }
    }
    for (size_t at; (at = out.find("-0.0000")) != std::string::npos;)
        out.replace(at, 7, "0.0000");
    return out;
}

Contour Rect(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

struct PolyCase {
    const char* name;
    std::string chunk;
    std::string expected;  // r, or "error: " and the exact error text
};

class GetPoly : public woxtest::PieceScriptFixture {
protected:
    // A plank of the shipped part (0.1 wide, 0.2 high) from the origin along the x axis,
    // every length times the scale; the global `name` holds its GUID text.
    IWoxPlankHandler* Plank(const char* name, double length, double scale = 1.0)
    {
        const API_Guid g = woxtest::PlacePlankObject(part_, {}, {{"iEndX", {length}}}, scale).guid;
        Name(name, g);
        return WoxSettings().FindPlankHandler(g, true);
    }
    API_Guid Object(const char* name, const char* partName)
    {
        const int32_t index = hostapp::Library::Get().IndexOfName(partName);
        EXPECT_GT(index, 0) << partName;
        const API_Guid g = woxtest::PlacePlankObject(index, {}, {}).guid;
        Name(name, g);
        return g;
    }
    // A groove in face 1 (the top) along its reference line, the width to the line's left.
    static void Groove(IWoxPlankHandler* piece, double x1, double y1, double x2, double y2, double width)
    {
        piece->GetMcList().Add(McOwned(new CWoxMcGroove(x1, y1, x2, y2, 0.02, width, 0.0, 0.0, 1)), 1);
    }
    // The chunk run as the add-on's commands run scripts; the global r, or "error: " and the
    // error text without its traceback. The chunk may use N(x) (four decimals), V(polygon)
    // (see Polygon above) and H(answer) ("numpolys x1 y1 x2 y2").
    std::string Run(const std::string& chunk)
    {
        const std::string text =
            "function N(x) local s = string.format('%.4f', x) if s == '-0.0000' then s = '0.0000' end return s end\n"
            "function V(p) local out, c = {}, {}\n"
            " local function flush() table.sort(c, function(a, b) if math.abs(a.x - b.x) > 1e-9 then return a.x < b.x end"
            "  return a.y < b.y end) local s = {} for i, v in ipairs(c) do s[i] = N(v.x) .. ',' .. N(v.y) end"
            "  out[#out + 1] = table.concat(s, ' ') c = {} end\n"
            " for _, v in ipairs(p) do c[#c + 1] = v if v.isendcontour == 1 then flush() end end\n"
            " if #c > 0 then flush() end return table.concat(out, ' | ') end\n"
            "function H(t) return t.numpolys .. ' ' .. N(t.x1) .. ' ' .. N(t.y1) .. ' ' .. N(t.x2) .. ' ' .. N(t.y2) end\n" +
            chunk;
        return RunScript(text);
    }
    void RunCases(const std::vector<PolyCase>& cases)
    {
        for (const PolyCase& c : cases)
            EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
    }
};

TEST_F(GetPoly, SideTwoOfAPlankByDefault)
{
    Plank("P", 2);
    const std::string side2 = Polygon({Rect(0, 0, 2, 0.2)});
    RunCases({
        {"the open plank", "ac_objectopen(P) local t = qp_request('getpoly') ac_objectclose() r = H(t) .. ' ' .. V(t.poly)",
         "1 0.0000 0.0000 2.0000 0.2000 " + side2},
        {"by GUID, no parameter table", "local t = qp_request('getpoly', nil, P) r = V(t.poly)", side2},
        {"by GUID, an empty table", "r = V(qp_request('GetPoly', {}, P).poly)", side2},
        {"the current element of a plain object", "ac_objectopen('>' .. P) r = V(qp_request('getpoly').poly) ac_objectclose()",
         side2},
        {"offsets always 0, no err", "local t = qp_request('getpoly', {}, P) r = t.xoff .. t.yoff .. tostring(t.err)", "00nil"},
        // A rectangle: no prolongation beyond a corner runs inside; its one contour ends at
        // the last vertex, which also ends the polygon.
        {"vertex fields",
         "local p = qp_request('getpoly', {}, P).poly local s = '' for i, v in ipairs(p) do"
         " s = s .. N(v.overbegin) .. N(v.overendin) .. (v.isbeghole or '-') .. (v.isendcontour or '-') .. (v.isendpolygon or '-') .. ' ' end"
         " r = #p .. ': ' .. s",
         "4: 0.00000.0000--- 0.00000.0000--- 0.00000.0000--- 0.00000.0000-11 "},
    });
}

TEST_F(GetPoly, EachFaceTrimmedByAnAngledEnding)
{
    // The end cut by a plane turned 30 degrees about the vertical and 20 degrees about the
    // width, through the middle of the section at x = 1.9: there x = 1.9 - a*y - b*(z - 0.1).
    const double a = std::tan(M_PI / 6), b = std::tan(M_PI / 9);
    for (double s : {1.0, 10.0}) {
        SCOPED_TRACE(s);
        IWoxPlankHandler* plank = Plank("P", 2, s);
        const double len = std::sqrt(1 + a * a + b * b);
        const PlaneEq plane{1 / len, a / len, b / len, -(1.9 * s + b * 0.1 * s) / len};
        ASSERT_TRUE(CutPlankEndByPlane(plank, 0, false, 0.0, plane, 2, 0, false, nullptr));
        const double w = 0.1 * s, h = 0.2 * s;
        const auto endX = [&](double y, double z) { return 1.9 * s - a * y - b * (z - 0.1 * s); };
        // Face by face: the end's corners on it, in the face's own coordinates.
        const std::vector<Contour> faces = {
            {{0, 0}, {endX(-w / 2, h), 0}, {endX(w / 2, h), w}, {0, w}},   // 1 top
            {{0, 0}, {endX(-w / 2, 0), 0}, {endX(-w / 2, h), h}, {0, h}},  // 2 right side
            {{0, 0}, {endX(-w / 2, 0), 0}, {endX(w / 2, 0), w}, {0, w}},   // 3 bottom
            {{0, 0}, {endX(w / 2, 0), 0}, {endX(w / 2, h), h}, {0, h}},    // 4 left side
        };
        std::vector<PolyCase> cases;
        for (int side = 1; side <= 4; ++side) {
            const Contour& f = faces[size_t(side - 1)];
            double xMax = 0.0, yMax = 0.0;
            for (const Point& p : f) {
                xMax = std::max(xMax, p.first);
                yMax = std::max(yMax, p.second);
            }
            char head[96];
            std::snprintf(head, sizeof head, "1 0.0000 0.0000 %.4f %.4f ", xMax, yMax);
            cases.push_back({"a long face", "local t = qp_request('getpoly', {side = " + std::to_string(side) +
                                                "}, P) r = H(t) .. ' ' .. V(t.poly)",
                             head + Polygon({f})});
        }
        // The ends are not faces a script outlines.
        for (const char* side : {"5", "6", "7", "0", "-1", "2.5e9"})
            cases.push_back({"no such face", std::string("qp_request('getpoly', {side = ") + side + "}, P)",
                             "error: qp_request/getpoly: bad side number"});
        cases.push_back({"polynum 0", "qp_request('getpoly', {polynum = 0}, P)", "error: qp_request/getpoly: bad poly number"});
        cases.push_back({"polynum 2 of one", "qp_request('getpoly', {side = 3, polynum = 2}, P)",
                         "error: qp_request/getpoly: bad poly number"});
        RunCases(cases);
    }
}

TEST_F(GetPoly, HolesAndGrowing)
{
    // A groove inside the top face leaves a hole: x 0.8 to 1.2, y 0.03 to 0.07.
    Groove(Plank("P", 2), 0.8, 0.03, 1.2, 0.03, 0.04);
    const Contour outer = Rect(0, 0, 2, 0.1), hole = Rect(0.8, 0.03, 1.2, 0.07);
    const std::string box = "1 0.0000 0.0000 2.0000 0.1000";
    RunCases({
        {"holes -1: both contours", "local t = qp_request('getpoly', {side = 1}, P) r = H(t) .. ' ' .. V(t.poly)",
         box + " " + Polygon({outer, hole})},
        {"the hole's first vertex starts it",
         "local n, at = 0, 0 for i, v in ipairs(qp_request('getpoly', {side = 1}, P).poly) do"
         " if v.isbeghole then n = n + 1 at = i end end r = n .. ' ' .. at",
         "1 5"},
        {"holes 0: the outer contour", "r = V(qp_request('getpoly', {side = 1, holes = 0}, P).poly)", Polygon({outer})},
        {"holes 1: each hole a polygon", "local p = qp_request('getpoly', {side = 1, holes = 1}, P).poly r = #p .. ' ' .. V(p[1])",
         "1 " + Polygon({hole})},
        {"holes 1 on a face without holes", "r = #qp_request('getpoly', {holes = 1}, P).poly", "0"},
        {"holes 0, expand 0.01: grown, no hole",
         "local t = qp_request('getpoly', {side = 1, holes = 0, expand = 0.01}, P) r = H(t) .. ' ' .. V(t.poly)",
         // The box is the polygons' before growing.
         box + " " + Polygon({Rect(-0.01, -0.01, 2.01, 0.11)})},
        {"expand 0.01: the outside grows, the hole shrinks",
         "r = V(qp_request('getpoly', {side = 1, expand = 0.01}, P).poly)",
         Polygon({Rect(-0.01, -0.01, 2.01, 0.11), Rect(0.81, 0.04, 1.19, 0.06)})},
        {"expand -0.01: the other way",
         "r = V(qp_request('getpoly', {side = 1, expand = -0.01}, P).poly)",
         Polygon({Rect(0.01, 0.01, 1.99, 0.09), Rect(0.79, 0.02, 1.21, 0.08)})},
        {"holes 1, expand 0.01: the hole itself grows",
         "r = V(qp_request('getpoly', {side = 1, holes = 1, expand = 0.01}, P).poly[1])",
         Polygon({Rect(0.79, 0.02, 1.21, 0.08)})},
        {"givelist", "local p = qp_request('getpoly', {side = 1, givelist = 1}, P).poly r = #p .. ' ' .. V(p[1])",
         "1 " + Polygon({outer, hole})},
        {"givelist true", "r = #qp_request('getpoly', {givelist = true}, P).poly[1]", "4"},
        // At a hole's corner the edge prolonged runs on into the wood, as far as the tool
        // reaches; at the outer corners it leaves the plank. Four hole corners, two values each.
        {"tooldia by default",
         "local n = 0 for _, v in ipairs(qp_request('getpoly', {side = 1}, P).poly) do n = n + v.overbegin + v.overendin end r = N(n)",
         "0.0800"},
        {"tooldia 0.03",
         "local n = 0 for _, v in ipairs(qp_request('getpoly', {side = 1, tooldia = 0.03}, P).poly) do"
         " n = n + v.overbegin + v.overendin end r = N(n)",
         "0.2400"},
        {"side 2 meets no groove", "r = V(qp_request('getpoly', {}, P).poly)", Polygon({Rect(0, 0, 2, 0.2)})},
        {"a parameter that is no table", "qp_request('getpoly', 1, P)",
         "error: [string \"script\"]:7: bad argument #2 to 'qp_request' (table expected, got number)"},
    });
}

TEST_F(GetPoly, GrowingMovesEveryHole)
{
    IWoxPlankHandler* plank = Plank("P", 2);
    Groove(plank, 0.3, 0.03, 0.5, 0.03, 0.04);
    Groove(plank, 1.3, 0.02, 1.6, 0.02, 0.03);
    EXPECT_EQ(Run("r = V(qp_request('getpoly', {side = 1, expand = 0.01}, P).poly)"),
              Polygon({Rect(-0.01, -0.01, 2.01, 0.11), Rect(0.31, 0.04, 0.49, 0.06), Rect(1.31, 0.03, 1.59, 0.04)}));
}

TEST_F(GetPoly, GrowingKeepsArcs)
{
    // A 2 x 1 rectangle with a half disc of radius 0.5 on its right and a round hole of
    // radius 0.2 at (1, 0.5), grown by 0.01: the three straight sides move out by 0.01, the
    // half disc's radius becomes 0.51 about the same centre, the hole's 0.19. Scripts see
    // vertices only, so each one must lie on the grown outline: a straight side, the bigger
    // half circle, or the smaller hole.
    for (double s : {1.0, 10.0}) {
        SCOPED_TRACE(s);
        PolyShape p;
        p.AddVertex(0, 0);
        p.AddArcVertex(2 * s, 0, 2 * s, 0.5 * s, 0.5 * s, -0.5 * M_PI, 0.5 * M_PI, false);
        p.AddVertex(2 * s, s);
        p.AddVertex(0, s);
        p.CloseContour();
        p.AddArc(1.2 * s, 0.5 * s, s, 0.5 * s, 0.2 * s, 0, 2 * M_PI, false);
        ASSERT_TRUE(p.Finish());
        lua_State* L = lua_->State();
        ASSERT_TRUE(lua_->PushExpandedPoly(p, -1, 0.01 * s, 0.01, nullptr));
        lua_setglobal(L, "grown");
        lua_pushnumber(L, s);
        lua_setglobal(L, "s");
        EXPECT_EQ(Run("local tol, corners, off, hole, holes = 1e-6 * s, 0, 0, false, 0"
                      " local function near(a, b) return math.abs(a - b) < tol end"
                      " for _, v in ipairs(grown) do"
                      "  if v.isbeghole then hole = true end"
                      "  if hole then holes = holes + 1"
                      "   if not near(math.sqrt((v.x - s) ^ 2 + (v.y - 0.5 * s) ^ 2), 0.19 * s) then off = off + 1 end"
                      "  else"
                      "   local onArc = v.x > 2 * s - tol and near(math.sqrt((v.x - 2 * s) ^ 2 + (v.y - 0.5 * s) ^ 2), 0.51 * s)"
                      "   local onSide = (near(v.x, -0.01 * s) or near(v.y, -0.01 * s) or near(v.y, 1.01 * s)) and v.x < 2 * s + tol"
                      "   if not (onArc or onSide) then off = off + 1 end"
                      "   if (near(v.x, -0.01 * s) or near(v.x, 2 * s)) and (near(v.y, -0.01 * s) or near(v.y, 1.01 * s)) then"
                      "    corners = corners + 1 end"
                      "  end"
                      " end r = corners .. ' corners, ' .. off .. ' off the outline, ' .. tostring(holes > 0) .. ' hole'"),
                  "4 corners, 0 off the outline, true hole");
    }
}

TEST_F(GetPoly, GrowingThatFailsKeepsThePolygon)
{
    // The hole reaches within 0.015 of both long edges: shrinking the wood by 0.02 parts it.
    Groove(Plank("P", 2), 0.8, 0.015, 1.2, 0.015, 0.07);
    const Contour outer = Rect(0, 0, 2, 0.1), hole = Rect(0.8, 0.015, 1.2, 0.085);
    RunCases({
        {"a split: the polygon unchanged, err set",
         "local t = qp_request('getpoly', {side = 1, expand = -0.02}, P) r = V(t.poly) .. ' / ' .. t.err",
         Polygon({outer, hole}) + " / Expanding polygon failed (bad/split result)"},
        {"in a list, err on the answer",
         "local t = qp_request('getpoly', {side = 1, expand = -0.02, givelist = 1}, P) r = V(t.poly[1]) .. ' / ' .. t.err",
         Polygon({outer, hole}) + " / Expanding polygon failed (bad/split result)"},
        {"a hole of its own that vanishes",
         "local t = qp_request('getpoly', {side = 1, holes = 1, expand = -0.05}, P) r = V(t.poly[1]) .. ' / ' .. t.err",
         Polygon({hole}) + " / Expanding hole polygon failed (bad/split result)"},
        {"without its hole the face shrinks whole",
         "local t = qp_request('getpoly', {side = 1, holes = 0, expand = -0.02}, P) r = V(t.poly) .. ' / ' .. tostring(t.err)",
         Polygon({Rect(0.02, 0.02, 1.98, 0.08)}) + " / nil"},
    });
}

TEST_F(GetPoly, AFaceCutApart)
{
    // A groove across the whole top face, x 0.9 to 1.0, leaves two polygons.
    Groove(Plank("P", 2), 1.0, 0.0, 1.0, 0.1, 0.1);
    const std::string left = Polygon({Rect(0, 0, 0.9, 0.1)}), right = Polygon({Rect(1.0, 0, 2, 0.1)});
    RunCases({
        {"numpolys, and each by polynum",
         "local a = qp_request('getpoly', {side = 1, polynum = 1}, P) local b = qp_request('getpoly', {side = 1, polynum = 2}, P)"
         " local s = {V(a.poly), V(b.poly)} table.sort(s) r = a.numpolys .. b.numpolys .. ' ' .. s[1] .. ' / ' .. s[2]",
         "22 " + left + " / " + right},
        {"the box is the chosen polygon's",
         "local a = qp_request('getpoly', {side = 1, polynum = 1}, P) local b = qp_request('getpoly', {side = 1, polynum = 2}, P)"
         " r = N(math.min(a.x2, b.x2)) .. ' ' .. N(math.max(a.x1, b.x1))",
         "0.9000 1.0000"},
        {"polynum 3", "qp_request('getpoly', {side = 1, polynum = 3}, P)", "error: qp_request/getpoly: bad poly number"},
    });
}

TEST_F(GetPoly, SubjectsThatAreNoPlank)
{
    Plank("P", 2);
    Object("LAYER", "WoxElement");
    Object("BOARD", "Woxbuilder Board");
    Object("OTHER", "Woxbuilder Subtype 2");
    Name("WALL", hostapp::Application::Get().AddElement(API_WallID, 0, 1));
    RunCases({
        // The request opens the layer's element with its planks: a layer object of no element
        // type has no layer node for its plank set.
        {"an element layer", "qp_request('getpoly', {}, LAYER)",
         "error: qp_request exception XMLException: Element type  does not have settings for core"},
        // A board as placed from the library: its 1.2 x 2.5 panel, and the same outline from
        // its parameters.
        {"a board", "r = V(qp_request('getpoly', {}, BOARD).poly)", Polygon({Rect(0, 0, 1.2, 2.5)})},
        {"a board's parameter outline", "r = V(qp_request('getpoly', {fromboard = 2}, BOARD).poly)",
         Polygon({Rect(0, 0, 1.2, 2.5)})},
        {"an object of no piece kind", "r = select('#', qp_request('getpoly', {}, OTHER))", "0"},
        {"a GUID that names nothing", "r = select('#', qp_request('getpoly', {}, '{0000000A-0000-0000-0000-000000000001}'))",
         "0"},
        {"no GUID", "r = select('#', qp_request('getpoly', {}, 'nonsense'))", "0"},
        {"no subject at all", "r = select('#', qp_request('getpoly'))", "0"},
        {"a wall is a read-only piece", "r = qp_request('getpoly', {}, WALL).numpolys", "1"},
        {"fromboard 2 on a plank is its face", "r = V(qp_request('getpoly', {fromboard = 2}, P).poly)",
         Polygon({Rect(0, 0, 2, 0.2)})},
    });
    env_.reset();
    const std::string none = Run("qp_request('getpoly', {}, P)");
    EXPECT_EQ(none.rfind("error: qp_request exception vx::CAcadException: CWoxSettings::GetOpEnvX: No environment", 0), 0u)
        << none;
}

// --- a board's outline from its parameters

// A library part holding only an iPolygon table: an outer rectangle and two triangular
// holes. Columns: x, y, status (negative ends a contour), 0, cut from the object, begin
// over, end over; a flag counts above 0.001.
const char* kOutlinePart = R"({"name": "Outline Holder", "mainGuid": "6A5B4C3D-0000-4000-8000-0000000000A1",
  "revisionGuid": "6A5B4C3D-0000-4000-8000-0000000000A2", "type": "object", "parameters": [
  {"name": "iPolygon", "kind": "real", "dims": [10, 7], "value": [
    0, 0, 0, 0, 1, 0, 0,
    2, 0, 0, 0, 0, 1, 0,
    2, 1, 0, 0, 0, 0, 1,
    0, 1, -1, 0, 0, 0, 0,
    0.2, 0.2, 0, 0, 0, 1, 0,
    0.4, 0.2, 0, 0, 0, 0, 0,
    0.3, 0.4, -1, 0, 1, 0, 1,
    1.2, 0.2, 0, 0, 0, 0, 0,
    1.4, 0.2, 0, 0, 0, 0, 0.0005,
    1.3, 0.4, -1, 0, 0.002, 0, 0]}]})";

vx::CParamHandler* gOutlineParams = nullptr;

// boardpoly(options): the board step of "getpoly" with "fromboard" 2 on the part's
// parameters, under the panel box (0, 0)-(2, 1).
int BoardPoly(lua_State* L)
{
    auto& handler = static_cast<CWoxLuaHandler&>(CLuaHandler::FromLX(L));
    return PushBoardParamOutline(handler, L, ReadGetPolyOptions(handler, 1), Box2DData{0, 0, 2, 1}, *gOutlineParams);
}

TEST_F(GetPoly, BoardOutlineFromItsParameters)
{
    hostapp::LibraryPart part;
    std::string error;
    ASSERT_TRUE(hostapp::Library::ParsePart(kOutlinePart, part, error)) << error;
    hostapp::Library::Get().Add(part);
    vx::CParamHandler params;
    ASSERT_TRUE(params.OpenLibPart(hostapp::Library::Get().IndexOfName("Outline Holder")));
    gOutlineParams = &params;
    ASSERT_TRUE(lua_->RegisterFunc(BoardPoly, "boardpoly"));
    // Vertex by vertex in table order: x,y, b c p for isbeghole, isendcontour, isendpolygon,
    // then cutfromobj, overbegin, overendin; polygons separated by " | ".
    const std::string show =
        " local function W(p) local s = {} for i, v in ipairs(p) do s[i] = string.format('%g,%g%s%s%s:%g,%g,%g', v.x, v.y,"
        " v.isbeghole and 'b' or '', v.isendcontour and 'c' or '', v.isendpolygon and 'p' or '', v.cutfromobj, v.overbegin,"
        " v.overendin) end return table.concat(s, ' ') end";
    const std::string all =
        "0,0:1,0.05,0.05 2,0:0,0,0.05 2,1:0,0.05,0 0,1c:0,0.05,0.05 0.2,0.2b:0,0,0.05 0.4,0.2:0,0.05,0.05 "
        "0.3,0.4c:1,0.05,0 1.2,0.2b:0,0.05,0.05 1.4,0.2:0,0.05,0.05 1.3,0.4cp:1,0.05,0.05";
    RunCases({
        {"the head: the panel's box", show + " local t = boardpoly({fromboard = 2}) r = H(t) .. ' ' .. t.xoff .. t.yoff",
         "1 0.0000 0.0000 2.0000 1.0000 00"},
        {"holes -1: every contour in one polygon", show + " r = W(boardpoly({fromboard = 2}).poly)", all},
        {"any other holes value is -1", show + " r = W(boardpoly({fromboard = 2, holes = 7}).poly)", all},
        {"holes 0: the outer contour", show + " r = W(boardpoly({fromboard = 2, holes = 0}).poly)",
         "0,0:1,0.05,0.05 2,0:0,0,0.05 2,1:0,0.05,0 0,1cp:0,0.05,0.05"},
        // Each hole on its own, the overrun flags' senses reversed.
        {"holes 1: each hole a polygon",
         show + " local p = boardpoly({fromboard = 2, holes = 1}).poly r = #p .. ' ' .. W(p[1]) .. ' | ' .. W(p[2])",
         "2 0.2,0.2:0,0.05,0 0.4,0.2:0,0,0 0.3,0.4cp:1,0,0.05 | 1.2,0.2:0,0,0 1.4,0.2:0,0,0 1.3,0.4cp:1,0,0"},
        {"expand 0.00005 is no growing", show + " r = W(boardpoly({fromboard = 2, expand = 0.00005}).poly)", all},
        {"expand 0.001 cannot be done", "boardpoly({fromboard = 2, expand = 0.001})",
         "error: qp_request/getpoly: cannot extend poly with fromboard==2"},
        {"nor -0.001", "boardpoly({fromboard = 2, expand = -0.001})",
         "error: qp_request/getpoly: cannot extend poly with fromboard==2"},
    });
    EXPECT_FALSE(params.IsChanged()) << "reading the outline changes nothing";
    gOutlineParams = nullptr;
}

}  // namespace
