// The machining and operation requests as scripts reach them: Lua chunks run in a piece
// script host inside an operation environment against the simulated host, each with the
// result it leaves in `r` or its exact error text.
//
// Oracle: planks of the shipped plank part lie along the x axis from their placement, 0.1
// wide and 0.2 high, so their faces are known; the expected figures below are worked out by
// hand from the planes the machinings stand for (30 and 60 degree turns: 0.0289 = 0.05 tan 30,
// 0.0577 = 0.1 tan 30). The groove, tenon and cut figures are checked at several scales: the
// planks, the machinings and the lengths a script passes grow by the scale S, the lengths
// that come back are divided by it, so each row's expected figures hold at every scale.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "HostApp.h"
#include "PieceScriptFixture.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "UniString.h"
#include "machining/McBase.h"
#include "machining/McEndings.h"
#include "machining/McList.h"
#include "machining/OpBase.h"
#include "machining/OpContainer.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "scripting/WoxLuaHandler.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

namespace {

using hostapp::Application;
using woxtest::InUndoStep;

class McRequests : public woxtest::PieceScriptFixture {
protected:
    // The chunk run as a command runs scripts (its first line is line 2). N(x) in a chunk
    // writes a number with four decimals, -0 as 0; NS(...) several, separated by spaces; S
    // is the scale.
    std::string Run(const std::string& chunk)
    {
        char scale[64];
        std::snprintf(scale, sizeof scale, "S = %.17g ", scale_);
        return RunScript(
            std::string(scale) +
            "function N(x) local s = string.format('%.4f', x) if s == '-0.0000' then s = '0.0000' end return s end "
            "function NS(...) local t = {} for i, x in ipairs({...}) do t[i] = N(x) end return table.concat(t, ' ') "
            "end\n" +
            chunk);
    }
    // A plank of the shipped part from (x, y) along the x axis, named by the global; the
    // place, the length and the part's sizes grow by the scale.
    API_Guid Plank(const char* global, double x, double y, double length)
    {
        const API_Guid g = woxtest::PlacePlankObject(part_, {x, y, 0, 0}, {{"iEndX", {length}}}, scale_).guid;
        Name(global, g);
        return g;
    }
    static IWoxPlankHandler* Piece(const API_Guid& g) { return WoxSettings().FindPlankHandler(g, true); }
    // A machining of the code with the parameters from par1 on.
    static void AddMc(const API_Guid& g, int32_t code, std::initializer_list<double> values, int32_t opId = 0,
                      const char16_t* text = u"")
    {
        McOwned mc(McCreate(code));
        mc->text = GS::UniString(text);
        int i = 1;
        for (double v : values)
            mc->par[i++] = v;
        mc->par[15] = opId;
        Piece(g)->GetMcList().Add(std::move(mc), 2);
    }
    static std::string McCodes(const API_Guid& g)
    {
        std::string codes;
        CWoxMcList& list = Piece(g)->GetMcList();
        for (size_t i = 0; i < list.Size(); ++i)
            codes += (codes.empty() ? "" : " ") + std::to_string(list.At(i).GetCode());
        return codes;
    }
    static std::string OpIds(const API_Guid& g)
    {
        std::string ids;
        const CWoxOpContainer& ops = Piece(g)->GetOpContainer();
        for (size_t i = 0; i < ops.Count(); ++i)
            ids += (ids.empty() ? "" : " ") + std::to_string(ops.At(i)->id);
        return ids;
    }

    double scale_ = 1.0;
};

// The figures of grooves, tenons and cuts at the scale of the test's parameter.
class McRequestsAtScale : public McRequests, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        scale_ = GetParam();
        McRequests::SetUp();
    }
};

struct Case {
    const char* name;
    const char* chunk;
    const char* expected;  // r, or "error: " and the exact error text
};

// A groove on the top face of P, 0.5 long, 0.04 wide and 0.03 deep, its reference line 0.02
// from the right side; the lengths of G's table grow by the scale, L gives them back
// divided by it.
const char* const kGroove =
    "local function G(t) local g = {guid = P, x1 = 0.5, y1 = 0.02, x2 = 1.0, y2 = 0.02, depth = 0.03, width = 0.04,"
    " groAngleRad = 0, groTiltAngleRad = 0, face = 1} for k, v in pairs(t or {}) do g[k] = v end"
    " for _, k in ipairs{'x1', 'y1', 'x2', 'y2', 'depth', 'width'} do"
    " if type(g[k]) == 'number' then g[k] = g[k] * S end end return g end\n"
    "local function L(g) return NS(g.x1 / S, g.y1 / S, g.x2 / S, g.y2 / S, g.depth / S, g.width / S, g.groAngleRad,"
    " g.groTiltAngleRad, g.face) end\n";

// The scales: one, a large and a small one (0.01 wide, 0.02 high planks).
INSTANTIATE_TEST_SUITE_P(Scales, McRequestsAtScale, ::testing::Values(1.0, 10.0, 0.1),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? "x1" : info.param == 10.0 ? "x10" : "x0_1";
                         });

TEST_P(McRequestsAtScale, Grooves)
{
    Plank("P", 0, 0, 2);
    const Case cases[] = {
        // The other edge, run backwards: the groove keeps its place.
        {"swapgroref", "local g = G() qp_request('mc_swapgroref', g) r = L(g)",
         "1.0000 0.0600 0.5000 0.0600 0.0300 0.0400 0.0000 0.0000 1.0000"},
        {"swapgroref twice gives the first line back",
         "local g = G{groAngleRad = 0.2, groTiltAngleRad = 0.1} local before = L(g)"
         " qp_request('mc_swapgroref', g) local once = L(g) qp_request('MC_SwapGroRef', g)"
         " r = tostring(once ~= before) .. ' ' .. tostring(L(g) == before)",
         "true true"},
        {"the reference text is only checked", "local g = G{guid = 'nonsense'} qp_request('mc_swapgroref', g) r = N(g.y1 / S)",
         "0.0600"},
        // Walls standing square across the face: the groove's axes never reach it again.
        {"rotgro on a groove whose axes miss its face",
         "local g = G{groAngleRad = math.pi / 2} local before = L(g)"
         " local ok, e = pcall(qp_request, 'mc_rotgro', g) r = e .. ' | ' .. tostring(L(g) == before)",
         "qp_request/mc_swapgroref: Bad groove, please edit it manually | true"},
        {"rotgro describes a tilted groove again",
         "local g = G{groTiltAngleRad = 0.2} qp_request('mc_rotgro', g) r = N(g.width / S) .. ' ' .. N(g.face)",
         "0.4900 1.0000"},
        {"swapgroref without a table", "qp_request('mc_swapgroref')",
         "error: qp_request/mc_swapgroref: missing paramtable.(table)"},
        {"rotgro reports as swapgroref", "qp_request('mc_rotgro', 5)",
         "error: qp_request/mc_swapgroref: missing paramtable.(table)"},
        {"the first missing key", "qp_request('mc_rotgro', G{x1 = false, face = 'top'})",
         "error: qp_request/mc_swapgroref: missing paramtable.x1"},
        {"the reference text first", "local g = G() g.guid = nil g.face = nil qp_request('mc_swapgroref', g)",
         "error: qp_request/mc_swapgroref: missing paramtable.guid"},
        {"the face last", "local g = G() g.face = nil qp_request('mc_swapgroref', g)",
         "error: qp_request/mc_swapgroref: missing paramtable.face"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string(kGroove) + c.chunk), c.expected) << c.name;
}

TEST_P(McRequestsAtScale, GrooveInfo)
{
    Plank("P", 0, 0, 2);
    const Case cases[] = {
        // Inside the plank on every side; along x, down into the piece.
        {"a groove inside the top face",
         "local i = qp_request('mc_getgroinfo', G()) r = NS(i.begIn, i.refIn, i.leftIn, i.endIn, i.lenBot / S,"
         " i.vecLen.x, i.vecLen.y, i.vecLen.z, i.vecDown.z, i.vecLeft.y, i.vecDownSurf.z, i.vBeg, i.vEnd)"
         " .. ' ' .. tostring(i.isBird) .. ' ' .. tostring(i.birdAltGro)",
         "1.0000 1.0000 1.0000 1.0000 0.5000 1.0000 0.0000 0.0000 -1.0000 1.0000 -1.0000 0.0000 0.0000 false nil"},
        {"a groove running out at the begin",
         "local i = qp_request('mc_getgroinfo', G{x1 = -0.2}) r = NS(i.begIn, i.endIn, i.lenBot / S)", "0.0000 1.0000 1.2000"},
        {"the tilt shortens the bottom", "local i = qp_request('mc_getgroinfo', G{groTiltAngleRad = math.pi / 3}) r = N(i.lenBot / S)",
         "0.2500"},
        // Across the whole top at x 0.5 to 0.46: on the right side (2) the reference wall runs
        // up from the bottom at 0.17, the bottom runs 0.04 and the far wall runs 0.03; on the
        // left side (4) the same, the bottom from 0.46.
        {"the traces of a groove across the top",
         "local i = qp_request('mc_getgroinfo', G{x1 = 0.5, y1 = -0.01, x2 = 0.5, y2 = 0.11}) local p, q = i.projside1,"
         " i.projside2 r = NS(i.begIn, i.endIn, p.side, p.lineref.x1 / S, p.lineref.y1 / S, p.lineref.x2 / S,"
         " p.lineref.y2 / S, p.lineref.len / S, p.linebot.len / S, p.lineother.len / S, q.side, q.lineref.len / S,"
         " q.linebot.x1 / S, q.linebot.y1 / S, q.linebot.x2 / S, q.linebot.y2 / S, q.lineother.len / S)",
         "0.0000 0.0000 2.0000 0.5000 0.1700 0.5000 0.2000 0.0300 0.0400 0.0300 4.0000 0.0300 0.4600 0.1700 0.5000 "
         "0.1700 0.0300"},
        {"face 7", "qp_request('mc_getgroinfo', G{face = 7})",
         "error: qp_request exception std::out_of_range: CWoxMcGroove::GetGroInfo"},
        {"no table", "qp_request('mc_getgroinfo', P)", "error: qp_request/mc_getgroinfo: missing tblParam"},
        {"a missing key", "local g = G() g.depth = nil qp_request('mc_getgroinfo', g)",
         "error: qp_request/mc_getgroinfo: missing paramtable.depth"},
        {"no piece", "qp_request('mc_getgroinfo', G{guid = 'nonsense'})",
         "error: qp_request/mc_getgroinfo: cannot open plank"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string(kGroove) + c.chunk), c.expected) << c.name;
}

TEST_P(McRequestsAtScale, GrooveInfoVCutSwitch)
{
    Plank("P", 0, 0, 2);
    // A groove at 45 degrees across the begin corner, 0.05 deep: its far wall misses the
    // plank, its reference wall and bottom are cut by the begin only and meet the left side
    // (face 4) at x 0.07, 0.15 up. The bottom runs along the plank (square both ways); the
    // reference wall is square on the left side and leans 45 degrees across its height, or,
    // measured on the next face (the top, the plank upside down), turned 45 degrees across
    // the width.
    const std::string groove = std::string(kGroove) +
                               "local function V(s) local i = qp_request('mc_getgroinfo', G{x1 = -0.05, y1 = -0.02, "
                               "x2 = 0.15, y2 = 0.18, depth = 0.05, width = 0.05, vCutToCurrent = s})"
                               " return NS(i.vBeg, i.vEnd, i.vFaceX / S, i.vFaceY / S, i.vAngleR, i.vBevelR, i.vAngleL, i.vBevelL) end\n";
    const char* const on = "4.0000 0.0000 0.0700 0.1500 1.5708 1.5708 1.5708 0.7854";
    const char* const off = "4.0000 0.0000 0.0700 0.1500 1.5708 1.5708 2.3562 1.5708";
    const Case cases[] = {
        {"1 switches it on", "r = V(1)", on},
        {"2 is no switch", "r = V(2)", off},
        {"0", "r = V(0)", off},
        {"absent", "r = V(nil)", off},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(groove + c.chunk), c.expected) << c.name;
}

TEST_P(McRequestsAtScale, TenonInfo)
{
    Plank("P", 0, 0, 2);
    const char* const tenon =
        "local function T(t) local g = {guid = P, isBeg = 1, angleTopDeg = 90, angleSideDeg = 90, x = 0.05, y = 0.01,"
        " z = 0.03, side = 3, type = 0, rotAngleDeg = 0, tenonLen = 0.04, tenonWidth = 0.04, tenonHeight = 0.08}"
        " for k, v in pairs(t) do g[k] = v end"
        " for _, k in ipairs{'x', 'y', 'z', 'tenonLen', 'tenonWidth', 'tenonHeight'} do g[k] = g[k] * S end"
        " local i = qp_request('mc_gettenoninfo', g)"
        " return NS(i.xBot / S, i.yBot / S, i.hunBackCut / S, i.hunRotDeg, i.hunBevelDeg, i.hunAngleDeg) end\n";
    // The end end, cut at 60 degrees across the width and its section turned by 30 degrees:
    // the shoulder's bottom 0.1 from the end, 0.05 below the reference point, the width
    // plane's trace turned by -30 degrees, the plane 30 degrees off square seen from side 4.
    const char* const endTenon =
        "{isBeg = 0, angleTopDeg = 60, x = 0.1, y = -0.02, z = 0.05, rotAngleDeg = 30, side = %s}";
    auto endCase = [&](const char* side) {
        char chunk[256];
        std::snprintf(chunk, sizeof chunk, endTenon, side);
        return std::string("r = T") + chunk;
    };
    const std::string endExpected = "0.1000 -0.0200 0.0500 -30.0000 90.0000 60.0000";
    EXPECT_EQ(Run(std::string(tenon) + "r = T{}"), "0.0500 0.0100 0.0300 0.0000 90.0000 90.0000") << "square, begin";
    EXPECT_EQ(Run(std::string(tenon) + endCase("3")), endExpected) << "end, side 3";
    EXPECT_EQ(Run(std::string(tenon) + endCase("0")), endExpected) << "side 0 counts as 3";
    // A tenon's plane is its tip, the tenon's length beyond the shoulder.
    EXPECT_EQ(Run(std::string(tenon) + "r = T{type = 1}"), "0.0100 0.0100 0.0300 0.0000 90.0000 90.0000");
    const Case errors[] = {
        {"no table", "qp_request('mc_gettenoninfo')", "error: qp_request/mc_gettenoninfo: missing tblParam"},
        {"keys in order", "qp_request('mc_gettenoninfo', {guid = P, isBeg = 1, x = 0})",
         "error: qp_request/mc_gettenoninfo: missing paramtable.angleTopDeg"},
        {"the last key",
         "qp_request('mc_gettenoninfo', {guid = P, isBeg = 1, angleTopDeg = 90, angleSideDeg = 90, x = 0, y = 0, z = 0,"
         " side = 3, type = 0, rotAngleDeg = 0, tenonLen = 0, tenonWidth = 0})",
         "error: qp_request/mc_gettenoninfo: missing paramtable.tenonHeight"},
        {"no piece",
         "qp_request('mc_gettenoninfo', {guid = 'x', isBeg = 1, angleTopDeg = 90, angleSideDeg = 90, x = 0, y = 0, z = 0,"
         " side = 3, type = 0, rotAngleDeg = 0, tenonLen = 0, tenonWidth = 0, tenonHeight = 0})",
         "error: qp_request/mc_gettenoninfo: cannot open plank"},
    };
    for (const Case& c : errors)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
}

TEST_P(McRequestsAtScale, CutInfo)
{
    const double s = scale_;
    const API_Guid p = Plank("P", 0, 0, 2);
    // Two angled cuts at the begin, both square to the top: 1 through the begin point turned
    // by -30 degrees, 2 through x 0.1 turned by +30 degrees, deeper on every edge.
    AddMc(p, 101, {60, 90, 0, 0, 0});
    AddMc(p, 101, {120, 90, 0.1 * s, 0, 0});
    // At the end, a cut tilted by 45 degrees that leaves the bottom beyond the end.
    AddMc(p, 201, {90, 45, 0.05 * s, 0, 0.2 * s});
    AddMc(p, 301, {0.5 * s, 0.02 * s, 1.0 * s, 0.02 * s, 0.03 * s, 0.04 * s, 0, 1, 0});
    // A begin cut of Q (1 long) through its bottom edge, rising by 10 degrees: the whole end
    // and more, it reaches the top only beyond Q's end (0.2 / tan 10 = 1.134). On side 2 it
    // runs from the corner to the end, 1 tan 10 = 0.1763 up, 1 / cos 10 = 1.0154 long.
    const API_Guid q = Plank("Q", 0, 3, 1);
    AddMc(q, 101, {90, 10, 0, 0, 0});
    const char* const show =
        " r = NS(i.fullcut, i.side1, i.x1 / S, i.y1 / S, i.x2 / S, i.y2 / S, i.btl_p06, i.btl_p07, i.btl_p08,"
        " i.btl_p11 / S, i.btl_p12 / S)";
    const Case cases[] = {
        // Both cuts show thinnest across sides 2 and 4, square across the length on them and
        // leaning 60 degrees across the height.
        {"the shallower cut", "local i = qp_request('mc_getcutinfo', {guid = P, mcindex = 1})",
         "0.0000 4.0000 0.0289 0.0000 0.0289 0.2000 1.5708 1.0472 0.0000 0.1000 0.2000"},
        {"the deeper cut", "local i = qp_request('mc_getcutinfo', {guid = P, mcindex = 2})",
         "1.0000 2.0000 0.1289 0.0000 0.1289 0.2000 1.5708 1.0472 0.0000 0.1000 0.2000"},
        // Seen from the top the plank lies upside down: the cut turns the other way.
        {"its line on the top", "local i = qp_request('mc_getcutinfo', {guid = P, mcindex = 2, cutlineside = 1})",
         "1.0000 1.0000 0.0711 0.1000 0.1289 0.0000 2.0944 1.5708 0.0000 0.2000 0.1155"},
        {"a face the cut misses", "local i = qp_request('mc_getcutinfo', {guid = P, mcindex = 3, cutlineside = 3})",
         "0.0000 1.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000"},
        {"a full cut", "local i = qp_request('mc_getcutinfo', {guid = Q, mcindex = 1})",
         "1.0000 2.0000 0.0000 0.0000 1.0000 0.1763 0.1745 1.5708 0.0000 0.1000 1.0154"},
        {"a full cut misses the face: no line, and no full cut either",
         "local i = qp_request('mc_getcutinfo', {guid = Q, mcindex = 1, cutlineside = 1})",
         "0.0000 1.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000"},
        {"a groove is no cut", "qp_request('mc_getcutinfo', {guid = P, mcindex = 4})",
         "error: qp_request/mc_getcutinfo: given mc index is not a cut"},
        {"no table", "qp_request('mc_getcutinfo')", "error: qp_request/mc_getcutinfo: missing tblParam"},
        {"no reference", "qp_request('mc_getcutinfo', {mcindex = 1})",
         "error: qp_request/mc_getcutinfo: missing paramtable.guid"},
        {"no index", "qp_request('mc_getcutinfo', {guid = P})",
         "error: qp_request/mc_getcutinfo: missing paramtable.mcindex"},
        {"no piece", "qp_request('mc_getcutinfo', {guid = 'nonsense', mcindex = 1})",
         "error: qp_request/mc_getcutinfo: cannot open plank"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string(c.chunk) + (c.expected[0] == 'e' ? "" : show)), c.expected) << c.name;
    for (const char* index : {"5", "0", "-1"}) {
        const std::string outside = Run(std::string("qp_request('mc_getcutinfo', {guid = P, mcindex = ") + index + "})");
        EXPECT_EQ(outside.rfind("error: qp_request exception std::out_of_range: ", 0), 0u) << index << ": " << outside;
    }
}

TEST_F(McRequests, NewMachiningIds)
{
    const API_Guid p = Plank("P", 0, 0, 2);
    EXPECT_EQ(Run("ac_objectopen(P) r = qp_request('mc_getnewmcid') .. ' ' .. qp_request('mc_getnewmcid') ac_objectclose()"),
              "1 2");
    EXPECT_EQ(Run("qp_request('mc_getnewmcid')"), "error: qp_request/mc_getnewmcid: ac_objectopen not called/not plank");
    // The piece has no operations: the counter is stored all the same.
    EXPECT_TRUE(InUndoStep([&] { return env_->Close(); }));
    DataBlockStore store;
    store.LoadFromElem(&Application::Get().FindElement(p)->rec.header, true, nullptr);
    const DataBlockHeader* header = nullptr;
    const char* block = store.Find(kOpContainerTag, &header);
    ASSERT_NE(block, nullptr);
    int32_t head[4];
    ASSERT_GE(header->size, int32_t(sizeof head));
    std::memcpy(head, block, sizeof head);
    EXPECT_EQ(head[2], 0) << "no operations";
    EXPECT_EQ(head[3], 2) << "the counter";
    // The next command goes on from there.
    env_ = std::make_unique<CWoxOpEnv>();
    EXPECT_EQ(Run("ac_objectopen(P) r = qp_request('mc_getnewmcid') ac_objectclose()"), "3");
}

TEST_F(McRequests, TextPositions)
{
    const API_Guid p = Plank("P", 0, 0, 2);
    // On the top: a point mark at 0.5 (kept clear by 0.025 each way) and a groove from 1 to
    // 1.2.
    AddMc(p, 303, {0.5, 0.05, 0.5, 0.05, 0, 0, 0, 1, 0, 0});
    AddMc(p, 301, {1.0, 0.02, 1.2, 0.02, 0.01, 0.02, 0, 1, 0});
    // On side 2 a text "AB" from 0.8, size 10: 0.07 a letter.
    AddMc(p, 303, {0.8, 0.1, 0.9, 0.1, 0, 0, 10, 2, 0, 0}, 0, u"AB");
    const Case cases[] = {
        {"a free place stays", "r = N(qp_request('mc_findtextpos', 1, 0.2, 0.1))", "0.2000"},
        {"before the mark, the nearer side", "r = N(qp_request('mc_findtextpos', 1, 0.43, 0.1))", "0.3750"},
        {"after the groove, the nearer side", "r = N(qp_request('mc_findtextpos', 1, 1.12, 0.1))", "1.2000"},
        {"another face is free", "r = N(qp_request('mc_findtextpos', 2, 0.43, 0.1))", "0.4300"},
        {"before a text", "r = N(qp_request('mc_findtextpos', 2, 0.75, 0.1))", "0.7000"},
        {"after a text", "r = N(qp_request('mc_findtextpos', 2, 0.9, 0.1))", "0.9400"},
        {"not a number", "qp_request('mc_findtextpos', 1, 'here', 0.1)",
         "error: [string \"script\"]:2: bad argument #3 to 'qp_request' (number expected, got string)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string("ac_objectopen(P) ") + c.chunk + " ac_objectclose()"), c.expected) << c.name;
    EXPECT_EQ(Run("qp_request('mc_findtextpos', 1, 0.2, 0.1)"),
              "error: qp_request/mc_findtextpos: ac_objectopen not called/not plank");
}

TEST_F(McRequests, Operations)
{
    const API_Guid a = Plank("A", 0, 0, 2);
    const API_Guid b = Plank("B", 2, 0, 2);
    const API_Guid gone = Plank("GONE", 0, 5, 2);
    const API_Guid going = Plank("GOING", 0, 7, 2);
    Plank("PLAIN", 0, 9, 1);
    // A cut from A's end to B's begin (main 1 on A, linked 1 on B), each with a machining of
    // its operation; A's operation also names a piece that has been deleted since and one this
    // command has marked for deletion.
    CWoxOpContainer& opsA = Piece(a)->GetOpContainer();
    CWoxOpContainer& opsB = Piece(b)->GetOpContainer();
    auto* main = new CWoxOpCut;
    main->id = opsA.NewId();
    main->data = new WoxOpCutRecord();
    main->targets.push_back({b, 1, 0});
    main->targets.push_back({gone, 4, 0});
    main->targets.push_back({going, 5, 0});
    opsA.Append(main);
    auto* linked = new CWoxOpCut;
    linked->id = opsB.NewId();
    linked->SetLinked(1, a, 1);
    opsB.Append(linked);
    auto* groove = new CWoxOpGro;
    groove->id = opsA.NewId();
    opsA.Append(groove);
    AddMc(a, 201, {90, 90, 0, 0, 0}, 1);
    AddMc(a, 301, {0.5, 0.02, 1.0, 0.02, 0.01, 0.02, 0, 1, 0}, 2);
    AddMc(a, 301, {1.5, 0.02, 1.8, 0.02, 0.01, 0.02, 0, 1, 0});
    AddMc(b, 101, {90, 90, 0, 0, 0}, 1);
    ASSERT_TRUE(Application::Get().DeleteElement(gone));
    Piece(going)->MarkForDelete(false);

    const char* const list =
        "local t = qp_request('op_get') local s = {} for i, o in ipairs(t) do local l = {}"
        " for j, k in ipairs(o.tbllinks) do l[j] = (k.guid == B and 'B' or k.guid == A and 'A' or k.guid) .. k.opid end"
        " s[i] = o.typenum .. ':' .. o.opid .. '[' .. table.concat(l, ',') .. ']' end r = #t .. ' ' .. table.concat(s, ' ')"
        " ac_objectclose()";
    const std::string listA = std::string("ac_objectopen(A) ") + list;
    const std::string listB = std::string("ac_objectopen(B) ") + list;
    const Case cases[] = {
        {"no operations", "ac_objectopen(PLAIN) r = #qp_request('op_get') ac_objectclose()", "0"},
        {"the links of the deleted piece and the one going are left out", listA.c_str(), "2 1:1[B1] 7:2[]"},
        {"the partner's side", listB.c_str(), "1 1:1[A1]"},
        {"an id that names nothing", "ac_objectopen(A) qp_request('op_del', 9) r = #qp_request('op_get') ac_objectclose()",
         "2"},
        {"op_get without a plank", "qp_request('op_get')", "error: qp_request/OpGet: ac_objectopen/plank missing"},
        {"op_del without an id", "ac_objectopen(A) qp_request('op_del')", "error: qp_request/OpDel: missing parameter"},
        {"op_del with a text", "ac_objectopen(A) qp_request('op_del', '1')", "error: qp_request/OpDel: missing parameter"},
        {"op_del without a plank", "qp_request('op_del', 1)", "error: qp_request/OpDel: ac_objectopen/plank missing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.name;
    EXPECT_EQ(McCodes(a), "301 301 201");

    // Deleting the cut takes its machinings on both pieces and the partner's operation.
    EXPECT_EQ(Run("ac_objectopen(A) qp_request('op_del', 1) ac_objectclose() r = 'ok'"), "ok");
    EXPECT_EQ(OpIds(a), "2");
    EXPECT_EQ(McCodes(a), "301 301");
    EXPECT_EQ(OpIds(b), "");
    EXPECT_EQ(McCodes(b), "");
}

}  // namespace
